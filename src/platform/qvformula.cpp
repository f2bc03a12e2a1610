// The formula engine: parser, evaluation in dependency order, reference
// adjustment and the BIFF8 token form.
#include "qvformula.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "qvnumberformat.h"

namespace qvformula {

namespace {

constexpr int kMaxNesting = 100;
constexpr int kMaxNodes = 100000;

const char* const kErrors[] = {ErrorName, ErrorRef, ErrorDivZero, ErrorValue, ErrorNum, ErrorCycle, "#N/A", "#NULL!"};

bool isIdentStart(QChar c)
{
    return (c.unicode() < 128 && c.isLetter()) || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool isIdentChar(QChar c)
{
    return (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('.');
}

// A cell name with optional "$" signs: the column and row, or false.
bool parseRefText(const QString& text, int& col, int& row)
{
    QString plain;
    int part = 0; // 0 before letters, 1 letters, 2 digits
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('$')) {
            if (part == 2 || (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('$')))
                return false;
            continue;
        }
        if (c.unicode() < 128 && c.isLetter()) {
            if (part == 2)
                return false;
            part = 1;
        } else if (c.isDigit()) {
            if (part == 0)
                return false;
            part = 2;
        } else {
            return false;
        }
        plain += c;
    }
    if (part != 2 || text.endsWith(QLatin1Char('$')))
        return false;
    return SheetModel::parseCellName(plain, col, row);
}

// True when the text has the shape of a cell name (letters then digits),
// whether or not it lies inside the limits.
bool looksLikeRef(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\$?[A-Za-z]{1,4}\\$?[0-9]+$"));
    return shape.match(text).hasMatch();
}

class Parser
{
public:
    Parser(const QString& text, const Syntax& syntax) : s_(text), syntax_(syntax) {}

    Parsed run()
    {
        Parsed result;
        out_ = &result;
        const int root = expression(0);
        skipSpace();
        if (root >= 0 && pos_ == s_.size() && !failed_)
            result.root = root;
        else
            result.nodes.clear();
        return result;
    }

private:
    int add(Node node)
    {
        if (int(out_->nodes.size()) >= kMaxNodes) {
            failed_ = true;
            return -1;
        }
        out_->nodes.push_back(std::move(node));
        return int(out_->nodes.size()) - 1;
    }

    void skipSpace()
    {
        while (pos_ < s_.size() && s_.at(pos_).isSpace())
            ++pos_;
    }

    bool peek(QChar c)
    {
        skipSpace();
        return pos_ < s_.size() && s_.at(pos_) == c;
    }

    bool isArgumentSeparator()
    {
        skipSpace();
        if (pos_ >= s_.size())
            return false;
        const QChar c = s_.at(pos_);
        return c == QLatin1Char(';') || (c == QLatin1Char(',') && syntax_.decimalSeparator != QLatin1Char(','));
    }

    int expression(int depth)
    {
        if (depth > kMaxNesting) {
            failed_ = true;
            return -1;
        }
        int left = term(depth);
        while (left >= 0 && (peek(QLatin1Char('+')) || peek(QLatin1Char('-')))) {
            const char op = char(s_.at(pos_++).unicode());
            const int right = term(depth);
            if (right < 0)
                return -1;
            left = binary(op, left, right);
        }
        return left;
    }

    int term(int depth)
    {
        int left = power(depth);
        while (left >= 0 && (peek(QLatin1Char('*')) || peek(QLatin1Char('/')))) {
            const char op = char(s_.at(pos_++).unicode());
            const int right = power(depth);
            if (right < 0)
                return -1;
            left = binary(op, left, right);
        }
        return left;
    }

    int power(int depth)
    {
        int left = unary(depth);
        while (left >= 0 && peek(QLatin1Char('^'))) {
            ++pos_;
            const int right = unary(depth);
            if (right < 0)
                return -1;
            left = binary('^', left, right);
        }
        return left;
    }

    int binary(char op, int left, int right)
    {
        Node n;
        n.kind = Node::Kind::Binary;
        n.op = op;
        n.args = {left, right};
        return add(std::move(n));
    }

    int unary(int depth)
    {
        if (depth > kMaxNesting) {
            failed_ = true;
            return -1;
        }
        if (peek(QLatin1Char('-')) || peek(QLatin1Char('+'))) {
            const bool negate = s_.at(pos_++) == QLatin1Char('-');
            const int operand = unary(depth + 1);
            if (operand < 0)
                return -1;
            Node n;
            n.kind = negate ? Node::Kind::Negate : Node::Kind::Plus;
            n.args = {operand};
            return add(std::move(n));
        }
        return primary(depth);
    }

    int primary(int depth)
    {
        skipSpace();
        if (pos_ >= s_.size())
            return -1;
        const QChar c = s_.at(pos_);
        if (c == QLatin1Char('(')) {
            ++pos_;
            const int inner = expression(depth + 1);
            if (inner < 0 || !peek(QLatin1Char(')')))
                return -1;
            ++pos_;
            Node n;
            n.kind = Node::Kind::Parens;
            n.args = {inner};
            return add(std::move(n));
        }
        if (c == QLatin1Char('"'))
            return textLiteral();
        if (c.isDigit() || c == syntax_.decimalSeparator)
            return numberLiteral();
        if (c == QLatin1Char('#'))
            return errorLiteral();
        if (isIdentStart(c))
            return nameOrReference(depth);
        return -1;
    }

    int textLiteral()
    {
        ++pos_;
        QString text;
        while (pos_ < s_.size()) {
            const QChar c = s_.at(pos_++);
            if (c == QLatin1Char('"')) {
                if (pos_ < s_.size() && s_.at(pos_) == QLatin1Char('"')) {
                    text += c;
                    ++pos_;
                    continue;
                }
                Node n;
                n.kind = Node::Kind::Text;
                n.text = text;
                return add(std::move(n));
            }
            text += c;
        }
        return -1; // no closing quote
    }

    int numberLiteral()
    {
        QString digits;
        bool seenSeparator = false;
        while (pos_ < s_.size()) {
            const QChar c = s_.at(pos_);
            if (c.isDigit()) {
                digits += c;
            } else if (c == syntax_.decimalSeparator && !seenSeparator) {
                seenSeparator = true;
                digits += QLatin1Char('.');
            } else {
                break;
            }
            ++pos_;
        }
        if (pos_ < s_.size() && (s_.at(pos_) == QLatin1Char('e') || s_.at(pos_) == QLatin1Char('E'))) {
            qsizetype p = pos_ + 1;
            QString exponent = QStringLiteral("e");
            if (p < s_.size() && (s_.at(p) == QLatin1Char('+') || s_.at(p) == QLatin1Char('-')))
                exponent += s_.at(p++);
            const qsizetype start = p;
            while (p < s_.size() && s_.at(p).isDigit())
                exponent += s_.at(p++);
            if (p > start) {
                digits += exponent;
                pos_ = p;
            }
        }
        bool ok = false;
        const double value = digits.toDouble(&ok);
        if (!ok)
            return -1;
        Node n;
        n.kind = Node::Kind::Number;
        n.number = value;
        return add(std::move(n));
    }

    int errorLiteral()
    {
        for (const char* e : kErrors) {
            const QLatin1String name(e);
            if (s_.mid(pos_, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                pos_ += name.size();
                Node n;
                n.kind = Node::Kind::Error;
                n.text = name;
                return add(std::move(n));
            }
        }
        return -1;
    }

    int nameOrReference(int depth)
    {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && isIdentChar(s_.at(pos_)))
            ++pos_;
        const QString word = s_.mid(start, pos_ - start);
        if (peek(QLatin1Char('('))) {
            ++pos_;
            Node n;
            n.kind = Node::Kind::Function;
            n.text = word.toUpper();
            if (!peek(QLatin1Char(')'))) {
                for (;;) {
                    const int arg = expression(depth + 1);
                    if (arg < 0)
                        return -1;
                    n.args.push_back(arg);
                    if (!isArgumentSeparator())
                        break;
                    ++pos_;
                }
            }
            if (!peek(QLatin1Char(')')))
                return -1;
            ++pos_;
            return add(std::move(n));
        }
        if (!looksLikeRef(word))
            return -1; // a name the engine does not know
        Node n;
        if (!parseRefText(word, n.col, n.row)) {
            n.kind = Node::Kind::Error;
            n.text = QLatin1String(ErrorRef);
            skipRangeEnd();
            return add(std::move(n));
        }
        n.kind = Node::Kind::Ref;
        if (peek(QLatin1Char(':'))) {
            ++pos_;
            skipSpace();
            const qsizetype second = pos_;
            while (pos_ < s_.size() && isIdentChar(s_.at(pos_)))
                ++pos_;
            const QString word2 = s_.mid(second, pos_ - second);
            if (!looksLikeRef(word2))
                return -1;
            if (!parseRefText(word2, n.col2, n.row2)) {
                n.kind = Node::Kind::Error;
                n.text = QLatin1String(ErrorRef);
                return add(std::move(n));
            }
            n.kind = Node::Kind::Range;
            if (n.col2 < n.col)
                std::swap(n.col, n.col2);
            if (n.row2 < n.row)
                std::swap(n.row, n.row2);
        }
        return add(std::move(n));
    }

    void skipRangeEnd()
    {
        if (!peek(QLatin1Char(':')))
            return;
        ++pos_;
        skipSpace();
        while (pos_ < s_.size() && isIdentChar(s_.at(pos_)))
            ++pos_;
    }

    const QString& s_;
    Syntax syntax_;
    qsizetype pos_ = 0;
    bool failed_ = false;
    Parsed* out_ = nullptr;
};

} // namespace

Syntax Syntax::Local()
{
    Syntax s;
    const QString point = QLocale().decimalPoint();
    if (point.size() == 1)
        s.decimalSeparator = point.at(0);
    return s;
}

Parsed Parse(const QString& formula, const Syntax& syntax)
{
    return Parser(formula, syntax).run();
}

bool IsKnownFunction(const QString& upperName)
{
    return upperName == QLatin1String("SUM") || upperName == QLatin1String("AVERAGE") ||
           upperName == QLatin1String("COUNT") || upperName == QLatin1String("MAX") ||
           upperName == QLatin1String("MIN");
}

bool IsErrorValue(const QString& text)
{
    for (const char* e : kErrors) {
        if (text == QLatin1String(e))
            return true;
    }
    return false;
}

// ---- reference adjustment ----------------------------------------------------

namespace {

struct RefParts
{
    bool colAbsolute = false;
    bool rowAbsolute = false;
    int col = 0;
    int row = 0;
};

bool splitRef(const QString& text, RefParts& parts)
{
    if (!parseRefText(text, parts.col, parts.row))
        return false;
    parts.colAbsolute = text.startsWith(QLatin1Char('$'));
    const qsizetype digit = text.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
    parts.rowAbsolute = digit > 0 && text.at(digit - 1) == QLatin1Char('$');
    return true;
}

QString joinRef(const RefParts& parts)
{
    return (parts.colAbsolute ? QStringLiteral("$") : QString()) + SheetModel::columnName(parts.col) +
           (parts.rowAbsolute ? QStringLiteral("$") : QString()) + QString::number(parts.row);
}

// Moves one coordinate for an insertion or deletion at `at`; false when the
// coordinate itself is deleted.
bool moveCoordinate(int& value, bool insert, int at)
{
    if (insert) {
        if (value >= at)
            ++value;
        return true;
    }
    if (value == at)
        return false;
    if (value > at)
        --value;
    return true;
}

} // namespace

QString AdjustFormula(const QString& formula, const SheetStructureEdit& edit)
{
    using K = SheetStructureEdit::Kind;
    if (edit.kind == K::SortRows)
        return formula;
    const bool rows = edit.kind == K::InsertRow || edit.kind == K::DeleteRow;
    const bool insert = edit.kind == K::InsertRow || edit.kind == K::InsertCol;

    QString out;
    qsizetype i = 0;
    const qsizetype n = formula.size();
    while (i < n) {
        const QChar c = formula.at(i);
        if (c == QLatin1Char('"')) { // texts stay as they are
            const qsizetype start = i++;
            while (i < n) {
                if (formula.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && formula.at(i + 1) == QLatin1Char('"')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out += formula.mid(start, i - start);
            continue;
        }
        const bool wordStart = isIdentStart(c) && (i == 0 || !isIdentChar(formula.at(i - 1)));
        if (!wordStart) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && isIdentChar(formula.at(i)))
            ++i;
        const QString word = formula.mid(start, i - start);
        RefParts first;
        qsizetype after = i;
        while (after < n && formula.at(after).isSpace())
            ++after;
        if ((after < n && formula.at(after) == QLatin1Char('(')) || !splitRef(word, first)) {
            out += word;
            continue;
        }
        // A range "A1:B2"?
        RefParts second;
        bool range = false;
        qsizetype end = i;
        if (after < n && formula.at(after) == QLatin1Char(':')) {
            qsizetype p = after + 1;
            while (p < n && formula.at(p).isSpace())
                ++p;
            const qsizetype secondStart = p;
            while (p < n && isIdentChar(formula.at(p)))
                ++p;
            if (splitRef(formula.mid(secondStart, p - secondStart), second)) {
                range = true;
                end = p;
            }
        }
        if (!range) {
            int& v = rows ? first.row : first.col;
            out += moveCoordinate(v, insert, edit.index) ? joinRef(first) : QLatin1String(ErrorRef);
            i = end;
            continue;
        }
        int& a = rows ? first.row : first.col;
        int& b = rows ? second.row : second.col;
        if (a > b)
            std::swap(a, b);
        if (insert) {
            moveCoordinate(a, true, edit.index);
            moveCoordinate(b, true, edit.index);
        } else if (a == edit.index && b == edit.index) {
            out += QLatin1String(ErrorRef);
            i = end;
            continue;
        } else {
            if (a > edit.index)
                --a;
            if (b >= edit.index)
                --b;
        }
        out += joinRef(first) + QLatin1Char(':') + joinRef(second);
        i = end;
    }
    return out;
}

// ---- BIFF8 tokens --------------------------------------------------------------

namespace {

void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

bool biffCell(int col, int row, int& biffCol, int& biffRow)
{
    // Data cell (1, 1) is the file's A1 at (0, 0).
    biffCol = col - 1;
    biffRow = row - 1;
    return biffCol >= 0 && biffCol < 256 && biffRow >= 0 && biffRow < 65536;
}

int functionIndex(const QString& name)
{
    if (name == QLatin1String("COUNT"))
        return 0;
    if (name == QLatin1String("SUM"))
        return 4;
    if (name == QLatin1String("AVERAGE"))
        return 5;
    if (name == QLatin1String("MIN"))
        return 6;
    if (name == QLatin1String("MAX"))
        return 7;
    return -1;
}

int errorCode(const QString& text)
{
    if (text == QLatin1String(ErrorDivZero))
        return 0x07;
    if (text == QLatin1String(ErrorValue))
        return 0x0F;
    if (text == QLatin1String(ErrorRef))
        return 0x17;
    if (text == QLatin1String(ErrorName))
        return 0x1D;
    if (text == QLatin1String(ErrorNum))
        return 0x24;
    if (text == QLatin1String("#NULL!"))
        return 0x00;
    return 0x2A; // #N/A, and the cycle error, which files do not have
}

bool emitTokens(const Parsed& p, int index, bool referenceClass, QByteArray& out, int depth)
{
    if (depth > kMaxNesting * 3)
        return false;
    const Node& n = p.nodes[size_t(index)];
    switch (n.kind) {
    case Node::Kind::Number:
        if (n.number >= 0 && n.number <= 65535 && std::floor(n.number) == n.number) {
            out.append(char(0x1E));
            put16(out, int(n.number));
        } else {
            out.append(char(0x1F));
            const double v = n.number;
            const char* raw = reinterpret_cast<const char*>(&v);
            out.append(raw, 8);
        }
        return true;
    case Node::Kind::Text: {
        if (n.text.size() > 255)
            return false;
        out.append(char(0x17));
        out.append(char(n.text.size()));
        out.append(char(1)); // UTF-16
        for (QChar c : n.text)
            put16(out, c.unicode());
        return true;
    }
    case Node::Kind::Error:
        out.append(char(0x1C));
        out.append(char(errorCode(n.text)));
        return true;
    case Node::Kind::Ref: {
        int c = 0, r = 0;
        if (!biffCell(n.col, n.row, c, r))
            return false;
        out.append(char(referenceClass ? 0x24 : 0x44));
        put16(out, r);
        put16(out, c | 0xC000); // relative row and column
        return true;
    }
    case Node::Kind::Range: {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (!biffCell(n.col, n.row, c1, r1) || !biffCell(n.col2, n.row2, c2, r2))
            return false;
        out.append(char(referenceClass ? 0x25 : 0x45));
        put16(out, r1);
        put16(out, r2);
        put16(out, c1 | 0xC000);
        put16(out, c2 | 0xC000);
        return true;
    }
    case Node::Kind::Negate:
    case Node::Kind::Plus:
        if (!emitTokens(p, n.args[0], false, out, depth + 1))
            return false;
        out.append(char(n.kind == Node::Kind::Negate ? 0x13 : 0x12));
        return true;
    case Node::Kind::Parens:
        if (!emitTokens(p, n.args[0], referenceClass, out, depth + 1))
            return false;
        out.append(char(0x15));
        return true;
    case Node::Kind::Binary: {
        if (!emitTokens(p, n.args[0], false, out, depth + 1) || !emitTokens(p, n.args[1], false, out, depth + 1))
            return false;
        const char* ops = "+-*/^";
        const char* at = std::strchr(ops, n.op);
        if (!at)
            return false;
        out.append(char(0x03 + (at - ops)));
        return true;
    }
    case Node::Kind::Function: {
        const int fn = functionIndex(n.text);
        if (fn < 0 || n.args.size() > 30)
            return false;
        for (int a : n.args) {
            if (!emitTokens(p, a, true, out, depth + 1))
                return false;
        }
        out.append(char(0x42)); // tFuncVarV
        out.append(char(n.args.size()));
        put16(out, fn);
        return true;
    }
    }
    return false;
}

} // namespace

bool CompileBiff8(const Parsed& parsed, QByteArray& tokens)
{
    tokens.clear();
    if (!parsed.ok())
        return false;
    if (!emitTokens(parsed, parsed.root, false, tokens, 0) || tokens.size() > 1800) {
        tokens.clear();
        return false;
    }
    return true;
}

} // namespace qvformula

// ---- evaluation -------------------------------------------------------------------

namespace {

using qvformula::Node;
using qvformula::Parsed;

struct Value
{
    enum class Kind { Empty, Number, Text, Error };
    Kind kind = Kind::Empty;
    double number = 0;
    QString text;

    static Value num(double n) { return {Kind::Number, n, {}}; }
    static Value err(const char* e) { return {Kind::Error, 0, QLatin1String(e)}; }
    static Value str(const QString& t) { return {Kind::Text, 0, t}; }
};

struct FormulaCell
{
    int col = 0;
    int row = 0;
    Parsed parsed;
    std::vector<int> dependents;
    int pending = 0; // formula cells it waits for
    Value result;
};

qint64 cellKey(int col, int row)
{
    return qint64(row) * (kSheetMaxCols + 1) + col;
}

class Evaluator
{
public:
    Evaluator(const SheetModel& sheet, std::vector<FormulaCell>& cells, const QHash<qint64, int>& index)
        : sheet_(sheet), cells_(cells), index_(index)
    {
    }

    Value evaluate(const Parsed& p) { return node(p, p.root); }

private:
    Value cellValue(int col, int row) const
    {
        if (!sheet_.isDataCell(col, row))
            return Value::err(qvformula::ErrorRef);
        const auto it = index_.constFind(cellKey(col, row));
        if (it != index_.constEnd())
            return cells_[size_t(*it)].result;
        const SheetValue& v = sheet_.cell(col, row).value;
        if (v.isNumber())
            return Value::num(v.number);
        if (v.isText())
            return Value::str(v.text);
        return {};
    }

    // A value used in arithmetic: empty is 0, a text must read as a number.
    static Value toNumber(const Value& v)
    {
        switch (v.kind) {
        case Value::Kind::Empty: return Value::num(0);
        case Value::Kind::Number:
        case Value::Kind::Error: return v;
        case Value::Kind::Text: {
            bool ok = false;
            double n = QLocale().toDouble(v.text.trimmed(), &ok);
            if (!ok)
                n = v.text.trimmed().toDouble(&ok);
            return ok ? Value::num(n) : Value::err(qvformula::ErrorValue);
        }
        }
        return v;
    }

    static Value finite(double v)
    {
        return std::isfinite(v) ? Value::num(v) : Value::err(qvformula::ErrorNum);
    }

    Value node(const Parsed& p, int index) const
    {
        const Node& n = p.nodes[size_t(index)];
        switch (n.kind) {
        case Node::Kind::Number: return Value::num(n.number);
        case Node::Kind::Text: return Value::str(n.text);
        case Node::Kind::Error: return {Value::Kind::Error, 0, n.text};
        case Node::Kind::Ref: return cellValue(n.col, n.row);
        case Node::Kind::Range: return Value::err(qvformula::ErrorValue); // a range outside a function
        case Node::Kind::Parens: return node(p, n.args[0]);
        case Node::Kind::Plus: return toNumber(node(p, n.args[0]));
        case Node::Kind::Negate: {
            const Value v = toNumber(node(p, n.args[0]));
            return v.kind == Value::Kind::Error ? v : Value::num(-v.number);
        }
        case Node::Kind::Binary: {
            const Value a = toNumber(node(p, n.args[0]));
            if (a.kind == Value::Kind::Error)
                return a;
            const Value b = toNumber(node(p, n.args[1]));
            if (b.kind == Value::Kind::Error)
                return b;
            switch (n.op) {
            case '+': return finite(a.number + b.number);
            case '-': return finite(a.number - b.number);
            case '*': return finite(a.number * b.number);
            case '/': return b.number == 0 ? Value::err(qvformula::ErrorDivZero) : finite(a.number / b.number);
            case '^': return finite(std::pow(a.number, b.number));
            default: return Value::err(qvformula::ErrorValue);
            }
        }
        case Node::Kind::Function: return function(p, n);
        }
        return Value::err(qvformula::ErrorValue);
    }

    Value function(const Parsed& p, const Node& n) const
    {
        if (!qvformula::IsKnownFunction(n.text))
            return Value::err(qvformula::ErrorName);
        const bool countOnly = n.text == QLatin1String("COUNT");
        double sum = 0;
        double best = 0;
        qint64 count = 0;
        Value error;
        auto take = [&](double v) {
            if (count == 0 || (n.text == QLatin1String("MAX") ? v > best : v < best))
                best = v;
            sum += v;
            ++count;
        };
        // Values of referenced cells count only when they are numbers.
        auto takeCell = [&](const Value& v) {
            if (v.kind == Value::Kind::Number)
                take(v.number);
            else if (v.kind == Value::Kind::Error && error.kind == Value::Kind::Empty)
                error = v;
        };
        for (int a : n.args) {
            const Node& arg = p.nodes[size_t(a)];
            if (arg.kind == Node::Kind::Range) {
                const int right = std::min(arg.col2, sheet_.colCount() - 1);
                const int bottom = std::min(arg.row2, sheet_.rowCount() - 1);
                if (arg.col2 >= sheet_.colCount() || arg.row2 >= sheet_.rowCount()) {
                    if (error.kind == Value::Kind::Empty)
                        error = Value::err(qvformula::ErrorRef);
                }
                for (int r = arg.row; r <= bottom; ++r) {
                    for (int c = arg.col; c <= right; ++c)
                        takeCell(cellValue(c, r));
                }
            } else if (arg.kind == Node::Kind::Ref) {
                takeCell(cellValue(arg.col, arg.row));
            } else {
                const Value v = node(p, a);
                if (v.kind == Value::Kind::Error) {
                    if (error.kind == Value::Kind::Empty)
                        error = v;
                } else if (v.kind != Value::Kind::Empty) {
                    const Value number = toNumber(v);
                    if (number.kind == Value::Kind::Number)
                        take(number.number);
                    else if (!countOnly && error.kind == Value::Kind::Empty)
                        error = number;
                }
            }
        }
        if (countOnly)
            return Value::num(double(count));
        if (error.kind == Value::Kind::Error)
            return error;
        if (n.text == QLatin1String("SUM"))
            return finite(sum);
        if (n.text == QLatin1String("AVERAGE"))
            return count == 0 ? Value::err(qvformula::ErrorDivZero) : finite(sum / double(count));
        return Value::num(count == 0 ? 0 : best);
    }

    const SheetModel& sheet_;
    std::vector<FormulaCell>& cells_;
    const QHash<qint64, int>& index_;
};

// The cells a formula reads, as formula-cell indexes.
void collectDependencies(const Parsed& p, const std::vector<FormulaCell>& cells, const QHash<qint64, int>& index,
                         std::vector<int>& out)
{
    for (const Node& n : p.nodes) {
        if (n.kind == Node::Kind::Ref) {
            const auto it = index.constFind(cellKey(n.col, n.row));
            if (it != index.constEnd())
                out.push_back(*it);
        } else if (n.kind == Node::Kind::Range) {
            const qint64 area = qint64(n.col2 - n.col + 1) * qint64(n.row2 - n.row + 1);
            if (area <= qint64(cells.size())) {
                for (int r = n.row; r <= n.row2; ++r) {
                    for (int c = n.col; c <= n.col2; ++c) {
                        const auto it = index.constFind(cellKey(c, r));
                        if (it != index.constEnd())
                            out.push_back(*it);
                    }
                }
            } else {
                for (size_t i = 0; i < cells.size(); ++i) {
                    const FormulaCell& f = cells[i];
                    if (f.col >= n.col && f.col <= n.col2 && f.row >= n.row && f.row <= n.row2)
                        out.push_back(int(i));
                }
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

} // namespace

void StandardFormulaEngine::recalculate(SheetModel& sheet)
{
    std::vector<FormulaCell> cells;
    QHash<qint64, int> index;
    const qvformula::Syntax syntax = qvformula::Syntax::Local();
    sheet.updateStoredCells([&](int col, int row, SheetCell& cell) {
        if (cell.hasFormula() && sheet.isDataCell(col, row)) {
            FormulaCell f;
            f.col = col;
            f.row = row;
            f.parsed = qvformula::Parse(cell.formula, syntax);
            index.insert(cellKey(col, row), int(cells.size()));
            cells.push_back(std::move(f));
        }
        return false; // reading only
    });
    if (cells.empty())
        return;

    // Dependency order (Kahn): a cell is computed once every formula cell it
    // reads is; what never gets there lies on or behind a cycle.
    std::vector<int> deps;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i].parsed.ok())
            continue;
        deps.clear();
        collectDependencies(cells[i].parsed, cells, index, deps);
        cells[i].pending = int(deps.size());
        for (int d : deps)
            cells[size_t(d)].dependents.push_back(int(i));
    }
    std::deque<int> ready;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].pending == 0)
            ready.push_back(int(i));
    }
    Evaluator evaluator(sheet, cells, index);
    std::vector<bool> done(cells.size(), false);
    while (!ready.empty()) {
        const int i = ready.front();
        ready.pop_front();
        FormulaCell& f = cells[size_t(i)];
        f.result = f.parsed.ok() ? evaluator.evaluate(f.parsed) : Value::err(qvformula::ErrorName);
        done[size_t(i)] = true;
        for (int d : f.dependents) {
            if (--cells[size_t(d)].pending == 0)
                ready.push_back(d);
        }
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        FormulaCell& f = cells[i];
        if (!done[i])
            f.result = Value::err(qvformula::ErrorCycle);
        SheetValue v;
        switch (f.result.kind) {
        case Value::Kind::Number: v = SheetValue::fromNumber(f.result.number); break;
        case Value::Kind::Text:
        case Value::Kind::Error: v = SheetValue::fromText(f.result.text); break;
        case Value::Kind::Empty: v = SheetValue::fromNumber(0); break; // a lone reference to an empty cell
        }
        sheet.setComputedValue(f.col, f.row, v);
    }
}

void StandardFormulaEngine::adjustReferences(SheetModel& sheet, const SheetStructureEdit& edit)
{
    if (edit.kind == SheetStructureEdit::Kind::SortRows)
        return;
    sheet.beginUpdate();
    sheet.updateStoredCells([&](int, int, SheetCell& cell) {
        if (!cell.hasFormula())
            return false;
        const QString adjusted = qvformula::AdjustFormula(cell.formula, edit);
        if (adjusted == cell.formula)
            return false;
        cell.formula = adjusted;
        return true;
    });
    sheet.endUpdate();
}

SheetFormulaEngine* InstallSheetSupport()
{
    static StandardFormulaEngine engine;
    static bool installed = false;
    if (installed)
        return &engine;
    installed = true;
    SheetModel::setDefaultFormulaEngine(&engine);
    SheetModel::setNumberFormatter(
        [](double value, const QString& code) { return FormatNumberWithCode(value, code, QLocale()); });
    return &engine;
}

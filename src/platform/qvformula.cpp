// The formula language: the parser and the adjustment of references when
// rows or columns move.
#include "qvformula.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace qvformula {

namespace {

// Counts parentheses, function arguments and leading signs together, since all three hand depth +
// 1 down. It bounds the parser's own recursion: 100 nested parentheses still parse, the 101st
// fails the formula.
constexpr int kMaxNesting = 100;
constexpr int kMaxNodes = 100000;
// Bounds the finished tree rather than the parser: left-growing chains are built in a loop and
// never touch kMaxNesting. A sum of n plain numbers has height n, so 1000 terms pass and 1001 do
// not.
constexpr int kMaxHeight = 1000;

// errorLiteral takes the first entry that fits at its position, so an entry that is the beginning
// of another one would have to come after it.
const char* const kErrors[] = {ErrorName, ErrorRef, ErrorDivZero, ErrorValue, ErrorNum, ErrorCycle, ErrorNA, "#NULL!"};

// "$" counts as a start so that "$A$1" is read as one word. Letters outside ASCII are left out,
// because column names use A to Z only.
bool isIdentStart(QChar c)
{
    return (c.unicode() < 128 && c.isLetter()) || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The dot keeps a dotted function name in one piece. moveReferences also uses this test to tell
// whether a position lies in the middle of a word.
bool isIdentChar(QChar c)
{
    return (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('.');
}

// A cell name with optional "$" signs: the column and row, or false.
bool parseRefText(const QString& text, int& col, int& row)
{
    // Collects the name without its signs: "$B$12" becomes "B12", the form handed to
    // parseCellName. Where the signs stood is worked out elsewhere, by refFlags and splitRef.
    QString plain;
    int part = 0; // 0 before letters, 1 letters, 2 digits
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('$')) {
            // A "$" may stand before the letters or before the digits, so one that follows a digit
            // or is doubled ends the attempt.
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
    // Words that stop before any digit, such as "ABC", and the empty text end here.
    if (part != 2 || text.endsWith(QLatin1Char('$')))
        return false;
    return SheetModel::parseCellName(plain, col, row);
}

// True when the text has the shape of a cell name (letters then digits),
// whether or not it lies inside the limits.
bool looksLikeRef(const QString& text)
{
    // A word of this shape that parseRefText turns down becomes a "#REF!" node in nameOrReference,
    // while a word of another shape fails the whole parse.
    static const QRegularExpression shape(QStringLiteral("^\\$?[A-Za-z]{1,4}\\$?[0-9]+$"));
    return shape.match(text).hasMatch();
}

// "A:C" or "$A:$C" at the start of a text: a span of whole columns.
const QRegularExpression& wholeColumnsPattern()
{
    // Groups 1 and 3 hold the "$" signs, 2 and 4 the letters; both callers rely on these numbers.
    // The lookahead keeps "A:B2" from being taken as "A:B" with a stray 2, and also blocks a
    // shorter match inside a longer word.
    static const QRegularExpression re(
        QStringLiteral("(\\$?)([A-Za-z]{1,3})\\s*:\\s*(\\$?)([A-Za-z]{1,3})(?![A-Za-z0-9_.$(])"));
    return re;
}

// "2:4" or "$2:$4": a span of whole rows.
const QRegularExpression& wholeRowsPattern()
{
    // The groups are numbered as in the column pattern, so adjustWholeSpan can read either match
    // the same way. At most seven digits are taken, which keeps toInt within the range of an int.
    static const QRegularExpression re(QStringLiteral("(\\$?)([0-9]{1,7})\\s*:\\s*(\\$?)([0-9]{1,7})(?![A-Za-z0-9_.$(])"));
    return re;
}

// A span pattern matched at a position, on the few characters a span can
// take (so a long formula is not read again for every position).
QRegularExpressionMatch matchSpan(const QRegularExpression& re, const QString& text, qsizetype at)
{
    // Only a word followed by ":" can start a span.
    qsizetype p = at;
    if (p < text.size() && text.at(p) == QLatin1Char('$'))
        ++p;
    // This cheap look ahead settles most positions without a regular expression, which matters
    // because moveReferences asks at the start of each word and number.
    while (p < text.size() && text.at(p).unicode() < 128 && text.at(p).isLetterOrNumber())
        ++p;
    while (p < text.size() && text.at(p).isSpace())
        ++p;
    if (p >= text.size() || text.at(p) != QLatin1Char(':'))
        return {};
    // The match runs on a copy cut at the position, so its captured ends count from there and
    // callers add their own position. The anchor option stops it from finding a span further
    // along.
    return re.match(text.mid(at, 64), 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
}

// Borrows the cell name parser by adding row 1, so "C" is looked up as "C1". Returns -1 for
// letters that parser refuses.
int columnOfLetters(const QString& letters)
{
    int col = 0, row = 0;
    return SheetModel::parseCellName(letters + QLatin1Char('1'), col, row) ? col : -1;
}

// A recursive descent parser with one method per precedence level, loosest first: comparison, "&",
// sums, products, powers, percent, signs, then single values. Each level returns the index of its
// node in the result, or -1 for a failure that its callers pass up. Operands are added before the
// node that uses them, so a node's arguments have smaller indexes than the node itself.
class Parser
{
public:
    Parser(const QString& text, const Syntax& syntax) : s_(text), syntax_(syntax) {}

    Parsed run()
    {
        Parsed result;
        // Points at a local variable, so add may only be called while run is active.
        out_ = &result;
        const int root = expression(0);
        skipSpace();
        // Text left over after a complete expression is an error too: "1 2" yields a root for 1
        // but stops before the 2. A failed parse hands back no nodes, so callers never see half a
        // tree.
        if (root >= 0 && pos_ == s_.size() && !failed_)
            result.root = root;
        else
            result.nodes.clear();
        return result;
    }

private:
    int add(Node node)
    {
        // The height of the tree stays small, so computing it (which walks
        // the tree) never runs deep: a chain like 1+1+...+1 grows it too.
        int height = 1;
        // The arguments must be valid indexes of nodes already added; callers turn away -1 before
        // they get here.
        for (int a : node.args)
            height = std::max(height, heights_[size_t(a)] + 1);
        if (int(out_->nodes.size()) >= kMaxNodes || height > kMaxHeight) {
            failed_ = true;
            return -1;
        }
        out_->nodes.push_back(std::move(node));
        // Kept in step with the node list, so one index serves both.
        heights_.push_back(height);
        return int(out_->nodes.size()) - 1;
    }

    void skipSpace()
    {
        while (pos_ < s_.size() && s_.at(pos_).isSpace())
            ++pos_;
    }

    // Moves past spaces even when the answer is false. After true, the position is on the
    // character itself, so callers step over it or read it directly.
    bool peek(QChar c)
    {
        skipSpace();
        return pos_ < s_.size() && s_.at(pos_) == c;
    }

    // With a decimal comma, "SUM(1,5)" has the single argument 1.5; with a decimal point it has
    // two arguments. The semicolon separates in both cases. The separator is not consumed here.
    bool isArgumentSeparator()
    {
        skipSpace();
        if (pos_ >= s_.size())
            return false;
        const QChar c = s_.at(pos_);
        return c == QLatin1Char(';') || (c == QLatin1Char(',') && syntax_.decimalSeparator != QLatin1Char(','));
    }

    // Accepts failed operands, so the loops of the levels can pass both sides in unchecked and
    // simply stop when the result is negative.
    int binary(char op, int left, int right)
    {
        if (left < 0 || right < 0)
            return -1;
        Node n;
        n.kind = Node::Kind::Binary;
        n.op = op;
        n.args = {left, right};
        return add(std::move(n));
    }

    // The comparison operator at the position, consumed; 0 for none.
    char comparison()
    {
        skipSpace();
        if (pos_ >= s_.size())
            return 0;
        const QChar c = s_.at(pos_);
        const QChar next = pos_ + 1 < s_.size() ? s_.at(pos_ + 1) : QChar();
        // The two-character operators are tried first; otherwise "<=" would be taken as "<" and
        // the "=" left where an operand is expected. They are stored as one letter: l for "<=", g
        // for ">=", n for "<>".
        if (c == QLatin1Char('<') && next == QLatin1Char('=')) {
            pos_ += 2;
            return 'l';
        }
        if (c == QLatin1Char('>') && next == QLatin1Char('=')) {
            pos_ += 2;
            return 'g';
        }
        if (c == QLatin1Char('<') && next == QLatin1Char('>')) {
            pos_ += 2;
            return 'n';
        }
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
            ++pos_;
            return char(c.unicode());
        }
        return 0;
    }

    // Comparisons group from the left, so "1<2<3" becomes (1<2)<3. The depth check sits here
    // because parentheses and function arguments both come back through this method.
    int expression(int depth)
    {
        if (depth > kMaxNesting) {
            failed_ = true;
            return -1;
        }
        int left = concatenation(depth);
        while (left >= 0) {
            const char op = comparison();
            if (!op)
                break;
            left = binary(op, left, concatenation(depth));
        }
        return left;
    }

    // Binds looser than "+", so in "a"&1+2 the sum is one operand of the "&".
    int concatenation(int depth)
    {
        int left = additive(depth);
        while (left >= 0 && peek(QLatin1Char('&'))) {
            ++pos_;
            left = binary('&', left, additive(depth));
        }
        return left;
    }

    int additive(int depth)
    {
        int left = term(depth);
        while (left >= 0 && (peek(QLatin1Char('+')) || peek(QLatin1Char('-')))) {
            // The last peek left the position on the operator, so it can be read and stepped over
            // without another check.
            const char op = char(s_.at(pos_++).unicode());
            left = binary(op, left, term(depth));
        }
        return left;
    }

    int term(int depth)
    {
        int left = power(depth);
        while (left >= 0 && (peek(QLatin1Char('*')) || peek(QLatin1Char('/')))) {
            const char op = char(s_.at(pos_++).unicode());
            left = binary(op, left, power(depth));
        }
        return left;
    }

    // Groups from the left, so 2^3^2 is (2^3)^2. Signs bind tighter than "^": -2^2 has the negated
    // 2 as its base, and 2^-1 needs no parentheses.
    int power(int depth)
    {
        int left = percent(depth);
        while (left >= 0 && peek(QLatin1Char('^'))) {
            ++pos_;
            left = binary('^', left, percent(depth));
        }
        return left;
    }

    int percent(int depth)
    {
        int operand = unary(depth);
        // Each sign wraps what came before it, so "50%%" gives two nested Percent nodes.
        while (operand >= 0 && peek(QLatin1Char('%'))) {
            ++pos_;
            Node n;
            n.kind = Node::Kind::Percent;
            n.args = {operand};
            operand = add(std::move(n));
        }
        return operand;
    }

    int unary(int depth)
    {
        // A run of signs recurses here without passing through expression, so the depth has to be
        // checked again.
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
            // A leading plus gets a node of its own instead of being dropped, so the tree still
            // shows it.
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
            // Parentheses stay in the tree as a node, although the grouping is already clear from
            // its shape.
            n.kind = Node::Kind::Parens;
            n.args = {inner};
            return add(std::move(n));
        }
        if (c == QLatin1Char('"'))
            return textLiteral();
        // A digit may open a row span such as "2:4", and "$" either "$2:$4" or a cell like "$A$1".
        // Spans must be tried before numbers, or the 2 would be taken alone. wholeRows leaves the
        // position untouched when it returns -2, so the tests below start from the same place.
        if (c.isDigit() || c == QLatin1Char('$')) {
            const int rows = wholeRows();
            if (rows != -2)
                return rows;
        }
        if (c.isDigit() || c == syntax_.decimalSeparator)
            return numberLiteral();
        if (c == QLatin1Char('#'))
            return errorLiteral();
        if (isIdentStart(c)) {
            // Tried before names, because the "A" of "A:C" alone is not a word nameOrReference
            // accepts.
            const int cols = wholeColumns();
            if (cols != -2)
                return cols;
            return nameOrReference(depth);
        }
        return -1;
    }

    // A span of whole rows at the position; -2 when there is none.
    int wholeRows()
    {
        const QRegularExpressionMatch m = matchSpan(wholeRowsPattern(), s_, pos_);
        if (!m.hasMatch())
            return -2;
        pos_ += m.capturedEnd();
        Node n;
        n.kind = Node::Kind::Range;
        n.row = m.captured(2).toInt();
        n.row2 = m.captured(4).toInt();
        // kSheetMaxRows is one past the last row. A span outside the sheet is still valid syntax:
        // its text has been consumed, and it stands in the tree as "#REF!".
        if (n.row < 1 || n.row2 < 1 || n.row >= kSheetMaxRows || n.row2 >= kSheetMaxRows) {
            n.kind = Node::Kind::Error;
            n.text = QLatin1String(ErrorRef);
            return add(std::move(n));
        }
        n.flags = WholeRows | (m.captured(1).isEmpty() ? 0 : RowAbsolute) | (m.captured(3).isEmpty() ? 0 : Row2Absolute);
        if (n.row2 < n.row)
            std::swap(n.row, n.row2);
        // The span gets real corners across the full width, like an ordinary range; only the
        // WholeRows flag tells the two apart.
        n.col = 1;
        n.col2 = kSheetMaxCols - 1;
        return add(std::move(n));
    }

    // A span of whole columns at the position; -2 when there is none.
    int wholeColumns()
    {
        const QRegularExpressionMatch m = matchSpan(wholeColumnsPattern(), s_, pos_);
        if (!m.hasMatch())
            return -2;
        pos_ += m.capturedEnd();
        Node n;
        n.kind = Node::Kind::Range;
        n.col = columnOfLetters(m.captured(2));
        n.col2 = columnOfLetters(m.captured(4));
        // columnOfLetters gives -1 for letters that name no column, and the span then becomes
        // "#REF!" as with rows.
        if (n.col < 1 || n.col2 < 1) {
            n.kind = Node::Kind::Error;
            n.text = QLatin1String(ErrorRef);
            return add(std::move(n));
        }
        n.flags = WholeColumns | (m.captured(1).isEmpty() ? 0 : ColAbsolute) | (m.captured(3).isEmpty() ? 0 : Col2Absolute);
        if (n.col2 < n.col)
            std::swap(n.col, n.col2);
        n.row = 1;
        n.row2 = kSheetMaxRows - 1;
        return add(std::move(n));
    }

    int textLiteral()
    {
        ++pos_;
        QString text;
        while (pos_ < s_.size()) {
            const QChar c = s_.at(pos_++);
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one quote inside the text, so "a""b" gives a"b, and
                // only a single quote ends it.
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
            // The exponent counts only when digits follow it. Otherwise the position stays on the
            // "e", so nothing after the mantissa is swallowed. "1.5E+3" is collected as "1.5e+3"
            // and gives 1500.
            if (p > start) {
                digits += exponent;
                pos_ = p;
            }
        }
        bool ok = false;
        const double value = digits.toDouble(&ok);
        // A separator with no digits around it gets this far and is refused here.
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
                // Stores the spelling of the table, not the one typed, so IsErrorValue, which
                // minds upper and lower case, recognises the node's text.
                n.text = name;
                return add(std::move(n));
            }
        }
        return -1;
    }

    // Expects the position on the opening parenthesis. The name is stored in upper case and is not
    // checked against any list of functions, so an unknown one still parses.
    int functionCall(const QString& word, int depth)
    {
        ++pos_; // "("
        Node n;
        n.kind = Node::Kind::Function;
        n.text = word.toUpper();
        if (!peek(QLatin1Char(')'))) {
            for (;;) {
                int arg;
                // An argument is missing when a separator or the closing parenthesis stands where
                // it should begin. "F(;)" therefore has two Missing arguments and "F(1;)" ends
                // with one, while "F()" skips the loop and has none.
                if (isArgumentSeparator() || peek(QLatin1Char(')'))) {
                    Node missing; // an argument left out, as in IF(A1;;2)
                    missing.kind = Node::Kind::Missing;
                    arg = add(std::move(missing));
                } else {
                    arg = expression(depth + 1);
                }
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

    // Relies on looksLikeRef having passed the word: a "$" after the first character can then only
    // stand before the digits. "A$1" sets just the row flag, "$A$1" both.
    static int refFlags(const QString& word, bool second)
    {
        int flags = 0;
        if (word.startsWith(QLatin1Char('$')))
            flags |= second ? Col2Absolute : ColAbsolute;
        if (word.indexOf(QLatin1Char('$'), 1) > 0)
            flags |= second ? Row2Absolute : RowAbsolute;
        return flags;
    }

    int nameOrReference(int depth)
    {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && isIdentChar(s_.at(pos_)))
            ++pos_;
        const QString word = s_.mid(start, pos_ - start);
        // Must come before the other tests: a function name such as LOG10 has the shape of a cell
        // name, and only the parenthesis tells them apart.
        if (peek(QLatin1Char('(')))
            return functionCall(word, depth);
        if (word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
            word.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            Node n;
            n.kind = Node::Kind::Bool;
            n.number = word.size() == 4 ? 1 : 0;
            return add(std::move(n));
        }
        if (!looksLikeRef(word))
            return -1; // a name the language does not know
        Node n;
        if (!parseRefText(word, n.col, n.row)) {
            n.kind = Node::Kind::Error;
            n.text = QLatin1String(ErrorRef);
            // The error takes the place of the whole range, so its second half is skipped; left
            // behind, ":B2" would make the parse fail.
            skipRangeEnd();
            return add(std::move(n));
        }
        n.kind = Node::Kind::Ref;
        n.flags = refFlags(word, false);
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
            n.flags |= refFlags(word2, true);
            // Columns and rows are put in order separately, so the cells of "B1:A3" are stored as
            // A1 to B3.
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

    // Only refers to the caller's text, which has to outlive the parser.
    const QString& s_;
    Syntax syntax_;
    qsizetype pos_ = 0;
    // Set only when a limit is passed; plain syntax errors are told by -1 alone.
    bool failed_ = false;
    Parsed* out_ = nullptr;
    std::vector<int> heights_; // of each node's subtree
};


} // namespace

Syntax Syntax::Local()
{
    Syntax s;
    const QString point = QLocale().decimalPoint();
    // A decimal point that is not exactly one character cannot be held in the QChar, and the
    // default separator stays.
    if (point.size() == 1)
        s.decimalSeparator = point.at(0);
    return s;
}

// Expects the formula without a leading "=", which no operand can begin with. Each call uses a new
// Parser, since its position and heights serve one run only.
Parsed Parse(const QString& formula, const Syntax& syntax)
{
    return Parser(formula, syntax).run();
}

bool IsErrorValue(const QString& text)
{
    for (const char* e : kErrors) {
        // The whole text must match, including upper and lower case, unlike errorLiteral, which
        // reads an error at the start of the remaining text in any case.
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
    // (a plain loop: this runs for every reference of every formula at
    // each row or column edit)
    qsizetype digit = 0;
    while (digit < text.size() && !text.at(digit).isDigit())
        ++digit;
    // The sign before the first digit belongs to the row: in "$A$1" that digit is at index 3 and
    // the "$" at index 2.
    parts.rowAbsolute = digit > 0 && digit < text.size() && text.at(digit - 1) == QLatin1Char('$');
    return true;
}

// Rebuilds the name from its numbers, so the column letters come from columnName and not from the
// text the user typed.
QString joinRef(const RefParts& parts)
{
    return (parts.colAbsolute ? QStringLiteral("$") : QString()) + SheetModel::columnName(parts.col) +
           (parts.rowAbsolute ? QStringLiteral("$") : QString()) + QString::number(parts.row);
}

// Moves one coordinate for an insertion or deletion at `at`; false when the
// coordinate itself is deleted.
bool moveCoordinate(int& value, bool insert, int at)
{
    // Inserting at 3 turns 3 into 4 and leaves 2 alone.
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

// Moves the span a..b of rows or columns for an insertion or deletion;
// false when every row or column of it is deleted.
bool moveSpan(int& a, int& b, bool insert, int at)
{
    // Inserting inside a span widens it: 2..4 with an insertion at 3 becomes 2..5. At its first
    // row the whole span moves, and just after its end nothing changes.
    if (insert) {
        moveCoordinate(a, true, at);
        moveCoordinate(b, true, at);
        return true;
    }
    if (a == at && b == at)
        return false;
    // Deleting the first row keeps the start, because the next row moves into its place: 2..4
    // without row 2 is 2..3. Deleting row 1 gives 1..3, and deleting row 4 gives 2..3.
    if (a > at)
        --a;
    if (b >= at)
        --b;
    return true;
}

// How references move along one axis (rows or columns): a single
// coordinate, or the two ends of a span; false turns the reference into
// "#REF!". The absolute flags tell which coordinates carry a "$".
struct RefMover
{
    // The axis that point and span work on; the coordinate of the other axis is left as it is.
    bool rows = true;
    std::function<bool(int& value, bool absolute)> point;
    std::function<bool(int& a, bool absoluteA, int& b, bool absoluteB)> span;
    // When set, cells and ranges move with both coordinates at once (point
    // and span are not used) and spans of whole rows or columns stay.
    std::function<void(RefParts& cell)> cell;
    // Has to be set whenever cell is set, since moveReferences then calls it for ranges without
    // checking.
    std::function<void(RefParts& first, RefParts& second)> range;
};

// A span of whole columns ("A:C") or rows ("2:4") at position i of the
// formula, rewritten by the mover into span; end is where it stops.
bool adjustWholeSpan(const QString& formula, qsizetype i, const RefMover& mover, QString& span,
                     qsizetype& end)
{
    for (const bool spanRows : {true, false}) {
        const QRegularExpression& re = spanRows ? wholeRowsPattern() : wholeColumnsPattern();
        const QRegularExpressionMatch m = matchSpan(re, formula, i);
        if (!m.hasMatch())
            continue;
        end = i + m.capturedEnd();
        // Copied exactly as written, spaces included. A column span does not care about row moves,
        // and the reverse.
        if (mover.cell || spanRows != mover.rows) {
            span = m.captured(0);
            return true;
        }
        int a = spanRows ? m.captured(2).toInt() : columnOfLetters(m.captured(2));
        int b = spanRows ? m.captured(4).toInt() : columnOfLetters(m.captured(4));
        if (a < 1 || b < 1) {
            span = m.captured(0);
            return true;
        }
        QString absA = m.captured(1);
        QString absB = m.captured(3);
        if (a > b) {
            std::swap(a, b);
            std::swap(absA, absB);
        }
        if (!mover.span(a, !absA.isEmpty(), b, !absB.isEmpty())) {
            span = QLatin1String(ErrorRef);
            return true;
        }
        // The ends can cross when only one of them moves: "2:$4" shifted down by 3 has the ends 5
        // and $4, and is written "$4:5". Each "$" travels with its number.
        if (a > b) {
            std::swap(a, b);
            std::swap(absA, absB);
        }
        auto name = [&](int v) { return spanRows ? QString::number(v) : SheetModel::columnName(v); };
        span = absA + name(a) + QLatin1Char(':') + absB + name(b);
        return true;
    }
    return false;
}

// Rewrites every cell reference, range and whole span of the formula with
// the mover; texts in double quotes and everything else stay as written.
QString moveReferences(const QString& formula, const RefMover& mover)
{
    // Works on the text instead of the parsed tree, so spacing and other details outside the
    // references survive, and a formula that does not parse can be handled as well.
    const bool rows = mover.rows;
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
        // Keeps the tail of a word or number from being read as a reference. Without it, the "E5"
        // in "1E5" would pass for a cell, and inserting a row above would change the number.
        const bool boundary = i == 0 || !isIdentChar(formula.at(i - 1));
        if (boundary && (c.isDigit() || isIdentStart(c))) {
            QString span;
            qsizetype end = 0;
            if (adjustWholeSpan(formula, i, mover, span, end)) {
                out += span;
                i = end;
                continue;
            }
        }
        const bool wordStart = isIdentStart(c) && boundary;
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
        // A word before a parenthesis is a function name even if it looks like a cell. Only the
        // word is copied; spaces after it follow in later rounds.
        if ((after < n && formula.at(after) == QLatin1Char('(')) || !splitRef(word, first)) {
            out += word;
            continue;
        }
        // A range "A1:B2"?
        RefParts second;
        // Stays false when no cell name follows the colon. The first cell is then moved on its
        // own, and the colon is copied afterwards.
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
        if (mover.cell) {
            if (range) {
                mover.range(first, second);
                out += joinRef(first) + QLatin1Char(':') + joinRef(second);
            } else {
                mover.cell(first);
                out += joinRef(first);
            }
            i = end;
            continue;
        }
        if (!range) {
            int& v = rows ? first.row : first.col;
            out += mover.point(v, rows ? first.rowAbsolute : first.colAbsolute) ? joinRef(first)
                                                                                : QLatin1String(ErrorRef);
            i = end;
            continue;
        }
        // The corners in order along the axis, each keeping its own "$".
        int& a = rows ? first.row : first.col;
        // These are references into first and second, so a swap exchanges only the coordinates of
        // the moving axis. For rows, "B5:A2" becomes "B2:A5", which covers the same cells.
        int& b = rows ? second.row : second.col;
        bool& absoluteA = rows ? first.rowAbsolute : first.colAbsolute;
        bool& absoluteB = rows ? second.rowAbsolute : second.colAbsolute;
        auto order = [&] {
            if (a > b) {
                std::swap(a, b);
                std::swap(absoluteA, absoluteB);
            }
        };
        order();
        if (!mover.span(a, absoluteA, b, absoluteB)) {
            out += QLatin1String(ErrorRef);
            i = end;
            continue;
        }
        // A fixed corner can be overtaken by a relative one: "A1:A$5" shifted down by 6 rows has
        // the rows 7 and $5, and is written "A$5:A7".
        order();
        out += joinRef(first) + QLatin1Char(':') + joinRef(second);
        i = end;
    }
    return out;
}

} // namespace

QString AdjustFormula(const QString& formula, const SheetStructureEdit& edit)
{
    using K = SheetStructureEdit::Kind;
    if (edit.kind == K::SortRows)
        return formula;
    const bool insert = edit.kind == K::InsertRow || edit.kind == K::InsertCol;
    RefMover mover;
    mover.rows = edit.kind == K::InsertRow || edit.kind == K::DeleteRow;
    // The "$" flags are ignored on purpose of the edit itself: the cells have moved, so fixed
    // references must follow them. Inserting at row 3 turns "A$5+A2" into "A$6+A2".
    mover.point = [&](int& value, bool) { return moveCoordinate(value, insert, edit.index); };
    mover.span = [&](int& a, bool, int& b, bool) { return moveSpan(a, b, insert, edit.index); };
    return moveReferences(formula, mover);
}

namespace {

// Moves the relative references of one axis (rows or columns) by delta; a
// reference moved off the sheet (below 1 or at limit) fails the formula's
// move, as the mover tells.
QString offsetReferences(const QString& formula, bool rows, int delta, int limit)
{
    if (delta == 0)
        return formula;
    // The limit is one past the last valid value. "A1" shifted by -1 row gives row 0, which is
    // refused and written as "#REF!".
    auto shift = [delta, limit](int& value, bool absolute) {
        if (absolute)
            return true;
        value += delta;
        return value >= 1 && value < limit;
    };
    RefMover mover;
    mover.rows = rows;
    mover.point = shift;
    mover.span = [&](int& a, bool absoluteA, int& b, bool absoluteB) {
        // When the first end falls off the sheet, the second is not shifted at all; that does no
        // harm, as the whole span is replaced by "#REF!".
        return shift(a, absoluteA) && shift(b, absoluteB);
    };
    return moveReferences(formula, mover);
}

} // namespace

QString OffsetFormulaRows(const QString& formula, int delta)
{
    return offsetReferences(formula, true, delta, kSheetMaxRows);
}

// Two passes, rows first. A "#REF!" from the first pass has no digits to make it a cell name, so
// the second copies it unchanged. With one column and two rows, "A1+$B$2" becomes "B3+$B$2".
QString OffsetFormula(const QString& formula, int cols, int rows)
{
    return offsetReferences(OffsetFormulaRows(formula, rows), false, cols, kSheetMaxCols);
}

QString FollowMovedCells(const QString& formula, const SheetRect& from, int cols, int rows)
{
    if ((cols == 0 && rows == 0) || !from.isValid())
        return formula;
    auto inside = [&](const RefParts& p) { return from.contains(p.col, p.row); };
    // Fixed references move as well, since they name the very cells that were moved.
    auto move = [&](RefParts& p) {
        p.col += cols;
        p.row += rows;
    };
    RefMover mover;
    mover.cell = [&](RefParts& p) {
        if (inside(p))
            move(p);
    };
    mover.range = [&](RefParts& first, RefParts& second) {
        // A range follows only when both corners lie in the moved block; one that is partly
        // covered keeps pointing at its old place.
        if (inside(first) && inside(second)) {
            move(first);
            move(second);
        }
    };
    return moveReferences(formula, mover);
}

} // namespace qvformula

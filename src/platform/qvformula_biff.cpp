// The formula language in the BIFF8 token form of spreadsheet files.
#include <QHash>

#include <cmath>
#include <cstring>

#include "qvformula.h"

namespace qvformula {

namespace {

constexpr int kMaxDepth = 300;

void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

// A function in the file's function table: its number, the argument counts
// it takes, and whether cell ranges pass to it as references (the functions
// that run over ranges) or as values.
struct FileFunction
{
    int index;
    int minArgs;
    int maxArgs;
    bool references;
};

const QHash<QString, FileFunction>& fileFunctions()
{
    // The functions of later file forms (IFERROR, AVERAGEIF) are missing:
    // BIFF8 cannot hold them.
    static const QHash<QString, FileFunction> table = {
        {QStringLiteral("COUNT"), {0, 0, 30, true}},
        {QStringLiteral("IF"), {1, 2, 3, false}},
        {QStringLiteral("SUM"), {4, 0, 30, true}},
        {QStringLiteral("AVERAGE"), {5, 1, 30, true}},
        {QStringLiteral("MIN"), {6, 1, 30, true}},
        {QStringLiteral("MAX"), {7, 1, 30, true}},
        {QStringLiteral("SQRT"), {20, 1, 1, false}},
        {QStringLiteral("ABS"), {24, 1, 1, false}},
        {QStringLiteral("INT"), {25, 1, 1, false}},
        {QStringLiteral("ROUND"), {27, 2, 2, false}},
        {QStringLiteral("MID"), {31, 3, 3, false}},
        {QStringLiteral("LEN"), {32, 1, 1, false}},
        {QStringLiteral("VALUE"), {33, 1, 1, false}},
        {QStringLiteral("AND"), {36, 1, 30, true}},
        {QStringLiteral("OR"), {37, 1, 30, true}},
        {QStringLiteral("NOT"), {38, 1, 1, false}},
        {QStringLiteral("MOD"), {39, 2, 2, false}},
        {QStringLiteral("TEXT"), {48, 2, 2, false}},
        {QStringLiteral("DATE"), {65, 3, 3, false}},
        {QStringLiteral("DAY"), {67, 1, 1, false}},
        {QStringLiteral("MONTH"), {68, 1, 1, false}},
        {QStringLiteral("YEAR"), {69, 1, 1, false}},
        {QStringLiteral("WEEKDAY"), {70, 1, 2, false}},
        {QStringLiteral("NOW"), {74, 0, 0, false}},
        {QStringLiteral("LOWER"), {112, 1, 1, false}},
        {QStringLiteral("UPPER"), {113, 1, 1, false}},
        {QStringLiteral("LEFT"), {115, 1, 2, false}},
        {QStringLiteral("RIGHT"), {116, 1, 2, false}},
        {QStringLiteral("TRIM"), {118, 1, 1, false}},
        {QStringLiteral("SUBSTITUTE"), {120, 3, 4, false}},
        {QStringLiteral("FIND"), {124, 2, 3, false}},
        {QStringLiteral("COUNTA"), {169, 1, 30, true}},
        {QStringLiteral("PRODUCT"), {183, 1, 30, true}},
        {QStringLiteral("ROUNDUP"), {212, 2, 2, false}},
        {QStringLiteral("ROUNDDOWN"), {213, 2, 2, false}},
        {QStringLiteral("TODAY"), {221, 0, 0, false}},
        {QStringLiteral("CONCATENATE"), {336, 1, 30, false}},
        {QStringLiteral("POWER"), {337, 2, 2, false}},
        {QStringLiteral("SUMIF"), {345, 2, 3, true}},
        {QStringLiteral("COUNTIF"), {346, 2, 2, true}},
        {QStringLiteral("COUNTBLANK"), {347, 1, 1, true}},
    };
    return table;
}

// Data cell (1, 1) is the file's A1 at (0, 0).
bool biffCell(int col, int row, int& biffCol, int& biffRow)
{
    biffCol = col - 1;
    biffRow = row - 1;
    return biffCol >= 0 && biffCol < 256 && biffRow >= 0 && biffRow < 65536;
}

// The column field of a reference: the column and its two relative flags.
int columnField(int biffCol, bool colAbsolute, bool rowAbsolute)
{
    return biffCol | (rowAbsolute ? 0 : 0x4000) | (colAbsolute ? 0 : 0x8000);
}

bool emitTokens(const Parsed& p, int index, bool referenceClass, QByteArray& out, int depth)
{
    if (depth > kMaxDepth)
        return false;
    const Node& n = p.nodes[size_t(index)];
    switch (n.kind) {
    case Node::Kind::Number:
        if (n.number >= 0 && n.number <= 65535 && std::floor(n.number) == n.number) {
            out.append(char(0x1E)); // tInt
            put16(out, int(n.number));
        } else {
            out.append(char(0x1F)); // tNum
            const double v = n.number;
            const char* raw = reinterpret_cast<const char*>(&v);
            out.append(raw, 8);
        }
        return true;
    case Node::Kind::Text: {
        if (n.text.size() > 255)
            return false;
        out.append(char(0x17)); // tStr
        out.append(char(n.text.size()));
        out.append(char(1)); // UTF-16
        for (QChar c : n.text)
            put16(out, c.unicode());
        return true;
    }
    case Node::Kind::Bool:
        out.append(char(0x1D)); // tBool
        out.append(char(n.number != 0 ? 1 : 0));
        return true;
    case Node::Kind::Error:
        if (n.text == QLatin1String(ErrorRef)) {
            // A reference to a deleted cell, as files write it: tRefErr
            // with an unused cell address.
            out.append(char(referenceClass ? 0x2A : 0x4A));
            put16(out, 0);
            put16(out, 0);
            return true;
        }
        out.append(char(0x1C)); // tErr
        out.append(char(Biff8ErrorCode(n.text)));
        return true;
    case Node::Kind::Missing:
        out.append(char(0x16)); // tMissArg
        return true;
    case Node::Kind::Ref: {
        int c = 0, r = 0;
        if (!biffCell(n.col, n.row, c, r))
            return false;
        out.append(char(referenceClass ? 0x24 : 0x44)); // tRefR / tRefV
        put16(out, r);
        put16(out, columnField(c, n.flags & ColAbsolute, n.flags & RowAbsolute));
        return true;
    }
    case Node::Kind::Range: {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (n.flags & WholeColumns) {
            if (!biffCell(n.col, 1, c1, r1) || !biffCell(n.col2, 1, c2, r2))
                return false;
            r2 = 65535;
        } else if (n.flags & WholeRows) {
            if (!biffCell(1, n.row, c1, r1) || !biffCell(1, n.row2, c2, r2))
                return false;
            c2 = 255;
        } else if (!biffCell(n.col, n.row, c1, r1) || !biffCell(n.col2, n.row2, c2, r2)) {
            return false;
        }
        out.append(char(referenceClass ? 0x25 : 0x45)); // tAreaR / tAreaV
        put16(out, r1);
        put16(out, r2);
        put16(out, columnField(c1, n.flags & ColAbsolute, n.flags & RowAbsolute));
        put16(out, columnField(c2, n.flags & Col2Absolute, n.flags & Row2Absolute));
        return true;
    }
    case Node::Kind::Negate:
    case Node::Kind::Plus:
    case Node::Kind::Percent:
        if (!emitTokens(p, n.args[0], false, out, depth + 1))
            return false;
        out.append(char(n.kind == Node::Kind::Negate ? 0x13 : n.kind == Node::Kind::Plus ? 0x12 : 0x14));
        return true;
    case Node::Kind::Parens:
        if (!emitTokens(p, n.args[0], referenceClass, out, depth + 1))
            return false;
        out.append(char(0x15)); // tParen
        return true;
    case Node::Kind::Binary: {
        if (!emitTokens(p, n.args[0], false, out, depth + 1) || !emitTokens(p, n.args[1], false, out, depth + 1))
            return false;
        // tAdd tSub tMul tDiv tPower tConcat tLT tLE tEQ tGE tGT tNE
        const char* ops = "+-*/^&<l=g>n";
        const char* at = std::strchr(ops, n.op);
        if (!at || !n.op)
            return false;
        out.append(char(0x03 + (at - ops)));
        return true;
    }
    case Node::Kind::Function: {
        const auto it = fileFunctions().constFind(n.text);
        if (it == fileFunctions().constEnd())
            return false;
        const FileFunction& f = *it;
        const int count = int(n.args.size());
        if (count < f.minArgs || count > f.maxArgs)
            return false;
        for (int a : n.args) {
            if (!emitTokens(p, a, f.references, out, depth + 1))
                return false;
        }
        if (f.minArgs == f.maxArgs) {
            out.append(char(0x41)); // tFuncV
        } else {
            out.append(char(0x42)); // tFuncVarV
            out.append(char(count));
        }
        put16(out, f.index);
        return true;
    }
    }
    return false;
}

} // namespace

int Biff8ErrorCode(const QString& text)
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
    return 0x2A; // #N/A, and the cycle mark, which files do not have
}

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

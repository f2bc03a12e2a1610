// The property text of a whole grid: a line-based key=value form that is
// written in one fixed order, so the same grid always gives the same text.
//
//   QVSheet 1 profgrid          format line: name, version, the format's word
//   [grid]                      grid settings, sizes and merged areas
//   ColCount=3                  (counts include the header row and column)
//   RowCount=4
//   ...
//   [cells]                     one block per cell that differs from an empty one
//   Cell=1,1                    column, row
//   Text=Hello\nWorld           values escaped: \\ \r \n \t \xHH
//   ...
//   [end]                       a text without this line is truncated
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "qvsheet.h"
#include "qvsheet_p.h"

namespace {

// Turns a whole grid into text and back. propertyText() passes the settings and the stored cells
// through a Writer, leaving out cell fields and section sizes that equal their default.
// loadPropertyText() lets a Reader fill a fresh Content line by line, which replaces the model's
// own once the reading has succeeded. loadPropertyTextFrom() compares two texts, reads just the
// cell blocks between their common beginning and end and patches those cells into the live
// content; where this shortcut does not fit, it hands over to the full load. Writer and Reader
// share key names and escapes, so both sides must change together.
const QString kFormatName = QStringLiteral("QVSheet");
constexpr int kFormatVersion = 1;

// Keeps a value on one line: line breaks, tabs, backslashes and other control characters become
// escapes. The Reader splits at line breaks and the block search looks for a break followed by
// "Cell=", so a raw break inside a value would be taken for a new line of the format.
QString escapeValue(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QLatin1String("\\\\");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7F)
        {
            // The padding matters because unescapeValue takes exactly two digits after the x: code
            // 1 becomes \x01, code 0x7F becomes \x7F.
            out += QLatin1String("\\x");
            out += QString::number(int(u), 16).rightJustified(2, QLatin1Char('0')).toUpper();
        }
        else
            out += c;
    }
    return out;
}

// Reverses escapeValue. An unknown escape or one cut off by the end of the value gives false; out
// then holds the part decoded so far, so a caller must not use it.
bool unescapeValue(QStringView s, QString& out)
{
    out.clear();
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // Steps onto the character after the backslash; a value that ends in a single backslash is
        // refused here.
        if (++i >= s.size())
            return false;
        switch (s.at(i).unicode()) {
        case u'\\': out += QLatin1Char('\\'); break;
        case u'r': out += QLatin1Char('\r'); break;
        case u'n': out += QLatin1Char('\n'); break;
        case u't': out += QLatin1Char('\t'); break;
        case u'x': {
            // i stands on the x, and both digits must still lie inside the value: in \x1F the x is
            // at 1 and the size is 4, so 1 + 2 < 4 passes.
            if (i + 2 >= s.size())
                return false;
            bool ok = false;
            const int v = s.mid(i + 1, 2).toInt(&ok, 16);
            if (!ok)
                return false;
            out += QChar(char16_t(v));
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

// Takes "$" and one to eight hex digits, so "$FF" reads like "$000000FF"; Writer::color writes the
// eight-digit form. On failure out keeps its old value.
bool parseColor(QStringView s, TColor& out)
{
    if (s.size() < 2 || s.size() > 9 || s.at(0) != QLatin1Char('$'))
        return false;
    bool ok = false;
    const quint32 v = s.mid(1).toUInt(&ok, 16);
    if (!ok)
        return false;
    out = static_cast<TColor>(v);
    return true;
}

// Reads into 64 bits first, so that a number too large for int fails the range check instead of
// being cut down to a wrong value that fits. On failure out is left as it was, which lets Reader
// keep its -1 for a size not yet read.
bool parseInt(QStringView s, int& out, int minValue, int maxValue)
{
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    if (!ok || v < minValue || v > maxValue)
        return false;
    out = int(v);
    return true;
}

// A column width or row height as another program may write it: any whole
// number, kept within 0..the largest size (as setting a size keeps it), so
// an odd size never makes the whole grid unreadable.
bool parseSectionSize(QStringView s, int& out)
{
    // Examples: "-5" gives 0, "250000" gives 100000, and a number of thirty digits, which
    // toLongLong refuses, gives 100000 through the digit check below. "12px" fails both ways.
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    if (ok) {
        out = int(std::clamp<qint64>(v, 0, kSheetMaxSectionSize));
        return true;
    }
    // Too many digits for a number: as large (or small) as sizes go.
    const QStringView digits =
        s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+')) ? s.mid(1) : s;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    out = s.startsWith(QLatin1Char('-')) ? 0 : kSheetMaxSectionSize;
    return true;
}

// "index,size" of a column width or row height.
bool parseSizeLine(QStringView s, int& index, int& size, int count)
{
    // The index is checked strictly while the size is clamped, since a wrong index would write
    // outside the size vectors. With a count of 0 the range is 0..-1 and no index passes.
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    return comma >= 0 && parseInt(s.left(comma), index, 0, count - 1) &&
           parseSectionSize(s.mid(comma + 1), size);
}

// "a,b" or "a,b,c,d" into numbers within the range.
bool parseInts(QStringView s, int* out, int count, int minValue, int maxValue)
{
    int i = 0;
    qsizetype from = 0;
    while (i < count) {
        const qsizetype comma = s.indexOf(QLatin1Char(','), from);
        const bool last = i == count - 1;
        // A comma must follow each number but the last, so both too few and too many numbers fail:
        // for a count of 2, "1" fails at the first number and "1,1,5" at the second. Numbers read
        // before the fault are already in out.
        if (last != (comma < 0))
            return false;
        const QStringView part = last ? s.mid(from) : s.mid(from, comma - from);
        if (!parseInt(part, out[i], minValue, maxValue))
            return false;
        from = comma + 1;
        ++i;
    }
    return true;
}

// These names are compared letter by letter in Reader::cellKey; a new alignment needs its name in
// both places.
const char* hAlignName(SheetHAlign a)
{
    switch (a) {
    case SheetHAlign::General: return "General";
    case SheetHAlign::Left: return "Left";
    case SheetHAlign::Center: return "Center";
    case SheetHAlign::Right: return "Right";
    }
    return "General";
}

const char* vAlignName(SheetVAlign a)
{
    switch (a) {
    case SheetVAlign::Center: return "Center";
    case SheetVAlign::Top: return "Top";
    case SheetVAlign::Bottom: return "Bottom";
    }
    return "Center";
}

// Indexed by SheetSide, in step with SheetCell::border; writeCell and Reader::cellKey both use the
// position as the side.
const char* const kBorderKeys[4] = {"BorderLeft", "BorderTop", "BorderRight", "BorderBottom"};

// Writes the letters in one fixed order, whatever order they were read in: a text with "IB" loads
// as bold and italic (1 + 2 = 3) and is written back as "BI".
QString styleText(int style)
{
    QString s;
    if (style & SheetBold)
        s += QLatin1Char('B');
    if (style & SheetItalic)
        s += QLatin1Char('I');
    if (style & SheetUnderline)
        s += QLatin1Char('U');
    if (style & SheetStrikeOut)
        s += QLatin1Char('S');
    return s;
}

// Spares plain values the copy that escapeValue makes. The test must cover every character
// escapeValue changes, or that character would reach the text raw.
bool needsEscape(const QString& s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'\\' || u == 0x7F)
            return true;
    }
    return false;
}

// Appends the lines of the text straight into one string: the text of a
// large grid is built at every idle moment after a change.
class Writer
{
public:
    // The line break goes before a line, not after it, so the text begins without one and ends
    // without one. cellsStart and nextBlock count on this: each later line can be found by the
    // CRLF in front of it.
    void line(QLatin1StringView s)
    {
        newLine();
        text += s;
    }
    void key(const char* k)
    {
        newLine();
        text += QLatin1StringView(k);
        text += QLatin1Char('=');
    }
    void key(const char* k, int v)
    {
        key(k);
        number(v);
    }
    void key(const char* k, int a, int b)
    {
        key(k);
        number(a);
        text += QLatin1Char(',');
        number(b);
    }
    void escaped(const char* k, const QString& v)
    {
        key(k);
        text += needsEscape(v) ? escapeValue(v) : v;
    }
    // Without this overload a call with an int would be ambiguous between the qint64 and double
    // versions.
    void number(int v) { number(qint64(v)); }
    void number(qint64 v)
    {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        text += QLatin1StringView(buffer, result.ptr - buffer);
    }
    void number(double v)
    {
        // The shortest form that reads back as the same number.
        char buffer[40];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        text += QLatin1StringView(buffer, result.ptr - buffer);
    }
    void color(TColor c)
    {
        static const char digits[] = "0123456789ABCDEF";
        char buffer[9];
        buffer[0] = '$';
        const quint32 v = quint32(c);
        // Takes four bits at a time from the top: i = 0 shifts by 28, i = 7 by 0, so 0x00FF8000
        // becomes "$00FF8000" with its leading zeros kept.
        for (int i = 0; i < 8; ++i)
            buffer[1 + i] = digits[(v >> (28 - 4 * i)) & 0xF];
        text += QLatin1StringView(buffer, 9);
    }
    QString text;

private:
    void newLine()
    {
        if (!text.isEmpty())
            text += QLatin1String("\r\n");
    }
};

// Writes one cell as a "Cell=" line and a line for each field that differs from a new SheetCell,
// so Reader can start from a default cell and miss nothing. The order of the fields is part of the
// format: loadPropertyTextFrom compares this output with the given text to learn whether the text
// would come back unchanged.
void writeCell(Writer& w, int col, int row, const SheetCell& c)
{
    w.key("Cell", col, row);
    if (c.value.isText())
        w.escaped("Text", c.value.text);
    else if (c.value.isNumber()) {
        w.key("Number");
        w.number(c.value.number);
    }
    // A formula cell carries its last computed value as well as its formula, so the value is there
    // before any recalculation.
    if (c.hasFormula())
        w.escaped("Formula", c.formula);
    if (!c.font.name.isEmpty())
        w.escaped("FontName", c.font.name);
    if (c.font.size != 0)
        w.key("FontSize", c.font.size);
    if (c.font.style != 0) {
        w.key("FontStyle");
        w.text += styleText(c.font.style);
    }
    if (c.font.color != SheetFont().color) {
        w.key("FontColor");
        w.color(c.font.color);
    }
    if (c.color != clNone) {
        w.key("Color");
        w.color(c.color);
    }
    for (int side = 0; side < 4; ++side) {
        // Compares width and colour together: a side of width 0 is still written when its colour
        // is not clNone.
        if (c.border[side] == SheetBorderSide())
            continue;
        w.key(kBorderKeys[side], c.border[side].width);
        w.text += QLatin1Char(',');
        w.color(c.border[side].color);
    }
    if (c.hAlign != SheetHAlign::General) {
        w.key("HAlign");
        w.text += QLatin1StringView(hAlignName(c.hAlign));
    }
    if (c.vAlign != SheetVAlign::Center) {
        w.key("VAlign");
        w.text += QLatin1StringView(vAlignName(c.vAlign));
    }
    if (c.wrap) {
        w.key("Wrap");
        w.text += QLatin1String("True");
    }
    if (!c.numberFormat.isEmpty())
        w.escaped("NumberFormat", c.numberFormat);
}

} // namespace

QString SheetModel::propertyText() const
{
    const Content& d = *content_;
    Writer w;
    // Only an estimate, about 40 characters a cell, to save repeated growing; a longer text still
    // fits.
    w.text.reserve(qsizetype(256) + d.storedCells * 40);
    w.line(QLatin1StringView("QVSheet "));
    w.number(qint64(kFormatVersion));
    w.text += QLatin1String(" profgrid");
    w.line(QLatin1StringView("[grid]"));
    // The counts and default sizes must come before the first ColWidth, RowHeight or Merge line:
    // that line makes the Reader allocate the grid, and it refuses these keys afterwards.
    w.key("ColCount", d.cols);
    w.key("RowCount", d.rows);
    w.key("FixedCols", d.fixedCols);
    w.key("FixedRows", d.fixedRows);
    w.key("DefaultColWidth", d.defaultColWidth);
    w.key("DefaultRowHeight", d.defaultRowHeight);
    if (!d.exportTag.isEmpty())
        w.escaped("ExportTag", d.exportTag);
    for (int c = 0; c < d.cols; ++c) {
        if (d.colWidths[c] != d.defaultColWidth)
            w.key("ColWidth", c, d.colWidths[c]);
    }
    for (int r = 0; r < d.rows; ++r) {
        if (d.rowHeights[r] != d.defaultRowHeight)
            w.key("RowHeight", r, d.rowHeights[r]);
    }
    // Sorts a copy, as this method is const. Merged areas do not overlap, so no two share a
    // top-left cell and the order is fully settled.
    std::vector<SheetRect> merges = d.merges;
    std::sort(merges.begin(), merges.end(), [](const SheetRect& a, const SheetRect& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    for (const SheetRect& m : merges) {
        // Written as left, top, right, bottom: columns 1 to 2 and rows 3 to 4 give
        // "Merge=1,3,2,4".
        w.key("Merge", m.left, m.top);
        w.text += QLatin1Char(',');
        w.number(qint64(m.right));
        w.text += QLatin1Char(',');
        w.number(qint64(m.bottom));
    }
    w.line(QLatin1StringView("[cells]"));
    // Rows go upwards and the map of each row is ordered by column, so the cell order does not
    // depend on the order in which the cells were filled.
    for (int r = 0; r < d.rows; ++r) {
        for (const auto& [col, c] : d.cells[r])
            writeCell(w, col, r, c);
    }
    w.line(QLatin1StringView("[end]"));
    return w.text;
}

bool SheetModel::looksLikePropertyText(const QString& text)
{
    // Looks at no more than the first 200 characters, so the test stays cheap on a huge text. It
    // checks the first line's two words but not the version, so a true result does not promise
    // that the text loads.
    const QStringView head = QStringView(text).left(200);
    const qsizetype eol = head.indexOf(QLatin1Char('\n'));
    const QStringView first = (eol < 0 ? head : head.left(eol)).trimmed();
    return first.startsWith(kFormatName + QLatin1Char(' ')) && first.contains(QLatin1String("profgrid"), Qt::CaseInsensitive);
}

namespace {

// Reads one property text into a fresh content; any fault ends the reading
// with a description and leaves the model untouched.
class Reader
{
public:
    bool read(const QString& text, SheetModel::Content& out, QString& error);

private:
    // Returns false so that a caller can leave with "return fail(...)". A line number of 0 leaves
    // the "line n:" part out, which read() uses for a fault that belongs to no single line.
    bool fail(const QString& what)
    {
        error_ = lineNumber_ > 0 ? QStringLiteral("line %1: %2").arg(lineNumber_).arg(what) : what;
        return false;
    }
    bool ensureGrid();
    bool gridKey(QStringView key, QStringView value);
    bool cellKey(QStringView key, QStringView value);
    bool commitCell();

    // The state of one reading, with no reset between texts: a new text needs a new Reader.
    SheetModel::Content* d_ = nullptr;
    QString error_;
    int lineNumber_ = 0;
    // -1 means that the count has not been read yet; 0 is a valid size.
    int cols_ = -1;
    int rows_ = -1;
    bool allocated_ = false;
    bool haveCell_ = false;
    int cellCol_ = 0;
    int cellRow_ = 0;
    // The cell being built. Its lines are collected here and reach the grid through commitCell,
    // once the next cell or the end of the block shows that it is complete.
    SheetCell cell_;
    QString scratch_;
};

// Allocates the rows and section sizes once, at the first line that needs them. Until then counts
// and defaults may come in any order; from then on gridKey refuses them, because the vectors were
// already sized and filled from the earlier values.
bool Reader::ensureGrid()
{
    if (allocated_)
        return true;
    if (cols_ < 0 || rows_ < 0)
        return fail(QStringLiteral("the grid size is missing"));
    SheetModel::Content& d = *d_;
    d.cols = cols_;
    d.rows = rows_;
    d.cells.resize(rows_);
    d.colWidths.assign(cols_, d.defaultColWidth);
    d.rowHeights.assign(rows_, d.defaultRowHeight);
    allocated_ = true;
    return true;
}

bool Reader::gridKey(QStringView key, QStringView value)
{
    SheetModel::Content& d = *d_;
    int v[4];
    if (key == QLatin1String("ColCount")) {
        if (allocated_ || !parseInt(value, cols_, 0, kSheetMaxCols))
            return fail(QStringLiteral("bad column count"));
    } else if (key == QLatin1String("RowCount")) {
        if (allocated_ || !parseInt(value, rows_, 0, kSheetMaxRows))
            return fail(QStringLiteral("bad row count"));
    } else if (key == QLatin1String("FixedCols")) {
        if (!parseInt(value, d.fixedCols, 0, 1))
            return fail(QStringLiteral("bad fixed columns"));
    } else if (key == QLatin1String("FixedRows")) {
        if (!parseInt(value, d.fixedRows, 0, 1))
            return fail(QStringLiteral("bad fixed rows"));
    } else if (key == QLatin1String("DefaultColWidth")) {
        if (allocated_ || !parseSectionSize(value, d.defaultColWidth))
            return fail(QStringLiteral("bad default column width"));
    } else if (key == QLatin1String("DefaultRowHeight")) {
        if (allocated_ || !parseSectionSize(value, d.defaultRowHeight))
            return fail(QStringLiteral("bad default row height"));
    } else if (key == QLatin1String("ExportTag")) {
        if (!unescapeValue(value, d.exportTag))
            return fail(QStringLiteral("bad export tag"));
    } else if (key == QLatin1String("ColWidth")) {
        if (!ensureGrid())
            return false;
        if (!parseSizeLine(value, v[0], v[1], cols_))
            return fail(QStringLiteral("bad column width"));
        d.colWidths[v[0]] = v[1];
    } else if (key == QLatin1String("RowHeight")) {
        if (!ensureGrid())
            return false;
        if (!parseSizeLine(value, v[0], v[1], rows_))
            return fail(QStringLiteral("bad row height"));
        d.rowHeights[v[0]] = v[1];
    } else if (key == QLatin1String("Merge")) {
        if (!ensureGrid())
            return false;
        // The lower limit of 1 keeps merged areas out of the header row and column. The upper
        // limit here is loose, and the next check holds the area against the real grid size.
        if (!parseInts(value, v, 4, 1, kSheetMaxRows))
            return fail(QStringLiteral("bad merged area"));
        const SheetRect m{v[0], v[1], v[2], v[3]};
        if (!m.isValid() || m.right >= cols_ || m.bottom >= rows_ || (m.width() == 1 && m.height() == 1))
            return fail(QStringLiteral("merged area outside the grid"));
        // Also bounds the work of the overlap test below, which compares each new area with all
        // earlier ones: 10000 areas take about 50 million comparisons.
        if (d.merges.size() >= size_t(kSheetMaxMerges))
            return fail(QStringLiteral("too many merged areas"));
        for (const SheetRect& other : d.merges) {
            if (other.intersects(m))
                return fail(QStringLiteral("overlapping merged areas"));
        }
        d.merges.push_back(m);
    }
    // Keys of later versions are skipped.
    return true;
}

// Puts the finished cell into its row and keeps storedCells equal to the number of map entries. A
// default cell is not stored, and an earlier entry for the same place is removed. The limit counts
// new entries only, so overwriting a cell works even when the grid is full.
bool Reader::commitCell()
{
    if (!haveCell_)
        return true;
    haveCell_ = false;
    auto& rowCells = d_->cells[cellRow_];
    const auto it = rowCells.find(cellCol_);
    if (cell_.isDefault()) {
        if (it != rowCells.end()) {
            rowCells.erase(it);
            --d_->storedCells;
        }
        return true;
    }
    if (it != rowCells.end()) {
        it->second = cell_;
        return true;
    }
    if (d_->storedCells >= kSheetMaxStoredCells)
        return fail(QStringLiteral("too many cells"));
    rowCells.emplace(cellCol_, cell_);
    ++d_->storedCells;
    return true;
}

bool Reader::cellKey(QStringView key, QStringView value)
{
    if (key == QLatin1String("Cell")) {
        // The previous cell must be stored before the lookup below, so that a second block for the
        // same cell finds what the first one set.
        if (!commitCell())
            return false;
        int v[2];
        // Header cells (column 0 or row 0) are accepted here, unlike in merged areas.
        if (!parseInts(value, v, 2, 0, kSheetMaxRows) || v[0] >= cols_ || v[1] >= rows_)
            return fail(QStringLiteral("cell outside the grid"));
        cellCol_ = v[0];
        cellRow_ = v[1];
        const auto& rowCells = d_->cells[cellRow_];
        const auto it = rowCells.find(cellCol_);
        // A repeated cell continues from its stored content: fields the second block does not name
        // keep the values of the first.
        cell_ = it == rowCells.end() ? SheetCell() : it->second;
        haveCell_ = true;
        return true;
    }
    if (!haveCell_)
        return fail(QStringLiteral("cell value before its cell"));
    SheetCell& c = cell_;
    if (key == QLatin1String("Text")) {
        if (!unescapeValue(value, scratch_))
            return fail(QStringLiteral("bad text"));
        // Text and Number both replace the whole value, so the later line wins when a block holds
        // both.
        c.value = SheetValue::fromText(scratch_);
    } else if (key == QLatin1String("Number")) {
        bool ok = false;
        const double n = value.toDouble(&ok);
        if (!ok || !std::isfinite(n))
            return fail(QStringLiteral("bad number"));
        c.value = SheetValue::fromNumber(n);
    } else if (key == QLatin1String("Formula")) {
        if (!unescapeValue(value, c.formula))
            return fail(QStringLiteral("bad formula"));
    } else if (key == QLatin1String("FontName")) {
        if (!unescapeValue(value, c.font.name) || c.font.name.size() > 256)
            return fail(QStringLiteral("bad font name"));
    } else if (key == QLatin1String("FontSize")) {
        if (!parseInt(value, c.font.size, 0, 1000))
            return fail(QStringLiteral("bad font size"));
    } else if (key == QLatin1String("FontStyle")) {
        int style = 0;
        for (const QChar ch : value) {
            switch (ch.unicode()) {
            case u'B': style |= SheetBold; break;
            case u'I': style |= SheetItalic; break;
            case u'U': style |= SheetUnderline; break;
            case u'S': style |= SheetStrikeOut; break;
            default: return fail(QStringLiteral("bad font style"));
            }
        }
        c.font.style = style;
    } else if (key == QLatin1String("FontColor")) {
        if (!parseColor(value, c.font.color))
            return fail(QStringLiteral("bad font colour"));
    } else if (key == QLatin1String("Color")) {
        if (!parseColor(value, c.color))
            return fail(QStringLiteral("bad colour"));
    } else if (key == QLatin1String("HAlign")) {
        if (value == QLatin1String("General"))
            c.hAlign = SheetHAlign::General;
        else if (value == QLatin1String("Left"))
            c.hAlign = SheetHAlign::Left;
        else if (value == QLatin1String("Center"))
            c.hAlign = SheetHAlign::Center;
        else if (value == QLatin1String("Right"))
            c.hAlign = SheetHAlign::Right;
        else
            return fail(QStringLiteral("bad alignment"));
    } else if (key == QLatin1String("VAlign")) {
        if (value == QLatin1String("Center"))
            c.vAlign = SheetVAlign::Center;
        else if (value == QLatin1String("Top"))
            c.vAlign = SheetVAlign::Top;
        else if (value == QLatin1String("Bottom"))
            c.vAlign = SheetVAlign::Bottom;
        else
            return fail(QStringLiteral("bad alignment"));
    } else if (key == QLatin1String("Wrap")) {
        if (value == QLatin1String("True"))
            c.wrap = true;
        else if (value == QLatin1String("False"))
            c.wrap = false;
        else
            return fail(QStringLiteral("bad wrap value"));
    } else if (key == QLatin1String("NumberFormat")) {
        if (!unescapeValue(value, c.numberFormat))
            return fail(QStringLiteral("bad number format"));
    } else {
        // Reached by each key not matched above. When it is no border key either, the loop ends
        // without a match and the line counts as read.
        for (int side = 0; side < 4; ++side) {
            if (key != QLatin1String(kBorderKeys[side]))
                continue;
            const qsizetype comma = value.indexOf(QLatin1Char(','));
            if (comma < 0 || !parseInt(value.left(comma), c.border[side].width, 0, 100)
                || !parseColor(value.mid(comma + 1), c.border[side].color))
                return fail(QStringLiteral("bad border"));
            return true;
        }
        // Keys of later versions are skipped.
    }
    return true;
}

// Walks the text line by line through the sections. On failure out may be half filled, so callers
// must throw it away; on success the sizes, cells and merged areas agree with each other.
bool Reader::read(const QString& text, SheetModel::Content& out, QString& error)
{
    d_ = &out;
    enum class Section { Start, Grid, Cells, Skipped, End } section = Section::Start;
    const QStringView all(text);
    qsizetype pos = 0;
    bool ok = true;
    // The "<=" lets the last line be read even when no line break follows it. An empty text still
    // passes through once and fails as no grid text.
    while (ok && pos <= all.size()) {
        qsizetype eol = all.indexOf(QLatin1Char('\n'), pos);
        if (eol < 0)
            eol = all.size();
        QStringView line = all.mid(pos, eol - pos);
        pos = eol + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        ++lineNumber_;
        if (section == Section::Start) {
            const QStringView first = line.trimmed();
            if (!first.startsWith(kFormatName + QLatin1Char(' '))
                || !first.contains(QLatin1String("profgrid"), Qt::CaseInsensitive)) {
                ok = fail(QStringLiteral("not a grid property text"));
                break;
            }
            int version = 0;
            const QStringView rest = first.mid(kFormatName.size() + 1);
            const qsizetype blank = rest.indexOf(QLatin1Char(' '));
            // From "QVSheet 1 profgrid" this takes the "1". The number is checked for its range
            // and then dropped, so a text with a higher version is read by the same rules.
            if (!parseInt(blank < 0 ? rest : rest.left(blank), version, 1, 1000000)) {
                ok = fail(QStringLiteral("no format version"));
                break;
            }
            // Lines between the format line and the first section heading are ignored.
            section = Section::Skipped;
            continue;
        }
        if (section == Section::End) {
            if (!line.trimmed().isEmpty())
                ok = fail(QStringLiteral("text after the end line"));
            continue;
        }
        if (line.isEmpty())
            continue;
        // A value cannot be mistaken for a heading, as its line begins with its key.
        if (line.startsWith(QLatin1Char('['))) {
            if (line == QLatin1String("[grid]")) {
                section = Section::Grid;
            } else if (line == QLatin1String("[cells]")) {
                ok = ensureGrid();
                section = Section::Cells;
            } else if (line == QLatin1String("[end]")) {
                ok = ensureGrid() && commitCell();
                section = Section::End;
            } else {
                // The last cell has to be stored before an unknown section begins, since the lines
                // of that section are skipped.
                ok = commitCell();
                section = Section::Skipped;
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue; // not a key line
        // Splits at the first "=", so a formula or text may hold further ones.
        const QStringView key = line.left(eq);
        const QStringView value = line.mid(eq + 1);
        if (section == Section::Grid)
            ok = gridKey(key, value);
        else if (section == Section::Cells)
            ok = cellKey(key, value);
    }
    // Without "[end]" the text may have been cut off in the middle of a cell, so it is refused
    // even though each line was readable.
    if (ok && section != Section::End) {
        lineNumber_ = 0;
        ok = fail(QStringLiteral("the text is incomplete"));
    }
    if (!ok) {
        error = error_;
        return false;
    }
    // The text may list merged areas in any order, while Content keeps them sorted by top, then
    // left.
    std::sort(out.merges.begin(), out.merges.end(), [](const SheetRect& a, const SheetRect& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    return true;
}

} // namespace

bool SheetModel::loadPropertyText(const QString& text, QString* error)
{
    QString why;
    if (text.size() > kSheetMaxPropertyTextLength) {
        why = QStringLiteral("the text is too long");
    } else {
        // Read into a separate Content, so a fault at any line leaves the present grid as it was.
        auto fresh = std::make_unique<Content>();
        Reader reader;
        if (reader.read(text, *fresh, why)) {
            // The notice has to come before the swap, because assigning content_ destroys the old
            // cells; references returned by cell() are invalid from then on.
            noteStructureAboutToChange();
            content_ = std::move(fresh);
            pendingRecalc_ = true;
            flushSignals();
            return true;
        }
    }
    if (error)
        *error = why;
    return false;
}

namespace {

// Where the block of cell lines of a property text starts: just after the
// "[cells]" line (at its line break), or -1.
qsizetype cellsStart(const QString& text)
{
    // The marker includes the CRLF that Writer puts before a line. A text with bare LF breaks
    // gives -1, and loadPropertyTextFrom then takes the full load.
    static const QString marker = QStringLiteral("\r\n[cells]");
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? -1 : at + marker.size();
}

// The next "Cell=" or "[end]" line at or after pos, at its line break.
qsizetype nextBlock(const QString& text, qsizetype pos)
{
    static const QString cell = QStringLiteral("\r\nCell=");
    static const QString end = QStringLiteral("\r\n[end]");
    const qsizetype a = text.indexOf(cell, pos);
    const qsizetype b = text.indexOf(end, pos);
    if (a < 0)
        return b;
    return b < 0 ? a : std::min(a, b);
}

} // namespace

bool SheetModel::loadPropertyTextFrom(const QString& text, const QString& current, bool* exact)
{
    if (exact)
        *exact = false;
    if (text == current) {
        if (exact)
            *exact = true;
        return true;
    }
    const Content& d = *content_;
    const qsizetype start0 = cellsStart(text);
    // Different offsets mean that the settings or sizes differ in length, which the shortcut
    // cannot patch.
    if (start0 < 0 || start0 != cellsStart(current) || text.size() > kSheetMaxPropertyTextLength)
        return loadPropertyText(text);

    // The common beginning and end of the two texts, widened to whole cell
    // blocks: only the blocks in between differ.
    const qsizetype shorter = std::min(text.size(), current.size());
    const QChar* a = text.constData();
    const QChar* b = current.constData();
    constexpr qsizetype chunk = 1024; // compared a chunk at a time, then a character
    qsizetype prefix = 0;
    while (prefix + chunk <= shorter && std::memcmp(a + prefix, b + prefix, chunk * sizeof(QChar)) == 0)
        prefix += chunk;
    while (prefix < shorter && a[prefix] == b[prefix])
        ++prefix;
    // A common beginning that ends before the cells means a changed setting, size or merged area.
    if (prefix < start0)
        return loadPropertyText(text); // the grid part differs
    const QChar* endA = a + text.size();
    const QChar* endB = b + current.size();
    qsizetype suffix = 0;
    // Limited to what the common beginning left over, so that the two never overlap in the shorter
    // text: for "AAB" and "AAAB" the beginning takes 2 characters and the end may take 1, not 2.
    while (suffix + chunk <= shorter - prefix &&
           std::memcmp(endA - suffix - chunk, endB - suffix - chunk, chunk * sizeof(QChar)) == 0)
        suffix += chunk;
    while (suffix < shorter - prefix && endA[-1 - suffix] == endB[-1 - suffix])
        ++suffix;
    static const QString cellLine = QStringLiteral("\r\nCell=");
    // Finds the last block whose whole "Cell=" marker lies in the common beginning. That block may
    // hold the first difference, so it is read again from its start; with no such block the
    // reading starts right after "[cells]".
    qsizetype from = prefix >= start0 + cellLine.size() ? text.lastIndexOf(cellLine, prefix - cellLine.size()) : -1;
    if (from < start0)
        from = start0;
    // The common end may start inside the line break of a block's first line.
    const qsizetype toText = nextBlock(text, std::max(from + 1, text.size() - suffix - 2));
    // The same distance from the end in both texts: with lengths 1000 and 990, position 800 in the
    // new text is 790 in the current one.
    const qsizetype toCurrent = toText < 0 ? -1 : toText - text.size() + current.size();
    // Both markers are 7 characters long with their line break. The comparison is needed because
    // the search began up to two characters before the common end, where the texts may differ.
    if (toText < 0 || toCurrent < from || QStringView(current).mid(toCurrent, 7) != QStringView(text).mid(toText, 7))
        return loadPropertyText(text);

    // The cells of the differing blocks, read through the usual reader from a
    // text of their own.
    auto readBlocks = [&](const QString& all, qsizetype to, Content& out) {
        // (the grid part only gives the size)
        QString part = QStringLiteral("QVSheet %1 profgrid\r\n[grid]\r\nColCount=%2\r\nRowCount=%3\r\n[cells]")
                           .arg(kFormatVersion)
                           .arg(d.cols)
                           .arg(d.rows);
        // The slice begins with its own line break, or is empty, so it joins the "[cells]" line
        // without another one.
        part += QStringView(all).mid(from, to - from);
        part += QLatin1String("\r\n[end]");
        Reader reader;
        QString why;
        return reader.read(part, out, why);
    };
    Content newCells;
    // A fault in the blocks goes to the full load too, which decides on the text as a whole.
    if (!readBlocks(text, toText, newCells))
        return loadPropertyText(text);
    // The cells the differing blocks of the current text name.
    std::vector<std::pair<int, int>> oldCells;
    for (qsizetype at = current.indexOf(cellLine, from); at >= 0 && at < toCurrent;
         at = current.indexOf(cellLine, at + cellLine.size())) {
        const qsizetype value = at + cellLine.size();
        const qsizetype eol = current.indexOf(QLatin1Char('\r'), value);
        int v[2];
        if (!parseInts(QStringView(current).mid(value, (eol < 0 ? current.size() : eol) - value), v, 2, 0, kSheetMaxRows) ||
            v[0] >= d.cols || v[1] >= d.rows)
            return loadPropertyText(text);
        oldCells.emplace_back(v[0], v[1]);
    }

    // Written back, the new cells must give their blocks again; then the
    // whole grid gives the text.
    Writer w;
    for (int r = 0; r < d.rows; ++r) {
        for (const auto& [col, c] : newCells.cells[r])
            writeCell(w, col, r, c);
    }
    // The Writer puts no break before its first line but the slice begins with one, so it is added
    // here. Blocks in another order, a skipped key or a number written as "1.50" make the two
    // differ: the cells still load, but exact stays false.
    const bool blocksExact = (w.text.isEmpty() ? QString() : QStringLiteral("\r\n") + w.text) ==
                             QStringView(text).mid(from, toText - from);

    // A cautious sum, as cells about to be replaced count twice: 600000 stored and 500000 new ones
    // go to the full load, which counts exactly.
    if (d.storedCells + newCells.storedCells > kSheetMaxStoredCells)
        return loadPropertyText(text);
    beginUpdate();
    SheetRect changed;
    Content& m = *content_;
    // Old cells are erased before new ones are put in; the other way round would delete each cell
    // that stands in both. The maps are changed directly, so storedCells must be adjusted by hand,
    // and only when an entry really went or came.
    for (const auto& [col, r] : oldCells) {
        if (m.cells[r].erase(col) > 0)
            --m.storedCells;
        changed = changed.united(SheetRect::cell(col, r));
    }
    for (int r = 0; r < d.rows; ++r) {
        for (const auto& [col, c] : newCells.cells[r]) {
            // second is true for a new entry and false when a cell was overwritten, which must not
            // be counted again.
            if (m.cells[r].insert_or_assign(col, c).second)
                ++m.storedCells;
            changed = changed.united(SheetRect::cell(col, r));
        }
    }
    noteCellsChanged(changed);
    pendingRecalc_ = true;
    // Taken after the loaded cells are noted and before endUpdate, so a later difference comes
    // from what endUpdate sets off.
    const quint64 before = revision_;
    endUpdate();
    // A recalculation that changed values (a clock in a formula) leaves the
    // text differing.
    if (exact)
        *exact = blocksExact && revision_ == before;
    return true;
}

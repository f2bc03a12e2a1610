/*
 * Keeps a grid of cells as one ordered map per row, holding only cells that differ from a blank
 * one, together with sizes, merged areas and a count of the stored cells. Typed and pasted text
 * becomes a formula, number or text here, and leaves again as display text, edit text or clipboard
 * text. A change first raises the revision and sets pending flags; flushSignals then lets the
 * formula engine recalculate and sends the gathered signals, once no update bracket is open.
 * Structural changes must be announced before the content is touched, and the stored count must
 * follow each cell added or erased. Row 0 and column 0 stand apart: inserting, deleting, sorting,
 * merging and searching begin at index 1.
 */
#include "qvsheet.h"

#include <QLocale>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "qvcomposedsearch.h"
#include "qvnumberformat.h"
#include "qvsheet_p.h"

namespace {

// A model copies this pointer when it is constructed, so setting another default later leaves
// existing models with the engine they have.
SheetFormulaEngine* defaultEngine = nullptr;

// One formatter serves all models in the process. The function-local static is built on first use,
// so it does not depend on the order in which other static objects are built, and the returned
// reference lets setNumberFormatter replace it.
SheetNumberFormatter& numberFormatter()
{
    static SheetNumberFormatter formatter;
    return formatter;
}

// Lets cell() hand out a reference for a position that stores nothing or lies outside the grid,
// without adding an entry to the row's map.
const SheetCell& emptyCell()
{
    static const SheetCell cell;
    return cell;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The search of a composed word under the search options: a whole word is
// not touched by a letter, digit or "_".
ComposedWordSearch sheetSearch(const QString& text, const SheetFindOptions& options)
{
    return ComposedWordSearch(text, options.matchCase, options.wholeWord ? &isWordChar : nullptr);
}

// A field is quoted only where it must be to read back as one field: when
// it holds a tab or a line break, or begins with a quote. Quotes inside a
// text stay as they are, so a cell like 15" screen reaches an editor or a
// mail as it shows.
QString quoteTabField(const QString& s)
{
    if (!s.contains(QLatin1Char('\t')) && !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')) &&
        !s.startsWith(QLatin1Char('"')))
        return s;
    QString q = s;
    // Inner quotes are doubled so that parseTabText can tell them from the closing one: the field
    // "Hi" x becomes """Hi"" x" and reads back unchanged.
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// True when the quote at "at", which begins a field, is closed by a quote
// that ends the field (followed by a tab, a line break or the end of the
// text), the way a spreadsheet quotes a cell with a tab or a line break.
// Other programs leave a cell such as "Hello" she said, or one with an
// opening quote alone, unquoted; such a quote is part of the text.
bool isQuotedField(const QString& text, qsizetype at)
{
    const qsizetype n = text.size();
    for (qsizetype i = at + 1; i < n; ++i) {
        if (text.at(i) != QLatin1Char('"'))
            continue;
        // A doubled quote is one quote of the text, so both are stepped over. In "a""b" the pair
        // in the middle is skipped and the quote at the end of the text closes the field.
        if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
            ++i;
            continue;
        }
        if (i + 1 == n)
            return true;
        // The first quote that stands alone decides: when something other than a separator follows
        // it, the opening quote belongs to the text.
        const QChar next = text.at(i + 1);
        return next == QLatin1Char('\t') || next == QLatin1Char('\r') || next == QLatin1Char('\n');
    }
    return false;
}

// Splits tab-separated text (fields may be quoted) into rows of fields.
std::vector<QStringList> parseTabText(const QString& text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // Tells a field that has begun from one that has not. Only the first character of a field can
    // open a quoted one, and a quoted empty field ("") at the end of the text still counts as a
    // field although nothing was added to it.
    bool fieldStarted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && !fieldStarted && isQuotedField(text, i)) {
            quoted = true;
            fieldStarted = true;
        } else if (c == QLatin1Char('\t')) {
            row << field;
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF is one line break; without the skip, Windows text would give an empty row
            // after each line.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << field;
            rows.push_back(row);
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // The last line needs no line break to count, and a text ending in one adds no empty row: "a",
    // tab, "b", CR LF gives one row. A text ending in a tab still gets its empty last field,
    // because the row already holds something.
    if (fieldStarted || !field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

void sortMerges(std::vector<SheetRect>& merges)
{
    std::sort(merges.begin(), merges.end(), [](const SheetRect& a, const SheetRect& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
}

} // namespace

// ---- small types ---------------------------------------------------------

SheetValue SheetValue::fromText(const QString& t)
{
    // Empty text gives an empty value and not a text of length zero, so a cell whose text is
    // removed can compare equal to a blank cell and leave the store.
    SheetValue v;
    if (!t.isEmpty()) {
        v.kind = Kind::Text;
        v.text = t;
    }
    return v;
}

// Infinity and NaN turn into the text "#NUM!", so a number value made here is finite and can be
// compared and sorted. Negative zero compares equal to 0 and is replaced by plain zero, which
// keeps "-0" off the screen.
SheetValue SheetValue::fromNumber(double n)
{
    SheetValue v;
    if (!std::isfinite(n)) {
        v.kind = Kind::Text;
        v.text = QStringLiteral("#NUM!");
        return v;
    }
    v.kind = Kind::Number;
    v.number = n == 0 ? 0.0 : n; // no negative zero
    return v;
}

QString SheetValue::toString() const
{
    switch (kind) {
    case Kind::Empty: return {};
    case Kind::Text: return text;
    case Kind::Number: return SheetModel::formatNumber(number);
    }
    return {};
}

// Only the member that belongs to the kind is compared; a text left over in a number value, or a
// number in a text value, makes no difference.
bool SheetValue::operator==(const SheetValue& o) const
{
    if (kind != o.kind)
        return false;
    if (kind == Kind::Text)
        return text == o.text;
    if (kind == Kind::Number)
        return number == o.number;
    return true;
}

bool SheetCell::isDefault() const
{
    static const SheetCell empty;
    return *this == empty;
}

// updateCells uses this comparison to notice a change, and isDefault uses it to decide whether a
// cell may be dropped. A new property of a cell must be added here, or changes to it go unreported
// and cells that have nothing else are not kept.
bool SheetCell::operator==(const SheetCell& o) const
{
    return value == o.value && formula == o.formula && font == o.font && color == o.color
        && std::equal(std::begin(border), std::end(border), std::begin(o.border)) && hAlign == o.hAlign
        && vAlign == o.vAlign && wrap == o.wrap && numberFormat == o.numberFormat;
}

// An invalid rectangle is the neutral element: uniting it with another gives the other. This is
// why the pending area can start as a default rectangle and grow with each change.
SheetRect SheetRect::united(const SheetRect& o) const
{
    if (!isValid())
        return o;
    if (!o.isValid())
        return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

// ---- model ---------------------------------------------------------------

SheetModel::SheetModel(QObject* parent)
    : QObject(parent), content_(std::make_unique<Content>()), engine_(defaultEngine)
{
    // Numbers models from 1 in this process, atomically, so that models built in different threads
    // also get different numbers. Together with the process id the number marks where a cut came
    // from.
    static std::atomic<quint64> lastIdentity{0};
    identity_ = ++lastIdentity;
    qRegisterMetaType<SheetRect>();
}

SheetModel::~SheetModel() = default;

int SheetModel::colCount() const { return content_->cols; }
int SheetModel::rowCount() const { return content_->rows; }
int SheetModel::fixedCols() const { return content_->fixedCols; }
int SheetModel::fixedRows() const { return content_->fixedRows; }
int SheetModel::defaultColWidth() const { return content_->defaultColWidth; }
int SheetModel::defaultRowHeight() const { return content_->defaultRowHeight; }
QString SheetModel::exportTag() const { return content_->exportTag; }

// Limits both counts to what the grid may hold and applies the limited size even when it returns
// false; false only says that the request was out of range. Content inside the new size stays
// where it is, and asking for the current size changes nothing.
bool SheetModel::setSize(int cols, int rows)
{
    const int c = std::clamp(cols, 0, kSheetMaxCols);
    const int r = std::clamp(rows, 0, kSheetMaxRows);
    const bool inRange = c == cols && r == rows;
    Content& d = *content_;
    if (c == d.cols && r == d.rows)
        return inRange;
    noteStructureAboutToChange();
    // The cells of the rows to go are counted off while their maps still exist; after the resize
    // below their number could not be found any more.
    if (r < d.rows) {
        for (int row = r; row < d.rows; ++row)
            d.storedCells -= qsizetype(d.cells[row].size());
    }
    d.cells.resize(r);
    d.rowHeights.resize(r, d.defaultRowHeight);
    d.colWidths.resize(c, d.defaultColWidth);
    if (c < d.cols) {
        // Rows are ordered by column, so everything from the first column cut off to the end of
        // the map goes, each erased cell being counted off.
        for (auto& rowCells : d.cells) {
            auto it = rowCells.lower_bound(c);
            while (it != rowCells.end()) {
                it = rowCells.erase(it);
                --d.storedCells;
            }
        }
    }
    d.cols = c;
    d.rows = r;
    // Merged areas are cut to the new size. With c = 4 an area over columns 2 to 5 becomes 2 to 3;
    // with c = 2 its right edge would be 1, left of its start, and it is dropped. An area left
    // with a single cell goes too.
    std::vector<SheetRect> kept;
    for (SheetRect m : d.merges) {
        m.right = std::min(m.right, c - 1);
        m.bottom = std::min(m.bottom, r - 1);
        if (m.isValid() && (m.width() > 1 || m.height() > 1))
            kept.push_back(m);
    }
    d.merges = std::move(kept);
    pendingRecalc_ = true;
    flushSignals();
    return inRange;
}

// At most one column and one row can be fixed, so larger numbers count as 1 and negative ones as
// 0.
void SheetModel::setFixed(int cols, int rows)
{
    const int c = std::clamp(cols, 0, 1);
    const int r = std::clamp(rows, 0, 1);
    if (c == content_->fixedCols && r == content_->fixedRows)
        return;
    noteStructureAboutToChange();
    content_->fixedCols = c;
    content_->fixedRows = r;
    flushSignals();
}

// Columns that exist keep the width stored for them. The default serves columns added later and
// answers colWidth for a column outside the grid.
void SheetModel::setDefaultColWidth(int w)
{
    w = std::clamp(w, 0, kSheetMaxSectionSize);
    if (w == content_->defaultColWidth)
        return;
    content_->defaultColWidth = w;
    noteSizesChanged();
}

void SheetModel::setDefaultRowHeight(int h)
{
    h = std::clamp(h, 0, kSheetMaxSectionSize);
    if (h == content_->defaultRowHeight)
        return;
    content_->defaultRowHeight = h;
    noteSizesChanged();
}

int SheetModel::colWidth(int col) const
{
    return col >= 0 && col < content_->cols ? content_->colWidths[col] : content_->defaultColWidth;
}

int SheetModel::rowHeight(int row) const
{
    return row >= 0 && row < content_->rows ? content_->rowHeights[row] : content_->defaultRowHeight;
}

void SheetModel::setColWidth(int col, int w)
{
    if (col < 0 || col >= content_->cols)
        return;
    w = std::clamp(w, 0, kSheetMaxSectionSize);
    if (content_->colWidths[col] == w)
        return;
    content_->colWidths[col] = w;
    noteSizesChanged();
}

void SheetModel::setRowHeight(int row, int h)
{
    if (row < 0 || row >= content_->rows)
        return;
    h = std::clamp(h, 0, kSheetMaxSectionSize);
    if (content_->rowHeights[row] == h)
        return;
    content_->rowHeights[row] = h;
    noteSizesChanged();
}

void SheetModel::setExportTag(const QString& tag)
{
    QString t = tag;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    // A new tag raises the revision but sends no signal, since no cell, size or structure changes
    // with it.
    if (t != content_->exportTag)
        ++revision_;
    content_->exportTag = t;
}

// The reference may point into the row's map. It must not be kept across a change that can erase
// the cell, remove its row or replace the content.
const SheetCell& SheetModel::cell(int col, int row) const
{
    if (!isValidCell(col, row))
        return emptyCell();
    const auto& rowCells = content_->cells[row];
    const auto it = rowCells.find(col);
    return it == rowCells.end() ? emptyCell() : it->second;
}

// Returns null for a blank position and adds nothing. Writing through the pointer bypasses
// revision, recalculation and signals, so the caller sees to those, as mergeCells and
// setComputedValue do.
SheetCell* SheetModel::findCell(int col, int row)
{
    if (!isValidCell(col, row))
        return nullptr;
    auto& rowCells = content_->cells[row];
    const auto it = rowCells.find(col);
    return it == rowCells.end() ? nullptr : &it->second;
}

// Adds a blank cell where none is stored and counts it. The position must lie inside the grid, as
// it is not tested here; a cell that is still blank after the caller's change is taken out again
// by dropIfDefault.
SheetCell& SheetModel::cellRef(int col, int row)
{
    auto& rowCells = content_->cells[row];
    auto [it, inserted] = rowCells.try_emplace(col);
    if (inserted)
        ++content_->storedCells;
    return it->second;
}

void SheetModel::dropIfDefault(int col, int row)
{
    auto& rowCells = content_->cells[row];
    const auto it = rowCells.find(col);
    if (it != rowCells.end() && it->second.isDefault()) {
        rowCells.erase(it);
        --content_->storedCells;
    }
}

void SheetModel::setCell(int col, int row, const SheetCell& c)
{
    updateCell(col, row, [&c](SheetCell& target) { target = c; });
}

// Calls fn for each position of the rectangle, after cutting it to the grid, including positions
// that store nothing. A large rectangle therefore costs time by its area; updateStoredCells visits
// stored cells alone.
void SheetModel::updateCells(const SheetRect& rect, const std::function<void(SheetCell&)>& fn)
{
    SheetRect r = rect;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, content_->cols - 1);
    r.bottom = std::min(r.bottom, content_->rows - 1);
    if (!r.isValid())
        return;
    bool changed = false;
    for (int row = r.top; row <= r.bottom; ++row) {
        auto& rowCells = content_->cells[row];
        for (int col = r.left; col <= r.right; ++col) {
            const auto it = rowCells.find(col);
            if (it != rowCells.end()) {
                const SheetCell before = it->second;
                fn(it->second);
                if (!(it->second == before)) {
                    changed = true;
                    if (it->second.isDefault()) {
                        rowCells.erase(it);
                        --content_->storedCells;
                    }
                }
            } else {
                // For a blank position fn works on a scratch cell, and only a result that differs
                // from a blank cell is stored. Clearing an empty area thus creates nothing, while
                // giving it a colour does.
                SheetCell c;
                fn(c);
                if (c.isDefault())
                    continue;
                if (content_->storedCells >= kSheetMaxStoredCells)
                    continue; // the grid holds as many formatted cells as it may
                rowCells.emplace(col, std::move(c));
                ++content_->storedCells;
                changed = true;
            }
        }
    }
    if (changed) {
        // The recalculation must be requested first, because noteCellsChanged may flush at once.
        // The area reported is the whole cut rectangle, even when only one cell in it changed.
        pendingRecalc_ = true;
        noteCellsChanged(r);
    }
}

// fn returns true when it changed the cell; a change it does not report gets neither signal nor
// recalculation. It must not erase cells of the grid itself, since the loop holds an iterator to
// the current one. The reported area is the smallest rectangle around all changed cells.
bool SheetModel::updateStoredCells(const std::function<bool(int col, int row, SheetCell&)>& fn)
{
    SheetRect changed;
    for (int row = 0; row < content_->rows; ++row) {
        auto& rowCells = content_->cells[row];
        for (auto it = rowCells.begin(); it != rowCells.end();) {
            if (!fn(it->first, row, it->second)) {
                ++it;
                continue;
            }
            changed = changed.united(SheetRect::cell(it->first, row));
            if (it->second.isDefault()) {
                it = rowCells.erase(it);
                --content_->storedCells;
            } else {
                ++it;
            }
        }
    }
    if (!changed.isValid())
        return false;
    pendingRecalc_ = true;
    noteCellsChanged(changed);
    return true;
}

qsizetype SheetModel::storedCellCount() const
{
    return content_->storedCells;
}

void SheetModel::setCellText(int col, int row, const QString& text)
{
    updateCell(col, row, [&text](SheetCell& c) {
        c.formula.clear();
        c.value = SheetValue::fromText(text);
    });
}

void SheetModel::setCellValue(int col, int row, const SheetValue& value)
{
    // The value is built anew by the factories, so a caller that filled in a number or text by
    // hand gets the same treatment of infinities, negative zero and empty text.
    SheetValue v = value;
    if (v.isNumber())
        v = SheetValue::fromNumber(v.number);
    else if (v.isText())
        v = SheetValue::fromText(v.text);
    updateCell(col, row, [&v](SheetCell& c) {
        c.formula.clear();
        c.value = v;
    });
}

// Takes the formula without its leading "=", which editText puts back. Removing a formula also
// clears the value, as the last result would otherwise stay behind like something typed; a new
// formula keeps the old value until it is recalculated.
void SheetModel::setCellFormula(int col, int row, const QString& formula)
{
    updateCell(col, row, [&formula](SheetCell& c) {
        if (c.formula != formula && !c.formula.isEmpty() && formula.isEmpty())
            c.value = SheetValue();
        c.formula = formula;
    });
}

namespace {

// A number written with the locale's thousands separators in their places,
// with decimals that the plain form leaves out, as a percentage, with a
// currency symbol before or after it, or negative in brackets ("1,234.50",
// "2.50", "-0.10", "12.5%", "12.50 €", "$1,200", "(300.00)"): its value and
// the format code that shows it as it was written.
// False for any other text; leading zeros ("007") and more than 15 digits
// (account numbers) stay text.
// Takes a leading minus sign off s; true when there was one.
bool takeMinus(QString& s, const QLocale& locale)
{
    // The sign of the locale can be a character other than the ASCII hyphen, so both are accepted.
    // One sign at most is taken: "--5" leaves "-5", which then fails the digit check.
    if (s.startsWith(locale.negativeSign()) && !locale.negativeSign().isEmpty()) {
        s = s.mid(locale.negativeSign().size());
        return true;
    }
    if (s.startsWith(QLatin1Char('-'))) {
        s = s.mid(1);
        return true;
    }
    return false;
}

// Takes a currency symbol off the front ("€12", "$ 12") or the end
// ("12 €") of s; the symbol and the blank beside it, as written, go into
// before or after.
bool takeCurrency(QString& s, const QLocale& locale, QString& before, QString& after)
{
    QStringList symbols{QStringLiteral("€"), QStringLiteral("$"), QStringLiteral("£"), QStringLiteral("¥")};
    const QString own = locale.currencySymbol();
    // The locale's own symbol joins the list unless it has a digit, which would blur with the
    // amount, or a quote, which would end the quoted literal that codeLiteral makes of it.
    if (!own.isEmpty() && !symbols.contains(own) &&
        std::none_of(own.begin(), own.end(), [](QChar c) { return c.isDigit() || c == QLatin1Char('"'); }))
        symbols << own;
    for (const QString& symbol : symbols) {
        // Something must remain beside the symbol, so a lone "€" is no amount; the test also keeps
        // the look at the neighbouring character inside the string. "€ 12" gives before = "€ " and
        // leaves "12".
        if (s.size() > symbol.size() && s.startsWith(symbol)) {
            const bool blank = s.at(symbol.size()) == QLatin1Char(' ');
            before = symbol + (blank ? QStringLiteral(" ") : QString());
            s = s.mid(before.size());
            return true;
        }
        if (s.size() > symbol.size() && s.endsWith(symbol)) {
            const bool blank = s.at(s.size() - symbol.size() - 1) == QLatin1Char(' ');
            after = (blank ? QStringLiteral(" ") : QString()) + symbol;
            s.chop(after.size());
            return true;
        }
    }
    return false;
}

// A literal of a number-format code: quoted when it holds letters, which
// the code would read as its own.
QString codeLiteral(const QString& text)
{
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
        return QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

// Takes the decoration off from the outside in (brackets, sign, currency, percent), then checks
// the bare digits and builds a format code with the same parts. In an English locale "(1,234.50)"
// gives the groups 1 and 234, the value -1234.5 and the code #,##0.00;(#,##0.00).
bool readWrittenNumber(const QString& input, const QLocale& locale, double& value, QString& code)
{
    QString s = input;
    // A negative amount in brackets, as accounts write it: "(1,234.50)".
    const bool bracketed = s.size() > 2 && s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'));
    if (bracketed)
        s = s.mid(1, s.size() - 2);
    bool negative = takeMinus(s, locale);
    QString currencyBefore;
    QString currencyAfter;
    const bool currency = takeCurrency(s, locale, currencyBefore, currencyAfter);
    // The sign may stand before or after the symbol, but not in both places: "-€-5" keeps its
    // second sign here and is refused by the digit check. Brackets with a minus inside are refused
    // just below, since both mean negative.
    if (currency && !negative)
        negative = takeMinus(s, locale); // "€-12.50"
    if (bracketed && negative)
        return false;
    const bool percent = !currency && s.endsWith(QLatin1Char('%'));
    QString percentSign;
    if (percent) {
        s.chop(1);
        // "12,5 %": many write a blank before the sign, and the code keeps it.
        percentSign = s.endsWith(QLatin1Char(' ')) ? QStringLiteral(" %") : QStringLiteral("%");
        if (percentSign.size() > 1)
            s.chop(1);
    }
    const QString sign = negative || bracketed ? QStringLiteral("-") : QString();
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    const qsizetype at = point.isEmpty() ? -1 : s.indexOf(point);
    const QString whole = at < 0 ? s : s.left(at);
    const QString fraction = at < 0 ? QString() : s.mid(at + point.size());
    auto digitsOnly = [](const QString& t) {
        return !t.isEmpty() &&
               std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // A decimal point needs digits after it, so "5." stays text, while ".5" passes by way of
    // bareFraction with a whole part of 0.
    if (at >= 0 && !digitsOnly(fraction))
        return false;
    // ".5": decimals without a whole part.
    const bool bareFraction = whole.isEmpty() && at >= 0;
    const QStringList groups = bareFraction      ? QStringList{QStringLiteral("0")}
                               : group.isEmpty() ? QStringList{whole}
                                                 : whole.split(group);
    // Separators count only where they split off groups of three. With a comma, "1,234,567"
    // passes; "12,34" fails on its second group and "1234,567" on its first, so lists and mistyped
    // amounts stay text.
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString& g = groups.at(i);
        if (!digitsOnly(g) || (i > 0 && g.size() != 3) || (groups.size() > 1 && i == 0 && g.size() > 3))
            return false;
    }
    const QString digits = groups.join(QString());
    // A double keeps 15 significant decimal digits exactly; a longer digit string could come back
    // changed. A single leading zero is fine, as in "0.50", since only the whole part is tested
    // for it.
    if ((digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) || digits.size() + fraction.size() > 15)
        return false;
    bool ok = false;
    // The cleaned digits are read in the C locale, whose decimal point is the "." put in here. A
    // percentage is read with the exponent e-2 and not divided afterwards, so it is rounded once:
    // 12.5% is read as 12.5e-2 and gives 0.125.
    value =
        QLocale::c().toDouble(sign + digits + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction) +
                                  (percent ? QStringLiteral("e-2") : QString()),
                              &ok);
    if (!ok || !std::isfinite(value))
        return false;
    if (value == 0)
        value = 0; // "-0" is zero, not negative zero
    // The code has as many decimals as were typed: "2.50" gives 0.00, "12.5%" gives 0.0% and ".5"
    // gives #.0, where # leaves the missing whole part out. With a currency, "$1,200" gives
    // $#,##0.
    code = (groups.size() > 1 ? QStringLiteral("#,##0")
            : bareFraction    ? QStringLiteral("#")
                              : QStringLiteral("0")) +
           (fraction.isEmpty() ? QString() : QLatin1Char('.') + QString(fraction.size(), QLatin1Char('0'))) +
           (percent ? percentSign : QString());
    if (currency)
        code = codeLiteral(currencyBefore) + code + codeLiteral(currencyAfter);
    if (bracketed)
        code += QLatin1String(";(") + code + QLatin1Char(')');
    // A bare integer comes here only as "-0": it shows as the plain form does.
    if (code == QLatin1String("0"))
        code.clear();
    return true;
}

// A number in the exponent form ("1.5E3", "2e-5", "-6.02E+23") with at most
// 15 digits before the exponent: its value and the scientific format code
// that shows it so.
bool readExponentNumber(const QString& input, const QLocale& locale, double& value, QString& code)
{
    // The last e or E splits the text, and both sides need content. The mantissa may lack its
    // whole part or its decimals but not both, and an exponent too large for a double, as in
    // "1e999", leaves the input as text.
    const qsizetype e = std::max(input.lastIndexOf(QLatin1Char('e')), input.lastIndexOf(QLatin1Char('E')));
    if (e <= 0 || e + 1 >= input.size())
        return false;
    QString mantissa = input.left(e);
    const bool negative = takeMinus(mantissa, locale);
    QString exponent = input.mid(e + 1);
    const QString exponentSign =
        exponent.startsWith(QLatin1Char('+')) || exponent.startsWith(QLatin1Char('-')) ? exponent.left(1)
                                                                                       : QString();
    exponent = exponent.mid(exponentSign.size());
    const QString point = locale.decimalPoint();
    const qsizetype at = point.isEmpty() ? -1 : mantissa.indexOf(point);
    const QString whole = at < 0 ? mantissa : mantissa.left(at);
    const QString fraction = at < 0 ? QString() : mantissa.mid(at + point.size());
    auto digitsOnly = [](const QString& t) {
        return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (!digitsOnly(whole) || !digitsOnly(fraction) || whole.size() + fraction.size() == 0 ||
        whole.size() + fraction.size() > 15 || exponent.isEmpty() || exponent.size() > 4 ||
        !digitsOnly(exponent))
        return false;
    bool ok = false;
    value = QLocale::c().toDouble((negative ? QStringLiteral("-") : QString()) +
                                      (whole.isEmpty() ? QStringLiteral("0") : whole) +
                                      (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction) +
                                      QLatin1Char('e') + exponentSign + exponent,
                                  &ok);
    if (!ok || !std::isfinite(value))
        return false;
    if (value == 0)
        value = 0;
    // The code does not depend on the digits typed: it shows two decimals, so "1.5E3" appears as
    // 1.50E+03 while the value keeps its full precision.
    code = QStringLiteral("0.00E+00");
    return true;
}

} // namespace

// Tries the readings from strict to loose: a formula, a plain number, a number with decoration or
// exponent, and last text. A lone "=" is text, and empty input clears value and formula but leaves
// the cell's format.
void SheetModel::setCellInput(int col, int row, const QString& input)
{
    if (input.size() > 1 && input.startsWith(QLatin1Char('='))) {
        setCellFormula(col, row, input.mid(1));
        return;
    }
    if (!input.isEmpty()) {
        bool ok = false;
        const double n = QLocale().toDouble(input, &ok);
        // Only a number written exactly as the cell would show it becomes a
        // number, so nothing typed ("007", "1.50") is ever changed.
        if (ok && std::isfinite(n) && formatNumber(n) == input) {
            setCellValue(col, row, SheetValue::fromNumber(n));
            return;
        }
        // A number written with grouping, kept decimals or an exponent is a
        // number too, so sums count it; a cell without a format of its own
        // gets one that shows the number as it was written.
        double written = 0;
        QString code;
        if (readWrittenNumber(input, QLocale(), written, code) ||
            readExponentNumber(input, QLocale(), written, code)) {
            updateCell(col, row, [&](SheetCell& c) {
                c.formula.clear();
                c.value = SheetValue::fromNumber(written);
                if (c.numberFormat.isEmpty())
                    c.numberFormat = code;
            });
            return;
        }
    }
    setCellText(col, row, input);
}

// The formatter is asked only for a number with a format code, and only if one has been set;
// everything else shows in its general form.
QString SheetModel::displayText(int col, int row) const
{
    const SheetCell& c = cell(col, row);
    if (c.value.isNumber() && !c.numberFormat.isEmpty() && numberFormatter())
        return numberFormatter()(c.value.number, c.numberFormat);
    return c.value.toString();
}

// Gives the value without its number format: a cell typed as 12.5% holds 0.125 and is edited as
// that number, not as the percentage it shows.
QString SheetModel::editText(int col, int row) const
{
    const SheetCell& c = cell(col, row);
    if (c.hasFormula())
        return QLatin1Char('=') + c.formula;
    return c.value.toString();
}

// Formats stay. A cell that had nothing but its content becomes blank and leaves the store through
// updateCells.
void SheetModel::clearContents(const SheetRect& rect)
{
    updateCells(rect, [](SheetCell& c) {
        c.value = SheetValue();
        c.formula.clear();
    });
}

// ---- rows and columns ----------------------------------------------------

void SheetModel::adjustFormulas(const SheetStructureEdit& edit)
{
    // Callers do this before they move any cell, so the engine sees the old layout and the edit
    // that is about to happen. Without an engine the formulas keep their text.
    if (engine_)
        engine_->adjustReferences(*this, edit);
}

namespace {

// Moves merged ranges along one axis (rows: top/bottom, columns: left/right)
// for a line inserted before `at`: ranges behind it move on, ranges across
// it grow.
void shiftMergesForInsert(std::vector<SheetRect>& merges, int at, int SheetRect::*first, int SheetRect::*last)
{
    // The member pointers let one function serve both axes. For a line inserted before 3, an area
    // over 2 to 4 grows to 2 to 5, one over 3 to 4 moves to 4 to 5, and one over 1 to 2 stays.
    for (SheetRect& m : merges) {
        if (m.*first >= at) {
            ++(m.*first);
            ++(m.*last);
        } else if (m.*last >= at) {
            ++(m.*last);
        }
    }
}

// The same for the line `removed` taken out: ranges across it shrink, and a
// range left with one cell is no merge any more.
void shiftMergesForDelete(std::vector<SheetRect>& merges, int removed, int SheetRect::*first, int SheetRect::*last)
{
    std::vector<SheetRect> kept;
    for (SheetRect m : merges) {
        if (m.*first > removed) {
            --(m.*first);
            --(m.*last);
        } else if (m.*last >= removed) {
            --(m.*last);
        }
        if (m.isValid() && (m.width() > 1 || m.height() > 1))
            kept.push_back(m);
    }
    merges = std::move(kept);
}

} // namespace

// at may equal the row count, which appends a row; 0 is refused, so row 0 keeps its place. Returns
// false with nothing changed when at is out of range or the grid is full.
bool SheetModel::insertRow(int at)
{
    Content& d = *content_;
    if (at < 1 || at > d.rows || d.rows >= kSheetMaxRows)
        return false;
    adjustFormulas({SheetStructureEdit::Kind::InsertRow, at, {}});
    noteStructureAboutToChange();
    d.cells.insert(d.cells.begin() + at, std::map<int, SheetCell>());
    d.rowHeights.insert(d.rowHeights.begin() + at, d.defaultRowHeight);
    ++d.rows;
    shiftMergesForInsert(d.merges, at, &SheetRect::top, &SheetRect::bottom);
    pendingRecalc_ = true;
    flushSignals();
    return true;
}

bool SheetModel::deleteRow(int row)
{
    Content& d = *content_;
    if (row < 1 || row >= d.rows)
        return false;
    adjustFormulas({SheetStructureEdit::Kind::DeleteRow, row, {}});
    noteStructureAboutToChange();
    // The row's cells are counted off before its map is erased, as the count cannot be taken
    // afterwards.
    d.storedCells -= qsizetype(d.cells[row].size());
    d.cells.erase(d.cells.begin() + row);
    d.rowHeights.erase(d.rowHeights.begin() + row);
    --d.rows;
    shiftMergesForDelete(d.merges, row, &SheetRect::top, &SheetRect::bottom);
    pendingRecalc_ = true;
    flushSignals();
    return true;
}

bool SheetModel::insertCol(int at)
{
    Content& d = *content_;
    if (at < 1 || at > d.cols || d.cols >= kSheetMaxCols)
        return false;
    adjustFormulas({SheetStructureEdit::Kind::InsertCol, at, {}});
    noteStructureAboutToChange();
    // Keys of a map cannot be changed in place, so each row is rebuilt with its columns from at
    // onwards moved up by one. The order stays the same, so the hint at the end makes each
    // insertion cheap.
    for (auto& rowCells : d.cells) {
        std::map<int, SheetCell> moved;
        for (auto& [col, c] : rowCells)
            moved.emplace_hint(moved.end(), col >= at ? col + 1 : col, std::move(c));
        rowCells = std::move(moved);
    }
    d.colWidths.insert(d.colWidths.begin() + at, d.defaultColWidth);
    ++d.cols;
    shiftMergesForInsert(d.merges, at, &SheetRect::left, &SheetRect::right);
    pendingRecalc_ = true;
    flushSignals();
    return true;
}

bool SheetModel::deleteCol(int col)
{
    Content& d = *content_;
    if (col < 1 || col >= d.cols)
        return false;
    adjustFormulas({SheetStructureEdit::Kind::DeleteCol, col, {}});
    noteStructureAboutToChange();
    for (auto& rowCells : d.cells) {
        std::map<int, SheetCell> moved;
        for (auto& [c, value] : rowCells) {
            // Cells of the removed column are not carried over and are counted off here; those to
            // its right move down by one.
            if (c == col) {
                --d.storedCells;
                continue;
            }
            moved.emplace_hint(moved.end(), c > col ? c - 1 : c, std::move(value));
        }
        rowCells = std::move(moved);
    }
    d.colWidths.erase(d.colWidths.begin() + col);
    --d.cols;
    shiftMergesForDelete(d.merges, col, &SheetRect::left, &SheetRect::right);
    pendingRecalc_ = true;
    flushSignals();
    return true;
}

// An area over several rows would be torn apart by sorting. Areas within one row are no obstacle:
// they travel with it.
bool SheetModel::canSortRows() const
{
    return std::none_of(content_->merges.begin(), content_->merges.end(),
                        [](const SheetRect& m) { return m.height() > 1; });
}

bool SheetModel::sortRows(int col, bool ascending)
{
    Content& d = *content_;
    // With fewer than two rows below row 0 there is nothing to put in order, so a proper column
    // counts as sorted.
    if (col < 1 || col >= d.cols || d.rows < 3)
        return d.rows >= 1 && col >= 1 && col < d.cols;
    if (!canSortRows())
        return false;
    std::vector<int> order;
    for (int r = 1; r < d.rows; ++r)
        order.push_back(r);
    // Sorts by stored value, not by shown text: numbers are 0, texts 1 and empty cells 2. The
    // values 5, "a", empty, 2 come out as 2, 5, "a", empty when ascending and as "a", 5, 2, empty
    // when descending.
    auto category = [&](int r) {
        const SheetValue& v = cell(col, r).value;
        return v.isNumber() ? 0 : (v.isText() ? 1 : 2);
    };
    // The stable sort keeps rows with equal keys in their present order, so sorting by one column
    // and then by another leaves the first as the order within ties.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int ca = category(a);
        const int cb = category(b);
        if (ca == 2 || cb == 2)
            return ca < cb; // empty cells last in both directions
        if (ca != cb)
            return ascending ? ca < cb : ca > cb;
        const SheetValue& va = cell(col, a).value;
        const SheetValue& vb = cell(col, b).value;
        int cmp;
        if (ca == 0)
            cmp = va.number < vb.number ? -1 : (va.number > vb.number ? 1 : 0);
        else
            cmp = QString::compare(va.text, vb.text, Qt::CaseInsensitive);
        return ascending ? cmp < 0 : cmp > 0;
    });
    // An order that is already right returns before anything is announced, so the revision and the
    // listeners are left alone.
    bool unchanged = true;
    for (size_t i = 0; i < order.size(); ++i)
        unchanged = unchanged && order[i] == int(i) + 1;
    if (unchanged)
        return true;
    // order[i] is the old number of the row that will stand at i + 1. The engine gets it while the
    // cells are still in their old places.
    adjustFormulas({SheetStructureEdit::Kind::SortRows, col, order});
    noteStructureAboutToChange();
    std::vector<std::map<int, SheetCell>> cells(d.rows);
    std::vector<int> heights(d.rows);
    // The reverse of order, from old row to new one: with order 3, 1, 2 it maps 3 to 1, 1 to 2 and
    // 2 to 3. The merged areas need this direction. Row 0 maps to itself.
    std::vector<int> newPosition(d.rows, 0);
    cells[0] = std::move(d.cells[0]);
    heights[0] = d.rowHeights[0];
    for (size_t i = 0; i < order.size(); ++i) {
        cells[i + 1] = std::move(d.cells[order[i]]);
        heights[i + 1] = d.rowHeights[order[i]];
        newPosition[order[i]] = int(i) + 1;
    }
    d.cells = std::move(cells);
    d.rowHeights = std::move(heights);
    for (SheetRect& m : d.merges) {
        // canSortRows made sure that each area is one row high, so its bottom follows its top.
        m.top = newPosition[m.top];
        m.bottom = m.top;
    }
    sortMerges(d.merges);
    pendingRecalc_ = true;
    flushSignals();
    return true;
}

// ---- merged areas --------------------------------------------------------

const std::vector<SheetRect>& SheetModel::mergeAreas() const
{
    return content_->merges;
}

SheetRect SheetModel::mergeAreaAt(int col, int row) const
{
    for (const SheetRect& m : content_->merges) {
        if (m.contains(col, row))
            return m;
    }
    return {};
}

// Only the top left cell of an area is shown; the others can still hold content, for instance
// after a paste.
bool SheetModel::isHiddenUnderMerge(int col, int row) const
{
    const SheetRect area = mergeAreaAt(col, row);
    return area.isValid() && (col != area.left || row != area.top);
}

bool SheetModel::mergeCells(const SheetRect& rect)
{
    Content& d = *content_;
    if (!rect.isValid() || rect.left < 1 || rect.top < 1 || rect.right >= d.cols || rect.bottom >= d.rows)
        return false;
    SheetRect area = rect;
    // Growing to take in one area can make the rectangle touch another, so the search repeats
    // until a pass changes nothing. Columns 1 to 2 of row 1 with an area over columns 2 to 3 and
    // rows 1 to 2 become columns 1 to 3 of rows 1 to 2.
    bool grown = true;
    while (grown) {
        grown = false;
        for (const SheetRect& m : d.merges) {
            if (m.intersects(area)) {
                const SheetRect u = area.united(m);
                if (!(u == area)) {
                    area = u;
                    grown = true;
                }
            }
        }
    }
    if (area.width() == 1 && area.height() == 1)
        return false;
    std::vector<SheetRect> kept;
    for (const SheetRect& m : d.merges) {
        if (!m.intersects(area))
            kept.push_back(m);
    }
    // Tested before anything is changed, and after the swallowed areas are left out, so merging
    // over existing areas remains possible when the list is full.
    if (kept.size() >= size_t(kSheetMaxMerges))
        return false;

    // Join the texts: " --- " between the cells of a row, a line break between rows.
    QStringList rowTexts;
    // These two decide whether the top left cell is rewritten. If it alone shows something, it
    // keeps its value or formula; otherwise the joined display texts replace both.
    int filled = 0;
    bool onlyTopLeft = true;
    for (int r = area.top; r <= area.bottom; ++r) {
        QStringList parts;
        for (int c = area.left; c <= area.right; ++c) {
            const QString t = displayText(c, r);
            if (t.isEmpty())
                continue;
            parts << t;
            ++filled;
            if (c != area.left || r != area.top)
                onlyTopLeft = false;
        }
        if (!parts.isEmpty())
            rowTexts << parts.join(QStringLiteral(" --- "));
    }
    // The bracket holds back what setCellText would send, so listeners learn of the text, the
    // emptied cells and the new area through one structureChanged.
    beginUpdate();
    noteStructureAboutToChange();
    if (filled > 0 && !onlyTopLeft)
        setCellText(area.left, area.top, rowTexts.join(QStringLiteral("\r\n")));
    for (int r = area.top; r <= area.bottom; ++r) {
        for (int c = area.left; c <= area.right; ++c) {
            if (c == area.left && r == area.top)
                continue;
            // Only stored cells are touched, so blank positions get no entry. The covered cells
            // lose value and formula but keep their format, and those without one are dropped.
            if (SheetCell* p = findCell(c, r)) {
                p->value = SheetValue();
                p->formula.clear();
                dropIfDefault(c, r);
            }
        }
    }
    kept.push_back(area);
    sortMerges(kept);
    d.merges = std::move(kept);
    pendingRecalc_ = true;
    endUpdate();
    return true;
}

// Any cell of the area will do, not just the visible one. The texts joined by the merge stay in
// the top left cell, and no recalculation is asked for because no value changes. Erasing ends the
// use of the iterator, hence the return inside the loop.
bool SheetModel::splitCells(int col, int row)
{
    Content& d = *content_;
    for (auto it = d.merges.begin(); it != d.merges.end(); ++it) {
        if (it->contains(col, row)) {
            noteStructureAboutToChange();
            d.merges.erase(it);
            flushSignals();
            return true;
        }
    }
    return false;
}

// ---- search, clipboard text ----------------------------------------------

bool SheetModel::cellMatches(int col, int row, const QString& text, const SheetFindOptions& options) const
{
    const ComposedWordSearch search = sheetSearch(text, options);
    return search.next(ComposedSearchText(displayText(col, row)), 0) >= 0;
}

// Goes cell by cell along the rows, forwards or backwards, and stops at the end of the grid
// without wrapping round. col and row are the start and receive the hit; when nothing is found
// they stay as they were.
bool SheetModel::findText(const QString& text, const SheetFindOptions& options, int& col, int& row,
                          bool includeStart) const
{
    const int cols = colCount();
    const int rows = rowCount();
    if (text.isEmpty() || cols < 2 || rows < 2)
        return false;
    const ComposedWordSearch search = sheetSearch(text, options);
    const qint64 width = cols - 1;
    const qint64 last = width * (rows - 1) - 1;
    // Numbers the cells from column 1 and row 1 on, row by row, so that a step of 1 or -1 also
    // crosses line ends. In a grid of 4 columns width is 3: column 2 of row 3 is 2 * 3 + 1 = 7,
    // and 7 % 3 + 1 and 7 / 3 + 1 lead back to 2 and 3.
    auto indexOf = [&](int c, int r) { return qint64(r - 1) * width + (c - 1); };
    qint64 start;
    // A start before the first cell means the whole grid: from its first cell when searching down
    // and from its last when searching up, with that cell included.
    if (col < 1 || row < 1) {
        start = options.down ? 0 : last;
        includeStart = true;
    } else {
        start = indexOf(std::min(col, cols - 1), std::min(row, rows - 1));
    }
    const qint64 step = options.down ? 1 : -1;
    if (!includeStart)
        start += step;
    for (qint64 i = start; i >= 0 && i <= last; i += step) {
        const int c = int(i % width) + 1;
        const int r = int(i / width) + 1;
        const SheetCell& cl = cell(c, r);
        if (cl.value.isEmpty())
            continue;
        if (search.next(ComposedSearchText(displayText(c, r)), 0) >= 0) {
            // A cell hidden under a merged area (a paste over the area can
            // fill one) is not shown; landing there would put the cursor
            // back on the area's visible cell, and the next search would
            // find the hidden one again, never getting past the area.
            if (isHiddenUnderMerge(c, r))
                continue;
            col = c;
            row = r;
            return true;
        }
    }
    return false;
}

int SheetModel::replaceInCell(int col, int row, const QString& text, const QString& replacement,
                              const SheetFindOptions& options)
{
    if (!isDataCell(col, row) || cell(col, row).hasFormula())
        return 0;
    // Hits are sought in the edit text, so a character that only the number format adds, such as a
    // percent sign, is not replaced.
    QString s = editText(col, row);
    const std::vector<std::pair<qsizetype, qsizetype>> found =
        sheetSearch(text, options).storedHits(ComposedSearchText(s));
    if (found.empty())
        return 0;
    // Replacing from the last hit to the first keeps the positions of the hits still to come
    // valid, even when the replacement differs in length.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        s.replace(it->first, it->second - it->first, replacement);
    // The result is read like typed input: "12x" with the x removed becomes the number 12.
    setCellInput(col, row, s);
    return int(found.size());
}

namespace {

// Marks cell text on the clipboard. The first line holds the origin and a cut flag, as in
// qvcells=2,5,0 for a copy from column 2, row 5; a cut has 1 there and its source as a fourth
// part. The property text of the block follows.
const QLatin1String kCellsHeader("qvcells=");

// The grid a cut comes from, also across program instances.
QString cutSource(quint64 identity)
{
    return QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(identity);
}

} // namespace

QString SheetModel::rectToCellsText(const SheetRect& rect, bool cut) const
{
    SheetRect r = rect;
    r.left = std::max(r.left, 1);
    r.top = std::max(r.top, 1);
    r.right = std::min(r.right, colCount() - 1);
    r.bottom = std::min(r.bottom, rowCount() - 1);
    if (!r.isValid())
        return {};
    // The cells go as the property text of a grid of their own.
    SheetModel block;
    // Without an engine the block keeps the values already computed; its formulas refer to places
    // in the source grid and would give other results in this small one.
    block.setFormulaEngine(nullptr);
    // One more row and column than the cells need, because the block has its own row 0 and column
    // 0; the copied cells start at 1, 1.
    block.setSize(r.width() + 1, r.height() + 1);
    block.beginUpdate();
    for (int row = r.top; row <= r.bottom; ++row) {
        for (int col = r.left; col <= r.right; ++col) {
            const SheetCell& c = cell(col, row);
            if (!c.isDefault())
                block.setCell(col - r.left + 1, row - r.top + 1, c);
        }
    }
    block.endUpdate();
    QString header = kCellsHeader + QStringLiteral("%1,%2,%3").arg(r.left).arg(r.top).arg(cut ? 1 : 0);
    if (cut)
        header += QLatin1Char(',') + cutSource(identity_);
    return header + QLatin1Char('\n') + block.propertyText();
}

// False means that nothing was pasted. tooLarge is set only when the text was understood but the
// grid's limits stand in the way, so the caller can tell this from text of another kind.
bool SheetModel::pasteCellsText(int col, int row, const QString& text, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    if (!isDataCell(col, row) || !text.startsWith(kCellsHeader) || text.size() > kSheetMaxPropertyTextLength)
        return false;
    const qsizetype eol = text.indexOf(QLatin1Char('\n'));
    const QStringList origin =
        text.mid(kCellsHeader.size(), eol - kCellsHeader.size()).split(QLatin1Char(','));
    bool okCol = false, okRow = false;
    const int fromCol = origin.value(0).toInt(&okCol);
    const int fromRow = origin.value(1).toInt(&okRow);
    const bool cut = origin.value(2) == QLatin1String("1");
    // True only for a cut from this very grid in this process. For a cut from elsewhere the
    // formulas already here do not refer to the moved cells and need no change.
    const bool fromHere = cut && origin.value(3) == cutSource(identity_);
    if (eol < 0 || origin.size() < 3 || origin.size() > 4 || !okCol || !okRow)
        return false;
    SheetModel block;
    block.setFormulaEngine(nullptr);
    if (!block.loadPropertyText(text.mid(eol + 1)))
        return false;
    const int width = block.colCount() - 1;
    const int height = block.rowCount() - 1;
    const qint64 needCols = qint64(col) + width;
    const qint64 needRows = qint64(row) + height;
    if (width < 1 || height < 1)
        return false;
    // Refuses before the grid is touched. The sum counts each pasted cell as an additional one,
    // also where it will replace a stored cell, so it is an upper bound.
    if (needCols > kSheetMaxCols || needRows > kSheetMaxRows ||
        content_->storedCells + block.storedCellCount() > kSheetMaxStoredCells) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    // The distance moved: cells from column 2, row 5 pasted at column 4, row 6 give cols = 2 and
    // rows = 1.
    const int cols = col - fromCol;
    const int rows = row - fromRow;
    const SheetRect from{fromCol, fromRow, fromCol + width - 1, fromRow + height - 1};
    beginUpdate();
    setSize(std::max<int>(colCount(), int(needCols)), std::max<int>(rowCount(), int(needRows)));
    // Must come before the pasted cells are written, or their formulas would be taken through the
    // move a second time.
    if (fromHere && engine_) {
        // The rest of the grid reads the moved cells at their new place.
        updateStoredCells([&](int, int, SheetCell& c) {
            if (!c.hasFormula())
                return false;
            const QString moved = engine_->followMovedCells(c.formula, from, cols, rows);
            if (moved == c.formula)
                return false;
            c.formula = moved;
            return true;
        });
    }
    for (int r = 1; r <= height; ++r) {
        for (int c = 1; c <= width; ++c) {
            SheetCell copied = block.cell(c, r);
            // After a cut the formulas follow the moved cells just as those in the rest of the
            // grid do; after a copy they are shifted by the distance alone.
            if (copied.hasFormula() && engine_) {
                copied.formula = cut ? engine_->followMovedCells(copied.formula, from, cols, rows)
                                     : engine_->moveFormula(copied.formula, cols, rows);
            }
            // Blank cells of the block are written too, so they clear the content and format of
            // the cells they land on.
            setCell(col + c - 1, row + r - 1, copied);
        }
    }
    endUpdate();
    return true;
}

// Gives shown texts, so formulas appear as their results. Positions outside the grid come out as
// empty fields, and the last line has no line break after it.
QString SheetModel::rectToTabText(const SheetRect& rect) const
{
    QStringList lines;
    for (int r = rect.top; r <= rect.bottom; ++r) {
        QStringList fields;
        for (int c = rect.left; c <= rect.right; ++c)
            fields << quoteTabField(displayText(c, r));
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool SheetModel::pasteTabText(int col, int row, const QString& text, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    if (!isDataCell(col, row))
        return false;
    if (text.size() > kSheetMaxPropertyTextLength) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    const std::vector<QStringList> rows = parseTabText(text);
    if (rows.empty())
        return false;
    qsizetype widest = 0;
    for (const QStringList& r : rows)
        widest = std::max(widest, r.size());
    const qint64 needCols = qint64(col) + widest;
    const qint64 needRows = qint64(row) + qint64(rows.size());
    // The limit is tested against the full rectangle of the widest row, which is at least as many
    // cells as the text can fill.
    if (needCols > kSheetMaxCols || needRows > kSheetMaxRows ||
        content_->storedCells + qint64(widest) * qint64(rows.size()) > kSheetMaxStoredCells) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    beginUpdate();
    setSize(std::max<int>(colCount(), int(needCols)), std::max<int>(rowCount(), int(needRows)));
    for (size_t r = 0; r < rows.size(); ++r) {
        // Each field goes through the rules for typed input, so "=A1" becomes a formula. A row
        // shorter than the widest leaves the cells beyond its end as they are, whereas an empty
        // field clears the content of its cell.
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            setCellInput(col + int(c), row + int(r), rows[r].at(c));
    }
    endUpdate();
    return true;
}

// ---- whole grid ------------------------------------------------------------

void SheetModel::clear()
{
    // Sizes, merged areas, tag and stored count all go with the old content. Engine, identity and
    // open update brackets belong to the model and stay.
    noteStructureAboutToChange();
    content_ = std::make_unique<Content>();
    flushSignals();
}

// Brackets may nest; signals and recalculation wait for the outermost endUpdate.
void SheetModel::beginUpdate()
{
    ++updateDepth_;
}

void SheetModel::endUpdate()
{
    if (updateDepth_ > 0)
        --updateDepth_;
    flushSignals();
}

void SheetModel::noteCellsChanged(const SheetRect& rect)
{
    ++revision_;
    pendingCells_ = pendingCells_.united(rect);
    flushSignals();
}

void SheetModel::noteSizesChanged()
{
    ++revision_;
    pendingSizes_ = true;
    flushSignals();
}

// Must be called before the content is altered, as listeners may still want to read the old state.
// The first call of a batch sends the signal at once, even inside an update bracket; later ones
// stay silent until flushSignals has reset the flag.
void SheetModel::noteStructureAboutToChange()
{
    ++revision_;
    if (!pendingStructure_) {
        pendingStructure_ = true;
        emit structureAboutToChange();
    }
}

void SheetModel::flushSignals()
{
    if (updateDepth_ > 0)
        return;
    if (pendingRecalc_) {
        pendingRecalc_ = false;
        if (engine_ && !recalculating_) {
            // The raised depth makes setComputedValue gather its changes without flushing, so the
            // results go out with the edit that caused them. recalculating_ keeps the engine from
            // being entered again.
            ++updateDepth_;
            recalculating_ = true;
            engine_->recalculate(*this);
            recalculating_ = false;
            --updateDepth_;
            // Drops requests that arose while the engine ran; otherwise the next flush would
            // calculate everything again.
            pendingRecalc_ = false;
        }
    }
    const bool structure = pendingStructure_;
    const bool sizes = pendingSizes_;
    const SheetRect cells = pendingCells_;
    // The flags are copied and cleared before anything is sent, so a listener that changes the
    // model starts a batch of its own and does not send this one twice.
    pendingStructure_ = false;
    pendingSizes_ = false;
    pendingCells_ = SheetRect();
    // A structural change stands for the whole grid, so size and cell changes from the same batch
    // get no signal of their own.
    if (structure) {
        emit structureChanged();
        return;
    }
    if (sizes)
        emit sizesChanged();
    if (cells.isValid())
        emit cellsChanged(cells);
}

// The new engine calculates at once, or at the end of an open update. With null the values
// computed so far remain.
void SheetModel::setFormulaEngine(SheetFormulaEngine* engine)
{
    engine_ = engine;
    recalculate();
}

SheetFormulaEngine* SheetModel::formulaEngine() const
{
    return engine_;
}

void SheetModel::setDefaultFormulaEngine(SheetFormulaEngine* engine)
{
    defaultEngine = engine;
}

void SheetModel::recalculate()
{
    pendingRecalc_ = true;
    flushSignals();
}

// The way for an engine to deliver results. A cell without a formula is left alone, so typed
// values cannot be overwritten, and an equal result ends here without raising the revision. No
// recalculation is requested, which would make the engine trigger itself.
void SheetModel::setComputedValue(int col, int row, const SheetValue& value)
{
    SheetCell* c = findCell(col, row);
    if (!c || !c->hasFormula())
        return;
    SheetValue v = value.isNumber() ? SheetValue::fromNumber(value.number)
                                    : (value.isText() ? SheetValue::fromText(value.text) : SheetValue());
    if (c->value == v)
        return;
    c->value = v;
    noteCellsChanged(SheetRect::cell(col, row));
}

void SheetModel::setNumberFormatter(SheetNumberFormatter formatter)
{
    numberFormatter() = std::move(formatter);
}

QString SheetModel::formatNumber(double value)
{
    return FormatGeneralNumber(value, QLocale());
}

QString SheetModel::columnName(int col)
{
    // Letters count from 1 to 26 with no zero, hence the n - 1 in both steps. Column 28 gives
    // remainder 1, "B", then n = 1 and "A", so "AB"; column 26 gives "Z" and ends. Column 0 has an
    // empty name.
    QString name;
    int n = col;
    while (n > 0) {
        const int rem = (n - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        n = (n - 1) / 26;
    }
    return name;
}

QString SheetModel::cellName(int col, int row)
{
    return columnName(col) + QString::number(row);
}

bool SheetModel::parseCellName(const QString& name, int& col, int& row)
{
    qsizetype i = 0;
    qint64 c = 0;
    // The reverse of columnName, for ASCII letters in either case: "AB12" gives 1, then 1 * 26 + 2
    // = 28, and row 12. Testing the limit after each letter also keeps a long word from
    // overflowing c.
    while (i < name.size() && name.at(i).isLetter() && name.at(i).unicode() < 128) {
        c = c * 26 + (name.at(i).toUpper().unicode() - u'A' + 1);
        if (c > kSheetMaxCols)
            return false;
        ++i;
    }
    if (i == 0 || i == name.size())
        return false;
    bool ok = false;
    const int r = name.mid(i).toInt(&ok);
    // toInt would accept a sign or a blank before the digits, so the first character after the
    // letters must be a digit: "A+5" is no cell name. col and row are written only on success.
    if (!ok || r < 1 || !name.at(i).isDigit())
        return false;
    col = int(c);
    row = r;
    return true;
}

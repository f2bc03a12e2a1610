/*
 * Adds type-to-find, font and row sizing, and a saved column layout to TQVNextGrid. A search
 * depends on earlier calls, because the typed text and the tick of the last key are kept between
 * them. The default-font call goes through the general font function, which sets the fonts first
 * and then derives the row, header and input heights from them. The layout is five comma-separated
 * numbers per column in an ini section; loading applies visibility, width and sorting while
 * reading, positions in a second pass, and then resorts.
 */
#include "myNextGrid.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLocale>
#include <QMutexLocker>

#include <algorithm>
#include <vector>

#include "QVNextGrid.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "qvAnsiIniFiles.h"

namespace {

// One pair for every grid of the process: typing in one grid and then,
// within the pause, in another continues the same search text.
quint32 LastKeyTick = 0;
QString SearchText;
std::function<qint64()> SearchClock;

constexpr quint32 KeyPauseMilliseconds = 500;

quint32 currentTick()
{
    if (SearchClock)
        return quint32(SearchClock());
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return quint32(clock.msecsSinceReference());
}

bool isAsciiLetterOrDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

int fontTextHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

// A whole decimal integer, as the layout values are written.
bool layoutInteger(const QString& field, int& value)
{
    bool ok = false;
    // toInt refuses empty text, trailing letters and numbers beyond the int range, so "12px" gives
    // false and the caller must not use value.
    value = field.toInt(&ok, 10);
    return ok;
}

} // namespace

// ---------------------------------------------------------------------------
// Type-to-find
// ---------------------------------------------------------------------------

void NxGridIncrementalSearch(TQVNextGrid* Grid, const QString& Key, int ColumnIndex)
{
    // Only the first character of Key is tested, and only ASCII letters and digits pass. Other
    // keys leave before the shared text and tick change, so they don't interrupt a search.
    if (!Grid || Key.isEmpty() || !isAsciiLetterOrDigit(Key.at(0)))
        return;
    const QLocale locale;
    const quint32 now = currentTick();
    const QString upperKey = locale.toUpper(Key);
    const int selected = Grid->SelectedRow();
    int start;
    // The unsigned difference stays right when the 32-bit tick wraps: from 4294967290 to 200 it is
    // 206, still under the pause.
    if (!SearchText.isEmpty() && quint32(now - LastKeyTick) < KeyPauseMilliseconds) {
        SearchText += upperKey;
        // A longer text may still fit the selected row, so that row is tested again first.
        start = selected;
    } else {
        SearchText = upperKey;
        // A new text starts below the selection, so repeating a letter steps to the next match.
        // With row 3 of 10 selected, rows 4 to 9 and then 0 to 2 are tested, not row 3 itself.
        start = selected + 1;
    }
    LastKeyTick = now;
    // Reached when a search continues while no row is selected (-1).
    if (start < 0)
        start = 0;

    const int rowCount = Grid->RowCount();
    auto matches = [&](int row) {
        const QString text = Grid->CellText(ColumnIndex, row);
        // Matches the start of the cell text without regard to case: "AN" finds "Anna" but not
        // "Joanna".
        return locale.toUpper(text.left(int(SearchText.size()))) == SearchText;
    };
    int found = -1;
    for (int row = start; row < rowCount && found < 0; ++row)
        if (matches(row))
            found = row;
    for (int row = 0; row < selected && row < rowCount && found < 0; ++row)
        if (matches(row))
            found = row;
    // The selection stays, and so does the text including the key that failed; further keys joined
    // to it extend that longer text.
    if (found < 0) {
        DialogBeep();
        return;
    }
    Grid->SetSelectedRow(found);
    Grid->ScrollToRow(found);
}

QString NxGridSearchText()
{
    return SearchText;
}

void NxGridSetClock(std::function<qint64()> clock)
{
    SearchClock = std::move(clock);
}

void NxGridResetSearch()
{
    // An empty text alone makes the next key start a new search. A clock that was set stays in
    // place.
    SearchText.clear();
    LastKeyTick = 0;
}

bool IsRowSelected(const TQVNextGrid* Grid, int Row)
{
    return Grid && Row >= 0 && Row < Grid->RowCount() && Grid->RowSelected(Row);
}

// ---------------------------------------------------------------------------
// Font and row height
// ---------------------------------------------------------------------------

void NxGridSetRowHeight(TQVNextGrid* Grid, int MinHeight)
{
    if (!Grid)
        return;
    // These update calls nest inside those of NxGridApplyFont.
    Grid->BeginUpdate();
    int textHeight = fontTextHeight(Grid->font()) + ScaleToDpi(1);
    int row = qMax(MinHeight, textHeight);
    if (QWidget* mainForm = MainFormWidget()) {
        const int mainHeight = fontTextHeight(mainForm->font()) + ScaleToDpi(1);
        // The main window's font can raise the row but not lower it. With MinHeight 16, a grid
        // text height of 16 and a main height of 21, row and textHeight become 21. With MinHeight
        // 30 the row stays 30 and textHeight 16.
        if (mainHeight > row) {
            row = mainHeight;
            textHeight = mainHeight;
        }
    }
    Grid->SetRowSize(row);
    const int lineHeight = textHeight + ScaleToDpi(1);
    // Header and input row only grow here; a smaller font leaves their height as it was.
    if (lineHeight > Grid->HeaderSize())
        Grid->SetHeaderSize(lineHeight);
    if (lineHeight > Grid->InputSize())
        Grid->SetInputSize(lineHeight);
    Grid->EndUpdate();
}

void NxGridApplyFont(TQVNextGrid* Grid, const QString& FontName, int FontSize, int MinRowHeight)
{
    if (!Grid)
        return;
    Grid->BeginUpdate();
    QFont font = Grid->font();
    if (!FontName.isEmpty())
        font.setFamily(FontName);
    if (FontSize > 0)
        font.setPointSize(FontSize);
    Grid->setFont(font);
    // Columns carry fonts of their own. Each starts from its present font, so bold or italic
    // survives, and an empty name or a size of 0 keeps the old value.
    for (int i = 0; i < Grid->ColumnCount(); ++i) {
        TNxColumn* column = Grid->Column(i);
        QFont columnFont = column->Font();
        if (!FontName.isEmpty())
            columnFont.setFamily(FontName);
        if (FontSize > 0)
            columnFont.setPointSize(FontSize);
        column->SetFont(columnFont);
    }
    Grid->NoteFontApplied();
    // Must follow setFont, because the height is measured from the grid's current font.
    NxGridSetRowHeight(Grid, MinRowHeight);
    Grid->EndUpdate();
}

void NxGridApplyDefaultFont(TQVNextGrid* Grid)
{
    if (!Grid)
        return;
    // The present row size is passed as the minimum, so this call doesn't make rows lower.
    NxGridApplyFont(Grid, GetUIFontName(), GetUIFontSize(), qMax(Grid->RowSize(), 16));
}

// ---------------------------------------------------------------------------
// Column layout
// ---------------------------------------------------------------------------

QStringList NxSplitDelimitedText(const QString& text, const QString& delimiters)
{
    // Blanks separate items just as delimiters do, and two delimiters in a row enclose an empty
    // item: "1,,2 3" gives "1", "", "2", "3". Empty text gives no items.
    QStringList items;
    const int length = int(text.size());
    auto isBlank = [&](int i) { return i < length && text.at(i).unicode() >= 1 && text.at(i).unicode() <= ' '; };
    auto isDelimiter = [&](int i) { return i < length && delimiters.contains(text.at(i)); };
    int i = 0;
    while (isBlank(i))
        ++i;
    while (i < length) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < length) {
                if (text.at(i) == QLatin1Char('"')) {
                    // A doubled quote inside quotes stands for one quote. Blanks and delimiters
                    // there belong to the item, and a missing closing quote lets it run to the end
                    // of the text.
                    if (i + 1 < length && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            const int first = i;
            while (i < length && text.at(i).unicode() > ' ' && !isDelimiter(i))
                ++i;
            item = text.mid(first, i - first);
        }
        items.append(item);
        while (isBlank(i))
            ++i;
        if (isDelimiter(i)) {
            // A delimiter as the very last character adds an empty item: "1," gives two items.
            if (i + 1 == length)
                items.append(QString());
            do {
                ++i;
            } while (isBlank(i));
        }
    }
    return items;
}

bool NxGridSaveColumns(const TQVNextGrid* Grid, const QString& FileName, const QString& Prefix)
{
    if (!Grid)
        return false;
    try {
        // Held from reading the ini to writing it back, so other holders of this lock can't change
        // the file in between.
        QMutexLocker locker(&GlobalFileLock);
        TAnsiIniFile ini(FileName);
        ini.SuppressMissingFileNameMessage = true;
        const QString section = Prefix + QStringLiteral("Columns");
        for (int i = 0; i < Grid->ColumnCount(); ++i) {
            const TNxColumn* column = Grid->Column(i);
            // The order of these fields is the file format; NxGridLoadColumns reads them by index
            // and skips a column without exactly five.
            const QStringList fields = {
                QString::number(column->Visible() ? 1 : 0), QString::number(column->Position()),
                QString::number(column->Width()), QString::number(int(column->SortKind())),
                QString::number(column->Sorted() ? 1 : 0)};
            ini.WriteString(section, column->Name(), fields.join(QLatin1Char(',')));
        }
        if (!ini.Modified())
            return true;
        return ini.UpdateFile();
    } catch (...) {
        return false;
    }
}

void NxGridLoadColumns(TQVNextGrid* Grid, const QString& FileName, const QString& Prefix)
{
    if (!Grid)
        return;
    struct Move
    {
        int column;
        int position;
    };
    // Declared outside the try block, so moves collected before an exception are still applied.
    std::vector<Move> moves;
    try {
        QMutexLocker locker(&GlobalFileLock);
        const TAnsiIniFile ini(FileName);
        const QString section = Prefix + QStringLiteral("Columns");
        for (int i = 0; i < Grid->ColumnCount(); ++i) {
            TNxColumn* column = Grid->Column(i);
            const QStringList items =
                NxSplitDelimitedText(ini.ReadString(section, column->Name(), QString()), QStringLiteral(",;"));
            if (items.size() != 5)
                continue;
            int value = 0;
            // A bad number ends the whole loop, unlike a wrong field count, which skips one
            // column. For "1,2,x,0,0" visibility is set and the move to 2 recorded, then later
            // columns stay unread.
            if (!layoutInteger(items.at(0), value))
                break;
            column->SetVisible(value != 0);
            if (!layoutInteger(items.at(1), value))
                break;
            // A position beyond the present columns is dropped, while the column's other fields
            // still count.
            if (value >= 0 && value < Grid->ColumnCount())
                moves.push_back({i, value});
            if (!layoutInteger(items.at(2), value))
                break;
            column->SetWidth(value);
            if (!layoutInteger(items.at(3), value))
                break;
            column->SetSortKind(value == 1 ? skDescending : skAscending);
            if (!layoutInteger(items.at(4), value))
                break;
            column->SetSorted(value != 0);
        }
    } catch (...) {
    }
    // Positions are applied from the first display position on, so a saved
    // order comes back whole whatever order the columns are read in.
    std::stable_sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.position < b.position; });
    // Saved positions 2, 0, 1 for columns 0, 1, 2 are applied as column 1, then 2, then 0.
    for (const Move& move : moves)
        Grid->Column(move.column)->SetPosition(move.position);
    Grid->Resort();
}

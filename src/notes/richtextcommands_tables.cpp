// Tables inside the text, find and replace, and the printable text size of
// the printer-margin line breaks.
#include "richtextcommands.h"
#include "richtextcommands_p.h"

#include "notesearch.h"
#include "qvrichedit.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>

#include <algorithm>
#include <vector>

namespace richedit {

using namespace detail;

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

namespace {

constexpr int MaxTableRows = 10000;
constexpr int MaxTableCols = 256;

QTextTableFormat tableFormatOf(QTextTableFormat format, const TableSettings& settings)
{
    const double border = qBound(0.0, settings.borderWidth, 20.0);
    format.setBorder(border);
    format.setBorderStyle(border > 0 ? QTextFrameFormat::BorderStyle_Solid
                                     : QTextFrameFormat::BorderStyle_None);
    format.setBorderBrush(ToColor(settings.borderColor));
    format.setCellSpacing(qBound(0.0, settings.cellSpacing, 50.0));
    format.setCellPadding(qBound(0.0, settings.cellPadding, 50.0));
    // Without spacing the borders of neighbouring cells are drawn once.
    format.setBorderCollapse(settings.cellSpacing <= 0);
    if (settings.bestWidth > 0)
        format.setWidth(QTextLength(QTextLength::FixedLength, qMin(settings.bestWidth, 20000)));
    else if (settings.bestWidth < 0)
        format.setWidth(QTextLength(QTextLength::PercentageLength, qMin(-settings.bestWidth, 100)));
    else
        format.clearProperty(QTextFormat::FrameWidth);
    if (settings.background == clNone)
        format.clearBackground();
    else
        format.setBackground(ToColor(settings.background));
    // A table read from a note is aligned "absolutely" (left and right
    // mean the page's sides whatever the text direction); it stays so.
    Qt::Alignment alignment = settings.alignment & ~Qt::AlignAbsolute;
    if ((format.alignment() & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight)))
        alignment |= Qt::AlignAbsolute;
    format.setAlignment(alignment);
    return format;
}

// The cells a command works on: the cell selection, else the caret's cell.
struct CellRange
{
    QTextTable* table = nullptr;
    int firstRow = 0;
    int rows = 0;
    int firstCol = 0;
    int cols = 0;
};

CellRange cellRange(const QTextCursor& cursor)
{
    CellRange range;
    range.table = cursor.currentTable();
    if (!range.table)
        return range;
    if (cursor.hasComplexSelection()) {
        cursor.selectedTableCells(&range.firstRow, &range.rows, &range.firstCol, &range.cols);
    } else {
        const QTextTableCell cell = range.table->cellAt(cursor);
        range.firstRow = cell.row();
        range.firstCol = cell.column();
        range.rows = cell.rowSpan();
        range.cols = cell.columnSpan();
    }
    range.rows = qMax(1, range.rows);
    range.cols = qMax(1, range.cols);
    return range;
}

// New cells start with one empty paragraph in the formats the caret had.
void formatNewCells(QTextTable* table, int firstRow, int rows, int firstCol, int cols,
                    const QTextBlockFormat& blockFormat, const QTextCharFormat& charFormat)
{
    for (int row = firstRow; row < firstRow + rows; ++row) {
        for (int col = firstCol; col < firstCol + cols; ++col) {
            const QTextTableCell cell = table->cellAt(row, col);
            if (!cell.isValid() || cell.row() != row || cell.column() != col)
                continue;
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setBlockFormat(blockFormat);
            cursor.setBlockCharFormat(charFormat);
        }
    }
}

QTextBlockFormat plainBlockFormat(QTextBlockFormat format)
{
    format.setObjectIndex(-1);
    return format;
}

// A merged cell: its top left cell and how far it reaches.
struct MergedCell
{
    int row = 0;
    int col = 0;
    int rows = 1;
    int cols = 1;
};

// The merged cells that reach into the lines (rows, or columns) from
// `first` on, in the order first met.
std::vector<MergedCell> mergedCellsIn(QTextTable* table, bool rows, int first, int count)
{
    std::vector<MergedCell> found;
    const int across = rows ? table->columns() : table->rows();
    for (int line = first; line < first + count; ++line) {
        for (int k = 0; k < across; ++k) {
            const QTextTableCell cell = rows ? table->cellAt(line, k) : table->cellAt(k, line);
            if (!cell.isValid() || (cell.rowSpan() <= 1 && cell.columnSpan() <= 1))
                continue;
            const bool known = std::any_of(found.begin(), found.end(), [&cell](const MergedCell& m) {
                return m.row == cell.row() && m.col == cell.column();
            });
            if (!known)
                found.push_back({cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan()});
        }
    }
    return found;
}

// Puts the content of `from` into the empty cell `to`.
void copyCellContent(const QTextTableCell& from, const QTextTableCell& to)
{
    QTextCursor source = from.firstCursorPosition();
    source.setPosition(from.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    if (!source.hasSelection())
        return;
    QTextCursor target = to.firstCursorPosition();
    target.insertFragment(source.selection());
}

} // namespace

void RemoveTableLines(QTextTable* table, bool rows, int first, int count)
{
    if (!table)
        return;
    const int lines = rows ? table->rows() : table->columns();
    first = qBound(0, first, lines);
    count = qBound(0, count, lines - first);
    if (count == 0)
        return;
    if (count == lines) {
        // The whole table goes.
        table->removeRows(0, table->rows());
        return;
    }
    // Qt counts a merged cell down once for each of its cells in the removed
    // lines and leaves one that lay wholly in them: a broken table whose
    // layout crashes. So the merged cells there are split first, and what is
    // left of each is merged again once the lines are gone.
    QTextCursor edit(table->document());
    edit.beginEditBlock();
    const std::vector<MergedCell> merged = mergedCellsIn(table, rows, first, count);
    const int end = first + count;
    for (const MergedCell& m : merged) {
        table->splitCell(m.row, m.col, 1, 1);
        const int start = rows ? m.row : m.col;
        const int length = rows ? m.rows : m.cols;
        // Its first line goes, but not all of it: the text moves into the
        // first of its cells that stays.
        if (start >= first && start + length > end)
            copyCellContent(table->cellAt(m.row, m.col),
                            rows ? table->cellAt(end, m.col) : table->cellAt(m.row, end));
    }
    if (rows)
        table->removeRows(first, count);
    else
        table->removeColumns(first, count);
    for (const MergedCell& m : merged) {
        const int start = rows ? m.row : m.col;
        const int length = rows ? m.rows : m.cols;
        const int before = qMax(0, qMin(start + length, first) - start);
        const int after = qMax(0, start + length - qMax(start, end));
        const int kept = before + after;
        if (kept == 0)
            continue;
        const int newStart = start < first ? start : first;
        const int mergeRows = rows ? kept : m.rows;
        const int mergeCols = rows ? m.cols : kept;
        if (mergeRows * mergeCols > 1)
            table->mergeCells(rows ? newStart : m.row, rows ? m.col : newStart, mergeRows, mergeCols);
    }
    edit.endEditBlock();
}

QTextTableFormat TableFormat(const TableSettings& settings)
{
    return tableFormatOf(NewTableFormat(), settings);
}

bool MayInsertTableAt(const QTextCursor& cursor)
{
    return qvrichtext::TableDepthAt(cursor) < qvrichtext::MaxTableNesting;
}

QTextTable* InsertTable(QVRichEdit* editor, const TableSettings& settings)
{
    if (!Editable(editor) || !MayInsertTableAt(editor->textCursor()))
        return nullptr;
    const int rows = qBound(1, settings.rows, MaxTableRows);
    const int cols = qBound(1, settings.cols, MaxTableCols);
    QTextCursor cursor = editor->textCursor();
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    QTextTable* table = cursor.insertTable(rows, cols, tableFormatOf(NewTableFormat(), settings));
    cursor.endEditBlock();
    editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    return table;
}

TableSettings CaretTableSettings(const QVRichEdit* editor)
{
    TableSettings settings;
    const QTextTable* table = editor->tableAtCaret();
    if (!table)
        return settings;
    const QTextTableFormat format = table->format();
    settings.rows = table->rows();
    settings.cols = table->columns();
    settings.borderWidth = format.borderStyle() == QTextFrameFormat::BorderStyle_None ? 0 : format.border();
    if (format.borderBrush().style() != Qt::NoBrush)
        settings.borderColor = qvcolor::FromQColor(format.borderBrush().color());
    settings.cellSpacing = format.cellSpacing();
    settings.cellPadding = format.cellPadding();
    const QTextLength width = format.width();
    if (width.type() == QTextLength::FixedLength)
        settings.bestWidth = qRound(width.rawValue());
    else if (width.type() == QTextLength::PercentageLength)
        settings.bestWidth = -qRound(width.rawValue());
    if (format.background().style() != Qt::NoBrush)
        settings.background = qvcolor::FromQColor(format.background().color());
    settings.alignment = format.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
    return settings;
}

bool ApplyTableSettings(QVRichEdit* editor, const TableSettings& settings)
{
    if (!Editable(editor))
        return false;
    QTextTable* table = editor->tableAtCaret();
    if (!table)
        return false;
    table->setFormat(tableFormatOf(table->format(), settings));
    return true;
}

bool InsertTableRows(QVRichEdit* editor, bool below)
{
    if (!Editable(editor))
        return false;
    const QTextCursor cursor = editor->textCursor();
    const CellRange range = cellRange(cursor);
    if (!range.table)
        return false;
    const QTextBlockFormat blockFormat = plainBlockFormat(cursor.blockFormat());
    const QTextCharFormat charFormat = cursor.charFormat();
    const int at = below ? range.firstRow + range.rows : range.firstRow;
    if (range.table->rows() + range.rows > MaxTableRows)
        return false;
    QTextCursor edit(editor->document());
    edit.beginEditBlock();
    range.table->insertRows(at, range.rows);
    formatNewCells(range.table, at, range.rows, 0, range.table->columns(), blockFormat, charFormat);
    edit.endEditBlock();
    return true;
}

bool InsertTableColumns(QVRichEdit* editor, bool right)
{
    if (!Editable(editor))
        return false;
    const QTextCursor cursor = editor->textCursor();
    const CellRange range = cellRange(cursor);
    if (!range.table)
        return false;
    const QTextBlockFormat blockFormat = plainBlockFormat(cursor.blockFormat());
    const QTextCharFormat charFormat = cursor.charFormat();
    const int at = right ? range.firstCol + range.cols : range.firstCol;
    if (range.table->columns() + range.cols > MaxTableCols)
        return false;
    QTextCursor edit(editor->document());
    edit.beginEditBlock();
    range.table->insertColumns(at, range.cols);
    formatNewCells(range.table, 0, range.table->rows(), at, range.cols, blockFormat, charFormat);
    edit.endEditBlock();
    return true;
}

namespace {

bool deleteTableLines(QVRichEdit* editor, bool rows)
{
    if (!Editable(editor))
        return false;
    const CellRange range = cellRange(editor->textCursor());
    if (!range.table)
        return false;
    const int first = rows ? range.firstRow : range.firstCol;
    const int count = rows ? range.rows : range.cols;
    const int lines = rows ? range.table->rows() : range.table->columns();
    // Removing every row (or column) removes the table.
    RemoveTableLines(range.table, rows, first, count);
    if (count < lines) {
        // The caret stays where the lines were, in the line that took
        // their place (the last one when they were the last).
        const int line = qMin(first, lines - count - 1);
        const QTextTableCell cell =
            rows ? range.table->cellAt(line, range.firstCol) : range.table->cellAt(range.firstRow, line);
        if (cell.isValid())
            editor->setTextCursor(cell.firstCursorPosition());
    }
    return true;
}

} // namespace

bool DeleteTableRows(QVRichEdit* editor)
{
    return deleteTableLines(editor, true);
}

bool DeleteTableColumns(QVRichEdit* editor)
{
    return deleteTableLines(editor, false);
}

bool DeleteTable(QVRichEdit* editor)
{
    if (!Editable(editor))
        return false;
    QTextTable* table = editor->tableAtCaret();
    if (!table)
        return false;
    table->removeRows(0, table->rows());
    return true;
}

bool SelectTable(QVRichEdit* editor)
{
    if (!editor)
        return false;
    QTextTable* table = editor->tableAtCaret();
    if (!table)
        return false;
    QTextCursor cursor = table->cellAt(0, 0).firstCursorPosition();
    cursor.setPosition(table->cellAt(table->rows() - 1, table->columns() - 1).lastCursorPosition().position(),
                       QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    return true;
}

bool MergeTableCells(QVRichEdit* editor)
{
    if (!Editable(editor))
        return false;
    const QTextCursor cursor = editor->textCursor();
    QTextTable* table = cursor.currentTable();
    if (!table || !cursor.hasComplexSelection())
        return false;
    int firstRow = 0, rows = 0, firstCol = 0, cols = 0;
    cursor.selectedTableCells(&firstRow, &rows, &firstCol, &cols);
    if (rows * cols < 2)
        return false;
    table->mergeCells(firstRow, firstCol, rows, cols);
    return true;
}

bool SplitTableCells(QVRichEdit* editor)
{
    if (!Editable(editor))
        return false;
    const CellRange range = cellRange(editor->textCursor());
    if (!range.table)
        return false;
    // Every merged cell the selection reaches into, also one that starts
    // before it.
    const std::vector<MergedCell> merged = mergedCellsIn(range.table, true, range.firstRow, range.rows);
    QTextCursor edit(editor->document());
    edit.beginEditBlock();
    bool split = false;
    for (const MergedCell& m : merged) {
        if (m.col + m.cols <= range.firstCol || m.col >= range.firstCol + range.cols)
            continue;
        range.table->splitCell(m.row, m.col, 1, 1);
        split = true;
    }
    edit.endEditBlock();
    return split;
}

bool SetTableCellBorders(QVRichEdit* editor, CellBorder border)
{
    if (!Editable(editor))
        return false;
    const CellRange range = cellRange(editor->textCursor());
    if (!range.table)
        return false;
    const QTextTableFormat tableFormat = range.table->format();
    const double tableBorder =
        tableFormat.borderStyle() == QTextFrameFormat::BorderStyle_None ? 0 : tableFormat.border();
    const double width = tableBorder > 0 ? tableBorder : 1;
    const QBrush brush =
        tableFormat.borderBrush().style() == Qt::NoBrush ? QBrush(Qt::black) : tableFormat.borderBrush();
    // A side's own width counts when set; otherwise it shows the table's.
    auto shown = [tableBorder](const QTextTableCellFormat& f, QTextFormat::Property property) {
        return f.hasProperty(property) ? f.doubleProperty(property) > 0 : tableBorder > 0;
    };
    // The toggles decide once, by the first cell, so all cells end alike.
    const QTextTableCellFormat first =
        range.table->cellAt(range.firstRow, range.firstCol).format().toTableCellFormat();
    bool on = true;
    switch (border) {
    case CellBorder::Left:
        on = !shown(first, QTextFormat::TableCellLeftBorder);
        break;
    case CellBorder::Right:
        on = !shown(first, QTextFormat::TableCellRightBorder);
        break;
    case CellBorder::Top:
        on = !shown(first, QTextFormat::TableCellTopBorder);
        break;
    case CellBorder::Bottom:
        on = !shown(first, QTextFormat::TableCellBottomBorder);
        break;
    case CellBorder::None:
        on = false;
        break;
    case CellBorder::All:
        on = true;
        break;
    }
    const double sideWidth = on ? width : 0;
    const QTextFrameFormat::BorderStyle style =
        on ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None;
    QTextCursor edit(editor->document());
    edit.beginEditBlock();
    for (int row = range.firstRow; row < range.firstRow + range.rows; ++row) {
        for (int col = range.firstCol; col < range.firstCol + range.cols; ++col) {
            QTextTableCell cell = range.table->cellAt(row, col);
            if (cell.row() != row || cell.column() != col)
                continue;
            QTextTableCellFormat f = cell.format().toTableCellFormat();
            const bool left =
                border == CellBorder::Left || border == CellBorder::None || border == CellBorder::All;
            const bool right =
                border == CellBorder::Right || border == CellBorder::None || border == CellBorder::All;
            const bool top =
                border == CellBorder::Top || border == CellBorder::None || border == CellBorder::All;
            const bool bottom =
                border == CellBorder::Bottom || border == CellBorder::None || border == CellBorder::All;
            if (left) {
                f.setLeftBorder(sideWidth);
                f.setLeftBorderStyle(style);
                f.setLeftBorderBrush(brush);
            }
            if (right) {
                f.setRightBorder(sideWidth);
                f.setRightBorderStyle(style);
                f.setRightBorderBrush(brush);
            }
            if (top) {
                f.setTopBorder(sideWidth);
                f.setTopBorderStyle(style);
                f.setTopBorderBrush(brush);
            }
            if (bottom) {
                f.setBottomBorder(sideWidth);
                f.setBottomBorderStyle(style);
                f.setBottomBorderBrush(brush);
            }
            cell.setFormat(f);
        }
    }
    edit.endEditBlock();
    return true;
}

// ---------------------------------------------------------------------------
// Find and replace
// ---------------------------------------------------------------------------

namespace {

// The search reads a no-break space as a blank, in the note and in the
// text searched for (which may come from a selection holding one), and
// compares letters composed.
QString searchedText(QString text)
{
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return SearchComposed(text);
}

// The selection is, whole, what a search for the text finds.
bool isOccurrence(const QTextCursor& cursor, const QString& text, const FindOptions& options)
{
    if (!cursor.hasSelection())
        return false;
    QString stored = cursor.selectedText();
    stored.replace(QChar::Nbsp, QLatin1Char(' '));
    const ComposedWordSearch search = RichTextWordSearch(text, options.matchCase, false);
    const ComposedSearchText selected(stored);
    return selected.text().size() == search.word().size() && search.next(selected, 0) == 0;
}

} // namespace

bool FindText(QVRichEdit* editor, const QString& text, const FindOptions& options)
{
    if (!editor || text.isEmpty())
        return false;
    QTextDocument* doc = editor->document();
    const auto find = [&](const QTextCursor& from) {
        return FindComposedText(doc, text, from, options.matchCase, options.wholeWords, options.backwards);
    };
    QTextCursor found = find(editor->textCursor());
    if (found.isNull()) {
        // Once round the end (or the start, going backwards).
        QTextCursor wrap(doc);
        if (options.backwards)
            wrap.movePosition(QTextCursor::End);
        found = find(wrap);
    }
    if (found.isNull())
        return false;
    editor->setTextCursor(found);
    editor->ensureCursorVisible();
    return true;
}

bool ReplaceAndFind(QVRichEdit* editor, const QString& text, const QString& replacement,
                    const FindOptions& options)
{
    if (!editor || text.isEmpty())
        return false;
    QTextCursor cursor = editor->textCursor();
    if (!editor->isReadOnly() && isOccurrence(cursor, text, options)) {
        const int start = cursor.selectionStart();
        cursor.insertText(replacement);
        // Searching upward goes on before the replacement, not inside it
        // (which would find the text again when the replacement holds it).
        if (options.backwards)
            cursor.setPosition(start);
        editor->setTextCursor(cursor);
    }
    return FindText(editor, text, options);
}

int ReplaceAll(QVRichEdit* editor, const QString& text, const QString& replacement,
               const FindOptions& options, bool inSelection)
{
    if (!Editable(editor) || text.isEmpty())
        return 0;
    QTextDocument* doc = editor->document();
    const QTextCursor selection = editor->textCursor();
    const ViewKeepingLayoutPause pause(editor);
    // Cursors placed inside the edit block do not ask the layout for their
    // place on the line, which lays out all the text before them.
    QTextCursor edit(doc);
    edit.beginEditBlock();
    int from = 0;
    // The end of the range moves with the edits before it.
    QTextCursor rangeEnd(doc);
    if (inSelection && selection.hasSelection()) {
        from = selection.selectionStart();
        rangeEnd.setPosition(selection.selectionEnd());
    } else {
        rangeEnd.movePosition(QTextCursor::End);
    }
    // Each paragraph is searched once, going on after each hit as Find does
    // after a replacement (for a whole word, the text before a hit may be
    // the replacement just put in), and its hits are replaced from the last
    // to the first, so that the positions of the ones before stay as found
    // and nothing put in is searched again (also when the replacement holds
    // the text or starts new paragraphs).
    const ComposedWordSearch search = RichTextWordSearch(text, options.matchCase, options.wholeWords, true);
    const QString putIn = searchedText(replacement);
    int count = 0;
    QTextCursor nextParagraph(doc); // moves with the edits before it
    QTextBlock block = doc->findBlock(from);
    qsizetype offset = from - block.position();
    while (block.isValid()) {
        const int blockStart = block.position();
        const QTextBlock following = block.next();
        if (following.isValid())
            nextParagraph.setPosition(following.position());
        const ComposedSearchText searched(RichTextSearchedParagraph(block));
        std::vector<std::pair<qsizetype, qsizetype>> hits;
        bool rangeEnds = !following.isValid();
        ComposedWordSearch::Changed changed;
        for (qsizetype at = search.next(searched, searched.indexAtOrAfter(offset)); at >= 0;) {
            const qsizetype end = at + search.word().size();
            if (blockStart + searched.storedEnd(end) > rangeEnd.position()) {
                rangeEnds = true;
                break;
            }
            hits.emplace_back(searched.storedStart(at), searched.storedEnd(end));
            if (!putIn.isEmpty())
                changed.before = putIn.back();
            else if (at != changed.at)
                changed.before = at > 0 ? searched.text().at(at - 1) : QChar();
            changed.at = end;
            at = search.next(searched, end, changed);
        }
        for (auto hit = hits.crbegin(); hit != hits.crend(); ++hit) {
            QTextCursor found(doc);
            found.setPosition(blockStart + int(hit->first));
            found.setPosition(blockStart + int(hit->second), QTextCursor::KeepAnchor);
            found.insertText(replacement);
            ++count;
        }
        if (rangeEnds || nextParagraph.position() > rangeEnd.position())
            break;
        block = doc->findBlock(nextParagraph.position());
        offset = 0;
    }
    edit.endEditBlock();
    return count;
}

// ---------------------------------------------------------------------------
// Printable text size
// ---------------------------------------------------------------------------

namespace {

// Windows' MulDiv: a * b / c rounded to the nearest integer.
int mulDiv(qint64 a, qint64 b, qint64 c)
{
    if (c == 0)
        return -1;
    const qint64 product = a * b;
    const qint64 half = (c < 0 ? -c : c) / 2;
    return int(((product < 0) != (c < 0)) ? (product - half) / c : (product + half) / c);
}

} // namespace

QSize PrintableTextSize(const PrinterPage& page, int screenDpiX, int screenDpiY)
{
    auto mmToPixelX = [&page](int mm) { return mulDiv(mm, qint64(page.resolutionX) * 5, 127); };
    auto mmToPixelY = [&page](int mm) { return mulDiv(mm, qint64(page.resolutionY) * 5, 127); };
    const int left = mmToPixelX(page.marginLeftMm) - page.offsetX;
    const int top = mmToPixelY(page.marginTopMm) - page.offsetY;
    const int right =
        mmToPixelX(page.marginRightMm) + (page.printableWidth + page.offsetX - page.physicalWidth);
    const int bottom =
        mmToPixelY(page.marginBottomMm) + (page.printableHeight + page.offsetY - page.physicalHeight);
    const int width = page.printableWidth - qMax(left, 0) - qMax(right, 0);
    const int height = page.printableHeight - qMax(top, 0) - qMax(bottom, 0);
    if (page.resolutionX <= 0 || page.resolutionY <= 0)
        return {};
    return QSize(mulDiv(width, screenDpiX, page.resolutionX), mulDiv(height, screenDpiY, page.resolutionY));
}

} // namespace richedit

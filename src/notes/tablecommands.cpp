// Table commands on a table note's grid and on tables in rich text.
#include "tablecommands.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

#include "QVGrid.h"
#include "qvrichedit.h"

// ---- table notes ------------------------------------------------------------------

bool MergeTableSelection(TQVGrid& grid)
{
    // The editor is committed before the selection is read, so that text still being typed into a
    // cell is part of the merge.
    grid.commitEditor();
    const SheetRect sel = grid.selectionRect();
    if (!grid.sheet().mergeCells(sel))
        return false;
    // Only a merge that succeeds moves the current cell, to the left top corner of the merged
    // rectangle; after a refused merge it stays where it was.
    grid.setCurrentCell(sel.left, sel.top);
    return true;
}

bool SplitTableAtCursor(TQVGrid& grid)
{
    grid.commitEditor();
    return grid.sheet().splitCells(grid.col(), grid.row());
}

bool IsCurrentCellMerged(const TQVGrid& grid)
{
    return grid.sheet().mergeAreaAt(grid.col(), grid.row()).isValid();
}

QString WholeTableClipboardText(const TQVGrid& grid)
{
    return grid.GetSnapshot();
}

bool LooksLikeWholeTable(const QString& text, const QString& exportTag)
{
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("[grid]")))
        return true;
    // The tag is compared in lower case on both sides. An empty tag has to be ruled out first: the
    // search would then be for "exporttag=" alone and would take a table with some other tag.
    return !exportTag.isEmpty() && lower.contains(QStringLiteral("exporttag=") + exportTag.toLower());
}

WholeTablePaste PasteWholeTable(TQVGrid& grid, const QString& text)
{
    // The marker and length tests come before any parsing, so ordinary clipboard text is turned
    // away cheaply. A text of exactly kSheetMaxPropertyTextLength characters still passes.
    if (!LooksLikeWholeTable(text, grid.sheet().exportTag()) || text.size() > kSheetMaxPropertyTextLength)
        return WholeTablePaste::NoTable;
    // Read it aside first: a damaged or oversized text never touches the
    // table (the scratch grid applies the same size limits).
    SheetModel scratch;
    if (!scratch.loadPropertyText(text))
        return WholeTablePaste::NoTable;
    // The text is read a second time here, now into the real grid, and a refusal by SetSnapshot is
    // reported as NoTable too.
    return grid.SetSnapshot(text) ? WholeTablePaste::Pasted : WholeTablePaste::NoTable;
}

void SetSelectionNumberFormat(TQVGrid& grid, const QString& formatCode)
{
    grid.commitEditor();
    grid.sheet().updateCells(grid.selectionRect(), [&](SheetCell& c) { c.numberFormat = formatCode; });
}

QString TableCellLinkTarget(const QString& text)
{
    const QString t = text.trimmed();
    if (!TQVGrid::IsLink(t))
        return {};
    // An address that already carries "mailto:", in whatever letter case, goes back as it is, so
    // the prefix is never doubled.
    if (TQVGrid::IsEmailAddress(t) && !t.toLower().startsWith(QLatin1String("mailto:")))
        return QStringLiteral("mailto:") + t;
    return t;
}

int ResizedSectionSize(int size)
{
    return std::max(15, size);
}

bool IsInLastCell(const TQVGrid& grid)
{
    // A merged area at the cursor is one cell: it may end in the last cell.
    const SheetRect area = grid.sheet().mergeAreaAt(grid.col(), grid.row());
    // Example: in a sheet of 5 columns and 4 rows, a merged area over columns 3 to 4 of row 3
    // gives right 4 and bottom 3. It counts as the last cell even while the current cell is column
    // 3.
    const int right = area.isValid() ? area.right : grid.col();
    const int bottom = area.isValid() ? area.bottom : grid.row();
    return right == grid.sheet().colCount() - 1 && bottom == grid.sheet().rowCount() - 1;
}

// ---- tables in rich text -------------------------------------------------------------

namespace {

// Empties one cell, and does so only at the cell's own origin. For a position covered by a merge,
// cellAt returns the merged cell, whose row and column differ from those asked for. A walk over a
// row, a column or the table thus resets a merged cell at most once, and not at all when its
// origin lies outside the walk.
void resetCell(QTextTable* table, int row, int column, const QTextCharFormat& charFormat,
               const QTextBlockFormat& blockFormat)
{
    const QTextTableCell cell = table->cellAt(row, column);
    if (!cell.isValid() || cell.row() != row || cell.column() != column)
        return; // covered by a merged cell
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    // The paragraph form of the caret's paragraph without its list: the
    // cells of a table made in a list item are no items of that list.
    QTextBlockFormat plain = blockFormat;
    plain.clearProperty(QTextFormat::ObjectIndex);
    c.setBlockFormat(plain);
    // The text is gone by now, so the one paragraph left has no characters to carry a format. Its
    // block character format decides how text typed into the empty cell looks.
    c.setBlockCharFormat(charFormat);
    c.setCharFormat(charFormat);
}

} // namespace

QTextTable* InsertRichTable(QTextCursor& cursor, const richedit::TableSettings& settings, const QTextCharFormat& charFormat,
                            const QTextBlockFormat& blockFormat)
{
    if (!richedit::MayInsertTableAt(cursor))
        return nullptr;
    // A count of 0 or less still gives one row or column, so cell (0, 0) exists when the cursor is
    // moved there below; 5000 rows become 1000.
    const int rows = std::clamp(settings.rows, 1, 1000);
    const int cols = std::clamp(settings.cols, 1, 64);
    // The edit block joins the insertion and the reset of all cells into one undo step.
    cursor.beginEditBlock();
    QTextTable* table = cursor.insertTable(rows, cols, richedit::TableFormat(settings));
    ResetRichTableCells(table, charFormat, blockFormat);
    cursor.endEditBlock();
    cursor = table->cellAt(0, 0).firstCursorPosition();
    return table;
}

void ResetRichTableRow(QTextTable* table, int row, const QTextCharFormat& charFormat,
                       const QTextBlockFormat& blockFormat)
{
    if (!table || row < 0 || row >= table->rows())
        return;
    for (int c = 0; c < table->columns(); ++c)
        resetCell(table, row, c, charFormat, blockFormat);
}

void ResetRichTableColumn(QTextTable* table, int column, const QTextCharFormat& charFormat,
                          const QTextBlockFormat& blockFormat)
{
    if (!table || column < 0 || column >= table->columns())
        return;
    for (int r = 0; r < table->rows(); ++r)
        resetCell(table, r, column, charFormat, blockFormat);
}

void ResetRichTableCells(QTextTable* table, const QTextCharFormat& charFormat, const QTextBlockFormat& blockFormat)
{
    if (!table)
        return;
    for (int r = 0; r < table->rows(); ++r)
        ResetRichTableRow(table, r, charFormat, blockFormat);
}

RichCellRange RichSelectedCells(const QTextCursor& cursor, QTextTable* table)
{
    RichCellRange range;
    if (!table)
        return range;
    // A complex selection covers several cells. Anything else, such as a caret or text selected
    // inside one cell, stands for the single cell at the cursor. Its spans are taken over, so a
    // cell merged over 2 rows and 3 columns gives rows 2 and columns 3, and an insertion goes past
    // the whole of it.
    if (cursor.hasComplexSelection()) {
        cursor.selectedTableCells(&range.row, &range.rows, &range.column, &range.columns);
        return range;
    }
    const QTextTableCell cell = table->cellAt(cursor);
    range.row = cell.row();
    range.column = cell.column();
    range.rows = std::max(1, cell.rowSpan());
    range.columns = std::max(1, cell.columnSpan());
    return range;
}

bool InsertRichTableRows(QTextCursor& cursor, bool below, const QTextCharFormat& charFormat,
                         const QTextBlockFormat& blockFormat)
{
    QTextTable* table = cursor.currentTable();
    if (!table)
        return false;
    const RichCellRange sel = RichSelectedCells(cursor, table);
    // With rows 2 and 3 selected (row 2, rows 2), below gives 4 and above gives 2. Behind the last
    // row the index equals the row count, and insertRows then appends.
    const int at = below ? sel.row + sel.rows : sel.row;
    cursor.beginEditBlock();
    table->insertRows(at, 1);
    // A merged cell that spans the insertion place grows by the new row instead of getting a new
    // cell there. Its origin lies in an earlier row, so the reset skips it and its text stays.
    ResetRichTableRow(table, at, charFormat, blockFormat);
    cursor.endEditBlock();
    cursor = table->cellAt(at, sel.column).firstCursorPosition();
    return true;
}

bool InsertRichTableColumns(QTextCursor& cursor, bool right, const QTextCharFormat& charFormat,
                            const QTextBlockFormat& blockFormat)
{
    QTextTable* table = cursor.currentTable();
    if (!table)
        return false;
    const RichCellRange sel = RichSelectedCells(cursor, table);
    // With columns 1 and 2 selected, right gives 3 and left gives 1. As with rows, a merged cell
    // spanning that place is widened and keeps its text.
    const int at = right ? sel.column + sel.columns : sel.column;
    cursor.beginEditBlock();
    table->insertColumns(at, 1);
    ResetRichTableColumn(table, at, charFormat, blockFormat);
    cursor.endEditBlock();
    cursor = table->cellAt(sel.row, at).firstCursorPosition();
    return true;
}

bool DeleteRichTable(QTextCursor& cursor)
{
    QTextTable* table = cursor.currentTable();
    if (!table)
        return false;
    QTextCursor c(table->document());
    // One position further out on both sides takes in the marks that open and close the table's
    // frame. A selection from the first to the last position inside would only empty the cells.
    c.setPosition(table->firstPosition() - 1);
    c.setPosition(table->lastPosition() + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    cursor = c;
    return true;
}

bool SelectRichTable(QTextCursor& cursor)
{
    QTextTable* table = cursor.currentTable();
    if (!table)
        return false;
    // Both ends stay inside the table here, unlike in DeleteRichTable, so currentTable still finds
    // the table for a command that follows.
    cursor.setPosition(table->firstCursorPosition().position());
    cursor.setPosition(table->lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return true;
}

bool MergeRichTableCells(QTextCursor& cursor)
{
    QTextTable* table = cursor.currentTable();
    if (!table || !cursor.hasComplexSelection())
        return false;
    const RichCellRange sel = RichSelectedCells(cursor, table);
    // A lone cell gives 1 * 1 and is refused; two neighbours give 2 and are merged.
    if (sel.rows * sel.columns < 2)
        return false;
    table->mergeCells(cursor);
    return true;
}

bool IsCaretInRichTable(const QVRichEdit* editor)
{
    return editor && editor->tableAtCaret() != nullptr;
}

bool IsSinglePictureSelected(const QVRichEdit* editor)
{
    return editor && editor->selectedImage().isValid() && !editor->selectedImage().name().isEmpty();
}

bool IsCaretOnRichLink(const QVRichEdit* editor)
{
    return editor && !editor->linkAtCaret().isEmpty();
}

#pragma once
// The logic of the main window's table commands, without the window: on a
// table note's grid (TQVGrid) and on a table inside rich text (a
// QTextTable reached through a QTextCursor or the rich-text editor). The
// handlers in main_tablecmds.cpp check the module, the note kind and
// read-only, then call these.
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QUrl>

#include "qvcolor.h"
#include "richtextcommands.h"

class QTextCursor;
class QTextTable;
class QVRichEdit;
class TQVGrid;

// ---- table notes -------------------------------------------------------------

// Merges the selection rectangle; the texts are joined into the merged cell
// (" --- " between the cells of a row, a line break between rows).
bool MergeTableSelection(TQVGrid& grid);
// Splits the merged area holding the current cell; false when there is none.
bool SplitTableAtCursor(TQVGrid& grid);
bool IsCurrentCellMerged(const TQVGrid& grid);

// The text the copy command puts on the clipboard (the snapshot; the title
// is no part of it).
QString WholeTableClipboardText(const TQVGrid& grid);
// True when a clipboard text is taken as a whole table: its lower-case form
// holds "[grid]", or "exporttag=" followed by the grid's export tag.
bool LooksLikeWholeTable(const QString& text, const QString& exportTag);
enum class WholeTablePaste { Pasted, NoTable };
// Pastes a whole table: the text is read into a scratch grid first, within
// the grid's size limits; only a text that reads completely replaces the
// grid. Anything else changes nothing and gives NoTable.
WholeTablePaste PasteWholeTable(TQVGrid& grid, const QString& text);

// Gives every selected cell the number format (empty: none).
void SetSelectionNumberFormat(TQVGrid& grid, const QString& formatCode);

// The link a cell's text stands for, as the main window's link opener takes
// it: "mailto:" put before an e-mail address; empty when the text is no
// link.
QString TableCellLinkTarget(const QString& text);

// The size a resized column or row keeps: at least 15 pixels.
int ResizedSectionSize(int size);
// True when the current cell is the last cell (last column of the last row).
bool IsInLastCell(const TQVGrid& grid);

// ---- tables in rich text --------------------------------------------------------

// Inserts a table at the cursor with the presets (no cell spacing, no
// border spacing, thin single cell lines); every cell gets one empty
// paragraph in the given formats. None (nullptr) where tables may not nest
// any deeper (richedit::MayInsertTableAt).
QTextTable* InsertRichTable(QTextCursor& cursor, const richedit::TableSettings& settings, const QTextCharFormat& charFormat,
                            const QTextBlockFormat& blockFormat);
// Empties every cell of a row or a column (or the whole table) and gives it
// one empty paragraph in the formats.
void ResetRichTableRow(QTextTable* table, int row, const QTextCharFormat& charFormat,
                       const QTextBlockFormat& blockFormat);
void ResetRichTableColumn(QTextTable* table, int column, const QTextCharFormat& charFormat,
                          const QTextBlockFormat& blockFormat);
void ResetRichTableCells(QTextTable* table, const QTextCharFormat& charFormat, const QTextBlockFormat& blockFormat);

// The cell rectangle of the cursor's selection in its table (or the cell
// of the cursor): first row, first column, row count, column count.
struct RichCellRange
{
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
};
RichCellRange RichSelectedCells(const QTextCursor& cursor, QTextTable* table);

// Rows above or below, columns left or right of the selected cells; the new
// cells are emptied into the formats. (Rows and columns are deleted, cells
// split and cell borders set by the editing commands of richtextcommands.h.)
bool InsertRichTableRows(QTextCursor& cursor, bool below, const QTextCharFormat& charFormat,
                         const QTextBlockFormat& blockFormat);
bool InsertRichTableColumns(QTextCursor& cursor, bool right, const QTextCharFormat& charFormat,
                            const QTextBlockFormat& blockFormat);
bool DeleteRichTable(QTextCursor& cursor);
// Selects the whole table of the cursor.
bool SelectRichTable(QTextCursor& cursor);
bool MergeRichTableCells(QTextCursor& cursor);

// Queries of the main window about the rich-text caret.
bool IsCaretInRichTable(const QVRichEdit* editor);
bool IsSinglePictureSelected(const QVRichEdit* editor);
bool IsCaretOnRichLink(const QVRichEdit* editor);

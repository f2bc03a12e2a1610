#pragma once
// The spreadsheet grid: a SheetModel shown on a QTableView. Row 0 and
// column 0 of the model are the table view's headers (column letters and
// row numbers); model cell (col, row) is view index (row - 1, col - 1).
#include <QAbstractTableModel>
#include <QFont>
#include <QMargins>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

#include "qvsheet.h"

class QPainter;

// How one cell is painted; the grid and a printout use the same routine.
struct SheetPaintOptions
{
    QFont baseFont;               // the grid's font (cells without a font of their own)
    QColor background;            // the grid colour (cells without a colour of their own)
    QMargins margins{4, 3, 4, 3}; // left, top, right, bottom
    bool useCellColors = true;
    bool useFontColors = true;
    bool selected = false;
    QColor highlight;             // blended over a selected cell
};

// The font of a cell on the grid's font.
QFont SheetCellFont(const SheetFont& font, const QFont& base);
// Paints cell (col, row) of the sheet (its merged area when rect covers it).
void PaintSheetCell(QPainter& painter, const QRect& rect, const SheetModel& sheet, int col, int row,
                    const SheetPaintOptions& options);
// Draws text in rect as QPainter::drawText does with the alignment and
// wrap flags. On a picture (the pages of a print and of its preview) text
// with right-to-left parts goes in as its laid-out glyphs: a picture plays
// drawn text back run by run and loses the blanks between right-to-left
// and other runs ("שלום 7" came out as "7שלום").
void DrawSheetText(QPainter& painter, const QRectF& rect, int flags, const QString& text);
// The size the cell's text needs, margins included (for auto-sizing); with
// wrapWidth > 0 a wrapping cell is measured at that width.
QSize SheetCellTextSize(const SheetModel& sheet, int col, int row, const QFont& base, const QMargins& margins,
                        int wrapWidth);

// The table-view model over a SheetModel.
class SheetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SheetTableModel(SheetModel* sheet, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // While on, the headers' size hints are the sheet's column widths and
    // row heights (rows made taller by rowIncrease), so that a header
    // takes them all in one pass.
    void setSizesAsHints(bool on, int rowIncrease);

private:
    void onCellsChanged(const SheetRect& rect);
    void onAboutToChange();
    void onChanged();

    SheetModel* sheet_;
    bool resetting_ = false;
    bool sizesAsHints_ = false;
    int hintRowIncrease_ = 0;
};

// Paints cells through PaintSheetCell and edits them in a plain-text
// editor: Enter commits, Shift+Enter or Alt+Enter starts a new line, Tab
// and Shift+Tab commit and go on to the next or previous cell, Up on the
// first line and Down on the last commit and go on to the cell above or
// below.
class SheetCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    SheetCellDelegate(SheetModel* sheet, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QMargins margins() const { return margins_; }
    void setMargins(const QMargins& m) { margins_ = m; }
    QColor background() const { return background_; }
    void setBackground(const QColor& c) { background_ = c; }

    // The open editor, or null.
    QPlainTextEdit* openEditor() const { return editor_; }
    // How the next editor was opened: by typing, its text is replaced.
    void setOpenedByTyping(bool typing) { openedByTyping_ = typing; }
    void commitAndClose();
    void cancelEdit();

signals:
    // Enter committed the edit: the grid moves the cursor down.
    void committedWithEnter();
    // Tab or Shift+Tab, or Up or Down on the editor's first or last line,
    // committed the edit: the grid handles the key as its own.
    void committedWithKey(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    SheetModel* sheet_;
    QMargins margins_{4, 3, 4, 3};
    QColor background_;
    mutable QPointer<QPlainTextEdit> editor_;
    bool openedByTyping_ = false;
};

class SheetGrid : public QTableView
{
    Q_OBJECT
public:
    explicit SheetGrid(QWidget* parent = nullptr);
    ~SheetGrid() override;

    using QTableView::edit;

    SheetModel& sheet() { return *sheet_; }
    const SheetModel& sheet() const { return *sheet_; }

    // The current cell in model coordinates; (1, 1) when the grid has no cell.
    int col() const;
    int row() const;
    // Moves the cursor; refused (false) outside the grid or in the header.
    // A cell inside a merged area makes the area's top-left cell current.
    bool setCurrentCell(int col, int row);
    bool setCol(int col) { return setCurrentCell(col, row()); }
    bool setRow(int row) { return setCurrentCell(col(), row); }

    // The selected rectangle (the current cell when nothing is selected).
    SheetRect selectionRect() const;
    void setSelectionRect(const SheetRect& rect);
    void selectAllCells();

    // First visible scrollable row and column. Set on a grid that is not
    // laid out yet, the position is kept and applied at the first layout.
    int topRow() const;
    int leftCol() const;
    void setTopRow(int row);
    void setLeftCol(int col);

    bool editingEnabled() const { return editingEnabled_; }
    void setEditingEnabled(bool on);

    bool isEditing() const;
    QString editorText() const;
    // Commits the text of an open cell editor and closes it.
    void commitEditor();
    void cancelEditor();

    TColor gridColor() const { return gridColor_; }
    void setGridColor(TColor color);
    QMargins cellMargins() const;
    void setCellMargins(const QMargins& margins);
    int gridLineWidth() const { return gridLineWidth_; }
    void setGridLineWidth(int width) { gridLineWidth_ = width; }

    void autoSizeColumn(int col);
    void autoSizeRow(int row);

    // Pixels added to every row as shown (the header row too), for a
    // larger list font; the sheet's stored heights stay as they are, and a
    // row resized by the mouse stores its new height without the increase.
    int rowHeightIncrease() const { return rowHeightIncrease_; }
    void setRowHeightIncrease(int pixels);

    // Clipboard and contents of the selection.
    void copySelection();
    void cutSelection();
    bool pasteFromClipboard();
    void clearSelectedCells();

    // Search from the current cell (or, with fromStart, from cell 1,1 on);
    // the found cell becomes current.
    bool findNext(const QString& text, const SheetFindOptions& options, bool fromStart = false);
    // Replaces in the current cell when it matches, then finds the next
    // match; with all, replaces everywhere. The number of replacements.
    int replace(const QString& text, const QString& replacement, const SheetFindOptions& options, bool all);

    // A double click on a column header sorts by that column. The handler,
    // when set, is asked first and may refuse.
    bool sortOnDoubleClick() const { return sortOnDoubleClick_; }
    void setSortOnDoubleClick(bool on) { sortOnDoubleClick_ = on; }
    std::function<bool(int col)> startSortHandler;

signals:
    void cellSelected(int col, int row);
    void columnResized(int col);
    void rowResized(int row);
    // A key reached the grid (before the grid handles it).
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void gridEntered();
    // Keyboard or mouse input reached the grid or its cell editor.
    void inputReceived();
    // A sort was asked for while a merged area spans more than one row.
    void sortRefused(int col);
    // The clipboard holds more than the grid can take from the current cell on.
    void pasteTooLarge();
    // A first visible row or column asked for while the grid was hidden was
    // applied now; the view may have kept it within its scrolling range, so
    // topRow() and leftCol() can differ from what was asked (-1: not asked).
    void pendingScrollApplied(int askedTopRow, int askedLeftCol);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int sizeHintForRow(int row) const override;
    int sizeHintForColumn(int column) const override;

private:
    void applyStructure();
    void applySizes();
    void applySectionSizes(QHeaderView* header, int count, const std::function<int(int)>& size);
    void onAboutToChangeStructure();
    void onSectionResized(bool horizontal, int logical, int newSize);
    void onHeaderDoubleClicked(int section);
    void applyPendingScroll();
    bool extendSelectionByKey(QKeyEvent* event);
    void extendSelectionTo(const QModelIndex& to);

    SheetModel* sheet_;
    SheetTableModel* tableModel_;
    SheetCellDelegate* delegate_;
    TColor gridColor_ = clWindow;
    int gridLineWidth_ = 1;
    bool editingEnabled_ = true;
    bool sortOnDoubleClick_ = true;
    bool applyingSizes_ = false;
    bool sizesAsHints_ = false;
    int savedCol_ = 1;
    int savedRow_ = 1;
    int pendingTopRow_ = -1;
    int pendingLeftCol_ = -1;
    bool shown_ = false;
    int lastSortCol_ = -1;
    bool lastSortAscending_ = false;
    int rowHeightIncrease_ = 0;
    // Where Shift with an arrow key or a click extends the selection from:
    // the cell the cursor was put on last, by a click, a key without Shift
    // or the program (Enter moving on, undo, a search).
    QPersistentModelIndex anchor_;
    bool extending_ = false;
};

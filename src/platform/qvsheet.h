#pragma once
// The cell model under table notes: a grid of cells with values, formulas,
// fonts, colours, borders, alignment, number formats and merged areas, with
// column widths and row heights, and its own property text of the whole
// grid. Row 0 and column 0 are the fixed header row and column; data cells
// are columns 1..colCount()-1 and rows 1..rowCount()-1.
//
// The model is widget-free (QtCore plus the colour values); SheetGrid in
// qvsheetview.h shows it on a QTableView.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "qvcolor.h"

// Limits that keep a damaged or hostile property text (or paste) from
// exhausting memory. Counts include the header row and column.
constexpr int kSheetMaxCols = 1024;
constexpr int kSheetMaxRows = 100001;
constexpr int kSheetMaxStoredCells = 1000000;
constexpr int kSheetMaxMerges = 10000;
constexpr int kSheetMaxSectionSize = 100000;
constexpr qsizetype kSheetMaxPropertyTextLength = qsizetype(128) * 1024 * 1024;

// Font style bits of a cell.
enum SheetFontStyle : int {
    SheetBold = 1,
    SheetItalic = 2,
    SheetUnderline = 4,
    SheetStrikeOut = 8,
};

enum class SheetHAlign : quint8 { General, Left, Center, Right };
enum class SheetVAlign : quint8 { Center, Top, Bottom };
enum SheetSide : int { SheetSideLeft = 0, SheetSideTop = 1, SheetSideRight = 2, SheetSideBottom = 3 };

// A cell value: empty, text or number.
struct SheetValue
{
    enum class Kind : quint8 { Empty, Text, Number };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0;

    static SheetValue fromText(const QString& t);
    static SheetValue fromNumber(double n);
    bool isEmpty() const { return kind == Kind::Empty; }
    bool isNumber() const { return kind == Kind::Number; }
    bool isText() const { return kind == Kind::Text; }
    // The value as plain text: a number in the current locale's shortest form.
    QString toString() const;
    bool operator==(const SheetValue& o) const;
};

// Font of a cell; an empty name or size 0 means the grid's own font.
struct SheetFont
{
    QString name;
    int size = 0;
    int style = 0;
    TColor color = clWindowText;
    bool operator==(const SheetFont& o) const = default;
};

struct SheetBorderSide
{
    int width = 0;
    TColor color = clNone;
    bool operator==(const SheetBorderSide& o) const = default;
};

struct SheetCell
{
    SheetValue value;     // for a formula cell: the value last computed
    QString formula;      // without a leading "="; empty for none
    SheetFont font;
    TColor color = clNone; // background; clNone shows the grid colour
    SheetBorderSide border[4];
    SheetHAlign hAlign = SheetHAlign::General;
    SheetVAlign vAlign = SheetVAlign::Center;
    bool wrap = false;
    QString numberFormat;

    bool hasFormula() const { return !formula.isEmpty(); }
    // True when the cell carries nothing that differs from an empty cell.
    bool isDefault() const;
    bool operator==(const SheetCell& o) const;
};

// An inclusive rectangle of cells (columns left..right, rows top..bottom).
struct SheetRect
{
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    static SheetRect cell(int col, int row) { return {col, row, col, row}; }
    bool isValid() const { return left <= right && top <= bottom; }
    bool contains(int col, int row) const { return col >= left && col <= right && row >= top && row <= bottom; }
    bool intersects(const SheetRect& o) const
    {
        return isValid() && o.isValid() && left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    SheetRect united(const SheetRect& o) const;
    bool operator==(const SheetRect& o) const = default;
};

// Options of the text search.
struct SheetFindOptions
{
    bool down = true;
    bool matchCase = false;
    bool wholeWord = false;
};

class SheetModel;

// A structural change that moves cells, passed to the formula engine so it
// can adjust the references of its formulas.
struct SheetStructureEdit
{
    enum class Kind { InsertRow, DeleteRow, InsertCol, DeleteCol, SortRows };
    Kind kind;
    int index;                 // the row or column inserted or deleted
    std::vector<int> newOrder; // SortRows: the old row of each data row, top to bottom
};

// The pluggable formula evaluation. The model calls recalculate() after
// every change; the engine computes the formula cells and stores their
// results with SheetModel::setComputedValue.
class SheetFormulaEngine
{
public:
    virtual ~SheetFormulaEngine() = default;
    virtual void recalculate(SheetModel& sheet) = 0;
    // Called before rows or columns move, with the formulas still unchanged.
    virtual void adjustReferences(SheetModel& sheet, const SheetStructureEdit& edit)
    {
        (void)sheet;
        (void)edit;
    }
    // A formula copied by cols columns and rows rows, its relative
    // references moved with it.
    virtual QString moveFormula(const QString& formula, int cols, int rows) const
    {
        (void)cols;
        (void)rows;
        return formula;
    }
    // A formula after the cells of `from` moved by cols columns and rows
    // rows (a cut and its paste): its references to the moved cells follow
    // them.
    virtual QString followMovedCells(const QString& formula, const SheetRect& from, int cols, int rows) const
    {
        (void)from;
        (void)cols;
        (void)rows;
        return formula;
    }
};

// Formats a number with a cell's number-format code; installed by the number
// format support. Without one, numbers show in their plain form.
using SheetNumberFormatter = std::function<QString(double value, const QString& formatCode)>;

class SheetModel : public QObject
{
    Q_OBJECT
public:
    // The stored content (defined in qvsheet_p.h, for the implementation only).
    struct Content;

    explicit SheetModel(QObject* parent = nullptr);
    ~SheetModel() override;

    // Size (header row and column included).
    int colCount() const;
    int rowCount() const;
    // Resizes the grid; cells, sizes and merged areas beyond the new size are
    // dropped. Sizes are clamped to 0..the limits; false when clamped.
    bool setSize(int cols, int rows);
    bool setColCount(int cols) { return setSize(cols, rowCount()); }
    bool setRowCount(int rows) { return setSize(colCount(), rows); }
    int fixedCols() const;
    int fixedRows() const;
    void setFixed(int cols, int rows);

    int defaultColWidth() const;
    int defaultRowHeight() const;
    void setDefaultColWidth(int w);
    void setDefaultRowHeight(int h);
    int colWidth(int col) const;
    int rowHeight(int row) const;
    void setColWidth(int col, int w);
    void setRowHeight(int row, int h);

    QString exportTag() const;
    void setExportTag(const QString& tag);

    // Cells. Reading outside the grid gives an empty cell.
    bool isValidCell(int col, int row) const { return col >= 0 && row >= 0 && col < colCount() && row < rowCount(); }
    bool isDataCell(int col, int row) const { return col >= 1 && row >= 1 && col < colCount() && row < rowCount(); }
    const SheetCell& cell(int col, int row) const;
    void setCell(int col, int row, const SheetCell& cell);
    // Runs fn on every cell of the rectangle (clipped to the grid) as one change.
    void updateCells(const SheetRect& rect, const std::function<void(SheetCell&)>& fn);
    void updateCell(int col, int row, const std::function<void(SheetCell&)>& fn)
    {
        updateCells(SheetRect::cell(col, row), fn);
    }
    // Runs fn on every stored cell (the cells that differ from an empty one),
    // row by row, as one change; fn returns true when it changed the cell.
    // Cells that become empty are dropped. True when any cell changed.
    bool updateStoredCells(const std::function<bool(int col, int row, SheetCell&)>& fn);
    qsizetype storedCellCount() const;
    // The value becomes the text as it stands; the formula is removed.
    void setCellText(int col, int row, const QString& text);
    void setCellValue(int col, int row, const SheetValue& value);
    void setCellFormula(int col, int row, const QString& formula);
    // Takes what a person typed into a cell: "=" and a formula, a number
    // written exactly as the locale shows it, a number written with
    // thousands separators, kept decimals, a percent sign, a currency
    // symbol, negative in brackets or with an exponent ("1,234.50", "2.50",
    // "15%", "12.50 €", "(300)", "1.5E3"; a cell without a number format
    // gets one that shows it so), or text kept as typed ("007").
    void setCellInput(int col, int row, const QString& input);
    // What the cell shows: its value, a number in its number format.
    QString displayText(int col, int row) const;
    // What the cell editor starts with: "=" and the formula, or the value.
    QString editText(int col, int row) const;
    // Values, formulas removed from every cell of the rectangle; formats stay.
    void clearContents(const SheetRect& rect);

    // Rows and columns. Insertion at index moves that row/column and the
    // following ones by one; deletion removes one. Indexes outside the grid
    // (or the header) are refused.
    bool insertRow(int at);
    bool deleteRow(int row);
    bool insertCol(int at);
    bool deleteCol(int col);
    // Sorts the data rows by one column: numbers before texts, numbers by
    // value, texts ignoring case; empty cells last. Refused (false) while a
    // merged area spans more than one row.
    bool sortRows(int col, bool ascending);
    // False while a merged area spans more than one row (sortRows refuses then).
    bool canSortRows() const;

    // Merged areas (data cells only, never overlapping).
    const std::vector<SheetRect>& mergeAreas() const;
    // The merged area holding the cell, or an invalid rectangle.
    SheetRect mergeAreaAt(int col, int row) const;
    // True for a cell under a merged area other than its top-left cell: it
    // is not shown, though it may hold a value (a paste over the area).
    bool isHiddenUnderMerge(int col, int row) const;
    // Merges the rectangle (grown to cover merged areas it touches); the texts
    // of the cells are joined into the top-left cell: " --- " between the
    // cells of a row, a line break between rows. False when the rectangle is
    // a single cell or leaves the data area.
    bool mergeCells(const SheetRect& rect);
    // Removes the merged area that holds the cell; false when there is none.
    bool splitCells(int col, int row);

    // Text search over the data cells' shown texts in row order, starting
    // after (or, with includeStart, at) the given cell. Returns the found cell
    // in col/row.
    bool findText(const QString& text, const SheetFindOptions& options, int& col, int& row,
                  bool includeStart = false) const;
    bool cellMatches(int col, int row, const QString& text, const SheetFindOptions& options) const;
    // Replaces the text in one cell (not in formula cells); the count replaced.
    int replaceInCell(int col, int row, const QString& text, const QString& replacement,
                      const SheetFindOptions& options);

    // Tab-separated text of a rectangle (shown texts; a cell holding a tab
    // or line break, or beginning with a quote, is quoted), and its reverse
    // into the grid from a
    // cell on, growing the grid when needed. False when the text would leave
    // the limits (tooLarge is set then); nothing changes then.
    QString rectToTabText(const SheetRect& rect) const;
    bool pasteTabText(int col, int row, const QString& text, bool* tooLarge = nullptr);
    // The cells of a rectangle as a copy within the program carries them
    // (values, formulas and formats), and their paste from a cell on,
    // growing the grid when needed: the formulas of a copy move their
    // relative references with them, those of a cut keep them. False when
    // the text is no such copy or would leave the limits (tooLarge is set
    // then); nothing changes then. A cut pasted moves its cells: a formula
    // of the cut reading cells of the cut, and a formula elsewhere in the
    // same grid reading them, follows them to their new place.
    QString rectToCellsText(const SheetRect& rect, bool cut) const;
    bool pasteCellsText(int col, int row, const QString& text, bool* tooLarge = nullptr);

    // The property text of the whole grid: deterministic (the same grid
    // always gives the same text), begins with a format line holding
    // "profgrid" and a "[grid]" line.
    QString propertyText() const;
    // Rebuilds the whole grid from a property text. A text that cannot be
    // read leaves the grid unchanged, returns false and describes the fault.
    bool loadPropertyText(const QString& text, QString* error = nullptr);
    // The same for a grid whose own property text is `current` (as
    // propertyText() gave it, with no change since): only the cells whose
    // lines differ are read, so a text that differs from it in a few cells
    // loads in a fraction of the time. `exact` tells whether propertyText()
    // now gives `text` exactly.
    bool loadPropertyTextFrom(const QString& text, const QString& current, bool* exact = nullptr);
    // True when the text starts like a property text of this model.
    static bool looksLikePropertyText(const QString& text);

    // Empties the grid to 0 x 0 with default sizes.
    void clear();

    // A number that grows with every change of the grid.
    quint64 revision() const { return revision_; }

    // Batches changes: signals are sent once at the outermost end.
    void beginUpdate();
    void endUpdate();

    // Formulas.
    void setFormulaEngine(SheetFormulaEngine* engine);
    SheetFormulaEngine* formulaEngine() const;
    // The engine every new model starts with (not owned).
    static void setDefaultFormulaEngine(SheetFormulaEngine* engine);
    void recalculate();
    // For the engine: stores a computed value without starting another run.
    void setComputedValue(int col, int row, const SheetValue& value);

    static void setNumberFormatter(SheetNumberFormatter formatter);
    static QString formatNumber(double value);

    // Spreadsheet names: column letters (1 = "A", 27 = "AA") and "A1" cells.
    static QString columnName(int col);
    static QString cellName(int col, int row);
    // Reads a name like "B12"; false when it is none.
    static bool parseCellName(const QString& name, int& col, int& row);

signals:
    // Cells of the rectangle changed their content or format.
    void cellsChanged(const SheetRect& rect);
    // Column widths or row heights changed (no cells moved).
    void sizesChanged();
    // Rows, columns, merged areas or the whole grid are about to change /
    // have changed; a view resets itself in between.
    void structureAboutToChange();
    void structureChanged();

private:

    void noteCellsChanged(const SheetRect& rect);
    void noteSizesChanged();
    void noteStructureAboutToChange();
    void flushSignals();
    void afterContentChange();
    void adjustFormulas(const SheetStructureEdit& edit);
    SheetCell* findCell(int col, int row);
    SheetCell& cellRef(int col, int row);
    void dropIfDefault(int col, int row);

    std::unique_ptr<Content> content_;
    // Tells a cut from this grid apart from one of another grid.
    quint64 identity_ = 0;
    SheetFormulaEngine* engine_ = nullptr;
    int updateDepth_ = 0;
    bool recalculating_ = false;
    bool pendingRecalc_ = false;
    quint64 revision_ = 0;
    bool pendingStructure_ = false;
    bool pendingSizes_ = false;
    SheetRect pendingCells_;
};

Q_DECLARE_METATYPE(SheetRect)

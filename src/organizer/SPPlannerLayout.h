#pragma once
// The arithmetic of the calendar controls, free of widgets: band and column
// layout, row heights, cell hit testing, the cell selection and its keyboard
// movement, the resize and drop rules, the entry filter, hint texts and the
// print layout. TSPBasePlanner (SPPlanners.h) keeps one TSPGridGeometry and
// calls these routines; tests call them directly.
//
// Rectangles follow the convention of the stored geometry: Right and Bottom
// are the first pixel outside (a rectangle from 0 to 10 is 10 pixels wide).
#include "SPSource.h"

#include <QFlags>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

// ---- Enumerations of the calendar controls ----------------------------------

enum TSPWeekStart { wsSunday, wsMonday };
enum TSPGroupBy { grNone, grDate, grResource };
enum TSPFilterFlag { flNormal = 0x1, flAllDay = 0x2, flPrivate = 0x4 };
Q_DECLARE_FLAGS(TSPFilter, TSPFilterFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSPFilter)
enum TSPClockFormat { cfLocaleDefault, cf24Hours, cf12Hours };
enum TSPThemeStyle {
    tsRebar,
    tsTabSheet,
    tsTreeView,
    tsTrackThumb,
    tsTrackThumbHot,
    tsActiveCaption,
    tsInactiveCaption,
    tsFlashCaption
};
enum TSPBorderStyle { bsNone, bsSingle };

// The parts of an entry's box a point can be on.
enum TSPHitPart { hpNone = 0, hpLeftEdge = 1, hpTopEdge = 2, hpRightEdge = 3, hpBottomEdge = 4, hpGrip = 5, hpBody = 6 };

// One millisecond as a day fraction.
constexpr TDateTime SPOneMillisecond = 1.0 / 86400000.0;

// ---- Rectangles and cells ---------------------------------------------------

struct TSPRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr TSPRect() = default;
    constexpr TSPRect(int left, int top, int right, int bottom) : Left(left), Top(top), Right(right), Bottom(bottom) {}

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Left and Top inside, Right and Bottom outside.
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    // Grows by dx on the left and right and dy at the top and bottom
    // (negative values shrink).
    TSPRect Inflated(int dx, int dy) const { return {Left - dx, Top - dy, Right + dx, Bottom + dy}; }
    // The common part; an empty rectangle (all 0) when there is none.
    TSPRect Intersected(const TSPRect& other) const;
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TSPRect FromQRect(const QRect& rect)
    {
        return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    }
    bool operator==(const TSPRect& other) const = default;
};

struct TSPCell
{
    int Col = 0;
    int Row = 0;
    bool operator==(const TSPCell& other) const = default;
};

// A rectangle of cells: the first and the last cell of a selection.
struct TSPCellRect
{
    int FirstCol = 0;
    int FirstRow = 0;
    int LastCol = 0;
    int LastRow = 0;
    TSPCell First() const { return {FirstCol, FirstRow}; }
    TSPCell Last() const { return {LastCol, LastRow}; }
    static TSPCellRect FromCells(const TSPCell& first, const TSPCell& last)
    {
        return {first.Col, first.Row, last.Col, last.Row};
    }
    bool operator==(const TSPCellRect& other) const = default;
};

// ---- Band, column and row layout --------------------------------------------

// Shares total over count parts: part i is remaining / (count - i) rounded
// to the nearest integer, halves to even, remaining starting at total and
// reduced by each part. A negative total is shared as 0.
QList<int> SPShareEvenly(int total, int count);

struct TSPBands
{
    TSPRect Header;
    TSPRect AllDay;
    TSPRect Corner;
    TSPRect Ruler;
    TSPRect Cells;
    TSPRect Footer;
};

struct TSPBandMetrics
{
    int TextHeight = 0;
    int AverageCharWidth = 0;
    int HeaderLines = 0;
    int AllDayLines = 0;
    int FooterLines = 0;
    int RulerChars = 0;
};

// The six bands of a client rectangle: header on top (beside the ruler
// strip), the all-day band below it, the corner beside both, the footer
// along the bottom, the cells in between with the ruler beside them. The
// ruler strip is on the left, on the right when mirrored.
TSPBands SPLayoutBands(const TSPRect& client, const TSPBandMetrics& metrics, bool mirrored);

struct TSPColumnSpan
{
    int Left = 0;
    int Right = 0;
    bool operator==(const TSPColumnSpan& other) const = default;
};

// Columns sharing the cells band's width, left to right (right to left when
// mirrored).
QList<TSPColumnSpan> SPLayoutColumns(const TSPRect& cells, int count, bool mirrored);

// Row heights: shared evenly over cellsHeight with fitRows, else every row
// defaultRowHeight, or textHeight + 6 when that is below 1.
QList<int> SPRowHeights(int rowCount, bool fitRows, int cellsHeight, int defaultRowHeight, int textHeight);

// The whole grid of a control: bands, columns, rows and the scroll position.
class TSPGridGeometry
{
public:
    TSPBands Bands;
    QList<TSPColumnSpan> Columns;
    QList<int> RowHeights;
    QList<int> RowTops;
    int TopRow = 0;
    bool FitRows = false;
    int AllDayLines = 0;

    int RowCount() const { return static_cast<int>(RowHeights.size()); }
    int ColumnCount() const { return static_cast<int>(Columns.size()); }
    // Sets the row heights and their tops (row 0 at 0).
    void SetRows(const QList<int>& heights);
    // Rows that fit in the cells band: all with FitRows, else the band's
    // height div the height of row 0 (all rows without a usable height).
    int VisibleRows() const;
    // The first visible row a request for row can have: always 0 with
    // FitRows, else within 0 .. RowCount - VisibleRows.
    int ClampTopRow(int row) const;
    // The cell under a point. Outside the cells and all-day bands: Col -1,
    // Row -2, rect left as it is. Col is the first column with Left <= x <=
    // Right, else -1. In the all-day band Row is -1; in the cells band the
    // visible rows are walked from TopRow; below the last row Row is
    // RowCount.
    void CellAt(int x, int y, int& col, int& row, TSPRect& rect) const;
    // The on-screen rectangle of a cell (row -1: the all-day band); empty
    // for a column outside the grid.
    TSPRect CellRect(int col, int row) const;
};

// ---- Cell selection and cursor movement -------------------------------------

// Orders the two cells of a selection so that the first comes first in
// reading order (down the rows of a column with byColumns, along the
// columns of a row otherwise).
TSPCellRect SPNormalizeSelection(const TSPCellRect& selection, bool byColumns);

// Whether a cell lies between the first and last cell of a normalised
// selection in reading order.
bool SPIsCellInSelection(const TSPCellRect& selection, int col, int row, bool byColumns, int rowCount, int colCount);

enum TSPCursorKey { ckLeft, ckRight, ckUp, ckDown, ckPageUp, ckPageDown, ckHome, ckEnd };

struct TSPCursorGrid
{
    int ColCount = 0;
    int RowCount = 0;
    int AllDayLines = 0;
    bool SelectByColumns = true;
    bool Mirrored = false;
    // Rows moved by Page Up and Page Down (plus one).
    int PageRows = 1;
    std::function<bool(int col, int row)> IsValidCell;
};

// The cell a cursor key leads to from current. Left, Right, Home, End (and
// Up and Down with SelectByColumns) step on in reading order past invalid
// cells until a valid one or the edge of the grid; the result may be an
// invalid cell, which the caller ignores.
TSPCell SPMoveCursor(TSPCursorKey key, const TSPCell& current, const TSPCursorGrid& grid);

// ---- Mouse rules ------------------------------------------------------------

// One step of resizing an entry with the mouse. Mode 1 moves the start,
// mode 2 the end, by the difference between the cell under the mouse and
// the anchor cell. True with the new times when the step is allowed; a
// step never makes the end fall before the start (nor the start reach the
// end).
bool SPResizeStep(int resizeMode, TDateTime itemStart, TDateTime itemEnd, TDateTime cellStart, TDateTime cellEnd,
                  TDateTime anchorStart, TDateTime anchorEnd, TDateTime& newStart, TDateTime& newEnd);

// The resize mode a hit part starts (0 none, 1 start, 2 end).
int SPResizeModeForPart(int hitPart, bool mirrored);

// Whether a drop copies the entries (true) or moves them.
bool SPDropCopies(bool sameSource, bool copyOnDrop, bool grouped, const QString& firstResource,
                  const QString& targetResource);

// ---- Entry filter, hints, clock ---------------------------------------------

// Visible when its kind (timed or all-day) is in the filter, it is not
// private or flPrivate is in the filter, and, when resources are listed,
// its resource is one of them (case-sensitive).
bool SPItemPassesFilter(const TSPPlanItem* item, TSPFilter filter, const QStringList& resourceNames);

// The hint of an entry: its period (dates for an all-day entry, times when
// start and end fall on one day, else both) and, on the next line, its
// subject.
QString SPItemHintText(const TSPPlanItem& item);
// A hint as it is shown: a text of more than SPHintMaxChars characters
// (an entry with a long note) is cut there, between two characters as
// seen, and "......." on a line of its own marks the cut; a tooltip lays
// its text out whole, which took seconds for a note of a million
// characters, and no screen shows more than the start of it.
constexpr int SPHintMaxChars = 10000;
QString SPShownHintText(const QString& text);

// The format the views use for times: cfLocaleDefault follows the locale.
TSPClockFormat SPEffectiveClockFormat(TSPClockFormat format, bool localeUses24Hours);
// True when the user's locale writes times on the 24-hour clock.
bool SPLocaleUses24Hours();

// ---- Print layout -----------------------------------------------------------

struct TSPPrintInput
{
    TSPRect PageRect;
    // Text height and width of "0" in the print font on the printer.
    int TextHeight = 0;
    int ZeroWidth = 0;
    int DpiX = 96;
    int HeaderLines = 0;
    int AllDayLines = 0;
    int FooterLines = 0;
    int RulerChars = 0;
    int RowCount = 1;
    int ColumnCount = 0;
    int LinesPerRow = 1;
    // The control's FitRows: the rows share the page height.
    bool ControlFitRows = false;
    // The FitRows argument: shrink the rows when the page is too short.
    bool FitRows = false;
    bool Mirrored = false;
};

struct TSPPrintLayout
{
    int PenWidth = 0;
    int TextHeight = 0;
    // Spacing P = TextHeight div 10.
    int Spacing = 0;
    int RowHeight = 1;
    int ColumnWidth = 0;
    TSPRect Header;
    TSPRect AllDay;
    TSPRect Cells;
    TSPRect Ruler;
    TSPRect Corner;
    TSPRect Footer;
};

TSPPrintLayout SPCalcPrintLayout(const TSPPrintInput& input);

// Pages of a print: 1 with the control's FitRows; otherwise the rows
// divided by the whole rows that fit on a page (at least one per page).
int SPPrintPageCount(int rowCount, bool controlFitRows, const TSPPrintLayout& layout);

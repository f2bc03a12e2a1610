// TSPYearPlanner: painting of the corner, the month names, the day cells
// with their bars and day numbers, and their printed forms.
#include "SPYear.h"

#include "SPViewSupport.h"
#include "qvcolor.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

namespace {

const QColor gray(0x80, 0x80, 0x80);

// The null test covers a planner that has no source yet. PaintBar and PrintCells both fetch their
// icons through here, so neither has to test for it.
const TSPImageList* imagesOf(const TSPBasePlanner* planner)
{
    return SPImageListOf(planner->Source() ? planner->Source()->Images() : nullptr);
}

} // namespace

// ---- Corner and month names -------------------------------------------------

void TSPYearPlanner::DrawCorner(QPainter& canvas, const TSPRect& rect)
{
    // The scope object stays alive to the end of the function, so the base class's drawing and the
    // caption both run under the widget's own layout direction.
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::DrawCorner(canvas, rect);
    if (rect.IsEmpty())
        return;
    canvas.setPen(SPQColor(clWindowText));
    SPDrawClippedText(canvas, rect, Qt::AlignCenter | Qt::TextSingleLine, CornerCaption());
}

// The base class paints the background first and the month names go over it, one per row. The tops
// come from GetRowTops relative to rect.Top, the same sum DrawCells uses, so a name stays level
// with its row of days.
void TSPYearPlanner::DrawRuler(QPainter& canvas, const TSPRect& rect)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::DrawRuler(canvas, rect);
    if (rect.IsEmpty())
        return;
    canvas.setPen(SPQColor(clWindowText));
    // The second bound matters when the control has fewer than twelve rows: GetRowTops and
    // GetRowHeights are then not asked for a row that does not exist.
    for (int row = 0; row < 12 && row < RowCount(); ++row) {
        const int top = rect.Top + GetRowTops(row);
        const int bottom = top + GetRowHeights(row);
        SPDrawClippedText(canvas, TSPRect(rect.Left, top, rect.Right, bottom),
                          Qt::AlignCenter | Qt::TextSingleLine, RowCaption(row));
        // An edge separates each month from the next, so the twelfth row gets none. The rectangle
        // reaches one pixel below the row, which puts the edge on the boundary and not inside the
        // name's area.
        if (row < 11)
            SPDrawEdge(canvas, TSPRect(rect.Left + 1, top, rect.Right - 1, bottom + 1), edEtched, esBottom);
    }
}

// ---- Cells and bars ---------------------------------------------------------

void TSPYearPlanner::PaintBar(QPainter& canvas, const TSPDisplayItem* displayItem, const TSPRect& bar,
                              bool extendsBefore, bool extendsAfter, bool selected, bool hot)
{
    TSPPlanItem* item = displayItem->Item;
    const bool mirrored = IsRightToLeft();
    // The gradient covers the whole bar, so it has to come first; glow, frame, icons and subject
    // are laid over it.
    GradientFill(canvas, bar, item->Color(), clWhite, false);
    // The glow has two places. On a selected bar it goes under the frame, and only while
    // ResizeMode() is 0; on a bar that is not selected it is drawn after the frame and one pixel
    // inside it.
    const bool glowFirst = hot && selected && ResizeMode() == 0;
    if (glowFirst)
        DrawGlow(canvas, bar.Inflated(0, -2));
    const int width = selected ? 2 : 1;
    const QColor color = selected ? SPQColor(clHighlight) : gray;
    canvas.fillRect(QRect(bar.Left, bar.Top, bar.Width(), width), color);
    // Bottom and Right lie just outside the bar, hence the subtraction: a selected bar from 10 to
    // 30 has its lower line on pixel rows 28 and 29.
    canvas.fillRect(QRect(bar.Left, bar.Bottom - width, bar.Width(), width), color);
    // A side stays open where the entry goes on beyond this bar. Before and after are meant in
    // time, so a right-to-left view swaps them: there an entry that continues into later days is
    // open on the left.
    const bool closedLeft = !(mirrored ? extendsAfter : extendsBefore);
    const bool closedRight = !(mirrored ? extendsBefore : extendsAfter);
    if (closedLeft)
        canvas.fillRect(QRect(bar.Left, bar.Top, width, bar.Height()), color);
    if (closedRight)
        canvas.fillRect(QRect(bar.Right - width, bar.Top, width, bar.Height()), color);
    if (hot && !selected)
        DrawGlow(canvas, bar.Inflated(-1, -1));

    TSPRect textArea(bar.Left + 2, bar.Top + 1, bar.Right - 2, bar.Bottom - 1);
    DrawItemIcons(canvas, textArea, imagesOf(this), &item->Icons(), mirrored);
    textArea = textArea.Inflated(0, -1);
    // The bar runs from the entry's colour down to white; the text is set
    // against the middle of it.
    canvas.setPen(SPTextColorOn(SPQColor(BlendColors(item->Color(), clWhite))));
    // The bar has room for a single line, so only the first line of the subject is used, fitted to
    // the width of the text area.
    SPDrawClippedText(canvas, textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      SPTextForWidth(SPFirstLine(item->Subject()), textArea.Width()));
}

// Each visible row is painted in three passes: cell backgrounds with their grid lines, then the
// bars, then the day numbers. The order keeps the numbers readable on top of whatever lies in the
// cell. What the first pass learns about a cell is kept in two vectors for the third.
void TSPYearPlanner::DrawCells(QPainter& canvas, const TSPRect& rect)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    // The loops below index Columns() up to ColumnCount without further checks, so a control whose
    // columns are not all there yet paints nothing.
    if (rect.IsEmpty() || Columns().Count() < ColumnCount)
        return;
    const bool mirrored = IsRightToLeft();
    // Selected entries take precedence: as soon as one is selected, no cell is shown as selected.
    const bool noEntrySelected = SelectedCount() == 0;
    const QFont normal = canvas.font();
    const QFont small = SmallFont();
    const QImage more = GetMoreBitmap(this);
    const TDateTime today = qvdt::Today();
    const QColor fontColor = palette().color(QPalette::WindowText);

    const QRect exposed = SPExposedRect(canvas);
    for (int row = 0; row < 12 && row < RowCount(); ++row) {
        const int rowTop = rect.Top + GetRowTops(row);
        const int rowBottom = rowTop + GetRowHeights(row);
        // rowBottom is exclusive but QRect::bottom() is inclusive, hence the different
        // comparisons. With 100 to 199 exposed, a row ending at 100 is skipped and one starting at
        // 199 is painted.
        if (rowBottom <= exposed.top() || rowTop > exposed.bottom())
            continue;
        // Remembers the cells an owner's handler has painted, so that the last pass puts no number
        // over them.
        std::vector<bool> drawnCells(ColumnCount, false);
        std::vector<QColor> numberColors(ColumnCount, fontColor);
        for (int col = 0; col < ColumnCount; ++col) {
            const TSPPlannerColumn* column = Columns()[col];
            const TSPRect cell(column->Left(), rowTop, column->Right(), rowBottom);
            const bool weekend = IsWeekendColumn(col);
            // The painter's state is saved round the handler, so a pen, font or clip it changes
            // does not reach the grid lines or the next cell.
            canvas.save();
            if (IsValidCell(col, row)) {
                const bool inSelection = noEntrySelected && IsCellSelected(col, row);
                // The handler is told of a selection only while the control has the focus; the
                // default painting below highlights it either way.
                const bool drawn = DoDrawCell(canvas, col, row, cell, inSelection && hasFocus());
                drawnCells[size_t(col)] = drawn;
                if (!drawn) {
                    if (inSelection)
                        canvas.fillRect(cell.ToQRect(), SPQColor(clHighlight));
                    else
                        DrawLightCell(canvas, cell, BackgroundColor(), !weekend);
                }
                // The number is drawn much later, so its colour is settled here, where the
                // background it must stand out from is known.
                if (inSelection)
                    numberColors[size_t(col)] = SPQColor(clHighlightText);
                else
                    numberColors[size_t(col)] =
                        qvcolor::LegibleOn(fontColor, LightCellColor(BackgroundColor(), !weekend));
            } else {
                // Columns before the first or after the last day of the month. Their weekends are
                // still shaded, so the weekend stripes run through all the rows.
                if (!DoDrawCell(canvas, col, row, cell, false)) {
                    if (weekend)
                        DrawLightCell(canvas, cell, cl3DDkShadow, false);
                    else
                        canvas.fillRect(cell.ToQRect(), SPQColor(Color()));
                }
            }
            canvas.restore();
            // The grid lines are drawn after the cell and whether or not a handler painted it. The
            // last row has no line below and the last column none beside it.
            if (row < 11)
                DrawGreyCell(canvas, TSPRect(cell.Left, cell.Bottom - 1, cell.Right, cell.Bottom), clGray,
                             true);
            if (col < ColumnCount - 1) {
                // The line belongs on the side of the next column, which is the left one when the
                // columns run from right to left.
                const int x = mirrored ? cell.Left : cell.Right - 1;
                DrawGreyCell(canvas, TSPRect(x, cell.Top, x + 1, cell.Bottom), clGray, true);
            }
        }

        // The bars; those that do not fit are marked, the view grows at its
        // next layout when AutoGrow is on.
        const TSPDisplayItems& list = *FRows[size_t(row)].Items;
        // Holds the x positions already marked in this row. Several hidden bars starting on the
        // same day share one mark instead of painting it repeatedly.
        std::set<int> marks;
        canvas.setFont(normal);
        for (int i = 0; i < list.Count(); ++i) {
            const TSPDisplayItem* displayItem = list.Items(i);
            TSPRect bar;
            bool extendsBefore = false;
            bool extendsAfter = false;
            GetDisplayItemRect(displayItem, 0, row, bar, extendsBefore, extendsAfter);
            if (bar.IsEmpty())
                continue;
            // A bar ending exactly at rowBottom still fits; one pixel more and it is replaced by
            // the mark. This test comes before the handler is asked, so a handler does not see
            // bars that do not fit.
            if (bar.Bottom > rowBottom) {
                const int x = mirrored ? bar.Right - 15 : bar.Left;
                if (marks.insert(x).second)
                    canvas.drawImage(x, rowBottom - 9, more);
                continue;
            }
            // A bar outside the part being painted would be clipped away
            // whole: a grown view has thousands of bars in a row, nearly all
            // out of sight. An OnDrawItem handler is still offered each.
            if (!OnDrawItem && !bar.ToQRect().intersects(exposed))
                continue;
            TSPPlanItem* item = displayItem->Item;
            const bool selected = IsSelected(item);
            const bool hot = HotItem() == item;
            canvas.save();
            // A true result means the handler has painted the bar itself, and the default painting
            // is left out.
            const bool drawn =
                DoDrawItem(item, canvas, bar, extendsBefore, extendsAfter, selected, hot, rect);
            canvas.restore();
            if (drawn)
                continue;
            PaintBar(canvas, displayItem, bar, extendsBefore, extendsAfter, selected, hot);
        }

        // The day numbers over the cells, in a size that fits the narrowest
        // day cell.
        int cellWidth = std::numeric_limits<int>::max();
        // One size is used for the whole row, taken from its narrowest column, so that the numbers
        // do not differ in size from day to day.
        for (int col = 0; col < ColumnCount; ++col)
            cellWidth = std::min(cellWidth, Columns()[col]->Right() - Columns()[col]->Left());
        canvas.setFont(DayNumberFont(small, cellWidth));
        for (int col = 0; col < ColumnCount; ++col) {
            if (!IsValidCell(col, row) || drawnCells[size_t(col)])
                continue;
            const TSPPlannerColumn* column = Columns()[col];
            const TSPRect strip(column->Left() + 1, rowTop, column->Right() - 1, rowTop + FSmallFontHeight);
            // AlignAbsolute keeps Qt from turning AlignLeft into the right side under a
            // right-to-left layout, so the number stays in the left corner in both directions.
            const int flags = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextSingleLine;
            // The columns are weekdays, so the 1st sits at FirstColumn. With FirstColumn 2, column
            // 2 gives 1 and column 10 gives 9.
            const QString number = QString::number(col - FRows[size_t(row)].FirstColumn + 1);
            if (CellDate(col, row) == today) {
                SPDrawTodayText(canvas, strip.ToQRect(), flags, number);
            } else {
                canvas.setPen(numberColors[size_t(col)]);
                SPDrawClippedText(canvas, strip, flags, number);
            }
        }
        canvas.setFont(normal);
    }
}

// ---- Printing ---------------------------------------------------------------

QFont TSPYearPlanner::PrintSmallFont() const
{
    QFont small = PrintFont();
    // Seventy per cent of the print font, cut to a whole number and never below 1: 8 points give
    // 5, 1 point stays 1.
    small.setPointSize(std::max(1, static_cast<int>(PrintFont().pointSize() * 0.7)));
    return small;
}

// The small text height depends on the print font and the output device, so it is measured again
// with every layout. PrepareFitPrint reads it right after calling this.
void TSPYearPlanner::CalcPrintLayout(QPainter& canvas, const TSPRect& pageRect, bool fitRows)
{
    TSPBasePlanner::CalcPrintLayout(canvas, pageRect, fitRows);
    FPrintSmallTextHeight = QFontMetrics(PrintSmallFont(), canvas.device()).height();
}

void TSPYearPlanner::PrepareFitPrint(QPainter& canvas, const TSPRect& pageRect)
{
    // A first size from the number of bar lines, then smaller until the
    // deepest bar fits its printed month row.
    int lanes = 1;
    // Lane counts from 0, so 0 means a single line of bars. The maximum is taken over all months
    // because every month is printed with the same row height.
    int deepest = 0;
    for (const MonthRow& row : FRows) {
        lanes = std::max(lanes, row.Items->MaxLaneCount());
        for (int k = 0; k < row.Items->Count(); ++k)
            deepest = std::max(deepest, row.Items->Items(k)->Lane);
    }
    // The largest text height to start from. With 3 lanes on a page 5000 high, (3.7 * 12 + 1) *
    // 1.4 is 63.56, and 5000 / 63.56 is cut to 78.
    const int limit = static_cast<int>(pageRect.Height() / (((lanes + 0.7) * 12 + 1) * 1.4));
    canvas.setFont(PrintFont());
    // Ends when the text is low enough, when the smallest allowed size is reached, or when the
    // font cannot be lowered any further.
    while (QFontMetrics(PrintFont(), canvas.device()).height() > limit &&
           PrintFont().pointSize() > SPMinFitPrintPointSize) {
        if (!LowerPrintFontSize())
            break;
        canvas.setFont(PrintFont());
    }
    for (;;) {
        // Text height, spacing and row height can all change with the font, so each round lays the
        // page out anew before measuring.
        CalcPrintLayout(canvas, pageRect, true);
        const TSPPrintLayout& print = PrintLayout();
        const int th = print.TextHeight;
        const int p = print.Spacing;
        // The lower end of the deepest bar, counted from the top of its row: number strip, the
        // lanes above it, then the bar itself. With a small text of 20, p 3, th 30 and deepest 2
        // this is 20 + 6 + 84 + 30 + 6 = 146.
        const int bottom = FPrintSmallTextHeight + 2 * p + deepest * (th + 4 * p) + th + 2 * p;
        // The font is lowered in the last condition only, so a size that fits is left alone, and a
        // lowered one goes back to the top for a new layout.
        if (bottom <= print.RowHeight || PrintFont().pointSize() <= SPMinFitPrintPointSize ||
            !LowerPrintFontSize())
            break;
    }
}

void TSPYearPlanner::PrintRuler(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                                TColor lineColor, int page)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::PrintRuler(canvas, backColor, headerBackColor, textColor, lineColor, page);
    const TSPPrintLayout& print = PrintLayout();
    if (print.Ruler.IsEmpty())
        return;
    // The pen the base class leaves behind is used for the lines between the months; the text
    // needs its own, so the two are exchanged in each round.
    const QPen pen = canvas.pen();
    for (int row = 0; row < 12; ++row) {
        // The rows are counted from Cells, not from Ruler, so the names line up with the rows
        // PrintCells draws.
        const int top = print.Cells.Top + row * print.RowHeight;
        const TSPRect rowRect(print.Ruler.Left, top, print.Ruler.Right, top + print.RowHeight);
        canvas.setPen(SPQColor(textColor));
        SPDrawClippedText(canvas, rowRect.Inflated(-print.Spacing, 0), Qt::AlignCenter | Qt::TextSingleLine,
                          RowCaption(row));
        canvas.setPen(pen);
        if (row < 11)
            canvas.drawLine(rowRect.Left, rowRect.Bottom, rowRect.Right - 1, rowRect.Bottom);
    }
}

// Here the numbers are printed together with their cells and the bars come afterwards, unlike on
// the screen, where the numbers are the last pass.
void TSPYearPlanner::PrintCells(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                                TColor lineColor, int page)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::PrintCells(canvas, backColor, headerBackColor, textColor, lineColor, page);
    const TSPPrintLayout& print = PrintLayout();
    const TSPRect& grid = print.Cells;
    if (grid.IsEmpty() || Columns().Count() < ColumnCount)
        return;
    const int width = print.ColumnWidth;
    const int rowHeight = print.RowHeight;
    const int p = print.Spacing;
    const int penWidth = std::max(1, print.PenWidth);
    const int halfPen = std::max(1, penWidth / 2);
    const bool mirrored = IsRightToLeft();
    const QColor line = SPQColor(lineColor);
    const QColor text = SPQColor(PrintFontColor());
    const QColor barLine(0x40, 0x40, 0x40);
    const QFont font = canvas.font();
    const QFont small = PrintSmallFont();

    for (int row = 0; row < 12; ++row) {
        const int rowTop = grid.Top + row * rowHeight;
        const int rowBottom = rowTop + rowHeight;
        for (int col = 0; col < ColumnCount; ++col) {
            // Column 0 is the rightmost one in a right-to-left print: with grid.Right 1000 and a
            // width of 20 it starts at 980, and column 1 at 960.
            const int left = mirrored ? grid.Right - (col + 1) * width : grid.Left + col * width;
            const TSPRect cell(left, rowTop, left + width, rowBottom);
            const bool weekend = IsWeekendColumn(col);
            canvas.save();
            // The handler is offered every cell, also those outside the month; nothing is shown as
            // selected on paper.
            const bool drawn = DoDrawCell(canvas, col, row, cell, false);
            canvas.restore();
            if (!drawn) {
                if (IsValidCell(col, row)) {
                    DrawLightCell(canvas, cell, BackgroundColor(), !weekend);
                    canvas.setFont(small);
                    canvas.setPen(text);
                    SPDrawClippedText(canvas, cell.Inflated(-p, -p),
                                      Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextSingleLine,
                                      QString::number(col - FRows[size_t(row)].FirstColumn + 1));
                    // The bars further down are set in this font, so the small one must not remain
                    // in the painter.
                    canvas.setFont(font);
                } else if (weekend) {
                    DrawLightCell(canvas, cell, clGray, true);
                }
            }
            // The frame goes round every cell, including those a handler has painted, so the
            // printed grid has no gaps.
            SPFrameRect(canvas, cell, line, penWidth);
        }

        const TSPDisplayItems& list = *FRows[size_t(row)].Items;
        for (int i = 0; i < list.Count(); ++i) {
            const TSPDisplayItem* displayItem = list.Items(i);
            TSPRect bar;
            bool extendsBefore = false;
            bool extendsAfter = false;
            GetDisplayItemPrintRect(displayItem, 0, row, bar, extendsBefore, extendsAfter);
            // A bar that does not fit its row is left out without a mark. PrepareFitPrint lowers
            // the font to avoid this as far as the smallest size allows.
            if (bar.IsEmpty() || bar.Bottom > rowBottom)
                continue;
            TSPPlanItem* item = displayItem->Item;
            canvas.save();
            const bool drawn = DoDrawItem(item, canvas, bar, extendsBefore, extendsAfter, false, false, grid);
            canvas.restore();
            if (drawn)
                continue;
            canvas.save();
            // The clip cuts a bar at the edge of the grid. It is set between save and restore, so
            // it ends with this bar and does not affect the handler's painting of the next.
            canvas.setClipRect(grid.ToQRect());
            canvas.fillRect(bar.ToQRect(), Qt::white);
            canvas.fillRect(QRect(bar.Left, bar.Top, bar.Width(), halfPen), barLine);
            canvas.fillRect(QRect(bar.Left, bar.Bottom - halfPen, bar.Width(), halfPen), barLine);
            if (!(mirrored ? extendsAfter : extendsBefore))
                canvas.fillRect(QRect(bar.Left, bar.Top, halfPen, bar.Height()), barLine);
            if (!(mirrored ? extendsBefore : extendsAfter))
                canvas.fillRect(QRect(bar.Right - halfPen, bar.Top, halfPen, bar.Height()), barLine);
            TSPRect textArea = bar.Inflated(-p, -p);
            DrawPrintIcons(canvas, textArea, imagesOf(this), &item->Icons(), clWhite);
            canvas.setPen(text);
            SPDrawClippedText(canvas, textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              SPTextForWidth(SPFirstLine(item->Subject()), textArea.Width()));
            canvas.restore();
        }
    }
}

// TSPMonthPlanner: painting of the weekday header, the resource ruler, the
// day cells with their captions and entries, and their printed forms.
#include "SPMonth.h"

#include "SPViewSupport.h"
#include "qvcolor.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <set>

namespace {

const QColor gray(0x80, 0x80, 0x80);

// Null when the view has no source. DrawHeader and DrawRuler test the result before they use it,
// so keep that test in any new caller that reads the list directly.
const TSPImageList* imagesOf(const TSPBasePlanner* planner)
{
    return SPImageListOf(planner->Source() ? planner->Source()->Images() : nullptr);
}

// The weekday of column c, Sunday = 1.
int weekdayOfColumn(int col, TSPWeekStart weekStart)
{
    // The remainder makes the weekdays repeat for each seven-day resource block, so column 9 is
    // treated as column 2. With a Sunday start, column 0 gives 1. With any other start the week
    // begins on Monday: column 0 gives 2, column 5 gives 7 (Saturday) and column 6 gives 7 % 7 + 1
    // = 1 (Sunday).
    const int c = col % 7;
    return weekStart == wsSunday ? c + 1 : (c + 1) % 7 + 1;
}

// The text of an entry: its subject's first line, after the start time
// when there is room for it.
QString entryText(const TSPDisplayItem* displayItem, bool withTime)
{
    const QString subject = SPFirstLine(displayItem->Item->Subject());
    if (!withTime)
        return subject;
    // The time is the display item's own shown start, not read from the plan item, so it follows
    // what the week list holds for this entry.
    return SPTimeText(displayItem->ShownStart()) + QLatin1Char(' ') + subject;
}

} // namespace

// ---- Header and ruler -------------------------------------------------------

void TSPMonthPlanner::DrawHeader(QPainter& canvas, const TSPRect& rect)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::DrawHeader(canvas, rect);
    const int columns = Columns().Count();
    if (rect.IsEmpty() || columns == 0)
        return;
    const int lineHeight = TextHeight() + 6;
    // Full weekday names need at least 11 average characters per column, as the division drops the
    // fraction. At 700 pixels and 7 pixels a character, 7 columns give 700 / 49 = 14 and long
    // names, while 21 columns give 700 / 147 = 4 and short ones. The lower bound of 1 keeps a
    // character width of zero from dividing by zero.
    const bool shortNames = rect.Width() / std::max(1, columns * AverageCharWidth()) <= 10;
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(SPQColor(clWindowText));
    for (int col = 0; col < columns; ++col) {
        const TSPPlannerColumn* column = Columns()[col];
        const TSPRect textRect(column->Left(), rect.Bottom - lineHeight + 2, column->Right(),
                               rect.Bottom - 2);
        SPDrawClippedText(canvas, textRect, Qt::AlignCenter | Qt::TextSingleLine,
                          SPWeekdayName(weekdayOfColumn(col, WeekStart()),
                                        shortNames ? QLocale::ShortFormat : QLocale::LongFormat));
    }
    // From here on only the resource strips are drawn, on the top line of the header; the weekday
    // names above were placed from the bottom edge so that the two do not share a line.
    if (GroupBy() != grResource || Resources().Count() == 0)
        return;
    const bool mirrored = IsRightToLeft();
    const TSPImageList* images = imagesOf(this);
    // A block is drawn only when all seven of its columns exist. Block 2 ends at column 20, so it
    // needs at least 21 columns; without this test a column count that lags behind the resource
    // count would be read past its end.
    for (int block = 0; block < BlockCount() && block * 7 + 6 < columns; ++block) {
        const TSPPlannerColumn* first = Columns()[block * 7];
        const TSPPlannerColumn* last = Columns()[block * 7 + 6];
        // When mirrored, the block's last column is its leftmost, so the strip runs from the last
        // column to the first. The extra pixel lies on the side facing the next block, which is
        // also the side where the separating edge is drawn.
        const TSPRect strip =
            mirrored ? TSPRect(last->Left() - 1, rect.Top, first->Right(), rect.Top + lineHeight)
                     : TSPRect(first->Left(), rect.Top, last->Right() + 1, rect.Top + lineHeight);
        const TSPPlannerResource* resource = Resources()[block];
        // An index below zero or beyond the image list means no picture; the name is still drawn.
        if (images && resource->ImageIndex() >= 0 && resource->ImageIndex() < images->Count()) {
            const int x = mirrored ? strip.Right - images->Width() : strip.Left;
            images->Draw(canvas, x, strip.Top, resource->ImageIndex(),
                         TSPRect(x, strip.Top, x + images->Width(), strip.Bottom));
        }
        SPDrawClippedText(canvas, TSPRect(strip.Left + 2, strip.Top + 3, strip.Right - 2, strip.Bottom - 3),
                          Qt::AlignCenter | Qt::TextSingleLine, resource->DisplayName());
        if (block < BlockCount() - 1)
            SPDrawEdge(canvas, strip, edEtched, mirrored ? esLeft : esRight);
    }
}

namespace {

// A caption written upward (downward when mirrored), centred in rect.
void drawRotatedText(QPainter& canvas, const TSPRect& rect, const QString& text, bool mirrored)
{
    if (rect.IsEmpty())
        return;
    // The clip is set before the canvas is turned because rect is in unrotated coordinates. The
    // save and restore pair undoes both clip and rotation, so callers can go on drawing upright at
    // once.
    canvas.save();
    canvas.setClipRect(rect.ToQRect(), Qt::IntersectClip);
    if (mirrored) {
        canvas.translate(rect.Right, rect.Top);
        canvas.rotate(90);
    } else {
        canvas.translate(rect.Left, rect.Bottom);
        canvas.rotate(-90);
    }
    canvas.drawText(QRect(0, 0, rect.Height(), rect.Width()), Qt::AlignCenter | Qt::TextSingleLine, text);
    canvas.restore();
}

} // namespace

// The base class paints the ruler first and the resource names go over it. They appear only when
// grouped by date, where each resource owns six consecutive rows; grouped by resource, DrawHeader
// shows the names instead.
void TSPMonthPlanner::DrawRuler(QPainter& canvas, const TSPRect& rect)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::DrawRuler(canvas, rect);
    if (rect.IsEmpty() || GroupBy() != grDate || Resources().Count() == 0)
        return;
    const TSPImageList* images = imagesOf(this);
    canvas.setPen(SPQColor(clWindowText));
    for (int block = 0; block < BlockCount() && block * 6 + 5 < RowCount(); ++block) {
        // Row tops count from the top of the cell area, so that offset is added to line the ruler
        // up with the cells. The bottom comes from the sixth row's own top and height rather than
        // from six times one height, because heights are asked for row by row.
        const int top = CellsRect().Top + GetRowTops(block * 6);
        const int bottom = CellsRect().Top + GetRowTops(block * 6 + 5) + GetRowHeights(block * 6 + 5);
        const TSPRect blockRect(rect.Left, top, rect.Right, bottom);
        const TSPPlannerResource* resource = Resources()[block];
        drawRotatedText(canvas, blockRect, resource->DisplayName(), IsRightToLeft());
        if (images && resource->ImageIndex() >= 0 && resource->ImageIndex() < images->Count())
            images->Draw(canvas, blockRect.Left + 2, blockRect.Top + 2, resource->ImageIndex(), blockRect);
        if (block < BlockCount() - 1)
            SPDrawEdge(canvas,
                       TSPRect(blockRect.Left, blockRect.Bottom - 2, blockRect.Right, blockRect.Bottom),
                       edEtched, esBottom);
    }
}

// ---- Cells ------------------------------------------------------------------

void TSPMonthPlanner::PaintEntry(QPainter& canvas, const TSPDisplayItem* displayItem, const TSPRect& box,
                                 bool selected, bool inSelectedCell)
{
    // A timed entry of one day without a colour, and not selected, gets no background. Its text
    // then lies directly on the cell, which is why the text colour has to depend on whether that
    // cell is highlighted. For a filled entry the colour is chosen again from the fill.
    const TSPPlanItem* item = displayItem->Item;
    const bool multiDay = IsMultiDay(displayItem);
    const bool framed = item->AllDay() || multiDay;
    const bool filled = selected || framed || item->Color() != clNone;
    QColor textColor = inSelectedCell ? SPQColor(clHighlightText) : Qt::black;
    if (filled) {
        const QColor fill = selected ? SPQColor(clHighlight) : SPQColor(item->Color());
        canvas.fillRect(box.ToQRect(), fill);
        if (framed)
            SPFrameRect(canvas, box, Qt::black);
        // Black, unless the entry's colour is too dark to read it on.
        textColor = selected ? SPQColor(clHighlightText) : qvcolor::LegibleOn(Qt::black, fill);
    }
    TSPRect textArea = box.Inflated(-1, -1);
    DrawItemIcons(canvas, textArea, imagesOf(this), &item->Icons(), IsRightToLeft());
    // The start time is shown only when the box is wider than nine average characters: at 7 pixels
    // a character, from 64 pixels on. All-day entries show no time at any width.
    const bool withTime = !item->AllDay() && box.Width() > 9 * AverageCharWidth();
    const QString text = SPTextForWidth(entryText(displayItem, withTime), textArea.Width());
    int alignment = framed ? Qt::AlignHCenter : Qt::AlignLeft;
    // Text that is still too wide after SPTextForWidth is aligned left even in a framed bar, since
    // centring it would cut off its beginning as well as its end.
    if (canvas.fontMetrics().horizontalAdvance(text) > textArea.Width())
        alignment = Qt::AlignLeft;
    canvas.setPen(textColor);
    SPDrawClippedText(canvas, textArea, alignment | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// Each row is painted in two passes, first all its cells and then its entries. Bars can cross
// several columns, so painting entries along with their cell would let the next cell's background
// cover them. The first pass also records which columns it highlighted, for the text colour in the
// second.
void TSPMonthPlanner::DrawCells(QPainter& canvas, const TSPRect& rect)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    if (rect.IsEmpty())
        return;
    const bool mirrored = IsRightToLeft();
    // A selected entry takes the place of the cell selection: cells are highlighted only while no
    // entry is selected.
    const bool noEntrySelected = SelectedCount() == 0;
    const int columns = Columns().Count();
    const int rows = RowCount();
    const QImage more = GetMoreBitmap(this);
    const QFont font = canvas.font();
    const QDate shown = qvdt::ToDate(FFirstDayOfMonth);
    const QDate today = qvdt::ToDate(qvdt::Today());
    const bool todayShown = today.year() == shown.year() && today.month() == shown.month();
    // The position of today in the 42-day grid. With two leading days, the 15th gives 2 + 15 - 1 =
    // 16, the third column of the third row. The value -1 matches no cell, so nothing is marked
    // when another month is shown, not even if today is among the neighbouring days in the grid.
    const int todayIndex = todayShown ? FLeadingDays + today.day() - 1 : -1;

    const QRect exposed = SPExposedRect(canvas);
    for (int row = 0; row < rows; ++row) {
        const int rowTop = rect.Top + GetRowTops(row);
        const int rowBottom = rowTop + GetRowHeights(row);
        // QRect::bottom() is the last pixel inside the rectangle, while rowBottom is one past the
        // row, hence the different comparisons. If pixels 0 to 99 are exposed, a row starting at
        // 99 is painted and one starting at 100 is skipped.
        if (rowBottom <= exposed.top() || rowTop > exposed.bottom())
            continue;
        std::set<int> selectedColumns;
        for (int col = 0; col < columns; ++col) {
            const TSPPlannerColumn* column = Columns()[col];
            const TSPRect cell(column->Left(), rowTop, column->Right(), rowBottom);
            // The grid position repeats for every resource block, down by six rows or across by
            // seven columns: row 8, column 9 gives 2 * 7 + 2 = 16. With two leading days and a
            // month of 30 days, positions 2 to 31 belong to the month.
            const int index = (row % 6) * 7 + (col % 7);
            const bool inMonth = index >= FLeadingDays && index < FLeadingDays + FDaysInMonth;
            const bool inSelection = noEntrySelected && IsCellSelected(col, row);
            // The canvas state is kept around DoDrawCell so that its changes to pen, font or clip
            // do not reach the rest of the row. A true result skips the background, caption and
            // highlight, but the grid lines below are still drawn.
            canvas.save();
            const bool drawn = DoDrawCell(canvas, col, row, cell, inSelection && hasFocus());
            canvas.restore();
            if (!drawn) {
                TColor color = BackgroundColor();
                if (const TSPPlannerResource* resource = ResourceAtCell(col, row)) {
                    if (resource->Color() != clNone)
                        color = resource->Color();
                }
                DrawLightCell(canvas, cell, color, inMonth);
                const TSPRect captionRect(cell.Left + 2, cell.Top, cell.Right - 3, cell.Top + TextHeight());
                QString caption = CellCaption(col, row);
                const int flags = Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine;
                // A cell too narrow for the month or weekday shows the day
                // number alone.
                QFont captionFont = font;
                // Today's caption is measured in bold, so it falls back to the bare number even
                // when just the bold form is too wide.
                captionFont.setBold(index == todayIndex);
                if (QFontMetrics(captionFont).horizontalAdvance(caption) > captionRect.Width())
                    caption = QString::number(qvdt::ToDate(CellDate(col, row)).day());
                if (inSelection) {
                    canvas.fillRect(cell.ToQRect(), SPQColor(clHighlight));
                    // Noted only where the highlight was really filled. In a cell that DoDrawCell
                    // painted, the entries keep their normal text colour.
                    selectedColumns.insert(col);
                }
                if (index == todayIndex) {
                    SPDrawTodayText(canvas, captionRect.ToQRect(), flags, caption);
                } else {
                    // The caption colour is worked out from the lightened colour, with the same
                    // inputs that DrawLightCell received, so that the text suits the background
                    // really shown.
                    canvas.setPen(inSelection ? SPQColor(clHighlightText)
                                              : SPTextColorOn(LightCellColor(color, inMonth)));
                    SPDrawClippedText(canvas, captionRect, flags, caption);
                }
            }
            // The line goes on the side towards the next column, which is the left when mirrored.
            // The last column and the last row get none.
            if (col < columns - 1)
                canvas.fillRect(QRect(mirrored ? cell.Left : cell.Right - 1, cell.Top, 1, cell.Height()),
                                gray);
            if (row < rows - 1)
                canvas.fillRect(QRect(cell.Left, cell.Bottom - 1, cell.Width(), 1), gray);
        }

        // The row's entries, from the week list of each resource block in
        // it; the lines that do not fit are marked, the view grows at its
        // next layout when AutoGrow is on.
        std::set<std::pair<int, int>> marks;
        // Grouped by resource, one grid row crosses all blocks and takes a week list from each.
        // Otherwise there is one block across, and the row alone selects the list, including the
        // resource when grouped by date.
        const int blocks = GroupBy() == grResource ? BlockCount() : 1;
        for (int b = 0; b < blocks; ++b) {
            const int blockCol = b * 7;
            const int listIndex = WeekListIndex(blockCol, row);
            // The lists and columns are rebuilt elsewhere, so a block without a matching list or
            // first column is passed over instead of being indexed.
            if (listIndex < 0 || listIndex >= int(FWeekLists.size()) || blockCol >= columns)
                continue;
            const TSPDisplayItems& list = *FWeekLists[size_t(listIndex)];
            for (int i = 0; i < list.Count(); ++i) {
                const TSPDisplayItem* displayItem = list.Items(i);
                TSPRect box;
                bool extendsBefore = false;
                bool extendsAfter = false;
                GetDisplayItemRect(displayItem, blockCol, row, box, extendsBefore, extendsAfter);
                if (box.IsEmpty())
                    continue;
                // A box that just touches the row's bottom counts as cut, because the grid line
                // runs there. Cut entries are neither painted nor offered to DoDrawItem. The set
                // allows one mark per position, so five hidden entries of one day give a single
                // mark, and a hidden bar is marked at its leading end only.
                if (box.Bottom >= rowBottom) {
                    const int x = mirrored ? box.Right - 15 : box.Left;
                    if (marks.insert({x, rowBottom}).second)
                        canvas.drawImage(x, rowBottom - 9, more);
                    continue;
                }
                // An entry outside the part being painted would be clipped
                // away whole: a grown view has thousands of entries in a
                // row, nearly all out of sight. An OnDrawItem handler is
                // still offered each.
                if (!OnDrawItem && !box.ToQRect().intersects(exposed))
                    continue;
                TSPPlanItem* item = displayItem->Item;
                const bool selected = IsSelected(item);
                canvas.save();
                const bool drawn = DoDrawItem(item, canvas, box, extendsBefore, extendsAfter, selected,
                                              HotItem() == item, rect);
                canvas.restore();
                if (drawn)
                    continue;
                // Only firstCol is used: the text colour of an unfilled entry follows the cell in
                // which its box begins.
                int firstCol = 0;
                int lastCol = 0;
                bool before = false;
                bool after = false;
                BoxColumns(displayItem, blockCol, firstCol, lastCol, before, after);
                canvas.setFont(font);
                PaintEntry(canvas, displayItem, box, selected, selectedColumns.count(firstCol) > 0);
            }
        }
    }
}

// ---- Printing ---------------------------------------------------------------

void TSPMonthPlanner::PrepareFitPrint(QPainter& canvas, const TSPRect& pageRect)
{
    // A first size from the number of lines a week row needs, then smaller
    // until the deepest line of a day fits its printed row.
    int lanes = 1;
    int deepest = 0;
    const int lists = GroupBy() == grResource ? std::min<int>(6, int(FWeekLists.size()))
                                              : std::min<int>(RowCount(), int(FWeekLists.size()));
    for (int i = 0; i < lists; ++i) {
        const TSPDisplayItems& list = *FWeekLists[size_t(i)];
        lanes = std::max(lanes, list.MaxLaneCount());
        for (int k = 0; k < list.Count(); ++k)
            deepest = std::max(deepest, list.Items(k)->Lane);
    }
    // Each row counts one line more than its lanes, for the caption, and the factor 1.2 allows for
    // spacing. With 4 lanes, 6 rows and 2 header lines that is 5 * 6 + 2 = 32 lines, so a page
    // 3840 high limits the font height to 3840 / 38.4 = 100.
    const int lines = (lanes + 1) * RowCount() + HeaderLines();
    const int limit = static_cast<int>(pageRect.Height() / (lines * 1.2));
    canvas.setFont(PrintFont());
    // Measured on the canvas's device, since a printer's resolution differs from the screen's. The
    // loop also ends at the smallest point size or when the size cannot be lowered, so the limit
    // may remain unmet.
    while (QFontMetrics(PrintFont(), canvas.device()).height() > limit &&
           PrintFont().pointSize() > SPMinFitPrintPointSize) {
        if (!LowerPrintFontSize())
            break;
        canvas.setFont(PrintFont());
    }
    for (;;) {
        // The layout is computed anew after each smaller size because text height and spacing are
        // read from it. Leaving the loop in the middle means that the last layout computed matches
        // the font that is kept.
        CalcPrintLayout(canvas, pageRect, true);
        const TSPPrintLayout& print = PrintLayout();
        const int th = print.TextHeight;
        const int p = print.Spacing;
        // The bottom of the deepest entry: the caption line, the lanes above it and its own box.
        // With text height 40, spacing 4 and lane 3 this is 40 + 3 * 56 + 48 = 256, so the row
        // must be at least 257 high. The strict comparison matches PrintCells, which leaves out a
        // box that reaches the row's bottom.
        const int bottom = th + deepest * (th + 4 * p) + th + 2 * p;
        if (bottom < print.RowHeight || PrintFont().pointSize() <= SPMinFitPrintPointSize ||
            !LowerPrintFontSize())
            break;
    }
}

void TSPMonthPlanner::PrintHeader(QPainter& canvas, TColor backColor, TColor headerBackColor,
                                  TColor textColor, TColor lineColor, int page)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::PrintHeader(canvas, backColor, headerBackColor, textColor, lineColor, page);
    const TSPPrintLayout& print = PrintLayout();
    const TSPRect& band = print.Header;
    const int columns = Columns().Count();
    if (band.IsEmpty() || columns == 0)
        return;
    const int th = print.TextHeight;
    const int p = print.Spacing;
    const int width = print.ColumnWidth;
    const bool mirrored = IsRightToLeft();
    // The width of a digit stands in for the average character here, measured on the print device;
    // at least 1, as it becomes a divisor below.
    const int zero =
        std::max(1, QFontMetrics(canvas.font(), canvas.device()).horizontalAdvance(QLatin1Char('0')));
    const bool shortNames = band.Width() / std::max(1, zero * columns) <= 10;
    const QPen pen = canvas.pen();
    // The weekday names take the lowest line of the band, and the resource strip sits directly on
    // top of it with the same height.
    const int lineTop = band.Bottom - (th + 2 * p);
    // Printed columns share one width, so their edges are computed instead of read from Columns().
    // Mirrored, column 0 is at the right: with a right edge of 700 and a width of 100 it spans 600
    // to 700, and column 6 spans 0 to 100.
    const auto span = [&](int col) {
        return mirrored ? TSPColumnSpan{band.Right - (col + 1) * width, band.Right - col * width}
                        : TSPColumnSpan{band.Left + col * width, band.Left + (col + 1) * width};
    };
    canvas.setPen(SPQColor(textColor));
    for (int col = 0; col < columns; ++col) {
        const TSPColumnSpan s = span(col);
        SPDrawClippedText(canvas, TSPRect(s.Left + p, lineTop, s.Right - p, band.Bottom),
                          Qt::AlignCenter | Qt::TextSingleLine,
                          SPWeekdayName(weekdayOfColumn(col, WeekStart()),
                                        shortNames ? QLocale::ShortFormat : QLocale::LongFormat));
    }
    if (GroupBy() == grResource && Resources().Count() > 0) {
        for (int block = 0; block < BlockCount() && block * 7 + 6 < columns; ++block) {
            const TSPColumnSpan first = span(block * 7);
            const TSPColumnSpan last = span(block * 7 + 6);
            // Taking the smaller left and the larger right edge gives the strip of the whole block
            // in both directions.
            const TSPRect strip(std::min(first.Left, last.Left), lineTop - (th + 2 * p),
                                std::max(first.Right, last.Right), lineTop);
            // The pen alternates between the one found on entry, for the outline, and the text
            // colour, for the name. The first is put back at the end so that whoever draws next
            // finds it unchanged.
            canvas.setPen(pen);
            SPCanvasRectangle(canvas, strip);
            canvas.setPen(SPQColor(textColor));
            SPDrawClippedText(canvas, strip.Inflated(-p, -p), Qt::AlignCenter | Qt::TextSingleLine,
                              Resources()[block]->DisplayName());
        }
    }
    canvas.setPen(pen);
}

void TSPMonthPlanner::PrintRuler(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                                 TColor lineColor, int page)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::PrintRuler(canvas, backColor, headerBackColor, textColor, lineColor, page);
    const TSPPrintLayout& print = PrintLayout();
    if (print.Ruler.IsEmpty() || GroupBy() != grDate || Resources().Count() == 0)
        return;
    const QPen pen = canvas.pen();
    for (int block = 0; block < BlockCount() && block * 6 + 5 < RowCount(); ++block) {
        // Printed rows all have the same height, so a block is simply six of them: at a row height
        // of 200, block 1 runs from 1200 to 2400 below the top of the cells.
        const TSPRect blockRect(print.Ruler.Left, print.Cells.Top + block * 6 * print.RowHeight,
                                print.Ruler.Right, print.Cells.Top + (block + 1) * 6 * print.RowHeight);
        canvas.setPen(SPQColor(textColor));
        drawRotatedText(canvas, blockRect, Resources()[block]->DisplayName(), IsRightToLeft());
        canvas.setPen(pen);
        if (block < BlockCount() - 1)
            canvas.drawLine(blockRect.Left, blockRect.Bottom, blockRect.Right - 1, blockRect.Bottom);
    }
}

// Works in the same two passes as DrawCells, cells before entries, so that bars lie over the cell
// frames. Selection, hot state and today's mark play no part on paper, and rows are not tested for
// being exposed.
void TSPMonthPlanner::PrintCells(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                                 TColor lineColor, int page)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::PrintCells(canvas, backColor, headerBackColor, textColor, lineColor, page);
    const TSPPrintLayout& print = PrintLayout();
    const TSPRect& grid = print.Cells;
    const int columns = Columns().Count();
    if (grid.IsEmpty() || columns == 0)
        return;
    const int width = print.ColumnWidth;
    const int rowHeight = print.RowHeight;
    const int p = print.Spacing;
    const int penWidth = std::max(1, print.PenWidth);
    const bool mirrored = IsRightToLeft();
    const QColor line = SPQColor(lineColor);
    const QColor text = SPQColor(PrintFontColor());
    const QFontMetrics metrics(canvas.font(), canvas.device());
    const int timeWidth = metrics.horizontalAdvance(QStringLiteral("00:00 00"));

    for (int row = 0; row < RowCount(); ++row) {
        const int rowTop = grid.Top + row * rowHeight;
        const int rowBottom = rowTop + rowHeight;
        for (int col = 0; col < columns; ++col) {
            const int left = mirrored ? grid.Right - (col + 1) * width : grid.Left + col * width;
            const TSPRect cell(left, rowTop, left + width, rowBottom);
            canvas.save();
            const bool drawn = DoDrawCell(canvas, col, row, cell, false);
            canvas.restore();
            if (!drawn) {
                const int index = (row % 6) * 7 + (col % 7);
                const bool inMonth = index >= FLeadingDays && index < FLeadingDays + FDaysInMonth;
                TColor color = BackgroundColor();
                if (const TSPPlannerResource* resource = ResourceAtCell(col, row)) {
                    if (resource->Color() != clNone)
                        color = resource->Color();
                }
                DrawLightCell(canvas, cell, color, inMonth);
                canvas.setPen(text);
                SPDrawClippedText(
                    canvas,
                    TSPRect(cell.Left + p, cell.Top + p, cell.Right - p, cell.Top + p + print.TextHeight),
                    Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                    QString::number(qvdt::ToDate(CellDate(col, row)).day()));
            }
            // The frame is drawn even around a cell that DoDrawCell has painted, so the printed
            // grid stays complete.
            SPFrameRect(canvas, cell, line, penWidth);
        }

        const int blocks = GroupBy() == grResource ? BlockCount() : 1;
        for (int b = 0; b < blocks; ++b) {
            const int blockCol = b * 7;
            const int listIndex = WeekListIndex(blockCol, row);
            if (listIndex < 0 || listIndex >= int(FWeekLists.size()) || blockCol >= columns)
                continue;
            const TSPDisplayItems& list = *FWeekLists[size_t(listIndex)];
            for (int i = 0; i < list.Count(); ++i) {
                const TSPDisplayItem* displayItem = list.Items(i);
                TSPRect box;
                bool extendsBefore = false;
                bool extendsAfter = false;
                GetDisplayItemPrintRect(displayItem, blockCol, row, box, extendsBefore, extendsAfter);
                // Entries that do not fit are left out without a mark. PrepareFitPrint lowers the
                // font to avoid this, but stops at its smallest size.
                if (box.IsEmpty() || box.Bottom >= rowBottom)
                    continue;
                TSPPlanItem* item = displayItem->Item;
                canvas.save();
                const bool drawn =
                    DoDrawItem(item, canvas, box, extendsBefore, extendsAfter, false, false, grid);
                canvas.restore();
                if (drawn)
                    continue;
                const bool framed = item->AllDay() || IsMultiDay(displayItem);
                // The clip and pen set for this entry end with the matching restore, so the next
                // entry and the next row's cells start from the unchanged state.
                canvas.save();
                canvas.setClipRect(grid.ToQRect());
                if (framed) {
                    // Framed and coloured entries print on white, without their own colour. Other
                    // entries get no fill, so the tint of the cell shows behind their text.
                    canvas.fillRect(box.ToQRect(), Qt::white);
                    SPFrameRect(canvas, box, Qt::black, std::max(1, penWidth / 2));
                } else if (item->Color() != clNone) {
                    canvas.fillRect(box.ToQRect(), Qt::white);
                }
                TSPRect textArea = box.Inflated(-p, -p);
                DrawPrintIcons(canvas, textArea, imagesOf(this), &item->Icons(), clWhite);
                const QString textLine = SPTextForWidth(
                    entryText(displayItem, !item->AllDay() && box.Width() > timeWidth), textArea.Width());
                int alignment = framed ? Qt::AlignHCenter : Qt::AlignLeft;
                if (metrics.horizontalAdvance(textLine) > textArea.Width())
                    alignment = Qt::AlignLeft;
                canvas.setPen(text);
                SPDrawClippedText(canvas, textArea, alignment | Qt::AlignVCenter | Qt::TextSingleLine,
                                  textLine);
                canvas.restore();
            }
        }
    }
}

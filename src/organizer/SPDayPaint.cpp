// TSPDayPlanner: painting of the date header, the all-day band, the time
// ruler and the cells with the timed entries, and their printed forms.
#include "SPDay.h"

#include "SPViewSupport.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Used on screen for entry frames, hour lines, the line beside the time strip and the column
// separators. The printed forms take their line colour from the caller instead.
const QColor gray(0x80, 0x80, 0x80);

// The line under a row that is not the last of its hour: lighter than the
// hour lines, so that the hours stand out.
QColor rowLineColor(TColor background)
{
    // The first mix is blended with the background a second time, which pulls it closer to the
    // column's own colour. A column with its own back colour therefore gets matching row lines.
    return SPQColor(BlendColors(BlendColors(clGray, background), background));
}

// Text starts at the reading side: the painters take the control's layout
// direction, which mirrors the alignment.
int textFlags(bool /*mirrored*/)
{
    // The painter must already have its layout direction set. Returning AlignRight for a mirrored
    // view would be mirrored once more by Qt and put the text on the left.
    return Qt::AlignLeft;
}

const TSPImageList* imagesOf(const TSPBasePlanner* planner)
{
    // A planner without a source passes null on, so the result has to be treated as possibly null;
    // DrawGroupCaptions tests it before asking for sizes.
    return SPImageListOf(planner->Source() ? planner->Source()->Images() : nullptr);
}

// The part of a subject that a box of the painter's font can show: Qt lays
// a text out whole before it clips it, and a subject with a long note
// pasted in would cost that at every paint.
QString shownText(const QPainter& canvas, const QString& subject, const TSPRect& area)
{
    // Measured against the painter's own device, because the same font has far more dots per line
    // on a printer than on the screen.
    const QFontMetrics metrics(canvas.font(), canvas.device());
    // Taking the smaller of the two heights errs towards too many lines, so the subject is not cut
    // before the box is full. The lower bound of 1 keeps the line height positive for a degenerate
    // font.
    const int lineHeight = std::max(1, std::min(metrics.height(), metrics.lineSpacing()));
    return SPPaintText(SPTextForBox(subject, area.Width(), area.Height(), lineHeight));
}

} // namespace

// ---- Header -----------------------------------------------------------------

void TSPDayPlanner::DrawDateCaption(QPainter& canvas, const TSPRect& rect, TDateTime day,
                                    const QString& format, bool screen)
{
    if (rect.IsEmpty())
        return;
    // An empty format stands for the long date; other formats are chosen by the callers from the
    // width of a column.
    const QString text = format.isEmpty() ? SPLongDate(day) : SPFormatDate(day, format);
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    // The highlight for today belongs to the screen. A printed page takes the plain path even when
    // it shows today.
    if (screen && qvdt::DateOf(day) == qvdt::Today()) {
        SPDrawTodayText(canvas, rect.ToQRect(), flags, text);
        return;
    }
    SPDrawClippedText(canvas, rect, flags, text);
}

// Draws one line of captions that each span several columns, dates or resource names, for both
// screen and paper. The caller supplies columnEdges, so the same code works with the columns of
// the control and with the printed ones. Call it only when there is at least one resource, since
// the resource index is clamped to Count() - 1.
void TSPDayPlanner::DrawGroupCaptions(QPainter& canvas, const TSPRect& band, const QString& dateFormat,
                                      const std::function<TSPColumnSpan(int)>& columnEdges, bool screen)
{
    const bool byDate = GroupBy() == grDate;
    const int groups = byDate ? FDayCount : GroupCount();
    // Columns are numbered group by group. With 3 days and 2 resources, date grouping gives 3
    // groups of 2 columns, and resource grouping gives 2 groups of 3, so that resource 1 owns
    // columns 3 to 5.
    const int perGroup = byDate ? GroupCount() : FDayCount;
    const bool mirrored = IsRightToLeft();
    const TSPImageList* images = imagesOf(this);
    for (int g = 0; g < groups; ++g) {
        const int firstCol = g * perGroup;
        const int lastCol = firstCol + perGroup - 1;
        const TSPColumnSpan first = columnEdges(firstCol);
        const TSPColumnSpan last = columnEdges(lastCol);
        // Taking the minimum and maximum of both ends gives the right span whichever of the two
        // columns lies further left, so a mirrored view needs no case of its own.
        const TSPRect caption(std::min(first.Left, last.Left), band.Top, std::max(first.Right, last.Right),
                              band.Bottom);
        const TSPRect textRect(caption.Left + 2, caption.Top + 3, caption.Right - 2, caption.Bottom - 3);
        if (byDate) {
            // The columns of a date group share one day, so the first of them can speak for the
            // group.
            DrawDateCaption(canvas, textRect, ColumnDay(firstCol), dateFormat, screen);
        } else {
            const TSPPlannerResource* resource = Resources()[std::min(g, Resources().Count() - 1)];
            const TSPRect inner = caption.Inflated(-2, -2);
            // The image index is checked against the list because a resource may have no image, or
            // an index that the current list does not reach.
            if (screen && images && resource->ImageIndex() >= 0 && resource->ImageIndex() < images->Count()) {
                const int x = mirrored ? inner.Right - images->Width() : inner.Left;
                // An image taller than the caption is cut at the inner bottom edge, so it cannot
                // run into the line below.
                const int bottom = std::min(inner.Bottom, inner.Top + images->Height());
                images->Draw(canvas, x, inner.Top, resource->ImageIndex(),
                             TSPRect(x, inner.Top, x + images->Width(), bottom));
            }
            SPDrawClippedText(canvas, textRect, Qt::AlignCenter | Qt::TextSingleLine,
                              resource->DisplayName());
        }
        if (g < groups - 1) {
            // This undoes the text inset and goes one pixel further. A caption from 100 to 200 has
            // its text at 102 to 198 and its edge at 99 to 201, so the printed separator lands at
            // x 200, or at 99 when mirrored.
            const TSPRect edge(textRect.Left - 3, textRect.Top, textRect.Right + 3, textRect.Bottom);
            if (screen)
                SPDrawEdge(canvas, edge, edEtched, mirrored ? esLeft : esRight);
            else
                canvas.drawLine(mirrored ? edge.Left : edge.Right - 1, band.Top,
                                mirrored ? edge.Left : edge.Right - 1, band.Bottom - 1);
        }
    }
}

// Chooses the format by the room for characters in one column. A header 700 pixels wide with 7
// columns and an average character of 10 pixels leaves 700 / 7 / 10 = 10 characters. Both divisors
// are at least 1, so an empty column list does no harm.
QString TSPDayPlanner::HeaderDateFormat(int headerWidth) const
{
    // One column's width also under date grouping: the width of the whole
    // header by the resource count would be several date groups wide in a
    // view of more days than resources, and the captions would be cut.
    return SPHeaderDateFormat(headerWidth / std::max(1, Columns().Count()) / std::max(1, AverageCharWidth()));
}

// The printed counterpart works from the column width of the print layout and the width of a zero
// in the print font, so the layout must have been calculated first.
QString TSPDayPlanner::PrintHeaderDateFormat(int zeroWidth) const
{
    return SPPrintHeaderDateFormat(PrintLayout().ColumnWidth / std::max(1, zeroWidth));
}

void TSPDayPlanner::DrawHeader(QPainter& canvas, const TSPRect& rect)
{
    // The direction is set before the base class paints, so its part and the captions are drawn
    // with the same one.
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::DrawHeader(canvas, rect);
    if (rect.IsEmpty() || Columns().Count() == 0)
        return;
    // Grouping without any resources is painted like no grouping at all, which also keeps
    // DrawGroupCaptions away from an empty resource list.
    const bool grouped = GroupBy() != grNone && Resources().Count() > 0;
    const bool byDate = GroupBy() == grDate && grouped;
    // The 6 pixels are the insets of 3 above and below that the caption rectangles take off again.
    const int lineHeight = TextHeight() + 6;
    const QString format = HeaderDateFormat(rect.Width());
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(SPQColor(clWindowText));
    // Under date grouping the dates are the group captions, so the columns get no date of their
    // own.
    if (!byDate) {
        // With resource captions the dates move to the bottom line. In a header from 0 to 40 with
        // a text height of 14, the line is 20 high and the dates get the rows from 23 to 37.
        // Without grouping they are centred in the full height.
        const int top = grouped ? rect.Bottom - lineHeight : rect.Top;
        for (int col = 0; col < Columns().Count(); ++col) {
            const TSPPlannerColumn* column = Columns()[col];
            const TSPRect textRect(column->Left() + 2, top + 3, column->Right() - 2, rect.Bottom - 3);
            DrawDateCaption(canvas, textRect, ColumnDay(col), format, true);
        }
    }
    if (grouped) {
        const TSPRect band(rect.Left, rect.Top, rect.Right, rect.Top + lineHeight);
        DrawGroupCaptions(
            canvas, band, format,
            [this](int c) {
                return TSPColumnSpan{Columns()[c]->Left(), Columns()[c]->Right()};
            },
            true);
    }
}

// ---- All-day band -----------------------------------------------------------

void TSPDayPlanner::PaintAllDayEntry(QPainter& canvas, const TSPDisplayItem* displayItem, const TSPRect& bar,
                                     bool selected, bool hot, bool screen, TColor lineColor)
{
    TSPPlanItem* item = displayItem->Item;
    const bool mirrored = IsRightToLeft();
    TSPRect textArea;
    // The screen branch frames in gray or in the highlight colour and ignores lineColor, which
    // matters for the printed branch alone.
    if (screen) {
        GradientFill(canvas, bar, clWhite, item->Color(), true);
        SPFrameRect(canvas, bar, selected ? SPQColor(clHighlight) : gray);
        // A second frame one pixel further in makes the border of a selected entry two pixels
        // thick. The glow below is inset by 2 instead of 1 for that reason, so that it does not
        // cover the border.
        if (selected)
            SPFrameRect(canvas, bar.Inflated(-1, -1), SPQColor(clHighlight));
        if (hot)
            DrawGlow(canvas, bar.Inflated(selected ? -2 : -1, selected ? -2 : -1));
        textArea = TSPRect(bar.Left + 2, bar.Top + 1, bar.Right - 2, bar.Bottom - 1);
        DrawItemIcons(canvas, textArea, imagesOf(this), &item->Icons(), mirrored);
        textArea = textArea.Inflated(0, -1);
        canvas.setPen(SPQColor(clWindowText));
    } else {
        // At least one dot of inset is kept, so that the text does not touch the frame when the
        // layout's spacing is zero.
        const int p = std::max(1, PrintLayout().Spacing);
        // On paper the bar is plain white, and the entry's own colour is not used.
        canvas.fillRect(bar.ToQRect(), Qt::white);
        SPFrameRect(canvas, bar, SPQColor(lineColor), std::max(1, PrintLayout().PenWidth));
        textArea = bar.Inflated(-p, -p);
        DrawPrintIcons(canvas, textArea, imagesOf(this), &item->Icons(), clWhite);
        canvas.setPen(SPQColor(PrintFontColor()));
    }
    canvas.setBrush(Qt::NoBrush);
    // No word wrap here, unlike in the timed entries: an all-day bar is one line high.
    SPDrawClippedText(canvas, textArea, textFlags(mirrored) | Qt::AlignTop,
                      shownText(canvas, item->Subject(), textArea));
}

// Lists which day list to paint and from which column its group starts, as pairs of list index and
// first column. The screen and the printed band both walk this list, so they cover the same
// groups.
std::vector<std::pair<int, int>> TSPDayPlanner::AllDayGroups() const
{
    std::vector<std::pair<int, int>> groups;
    // Under date grouping the days of one resource are not adjacent, so a resource's list appears
    // once for each day. With 2 days and 2 resources the list indexes run 0, 1, 0, 1, each with
    // the column of that day and resource.
    if (GroupBy() == grDate && Resources().Count() > 0) {
        for (int day = 0; day < FDayCount; ++day) {
            for (int g = 0; g < GroupCount(); ++g)
                groups.emplace_back(g, ColumnOf(day, g));
        }
    } else if (GroupBy() == grResource && GroupCount() > 1) {
        // Here the days of a resource lie side by side, so one pair per resource is enough and a
        // bar can run across them.
        for (int g = 0; g < GroupCount(); ++g)
            groups.emplace_back(g, ColumnOf(0, g));
    } else {
        groups.emplace_back(0, 0);
    }
    return groups;
}

// Returns the columns of col's group that an entry covers and that do not yet carry the mark for
// more entries, and records them in marked. The caller keeps one set for a whole painting, so
// several entries without room still give one mark per column.
std::vector<int> TSPDayPlanner::ColumnsToMarkForMore(const TSPDisplayItem* displayItem, int col,
                                                     std::set<int>& marked) const
{
    std::vector<int> columns;
    int firstCol = 0;
    int lastCol = 0;
    AllDayGroupColumns(col, firstCol, lastCol);
    for (int c = firstCol; c <= lastCol; ++c) {
        const int day = DayOfColumn(c);
        // The slots of an all-day entry are day numbers, with both ends included. The insert
        // stands last so that a column enters the set only when the entry covers it. An entry on
        // days 1 to 3 whose day 2 is already marked yields the columns of days 1 and 3.
        if (day >= displayItem->StartSlot && day <= displayItem->EndSlot && marked.insert(c).second)
            columns.push_back(c);
    }
    return columns;
}

void TSPDayPlanner::DrawAllDayBand(QPainter& canvas, const TSPRect& rect)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::DrawAllDayBand(canvas, rect);
    if (rect.IsEmpty() || Columns().Count() == 0)
        return;
    const std::vector<std::pair<int, int>> groups = AllDayGroups();
    const QImage more = GetMoreBitmap(this);
    // Shared by all groups of this painting and dropped afterwards, so the marks are worked out
    // afresh at each paint.
    std::set<int> marked;
    for (const auto& [group, col] : groups) {
        const TSPDisplayItems* list = DayList(group);
        if (!list)
            continue;
        for (int i = 0; i < list->Count(); ++i) {
            const TSPDisplayItem* displayItem = list->Items(i);
            TSPRect bar;
            bool extendsBefore = false;
            bool extendsAfter = false;
            // The -1 in place of a row asks for the bar in the all-day band; the timed entries are
            // asked for with 0.
            GetDisplayItemRect(displayItem, col, -1, bar, extendsBefore, extendsAfter);
            if (bar.IsEmpty())
                continue;
            // A bar that would be cut by the band's lower edge is not painted in part but replaced
            // by marks.
            if (bar.Bottom > rect.Bottom) {
                // A line the band has no room for: the days it covers show
                // the mark for more entries.
                for (const int c : ColumnsToMarkForMore(displayItem, col, marked)) {
                    const TSPPlannerColumn* column = Columns()[c];
                    // The mark sits in the lower corner at the end of the reading direction, two
                    // pixels from the edges, away from where the text of a bar begins.
                    const int x = IsRightToLeft() ? column->Left() + 2 : column->Right() - more.width() - 2;
                    canvas.drawImage(x, rect.Bottom - more.height() - 2, more);
                }
                continue;
            }
            TSPPlanItem* item = displayItem->Item;
            const bool selected = IsSelected(item);
            const bool hot = HotItem() == item;
            // DoDrawItem gets the painter to change as it likes; saving and restoring keeps a
            // changed pen, font or clip from reaching the next entry. A result of true means that
            // the entry is done and the standard painting is left out.
            canvas.save();
            const bool drawn =
                DoDrawItem(item, canvas, bar, extendsBefore, extendsAfter, selected, hot, rect);
            canvas.restore();
            if (drawn)
                continue;
            canvas.save();
            // The clip holds the frame and glow of the standard painting inside the band.
            canvas.setClipRect(rect.ToQRect());
            PaintAllDayEntry(canvas, displayItem, bar, selected, hot, true, clGray);
            canvas.restore();
        }
    }
}

// ---- Ruler ------------------------------------------------------------------

void TSPDayPlanner::PaintRuler(QPainter& canvas, const TSPRect& ruler, int firstRow, int lastRow,
                               int rowHeight, int charWidth, bool screen)
{
    if (ruler.IsEmpty() || rowHeight <= 0)
        return;
    // With rows of 15 minutes an hour has 4 rows. The lower bound on the next line keeps the later
    // divisions and remainders valid when a row is longer than an hour.
    const int perRow = MinutesPerRow();
    const int rowsPerHour = std::max(1, 60 / perRow);
    // Turns a shown row into a row counted from midnight. With 30-minute rows and an active start
    // at row 16, shown row 0 stands for 16 * 30 = 480 minutes, that is 8:00.
    const int offset = FShowActiveTimeOnly ? FActiveStartRow : 0;
    const bool twelveHour = EffectiveClockFormat() == cf12Hours;
    const bool hourRows = FTimeScale == ts1Hour;
    const bool mirrored = IsRightToLeft();
    // Rows shorter than an hour get a label of 4 characters, which leaves the space beyond 5
    // characters to the big hour numbers painted below.
    const int labelWidth = (hourRows ? 7 : 4) * charWidth;
    canvas.setBrush(Qt::NoBrush);
    // The caller sets the pen for the lines before the call. It is kept here because the labels
    // switch the pen to the text colour in each row.
    const QPen linePen = canvas.pen();
    const QColor textColor = screen ? SPQColor(clWindowText) : SPQColor(PrintFontColor());
    for (int row = firstRow; row <= lastRow; ++row) {
        const int top = ruler.Top + (row - firstRow) * rowHeight;
        const int bottom = top + rowHeight;
        const int minutes = perRow * (row + offset);
        const QString label = SPRulerLabel(minutes, perRow, row == firstRow, twelveHour);
        const TSPRect labelBox = mirrored
                                     ? TSPRect(ruler.Left, top + 3, ruler.Left + labelWidth, bottom - 3)
                                     : TSPRect(ruler.Right - labelWidth, top + 3, ruler.Right, bottom - 3);
        canvas.setPen(textColor);
        SPDrawClippedText(canvas, labelBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, label);
        // The test is made on the row from midnight, not on the shown row, so the long line stays
        // at the full hour when the active time starts at half past. With 4 rows per hour, row 3
        // gives 4 % 4 == 0 and ends its hour.
        const bool lastOfHour = (row + offset + 1) % rowsPerHour == 0;
        // The line that ends an hour runs under the big number as well; the others stop below the
        // minute label.
        const int length =
            hourRows ? 8 * charWidth : (lastOfHour ? ruler.Width() - charWidth : 4 * charWidth);
        canvas.setPen(linePen);
        const int y = bottom - 1;
        // Both ends of drawLine are painted, hence the -1 on the right end.
        if (mirrored)
            canvas.drawLine(ruler.Left, y, ruler.Left + length - 1, y);
        else
            canvas.drawLine(ruler.Right - length, y, ruler.Right - 1, y);
    }
    // With one row per hour the labels carry the whole time, and there is nothing to put beside
    // them.
    if (hourRows)
        return;

    // The big hour numbers beside the rows of each hour.
    const QFont font = canvas.font();
    QFont big = font;
    // Qt reports a point size of -1 for a font that was set in pixels, so such a font is doubled
    // by its pixel size.
    if (big.pointSizeF() > 0)
        big.setPointSizeF(big.pointSizeF() * 2);
    else
        big.setPixelSize(std::max(1, big.pixelSize() * 2));
    canvas.setFont(big);
    const QFontMetrics metrics(big, canvas.device());
    // Two digits set the width for all hours, so the numbers line up at the same right edge.
    const int boxWidth = metrics.horizontalAdvance(QStringLiteral("00"));
    const int boxHeight = metrics.height();
    const int firstHour = FShowActiveTimeOnly ? FActiveStartRow / rowsPerHour : 0;
    // The last active row decides the last hour. With 2 rows per hour, a start at row 17 and 18
    // active rows, the last row is 34 and the hours run from 17 / 2 = 8 to 34 / 2 = 17.
    const int lastHour = FShowActiveTimeOnly ? (FActiveStartRow + FActiveRowCount - 1) / rowsPerHour : 23;
    canvas.setPen(textColor);
    for (int hour = firstHour; hour <= lastHour; ++hour) {
        // The result is negative when the active time starts within an hour: hour 8 from the
        // example starts at 2 * 8 - 17 = -1, one row above the first shown one.
        const int hourRow = rowsPerHour * hour - offset;
        // Half of the height left over in the hour centres the number. Two rows of 20 and a number
        // 30 high give 5 pixels above it.
        const int top =
            (hourRow - firstRow) * rowHeight + ruler.Top + (rowsPerHour * rowHeight - boxHeight) / 2;
        const int right = mirrored ? ruler.Left + 5 * charWidth + boxWidth : ruler.Right - 5 * charWidth;
        const TSPRect box(right - boxWidth, top, right, top + boxHeight);
        // Hours scrolled out of the ruler have no common part with it and are skipped, so the loop
        // may run over the whole day.
        const TSPRect shown = box.Intersected(ruler);
        if (shown.IsEmpty())
            continue;
        // A number cut at the top is aligned to the bottom of its visible part, so it slides out
        // under the edge while scrolling instead of staying pinned to the top.
        const int vertical = box.Top < ruler.Top ? Qt::AlignBottom : Qt::AlignTop;
        SPDrawClippedText(canvas, shown, Qt::AlignRight | vertical | Qt::TextSingleLine,
                          SPRulerHourText(hour, twelveHour));
    }
    // The font is put back, but the pen stays at the text colour; both callers enclose the call in
    // save and restore.
    canvas.setFont(font);
}

void TSPDayPlanner::DrawRuler(QPainter& canvas, const TSPRect& rect)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::DrawRuler(canvas, rect);
    if (rect.IsEmpty())
        return;
    // The height of row 0 is taken for all rows here and in DrawCells, so the ruler and the cells
    // stay in line.
    const int rowHeight = GetRowHeights(0);
    if (rowHeight <= 0)
        return;
    // This counts whole rows, while lastRow below rounds up to take in a row that is partly
    // visible. A height of 210 with rows of 20 gives 10 here and 11 there.
    const int visible = CellsRect().Height() / rowHeight;
    const int lastRow =
        std::min(RowCount() - 1, TopRow() + (CellsRect().Height() + rowHeight - 1) / rowHeight);
    canvas.save();
    canvas.setClipRect(rect.ToQRect());
    QPen pen(SPQColor(clBtnShadow));
    // A width of 0 makes a cosmetic pen, one pixel wide whatever the painter's scaling.
    pen.setWidth(0);
    canvas.setPen(pen);
    PaintRuler(canvas, rect, TopRow(), lastRow, rowHeight, AverageCharWidth(), true);
    canvas.restore();
    // The flags compare the two row bounds with the rows in full view. With top row 5 and 10 whole
    // rows, the second flag is set when FLatestFirstRow lies beyond row 14. The arrows come after
    // the restore, outside the clip for the rows.
    DrawScrollArrows(canvas, rect, FEarliestLastRow<TopRow(), FLatestFirstRow> TopRow() + visible - 1,
                     !IsRightToLeft());
}

// ---- Cells and timed entries ------------------------------------------------

void TSPDayPlanner::PaintColumnBackground(QPainter& canvas, const TSPRect& area, TColor color, int firstRow,
                                          int rowHeight, int activeFirst, int activeLast) const
{
    // activeFirst .. activeLast (exclusive) are the working-hours rows.
    const int activeTop = std::clamp(area.Top + (activeFirst - firstRow) * rowHeight, area.Top, area.Bottom);
    // Both bounds are clamped to the area, so the three parts below always fill it without gap or
    // overlap, and some may be empty. For an area from 0 to 200, rows of 20, firstRow 10 and
    // active rows 8 to 18, the top bound goes from -40 to 0 and the bottom one is 160. The clamp
    // needs an area whose top is not below its bottom.
    const int activeBottom =
        std::clamp(area.Top + (activeLast - firstRow) * rowHeight, area.Top, area.Bottom);
    DrawLightCell(canvas, TSPRect(area.Left, area.Top, area.Right, activeTop), color, false);
    DrawLightCell(canvas, TSPRect(area.Left, activeTop, area.Right, activeBottom), color, true);
    DrawLightCell(canvas, TSPRect(area.Left, activeBottom, area.Right, area.Bottom), color, false);
}

// Paints a timed entry as a time bar on the reading side and a body with icons and subject beside
// it. The box covers whole rows; the bar shows the exact times within them.
void TSPDayPlanner::PaintTimedEntry(QPainter& canvas, const TSPDisplayItem* displayItem, const TSPRect& box,
                                    bool extendsBefore, bool extendsAfter, int rowHeight, bool selected,
                                    bool hot, bool screen, int barWidth)
{
    TSPPlanItem* item = displayItem->Item;
    const bool mirrored = IsRightToLeft();
    // A box in a lane narrower than the time bar is all time bar.
    barWidth = std::min(barWidth, box.Width());
    const TSPRect bar = mirrored ? TSPRect(box.Right - barWidth, box.Top, box.Right, box.Bottom)
                                 : TSPRect(box.Left, box.Top, box.Left + barWidth, box.Bottom);
    const TSPRect body = mirrored ? TSPRect(box.Left, box.Top, box.Right - barWidth, box.Bottom)
                                  : TSPRect(box.Left + barWidth, box.Top, box.Right, box.Bottom);
    const int penWidth = screen ? 1 : std::max(1, PrintLayout().PenWidth);
    // On paper the border colour is read from the painter's pen, so the caller must set it before
    // the call, and it has to be read here before the pen changes to the text colour.
    const QColor lineColor = screen ? gray : canvas.pen().color();

    // The time bar, filled in the entry's kind from its exact start to
    // its exact end.
    TSPRect kind = bar;
    // The fraction tells how far into its first row the entry starts: with rows of 20, a fraction
    // of 0.5 moves the top down by 10. If the entry began before the box, the bar is filled from
    // the very top.
    if (!extendsBefore)
        kind.Top += static_cast<int>(std::trunc(rowHeight * displayItem->StartFraction));
    // Likewise at the end: a fraction of 0.25 in a row of 20 takes 15 off the bottom.
    if (!extendsAfter)
        kind.Bottom -= static_cast<int>(std::trunc((1 - displayItem->EndFraction) * rowHeight));
    // An entry of no or almost no length still shows a piece of two dots, unless the bar ends
    // sooner.
    if (kind.Bottom <= kind.Top)
        kind.Bottom = std::min(bar.Bottom, kind.Top + 2);
    // Two borders and at least as much between them need three pen widths.
    if (bar.Width() < 3 * penWidth) {
        // Too narrow for its borders: the box is a line in the border
        // colour with the kind from start to end on it.
        canvas.fillRect(bar.ToQRect(), selected ? SPQColor(clHighlight) : lineColor);
        DrawKindBar(canvas, kind, item->Kind());
        return;
    }
    canvas.fillRect(bar.ToQRect(), Qt::white);
    SPFrameRect(canvas, bar, lineColor, penWidth);
    DrawKindBar(canvas, kind, item->Kind());
    SPFrameRect(canvas, kind, lineColor, penWidth);

    // The time bar has used up the whole lane, so there is no room for a body, icons or text; on
    // the screen the shadow is still painted.
    if (body.Width() <= 0) {
        if (screen)
            DrawShadow(canvas, box);
        return;
    }
    TSPRect textArea;
    if (screen) {
        GradientFill(canvas, body, item->Color(), clWhite, false);
        SPFrameRect(canvas, body, selected ? SPQColor(clHighlight) : gray);
        if (selected)
            SPFrameRect(canvas, body.Inflated(-1, -1), SPQColor(clHighlight));
        if (hot)
            DrawGlow(canvas, body.Inflated(selected ? -2 : -1, selected ? -2 : -1));
        textArea = TSPRect(body.Left + 2, body.Top + 1, body.Right - 2, body.Bottom - 1);
        DrawItemIcons(canvas, textArea, imagesOf(this), &item->Icons(), mirrored);
        textArea = textArea.Inflated(0, -1);
        canvas.setPen(SPQColor(clWindowText));
    } else {
        const int p = std::max(1, PrintLayout().Spacing);
        canvas.fillRect(body.ToQRect(), Qt::white);
        SPFrameRect(canvas, body, lineColor, penWidth);
        textArea = body.Inflated(-p, -p);
        DrawPrintIcons(canvas, textArea, imagesOf(this), &item->Icons(), clWhite);
        canvas.setPen(SPQColor(PrintFontColor()));
    }
    canvas.setBrush(Qt::NoBrush);
    // The text is confined to the box whatever the icons and insets have left, and the same area
    // decides how much of the subject is laid out.
    const TSPRect shownArea = textArea.Intersected(box);
    SPDrawClippedText(canvas, shownArea, textFlags(mirrored) | Qt::AlignTop | Qt::TextWordWrap,
                      shownText(canvas, item->Subject(), shownArea));
    if (screen)
        DrawShadow(canvas, box);
}

// Paints the columns into FCellBitmap and copies the finished picture to the canvas in one step,
// so half-painted cells are not seen. Within a column the order is background, selection, strip,
// lines and then entries, each lying over the one before.
void TSPDayPlanner::DrawCells(QPainter& canvas, const TSPRect& rect)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    if (rect.IsEmpty())
        return;
    const QSize client = viewport()->size();
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize bitmapSize = FCellBitmap.isNull() ? QSize() : FCellBitmap.deviceIndependentSize().toSize();
    // The bitmap is kept while the view fits into it with at most 32 pixels to spare. One made for
    // a width of 800 is 832 wide and serves widths from 800 to 832, so small size changes do not
    // cost a new one. A change of the pixel ratio always does.
    if (FCellBitmap.isNull() || bitmapSize.width() < client.width() ||
        bitmapSize.height() < client.height() || bitmapSize.width() > client.width() + 32 ||
        bitmapSize.height() > client.height() + 32 || FCellBitmap.devicePixelRatio() != ratio) {
        // The size is in device pixels, while the ratio set on the next line lets the painter work
        // in the same logical coordinates as the viewport.
        FCellBitmap = QPixmap((QSizeF(client.width() + 32, client.height() + 32) * ratio).toSize());
        FCellBitmap.setDevicePixelRatio(ratio);
    }

    QPainter painter(&FCellBitmap);
    // A painter on a pixmap does not take over the settings of the widget, so the font and
    // direction must be given to it.
    painter.setFont(font());
    painter.setLayoutDirection(layoutDirection());
    // The bitmap uses viewport coordinates, so the rectangle needs no shift here or when it is
    // copied at 0, 0.
    painter.setClipRect(rect.ToQRect());
    const int rowHeight = std::max(1, GetRowHeights(0));
    const int columns = Columns().Count();
    const bool mirrored = IsRightToLeft();
    // Selected cells are highlighted only while no entry is selected, so the view shows one kind
    // of selection at a time.
    const bool noEntrySelected = SelectedCount() == 0;
    const TSPCellRect& selection = Selection();
    // When only the active time is shown, the row numbers already start at its first row, so the
    // working hours begin at 0.
    const int activeFirst = FShowActiveTimeOnly ? 0 : FActiveStartRow;
    const int activeLast = activeFirst + FActiveRowCount;
    const int rowsPerHour = std::max(1, 60 / MinutesPerRow());
    const int hourOffset = FShowActiveTimeOnly ? FActiveStartRow : 0;
    const auto rowTop = [&](int row) { return rect.Top + (row - TopRow()) * rowHeight; };

    if (columns == 0)
        FillBackground(painter, rect);
    for (int col = 0; col < columns; ++col) {
        const TSPPlannerColumn* column = Columns()[col];
        const int left = column->Left();
        const int right = column->Right();
        const bool last = col == columns - 1;
        const TColor color = column->BackColor() != clNone ? column->BackColor() : BackgroundColor();
        // The 6 pixels left out are the white strip of 5 and its line of 1. For a column starting
        // at 100 the strip covers 100 to 104, the line is at 105 and the cells begin at 106.
        const TSPRect area = mirrored ? TSPRect(left, rect.Top, right - 6, rect.Bottom)
                                      : TSPRect(left + 6, rect.Top, right, rect.Bottom);
        PaintColumnBackground(painter, area, color, TopRow(), rowHeight, activeFirst, activeLast);

        if (noEntrySelected && col >= selection.FirstCol && col <= selection.LastCol) {
            // The selection runs on in time from column to column rather than forming a rectangle.
            // From column 1, row 10 to column 3, row 4 it covers column 1 from row 10 down, all of
            // column 2, and column 3 down to row 4.
            const int top = col == selection.FirstCol ? rowTop(std::max(0, selection.FirstRow)) : rowTop(0);
            // A negative last row means that no cell of this column is taken in: bottom equals top
            // and the empty band is skipped.
            const int bottom = col == selection.LastCol
                                   ? (selection.LastRow < 0 ? top : rowTop(selection.LastRow + 1))
                                   : rowTop(RowCount());
            const TSPRect band = TSPRect(area.Left, top, area.Right, bottom).Intersected(rect);
            if (!band.IsEmpty())
                painter.fillRect(band.ToQRect(), SPQColor(clHighlight));
        }

        const TSPRect strip = mirrored ? TSPRect(right - 5, rect.Top, right, rect.Bottom)
                                       : TSPRect(left, rect.Top, left + 5, rect.Bottom);
        painter.fillRect(strip.ToQRect(), Qt::white);
        const int stripLine = mirrored ? right - 6 : left + 5;
        painter.fillRect(QRect(stripLine, rect.Top, 1, rect.Height()), gray);

        const QColor thinLine = rowLineColor(color);
        for (int row = TopRow(); row < RowCount() && rowTop(row) < rect.Bottom; ++row) {
            const int top = rowTop(row);
            // All columns but the last leave one pixel at their far side for the separator drawn
            // after the rows.
            const TSPRect cell = mirrored ? TSPRect(left + (last ? 0 : 1), top, right - 6, top + rowHeight)
                                          : TSPRect(left + 6, top, right - (last ? 0 : 1), top + rowHeight);
            // The test spares a save and restore per cell when no handler is set.
            if (OnDrawCell) {
                painter.save();
                DoDrawCell(painter, col, row, cell, noEntrySelected && IsCellSelected(col, row));
                painter.restore();
            }
            const bool hourLine = (row + hourOffset + 1) % rowsPerHour == 0;
            painter.fillRect(QRect(cell.Left, cell.Bottom - 1, cell.Width(), 1), hourLine ? gray : thinLine);
        }
        if (!last)
            painter.fillRect(QRect(mirrored ? left : right - 1, rect.Top, 1, rect.Height()), gray);

        const TSPDisplayItems* list = ColumnList(col);
        for (int i = 0; list && i < list->Count(); ++i) {
            const TSPDisplayItem* displayItem = list->Items(i);
            TSPRect box;
            bool extendsBefore = false;
            bool extendsAfter = false;
            GetDisplayItemRect(displayItem, col, 0, box, extendsBefore, extendsAfter);
            // Entries scrolled out of view are skipped before any painting, with one row of margin
            // above the visible part.
            if (box.IsEmpty() || box.Bottom < rect.Top - rowHeight || box.Top > rect.Bottom)
                continue;
            TSPPlanItem* item = displayItem->Item;
            const bool selected = IsSelected(item);
            const bool hot = HotItem() == item;
            painter.save();
            const bool drawn =
                DoDrawItem(item, painter, box, extendsBefore, extendsAfter, selected, hot, rect);
            painter.restore();
            if (drawn)
                continue;
            painter.save();
            // The bar width of 6 equals the strip with its line.
            PaintTimedEntry(painter, displayItem, box, extendsBefore, extendsAfter, rowHeight, selected, hot,
                            true, 6);
            painter.restore();
        }
    }
    // The painter has to be finished before its pixmap is drawn to another one.
    painter.end();

    canvas.save();
    canvas.setClipRect(rect.ToQRect());
    canvas.drawPixmap(0, 0, FCellBitmap);
    canvas.restore();
}

// ---- Printing ---------------------------------------------------------------

void TSPDayPlanner::CalcPrintLayout(QPainter& canvas, const TSPRect& pageRect, bool fitRows)
{
    TSPBasePlanner::CalcPrintLayout(canvas, pageRect, fitRows);
    const int dpi = canvas.device() ? canvas.device()->logicalDpiX() : 96;
    // A twentieth of an inch, but at least 5 dots: 600 dots per inch give 30, while 96 would give
    // 4 and is raised to 5. PrintCells uses it for the strip and for the entries' time bars, so
    // this must run before it.
    FPrintBarWidth = std::max(5, dpi / 20);
}

namespace {

// The printed all-day band's height for a number of lines.
int allDayBandHeight(int lines, const TSPPrintLayout& print)
{
    // Every line takes the text height and four spacings, and the band adds four more. Three lines
    // with a text height of 40 and a spacing of 5 need 60 * 3 + 20 = 200. Without lines there is
    // no band at all.
    return lines > 0 ? (print.TextHeight + 4 * print.Spacing) * lines + 4 * print.Spacing : 0;
}

} // namespace

// Lowers the print font step by step until all rows and all-day lines fit on the page, the
// smallest allowed size is reached, or the size can't be lowered any further.
void TSPDayPlanner::PrepareFitPrint(QPainter& canvas, const TSPRect& pageRect)
{
    TSPBasePlanner::PrepareFitPrint(canvas, pageRect);
    for (;;) {
        // The layout follows from the font, so it is calculated again after each step, and once
        // more for the size that is finally kept.
        CalcPrintLayout(canvas, pageRect, false);
        const TSPPrintLayout& print = PrintLayout();
        // Calculated in 64 bits, because many rows times a height in printer dots can be large.
        const qint64 needed =
            qint64(print.Cells.Top) + qint64(RowCount()) * print.RowHeight + print.Footer.Height();
        // A smaller size is also worth it while all-day lines are left out.
        const bool allDayCut = print.AllDay.Height() < allDayBandHeight(PrintAllDayLines(), print);
        if ((needed <= pageRect.Bottom && !allDayCut) || PrintFont().pointSize() <= SPMinFitPrintPointSize)
            break;
        if (!LowerPrintFontSize())
            break;
    }
}

void TSPDayPlanner::PrintHeader(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                                TColor lineColor, int page)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::PrintHeader(canvas, backColor, headerBackColor, textColor, lineColor, page);
    const TSPPrintLayout& print = PrintLayout();
    const TSPRect& band = print.Header;
    if (band.IsEmpty() || Columns().Count() == 0)
        return;
    const int th = print.TextHeight;
    const int p = print.Spacing;
    const bool grouped = GroupBy() != grNone && Resources().Count() > 0;
    const bool byDate = GroupBy() == grDate && grouped;
    const int zero =
        std::max(1, QFontMetrics(canvas.font(), canvas.device()).horizontalAdvance(QLatin1Char('0')));
    const QString format = PrintHeaderDateFormat(zero);
    // The pen and brush that came in are put back at the end, so the header's text colour does not
    // reach what is printed next.
    const QPen pen = canvas.pen();
    const QBrush brush = canvas.brush();
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(SPQColor(textColor));
    // The top two text heights of the band stay free of captions. With groups, the dates take one
    // line at the bottom, 50 high for a text height of 40 and a spacing of 5, and the group
    // captions fill the space between.
    const int cellsTop = grouped ? band.Bottom - (th + 2 * p) : band.Top + 2 * th;
    if (!byDate) {
        for (int col = 0; col < Columns().Count(); ++col) {
            const TSPColumnSpan span = PrintColumn(col);
            DrawDateCaption(canvas, TSPRect(span.Left + p, cellsTop + p, span.Right - p, band.Bottom - p),
                            ColumnDay(col), format, false);
        }
    }
    if (grouped) {
        canvas.setPen(pen);
        const TSPRect captions(band.Left, band.Top + 2 * th, band.Right, cellsTop);
        // DrawGroupCaptions uses the current pen for names and separators alike. A copy of the
        // incoming pen keeps its width and changes just the colour.
        QPen textPen = pen;
        textPen.setColor(SPQColor(textColor));
        canvas.setPen(textPen);
        DrawGroupCaptions(
            canvas, captions, format, [this](int c) { return PrintColumn(c); }, false);
    }
    canvas.setPen(pen);
    canvas.setBrush(brush);
}

void TSPDayPlanner::PrintAllDayBand(QPainter& canvas, TColor backColor, TColor headerBackColor,
                                    TColor textColor, TColor lineColor, int page)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::PrintAllDayBand(canvas, backColor, headerBackColor, textColor, lineColor, page);
    const TSPRect& band = PrintLayout().AllDay;
    if (band.IsEmpty() || Columns().Count() == 0)
        return;
    const std::vector<std::pair<int, int>> groups = AllDayGroups();
    const QImage more = GetMoreBitmap(this);
    // The mark in the size it has on a screen of 96 dots per inch.
    const int dpi = canvas.device() ? canvas.device()->logicalDpiX() : 96;
    // The scale is a whole number: 600 / 96 gives 6, and a device below 96 dots per inch still
    // gets 1 rather than a mark of no size.
    const QSize markSize = more.size() * std::max(1, dpi / 96);
    const int p = PrintLayout().Spacing;
    std::set<int> marked;
    for (const auto& [group, col] : groups) {
        const TSPDisplayItems* list = DayList(group);
        for (int i = 0; list && i < list->Count(); ++i) {
            const TSPDisplayItem* displayItem = list->Items(i);
            TSPRect bar;
            bool extendsBefore = false;
            bool extendsAfter = false;
            GetDisplayItemPrintRect(displayItem, col, -1, bar, extendsBefore, extendsAfter);
            if (bar.IsEmpty())
                continue;
            if (bar.Bottom > band.Bottom) {
                // A line the page has no room for: as on the screen, the
                // days it covers show the mark for more entries.
                for (const int c : ColumnsToMarkForMore(displayItem, col, marked)) {
                    const TSPColumnSpan span = PrintColumn(c);
                    const int x = IsRightToLeft() ? span.Left + 2 * p : span.Right - markSize.width() - 2 * p;
                    canvas.drawImage(QRect(QPoint(x, band.Bottom - markSize.height() - 2 * p), markSize),
                                     more);
                }
                continue;
            }
            canvas.save();
            // Nothing is selected or hot on paper, so both flags are false here and in the
            // standard painting below.
            const bool drawn =
                DoDrawItem(displayItem->Item, canvas, bar, extendsBefore, extendsAfter, false, false, band);
            canvas.restore();
            if (drawn)
                continue;
            canvas.save();
            canvas.setClipRect(band.ToQRect());
            PaintAllDayEntry(canvas, displayItem, bar, false, false, false, lineColor);
            canvas.restore();
        }
    }
}

void TSPDayPlanner::PrintRuler(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                               TColor lineColor, int page)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    TSPBasePlanner::PrintRuler(canvas, backColor, headerBackColor, textColor, lineColor, page);
    const TSPPrintLayout& print = PrintLayout();
    if (print.Ruler.IsEmpty() || print.RowHeight <= 0)
        return;
    const int rowsPerPage = std::max(1, print.Cells.Height() / print.RowHeight);
    // Pages count from 1. With cells 1000 high and rows of 30, a page holds 33 rows and page 2
    // shows rows 33 to 65. PrintCells uses the same calculation, and the two must stay alike or
    // the times will not match the rows.
    const int firstRow = (page - 1) * rowsPerPage;
    const int lastRow = std::min(RowCount() - 1, firstRow + rowsPerPage - 1);
    const int zero =
        std::max(1, QFontMetrics(canvas.font(), canvas.device()).horizontalAdvance(QLatin1Char('0')));
    // The width comes from the ruler but the height from the cells, so that the first label starts
    // level with the first row.
    const TSPRect area(print.Ruler.Left, print.Cells.Top, print.Ruler.Right, print.Cells.Bottom);
    canvas.save();
    canvas.setClipRect(area.ToQRect());
    // Lines in the print line colour; the text takes the band's colour.
    QPen pen = canvas.pen();
    pen.setColor(SPQColor(lineColor));
    canvas.setPen(pen);
    PaintRuler(canvas, area, firstRow, lastRow, print.RowHeight, zero, false);
    canvas.restore();
}

void TSPDayPlanner::PrintCells(QPainter& canvas, TColor /*backColor*/, TColor /*headerBackColor*/,
                               TColor /*textColor*/, TColor lineColor, int page)
{
    const SPScopedDirection direction(canvas, layoutDirection());
    const TSPPrintLayout& print = PrintLayout();
    const TSPRect& grid = print.Cells;
    if (grid.IsEmpty())
        return;
    const int rowHeight = std::max(1, print.RowHeight);
    const int rowsPerPage = std::max(1, grid.Height() / rowHeight);
    const int firstRow = (page - 1) * rowsPerPage;
    const int lastRow = std::min(RowCount() - 1, firstRow + rowsPerPage - 1);
    const int columns = Columns().Count();
    const bool mirrored = IsRightToLeft();
    const int penWidth = std::max(1, print.PenWidth);
    const QColor line = SPQColor(lineColor);
    const int activeFirst = FShowActiveTimeOnly ? 0 : FActiveStartRow;
    const int activeLast = activeFirst + FActiveRowCount;
    const int rowsPerHour = std::max(1, 60 / MinutesPerRow());
    const int hourOffset = FShowActiveTimeOnly ? FActiveStartRow : 0;
    const int strip = FPrintBarWidth;

    canvas.save();
    canvas.setClipRect(grid.ToQRect());
    for (int col = 0; col < columns; ++col) {
        const TSPColumnSpan span = PrintColumn(col);
        const TColor color =
            Columns()[col]->BackColor() != clNone ? Columns()[col]->BackColor() : BackgroundColor();
        const TSPRect area = mirrored ? TSPRect(span.Left, grid.Top, span.Right - strip, grid.Bottom)
                                      : TSPRect(span.Left + strip, grid.Top, span.Right, grid.Bottom);
        PaintColumnBackground(canvas, area, color, firstRow, rowHeight, activeFirst, activeLast);
        const TSPRect stripRect = mirrored ? TSPRect(span.Right - strip, grid.Top, span.Right, grid.Bottom)
                                           : TSPRect(span.Left, grid.Top, span.Left + strip, grid.Bottom);
        canvas.fillRect(stripRect.ToQRect(), Qt::white);
        const QColor thinLine = rowLineColor(color);
        for (int row = firstRow; row <= lastRow; ++row) {
            const int top = grid.Top + (row - firstRow) * rowHeight;
            const TSPRect cell(area.Left, top, area.Right, top + rowHeight);
            canvas.save();
            // A handler can paint printed cells too; they are never reported as selected.
            DoDrawCell(canvas, col, row, cell, false);
            canvas.restore();
            const bool hourLine = (row + hourOffset + 1) % rowsPerHour == 0;
            // The line at a full hour crosses the strip as well and has the full pen width. The
            // others stay within the cells at half of it, though never below one dot: a pen of 4
            // gives lines of 4 and 2.
            if (hourLine)
                canvas.fillRect(QRect(span.Left, cell.Bottom - penWidth, span.Right - span.Left, penWidth),
                                line);
            else
                canvas.fillRect(QRect(cell.Left, cell.Bottom - std::max(1, penWidth / 2), cell.Width(),
                                      std::max(1, penWidth / 2)),
                                thinLine);
        }
        canvas.fillRect(
            QRect(mirrored ? stripRect.Left : stripRect.Right - penWidth, grid.Top, penWidth, grid.Height()),
            line);
        if (col < columns - 1)
            canvas.fillRect(
                QRect(mirrored ? span.Left : span.Right - penWidth, grid.Top, penWidth, grid.Height()), line);

        const TSPDisplayItems* list = ColumnList(col);
        for (int i = 0; list && i < list->Count(); ++i) {
            const TSPDisplayItem* displayItem = list->Items(i);
            // Slots of timed entries are row numbers, so entries that lie wholly on other pages
            // drop out before their boxes are worked out.
            if (displayItem->EndSlot < firstRow || displayItem->StartSlot > lastRow)
                continue;
            TSPRect box;
            bool extendsBefore = false;
            bool extendsAfter = false;
            GetDisplayItemPrintRect(displayItem, col, 0, box, extendsBefore, extendsAfter);
            if (box.IsEmpty())
                continue;
            // The box is placed as if all rows ran on below each other on one sheet. Shifting it
            // by the rows of the earlier pages brings it onto this one: on page 2 of the example
            // with 33 rows of 30, by 990.
            box.Top -= firstRow * rowHeight;
            box.Bottom -= firstRow * rowHeight;
            if (box.Bottom <= grid.Top || box.Top >= grid.Bottom)
                continue;
            canvas.save();
            const bool drawn =
                DoDrawItem(displayItem->Item, canvas, box, extendsBefore, extendsAfter, false, false, grid);
            canvas.restore();
            if (drawn)
                continue;
            canvas.save();
            // PaintTimedEntry takes its border colour from this pen when it prints.
            QPen pen(line);
            pen.setWidth(penWidth);
            canvas.setPen(pen);
            // An entry that goes on from or to another page counts as extending there. Its start
            // or end fraction is then not applied, since that belongs to a row which this page
            // does not show.
            PaintTimedEntry(canvas, displayItem, box, extendsBefore || displayItem->StartSlot < firstRow,
                            extendsAfter || displayItem->EndSlot > lastRow, rowHeight, false, false, false,
                            strip);
            canvas.restore();
        }
    }
    canvas.restore();
    // Drawn last and outside the clip, so the frame lies over the ends of the lines and entries.
    SPFrameRect(canvas, grid, line, penWidth);
}

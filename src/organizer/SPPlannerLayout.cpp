/*
 * Turns text metrics, line counts and a scroll position into pixel rectangles for screen and
 * paper, and decides where points, cursor keys and drags lead. On screen the order is bands first,
 * then columns and rows from the cells band, then hit testing; CellAt and CellRect rely on that
 * geometry being filled in. SPShareEvenly supplies both column widths and fitted row heights, so
 * these add up to the space given. Row -1 stands for the all-day band throughout, and row numbers
 * from 0 up index the row lists. Apart from TSPGridGeometry the routines keep no state between
 * calls and work from their arguments and the current locale.
 */
#include "SPPlannerLayout.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "myvtutils.h"

// ---- TSPRect ----------------------------------------------------------------

TSPRect TSPRect::Intersected(const TSPRect& other) const
{
    // When the two do not overlap, the larger Left can exceed the smaller Right; such an inverted
    // result, or one of zero width from rectangles that merely touch, is replaced by the all-zero
    // rectangle, so every empty result compares equal.
    const TSPRect result{std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                         std::min(Bottom, other.Bottom)};
    return result.IsEmpty() ? TSPRect() : result;
}

// ---- Band, column and row layout --------------------------------------------

namespace {

// value / divisor rounded to the nearest integer, halves to even; value >= 0
// and divisor > 0.
int divideRoundHalfEven(int value, int divisor)
{
    const int quotient = value / divisor;
    // Comparing twice the remainder with the divisor finds the half without fractions: 5 / 2
    // leaves 1, twice that equals 2, and the even quotient 2 stays; 7 / 2 ties as well, but its
    // odd quotient 3 goes up to 4.
    const int twiceRemainder = 2 * (value % divisor);
    if (twiceRemainder > divisor || (twiceRemainder == divisor && (quotient % 2) != 0))
        return quotient + 1;
    return quotient;
}

} // namespace

QList<int> SPShareEvenly(int total, int count)
{
    QList<int> parts;
    if (count <= 0)
        return parts;
    parts.reserve(count);
    // Dividing what is left by the parts still to come carries each rounding error forward, and
    // the last division is by 1, so the parts add up exactly to the total. Sharing 10 over 4 gives
    // 2, 3, 2, 3.
    int remaining = std::max(0, total);
    for (int i = 0; i < count; ++i) {
        const int part = divideRoundHalfEven(remaining, count - i);
        parts.append(part);
        remaining -= part;
    }
    return parts;
}

TSPBands SPLayoutBands(const TSPRect& client, const TSPBandMetrics& m, bool mirrored)
{
    const int lineHeight = m.TextHeight + 6;
    // A band with no lines gets height 0 but keeps its place, so the bands below it close up
    // without special cases.
    const int headerHeight = m.HeaderLines >= 1 ? lineHeight * m.HeaderLines : 0;
    const int allDayHeight = m.AllDayLines >= 1 ? lineHeight * m.AllDayLines + 8 : 0;
    const int rulerWidth = m.RulerChars >= 1 ? m.AverageCharWidth * m.RulerChars + 6 : 0;
    const int footerHeight = m.FooterLines >= 1 ? lineHeight * m.FooterLines : 0;

    int stripLeft = client.Left;
    // The strip is cut at the client's far edge, so a client narrower than the ruler leaves the
    // main bands with width 0 instead of a negative one.
    int stripRight = std::min(client.Right, client.Left + rulerWidth);
    int mainLeft = stripRight;
    int mainRight = client.Right;
    if (mirrored) {
        stripRight = client.Right;
        stripLeft = std::max(client.Left, client.Right - rulerWidth);
        mainLeft = client.Left;
        mainRight = stripLeft;
    }

    TSPBands bands;
    bands.Header = {mainLeft, client.Top, mainRight, client.Top + headerHeight};
    bands.AllDay = {mainLeft, bands.Header.Bottom, mainRight, bands.Header.Bottom + allDayHeight};
    bands.Corner = {stripLeft, client.Top, stripRight, bands.AllDay.Bottom};
    // In a short client the footer gives way to the header and all-day bands. With the all-day
    // band ending at 90, a client bottom of 100 and a footer of 20, the footer starts at 90 rather
    // than 80 and the cells band has height 0.
    const int footerTop = std::max(bands.AllDay.Bottom, client.Bottom - footerHeight);
    bands.Footer = {client.Left, footerTop, client.Right, std::max(footerTop, client.Bottom)};
    bands.Cells = {mainLeft, bands.AllDay.Bottom, mainRight, footerTop};
    bands.Ruler = {stripLeft, bands.AllDay.Bottom, stripRight, footerTop};
    return bands;
}

QList<TSPColumnSpan> SPLayoutColumns(const TSPRect& cells, int count, bool mirrored)
{
    QList<TSPColumnSpan> columns;
    const QList<int> widths = SPShareEvenly(cells.Width(), count);
    columns.reserve(widths.size());
    // Column 0 starts at the right edge when mirrored, so a column index keeps its meaning and
    // just the pixel positions run the other way. Each span still has Left no greater than Right.
    int edge = mirrored ? cells.Right : cells.Left;
    for (const int width : widths) {
        if (mirrored) {
            columns.append({edge - width, edge});
            edge -= width;
        } else {
            columns.append({edge, edge + width});
            edge += width;
        }
    }
    return columns;
}

QList<int> SPRowHeights(int rowCount, bool fitRows, int cellsHeight, int defaultRowHeight, int textHeight)
{
    if (rowCount <= 0)
        return {};
    if (fitRows)
        return SPShareEvenly(cellsHeight, rowCount);
    const int height = defaultRowHeight >= 1 ? defaultRowHeight : textHeight + 6;
    return QList<int>(rowCount, height);
}

void TSPGridGeometry::SetRows(const QList<int>& heights)
{
    // RowHeights and RowTops must stay the same length, since CellRect indexes both with one row
    // number. Tops count from row 0, not from the screen: heights 20, 20, 25 give tops 0, 20, 40.
    // TopRow is left alone, so a shorter row list may call for clamping it again.
    RowHeights = heights;
    RowTops.resize(heights.size());
    int top = 0;
    for (qsizetype i = 0; i < heights.size(); ++i) {
        RowTops[i] = top;
        top += heights[i];
    }
}

int TSPGridGeometry::VisibleRows() const
{
    if (FitRows || RowHeights.isEmpty() || RowHeights[0] <= 0)
        return RowCount();
    // Row 0 speaks for all rows, which holds for the equal heights SPRowHeights gives without
    // fitRows. A partly visible row is not counted: a band of 105 with rows of 20 shows 5.
    return std::max(0, Bands.Cells.Height() / RowHeights[0]);
}

int TSPGridGeometry::ClampTopRow(int row) const
{
    if (FitRows)
        return 0;
    // With 24 rows and 10 visible the last top row is 14, so a request for 20 gives 14. The lower
    // bound of 0 matters when more rows fit than exist, because std::clamp needs its upper limit
    // not to be below its lower one.
    const int last = std::max(0, RowCount() - VisibleRows());
    return std::clamp(row, 0, last);
}

void TSPGridGeometry::CellAt(int x, int y, int& col, int& row, TSPRect& rect) const
{
    const bool inCells = Bands.Cells.Contains(x, y);
    const bool inAllDay = Bands.AllDay.Contains(x, y);
    col = -1;
    row = -2;
    if (!inCells && !inAllDay)
        return;
    // Both edges count as inside, so a point on a shared edge goes to the lower-numbered column:
    // with columns 0 to 50 and 50 to 100, x = 50 is in column 0, and also in column 0 when
    // mirroring swaps the two spans.
    for (int i = 0; i < ColumnCount(); ++i) {
        if (Columns[i].Left <= x && x <= Columns[i].Right) {
            col = i;
            break;
        }
    }
    // Without a matching column the rectangle spans the full width of the cells band, while col
    // stays -1.
    const int left = col >= 0 ? Columns[col].Left : Bands.Cells.Left;
    const int right = col >= 0 ? Columns[col].Right : Bands.Cells.Right;
    if (inAllDay) {
        row = -1;
        rect = {left, Bands.AllDay.Top, right, Bands.AllDay.Bottom};
        return;
    }
    // TopRow is drawn at the top of the band, so the walk starts there and adds heights. With the
    // band at 30, rows of 20 and TopRow 2, y = 55 passes row 2 (30 to 50) and lands in row 3 (50
    // to 70). A row of height 0 is never hit.
    int top = Bands.Cells.Top;
    int r = std::max(0, TopRow);
    for (; r < RowCount(); ++r) {
        const int bottom = top + RowHeights[r];
        if (bottom > y) {
            row = r;
            rect = {left, top, right, bottom};
            return;
        }
        top = bottom;
    }
    // The point is in the blank space under the last row. RowCount is not a usable row index, and
    // CellRect answers it with an empty rectangle.
    row = RowCount();
    rect = {left, top, right, std::max(top, Bands.Cells.Bottom)};
}

TSPRect TSPGridGeometry::CellRect(int col, int row) const
{
    if (col < 0 || col >= ColumnCount())
        return {};
    const TSPColumnSpan& span = Columns[col];
    if (row < 0)
        return {span.Left, Bands.AllDay.Top, span.Right, Bands.AllDay.Bottom};
    if (row >= RowCount())
        return {};
    // Subtracting the top of TopRow scrolls the grid and matches the walk in CellAt: with the band
    // at 30, rows of 20 and TopRow 2, row 3 starts at 30 + 60 - 40 = 50. The range check keeps the
    // lookup inside RowTops. The result is not clipped, so rows above TopRow lie above the band.
    const int top = Bands.Cells.Top + RowTops[row] - (TopRow > 0 && TopRow < RowCount() ? RowTops[TopRow] : 0);
    return {span.Left, top, span.Right, top + RowHeights[row]};
}

// ---- Cell selection and cursor movement -------------------------------------

TSPCellRect SPNormalizeSelection(const TSPCellRect& selection, bool byColumns)
{
    // Rows and columns are swapped together because whole cells change places. A selection is a
    // run in reading order, not a block, so FirstCol may stay greater than LastCol: going by rows,
    // column 1 row 5 to column 3 row 2 becomes column 3 row 2 to column 1 row 5.
    TSPCellRect s = selection;
    if (!byColumns) {
        if (s.LastRow < s.FirstRow) {
            std::swap(s.FirstRow, s.LastRow);
            std::swap(s.FirstCol, s.LastCol);
        }
        if (s.FirstRow == s.LastRow && s.LastCol < s.FirstCol)
            std::swap(s.FirstCol, s.LastCol);
    } else {
        if (s.LastCol < s.FirstCol) {
            std::swap(s.FirstCol, s.LastCol);
            std::swap(s.FirstRow, s.LastRow);
        }
        if (s.FirstCol == s.LastCol && s.LastRow < s.FirstRow)
            std::swap(s.FirstRow, s.LastRow);
    }
    return s;
}

bool SPIsCellInSelection(const TSPCellRect& selection, int col, int row, bool byColumns, int rowCount, int colCount)
{
    // Each cell becomes its position in reading order, computed in 64 bits to avoid overflow. By
    // columns with 48 rows, a selection from column 1 row 40 (88) to column 2 row 10 (106)
    // contains column 2 row 5 (101) but not column 1 row 30 (78). The selection must be
    // normalised, or the range is empty.
    auto index = [&](int c, int r) -> qint64 {
        return byColumns ? qint64(c) * rowCount + r : qint64(r) * colCount + c;
    };
    const qint64 cell = index(col, row);
    return index(selection.FirstCol, selection.FirstRow) <= cell && cell <= index(selection.LastCol, selection.LastRow);
}

TSPCell SPMoveCursor(TSPCursorKey key, const TSPCell& current, const TSPCursorGrid& grid)
{
    TSPCell cell = current;
    switch (key) {
    case ckLeft:
        cell.Col += grid.Mirrored ? 1 : -1;
        break;
    case ckRight:
        cell.Col += grid.Mirrored ? -1 : 1;
        break;
    case ckUp:
        --cell.Row;
        break;
    case ckDown:
        ++cell.Row;
        break;
    case ckPageUp:
        // Page Up leaves the cursor in the all-day band if it is already there. A page moves
        // PageRows - 1 rows, so one row stays in common: with PageRows 10, row 12 goes to 3 and
        // row 4 stops at 0.
        if (cell.Row >= 0)
            cell.Row = std::max(0, cell.Row - (grid.PageRows - 1));
        break;
    case ckPageDown:
        cell.Row = std::min(grid.RowCount - 1, cell.Row + (grid.PageRows - 1));
        break;
    case ckHome:
        cell = {0, 0};
        break;
    case ckEnd:
        cell = {grid.ColCount - 1, grid.RowCount - 1};
        break;
    }

    // These moves are returned without a validity check or a search, so Up or Down can give a row
    // outside the grid.
    const bool noSearch = key == ckPageUp || key == ckPageDown || ((key == ckUp || key == ckDown) && !grid.SelectByColumns);
    if (noSearch)
        return cell;
    // With no IsValidCell set every cell counts as invalid, which avoids calling an empty
    // std::function.
    const auto valid = [&grid](const TSPCell& c) { return grid.IsValidCell && grid.IsValidCell(c.Col, c.Row); };
    if (valid(cell))
        return cell;

    const int firstRow = grid.AllDayLines > 0 ? -1 : 0;
    // The search continues the way the key moves. End starts at the last cell and so looks
    // backward, while Home looks forward from the first.
    const bool backward = key == ckUp || key == ckEnd || (key == ckLeft && !grid.Mirrored) ||
                          (key == ckRight && grid.Mirrored);
    const auto outside = [&](const TSPCell& c) {
        return c.Col < 0 || c.Col > grid.ColCount - 1 || c.Row < firstRow || c.Row > grid.RowCount - 1;
    };
    if (grid.ColCount <= 0 || grid.RowCount <= 0)
        return cell;
    // The starting cell has already failed, so the step comes before the test. Overrunning a line
    // wraps to the next one: going by rows with 7 columns, Right from column 6 row 2 first gives
    // column 7, then column 0 row 3. The walk ends at a valid cell or once it leaves the grid.
    do {
        if (!grid.SelectByColumns) {
            if (backward) {
                if (--cell.Col < 0) {
                    cell.Col = grid.ColCount - 1;
                    --cell.Row;
                }
            } else if (++cell.Col > grid.ColCount - 1) {
                cell.Col = 0;
                ++cell.Row;
            }
        } else {
            if (backward) {
                if (--cell.Row < firstRow) {
                    cell.Row = grid.RowCount - 1;
                    --cell.Col;
                }
            } else if (++cell.Row > grid.RowCount - 1) {
                cell.Row = firstRow;
                ++cell.Col;
            }
        }
    } while (!valid(cell) && !outside(cell));
    return cell;
}

// ---- Mouse rules ------------------------------------------------------------

bool SPResizeStep(int resizeMode, TDateTime itemStart, TDateTime itemEnd, TDateTime cellStart, TDateTime cellEnd,
                  TDateTime anchorStart, TDateTime anchorEnd, TDateTime& newStart, TDateTime& newEnd)
{
    // The old times are set first, so a refused step hands back the entry unchanged.
    newStart = itemStart;
    newEnd = itemEnd;
    if (resizeMode == 1) {
        if (anchorStart < 0 || !(cellStart > 0 && cellStart < itemEnd))
            return false;
        // Moving by the distance between cells keeps the entry's offset within its cell: a start
        // of 09:10 with the anchor at 09:00 and the mouse at 10:00 becomes 10:10. That offset is
        // why the result is tested again: if the entry ends at 10:05, the cell passes the first
        // test but the new start does not.
        const TDateTime start = itemStart + cellStart - anchorStart;
        if (!(start < itemEnd))
            return false;
        newStart = start;
        return true;
    }
    if (resizeMode == 2) {
        if (anchorEnd < 0 || !(cellEnd >= 0 && cellEnd > itemStart))
            return false;
        const TDateTime end = itemEnd + cellEnd - anchorEnd;
        // The end must stay more than a millisecond after the start, so the entry cannot shrink to
        // nothing.
        if (!(end - itemStart > SPOneMillisecond))
            return false;
        newEnd = end;
        return true;
    }
    return false;
}

int SPResizeModeForPart(int hitPart, bool mirrored)
{
    switch (hitPart) {
    // Mirrored columns run right to left, so the left edge is then the later one and moves the
    // end. Top and bottom are not affected by mirroring.
    case hpLeftEdge:
        return mirrored ? 2 : 1;
    case hpTopEdge:
        return 1;
    case hpRightEdge:
        return mirrored ? 1 : 2;
    case hpBottomEdge:
        return 2;
    default:
        return 0;
    }
}

bool SPDropCopies(bool sameSource, bool copyOnDrop, bool grouped, const QString& firstResource,
                  const QString& targetResource)
{
    if (!sameSource)
        return true;
    // Within one source, a drop on the same resource is a move even with copyOnDrop set.
    return copyOnDrop && grouped && firstResource != targetResource;
}

// ---- Entry filter, hints, clock ---------------------------------------------

bool SPItemPassesFilter(const TSPPlanItem* item, TSPFilter filter, const QStringList& resourceNames)
{
    if (!item)
        return false;
    const bool kindShown = item->AllDay() ? filter.testFlag(flAllDay) : filter.testFlag(flNormal);
    if (!kindShown)
        return false;
    // This comes on top of the kind test, so a filter holding flPrivate alone shows nothing.
    if (item->Private() && !filter.testFlag(flPrivate))
        return false;
    if (!resourceNames.isEmpty() && !resourceNames.contains(item->Resource(), Qt::CaseSensitive))
        return false;
    return true;
}

namespace {

// Removes the time-zone part ("t") of a locale's time format; the hints
// show local times only.
QString withoutTimeZone(QString format)
{
    // The blanks around the zone go with it, so "HH:mm:ss t" becomes "HH:mm:ss". Being static, the
    // expression is built once.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    return format.remove(zone).trimmed();
}

QString shortDateText(TDateTime value)
{
    return QLocale().toString(qvdt::ToDate(value), QLocale::ShortFormat);
}

QString longTimeText(TDateTime value)
{
    return QLocale().toString(qvdt::ToTime(value), withoutTimeZone(QLocale().timeFormat(QLocale::LongFormat)));
}

} // namespace

QString SPItemHintText(const TSPPlanItem& item)
{
    QString period;
    const TDateTime start = item.StartTime();
    const TDateTime end = item.EndTime();
    // The whole part of a TDateTime is the day, so equal floors mean the same day. An entry from
    // 22:00 to midnight ends on the next day and is shown with both dates.
    if (item.AllDay())
        period = shortDateText(start) + QLatin1Char('-') + shortDateText(end);
    else if (std::floor(start) == std::floor(end))
        period = longTimeText(start) + QLatin1Char('-') + longTimeText(end);
    else
        period = shortDateText(start) + QLatin1Char(' ') + longTimeText(start) + QLatin1Char('-') +
                 shortDateText(end) + QLatin1Char(' ') + longTimeText(end);
    return period + QStringLiteral("\r\n") + item.Subject();
}

QString SPShownHintText(const QString& text)
{
    // The size counts UTF-16 units, and a text of exactly SPHintMaxChars is still shown whole. The
    // line break and dots are added on top of the cut text.
    if (text.size() <= SPHintMaxChars)
        return text;
    return TextStartOfWholeLetters(text, SPHintMaxChars) + QStringLiteral("\r\n.......");
}

TSPClockFormat SPEffectiveClockFormat(TSPClockFormat format, bool localeUses24Hours)
{
    if (format == cfLocaleDefault)
        return localeUses24Hours ? cf24Hours : cf12Hours;
    return format;
}

bool SPLocaleUses24Hours()
{
    // A format with a day-half designator (a or A outside quotes) is on the
    // 12-hour clock.
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // Quoted text in the format is literal, so the a in "HH 'a' mm" does not count, while the A in
    // "h:mm AP" does. A doubled quote flips the flag twice and leaves it as it was.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A')))
            return false;
    }
    return true;
}

// ---- Print layout -----------------------------------------------------------

TSPPrintLayout SPCalcPrintLayout(const TSPPrintInput& in)
{
    TSPPrintLayout out;
    // Integer division makes this 5 at 600 dpi and 0 below 108 dpi.
    out.PenWidth = (2 * in.DpiX) / 216;
    // At least 1, which also keeps every row height above 0 for the divisions further down. The
    // spacing is 0 for text lower than 10.
    out.TextHeight = std::max(1, in.TextHeight);
    const int th = out.TextHeight;
    const int p = th / 10;
    out.Spacing = p;
    const int rowCount = std::max(1, in.RowCount);
    const TSPRect& page = in.PageRect;
    const int pageHeight = page.Height();

    int headerHeight = (3 * th + 2 * p) * std::max(0, in.HeaderLines);
    const int footerHeight = (th + 2 * p) * std::max(0, in.FooterLines);
    const int allDayHeight = (th + 4 * p) * std::max(0, in.AllDayLines) + (in.AllDayLines > 0 ? 4 * p : 0);

    if (in.ControlFitRows) {
        // The all-day band is left out here and then taken from the header, along with the
        // rounding remainder. With a page of 1000, header 64, all-day 36, footer 24 and 24 rows,
        // each row gets 912 / 24 = 38 and the header shrinks to 1000 - 36 - 912 - 24 = 28, filling
        // the page exactly.
        out.RowHeight = (pageHeight - headerHeight - footerHeight) / rowCount;
        out.RowHeight = std::max(1, out.RowHeight);
        headerHeight = std::max(0, pageHeight - allDayHeight - rowCount * out.RowHeight - footerHeight);
    } else {
        const int lines = std::max(1, in.LinesPerRow);
        out.RowHeight = lines == 1 ? th + 2 * p : (th + 4 * p) * lines;
    }

    // Vertically: header, all-day band, cells, footer.
    const int cellsTop = page.Top + headerHeight + allDayHeight;
    int cellsBottom = cellsTop + rowCount * out.RowHeight;
    // If 500 remains for 48 rows of 24, FitRows shrinks them to 500 / 48 = 10 and all 48 fit in
    // 480; without it 20 rows of 24 fit, also 480. When the other bands use up the page, room is 0
    // and the cells band is empty.
    if (cellsBottom + footerHeight > page.Bottom) {
        if (in.FitRows)
            out.RowHeight = std::max(1, (pageHeight - headerHeight - allDayHeight - footerHeight) / rowCount);
        // Only whole rows are printed above the footer.
        const int room = std::max(0, page.Bottom - footerHeight - cellsTop);
        const int rows = std::min(rowCount, room / out.RowHeight);
        cellsBottom = cellsTop + rows * out.RowHeight;
    }

    // Horizontally: the ruler strip and the rest.
    int rulerWidth = in.ZeroWidth * std::max(0, in.RulerChars) + (in.RulerChars > 0 ? 2 * p : 0);
    const int pageWidth = page.Width();
    if (in.ColumnCount >= 1) {
        // The ruler absorbs the pixels the columns cannot share: with a page width of 1000, a
        // ruler of 54 and 7 columns, each column gets 946 / 7 = 135 and the ruler grows to 55.
        // Without a ruler the remainder stays in the main bands, beyond the last column.
        out.ColumnWidth = std::max(0, (pageWidth - rulerWidth) / in.ColumnCount);
        if (in.RulerChars > 0)
            rulerWidth = pageWidth - in.ColumnCount * out.ColumnWidth;
    }
    int stripLeft = page.Left;
    int stripRight = page.Left + rulerWidth;
    int mainLeft = stripRight;
    int mainRight = page.Right;
    if (in.Mirrored) {
        stripLeft = page.Right - rulerWidth;
        stripRight = page.Right;
        mainLeft = page.Left;
        mainRight = stripLeft;
    }

    out.Header = {mainLeft, page.Top, mainRight, page.Top + headerHeight};
    out.AllDay = {mainLeft, out.Header.Bottom, mainRight, out.Header.Bottom + allDayHeight};
    out.Cells = {mainLeft, cellsTop, mainRight, cellsBottom};
    // The footer follows the last printed row directly, so on a page with few rows it sits above
    // the page bottom.
    out.Footer = {page.Left, cellsBottom, page.Right, cellsBottom + footerHeight};
    out.Corner = {stripLeft, page.Top, stripRight, out.AllDay.Bottom};
    // Unlike the ruler on screen, this one starts at the page top and overlaps the corner.
    out.Ruler = {stripLeft, page.Top, stripRight, cellsBottom};
    return out;
}

int SPPrintPageCount(int rowCount, bool controlFitRows, const TSPPrintLayout& layout)
{
    if (controlFitRows || rowCount <= 0)
        return 1;
    const int rowHeight = std::max(1, layout.RowHeight);
    // The cells band was already cut to whole rows, so this gives the rows on a page: 480 / 24 =
    // 20, and 48 rows need 2 full pages and a third for the remaining 8. Rows shrunk to 10 give 48
    // a page and a single page.
    const int rowsPerPage = std::max(1, layout.Cells.Height() / rowHeight);
    return rowCount / rowsPerPage + (rowCount % rowsPerPage != 0 ? 1 : 0);
}

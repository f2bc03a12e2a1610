// The sheet printout: page bands, header and footer lines, the cells through
// PaintSheetCell, grid lines and headers.
#include "qvsheetprint.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <set>

#include "qvsheetview.h"

// A resolution of zero or less gives a scale of 1, so callers can divide by the result without
// checking it. At 600 printer dpi and 96 screen dpi the scale is 6.25.
double PrintScale(int printerDpi, int screenDpi)
{
    if (printerDpi <= 0 || screenDpi <= 0)
        return 1.0;
    return double(printerDpi) / double(screenDpi);
}

// Each axis is scaled by its own resolution, since the two may differ. A page 4800 pixels wide at
// 600 dpi becomes 768 on a 96 dpi screen; the result is at least 1 by 1 even for an empty page.
QSize PageSizeOnScreen(const QSize& pagePixels, int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY)
{
    const double sx = PrintScale(printerDpiX, screenDpiX);
    const double sy = PrintScale(printerDpiY, screenDpiY);
    return {std::max(1, int(std::lround(pagePixels.width() / sx))),
            std::max(1, int(std::lround(pagePixels.height() / sy)))};
}

// The whole layout is settled here, and paintPage only reads it. The order matters: header and
// footer heights give the room left for the grid, that room gives the scale, and the scale gives
// the grid size by which columns and rows are split into bands.
SheetPrintout::SheetPrintout(const SheetModel& sheet, const SheetPrintSettings& settings, const QSize& pageSize)
    : sheet_(sheet), settings_(settings), pageSize_(pageSize)
{
    for (const SheetPrintLine& line : settings_.header)
        headerHeight_ += lineHeight(line);
    footerHeight_ = lineHeight(settings_.footer);
    const QMargins& m = settings_.margins;
    // At least 1, so that margins wider than the page cannot make the scale zero or negative.
    const double availableWidth = std::max(1, pageSize_.width() - m.left() - m.right());
    const double availableHeight = std::max(1, pageSize_.height() - m.top() - m.bottom() - headerHeight_ - footerHeight_);

    std::vector<int> widths;
    std::vector<int> heights;
    // Column 0 and row 0 are the headers, so the lists start at index 1: widths[i] belongs to
    // column i + 1.
    for (int c = 1; c < sheet_.colCount(); ++c)
        widths.push_back(std::max(0, sheet_.colWidth(c)));
    for (int r = 1; r < sheet_.rowCount(); ++r)
        heights.push_back(rowHeight(r));
    const int headerWidth = settings_.printHeaders ? sheet_.colWidth(0) : 0;
    const int headerRowHeight = settings_.printHeaders ? rowHeight(0) : 0;
    double totalWidth = headerWidth;
    for (int w : widths)
        totalWidth += w;
    double totalHeight = headerRowHeight;
    for (int h : heights)
        totalHeight += h;
    // With room for 800 and a total of 1000 the factor is 0.8, and the grid size below becomes 800
    // / 0.8 = 1000, so all columns fit in one band.
    if (settings_.shrinkToWidth && totalWidth > availableWidth)
        scale_ = std::min(scale_, availableWidth / totalWidth);
    // The same scale serves both axes, so the tighter of the two limits wins.
    if (settings_.shrinkToHeight && totalHeight > availableHeight)
        scale_ = std::min(scale_, availableHeight / totalHeight);
    // A sheet that would need a smaller scale than this is still split over several pages.
    scale_ = std::max(scale_, 0.01);
    // From here on sizes are in unscaled sheet units, because paintPage scales the painter itself.
    gridSize_ = QSizeF(availableWidth / scale_, availableHeight / scale_);
    // The headers are repeated on every page, so each band has to leave room for them.
    colBands_ = bands(widths, gridSize_.width() - headerWidth);
    rowBands_ = bands(heights, gridSize_.height() - headerRowHeight);
}

// Fills each band with as many whole columns or rows as fit. Sizes 40, 50 and 30 with 100
// available give the bands 1 to 2 and 3 to 3. A band whose last is below its first is empty.
std::vector<SheetPrintout::Band> SheetPrintout::bands(const std::vector<int>& sizes, double available)
{
    std::vector<Band> out;
    if (sizes.empty()) {
        out.push_back({1, 0}); // an empty grid still prints its header
        return out;
    }
    // Keeps the part size below positive, so that the loop over the offsets advances.
    available = std::max(1.0, available);
    Band band{1, 0};
    double used = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const int index = int(i) + 1;
        // A little slack so that a grid shrunk to fit exactly is not cut.
        if (band.last >= band.first && used + sizes[i] > available + 0.5) {
            out.push_back(band);
            // The new band starts out empty; the current entry joins it further down, unless it is
            // itself too large.
            band = {index, index - 1};
            used = 0;
        }
        // Any open band was closed just above, so the parts follow it in order. A size of 250 with
        // 100 available gives the offsets 0, 100 and 200.
        if (sizes[i] > available + 0.5) {
            // Too large for a page: its parts on pages of their own (at most
            // kMaxParts; on a page far too small the parts get larger).
            constexpr int kMaxParts = 100;
            const double part = std::max(available, double(sizes[i]) / kMaxParts);
            for (double offset = 0; offset < sizes[i]; offset += part)
                out.push_back({index, index, offset});
            band = {index + 1, index};
            used = 0;
            continue;
        }
        band.last = index;
        used += sizes[i];
    }
    // After an oversized last entry the open band is empty, and adding it would print a page
    // without cells.
    if (band.last >= band.first || out.empty())
        out.push_back(band);
    return out;
}

int SheetPrintout::lineHeight(const SheetPrintLine& line) const
{
    return QFontMetrics(line.font).height();
}

int SheetPrintout::rowHeight(int row) const
{
    const int stored = std::max(0, sheet_.rowHeight(row));
    // Without an increase a stored height of 0 stays 0. Otherwise the result is at least 1, even
    // when a negative increase exceeds the stored height.
    return settings_.rowHeightIncrease == 0 ? stored : std::max(1, stored + settings_.rowHeightIncrease);
}

// Pages run down the rows first, then across the columns. With 3 row bands, page 4 shows column
// band 1 and row band 1, both counted from 0. The division is possible because bands never returns
// an empty list.
SheetPrintout::Band SheetPrintout::pageColumns(int page) const
{
    const int rows = int(rowBands_.size());
    return colBands_[size_t(std::clamp(page / rows, 0, int(colBands_.size()) - 1))];
}

SheetPrintout::Band SheetPrintout::pageRows(int page) const
{
    const int rows = int(rowBands_.size());
    return rowBands_[size_t(std::clamp(page % rows, 0, rows - 1))];
}

void SheetPrintout::paintPage(QPainter& painter, int page, const QString& footerText) const
{
    const QMargins& m = settings_.margins;
    const int width = pageSize_.width() - m.left() - m.right();
    painter.save();

    // Header lines and the footer.
    int y = m.top();
    for (const SheetPrintLine& line : settings_.header) {
        const int h = lineHeight(line);
        painter.setFont(line.font);
        painter.setPen(line.color);
        DrawSheetText(painter, QRect(m.left(), y, width, h), int(line.alignment | Qt::AlignVCenter),
                      QString(line.text).replace(QLatin1Char('\t'), QLatin1Char(' ')));
        y += h;
    }
    // The footer's room is reserved even when there is no text, so the grid has the same size on
    // every page.
    if (!footerText.isEmpty()) {
        painter.setFont(settings_.footer.font);
        painter.setPen(settings_.footer.color);
        DrawSheetText(painter,
                      QRect(m.left(), pageSize_.height() - m.bottom() - footerHeight_, width, footerHeight_),
                      int(settings_.footer.alignment | Qt::AlignVCenter), footerText);
    }

    // The grid.
    const Band cols = pageColumns(page);
    const Band rows = pageRows(page);
    // Moving before scaling keeps the margins and the header height in page pixels. By now y
    // stands just below the last header line.
    painter.translate(m.left(), y);
    painter.scale(scale_, scale_);
    const int headerWidth = settings_.printHeaders ? sheet_.colWidth(0) : 0;
    const int headerHeight = settings_.printHeaders ? rowHeight(0) : 0;
    // The part of a column or row too large for a page starts left of or
    // above the page's grid.
    std::vector<int> colX{headerWidth - int(std::lround(cols.offset))};
    // The list holds one edge more than there are columns: a header of 40 and widths of 60 and 80
    // give 40, 100 and 180. The last entry is the right end of the cells.
    for (int c = cols.first; c <= cols.last; ++c)
        colX.push_back(colX.back() + sheet_.colWidth(c));
    std::vector<int> rowY{headerHeight - int(std::lround(rows.offset))};
    for (int r = rows.first; r <= rows.last; ++r)
        rowY.push_back(rowY.back() + rowHeight(r));
    // Nothing is drawn beyond the page's room for the grid (over the footer
    // or the margins).
    const QRectF room(0, 0, gridSize_.width(), gridSize_.height());
    // Leaving the header strips out keeps columns and rows that start at an offset from painting
    // over them.
    const QRectF cellArea =
        QRectF(QPointF(headerWidth, headerHeight), QPointF(colX.back(), rowY.back())) & room;
    painter.setClipRect(cellArea);

    // Positions of columns and rows outside the page (merged areas reaching
    // over the page's edge).
    auto xOf = [&](int c) {
        int x = colX.front();
        if (c >= cols.first) {
            for (int k = cols.first; k < c; ++k)
                x += sheet_.colWidth(k);
        } else {
            // With the page starting at column 5, column 3 lies to the left of it by the widths of
            // columns 3 and 4.
            for (int k = c; k < cols.first; ++k)
                x -= sheet_.colWidth(k);
        }
        return x;
    };
    auto yOf = [&](int r) {
        int yy = rowY.front();
        if (r >= rows.first) {
            for (int k = rows.first; k < r; ++k)
                yy += rowHeight(k);
        } else {
            for (int k = r; k < rows.first; ++k)
                yy -= rowHeight(k);
        }
        return yy;
    };

    SheetPaintOptions options;
    options.baseFont = settings_.baseFont;
    options.background = Qt::white;
    options.useCellColors = settings_.useColors;
    options.useFontColors = settings_.useColors;
    // Width 0 makes a line one device pixel wide at any scale. With grid lines off the lines are
    // still drawn, in white.
    const QPen gridPen(settings_.gridLines ? settings_.gridLineColor : QColor(Qt::white), 0);
    // Merged areas already painted on this page, by their top left cell. The set is local to the
    // page, so an area spanning several pages is painted again on each.
    std::set<std::pair<int, int>> paintedAreas;
    for (int r = rows.first; r <= rows.last; ++r) {
        for (int c = cols.first; c <= cols.last; ++c) {
            QRect rect(colX[size_t(c - cols.first)], rowY[size_t(r - rows.first)], sheet_.colWidth(c),
                       rowHeight(r));
            int paintCol = c;
            int paintRow = r;
            const SheetRect area = sheet_.mergeAreaAt(c, r);
            if (area.isValid()) {
                if (!paintedAreas.insert({area.left, area.top}).second)
                    continue;
                const int x0 = xOf(area.left);
                const int y0 = yOf(area.top);
                int w = 0;
                for (int k = area.left; k <= area.right; ++k)
                    w += sheet_.colWidth(k);
                int h = 0;
                for (int k = area.top; k <= area.bottom; ++k)
                    h += rowHeight(k);
                // The rectangle covers the whole area, including what lies off the page, so each
                // page shows its own slice of one continuous layout and the clip cuts off the
                // rest.
                rect = QRect(x0, y0, w, h);
                paintCol = area.left;
                paintRow = area.top;
            }
            PaintSheetCell(painter, rect, sheet_, paintCol, paintRow, options);
            const SheetCell& cell = sheet_.cell(paintCol, paintRow);
            painter.setPen(gridPen);
            // A cell's own border takes the place of the grid line on that side. The lines come
            // after the cell so that its painting does not cover them.
            if (cell.border[SheetSideRight].width <= 0)
                painter.drawLine(rect.topRight(), rect.bottomRight());
            if (cell.border[SheetSideBottom].width <= 0)
                painter.drawLine(rect.bottomLeft(), rect.bottomRight());
            // Other cells rely on the right and bottom lines of their neighbours; only the page's
            // first column and row need left and top lines.
            if (c == cols.first && cell.border[SheetSideLeft].width <= 0)
                painter.drawLine(rect.topLeft(), rect.bottomLeft());
            if (r == rows.first && cell.border[SheetSideTop].width <= 0)
                painter.drawLine(rect.topLeft(), rect.topRight());
        }
    }
    if (settings_.printHeaders) {
        painter.setFont(settings_.baseFont);
        const QColor fixed(0xF0, 0xF0, 0xF0);
        auto headerCell = [&](const QRect& rect, const QString& text) {
            painter.fillRect(rect, fixed);
            painter.setPen(QColor(0x80, 0x80, 0x80));
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
            painter.setPen(Qt::black);
            painter.drawText(rect, Qt::AlignCenter, text);
        };
        // Each header strip replaces the clip with its own, as wide or as high as the visible
        // cells, so a header starting at an offset does not run into the corner.
        painter.setClipRect(QRectF(headerWidth, 0, cellArea.width(), headerHeight) & room);
        for (int c = cols.first; c <= cols.last; ++c)
            headerCell(QRect(colX[size_t(c - cols.first)], 0, sheet_.colWidth(c), headerHeight),
                       SheetModel::columnName(c));
        painter.setClipRect(QRectF(0, headerHeight, headerWidth, cellArea.height()) & room);
        for (int r = rows.first; r <= rows.last; ++r)
            headerCell(QRect(0, rowY[size_t(r - rows.first)], headerWidth, rowHeight(r)), QString::number(r));
        painter.setClipRect(QRectF(0, 0, headerWidth, headerHeight) & room);
        headerCell(QRect(0, 0, headerWidth, headerHeight), QString());
    }
    // Undoes the move, scale, clip, font and pen, so the caller gets the painter back as it was.
    painter.restore();
}

#pragma once
// The printout of a cell model: the grid cut into pages (down, then
// across), with header lines above and a footer line below each page,
// margins, grid lines in a colour or none, column letters and row numbers
// on or off, cell and font colours on or off, and shrinking to one page
// wide or tall.
//
// A column wider or a row taller than the page is printed in parts, one
// after the other on pages of their own, so that nothing of it is lost.
//
// Units are those of a 96-DPI screen (the sheet's pixels), the canvas units
// of TPrintPreview; a printout is laid out for one page size.
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <vector>

#include "qvsheet.h"

class QPainter;

struct SheetPrintLine
{
    QString text;
    QFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct SheetPrintSettings
{
    QFont baseFont;                     // cells without a font of their own
    bool gridLines = true;
    QColor gridLineColor = QColor(0xC0, 0xC0, 0xC0);
    bool useColors = false;             // cell and font colours
    bool printHeaders = false;          // column letters and row numbers
    bool shrinkToWidth = false;         // one page wide
    bool shrinkToHeight = false;        // one page tall
    int rowHeightIncrease = 0;          // added to every row, as the grid shows the rows
    QMargins margins{80, 50, 30, 15};   // left, top, right, bottom
    std::vector<SheetPrintLine> header; // above the grid on each page
    SheetPrintLine footer;              // its text is given per page
};

class SheetPrintout
{
public:
    SheetPrintout(const SheetModel& sheet, const SheetPrintSettings& settings, const QSize& pageSize);

    int pageCount() const { return int(colBands_.size() * rowBands_.size()); }
    // The factor the grid is drawn with (below 1 when shrunk).
    double scale() const { return scale_; }
    // The data columns and rows of a page (0-based page), inclusive. A page
    // that shows part of a column or row too large for a page holds that one
    // column or row (first == last), from offset on.
    struct Band
    {
        int first = 1;
        int last = 0;
        double offset = 0;
    };
    Band pageColumns(int page) const;
    Band pageRows(int page) const;
    // Paints one page into the page rectangle at (0, 0) of the painter.
    void paintPage(QPainter& painter, int page, const QString& footerText) const;

private:
    static std::vector<Band> bands(const std::vector<int>& sizes, double available);
    int lineHeight(const SheetPrintLine& line) const;
    int rowHeight(int row) const; // as the grid shows it

    const SheetModel& sheet_;
    SheetPrintSettings settings_;
    QSize pageSize_;
    double scale_ = 1;
    QSizeF gridSize_; // the room for the grid on a page, in unscaled units
    int headerHeight_ = 0;
    int footerHeight_ = 0;
    std::vector<Band> colBands_;
    std::vector<Band> rowBands_;
};

// The ratio of a printer's resolution to the screen's, for sizes measured
// on one and used on the other; 1 when either resolution is unknown (0).
double PrintScale(int printerDpi, int screenDpi);
// A printer's page size in screen pixels (page pixels divided by the
// ratio), never below one pixel.
QSize PageSizeOnScreen(const QSize& pagePixels, int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY);

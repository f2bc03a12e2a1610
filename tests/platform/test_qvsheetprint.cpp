// The sheet printout's pages and the printer-to-screen scaling.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "qvsheetprint.h"

TEST(SheetPrint, ScaleIsFloatingPointAndGuardsZero)
{
    EXPECT_DOUBLE_EQ(PrintScale(600, 96), 6.25); // an integer division would give 6
    EXPECT_DOUBLE_EQ(PrintScale(144, 96), 1.5);
    EXPECT_DOUBLE_EQ(PrintScale(0, 96), 1.0);
    EXPECT_DOUBLE_EQ(PrintScale(600, 0), 1.0);
    EXPECT_EQ(PageSizeOnScreen({4960, 7016}, 600, 600, 96, 96), QSize(794, 1123)); // A4
    EXPECT_EQ(PageSizeOnScreen({4960, 7016}, 0, 0, 0, 0), QSize(4960, 7016));
    EXPECT_EQ(PageSizeOnScreen({0, 0}, 600, 600, 96, 96), QSize(1, 1));
}

TEST(SheetPrint, PagesGoDownThenAcrossAndShrink)
{
    SheetModel sheet;
    sheet.setSize(11, 41); // 10 columns of 100, 40 rows of 24
    for (int c = 1; c <= 10; ++c)
        sheet.setColWidth(c, 100);
    SheetPrintSettings s;
    s.margins = {0, 0, 0, 0};
    const QSize page(450, 500); // 4 columns, 20 rows a page

    const SheetPrintout plain(sheet, s, page);
    ASSERT_EQ(plain.pageCount(), 3 * 2);
    EXPECT_EQ(plain.pageColumns(0).first, 1);
    EXPECT_EQ(plain.pageColumns(0).last, 4);
    EXPECT_EQ(plain.pageRows(0).last, 20);
    EXPECT_EQ(plain.pageRows(1).first, 21); // the second page is below the first
    EXPECT_EQ(plain.pageColumns(1).first, 1);
    EXPECT_EQ(plain.pageColumns(2).first, 5);
    EXPECT_EQ(plain.pageColumns(5).last, 10);

    s.shrinkToWidth = true;
    const SheetPrintout wide(sheet, s, page);
    EXPECT_EQ(wide.pageCount(), 1); // shrunk to 0.45: 40 rows fit as well
    EXPECT_NEAR(wide.scale(), 0.45, 1e-9);

    s.shrinkToWidth = false;
    s.shrinkToHeight = true;
    s.header.push_back({QStringLiteral("Title"), QFont(), Qt::black, Qt::AlignLeft});
    const SheetPrintout tall(sheet, s, page);
    EXPECT_EQ(tall.pageCount(), 2); // shrunk to about 0.49: 9 columns a page
    EXPECT_EQ(tall.pageRows(0).last, 40);

    // A page paints without touching outside its rectangle.
    QImage image(page, QImage::Format_ARGB32);
    image.fill(Qt::white);
    sheet.setCellText(1, 1, QStringLiteral("x"));
    sheet.mergeCells({3, 2, 6, 3}); // reaches over the first page's right edge
    QPainter painter(&image);
    tall.paintPage(painter, 1, QStringLiteral("Page 2"));
    painter.end();
    int silver = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            silver += QColor(image.pixel(x, y)) == QColor(0xC0, 0xC0, 0xC0);
    }
    EXPECT_GT(silver, 100); // grid lines
}

TEST(SheetPrint, ColumnOrRowLargerThanAPageIsPrintedInParts)
{
    SheetModel sheet;
    sheet.setSize(4, 5); // columns A..C, rows 1..4
    for (int c = 1; c <= 3; ++c)
        sheet.setColWidth(c, 100);
    sheet.setColWidth(2, 1000);
    sheet.setRowHeight(2, 1200);
    sheet.updateCell(1, 2, [](SheetCell& cell) { cell.color = 0x0000FF; }); // red
    SheetPrintSettings s;
    s.useColors = true;
    s.margins = {10, 10, 10, 40};
    const QSize page(450, 500); // room for the grid: 430 wide, 450 less the footer line high
    const double room = 450 - QFontMetrics(s.footer.font).height();

    const SheetPrintout printout(sheet, s, page);
    // Across: A, then B in three parts, then C; down: row 1, row 2 in three
    // parts, rows 3 and 4.
    ASSERT_EQ(printout.pageCount(), 5 * 5);
    const struct
    {
        int page;
        int first, last;
        double offset;
    } columns[] = {{0, 1, 1, 0}, {5, 2, 2, 0}, {10, 2, 2, 430}, {15, 2, 2, 860}, {20, 3, 3, 0}};
    for (const auto& expected : columns) {
        const SheetPrintout::Band band = printout.pageColumns(expected.page);
        EXPECT_EQ(band.first, expected.first) << expected.page;
        EXPECT_EQ(band.last, expected.last) << expected.page;
        EXPECT_DOUBLE_EQ(band.offset, expected.offset) << expected.page;
    }
    const double rowOffsets[] = {0, 0, room, 2 * room, 0};
    const int rowFirst[] = {1, 2, 2, 2, 3};
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(printout.pageRows(p).first, rowFirst[p]) << p;
        EXPECT_DOUBLE_EQ(printout.pageRows(p).offset, rowOffsets[p]) << p;
    }
    EXPECT_EQ(printout.pageRows(4).last, 4);

    // Each part of the tall row stays inside the page's room for the grid:
    // the red cell fills it to its bottom and not the bottom margin.
    for (int p = 1; p <= 3; ++p) {
        QImage image(page, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        printout.paintPage(painter, p, QString());
        painter.end();
        EXPECT_EQ(QColor(image.pixel(50, 300)), QColor(Qt::red)) << p;
        EXPECT_EQ(QColor(image.pixel(50, 470)), QColor(Qt::white)) << p;
    }
}

namespace {

// The left and right ends of the text drawn between two heights (pixels
// darker than the silver grid lines).
std::pair<int, int> inkExtent(const QImage& image, int top, int bottom)
{
    int left = image.width();
    int right = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

} // namespace

// A page goes to the preview and the printer as a recorded picture; text
// with Hebrew or Arabic in it comes back from the picture as it is drawn
// straight onto the page, with the blanks between its runs (the picture
// dropped them: "שלום 7 😀" showed as "😀7שלום").
TEST(SheetPrint, RightToLeftTextKeepsItsBlanksOnTheRecordedPage)
{
    SheetModel sheet;
    sheet.setSize(2, 8);
    sheet.setColWidth(1, 300);
    const QStringList texts{QString::fromUtf8("שלום 7 😀"),           QString::fromUtf8("abc 123 مرحبا"),
                            QString::fromUtf8("חשבון 2026 - ינואר"), QString::fromUtf8("abc שלום def 12"),
                            QString::fromUtf8("קו 1\r\nשני 2 ארוך"), QStringLiteral("plain text 42")};
    for (int r = 1; r <= texts.size(); ++r)
        sheet.setCellText(1, r, texts.at(r - 1));
    sheet.updateCell(1, 3, [](SheetCell& c) { c.hAlign = SheetHAlign::Right; });
    sheet.updateCell(1, 4, [](SheetCell& c) { c.hAlign = SheetHAlign::Center; });
    sheet.updateCell(1, 5, [](SheetCell& c) { c.wrap = true; });
    sheet.setRowHeight(5, 40);
    SheetPrintSettings s;
    s.baseFont = QFont(QStringLiteral("DejaVu Sans"), 10);
    s.margins = {0, 0, 0, 0};
    const QSize page(320, 300);
    const SheetPrintout printout(sheet, s, page);

    QImage direct(page, QImage::Format_RGB32);
    direct.fill(Qt::white);
    {
        QPainter painter(&direct);
        printout.paintPage(painter, 0, QString());
    }
    QPicture picture;
    {
        QPainter recorder(&picture);
        printout.paintPage(recorder, 0, QString());
    }
    QImage played(page, QImage::Format_RGB32);
    played.fill(Qt::white);
    {
        QPainter painter(&played);
        painter.drawPicture(0, 0, picture);
    }
    int top = 0;
    for (int r = 1; r <= texts.size(); ++r) {
        const int bottom = top + sheet.rowHeight(r);
        const auto shown = inkExtent(direct, top + 1, bottom - 1);
        const auto printed = inkExtent(played, top + 1, bottom - 1);
        ASSERT_LT(shown.first, shown.second) << r;
        EXPECT_NEAR(printed.first, shown.first, 1) << texts.at(r - 1).toStdString();
        EXPECT_NEAR(printed.second, shown.second, 1) << texts.at(r - 1).toStdString();
        top = bottom;
    }
}

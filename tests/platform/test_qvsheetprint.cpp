// The sheet printout's pages and the printer-to-screen scaling.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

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

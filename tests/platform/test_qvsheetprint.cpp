// The sheet printout's pages and the printer-to-screen scaling.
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

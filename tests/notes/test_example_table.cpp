// The example table note shipped in resources/templates/examples. The table
// is built here and written by the table writer itself; run this test with
// QV_WRITE_EXAMPLE_TABLE=1 to write the file again after changing it.
#include <QFile>
#include <gtest/gtest.h>

#include "QVGrid.h"
#include "qvdialogs.h"
#include "testsupport.h"

namespace {

// The test writes, compares and loads through this one path, so all three steps work on the same
// file.
QString examplePath()
{
    return testsupport::resourceDir() + QStringLiteral("/templates/examples/Spreadsheet.tbl");
}

// Cells are addressed as column, then row. Text goes in from column 1 and row 1 on, and column 0
// gets nothing but a width.
void buildExampleTable(TQVGrid& grid)
{
    // Five columns and thirteen rows, so the highest cell is column 4, row 12, which the last
    // merge below reaches.
    grid.NewTable(5, 13);
    grid.TitleText = QStringLiteral("My first table");
    grid.TitleBold = true;
    grid.TitleColor = 0x8B4513; // RGB 13458B, a calm blue
    SheetModel& m = grid.sheet();
    const int widths[] = {40, 170, 80, 80, 90};
    for (int c = 0; c < 5; ++c)
        m.setColWidth(c, widths[c]);
    m.setRowHeight(1, 34);

    m.setCellText(1, 1, QStringLiteral("Welcome to table notes"));
    // The area is given as left, top, right, bottom: columns 1 to 4 of row 1.
    m.mergeCells({1, 1, 4, 1});
    m.updateCell(1, 1, [](SheetCell& c) {
        c.font.size = 13;
        c.font.style = SheetBold;
        c.font.color = 0x8B4513;
        c.color = 0xF7EBDD; // RGB DDEBF7
        c.hAlign = SheetHAlign::Center;
    });

    const QStringList headings = {"Item", "Quantity", "Price", "Total"};
    for (int c = 1; c <= 4; ++c) {
        m.setCellText(c, 2, headings[c - 1]);
        m.updateCell(c, 2, [c](SheetCell& cell) {
            cell.font.style = SheetBold;
            cell.color = 0xF2F2F2;
            cell.border[SheetSideBottom] = {1, clBlack};
            if (c > 1)
                cell.hAlign = SheetHAlign::Right;
        });
    }
    const struct
    {
        const char* item;
        double quantity;
        double price;
    } rows[] = {{"Notebooks", 3, 2.5}, {"Pens", 10, 0.8}, {"Coffee", 2, 4.25}};
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        // The items fill rows 3 to 5, right under the headings. The sum formula names these rows,
        // so another item means changing its range and the rows below.
        const int r = 3 + i;
        m.setCellText(1, r, QString::fromLatin1(rows[i].item));
        m.setCellValue(2, r, SheetValue::fromNumber(rows[i].quantity));
        m.setCellValue(3, r, SheetValue::fromNumber(rows[i].price));
        // The totals are 3 * 2.5 = 7.5, 10 * 0.8 = 8 and 2 * 4.25 = 8.5, which add up to 24.
        const double total = rows[i].quantity * rows[i].price;
        sum += total;
        // The value the formula gives, kept with it until it is computed again.
        m.setCellValue(4, r, SheetValue::fromNumber(total));
        // One arg() call fills both places of %1, so row 3 gets B3*C3. Column 1 is A, which makes
        // quantity B, price C and total D.
        m.setCellFormula(4, r, QStringLiteral("B%1*C%1").arg(r));
        m.updateCell(3, r, [](SheetCell& c) { c.numberFormat = QStringLiteral("0.00"); });
        m.updateCell(4, r, [](SheetCell& c) { c.numberFormat = QStringLiteral("0.00"); });
    }
    m.setCellText(1, 6, QStringLiteral("Sum"));
    m.setCellValue(4, 6, SheetValue::fromNumber(sum));
    m.setCellFormula(4, 6, QStringLiteral("SUM(D3:D5)"));
    for (int c = 1; c <= 4; ++c) {
        m.updateCell(c, 6, [](SheetCell& cell) {
            cell.font.style = SheetBold;
            cell.border[SheetSideTop] = {1, clBlack};
        });
    }
    m.updateCell(4, 6, [](SheetCell& c) { c.numberFormat = QStringLiteral("0.00"); });

    m.setCellText(1, 8, QStringLiteral("Tips"));
    m.updateCell(1, 8, [](SheetCell& c) { c.font.style = SheetBold | SheetItalic; });
    const QStringList tips = {
        "Start typing or double-click a cell to edit it; Shift+Enter starts a new line in a cell.",
        "Select cells and use the Table menu for borders, colours, merging and formulas.",
        "Formula cells are shown with a light yellow background.",
    };
    // The tips take rows 9 to 11. A fourth one would run into row 12, which is filled below.
    for (int i = 0; i < tips.size(); ++i) {
        const int r = 9 + i;
        m.setCellText(1, r, tips[i]);
        m.mergeCells({1, r, 4, r});
        m.updateCell(1, r, [](SheetCell& c) { c.wrap = true; });
        m.setRowHeight(r, 38);
    }
    m.setCellText(1, 12, QStringLiteral("Done"));
    m.updateCell(1, 12, [](SheetCell& c) { c.font.style = SheetStrikeOut; c.font.color = clGray; });
    m.setCellText(2, 12, QStringLiteral("Important"));
    m.updateCell(2, 12, [](SheetCell& c) {
        c.font.color = clRed;
        c.font.style = SheetBold;
        c.hAlign = SheetHAlign::Center;
    });
    m.setCellText(3, 12, QStringLiteral("www.example.org"));
    m.mergeCells({3, 12, 4, 12});
    // Comes after the texts and formulas are set, so that the formula cells and the web address
    // are there to be found.
    grid.HighlightCells();
    grid.setCurrentCell(1, 3);
}

} // namespace

TEST(ExampleTable, ShippedFileIsWhatTheWriterWritesAndLoadsCleanly)
{
    TQVGrid built;
    buildExampleTable(built);
    const QByteArray expected = built.GetXml();
    // The variable only has to be set; its value does not matter. The file is written before the
    // comparison, so such a run compares what it has just saved.
    if (qEnvironmentVariableIsSet("QV_WRITE_EXAMPLE_TABLE")) {
        ASSERT_TRUE(built.SaveToFile(examplePath()));
    }

    // Compared byte for byte, so a change in the writer's output shows up here as well as a change
    // in the table above.
    EXPECT_EQ(testsupport::readBytes(examplePath()), expected)
        << "the example table is out of date: run this test with QV_WRITE_EXAMPLE_TABLE=1";

    // Declared before the scope that points to it, so it is destroyed after it. It records
    // messages that loading would show.
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider scope(&dialogs);
    TQVGrid grid;
    ASSERT_EQ(grid.LoadFromFile(examplePath()), TableLoadResult::Loaded);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(grid.TitleText, "My first table");
    const SheetModel& m = grid.sheet();
    EXPECT_EQ(m.displayText(1, 1), "Welcome to table notes");
    EXPECT_EQ(m.cell(4, 6).formula, "SUM(D3:D5)");
    EXPECT_EQ(m.cell(4, 6).value.number, 24.0);
    // The low byte is red, so this is red FF, green FF, blue AA, the light yellow the tips speak
    // of.
    EXPECT_EQ(m.cell(4, 3).color, 0xAAFFFF); // formulas highlighted
    EXPECT_EQ(m.cell(3, 12).font.color, 0xFE0101); // the link
    // The title, three tips and the web address make 1 + 3 + 1 = 5 merged areas.
    EXPECT_GE(m.mergeAreas().size(), 5u);
    // Loading alone must not leave the table marked as changed.
    EXPECT_FALSE(grid.MyModified());
}

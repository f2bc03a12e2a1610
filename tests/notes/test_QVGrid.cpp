// The table editor: undo and redo by snapshots at idle moments, the modified
// test, read-only mode and the operations of the table commands.
#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "QVGrid.h"

namespace {

// Lets the event loop go idle so a pending snapshot is taken.
void idle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

void edit(TQVGrid& grid, int col, int row, const QString& text)
{
    grid.sheet().setCellInput(col, row, text);
}

} // namespace

TEST(TQVGridUndo, SnapshotsAreTakenWhenIdleAfterAChange)
{
    TQVGrid grid;
    grid.NewTable(4, 4);
    idle();
    ASSERT_EQ(grid.UndoSnapshots.size(), 1); // the state after loading
    idle();
    EXPECT_EQ(grid.UndoSnapshots.size(), 1); // idle without a change adds nothing

    edit(grid, 1, 1, "one");
    edit(grid, 2, 1, "two"); // both changes before the next idle moment: one step
    idle();
    ASSERT_EQ(grid.UndoSnapshots.size(), 2);

    // With the cell editor open nothing is taken.
    grid.show();
    grid.setCurrentCell(1, 2);
    grid.edit(grid.model()->index(1, 0));
    ASSERT_TRUE(grid.isEditing());
    grid.SaveUndoState();
    edit(grid, 3, 3, "meanwhile");
    idle();
    EXPECT_EQ(grid.UndoSnapshots.size(), 2);
    grid.findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("typed"));
    grid.commitEditor();
    idle();
    EXPECT_EQ(grid.UndoSnapshots.size(), 3);

    // One snapshot: undo does nothing. Two: undo restores the older one and
    // both leave the list until the next idle moment puts the restored state back.
    grid.ClearUndo();
    idle();
    EXPECT_EQ(grid.UndoSnapshots.size(), 0); // no change since: nothing yet
    grid.SaveUndoState();
    ASSERT_EQ(grid.UndoSnapshots.size(), 1);
    grid.Undo();
    EXPECT_EQ(grid.sheet().displayText(1, 2), "typed");
    edit(grid, 1, 2, "changed");
    grid.SaveUndoState();
    grid.setCurrentCell(3, 3);
    grid.Undo();
    EXPECT_EQ(grid.sheet().displayText(1, 2), "typed");
    EXPECT_EQ(std::pair(grid.col(), grid.row()), std::pair(3, 3)); // the cursor stays
    EXPECT_EQ(grid.UndoSnapshots.size(), 0);
    EXPECT_EQ(grid.RedoSnapshots.size(), 1);
    idle();
    EXPECT_EQ(grid.UndoSnapshots.size(), 1);
}

TEST(TQVGridUndo, RedoSurvivesLaterEditsAndChangesBeforeIdleAreNotLost)
{
    TQVGrid grid;
    grid.NewTable(3, 3);
    grid.SaveUndoState();
    edit(grid, 1, 1, "a");
    grid.SaveUndoState();
    edit(grid, 1, 1, "b");
    grid.SaveUndoState();
    grid.Undo();
    EXPECT_EQ(grid.sheet().displayText(1, 1), "a");
    grid.SaveUndoState();
    edit(grid, 2, 2, "later edit"); // does not empty the redo list
    grid.SaveUndoState();
    ASSERT_EQ(grid.RedoSnapshots.size(), 1);
    grid.Redo();
    EXPECT_EQ(grid.sheet().displayText(1, 1), "b");
    EXPECT_EQ(grid.sheet().displayText(2, 2), "");
    EXPECT_TRUE(grid.RedoSnapshots.isEmpty());

    // An edit with no idle moment before the undo is taken as the newest step
    // first: undo goes back one step and redo brings the edit back.
    grid.SaveUndoState();
    edit(grid, 2, 1, "quick");
    grid.Undo();
    EXPECT_EQ(grid.sheet().displayText(2, 1), "");
    EXPECT_EQ(grid.sheet().displayText(1, 1), "b");
    grid.Redo();
    EXPECT_EQ(grid.sheet().displayText(2, 1), "quick");
}

// A long walk of mixed edits (texts, numbers, formulas whose results follow,
// links the highlighting marks, cleared blocks, styles, rows and sizes):
// undo brings back every earlier state exactly, redo every later one.
TEST(TQVGridUndo, UndoAndRedoWalkThroughEveryStateExactly)
{
    QLocale::setDefault(QLocale::c());
    TQVGrid grid;
    grid.NewTable(7, 12);
    QRandomGenerator random(39);
    std::vector<QString> states;
    grid.SaveUndoState();
    states.push_back(grid.sheet().propertyText());
    while (states.size() < 60) {
        SheetModel& m = grid.sheet();
        const int col = random.bounded(1, m.colCount());
        const int row = random.bounded(1, m.rowCount());
        switch (random.bounded(9)) {
        case 0: edit(grid, col, row, QStringLiteral("text %1").arg(random.bounded(100))); break;
        case 1: edit(grid, col, row, QString::number(random.bounded(1000))); break;
        case 2: edit(grid, col, row, QStringLiteral("=SUM(A1:B5)*%1").arg(random.bounded(5))); break;
        case 3: edit(grid, col, row, QStringLiteral("www.site%1.org").arg(random.bounded(9))); break;
        case 4: m.clearContents({col, row, std::min(col + 1, m.colCount() - 1), std::min(row + 2, m.rowCount() - 1)}); break;
        case 5: m.updateCell(col, row, [](SheetCell& c) { c.font.style ^= SheetBold; }); break;
        case 6: m.setColWidth(col, 40 + random.bounded(60)); break;
        case 7: m.insertRow(row); break;
        case 8: m.deleteRow(row); break;
        }
        grid.SaveUndoState();
        const QString now = m.propertyText();
        if (now != states.back())
            states.push_back(now);
    }
    for (size_t i = states.size() - 1; i > 0; --i) {
        grid.Undo();
        ASSERT_EQ(grid.sheet().propertyText(), states[i - 1]) << "undo to state " << i - 1;
    }
    for (size_t i = 1; i < states.size(); ++i) {
        grid.Redo();
        ASSERT_EQ(grid.sheet().propertyText(), states[i]) << "redo to state " << i;
    }
    QLocale::setDefault(QLocale::system());
}

TEST(TQVGridUndo, BothListsKeepAtMostOneHundredSnapshots)
{
    TQVGrid grid;
    grid.HighlightFormulas = false;
    grid.NewTable(3, 3);
    for (int i = 0; i < 150; ++i) {
        edit(grid, 1, 1, QString::number(i) + "x");
        grid.SaveUndoState();
    }
    EXPECT_EQ(grid.UndoSnapshots.size(), TQVGrid::MaxUndoSnapshots);
    EXPECT_TRUE(grid.UndoSnapshots.last().contains("Text=149x"));
    EXPECT_TRUE(grid.UndoSnapshots.first().contains("Text=50x"));
    for (int i = 0; i < 120; ++i) {
        edit(grid, 2, 2, QString::number(i) + "y");
        grid.SaveUndoState();
        grid.Undo();
        grid.SaveUndoState();
    }
    EXPECT_EQ(grid.RedoSnapshots.size(), TQVGrid::MaxUndoSnapshots);
    EXPECT_LE(grid.UndoSnapshots.size(), TQVGrid::MaxUndoSnapshots);
}

TEST(TQVGrid, ModifiedTestFollowsTheFileText)
{
    TQVGrid grid;
    grid.show();
    grid.NewTable(4, 4);
    EXPECT_FALSE(grid.MyModified());
    grid.setCurrentCell(2, 3); // the cursor is stored in the file
    EXPECT_TRUE(grid.MyModified());
    grid.SetMyModified(false);
    EXPECT_FALSE(grid.MyModified());
    grid.TitleText = "A title";
    EXPECT_TRUE(grid.MyModified());
    grid.TitleText.clear();
    grid.sheet().setCellText(1, 1, "x");
    EXPECT_TRUE(grid.MyModified());
    grid.sheet().setCellText(1, 1, ""); // back as saved: the checksums agree again
    EXPECT_FALSE(grid.MyModified());
    grid.TitleText = "A title";
    grid.SetMyModified(false);
    grid.SetMyModified(true);
    EXPECT_TRUE(grid.MyModified());
    EXPECT_TRUE(grid.SavedChecksum.isEmpty());
    grid.SetMyModified(false);

    // Typing in the open editor counts, and asking does not close the editor.
    grid.edit(grid.model()->index(2, 1));
    ASSERT_TRUE(grid.isEditing());
    EXPECT_FALSE(grid.MyModified());
    grid.findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("typing"));
    EXPECT_TRUE(grid.MyModified());
    EXPECT_TRUE(grid.isEditing());
    grid.cancelEditor();
    EXPECT_FALSE(grid.MyModified());
}

TEST(TQVGrid, ReadOnlyRefusesEditingButStillTakesSnapshots)
{
    TQVGrid grid;
    grid.NewTable(3, 3);
    grid.SetMyReadOnly(true);
    EXPECT_TRUE(grid.MyReadOnly());
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    grid.SaveUndoState();
    edit(grid, 1, 1, "from code");
    grid.SaveUndoState();
    EXPECT_EQ(grid.UndoSnapshots.size(), 2);
    grid.SetMyReadOnly(false);
    EXPECT_NE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST(TQVGrid, NewTableNormalizesAndClampsSizes)
{
    TQVGrid grid;
    ASSERT_TRUE(grid.sheet().loadPropertyText(QStringLiteral(
        "QVSheet 1 profgrid\r\n[grid]\r\nColCount=3\r\nRowCount=3\r\nFixedCols=0\r\nFixedRows=0\r\n"
        "ColWidth=0,3\r\nColWidth=1,3\r\nColWidth=2,60000\r\nRowHeight=1,14\r\nRowHeight=2,15\r\n[cells]\r\n"
        "Cell=1,1\r\nBorderLeft=3,$000000FF\r\nBorderTop=1,$00000000\r\nCell=0,0\r\nBorderRight=2,$00000000\r\n[end]")));
    grid.Normalize();
    SheetModel& m = grid.sheet();
    EXPECT_EQ(m.fixedCols(), 1);
    EXPECT_EQ(m.fixedRows(), 1);
    EXPECT_EQ(m.colWidth(0), 3); // the header column is not touched
    EXPECT_EQ(m.colWidth(1), 15);
    EXPECT_EQ(m.colWidth(2), 15);
    EXPECT_EQ(m.rowHeight(1), 15);
    EXPECT_EQ(m.rowHeight(2), 15);
    EXPECT_EQ(m.cell(1, 1).border[SheetSideLeft].width, 1);
    EXPECT_EQ(m.cell(1, 1).border[SheetSideLeft].color, clRed);
    EXPECT_EQ(m.cell(0, 0).border[SheetSideRight].width, 1);
    EXPECT_EQ(grid.cellMargins(), QMargins(4, 3, 4, 3));

    grid.NewTable(5, 7);
    EXPECT_EQ(m.colCount(), 5);
    EXPECT_EQ(m.rowCount(), 7);
    EXPECT_EQ(m.storedCellCount(), 0);
    EXPECT_EQ(std::pair(grid.col(), grid.row()), std::pair(1, 1));
    grid.Clear();
    EXPECT_EQ(m.colCount(), 0);
    EXPECT_FALSE(grid.MyModified());
}

TEST(TQVGrid, StylesAndBordersFollowTheCurrentCell)
{
    TQVGrid grid;
    grid.NewTable(4, 4);
    SheetModel& m = grid.sheet();
    m.updateCell(2, 1, [](SheetCell& c) { c.font.style = SheetBold | SheetItalic; });
    grid.setCurrentCell(1, 1);
    grid.setSelectionRect({1, 1, 2, 2});
    grid.ToggleSelectionFontStyle(SheetBold); // the current cell lacks bold: all get it
    EXPECT_EQ(m.cell(1, 2).font.style, SheetBold);
    EXPECT_EQ(m.cell(2, 1).font.style, SheetBold | SheetItalic);
    grid.ToggleSelectionFontStyle(SheetBold);
    EXPECT_EQ(m.cell(2, 1).font.style, SheetItalic); // other bits stay

    m.updateCell(2, 2, [](SheetCell& c) { c.border[SheetSideLeft] = {1, clBlack}; });
    grid.ToggleBorderLeft(); // the current cell (1,1) has none: on everywhere
    for (int c = 1; c <= 2; ++c) {
        for (int r = 1; r <= 2; ++r)
            EXPECT_EQ(m.cell(c, r).border[SheetSideLeft], (SheetBorderSide{1, clBlack}));
    }
    grid.ToggleBorderLeft();
    EXPECT_EQ(m.cell(2, 2).border[SheetSideLeft], (SheetBorderSide{0, clNone}));
    grid.ToggleBorderTop(true, false);
    EXPECT_EQ(m.cell(1, 1).border[SheetSideTop].width, 0);

    grid.SetAllBorders(true);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(m.cell(2, 2).border[side].width, 1);
    grid.SetAllBorders(false);
    EXPECT_EQ(m.storedCellCount(), 1); // only the italic cell is left

    grid.setSelectionRect({1, 1, 3, 3});
    grid.DrawOuterBorder();
    EXPECT_EQ(m.cell(2, 1).border[SheetSideTop].width, 1);
    EXPECT_EQ(m.cell(2, 1).border[SheetSideBottom].width, 0);
    EXPECT_EQ(m.cell(3, 3).border[SheetSideRight].width, 1);
    EXPECT_EQ(m.cell(2, 2).border[SheetSideLeft].width, 0); // inner sides untouched

    grid.setSelectionRect({1, 1, 2, 1});
    grid.SetSelectionFontName("Serif");
    grid.SetSelectionFontSize(15);
    grid.SetSelectionFontColor(clRed);
    grid.SetSelectionColor(clYellow);
    EXPECT_EQ(m.cell(2, 1).font, (SheetFont{"Serif", 15, SheetItalic, clRed}));
    EXPECT_EQ(m.cell(1, 1).color, clYellow);
    EXPECT_EQ(m.cell(1, 2).color, clNone);
}

TEST(TQVGrid, RowAndColumnCommandsPlaceTheCursor)
{
    TQVGrid grid;
    grid.NewTable(3, 4);
    SheetModel& m = grid.sheet();
    m.setCellText(1, 2, "current");
    grid.setCurrentCell(2, 2);
    grid.InsertRowAbove();
    EXPECT_EQ(grid.row(), 2); // in the new, empty row
    EXPECT_EQ(m.displayText(1, 3), "current");
    grid.setCurrentCell(2, 3);
    grid.InsertRowBelow();
    EXPECT_EQ(grid.row(), 3); // stays on the current row
    EXPECT_EQ(m.displayText(1, 3), "current");
    EXPECT_EQ(m.rowCount(), 6);
    grid.InsertColLeft();
    EXPECT_EQ(grid.col(), 2);
    EXPECT_EQ(m.colCount(), 4);
    grid.DeleteCurrentCol();
    EXPECT_EQ(m.colCount(), 3);
    grid.DeleteCurrentRow();
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.displayText(1, 3), "");

    grid.NewTable(2, 2); // one data row and column: kept
    grid.DeleteCurrentRow();
    grid.DeleteCurrentCol();
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.colCount(), 2);
}

TEST(TQVGrid, SizeCommands)
{
    TQVGrid grid;
    grid.NewTable(3, 3);
    SheetModel& m = grid.sheet();
    m.setCellText(1, 1, "a text much wider than a default column is");
    m.setColWidth(2, 200);
    m.setRowHeight(2, 90);
    grid.AutoSizeAll();
    EXPECT_GT(m.colWidth(1), m.defaultColWidth());
    EXPECT_EQ(m.colWidth(0), m.defaultColWidth());
    EXPECT_EQ(m.rowHeight(0), m.defaultRowHeight());
    EXPECT_LT(m.rowHeight(2), 90);
    grid.DefaultSizeAll();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(m.colWidth(c), m.defaultColWidth());
    for (int r = 0; r < 3; ++r)
        EXPECT_GE(m.rowHeight(r), m.defaultRowHeight());
}

TEST(TQVGrid, NumberLinkAndEmailTests)
{
    TQVGrid grid;
    grid.DecimalSeparator = ".";
    const struct
    {
        const char* text;
        bool number;
    } numbers[] = {{"12", true},  {"-1.5", true}, {" 7 ", true},  {"+3", true},  {"1.2.3", false},
                   {"+-1", false}, {"", false},    {".", false},   {"1,5", false}, {"1 000", false},
                   {"5-", false},  {"abc", false}};
    for (const auto& c : numbers)
        EXPECT_EQ(grid.IsNumber(c.text), c.number) << c.text;
    grid.DecimalSeparator = ",";
    EXPECT_TRUE(grid.IsNumber("1,5"));
    EXPECT_FALSE(grid.IsNumber("1.5"));

    const struct
    {
        const char* text;
        bool link;
    } links[] = {{"http://x", true},          {"HTTPS://example.org", true}, {"ftp://f", true},
                 {"file:///tmp/a", true},     {"mailto:someone", true},      {"WWW.example", false},
                 {"www.example.org", true},   {"me@example.org", true},      {"me@example", false},
                 {"me@example.org.", false},  {".me@example.org", false},    {"me @example.org", false},
                 {"a@b@example.org", false},  {"plain text", false}};
    for (const auto& c : links)
        EXPECT_EQ(TQVGrid::IsLink(c.text), c.link) << c.text;
    EXPECT_TRUE(TQVGrid::IsEmailAddress("Me@Example.ORG"));
}

TEST(TQVGrid, HighlightingMarksFormulasAndLinks)
{
    TQVGrid grid;
    grid.NewTable(4, 4);
    SheetModel& m = grid.sheet();
    m.setCellFormula(1, 1, "A2");
    m.setCellText(2, 1, "www.example.org");
    m.updateCell(1, 2, [](SheetCell& c) {
        c.color = 0xAAFFFF; // formula yellow left over from a removed formula
        c.value = SheetValue::fromText("no longer a link");
        c.font.color = 0xFE0101;
        c.font.style = SheetUnderline | SheetBold;
    });
    m.updateCell(2, 2, [](SheetCell& c) {
        c.value = SheetValue::fromText("green text");
        c.font.color = clGreen;
    });
    grid.HighlightCells();
    EXPECT_EQ(m.cell(1, 1).color, 0xAAFFFF);
    EXPECT_EQ(m.cell(2, 1).font.color, 0xFE0101);
    EXPECT_TRUE(m.cell(2, 1).font.style & SheetUnderline);
    EXPECT_EQ(m.cell(1, 2).color, clNone);
    EXPECT_EQ(m.cell(1, 2).font.color, clWindowText);
    EXPECT_EQ(m.cell(1, 2).font.style, SheetBold);
    EXPECT_EQ(m.cell(2, 2).font.color, clGreen);

    // Snapshots carry the highlighting.
    grid.ClearUndo();
    m.setCellFormula(3, 2, "A1");
    grid.SaveUndoState(); // the first snapshot is taken before the highlighting
    EXPECT_EQ(m.cell(3, 2).color, 0xAAFFFF);
    grid.SaveUndoState();
    ASSERT_EQ(grid.UndoSnapshots.size(), 2);
    EXPECT_TRUE(grid.UndoSnapshots.last().contains("Cell=3,2\r\nText=no longer a link\r\nFormula=A1\r\nColor=$00AAFFFF"));
}

TEST(TQVGrid, FormatControlsHookIsCalledOnlyWhenSet)
{
    UpdateTableFormatControls(1, 1); // no handler: nothing happens
    std::vector<std::pair<int, int>> calls;
    SetUpdateTableFormatControlsHandler([&](int c, int r) { calls.emplace_back(c, r); });
    UpdateTableFormatControls(-1, -1);
    UpdateTableFormatControls(2, 3);
    SetUpdateTableFormatControlsHandler({});
    UpdateTableFormatControls(4, 4);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{-1, -1}, {2, 3}}));
}

// Dragging a column border changes the width at every mouse move; the drag
// is one undo step, taken once the button is let go, and one undo gives the
// width it had before.
TEST(TQVGridUndo, DraggingAColumnBorderIsOneStep)
{
    TQVGrid grid;
    grid.NewTable(4, 4);
    grid.resize(600, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.sheet().setCellInput(1, 1, QStringLiteral("kept"));
    idle();
    const qsizetype steps = grid.UndoSnapshots.size();
    ASSERT_GE(steps, 2);
    const int before = grid.sheet().colWidth(1);

    QHeaderView* header = grid.horizontalHeader();
    const int border = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(border, 5));
    for (int step = 1; step <= 30; ++step) {
        QTest::mouseMove(header->viewport(), QPoint(border + 2 * step, 5));
        idle();
    }
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(border + 60, 5));
    ASSERT_EQ(grid.sheet().colWidth(1), before + 60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.UndoSnapshots.size() == steps + 1; }, 20000))
        << "snapshots: " << grid.UndoSnapshots.size();
    idle();
    EXPECT_EQ(grid.UndoSnapshots.size(), steps + 1);

    grid.Undo();
    EXPECT_EQ(grid.sheet().colWidth(1), before);
    EXPECT_EQ(grid.sheet().displayText(1, 1), "kept");
    grid.Redo();
    EXPECT_EQ(grid.sheet().colWidth(1), before + 60);
}

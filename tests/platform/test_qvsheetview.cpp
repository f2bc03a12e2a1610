// The grid widget over the cell model: layout from the model, the cursor,
// in-place editing, read-only mode, scrolling state and painting.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

#include <functional>

#include "qvformula.h"
#include "qvrichedit.h"
#include "qvsheetview.h"

namespace {

QModelIndex viewIndex(SheetGrid& grid, int col, int row)
{
    return grid.model()->index(row - 1, col - 1);
}

void openEditorOn(SheetGrid& grid, int col, int row)
{
    grid.setCurrentCell(col, row);
    grid.edit(viewIndex(grid, col, row));
}

QPlainTextEdit* editorOf(SheetGrid& grid)
{
    // Closed editors are deleted later: drop them first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return grid.findChild<QPlainTextEdit*>();
}

} // namespace

TEST(SheetGrid, ViewFollowsTheModelAndUserResizingGoesBack)
{
    SheetGrid grid;
    SheetModel& m = grid.sheet();
    m.setSize(4, 6);
    m.setColWidth(2, 123);
    m.setRowHeight(3, 47);
    m.setColWidth(0, 55);
    m.mergeCells({1, 1, 2, 2});
    EXPECT_EQ(grid.model()->columnCount(), 3);
    EXPECT_EQ(grid.model()->rowCount(), 5);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), 123);
    EXPECT_EQ(grid.verticalHeader()->sectionSize(2), 47);
    EXPECT_EQ(grid.verticalHeader()->width(), 55);
    EXPECT_EQ(grid.columnSpan(0, 0), 2);
    EXPECT_EQ(grid.rowSpan(0, 0), 2);
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "C");
    EXPECT_EQ(grid.model()->headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), "3");

    QSignalSpy resized(&grid, &SheetGrid::columnResized);
    grid.horizontalHeader()->resizeSection(2, 81); // as a drag on the header does
    EXPECT_EQ(m.colWidth(3), 81);
    ASSERT_EQ(resized.count(), 1);
    EXPECT_EQ(resized.at(0).at(0).toInt(), 3);

    m.setCellText(3, 4, QStringLiteral("shown"));
    EXPECT_EQ(grid.model()->data(viewIndex(grid, 3, 4), Qt::DisplayRole).toString(), "shown");
}

TEST(SheetGrid, CursorIsRefusedInTheHeaderAndSurvivesStructuralEdits)
{
    SheetGrid grid;
    grid.sheet().setSize(5, 5);
    EXPECT_TRUE(grid.setCurrentCell(3, 2));
    EXPECT_FALSE(grid.setCurrentCell(0, 2));
    EXPECT_FALSE(grid.setCurrentCell(3, 5));
    EXPECT_EQ(std::pair(grid.col(), grid.row()), std::pair(3, 2));
    QSignalSpy selected(&grid, &SheetGrid::cellSelected);
    grid.sheet().insertRow(1);
    EXPECT_EQ(std::pair(grid.col(), grid.row()), std::pair(3, 2));
    grid.sheet().setSize(2, 2);
    EXPECT_EQ(std::pair(grid.col(), grid.row()), std::pair(1, 1));
    EXPECT_GE(selected.count(), 1);

    grid.setSelectionRect({2, 2, 9, 9});
    grid.sheet().setSize(5, 5);
    grid.setSelectionRect({2, 2, 3, 4});
    EXPECT_EQ(grid.selectionRect(), (SheetRect{2, 2, 3, 4}));
}

TEST(SheetGrid, EditingCommitsTypedTextAndKeepsLineBreaks)
{
    SheetGrid grid;
    grid.resize(400, 300);
    grid.show();
    grid.sheet().setSize(3, 4);
    grid.sheet().setCellText(1, 1, QStringLiteral("old"));

    openEditorOn(grid, 1, 1);
    ASSERT_TRUE(grid.isEditing());
    QPlainTextEdit* editor = editorOf(grid);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText(), "old");
    // A change elsewhere (a recalculation) does not reset what is typed.
    editor->setPlainText(QStringLiteral("first"));
    editor->moveCursor(QTextCursor::End);
    grid.sheet().setCellText(2, 2, QStringLiteral("elsewhere"));
    grid.sheet().recalculate();
    EXPECT_EQ(editor->toPlainText(), "first");
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor, QStringLiteral("second"));
    EXPECT_EQ(grid.editorText(), "first\r\nsecond");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(grid.sheet().displayText(1, 1), "first\r\nsecond");
    EXPECT_EQ(grid.row(), 2); // Enter moves down

    // Opening and closing the editor without typing leaves the cell exactly as it was.
    const QString before = grid.sheet().propertyText();
    openEditorOn(grid, 1, 1);
    grid.commitEditor();
    EXPECT_EQ(grid.sheet().propertyText(), before);

    openEditorOn(grid, 2, 3);
    editorOf(grid)->setPlainText(QStringLiteral("dropped"));
    grid.cancelEditor();
    EXPECT_EQ(grid.sheet().displayText(2, 3), "");

    // Typing on a cell starts editing and replaces its text; Escape keeps the cell.
    grid.setFocus();
    grid.setCurrentCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_X);
    ASSERT_TRUE(grid.isEditing());
    EXPECT_EQ(editorOf(grid)->toPlainText(), "x");
    QTest::keyClick(editorOf(grid), Qt::Key_Escape);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(grid.sheet().displayText(1, 1), "first\r\nsecond");
}

// Up and Down in the cell editor move within a cell of several lines; on
// its first or last line they commit the edit and go on to the cell above
// or below, so the next typing goes into that cell, not onto the end of this one.
TEST(SheetGrid, UpAndDownLeaveTheEditorAtItsFirstAndLastLine)
{
    SheetGrid grid;
    grid.sheet().setSize(3, 5);
    grid.sheet().setCellText(2, 4, QStringLiteral("first\r\nsecond"));
    grid.show();
    grid.setCurrentCell(1, 2);
    QTest::keyClick(&grid, Qt::Key_5);
    QTest::keyClick(editorOf(grid), Qt::Key_Down);
    EXPECT_FALSE(grid.isEditing());
    QTest::keyClick(&grid, Qt::Key_7);
    QTest::keyClick(editorOf(grid), Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_8);
    QTest::keyClick(editorOf(grid), Qt::Key_Return);
    EXPECT_EQ(grid.sheet().displayText(1, 2), "8");
    EXPECT_EQ(grid.sheet().displayText(1, 3), "7");
    EXPECT_EQ(grid.sheet().displayText(1, 1), "");

    // F2 on a cell of two lines, the cursor at its end: Up goes to the
    // first line, the next Up leaves the cell for the one above.
    grid.setCurrentCell(2, 4);
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(grid.isEditing());
    QTest::keyClick(editorOf(grid), Qt::Key_Up);
    EXPECT_TRUE(grid.isEditing());
    QTest::keyClicks(editorOf(grid), QStringLiteral("the "));
    QTest::keyClick(editorOf(grid), Qt::Key_Up);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(grid.row(), 3);
    EXPECT_EQ(grid.sheet().editText(2, 4), "firstthe \r\nsecond");
}

TEST(SheetGrid, TabCommitsTheEditAndMovesToTheNextCell)
{
    SheetGrid grid;
    grid.resize(400, 300);
    grid.show();
    grid.sheet().setSize(4, 4);
    QSignalSpy keys(&grid, &SheetGrid::keyDown);
    grid.setFocus();
    grid.setCurrentCell(1, 1);
    // A row typed with the keyboard only: each Tab ends one cell.
    for (const char* text : {"Name", "42", "=B1*2"}) {
        QTest::keyClick(&grid, QLatin1Char(text[0]).toLatin1());
        ASSERT_TRUE(grid.isEditing()) << text;
        QTest::keyClicks(editorOf(grid), QString::fromLatin1(text + 1));
        QTest::keyClick(editorOf(grid), Qt::Key_Tab);
        EXPECT_FALSE(grid.isEditing()) << text;
    }
    EXPECT_EQ(grid.sheet().displayText(1, 1), "Name");
    EXPECT_EQ(grid.sheet().cell(2, 1).value.number, 42);
    EXPECT_EQ(grid.sheet().cell(3, 1).formula, "B1*2");
    EXPECT_EQ(grid.row(), 2); // on from the last column to the next row
    EXPECT_EQ(grid.col(), 1);
    // Each Tab reaches the grid's own key handling (a Tab in the last cell adds a row there).
    int tabs = 0;
    for (const QList<QVariant>& k : keys)
        tabs += k.at(0).toInt() == Qt::Key_Tab ? 1 : 0;
    EXPECT_EQ(tabs, 3);

    openEditorOn(grid, 2, 2);
    editorOf(grid)->setPlainText(QStringLiteral("back"));
    QTest::keyClick(editorOf(grid), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid.sheet().displayText(2, 2), "back");
    EXPECT_EQ(grid.col(), 1);
}

// What is typed lands in a cell that shows it: the cursor never rests on a
// cell hidden under a merged area, however it gets there.
TEST(SheetGrid, TypingAfterEnterOrAStructuralEditOnAMergedAreaShowsInTheArea)
{
    SheetGrid grid;
    grid.resize(400, 300);
    grid.show();
    SheetModel& m = grid.sheet();
    m.setSize(4, 8);
    ASSERT_TRUE(m.mergeCells({1, 1, 2, 3}));
    grid.setFocus();
    const auto typeInto = [&grid](const char* text, Qt::Key end) {
        QTest::keyClick(&grid, QLatin1Char(text[0]).toLatin1());
        ASSERT_TRUE(grid.isEditing()) << text;
        QTest::keyClicks(editorOf(grid), QString::fromLatin1(text + 1));
        QTest::keyClick(editorOf(grid), end);
    };

    // Enter on the area moves below it, as the arrow key does.
    grid.setCurrentCell(1, 1);
    typeInto("Label", Qt::Key_Return);
    EXPECT_EQ(std::pair(grid.col(), grid.row()), std::pair(1, 4));
    typeInto("next", Qt::Key_Return);
    EXPECT_EQ(m.displayText(1, 1), "Label");
    EXPECT_EQ(m.displayText(1, 4), "next");

    // A hidden cell asked for (a cursor restored after undo, from a file, or
    // kept through a merge made in the model) makes the area's cell current.
    const struct
    {
        const char* what;
        std::function<void()> move;
    } ways[] = {
        {"moved there", [&] { grid.setCurrentCell(2, 3); }},
        {"kept through a merge",
         [&] {
             ASSERT_TRUE(m.splitCells(1, 1));
             grid.setCurrentCell(2, 2);
             ASSERT_TRUE(m.mergeCells({1, 1, 2, 3}));
         }},
        {"an arrow key from the side",
         [&] {
             grid.setCurrentCell(3, 2);
             QTest::keyClick(&grid, Qt::Key_Left);
         }},
        {"a page up",
         [&] {
             grid.setCurrentCell(2, 7);
             QTest::keyClick(&grid, Qt::Key_PageUp);
         }},
    };
    for (const auto& way : ways) {
        grid.setCurrentCell(3, 6);
        way.move();
        EXPECT_EQ(std::pair(grid.col(), grid.row()), std::pair(1, 1)) << way.what;
        typeInto("Typed", Qt::Key_Tab);
        EXPECT_EQ(m.displayText(1, 1), "Typed") << way.what;
        for (const auto& [c, r] :
             {std::pair(1, 2), std::pair(1, 3), std::pair(2, 1), std::pair(2, 2), std::pair(2, 3)})
            EXPECT_TRUE(m.cell(c, r).value.isEmpty()) << way.what << " " << c << "," << r;
        m.setCellText(1, 1, QString());
    }

    // A page down from an area taller than the page goes on below it.
    m.setSize(4, 80);
    ASSERT_TRUE(m.mergeCells({3, 10, 3, 60}));
    grid.setCurrentCell(3, 10);
    QTest::keyClick(&grid, Qt::Key_PageDown);
    EXPECT_EQ(std::pair(grid.col(), grid.row()), std::pair(3, 61));
}

TEST(SheetGrid, ReplaceAllLeavesCellsHiddenUnderAMergedArea)
{
    SheetGrid grid;
    SheetModel& m = grid.sheet();
    m.setSize(4, 4);
    ASSERT_TRUE(m.mergeCells({1, 1, 2, 2}));
    // A paste over the merged area fills the cells hidden under it too.
    ASSERT_TRUE(m.pasteTabText(1, 1, QStringLiteral("old a\told b\nold c\told d")));
    m.setCellText(3, 3, QStringLiteral("old e"));
    EXPECT_EQ(grid.replace(QStringLiteral("old"), QStringLiteral("new"), {}, true), 2);
    EXPECT_EQ(m.displayText(1, 1), QStringLiteral("new a"));
    EXPECT_EQ(m.displayText(3, 3), QStringLiteral("new e"));
    EXPECT_EQ(m.displayText(2, 1), QStringLiteral("old b"));
    EXPECT_EQ(m.displayText(2, 2), QStringLiteral("old d"));
}

TEST(SheetGrid, TextChangedInAMergedAreaRepaintsTheWholeArea)
{
    // Replace all changes the text of a merged area in its top-left cell,
    // together with other cells; the view draws the whole area again, not
    // the first column of it alone (which left the old text showing beside
    // the new one until something else redrew the grid).
    SheetGrid grid;
    grid.resize(500, 300);
    SheetModel& m = grid.sheet();
    m.setSize(5, 6);
    ASSERT_TRUE(m.mergeCells({1, 2, 3, 2}));
    m.setCellText(1, 2, QStringLiteral("a cell of text"));
    m.setCellText(1, 4, QStringLiteral("cell"));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QRegion painted;
    struct PaintWatch : QObject
    {
        QRegion* painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                *painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } watch;
    watch.painted = &painted;
    grid.viewport()->installEventFilter(&watch);
    QCoreApplication::processEvents();
    painted = QRegion();
    EXPECT_EQ(grid.replace(QStringLiteral("cell"), QStringLiteral("cells"), {}, true), 2);
    const QRect area = grid.visualRect(viewIndex(grid, 1, 2));
    ASSERT_GT(area.width(), grid.columnWidth(0) * 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QRegion(area).subtracted(painted).isEmpty(); }, 10000))
        << "painted " << painted.boundingRect().width() << " of " << area.width();
}

TEST(SheetGrid, ReadOnlyRefusesEditingPasteAndDelete)
{
    SheetGrid grid;
    grid.show();
    grid.sheet().setSize(3, 3);
    grid.sheet().setCellText(1, 1, QStringLiteral("keep"));
    grid.setCurrentCell(1, 1);
    openEditorOn(grid, 1, 1);
    editorOf(grid)->setPlainText(QStringLiteral("typed before"));
    grid.setEditingEnabled(false); // an open editor is committed, not lost
    EXPECT_EQ(grid.sheet().displayText(1, 1), "typed before");
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);

    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    EXPECT_FALSE(grid.pasteFromClipboard());
    QTest::keyClick(&grid, Qt::Key_Delete);
    grid.replace(QStringLiteral("typed"), QStringLiteral("x"), {}, true);
    EXPECT_EQ(grid.sheet().displayText(1, 1), "typed before");

    grid.setEditingEnabled(true);
    EXPECT_TRUE(grid.pasteFromClipboard());
    EXPECT_EQ(grid.sheet().displayText(1, 1), "pasted");
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(grid.sheet().displayText(1, 1), "");
}

// A paste goes in at the top-left corner of the selection, wherever the
// cursor ended: a drag or Shift+arrows leave it in the far corner, and a
// column picked by its header has it in the first row in view.
TEST(SheetGrid, PasteGoesToTheTopLeftOfTheSelection)
{
    SheetGrid grid;
    grid.resize(500, 300);
    grid.sheet().setSize(6, 201);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const auto at = [&](int col, int row) { return grid.visualRect(viewIndex(grid, col, row)).center(); };
    const auto pastedAt = [&](int col, int row) {
        return grid.sheet().displayText(col, row) == "p1" && grid.sheet().displayText(col + 1, row) == "p2" &&
               grid.sheet().displayText(col, row + 1) == "p3";
    };

    // Mouse drag from B2 to D4: the cursor follows the pointer to D4.
    QApplication::clipboard()->setText(QStringLiteral("p1\tp2\np3\tp4"));
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at(2, 2));
    QTest::mouseMove(grid.viewport(), at(3, 3));
    QTest::mouseMove(grid.viewport(), at(4, 4));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at(4, 4));
    ASSERT_EQ(grid.selectionRect(), (SheetRect{2, 2, 4, 4}));
    ASSERT_TRUE(grid.pasteFromClipboard());
    EXPECT_TRUE(pastedAt(2, 2));
    EXPECT_EQ(grid.sheet().displayText(4, 4), "");

    // Shift+arrows from C10 down and right.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at(3, 10));
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(grid.col(), 4);
    ASSERT_TRUE(grid.pasteFromClipboard());
    EXPECT_TRUE(pastedAt(3, 10));

    // A copy within the program, pasted onto a whole column picked by its
    // header while the grid shows rows further down: from the column's first row.
    grid.setSelectionRect({2, 2, 3, 3});
    grid.copySelection();
    grid.scrollTo(viewIndex(grid, 1, 150), QAbstractItemView::PositionAtTop);
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid.horizontalHeader()->sectionViewportPosition(4) + 5, 5));
    ASSERT_EQ(grid.selectionRect(), (SheetRect{5, 1, 5, 200}));
    ASSERT_GT(grid.row(), 1);
    ASSERT_TRUE(grid.pasteFromClipboard());
    EXPECT_TRUE(pastedAt(5, 1));
    EXPECT_EQ(grid.sheet().colCount(), 7); // grown by the one column the copy needs beyond E
    EXPECT_EQ(grid.sheet().rowCount(), 201);
}

// A table copied from a rich-text note: its plain text has every cell on a
// line of its own, so the cells are taken from its HTML, each into its
// place; a copy that holds text beside the table goes in as lines.
TEST(SheetGrid, TableCopiedFromRichTextGoesInCellByCell)
{
    SheetGrid grid;
    grid.sheet().setSize(3, 3);
    QTextEdit note;
    note.setHtml(QStringLiteral("<table><tr><td>Name</td><td>Amount</td><td>Note</td></tr>"
                                "<tr><td colspan=2>both</td><td><p>two</p><p>lines \"quoted\"</p></td></tr>"
                                "<tr><td>Anna</td><td>12.50</td><td></td></tr></table>"));
    note.selectAll();
    note.copy();
    ASSERT_FALSE(QApplication::clipboard()->text().contains(QLatin1Char('\t')));
    grid.setCurrentCell(2, 2);
    ASSERT_TRUE(grid.pasteFromClipboard());
    const SheetModel& m = grid.sheet();
    EXPECT_EQ(m.colCount(), 5);
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.displayText(2, 2), "Name");
    EXPECT_EQ(m.displayText(3, 2), "Amount");
    EXPECT_EQ(m.displayText(4, 2), "Note");
    EXPECT_EQ(m.displayText(2, 3), "both");
    EXPECT_EQ(m.displayText(3, 3), "");
    EXPECT_EQ(m.editText(4, 3), "two\r\nlines \"quoted\"");
    EXPECT_EQ(m.displayText(2, 4), "Anna");
    EXPECT_TRUE(m.cell(3, 4).value.isNumber());

    QTextEdit mixed;
    mixed.setHtml(QStringLiteral("<p>Before</p><table><tr><td>a</td><td>b</td></tr></table>"));
    mixed.selectAll();
    mixed.copy();
    grid.sheet().setSize(3, 3);
    grid.setCurrentCell(1, 1);
    ASSERT_TRUE(grid.pasteFromClipboard());
    EXPECT_EQ(m.displayText(1, 1), "Before");
    EXPECT_EQ(m.displayText(2, 1), "");
}

// Sizes of many rows and columns reach the view in one pass: set one by
// one, each made the header work out the places of all its sections anew,
// and opening a table of 100,000 rows of their own heights took seconds.
TEST(SheetGrid, ManyRowHeightsAndColumnWidthsReachTheViewAtOnce)
{
    SheetGrid grid;
    grid.resize(500, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    SheetModel& m = grid.sheet();
    QElapsedTimer timer;
    timer.start();
    m.beginUpdate();
    m.setSize(1001, 100001);
    for (int r = 1; r < m.rowCount(); ++r)
        m.setRowHeight(r, 15 + r % 23);
    for (int c = 1; c < m.colCount(); ++c)
        m.setColWidth(c, 20 + c % 37);
    m.endUpdate();
    grid.setRowHeightIncrease(4);
    // Measured at a quarter of a second; one by one took ten seconds.
    EXPECT_LT(timer.elapsed(), 5000);
    int wrongRows = 0;
    for (int r = 1; r < m.rowCount(); ++r)
        wrongRows += grid.rowHeight(r - 1) != 15 + r % 23 + 4;
    EXPECT_EQ(wrongRows, 0);
    int wrongCols = 0;
    for (int c = 1; c < m.colCount(); ++c)
        wrongCols += grid.columnWidth(c - 1) != 20 + c % 37;
    EXPECT_EQ(wrongCols, 0);
    // A few sizes changed later go in one by one, as before.
    m.setRowHeight(7, 60);
    EXPECT_EQ(grid.rowHeight(6), 64);
    EXPECT_EQ(grid.rowHeight(7), 15 + 8 % 23 + 4);
}

// A table copied from a web page: its plain text has one field for a cell
// spanning columns and none for the cells a cell spanning rows covers, so
// the cells come from its HTML, each into its column. Without spans the
// plain text is taken as it is.
TEST(SheetGrid, WebTableWithSpanningCellsGoesInColumnByColumn)
{
    SheetGrid grid;
    grid.sheet().setSize(3, 3);
    auto* mime = new QMimeData;
    mime->setText(QStringLiteral("Region\tFirst half\tQ3\nJan\tFeb\nNorth\t1\t2\t3\n4\t\t6"));
    // Laid out as a web page's source is: the blanks and line breaks
    // around the cells' texts are not part of them.
    mime->setHtml(QStringLiteral(
        "<html><body><!--StartFragment--><table>\n  <tr>\n    <th rowspan=\"2\">\n      Region\n    </th>\n"
        "    <th colspan=\"2\">First half</th><th rowspan=\"2\">Q3</th>\n  </tr>\n  "
        "<tr><th>Jan</th><th>Feb</th></tr>\n"
        "  <tr><td rowspan=\"2\">North</td><td> 1 </td><td>\n 2\n</td><td>&nbsp;3&nbsp;</td></tr>\n"
        "  <tr><td>4</td><td><br></td><td>6<br></td></tr>\n</table><!--EndFragment--></body></html>"));
    QApplication::clipboard()->setMimeData(mime);
    grid.setCurrentCell(1, 1);
    ASSERT_TRUE(grid.pasteFromClipboard());
    const SheetModel& m = grid.sheet();
    const QStringList expected{"Region", "First half", "",    "Q3", //
                               "",       "Jan",        "Feb", "",   //
                               "North",  "1",          "2",   "3",  //
                               "",       "4",          "",    "6"};
    QStringList shown;
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c)
            shown << m.displayText(c, r);
    }
    EXPECT_EQ(shown, expected);
    for (int c = 2; c <= 4; ++c)
        EXPECT_TRUE(m.cell(c, 3).value.isNumber()) << c;

    // A table of a rich-text note keeps the blanks its cells hold.
    QTextEdit note;
    QTextTable* table = QTextCursor(note.document()).insertTable(1, 4);
    table->mergeCells(0, 1, 1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("  indented"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("wide "));
    table->cellAt(0, 3).firstCursorPosition().insertText(QStringLiteral("x"));
    note.selectAll();
    note.copy();
    grid.setCurrentCell(1, 1);
    ASSERT_TRUE(grid.pasteFromClipboard());
    EXPECT_EQ(m.displayText(1, 1), "  indented");
    EXPECT_EQ(m.displayText(2, 1), "wide ");
    EXPECT_EQ(m.displayText(4, 1), "x");

    // Spreadsheet cells with their HTML and no spans: the plain text counts,
    // with its blanks as copied.
    auto* plain = new QMimeData;
    plain->setText(QStringLiteral("a  b\t7"));
    plain->setHtml(QStringLiteral("<table><tr><td>a b</td><td>7</td></tr></table>"));
    QApplication::clipboard()->setMimeData(plain);
    grid.setCurrentCell(1, 1);
    ASSERT_TRUE(grid.pasteFromClipboard());
    EXPECT_EQ(m.displayText(1, 1), "a  b");
}

// Shift with an arrow key or a click extends from the cell the cursor was
// put on last: after Enter moved it on, not from the cell clicked before;
// a merged area it cuts into is selected whole.
TEST(SheetGrid, ShiftExtendsFromTheCellTheCursorIsOn)
{
    SheetGrid grid;
    grid.resize(500, 300);
    grid.sheet().setSize(6, 12);
    grid.sheet().mergeCells({4, 8, 5, 9});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const auto at = [&](int col, int row) { return grid.visualRect(viewIndex(grid, col, row)).center(); };

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at(2, 2));
    QTest::keyClick(&grid, Qt::Key_X);
    QTest::keyClick(editorOf(grid), Qt::Key_Return);
    ASSERT_EQ(grid.sheet().displayText(2, 2), "x");
    ASSERT_EQ(grid.row(), 3);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid.selectionRect(), (SheetRect{2, 3, 2, 4}));
    EXPECT_EQ(grid.row(), 4);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(3, 5));
    EXPECT_EQ(grid.selectionRect(), (SheetRect{2, 3, 3, 5}));

    // Moved by the program (a search, undo): extended from there.
    grid.setCurrentCell(1, 10);
    QTest::keyClick(&grid, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(grid.selectionRect(), (SheetRect{1, 9, 1, 10}));
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid.selectionRect(), (SheetRect{1, 8, 5, 10})); // D8:E9 whole

    // A drag keeps its start as the anchor.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at(1, 1));
    QTest::mouseMove(grid.viewport(), at(2, 2));
    QTest::mouseMove(grid.viewport(), at(3, 2));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at(3, 2));
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid.selectionRect(), (SheetRect{1, 1, 3, 3}));
}

// Cells copied from the grid go into a rich-text note as a table of the
// same shape, a merged area as one spanning cell; pasted back into a grid
// they still bring their formulas.
TEST(SheetGrid, CopiedCellsGoIntoRichTextAsATable)
{
    StandardFormulaEngine engine;
    SheetGrid grid;
    SheetModel& m = grid.sheet();
    m.setFormulaEngine(&engine);
    m.setSize(4, 5);
    m.setCellText(1, 1, QStringLiteral("Name"));
    m.setCellText(2, 1, QStringLiteral("Amount"));
    m.setCellText(1, 2, QStringLiteral("<b>Tom</b> & \"Jerry\""));
    m.setCellInput(2, 2, QStringLiteral("12.5"));
    m.setCellText(1, 3, QStringLiteral("first\r\nsecond"));
    m.setCellInput(2, 3, QStringLiteral("=B2*2"));
    m.setCellText(1, 4, QStringLiteral("both"));
    ASSERT_TRUE(m.mergeCells({1, 4, 2, 4}));
    grid.setSelectionRect({1, 1, 2, 4});
    grid.copySelection();

    QVRichEdit note;
    note.paste();
    const QTextTable* table = nullptr;
    for (QTextFrame* frame : note.document()->rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable*>(frame);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 4);
    ASSERT_EQ(table->columns(), 2);
    const auto cellText = [&](int row, int col) {
        const QTextTableCell cell = table->cellAt(row, col);
        QTextCursor c = cell.firstCursorPosition();
        c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return c.selectedText()
            .replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
            .replace(QChar::LineSeparator, QLatin1Char('\n'));
    };
    EXPECT_EQ(cellText(0, 1), "Amount");
    EXPECT_EQ(cellText(1, 0), "<b>Tom</b> & \"Jerry\"");
    EXPECT_EQ(cellText(1, 1), "12.5");
    EXPECT_EQ(cellText(2, 0), "first\nsecond");
    EXPECT_EQ(cellText(2, 1), "25");
    EXPECT_EQ(table->cellAt(3, 0).columnSpan(), 2);
    EXPECT_EQ(cellText(3, 0), "both");

    grid.setCurrentCell(3, 1);
    ASSERT_TRUE(grid.pasteFromClipboard());
    EXPECT_EQ(m.editText(4, 3), "=D2*2");
}

// A copy within the program carries formulas and formats: pasted
// elsewhere, relative references move with the cells and "$" ones stay; a
// cut keeps them. Other programs get the shown texts.
TEST(SheetGrid, CopiedFormulasMoveTheirReferencesWithThePaste)
{
    StandardFormulaEngine engine;
    SheetGrid grid;
    SheetModel& m = grid.sheet();
    m.setFormulaEngine(&engine);
    m.setSize(5, 6); // A..D, rows 1..5
    for (int r = 1; r <= 5; ++r)
        m.setCellValue(1, r, SheetValue::fromNumber(r));
    m.setCellFormula(2, 1, QStringLiteral("A1*10"));
    m.updateCell(2, 1, [](SheetCell& c) { c.numberFormat = QStringLiteral("0.00"); });
    m.setCellFormula(3, 1, QStringLiteral("$A$1+A$2+$A1&\"A1\""));

    grid.setSelectionRect({2, 1, 3, 1});
    grid.copySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), "10\t4A1"); // the shown texts
    grid.setCurrentCell(2, 3);
    ASSERT_TRUE(grid.pasteFromClipboard());
    EXPECT_EQ(m.cell(2, 3).formula, "A3*10");
    EXPECT_EQ(m.displayText(2, 3), "30");
    EXPECT_EQ(m.cell(2, 3).numberFormat, "0.00"); // the format came along
    EXPECT_EQ(m.cell(3, 3).formula, "$A$1+A$2+$A3&\"A1\"");
    EXPECT_EQ(m.displayText(3, 3), "6A1");
    // Pasted further right: the columns move too, the grid grows for them.
    grid.setCurrentCell(4, 2);
    ASSERT_TRUE(grid.pasteFromClipboard());
    EXPECT_EQ(m.colCount(), 6);
    EXPECT_EQ(m.cell(4, 2).formula, "C2*10");
    EXPECT_EQ(m.cell(5, 2).formula, "$A$1+C$2+$A2&\"A1\"");

    // Copied upwards past the first row, a reference has no cell left.
    grid.setSelectionRect({2, 3, 2, 3});
    grid.copySelection();
    grid.setCurrentCell(2, 1);
    ASSERT_TRUE(grid.pasteFromClipboard());
    EXPECT_EQ(m.cell(2, 1).formula, "A1*10");
    grid.setSelectionRect({2, 5, 2, 5});
    m.setCellFormula(2, 5, QStringLiteral("A1+A5"));
    grid.copySelection();
    grid.setCurrentCell(2, 2);
    ASSERT_TRUE(grid.pasteFromClipboard());
    EXPECT_EQ(m.cell(2, 2).formula, "#REF!+A2");

    // A cut keeps the references.
    grid.setSelectionRect({2, 3, 2, 3});
    grid.cutSelection();
    EXPECT_FALSE(m.cell(2, 3).hasFormula());
    grid.setCurrentCell(4, 5);
    ASSERT_TRUE(grid.pasteFromClipboard());
    EXPECT_EQ(m.cell(4, 5).formula, "A3*10");

    // Text from another program is read as typed; a damaged copy falls
    // back to its text.
    QApplication::clipboard()->setText(QStringLiteral("=A1+1\t2.50"));
    grid.setCurrentCell(1, 5);
    ASSERT_TRUE(grid.pasteFromClipboard());
    EXPECT_EQ(m.cell(1, 5).formula, "A1+1");
    EXPECT_EQ(m.cell(2, 5).value.number, 2.5);
    EXPECT_FALSE(m.pasteCellsText(1, 1, QStringLiteral("qvcells=1,1,0\nno grid")));
    EXPECT_FALSE(m.pasteCellsText(1, 1, QStringLiteral("plain")));
}

TEST(SheetGrid, ScrollPositionSetBeforeLayoutIsKept)
{
    SheetGrid grid;
    grid.sheet().setSize(5, 300);
    grid.setTopRow(120);
    grid.setLeftCol(3);
    EXPECT_EQ(grid.topRow(), 120); // hidden: kept for the first layout
    EXPECT_EQ(grid.leftCol(), 3);
    grid.setTopRow(100000);
    EXPECT_EQ(grid.topRow(), 299);
    grid.resize(300, 200);
    grid.show();
    QApplication::processEvents();
    EXPECT_GT(grid.topRow(), 100);
    grid.setTopRow(50); // shown: at once
    EXPECT_EQ(grid.topRow(), 50);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 49);
}

TEST(SheetGrid, SortByHeaderDoubleClickAsksFirst)
{
    SheetGrid grid;
    grid.sheet().setSize(2, 4);
    grid.sheet().setCellText(1, 1, QStringLiteral("b"));
    grid.sheet().setCellText(1, 2, QStringLiteral("c"));
    grid.sheet().setCellText(1, 3, QStringLiteral("a"));
    bool allow = false;
    int asked = 0;
    grid.startSortHandler = [&](int col) {
        ++asked;
        EXPECT_EQ(col, 1);
        return allow;
    };
    emit grid.horizontalHeader()->sectionDoubleClicked(0);
    EXPECT_EQ(grid.sheet().displayText(1, 1), "b");
    allow = true;
    emit grid.horizontalHeader()->sectionDoubleClicked(0);
    EXPECT_EQ(grid.sheet().displayText(1, 1), "a");
    emit grid.horizontalHeader()->sectionDoubleClicked(0); // again: descending
    EXPECT_EQ(grid.sheet().displayText(1, 1), "c");
    EXPECT_EQ(asked, 3);
}

// A sort that merged rows prevent is not asked about but reported, and so is
// a paste larger than the grid may grow; nothing changes then.
TEST(SheetGrid, ASortOrAPasteThatCannotBeDoneIsReported)
{
    SheetGrid grid;
    grid.sheet().setSize(3, 5);
    grid.sheet().setCellText(1, 1, QStringLiteral("b"));
    grid.sheet().setCellText(1, 3, QStringLiteral("a"));
    ASSERT_TRUE(grid.sheet().mergeCells({2, 1, 2, 2}));
    int asked = 0;
    grid.startSortHandler = [&](int) {
        ++asked;
        return true;
    };
    QSignalSpy refused(&grid, &SheetGrid::sortRefused);
    emit grid.horizontalHeader()->sectionDoubleClicked(0);
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toInt(), 1);
    EXPECT_EQ(grid.sheet().displayText(1, 1), "b");
    ASSERT_TRUE(grid.sheet().splitCells(2, 1));
    emit grid.horizontalHeader()->sectionDoubleClicked(0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(grid.sheet().displayText(1, 1), "a");

    QSignalSpy tooLarge(&grid, &SheetGrid::pasteTooLarge);
    grid.sheet().setSize(kSheetMaxCols - 1, 5);
    const QString before = grid.sheet().propertyText();
    // Shown texts from another program: wider than the grid may grow, and
    // more rows than it may have.
    for (const QString& text : {QStringList(3, QStringLiteral("x")).join(QLatin1Char('\t')),
                                QStringList(kSheetMaxRows, QStringLiteral("y")).join(QLatin1Char('\n'))}) {
        QApplication::clipboard()->setText(text);
        grid.setCurrentCell(grid.sheet().colCount() - 1, 2);
        EXPECT_FALSE(grid.pasteFromClipboard());
    }
    // Cells copied within the program, pasted where they do not fit.
    grid.sheet().setCellFormula(1, 1, QStringLiteral("B1*2"));
    grid.setSelectionRect({1, 1, 3, 2});
    grid.copySelection();
    const QString withFormula = grid.sheet().propertyText();
    grid.setCurrentCell(grid.sheet().colCount() - 1, 1);
    EXPECT_FALSE(grid.pasteFromClipboard());
    EXPECT_EQ(tooLarge.count(), 3);
    EXPECT_EQ(grid.sheet().propertyText(), withFormula);
    EXPECT_NE(before, withFormula);
    // What fits pastes without a word; so does an empty clipboard.
    grid.setCurrentCell(1, 3);
    EXPECT_TRUE(grid.pasteFromClipboard());
    QApplication::clipboard()->clear();
    EXPECT_FALSE(grid.pasteFromClipboard());
    EXPECT_EQ(tooLarge.count(), 3);
}

TEST(SheetGrid, AutoSizeFitsTheLongestTextAndWrappedRows)
{
    SheetGrid grid;
    SheetModel& m = grid.sheet();
    m.setSize(3, 3);
    m.setCellText(1, 1, QStringLiteral("a fairly long piece of text in one cell"));
    m.setCellText(2, 1, QStringLiteral("one\r\ntwo\r\nthree"));
    grid.autoSizeColumn(1);
    const QFontMetrics fm(grid.font());
    EXPECT_GE(m.colWidth(1), fm.horizontalAdvance(m.displayText(1, 1)));
    grid.autoSizeRow(1);
    EXPECT_GE(m.rowHeight(1), 3 * fm.height());
    const int before = m.colWidth(2);
    m.clearContents({2, 1, 2, 2});
    grid.autoSizeColumn(2); // no text: the width stays
    EXPECT_EQ(m.colWidth(2), before);
}

TEST(SheetGrid, PaintingShowsBackgroundsBordersAndText)
{
    SheetModel m;
    m.setSize(2, 2);
    m.updateCell(1, 1, [](SheetCell& c) {
        c.color = 0x00FFFF; // yellow
        c.border[SheetSideLeft] = {1, clRed};
        c.border[SheetSideBottom] = {1, clBlue};
        c.value = SheetValue::fromText(QStringLiteral("W"));
        c.font.color = clBlack;
    });
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        SheetPaintOptions options;
        options.baseFont = QApplication::font();
        options.background = Qt::white;
        PaintSheetCell(painter, image.rect(), m, 1, 1, options);
    }
    EXPECT_EQ(QColor(image.pixel(0, 5)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(20, 19)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(38, 2)), QColor(Qt::yellow));
    bool dark = false;
    for (int x = 1; x < 20 && !dark; ++x) {
        for (int y = 1; y < 19 && !dark; ++y)
            dark = qGray(image.pixel(x, y)) < 100;
    }
    EXPECT_TRUE(dark); // the text was drawn
}

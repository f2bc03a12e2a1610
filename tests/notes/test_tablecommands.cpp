// The logic of the table commands: merge and split with text joining, the
// whole-table clipboard, number formats, link targets, and tables in rich
// text (insertion presets, new cells, merge, borders, deletion).
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <gtest/gtest.h>

#include "QVGrid.h"
#include "tablecommands.h"

// Cell addresses run column first, then row, so "a" and "b" share row 1 and "c" lies below "b".
// That gives "a --- b\r\nc": " --- " joins texts within a row, a line break joins rows, and the
// empty cell (1, 2) adds neither text nor separator.
TEST(TableCommands, MergeJoinsTextsAndSplitUndoesTheArea)
{
    TQVGrid grid;
    grid.NewTable(4, 4);
    SheetModel& m = grid.sheet();
    m.setCellText(1, 1, "a");
    m.setCellText(2, 1, "b");
    m.setCellText(2, 2, "c");
    grid.setSelectionRect({1, 1, 2, 2});
    ASSERT_TRUE(MergeTableSelection(grid));
    EXPECT_EQ(m.cell(1, 1).value.text, "a --- b\r\nc");
    EXPECT_TRUE(IsCurrentCellMerged(grid));
    grid.setCurrentCell(2, 2); // any cell of the area splits it
    ASSERT_TRUE(SplitTableAtCursor(grid));
    EXPECT_FALSE(IsCurrentCellMerged(grid));
    // The first split has already dissolved the area, so a second one at the same cell finds
    // nothing to do and returns false.
    EXPECT_FALSE(SplitTableAtCursor(grid));
    // Selection rectangles name their first and last cell, both included, so equal corners mean
    // one cell.
    grid.setSelectionRect({3, 3, 3, 3});
    EXPECT_FALSE(MergeTableSelection(grid)); // a single cell
}

TEST(TableCommands, WholeTableClipboardRoundTripAndBadTexts)
{
    // The source mixes a plain value, a formula and a merged area, so the text comparison after
    // the paste covers all three.
    TQVGrid first;
    first.NewTable(3, 4);
    first.TitleText = QStringLiteral("First");
    first.sheet().setCellInput(1, 1, "1");
    first.sheet().setCellFormula(1, 2, "A1*2");
    first.sheet().mergeCells({1, 3, 2, 3});
    const QString clip = WholeTableClipboardText(first);

    TQVGrid second;
    second.NewTable(6, 6);
    second.TitleText = QStringLiteral("Second");
    ASSERT_EQ(PasteWholeTable(second, clip), WholeTablePaste::Pasted);
    // Equal snapshots mean that the paste replaced the whole 6 by 6 grid, its size included, and
    // did not just write cells into its corner.
    EXPECT_EQ(second.GetSnapshot(), clip);
    EXPECT_EQ(second.TitleText, "Second"); // the title is no part of it
    // The formula arrives as a formula and is worked out in the target grid: A1 holds 1, so A1*2
    // shows 2.
    EXPECT_EQ(second.sheet().displayText(1, 2), "2");

    // Texts that are no table, or a damaged one, change nothing.
    const QString before = second.GetSnapshot();
    // The last text is a real clipboard text with each "Cell=" entry spoiled. It is built from a
    // copy because replace() changes the string it is called on.
    for (const QString& bad : {QStringLiteral("plain text"), QStringLiteral("[GRID]\r\nnonsense that is no grid"),
                               QString(clip).replace(QStringLiteral("Cell="), QStringLiteral("Cell=99999999,x"))}) {
        EXPECT_EQ(PasteWholeTable(second, bad), WholeTablePaste::NoTable) << bad.left(40).toStdString();
        EXPECT_EQ(second.GetSnapshot(), before);
    }
    // The grid marker counts anywhere in the text. An export tag counts only if it matches the
    // given one, ignoring case, and an empty tag matches nothing.
    EXPECT_TRUE(LooksLikeWholeTable(QStringLiteral("xx [GRID] yy"), QString()));
    EXPECT_TRUE(LooksLikeWholeTable(QStringLiteral("ExportTag=Abc"), QStringLiteral("abc")));
    EXPECT_FALSE(LooksLikeWholeTable(QStringLiteral("ExportTag=Abc"), QString()));
}

TEST(TableCommands, NumberFormatOfTheSelection)
{
    TQVGrid grid;
    grid.NewTable(3, 3);
    grid.sheet().setCellValue(1, 1, SheetValue::fromNumber(2.5));
    grid.setSelectionRect({1, 1, 2, 2});
    SetSelectionNumberFormat(grid, QStringLiteral("0.00"));
    // Cell (2, 2) was never filled, yet it keeps the format, since the command formats the whole
    // selection and not just cells with content.
    EXPECT_EQ(grid.sheet().cell(2, 2).numberFormat, "0.00");
    // The expected text comes from the default locale, because the decimal sign differs: 2.50 in
    // one, 2,50 in another.
    EXPECT_EQ(grid.sheet().displayText(1, 1), QLocale().toString(2.5, 'f', 2));
    SetSelectionNumberFormat(grid, QString()); // "Standard"
    EXPECT_TRUE(grid.sheet().cell(1, 1).numberFormat.isEmpty());
}

TEST(TableCommands, LinkTargetsAndSectionSizes)
{
    // Every text the grid shows as a link goes to the link opener.
    const struct
    {
        const char* cell;
        const char* target;
    } cases[] = {{"https://example.org/x", "https://example.org/x"},
                 {"  https://example.org/x ", "https://example.org/x"},
                 {"me@example.org", "mailto:me@example.org"},
                 {"MAILTO:me@example.org", "MAILTO:me@example.org"},
                 {"www.example.org", "www.example.org"},
                 {"ftp://example.org/file", "ftp://example.org/file"},
                 {"file:///home/me/plan.txt", "file:///home/me/plan.txt"},
                 {"plain", ""},
                 {"www.example", ""},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TableCellLinkTarget(QString::fromUtf8(c.cell)), QString::fromUtf8(c.target)) << c.cell;
    // A size of 3 is raised to 15, while 40 passes unchanged.
    EXPECT_EQ(ResizedSectionSize(3), 15);
    EXPECT_EQ(ResizedSectionSize(40), 40);
}

TEST(RichTableCommands, ATableMadeInAListItemHoldsPlainCells)
{
    // The window's command gives the new cells the caret's paragraph form:
    // in a list item, that form without the list. New rows and columns
    // likewise.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText("item");
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    cursor.createList(bullets);
    // Read this after createList(): the block format then carries the list membership, and setting
    // a fresh format instead would take the paragraph out of the list.
    QTextBlockFormat itemForm = cursor.blockFormat();
    itemForm.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(itemForm);
    ASSERT_NE(cursor.currentList(), nullptr);
    // This form still refers to the list, so cells given it unchanged would become list items
    // themselves.
    const QTextBlockFormat caretForm = cursor.blockFormat();
    QTextTable* table = InsertRichTable(cursor, {2, 2, 0}, cursor.charFormat(), caretForm);
    ASSERT_TRUE(table);
    ASSERT_TRUE(InsertRichTableRows(cursor, true, cursor.charFormat(), caretForm));
    ASSERT_TRUE(InsertRichTableColumns(cursor, true, cursor.charFormat(), caretForm));
    // The table is now 3 by 3, so the loop checks the original cells together with the added row
    // and column.
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextBlock block = table->cellAt(r, c).firstCursorPosition().block();
            EXPECT_EQ(block.textList(), nullptr) << r << "," << c;
            EXPECT_EQ(block.blockFormat().alignment(), Qt::AlignHCenter) << r << "," << c;
        }
    }
    EXPECT_NE(doc.firstBlock().textList(), nullptr) << "the item stays an item";
}

TEST(RichTableCommands, InsertRowsColumnsMergeBordersDelete)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText("before");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // Here the size is given as rows, then columns. The cursor ends up in the first cell, which is
    // why the text inserted later lands in (0, 0).
    QTextTable* table = InsertRichTable(cursor, {2, 3, 0}, bold, centred);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->format().cellSpacing(), 0);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            EXPECT_EQ(cell.firstCursorPosition().block(), cell.lastCursorPosition().block()); // one paragraph
            EXPECT_EQ(cell.firstCursorPosition().blockFormat().alignment(), Qt::AlignHCenter);
            // In an empty cell the cursor reports the block's character format, which is what
            // newly typed text would take on.
            EXPECT_EQ(cell.firstCursorPosition().charFormat().fontWeight(), QFont::Bold);
        }
    }

    // A row below the caret's: its cells are empty, in the remembered formats.
    cursor.insertText("text");
    ASSERT_TRUE(InsertRichTableRows(cursor, true, bold, centred));
    EXPECT_EQ(table->rows(), 3);
    EXPECT_TRUE(table->cellAt(1, 0).firstCursorPosition().block().text().isEmpty());
    EXPECT_EQ(table->cellAt(0, 0).firstCursorPosition().block().text(), "text");
    ASSERT_TRUE(InsertRichTableColumns(cursor, false, bold, centred));
    EXPECT_EQ(table->columns(), 4);

    // Merge two cells.
    cursor.setPosition(table->cellAt(0, 0).firstPosition());
    // KeepAnchor leaves the anchor in the first cell, so the selection spans both cells; without
    // it there would be only a caret and nothing to merge.
    cursor.setPosition(table->cellAt(0, 1).firstPosition(), QTextCursor::KeepAnchor);
    ASSERT_TRUE(MergeRichTableCells(cursor));
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);

    // Deleting the table removes it; the text before it stays.
    ASSERT_TRUE(SelectRichTable(cursor));
    // The deletion works with the cursor that SelectRichTable has just set, and afterwards that
    // cursor stands outside any table.
    ASSERT_TRUE(DeleteRichTable(cursor));
    EXPECT_EQ(cursor.currentTable(), nullptr);
    EXPECT_TRUE(doc.toPlainText().startsWith("before"));
    EXPECT_FALSE(doc.toPlainText().contains("text"));
}

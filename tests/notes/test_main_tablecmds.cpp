// The table commands in the running main window: menu items on table notes
// and on a rich-text table, Tab in the last cell, the whole-table clipboard
// between two notes, resizing limits, the sort question and read-only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextTable>

#include <memory>

#include "QVGrid.h"
#include "dlg_SpreadSheetFormat.h"
#include "myglobal.h"
#include "qvColorPalette.h"
#include "main.h"
#include "mainwindow_fixture.h"
#include "mynote.h"
#include "mytranstext.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "richtextdialogs.h"

namespace {

class MainTableCommands : public windowfixture::ShownWindowTest
{
protected:
    void writeNotes() override
    {
        writeTable(QStringLiteral("One.tbl"), 3, 3);
        writeTable(QStringLiteral("Two.tbl"), 2, 2);
        env.write(env.notes(QStringLiteral("Rich.rvf")), windowfixture::rvf(QStringLiteral("text")));
    }

    void writeTable(const QString& name, int dataCols, int dataRows)
    {
        TQVGrid grid;
        grid.NewTable(dataCols + 1, dataRows + 1);
        grid.TitleText = name;
        grid.sheet().setCellText(1, 1, name);
        ASSERT_TRUE(grid.SaveToFile(env.notes(name)));
    }

    TMyNote* open(const QString& name)
    {
        window->OpenNote(env.notes(name), false);
        auto* note = dynamic_cast<TMyNote*>(window->CurrentNote());
        EXPECT_TRUE(note && note->FileName == env.notes(name));
        return note;
    }

    void trigger(const char* name)
    {
        QAction* action = window->findChild<QAction*>(QLatin1String(name));
        ASSERT_TRUE(action) << name;
        action->trigger();
    }
};

} // namespace

TEST_F(MainTableCommands, MenuCommandsOnATableNote)
{
    TMyNote* note = open(QStringLiteral("One.tbl"));
    ASSERT_TRUE(note && note->IsTable());
    TQVGrid& grid = *note->Grid;
    SheetModel& m = grid.sheet();
    m.setCellText(2, 1, QStringLiteral("b"));

    grid.setSelectionRect({1, 1, 2, 1});
    trigger("mnuTableMergeCells");
    EXPECT_EQ(m.cell(1, 1).value.text, "One.tbl --- b");
    window->mnuTablePopup();
    EXPECT_TRUE(window->findChild<QAction*>("mnuTableSplitCells")->isVisible());
    EXPECT_FALSE(window->findChild<QAction*>("mnuTableInsert")->isVisible()); // rich text only
    trigger("mnuTableSplitCells");
    EXPECT_FALSE(m.mergeAreaAt(1, 1).isValid());

    grid.setCurrentCell(2, 2);
    trigger("mnuTableBorderLeft");
    EXPECT_GT(m.cell(2, 2).border[SheetSideLeft].width, 0);
    EXPECT_TRUE(window->findChild<QAction*>("mnuTableBorderLeft")->isChecked()); // controls refreshed

    const int rows = m.rowCount();
    trigger("pbTableInsertRow");
    EXPECT_EQ(m.rowCount(), rows + 1);

    // Tab in the last cell adds a row; elsewhere it only moves.
    grid.setCurrentCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(m.rowCount(), rows + 1);
    grid.setCurrentCell(m.colCount() - 1, m.rowCount() - 1);
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(m.rowCount(), rows + 2);
    // The same while the last cell is being typed into: the text stays in it.
    const int lastCol = m.colCount() - 1;
    const int lastRow = m.rowCount() - 1;
    grid.setCurrentCell(lastCol, lastRow);
    grid.edit(grid.model()->index(lastRow - 1, lastCol - 1));
    QPlainTextEdit* editor = grid.findChild<QPlainTextEdit*>();
    ASSERT_TRUE(grid.isEditing() && editor);
    editor->setPlainText(QStringLiteral("last"));
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(m.displayText(lastCol, lastRow), "last");
    EXPECT_EQ(m.rowCount(), rows + 3);
    EXPECT_EQ(grid.row(), lastRow + 1);

    // A column made 3 pixels wide keeps 15.
    grid.horizontalHeader()->resizeSection(0, 3);
    EXPECT_EQ(m.colWidth(1), 15);

    // The sort question answered No: nothing is sorted.
    env.dialogs.queueAnswer(IDNO);
    EXPECT_FALSE(grid.startSortHandler(1));
    env.dialogs.queueAnswer(IDYES);
    EXPECT_TRUE(grid.startSortHandler(1));

    // Read-only: the commands do nothing.
    note->SetReadOnly(true);
    trigger("pbTableInsertRow");
    EXPECT_EQ(m.rowCount(), rows + 3);
}

// The last cell under a merged area (a row merged across the table, or the
// last two rows merged) is the last cell too: Tab there adds a row
// below the area, and the cursor goes on into it.
TEST_F(MainTableCommands, TabInALastCellUnderAMergedAreaAddsARowBelowIt)
{
    TMyNote* note = open(QStringLiteral("One.tbl"));
    ASSERT_TRUE(note && note->IsTable());
    TQVGrid& grid = *note->Grid;
    SheetModel& m = grid.sheet();
    for (const bool twoRows : {false, true}) {
        const int bottom = m.rowCount() - 1;
        const SheetRect area{1, twoRows ? bottom - 1 : bottom, m.colCount() - 1, bottom};
        ASSERT_TRUE(m.mergeCells(area));
        grid.setCurrentCell(area.left, area.top);
        const int before = m.rowCount();
        QTest::keyClick(&grid, Qt::Key_Tab);
        EXPECT_EQ(m.rowCount(), before + 1) << twoRows;
        EXPECT_EQ(m.mergeAreaAt(area.left, area.top), area) << twoRows; // the area is as it was
        EXPECT_EQ(std::pair(grid.col(), grid.row()), std::pair(1, bottom + 1)) << twoRows;
        ASSERT_TRUE(m.splitCells(area.left, area.top));
    }
}

TEST_F(MainTableCommands, WholeTableGoesFromOneNoteToAnother)
{
    TMyNote* first = open(QStringLiteral("One.tbl"));
    ASSERT_TRUE(first);
    trigger("mnuCopyWholeTableToClipboard");
    const QString snapshot = first->Grid->GetSnapshot();

    TMyNote* second = open(QStringLiteral("Two.tbl"));
    ASSERT_TRUE(second && second->IsTable());
    trigger("mnuPasteWholeTableFromClipboard");
    EXPECT_EQ(second->Grid->GetSnapshot(), snapshot);
    EXPECT_EQ(second->Grid->sheet().displayText(1, 1), "One.tbl");

    QApplication::clipboard()->setText(QStringLiteral("no table here"));
    trigger("mnuPasteWholeTableFromClipboard");
    ASSERT_FALSE(env.dialogs.messages().isEmpty());
    EXPECT_EQ(env.dialogs.messages().last().text, "No table in clipboard!");
    EXPECT_EQ(second->Grid->GetSnapshot(), snapshot);
}

TEST_F(MainTableCommands, ASortOrAPasteThatCannotBeDoneSaysWhy)
{
    ASSERT_TRUE(ReloadLanguageFile(QStringLiteral("english.lng"))); // two texts that differ
    TMyNote* note = open(QStringLiteral("One.tbl"));
    ASSERT_TRUE(note && note->IsTable());
    TQVGrid& grid = *note->Grid;
    ASSERT_TRUE(grid.sheet().mergeCells({1, 1, 1, 2}));
    const int messages = int(env.dialogs.messages().size());
    emit grid.horizontalHeader()->sectionDoubleClicked(0); // no question first
    ASSERT_EQ(int(env.dialogs.messages().size()), messages + 1);
    EXPECT_EQ(env.dialogs.messages().last().text, GetText(2596));
    EXPECT_NE(GetText(2596), GetText(2597));

    QApplication::clipboard()->setText(
        QStringList(kSheetMaxCols, QStringLiteral("x")).join(QLatin1Char('\t')));
    grid.setCurrentCell(2, 2);
    const QString before = grid.GetSnapshot();
    trigger("mnuRightTablePaste");
    ASSERT_EQ(int(env.dialogs.messages().size()), messages + 2);
    EXPECT_EQ(env.dialogs.messages().last().text, GetText(2597));
    EXPECT_EQ(grid.GetSnapshot(), before);
}

TEST_F(MainTableCommands, RowsOfATableInRichText)
{
    TMyNote* note = open(QStringLiteral("Rich.rvf"));
    ASSERT_TRUE(note && note->IsRichText());
    QTextCursor cursor = note->RichEdit->textCursor();
    cursor.movePosition(QTextCursor::End);
    QTextTable* table = cursor.insertTable(2, 2);
    note->RichEdit->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    EXPECT_TRUE(window->IsCaretInRichTable());

    window->mnuTablePopup();
    EXPECT_TRUE(window->findChild<QAction*>("mnuTableInsertRowBelow")->isVisible());
    EXPECT_FALSE(window->findChild<QAction*>("mnuCopyWholeTableToClipboard")->isVisible());
    trigger("mnuTableInsertRowBelow");
    EXPECT_EQ(table->rows(), 3);
    trigger("mnuTableInsertColRight");
    EXPECT_EQ(table->columns(), 3);
    trigger("mnuTableDeleteRow");
    EXPECT_EQ(table->rows(), 2);

    note->RichEdit->moveCaretToStart();
    EXPECT_FALSE(window->IsCaretInRichTable());
}

namespace {

// A table of texts "a1", "b1" ... at the end of the rich-text note, the
// caret in its first cell and the undo history cleared.
QTextTable* lettersTable(QVRichEdit* editor, int rows, int cols)
{
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    QTextTable* table = cursor.insertTable(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(
                QStringLiteral("%1%2").arg(QChar(u'a' + c)).arg(r + 1));
    editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    editor->document()->clearUndoRedoStacks();
    return table;
}

QString cellText(const QTextTableCell& cell)
{
    QTextCursor text = cell.firstCursorPosition();
    text.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return text.selectedText();
}

} // namespace

TEST_F(MainTableCommands, RowsAndColumnsOfARichTableDeletedAtAMergedCell)
{
    TMyNote* note = open(QStringLiteral("Rich.rvf"));
    ASSERT_TRUE(note && note->IsRichText());
    QVRichEdit* editor = note->RichEdit;
    // Rows: a merged cell over two rows and two columns, the caret in it.
    QTextTable* table = lettersTable(editor, 3, 3);
    table->mergeCells(1, 0, 2, 2);
    const QString merged = editor->document()->toHtml();
    editor->setTextCursor(table->cellAt(1, 0).firstCursorPosition());
    trigger("mnuTableDeleteRow");
    ASSERT_EQ(table->rows(), 1);
    EXPECT_EQ(cellText(table->cellAt(0, 2)), "c1");
    EXPECT_EQ(editor->textCursor().currentTable(), table);
    editor->document()->undo();
    EXPECT_EQ(editor->document()->toHtml(), merged);

    // Columns: the caret in a cell merged over the first two columns of
    // every row; the third column is left.
    table = QTextCursor(editor->document()->findBlock(table->firstPosition())).currentTable();
    ASSERT_TRUE(table);
    table->splitCell(1, 0, 1, 1);
    table->mergeCells(0, 0, 3, 2);
    const QString wide = editor->document()->toHtml();
    editor->setTextCursor(table->cellAt(2, 1).firstCursorPosition());
    trigger("mnuTableDeleteCol");
    ASSERT_EQ(table->columns(), 1);
    ASSERT_EQ(table->rows(), 3);
    EXPECT_EQ(cellText(table->cellAt(2, 0)), "c3");
    editor->document()->undo();
    EXPECT_EQ(editor->document()->toHtml(), wide);
}

// Split with a selection over several merged cells splits each of them,
// their texts kept in their first cells.
TEST_F(MainTableCommands, SplitCellsOfARichTableSplitsEveryMergedCellSelected)
{
    TMyNote* note = open(QStringLiteral("Rich.rvf"));
    ASSERT_TRUE(note && note->IsRichText());
    QVRichEdit* editor = note->RichEdit;
    QTextTable* table = lettersTable(editor, 3, 4);
    table->mergeCells(0, 0, 1, 2);
    table->mergeCells(0, 2, 2, 2);
    editor->document()->clearUndoRedoStacks();
    const QString merged = editor->document()->toHtml();
    // The first row, from its first cell to its last.
    QTextCursor row = table->cellAt(0, 0).firstCursorPosition();
    row.setPosition(table->cellAt(0, 3).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    editor->setTextCursor(row);
    ASSERT_TRUE(editor->textCursor().hasComplexSelection());
    trigger("mnuTableSplitCells");
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
            EXPECT_EQ(table->cellAt(r, c).rowSpan(), 1) << r << c;
            EXPECT_EQ(table->cellAt(r, c).columnSpan(), 1) << r << c;
        }
    EXPECT_EQ(cellText(table->cellAt(0, 0)), "a1 b1");
    EXPECT_EQ(cellText(table->cellAt(0, 2)), QStringLiteral("c1 d1") + QChar::ParagraphSeparator + "c2 d2");
    EXPECT_EQ(cellText(table->cellAt(2, 3)), "d3");
    editor->document()->undo();
    EXPECT_EQ(editor->document()->toHtml(), merged);
}

// A side of a cell in a bordered table goes off at the first command, and
// stays off, as do all sides with None, when the note is read again.
TEST_F(MainTableCommands, CellSidesOfARichTableGoOffAndStayOffAfterReopening)
{
    TMyNote* note = open(QStringLiteral("Rich.rvf"));
    ASSERT_TRUE(note && note->IsRichText());
    QVRichEdit* editor = note->RichEdit;
    QTextTable* table = lettersTable(editor, 2, 2);
    QTextTableFormat format = table->format();
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    table->setFormat(format);
    // Whether a side is drawn: its own width and style, else the table's.
    const auto drawn = [](const QTextTableCell& cell, QTextFormat::Property width,
                          QTextFormat::Property style) {
        const QTextTableCellFormat f = cell.format().toTableCellFormat();
        const bool hasWidth = f.hasProperty(width) ? f.doubleProperty(width) > 0 : true;
        const bool hasStyle =
            !f.hasProperty(style) || f.intProperty(style) != QTextFrameFormat::BorderStyle_None;
        return hasWidth && hasStyle;
    };
    editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    trigger("mnuTableBorderTop");
    editor->setTextCursor(table->cellAt(1, 1).firstCursorPosition());
    trigger("mnuTableBorderNone");
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "made" : "read again");
        EXPECT_FALSE(drawn(table->cellAt(0, 0), QTextFormat::TableCellTopBorder,
                           QTextFormat::TableCellTopBorderStyle));
        EXPECT_TRUE(drawn(table->cellAt(0, 0), QTextFormat::TableCellLeftBorder,
                          QTextFormat::TableCellLeftBorderStyle));
        for (const auto& [width, style] :
             {std::pair{QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle},
              std::pair{QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle},
              std::pair{QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle},
              std::pair{QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle}})
            EXPECT_FALSE(drawn(table->cellAt(1, 1), width, style));
        ASSERT_TRUE(editor->loadRvf(editor->saveRvf()).ok);
        QTextCursor reloaded(editor->document());
        reloaded.movePosition(QTextCursor::NextBlock);
        table = reloaded.currentTable();
        ASSERT_TRUE(table);
    }
    // The side toggled again comes back.
    editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    trigger("mnuTableBorderTop");
    EXPECT_TRUE(
        drawn(table->cellAt(0, 0), QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle));
}

// The properties of a rich-text table come back in its dialog after the
// note is read again, and OK there leaves the table where it stands.
TEST_F(MainTableCommands, TablePropertiesShowAgainAfterReopening)
{
    TMyNote* note = open(QStringLiteral("Rich.rvf"));
    ASSERT_TRUE(note && note->IsRichText());
    QVRichEdit* editor = note->RichEdit;
    const auto shown = [](const richedit::TableSettings& s) {
        return QStringLiteral("width %1 border %2 %3 spacing %4 padding %5 back %6 align %7")
            .arg(s.bestWidth)
            .arg(s.borderWidth)
            .arg(s.borderColor)
            .arg(s.cellSpacing)
            .arg(s.cellPadding)
            .arg(s.background)
            .arg(int(s.alignment))
            .toStdString();
    };
    for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
        SCOPED_TRACE(int(alignment));
        lettersTable(editor, 2, 2);
        richedit::TableSettings settings;
        settings.bestWidth = alignment == Qt::AlignRight ? 300 : -60;
        settings.borderWidth = 2;
        settings.borderColor = 0x0000FF;
        settings.cellSpacing = 3;
        settings.cellPadding = 5;
        settings.background = 0x00FFFF;
        settings.alignment = alignment;
        ASSERT_TRUE(richedit::ApplyTableSettings(editor, settings));
        ASSERT_TRUE(editor->loadRvf(editor->saveRvf()).ok);
        QTextCursor reloaded(editor->document());
        while (!reloaded.currentTable() && reloaded.movePosition(QTextCursor::NextBlock)) {
        }
        ASSERT_TRUE(reloaded.currentTable());
        editor->setTextCursor(reloaded);
        std::string again;
        windowfixture::answerDialog<TdlgRichTable>([&](TdlgRichTable* dialog) {
            again = shown(dialog->Settings());
            dialog->accept();
        });
        trigger("mnuTableProperties");
        EXPECT_EQ(again, shown(settings));
        EXPECT_TRUE(reloaded.currentTable()->format().alignment() & alignment);
        editor->clear();
    }
}

TEST_F(MainTableCommands, InsertTableAsksForSizeAndWidthAndKeepsThem)
{
    TMyNote* note = open(QStringLiteral("Rich.rvf"));
    ASSERT_TRUE(note && note->IsRichText());
    AAA.NewTableRows = 2;
    AAA.NewTableCols = 2;
    AAA.NewTableBestWidth = 0;
    windowfixture::answerDialog<TdlgRichTable>([](TdlgRichTable* dialog) {
        EXPECT_EQ(dialog->dfRows->value(), 2);
        EXPECT_EQ(dialog->cbWidthMode->currentIndex(), 0); // fits the text
        dialog->dfRows->setValue(3);
        dialog->dfCols->setValue(4);
        dialog->cbWidthMode->setCurrentIndex(2); // percent of the page
        dialog->dfWidth->setValue(50);
        dialog->accept();
    });
    trigger("mnuTableInsert");
    QTextTable* table = note->RichEdit->textCursor().currentTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 4);
    EXPECT_EQ(table->format().width().type(), QTextLength::PercentageLength);
    EXPECT_EQ(table->format().width().rawValue(), 50);
    EXPECT_EQ(AAA.NewTableRows, 3);
    EXPECT_EQ(AAA.NewTableCols, 4);
    EXPECT_EQ(AAA.NewTableBestWidth, -50);

    // The next insertion starts with the last choice; Cancel keeps it.
    windowfixture::answerDialog<TdlgRichTable>([](TdlgRichTable* dialog) {
        EXPECT_EQ(dialog->dfCols->value(), 4);
        EXPECT_EQ(dialog->cbWidthMode->currentIndex(), 2);
        EXPECT_EQ(dialog->dfWidth->value(), 50);
        dialog->dfCols->setValue(7);
        dialog->reject();
    });
    trigger("mnuTableInsert");
    EXPECT_EQ(AAA.NewTableCols, 4);

    // Where tables lie inside as many tables as may nest, no table goes in:
    // the command says why, before asking anything.
    QTextCursor inner = note->RichEdit->textCursor();
    for (int level = 1; level < qvrichtext::MaxTableNesting; ++level)
        inner = inner.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition();
    note->RichEdit->setTextCursor(inner);
    const int messages = int(env.dialogs.messages().size());
    trigger("mnuTableInsert");
    ASSERT_EQ(int(env.dialogs.messages().size()), messages + 1);
    EXPECT_EQ(env.dialogs.messages().last().text, GetText(3393).arg(qvrichtext::MaxTableNesting));
    EXPECT_EQ(qvrichtext::TableNestingDepth(*note->RichEdit->document()), qvrichtext::MaxTableNesting);
    AAA.NewTableRows = 2;
    AAA.NewTableCols = 2;
    AAA.NewTableBestWidth = 0;
}

TEST_F(MainTableCommands, FormatCellsWorksOnReadOnlyTableNotes)
{
    TMyNote* note = open(QStringLiteral("One.tbl"));
    ASSERT_TRUE(note && note->IsTable());
    note->SetReadOnly(true);
    note->Grid->setSelectionRect({1, 1, 2, 2});
    windowfixture::answerDialog<TdlgSpreadsheetFormat>([](TdlgSpreadsheetFormat* dialog) {
        dialog->dfFormatCode->setText(QStringLiteral("0.00"));
        dialog->accept();
    });
    trigger("mnuTableFormatCells");
    EXPECT_EQ(note->Grid->sheet().cell(2, 2).numberFormat, "0.00");
}

TEST_F(MainTableCommands, ColourDropDownsColourTheSelectedCells)
{
    TMyNote* rich = open(QStringLiteral("Rich.rvf"));
    ASSERT_TRUE(rich);
    ASSERT_TRUE(window->pbGridTextColor && window->pbGridBackColor);
    EXPECT_FALSE(window->pbGridTextColor->isVisible());

    TMyNote* note = open(QStringLiteral("One.tbl"));
    ASSERT_TRUE(note && note->IsTable());
    EXPECT_TRUE(window->pbGridTextColor->isVisible());
    EXPECT_TRUE(window->pbGridBackColor->isVisible());
    TQVGrid& grid = *note->Grid;
    SheetModel& m = grid.sheet();
    grid.setSelectionRect({1, 1, 2, 2});

    const TColor orange = qvcolor::FromQColor(QColor(0xFF9900));
    window->pbGridTextColorPalette->PickColor(clRed);
    window->pbGridBackColorPalette->PickColor(orange);
    EXPECT_EQ(m.cell(2, 2).font.color, clRed);
    EXPECT_EQ(m.cell(1, 1).color, orange);
    EXPECT_EQ(m.cell(3, 3).color, clNone); // outside the selection

    // The button part repeats the colour shown on another selection.
    grid.setSelectionRect({3, 3, 3, 3});
    window->pbGridBackColor->trigger();
    EXPECT_EQ(m.cell(3, 3).color, orange);

    // "Automatic" gives the cells the notes' background colour.
    window->mnuGridBackColorAutomatic->trigger();
    EXPECT_EQ(m.cell(3, 3).color, AAA.NoteBackgroundColor);

    // Selecting a cell shows its colours in the drop-downs.
    grid.setCurrentCell(2, 2);
    EXPECT_EQ(window->pbGridBackColorPalette->Color(), orange);
    EXPECT_EQ(window->pbGridTextColorPalette->Color(), clRed);

    // The Style menu holds the same drop-downs while a table note is shown.
    window->mnuStylePopup();
    QMenu* styleText = window->findChild<QMenu*>(QStringLiteral("mnuGridTextColor"));
    ASSERT_TRUE(styleText);
    EXPECT_TRUE(styleText->menuAction()->isVisible());
    EXPECT_TRUE(window->mnuStyle->actions().contains(styleText->menuAction()));

    // Read-only notes keep their colours.
    note->SetReadOnly(true);
    grid.setSelectionRect({1, 1, 1, 1});
    window->pbGridBackColorPalette->PickColor(clBlue);
    EXPECT_EQ(m.cell(1, 1).color, orange);
}

// The items of the menu structure in the running main window: every item
// runs a command, and the bindings of the editor's and the grid's popup
// menus, the table properties and the inserted file do what they say.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSet>
#include <QDoubleSpinBox>
#include <QTextTable>

#include "../notes/notecommands_support.h"
#include "QVGrid.h"
#include "richtextcommands.h"
#include "richtextdialogs.h"

namespace {

using notecommands::NoteCommandsTest;

class CaptionedItems : public NoteCommandsTest
{
protected:
    QVRichEdit* openRich()
    {
        open(env.notes(QStringLiteral("Alpha.rvf")));
        EXPECT_TRUE(current() && current()->IsRichText());
        return current() ? current()->RichEdit : nullptr;
    }
    // What the window does right before a popup menu opens.
    static void prepare(QMenu* menu) { emit menu->aboutToShow(); }
    void trigger(const char* name)
    {
        QAction* item = action(name);
        ASSERT_TRUE(item) << name;
        ASSERT_TRUE(item->isEnabled()) << name;
        item->trigger();
    }
};

} // namespace

TEST_F(CaptionedItems, NoItemIsLeftWithoutItsCommand)
{
    QStringList pending;
    for (QAction* item : window->findChildren<QAction*>())
        if (item->property("PendingCommand").toBool())
            pending << item->objectName();
    EXPECT_TRUE(pending.isEmpty()) << pending.join(QLatin1Char(' ')).toStdString();
}

TEST_F(CaptionedItems, EditorPopupCopiesCutsAndPastesTheSelection)
{
    QVRichEdit* editor = openRich();
    ASSERT_TRUE(editor);
    editor->setSelection(0, 5);
    prepare(window->mnuRight);
    trigger("mnuRightCopy");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("alpha"));

    trigger("mnuRightCut");
    EXPECT_EQ(qvrichtext::ToPlainText(*editor->document()), QStringLiteral(" text"));
    QApplication::clipboard()->setText(QStringLiteral("omega"));
    prepare(window->mnuRight);
    trigger("mnuRightPaste");
    EXPECT_EQ(qvrichtext::ToPlainText(*editor->document()), QStringLiteral("omega text"));

    // Without a selection there is nothing to copy or cut.
    prepare(window->mnuRight);
    EXPECT_FALSE(action("mnuRightCopy")->isEnabled());
    EXPECT_FALSE(action("mnuRightCut")->isEnabled());

    // A read-only note copies but is not changed.
    current()->SetReadOnly(true);
    editor->setSelection(0, 5);
    prepare(window->mnuRight);
    EXPECT_TRUE(action("mnuRightCopy")->isEnabled());
    EXPECT_FALSE(action("mnuRightCut")->isEnabled());
    EXPECT_FALSE(action("mnuRightPaste")->isEnabled());
}

TEST_F(CaptionedItems, TablePropertiesChangeTheTableAtTheCaret)
{
    QVRichEdit* editor = openRich();
    ASSERT_TRUE(editor);
    prepare(window->mnuRight);
    EXPECT_FALSE(action("mnuRightTableProperties")->isVisible());
    EXPECT_FALSE(action("mnuRightSelectTable")->isVisible());

    richedit::TableSettings settings;
    settings.rows = 2;
    settings.cols = 3;
    ASSERT_TRUE(richedit::InsertTable(editor, settings));
    ASSERT_TRUE(richedit::IsCaretInTable(editor));
    prepare(window->mnuRight);
    EXPECT_TRUE(action("mnuRightTableProperties")->isVisible());
    EXPECT_TRUE(action("mnuRightSelectTable")->isVisible());

    // The Table menu, the toolbar button and the popup run the same dialog.
    const std::pair<const char*, double> items[] = {
        {"mnuTableProperties", 2}, {"pbTableProperties", 3}, {"mnuRightTableProperties", 4}};
    for (const auto& [name, border] : items) {
        notecommands::answerDialog<TdlgRichTable>([border](TdlgRichTable* dialog) {
            dialog->dfBorderWidth->setValue(border);
            dialog->accept();
        });
        trigger(name);
        EXPECT_EQ(richedit::CaretTableSettings(editor).borderWidth, border) << name;
    }
    EXPECT_EQ(richedit::CaretTableSettings(editor).rows, 2);

    trigger("mnuRightSelectTable");
    int firstRow = -1, rowCount = 0, firstCol = -1, colCount = 0;
    editor->textCursor().selectedTableCells(&firstRow, &rowCount, &firstCol, &colCount);
    EXPECT_EQ(rowCount, 2);
    EXPECT_EQ(colCount, 3);
}

TEST_F(CaptionedItems, InsertFileInsertsItsTextAndRefusesWhatItCannotRead)
{
    QVRichEdit* editor = openRich();
    ASSERT_TRUE(editor);
    const QString folder = env.dir.path() + QStringLiteral("/outside/");
    env.write(folder + QStringLiteral("plain.txt"), QByteArray("Gr\xC3\xBC\xC3\x9F" "e\r\nzwei"));
    env.write(folder + QStringLiteral("styled.rtf"), QByteArray("{\\rtf1\\ansi {\\b fett}}"));
    env.write(folder + QStringLiteral("binary.dat"), QByteArray("ab\0cd", 5));

    struct Case
    {
        const char* file;
        QString inserted; // before the note's own text
        bool bold;
    } cases[] = {{"plain.txt", QStringLiteral("Gr\u00fc\u00dfe\r\nzwei"), false},
                 {"styled.rtf", QStringLiteral("fett"), true},
                 {"../notes/Work/Gamma.rvf", QStringLiteral("gamma"), false}};
    for (const Case& c : cases) {
        editor->setPlainText(QStringLiteral("alpha"));
        editor->moveCaretToStart();
        env.dialogs.queueFileName(folder + QLatin1String(c.file));
        trigger("mnuInsertFile");
        EXPECT_TRUE(qvrichtext::ToPlainText(*editor->document()).startsWith(c.inserted))
            << c.file << ": " << qvrichtext::ToPlainText(*editor->document()).toStdString();
        QTextCursor first(editor->document());
        first.setPosition(1);
        EXPECT_EQ(first.charFormat().font().bold(), c.bold) << c.file;
    }

    // A file with NUL bytes and a missing one: a message, the note unchanged.
    for (const char* file : {"binary.dat", "missing.txt"}) {
        editor->setPlainText(QStringLiteral("alpha"));
        env.dialogs.clear();
        env.dialogs.queueFileName(folder + QLatin1String(file));
        trigger("mnuInsertFile");
        EXPECT_EQ(qvrichtext::ToPlainText(*editor->document()), QStringLiteral("alpha")) << file;
        ASSERT_EQ(env.dialogs.messages().size(), 1) << file;
        EXPECT_TRUE(env.dialogs.messages().first().text.contains(folder + QLatin1String(file)));
    }
}

TEST_F(CaptionedItems, GridPopupCopiesCutsAndPastesCells)
{
    TQVGrid source;
    source.NewTable(3, 3);
    source.sheet().setCellText(1, 1, QStringLiteral("first"));
    ASSERT_TRUE(source.SaveToFile(env.notes(QStringLiteral("Grid.tbl"))));
    window->FillNoteTree();
    open(env.notes(QStringLiteral("Grid.tbl")));
    ASSERT_TRUE(current()->IsTable());
    TQVGrid& grid = *current()->Grid;

    grid.setCurrentCell(1, 1);
    prepare(window->mnuRightGrid);
    trigger("mnuRightTableCopy");
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), QStringLiteral("first"));
    trigger("mnuRightTableCut");
    EXPECT_EQ(grid.sheet().displayText(1, 1), QString());
    grid.setCurrentCell(2, 2);
    trigger("mnuRightTablePaste");
    EXPECT_EQ(grid.sheet().displayText(2, 2), QStringLiteral("first"));

    // A read-only table is copied from but not changed.
    current()->SetReadOnly(true);
    prepare(window->mnuRightGrid);
    EXPECT_TRUE(action("mnuRightTableCopy")->isEnabled());
    EXPECT_FALSE(action("mnuRightTableCut")->isEnabled());
    EXPECT_FALSE(action("mnuRightTablePaste")->isEnabled());
}

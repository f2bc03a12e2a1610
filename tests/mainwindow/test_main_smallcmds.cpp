// The external tools, the note-folder list, the language change and the
// small main-window commands.
#include "test_main_support.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include "MyTestImageListDPI.h"
#include "QVEdit.h"
#include "QVIconImage.h"
#include "QVNextGrid.h"
#include "dlg_language.h"
#include "dlg_tools.h"
#include "dlg_tools_edit.h"
#include "main_listfiles.h"
#include "myshellLink.h"
#include "mytranstext.h"

using namespace maintest;

namespace {

class SmallCommandsTest : public MainWindowTest
{
protected:
    QVector<TToolStart> started;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        QFile::copy(testsupport::resourceDir() + "/lang/german.lng", programDir + "/lang/german.lng");
        SetToolStarter([this](const TToolStart& start) {
            started.append(start);
            return true;
        });
    }
    void TearDown() override
    {
        SetToolStarter({});
        MainWindowTest::TearDown();
    }
    void writeText(const QString& path, const QByteArray& text) { testsupport::writeBytes(path, text); }
    // The entries after the menu's last separator, as "text=tag".
    QStringList menuTexts(QMenu* menu)
    {
        QStringList texts;
        for (QAction* item : menu->actions()) {
            if (item->isSeparator())
                texts.clear();
            else
                texts.append(item->text() + "=" + item->data().toString());
        }
        return texts;
    }
};

TEST_F(SmallCommandsTest, TheToolListDialogWritesTheListSortedWithItsBackup)
{
    auto form = createWindow();
    const QString file = ToolListFileName();
    const QByteArray original = "zed\t/bin/z\t\r\n \t \r\nAlpha\t/bin/a\t-x\r\n";
    writeText(file, original);
    {
        TdlgTools dialog(form.get());
        // Sorted, the blank line dropped.
        ASSERT_EQ(dialog.Tools.size(), 2);
        EXPECT_TRUE(dialog.Tools[0].startsWith("Alpha\t"));

        // A name of blanks only is refused and nothing is added.
        TdlgToolsEdit refused(&dialog, true);
        refused.dfName->setText("   ");
        refused.dfProgram->setText("/bin/b");
        refused.OKBtnClick();
        EXPECT_EQ(dialog.Tools.size(), 2);
        EXPECT_EQ(dialogs.messages().size(), 1);

        // A new tool keeps its leading blanks and goes to the end for now.
        TdlgToolsEdit editor(&dialog, true);
        editor.dfName->setText("  mid");
        editor.dfProgram->setText(programDir + "/tool");
        editor.dfParameter->setText("\"a b\" c");
        editor.OKBtnClick();
        ASSERT_EQ(dialog.Tools.size(), 3);
        EXPECT_EQ(ToolFromLine(dialog.Tools[2]).Name, "  mid");
        EXPECT_EQ(ListLineField(dialog.Tools[2], 1), PathToPortable(programDir + "/tool"));

        // Editing the selected line shows its fields.
        dialog.SelectIndex(1);
        TdlgToolsEdit change(&dialog, false);
        EXPECT_EQ(change.dfName->text(), "zed");
        EXPECT_EQ(change.dfProgram->text(), "/bin/z");
        dialog.accept();
    }
    EXPECT_EQ(testsupport::readBytes(file + "_bak"), original);
    EXPECT_EQ(testsupport::readBytes(file), "  mid\t" + PathToPortable(programDir + "/tool").toUtf8()
                                                 + "\t\"a b\" c\r\nAlpha\t/bin/a\t-x\r\nzed\t/bin/z\t\r\n");
}

TEST_F(SmallCommandsTest, AProgramPathPastedWithALineBreakStaysOneTool)
{
    // A path copied from a terminal or a file manager often brings a line
    // break (or a TAB) along; the edit field keeps it.
    const QString program = programDir + "/my tool";
    testsupport::writeBytes(program, "#!/bin/sh\n");
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto form = createWindow();
    const struct
    {
        QString pasted;
        QString stored;
    } cases[] = {
        {program + "\r\n", program},
        {"\t" + program + "\n", program},
        {programDir + "/a\tb\n", programDir + "/a b"},
    };
    for (const auto& c : cases) {
        QFile::remove(ToolListFileName());
        {
            TdlgTools dialog(form.get());
            TdlgToolsEdit editor(&dialog, true);
            editor.dfName->setText("Editor");
            editor.dfProgram->setText(c.pasted);
            editor.dfParameter->setText("-s \"a b\"");
            editor.OKBtnClick();
            dialog.accept();
        }
        EXPECT_EQ(ListFileEntries(ToolListFileName()).size(), 1) << c.pasted.toStdString();
        form->FillToolsMenu();
        EXPECT_EQ(menuTexts(form->mnuTools), QStringList({"Editor=1"})) << c.pasted.toStdString();
        const TExternalTool tool = ToolFromLine(ListFileEntry(ToolListFileName(), 1));
        EXPECT_EQ(tool.Program, c.stored);
        EXPECT_EQ(tool.Parameter, "-s \"a b\"");
    }

    // The tool starts with its parameters.
    QFile::remove(ToolListFileName());
    {
        TdlgTools dialog(form.get());
        TdlgToolsEdit editor(&dialog, true);
        editor.dfName->setText("Editor");
        editor.dfProgram->setText(program + "\n");
        editor.dfParameter->setText("-s");
        editor.OKBtnClick();
        dialog.accept();
    }
    form->RunToolClick(1);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].Program, program);
    EXPECT_EQ(started[0].Arguments, QStringList({"-s"}));
}

// A list whose file is there but cannot be read is shown empty with a
// message, cannot be edited, and its file is not written over on close.
TEST_F(SmallCommandsTest, AListFileThatCannotBeReadIsNotSavedOver)
{
    auto form = createWindow();
    const QString file = ToolListFileName();
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    {
        TdlgTools dialog(form.get());
        EXPECT_TRUE(dialog.Tools.isEmpty());
        EXPECT_EQ(messageTexts(), QStringList{GetText(3404) + "\r\n\r\n" + file});
        EXPECT_FALSE(dialog.pbNew->isEnabled());
        dialog.accept();
    }
    EXPECT_TRUE(QFileInfo(file).exists() && !QFileInfo(file).isFile()); // still the pipe
    EXPECT_FALSE(QFileInfo::exists(file + "_bak"));

    // A folder of the list's name could not take the list either: no entry
    // can be typed in only to be lost on close.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    {
        TdlgTools dialog(form.get());
        EXPECT_EQ(messageTexts().size(), 2);
        EXPECT_EQ(messageTexts().value(1), GetText(3404) + "\r\n\r\n" + file);
        EXPECT_FALSE(dialog.pbNew->isEnabled());
        dialog.accept();
    }
    EXPECT_EQ(messageTexts().size(), 2);
    EXPECT_TRUE(QFileInfo(file).isDir());
    ASSERT_TRUE(QDir().rmdir(file));

    // A file without the right to read it (only where rights count).
    if (::geteuid() != 0) {
        QFile::remove(file);
        writeText(file, "Kept\t/bin/kept\t\r\n");
        ASSERT_TRUE(QFile(file).setPermissions(QFileDevice::WriteOwner));
        {
            TdlgTools dialog(form.get());
            dialog.accept();
        }
        QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(testsupport::readBytes(file), "Kept\t/bin/kept\t\r\n");
    }
}

TEST(EditedLists, AListThatDoesNotFitKeepsItsFileAndItsBackupCopies)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/quorvane.tool";
    // Copies a few days old: a save moves every one of them on.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    for (const char* suffix : {"", "_bak", "_bak2", "_bak3"}) {
        ASSERT_TRUE(testsupport::writeBytes(file + suffix, QByteArray("version") + suffix));
        QFile copy(file + suffix);
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite) &&
                    copy.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QStringList lines{"Tool\t/bin/tool\t" + QString(64 * 1024, 'p')};
    {
        SetFileRetryWaitPercent(0);
        const auto waits = qScopeGuard([] { SetFileRetryWaitPercent(100); });
        testsupport::FileSizeLimit limit(4096);
        EXPECT_FALSE(SaveEditedList(file, lines));
    }
    for (const char* suffix : {"", "_bak", "_bak2", "_bak3"})
        EXPECT_EQ(testsupport::readBytes(file + suffix), QByteArray("version") + suffix) << suffix;

    ASSERT_TRUE(SaveEditedList(file, lines));
    EXPECT_EQ(testsupport::readBytes(file + "_bak"), QByteArray("version"));
    EXPECT_EQ(testsupport::readBytes(file + "_bak2"), QByteArray("version_bak"));
    EXPECT_EQ(testsupport::readBytes(file + "_bak3"), QByteArray("version_bak2"));
}

TEST_F(SmallCommandsTest, ToolEntriesCountOnlyRealLinesAndStartTheirOwnProgram)
{
    const QString first = programDir + "/first";
    const QString second = programDir + "/second.txt";
    testsupport::writeBytes(first, "#!/bin/sh\n");
    QFile(first).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    testsupport::writeBytes(second, "text");
    auto form = createWindow();
    writeText(ToolListFileName(), ("First\t" + PathToPortable(first) + "\t-v \"a b\" ''\r\n\t\r\nSecond\t" + second
                                   + "\t-ignored\r\nGone\t/no/such/program\t\r\n")
                                      .toUtf8());
    form->FillToolsMenu();
    EXPECT_EQ(menuTexts(form->mnuTools), QStringList({"First=1", "Second=2", "Gone=3"}));
    EXPECT_EQ(menuTexts(form->mnuTrayTools), QStringList({"First=1", "Second=2", "Gone=3"}));
    form->FillToolsMenu(); // rebuilt, not appended
    EXPECT_EQ(menuTexts(form->mnuTools).size(), 3);

    form->RunToolClick(1);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].Program, first);
    EXPECT_FALSE(started[0].OpenWithDesktop);
    EXPECT_EQ(started[0].Arguments, QStringList({"-v", "a b", "''"}));
    EXPECT_EQ(started[0].WorkingFolder, programDir);

    // A file that is no program goes to the desktop, without parameters.
    form->RunToolClick(2);
    ASSERT_EQ(started.size(), 2);
    EXPECT_TRUE(started[1].OpenWithDesktop);
    EXPECT_TRUE(started[1].Arguments.isEmpty());

    // A missing program is reported and nothing starts; no such entry does nothing.
    form->RunToolClick(3);
    form->RunToolClick(4);
    EXPECT_EQ(started.size(), 2);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, "Program not found:\r\n\r\n/no/such/program");
}

TEST_F(SmallCommandsTest, AToolThatCannotBeStartedIsReported)
{
    // Marked executable, but neither a machine program nor a script: the
    // system refuses to run it. Started for real, no stand-in.
    const QString notAProgram = programDir + "/notes.text";
    testsupport::writeBytes(notAProgram, "just words\n");
    QFile(notAProgram).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto form = createWindow();
    writeText(ToolListFileName(), ("Broken\t" + PathToPortable(notAProgram) + "\t--flag\r\n").toUtf8());
    SetToolStarter({});
    form->RunToolClick(1);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, GetText(2985) + "\r\n\r\n" + notAProgram);

    // A compiled program without the right to run: no desktop viewer takes
    // it, so it is reported the same way instead of vanishing.
    const QString lostRight = programDir + "/tool-copy";
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable("true"), lostRight));
    QFile(lostRight).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(ToolStartFor({"Copy", lostRight, QString()}).OpenWithDesktop);
    writeText(ToolListFileName(), ("Copy\t" + PathToPortable(lostRight) + "\t\r\n").toUtf8());
    form->RunToolClick(1);
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages()[1].text, GetText(2985) + "\r\n\r\n" + lostRight);

    // A relative program name is started as the file it names, never as a
    // program of the search path of the same name.
    const QDir here = QDir::current();
    const TToolStart relative = ToolStartFor({"Tool", here.relativeFilePath(notAProgram), QString()});
    EXPECT_EQ(relative.Program, notAProgram);
    EXPECT_EQ(ToolStartFor({"Tool", "sh", QString()}).Program, here.absoluteFilePath("sh"));
}

TEST_F(SmallCommandsTest, MenuEntriesShowNamesWithAnAmpersandAsTyped)
{
    auto form = createWindow();
    writeText(ToolListFileName(), "Tom & Jerry\t/bin/true\t\r\n");
    writeText(NoteFolderListFileName(), ("R&D notes\t" + PathToPortable(root.path())).toUtf8() + "\t0\r\n");
    form->FillToolsMenu();
    form->mnuNotesLocationsPopup();
    form->pbNoteLocationPopup();
    for (QMenu* menu :
         {form->mnuTools, form->mnuTrayTools, form->mnuNotesLocations, form->pbNoteLocationMenu}) {
        ASSERT_FALSE(menu->actions().isEmpty());
        const QString shown = menu->actions().constLast()->iconText();
        EXPECT_TRUE(shown == "Tom & Jerry" || shown == "R&D notes") << shown.toStdString();
    }
}

TEST_F(SmallCommandsTest, ParametersSplitIntoArgumentsWithoutAShell)
{
    const struct
    {
        QString parameter;
        QStringList arguments;
    } cases[] = {
        {"", {}},
        {"  -a   b ", {"-a", "b"}},
        {"\"C:/a b/c.txt\" --x", {"C:/a b/c.txt", "--x"}},
        {"; rm -rf $HOME | cat", {";", "rm", "-rf", "$HOME", "|", "cat"}},
        {"say \"\"\"hi\"\"\"", {"say", "\"hi\""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolArguments(c.parameter), c.arguments) << c.parameter.toStdString();

    // A TAB or line break pasted into a name or the parameters stays within
    // its own field of the line.
    const TExternalTool tool = ToolFromLine(ToolLine("My\ttool", "/usr/bin/env", "-a\t-b\r\n-c"));
    EXPECT_EQ(tool.Name, "My tool");
    EXPECT_EQ(tool.Program, "/usr/bin/env");
    EXPECT_EQ(tool.Parameter, "-a -b  -c");
    const TNoteFolderEntry folder = NoteFolderFromLine(NoteFolderLine("Net\twork", "/srv/notes", true));
    EXPECT_EQ(folder.Name, "Net work");
    EXPECT_EQ(folder.Directory, "/srv/notes");
    EXPECT_TRUE(folder.CloseNotesOnMinimize);
    // A folder pasted with a line break or blanks around it: one entry, the
    // flag kept.
    const QString line = NoteFolderLine("Pasted", " /srv/notes\r\n", true);
    EXPECT_EQ(line.count('\t'), 2);
    EXPECT_FALSE(line.contains('\n'));
    const TNoteFolderEntry pasted = NoteFolderFromLine(line);
    EXPECT_EQ(pasted.Directory, "/srv/notes");
    EXPECT_TRUE(pasted.CloseNotesOnMinimize);
}

TEST_F(SmallCommandsTest, TheLocationMenusCheckTheFolderInUseAndSwitchToTheChosenOne)
{
    auto form = createWindow();
    const QString other = root.path() + "/Other";
    QDir().mkpath(other);
    // The stored folder ends in "/", the folder in use does not.
    writeText(NoteFolderListFileName(), "Net\t" + PathToPortable(other).toUtf8() +
                                            "/\t1\r\n \r\nLost\t/no/such/dir\t0\r\nPasted\t " +
                                            PathToPortable(other).toUtf8() + " \t1\r\n");
    ASSERT_TRUE(form->mnuNotesLocations && form->pbNoteLocationMenu);

    form->mnuNotesLocationsPopup();
    EXPECT_TRUE(form->mnuDefaultNoteFolder->isChecked());
    EXPECT_EQ(menuTexts(form->mnuNotesLocations), QStringList({"Net=1", "Lost=2", "Pasted=3"}));

    form->pbSelectNotePathClick(2);
    EXPECT_EQ(AAA.NotesDir, AAA.NotesRootDir); // the missing folder is reported, the folder in use stays
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, "Directory not found:\r\n\r\n/no/such/dir");

    form->mnuSelectNotesLocationClick(1);
    EXPECT_TRUE(SameNoteFolder(AAA.NotesDir, other));
    EXPECT_EQ(form->LabelNoteLocation->text(), "Net");
    // The panel shows the name as it was typed, whatever it holds.
    EXPECT_EQ(form->LabelNoteLocation->textFormat(), Qt::PlainText);
    form->pbNoteLocationPopup();
    EXPECT_FALSE(form->pbDefaultNoteFolder->isChecked());
    const QList<QAction*> items = form->pbNoteLocationMenu->actions();
    ASSERT_EQ(items.size(), 5); // default, separator, Net, Lost, Pasted
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_FALSE(items[3]->isChecked());

    form->pbDefaultNoteFolderClick();
    EXPECT_EQ(AAA.NotesDir, AAA.NotesRootDir);

    // An entry whose folder has blanks around it (pasted, or written by
    // hand) switches to that folder, as the location panel names it.
    form->pbSelectNotePathClick(3);
    EXPECT_EQ(AAA.NotesDir, other);
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(form->LabelNoteLocation->text(), "Pasted");
    form->pbDefaultNoteFolderClick();
}

TEST_F(SmallCommandsTest, NoteFoldersThatDifferOnlyInLetterCaseAreTwoFolders)
{
    auto form = createWindow();
    // A second folder beside the notes folder, named like it in capitals.
    const QString root = ExcludeTrailingBackslashes(AAA.NotesRootDir);
    const qsizetype slash = root.lastIndexOf('/');
    const QString upper = root.left(slash + 1) + root.mid(slash + 1).toUpper();
    ASSERT_NE(upper, root);
    ASSERT_TRUE(QDir().mkpath(upper));
    writeText(NoteFolderListFileName(), "Own\t" + PathToPortable(root).toUtf8() + "\t0\r\nUpper\t"
                                            + PathToPortable(upper).toUtf8() + "\t0\r\n");

    form->mnuSelectNotesLocationClick(2);
    EXPECT_EQ(AAA.NotesDir, upper);
    EXPECT_EQ(form->LabelNoteLocation->text(), "Upper");
    EXPECT_FALSE(form->PanelNoteLocation->isHidden());
    form->mnuNotesLocationsPopup();
    EXPECT_FALSE(form->mnuDefaultNoteFolder->isChecked());
    const QList<QAction*> items = form->mnuNotesLocations->actions();
    ASSERT_EQ(items.size(), 4); // default, separator, Own, Upper
    EXPECT_FALSE(items[2]->isChecked());
    EXPECT_TRUE(items[3]->isChecked());

    EXPECT_FALSE(SameNoteFolder(root, upper));
    EXPECT_TRUE(SameNoteFolder(root, root + "/"));
}

TEST_F(SmallCommandsTest, TheLanguageChangesAtRunTimeAndABrokenFileKeepsTheTexts)
{
    testsupport::writeBytes(programDir + "/lang/Broken.LNG", "1002,Kaputt\r\nnot a text line\r\n");
    auto form = createWindow();
    EXPECT_EQ(LanguageChoices(programDir + "/lang"), QStringList({"broken", "english", "german"}));
    EXPECT_EQ(PreselectedLanguage({"english", "german"}, "GERMAN.lng"), "german");
    EXPECT_EQ(PreselectedLanguage({"english", "german"}, "gone.lng"), "english");
    EXPECT_EQ(PreselectedLanguage({}, "gone.lng"), "");
    EXPECT_EQ(LanguageFileForChoice(""), "english.lng");

    EXPECT_TRUE(ReloadLanguageFile("german.lng"));
    EXPECT_EQ(GetText(2025), "Sprache");
    EXPECT_FALSE(ReloadLanguageFile("broken.lng"));
    EXPECT_EQ(GetText(2025), "Sprache");
    EXPECT_EQ(GetText(1002), "Neu");
    EXPECT_TRUE(ReloadLanguageFile("english.lng"));
    EXPECT_EQ(GetText(2025), "Language");
}

// Files whose names differ only in letter case ("German.lng" beside
// "german.lng", as a copy made by hand may be named) are one language of the
// list; folders and files of other kinds are not listed.
TEST_F(SmallCommandsTest, TheLanguageListNamesEachLanguageOnce)
{
    testsupport::writeBytes(programDir + "/lang/German.lng", "; a copy\r\n");
    testsupport::writeBytes(programDir + "/lang/ENGLISH.LNG", "; a copy\r\n");
    testsupport::writeBytes(programDir + "/lang/german.lng.bak", "; old\r\n");
    testsupport::writeBytes(programDir + "/lang/.lng", "; no name\r\n");
    QDir().mkpath(programDir + "/lang/folder.lng");
    EXPECT_EQ(LanguageChoices(programDir + "/lang").join(",").toStdString(), "english,german");
}

TEST_F(SmallCommandsTest, StayOnTopAndTheProgramShortcutsToggle)
{
    auto form = createWindow();
    form->mnuAlwaysOnTopClick();
    EXPECT_TRUE(form->mnuAlwaysOnTop->isChecked());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    form->mnuAlwaysOnTopClick();
    EXPECT_FALSE(form->mnuAlwaysOnTop->isChecked());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);

    // A fresh account: the start-menu folder does not exist yet.
    ASSERT_FALSE(QFileInfo::exists(dataHome + "/applications"));
    const QString shortcut = ShortcutFileName("START MENU");
    Portable = true;
    form->mnuIconStartMenuClick();
    EXPECT_FALSE(QFileInfo::exists(shortcut));
    Portable = false;
    form->mnuIconStartMenuClick();
    EXPECT_TRUE(QFileInfo::exists(shortcut));
    EXPECT_TRUE(form->mnuIconStartMenu->isChecked());
    form->mnuIconStartMenuClick();
    EXPECT_FALSE(QFileInfo::exists(shortcut));
    EXPECT_FALSE(form->mnuIconStartMenu->isChecked());
}

TEST_F(SmallCommandsTest, TheHiddenDebugMenuChecksTheImageListsAndItsOtherCommandsDoNothing)
{
    auto form = createWindow();
    EXPECT_FALSE(form->mnuDebug1->menuAction()->isVisible());
    EXPECT_FALSE(form->mnuDEBUGACT->isVisible());
    EXPECT_EQ(form->ActionDEBUG->shortcut(), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_D));
    int debugRuns = 0;
    QObject::connect(form->ActionDEBUG, &QAction::triggered, [&debugRuns] { ++debugRuns; });
    form->mnuDEBUGACT->trigger();
    form->mnuDebugNew->trigger();
    EXPECT_EQ(debugRuns, 1);

    // One check window per set of pictures, each filled at its first
    // activation.
    struct Seen
    {
        int rows;
        int images;
        int rowSize;
        QList<int> widths;
        bool cellsShowTheirRow;
    };
    QList<Seen> seen;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&seen] {
        auto* window = qobject_cast<TdlgDebugTestImageListDPI*>(QApplication::activeModalWidget());
        if (!window)
            return;
        window->FillGrid(); // (done already when the window was activated)
        Seen entry{window->ngImg->RowCount(), window->col16->Images()->Count(), window->ngImg->RowSize(),
                   {window->col16->Width(), window->col24->Width(), window->col32->Width()}, true};
        for (int row = 0; row < entry.rows; ++row)
            for (int column = 0; column < 3; ++column)
                entry.cellsShowTheirRow &= window->ngImg->Cell(column, row).AsInteger() == row;
        seen.append(entry);
        window->ActionEsc->trigger();
    });
    answer.start();
    form->mnuDebugTestImageListDPI->trigger();
    answer.stop();
    ASSERT_EQ(seen.size(), 5);
    EXPECT_GT(seen[0].rows, 0); // the to-do priorities
    for (const Seen& entry : seen) {
        EXPECT_EQ(entry.rows, entry.images);
        EXPECT_TRUE(entry.cellsShowTheirRow);
        EXPECT_EQ(entry.widths, QList<int>(3, entry.rowSize));
    }
    EXPECT_TRUE(messageTexts().isEmpty());

    // Lists of different lengths are reported.
    TQVImageList one(16, 16), two(24, 24), three(32, 32);
    for (TQVImageList* list : {&one, &two, &three})
        list->Add(QIcon());
    one.Add(QIcon());
    three.Add(QIcon());
    TdlgDebugTestImageListDPI window(&one, &two, &three);
    window.FillGrid();
    EXPECT_EQ(messageTexts(), QStringList{"col16.Images.Count <> col24.Images.Count"});
    EXPECT_EQ(window.ngImg->RowCount(), 2);
}

} // namespace

namespace {

// Every text of the English file has its German line.
TEST(GermanLanguageFile, TranslatesEveryNumberOfTheEnglishFile)
{
    auto numbers = [](const QString& name) {
        QSet<int> found;
        const QList<QByteArray> lines = testsupport::readBytes(testsupport::resourceDir() + "/lang/" + name).split('\n');
        for (const QByteArray& line : lines)
            if (line.size() > 5 && line.at(4) == ',')
                found.insert(line.left(4).toInt());
        return found;
    };
    const QSet<int> english = numbers("english.lng");
    const QSet<int> german = numbers("german.lng");
    ASSERT_GT(english.size(), 100);
    QList<int> missing = (english - german).values();
    std::sort(missing.begin(), missing.end());
    EXPECT_TRUE(missing.isEmpty()) << QString::number(missing.value(0)).toStdString() << " and "
                                   << missing.size() - 1 << " more";
}

} // namespace

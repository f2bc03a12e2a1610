// The backup wizard run by the real main window: what a restore does with
// the notes open in its tabs.
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <QToolButton>
#include <gtest/gtest.h>

#include "dlg_backup.h"
#include "dlg_backup_engine.h"
#include "main_cleanup.h"
#include "mainwindow_fixture.h"
#include "mytool_start.h"
#include "mytranstext.h"
#include "notetree.h"
#include "testsupport.h"

namespace {

using windowfixture::rvf;

class WindowRestoreTest : public windowfixture::StartedWindowTest
{
protected:
    void writeNotes() override
    {
        writeNote("Work/Plan.rvf", rvf("plan"));
        writeNote("Kept.rvf", rvf("kept"));
    }

    // A full backup of the window's data, made as the wizard makes it.
    QString backupAll(BackupHost& host)
    {
        const QString zip = root.path() + "/backups/full.zip";
        TBackupRequest request;
        request.ZipFile = zip;
        request.NotesDir = AAA.NotesDir;
        request.ConfigDir = AAA.ConfigDir;
        EXPECT_EQ(RunBackup(request, host, BackupProgress()).Outcome, TBackupOutcome::Done);
        return zip;
    }

    // Picks zip on the wizard's restore page with the given parts checked
    // and confirms the restore; the exit code of the restart, or -1.
    int restore(BackupHost& host, const QString& zip, bool notesPart)
    {
        int started = 0;
        SetRestartStarter(
            [&](const QString&, const QStringList&, const QString&) { return ++started, true; });
        const auto starterBack = qScopeGuard([] { SetRestartStarter(nullptr); });
        TdlgBackup dialog(host, form.get());
        dialog.rbRestore->setChecked(true);
        dialog.pbNextClick();
        dialogs.queueFileName(zip);
        dialog.pbRestoreFile->click();
        EXPECT_TRUE(dialog.cbRestoreConfig->isEnabled());
        dialog.cbRestoreBookmarks->setChecked(notesPart);
        dialogs.queueAnswer(IDYES);
        const int code = hardExitCode([&] { dialog.pbNextClick(); });
        EXPECT_EQ(started, code == ExitCodeRestart ? 1 : 0);
        return code;
    }

    bool wasShown(const QString& start) const
    {
        for (const MessageRequest& message : dialogs.messages())
            if (message.text.startsWith(start))
                return true;
        return false;
    }

    // The files of the note tree's nodes below the notes folder, sorted.
    QStringList treeFiles() const
    {
        QStringList files;
        form->FNoteTreeModel->ForEachNode([&](TNoteNode* node) {
            const QString file = form->NodeFileName(node);
            if (file.startsWith(notes() + "/"))
                files << file.mid(notes().size() + 1);
        });
        files.sort();
        return files;
    }

    TNoteNode* nodeOf(const QString& relative) const
    {
        TNoteNode* found = nullptr;
        form->FNoteTreeModel->ForEachNode([&](TNoteNode* node) {
            if (form->NodeFileName(node) == notes(relative))
                found = node;
        });
        return found;
    }

    QStringList unsavedCopies() const
    {
        return QDir(configDir() + "/unsaved notes").entryList(QDir::Files, QDir::Name);
    }
};

} // namespace

// A note whose save fails stays modified in its tab: the restart after a
// configuration restore ends the process without the closing steps, so
// its text is kept as a copy first, whichever parts were restored.
TEST_F(WindowRestoreTest, TheRestartAfterAConfigurationRestoreKeepsANoteThatCouldNotBeSaved)
{
    for (const bool notesPart : {false, true}) {
        SCOPED_TRACE(notesPart ? "notes and configuration" : "configuration only");
        std::unique_ptr<BackupHost> host = NewMainWindowBackupHost(*form);
        QDir(configDir() + "/unsaved notes").removeRecursively();
        writeNote("Work/Plan.rvf", rvf("plan"));
        const QString zip = backupAll(*host);
        typeInto("Work/Plan.rvf", false, " typed");
        // Its folder goes away, so no save of it can succeed.
        ASSERT_TRUE(QDir(notes("Work")).removeRecursively());
        dialogs.clear();

        ASSERT_EQ(restore(*host, zip, notesPart), ExitCodeRestart);
        if (notesPart) {
            // The notes were not restored because of that note.
            EXPECT_TRUE(wasShown(GetText(2884)));
        }
        const QStringList copies = unsavedCopies();
        ASSERT_EQ(copies.size(), 1) << dialogs.messages().last().text.toStdString();
        EXPECT_TRUE(copies[0].startsWith("Plan ")) << copies[0].toStdString();
        EXPECT_EQ(testsupport::noteText(configDir() + "/unsaved notes/" + copies[0]),
                  QStringLiteral("plan typed"));
        EXPECT_TRUE(wasShown(GetText(3401)));
        EXPECT_EQ(dialogs.messages().last().text, "QV-Quorvane must be restarted !");

        // The tab is given up as the process would end.
        currentNote()->FileName.clear();
        form->ClearCurrentTab();
    }
}

// The restored notes are in the tree whichever view was shown during the
// restore: the to-do list, or the tab groups beside the notes.
TEST_F(WindowRestoreTest, TheNoteTreeShowsTheRestoredNotesWhateverViewWasShown)
{
    std::unique_ptr<BackupHost> host = NewMainWindowBackupHost(*form);
    // The folder index of the backup gives the note a colour.
    ASSERT_TRUE(nodeOf("Work/Plan.rvf"));
    nodeOf("Work/Plan.rvf")->Data.Color = QStringLiteral("FF0000");
    form->SaveFolderIndex();
    const QString zip = backupAll(*host);
    const QStringList restored = treeFiles();
    ASSERT_TRUE(restored.contains("Work/Plan.rvf"));

    const std::vector<std::pair<const char*, std::function<void()>>> views = {
        {"to-do list", [&] { form->ShowModule(form->tsRightTodo); }},
        {"tab groups",
         [&] {
             form->ShowModule(form->tsRightNotes);
             form->QVPageControlLeft->setCurrentWidget(form->TabSheetGroups);
         }},
    };
    for (const auto& [name, show] : views) {
        SCOPED_TRACE(name);
        form->ShowModule(form->tsRightNotes);
        form->QVPageControlLeft->setCurrentWidget(form->TabSheetNotes);
        // After the backup: a new note, and a note gone with its folder.
        writeNote("Later/New.rvf", rvf("new"));
        ASSERT_TRUE(QDir(notes("Work")).removeRecursively());
        form->ReloadNoteTree();
        ASSERT_TRUE(treeFiles().contains("Later/New.rvf"));
        ASSERT_FALSE(treeFiles().contains("Work/Plan.rvf"));

        show();
        const TRestoreResult result =
            RestoreNotesFromBackup(zip, AAA.NotesDir, AAA.ConfigDir, AAA.ProgramDir, *host, BackupProgress(),
                                   ConfirmSkippedEntries());
        ASSERT_TRUE(result.Ok) << result.Error.toStdString();
        EXPECT_EQ(treeFiles().join(", ").toStdString(), restored.join(", ").toStdString());
        // The next full save keeps the restored folder index.
        form->SaveAll(false, false);
        form->FillNoteTree();
        ASSERT_TRUE(nodeOf("Work/Plan.rvf"));
        EXPECT_EQ(nodeOf("Work/Plan.rvf")->Data.Color.toStdString(), "FF0000");
    }
}

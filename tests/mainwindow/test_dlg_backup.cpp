// The backup wizard driven offscreen: the backup and the restore path, the
// unattended backup, the checks of a restore file and the restart.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "dlg_backup.h"
#include "dlg_backup_engine.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_start.h"
#include "mytranstext.h"
#include "qvdialogs.h"
#include "test_backup_support.h"
#include "testsupport.h"

using namespace backuptest;
using testsupport::writeBytes;

namespace {

// Fixture for the wizard on top of the temporary data set: message boxes and file dialogs are
// answered from a queue, the main window is replaced by a recorder, file retries do not wait and
// the date is fixed.
class BackupWizardTest : public DataSetTest
{
protected:
    ScriptedDialogProvider dialogs;
    // Must stay below dialogs: it takes that object's address, and members are destroyed in
    // reverse order, so the provider is taken out of use before it disappears.
    ScopedDialogProvider installed{&dialogs};
    RecordingHost host;

    void SetUp() override
    {
        DataSetTest::SetUp();
        SetFileRetryWaitPercent(0);
        // The file names expected below carry this day as 2026-12-15.
        const QDateTime today(QDate(2026, 12, 15), QTime(10, 0));
        // Captured by value, because the clock is asked long after SetUp has returned.
        qvdt::SetClock([today] { return today; });
    }
    void TearDown() override
    {
        // Clock and retry wait apply to the whole process, so they are put back for the tests that
        // follow.
        qvdt::ResetClock();
        SetFileRetryWaitPercent(100);
        DataSetTest::TearDown();
    }

    // Makes a backup with the engine alone, without the wizard, as material for the restore tests.
    // It checks with EXPECT because an ASSERT cannot be used in a function that returns a value.
    QString engineBackup(const QString& name)
    {
        const QString zip = backupDir + "/" + name;
        EXPECT_EQ(RunBackup(request(zip), host, BackupProgress()).Outcome, TBackupOutcome::Done);
        // Leaves the record to the wizard's calls. The list kept for the held clock is not
        // emptied, so tests comparing the two rely on the engine not holding the clock itself.
        host.calls.clear();
        return zip;
    }

    // Opens the restore page and picks zip with the file dialog.
    void pickRestoreFile(TdlgBackup& dialog, const QString& zip)
    {
        dialog.rbRestore->setChecked(true);
        dialog.pbNext->click();
        // A failure here ends only this helper, not the test that called it.
        ASSERT_EQ(dialog.PageControl1->currentWidget(), dialog.tsRestore);
        EXPECT_FALSE(dialog.pbNext->isEnabled());
        // The click below asks for the file before it returns, so the name has to be waiting
        // already. The same goes for an answer to a question about the file, which the caller
        // queues beforehand.
        dialogs.queueFileName(zip);
        dialog.pbRestoreFile->click();
    }
};

} // namespace

TEST_F(BackupWizardTest, BackupPath)
{
    // Set before the dialog is built, since the file name checked below is already filled in when
    // it opens.
    AAA.BackupAddDate = true;
    TdlgBackup dialog(host);
    dialog.show();
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheet1);
    EXPECT_TRUE(dialog.rbBackup->isChecked());
    EXPECT_TRUE(dialog.cbBookmarks->isChecked());
    EXPECT_TRUE(dialog.cbConfig->isChecked()); // the standard notes folder is in use
    EXPECT_EQ(dialog.dfNoteDir->text(), notesDir);
    // The host's caption is empty here, so only the date is added to the name; the next test has a
    // caption and no date.
    EXPECT_EQ(dialog.dfBackupFile->text(), backupDir + "/qvquorvane_2026-12-15.zip");

    dialog.pbNext->click();
    ASSERT_EQ(dialog.PageControl1->currentWidget(), dialog.tsBackup);
    dialog.cbBackupAddDate->click(); // off: the date goes again
    EXPECT_EQ(dialog.dfBackupFile->text(), backupDir + "/qvquorvane.zip");

    // The dialog cannot be closed while the backup runs.
    bool visibleWhileWorking = false;
    // Runs inside the backup, at the moment the settings are saved. The state has to be noted
    // here, because by the time the click returns the work is over.
    host.onSaveSettings = [&] {
        dialog.reject();
        visibleWhileWorking = dialog.isVisible() && dialog.IsWorking() && !dialog.pbCancel->isEnabled();
    };
    // The window handles its events while the files are packed; the clock
    // is held all the while (no automatic backup, clean-up or full save
    // runs in the middle) and runs again afterwards.
    QList<bool> clockHeldWhilePacking;
    QObject::connect(dialog.RzProgressBar1, &QProgressBar::valueChanged,
                     [&] { clockHeldWhilePacking << host.clockHeld; });
    // Returns only when the whole backup is finished, so the results can be checked straight away.
    dialog.pbNext->click();
    EXPECT_TRUE(visibleWhileWorking);
    // Without at least one progress step the next check would pass on an empty list and prove
    // nothing.
    ASSERT_FALSE(clockHeldWhilePacking.isEmpty());
    EXPECT_FALSE(clockHeldWhilePacking.contains(false));
    // Shows that the clock was already held when the settings were saved, not just from the
    // packing on.
    EXPECT_EQ(host.callsWhileClockHeld, QStringList{"SaveSettings"});
    EXPECT_FALSE(host.clockHeld);
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.tsProgress);
    EXPECT_FALSE(dialog.IsWorking());
    EXPECT_TRUE(QFileInfo::exists(backupDir + "/qvquorvane.zip"));
    EXPECT_FALSE(dialog.pbOpenZip->isHidden());
    EXPECT_TRUE(dialog.pbNext->isHidden());
    EXPECT_TRUE(dialog.pbCancel->isEnabled());
    EXPECT_EQ(dialog.pbCancel->text(), GetText(1010));
    const QString lines = dialog.ProgressLines();
    EXPECT_TRUE(lines.contains(GetText(2194) + " ... OK"));
    EXPECT_TRUE(lines.contains(GetText(2195) + " ... OK"));
    EXPECT_TRUE(lines.contains("Test zip file ... OK"));
    // The choices made in the wizard are kept in the settings: the folder with its closing slash,
    // and the date switched off by the click above.
    EXPECT_EQ(AAA.DefaultBackupDir, backupDir + "/");
    EXPECT_FALSE(AAA.BackupAddDate);
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // The same button that was blocked during the work now closes the dialog.
    dialog.pbCancel->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(BackupWizardTest, RefusedTargetGoesBackAndOtherNotesFolderLeavesConfigOut)
{
    // With the standard folder elsewhere, the notes in use are not the standard ones, so the
    // configuration is not ticked for backup.
    AAA.NotesRootDir = root.path() + "/standard notes";
    host.caption = "Work";
    TdlgBackup dialog(host);
    EXPECT_FALSE(dialog.cbConfig->isChecked());
    EXPECT_EQ(dialog.dfBackupFile->text(), backupDir + "/qvquorvane-Work.zip");

    // A file under the target name that is no backup; the wizard must refuse to replace it.
    writeBytes(backupDir + "/qvquorvane-Work.zip", "someone else's file");
    dialog.pbNext->click();
    // The first click leads to the backup page, this one tries to start the backup and ends on
    // that same page again.
    dialog.pbNext->click();
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.tsBackup);
    EXPECT_FALSE(dialog.pbNext->isHidden());
    EXPECT_EQ(dialog.pbCancel->text(), GetText(1004));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(testsupport::readBytes(backupDir + "/qvquorvane-Work.zip"), QByteArray("someone else's file"));
    EXPECT_FALSE(host.clockHeld); // and the clock runs again
}

TEST_F(BackupWizardTest, UnattendedBackupRunsByItselfAndKeepsTheChoices)
{
    // Both values differ from what the unattended run uses, so it would show if the run stored its
    // own folder or date choice.
    AAA.BackupAddDate = true;
    AAA.DefaultBackupDir = root.path() + "/chosen/";
    const QString target = configDir + "/autobackup/quorvaneautobackup_2026-12-15.zip";
    // No button is pressed: the call starts the backup and has finished it when it returns.
    RunUnattendedBackup(nullptr, host, target);
    ASSERT_TRUE(QFileInfo::exists(target));
    const TBackupMarkers markers = ReadBackupMarkers(target);
    EXPECT_TRUE(markers.HasNotes && markers.HasConfig);
    EXPECT_EQ(AAA.DefaultBackupDir, root.path() + "/chosen/");
    EXPECT_TRUE(AAA.BackupAddDate);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(host.calls, QStringList{"SaveSettings"});
    EXPECT_EQ(host.callsWhileClockHeld, host.calls);
    EXPECT_FALSE(host.clockHeld);
}

TEST_F(BackupWizardTest, RestorePathForTheNotes)
{
    const QString zip = engineBackup("full.zip");
    // Written after the backup, so it is not in the ZIP file. That it is gone later proves that
    // the folder was replaced and not merely written over.
    writeBytes(notesDir + "/created later.rvf", "gone after the restore");

    TdlgBackup dialog(host);
    pickRestoreFile(dialog, zip);
    EXPECT_EQ(dialog.dfRestoreFile->text(), zip);
    EXPECT_TRUE(dialog.cbRestoreBookmarks->isEnabled() && dialog.cbRestoreBookmarks->isChecked());
    EXPECT_TRUE(dialog.cbRestoreConfig->isEnabled() && dialog.cbRestoreConfig->isChecked());
    EXPECT_EQ(dialog.dfRestoreBookmarkFile->text(), notesDir);
    EXPECT_TRUE(dialog.pbNext->isEnabled());
    EXPECT_TRUE(dialogs.messages().isEmpty()); // the notes folder in use: no question

    dialog.cbRestoreConfig->setChecked(false);
    // Queued before the click that raises the question. The call list checked at the end also
    // shows that this refused attempt reached the host with nothing.
    dialogs.queueAnswer(IDNO); // "restore now?" No: nothing happens
    dialog.pbNext->click();
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.tsRestore);
    EXPECT_TRUE(QFileInfo::exists(notesDir + "/created later.rvf"));

    dialogs.queueAnswer(IDYES);
    dialog.pbNext->click();
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.tsProgress);
    EXPECT_FALSE(QFileInfo::exists(notesDir + "/created later.rvf"));
    EXPECT_TRUE(QFileInfo::exists(notesDir + "/sub/deeper/note.rvf"));
    EXPECT_TRUE(dialog.ProgressLines().contains(GetText(2196) + " ... OK"));
    EXPECT_TRUE(dialog.ProgressLines().endsWith(GetText(1012) + "\r\n"));
    // The order matters: notes are saved and their tabs closed before the files are replaced, and
    // the list is refreshed before the tabs open again.
    EXPECT_EQ(host.calls, (QStringList{"SaveAll", "CloseAllNoteTabs", "RefreshNoteList", "ReopenNoteTabs"}));
    // The clock did nothing while the notes were replaced, and runs again.
    EXPECT_EQ(host.callsWhileClockHeld, host.calls);
    EXPECT_FALSE(host.clockHeld);
    EXPECT_EQ(AAA.DefaultBackupDir, backupDir + "/");
}

TEST_F(BackupWizardTest, ConfigurationRestoreRestartsTheProgram)
{
    const QString zip = engineBackup("full.zip");
    writeBytes(configDir + "/quorvane.ini", "changed");
    int started = 0;
    // The comma expression counts the start and returns true, so the program believes that its
    // successor is running.
    SetRestartStarter([&](const QString&, const QStringList&, const QString&) { return ++started, true; });
    // Throws instead of ending the process, which would take the test program with it.
    SetHardExitHandler([](int code) { throw HardExitRequest{code}; });

    TdlgBackup dialog(host);
    pickRestoreFile(dialog, zip);
    dialog.cbRestoreBookmarks->setChecked(false);
    dialogs.queueAnswer(IDYES);
    // Stays at -1 if no exit is requested, so a missing restart fails the check below.
    int exitCode = -1;
    try {
        // Called directly and not through click(), because an exception must not pass through Qt's
        // signal delivery.
        dialog.pbNextClick();
    } catch (const HardExitRequest& request) {
        exitCode = request.exitCode;
    }
    // Both handlers are removed before the test ends; the starter refers to the local counter,
    // which is gone after that.
    SetHardExitHandler(nullptr);
    SetRestartStarter(nullptr);
    EXPECT_EQ(exitCode, ExitCodeRestart);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(testsupport::readBytes(configDir + "/quorvane.ini"),
              testsupport::readBytes(testsupport::dataPath("backup/config/quorvane.ini")));
    EXPECT_EQ(dialogs.messages().last().text, "QV-Quorvane must be restarted !");
    // Unlike the restore of the notes, there is no SaveAll and no reopening of tabs: unsaved notes
    // are kept aside and the program goes down.
    EXPECT_EQ(host.calls, (QStringList{"KeepUnsavedNotes", "HideTrayIcon"}));
    // Up to the restart no tick of the clock saves its lists over the
    // restored ones (while the message waits for OK, say).
    EXPECT_TRUE(host.clockHeld);
    EXPECT_EQ(host.callsWhileClockHeld, host.calls);
}

TEST_F(BackupWizardTest, RestoreFileChecks)
{
    const QString zip = engineBackup("full.zip");
    const QString otherNotes = root.path() + "/other notes";
    // The backup above was made from notesDir, so from here on its marker names a different folder
    // from the one in use.
    AAA.NotesDir = otherNotes;

    // A backup of another notes folder: asked once; No clears the choice.
    {
        TdlgBackup dialog(host);
        // Must be queued before the helper runs, as picking the file raises the question at once.
        dialogs.queueAnswer(IDNO);
        pickRestoreFile(dialog, zip);
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages()[0].buttons, MessageButtons::YesNo);
        EXPECT_TRUE(dialogs.messages()[0].text.contains(" ---> " + notesDir));
        EXPECT_TRUE(dialog.dfRestoreFile->text().isEmpty());
        EXPECT_FALSE(dialog.cbRestoreConfig->isEnabled());
        EXPECT_FALSE(dialog.cbRestoreBookmarks->isEnabled());
        EXPECT_FALSE(dialog.pbNext->isEnabled());
    }
    // Yes: the notes still go into the notes folder in use.
    {
        // Drops the messages of the case before, so that each block looks at its own.
        dialogs.clear();
        TdlgBackup dialog(host);
        dialogs.queueAnswer(IDYES);
        pickRestoreFile(dialog, zip);
        EXPECT_EQ(dialog.dfRestoreBookmarkFile->text(), otherNotes);
        EXPECT_TRUE(dialog.cbRestoreBookmarks->isEnabled());
    }
    // No backup at all, and a damaged marker.
    {
        dialogs.clear();
        const QString plain = backupDir + "/plain.zip";
        // A readable ZIP file with a single entry and no backup markers.
        ASSERT_TRUE(makeZip(plain, {{"a.txt", "a"}}));
        TdlgBackup dialog(host);
        pickRestoreFile(dialog, plain);
        EXPECT_EQ(dialogs.messages().last().text, "No valid export file");
        EXPECT_FALSE(dialog.pbNext->isEnabled());

        // Comes last because the cases above need the file whole. The marker has 8 bytes, so the
        // one at offset 4, the "D" (0x44), becomes 0x11 and the entry no longer matches its
        // checksum.
        ASSERT_TRUE(damageStoredEntry(zip, "NoteDir="));
        dialogs.queueFileName(zip);
        // Picks again in the same dialog, which is already on the restore page; the helper would
        // start from the first page.
        dialog.pbRestoreFile->click();
        EXPECT_EQ(dialogs.messages().last().text, "This file isn't a backup file or it is damaged!");
        EXPECT_FALSE(dialog.pbNext->isEnabled());
    }
}

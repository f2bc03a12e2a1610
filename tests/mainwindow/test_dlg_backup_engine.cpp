// The backup and restore engine: what a backup holds, that it restores byte
// for byte, and that damaged or hostile files change nothing.
#include <QDir>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimer>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dlg_backup_engine.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytranstext.h"
#include "myzip.h"
#include "qvdialogs.h"
#include "test_backup_support.h"
#include "testsupport.h"

using namespace backuptest;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Fixture that runs the real engine on the notes and configuration folders of DataSetTest. Dialogs
// are answered by a scripted provider, calls to the main window go to a recording host, and
// progress text is gathered in a list, so a test can check what was shown and called as well as
// what lies on the disk.
class BackupEngineTest : public DataSetTest
{
protected:
    ScriptedDialogProvider dialogs;
    // Holds a pointer to dialogs, so it must be declared after it: members are destroyed in
    // reverse order, and the provider is uninstalled before it goes away.
    ScopedDialogProvider installed{&dialogs};
    RecordingHost host;
    // Filled by progress.appendLine over the whole test. A test that runs the engine more than
    // once clears it first when a line must belong to the last run.
    QStringList lines;
    // Tests either set further callbacks here or change a copy. A copy still appends to the same
    // lines, because the callback captures the fixture and not the progress object.
    BackupProgress progress;

    void SetUp() override
    {
        DataSetTest::SetUp();
        // With 0 percent, file operations that fail on purpose don't wait between their retries.
        // The setting is not part of the fixture, so TearDown has to put it back to 100 for the
        // tests that follow.
        SetFileRetryWaitPercent(0);
        progress.appendLine = [this](const QString& line) { lines << line; };
    }
    void TearDown() override
    {
        SetFileRetryWaitPercent(100);
        DataSetTest::TearDown();
    }

    // Runs a full backup with the fixture's host and progress, so it also leaves a SaveSettings
    // call and progress lines behind. A failure is only recorded: the path is returned all the
    // same and the test goes on.
    QString makeBackup(const QString& name = QStringLiteral("full.zip"))
    {
        const QString zip = backupDir + QLatin1Char('/') + name;
        const TBackupResult result = RunBackup(request(zip), host, progress);
        EXPECT_EQ(result.Outcome, TBackupOutcome::Done);
        return zip;
    }

    // Keeps the order in which the messages were shown, so first() and last() mean the earliest
    // and the latest one.
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const MessageRequest& m : dialogs.messages())
            texts << m.text;
        return texts;
    }
};

} // namespace

TEST_F(BackupEngineTest, BackupHoldsBothPartsWithoutExcludedFiles)
{
    const QString zip = makeBackup();
    QStringList names = zipEntryNames(zip);
    EXPECT_EQ(names.first(), BackupNotesMarker); // the notes part first
    EXPECT_TRUE(names.contains(BackupConfigMarker));
    EXPECT_TRUE(names.contains(QString::fromUtf8("qvquorvane_notes/Проекты/план.rvf")));
    // An empty folder has no file whose path would bring it back, so it needs an entry of its own,
    // told from a file by the trailing "/".
    EXPECT_TRUE(names.contains("qvquorvane_notes/Leerer Ordner/"));
    EXPECT_TRUE(names.contains("qvquorvane_notes/README"));
    EXPECT_TRUE(names.contains("qvquorvane_config/sub/user.dic"));
    EXPECT_TRUE(names.contains("qvquorvane_config/autobackup/")); // the folder, not its backups
    for (const QString& name : names) {
        EXPECT_FALSE(name.endsWith(".tmp")) << name.toStdString();
        // Archives are barred only from the configuration part, where the automatic backups would
        // otherwise be packed into each new one. One kept among the notes counts as the person's
        // own file.
        EXPECT_FALSE(name.startsWith("qvquorvane_config/") && (name.endsWith(".zip") || name.endsWith(".rar")
                                                               || name.endsWith(".7z")))
            << name.toStdString();
        EXPECT_FALSE(name.contains("_$$$_"));
    }
    // The notes marker records the folder the notes came from. A later backup to the same file
    // compares it to decide whether that file may be replaced.
    EXPECT_EQ(LoadTextFromZip(zip, BackupNotesMarker, ""), ("version=1\r\nNoteDir=" + notesDir + "\r\n").toUtf8());
    EXPECT_EQ(LoadTextFromZip(zip, BackupConfigMarker, ""), QByteArray("version=1\r\n"));
    // The archive is written and tested under this temporary name and takes its final name only
    // after that, so nothing may be left there after a success.
    EXPECT_FALSE(QFileInfo::exists(zip + ".tmp"));
    EXPECT_EQ(host.calls, QStringList{"SaveSettings"});
    // The lines are joined before the search, so it doesn't matter how the step and its result
    // were split into pieces.
    EXPECT_TRUE(lines.join("").contains("Test zip file ... OK"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(BackupEngineTest, RestoreGivesBackExactlyTheBackedUpData)
{
    const QString dated = notesDir + QString::fromUtf8("/Проекты/план.rvf");
    // The seconds are an even number because the classic ZIP time counts in steps of two; an odd
    // value could come back one second off.
    const QDateTime written(QDate(2024, 2, 29), QTime(23, 58, 10));
    {
        // A file has to be open before its time can be set. ReadWrite keeps the content, which
        // WriteOnly would cut to nothing.
        QFile file(dated);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    // A snapshot maps each relative path to its content, with folders as names ending in "/".
    // Comparing two of them finds lost, added and changed entries at once.
    Snapshot notesBefore = snapshot(notesDir);
    notesBefore.erase(QString::fromUtf8("Einkäufe.rvf.tmp").toStdString()); // lock files are not backed up
    Snapshot configBefore = snapshot(configDir);
    const QString zip = makeBackup();

    // Afterwards: a new note, a changed note, a lost sub-folder, a new and
    // a changed configuration file.
    writeBytes(notesDir + "/created later.rvf", "new");
    writeBytes(notesDir + QString::fromUtf8("/Einkäufe.rvf"), "changed");
    QDir(notesDir + "/sub").removeRecursively();
    writeBytes(configDir + "/quorvane.ini", "[Main]\r\nchanged=1\r\n");
    writeBytes(configDir + "/kept.ini", "kept");

    const TRestoreResult notes =
        RestoreNotesFromBackup(zip, notesDir, configDir, programDir, host, progress, ConfirmSkippedEntries());
    ASSERT_TRUE(notes.Ok) << notes.Error.toStdString();
    // Equality here means that the notes folder is replaced as a whole: the note created later is
    // gone, the changed one has its old text and the lost sub-folder is back.
    EXPECT_EQ(snapshot(notesDir), notesBefore);
    EXPECT_EQ(QFileInfo(dated).lastModified(), written); // restored files keep their time

    const TRestoreResult config = RestoreConfigFromBackup(zip, configDir, progress, ConfirmSkippedEntries());
    ASSERT_TRUE(config.Ok) << config.Error.toStdString();
    // Unlike the notes, the configuration is merged: files in the backup overwrite those on disk
    // and others are left. That is why the expected state gains kept.ini.
    configBefore["kept.ini"] = "kept"; // files the backup lacks stay
    EXPECT_EQ(snapshot(configDir), configBefore);

    // The first call comes from the backup and the other four from the notes restore. Open notes
    // are saved and their tabs closed before the folder is swapped, and the tabs reopen only after
    // the list shows the new content. The configuration restore calls nothing.
    EXPECT_EQ(host.calls, (QStringList{"SaveSettings", "SaveAll", "CloseAllNoteTabs", "RefreshNoteList",
                                       "ReopenNoteTabs"}));
    // No folder of the swap is left beside the notes folder.
    EXPECT_EQ(QDir(root.path() + "/data").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"config", "notes"}));
}

TEST_F(BackupEngineTest, NotesComeBackIntoALinkedNotesFolder)
{
    // The notes folder is a link to a folder elsewhere: the link stays and
    // the notes are restored where it points.
    const QString real = root.path() + "/elsewhere/notes";
    QDir().mkpath(root.path() + "/elsewhere");
    // The real folder is moved away first, which frees its path for the link of the same name.
    ASSERT_TRUE(QDir().rename(notesDir, real));
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(notesDir).constData()), 0);
    Snapshot before = snapshot(real);
    before.erase(QString::fromUtf8("Einkäufe.rvf.tmp").toStdString());
    const QString zip = makeBackup();
    writeBytes(real + "/extra.rvf", "x");
    ASSERT_TRUE(
        RestoreNotesFromBackup(zip, notesDir, configDir, programDir, host, progress, ConfirmSkippedEntries()).Ok);
    EXPECT_TRUE(QFileInfo(notesDir).isSymLink());
    // The extra note has to be gone, so the replacement took place in the folder behind the link
    // and not beside it.
    EXPECT_EQ(snapshot(real), before);
}

// Only links that end at a regular file are packed. Links to folders, to nothing, to a pipe or to
// another broken link are left out without failing the backup.
TEST_F(BackupEngineTest, NotesLinkedIntoTheNotesFolderAreBackedUpAsTheirContent)
{
    // A note kept elsewhere and linked in shows and saves as any other note;
    // its backup holds the note, and a restore gives it back as a file.
    const QString elsewhere = root.path() + "/elsewhere";
    writeBytes(elsewhere + "/shared.rvf", "linked note");
    writeBytes(elsewhere + "/folder/inner.rvf", "inside a linked folder");
    ::mkfifo(QFile::encodeName(elsewhere + "/pipe").constData(), 0600);
    const auto link = [](const QString& target, const QString& name) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()) == 0;
    };
    ASSERT_TRUE(link(elsewhere + "/shared.rvf", notesDir + "/Shared.rvf"));
    // A relative target counts from the folder of the link: from data/notes/sub three steps up
    // lead to the root, then down into elsewhere.
    ASSERT_TRUE(link("../../../elsewhere/shared.rvf", notesDir + "/sub/Relative.rvf"));
    ASSERT_TRUE(link(elsewhere + "/folder", notesDir + "/Linked folder"));
    ASSERT_TRUE(link(elsewhere + "/gone.rvf", notesDir + "/Dangling.rvf"));
    ASSERT_TRUE(link(elsewhere + "/pipe", notesDir + "/Pipe.rvf"));
    // A link to a link: the first step finds something, but the end of the chain is the missing
    // gone.rvf.
    ASSERT_TRUE(link(notesDir + "/Dangling.rvf", notesDir + "/Chain.rvf"));

    const QString zip = makeBackup();
    const QStringList names = zipEntryNames(zip);
    EXPECT_EQ(LoadTextFromZip(zip, "qvquorvane_notes/Shared.rvf", ""), QByteArray("linked note"));
    EXPECT_EQ(LoadTextFromZip(zip, "qvquorvane_notes/sub/Relative.rvf", ""), QByteArray("linked note"));
    for (const char* left :
         {"Linked folder/", "Linked folder/inner.rvf", "Dangling.rvf", "Pipe.rvf", "Chain.rvf"})
        EXPECT_FALSE(names.contains(QStringLiteral("qvquorvane_notes/") + left)) << left;

    ASSERT_TRUE(
        RestoreNotesFromBackup(zip, notesDir, configDir, programDir, host, progress, ConfirmSkippedEntries())
            .Ok);
    const QFileInfo restored(notesDir + "/Shared.rvf");
    // The restore puts a file in the place of the link. Writing through the link would change the
    // note kept elsewhere.
    EXPECT_FALSE(restored.isSymLink());
    EXPECT_EQ(readBytes(restored.filePath()), QByteArray("linked note"));
    EXPECT_EQ(readBytes(elsewhere + "/shared.rvf"), QByteArray("linked note")); // the original is left alone
}

TEST_F(BackupEngineTest, AProcessEndedWhileABackupIsPackedOrTestedLeavesNoPartOfItBehind)
{
    // The close at a signal ends the process from inside the backup's
    // progress; what it removes then is what stays on the disk.
    const QString zip = makeBackup();
    const QByteArray older = readBytes(zip);
    // Lists what the running backup has put beside the finished full.zip, whatever temporary name
    // it has. Hidden files are included so that none is missed.
    const auto ours = [this] {
        QStringList names = QDir(backupDir).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("full.zip"));
        return names;
    };
    // Both phases need their own turn, as the file on the disk is at a different stage in each.
    // The callbacks capture variables of this loop by reference and are therefore set anew in each
    // turn before the backup starts.
    for (const bool whileTesting : {false, true}) {
        SCOPED_TRACE(whileTesting ? "testing" : "packing");
        bool testing = false;
        QStringList before;
        QStringList after;
        // The step text is the only sign of the phase: it is announced before the percentages of
        // that step arrive.
        progress.stepText = [&](const QString& text) {
            testing = text.startsWith(QLatin1String("Test zip"));
        };
        progress.percent = [&](int) {
            // Acts once per run: only in the wanted phase, only while nothing has been noted yet,
            // and only when there is a file to remove.
            if (testing != whileTesting || !before.isEmpty() || ours().isEmpty())
                return;
            before = ours();
            // Called from inside the progress callback, while the engine still has the file in
            // use, as a close at a signal would do.
            RemoveUnfinishedBackupFiles();
            after = ours();
        };
        // The outcome is not checked, because the run goes on after its file was taken away. What
        // counts is the state of the disk.
        RunBackup(request(zip), host, progress);
        EXPECT_FALSE(before.isEmpty()); // the step was reached with a file being written
        EXPECT_TRUE(after.isEmpty()) << after.join(' ').toStdString();
        EXPECT_EQ(readBytes(zip), older); // the earlier backup is untouched
        RemoveUnfinishedBackupFiles();    // nothing is under way now: removes nothing
        EXPECT_EQ(readBytes(zip), older);
    }
}

TEST_F(BackupEngineTest, WhatACutOffBackupLeftIsNeitherPackedNorKeptByTheNextOfThatName)
{
    // The automatic backups lie in the configuration folder; a power cut in
    // the middle of one left the ZIP library's file of the day and the
    // untested file of another day, and a backup kept in the notes folder
    // left one there.
    const QString folder = configDir + "/autobackup";
    const QString zip = folder + "/quorvaneautobackup_2026-12-28.zip";
    // The ZIP library writes to a name with a dot and six more characters added to the temporary
    // one. Both forms must be recognised as leftovers.
    const QString writing = zip + ".tmp.dgj725";
    const QString untested = zip + ".tmp";
    const QString otherDay = folder + "/quorvaneautobackup_2026-12-20.zip.tmp.a1B2c3";
    const QString inNotes = notesDir + "/qvquorvane.zip.tmp.x9y8z7";
    for (const QString& left : {writing, untested, otherDay, inNotes})
        writeBytes(left, "PK\x03\x04 cut off");
    // Names that only look alike are files like any other.
    writeBytes(notesDir + "/plan.zip.tmp.rvf", "a note");
    writeBytes(configDir + "/list.zip.tmp.bak", "kept");

    // The target lies in the configuration folder that is being packed, so the leftovers are in
    // the engine's way twice: as files to scan and as names it is about to use.
    const TBackupResult result = RunBackup(request(zip), host, progress);
    ASSERT_EQ(result.Outcome, TBackupOutcome::Done);
    const QStringList names = zipEntryNames(zip);
    // Only the two look-alikes may hold ".zip.tmp" in their entry names. They end in an extension
    // of their own and are therefore ordinary files.
    for (const QString& name : names)
        EXPECT_FALSE(name.contains(".zip.tmp") && !name.endsWith(".rvf") && !name.endsWith(".bak"))
            << name.toStdString();
    EXPECT_TRUE(names.contains("qvquorvane_notes/plan.zip.tmp.rvf"));
    EXPECT_TRUE(names.contains("qvquorvane_config/list.zip.tmp.bak"));
    // Those of this name are gone; the other day's goes with the clean-up,
    // the one beside another target with a backup of that name.
    EXPECT_FALSE(QFileInfo::exists(writing));
    EXPECT_FALSE(QFileInfo::exists(untested));
    // A backup removes only leftovers of its own target name. Others are kept out of the archive
    // but stay on the disk.
    EXPECT_TRUE(QFileInfo::exists(otherDay));
    EXPECT_TRUE(QFileInfo::exists(inNotes));

    // A complete but untested file left under the temporary name is not
    // taken for the backup of a run that packs nothing.
    const QString another = backupDir + "/another.zip";
    ASSERT_TRUE(QDir().mkpath(backupDir));
    ASSERT_TRUE(QFile::copy(zip, another + ".tmp"));
    // With neither part chosen no archive is written, so the old file under the temporary name
    // would be the one found by the test. It is intact and would pass, and must therefore be
    // removed before the run.
    TBackupRequest nothing = request(another);
    nothing.Notes = false;
    nothing.Config = false;
    EXPECT_EQ(RunBackup(nothing, host, progress).Outcome, TBackupOutcome::TestFailed);
    EXPECT_FALSE(QFileInfo::exists(another));
    EXPECT_FALSE(QFileInfo::exists(another + ".tmp"));

    // The rule is ".zip.tmp" in any letter case, at the end or followed by a dot and exactly six
    // characters. "Ab12Cd" has six and counts, "abc" with three and "abcdefg" with seven do not,
    // and "a.tmp.zip" has the parts in the wrong order.
    const struct
    {
        const char* name;
        bool unfinished;
    } cases[] = {{"a.zip.tmp", true},          {"a.ZIP.tmp.Ab12Cd", true}, {"a.zip.tmp.abc", false},
                 {"a.zip.tmp.abcdefg", false}, {"a.zip", false},           {"a.tmp.zip", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsUnfinishedBackupFileName(QString::fromLatin1(c.name)), c.unfinished) << c.name;
}

TEST_F(BackupEngineTest, ExistingFileIsReplacedOnlyWhenItIsABackupOfTheseNotes)
{
    const QString zip = makeBackup();
    // The same notes folder, written with a trailing "/": replaced.
    writeBytes(notesDir + "/second.rvf", "2");
    TBackupRequest again = request(zip);
    // The marker in the file holds the path without the slash, so the comparison must not depend
    // on it.
    again.NotesDir = notesDir + "/";
    EXPECT_EQ(RunBackup(again, host, progress).Outcome, TBackupOutcome::Done);
    EXPECT_TRUE(zipEntryNames(zip).contains("qvquorvane_notes/second.rvf"));

    // Another notes folder, a notes folder in other letter case, and a file
    // that is no backup: refused, the file untouched.
    const QByteArray bytes = readBytes(zip);
    // The second path differs from the real one only in "DATA". On Linux that is another folder,
    // so its backup must not replace this one.
    for (const QString& otherNotes : {root.path() + "/other", root.path() + "/DATA/notes"}) {
        TBackupRequest other = request(zip);
        other.NotesDir = otherNotes;
        EXPECT_EQ(RunBackup(other, host, progress).Outcome, TBackupOutcome::Refused);
    }
    const QString foreign = backupDir + "/foreign.zip";
    writeBytes(foreign, "my own file");
    EXPECT_EQ(RunBackup(request(foreign), host, progress).Outcome, TBackupOutcome::Refused);
    EXPECT_EQ(readBytes(foreign), QByteArray("my own file"));
    EXPECT_EQ(readBytes(zip), bytes);
    // Two refusals for other notes folders and one for the foreign file. The first two backups
    // asked and reported nothing.
    EXPECT_EQ(dialogs.messages().size(), 3);
    EXPECT_TRUE(dialogs.messages().last().text.startsWith(GetText(2350) + "\r\n\r\n" + GetText(2351)));
}

TEST_F(BackupEngineTest, FailedPackingOrTestKeepsTheOlderBackup)
{
    const QString zip = makeBackup();
    const QByteArray older = readBytes(zip);

    // A configuration file vanishes after the scan, while the archive is
    // being written.
    const QString vanishing = configDir + "/tabs.grp";
    BackupProgress removing = progress;
    // A percentage above 0 means that the scan is over and the file is already on the list to be
    // packed. Later calls find it gone and do nothing.
    removing.percent = [&](int percent) {
        if (percent > 0)
            QFile::remove(vanishing);
    };
    // Drops the lines of the first, successful backup, so that the error line below can only come
    // from this run.
    lines.clear();
    TBackupResult result = RunBackup(request(zip), host, removing);
    EXPECT_EQ(result.Outcome, TBackupOutcome::Failed);
    // A packing failure names the file on the disk, while a failed test further down names the
    // entry inside the archive.
    EXPECT_EQ(result.FailedFile, vanishing);
    EXPECT_EQ(readBytes(zip), older);
    EXPECT_FALSE(QFileInfo::exists(zip + ".tmp"));
    EXPECT_TRUE(lines.join("").contains(GetText(2195) + " ... ERROR"));
    EXPECT_TRUE(messageTexts().last().startsWith(GetText(2061)));
    EXPECT_TRUE(messageTexts().last().endsWith("Error processing file: " + vanishing));
    // The file must exist again, or the next run would fail in packing or lack it and not get to
    // the test in the same state.
    writeBytes(vanishing, "back");

    // The new file is damaged before its test: it is dropped, the older
    // one stays.
    BackupProgress damaging = progress;
    damaging.stepText = [&](const QString& text) {
        // The step text comes after the archive is complete under its temporary name and before it
        // is read again, which is the one moment when damage is met by the test and nothing else.
        if (text == "Test zip file...")
            damageStoredEntry(zip + ".tmp", "deep note");
    };
    result = RunBackup(request(zip), host, damaging);
    EXPECT_EQ(result.Outcome, TBackupOutcome::TestFailed);
    EXPECT_EQ(result.FailedFile, "qvquorvane_notes/sub/deeper/note.rvf");
    EXPECT_EQ(readBytes(zip), older);
    EXPECT_FALSE(QFileInfo::exists(zip + ".tmp"));
    EXPECT_TRUE(dialogs.messages().last().systemModal);
    EXPECT_TRUE(messageTexts().last().startsWith("ZIP FILE ERROR\r\n\r\nError processing file:\r\n"));
}

TEST_F(BackupEngineTest, AFolderThatCannotBeReadFailsTheBackupAndKeepsTheOlderOne)
{
    const QString zip = makeBackup();
    const QByteArray older = readBytes(zip);
    // Expects a backup that fails on one folder: the folder is named, the older archive is
    // unchanged and no temporary file is left. Lines and dialogs are cleared first, because the
    // check wants exactly one message.
    const auto failsNaming = [&](const QString& folder) {
        lines.clear();
        dialogs.clear();
        const TBackupResult result = RunBackup(request(zip), host, progress);
        EXPECT_EQ(result.Outcome, TBackupOutcome::Failed);
        EXPECT_EQ(result.FailedFile, folder);
        EXPECT_EQ(readBytes(zip), older);
        EXPECT_FALSE(QFileInfo::exists(zip + ".tmp"));
        EXPECT_TRUE(lines.join("").contains(GetText(2194) + " ... ERROR"));
        EXPECT_EQ(messageTexts(), QStringList{GetText(2061) + "\r\n\r\nError processing file: " + folder});
    };

    // The notes folder lay on a drive that was taken away: a backup without
    // a single note would replace the one that holds them.
    const QString away = root.path() + "/notes taken away";
    ASSERT_TRUE(QDir().rename(notesDir, away));
    failsNaming(notesDir);
    ASSERT_TRUE(QDir().rename(away, notesDir));

    // A sub-folder whose notes cannot be read (only where permissions hold).
    if (::geteuid() != 0) {
        const QString locked = notesDir + "/sub";
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
        // Gives access back even when an assertion leaves the test early; otherwise the temporary
        // tree could not be deleted. The direct call after the check is needed too, as the next
        // backup has to read this folder.
        const auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(locked).constData(), 0755); });
        failsNaming(locked);
        ::chmod(QFile::encodeName(locked).constData(), 0755);
        // The file system's own folder at the root of a drive is no note
        // folder.
        const QString system = notesDir + "/lost+found";
        ASSERT_TRUE(QDir().mkpath(system));
        ASSERT_EQ(::chmod(QFile::encodeName(system).constData(), 0), 0);
        EXPECT_EQ(RunBackup(request(zip), host, progress).Outcome, TBackupOutcome::Done);
        ::chmod(QFile::encodeName(system).constData(), 0755);
    }
}

TEST_F(BackupEngineTest, ABackupFileThatIsALinkIsReplacedWhereTheLinkLeads)
{
    // The backup is kept on a share; the name the person picks is a link
    // to it.
    const QString share = root.path() + "/share";
    const QString kept = share + "/qvquorvane.zip";
    ASSERT_TRUE(QDir().mkpath(share));
    // The first backup goes straight to the real file, so the second one finds a backup of the
    // same notes behind the link and may replace it.
    ASSERT_EQ(RunBackup(request(kept), host, progress).Outcome, TBackupOutcome::Done);
    QDir().mkpath(backupDir);
    const QString link = backupDir + "/qvquorvane.zip";
    ASSERT_EQ(::symlink(QFile::encodeName(kept).constData(), QFile::encodeName(link).constData()), 0);

    writeBytes(notesDir + "/written later.rvf", "later");
    const TBackupResult result = RunBackup(request(link), host, progress);
    ASSERT_EQ(result.Outcome, TBackupOutcome::Done);
    // The result reports the name that was picked, not the place the link leads to.
    EXPECT_EQ(result.ZipFile, link);
    // Renaming the finished file onto the picked name would have replaced the link by a file and
    // left the share with the old backup.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), kept);
    EXPECT_EQ(LoadTextFromZip(kept, "qvquorvane_notes/written later.rvf", ""), QByteArray("later"));
    // Neither folder may keep a temporary file: not the share, where the backup really lies, nor
    // the folder that holds the link.
    EXPECT_EQ(QDir(share).entryList(QDir::Files | QDir::Hidden), QStringList{"qvquorvane.zip"});
    EXPECT_EQ(QDir(backupDir).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"qvquorvane.zip"});
}

TEST_F(BackupEngineTest, ARestoreOfManySmallNotesLetsTheWindowHandleItsEventsAsItGoes)
{
    // Many files of a few bytes each: a restore that handled events only after a certain amount of
    // data would get to the end without doing so.
    for (int i = 0; i < 300; ++i)
        writeBytes(notesDir + QStringLiteral("/many/note %1.rvf").arg(i), "small");
    const QString zip = makeBackup();
    // Whether an event queued before the restore was handled while it ran
    // (the percentage seen next is below 100).
    const auto handledWhileRunning =
        [&](const std::function<TRestoreResult(const BackupProgress&)>& restore) {
            bool fired = false;
            // Stays -1 until the timer has fired and a percentage follows it, so a timer that
            // never fired during the restore gives false.
            int nextPercent = -1;
            BackupProgress pumping = progress;
            pumping.pumpMessages = true;
            pumping.percent = [&](int percent) {
                if (fired && nextPercent < 0)
                    nextPercent = percent;
            };
            // A timer of 0 ms fires the next time events are processed, so it shows whether the
            // restore does that at all.
            QTimer::singleShot(0, [&fired] { fired = true; });
            EXPECT_TRUE(restore(pumping).Ok);
            // The timer's lambda refers to the local variable fired. If the restore handled no
            // events, it has to run here, before the variable goes out of scope.
            QCoreApplication::processEvents();
            EXPECT_TRUE(fired);
            return nextPercent >= 0 && nextPercent < 100;
        };
    EXPECT_TRUE(handledWhileRunning([&](const BackupProgress& pumping) {
        return RestoreNotesFromBackup(zip, notesDir, configDir, programDir, host, pumping,
                                      ConfirmSkippedEntries());
    }));
    EXPECT_TRUE(handledWhileRunning([&](const BackupProgress& pumping) {
        return RestoreConfigFromBackup(zip, configDir, pumping, ConfirmSkippedEntries());
    }));
}

TEST_F(BackupEngineTest, TargetFolderProblemsAndEmptyChoice)
{
    // No folder part, an empty field: the folder message and nothing else.
    for (const QString& name : {QString("backup.zip"), QString()}) {
        dialogs.clear();
        EXPECT_EQ(RunBackup(request(name), host, progress).Outcome, TBackupOutcome::Failed);
        ASSERT_EQ(dialogs.messages().size(), 1);
        // The message ends after the blank line because there is no folder name to put there.
        EXPECT_EQ(dialogs.messages()[0].text, "Backup folder doesn't exist:\r\n\r\n");
    }
    // Neither part chosen: nothing written, the test reports it.
    dialogs.clear();
    // The extension is changed before anything else uses the name, so the result below names
    // none.zip.
    TBackupRequest none = request(backupDir + "/none.7z");
    none.Notes = false;
    none.Config = false;
    const TBackupResult result = RunBackup(none, host, progress);
    EXPECT_EQ(result.Outcome, TBackupOutcome::TestFailed);
    EXPECT_EQ(result.ZipFile, backupDir + "/none.zip");
    EXPECT_EQ(messageTexts(), QStringList{GetText(1154)});
    // The test step is the last thing reported: the run ends there and does not go on after the
    // error.
    EXPECT_TRUE(lines.join("").endsWith("Test zip file ... ERROR"));
}

TEST_F(BackupEngineTest, BackupInsideTheNotesFolderLeavesItselfOut)
{
    const QString zip = notesDir + "/backups/notes.zip";
    TBackupRequest inside = request(zip);
    inside.Config = false;
    ASSERT_EQ(RunBackup(inside, host, progress).Outcome, TBackupOutcome::Done);
    // The second run is the one that matters: now the finished file of the first lies in the
    // folder being packed and has to be recognised as the target.
    ASSERT_EQ(RunBackup(inside, host, progress).Outcome, TBackupOutcome::Done);
    const QStringList names = zipEntryNames(zip);
    // Only the file is left out. Its folder is still recorded and comes back with a restore.
    EXPECT_TRUE(names.contains("qvquorvane_notes/backups/"));
    EXPECT_FALSE(names.contains("qvquorvane_notes/backups/notes.zip"));
}

TEST_F(BackupEngineTest, RestoreFileInsideTheNotesFolderIsKept)
{
    const QString zip = notesDir + "/backups/full.zip";
    ASSERT_EQ(RunBackup(request(zip), host, progress).Outcome, TBackupOutcome::Done);
    const QByteArray bytes = readBytes(zip);
    writeBytes(notesDir + "/created later.rvf", "new");
    ASSERT_TRUE(
        RestoreNotesFromBackup(zip, notesDir, configDir, programDir, host, progress, ConfirmSkippedEntries()).Ok);
    // The notes folder is replaced as a whole, which removes this later note. The backup being
    // read is in the same folder and isn't part of its own content, so the restore has to carry it
    // over separately.
    EXPECT_FALSE(QFileInfo::exists(notesDir + "/created later.rvf"));
    EXPECT_EQ(readBytes(zip), bytes);
    // The configuration part can still be read from it afterwards.
    EXPECT_TRUE(RestoreConfigFromBackup(zip, configDir, progress, ConfirmSkippedEntries()).Ok);
}

TEST_F(BackupEngineTest, MarkersOfRestoreFiles)
{
    const QString zip = makeBackup();
    TBackupMarkers markers = ReadBackupMarkers(zip);
    EXPECT_TRUE(markers.HasConfig);
    EXPECT_TRUE(markers.HasNotes);
    EXPECT_FALSE(markers.Damaged);
    EXPECT_EQ(markers.NoteDir, notesDir);
    EXPECT_TRUE(IsSameNotesBackup(zip, notesDir + "/"));

    TBackupRequest configOnly = request(backupDir + "/config.zip");
    // Each part has its own marker, so a backup of one part says by itself which restore it can
    // serve.
    configOnly.Notes = false;
    ASSERT_EQ(RunBackup(configOnly, host, progress).Outcome, TBackupOutcome::Done);
    markers = ReadBackupMarkers(configOnly.ZipFile);
    EXPECT_TRUE(markers.HasConfig);
    EXPECT_FALSE(markers.HasNotes);

    const QString plain = backupDir + "/plain.zip";
    ASSERT_TRUE(makeZip(plain, {{"a.txt", "a"}}));
    const QString notZip = backupDir + "/text.zip";
    writeBytes(notZip, "text");
    // Markers far larger than any marker (a file made to look like a
    // backup) are not read.
    const QString oversized = backupDir + "/oversized.zip";
    // The markers below begin with valid text and are followed by 1 MiB of spaces. Their content
    // would be accepted, so only the limit on size turns them down.
    const QByteArray padding(1024 * 1024, ' ');
    ASSERT_TRUE(makeZip(oversized, {{"qvquorvane_notes.dat", NotesMarkerText(notesDir) + padding},
                                    {"qvquorvane_config.dat", ConfigMarkerText() + padding}}));
    EXPECT_FALSE(IsSameNotesBackup(oversized, notesDir));
    // None of these counts as damaged either. That state is kept for a file that has a backup
    // marker which cannot be read properly, as at the end of this test.
    for (const QString& file : {plain, notZip, oversized, backupDir + "/missing.zip"}) {
        markers = ReadBackupMarkers(file);
        EXPECT_FALSE(markers.HasConfig || markers.HasNotes || markers.Damaged) << file.toStdString();
    }

    // Hits the text of the marker itself. The ZIP stores a checksum for each entry, so the change
    // shows when the marker is read.
    ASSERT_TRUE(damageStoredEntry(zip, "NoteDir="));
    EXPECT_TRUE(ReadBackupMarkers(zip).Damaged);
}

TEST_F(BackupEngineTest, DamagedFileChangesNothing)
{
    const QString zip = makeBackup();
    writeBytes(notesDir + "/created later.rvf", "new");
    writeBytes(configDir + "/quorvane.ini", "changed");
    const Snapshot notesBefore = snapshot(notesDir);
    const Snapshot configBefore = snapshot(configDir);
    // One entry is damaged in each part, so that either restore meets an error in its own half of
    // the file.
    ASSERT_TRUE(damageStoredEntry(zip, "deep note"));
    ASSERT_TRUE(damageStoredEntry(zip, "Language=english"));

    const TRestoreResult notes =
        RestoreNotesFromBackup(zip, notesDir, configDir, programDir, host, progress, ConfirmSkippedEntries());
    const TRestoreResult config = RestoreConfigFromBackup(zip, configDir, progress, ConfirmSkippedEntries());
    EXPECT_FALSE(notes.Ok);
    EXPECT_TRUE(notes.Stopped);
    EXPECT_FALSE(config.Ok);
    EXPECT_TRUE(config.Stopped);
    EXPECT_EQ(snapshot(notesDir), notesBefore);
    EXPECT_EQ(snapshot(configDir), configBefore);
    EXPECT_FALSE(host.calls.contains("CloseAllNoteTabs")); // checked before the tabs are touched
    EXPECT_TRUE(messageTexts().first().startsWith("This file isn't a backup file or it is damaged!"));

    // A truncated file and no ZIP at all.
    const QByteArray whole = readBytes(zip);
    // A ZIP keeps its directory at the end, so the first half alone has entries but no list of
    // them.
    writeBytes(zip, whole.left(whole.size() / 2));
    EXPECT_FALSE(
        RestoreNotesFromBackup(zip, notesDir, configDir, programDir, host, progress, ConfirmSkippedEntries()).Ok);
    EXPECT_EQ(snapshot(notesDir), notesBefore);
}

TEST_F(BackupEngineTest, HostileEntryNamesAreNeverWritten)
{
    const QString zip = backupDir + "/hostile.zip";
    QDir().mkpath(backupDir);
    const QByteArray marker = NotesMarkerText(notesDir);
    // The third value makes an entry a link, the fourth marks it as written by Windows, where "\"
    // separates folders. Five notes entries must be skipped: the two that climb out with "..", the
    // absolute path, the drive path and the link. "sub\ok.rvf" and "./fine.rvf" stay inside the
    // folder and are only brought into normal form.
    ASSERT_TRUE(makeZip(zip, {
                                 {"qvquorvane_notes.dat", marker},
                                 {"qvquorvane_config.dat", ConfigMarkerText()},
                                 {"qvquorvane_notes/../escaped.txt", "x"},
                                 {"qvquorvane_notes\\..\\..\\escaped-windows.txt", "x", false, true},
                                 {"qvquorvane_notes//tmp/absolute.txt", "x"},
                                 {"qvquorvane_notes/C:/drive.txt", "x"},
                                 {"qvquorvane_notes/link", "/etc/passwd", true},
                                 {"qvquorvane_notes/sub\\ok.rvf", "windows name", false, true},
                                 {"qvquorvane_notes/./fine.rvf", "fine"},
                                 {"qvquorvane_config/../../escaped-config.txt", "x"},
                                 {"qvquorvane_config/linked/evil.ini", "x"},
                                 {"qvquorvane_config/good.ini", "good"},
                             }));
    // A link inside the configuration folder leading outside.
    const QString outside = root.path() + "/outside";
    QDir().mkpath(outside);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(configDir + "/linked").constData()),
              0);
    const Snapshot notesBefore = snapshot(notesDir);
    const Snapshot configBefore = snapshot(configDir);
    // Takes a snapshot of the whole test tree and drops what lies under the two data folders, as
    // those may change. rfind with position 0 tests for a prefix without searching further.
    const auto allOutside = [&] {
        Snapshot all = snapshot(root.path());
        for (auto it = all.begin(); it != all.end();)
            it = it->first.rfind("data/notes", 0) == 0 || it->first.rfind("data/config", 0) == 0 ? all.erase(it)
                                                                                                 : ++it;
        return all;
    };
    const Snapshot outsideBefore = allOutside();

    // Declined: nothing changes.
    QStringList asked;
    // Stands in for the question about skipped entries: it notes what the person would be shown
    // and answers no.
    const auto decline = [&](const QStringList& skipped) {
        asked = skipped;
        return false;
    };
    EXPECT_TRUE(RestoreNotesFromBackup(zip, notesDir, configDir, programDir, host, progress, decline).Stopped);
    EXPECT_EQ(asked.size(), 5);
    EXPECT_TRUE(asked.contains("qvquorvane_notes/link"));
    EXPECT_TRUE(RestoreConfigFromBackup(zip, configDir, progress, decline).Stopped);
    // The second name looks harmless. It is skipped because "linked" in the configuration folder
    // on the disk is a link, and writing through it would leave the folder.
    EXPECT_EQ(asked, (QStringList{"qvquorvane_config/../../escaped-config.txt", "qvquorvane_config/linked/evil.ini"}));
    EXPECT_EQ(snapshot(notesDir), notesBefore);
    EXPECT_EQ(snapshot(configDir), configBefore);

    // Accepted: only the safe entries are written, nothing lands outside.
    const auto accept = [](const QStringList&) { return true; };
    const TRestoreResult notes = RestoreNotesFromBackup(zip, notesDir, configDir, programDir, host, progress, accept);
    ASSERT_TRUE(notes.Ok);
    EXPECT_EQ(notes.Skipped.size(), 5);
    // Nothing of the old notes is left, and the two accepted names arrive as sub/ok.rvf and
    // fine.rvf.
    EXPECT_EQ(snapshot(notesDir),
              (Snapshot{{"sub/", ""}, {"sub/ok.rvf", "windows name"}, {"fine.rvf", "fine"}}));
    const TRestoreResult config = RestoreConfigFromBackup(zip, configDir, progress, accept);
    ASSERT_TRUE(config.Ok);
    EXPECT_EQ(readBytes(configDir + "/good.ini"), QByteArray("good"));
    EXPECT_EQ(allOutside(), outsideBefore);
    EXPECT_TRUE(QDir(outside).isEmpty());
}

TEST_F(BackupEngineTest, NamesOnlyLinuxTellApartAreBackedUpAndRestoredAsTheyAre)
{
    // Linux allows "\" in a file name: such a note beside a folder "a" that
    // holds "b.rvf" is a second, different note. Names are told apart by
    // their letter case too.
    writeBytes(notesDir + "/a\\b.rvf", "name with a backslash");
    writeBytes(notesDir + "/a/b.rvf", "note in folder a");
    ASSERT_TRUE(QDir().mkpath(notesDir + "/Empty"));
    ASSERT_TRUE(QDir().mkpath(notesDir + "/empty"));
    writeBytes(notesDir + "/Case.rvf", "upper");
    writeBytes(notesDir + "/case.rvf", "lower");
    writeBytes(configDir + "/x\\y.ini", "config name with a backslash");
    Snapshot notesBefore = snapshot(notesDir);
    notesBefore.erase(QString::fromUtf8("Einkäufe.rvf.tmp").toStdString());
    const Snapshot configBefore = snapshot(configDir);

    const QString zip = makeBackup();
    const QStringList names = zipEntryNames(zip);
    EXPECT_TRUE(names.contains("qvquorvane_notes/a\\b.rvf"));
    EXPECT_TRUE(names.contains("qvquorvane_notes/a/b.rvf"));
    // Such names are no reason to ask or warn during a backup.
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // One of each pair of similar names is removed. If the restore mixed them up, one would
    // overwrite the other and the snapshots would differ.
    ASSERT_TRUE(QFile::remove(notesDir + "/a\\b.rvf"));
    ASSERT_TRUE(QDir(notesDir + "/a").removeRecursively());
    ASSERT_TRUE(QDir(notesDir + "/empty").removeRecursively());
    ASSERT_TRUE(QFile::remove(notesDir + "/case.rvf"));
    ASSERT_TRUE(QFile::remove(configDir + "/x\\y.ini"));
    ASSERT_TRUE(
        RestoreNotesFromBackup(zip, notesDir, configDir, programDir, host, progress, ConfirmSkippedEntries())
            .Ok);
    EXPECT_EQ(snapshot(notesDir), notesBefore);
    ASSERT_TRUE(RestoreConfigFromBackup(zip, configDir, progress, ConfirmSkippedEntries()).Ok);
    EXPECT_EQ(snapshot(configDir), configBefore);
}

TEST_F(BackupEngineTest, NamesThatAreNotUtf8AreBackedUpUnderWhatTheirBytesMean)
{
    // Names in Latin-1 bytes, one of them beside the same name in UTF-8.
    const auto writeRaw = [](const QString& folder, const QByteArray& name, const QByteArray& data) {
        const int fd = ::open((QFile::encodeName(folder) + '/' + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
        ::close(fd);
    };
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "e" of the name would become part of "\xdf". In "caf\xe9.ini" a dot follows, so that one
    // needs no split.
    writeRaw(notesDir,
             "Gr\xfc\xdf"
             "e.rvf",
             "latin-1 name");
    writeBytes(notesDir + QString::fromUtf8("/Grüße.rvf"), "utf-8 name");
    writeRaw(configDir, "caf\xe9.ini", "latin-1 config");

    const QString zip = makeBackup();
    const QStringList names = zipEntryNames(zip);
    EXPECT_TRUE(names.contains(QString::fromUtf8("qvquorvane_notes/Grüße.rvf")));
    // Both names read the same once decoded. The one that is valid UTF-8 keeps it and the Latin-1
    // one gets "-1"; the contents checked after the restore show which is which.
    EXPECT_TRUE(names.contains(QString::fromUtf8("qvquorvane_notes/Grüße-1.rvf")));
    EXPECT_TRUE(names.contains(QString::fromUtf8("qvquorvane_config/café.ini")));

    ASSERT_TRUE(
        RestoreNotesFromBackup(zip, notesDir, configDir, programDir, host, progress, ConfirmSkippedEntries())
            .Ok);
    EXPECT_EQ(readBytes(notesDir + QString::fromUtf8("/Grüße.rvf")), QByteArray("utf-8 name"));
    EXPECT_EQ(readBytes(notesDir + QString::fromUtf8("/Grüße-1.rvf")), QByteArray("latin-1 name"));
    // No other file has this name in UTF-8, so it is restored without a number.
    ASSERT_TRUE(RestoreConfigFromBackup(zip, configDir, progress, ConfirmSkippedEntries()).Ok);
    EXPECT_EQ(readBytes(configDir + QString::fromUtf8("/café.ini")), QByteArray("latin-1 config"));
}

TEST_F(BackupEngineTest, ConfigurationRestoreThatRunsOutOfRoomChangesNoFile)
{
    // The largest file comes last, after the smaller ones are restored.
    writeBytes(configDir + "/zz-large.dic", QByteArray(256 * 1024, 'w'));
    const Snapshot backedUp = snapshot(configDir);
    const QString zip = makeBackup();
    writeBytes(configDir + "/quorvane.ini", "[Main]\r\nchanged=1\r\n");
    writeBytes(configDir + "/tabs.grp", "changed");
    writeBytes(configDir + "/zz-large.dic", "changed");
    const Snapshot changed = snapshot(configDir);

    {
        // The limit holds until the end of this block, so that the second restore can run without
        // it.
        testsupport::FileSizeLimit limit(64 * 1024);
        const TRestoreResult result =
            RestoreConfigFromBackup(zip, configDir, progress, ConfirmSkippedEntries());
        EXPECT_FALSE(result.Ok);
        // The count is 0 although the smaller files came first: a restore that fails part of the
        // way counts nothing as written.
        EXPECT_EQ(result.FilesWritten, 0);
    }
    EXPECT_EQ(snapshot(configDir), changed);
    ASSERT_FALSE(dialogs.messages().isEmpty());
    EXPECT_TRUE(lines.join("").contains(" ... ERROR"));

    // With room the backup comes back whole.
    ASSERT_TRUE(RestoreConfigFromBackup(zip, configDir, progress, ConfirmSkippedEntries()).Ok);
    EXPECT_EQ(snapshot(configDir), backedUp);
}

namespace {

// Sets or clears the immutable flag of a file (root on a file system that
// keeps it); false when that cannot be done.
bool setImmutable(const QString& path, bool on)
{
    // Opened for reading only, because an immutable file cannot be opened for writing and the flag
    // has to be cleared through this same function.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The present flags are read first and only one bit of them is changed, so the file's other
    // attributes survive. If reading fails, ok is false and the && below keeps the flags from
    // being written.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

} // namespace

TEST_F(BackupEngineTest, ConfigurationRestoreThatCannotReplaceAFilePutsBackThoseItReplaced)
{
    // The file that cannot be replaced comes last, after the others are in
    // their places.
    writeBytes(configDir + "/zz-last.ini", "backed up");
    const Snapshot backedUp = snapshot(configDir);
    const QString zip = makeBackup();
    writeBytes(configDir + "/quorvane.ini", "[Main]\r\nchanged=1\r\n");
    writeBytes(configDir + "/tabs.grp", "changed");
    ASSERT_TRUE(QFile::remove(configDir + "/sub/user.dic")); // comes back as a new file
    writeBytes(configDir + "/zz-last.ini", "changed");
    const Snapshot changed = snapshot(configDir);
    // Without the flag the replacement would succeed and there would be nothing to undo, so the
    // test is skipped where it cannot be set.
    if (!setImmutable(configDir + "/zz-last.ini", true))
        GTEST_SKIP() << "no immutable files here";
    // An immutable file cannot be deleted either, so the flag must go on every early return or the
    // temporary folder would stay behind.
    auto release = qScopeGuard([this] { setImmutable(configDir + "/zz-last.ini", false); });

    const TRestoreResult result = RestoreConfigFromBackup(zip, configDir, progress, ConfirmSkippedEntries());
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(result.FilesWritten, 0);
    // Undoing covers two cases: replaced files get their changed content back, and user.dic, which
    // the restore had to create, is removed again.
    EXPECT_EQ(snapshot(configDir), changed);
    ASSERT_EQ(messageTexts().size(), 1);
    // The message names the file that could not be replaced, not those that were put back.
    EXPECT_TRUE(messageTexts().first().endsWith(configDir + "/zz-last.ini"));

    // From here the flag is cleared by hand, because the test has to know that it worked before it
    // tries the restore again.
    release.dismiss();
    ASSERT_TRUE(setImmutable(configDir + "/zz-last.ini", false));
    ASSERT_TRUE(RestoreConfigFromBackup(zip, configDir, progress, ConfirmSkippedEntries()).Ok);
    EXPECT_EQ(snapshot(configDir), backedUp);
}

TEST_F(BackupEngineTest, NotesRestoreRefusesFoldersThatHoldMore)
{
    struct Case
    {
        QString folder;
        bool refused;
    };
    // A folder is refused when it is empty, the root, the home folder, or the same as or above the
    // configuration or program folder, since a restore replaces everything in it. Spelling must
    // not matter: a trailing "/" and "program/../program" lead to the same answer. A folder that
    // doesn't exist yet is allowed.
    const Case cases[] = {
        {QString(), true},
        {"/", true},
        {QDir::homePath(), true},
        {QDir::homePath() + "/", true},
        {root.path() + "/data", true},           // holds the configuration folder
        {configDir, true},
        {root.path(), true},                     // holds the program folder
        {programDir + "/../program", true},
        {notesDir, false},
        {notesDir + "/", false},
        {root.path() + "/data/not there yet", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!NotesRestoreRefusal(c.folder, configDir, programDir).isEmpty(), c.refused)
            << c.folder.toStdString();

    const QString zip = makeBackup();
    const Snapshot before = snapshot(root.path() + "/data");
    // The restore makes this check itself and doesn't rely on its caller, so a folder that also
    // holds the configuration is left as it was.
    const TRestoreResult result = RestoreNotesFromBackup(zip, root.path() + "/data", configDir, programDir, host,
                                                         progress, ConfirmSkippedEntries());
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(snapshot(root.path() + "/data"), before);
}

TEST_F(BackupEngineTest, TabsThatCannotBeClosedStopTheRestore)
{
    const QString zip = makeBackup();
    writeBytes(notesDir + "/open note.rvf", "unsaved?");
    const Snapshot before = snapshot(notesDir);
    // Drops the SaveSettings call of the backup, so that the list below holds the restore's calls
    // alone.
    host.calls.clear();
    host.closeSucceeds = false;
    const TRestoreResult result =
        RestoreNotesFromBackup(zip, notesDir, configDir, programDir, host, progress, ConfirmSkippedEntries());
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(snapshot(notesDir), before);
    // The tabs are reopened even though closing failed, as some may have been closed by then. The
    // list is not refreshed, because no note on the disk has changed.
    EXPECT_EQ(host.calls, (QStringList{"SaveAll", "CloseAllNoteTabs", "ReopenNoteTabs"}));
    // The person is told that the notes were not restored, not only that a
    // note could not be saved.
    EXPECT_EQ(messageTexts(), QStringList{GetText(2884)});
    EXPECT_TRUE(lines.join("").contains(GetText(2196) + " ... ERROR"));
}

TEST(BackupNames, ExtensionDateAndProposal)
{
    EXPECT_EQ(ForceZipExtension("/b/x.7z"), "/b/x.zip");
    EXPECT_EQ(ForceZipExtension("/b/x.ZIP"), "/b/x.ZIP");
    // The dot belongs to the folder "b.d" and not to the file, so the extension is added and
    // nothing is cut off.
    EXPECT_EQ(ForceZipExtension("/b.d/x"), "/b.d/x.zip");
    EXPECT_EQ(ForceZipExtension(""), "");

    EXPECT_EQ(ProposedBackupFileName("/b", ""), "/b/qvquorvane.zip");
    // The folder's own slash isn't doubled, and ":" and "/", which would not do in a file name,
    // each become "-" while the space stays.
    EXPECT_EQ(ProposedBackupFileName("/b/", "Work: A/B"), "/b/qvquorvane-Work- A-B.zip");
    // Without a folder there is nothing to propose, even if a name is given.
    EXPECT_EQ(ProposedBackupFileName("", "Work"), "");

    const TDateTime today = qvdt::Encode(2026, 12, 15, 10, 30);
    EXPECT_EQ(SetBackupFileDate("/b/qvquorvane.zip", true, today), "/b/qvquorvane_2026-12-15.zip");
    // Setting the date twice must not add it twice, as the same name may pass through here again.
    EXPECT_EQ(SetBackupFileDate("/b/qvquorvane_2026-12-15.zip", true, today), "/b/qvquorvane_2026-12-15.zip");
    EXPECT_EQ(SetBackupFileDate("/b/qvquorvane_2026-12-15.zip", false, today), "/b/qvquorvane.zip");
    // Only today's date is recognised as one that was added. Any other is taken as part of the
    // name: it is kept when a date is added and also when the date is switched off.
    EXPECT_EQ(SetBackupFileDate("/b/qvquorvane_2026-12-14.zip", true, today),
              "/b/qvquorvane_2026-12-14_2026-12-15.zip");
    EXPECT_EQ(SetBackupFileDate("/b/qvquorvane_2026-12-14.zip", false, today), "/b/qvquorvane_2026-12-14.zip");
    // A name without a folder is returned as it came.
    EXPECT_EQ(SetBackupFileDate("qvquorvane.zip", true, today), "qvquorvane.zip");

    // The value begins after the first "=", so a folder name that has one in it is read whole.
    EXPECT_EQ(MarkerNoteDir("version=1\r\nNoteDir=/n/a=b\r\n"), "/n/a=b");
    EXPECT_EQ(MarkerNoteDir("version=1\r\n"), "");
    EXPECT_TRUE(SameNotesFolder("/n/notes", "/n/notes/"));
    EXPECT_FALSE(SameNotesFolder("/n/notes", "/n/Notes"));
}

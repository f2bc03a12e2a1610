// Restoring the notes into a notes folder that cannot step aside: the root
// of a mounted file system (a tmpfs in the test's own mount namespace), or,
// without the right to mount, a folder whose parent takes no new entries.
// The restored folder holds exactly the backed-up notes and nothing of the
// swap is left in it or beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../mainwindow/test_backup_support.h"
#include "dlg_backup_engine.h"
#include "mytool.h"
#include "qvdialogs.h"
#include "reliability_support.h"
#include "testsupport.h"

namespace {

using namespace backuptest;
using testsupport::writeBytes;

// The folders a restore of that notes folder makes beside it (others may
// come and go there: the file system of our own lies in the temporary
// folder that every test uses).
QStringList swapFoldersBeside(const QString& notes)
{
    const QFileInfo info(notes);
    return QDir(info.absolutePath())
        .entryList({QLatin1Char('.') + info.fileName() + QStringLiteral("-*")},
                   QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class RestoreInPlace : public DataSetTest
{
protected:
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed{&dialogs};
    RecordingHost host;
    BackupProgress progress;
    reliability::SmallFileSystem disk{8 * 1024 * 1024};
    QString lockedParent;

    void SetUp() override
    {
        DataSetTest::SetUp();
        SetFileRetryWaitPercent(0);
    }
    void TearDown() override
    {
        if (!lockedParent.isEmpty())
            ::chmod(QFile::encodeName(lockedParent).constData(), 0755);
        SetFileRetryWaitPercent(100);
        DataSetTest::TearDown();
    }
};

TEST_F(RestoreInPlace, NotesFolderThatCannotBeReplacedIsFilledInPlace)
{
    const QString zip = backupDir + QStringLiteral("/notes.zip");
    ASSERT_EQ(RunBackup(request(zip), host, progress).Outcome, TBackupOutcome::Done);
    Snapshot backedUp = snapshot(notesDir);
    backedUp.erase(QString::fromUtf8("Einkäufe.rvf.tmp").toStdString()); // lock files are not backed up

    // The notes now live in a folder that cannot be renamed or replaced:
    // with the right to mount, the root of a file system of its own and a
    // folder bound onto itself (the same file system as its parent);
    // without it, a folder whose parent takes no new entries.
    QStringList folders;
    QString bound;
    if (disk.Mounted()) {
        folders << disk.Path();
        bound = root.path() + QStringLiteral("/bound/notes");
        ASSERT_TRUE(QDir().mkpath(bound));
        if (::mount(QFile::encodeName(bound).constData(), QFile::encodeName(bound).constData(), nullptr,
                    MS_BIND, nullptr) == 0)
            folders << bound;
        else
            bound.clear();
    } else {
        const QString notes = root.path() + QStringLiteral("/locked/notes");
        ASSERT_TRUE(QDir().mkpath(notes));
        lockedParent = root.path() + QStringLiteral("/locked");
        ASSERT_EQ(::chmod(QFile::encodeName(lockedParent).constData(), 0555), 0);
        if (::access(QFile::encodeName(lockedParent).constData(), W_OK) == 0)
            GTEST_SKIP() << "neither a file system of our own nor a folder that refuses new entries";
        folders << notes;
    }
    const auto unbind = qScopeGuard([&bound] {
        if (!bound.isEmpty())
            ::umount2(QFile::encodeName(bound).constData(), MNT_DETACH);
    });
    for (const QString& notes : folders) {
        SCOPED_TRACE(notes.toStdString());
        dialogs.clear();
        copyTree(notesDir, notes);
        QFile::remove(notes + QString::fromUtf8("/Einkäufe.rvf.tmp"));
        writeBytes(notes + QStringLiteral("/created later.rvf"), "new");
        writeBytes(notes + QStringLiteral("/.hidden later"), "new");
        writeBytes(notes + QString::fromUtf8("/Einkäufe.rvf"), "changed");
        QDir(notes + QStringLiteral("/sub")).removeRecursively();
        // A restore file kept in the notes folder stays there.
        ASSERT_TRUE(QFile::copy(zip, notes + QStringLiteral("/kept.zip")));

        const TRestoreResult result =
            RestoreNotesFromBackup(notes + QStringLiteral("/kept.zip"), notes, configDir, programDir, host,
                                   progress, ConfirmSkippedEntries());
        ASSERT_TRUE(result.Ok) << result.Error.toStdString();
        Snapshot expected = backedUp;
        expected["kept.zip"] = testsupport::readBytes(zip).toStdString();
        EXPECT_EQ(snapshot(notes), expected);
        EXPECT_TRUE(swapFoldersBeside(notes).isEmpty()) << swapFoldersBeside(notes).join(' ').toStdString();
        EXPECT_TRUE(dialogs.messages().isEmpty());
    }
}

// A backup whose entries unpack to more than the disk has free (a ZIP bomb
// of zeros packs 24 MB into a few KB) is refused before the tabs are closed
// or a byte is written; one that fits is restored as usual.
TEST_F(RestoreInPlace, ABackupLargerThanTheFreeSpaceIsRefusedBeforeAnythingIsWritten)
{
    if (!disk.Mounted())
        GTEST_SKIP() << "no file system of our own";
    const QString notes = disk.Path() + QStringLiteral("/notes");
    const QString config = disk.Path() + QStringLiteral("/config");
    ASSERT_TRUE(writeBytes(notes + QStringLiteral("/kept.rvf"), "kept"));
    ASSERT_TRUE(writeBytes(config + QStringLiteral("/quorvane.ini"), "kept"));

    struct Case
    {
        const char* name;
        qint64 size;
        bool fits;
    };
    for (const Case& c : {Case{"bomb", 24 * 1024 * 1024, false}, Case{"fits", 2 * 1024 * 1024, true}}) {
        SCOPED_TRACE(c.name);
        const QString zip = backupDir + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".zip");
        QDir().mkpath(backupDir);
        const QByteArray zeros(c.size, '\0');
        ASSERT_TRUE(makeZip(zip, {{"qvquorvane_notes.dat", NotesMarkerText(notes)},
                                  {"qvquorvane_config.dat", ConfigMarkerText()},
                                  {"qvquorvane_notes/zeros.rvf", zeros},
                                  {"qvquorvane_config/zeros.dic", zeros}}));
        ASSERT_LT(QFileInfo(zip).size(), c.size / 100);
        dialogs.clear();
        host.calls.clear();
        const Snapshot notesBefore = snapshot(notes);
        const Snapshot configBefore = snapshot(config);

        const TRestoreResult restoredNotes = RestoreNotesFromBackup(zip, notes, configDir, programDir, host,
                                                                    progress, ConfirmSkippedEntries());
        const TRestoreResult restoredConfig =
            RestoreConfigFromBackup(zip, config, progress, ConfirmSkippedEntries());
        EXPECT_EQ(restoredNotes.Ok, c.fits) << restoredNotes.Error.toStdString();
        EXPECT_EQ(restoredConfig.Ok, c.fits) << restoredConfig.Error.toStdString();
        if (c.fits) {
            EXPECT_EQ(snapshot(notes), (Snapshot{{"zeros.rvf", zeros.toStdString()}}));
            EXPECT_EQ(testsupport::readBytes(config + QStringLiteral("/zeros.dic")), zeros);
            EXPECT_TRUE(dialogs.messages().isEmpty());
            continue;
        }
        EXPECT_TRUE(restoredNotes.Stopped);
        EXPECT_TRUE(restoredConfig.Stopped);
        EXPECT_EQ(snapshot(notes), notesBefore);
        EXPECT_EQ(snapshot(config), configBefore);
        EXPECT_FALSE(host.calls.contains(QStringLiteral("CloseAllNoteTabs")));
        EXPECT_TRUE(swapFoldersBeside(notes).isEmpty());
        ASSERT_EQ(dialogs.messages().size(), 2);
        // The message names the folder that lacks the room, not a damaged file.
        EXPECT_TRUE(dialogs.messages().at(0).text.endsWith(notes))
            << dialogs.messages().at(0).text.toStdString();
        EXPECT_TRUE(dialogs.messages().at(1).text.endsWith(config))
            << dialogs.messages().at(1).text.toStdString();
        for (const MessageRequest& message : dialogs.messages())
            EXPECT_FALSE(message.text.contains(QStringLiteral("Error processing file")));
    }
}

} // namespace

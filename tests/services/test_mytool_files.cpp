// The file operations under the file lock: deletes with retries and the
// retry question, copies and moves that never lose a file, mask searches,
// tree deletes that stay inside their folder.
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "mytool.h"
#include "test_filesupport.h"
#include "test_printers.h"

using filetest::DeleteBlocker;
using filetest::exists;
using filetest::readText;
using testsupport::writeBytes;

namespace {

// Gives each test its own temporary folder and a scripted dialog provider in place of real message
// boxes. A retry question is answered from a queue and recorded, so a test can prove from
// dialogs.messages() that a question was asked or that none was.
class FileOps : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    ScriptedDialogProvider dialogs;
    // Takes the address of dialogs, so it must be declared after it: members are destroyed in
    // reverse order, and the provider then outlives its registration.
    ScopedDialogProvider installed{&dialogs};

    // A plain join that cleans nothing: "./a" and "home/../home/" reach the tested functions with
    // their dots, which the same-file and home folder tests depend on.
    QString path(const QString& relative) const { return temp.path() + QLatin1Char('/') + relative; }
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    void TearDown() override
    {
        // The wait percentage and the clock belong to the whole process. Resetting them here also
        // covers a test body that was left early by ASSERT or GTEST_SKIP.
        SetFileRetryWaitPercent(100);
        qvdt::ResetClock();
    }
};

// Answers the retry question by first letting the blocked file go.
class ReleasingDialogs : public ScriptedDialogProvider
{
public:
    // Not owned. While it is null the class behaves like its base.
    DeleteBlocker* blocker = nullptr;
    // The release comes before the queued answer is returned, so the retry that follows a Yes
    // already finds the file free.
    int messageBox(const MessageRequest& request) override
    {
        if (blocker)
            blocker->release();
        return ScriptedDialogProvider::messageBox(request);
    }
};

} // namespace

TEST_F(FileOps, DeleteOfAMissingFile)
{
    // The second argument decides whether a missing file counts as a failure: true reports false,
    // false reports success. An empty name fails even with false.
    EXPECT_FALSE(DeleteFileWithRetry(path("missing"), true));
    EXPECT_TRUE(DeleteFileWithRetry(path("missing"), false));
    EXPECT_FALSE(DeleteFileWithRetry(QString(), false));
    EXPECT_FALSE(DeleteFileLocked(path("missing")));
    // No answer was queued and none was needed: a missing file does not lead to the retry
    // question.
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(FileOps, CopyWaitsSilentlyForABriefBlock)
{
    ASSERT_TRUE(QDir().mkpath(path("t")));
    ASSERT_TRUE(writeBytes(path("src"), "new"));
    ASSERT_TRUE(writeBytes(path("t/target"), "old"));
    DeleteBlocker blocker(path("t/target"));
    // Without a working block the copy would succeed at once and prove nothing, so the test is
    // skipped instead of passed.
    if (!blocker.active())
        GTEST_SKIP() << "cannot block a delete here";
    // Plays another program that holds the target for one second while the copy runs on the main
    // thread. At the full wait of 20 retries of 250 ms, about five seconds, the block ends after
    // roughly four retries, well before a question is due.
    std::thread scanner([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        blocker.release();
    });
    const bool copied = CopyFileLocked(path("src"), path("t/target"));
    // Joined before the checks: the thread uses blocker by reference, and destroying a std::thread
    // that is still joinable ends the program.
    scanner.join();
    EXPECT_TRUE(copied);
    EXPECT_EQ(readText(path("t/target")), "new");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(FileOps, LastingBlockAsksOnTheMainThread)
{
    // 4 percent of 250 ms is 10 ms, so one round of retries takes about 200 ms and the two rounds
    // of this test under half a second.
    SetFileRetryWaitPercent(4); // 20 retries of 10 ms
    ASSERT_TRUE(QDir().mkpath(path("t")));
    ASSERT_TRUE(writeBytes(path("src"), "new"));
    ASSERT_TRUE(writeBytes(path("t/target"), "old"));
    DeleteBlocker blocker(path("t/target"));
    if (!blocker.active())
        GTEST_SKIP() << "cannot block a delete here";

    // Yes retries, No gives up: two questions, the target untouched.
    dialogs.queueAnswer(IDYES);
    dialogs.queueAnswer(IDNO);
    EXPECT_FALSE(CopyFileLocked(path("src"), path("t/target")));
    ASSERT_EQ(dialogs.messages().size(), 2);
    const MessageRequest& question = dialogs.messages()[0];
    EXPECT_TRUE(question.systemModal);
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    // Only the two ends of the text are compared, so the part between them may vary without
    // breaking the test.
    EXPECT_TRUE(question.text.startsWith("Error: Cannot delete file " + path("t/target") + "\r\n\r\n"));
    EXPECT_TRUE(question.text.endsWith("\r\n\r\nTry again? (recommended)"));
    EXPECT_EQ(readText(path("t/target")), "old");

    // The same copy on another thread: no question, no wait.
    dialogs.clear();
    // Back to the full wait on purpose. At 4 percent a whole round takes about 200 ms and would
    // slip under the time limit below; at 100 percent it takes 5000 ms and cannot.
    SetFileRetryWaitPercent(100);
    // Starts as true so that the later check proves the worker stored a failure.
    bool copied = true;
    qint64 elapsed = 0;
    std::thread worker([&] {
        QElapsedTimer timer;
        timer.start();
        copied = CopyFileLocked(path("src"), path("t/target"));
        elapsed = timer.elapsed();
    });
    // The join also makes it valid to read copied and elapsed here without a lock.
    worker.join();
    EXPECT_FALSE(copied);
    // The retries would wait 20 times 250 ms: half of that is far from them,
    // yet leaves room for a busy machine.
    EXPECT_LT(elapsed, 2500);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(readText(path("t/target")), "old");
}

TEST_F(FileOps, YesAfterTheBlockEndsSucceeds)
{
    SetFileRetryWaitPercent(4);
    ReleasingDialogs releasing;
    // Puts this provider in place of the fixture's, so the question reaches releasing. It is
    // declared after releasing and therefore destroyed before it.
    ScopedDialogProvider installedReleasing(&releasing);
    ASSERT_TRUE(QDir().mkpath(path("t")));
    ASSERT_TRUE(writeBytes(path("t/f"), "x"));
    DeleteBlocker blocker(path("t/f"));
    if (!blocker.active())
        GTEST_SKIP() << "cannot block a delete here";
    // From here on the first question lifts the block. The first round of retries fails, the
    // question releases the file, Yes starts another round, and that one deletes it: one message
    // in all.
    releasing.blocker = &blocker;
    releasing.queueAnswer(IDYES);
    EXPECT_TRUE(DeleteFileWithRetry(path("t/f"), true));
    EXPECT_EQ(releasing.messages().size(), 1);
    EXPECT_FALSE(exists(path("t/f")));
}

TEST_F(FileOps, CopyThatDoesNotFitLeavesTheTargetAsItWas)
{
    // The target is a version worth keeping (a note's backup copy); the
    // copy onto it runs out of room.
    ASSERT_TRUE(QDir().mkpath(path("t")));
    // 256 KiB against a limit of 4096 bytes makes the copy fail while it is writing. A copy that
    // wrote straight into the target would have destroyed the old version by then.
    ASSERT_TRUE(writeBytes(path("big"), QByteArray(256 * 1024, 'n')));
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only target" : "target");
        ASSERT_TRUE(writeBytes(path("t/target"), "old version"));
        ASSERT_TRUE(SetFileReadOnly(path("t/target"), readOnly));
        {
            // The inner scope ends the limit before the checks, so that the second copy below has
            // room again.
            testsupport::FileSizeLimit limit(4096);
            EXPECT_FALSE(CopyFileLocked(path("big"), path("t/target")));
        }
        EXPECT_EQ(readText(path("t/target")), "old version");
        // Root may write whatever the permission bits say, so a read-only file still counts as
        // writable when the tests run as root.
        EXPECT_EQ(QFileInfo(path("t/target")).isWritable(), !readOnly || ::geteuid() == 0);
        // Hidden files are listed too, so a partial copy left under a dot name would be noticed.
        EXPECT_EQ(QDir(path("t")).entryList(QDir::Files | QDir::Hidden), QStringList{"target"});
        EXPECT_TRUE(dialogs.messages().isEmpty());

        // With room again the copy replaces it.
        EXPECT_TRUE(CopyFileLocked(path("big"), path("t/target")));
        // In the second round this also shows that a read-only target does not stop the
        // replacement.
        EXPECT_EQ(QFileInfo(path("t/target")).size(), 256 * 1024);
        // Clears the name, so that the next round creates a new target and sets its own read-only
        // state.
        ASSERT_TRUE(QFile::remove(path("t/target")));
    }
}

TEST_F(FileOps, CopyKeepsTheModificationTimeAndNeverCopiesOntoItself)
{
    ASSERT_TRUE(writeBytes(path("a"), "content"));
    // A time long past: a copy stamped with the current time would fail the comparison below.
    filetest::setMtimeSeconds(path("a"), 1000000000);
    ASSERT_TRUE(writeBytes(path("b"), "older"));
    EXPECT_TRUE(CopyFileLocked(path("a"), path("b")));
    EXPECT_EQ(readText(path("b")), "content");
    EXPECT_EQ(filetest::mtimeSeconds(path("b")), 1000000000);

    // "./a" differs from "a" as text but names the same file, so comparing the strings is not
    // enough. A copy that opened its target for writing first would empty its own source.
    EXPECT_FALSE(CopyFileLocked(path("a"), path("./a")));
    EXPECT_EQ(readText(path("a")), "content");
    // A missing source fails without leaving an empty target behind.
    EXPECT_FALSE(CopyFileLocked(path("missing"), path("c")));
    EXPECT_FALSE(exists(path("c")));
}

TEST_F(FileOps, MoveRenamesAndReplacesOnlyADifferentTarget)
{
    ASSERT_TRUE(writeBytes(path("Note.rvf"), "note"));
    // Only the letter case changes: nothing is deleted.
    EXPECT_TRUE(MoveFileLocked(path("Note.rvf"), path("note.rvf")));
    EXPECT_EQ(readText(path("note.rvf")), "note");
    // Needs a file system that tells upper from lower case, as does the later step where other.rvf
    // and Other.rvf are two files.
    EXPECT_FALSE(exists(path("Note.rvf")));

    // A different target is removed first, as the caller asked.
    ASSERT_TRUE(writeBytes(path("other.rvf"), "other"));
    EXPECT_TRUE(MoveFileLocked(path("note.rvf"), path("other.rvf")));
    EXPECT_EQ(readText(path("other.rvf")), "note");

    // The same file under another spelling is never deleted.
    EXPECT_FALSE(MoveFileLocked(path("other.rvf"), path("./other.rvf")));
    // A move that cleared its target first would have deleted its own source here, so the content
    // is checked as well as the result.
    EXPECT_EQ(readText(path("other.rvf")), "note");
    // Two names that differ only in case but are two files: no delete, no
    // replace.
    ASSERT_TRUE(writeBytes(path("Other.rvf"), "second"));
    EXPECT_FALSE(MoveFileLocked(path("other.rvf"), path("Other.rvf")));
    // A case-only change skips the delete, but on a case-sensitive file system the other spelling
    // can be a file of its own. A POSIX rename would replace it silently, so the move has to
    // refuse.
    EXPECT_EQ(readText(path("Other.rvf")), "second");
    EXPECT_EQ(readText(path("other.rvf")), "note");

    // Folders move too.
    ASSERT_TRUE(QDir().mkpath(path("dir/sub")));
    EXPECT_TRUE(MoveFileLocked(path("dir"), path("moved")));
    EXPECT_TRUE(QFileInfo(path("moved/sub")).isDir());
    EXPECT_FALSE(MoveFileLocked(path("missing"), path("x")));
}

TEST_F(FileOps, DeleteFileOlderThanCountsWholeDays)
{
    ASSERT_TRUE(writeBytes(path("f"), "x"));
    // The test clock is built from the file's own time, so the outcome does not depend on when the
    // test runs.
    const QDateTime written = QFileInfo(path("f")).lastModified();
    // 7 days and 23 hours count as 7 whole days, which is not more than 7, so the file stays. The
    // time is captured by value because the clock remains installed after this body, until
    // TearDown.
    qvdt::SetClock([written] { return written.addSecs(7 * 86400 + 23 * 3600); });
    EXPECT_FALSE(DeleteFileOlderThan(path("f"), 7));
    EXPECT_TRUE(exists(path("f")));
    // 8 days and one minute count as 8 whole days, more than 7, so the file goes.
    qvdt::SetClock([written] { return written.addSecs(8 * 86400 + 60); });
    EXPECT_TRUE(DeleteFileOlderThan(path("f"), 7));
    EXPECT_FALSE(exists(path("f")));
    // The file is gone by now: nothing deleted is reported as false.
    EXPECT_FALSE(DeleteFileOlderThan(path("f"), 7));
}

TEST_F(FileOps, DeleteFilesByMaskKeepsListedExtensions)
{
    for (const char* name : {"keep.INI", "drop.txt", "noext", ".hidden.txt"})
        ASSERT_TRUE(writeBytes(path(QString::fromLatin1(name)), "x"));
    ASSERT_TRUE(QDir().mkpath(path("folder.txt")));
    // Here "*.*" takes in noext as well, unlike MatchesWildcard, where the same mask demands a
    // dot. keep.INI survives because the extension list ignores case.
    EXPECT_TRUE(DeleteFilesByMaskExcept(temp.path(), QStringLiteral("*.*"), QStringLiteral(".ini")));
    EXPECT_TRUE(exists(path("keep.INI")));
    EXPECT_FALSE(exists(path("drop.txt")));
    EXPECT_FALSE(exists(path("noext")));
    EXPECT_FALSE(exists(path(".hidden.txt")));
    EXPECT_TRUE(QFileInfo(path("folder.txt")).isDir()); // attempted, not removed

    ASSERT_TRUE(writeBytes(path("a.lng"), "x"));
    ASSERT_TRUE(writeBytes(path("b"), "x"));
    // The list holds ".ini" and "..", run together without a separator. b has no extension and
    // stays, a.lng is not listed and goes, and keep.INI stays for the last step.
    EXPECT_TRUE(DeleteFilesByMaskExcept(temp.path(), QStringLiteral("*"), QStringLiteral(".ini..")));
    EXPECT_TRUE(exists(path("b"))); // ".." keeps names without extension
    EXPECT_FALSE(exists(path("a.lng")));
    // No file fits the mask, and that is reported as false.
    EXPECT_FALSE(DeleteFilesByMask(temp.path(), QStringLiteral("*.zip")));
    EXPECT_TRUE(DeleteFilesByMask(temp.path(), QStringLiteral("KEEP.*")));
    EXPECT_FALSE(exists(path("keep.INI")));
}

TEST(FileMasks, MatchesWildcardKeepsItsOwnRule)
{
    struct Case {
        const char* text;
        const char* mask;
        bool ignoreCase;
        bool expected;
    };
    const Case cases[] = {
        {"report.txt", "*.TXT", true, true}, {"report.txt", "*.TXT", false, false}, {"abcb", "a*b", true, false},
        {"ab", "a?", true, true},            {"ab", "a??", true, false},            {"noext", "*.*", true, false},
        {"a.b", "*.*", true, true},          {"anything", "*", true, true},         {"same", "same", true, true},
        {"abxc", "a*?c", true, true},        {"picture12.png", "picture*.*", true, true},
        {"xyz", "x*", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(QString::fromLatin1(c.text), QString::fromLatin1(c.mask), c.ignoreCase), c.expected)
            << c.text << " / " << c.mask;
}

TEST_F(FileOps, FileExistsExSearchesMasksForFilesOnly)
{
    // A folder with a fitting name, made before any file, shows that neither the mask search nor
    // the exact name accepts a folder as a file.
    ASSERT_TRUE(QDir().mkpath(path("only.zip")));
    EXPECT_FALSE(FileExistsEx(path("*.zip")));
    EXPECT_FALSE(FileExistsEx(path("only.zip")));
    EXPECT_TRUE(DirectoryExistsEx(path("only.zip")));
    ASSERT_TRUE(writeBytes(path("Backup.ZIP"), "x"));
    EXPECT_TRUE(FileExistsEx(path("*.zip")));
    ASSERT_TRUE(writeBytes(path("picture1"), "x"));
    // In this search "picture*.*" finds picture1, which has no dot.
    EXPECT_TRUE(WildcardFileExists(path("picture*.*")));
    EXPECT_FALSE(FileExistsEx(path("pictur?1"))); // "?" alone is literal
    EXPECT_FALSE(FileExistsEx(QString()));
    EXPECT_FALSE(DirectoryExistsEx(QString()));
}

TEST_F(FileOps, DeleteDirectoryTreeNeverLeavesItsFolder)
{
    // Lies outside the tree and is reached through a link inside it. A delete that followed the
    // link would remove precious.
    QTemporaryDir outside;
    ASSERT_TRUE(writeBytes(outside.path() + "/precious", "keep me"));
    ASSERT_TRUE(QDir().mkpath(path("tree/sub/deeper")));
    ASSERT_TRUE(writeBytes(path("tree/a"), "x"));
    ASSERT_TRUE(writeBytes(path("tree/sub/deeper/b"), "x"));
    ASSERT_TRUE(writeBytes(path("tree/ro"), "x"));
    // A read-only file must not stop the delete.
    ASSERT_TRUE(SetFileReadOnly(path("tree/ro"), true));
    ASSERT_TRUE(QFile::link(outside.path(), path("tree/sub/link")));
    // Names that are not UTF-8 (Latin-1 bytes), a file and a folder with a
    // file inside.
    const QByteArray tree = QFile::encodeName(path("tree"));
    // Made with POSIX calls on raw bytes: these bytes are not valid UTF-8, so a QString could not
    // carry the name there and back unchanged. A delete that passed names through QString would
    // miss these entries.
    ASSERT_EQ(::mkdir((tree + "/caf\xe9").constData(), 0755), 0);
    // The first literal is split after \xdf because a hex escape takes in every hex digit that
    // follows, and the "e" would become part of it.
    for (const QByteArray& name : {QByteArray("/Gr\xfc\xdf"
                                              "e.rvf"),
                                   QByteArray("/caf\xe9/\xe9t\xe9.txt")}) {
        const int fd = ::open((tree + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }

    // With false the tree is emptied but its top folder stays; with true, further down, the folder
    // goes as well.
    EXPECT_TRUE(DeleteDirectoryTree(path("tree"), false));
    EXPECT_TRUE(QFileInfo(path("tree")).isDir());
    // The filter includes hidden and system entries, so that a leftover dot file or broken link
    // would count as not empty.
    EXPECT_TRUE(QDir(path("tree")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_EQ(readText(outside.path() + "/precious"), "keep me");

    EXPECT_TRUE(DeleteDirectoryTree(path("tree"), true));
    EXPECT_FALSE(exists(path("tree")));
    EXPECT_TRUE(DeleteDirectoryTree(path("tree"), true)); // missing: nothing to do
}

TEST_F(FileOps, DeleteDirectoryTreeRefusesRootAndHome)
{
    // HOME belongs to the whole process. It points at a folder inside temp during the checks and
    // is put back afterwards; the EXPECT checks in between do not leave the body, so that line is
    // reached.
    const QByteArray savedHome = qgetenv("HOME");
    ASSERT_TRUE(QDir().mkpath(path("home")));
    ASSERT_TRUE(writeBytes(path("home/file"), "x"));
    qputenv("HOME", QFile::encodeName(path("home")));
    EXPECT_FALSE(DeleteDirectoryTree(path("home"), true));
    // The dots and the trailing slash defeat a plain text comparison with the home path. Passing
    // false shows that emptying the folder is refused too, as that would lose the same files.
    EXPECT_FALSE(DeleteDirectoryTree(path("home/../home/"), false));
    EXPECT_FALSE(DeleteDirectoryTree(QStringLiteral("/"), false));
    EXPECT_FALSE(DeleteDirectoryTree(QString(), false));
    qputenv("HOME", savedHome);
    EXPECT_TRUE(exists(path("home/file")));
}

TEST_F(FileOps, CopyFolderFilesByMaskRecursively)
{
    QTemporaryDir outside;
    // The name fits the mask, so following the link in src would produce dst/linked/x.rvf.
    ASSERT_TRUE(writeBytes(outside.path() + "/x.rvf", "outside"));
    ASSERT_TRUE(QDir().mkpath(path("src/sub")));
    ASSERT_TRUE(writeBytes(path("src/a.rvf"), "a"));
    ASSERT_TRUE(writeBytes(path("src/b.txt"), "b"));
    ASSERT_TRUE(writeBytes(path("src/sub/c.RVF"), "c"));
    filetest::setMtimeSeconds(path("src/a.rvf"), 1200000000);
    ASSERT_TRUE(QFile::link(outside.path(), path("src/linked")));

    // The last two arguments choose subfolders and moving. dst does not exist yet, so the call has
    // to create it along with its sub folder.
    EXPECT_TRUE(CopyFolderFiles(path("src"), QStringLiteral("*.rvf"), path("dst"), true, false));
    EXPECT_EQ(readText(path("dst/a.rvf")), "a");
    EXPECT_EQ(readText(path("dst/sub/c.RVF")), "c");
    EXPECT_FALSE(exists(path("dst/b.txt")));
    EXPECT_FALSE(exists(path("dst/linked/x.rvf"))); // the link was not followed
    EXPECT_EQ(filetest::mtimeSeconds(path("dst/a.rvf")), 1200000000);
    EXPECT_TRUE(exists(path("src/a.rvf")));

    // A move never replaces an existing file.
    ASSERT_TRUE(writeBytes(path("dst2/a.rvf"), "kept"));
    EXPECT_FALSE(CopyFolderFiles(path("src"), QStringLiteral("a.rvf"), path("dst2"), false, true));
    EXPECT_EQ(readText(path("dst2/a.rvf")), "kept");
    // dst2 holds no b.txt, so the same move succeeds here, and the source file is gone afterwards.
    EXPECT_TRUE(CopyFolderFiles(path("src"), QStringLiteral("b.*"), path("dst2"), false, true));
    EXPECT_FALSE(exists(path("src/b.txt")));
    EXPECT_EQ(readText(path("dst2/b.txt")), "b");
}

TEST_F(FileOps, FileTimesAndAttributes)
{
    ASSERT_TRUE(writeBytes(path("f"), "x"));
    const TDateTime when = qvdt::Encode(2021, 6, 15, 10, 30, 45);
    EXPECT_TRUE(SetFileDateTime(path("f"), when));
    TDateTime read = 0;
    EXPECT_TRUE(GetFileDateTime(path("f"), read));
    // The odd second is stored rounded down, 45 as 44. The values are fractions of a day: one
    // second is about 1.2e-5, so 1e-8 allows less than a millisecond.
    EXPECT_NEAR(read, qvdt::Encode(2021, 6, 15, 10, 30, 44), 1e-8); // even seconds
    EXPECT_FALSE(GetFileDateTime(path("missing"), read));
    // read still held the earlier time, so this proves that a failure sets it to 0.
    EXPECT_EQ(read, 0);
    EXPECT_FALSE(SetFileDateTime(path("missing"), when));

    EXPECT_TRUE(SetFileReadOnly(path("f"), true));
    // Looks at the stored permission bit instead of isWritable(), so the result is the same for
    // root.
    EXPECT_FALSE(QFileInfo(path("f")).permissions() & QFile::WriteOwner);
    EXPECT_TRUE(SetFileReadOnly(path("f"), false));
    EXPECT_TRUE(QFileInfo(path("f")).permissions() & QFile::WriteOwner);
    EXPECT_FALSE(SetFileReadOnly(path("missing"), true));

    EXPECT_TRUE(ForceDirectoriesLocked(path("x/y/z")));
    EXPECT_TRUE(QFileInfo(path("x/y/z")).isDir());
    EXPECT_FALSE(ForceDirectoriesLocked(QString()));
    EXPECT_FALSE(ForceDirectoriesLocked(path("f/sub"))); // a file is in the way
}

TEST(FileLock, IsReentrantAndMainThreadIsKnown)
{
    EXPECT_TRUE(IsMainThread());
    bool other = true;
    // The tests run on the main thread, so the opposite answer needs a thread of its own.
    std::thread([&] { other = IsMainThread(); }).join();
    EXPECT_FALSE(other);

    QMutexLocker outer(&GlobalFileLock);
    QMutexLocker inner(&GlobalFileLock); // a nested take does not dead-lock
    bool taken = true;
    std::thread([&] {
        // Asked from another thread, because the owner could take the lock again. tryLock does not
        // wait, so the join cannot hang while this thread holds the lock.
        taken = GlobalFileLock.tryLock();
        if (taken)
            GlobalFileLock.unlock();
    }).join();
    EXPECT_FALSE(taken);
}

TEST_F(FileOps, NonAsciiNamesThroughEveryOperation)
{
    const QString folder = path(QString::fromUtf8("Заметки ü"));
    const QString note = folder + QString::fromUtf8("/Grüße №1.rvf");
    ASSERT_TRUE(ForceDirectoriesLocked(folder));
    ASSERT_TRUE(SaveFileBytes(note, "text", true));
    EXPECT_TRUE(FileExistsEx(note));
    EXPECT_TRUE(FileExistsEx(folder + QString::fromUtf8("/GRÜ*.RVF"))); // case ignored beyond ASCII
    EXPECT_TRUE(CopyFileLocked(note, note + ".copy"));
    EXPECT_TRUE(MoveFileLocked(note + ".copy", folder + QString::fromUtf8("/Ärger.rvf")));
    QByteArray data;
    // Reading the moved copy back shows that save, copy and move all reached the same file under
    // these names.
    EXPECT_TRUE(LoadFileBytes(folder + QString::fromUtf8("/Ärger.rvf"), data));
    EXPECT_EQ(data, "text");
    TMyLockFile lock;
    EXPECT_TRUE(lock.Lock(note + ".tmp"));
    // Gives up the lock and removes its file before the folder is deleted.
    lock.Unlock(true);
    EXPECT_TRUE(DeleteDirectoryTree(folder, true));
    EXPECT_FALSE(exists(folder));
}

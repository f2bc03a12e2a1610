// The atomic whole-file write, whole files with retries, text files and the
// rolling backups.
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "mytool.h"
#include "testsupport.h"
#include "qvxml.h"
#include "test_filesupport.h"
#include "test_printers.h"

using filetest::exists;
using filetest::readText;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

using testsupport::FileSizeLimit;

// Gives each test an empty folder of its own, removed with the fixture. The retry wait and the
// clock are settings outside the fixture, so TearDown puts them back.
class WholeFiles : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    QString path(const QString& relative) const { return temp.path() + QLatin1Char('/') + relative; }
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    // Runs after a failed ASSERT in the test body too, so shortened waits or a shifted clock do
    // not reach the next test.
    void TearDown() override
    {
        SetFileRetryWaitPercent(100);
        qvdt::ResetClock();
    }
    // Hidden is needed to see leftover temporary files, whose names begin with a dot; System adds
    // named pipes and links without a target. Sorting by name lets tests compare the whole list.
    QStringList entries() const
    {
        return QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Name);
    }
};


} // namespace

TEST_F(WholeFiles, SafeWriteReplacesWholeOrNotAtAll)
{
    const QString file = path("note.rvf");
    ASSERT_TRUE(SafeWriteFile(file, "first version"));
    EXPECT_EQ(readText(file), "first version");
    // 0640 is set on purpose before the second save: a new file put in place of the old one would
    // come with a mode of its own unless the old mode is carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_TRUE(SafeWriteFile(file, "second"));
    EXPECT_EQ(readText(file), "second");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the permissions stay
    // Empty content is a valid save and leaves a file of 0 bytes; it is not taken for a failure.
    EXPECT_TRUE(SafeWriteFile(file, QByteArray()));
    EXPECT_EQ(QFileInfo(file).size(), 0);
    EXPECT_EQ(entries(), QStringList{"note.rvf"}); // no temporary file left
}

// A temporary file is known by its full name: ".qvsave-" and then exactly six letters or digits.
// The kept names each break one part of this: five characters after the dash, eight characters, no
// leading dot, a dot among the six, and an extension behind them.
TEST_F(WholeFiles, InterruptedSavesAreRemovedThroughTheWholeTreeAndNothingElse)
{
    // What an interrupted save leaves: its temporary file beside the saved
    // file, in the folder and in sub-folders (also hidden ones).
    const QStringList leftOver = {".qvsave-a1B2c3", "sub/.qvsave-ZZZZZZ", "sub/deeper/.qvsave-000000",
                                  ".hidden/.qvsave-xYz789"};
    // Files that only look alike, and the saved files themselves.
    const QStringList kept = {"note.rvf", "sub/deeper/list.xml", ".qvsave-short", ".qvsave-toolong1",
                              "qvsave-abcdef", ".qvsave-abc.ef", "sub/.qvsave-abcdef.rvf"};
    for (const QString& name : leftOver + kept)
        ASSERT_TRUE(writeBytes(path(name), "data")) << name.toStdString();
    // A linked folder outside the tree is not entered, a link with the
    // temporary name is not removed.
    QTemporaryDir outside;
    // The name fits the pattern exactly, so this file survives only if the search does not follow
    // the linked folder.
    ASSERT_TRUE(writeBytes(outside.path() + "/.qvsave-OUT123", "elsewhere"));
    ASSERT_TRUE(QFile::link(outside.path(), path("linked")));
    // "LINK12" has six characters as well; what keeps this entry is that it is a link.
    ASSERT_TRUE(QFile::link(path("note.rvf"), path("sub/.qvsave-LINK12")));

    // The result is the number of files removed, here 4.
    EXPECT_EQ(RemoveInterruptedSaves(temp.path()), leftOver.size());
    for (const QString& name : leftOver)
        EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_EQ(readText(path(name)), "data") << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/.qvsave-OUT123"));
    EXPECT_TRUE(QFileInfo(path("sub/.qvsave-LINK12")).isSymLink());

    EXPECT_EQ(RemoveInterruptedSaves(temp.path()), 0);
    EXPECT_EQ(RemoveInterruptedSaves(path("no such folder")), 0);
    // QDir takes an empty path for the current folder, so an empty argument must end the call
    // before any search starts.
    EXPECT_EQ(RemoveInterruptedSaves(QString()), 0);
}

TEST_F(WholeFiles, SafeWriteDetectsAFullDisk)
{
    const QString file = path("list.xml");
    ASSERT_TRUE(SafeWriteFile(file, "old content"));
    QString error;
    {
        // The limit stands in for a full disk: a write of 256 KB breaks off beyond 64 KB. The
        // block ends it before the checks that follow.
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(SafeWriteFile(file, QByteArray(256 * 1024, 'x'), &error));
    }
    EXPECT_FALSE(error.isEmpty());
    // The failed write went to the temporary file, so the old content is still whole, and that
    // temporary file has been removed again.
    EXPECT_EQ(readText(file), "old content");
    EXPECT_EQ(entries(), QStringList{"list.xml"});
}

TEST_F(WholeFiles, SafeWriteKeepsLinksAndRefusesWhatItCannotReplace)
{
    ASSERT_TRUE(writeBytes(path("real"), "old"));
    ASSERT_TRUE(QFile::link(path("real"), path("link")));
    // The link is followed first and its target replaced. Renaming over the link itself would turn
    // it into a regular file and leave "real" with the old text.
    EXPECT_TRUE(SafeWriteFile(path("link"), "through"));
    EXPECT_TRUE(QFileInfo(path("link")).isSymLink());
    EXPECT_EQ(readText(path("real")), "through");

    QString error;
    // A missing folder is not created; the save fails and fills in the error text.
    EXPECT_FALSE(SafeWriteFile(path("missing/folder/f"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(QDir().mkpath(path("dir")));
    // The error argument may be left out, as here and in the next call.
    EXPECT_FALSE(SafeWriteFile(path("dir"), "x"));
    EXPECT_FALSE(SafeWriteFile(QString(), "x"));
    ASSERT_TRUE(SetFileReadOnly(path("real"), true));
    // Renaming over a file asks for rights on the folder, not on the file, so write protection has
    // to be checked separately. SaveFileBytes, tested below, clears it instead.
    EXPECT_FALSE(SafeWriteFile(path("real"), "x"));
    EXPECT_EQ(readText(path("real")), "through");
}

TEST_F(WholeFiles, SaveFileBytesClearsReadOnlyAndKeepsLongNames)
{
    // Shortens the pauses between attempts. At 4 percent they add up to the 40 ms named below; at
    // 100 percent that would be 1000 ms, past the limit of 500.
    SetFileRetryWaitPercent(4);
    ASSERT_TRUE(writeBytes(path("ro"), "old"));
    ASSERT_TRUE(SetFileReadOnly(path("ro"), true));
    EXPECT_TRUE(SaveFileBytes(path("ro"), "new", true));
    EXPECT_EQ(readText(path("ro")), "new");
    // The file stays writable after the save; the write protection is not put back.
    EXPECT_TRUE(QFileInfo(path("ro")).permissions() & QFile::WriteOwner);

    // A name far beyond 230 characters is written under that very name.
    const QString longName = QString(250, QLatin1Char('n')) + QStringLiteral(".rvf");
    // The name has 254 characters, one below the limit of 255 bytes common to Linux file systems.
    // A temporary name made by adding to it would be too long.
    EXPECT_TRUE(SaveFileBytes(path(longName), "long", true));
    EXPECT_EQ(readText(path(longName)), "long");
    // No file under a shortened name may turn up either.
    EXPECT_FALSE(exists(path(longName.left(230))));

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(SaveFileBytes(path("missing/f"), "x", true));
    EXPECT_LT(timer.elapsed(), 500); // four attempts, 40 ms of waiting
    EXPECT_FALSE(SaveFileBytes(QString(), "x", true));
}

TEST_F(WholeFiles, LoadFileBytes)
{
    // Starts with content so that the check below proves the buffer is emptied on failure.
    QByteArray data = "stale";
    EXPECT_FALSE(LoadFileBytes(path("missing"), data));
    EXPECT_TRUE(data.isEmpty());
    ASSERT_TRUE(writeBytes(path("empty"), QByteArray()));
    // An empty file is a success with no bytes, so the return value and not the data tells it from
    // a missing one.
    EXPECT_TRUE(LoadFileBytes(path("empty"), data));
    EXPECT_TRUE(data.isEmpty());
    // The length is given because the first byte is zero. The line break and 0xFF must come back
    // unchanged, which rules out any text conversion.
    const QByteArray binary("\x00\x01\xff\r\n", 5);
    ASSERT_TRUE(SaveFileBytes(path("bin"), binary, true));
    EXPECT_TRUE(LoadFileBytes(path("bin"), data));
    EXPECT_EQ(data, binary);
}

namespace {

// Runs work, which is handed a named pipe; should it wait for a writer of
// the pipe after all, one comes after a few seconds, so that the test fails
// instead of hanging. The result of work, and whether the writer had to come.
template <typename Work> std::pair<bool, bool> runBesideAPipe(const QString& pipe, Work work)
{
    std::mutex mutex;
    std::condition_variable done;
    // Guarded by the mutex. Since the wait tests this flag, a work that ends before the thread
    // begins to wait is noticed as well.
    bool returned = false;
    bool rescued = false;
    std::thread writer([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // wait_for returns the state of the flag: false means that five seconds have passed and
        // work is still running.
        if (!done.wait_for(lock, std::chrono::seconds(5), [&] { return returned; })) {
            rescued = true;
            // Opening the writing end releases a reader blocked in its own open, and closing it at
            // once gives that reader the end of the file.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        }
    });
    const bool result = work();
    {
        // The lock ends with this block. Held until join, it would keep the waiting thread from
        // waking up, and neither side could go on.
        std::lock_guard<std::mutex> lock(mutex);
        returned = true;
    }
    done.notify_one();
    // Must come before the return: rescued is written by the thread, and reading it is free of a
    // race only once the thread has ended.
    writer.join();
    return {result, rescued};
}

} // namespace

TEST_F(WholeFiles, LoadFileBytesReadsOnlyRegularFiles)
{
    // A named pipe under a note's name, and a folder.
    SetFileRetryWaitPercent(0);
    const QString pipe = path("pipe.rvf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(path("folder.rvf")));
    QByteArray data = "stale";
    // The load has to find out that this is a pipe before a blocking open, as such an open does
    // not return until a writer comes.
    const bool pipeRead = runBesideAPipe(pipe, [&] { return LoadFileBytes(pipe, data); }).first;
    EXPECT_FALSE(pipeRead);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_FALSE(LoadFileBytes(path("folder.rvf"), data));
}

// Three outcomes are kept apart: Missing, Read and Unreadable. Empty data fits all three, so
// callers have to go by the state.
TEST_F(WholeFiles, ReadFileBytesStateTellsAMissingFileFromOneThatCannotBeRead)
{
    SetFileRetryWaitPercent(0);
    const auto waits = qScopeGuard([] { SetFileRetryWaitPercent(100); });
    ASSERT_TRUE(writeBytes(path("text"), "a=1\r\n"));
    ASSERT_TRUE(writeBytes(path("empty"), ""));
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    // A link without a target counts as Missing, since the target decides. For the same reason the
    // link to the pipe is Unreadable.
    ASSERT_TRUE(QFile::link(path("gone"), path("dangling")));
    ASSERT_TRUE(QFile::link(path("pipe"), path("link to pipe")));
    {
        // Sparse: takes no room on the disk, but far more than a whole read.
        QFile large(path("large"));
        ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(qint64(300) * 1024 * 1024));
    }
    ASSERT_TRUE(writeBytes(path("no right"), "a=1\r\n"));
    // Mode 0200 lets the owner write but not read, so the file is there and opening it for reading
    // fails.
    ASSERT_EQ(::chmod(QFile::encodeName(path("no right")).constData(), 0200), 0);
    struct Case
    {
        const char* name;
        TFileRead state;
        QByteArray data;
    };
    std::vector<Case> cases{
        {"missing", TFileRead::Missing, {}},
        {"dangling", TFileRead::Missing, {}},
        {"empty", TFileRead::Read, {}},
        {"text", TFileRead::Read, "a=1\r\n"},
        {"folder", TFileRead::Unreadable, {}},
        {"pipe", TFileRead::Unreadable, {}},
        {"link to pipe", TFileRead::Unreadable, {}},
        {"large", TFileRead::Unreadable, {}},
    };
    // Rights count only for an account other than root.
    if (::geteuid() != 0)
        cases.push_back({"no right", TFileRead::Unreadable, {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled anew for each case, so every state has to replace the old content, including
        // those that read nothing.
        QByteArray data = "stale";
        EXPECT_EQ(ReadFileBytesState(path(c.name), data), c.state);
        EXPECT_EQ(data, c.data);
        // Must agree with the state: true for Unreadable alone, hence false for missing files and
        // for those that can be read.
        EXPECT_EQ(FileThereButUnreadable(path(c.name)), c.state == TFileRead::Unreadable);
    }
}

// The three operations share one pipe, and the save comes last because it puts a regular file in
// the pipe's place.
TEST_F(WholeFiles, CopiesAndBackupsPassOverANamedPipe)
{
    // Another program put a named pipe where a note or list file was (or
    // gave one such a name): copying it, rotating its backup copies or
    // saving over it must neither wait for a writer with the file lock held
    // nor make copies of it.
    SetFileRetryWaitPercent(0);
    const QString pipe = path("note.rvf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    const auto copied = runBesideAPipe(pipe, [&] { return CopyFileLocked(pipe, path("copy.rvf")); });
    // second tells whether the rescuing writer was needed, first is the result of the operation
    // itself. Copying must fail at once and leave no target file behind.
    EXPECT_FALSE(copied.second) << "the copy waited for a writer of the pipe";
    EXPECT_FALSE(copied.first);
    EXPECT_FALSE(exists(path("copy.rvf")));

    // The result of the rotation is not checked; what counts is that it returned unaided and made
    // no copy.
    const auto rotated = runBesideAPipe(pipe, [&] { return RotateBackups(pipe, 3); });
    EXPECT_FALSE(rotated.second) << "the rotation waited for a writer of the pipe";
    EXPECT_FALSE(exists(pipe + "_bak"));

    const auto saved = runBesideAPipe(pipe, [&] { return SaveFileBytesWithBackups(pipe, "new text", 3); });
    EXPECT_FALSE(saved.second) << "the save waited for a writer of the pipe";
    // Saving succeeds where copying failed, because putting a new file in place of the pipe does
    // not require reading it.
    EXPECT_TRUE(saved.first);
    EXPECT_EQ(readBytes(pipe), QByteArray("new text"));
    EXPECT_FALSE(exists(pipe + "_bak"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("note.rvf")});
}

TEST_F(WholeFiles, TextFiles)
{
    const QString text = QString::fromUtf8("Grüße\r\nline 2");
    // The last argument decides whether the three bytes EF BB BF are put in front of the UTF-8
    // text. The line break inside the text is written as it is in both cases.
    ASSERT_TRUE(SaveTextFile(path("bom.txt"), text, true));
    EXPECT_EQ(readBytes(path("bom.txt")), "\xEF\xBB\xBF" + text.toUtf8());
    ASSERT_TRUE(SaveTextFile(path("plain.txt"), text, false));
    EXPECT_EQ(readBytes(path("plain.txt")), text.toUtf8());

    QString loaded;
    // Loading drops the mark again, so the text equals the one saved.
    EXPECT_TRUE(LoadTextFile(path("bom.txt"), loaded));
    EXPECT_EQ(loaded, text);
    // A file of nothing but the mark is an empty text and still a success.
    ASSERT_TRUE(writeBytes(path("onlybom"), "\xEF\xBB\xBF"));
    EXPECT_TRUE(LoadTextFile(path("onlybom"), loaded));
    EXPECT_EQ(loaded, "");
    // E4 would open a sequence of three bytes in UTF-8, but "r" cannot continue one. The bytes are
    // therefore not valid UTF-8 and are read with one byte per character, where E4 is "ä".
    ASSERT_TRUE(writeBytes(path("ansi"), "B\xE4r"));
    EXPECT_TRUE(LoadTextFile(path("ansi"), loaded));
    EXPECT_EQ(loaded, QString::fromUtf8("Bär"));
    EXPECT_FALSE(LoadTextFile(path("missing"), loaded));
    EXPECT_EQ(loaded, "");

    QStringList lines{"stale"};
    // A line ends at CR LF, at a lone CR or at a lone LF. The blank second line is kept, while the
    // break at the very end adds no sixth, empty line.
    ASSERT_TRUE(writeBytes(path("lines"), "a\tb\r\n\r\nc\rd\ne\r\n"));
    EXPECT_TRUE(LoadTextFileToStrings(path("lines"), lines));
    EXPECT_EQ(lines, (QStringList{"a\tb", "", "c", "d", "e"}));
    EXPECT_FALSE(LoadTextFileToStrings(path("missing"), lines));
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(WholeFiles, RotateBackupsOverDays)
{
    const QString file = path("todo.xml");
    // Rotates after writing, so "_bak" is a copy of the version just saved and not of the one
    // before it.
    auto save = [&](const char* content) {
        ASSERT_TRUE(SaveTextFile(file, QString::fromLatin1(content), false));
        RotateBackups(file, 3);
    };
    // Taken from the real time because the files get their times from the file system, while
    // SetClock moves the program's clock alone. The age of "_bak2" is the difference of the two.
    const QDateTime start = QDateTime::currentDateTime();
    qvdt::SetClock([start] { return start; });
    save("v1"); // first save: only "_bak"
    EXPECT_EQ(readText(file + "_bak"), "v1");
    EXPECT_FALSE(exists(file + "_bak2"));
    // Shifting goes from the oldest copy on: v1 moves from "_bak" to "_bak2", then "_bak" takes
    // v2.
    save("v2"); // "_bak2" missing: shift
    EXPECT_EQ(readText(file + "_bak"), "v2");
    EXPECT_EQ(readText(file + "_bak2"), "v1");
    EXPECT_FALSE(exists(file + "_bak3"));
    // v2 is lost here: "_bak" is overwritten with v3 without having been moved on.
    save("v3"); // "_bak2" less than a day old: only "_bak"
    EXPECT_EQ(readText(file + "_bak"), "v3");
    EXPECT_EQ(readText(file + "_bak2"), "v1");

    // The five seconds are a margin. v1 was written a moment after start, so exactly one day later
    // it would still be slightly too young.
    qvdt::SetClock([start] { return start.addDays(1).addSecs(5); });
    // v1 goes from "_bak2" to "_bak3", v3 from "_bak" to "_bak2", and "_bak" takes v4.
    save("v4"); // a day later: everything moves on
    EXPECT_EQ(readText(file + "_bak"), "v4");
    EXPECT_EQ(readText(file + "_bak2"), "v3");
    EXPECT_EQ(readText(file + "_bak3"), "v1");
    // The copies keep the time their version was written.
    EXPECT_EQ(filetest::mtimeSeconds(file + "_bak"), filetest::mtimeSeconds(file));

    qvdt::SetClock([start] { return start.addDays(-2); }); // a "_bak2" from the future shifts too
    // v4 and v3 each move one place on, and v1 falls out, as a count of 3 ends at "_bak3".
    save("v5");
    EXPECT_EQ(readText(file + "_bak2"), "v4");
    EXPECT_EQ(readText(file + "_bak3"), "v3");
}

TEST_F(WholeFiles, RotateBackupsHonoursTheCount)
{
    const QString one = path("one.rvf");
    // With a count of 1 there is nowhere to shift to, so each round overwrites the single "_bak",
    // leaving "c".
    for (const char* content : {"a", "b", "c"}) {
        ASSERT_TRUE(SaveTextFile(one, QString::fromLatin1(content), false));
        RotateBackups(one, 1);
    }
    EXPECT_EQ(readText(one + "_bak"), "c");
    EXPECT_FALSE(exists(one + "_bak2"));

    const QString none = path("none.rvf");
    ASSERT_TRUE(SaveTextFile(none, QStringLiteral("a"), false));
    // A count of 0 makes no copy at all.
    RotateBackups(none, 0);
    EXPECT_FALSE(exists(none + "_bak"));
    // With no file to copy the call does nothing, and no empty "_bak" appears.
    RotateBackups(path("missing"), 3);
    EXPECT_FALSE(exists(path("missing_bak")));
}

TEST(Streams, WholeStreamBothWays)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    buffer.write("0123456789");
    // The position stands at 10 after the write above, yet the text lands at the start:
    // StringToStream goes back to 0 first. It replaces two bytes and leaves the other eight.
    EXPECT_TRUE(StringToStream(buffer, "ab"));
    EXPECT_EQ(buffer.data(), "ab23456789"); // not truncated
    // Reads from the beginning again, although the last write ended behind "ab".
    EXPECT_EQ(StreamToString(buffer), "ab23456789");
}

TEST_F(WholeFiles, XmlFilesWithBackups)
{
    const QString file = path("todo.xml");
    qvxml::Document doc("root");
    doc.Root().WriteString("title", QString::fromUtf8("Grüße"));
    // The arguments after the name switch the error message off and allow three backups.
    ASSERT_TRUE(SaveXmlFile(doc, file, false, 3));
    const QByteArray written = readBytes(file);
    // Pins the layout of the file: CR LF line breaks and two blanks of indentation per level.
    EXPECT_TRUE(written.contains("\r\n  <title>"));
    EXPECT_EQ(readBytes(file + "_bak"), written); // "_bak" holds the version just written

    qvxml::Document loaded;
    EXPECT_TRUE(LoadXmlFile(loaded, file));
    EXPECT_EQ(loaded.Root().ReadString("title"), QString::fromUtf8("Grüße"));

    // Missing and empty files leave the document as it was.
    EXPECT_TRUE(LoadXmlFile(loaded, path("missing.xml")));
    ASSERT_TRUE(writeBytes(path("empty.xml"), QByteArray()));
    EXPECT_TRUE(LoadXmlFile(loaded, path("empty.xml")));
    EXPECT_FALSE(loaded.Root().IsNull());
    // A damaged file fails and clears it.
    ASSERT_TRUE(writeBytes(path("bad.xml"), "<root><open></root>"));
    // </root> arrives while <open> is still open, so the text is not well-formed. Unlike with a
    // missing file, the content loaded before is not kept.
    EXPECT_FALSE(LoadXmlFile(loaded, path("bad.xml")));
    EXPECT_TRUE(loaded.Root().IsNull());
}

TEST_F(WholeFiles, XmlSaveFailureShowsTheMessageOnlyWhenAsked)
{
    SetFileRetryWaitPercent(1);
    // Declared before the object that installs it, because locals are destroyed in reverse order:
    // the provider is still alive when it is taken out again.
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed(&dialogs);
    qvxml::Document doc("root");
    // The folder does not exist, which makes every attempt to save fail.
    const QString file = path("missing/alarm.xml");
    EXPECT_FALSE(SaveXmlFile(doc, file, false, 3));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_FALSE(SaveXmlFile(doc, file, true, 3));
    // One message for the whole save, not one per attempt. The count is asserted because the next
    // lines index the list.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, "Error: Could not save file: " + file);
    EXPECT_TRUE(dialogs.messages()[0].systemModal);
    // A failed save must not go on to the backups.
    EXPECT_FALSE(exists(file + "_bak"));
}

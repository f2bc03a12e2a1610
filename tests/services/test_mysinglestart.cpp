// One running instance per user: the hand-over of a later start, stale
// sockets, and the open command that other programs send.
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "instancesocket.h"
#include "mysinglestart.h"
#include "mytool.h"
#include "mytool_start.h"
#include "qvdialogs.h"
#include "testsupport.h"

using namespace instancesocket;

namespace {

// Plays both sides of the local socket between a running instance and a later start, and checks
// what arrives, what is ignored and which files remain. The helpers act as the sending program,
// either with proper frames or with raw bytes. StartSingleInstanceAt settles who listens on a
// socket, and ClaimDataFolder does the same for a configuration folder through a locked file. Both
// keep their state per process, so a test has to end the instance before another can start
// cleanly. Messages are handled in the event loop, so tests create their signal spies before
// sending and then wait.
void sendRaw(const QString& socketPath, const QByteArray& bytes)
{
    auto socket = ConnectToInstance(socketPath, 1000);
    ASSERT_NE(socket, nullptr);
    socket->write(bytes);
    socket->waitForBytesWritten(30000);
    socket->disconnectFromServer();
}

// Sends one well-formed message on a connection of its own. A failed ASSERT in here returns from
// this helper only, and the calling test goes on to its own checks.
void send(const QString& socketPath, char kind, const QByteArray& body)
{
    auto socket = ConnectToInstance(socketPath, 1000);
    ASSERT_NE(socket, nullptr);
    EXPECT_TRUE(SendMessage(*socket, EncodeMessage(kind, body), 1000));
}

// The file name goes in as given. A caller that wants blanks or other bytes escaped has to do that
// first.
QByteArray openCommand(const QByteArray& file)
{
    return "Command=OpenZRKPageInNewTab\r\nVxtFile=" + file + "\r\n";
}

// A socket file that nobody listens on, as a crashed instance leaves it.
bool makeStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // Cuts an overlong name to the fixed size of sun_path and always ends it with a zero.
    qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
    // bind alone creates the socket file. As listen is never called, a connection to it is
    // refused, and closing the descriptor does not remove the file.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFile::exists(path);
}

// Gives each test its own socket path in a fresh folder, so neither tests running side by side nor
// a real instance can meet on it.
class SingleStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        socketPath = folder.filePath("QV-Quorvane-test");
    }
    // Runs after a failed ASSERT too, so a listening instance does not leak into the next test.
    // The folder still exists at this point.
    void TearDown() override { EndSingleInstance(); }

    QTemporaryDir folder;
    QString socketPath;
};

} // namespace

// An empty result means the text is not a valid open command, or names no file.
TEST(OpenCommand, ReadsTheCommandAndTheDecodedFile)
{
    struct Case
    {
        QByteArray text;
        QString file;
    };
    // Two kinds of escape are decoded: percent with two hex digits, so %41 gives A, and backslash
    // with a decimal code, so \92 gives a backslash. A lone percent sign at the end turns into a
    // zero character. The first VxtFile wins, and the two keys may come in either order. The row
    // with a zero byte passes its length explicitly, as the literal would otherwise end at that
    // byte.
    const Case cases[] = {
        {openCommand("/notes/a%20b.rvf"), "/notes/a b.rvf"},
        {"command=OpenZRKPageInNewTab\nvxtfile=/n/x.tbl", "/n/x.tbl"},            // keys in any case
        {" \t Command=OpenZRKPageInNewTab\r \tVxtFile=/n/x.dgr", "/n/x.dgr"},      // leading blanks
        {"VxtFile=/n/first.rvf\nCommand=OpenZRKPageInNewTab\nVxtFile=/n/second.rvf", "/n/first.rvf"},
        {openCommand("/n/%C3%A9t%C3%A9.rvf"), QString::fromUtf8("/n/été.rvf")},   // UTF-8 as escapes
        {openCommand("/n/\xc3\xa9t\xc3\xa9.rvf"), QString::fromUtf8("/n/été.rvf")}, // UTF-8 as it stands
        {openCommand("/n/a\\92b%41.rvf"), "/n/a\\bA.rvf"},
        {openCommand("/n/x.rvf%"), QString("/n/x.rvf") + QChar(0)},
        {"Command=openzrkpageinnewtab\nVxtFile=/n/x.rvf", ""},                    // the value is exact
        {"Command=OpenOther\nVxtFile=/n/x.rvf", ""},
        {"VxtFile=/n/x.rvf", ""},
        {QByteArray("Command=OpenZRKPageInNewTab\0\nVxtFile=/n/x.rvf", 44), ""},  // text ends at zero
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenCommandFileName(c.text), c.file) << c.text.constData();
}

// The file must exist, be a regular file, have one of the note extensions in any letter case and
// be given by an absolute path.
TEST(OpenCommand, OpensOnlyExistingRegularNoteFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"a.rvf", "B.RVFENC", "c.Tbl", "d.dgr", "e.txt"})
        ASSERT_TRUE(testsupport::writeBytes(dir.filePath(name), "x"));
    // A folder with a note's extension, to show that neither the name nor mere existence is
    // enough.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.rvf"));

    for (const char* name : {"a.rvf", "B.RVFENC", "c.Tbl", "d.dgr"})
        EXPECT_TRUE(IsOpenableNoteFile(dir.filePath(name))) << name;
    for (const char* name : {"e.txt", "missing.rvf", "folder.rvf"})
        EXPECT_FALSE(IsOpenableNoteFile(dir.filePath(name))) << name;
    EXPECT_FALSE(IsOpenableNoteFile(""));
    // A relative name would depend on the current folder of the process that receives it, not of
    // the one that sent it.
    EXPECT_FALSE(IsOpenableNoteFile(QDir(dir.path()).dirName() + "/a.rvf")); // relative
    // Such a name can come out of the decoder, from a lone percent sign at the end. File functions
    // that stop at the zero would see the existing a.rvf.
    EXPECT_FALSE(IsOpenableNoteFile(dir.filePath("a.rvf") + QChar(0)));
}

// Both conditions are needed: quorvane has its .mad file but is not renamed, and other is renamed
// but has no such file.
TEST(OpenCommand, SkipCheckOnlyForRenamedProgramsWithAMadFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(testsupport::writeBytes(dir.filePath("quorvane-dev.mad"), ""));
    ASSERT_TRUE(testsupport::writeBytes(dir.filePath("quorvane.mad"), ""));
    EXPECT_TRUE(SkipSingleInstanceCheck(dir.filePath("quorvane-dev")));
    EXPECT_FALSE(SkipSingleInstanceCheck(dir.filePath("quorvane")));
    EXPECT_FALSE(SkipSingleInstanceCheck(dir.filePath("other")));
}

// Sends one bad message of each sort and then good ones, to show that bad input neither triggers
// an action nor stops the server from answering.
TEST_F(SingleStart, RunningInstanceActsOnlyOnGoodMessages)
{
    const SingleStartOutcome first = StartSingleInstanceAt(socketPath, {"quorvane"}, {});
    ASSERT_TRUE(first.ContinueStart);
    ASSERT_TRUE(SingleInstanceIsListening());
    // The spies have to exist before the first message, since a signal emitted earlier is not
    // recorded.
    QSignalSpy restore(SingleStartEvents(), &TSingleStartEvents::RestoreWindowRequested);
    QSignalSpy open(SingleStartEvents(), &TSingleStartEvents::OpenNoteRequested);

    const QString note = folder.filePath("my note.rvf");
    const QString text = folder.filePath("plain.txt");
    ASSERT_TRUE(testsupport::writeBytes(note, "note"));
    ASSERT_TRUE(testsupport::writeBytes(text, "text"));
    const QByteArray noteEscaped = QFile::encodeName(note).replace(" ", "%20");

    QByteArray lengthOnly(4, '\0');
    // A frame begins with its length as four bytes in big-endian order. This one announces one
    // byte more than is allowed, though the bytes that follow are few.
    qToBigEndian<quint32>(MaxMessageSize + 1, lengthOnly.data());
    sendRaw(socketPath, "garbage that is no frame");                       // malformed
    sendRaw(socketPath, lengthOnly + "O" + openCommand(noteEscaped));      // oversized
    send(socketPath, KindOpenCommand, openCommand(QFile::encodeName(text))); // not a note
    send(socketPath, KindOpenCommand, openCommand(QFile::encodeName(folder.filePath("gone.rvf")))); // missing
    send(socketPath, KindOpenCommand, "Command=Other\r\nVxtFile=" + noteEscaped);
    send(socketPath, 'X', openCommand(noteEscaped));                        // unknown kind
    // Sent last as a marker. Once it has arrived the server has been running its event loop and
    // had the chance to act on the messages before it.
    send(socketPath, KindRestore, "");
    ASSERT_TRUE(restore.wait(30000));
    // The messages travel on separate connections, so one sent earlier may still be handled after
    // the marker. This leaves time for it to show up as a wrong open request.
    QTest::qWait(200);
    EXPECT_EQ(open.size(), 0);

    send(socketPath, KindOpenCommand, openCommand(noteEscaped));
    ASSERT_TRUE(open.wait(30000));
    // The %20 in the command has become a blank again, so the name equals the path of the real
    // file.
    EXPECT_EQ(open.takeFirst().at(0).toString(), note);
    EXPECT_EQ(restore.size(), 1); // the open command does not restore the window
}

// The later start must not go on: it passes its activation token to the running instance and ends
// with code 0.
TEST_F(SingleStart, LaterStartHandsOverAndEnds)
{
    ASSERT_TRUE(StartSingleInstanceAt(socketPath, {"quorvane"}, {}).ContinueStart);
    QSignalSpy restore(SingleStartEvents(), &TSingleStartEvents::RestoreWindowRequested);
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed(&dialogs);

    // A later start (here in the same process, as a separate connection).
    const SingleStartOutcome second = StartSingleInstanceAt(socketPath, {"quorvane", "/note=\"x.rvf\""}, "id_TIME42");
    EXPECT_FALSE(second.ContinueStart);
    EXPECT_EQ(second.ExitCode, 0);
    // wait() counts only signals emitted while it runs, so the request is delivered from the event
    // loop here and not inside the call above.
    ASSERT_TRUE(restore.wait(30000));
    EXPECT_EQ(restore.takeFirst().at(0).toByteArray(), "id_TIME42");
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // With the uninstall switch it restores the window, shows the error and
    // ends with a non-zero code; a token with blanks is not passed on.
    const SingleStartOutcome uninstall = StartSingleInstanceAt(socketPath, {"quorvane", "-UnInstall"}, "a b");
    EXPECT_FALSE(uninstall.ContinueStart);
    EXPECT_EQ(uninstall.ExitCode, 1);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, QString::fromLatin1(SingleStartUninstallError));
    EXPECT_TRUE(dialogs.messages()[0].systemModal);
    ASSERT_TRUE(restore.wait(30000));
    // The window is still restored, just with an empty token.
    EXPECT_EQ(restore.takeFirst().at(0).toByteArray(), QByteArray());

}

// Socket and claim both have to be free before the new process starts. Otherwise it would find a
// running instance, hand over to it and end.
TEST_F(SingleStart, RestartFreesTheSocketForTheNewProcess)
{
    ASSERT_TRUE(StartSingleInstanceAt(socketPath, {"quorvane"}, {}).ContinueStart);
    const QString configDir = folder.filePath("config");
    ASSERT_TRUE(QDir().mkpath(configDir));
    ASSERT_TRUE(ClaimDataFolder(configDir, {"quorvane"}, {}).ContinueStart);
    ASSERT_TRUE(QFile::exists(DataFolderClaimFileName(configDir)));
    // Both begin as true, so the checks below also fail if the starter is never called.
    bool socketWhenStarting = true;
    bool claimWhenStarting = true;
    // Starts no process. It records what is still on disk at the moment the new one would start,
    // and reports success so that RestartProgram goes on to its exit.
    SetRestartStarter([&](const QString&, const QStringList&, const QString&) {
        socketWhenStarting = QFile::exists(socketPath);
        claimWhenStarting = QFile::exists(DataFolderClaimFileName(configDir));
        return true;
    });
    // RestartProgram ends in a hard exit, which the exception turns into something the test can
    // expect.
    SetHardExitHandler([](int code) { throw HardExitRequest{code}; });
    EXPECT_THROW(RestartProgram(), HardExitRequest);
    SetHardExitHandler({});
    SetRestartStarter(nullptr);
    EXPECT_FALSE(socketWhenStarting);
    EXPECT_FALSE(claimWhenStarting);
    EXPECT_FALSE(SingleInstanceIsListening());
    // The new process becomes the running instance.
    InstanceMessageServer newProcess;
    EXPECT_TRUE(newProcess.listen(socketPath));
}

// The server object belongs to the test and is unknown to the single start state, so the start
// sees a stranger on the socket.
TEST_F(SingleStart, HandsOverToAnInstanceOfAnotherProcess)
{
    InstanceMessageServer running;
    ASSERT_TRUE(running.listen(socketPath));
    QSignalSpy received(&running, &InstanceMessageServer::messageReceived);

    const SingleStartOutcome start = StartSingleInstanceAt(socketPath, {"quorvane"}, "token_TIME7");
    EXPECT_FALSE(start.ContinueStart);
    EXPECT_EQ(start.ExitCode, 0);
    // Handing over must not make this process a listener as well.
    EXPECT_FALSE(SingleInstanceIsListening());
    ASSERT_TRUE(received.wait(30000));
    // The signal carries the kind of the message first and its body second.
    EXPECT_EQ(received.first().at(0).value<char>(), KindRestore);
    EXPECT_EQ(received.first().at(1).toByteArray(), "token_TIME7");
}

TEST_F(SingleStart, LeftoversOfAnEndedInstanceAreReplaced)
{
    // A socket without a listener, then a plain file in its place.
    ASSERT_TRUE(makeStaleSocket(socketPath));
    // A socket cannot be bound to a path that exists, so the start has to notice that nobody
    // answers and remove the leftover before it listens.
    EXPECT_TRUE(StartSingleInstanceAt(socketPath, {"quorvane"}, {}).ContinueStart);
    EXPECT_TRUE(SingleInstanceIsListening());
    // The new instance really answers.
    EXPECT_FALSE(StartSingleInstanceAt(socketPath, {"quorvane"}, {}).ContinueStart);
    EndSingleInstance();

    ASSERT_TRUE(testsupport::writeBytes(socketPath, "left over"));
    EXPECT_TRUE(StartSingleInstanceAt(socketPath, {"quorvane"}, {}).ContinueStart);
    EXPECT_TRUE(SingleInstanceIsListening());
}

namespace {

// Another process's claim on a configuration folder: the locked file naming
// its host and socket. Released when the object goes.
class ForeignClaim
{
public:
    // Check locked() afterwards: it is false when the file could not be opened, when someone else
    // holds the lock, or when the text was not fully written.
    ForeignClaim(const QString& configDir, const QByteArray& text)
    {
        const QByteArray path = QFile::encodeName(DataFolderClaimFileName(configDir));
        // Opened without truncating, so a failed attempt leaves the text of the actual holder
        // intact.
        descriptor_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // The text is written only once the lock is held. An flock lock belongs to the opened file
        // and not to the process, so this second open conflicts with a claim made by the code
        // under test in the same process.
        locked_ = descriptor_ >= 0 && ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0 &&
                  ::write(descriptor_, text.constData(), text.size()) == text.size();
    }
    ~ForeignClaim() { release(); }
    bool locked() const { return locked_; }
    // Closing the descriptor drops the lock but leaves the file on disk. Setting it to -1 allows a
    // later second call, such as the one from the destructor.
    void release()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = -1;
    }

private:
    int descriptor_ = -1;
    bool locked_ = false;
};

// Builds the text of a claim, host name and socket path on a line each. The tests use it to forge
// a claim and to check the one that the program writes.
QByteArray claimOf(const QString& socketPath)
{
    return QSysInfo::machineHostName().toUtf8() + '\n' + QFile::encodeName(socketPath) + '\n';
}

} // namespace

TEST_F(SingleStart, DataFolderHeldByAnotherProcessIsHandedOverToIt)
{
    // The other instance listens on a socket this start did not look at.
    const QString configDir = folder.filePath("config");
    ASSERT_TRUE(QDir().mkpath(configDir));
    InstanceMessageServer running;
    ASSERT_TRUE(running.listen(folder.filePath("other-runtime")));
    QSignalSpy received(&running, &InstanceMessageServer::messageReceived);
    // The claim leads the start to the socket, as its path is passed to ClaimDataFolder in no
    // other way.
    ForeignClaim other(configDir, claimOf(running.socketPath()));
    ASSERT_TRUE(other.locked());
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed(&dialogs);

    const SingleStartOutcome start = ClaimDataFolder(configDir, {"quorvane"}, "token_TIME9");
    EXPECT_FALSE(start.ContinueStart);
    EXPECT_EQ(start.ExitCode, 0);
    ASSERT_TRUE(received.wait(30000));
    EXPECT_EQ(received.first().at(0).value<char>(), KindRestore);
    EXPECT_EQ(received.first().at(1).toByteArray(), "token_TIME9");
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // The same rule as on the socket: with the uninstall switch the start shows the error and ends
    // with code 1.
    const SingleStartOutcome uninstall = ClaimDataFolder(configDir, {"quorvane", "/uninstall"}, {});
    EXPECT_FALSE(uninstall.ContinueStart);
    EXPECT_EQ(uninstall.ExitCode, 1);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, QString::fromLatin1(SingleStartUninstallError));
}

TEST_F(SingleStart, DataFolderClaimWithoutAnAnsweringHolderLetsTheStartGoOn)
{
    const QString configDir = folder.filePath("config");
    ASSERT_TRUE(QDir().mkpath(configDir));
    const QString claimFile = DataFolderClaimFileName(configDir);
    const QString ownSocket = folder.filePath("own-runtime");
    // Needed for the holder that names this very process, and to see below that a refused claim
    // leaves the own instance listening.
    ASSERT_TRUE(StartSingleInstanceAt(ownSocket, {"quorvane"}, {}).ContinueStart);
    // The waits for a holder that might be closing, shortened.
    SetFileRetryWaitPercent(5);
    // A scope guard, so the full waits return even when an ASSERT leaves the test early. TearDown
    // does not reset them.
    const auto restoreWaits = qScopeGuard([] { SetFileRetryWaitPercent(100); });

    // Held, but its socket is gone, names this very process, or lies on
    // another host: the start goes on beside it and tidies nothing away.
    const QByteArray holders[] = {claimOf(folder.filePath("gone")), claimOf(ownSocket),
                                  "elsewhere.example\n" + QFile::encodeName(ownSocket) + '\n',
                                  "\x01\x02garbage"};
    for (const QByteArray& text : holders) {
        SCOPED_TRACE(text.constData());
        ForeignClaim other(configDir, text);
        ASSERT_TRUE(other.locked());
        const SingleStartOutcome start = ClaimDataFolder(configDir, {"quorvane"}, {});
        EXPECT_TRUE(start.ContinueStart);
        // The start goes on without owning the folder, and this flag is how the rest of the
        // program can tell.
        EXPECT_TRUE(DataFolderInUseElsewhere());
        EXPECT_TRUE(SingleInstanceIsListening());
    }

    // A file left by a process that was killed is simply taken; it then
    // names this instance, and it goes with the instance's end.
    ASSERT_TRUE(testsupport::writeBytes(claimFile, claimOf(folder.filePath("killed"))));
    EXPECT_TRUE(ClaimDataFolder(configDir, {"quorvane"}, {}).ContinueStart);
    EXPECT_FALSE(DataFolderInUseElsewhere());
    EXPECT_EQ(testsupport::readBytes(claimFile), claimOf(ownSocket));
    // Fails because the program still holds its lock, which shows that the claim is more than a
    // file with the right text.
    ForeignClaim late(configDir, "late\n");
    EXPECT_FALSE(late.locked());
    late.release();
    EndSingleInstance();
    EXPECT_FALSE(QFile::exists(claimFile));
    ForeignClaim after(configDir, "after\n");
    EXPECT_TRUE(after.locked());
    after.release();

    // A claim file removed by someone else, and made anew by another start,
    // stays with that start when this instance ends.
    ASSERT_TRUE(ClaimDataFolder(configDir, {"quorvane"}, {}).ContinueStart);
    // Removing the name does not end the lock on the old file. The next open creates a different
    // file under the same name, which can be locked independently.
    ASSERT_TRUE(QFile::remove(claimFile));
    ForeignClaim newer(configDir, "newer\n");
    ASSERT_TRUE(newer.locked());
    // Ending may delete the claim file only if it is still the one this instance locked. Deleting
    // by name would take away the newer claim.
    EndSingleInstance();
    EXPECT_EQ(testsupport::readBytes(claimFile), "newer\n");
}

// A holder that no longer answers may be about to finish, so the start retries for a while instead
// of going on beside it at once.
TEST_F(SingleStart, AStartWaitsForTheClaimOfAnInstanceThatIsClosing)
{
    const QString configDir = folder.filePath("config");
    ASSERT_TRUE(QDir().mkpath(configDir));
    // The closing instance no longer answers on its socket but still saves
    // its files; it gives the folder up when it ends.
    InstanceMessageServer closing;
    ASSERT_TRUE(closing.listen(folder.filePath("closing-runtime")));
    const QString closingSocket = closing.socketPath();
    ForeignClaim other(configDir, claimOf(closingSocket));
    ASSERT_TRUE(other.locked());
    // Takes away the listener but not the lock, which is the state the start has to wait out.
    closing.close();
    // The release has to come from another thread, since ClaimDataFolder blocks this one while it
    // waits. The 200 ms must stay shorter than the full wait.
    std::thread ending([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.release();
    });

    const SingleStartOutcome start = ClaimDataFolder(configDir, {"quorvane"}, {});
    // Joined before anything can leave the test: destroying a running std::thread ends the
    // program, and the thread refers to the local claim.
    ending.join();
    EXPECT_TRUE(start.ContinueStart);
    EXPECT_FALSE(DataFolderInUseElsewhere());
    // The folder was really taken over and not just shared, as nobody else can lock it now.
    ForeignClaim late(configDir, "late\n");
    EXPECT_FALSE(late.locked());
}

// Closing happens in two steps: the socket is given up early so the next start can listen, and the
// claim is kept until the end.
TEST_F(SingleStart, AClosingInstanceLetsTheNextStartListen)
{
    ASSERT_TRUE(StartSingleInstanceAt(socketPath, {"quorvane"}, {}).ContinueStart);
    const QString configDir = folder.filePath("config");
    ASSERT_TRUE(QDir().mkpath(configDir));
    ASSERT_TRUE(ClaimDataFolder(configDir, {"quorvane"}, {}).ContinueStart);

    StopAnsweringLaterStarts();
    EXPECT_FALSE(QFile::exists(socketPath));
    // Listens on the very same path, so the later EndSingleInstance is tempted to remove a socket
    // file that is no longer its own.
    InstanceMessageServer next;
    EXPECT_TRUE(next.listen(socketPath));
    // The claim stays until the end, and the end leaves the next
    // instance's socket alone.
    EXPECT_TRUE(QFile::exists(DataFolderClaimFileName(configDir)));
    EndSingleInstance();
    EXPECT_FALSE(QFile::exists(DataFolderClaimFileName(configDir)));
    EXPECT_TRUE(next.isListening());
    EXPECT_TRUE(QFile::exists(socketPath));
}

// Held messages must neither be lost nor change their order, and they are delivered when the hold
// ends.
TEST_F(SingleStart, MessagesWaitWhileTheWindowIsBeingMade)
{
    ASSERT_TRUE(StartSingleInstanceAt(socketPath, {"quorvane"}, {}).ContinueStart);
    QSignalSpy restore(SingleStartEvents(), &TSingleStartEvents::RestoreWindowRequested);
    QSignalSpy open(SingleStartEvents(), &TSingleStartEvents::OpenNoteRequested);
    const QString note = folder.filePath("held.rvf");
    ASSERT_TRUE(testsupport::writeBytes(note, "note"));

    // Set before sending, so that no message can slip through ahead of the hold.
    HoldSingleStartMessages(true);
    send(socketPath, KindRestore, "first_TIME1");
    send(socketPath, KindOpenCommand, openCommand(QFile::encodeName(note)));
    send(socketPath, KindRestore, "second_TIME2");
    // Held messages emit no signal to wait for, so this polls their number while the event loop
    // runs.
    ASSERT_TRUE(QTest::qWaitFor([] { return HeldSingleStartMessageCount() == 3; }, 30000));
    EXPECT_EQ(restore.size(), 0);
    EXPECT_EQ(open.size(), 0);

    // Lifting the hold emits the signals inside this call, so the checks below need no wait.
    HoldSingleStartMessages(false);
    EXPECT_EQ(HeldSingleStartMessageCount(), 0);
    ASSERT_EQ(restore.size(), 2);
    EXPECT_EQ(restore.at(0).at(0).toByteArray(), "first_TIME1");
    EXPECT_EQ(restore.at(1).at(0).toByteArray(), "second_TIME2");
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), note);

    // Without the hold they go on as they come.
    send(socketPath, KindRestore, "");
    ASSERT_TRUE(restore.wait(30000));
}

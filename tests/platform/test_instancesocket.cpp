// The framing of the instance socket and the folder it lives in.
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "instancesocket.h"

using namespace instancesocket;

namespace {

// Builds the four-byte big-endian length that opens a frame. The size is free to disagree with the
// bytes that follow, so the tests can make frames that EncodeMessage would not produce.
QByteArray lengthPrefix(quint32 size)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(size, bytes.data());
    return bytes;
}

// Uses lstat, so a symbolic link reports its own mode and not its target's. A missing path gives
// -1, which matches no expected mode and also fails a test of single bits, since -1 & 077 is not
// 0.
int modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv
{
public:
    // The old value is read in the initialisers, before the body changes the variable. A null
    // value unsets it. Only the pointer to the name is kept, so the name must outlive the object,
    // as a literal does.
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

TEST(InstanceSocket, FramesDecodeOnlyWhenWholeAndWithinTheLimit)
{
    const QByteArray good = EncodeMessage(KindOpenCommand, "Command=x");
    // The length counts the kind byte and the body but not the prefix itself: 1 + 9 = 10.
    EXPECT_EQ(good, lengthPrefix(10) + "OCommand=x");
    // The kind byte counts towards the limit, so a body of MaxMessageSize is one byte too long and
    // gives an empty result; one byte less fits exactly.
    EXPECT_TRUE(EncodeMessage(KindRestore, QByteArray(MaxMessageSize, 'x')).isEmpty());
    EXPECT_EQ(EncodeMessage(KindRestore, QByteArray(MaxMessageSize - 1, 'x')).size(), 4 + MaxMessageSize);

    struct Case
    {
        QByteArray received;
        FrameState state;
    };
    // Incomplete means more bytes may still finish the frame, while Malformed is decided from the
    // prefix alone, without waiting for the body. A length of 0 lacks even the kind byte; a length
    // of 1 is the smallest whole frame, a kind with an empty body.
    const Case cases[] = {
        {"", FrameState::Incomplete},
        {lengthPrefix(10).left(3), FrameState::Incomplete},
        {good.left(good.size() - 1), FrameState::Incomplete},
        {good, FrameState::Complete},
        {good + "trailing", FrameState::Complete},
        {lengthPrefix(0), FrameState::Malformed},
        {lengthPrefix(MaxMessageSize + 1) + "R", FrameState::Malformed},
        {lengthPrefix(0xFFFFFFFFu), FrameState::Malformed},
        {lengthPrefix(1) + "R", FrameState::Complete},
    };
    for (const Case& c : cases) {
        char kind = 0;
        QByteArray body;
        EXPECT_EQ(DecodeMessage(c.received, kind, body), c.state) << c.received.toHex().constData();
    }
    char kind = 0;
    QByteArray body;
    ASSERT_EQ(DecodeMessage(good + "trailing", kind, body), FrameState::Complete);
    EXPECT_EQ(kind, KindOpenCommand);
    EXPECT_EQ(body, "Command=x");
}

TEST(InstanceSocket, FolderIsThePrivateRuntimeFolderOrOurOwnUnderTmp)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString prefix = QStringLiteral("qv-test-%1").arg(::getpid());
    // Process 4321 run by user 1000 would get /tmp/qv-test-4321-1000. The process id keeps
    // parallel runs apart.
    const QString fallback = QStringLiteral("/tmp/%1-%2").arg(prefix).arg(::geteuid());
    QDir(fallback).removeRecursively();

    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    {
        ScopedEnv env("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        EXPECT_EQ(SocketFolder(prefix), runtime.path());
    }
    // A runtime folder that others may enter is not used.
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0755);
    {
        ScopedEnv env("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        EXPECT_EQ(SocketFolder(prefix), fallback);
        EXPECT_EQ(modeOf(fallback), 0700);
    }
    {
        ScopedEnv env("XDG_RUNTIME_DIR", QByteArray());
        // An existing fallback of ours with wider rights is tightened.
        ::chmod(QFile::encodeName(fallback).constData(), 0777);
        EXPECT_EQ(SocketFolder(prefix), fallback);
        EXPECT_EQ(modeOf(fallback), 0700);
        // A link in place of the fallback is never followed.
        ASSERT_TRUE(QDir().rmdir(fallback));
        ASSERT_TRUE(QFile::link(runtime.path(), fallback));
        // The link leads to a real folder of the same user, yet the result is an empty string and
        // not the link's target.
        EXPECT_EQ(SocketFolder(prefix), QString());
        QFile::remove(fallback);
    }
    QDir(fallback).removeRecursively();
}

TEST(InstanceSocket, ServerDeliversOneMessagePerConnectionAndDropsTheRest)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("instance");
    InstanceMessageServer server;
    // Shorter than the 600 ms wait below, so the unfinished connection times out within it.
    server.setReadTimeout(300);
    ASSERT_TRUE(server.listen(path));
    EXPECT_EQ(modeOf(path) & 077, 0);
    QSignalSpy received(&server, &InstanceMessageServer::messageReceived);

    // Writes bytes as they are, past EncodeMessage. The socket is returned because destroying it
    // ends the connection: a caller that wants it open must keep the result.
    auto sendRaw = [&](const QByteArray& bytes, bool close) {
        auto socket = ConnectToInstance(path, 1000);
        EXPECT_NE(socket, nullptr);
        if (!socket)
            return std::unique_ptr<QLocalSocket>();
        socket->write(bytes);
        socket->waitForBytesWritten(30000);
        if (close)
            socket->disconnectFromServer();
        return socket;
    };

    auto good = ConnectToInstance(path, 1000);
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(SendMessage(*good, EncodeMessage(KindRestore, "token_TIME1"), 1000));
    ASSERT_TRUE(received.wait(30000));
    // Taking the entry out empties the spy, so the later count of 0 covers the bad frames alone.
    EXPECT_EQ(received.takeFirst().at(1).toByteArray(), "token_TIME1");

    sendRaw(lengthPrefix(0), true);                                     // zero length
    sendRaw(lengthPrefix(MaxMessageSize + 1) + QByteArray(100, 'x'), true); // oversized
    sendRaw(lengthPrefix(50) + "Rshort", true);                          // cut short
    // Only 6 of the 50 announced bytes arrive, and the client stays connected, leaving it to the
    // server to hang up.
    auto stalled = sendRaw(lengthPrefix(50) + "Rshort", false);          // never finished
    QTest::qWait(600);
    EXPECT_EQ(received.size(), 0);
    ASSERT_TRUE(stalled);
    // The stalled connection was closed by the server's timeout.
    EXPECT_TRUE(stalled->state() == QLocalSocket::UnconnectedState || stalled->waitForDisconnected(30000));

    server.close();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ConnectToInstance(path, 500), nullptr);
}

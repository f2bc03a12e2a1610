/*
 * Carries one length-prefixed message per connection over a local socket, with code for both ends.
 * A sender frames its message with EncodeMessage, connects with ConnectToInstance and hands both
 * to SendMessage. InstanceMessageServer checks the peer's user, then gives DecodeMessage all bytes
 * received so far until the frame is complete, malformed or cut off by the sender. A timer set at
 * accept ends connections that take too long.
 */
#include "instancesocket.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace instancesocket {

namespace {

// The length stored in these bytes counts the kind byte and the body, not the prefix itself.
constexpr int LengthSize = 4;

// A folder owned by this user that nobody else may enter or list.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    // lstat does not follow links, so a link to a folder fails S_ISDIR. Any right for group or
    // others fails the mask: 0700 passes, 0750 leaves 050.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

QString SocketFolder(const QString& fallbackPrefix)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        return QString::fromLocal8Bit(runtime);

    const QByteArray fallback =
        "/tmp/" + fallbackPrefix.toUtf8() + '-' + QByteArray::number(static_cast<qulonglong>(::geteuid()));
    // An existing folder is the normal case after the first run; whether it may be used is decided
    // by the checks below.
    if (::mkdir(fallback.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    if (::lstat(fallback.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return {};
    // chmod follows links, so type and owner must be checked before it.
    if ((info.st_mode & 077) != 0 && ::chmod(fallback.constData(), 0700) != 0)
        return {};
    return isPrivateFolder(fallback) ? QString::fromLocal8Bit(fallback) : QString();
}

QByteArray EncodeMessage(char kind, const QByteArray& body)
{
    // The largest body is 65535 bytes, as the kind byte brings it to the limit of 65536. For a
    // larger one the empty result makes SendMessage return false.
    const qsizetype size = body.size() + 1;
    if (size > MaxMessageSize)
        return {};
    // Kind 'R' with body "ab" has size 3 and gives seven bytes: 0, 0, 0, 3, 'R', 'a', 'b'.
    QByteArray message(LengthSize, '\0');
    qToBigEndian(static_cast<quint32>(size), message.data());
    message.append(kind);
    message.append(body);
    return message;
}

FrameState DecodeMessage(const QByteArray& received, char& kind, QByteArray& body)
{
    if (received.size() < LengthSize)
        return FrameState::Incomplete;
    const quint32 size = qFromBigEndian<quint32>(received.constData());
    // Tested before waiting for the rest, so a bad length ends the connection at once. kind and
    // body are set only for Complete.
    if (size == 0 || size > static_cast<quint32>(MaxMessageSize))
        return FrameState::Malformed;
    if (received.size() < LengthSize + static_cast<qsizetype>(size))
        return FrameState::Incomplete;
    kind = received.at(LengthSize);
    body = received.mid(LengthSize + 1, size - 1);
    return FrameState::Complete;
}

std::unique_ptr<QLocalSocket> ConnectToInstance(const QString& socketPath, int timeoutMs)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(socketPath, QIODevice::ReadWrite);
    if (socket->state() != QLocalSocket::ConnectedState && !socket->waitForConnected(timeoutMs))
        return nullptr;
    return socket;
}

bool SendMessage(QLocalSocket& socket, const QByteArray& message, int timeoutMs)
{
    if (message.isEmpty() || socket.write(message) != message.size())
        return false;
    bool written = true;
    // write() may only fill the socket's buffer; the waits push it out without an event loop. The
    // result speaks of sending alone, not of the receiver accepting the message.
    while (written && socket.bytesToWrite() > 0)
        written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return written;
}

bool PeerIsCurrentUser(qintptr socketDescriptor)
{
    struct ucred peer {};
    socklen_t length = sizeof peer;
    // The system supplies these credentials, not the sender's message. A failed query counts as a
    // different user.
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return length == sizeof peer && peer.uid == ::geteuid();
}

} // namespace instancesocket

InstanceMessageServer::InstanceMessageServer(QObject* parent)
    : QObject(parent)
    , server_(new QLocalServer(this))
{
    // The option takes effect only when set before listen().
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceMessageServer::acceptConnections);
}

InstanceMessageServer::~InstanceMessageServer()
{
    close();
}

bool InstanceMessageServer::listen(const QString& socketPath)
{
    if (server_->isListening())
        return false;
    return server_->listen(socketPath);
}

void InstanceMessageServer::close()
{
    // Closing removes the socket file, so a later start finds nothing stale.
    if (server_->isListening())
        server_->close();
}

bool InstanceMessageServer::isListening() const
{
    return server_->isListening();
}

QString InstanceMessageServer::socketPath() const
{
    return server_->fullServerName();
}

void InstanceMessageServer::acceptConnections()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!instancesocket::PeerIsCurrentUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The socket never buffers more than one largest message, so an
        // endless sender cannot make us hold more than that.
        socket->setReadBufferSize(4 + instancesocket::MaxMessageSize);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readConnection(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { readConnection(socket); });
        // The limit runs from accept and is not extended by arriving bytes. With the socket as
        // context, the timer's action is dropped once the socket is deleted.
        QTimer::singleShot(readTimeoutMs_, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Data or a disconnect that came before the signals were connected would not be announced
        // again.
        if (socket->bytesAvailable() > 0 || socket->state() != QLocalSocket::ConnectedState)
            readConnection(socket);
    }
}

void InstanceMessageServer::readConnection(QLocalSocket* socket)
{
    char kind = 0;
    QByteArray body;
    // peek leaves the bytes in the buffer, so the next call sees the frame from its length prefix
    // again.
    const auto state = instancesocket::DecodeMessage(socket->peek(socket->bytesAvailable()), kind, body);
    if (state == instancesocket::FrameState::Incomplete && socket->state() == QLocalSocket::ConnectedState)
        return;
    // Complete, malformed, or the sender went away before finishing: this
    // connection is done either way.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    // An unfinished or malformed message is dropped without a signal. kind and body are captured
    // by value because the call runs after this method has returned.
    if (state == instancesocket::FrameState::Complete)
        QMetaObject::invokeMethod(
            this, [this, kind, body] { emit messageReceived(kind, body); }, Qt::QueuedConnection);
}

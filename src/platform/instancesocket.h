#pragma once
// The per-user local socket through which a later start of the program and
// other programs talk to the running instance. Every connection carries one
// framed message: a 4-byte big-endian length, then that many bytes, the first
// of which names the kind of message. The wire form is described in README.md
// ("Open command of other programs").
#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace instancesocket {

// Largest message accepted after the length prefix (kind byte included).
constexpr int MaxMessageSize = 64 * 1024;

// Message kinds (the first byte after the length).
constexpr char KindRestore = 'R';     // restore the running window; body: activation token
constexpr char KindOpenCommand = 'O'; // open command; body: key=value 8-bit text

// The folder that holds the socket: $XDG_RUNTIME_DIR when it is a private
// folder of this user, else "/tmp/<fallbackPrefix>-<uid>", created with mode
// 0700 (tightened to 0700 when it exists with wider rights). Empty when
// neither can be used safely (for example when the fallback is a link or
// belongs to someone else).
QString SocketFolder(const QString& fallbackPrefix);

// One message as it goes over the wire; empty when the body is too large.
QByteArray EncodeMessage(char kind, const QByteArray& body);

enum class FrameState { Incomplete, Complete, Malformed };

// Looks at the bytes received so far on one connection. Complete fills kind
// and body; Malformed means a zero or oversized length, which can never
// become a valid message. Bytes after a complete message are ignored.
FrameState DecodeMessage(const QByteArray& received, char& kind, QByteArray& body);

// Connects to a running instance. Returns null when nothing answers within
// timeoutMs (no socket, a stale socket without a listener, or a timeout).
std::unique_ptr<QLocalSocket> ConnectToInstance(const QString& socketPath, int timeoutMs);

// Writes one message on a connected socket and closes it. False when the
// message could not be handed to the system within timeoutMs.
bool SendMessage(QLocalSocket& socket, const QByteArray& message, int timeoutMs);

// True when the peer at the other end of a connected local socket runs as the
// same user as this process.
bool PeerIsCurrentUser(qintptr socketDescriptor);

} // namespace instancesocket

// The listening side in the running instance. It accepts connections of the
// same user only, reads one message per connection (dropping anything
// malformed, oversized or not complete within a few seconds) and reports each
// message by a queued signal, so that receivers never run inside the socket's
// own callbacks.
class InstanceMessageServer : public QObject
{
    Q_OBJECT
public:
    explicit InstanceMessageServer(QObject* parent = nullptr);
    ~InstanceMessageServer() override;

    // Listens at the socket path (only this user may connect). Fails when the
    // path is taken; callers remove a stale socket first.
    bool listen(const QString& socketPath);
    // Stops listening and removes the socket file.
    void close();
    bool isListening() const;
    QString socketPath() const;

    // How long one connection may take to deliver its message.
    void setReadTimeout(int milliseconds) { readTimeoutMs_ = milliseconds; }

signals:
    void messageReceived(char kind, const QByteArray& body);

private:
    void acceptConnections();
    void readConnection(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
    int readTimeoutMs_ = 5000;
};

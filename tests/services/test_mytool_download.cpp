// DownloadUrl against a small HTTP server on the loopback address that
// answers with a picture, an error page, bodies over the size limit, a
// redirect loop, no answer at all or no HTTP at all.
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "mytool_system.h"

namespace {

// Runs DownloadUrl against an HTTP server living in the test's own thread, so the server can only
// answer while DownloadUrl processes events during its wait. Each connection's bytes are collected
// until the request head is complete; the path in it then selects a canned reply, after which the
// server closes the connection. The tests check the returned flag together with the data buffer,
// and use the recorded request heads to see what was really asked for.
const QByteArray pictureBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, 'p');

class TestHttpServer : public QObject
{
public:
    TestHttpServer()
    {
        // Port 0 lets the system pick a free port, so test runs side by side do not collide; url()
        // reads the chosen one back.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
    }

    bool listening() const { return server.isListening(); }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }

    QList<QByteArray> requestHeads;

private:
    QTcpServer server;
    // TCP may deliver a request head in pieces, so each socket's bytes are kept here until the
    // blank line arrives.
    QHash<QTcpSocket*, QByteArray> pending;

    void accept()
    {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = pending[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // This copy must be taken before the remove below, which destroys the entry that buffer
        // refers to.
        const QByteArray head = buffer.left(end);
        pending.remove(socket);
        requestHeads << head;
        // For "GET /hop HTTP/1.1" this is "/hop"; value() gives an empty path for a malformed
        // line, which ends in the 500 reply.
        const QByteArray path = head.split(' ').value(1);
        // The connection stays open without a reply, so only the client's timeout can end the
        // download.
        if (path == "/slow")
            return; // never answers
        socket->write(response(path));
        // Closes only after the written reply has gone out.
        socket->disconnectFromHost();
    }

    // Without a length the closing connection marks the end of the body. Text passed in extra must
    // bring its own line ends.
    static QByteArray reply(const QByteArray& status, const QByteArray& body, bool withLength = true,
                            const QByteArray& extra = QByteArray())
    {
        QByteArray text = "HTTP/1.1 " + status + "\r\nContent-Type: application/octet-stream\r\n" + extra;
        if (withLength)
            text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return text + "Connection: close\r\n\r\n" + body;
    }

    static QByteArray response(const QByteArray& path)
    {
        if (path == "/picture.png")
            return reply("200 OK", pictureBytes);
        if (path == "/missing")
            return reply("404 Not Found", "no such picture");
        if (path == "/big")
            return reply("200 OK", QByteArray(5000, 'b'));
        // With no length announced, the size limit can only take effect by counting bytes as they
        // arrive.
        if (path == "/big-unannounced")
            return reply("200 OK", QByteArray(5000, 'b'), false);
        // The target is relative, so the client has to resolve it against the address it asked
        // for.
        if (path == "/hop")
            return reply("302 Found", "moved", true, "Location: /picture.png\r\n");
        if (path == "/loop")
            return reply("302 Found", "again", true, "Location: /loop\r\n");
        if (path == "/to-file")
            return reply("302 Found", "", true, "Location: file:///etc/passwd\r\n");
        if (path == "/garbage")
            return "THIS IS NOT HTTP\r\n\r\n";
        return reply("500 Internal Server Error", "?");
    }
};

} // namespace

TEST(DownloadUrl, AnswersOfALocalServer)
{
    TestHttpServer server;
    ASSERT_TRUE(server.listening());
    TDownloadLimits limits;
    // Lies between the 208 bytes of the picture and the 5000 of the big bodies.
    limits.maxBytes = 1000;
    limits.maxRedirects = 3;
    limits.timeoutMs = 800;

    const struct {
        const char* path;
        bool result;
        QByteArray data;
    } cases[] = {
        {"/picture.png", true, pictureBytes},
        {"/missing", false, "no such picture"}, // the error page stays
        {"/big", false, ""},
        {"/big-unannounced", false, ""},
        {"/hop", true, pictureBytes},
        {"/loop", false, ""},
        {"/to-file", false, ""},
        {"/garbage", false, ""},
        {"/slow", false, ""},
    };
    for (const auto& c : cases) {
        // The old content proves that the buffer is replaced or emptied in each case, failures
        // included.
        QByteArray data = "old";
        EXPECT_EQ(DownloadUrl(server.url(c.path), data, true, limits), c.result) << c.path;
        EXPECT_EQ(data, c.data) << c.path;
    }

    // The request asks for a fresh copy.
    ASSERT_FALSE(server.requestHeads.isEmpty());
    // The cases run in order, so the first head belongs to /picture.png.
    const QByteArray head = server.requestHeads.first();
    EXPECT_TRUE(head.startsWith("GET /picture.png HTTP/1.1"));
    EXPECT_TRUE(head.contains("User-Agent: Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko"));
    EXPECT_TRUE(head.contains("Cache-Control: no-cache"));
}

TEST(DownloadUrl, OnlyHttpAndHttps)
{
    TestHttpServer server;
    ASSERT_TRUE(server.listening());
    // Points at the running server's port, so that only the scheme is wrong.
    const QString ftp = server.url("/picture.png").replace("http://", "ftp://");
    for (const QString& url : {QStringLiteral("file:///etc/passwd"), ftp, QStringLiteral("http://"),
                               QStringLiteral("data:image/png;base64,iVBORw0KGgo="), QStringLiteral("not a url"),
                               QString()}) {
        QByteArray data = "old";
        EXPECT_FALSE(DownloadUrl(url, data)) << url.toStdString();
        EXPECT_TRUE(data.isEmpty());
    }
    // No refused address may lead to a request reaching the server.
    EXPECT_TRUE(server.requestHeads.isEmpty());
}

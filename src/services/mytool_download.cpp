// The HTTP download of mytool_system.h: QNetworkAccessManager driven by a
// local event loop, so the caller gets the bytes back synchronously.
#include "mytool_system.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

const char* const userAgent = "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko";

// The system's proxy settings, except for the machine itself.
class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString host = query.peerHostName();
        QHostAddress address;
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
            || (address.setAddress(host) && address.isLoopback()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

bool isHttpScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

// Blocks until the reply finishes, fails or hits a limit, while timers and network events of the
// calling thread keep running, so other code may run in between. False does not imply empty data:
// an HTTP error page is still handed over.
bool DownloadUrl(const QString& url, QByteArray& data, bool noUI, const TDownloadLimits& limits)
{
    // No dialog is shown in any case; the flag only mirrors the callers.
    Q_UNUSED(noUI);
    data.clear();
    // Strict parsing rejects a malformed address instead of repairing it. The application object
    // is required because the wait below depends on an event loop.
    const QUrl target(url.trimmed(), QUrl::StrictMode);
    if (!target.isValid() || !isHttpScheme(target) || target.host().isEmpty() || !QCoreApplication::instance())
        return false;

    QNetworkAccessManager manager;
    // The manager takes ownership of the factory, so it is not deleted here.
    manager.setProxyFactory(new SystemProxyFactory);
    manager.setCache(nullptr);

    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(userAgent));
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects from https to http are refused under this policy.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(qMax(0, limits.maxRedirects));
    // This limit concerns a stalled transfer and starts anew when bytes flow; the deadline timer
    // further down bounds the whole download, even one that trickles steadily.
    request.setTransferTimeout(qMax(1, limits.timeoutMs));

    QNetworkReply* reply = manager.get(request);
    bool tooLarge = false;
    bool timedOut = false;
    QByteArray body;

    const auto stopTooLarge = [&]() {
        // The flag must be set before abort(), which can emit finished at once. It also tells this
        // stop apart from other cancellations.
        tooLarge = true;
        reply->abort();
    };
    // An announced length over the limit ends the transfer before the body is collected. Without a
    // usable header, only the count of received bytes below applies.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&]() {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > limits.maxBytes)
            stopTooLarge();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&]() {
        body += reply->readAll();
        if (body.size() > limits.maxBytes)
            stopTooLarge();
    });
    // The body of a redirect is not the resource.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&]() { body.clear(); });

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&]() {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(qMax(1, limits.timeoutMs));
    // A reply that has already finished will not emit the signal again, so entering the loop then
    // would wait for nothing. User input is held back meanwhile, so clicks cannot start further
    // actions during the wait.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    // Bytes may remain that no readyRead delivered, so they are fetched and the size is tested
    // again. Exactly maxBytes is still accepted.
    if (!tooLarge && !timedOut) {
        body += reply->readAll();
        if (body.size() > limits.maxBytes)
            tooLarge = true;
    }
    // Status and error are copied out because the reply is deleted next. Disconnecting first keeps
    // the lambdas, which refer to local variables, from running during the deletion.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    reply->disconnect();
    delete reply;

    if (tooLarge || timedOut || error == QNetworkReply::OperationCanceledError
        || error == QNetworkReply::TimeoutError)
        return false;
    bool statusRead = false;
    const int code = status.toInt(&statusRead);
    if (!status.isValid() || !statusRead)
        return false;
    // The bytes of an error page (Qt's content and server error codes) stay
    // for the caller; a failure of the transfer itself (connection, TLS,
    // redirects) leaves nothing.
    const bool statusError = (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    if (error != QNetworkReply::NoError && !statusError)
        return false;
    // A 404 page arrives here with its bytes, fills data and still returns false, because the
    // error is not NoError.
    data = body;
    return error == QNetworkReply::NoError && code >= 200 && code < 400;
}

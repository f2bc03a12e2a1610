/*
 * Passes a composed mail to xdg-email, or opens a mailto URL when that tool is not found. Both
 * ways put the recipient through the same address check and drop it if it fails. With the tool, a
 * local event loop waits for the process to end, up to a limit shared by all calls. The result
 * then comes from the exit status, or is success if the process still runs.
 */
#include "myMAPI.h"

#include "mytool_system.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

int mailClientWaitMs = 15000;

} // namespace

void SetMailClientWaitMs(int milliseconds)
{
    // Zero or a negative value brings back the default of 15 seconds.
    mailClientWaitMs = milliseconds > 0 ? milliseconds : 15000;
}

bool IsPlainMailAddress(const QString& address)
{
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9._+'=!#^{}~/-]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    // The pattern allows a hyphen anywhere before the @, so a leading one is refused separately.
    return !address.startsWith(QLatin1Char('-')) && plain.match(address).hasMatch();
}

QString MailtoUrl(const QString& subject, const QString& body, const QString& attachmentFile,
                  const QString& recipientAddress)
{
    QString text = body;
    if (!attachmentFile.isEmpty()) {
        // With an empty body the path stands alone, without blank lines before it.
        if (!text.isEmpty())
            text += QStringLiteral("\r\n\r\n");
        text += QFileInfo(attachmentFile).absoluteFilePath();
    }
    QStringList query;
    // Encoding keeps an ampersand in the subject from starting a new field: "A & B" becomes
    // "A%20%26%20B".
    if (!subject.isEmpty())
        query << QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject));
    if (!text.isEmpty())
        query << QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(text));
    QString url = QStringLiteral("mailto:");
    if (IsPlainMailAddress(recipientAddress))
        url += recipientAddress;
    if (!query.isEmpty())
        url += QLatin1Char('?') + query.join(QLatin1Char('&'));
    return url;
}

bool SendMailMAPI(const QString& subject, const QString& body, const QString& attachmentFile,
                  const QString& senderName, const QString& senderAddress, const QString& recipientName,
                  const QString& recipientAddress)
{
    Q_UNUSED(senderName);
    Q_UNUSED(senderAddress);
    Q_UNUSED(recipientName);
    const QString attachment =
        attachmentFile.isEmpty() ? QString() : QFileInfo(attachmentFile).absoluteFilePath();
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (tool.isEmpty())
        return ShellOpenUrl(QUrl(MailtoUrl(subject, body, attachment, recipientAddress), QUrl::StrictMode));

    QStringList arguments{QStringLiteral("--utf8")};
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    if (!attachment.isEmpty())
        arguments << QStringLiteral("--attach") << attachment;
    if (IsPlainMailAddress(recipientAddress))
        arguments << recipientAddress;

    // xdg-email returns once the mail client took the mail, or runs as long
    // as a mail client it had to start. It gets no parent, so neither a
    // return from here nor the end of the program kills that client.
    auto* process = new QProcess;
    process->setProgram(tool);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(5000)) {
        delete process;
        return false;
    }
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    deadline.start(mailClientWaitMs);
    // If the process has already ended, its finished signal will not come again and the loop would
    // run until the deadline. User input is held back while waiting, but timers and other events
    // still run.
    if (process->state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (process->state() != QProcess::NotRunning) {
        // The loop lives on this stack frame, so the process is cut loose from it; from here on
        // the process object deletes itself when it finishes.
        process->disconnect(&loop);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool handedOver = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return handedOver;
}

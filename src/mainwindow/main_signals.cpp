/*
 * Turns termination signals into a Qt signal, answers dialogs when no user is there, and notices a
 * broken display connection. A signal travels from onTerminationSignal through signalPipe to the
 * socket notifier, whose readPipe emits Received. The display watch works apart from that:
 * watchDisplayMessages sits in front of the previous Qt message handler and calls the stored
 * function. Both keep their state in file-level variables, so they exist once per process.
 */
#include "main_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "qvdialogs.h"

namespace {

// Read end first, write end second; -1 means that no pipe has been made yet.
int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signalNumber)
{
    // The handler can interrupt code that is about to read errno, so write must not leave its own
    // value there.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe only loses a repeat of a signal already pending.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

bool InstallTerminationSignalHandlers()
{
    if (signalPipe[0] >= 0)
        return true;
    // The pipe has to exist before the first handler is set. Non-blocking ends keep the handler
    // from hanging on a full pipe and let the loop in readPipe stop at an empty one; close-on-exec
    // keeps the pipe out of started programs.
    if (::pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return false;
    }
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        if (::sigaction(signalNumber, &action, nullptr) != 0)
            return false;
    }
    return true;
}

namespace {

// Answers every box without a user: messages to the error output, the
// cautious answer to questions, no file or folder.
class UnattendedDialogProvider : public DialogProvider
{
public:
    int messageBox(const MessageRequest& request) override
    {
        std::fprintf(stderr, "%s\n", request.text.toLocal8Bit().constData());
        switch (request.buttons) {
        case MessageButtons::Ok:
            return IDOK;
        case MessageButtons::YesNo:
            return IDNO;
        case MessageButtons::YesNoCancel:
            return IDCANCEL;
        }
        return IDCANCEL;
    }
    QString selectFolder(const FolderRequest&) override { return {}; }
    QString openFile(const OpenFileRequest&) override { return {}; }
    QString saveFile(const SaveFileRequest&) override { return {}; }
    void beep() override {}
};

} // namespace

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent)
{
    if (!InstallTerminationSignalHandlers())
        return;
    FNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::readPipe);
}

TTerminationSignals::~TTerminationSignals() = default;

void TTerminationSignals::readPipe()
{
    unsigned char byte = 0;
    // One wake-up may stand for several signals, so the pipe is read until it is empty, with one
    // Received for each byte.
    while (::read(signalPipe[0], &byte, 1) == 1)
        emit Received(byte);
}

void InstallUnattendedDialogs()
{
    // Static, because the dialog code goes on using the provider after this function returns.
    static UnattendedDialogProvider provider;
    DialogProvider::setInstance(&provider);
}

namespace {

std::function<void()> displayLost;
QtMessageHandler handlerBeforeWatch = nullptr;
bool watchInstalled = false;
bool displayConnectionLost = false;

void watchDisplayMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The warning is written first, so the log tells why the program ended.
    if (handlerBeforeWatch)
        handlerBeforeWatch(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
    if (type != QtWarningMsg || displayConnectionLost || !displayLost || !IsDisplayLossMessage(message))
        return;
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return;
    // The flag is set before the call, so a further warning during it cannot start it again. The
    // local copy keeps the function alive even if it ends the watch itself, which empties
    // displayLost.
    displayConnectionLost = true;
    const std::function<void()> lost = displayLost;
    lost();
}

} // namespace

bool IsDisplayLossMessage(const QString& message)
{
    return message.startsWith(QLatin1String("The X11 connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection broke"));
}

void WatchForDisplayLoss(std::function<void()> lost)
{
    displayLost = std::move(lost);
    displayConnectionLost = false;
    // The handler is installed only once; a later call with another function just replaces
    // displayLost. Installing it twice would make handlerBeforeWatch point to the watch itself,
    // which would then call itself without end.
    if (displayLost && !watchInstalled) {
        handlerBeforeWatch = qInstallMessageHandler(watchDisplayMessages);
        watchInstalled = true;
    } else if (!displayLost && watchInstalled) {
        qInstallMessageHandler(handlerBeforeWatch);
        handlerBeforeWatch = nullptr;
        watchInstalled = false;
    }
}

bool DisplayConnectionLost()
{
    return displayConnectionLost;
}

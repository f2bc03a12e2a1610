#include "mysinglestart.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "instancesocket.h"
#include "mytool.h"
#include "mytool_start.h"
#include "qvAnsiIniFiles.h"
#include "windowactivation.h"

namespace {

// How long a later start waits for the running instance to answer.
constexpr int AnswerTimeoutMs = 1000;
// How long a start waits while another start is checking at the same moment.
constexpr int CheckLockTimeoutMs = 3000;

struct SingleStartState
{
    InstanceMessageServer* server = nullptr;
    TSingleStartEvents* events = nullptr;
    // The running instance found by FindRunningInstance.
    std::unique_ptr<QLocalSocket> found;
};

SingleStartState& unitState()
{
    static SingleStartState state;
    return state;
}

// "/name" or "-name", in any case, as one argument after the program.
bool hasSwitch(const QStringList& arguments, QLatin1String name)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.size() > 1 && (argument.at(0) == u'/' || argument.at(0) == u'-')
            && QStringView(argument).mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void dispatchMessage(char kind, const QByteArray& body)
{
    TSingleStartEvents* events = SingleStartEvents();
    if (kind == instancesocket::KindRestore) {
        emit events->RestoreWindowRequested(CheckedActivationToken(body));
    } else if (kind == instancesocket::KindOpenCommand) {
        const QString fileName = OpenCommandFileName(body);
        if (IsOpenableNoteFile(fileName))
            emit events->OpenNoteRequested(fileName);
    }
    // Other kinds come from newer or foreign senders and are ignored.
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent escapes decoded to bytes: within the two characters after "%",
// leading blanks are skipped and hexadecimal digits read up to the first
// other character; both characters are consumed, and no digit gives 0.
QByteArray percentDecoded(const QByteArray& value)
{
    QByteArray bytes;
    bytes.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) != '%') {
            bytes.append(value.at(i));
            continue;
        }
        int code = 0;
        qsizetype at = i + 1;
        const qsizetype limit = qMin(i + 3, value.size());
        while (at < limit && value.at(at) == ' ')
            ++at;
        for (; at < limit && hexDigit(value.at(at)) >= 0; ++at)
            code = code * 16 + hexDigit(value.at(at));
        bytes.append(static_cast<char>(code));
        i += 2;
    }
    return bytes;
}

} // namespace

QString SingleInstanceSocketPath()
{
    const QString folder = instancesocket::SocketFolder(QLatin1String(SingleStartMark));
    if (folder.isEmpty())
        return {};
    return QStringLiteral("%1/%2-%3-%4")
        .arg(folder, QLatin1String(SingleStartMark), QLatin1String(SingleStartVersion))
        .arg(static_cast<qulonglong>(::geteuid()));
}

bool FindRunningInstance(const QString& socketPath)
{
    unitState().found = instancesocket::ConnectToInstance(socketPath, AnswerTimeoutMs);
    return unitState().found != nullptr;
}

bool SkipSingleInstanceCheck(const QString& programFile)
{
    return QFileInfo(programFile).fileName().toLower() != QLatin1String("quorvane")
           && QFileInfo::exists(programFile + QLatin1String(".mad"));
}

SingleStartOutcome StartSingleInstance(const QStringList& arguments, const QByteArray& activationToken)
{
    if (SkipSingleInstanceCheck(QCoreApplication::applicationFilePath()))
        return {};
    const QString socketPath = SingleInstanceSocketPath();
    if (socketPath.isEmpty()) {
        qWarning("No private folder for the instance socket; starting without the single-instance check");
        return {};
    }
    return StartSingleInstanceAt(socketPath, arguments, activationToken);
}

SingleStartOutcome StartSingleInstanceAt(const QString& socketPath, const QStringList& arguments,
                                         const QByteArray& activationToken)
{
    SingleStartState& state = unitState();
    bool handedOver = false;
    {
        // Two starts at the same moment take turns, so that neither removes
        // the socket the other has just begun to listen on.
        QLockFile checkLock(socketPath + QLatin1String(".lock"));
        const bool locked = checkLock.tryLock(CheckLockTimeoutMs);
        if (FindRunningInstance(socketPath)) {
            const QByteArray message =
                instancesocket::EncodeMessage(instancesocket::KindRestore, CheckedActivationToken(activationToken));
            if (!instancesocket::SendMessage(*state.found, message, AnswerTimeoutMs))
                qWarning("The running instance did not take the restore request");
            state.found.reset();
            handedOver = true;
        } else {
            // Nothing answers: what lies there is left from an instance that
            // ended without closing its socket.
            if (locked)
                QLocalServer::removeServer(socketPath);
            if (!state.server) {
                state.server = new InstanceMessageServer;
                QObject::connect(state.server, &InstanceMessageServer::messageReceived, SingleStartEvents(),
                                 &dispatchMessage);
            }
            // Without the lock another start may be just taking the path over,
            // and listening would replace its socket.
            if (!locked && QFileInfo::exists(socketPath))
                qWarning("The instance socket is busy; starting without the single-instance check");
            else if (!state.server->isListening() && !state.server->listen(socketPath))
                qWarning("Cannot listen on the instance socket; a later start will not find this instance");
            // A restart frees the socket first, so the new process does not
            // hand over to this one.
            SetBeforeRestartHook(&ReleaseSingleInstance);
        }
    }
    if (!handedOver)
        return {};
    if (hasSwitch(arguments, QLatin1String("uninstall"))) {
        ShowInfoMessageSysModal(QString::fromLatin1(SingleStartUninstallError));
        return {false, ExitCodeFatal};
    }
    return {false, ExitCodeHandOver};
}

TSingleStartEvents* SingleStartEvents()
{
    SingleStartState& state = unitState();
    if (!state.events)
        state.events = new TSingleStartEvents;
    return state.events;
}

bool SingleInstanceIsListening()
{
    return unitState().server && unitState().server->isListening();
}

void ReleaseSingleInstance()
{
    if (unitState().server)
        unitState().server->close();
}

void EndSingleInstance()
{
    SingleStartState& state = unitState();
    ReleaseSingleInstance();
    SetBeforeRestartHook({});
    delete state.server;
    state.server = nullptr;
    delete state.events;
    state.events = nullptr;
    state.found.reset();
}

QString OpenCommandFileName(const QByteArray& text)
{
    TMySimpleIni block("OpenCommand");
    block.SetText(text);
    if (block.ReadString("Command", QString()) != QLatin1String(OpenCommandName))
        return {};
    // The escapes stand for bytes. Taken back to UTF-8 the value keeps every
    // character as it arrived; the decoded bytes are then read like any text
    // of the block (UTF-8 when valid, else the ANSI code page), so a UTF-8
    // file name sent as escapes arrives whole.
    return DecodeTextBytes(percentDecoded(block.ReadString("VxtFile", QString()).toUtf8()));
}

bool IsOpenableNoteFile(const QString& fileName)
{
    if (!fileName.startsWith(u'/'))
        return false;
    for (QChar c : fileName)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    static const QStringList noteExtensions{QStringLiteral("rvf"), QStringLiteral("rvfenc"), QStringLiteral("tbl"),
                                            QStringLiteral("dgr")};
    if (!noteExtensions.contains(QFileInfo(fileName).suffix(), Qt::CaseInsensitive))
        return false;
    struct stat info {};
    return ::stat(QFile::encodeName(fileName).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

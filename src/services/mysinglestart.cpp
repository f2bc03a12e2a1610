#include "mysinglestart.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPair>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "instancesocket.h"
#include "mytool.h"
#include "mytool_internal.h"
#include "mytool_start.h"
#include "qvAnsiIniFiles.h"
#include "windowactivation.h"

namespace {

// How long a later start waits for the running instance to answer.
constexpr int AnswerTimeoutMs = 1000;
// How long a start waits while another start is checking at the same moment.
constexpr int CheckLockTimeoutMs = 3000;
// How often, and how far apart, a start tries the claim on a data folder
// that another process holds (it may be closing, still saving its files).
constexpr int ClaimAttempts = 50;
constexpr int ClaimRetryMs = 100;
// The largest claim file that is read.
constexpr qint64 ClaimTextLimit = 8192;

struct SingleStartState
{
    InstanceMessageServer* server = nullptr;
    TSingleStartEvents* events = nullptr;
    // The running instance found by FindRunningInstance.
    std::unique_ptr<QLocalSocket> found;
    QByteArray activationToken;
    // The claim on the data folder: the open, locked file and its name.
    int claimDescriptor = -1;
    QString claimFile;
    bool inUseElsewhere = false;
    // Messages that came while the main window was still being made.
    bool holding = false;
    QList<QPair<char, QByteArray>> held;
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
    SingleStartState& state = unitState();
    if (state.holding) {
        state.held.append({kind, body});
        return;
    }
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

// Asks the instance at the socket to restore its window. True when it
// answered; an instance of another user never does.
bool handOver(const QString& socketPath, const QByteArray& activationToken)
{
    SingleStartState& state = unitState();
    if (!FindRunningInstance(socketPath))
        return false;
    if (!instancesocket::PeerIsCurrentUser(state.found->socketDescriptor())) {
        state.found.reset();
        return false;
    }
    const QByteArray message =
        instancesocket::EncodeMessage(instancesocket::KindRestore, CheckedActivationToken(activationToken));
    if (!instancesocket::SendMessage(*state.found, message, AnswerTimeoutMs))
        qWarning("The running instance did not take the restore request");
    state.found.reset();
    return true;
}

// The end of a start that handed over.
SingleStartOutcome handedOverOutcome(const QStringList& arguments)
{
    if (hasSwitch(arguments, QLatin1String("uninstall"))) {
        ShowInfoMessageSysModal(QString::fromLatin1(SingleStartUninstallError));
        return {false, ExitCodeFatal};
    }
    return {false, ExitCodeHandOver};
}

QString ownSocketPath()
{
    const SingleStartState& state = unitState();
    return state.server && state.server->isListening() ? state.server->socketPath() : QString();
}

enum class ClaimResult { Taken, HeldElsewhere, Impossible };

// One attempt at the exclusive lock of the claim file. The name must still
// lead to the locked file afterwards: its holder may have removed it (and
// another start made it anew) in between.
ClaimResult tryClaim(const QByteArray& path, int& descriptor)
{
    descriptor = -1;
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return ClaimResult::Impossible;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? ClaimResult::HeldElsewhere : ClaimResult::Impossible;
    }
    struct stat opened
    {
    };
    struct stat named
    {
    };
    if (::fstat(fd, &opened) != 0 || ::lstat(path.constData(), &named) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        ::close(fd);
        return ClaimResult::HeldElsewhere;
    }
    descriptor = fd;
    return ClaimResult::Taken;
}

// What the claim file says: the host, then the socket of its instance.
QByteArray claimText()
{
    return QSysInfo::machineHostName().toUtf8() + '\n' + QFile::encodeName(ownSocketPath()) + '\n';
}

// The socket named by the holder of a claim file, when it runs on this host.
QString claimedSocket(const QString& claimFile)
{
    QFile file(claimFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.read(ClaimTextLimit).split('\n');
    if (lines.size() < 2 || lines.at(0) != QSysInfo::machineHostName().toUtf8() ||
        !lines.at(1).startsWith('/'))
        return {};
    return QFile::decodeName(lines.at(1));
}

void releaseClaim()
{
    SingleStartState& state = unitState();
    if (state.claimDescriptor < 0)
        return;
    // Removed while still held, so that nobody locks the old file and then
    // finds it gone; only while the name still leads to this file (someone
    // may have removed it, and another start made its own in its place).
    const QByteArray path = QFile::encodeName(state.claimFile);
    struct stat held
    {
    };
    struct stat named
    {
    };
    if (::fstat(state.claimDescriptor, &held) == 0 && ::lstat(path.constData(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::unlink(path.constData());
    ::close(state.claimDescriptor);
    state.claimDescriptor = -1;
    state.claimFile.clear();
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
    state.activationToken = activationToken;
    bool handedOver = false;
    {
        // Two starts at the same moment take turns, so that neither removes
        // the socket the other has just begun to listen on.
        QLockFile checkLock(socketPath + QLatin1String(".lock"));
        const bool locked = checkLock.tryLock(CheckLockTimeoutMs);
        if (handOver(socketPath, activationToken)) {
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
    return handedOverOutcome(arguments);
}

QString DataFolderClaimFileName(const QString& configDir)
{
    return IncludeTrailingSlash(configDir) + QStringLiteral("quorvane.instance.tmp");
}

SingleStartOutcome ClaimDataFolder(const QString& configDir, const QStringList& arguments,
                                   const QByteArray& activationToken)
{
    SingleStartState& state = unitState();
    state.inUseElsewhere = false;
    // A renamed test build with its ".mad" file starts alongside.
    if (configDir.isEmpty() || SkipSingleInstanceCheck(QCoreApplication::applicationFilePath()))
        return {};
    const QString fileName = DataFolderClaimFileName(configDir);
    if (state.claimDescriptor >= 0) {
        if (state.claimFile == fileName)
            return {};
        releaseClaim();
    }
    const QByteArray path = QFile::encodeName(fileName);
    for (int attempt = 0; attempt < ClaimAttempts; ++attempt) {
        int descriptor = -1;
        const ClaimResult result = tryClaim(path, descriptor);
        if (result == ClaimResult::Impossible) {
            qWarning("Cannot lock %s; starting without the data folder check", path.constData());
            return {};
        }
        if (result == ClaimResult::Taken) {
            const QByteArray text = claimText();
            if (::ftruncate(descriptor, 0) != 0 ||
                ::pwrite(descriptor, text.constData(), text.size(), 0) != text.size())
                qWarning("Cannot write %s", path.constData());
            state.claimDescriptor = descriptor;
            state.claimFile = fileName;
            return {};
        }
        const QString socket = claimedSocket(fileName);
        if (!socket.isEmpty() && socket != ownSocketPath() && handOver(socket, activationToken))
            return handedOverOutcome(arguments);
        mytool_internal::RetryWait(ClaimRetryMs);
    }
    qWarning("The data folder is in use by another process that does not answer; starting alongside it");
    state.inUseElsewhere = true;
    return {};
}

bool DataFolderInUseElsewhere()
{
    return unitState().inUseElsewhere;
}

QByteArray StartActivationToken()
{
    return unitState().activationToken;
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
    releaseClaim();
    StopAnsweringLaterStarts();
}

void HoldSingleStartMessages(bool hold)
{
    SingleStartState& state = unitState();
    state.holding = hold;
    if (hold)
        return;
    const auto messages = std::exchange(state.held, {});
    for (const auto& [kind, body] : messages)
        dispatchMessage(kind, body);
}

int HeldSingleStartMessageCount()
{
    return static_cast<int>(unitState().held.size());
}

void StopAnsweringLaterStarts()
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
    state.activationToken.clear();
    state.inUseElsewhere = false;
    state.holding = false;
    state.held.clear();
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

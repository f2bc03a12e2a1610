#include "MyExceptionHandler.h"

#include "myTaskDialog.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_start.h"
#include "mytool_system.h"

#include <QDateTime>
#include <QFile>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <sys/syscall.h>
#include <typeinfo>
#include <unistd.h>

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int fatalSignalCount = sizeof(fatalSignals) / sizeof(fatalSignals[0]);
constexpr int maxFrames = 64;

const char* const reportSeparator =
    "----------------------------------------------------------------------\r\n";

struct CrashReporterState
{
    bool started = false;
    QString productName = QStringLiteral("QV-Quorvane");
    QString logFile;
    QString reportLanguage;
    bool reporting = false;
    CrashReportActionHandler actionHandler;
    std::terminate_handler previousTerminate = nullptr;
    QtMessageHandler previousMessageHandler = nullptr;
    struct sigaction previousActions[fatalSignalCount];
    std::unique_ptr<char[]> stackMemory;
    stack_t previousStack{};
};

CrashReporterState& reporter()
{
    static CrashReporterState state;
    return state;
}

// What the signal handlers read: plain memory prepared beforehand, so they
// need neither the heap nor a lock.
struct SignalHeader
{
    char text[8192];
    size_t length = 0;
};

char signalLogPath[4096];
SignalHeader signalHeaders[2];
std::atomic<int> activeSignalHeader{0};
std::atomic<long> utcOffsetSeconds{0};
// A report of this end was already written (terminate or a fatal Qt
// message), so the SIGABRT that follows writes none.
std::atomic<bool> fatalReportWritten{false};
std::atomic<long> reportingThread{0};

// ---- async-signal-safe writing --------------------------------------------

void writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        length -= size_t(written);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

void writeNumber(int fd, unsigned long long value, int width)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 24);
    while (count < width && count < 24)
        digits[count++] = '0';
    char out[24];
    for (int i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    writeAll(fd, out, size_t(count));
}

void writeHex(int fd, unsigned long long value)
{
    char out[2 + 16];
    out[0] = '0';
    out[1] = 'x';
    for (int i = 0; i < 16; ++i)
        out[2 + i] = "0123456789abcdef"[(value >> (60 - 4 * i)) & 0xF];
    writeAll(fd, out, sizeof(out));
}

// Local time as "yyyy-mm-dd hh:nn:ss" from the offset noted beforehand.
void writeDateTime(int fd, long long seconds)
{
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days since 1970-01-01 to a civil date.
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    writeNumber(fd, (unsigned long long)year, 4);
    writeText(fd, "-");
    writeNumber(fd, (unsigned long long)month, 2);
    writeText(fd, "-");
    writeNumber(fd, (unsigned long long)day, 2);
    writeText(fd, " ");
    writeNumber(fd, (unsigned long long)(rest / 3600), 2);
    writeText(fd, ":");
    writeNumber(fd, (unsigned long long)(rest / 60 % 60), 2);
    writeText(fd, ":");
    writeNumber(fd, (unsigned long long)(rest % 60), 2);
}

const char* signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

const char* signalDescription(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV: return "Segmentation fault";
    case SIGBUS: return "Bus error";
    case SIGFPE: return "Floating point exception";
    case SIGILL: return "Illegal instruction";
    case SIGABRT: return "Aborted";
    default: return "Fatal signal";
    }
}

void writeFieldName(int fd, const char* name)
{
    writeText(fd, name);
    for (size_t i = std::strlen(name); i < 19; ++i)
        writeText(fd, " ");
    writeText(fd, ": ");
}

void writeSignalReport(int signalNumber, const siginfo_t* info)
{
    if (signalLogPath[0] == 0)
        return;
    const int fd = ::open(signalLogPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeText(fd, reportSeparator);
    writeFieldName(fd, "date/time");
    writeDateTime(fd, (long long)::time(nullptr) + utcOffsetSeconds.load());
    writeText(fd, "\r\n");
    const SignalHeader& header = signalHeaders[activeSignalHeader.load()];
    writeAll(fd, header.text, header.length);
    writeFieldName(fd, "exception class");
    writeText(fd, signalName(signalNumber));
    writeText(fd, "\r\n");
    writeFieldName(fd, "exception message");
    writeText(fd, signalDescription(signalNumber));
    // An address only for a fault the processor reported; a signal sent by
    // kill() carries the sender's process id in its place.
    if (info && signalNumber != SIGABRT && info->si_code > 0) {
        writeText(fd, " at address ");
        writeHex(fd, (unsigned long long)(uintptr_t)info->si_addr);
    }
    writeText(fd, "\r\n");
    writeText(fd, "call stack:\r\n");
    void* frames[maxFrames];
    const int count = ::backtrace(frames, maxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    writeText(fd, "\r\n");
    ::fsync(fd);
    ::close(fd);
}

[[noreturn]] void quietExit()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

void fatalSignalHandler(int signalNumber, siginfo_t* info, void*)
{
    if (ExitOnException)
        ::_exit(0);
    const long self = long(::syscall(SYS_gettid));
    long expected = 0;
    if (reportingThread.compare_exchange_strong(expected, self)) {
        if (!(signalNumber == SIGABRT && fatalReportWritten.load())) {
            writeSignalReport(signalNumber, info);
            writeText(STDERR_FILENO, "QV-Quorvane: fatal error ");
            writeText(STDERR_FILENO, signalName(signalNumber));
            writeText(STDERR_FILENO, signalLogPath[0] ? ", report appended to " : "\n");
            if (signalLogPath[0]) {
                writeText(STDERR_FILENO, signalLogPath);
                writeText(STDERR_FILENO, "\n");
            }
        }
    } else if (expected != self) {
        // Another thread is writing its report and ends the process next;
        // give it the time to finish.
        for (int i = 0; i < 50; ++i) {
            const timespec pause{0, 100 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
    // End the way the signal ends a process: the default action, delivered
    // when this handler returns.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// ---- the report text --------------------------------------------------------

QString fieldLine(const QString& name, const QString& value)
{
    return name.leftJustified(19, QLatin1Char(' ')) + QStringLiteral(": ") + value + QStringLiteral("\r\n");
}

QString headerText()
{
    QString text = fieldLine(QStringLiteral("product"), reporter().productName);
    for (const auto& field : BugReportFields())
        text += fieldLine(field.first, field.second);
    return text;
}

QString demangle(const char* name)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString text = QString::fromLocal8Bit(status == 0 && readable ? readable : name);
    std::free(readable);
    return text;
}

void writeFatalReport(const QString& exceptionClass, const QString& message)
{
    AppendToErrorLog(BuildCrashReport(exceptionClass, message, CurrentCallStack()));
    fatalReportWritten = true;
    std::fprintf(stderr, "QV-Quorvane: fatal error: %s: %s\n", qUtf8Printable(exceptionClass),
                 qUtf8Printable(message));
}

[[noreturn]] void onTerminate()
{
    if (ExitOnException)
        quietExit();
    QString exceptionClass;
    QString message;
    DescribeException(std::current_exception(), exceptionClass, message);
    if (exceptionClass.isEmpty()) {
        exceptionClass = QStringLiteral("std::terminate");
        message = QStringLiteral("terminate called without an active exception");
    }
    writeFatalReport(exceptionClass, message);
    std::abort();
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        if (ExitOnException)
            quietExit();
        QString text = message;
        if (context.file)
            text += QStringLiteral(" (%1:%2)").arg(QString::fromLocal8Bit(context.file)).arg(context.line);
        writeFatalReport(QStringLiteral("Qt fatal error"), text);
    }
    if (QtMessageHandler previous = reporter().previousMessageHandler)
        previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

} // namespace

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

void InitMyExceptionHandler()
{
    CrashReporterState& state = reporter();
    if (state.started)
        return;
    state.started = true;
    fatalReportWritten = false;
    reportingThread = 0;

    // The first back trace loads the unwinder; do it now, not in a handler.
    void* frames[2];
    ::backtrace(frames, 2);

    state.previousTerminate = std::set_terminate(onTerminate);
    state.previousMessageHandler = qInstallMessageHandler(onQtMessage);

    // An alternate stack, so a stack overflow can still be reported.
    const size_t stackSize = 256 * 1024;
    state.stackMemory = std::make_unique<char[]>(stackSize);
    stack_t stack{};
    stack.ss_sp = state.stackMemory.get();
    stack.ss_size = stackSize;
    stack.ss_flags = 0;
    ::sigaltstack(&stack, &state.previousStack);

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = fatalSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < fatalSignalCount; ++i)
        ::sigaction(fatalSignals[i], &action, &state.previousActions[i]);

    RefreshCrashReportFields();
}

void DoneMyExceptionHandler()
{
    CrashReporterState& state = reporter();
    if (!state.started)
        return;
    state.started = false;
    for (int i = 0; i < fatalSignalCount; ++i)
        ::sigaction(fatalSignals[i], &state.previousActions[i], nullptr);
    qInstallMessageHandler(state.previousMessageHandler);
    std::set_terminate(state.previousTerminate);
    stack_t disabled{};
    disabled.ss_flags = SS_DISABLE;
    ::sigaltstack((state.previousStack.ss_flags & SS_DISABLE) ? &disabled : &state.previousStack, nullptr);
    state.stackMemory.reset();
    state.actionHandler = nullptr;
}

bool MyExceptionHandlerStarted()
{
    return reporter().started;
}

void SetupCrashReport(const QString& productName, const QString& errorLogPath)
{
    CrashReporterState& state = reporter();
    if (!productName.isEmpty())
        state.productName = productName;
    state.logFile = errorLogPath;
    const QByteArray encoded = QFile::encodeName(errorLogPath);
    if (!errorLogPath.isEmpty() && encoded.size() < qsizetype(sizeof(signalLogPath))) {
        std::memcpy(signalLogPath, encoded.constData(), size_t(encoded.size()));
        signalLogPath[encoded.size()] = 0;
    } else {
        signalLogPath[0] = 0;
    }
    if (!errorLogPath.isEmpty())
        DeleteFileOlderThan(errorLogPath, 7);
    RefreshCrashReportFields();
}

QString CrashReportProductName()
{
    return reporter().productName;
}

QString CrashReportLogFile()
{
    return reporter().logFile;
}

QString ErrorLogFile()
{
    return IncludeTrailingSlash(AAA.ConfigDir) + QStringLiteral("quorvane.err");
}

// ---------------------------------------------------------------------------
// Reports
// ---------------------------------------------------------------------------

QList<QPair<QString, QString>> BugReportFields()
{
    QList<QPair<QString, QString>> fields;
    fields << qMakePair(QStringLiteral("myVERSION"), QString::fromLatin1(ProgramVersionText));
    fields << qMakePair(QStringLiteral("myWindows"), GetWindowsVersionText());
    if (!AAA.ProgramDir.isEmpty()) {
        fields << qMakePair(QStringLiteral("QV_RichEdit"), QString::fromLatin1(RichEditVersionText));
        fields << qMakePair(QStringLiteral("QV_Language"), AAA.Language);
    }
    return fields;
}

void RefreshCrashReportFields()
{
    const int next = 1 - activeSignalHeader.load();
    QByteArray text = headerText().toUtf8();
    SignalHeader& header = signalHeaders[next];
    const size_t length = qMin(size_t(text.size()), sizeof(header.text));
    std::memcpy(header.text, text.constData(), length);
    header.length = length;
    activeSignalHeader = next;
    utcOffsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
}

QString PreparedSignalReportHeader()
{
    const SignalHeader& header = signalHeaders[activeSignalHeader.load()];
    return QString::fromUtf8(header.text, qsizetype(header.length));
}

QString BuildCrashReport(const QString& exceptionClass, const QString& message, const QString& callStack)
{
    QString text = QString::fromLatin1(reportSeparator);
    text += fieldLine(QStringLiteral("date/time"),
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    text += headerText();
    text += fieldLine(QStringLiteral("exception class"), exceptionClass);
    QString oneLineMessage = message;
    oneLineMessage.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text += fieldLine(QStringLiteral("exception message"), oneLineMessage);
    text += QStringLiteral("call stack:\r\n");
    for (const QString& frame : callStack.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        text += frame.trimmed() + QStringLiteral("\r\n");
    return text;
}

QString CurrentCallStack()
{
    void* frames[maxFrames];
    const int count = ::backtrace(frames, maxFrames);
    char** symbols = ::backtrace_symbols(frames, count);
    if (!symbols)
        return QString();
    QStringList lines;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i) {
        QString line = QString::fromLocal8Bit(symbols[i]);
        // "binary(_ZN...+0x1f) [0x...]": make the function name readable.
        const qsizetype open = line.indexOf(QLatin1Char('('));
        const qsizetype plus = line.indexOf(QLatin1Char('+'), open);
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLocal8Bit();
            line = line.left(open + 1) + demangle(mangled.constData()) + line.mid(plus);
        }
        lines << line;
    }
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

void DescribeException(std::exception_ptr exception, QString& exceptionClass, QString& message)
{
    exceptionClass.clear();
    message.clear();
    if (!exception)
        return;
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& error) {
        exceptionClass = demangle(typeid(error).name());
        message = QString::fromLocal8Bit(error.what());
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        exceptionClass = type ? demangle(type->name()) : QStringLiteral("unknown exception");
    }
}

void SetCrashReportActionHandler(CrashReportActionHandler handler)
{
    reporter().actionHandler = std::move(handler);
}

void HandleUnexpectedException(std::exception_ptr exception)
{
    if (ExitOnException)
        HardExit(0);
    CrashReporterState& state = reporter();
    TCrashReport report;
    DescribeException(exception, report.ExceptionClass, report.Message);
    report.Text = BuildCrashReport(report.ExceptionClass, report.Message, CurrentCallStack());
    if (state.reporting) {
        // A failure while the question of another one is open is only
        // recorded.
        AppendToErrorLog(report.Text);
        return;
    }
    state.reporting = true;
    try {
        bool handled = false;
        if (state.actionHandler)
            state.actionHandler(TCrashAction::ShowReport, report, handled);
        else
            CrashReportExceptionHandler(TCrashAction::ShowReport, report, QString(), handled);
    } catch (const HardExitRequest&) {
        state.reporting = false;
        throw;
    } catch (...) {
        // A failure of the report itself must not take the program down.
    }
    state.reporting = false;
    if (report.SaveToLog)
        AppendToErrorLog(report.Text);
}

void CrashReportExceptionHandler(TCrashAction action, TCrashReport& report, const QString& reportLanguage,
                                 bool& handled)
{
    if (action != TCrashAction::ShowReport)
        return;
    handled = true;
    const bool sent = SendBugReport(reportLanguage, report.Text);
    if (sent && !FileExistsEx(CrashReportLogFile()))
        report.SaveToLog = false;
}

bool IsGermanReportLanguage(const QString& reportLanguage)
{
    const QString language = reportLanguage.trimmed().toLower();
    return language == QLatin1String("german") || language == QLatin1String("german.lng");
}

bool SendBugReport(const QString& reportLanguage, const QString& reportText)
{
    reporter().reportLanguage = reportLanguage;
    const bool german = IsGermanReportLanguage(reportLanguage);
    // The report is on the clipboard before the question asks the person to
    // paste it; it stays there whatever the answer.
    CopyTextToClipboard(reportText);
    const QString caption = german ? QStringLiteral("Bug-Report senden") : QStringLiteral("Send bug report");
    const QString text = german
        ? QStringLiteral("Der Bug-Report wurde in die <b>Zwischenablage</b> kopiert.<p>"
                         "Bitte verwenden Sie unser Ticket-System zum Senden des Bug-Reports und f\u00FCgen ihn "
                         "mit <b>Strg+V</b> in das Kontaktformular ein.")
        : QStringLiteral("The bugreport has been copied to the <b>Clipboard</b>.<p>"
                         "Please use our ticket system to send the bug report and paste it with <b>Ctrl+V</b> "
                         "into the contact form.");
    const QStringList buttons = german
        ? QStringList{QStringLiteral("Bug-Report senden"), QStringLiteral("Abbrechen")}
        : QStringList{QStringLiteral("Send bug report"), QStringLiteral("Cancel")};
    if (TaskQuestionTopMost(caption, text, buttons) != 1)
        return false;
    ShellOpenUrl(QUrl(QString::fromLatin1(BugReportPageUrl)));
    return true;
}

bool AppendToErrorLog(const QString& text)
{
    const QString path = reporter().logFile;
    if (path.isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray bytes = text.toUtf8();
    const char* data = bytes.constData();
    size_t left = size_t(bytes.size());
    bool complete = true;
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            complete = false;
            break;
        }
        data += written;
        left -= size_t(written);
    }
    if (::fsync(fd) != 0)
        complete = false;
    ::close(fd);
    return complete;
}

bool QVApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const HardExitRequest&) {
        throw;
    } catch (...) {
        HandleUnexpectedException(std::current_exception());
        return false;
    }
}

#pragma once
// The crash reporter and what the program adds to its reports.
//
// Two kinds of failure reach it:
//  - an exception that escapes an event handler (QVApplication::notify
//    catches it, or code calls HandleUnexpectedException itself): the report
//    is built, the person is asked whether to send it (copied to the
//    clipboard and the ticket page opened only when they choose to) and it
//    is appended to the error log;
//  - a fatal end: an uncaught exception (std::terminate), a fatal Qt message
//    or one of the signals SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. The
//    report with a back trace is appended to the error log and the process
//    ends as it would have; the next start finds the log ("quorvane.err" in
//    the configuration folder) and the bug-report dialog shows it. The
//    signal handlers use only async-signal-safe calls: the report's header
//    is prepared beforehand (RefreshCrashReportFields).
// Once ExitOnException (myglobal.h) is set, at the very end of the main
// window's close handling, every later failure ends the process at once
// with exit code 0 and writes nothing.
//
// Set-up: InitMyExceptionHandler() at the start of the services (installs
// the handlers), SetupCrashReport() when the configuration folder is known,
// DoneMyExceptionHandler() at the end.
#include <QApplication>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <functional>

// The page where reports are filed, and the maker's web site.
inline const char* const BugReportPageUrl = "https://www.tulvek.example/quorvane/bugreport";
inline const char* const ProgramHomepageUrl = "https://www.tulvek.example/quorvane/";

// The version texts the reports and the dialogs show.
inline const char* const ProgramVersionText = "7.1";
inline const char* const RichEditVersionText = "v17.4.2";

// Installs the handlers once (std::set_terminate, the Qt message handler,
// the fatal-signal handlers on an alternate stack) and prepares the header.
void InitMyExceptionHandler();
// Puts the handlers that were there before back.
void DoneMyExceptionHandler();
bool MyExceptionHandlerStarted();

// The product name of the reports and the error log they are appended to;
// an empty path switches saving off. A log whose date lies more than 7 days
// back is deleted.
void SetupCrashReport(const QString& productName, const QString& errorLogPath);
QString CrashReportProductName();
// The log reports are appended to; empty when saving is off.
QString CrashReportLogFile();
// "quorvane.err" in the configuration folder, the file the bug-report
// dialog shows.
QString ErrorLogFile();

// The fields every report carries after its date and product: "myVERSION",
// "myWindows" and, once the data folders are set up (ProgramDir not empty),
// "QV_RichEdit" and "QV_Language". No computer or user name.
QList<QPair<QString, QString>> BugReportFields();
// Prepares the header that the fatal-signal path writes from the current
// fields; called by SetupCrashReport and again after a language change.
void RefreshCrashReportFields();
// The header lines (product and fields) a fatal signal writes now.
QString PreparedSignalReportHeader();
// A whole report: a separator line, the date, the product, the fields, the
// exception's class and message and the call stack; lines end in CR LF.
QString BuildCrashReport(const QString& exceptionClass, const QString& message, const QString& callStack);
// The current call stack, one frame per line.
QString CurrentCallStack();

enum class TCrashAction {
    // The report is about to be shown.
    ShowReport,
    Other
};

struct TCrashReport
{
    QString ExceptionClass;
    QString Message;
    QString Text;
    // Appended to the error log after the handlers ran.
    bool SaveToLog = true;
};

// The main window's crash-reporter event: it gets the action, the report
// and the handled flag, and normally passes them to
// CrashReportExceptionHandler. Without one, that handler runs directly.
using CrashReportActionHandler = std::function<void(TCrashAction action, TCrashReport& report, bool& handled)>;
void SetCrashReportActionHandler(CrashReportActionHandler handler);

// Reports an exception that nothing else handled (see above). With
// ExitOnException it ends the process silently (HardExit(0)).
void HandleUnexpectedException(std::exception_ptr exception);
// The class name and message of an exception.
void DescribeException(std::exception_ptr exception, QString& exceptionClass, QString& message);

// For ShowReport: marks the report handled and offers to send it
// (SendBugReport); when it was sent and the error log does not exist yet,
// it is not saved there either. Other actions are left alone.
void CrashReportExceptionHandler(TCrashAction action, TCrashReport& report, const QString& reportLanguage,
                                 bool& handled);
// Copies the report to the clipboard, then asks whether to send it (German
// texts when the language is "german" or "german.lng" in any letter case).
// "Send bug report" opens the ticket page and returns true; the report
// stays on the clipboard either way.
bool SendBugReport(const QString& reportLanguage, const QString& reportText);
bool IsGermanReportLanguage(const QString& reportLanguage);

// Appends text to the error log (created with owner-only access). False
// when saving is off or the write failed.
bool AppendToErrorLog(const QString& text);

// The application object that hands exceptions escaping event handlers to
// HandleUnexpectedException instead of letting them end the program.
class QVApplication : public QApplication
{
    Q_OBJECT
public:
    QVApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

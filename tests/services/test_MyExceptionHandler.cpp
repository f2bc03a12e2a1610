// The crash reporter: fatal ends in a child process write "quorvane.err";
// an unexpected exception asks whether to send the report (and only then
// uses the clipboard); the bug-report and about dialogs.
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <stdexcept>
#include <unistd.h>

#include "MyExceptionHandler.h"
#include "dlg_BugReport.h"
#include "dlg_about.h"
#include "myTaskDialog.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_start.h"
#include "mytool_system.h"
#include "qvdialogs.h"
#include "test_filesupport.h"
#include "testsupport.h"

using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// The folder the crashing child writes into. The child of a death test runs
// this test program again from the start, so the folder is handed to it
// through the environment.
QString crashFolder()
{
    // The parent finds the variable unset, makes the folder and publishes its path; the child
    // inherits the environment and takes the same path, so both sides name the same log file.
    QString folder = qEnvironmentVariable("QV_TEST_CRASH_FOLDER");
    if (folder.isEmpty()) {
        // Static, because QTemporaryDir removes its folder when destroyed and the parent still
        // reads the log after the child has died. The child finds the variable set and so never
        // constructs this object, which leaves the removal to the parent.
        static QTemporaryDir owned;
        folder = owned.path();
        qputenv("QV_TEST_CRASH_FOLDER", folder.toLocal8Bit());
    }
    return folder;
}

void setUpReporterInChild(const QString& log)
{
    // Called inside the death test statements, so the handlers and the AAA values change in the
    // child alone. ProgramDir must not be empty: without it the report leaves out the QV_Language
    // line that the parent looks for.
    InitMyExceptionHandler();
    AAA.ProgramDir = "/opt/quorvane";
    AAA.Language = "english.lng";
    SetupCrashReport("QV-Quorvane", log);
}

[[noreturn]] void crashWithSegmentationFault()
{
    // Volatile keeps the compiler from reasoning about the constant address and dropping the
    // write. The value 8 comes back in the report as 0x0000000000000008.
    volatile std::uintptr_t address = 8;
    *reinterpret_cast<volatile int*>(address) = 1;
    // Reached only if the write does not fault. The child then dies of SIGABRT, which fails the
    // SIGSEGV check, and the function still keeps its noreturn promise.
    std::abort();
}

[[gnu::noinline]] void throwRuntimeError(const char* message)
{
    throw std::runtime_error(message);
}

void throwOutOfNoexcept() noexcept
{
    // The exception cannot leave a noexcept function, so the runtime calls std::terminate. Without
    // noexcept it would reach GoogleTest's own catch around the death test statement and the
    // reporter's terminate path would not run.
    throwRuntimeError("boom in the tick");
}

class CrashChildTest : public ::testing::Test
{
protected:
    // In this style the child is a fresh start of the program, not a bare fork that keeps only the
    // calling thread. The lines of a test before EXPECT_EXIT therefore run in the child too and
    // must bear being repeated.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    QString logText(const QString& log) { return QString::fromUtf8(readBytes(log)); }
};

} // namespace

TEST_F(CrashChildTest, SegmentationFaultWritesReportWithBackTrace)
{
    const QString log = crashFolder() + "/segv.err";
    QFile::remove(log);
    // Two things are checked: the child still dies of the original signal after the report is
    // written, and its standard error matches the pattern. The contents of the log are checked
    // afterwards in the parent.
    EXPECT_EXIT(
        {
            setUpReporterInChild(log);
            crashWithSegmentationFault();
        },
        ::testing::KilledBySignal(SIGSEGV), "fatal error SIGSEGV");
    const QString text = logText(log);
    // The separator line stands for one report, so a count of 1 shows that the crash was not
    // reported a second time on the way to the end of the process.
    EXPECT_EQ(text.count("-----\r\n"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("product            : QV-Quorvane\r\n"));
    EXPECT_TRUE(text.contains("myVERSION          : 7.1\r\n"));
    EXPECT_TRUE(text.contains("QV_Language        : english.lng\r\n"));
    EXPECT_TRUE(text.contains("exception class    : SIGSEGV\r\n"));
    EXPECT_TRUE(text.contains("Segmentation fault at address 0x0000000000000008"));
    EXPECT_TRUE(text.contains("call stack:\r\n"));
    EXPECT_TRUE(text.contains("test_services")) << "no frames of this program in the back trace";
    // The mask keeps just the read bits of group and others; zero means that only the owner can
    // read the report.
    EXPECT_EQ(QFileInfo(log).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(CrashChildTest, SignalSentByAnotherProcessNamesNoFaultAddress)
{
    const QString log = crashFolder() + "/killed.err";
    QFile::remove(log);
    EXPECT_EXIT(
        {
            setUpReporterInChild(log);
            ::kill(::getpid(), SIGSEGV);
            std::abort();
        },
        ::testing::KilledBySignal(SIGSEGV), "fatal error SIGSEGV");
    const QString text = logText(log);
    // The line break directly after "Segmentation fault" is the point of this check: a signal sent
    // with kill carries no fault address, so no "at address" part may follow.
    EXPECT_TRUE(text.contains("exception message  : Segmentation fault\r\n")) << text.toStdString();
}

// One death test per test: the child runs the test again from its start.
TEST_F(CrashChildTest, UncaughtExceptionWritesOneReport)
{
    const QString log = crashFolder() + "/terminate.err";
    QFile::remove(log);
    EXPECT_EXIT(
        {
            setUpReporterInChild(log);
            throwOutOfNoexcept();
        },
        ::testing::KilledBySignal(SIGABRT), "boom in the tick");
    const QString text = logText(log);
    // std::terminate ends in abort, which raises SIGABRT on top of the exception already reported.
    // The count shows that this second stage adds no report of its own.
    EXPECT_EQ(text.count("-----\r\n"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("exception class    : std::runtime_error\r\n"));
    EXPECT_TRUE(text.contains("exception message  : boom in the tick\r\n"));
}

TEST_F(CrashChildTest, FatalQtMessageWritesOneReport)
{
    // qFatal prints its formatted message and then aborts, so here too one failure passes through
    // two stages, the message and the signal, and must leave one report.
    const QString log = crashFolder() + "/fatal.err";
    QFile::remove(log);
    EXPECT_EXIT(
        {
            setUpReporterInChild(log);
            qFatal("cannot go on: %s", "no memory");
        },
        ::testing::KilledBySignal(SIGABRT), "cannot go on");
    const QString text = logText(log);
    EXPECT_EQ(text.count("-----\r\n"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("exception class    : Qt fatal error\r\n"));
    EXPECT_TRUE(text.contains("cannot go on: no memory"));
}

TEST_F(CrashChildTest, AfterTheCloseFailuresEndSilently)
{
    const QString log = crashFolder() + "/silent.err";
    QFile::remove(log);
    EXPECT_EXIT(
        {
            setUpReporterInChild(log);
            ExitOnException = true;
            crashWithSegmentationFault();
        },
        ::testing::ExitedWithCode(0), "");
    // The child of this second death test also starts at the top of the test; GoogleTest passes
    // over the first EXPECT_EXIT there and runs this statement.
    EXPECT_EXIT(
        {
            setUpReporterInChild(log);
            ExitOnException = true;
            throwOutOfNoexcept();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(QFile::exists(log));
}

namespace {

class ReportTest : public ::testing::Test
{
protected:
    QTemporaryDir config;
    // Copied before SetUp changes the global, so TearDown can put back every field at once.
    AAA_STRUCT savedAAA = AAA;
    ScriptedTaskDialogProvider questions;
    // Declared after the provider it points to. Members are destroyed in reverse order, so the
    // provider is uninstalled before it goes away; the boxes below follow the same order.
    ScopedTaskDialogProvider installedQuestions{&questions};
    ScriptedDialogProvider boxes;
    ScopedDialogProvider installedBoxes{&boxes};
    QList<QUrl> opened;
    QString log;

    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        AAA.ConfigDir = config.path();
        AAA.ProgramDir = "/opt/quorvane";
        AAA.Language = "english.lng";
        // The log has the name the program itself uses, since the dialogs look for it without
        // being told a path. ConfigDir is set first so that the name is asked for with the test's
        // folder in place.
        log = ErrorLogFile();
        SetupCrashReport("QV-Quorvane", log);
        SetShellUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        // A known text, so a report found on the clipboard later cannot be left over from an
        // earlier test.
        QGuiApplication::clipboard()->setText("before");
    }
    void TearDown() override
    {
        // The dialogs' form preparation starts the services.
        EndServices();
        SetupCrashReport("QV-Quorvane", QString());
        // The opener captures this fixture and would dangle after the test, so it must be taken
        // out here.
        SetShellUrlOpener(nullptr);
        SetCrashReportActionHandler(nullptr);
        SetHardExitHandler(nullptr);
        ExitOnException = false;
        AAA = savedAAA;
    }

    static void throwAndReport()
    {
        // A real throw is needed: std::current_exception returns a null pointer outside a running
        // catch block.
        try {
            throw std::logic_error("list index out of bounds (7)");
        } catch (...) {
            HandleUnexpectedException(std::current_exception());
        }
    }
};

} // namespace

TEST_F(ReportTest, ReportIsOnTheClipboardBeforeTheQuestionAndStaysAfterCancel)
{
    // What the clipboard holds while the question is shown.
    struct ClipboardAtQuestion : TaskDialogProvider
    {
        ScriptedTaskDialogProvider* answers = nullptr;
        QStringList seen;
        TaskDialogAnswer showTaskDialog(const TaskDialogRequest& request) override
        {
            // The clipboard is read before the request is passed on, so this is its content at the
            // moment of the question. Forwarding keeps the queued answers and the request record
            // in the fixture's provider.
            seen << QGuiApplication::clipboard()->text();
            return answers->showTaskDialog(request);
        }
    } watcher;
    watcher.answers = &questions;
    ScopedTaskDialogProvider installedWatcher(&watcher);

    // Buttons count from 1 in the order of the request: 1 is "Send bug report", 2 is "Cancel".
    questions.queuePress(2);
    EXPECT_FALSE(SendBugReport("", "the report"));
    EXPECT_EQ(watcher.seen, QStringList{"the report"});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "the report");
    EXPECT_TRUE(opened.isEmpty());

    questions.queuePress(1);
    EXPECT_TRUE(SendBugReport("", "the second report"));
    EXPECT_EQ(watcher.seen.last(), "the second report");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "the second report");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(BugReportPageUrl));

    ASSERT_EQ(questions.requests().size(), 2);
    const TaskDialogRequest& request = questions.requests()[0];
    EXPECT_EQ(request.caption, "Send bug report");
    EXPECT_EQ(request.buttons, (QStringList{"Send bug report", "Cancel"}));
    EXPECT_TRUE(request.topMost);
    EXPECT_TRUE(request.text.startsWith("The bugreport has been copied to the <b>Clipboard</b>."));

    // German texts for "german" or "german.lng" in any letter case.
    for (const char* language : {"german", "GERMAN.LNG", "english.lng", ""}) {
        questions.queuePress(2);
        SendBugReport(language, "x");
        // The expected language follows from the lowercased prefix: "GERMAN.LNG" becomes
        // "german.lng" and gives German texts, while "english.lng" and the empty name give English
        // ones.
        const bool german = QString(language).toLower().startsWith("german");
        EXPECT_EQ(questions.requests().last().caption, german ? "Bug-Report senden" : "Send bug report");
        EXPECT_EQ(questions.requests().last().buttons.value(1), german ? "Abbrechen" : "Cancel");
        EXPECT_TRUE(questions.requests().last().text.startsWith(
            german ? "Der Bug-Report wurde in die <b>Zwischenablage</b> kopiert."
                   : "The bugreport has been copied to the <b>Clipboard</b>."));
    }
}

TEST_F(ReportTest, UnexpectedExceptionIsAskedAboutAndLogged)
{
    // Cancelled: the report is saved in the log.
    questions.queuePress(2);
    throwAndReport();
    ASSERT_EQ(questions.requests().size(), 1);
    QString text = QString::fromUtf8(readBytes(log));
    EXPECT_TRUE(text.contains("exception class    : std::logic_error\r\n"));
    EXPECT_TRUE(text.contains("exception message  : list index out of bounds (7)\r\n"));
    EXPECT_TRUE(text.contains("myWindows          : " + GetWindowsVersionText() + "\r\n"));
    EXPECT_TRUE(text.contains("QV_RichEdit        : v17.4.2\r\n"));

    // Sent while a log exists: appended to it as well.
    questions.queuePress(1);
    throwAndReport();
    text = QString::fromUtf8(readBytes(log));
    // One entry is from the cancelled report and one from the sent report. Together with the next
    // step this gives the rule: a report is saved if it is cancelled or if a log already exists.
    EXPECT_EQ(text.count("exception class"), 2);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("list index out of bounds (7)"));

    // Sent and no log yet: not saved.
    QFile::remove(log);
    questions.queuePress(1);
    throwAndReport();
    EXPECT_FALSE(QFile::exists(log));

    // The main window's crash-reporter event sees the report first.
    int events = 0;
    // The handler captures a local by reference, so nothing may be reported between the end of the
    // test body and the reset in TearDown.
    SetCrashReportActionHandler([&](TCrashAction action, TCrashReport& report, bool& handled) {
        ++events;
        EXPECT_EQ(action, TCrashAction::ShowReport);
        EXPECT_EQ(report.Message, "list index out of bounds (7)");
        CrashReportExceptionHandler(action, report, QString(), handled);
        EXPECT_TRUE(handled);
    });
    questions.queuePress(2);
    throwAndReport();
    EXPECT_EQ(events, 1);
    // The step before left no log, so this file comes from the cancelled report that went through
    // the handler.
    EXPECT_TRUE(QFile::exists(log));
}

TEST_F(ReportTest, AfterTheCloseAnExceptionEndsTheProcessSilently)
{
    // Throwing stands in for ending the process, which would take the test program with it. The
    // request leaves throwAndReport from inside its catch block; if the call returned instead,
    // FAIL would be reached.
    SetHardExitHandler([](int code) { throw HardExitRequest{code}; });
    ExitOnException = true;
    try {
        throwAndReport();
        FAIL() << "the process went on";
    } catch (const HardExitRequest& request) {
        EXPECT_EQ(request.exitCode, 0);
    }
    EXPECT_TRUE(questions.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(log));
}

TEST_F(ReportTest, FieldsAndOldLogs)
{
    // The list is built anew on each call because the fields depend on the current AAA: with an
    // empty ProgramDir the last two of the four drop out.
    auto names = [] {
        QStringList list;
        for (const auto& field : BugReportFields())
            list << field.first;
        return list;
    };
    EXPECT_EQ(names(), (QStringList{"myVERSION", "myWindows", "QV_RichEdit", "QV_Language"}));
    AAA.ProgramDir.clear();
    EXPECT_EQ(names(), (QStringList{"myVERSION", "myWindows"}));
    EXPECT_FALSE(BuildCrashReport("E", "m", "").contains("QV_Language"));

    // A log more than 7 days old is deleted at the set-up, a newer one kept.
    writeBytes(log, "old report");
    // Must follow the write, which sets a fresh time. 8 * 86400 is 691200 seconds, beyond the
    // 604800 of 7 days; the 6 days used below are 518400 and stay within it.
    filetest::setMtimeSeconds(log, QDateTime::currentSecsSinceEpoch() - 8 * 86400);
    SetupCrashReport("QV-Quorvane", log);
    EXPECT_FALSE(QFile::exists(log));
    writeBytes(log, "recent report");
    filetest::setMtimeSeconds(log, QDateTime::currentSecsSinceEpoch() - 6 * 86400);
    SetupCrashReport("QV-Quorvane", log);
    EXPECT_TRUE(QFile::exists(log));
}

TEST_F(ReportTest, BugReportDialogShowsSendsAndDeletesTheLog)
{
    // Written before the dialog is made, because the memo is already filled when the constructor
    // returns.
    writeBytes(log, "report one\r\nreport two\r\n");
    TdlgBugReport dialog;
    EXPECT_EQ(dialog.windowTitle(), "Show/Report error log");
    EXPECT_EQ(dialog.PlusMemo1->toPlainText(), "report one\nreport two\n");
    EXPECT_EQ(dialog.pbSendBugReport->text(), "Send bug report");

    questions.queuePress(1);
    dialog.pbSendBugReportClick();
    // What is sent is the memo's text with its plain LF breaks, not the CR LF bytes of the file.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "report one\nreport two\n");

    boxes.queueAnswer(IDNO);
    dialog.pbDeleteErrorLogClick();
    EXPECT_TRUE(QFile::exists(log));
    boxes.queueAnswer(IDYES);
    dialog.pbDeleteErrorLogClick();
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_EQ(boxes.messages().last().text, "Done");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // The texts are chosen while a dialog is constructed, so the change needs a new dialog. Its
    // memo is empty because the log has just been deleted.
    AAA.Language = "german.lng";
    TdlgBugReport german;
    EXPECT_EQ(german.pbDeleteErrorLog->text(), QString::fromUtf8("Bug-Report löschen"));
    EXPECT_TRUE(german.PlusMemo1->toPlainText().isEmpty());
}

TEST_F(ReportTest, AboutDialog)
{
    TdlgAbout dialog;
    dialog.pbRVVersionClick();
    ASSERT_EQ(boxes.messages().size(), 1);
    EXPECT_EQ(boxes.messages()[0].text, "v17.4.2");
    dialog.LabelHomepageClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(ProgramHomepageUrl));

    // Ctrl + right click: with Shift caught silently, without it reported.
    dialog.ProgramIconRightClick(true, true);
    dialog.ProgramIconRightClick(false, false);
    // Covers both clicks above: the one with Shift and the one without Ctrl raise no question.
    EXPECT_TRUE(questions.requests().isEmpty());
    questions.queuePress(2);
    // The exception is dealt with inside the click and does not reach the test. The queued answer
    // is Cancel, which is why the report ends up in the log.
    dialog.ProgramIconRightClick(true, false);
    EXPECT_EQ(questions.requests().size(), 1);
    EXPECT_TRUE(QString::fromUtf8(readBytes(log)).contains("Test exception"));
}

/*
 * Starts and ends the program's services in a fixed order, and ends or restarts the process on
 * request. StartServices and EndServices call one routine per service, while InitMyTool keeps the
 * started flag and the working folder that RestartProgram later passes to the new process.
 * HardExit and the detached start first look for an installed replacement function, so both can be
 * redirected without changing their callers.
 */
#include "mytool_start.h"

#include "dlog.h"
#include "myHTMLHelp.h"
#include "myglobal.h"
#include "mythread.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "uProfiler.h"
#include "uTaskBarProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

bool myToolStarted = false;
QString startFolder;
std::function<void(int)> hardExitHandler;
std::function<void()> beforeRestartHook;
ProcessStarter restartStarter;

bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    if (restartStarter)
        return restartStarter(program, arguments, workingFolder);
    return QProcess::startDetached(program, arguments, workingFolder);
}

} // namespace

void HardExit(int exitCode)
{
    // A handler that throws leaves the function here and the process lives on. One that returns
    // falls through to the real end below, which keeps the noreturn promise.
    if (hardExitHandler)
        hardExitHandler(exitCode);
    // _Exit runs no exit handlers and need not write out stdio buffers, so pending output is
    // flushed by hand.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

void SetHardExitHandler(std::function<void(int exitCode)> handler)
{
    hardExitHandler = std::move(handler);
}

void SetBeforeRestartHook(std::function<void()> hook)
{
    beforeRestartHook = std::move(hook);
}

void SetRestartStarter(ProcessStarter starter)
{
    restartStarter = std::move(starter);
}

void RestartProgram()
{
    const QString program = QCoreApplication::applicationFilePath();
    // Entry 0 is the program name, which the start call takes separately.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // Until InitMyTool has run, startFolder is empty and the present folder stands in.
    const QString folder = startFolder.isEmpty() ? QDir::currentPath() : startFolder;
    bool started = false;
    try {
        if (beforeRestartHook)
            beforeRestartHook();
        started = startDetached(program, arguments, folder);
    } catch (const HardExitRequest&) {
        // Must come before the catch-all, which would otherwise swallow the request and report a
        // failed start.
        throw;
    } catch (...) {
        // An exception from the hook or the starter counts as a failed start: the message appears
        // and the process still ends.
        started = false;
    }
    if (!started)
        ShowInfoMessageSysModal(QStringLiteral("QV-Quorvane could not be started again.\n\nPlease start it yourself."));
    HardExit(ExitCodeRestart);
}

void InitMyTool()
{
    if (myToolStarted)
        return;
    // Set before the calls below, so a nested InitMyTool would return at once.
    myToolStarted = true;
    ResetUniqueTimeStampCounter();
    ResetUIFontHeightCache();
    // The working folder of the start, for a restart with the same one.
    startFolder = QDir::currentPath();
    // GlobalFileLock is a process-wide object that exists from the first to
    // the last file operation; there is nothing to create here.
    InitLanguageTexts();
    InitTaskBarProgress();
    InitMyThread();
    InitHtmlHelp();
}

void DoneMyTool()
{
    if (!myToolStarted)
        return;
    myToolStarted = false;
    DoneTaskBarProgress();
}

bool MyToolStarted()
{
    return myToolStarted;
}

void StartServices()
{
    InitMyThread();
    InitDebugLog();
    InitLanguageTexts();
    InitTaskBarProgress();
    InitProfilerClock();
    InitMyTool();
    InitHtmlHelp();
    InitMyGlobal();
}

void EndServices()
{
    DoneMyGlobal();
    DoneHtmlHelp();
    DoneMyTool();
    DoneProfilerClock();
    DoneTaskBarProgress();
    DoneLanguageTexts();
    DoneDebugLog();
    DoneMyThread();
}

void AssertTrue(bool condition)
{
    if (!condition)
        throw std::runtime_error("Assert failed");
}

void CheckUnitsInitialized()
{
    MyAssert(myToolStarted, QStringLiteral("mytool not initialized"));
    // GlobalFileLock exists for the whole process and needs no check.
    AssertTrue(MyThreadStarted() && MyThreadLock() != nullptr);
    AssertTrue(LanguageTextsStarted());
    AssertTrue(HtmlHelpStarted() && HtmlHelpHandler() != nullptr);
    AssertTrue(TaskBarProgressStarted());
}

void DebugProc() {}

void DebugNop()
{
    DebugProc();
}

#pragma once
// Start and end of the general services, the immediate end of the process
// and the restart.
//
// The program block calls StartServices() before it creates any window and
// EndServices() after the main window and its notes are gone. Each service
// has its own start and end routine that does its work only once (a start
// only the first time, an end only after a start), so a service may be
// started early by another one's start without harm.
//
// Start order: thread-safe list support, debug log, language texts, task-bar
// object, profiler clock, mytool (the file lock), help bridge, then the
// global settings unit. The end runs in the reverse order, so the file lock
// outlives every other file operation of the process.
#include <QString>
#include <QStringList>

#include <functional>

// Exit codes of HardExit.
constexpr int ExitCodeHandOver = 0; // a second start handed over to the running one
constexpr int ExitCodeFatal = 1;    // a fatal start-up error: the start was refused
constexpr int ExitCodeRestart = 2;  // the program was started again (RestartProgram)

// Ends the process at once with the exit code: no window is closed, nothing
// is saved and no end routine runs. The caller shows its message first.
[[noreturn]] void HardExit(int exitCode);

// What an installed HardExit handler may throw so that a test can observe
// a fatal path without the process ending. Code that catches every
// exception lets this one pass.
struct HardExitRequest
{
    int exitCode;
};

// Replaces the process end of HardExit (tests). The handler must not return
// normally; it throws HardExitRequest. An empty handler restores the real end.
void SetHardExitHandler(std::function<void(int exitCode)> handler);

// Starts the program again with the same arguments and working folder and
// ends this process (exit code 2). Before the new process starts, the hook
// of SetBeforeRestartHook runs (it releases the single-instance server, so
// the new process does not hand over to this one). When the new process
// cannot be started, the user is told and this process still ends, so that
// nothing it holds in memory is saved over what the caller just restored.
[[noreturn]] void RestartProgram();
void SetBeforeRestartHook(std::function<void()> hook);
// Replaces the process start of RestartProgram (tests).
using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments,
                                          const QString& workingFolder)>;
void SetRestartStarter(ProcessStarter starter);

// The start and end of the unit mytool: the once-only starts of the units it
// depends on, the UniqueTimeStamp counter, the working folder kept for a
// restart. The file lock itself exists for the whole life of the process.
void InitMyTool();
void DoneMyTool();
bool MyToolStarted();

// All services in their order.
void StartServices();
void EndServices();

// The debug checks of form preparation. Throws "Assert failed" when a
// service was not started.
void CheckUnitsInitialized();
// Throws std::runtime_error("Assert failed") when the condition is false.
void AssertTrue(bool condition);

// An empty hook for setting a breakpoint; DebugNop only calls it.
void DebugProc();
void DebugNop();

/*
 * Holds the log's started flag and its list, which InitDebugLog and DoneDebugLog change together;
 * repeated calls do nothing.
 */
#include "dlog.h"

#include "mythread.h"
#include "mytool.h"

#include <memory>

namespace {
bool started = false;
std::unique_ptr<TMyThreadSafeStringList> logList;
} // namespace

void DebugLog(const QString&)
{
    // Discarded on purpose.
}

void MyAssert(bool condition, const QString& message)
{
    if (condition || !IsDebugMode())
        return;
    DebugLog(QStringLiteral("MyAssert: ") + message);
}

void InitDebugLog()
{
    if (started)
        return;
    started = true;
    logList = std::make_unique<TMyThreadSafeStringList>();
}

void DoneDebugLog()
{
    if (!started)
        return;
    started = false;
    logList.reset();
}

bool DebugLogStarted()
{
    return started;
}

TMyThreadSafeStringList* DebugLogList()
{
    // The module keeps ownership: a pointer obtained here dangles once DoneDebugLog has run.
    return logList.get();
}

/*
 * Keeps one recursive lock between start and end; a flag turns repeated calls of either into
 * no-ops.
 */
#include "mythread.h"

#include <memory>

namespace {
bool started = false;
std::unique_ptr<QRecursiveMutex> unitLock;
} // namespace

void InitMyThread()
{
    if (started)
        return;
    started = true;
    unitLock = std::make_unique<QRecursiveMutex>();
}

void DoneMyThread()
{
    if (!started)
        return;
    started = false;
    // Pointers obtained earlier from MyThreadLock dangle after this.
    unitLock.reset();
}

bool MyThreadStarted()
{
    return started;
}

QRecursiveMutex* MyThreadLock()
{
    return unitLock.get();
}

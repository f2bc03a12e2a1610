/*
 * Keeps the progress state in a file-local variable and hands it back on request; progress values
 * are discarded. Ending the unit resets the state only after a start, so repeated calls change
 * nothing.
 */
#include "uTaskBarProgress.h"

namespace {
bool started = false;
TTaskBarProgressState currentState = TTaskBarProgressState::NoProgress;
} // namespace

void SetTaskBarProgressState(TTaskBarProgressState state)
{
    currentState = state;
}

void SetTaskBarProgressValue(qint64, qint64) {}

TTaskBarProgressState TaskBarProgressState()
{
    return currentState;
}

void InitTaskBarProgress()
{
    if (started)
        return;
    started = true;
}

void DoneTaskBarProgress()
{
    if (!started)
        return;
    started = false;
    SetTaskBarProgressState(TTaskBarProgressState::NoProgress);
}

bool TaskBarProgressStarted()
{
    return started;
}

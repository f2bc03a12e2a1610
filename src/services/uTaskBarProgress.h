#pragma once
// Progress on the program's task-bar entry. The program shows none; the
// interface exists so that the end of the process can make sure no progress
// is left behind, and so that a desktop signal can be added in one place.
#include <QtGlobal>

enum class TTaskBarProgressState { NoProgress, Indeterminate, Normal, Error, Paused };

// Does nothing here; kept so callers need no platform test.
void SetTaskBarProgressState(TTaskBarProgressState state);
void SetTaskBarProgressValue(qint64 completed, qint64 total);
TTaskBarProgressState TaskBarProgressState();

// Start of the unit and its end (which resets the state); each runs once.
void InitTaskBarProgress();
void DoneTaskBarProgress();
bool TaskBarProgressStarted();

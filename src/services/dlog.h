#pragma once
// The debug log: the hook that code calls to record unexpected states. This
// system discards what it is given, so the log's list stays empty.
#include <QString>

class TMyThreadSafeStringList;

void DebugLog(const QString& text);
// In debug mode, when the condition is false, hands "MyAssert: " + message
// to DebugLog. Never throws, never shows anything.
void MyAssert(bool condition, const QString& message);

// Start of the unit (creates the log's list) and its end; each runs once.
void InitDebugLog();
void DoneDebugLog();
bool DebugLogStarted();
// The log's list while the unit is started, else none.
TMyThreadSafeStringList* DebugLogList();

#pragma once
// Objects that carry their own lock, and the start of the unit.
#include <QRecursiveMutex>
#include <QStringList>

// An object with its own lock, created and freed with it.
class TMyThreadSafe
{
public:
    TMyThreadSafe() = default;
    TMyThreadSafe(const TMyThreadSafe&) = delete;
    TMyThreadSafe& operator=(const TMyThreadSafe&) = delete;
    virtual ~TMyThreadSafe() = default;

    QRecursiveMutex Lock;
};

// A string list guarded by the lock of its object.
class TMyThreadSafeStringList : public TMyThreadSafe
{
public:
    ~TMyThreadSafeStringList() override { List.clear(); }

    QStringList List;
};

// Start of the unit (creates its lock) and its end; each runs once.
void InitMyThread();
void DoneMyThread();
bool MyThreadStarted();
// The unit's lock while the unit is started, else none.
QRecursiveMutex* MyThreadLock();

#pragma once
// Named timers that measure code sections with a high-resolution clock and
// give one statistics line each. In debug mode the program times a few
// sections with the one global profiler (Profiler, myglobal.h) and writes
// the lines to a report at the end.
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

enum class TTimeUnit { tuNanosecond, tuMicrosecond, tuMillisecond, tuSecond, tuMinute, tuHour };

class TProfiler;

class TProfilerTimer
{
public:
    explicit TProfilerTimer(TProfiler* owner) : m_owner(owner) {}

    QString Name;
    TTimeUnit TimeUnit = TTimeUnit::tuMillisecond;
    QString DisplayFormat = QStringLiteral("###0.0");

    qint64 First = 0;
    // While running the tick of the start, after a stop the last duration.
    qint64 Last = 0;
    qint64 Min = 0;
    quint32 MinAt = 0;
    qint64 Max = 0;
    quint32 MaxAt = 0;
    quint32 Hits = 0;
    qint64 Total = 0;

    void Start();
    void Stop();
    // 1 total, 2 average, 3 first, 4 last, 5 minimum, 6 maximum (value, a
    // blank and the unit); any other kind the timer's report line.
    QString GetAsText(int kind = 0) const;

private:
    TProfiler* m_owner;
};

class TProfiler
{
public:
    TProfiler() = default;
    TProfiler(const TProfiler&) = delete;
    TProfiler& operator=(const TProfiler&) = delete;
    ~TProfiler();

    // The component name in the report lines; empty for the global profiler.
    QString Name;
    bool AutoOutputDebug = true;
    std::function<void(TProfiler&, TProfilerTimer&)> OnTimerStart;
    std::function<void(TProfiler&, TProfilerTimer&)> OnTimerStop;

    // The timer of that name (letter case ignored), created when missing.
    TProfilerTimer* GetTimerByName(const QString& name);
    // A new timer at the end, named "Timer #" and its 1-based position.
    TProfilerTimer* AddTimer();
    int Count() const { return static_cast<int>(m_timers.size()); }
    TProfilerTimer* Timer(int index) const { return m_timers.at(static_cast<size_t>(index)).get(); }
    // Sends every timer's report line to the debugger output.
    void OutputDebug() const;

private:
    void RebuildIndex();

    std::vector<std::unique_ptr<TProfilerTimer>> m_timers;
    QHash<QString, TProfilerTimer*> m_index;
};

// Ticks since the clock was set up, and the length of one tick.
qint64 ProfilerTicks();
double ProfilerSecondsPerTick();

// Start of the unit (sets up the clock) and its end; each runs once.
void InitProfilerClock();
void DoneProfilerClock();
bool ProfilerClockStarted();

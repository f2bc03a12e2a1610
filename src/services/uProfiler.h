#pragma once
// Named timers that measure code sections with a high-resolution clock and
// give one statistics line each. In debug mode the program times a few
// sections with the one global profiler (Profiler, myglobal.h) and writes
// the lines to "<program>.prof.txt" when the global settings unit ends.
//
//     TProfilerTimer* t = Profiler->GetTimerByName("Fill tree");
//     t->Start(); ... t->Stop();
//     t->GetAsText(0);  // "[.Fill tree] 3 hits total 12.3 ms, Avg: ..."
//
// The profiler and its timers are not guarded: main thread only.
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

enum class TTimeUnit { tuNanosecond, tuMicrosecond, tuMillisecond, tuSecond, tuMinute, tuHour };

// The factor applied to seconds (1e9 for ns ... 1/3600 for h) and the
// suffix of a unit ("ns", "us", "ms", "s", "m", "h").
double TimeUnitFactor(TTimeUnit unit);
QString TimeUnitSuffix(TTimeUnit unit);

// A number in a display format of '0' (digit always shown), '#' (digit when
// significant), '.' (decimal point: the locale's decimal separator) and ','
// (anywhere before the point: group the thousands with the locale's group
// separator). Other characters are copied as they stand. "###0.0" gives
// "12.3" for 12.34 and "0.0" for 0.
QString FormatDisplayNumber(double value, const QString& format);

class TProfiler;
class TProfilerTimers;

class TProfilerTimer
{
public:
    explicit TProfilerTimer(TProfilerTimers* collection);
    TProfilerTimer(const TProfilerTimer&) = delete;
    TProfilerTimer& operator=(const TProfilerTimer&) = delete;

    const QString& Name() const { return m_name; }
    // Renaming re-files the timer in its profiler's name index.
    void SetName(const QString& name);

    TTimeUnit TimeUnit = TTimeUnit::tuMillisecond;
    QString DisplayFormat = DefaultDisplayFormat();
    static QString DefaultDisplayFormat() { return QStringLiteral("###0.0"); }

    // Durations in clock ticks (ProfilerSecondsPerTick each).
    qint64 First = 0;
    // While running the tick of the start, after a stop the last duration.
    qint64 Last = 0;
    qint64 Min = 0;
    quint32 MinAt = 0;
    qint64 Max = 0;
    quint32 MaxAt = 0;
    quint32 Hits = 0;
    qint64 Total = 0;

    // Raises OnTimerStart of the profiler, then notes the current tick.
    void Start();
    // Adds the duration since Start to the statistics, then raises
    // OnTimerStop. A shorter or longer duration than all before moves MinAt
    // or MaxAt to this hit; an equal one keeps the earlier hit.
    void Stop();
    // 1 total, 2 average, 3 first, 4 last, 5 minimum, 6 maximum (the value
    // in DisplayFormat, a blank and the unit suffix); any other kind the
    // timer's report line.
    QString GetAsText(int kind = 0) const;

    // A tick count in TimeUnit.
    double TicksToUnit(double ticks) const;
    TProfiler* Profiler() const;
    // 0-based position in the collection.
    int Index() const;

private:
    TProfilerTimers* m_collection;
    QString m_name;
};

// The owned collection of timers of one profiler.
class TProfilerTimers
{
public:
    explicit TProfilerTimers(TProfiler* owner) : m_owner(owner) {}
    TProfilerTimers(const TProfilerTimers&) = delete;
    TProfilerTimers& operator=(const TProfilerTimers&) = delete;

    // A new timer at the end, named "Timer #" and its 1-based position.
    TProfilerTimer* Add();
    int Count() const { return static_cast<int>(m_items.size()); }
    TProfilerTimer* Items(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    int IndexOf(const TProfilerTimer* timer) const;
    void Clear();

    // Suspends the update notifications; the last EndUpdate sends the one
    // for the whole collection.
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();

    TProfiler* Owner() const { return m_owner; }

private:
    friend class TProfilerTimer;
    // The collection's update notification: with a timer that timer
    // changed, without one the whole collection did.
    void Update(TProfilerTimer* timer);

    TProfiler* m_owner;
    std::vector<std::unique_ptr<TProfilerTimer>> m_items;
    int m_updateCount = 0;
};

class TProfiler
{
public:
    TProfiler();
    TProfiler(const TProfiler&) = delete;
    TProfiler& operator=(const TProfiler&) = delete;
    // With AutoOutputDebug sends every timer's line to the debug output.
    ~TProfiler();

    // The component name in the report lines; empty for the global profiler.
    QString Name;
    bool AutoOutputDebug = true;
    std::function<void(TProfiler&, TProfilerTimer&)> OnTimerStart;
    std::function<void(TProfiler&, TProfilerTimer&)> OnTimerStop;

    TProfilerTimers& Timers() { return m_timers; }
    const TProfilerTimers& Timers() const { return m_timers; }

    // The timer of that name (letter case ignored), created when missing.
    TProfilerTimer* GetTimerByName(const QString& name);
    // A new timer at the end of the collection (Timers().Add()).
    TProfilerTimer* AddTimer() { return m_timers.Add(); }
    int Count() const { return m_timers.Count(); }
    TProfilerTimer* Timer(int index) const { return m_timers.Items(index); }

    // Every timer's report line in collection order, each followed by CR LF.
    QString ReportText() const;
    // Sends every timer's report line to the debug output.
    void OutputDebug() const;

private:
    friend class TProfilerTimers;
    void RebuildIndex();

    TProfilerTimers m_timers;
    // Case-folded name -> the first timer of that name.
    QMap<QString, TProfilerTimer*> m_index;
};

// Ticks since the clock was set up, and the length of one tick in seconds.
qint64 ProfilerTicks();
double ProfilerSecondsPerTick();

// Start of the unit (sets up the clock) and its end; each runs once.
void InitProfilerClock();
void DoneProfilerClock();
bool ProfilerClockStarted();

// Sets the clock up again: with highResolution false it counts whole
// milliseconds, the way it does on a system without a fine-grained
// monotonic clock. For tests.
void SetProfilerClockResolution(bool highResolution);
// Replaces the clock by a tick source of the caller's (tests); an empty
// source goes back to the system clock.
void SetProfilerTickSource(std::function<qint64()> source, double secondsPerTick);

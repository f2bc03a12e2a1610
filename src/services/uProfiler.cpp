#include "uProfiler.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QtDebug>

namespace {

bool clockStarted = false;
QElapsedTimer profilerClock;

double unitFactor(TTimeUnit unit)
{
    switch (unit) {
    case TTimeUnit::tuNanosecond: return 1e9;
    case TTimeUnit::tuMicrosecond: return 1e6;
    case TTimeUnit::tuMillisecond: return 1000.0;
    case TTimeUnit::tuSecond: return 1.0;
    case TTimeUnit::tuMinute: return 1.0 / 60.0;
    case TTimeUnit::tuHour: return 1.0 / 3600.0;
    }
    return 1000.0;
}

QString unitSuffix(TTimeUnit unit)
{
    switch (unit) {
    case TTimeUnit::tuNanosecond: return QStringLiteral("ns");
    case TTimeUnit::tuMicrosecond: return QStringLiteral("us");
    case TTimeUnit::tuMillisecond: return QStringLiteral("ms");
    case TTimeUnit::tuSecond: return QStringLiteral("s");
    case TTimeUnit::tuMinute: return QStringLiteral("m");
    case TTimeUnit::tuHour: return QStringLiteral("h");
    }
    return QStringLiteral("ms");
}

// The number of decimals of a display format such as "###0.0".
int formatDecimals(const QString& format)
{
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : static_cast<int>(format.size() - dot - 1);
}

} // namespace

qint64 ProfilerTicks()
{
    if (!profilerClock.isValid())
        profilerClock.start();
    return profilerClock.nsecsElapsed();
}

double ProfilerSecondsPerTick()
{
    return 1e-9;
}

void InitProfilerClock()
{
    if (clockStarted)
        return;
    clockStarted = true;
    profilerClock.start();
}

void DoneProfilerClock()
{
    clockStarted = false;
}

bool ProfilerClockStarted()
{
    return clockStarted;
}

void TProfilerTimer::Start()
{
    if (m_owner && m_owner->OnTimerStart)
        m_owner->OnTimerStart(*m_owner, *this);
    Last = ProfilerTicks();
}

void TProfilerTimer::Stop()
{
    const qint64 duration = ProfilerTicks() - Last;
    Last = duration;
    ++Hits;
    Total += duration;
    if (Hits == 1) {
        First = Min = Max = duration;
        MinAt = MaxAt = 1;
    } else {
        if (duration < Min) {
            Min = duration;
            MinAt = Hits;
        }
        if (duration > Max) {
            Max = duration;
            MaxAt = Hits;
        }
    }
    if (m_owner && m_owner->OnTimerStop)
        m_owner->OnTimerStop(*m_owner, *this);
}

QString TProfilerTimer::GetAsText(int kind) const
{
    const auto value = [this](double ticks) {
        const double v = ticks * ProfilerSecondsPerTick() * unitFactor(TimeUnit);
        return QLocale().toString(v, 'f', formatDecimals(DisplayFormat)) + QLatin1Char(' ') + unitSuffix(TimeUnit);
    };
    switch (kind) {
    case 1: return value(double(Total));
    case 2: return value(Hits ? double(Total) / Hits : 0.0);
    case 3: return value(double(First));
    case 4: return value(double(Last));
    case 5: return value(double(Min));
    case 6: return value(double(Max));
    default: break;
    }
    const QString head = QLatin1Char('[') + (m_owner ? m_owner->Name : QString()) + QLatin1Char('.') + Name
        + QStringLiteral("] ");
    if (Hits == 0)
        return head + QStringLiteral("No hits");
    if (Hits == 1)
        return head + QStringLiteral("1 hit total ") + GetAsText(1);
    return head + QString::number(Hits) + QStringLiteral(" hits total ") + GetAsText(1) + QStringLiteral(", Avg: ")
        + GetAsText(2) + QStringLiteral(", First: ") + GetAsText(3) + QStringLiteral(", Last: ") + GetAsText(4)
        + QStringLiteral(", Min@") + QString::number(MinAt) + QStringLiteral(": ") + GetAsText(5)
        + QStringLiteral(", Max@") + QString::number(MaxAt) + QStringLiteral(": ") + GetAsText(6);
}

TProfiler::~TProfiler()
{
    if (AutoOutputDebug)
        OutputDebug();
}

TProfilerTimer* TProfiler::AddTimer()
{
    auto timer = std::make_unique<TProfilerTimer>(this);
    timer->Name = QStringLiteral("Timer #%1").arg(m_timers.size() + 1);
    m_timers.push_back(std::move(timer));
    RebuildIndex();
    return m_timers.back().get();
}

TProfilerTimer* TProfiler::GetTimerByName(const QString& name)
{
    if (TProfilerTimer* found = m_index.value(name.toLower()))
        return found;
    TProfilerTimer* timer = AddTimer();
    timer->Name = name;
    RebuildIndex();
    return timer;
}

void TProfiler::RebuildIndex()
{
    m_index.clear();
    for (const auto& timer : m_timers) {
        const QString key = timer->Name.toLower();
        if (!m_index.contains(key))
            m_index.insert(key, timer.get());
    }
}

void TProfiler::OutputDebug() const
{
    for (const auto& timer : m_timers)
        qDebug().noquote() << timer->GetAsText(0);
}

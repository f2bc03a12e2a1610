/*
 * Measures code sections with named timers and turns the tick counts into formatted text. Start
 * and Stop read one process-wide clock state through ProfilerTicks, and a timer keeps its figures
 * as raw ticks that are scaled to a time unit only when text is requested. A timer reports a new
 * name to its collection, which has the profiler rebuild its name index unless updates are
 * suspended. The clock starts itself on the first reading if nothing set it up before.
 */
#include "uProfiler.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QtDebug>

#include <cmath>

namespace {

// The clock: a monotonic source in nanoseconds, or whole milliseconds where
// no fine-grained monotonic clock exists.
struct ProfilerClock
{
    // Guards only InitProfilerClock against a second run; reading ticks does not depend on it.
    bool started = false;
    bool highResolution = true;
    double secondsPerTick = 1e-9;
    QElapsedTimer source;
    std::function<qint64()> replacement;
};

// The function-local static is built on first use, so the clock is also usable while other globals
// are being initialised.
ProfilerClock& profilerClock()
{
    static ProfilerClock clock;
    return clock;
}

// Restarts the tick count at zero, so the Start and Stop of one measurement must not lie on both
// sides of a call. An installed replacement source wins: the call then changes nothing.
void setUpClock(bool highResolution)
{
    ProfilerClock& clock = profilerClock();
    if (clock.replacement)
        return;
    clock.highResolution = highResolution;
    clock.secondsPerTick = highResolution ? 1e-9 : 1e-3;
    clock.source.start();
}

bool isDigitPlaceholder(QChar ch)
{
    return ch == QLatin1Char('0') || ch == QLatin1Char('#');
}

bool isNumberFormatChar(QChar ch)
{
    return isDigitPlaceholder(ch) || ch == QLatin1Char('.') || ch == QLatin1Char(',');
}

} // namespace

double TimeUnitFactor(TTimeUnit unit)
{
    switch (unit) {
    case TTimeUnit::tuNanosecond: return 1e9;
    case TTimeUnit::tuMicrosecond: return 1e6;
    case TTimeUnit::tuMillisecond: return 1000.0;
    case TTimeUnit::tuSecond: return 1.0;
    case TTimeUnit::tuMinute: return 1.0 / 60.0;
    case TTimeUnit::tuHour: return 1.0 / 3600.0;
    }
    // Reached only by a value outside the enumeration, which then counts as milliseconds, in step
    // with TimeUnitSuffix.
    return 1000.0;
}

QString TimeUnitSuffix(TTimeUnit unit)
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

QString FormatDisplayNumber(double value, const QString& format)
{
    // The number part is the span from the first to the last of "0#.,";
    // text around it is copied.
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (isNumberFormatChar(format.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // Infinity and NaN have no digits to lay out, so they come back without the text around the
    // number part.
    if (!std::isfinite(value))
        return QString::number(value);
    if (first < 0)
        return format;

    const QString pattern = format.mid(first, last - first + 1);
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const QString fractionPattern = point < 0 ? QString() : pattern.mid(point + 1);

    int maxDecimals = 0;
    int minDecimals = 0;
    // The last '0' sets the minimum of decimals, all placeholders together the maximum: "0.0#"
    // gives 1 and 2, so 1.5 stays "1.5" and 1.25 keeps both digits.
    for (qsizetype i = 0; i < fractionPattern.size(); ++i) {
        if (isDigitPlaceholder(fractionPattern.at(i))) {
            ++maxDecimals;
            if (fractionPattern.at(i) == QLatin1Char('0'))
                minDecimals = maxDecimals;
        }
    }
    int minIntegerDigits = 0;
    const qsizetype firstZero = integerPattern.indexOf(QLatin1Char('0'));
    // Every placeholder from the first '0' on demands a digit: "###0" needs one, "0##" needs
    // three.
    if (firstZero >= 0)
        for (qsizetype i = firstZero; i < integerPattern.size(); ++i)
            if (isDigitPlaceholder(integerPattern.at(i)))
                ++minIntegerDigits;
    const bool grouped = integerPattern.contains(QLatin1Char(','));

    // The sign is left off so that padding and grouping count digits only. QString::number always
    // writes '.', whatever the locale, which makes the split below reliable.
    const QString digits = QString::number(std::fabs(value), 'f', maxDecimals);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString integerDigits = dot < 0 ? digits : digits.left(dot);
    QString fractionDigits = dot < 0 ? QString() : digits.mid(dot + 1);
    while (fractionDigits.size() > minDecimals && fractionDigits.endsWith(QLatin1Char('0')))
        fractionDigits.chop(1);
    // Without a '0' before the point a lone zero disappears: 0.5 in "#.##" becomes ".5" with a
    // point as decimal separator.
    if (integerDigits == QLatin1String("0") && minIntegerDigits == 0)
        integerDigits.clear();
    while (integerDigits.size() < minIntegerDigits)
        integerDigits.prepend(QLatin1Char('0'));

    const QLocale locale;
    if (grouped && integerDigits.size() > 3) {
        QString withGroups;
        const qsizetype count = integerDigits.size();
        for (qsizetype i = 0; i < count; ++i) {
            // A separator goes in wherever a multiple of three digits remains: for "1234567"
            // before index 1 (6 left) and index 4 (3 left).
            if (i > 0 && (count - i) % 3 == 0)
                withGroups += locale.groupSeparator();
            withGroups += integerDigits.at(i);
        }
        integerDigits = withGroups;
    }

    QString number = integerDigits;
    if (!fractionDigits.isEmpty())
        number += locale.decimalPoint() + fractionDigits;
    // The sign depends on the rounded digits, so -0.04 with one decimal gives "0.0" and not
    // "-0.0".
    if (value < 0 && digits.toDouble() != 0.0)
        number.prepend(QLatin1Char('-'));
    return format.left(first) + number + format.mid(last + 1);
}

// ---------------------------------------------------------------------------
// TProfilerTimer
// ---------------------------------------------------------------------------

TProfilerTimer::TProfilerTimer(TProfilerTimers* collection) : m_collection(collection) {}

void TProfilerTimer::SetName(const QString& name)
{
    if (name == m_name)
        return;
    // The name must be stored before the update, because the index rebuild reads it back from the
    // timer.
    m_name = name;
    if (m_collection)
        m_collection->Update(this);
}

TProfiler* TProfilerTimer::Profiler() const
{
    return m_collection ? m_collection->Owner() : nullptr;
}

int TProfilerTimer::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TProfilerTimer::Start()
{
    TProfiler* owner = Profiler();
    // The handler runs before the tick is read, so its own running time stays out of the
    // measurement.
    if (owner && owner->OnTimerStart)
        owner->OnTimerStart(*owner, *this);
    Last = ProfilerTicks();
}

void TProfilerTimer::Stop()
{
    // The clock is read before anything else, so neither the bookkeeping nor the handler adds to
    // the duration. Last still holds the start tick here and takes the duration on the next line.
    const qint64 duration = ProfilerTicks() - Last;
    Last = duration;
    ++Hits;
    Total += duration;
    // The first hit seeds both extremes; compared with the initial 0, a positive duration could
    // never become the minimum. Durations 5, 3, 3 leave Min 3 at hit 2 and Max 5 at hit 1.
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
    // Raised last, so the handler sees statistics that already include this hit.
    TProfiler* owner = Profiler();
    if (owner && owner->OnTimerStop)
        owner->OnTimerStop(*owner, *this);
}

// Goes through seconds: 2500000 ticks of 1e-9 s are 0.0025 s, times 1000 gives 2.5 ms. The tick
// length in force at the time of the call applies, so the ticks must stem from the same clock
// setting.
double TProfilerTimer::TicksToUnit(double ticks) const
{
    return ticks * ProfilerSecondsPerTick() * TimeUnitFactor(TimeUnit);
}

QString TProfilerTimer::GetAsText(int kind) const
{
    const auto value = [this](double ticks) {
        return FormatDisplayNumber(TicksToUnit(ticks), DisplayFormat) + QLatin1Char(' ') + TimeUnitSuffix(TimeUnit);
    };
    switch (kind) {
    case 1: return value(double(Total));
    // A timer without hits shows an average of zero instead of dividing by zero.
    case 2: return value(Hits ? double(Total) / Hits : 0.0);
    case 3: return value(double(First));
    case 4: return value(double(Last));
    case 5: return value(double(Min));
    case 6: return value(double(Max));
    default: break;
    }
    // Only kinds outside 1 to 6 get here, so the nested calls below, which pass 1 to 6, go no
    // deeper.
    const TProfiler* owner = Profiler();
    const QString head = QLatin1Char('[') + (owner ? owner->Name : QString()) + QLatin1Char('.') + m_name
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

// ---------------------------------------------------------------------------
// TProfilerTimers
// ---------------------------------------------------------------------------

TProfilerTimer* TProfilerTimers::Add()
{
    m_items.push_back(std::make_unique<TProfilerTimer>(this));
    TProfilerTimer* timer = m_items.back().get();
    // Holds back the update that SetName sends, so that EndUpdate sends a single one. The timer is
    // already in the list, which makes the size its 1-based number.
    BeginUpdate();
    timer->SetName(QStringLiteral("Timer #%1").arg(m_items.size()));
    EndUpdate();
    return timer;
}

int TProfilerTimers::IndexOf(const TProfilerTimer* timer) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == timer)
            return static_cast<int>(i);
    return -1;
}

// Destroys the timers, so pointers handed out earlier become invalid. The update then drops them
// from the name index as well; while updates are suspended that waits for the outermost EndUpdate.
void TProfilerTimers::Clear()
{
    m_items.clear();
    Update(nullptr);
}

void TProfilerTimers::EndUpdate()
{
    // Calls nest and only the outermost one notifies; a call without a matching BeginUpdate is
    // ignored.
    if (m_updateCount > 0 && --m_updateCount == 0)
        Update(nullptr);
}

void TProfilerTimers::Update(TProfilerTimer*)
{
    if (m_updateCount > 0 || !m_owner)
        return;
    // A renamed timer and a changed collection both rebuild the index: the
    // first timer of a name keeps it, so a lookup after a rename still
    // finds a timer of every name that exists.
    m_owner->RebuildIndex();
}

// ---------------------------------------------------------------------------
// TProfiler
// ---------------------------------------------------------------------------

TProfiler::TProfiler() : m_timers(this) {}

TProfiler::~TProfiler()
{
    // The members still exist while the destructor body runs, so the timers can be printed here.
    if (AutoOutputDebug)
        OutputDebug();
}

TProfilerTimer* TProfiler::GetTimerByName(const QString& name)
{
    if (TProfilerTimer* found = m_index.value(name.toCaseFolded()))
        return found;
    // The outer bracket covers the one inside Add, so the index is rebuilt once, when the timer
    // already carries the requested name instead of its default one.
    m_timers.BeginUpdate();
    TProfilerTimer* timer = m_timers.Add();
    timer->SetName(name);
    m_timers.EndUpdate();
    return timer;
}

void TProfiler::RebuildIndex()
{
    m_index.clear();
    for (int i = 0; i < m_timers.Count(); ++i) {
        TProfilerTimer* timer = m_timers.Items(i);
        const QString key = timer->Name().toCaseFolded();
        // "Fill tree" and "fill tree" fold to the same key, and the earlier one in the collection
        // keeps it.
        if (!m_index.contains(key))
            m_index.insert(key, timer);
    }
}

QString TProfiler::ReportText() const
{
    QString report;
    for (int i = 0; i < m_timers.Count(); ++i)
        report += m_timers.Items(i)->GetAsText(0) + QStringLiteral("\r\n");
    return report;
}

void TProfiler::OutputDebug() const
{
    // Without noquote, QDebug would put quotation marks around each line and escape special
    // characters.
    for (int i = 0; i < m_timers.Count(); ++i)
        qDebug().noquote() << m_timers.Items(i)->GetAsText(0);
}

// ---------------------------------------------------------------------------
// The clock
// ---------------------------------------------------------------------------

qint64 ProfilerTicks()
{
    ProfilerClock& clock = profilerClock();
    if (clock.replacement)
        return clock.replacement();
    // Covers use without InitProfilerClock: the source is invalid until its first start, and the
    // preset resolution is kept.
    if (!clock.source.isValid())
        setUpClock(clock.highResolution);
    return clock.highResolution ? clock.source.nsecsElapsed() : clock.source.elapsed();
}

double ProfilerSecondsPerTick()
{
    return profilerClock().secondsPerTick;
}

void InitProfilerClock()
{
    ProfilerClock& clock = profilerClock();
    // A second start would set the tick count back to zero under timers that are running.
    if (clock.started)
        return;
    clock.started = true;
    // The steady clock of this system is monotonic with nanosecond steps;
    // where it is not, whole milliseconds are the honest resolution.
    setUpClock(QElapsedTimer::isMonotonic());
}

// Clears only the flag: the source runs on and ticks can still be read, while the next
// InitProfilerClock sets the clock up anew.
void DoneProfilerClock()
{
    profilerClock().started = false;
}

bool ProfilerClockStarted()
{
    return profilerClock().started;
}

void SetProfilerClockResolution(bool highResolution)
{
    // Must come first, since setUpClock leaves everything as it is while a replacement is
    // installed.
    profilerClock().replacement = nullptr;
    setUpClock(highResolution);
}

void SetProfilerTickSource(std::function<qint64()> source, double secondsPerTick)
{
    ProfilerClock& clock = profilerClock();
    if (!source) {
        clock.replacement = nullptr;
        setUpClock(QElapsedTimer::isMonotonic());
        return;
    }
    clock.replacement = std::move(source);
    // Stored together with the source, because TicksToUnit scales whatever ticks that source
    // delivers by this length.
    clock.secondsPerTick = secondsPerTick;
}

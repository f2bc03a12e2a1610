// The profiler: statistics of the timers, their report lines and number
// formats, the name index, and the clock.
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>
#include <gtest/gtest.h>

#include "dlog.h"
#include "mythread.h"
#include "myglobal.h"
#include "uProfiler.h"

namespace {

// A clock the test moves by hand, in nanosecond ticks.
class ProfilerTest : public ::testing::Test
{
protected:
    // One tick stands for one nanosecond, because the source is installed with 1e-9 seconds per
    // tick. Only differences between readings matter, so the starting value is arbitrary.
    qint64 now = 1000;

    // The lambda captures the fixture itself, so each reading sees the current value of the
    // counter. It must be taken out again before the fixture is destroyed, which TearDown does.
    void SetUp() override { SetProfilerTickSource([this]() { return now; }, 1e-9); }
    void TearDown() override
    {
        SetProfilerTickSource(nullptr, 0);
        // The default locale belongs to the whole process. Resetting it here undoes the German
        // locale set by one test even if that test stops early.
        QLocale::setDefault(QLocale::c());
    }

    // Records one hit of the given length. The clock moves only between Start and Stop, so 12.34
    // ms becomes 12,340,000 ticks and nothing else is counted.
    void measure(TProfilerTimer* timer, double milliseconds)
    {
        timer->Start();
        now += qint64(milliseconds * 1e6);
        timer->Stop();
    }
};

} // namespace

TEST_F(ProfilerTest, StatisticsAndReportLines)
{
    TProfiler profiler;
    profiler.AutoOutputDebug = false;
    TProfilerTimer* timer = profiler.GetTimerByName("Fill tree");
    // The part before the dot is the profiler's name, which is still empty at this point.
    EXPECT_EQ(timer->GetAsText(0), "[.Fill tree] No hits");

    measure(timer, 12.34);
    // A single hit is written in the singular and without average, minimum or maximum. Those
    // appear below once there are four hits.
    EXPECT_EQ(timer->GetAsText(0), "[.Fill tree] 1 hit total 12.3 ms");

    // Durations 5, 3, 3, 9: the first of two equal minimums keeps its hit.
    TProfilerTimer* series = profiler.GetTimerByName("Series");
    for (double ms : {5.0, 3.0, 3.0, 9.0})
        measure(series, ms);
    // The total is 5 + 3 + 3 + 9 = 20 ms and the average 20 / 4 = 5 ms. Hit numbers count from 1,
    // so the minimum sits at hit 2 although hit 3 is equally short.
    EXPECT_EQ(series->Hits, 4u);
    EXPECT_EQ(series->MinAt, 2u);
    EXPECT_EQ(series->MaxAt, 4u);
    EXPECT_EQ(series->GetAsText(0), "[.Series] 4 hits total 20.0 ms, Avg: 5.0 ms, First: 5.0 ms, Last: 9.0 ms, "
                                    "Min@2: 3.0 ms, Max@4: 9.0 ms");

    profiler.Name = "Profiler1";
    series->TimeUnit = TTimeUnit::tuMicrosecond;
    series->DisplayFormat = "#,##0";
    // The argument picks the part of the report: 0 the full line, 1 the total, 2 the average. A
    // value of 7 also yields the full line here.
    EXPECT_EQ(series->GetAsText(1), "20,000 us");
    EXPECT_EQ(series->GetAsText(2), "5,000 us");
    EXPECT_TRUE(series->GetAsText(7).startsWith("[Profiler1.Series] 4 hits total 20,000 us"));

    // The report of the global profiler: every line with CR LF.
    EXPECT_EQ(profiler.ReportText(), timer->GetAsText(0) + "\r\n" + series->GetAsText(0) + "\r\n");

    // The program's decimal separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The separator is looked up when the text is made, so a timer measured under the old locale
    // already shows a comma.
    EXPECT_EQ(timer->GetAsText(1), "12,3 ms");
}

TEST_F(ProfilerTest, EventsComeBeforeTheStartTickAndAfterTheStatistics)
{
    TProfiler profiler;
    profiler.AutoOutputDebug = false;
    QStringList seen;
    profiler.OnTimerStart = [&](TProfiler& p, TProfilerTimer& t) {
        seen << "start " + t.Name();
        EXPECT_EQ(&p, &profiler);
        // The handler moves the clock by 1 ms. If the start tick were read before the handler ran,
        // the total would be 3,000,000 ticks instead of 2,000,000.
        now += 1000000; // time spent in the handler is not measured
    };
    profiler.OnTimerStop = [&](TProfiler&, TProfilerTimer& t) { seen << QString("stop %1").arg(t.Hits); };
    TProfilerTimer* timer = profiler.GetTimerByName("A");
    measure(timer, 2);
    // The stop handler already sees one hit, so the statistics are updated before it is called.
    EXPECT_EQ(seen, (QStringList{"start A", "stop 1"}));
    EXPECT_EQ(timer->Total, 2000000);
}

TEST_F(ProfilerTest, NameIndexIgnoresLetterCaseAndFollowsRenames)
{
    TProfiler profiler;
    profiler.AutoOutputDebug = false;
    TProfilerTimer* fill = profiler.GetTimerByName("Fill Tree");
    // A lookup creates a timer when the name is not found. The unchanged count of 1 proves that
    // neither spelling did so.
    EXPECT_EQ(profiler.GetTimerByName("fill tree"), fill);
    EXPECT_EQ(profiler.GetTimerByName("FILL TREE"), fill);
    EXPECT_EQ(profiler.Count(), 1);

    // New timers in the collection are numbered by position.
    profiler.Timers().Add();
    TProfilerTimer* third = profiler.Timers().Add();
    // Positions count from 0 but the generated names from 1, so position 1 holds "Timer #2".
    EXPECT_EQ(profiler.Timer(1)->Name(), "Timer #2");
    EXPECT_EQ(third->Name(), "Timer #3");
    EXPECT_EQ(third->Index(), 2);
    EXPECT_EQ(profiler.GetTimerByName("timer #3"), third);

    // A rename re-files the timer: the old name is free, the new one found.
    third->SetName("Load index");
    EXPECT_EQ(profiler.GetTimerByName("LOAD INDEX"), third);
    // Taken before the next lookup, which is expected to add a timer because the rename released
    // "Timer #3".
    const int before = profiler.Count();
    TProfilerTimer* fresh = profiler.GetTimerByName("Timer #3");
    EXPECT_NE(fresh, third);
    EXPECT_EQ(profiler.Count(), before + 1);

    // Two timers of one name: the first keeps it, and when it is renamed
    // the other one is found.
    profiler.Timers().Add()->SetName("fill tree");
    EXPECT_EQ(profiler.GetTimerByName("Fill Tree"), fill);
    fill->SetName("Other");
    // The lower-case spelling tells the surviving duplicate apart from a timer newly created by
    // this lookup, which would be called "Fill Tree".
    EXPECT_EQ(profiler.GetTimerByName("Fill Tree")->Name(), "fill tree");
}

TEST(ProfilerFormat, DisplayFormats)
{
    // A "0" forces a digit and a "#" shows one only if needed, so 7 in "000" gives "007" and 0.5
    // in "#.#" gives ".5". A negative value that rounds to zero, such as -0.04, loses its minus
    // sign.
    const struct {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"###0.0", 12.34, "12.3"},     {"###0.0", 0.0, "0.0"},        {"###0.0", 12.35001, "12.4"},
        {"###0.0", -0.04, "0.0"},      {"###0.0", -2.5, "-2.5"},      {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"0.###", 1.5, "1.5"},         {"0.###", 2.0, "2"},           {"000", 7.0, "007"},
        {"#.#", 0.5, ".5"},            {"0.0 'x'", 1.0, "1.0 'x'"},   {"#,##0", 999.0, "999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDisplayNumber(c.value, c.format), c.text) << c.format << " " << c.value;
}

TEST(ProfilerFormat, UnitsScaleTheSeconds)
{
    // Factors multiply a duration in seconds, so units longer than a second have factors below 1.
    const struct {
        TTimeUnit unit;
        double factor;
        const char* suffix;
    } cases[] = {
        {TTimeUnit::tuNanosecond, 1e9, "ns"}, {TTimeUnit::tuMicrosecond, 1e6, "us"},
        {TTimeUnit::tuMillisecond, 1e3, "ms"}, {TTimeUnit::tuSecond, 1.0, "s"},
        {TTimeUnit::tuMinute, 1.0 / 60, "m"},  {TTimeUnit::tuHour, 1.0 / 3600, "h"},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(TimeUnitFactor(c.unit), c.factor);
        EXPECT_EQ(TimeUnitSuffix(c.unit), c.suffix);
    }
}

TEST(ProfilerClock, MillisecondClockStillMeasures)
{
    for (const bool highResolution : {true, false}) {
        SetProfilerClockResolution(highResolution);
        EXPECT_DOUBLE_EQ(ProfilerSecondsPerTick(), highResolution ? 1e-9 : 1e-3);
        TProfiler profiler;
        profiler.AutoOutputDebug = false;
        TProfilerTimer* timer = profiler.GetTimerByName("sleep");
        // Started before the timer and read after it stops, so it gives an upper bound for the
        // measured time however long the sleep overruns.
        QElapsedTimer wall;
        wall.start();
        timer->Start();
        QThread::msleep(30);
        timer->Stop();
        const double measured = timer->TicksToUnit(double(timer->Total));
        // A clock of whole milliseconds can lose almost one at the ends of the interval, so the
        // lower bound is 29 rather than 30. The upper bound gets 1 ms for the same reason.
        EXPECT_GE(measured, 29.0);
        EXPECT_LE(measured, double(wall.elapsed()) + 1.0);
    }
    // The resolution is a global setting, so the fine clock is put back for whatever runs next.
    SetProfilerClockResolution(true);
}

TEST(DebugLog, AssertsOnlyInDebugModeAndNeverThrow)
{
    InitDebugLog();
    for (const bool debug : {false, true}) {
        // A failed assertion is tried with the mode off and on, since neither may let an exception
        // reach the caller.
        DebugMode = debug;
        EXPECT_NO_THROW(MyAssert(false, "WMDpiChanged"));
        EXPECT_NO_THROW(MyAssert(true, "fine"));
    }
    DebugMode = false;
    // The log discards what it is given.
    ASSERT_NE(DebugLogList(), nullptr);
    EXPECT_TRUE(DebugLogList()->List.isEmpty());
    DoneDebugLog();
}

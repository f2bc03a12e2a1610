// Benchmarks of the month and year views over a source of 100,000 calendar
// entries (ten years of a busy calendar): filling their lists when the
// source changes, changing the shown month or year, painting and the
// fitted print.
#include "SPMonth.h"
#include "SPYear.h"
#include "myglobal.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

constexpr int EntryCount = 100000;
const TDateTime FirstDay = qvdt::Encode(2016, 1, 1);
// Ten years of 365 days plus the leap days of 2016, 2020 and 2024. Start days are drawn from 0 to
// 3652, so a long entry may end a few days into the next year.
constexpr int Days = 3653; // 2016 to 2025

// Timed entries of a quarter of an hour to three hours between 7:00 and
// 20:00; one in twelve an all-day entry of one to five days; a third of
// them coloured.
TSPCustomSource& source()
{
    // Built on the first call and then shared by the benchmarks. That call comes from setUp(), so
    // the cost of adding the entries stays outside the timed loops. The object is not deleted and
    // so outlives the views that point to it.
    static TSPCustomSource* shared = [] {
        auto* s = new TSPCustomSource;
        // The fixed seed gives the same entries in each run, which keeps timings comparable.
        QRandomGenerator random(42);
        s->BeginUpdate();
        for (int i = 0; i < EntryCount; ++i) {
            const int day = int(random.bounded(Days));
            const TColor color = i % 3 == 0 ? clAqua : clNone;
            if (i % 12 == 0) {
                // The end lies just before midnight of the last day. A trip of length 3 that
                // starts on day 10 runs from 10.00000001 to 12.99999; length 1 ends on its own
                // start day. Since 12 is a multiple of 3, these entries are also the coloured
                // ones.
                const int length = 1 + int(random.bounded(5));
                s->AddItem(QStringLiteral("resource1"), QStringLiteral("Trip %1").arg(i),
                           FirstDay + day + 1e-8, FirstDay + day + length - 1 + 0.99999, true, false, color,
                           2);
            } else {
                // Minutes become a fraction of a day: a draw of 90 gives (420 + 90) / 1440, which
                // is 8:30. The latest start is 19:59.
                const double start = FirstDay + day + (7 * 60 + int(random.bounded(13 * 60))) / 1440.0;
                const double length = (15 + int(random.bounded(165))) / 1440.0;
                s->AddItem(QStringLiteral("resource1"), QStringLiteral("Meeting %1").arg(i), start,
                           start + length, false, false, color, 2);
            }
        }
        s->EndUpdate();
        return s;
    }();
    return *shared;
}

// Attaches the shared source after the grouping and the resource are set; the resource name must
// be the one source() gives its entries. Auto-grow is off so that the view keeps the height the
// benchmark asks for.
template <typename View> void setUp(View& view, int width, int height)
{
    view.SetGroupBy(grNone);
    view.Resources().Add(QStringLiteral("resource1"));
    view.SetAutoGrow(false);
    view.SetSource(&source());
    view.resize(width, height);
    view.show();
}

// Adds up the list lengths of the six week rows, so an entry listed in two weeks counts twice.
int entriesShown(const TSPMonthPlanner& view)
{
    int count = 0;
    for (int week = 0; week < 6; ++week)
        count += view.WeekList(0, week)->Count();
    return count;
}

int entriesShown(const TSPYearPlanner& view)
{
    int count = 0;
    for (int row = 0; row < 12; ++row)
        count += view.RowList(row)->Count();
    return count;
}

void BM_MonthSourceChanged(benchmark::State& state)
{
    TSPMonthPlanner view;
    view.SetDate(qvdt::Encode(2024, 3, 1));
    setUp(view, 1400, 1000);
    // The refill is triggered directly, without touching the data, so each iteration does the same
    // work.
    for (auto _ : state)
        view.SourceChanged();
    state.counters["entries"] = entriesShown(view);
}

void BM_MonthChangeMonth(benchmark::State& state)
{
    TSPMonthPlanner view;
    setUp(view, 1400, 1000);
    int month = 0;
    for (auto _ : state) {
        view.SetDate(qvdt::Encode(2020 + month / 12, month % 12 + 1, 1));
        // Cycles through 60 months from January 2020: month 26 gives 2020 + 2 and 26 % 12 + 1,
        // March 2022. The counter below therefore describes the month shown last.
        month = (month + 1) % 60;
    }
    state.counters["entries"] = entriesShown(view);
}

void BM_MonthPaint(benchmark::State& state)
{
    TSPMonthPlanner view;
    view.SetDate(qvdt::Encode(2024, 3, 1));
    setUp(view, 1400, int(state.range(0)));
    // Created after setUp() because it takes its size from the resized view.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["entries"] = entriesShown(view);
    state.counters["growth"] = view.GrowthFor(view.height());
}

void BM_MonthPrint(benchmark::State& state)
{
    TSPMonthPlanner view;
    view.SetDate(qvdt::Encode(2024, 3, 1));
    setUp(view, 1400, 1000);
    QImage page(3508, 2480, QImage::Format_RGB32); // A4 landscape at 300 DPI
    // 300 dots per inch divided by 0.0254 metres per inch is about 11811.
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    for (auto _ : state) {
        // The painter lives for one iteration, so its begin and end are timed too. The rectangle
        // leaves a margin of 100 pixels on each side of the page.
        QPainter canvas(&page);
        view.Print(&canvas, TSPRect(100, 100, 3408, 2380), clWhite, clSilver, clBlack, clBlack, 1, false,
                   true);
    }
}

void BM_YearSourceChanged(benchmark::State& state)
{
    TSPYearPlanner view;
    view.SetYear(2024);
    // Set before setUp(), so the filter is already in place when the source is attached.
    view.SetFilter(TSPFilter(flNormal) | flAllDay | flPrivate);
    setUp(view, 1600, 1000);
    for (auto _ : state)
        view.SourceChanged();
    state.counters["entries"] = entriesShown(view);
}

void BM_YearChangeYear(benchmark::State& state)
{
    TSPYearPlanner view;
    view.SetFilter(TSPFilter(flNormal) | flAllDay | flPrivate);
    setUp(view, 1600, 1000);
    int year = 0;
    for (auto _ : state) {
        view.SetYear(2016 + year);
        // Walks through the ten years the source covers, 2016 to 2025, and starts again.
        year = (year + 1) % 10;
    }
    state.counters["entries"] = entriesShown(view);
}

void BM_YearPaint(benchmark::State& state)
{
    TSPYearPlanner view;
    view.SetYear(2024);
    view.SetFilter(TSPFilter(flNormal) | flAllDay | flPrivate);
    setUp(view, 1600, int(state.range(0)));
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["entries"] = entriesShown(view);
    state.counters["growth"] = view.GrowthFor(view.height());
}

// One screen of the grown year, as a scroll area repaints it: only the
// rows in the exposed part are drawn.
void BM_YearPaintScrolled(benchmark::State& state)
{
    TSPYearPlanner view;
    view.SetYear(2024);
    view.SetFilter(TSPFilter(flNormal) | flAllDay | flPrivate);
    setUp(view, 1600, 12000);
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The region's top left corner lands at the image's origin, so the image needs room for
        // one screen, not for the 12000 pixels of the view.
        view.render(&image, QPoint(), QRegion(0, 5000, 1600, 1000));
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_YearPrint(benchmark::State& state)
{
    TSPYearPlanner view;
    view.SetYear(2024);
    view.SetFilter(TSPFilter(flNormal) | flAllDay | flPrivate);
    setUp(view, 1600, 1000);
    QImage page(3508, 2480, QImage::Format_RGB32);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    for (auto _ : state) {
        QPainter canvas(&page);
        view.Print(&canvas, TSPRect(100, 100, 3408, 2380), clWhite, clSilver, clBlack, clBlack, 1, false,
                   true);
    }
}

} // namespace

BENCHMARK(BM_MonthSourceChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthChangeMonth)->Unit(benchmark::kMillisecond);
// The height of the view: the screen, and grown until every line fits.
BENCHMARK(BM_MonthPaint)->Arg(1000)->Arg(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthPrint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearSourceChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearChangeYear)->Unit(benchmark::kMillisecond);
// Each Arg is a run of its own, read through state.range(0). The larger height equals that of
// BM_YearPaintScrolled, so a full paint can be compared with one screen of it.
BENCHMARK(BM_YearPaint)->Arg(1000)->Arg(12000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearPaintScrolled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearPrint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must happen before QApplication is constructed, which is when Qt picks its platform plugin.
    // A platform chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes the arguments meant for Qt out of argv first, so that the check for unrecognized ones
    // below does not stumble over them.
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

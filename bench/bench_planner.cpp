// Benchmarks of the planner base control on a month of 5,000 entries: the
// display-item layout (week lists as the month view keeps them, and
// half-hour day columns with many overlapping entries) and painting the
// whole month into an image.
#include "SPPlanners.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int EntryCount = 5000;
// The 42 days of the grid run to Sunday 7 April 2024.
const TDateTime FirstDay = qvdt::Encode(2024, 2, 26); // Monday before 1 March

// 5,000 entries over the 42 days of a month grid: timed entries of a
// quarter of an hour to three hours, one in ten an all-day entry of one to
// four days.
void fillSource(TSPCustomSource& source)
{
    // The fixed seed gives the same entries in every run, so timings of different runs compare the
    // same work.
    QRandomGenerator random(42);
    source.BeginUpdate();
    for (int i = 0; i < EntryCount; ++i) {
        const int day = int(random.bounded(42));
        if (i % 10 == 0) {
            const int days = 1 + int(random.bounded(4));
            // Start and end lie just inside their days. Day 3 with a length of 2 runs from
            // 3.00000001 to 4.99999, so it overlaps days 3 and 4 but not day 5.
            source.AddItem(QStringLiteral("resource1"), QStringLiteral("Trip %1").arg(i), FirstDay + day + 1e-8,
                           FirstDay + day + days - 1 + 0.99999, true, false, clNone, 2);
        } else {
            // Minutes divided by 1440 give fractions of a day. Starts fall between 7:00 and 19:59
            // and lengths between 15 and 179 minutes, so the latest end is 22:58 and no timed
            // entry crosses midnight.
            const double start = FirstDay + day + (7 * 60 + int(random.bounded(13 * 60))) / 1440.0;
            const double length = (15 + int(random.bounded(165))) / 1440.0;
            source.AddItem(QStringLiteral("resource1"), QStringLiteral("Meeting %1").arg(i), start, start + length,
                           false, false, i % 3 == 0 ? clAqua : clNone, 2);
        }
    }
    source.EndUpdate();
}

// A month grid of six weeks by seven days on the base control, filling one
// week list per row the way the month view does and drawing one-line boxes.
class BenchMonth : public TSPBasePlanner
{
public:
    BenchMonth()
    {
        SetGroupBy(grNone);
        SetHeaderLines(1);
        SetFitRows(true);
        SetSelectByColumns(false);
        SetRowCount(6);
        Columns().SetCount(7);
        for (int week = 0; week < 6; ++week) {
            auto list = std::make_unique<TSPDisplayItems>();
            // Each list counts slots of one day from its own Monday, so slots 0 to 6 are the
            // columns of that row.
            list->SetOrigin(FirstDay + 7 * week);
            list->SetSlotSize(1.0);
            FWeeks.push_back(std::move(list));
        }
    }

    // Rebuilds all six week lists from nothing on each call. Without a source they are cleared and
    // stay empty.
    void SourceChanged() override
    {
        TSPBasePlanner::SourceChanged();
        for (auto& week : FWeeks) {
            week->BeginUpdate();
            week->Clear();
        }
        if (TSPCustomSource* source = Source()) {
            const TDateTime end = FirstDay + 42;
            for (int i = 0; i < source->Count(); ++i) {
                TSPPlanItem* item = source->Items(i);
                // Leaving the loop here relies on the source returning entries in ascending start
                // time; in any other order, later entries that belong in the grid would be lost.
                if (item->StartTime() >= end)
                    break;
                if (item->EndTime() <= FirstDay || !IsItemVisible(item))
                    continue;
                for (int week = 0; week < 6; ++week) {
                    const TDateTime weekStart = FirstDay + 7 * week;
                    // Strict comparisons on both sides, so an entry ending exactly at midnight on
                    // Monday stays out of the new week. One that spans two weeks goes into both
                    // lists: days 5 to 8 appear in rows 0 and 1.
                    if (weekStart < item->EndTime() && item->StartTime() < weekStart + 7)
                        FWeeks[size_t(week)]->Add(item);
                }
            }
        }
        for (auto& week : FWeeks)
            week->EndUpdate();
    }

    void CellToTime(int col, int row, TDateTime& startTime, TDateTime& endTime) const override
    {
        // The base class answers for cells outside the grid; for valid ones its result is
        // replaced. Row 1, column 2 is FirstDay + 9, which is 6 March.
        TSPBasePlanner::CellToTime(col, row, startTime, endTime);
        if (IsValidCell(col, row)) {
            startTime = FirstDay + row * 7 + col;
            endTime = startTime + 1;
        }
    }

protected:
    void DrawCells(QPainter& canvas, const TSPRect& rect) override
    {
        TSPBasePlanner::DrawCells(canvas, rect);
        const int th = TextHeight();
        for (int week = 0; week < 6; ++week) {
            const int rowTop = rect.Top + GetRowTops(week);
            const int rowBottom = rowTop + GetRowHeights(week);
            for (int col = 0; col < 7; ++col)
                DrawLightCell(canvas, TSPRect(Columns()[col]->Left() + 1, rowTop + 1, Columns()[col]->Right(), rowBottom),
                              BackgroundColor(), true);
            const TSPDisplayItems& list = *FWeeks[size_t(week)];
            for (int i = 0; i < list.Count(); ++i) {
                const TSPDisplayItem* d = list.Items(i);
                // One text line at the top of the row stays free, then each lane takes th + 4
                // pixels. With a text height of 16, lane 0 covers 16 to 34 and lane 1 covers 36 to
                // 54, a gap of 2.
                const int top = rowTop + th + d->Lane * (th + 4);
                // An entry that began before this week or ends after it has slots outside 0 to 6.
                // Clamping keeps the column index valid, and the unclamped slots below tell
                // DoDrawItem which side is cut off.
                const TSPRect box(Columns()[std::max(0, d->StartSlot)]->Left() + 3, top,
                                  Columns()[std::min(6, d->EndSlot)]->Right() - 4, top + th + 2);
                // A box that would reach the row's lower edge is left out. The loop goes on
                // because a later entry may sit in a higher lane that still fits.
                if (box.Bottom >= rowBottom)
                    continue;
                // A result of true means the box has been dealt with, so the plain drawing below
                // is skipped.
                if (DoDrawItem(d->Item, canvas, box, d->StartSlot < 0, d->EndSlot > 6, IsSelected(d->Item), false, rect))
                    continue;
                GradientFill(canvas, box, d->Item->Color(), clWhite, false);
                canvas.drawText(box.Inflated(-1, -1).ToQRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                d->Item->Subject());
            }
        }
    }

private:
    // Indexed by grid row. The lists are filled in SourceChanged and read in DrawCells.
    std::vector<std::unique_ptr<TSPDisplayItems>> FWeeks;
};

void BM_MonthLayout(benchmark::State& state)
{
    TSPCustomSource source;
    fillSource(source);
    // Declared after the source and so destroyed before it, which keeps the source alive as long
    // as the view refers to it.
    BenchMonth view;
    view.SetSource(&source);
    // Calls the rebuild directly, so nothing is painted in the timed part.
    for (auto _ : state)
        view.SourceChanged();
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

// Seven day columns of half-hour slots holding the first week's timed
// entries: many groups of overlapping entries that need lanes.
void BM_DayColumnsLayout(benchmark::State& state)
{
    TSPCustomSource source;
    fillSource(source);
    std::vector<std::unique_ptr<TSPDisplayItems>> days;
    for (int d = 0; d < 7; ++d) {
        days.push_back(std::make_unique<TSPDisplayItems>());
        days.back()->SetOrigin(FirstDay + d);
        // A slot is 1/48 of a day, so 7:00 is slot 14.
        days.back()->SetSlotSize(1.0 / 48);
    }
    int entries = 0;
    for (auto _ : state) {
        // Reset in each round so that the counter reports a single pass.
        entries = 0;
        for (auto& day : days) {
            day->BeginUpdate();
            day->Clear();
        }
        for (TSPPlanItem* item : source.ItemsInPeriod(FirstDay, FirstDay + 7)) {
            if (item->AllDay())
                continue;
            for (int d = 0; d < 7; ++d) {
                if (item->EndTime() > FirstDay + d && item->StartTime() < FirstDay + d + 1) {
                    days[size_t(d)]->Add(item);
                    ++entries;
                }
            }
        }
        for (auto& day : days)
            day->EndUpdate();
    }
    state.counters["entries"] = entries;
    // Taken from the first column, Monday, not from the whole week.
    state.counters["lanes"] = days[0]->MaxLaneCount();
}

void BM_MonthPaint(benchmark::State& state)
{
    TSPCustomSource source;
    fillSource(source);
    BenchMonth view;
    view.SetSource(&source);
    view.resize(1400, 1000);
    view.show();
    // Sized after the resize so that it holds the whole widget, and allocated outside the loop so
    // that only the rendering is timed.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_MonthPrint(benchmark::State& state)
{
    TSPCustomSource source;
    fillSource(source);
    BenchMonth view;
    view.SetSource(&source);
    QImage page(2480, 3508, QImage::Format_RGB32); // A4 at 300 DPI
    // Qt expects dots per metre: 300 / 0.0254 is about 11,811.
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    for (auto _ : state) {
        QPainter canvas(&page);
        // The rectangle leaves a margin of 100 pixels on every side of the page.
        view.Print(&canvas, TSPRect(100, 100, 2380, 3408), clWhite, clSilver, clBlack, clBlack, 1, false, true);
    }
}

} // namespace

BENCHMARK(BM_MonthLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayColumnsLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthPrint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication takes its own options out of argv and Initialize then takes out the benchmark
    // ones, so whatever is left is unknown and ends the run with 1.
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

// The organizer lists at 100,000 entries: loading and saving "todo.xml"
// and "planner.xml", and the calendar's period requests and look-ups.
#include "myglobal.h"
#include "uPlanner.h"
#include "uTodo.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCount = 100000;
// A function, not a global: day numbers must not be computed during static
// initialisation (the date unit's own constants may not exist yet).
TDateTime firstDay()
{
    return qvdt::Encode(2022, 1, 1);
}
constexpr int kDays = 3 * 365;

QTemporaryDir& configDir()
{
    static QTemporaryDir dir;
    return dir;
}

void fillTodos(TTodoList& list)
{
    QRandomGenerator random(1);
    for (int i = 0; i < kCount; ++i) {
        TTodoListItem* item = list.Add();
        item->Subject = QStringLiteral("Task %1 of the project").arg(random.bounded(1000000), 6, 10, QLatin1Char('0'));
        item->Group = QStringLiteral("Group %1").arg(i % 20);
        item->SetPriority(i % 4);
        item->Completion = i % 101;
        item->Done = item->Completion == 100;
        item->DueDate = firstDay() + random.bounded(kDays);
        if (i % 3 == 0)
            item->ReminderDate = item->DueDate - 1 + random.bounded(86400) / 86400.0;
        if (i % 5 == 0)
            item->Memo = QStringLiteral("A note of two lines\r\nabout task %1").arg(i);
        item->GroupColor = (i % 2) ? clRed : clWindowText;
    }
}

void fillCalendar(TPlanner& planner)
{
    QRandomGenerator random(2);
    planner.Source->BeginUpdate();
    for (int i = 0; i < kCount; ++i) {
        const TDateTime day = firstDay() + random.bounded(kDays);
        const bool allDay = i % 20 == 0;
        const TDateTime start = allDay ? AllDayStart(day) : day + (7 * 60 + random.bounded(12 * 60)) / 1440.0;
        const TDateTime end = allDay ? AllDayEnd(day + random.bounded(3)) : start + (30 + random.bounded(150)) / 1440.0;
        const QString subject = QStringLiteral("Meeting %1").arg(i);
        const QString memo = (i % 4 == 0) ? QStringLiteral("Room %1\r\nBring the notes").arg(i % 50) : QString();
        TSPPlanItem* entry = planner.Source->AddItem(QStringLiteral("resource1"), JoinSubjectAndMemo(subject, memo),
                                                     start, end, allDay, false, 0xBFD7BF, 2);
        auto data = std::make_unique<TPlannerItem>();
        data->Subject = subject;
        data->Memo = memo;
        data->RemindMinutesBefore = (i % 7 == 0) ? 15 : 0;
        entry->SetData(std::move(data));
    }
    planner.Source->EndUpdate();
}

void BM_TodoSave(benchmark::State& state)
{
    TTodoList list;
    fillTodos(list);
    int round = 0;
    // One entry changed each time: a real write.
    for (auto _ : state) {
        list.Items()[kCount / 2]->Completion = ++round % 100;
        benchmark::DoNotOptimize(list.SaveToFile());
    }
}

// A save with nothing changed since the last save: the digest of the
// list's values is compared, the file is neither produced nor written.
void BM_TodoSaveUnchanged(benchmark::State& state)
{
    TTodoList list;
    fillTodos(list);
    list.SaveToFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.SaveToFile());
}

// The first save after a load with nothing changed: the file's bytes are
// produced once and compared (the file may hold the list in another form
// or order), not written.
void BM_TodoSaveUnchangedFirstAfterLoad(benchmark::State& state)
{
    {
        TTodoList list;
        fillTodos(list);
        list.SaveToFile();
        // Written again in the order of a loaded list.
        TTodoList loaded;
        loaded.LoadFromFile();
        loaded.SaveToFile();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<TTodoList>();
        list->LoadFromFile();
        state.ResumeTiming();
        benchmark::DoNotOptimize(list->SaveToFile());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}

void BM_TodoLoad(benchmark::State& state)
{
    {
        TTodoList list;
        fillTodos(list);
        list.SaveToFile();
    }
    for (auto _ : state) {
        TTodoList list;
        benchmark::DoNotOptimize(list.LoadFromFile());
        if (list.Items().Count() != kCount)
            state.SkipWithError("not all to-dos read");
    }
}

void BM_PlannerSave(benchmark::State& state)
{
    TSPPlannerSource source;
    TPlanner planner;
    planner.Source = &source;
    fillCalendar(planner);
    int round = 0;
    // One entry changed each time: a real write.
    for (auto _ : state) {
        source.Items(kCount / 2)->SetColor(++round % 2 == 0 ? clRed : clBlue);
        benchmark::DoNotOptimize(planner.SaveToFile());
    }
}

void BM_PlannerLoad(benchmark::State& state)
{
    {
        TSPPlannerSource source;
        TPlanner planner;
        planner.Source = &source;
        fillCalendar(planner);
        planner.SaveToFile();
    }
    for (auto _ : state) {
        TSPPlannerSource source;
        TPlanner planner;
        planner.Source = &source;
        benchmark::DoNotOptimize(planner.LoadFromFile());
        if (source.Count() != kCount)
            state.SkipWithError("not all entries read");
    }
}

// What a calendar view does with the source: the entries of its period.
void BM_ItemsInPeriod(benchmark::State& state)
{
    TSPPlannerSource source;
    TPlanner planner;
    planner.Source = &source;
    fillCalendar(planner);
    const int days = static_cast<int>(state.range(0));
    int offset = 0;
    qint64 found = 0;
    for (auto _ : state) {
        const TDateTime start = firstDay() + (offset++ % (kDays - days));
        found += source.ItemsInPeriod(start, start + days).size();
    }
    state.counters["entries/period"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

// A month never shown before: the request fires, the handler generates an
// all-day entry for every to-do due in it (walking all to-dos, as the
// calendar view does), then the view reads the month's entries.
void BM_RequestNewMonth(benchmark::State& state)
{
    TSPPlannerSource source;
    TPlanner planner;
    planner.Source = &source;
    fillCalendar(planner);
    TTodoList todos;
    fillTodos(todos);
    source.OnRequestItems = [&](TSPCustomSource*, TDateTime start, TDateTime end) {
        for (const TTodoListItem* todo : todos.Items()) {
            if (todo->DueDate >= start && todo->DueDate < end)
                planner.EnsureGeneratedItem(todo->Subject, clYellow, todo->DueDate);
        }
    };
    int month = 0;
    for (auto _ : state) {
        const QDate first = QDate(2022, 1, 1).addMonths(month++);
        const TDateTime start = qvdt::FromDate(first);
        const TDateTime end = qvdt::FromDate(first.addMonths(1));
        source.BeginUpdate();
        source.RequestItems(start, end);
        source.EndUpdate();
        benchmark::DoNotOptimize(source.ItemsInPeriod(start, end).size());
    }
}

// Entering the calendar module: the generated entries of three shown
// months are brought up to date through the stored periods (nothing
// changed, so all are kept).
void BM_RemoveGeneratedItems(benchmark::State& state)
{
    TSPPlannerSource source;
    TPlanner planner;
    planner.Source = &source;
    fillCalendar(planner);
    TTodoList todos;
    fillTodos(todos);
    source.OnRequestItems = [&](TSPCustomSource*, TDateTime start, TDateTime end) {
        for (const TTodoListItem* todo : todos.Items()) {
            if (todo->DueDate >= start && todo->DueDate < end)
                planner.EnsureGeneratedItem(todo->Subject, clYellow, todo->DueDate);
        }
    };
    source.RequestItems(qvdt::Encode(2023, 3, 1), qvdt::Encode(2023, 6, 1));
    const int generated = source.Count() - kCount;
    for (auto _ : state) {
        source.BeginUpdate();
        planner.RemoveGeneratedItems();
        source.EndUpdate();
    }
    state.counters["generated"] = generated;
}

} // namespace

BENCHMARK(BM_TodoSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodoSaveUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodoSaveUnchangedFirstAfterLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodoLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlannerSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlannerLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsInPeriod)->Arg(1)->Arg(7)->Arg(31)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestNewMonth)->Iterations(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveGeneratedItems)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    AAA.ConfigDir = configDir().path() + QLatin1Char('/');
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

// The clock tick over 100,000 alarms, to-dos, calendar entries, yearly
// entries and contacts (five named dates each): a tick with nothing due,
// which is what almost every tick is, and a tick that raises 1,000
// reminders of each kind. The tick runs every 10 seconds; its cost must stay
// far below that.
#include "main_timer_logic.h"

#include "SPSource.h"
#include "myglobal.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uChangeCount.h"
#include "uPlanner.h"
#include "uTodo.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Times TimerClockTimer on one shared set of large lists while the program's clock stands still.
// data() builds the set on first use and ticks once, so that what is due already is out of the
// way. Both benchmarks then use that instance: one expects no rows from a tick, the other makes
// entries due again before each tick and expects a row for each. The logic puts its reminders into
// rows, which must be cleared before the next count, and main must set the clock before data() is
// first called.
constexpr int kCount = 100000;
constexpr int kRaised = 1000;

// A Wednesday, so the alarms below with Wed set belong to the day of the test. The time never
// advances, so every tick sees the same moment.
QDateTime clockTime()
{
    return QDateTime(QDate(2024, 6, 12), QTime(14, 0, 5));
}

// A host that does nothing: the cost measured is the tick's own.
class QuietHost : public TClockTimerHost
{
public:
    int shows = 0;
    void AutoBackup() override {}
    void DailyCleanup() override {}
    void ShowReminderWindow() override { ++shows; }
    void ReminderRowsSorted() override {}
    void PlaySoundFile(const QString&) override {}
    void ShowSmartAlert(const QString&, const QString&, const QString&) override {}
    void SaveAll() override {}
    void UpdateTodoRow(TTodoListItem*) override {}
    bool EditTodo(TTodoListItem*) override { return false; }
    bool EditPlannerItem(TSPPlanItem*) override { return false; }
    bool EditContact(TAdrItem*) override { return false; }
};

struct Data
{
    TAlarmList alarms;
    TTodoList todos;
    TSPPlannerSource source;
    // Declared after source, whose address it holds, so it is destroyed first.
    TPlanner planner;
    TAdrList contacts;
    TReminderRows rows;
    QuietHost host;
    TClockTimerLogic logic;
    AAA_STRUCT settings;

    // Hands out pointers to the members, so a Data object must stay where it is while they are in
    // use.
    TReminderLists lists() { return {&alarms, &todos, &source, &planner, &contacts}; }

    Data()
    {
        planner.Source = &source;
        settings.StartupComplete = true;
        settings.SmartAlert = true;
        settings.SmartAlertMinutes = 60;
        QRandomGenerator random(7);
        const TDateTime first = qvdt::Encode(2020, 1, 1);
        // A day from 1 January 2020 up to the end of December 2025, so dates fall on both sides of
        // the test clock.
        const auto anyDay = [&] { return first + random.bounded(6 * 365); };
        // Times are fractions of a day: minute 840 gives 0.5833, which is 14:00. The result stays
        // below 1 and never changes the day.
        const auto anyTime = [&] { return random.bounded(24 * 60) / 1440.0; };

        for (int i = 0; i < kCount; ++i) {
            TAlarmItem* alarm = alarms.Add();
            alarm->Info = QStringLiteral("Alarm %1").arg(i);
            alarm->RemindTime = anyDay() + anyTime();
            // Half repeat on a weekday or monthly; the one-time half lies
            // in the future.
            if (i % 2 == 0) {
                // Each repeating alarm gets exactly one of the three: alarm 0 Monday, alarm 8
                // Wednesday, alarm 2 monthly.
                alarm->Mon = i % 7 == 0;
                alarm->Wed = i % 7 == 1;
                alarm->Month = !alarm->Mon && !alarm->Wed;
            } else {
                // 3,650 days more puts even the earliest of these at the end of 2029.
                alarm->RemindTime += 10 * 365;
            }

            TTodoListItem* todo = todos.Add();
            todo->Subject = QStringLiteral("Task %1").arg(i);
            todo->DueDate = anyDay();
            todo->Done = i % 3 == 0;
            // Only every fourth to-do gets a reminder, and by the same shift it lies in the
            // future; the due dates themselves may have passed.
            if (i % 4 == 0)
                todo->ReminderDate = todo->DueDate + 10 * 365;

            const TDateTime start = anyDay() + anyTime();
            TSPPlanItem* entry = source.AddItem(QString(), QStringLiteral("Meeting %1").arg(i), start,
                                                start + 1.0 / 24, false, false, clRed, 2);
            auto data = std::make_unique<TPlannerItem>();
            data->Subject = entry->Subject();
            data->RemindMinutesBefore = 15;
            data->RemindAtEventStart = true;
            // data is empty after the move, so all its fields have to be set before this.
            entry->SetData(std::move(data));

            TPlannerItemYearly* yearly = planner.AddYearly();
            yearly->Subject = QStringLiteral("Yearly %1").arg(i);
            yearly->Date = anyDay();
            yearly->RemindDaysBefore = i % 5;

            TAdrItem* contact = contacts.Add();
            contact->Name = QStringLiteral("Contact %1").arg(i);
            contact->BirthdayReminder = true;
            contact->BirthdayReminderDaysBefore = i % 3;
            // Slots count from 1, so the last one is included.
            for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
                TAdrBirthdaySlot birthday = contact->Birthday(slot);
                birthday.Name = QStringLiteral("Date %1").arg(slot);
                birthday.Date = qvdt::Encode(1950, 1, 1) + random.bounded(70 * 365);
            }
        }
        // The first tick raises whatever is due today; later ticks at the
        // same time find nothing.
        logic.TimerClockTimer(settings, lists(), rows, host);
        rows.Clear();
    }
};

// The benchmarks call this before their timing loops, so building the lists is not measured. The
// library may call a benchmark function several times, and each call gets the same lists with all
// earlier changes in them.
Data& data()
{
    static Data instance;
    return instance;
}

void BM_TickNothingDue(benchmark::State& state)
{
    Data& d = data();
    for (auto _ : state) {
        d.logic.TimerClockTimer(d.settings, d.lists(), d.rows, d.host);
        // An error here also keeps the run out of the goal check, since GoalReporter passes over
        // failed runs.
        if (d.rows.RowCount() != 0)
            state.SkipWithError("a reminder was raised");
    }
    state.counters["overdue"] = d.logic.LastCounters.OverdueTodos;
    state.counters["entriesToday"] = d.logic.LastCounters.TodayEntries;
    state.counters["datesToday"] = d.logic.LastCounters.TodayContactDates;
}

void BM_TickRaising1000OfEachKind(benchmark::State& state)
{
    Data& d = data();
    // One hour before the test clock, 13:00:05.
    const TDateTime past = qvdt::Now() - 1.0 / 24;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kRaised; ++i) {
            // Spreads the due entries evenly over the lists: with a step of 100 they are 0, 100,
            // 200 and so on up to 99,900.
            const int at = i * (kCount / kRaised);
            // Alarms are added anew, so that list grows by 1,000 in each iteration; the other four
            // kinds are set due again in place.
            TAlarmItem* alarm = d.alarms.Add();
            alarm->Info = QStringLiteral("Due now");
            alarm->RemindTime = past;
            TTodoListItem* todo = d.todos.Items()[at];
            todo->Done = false;
            todo->ReminderDate = past;
            PlannerItemOf(d.source.GetItems(at))->WarnAgainIn = past;
            d.planner.Yearly()[at]->WarnAgainIn = past;
            // The name is the one Data gave to slot 1 of every contact.
            d.contacts.Items()[at]->Birthday1NameWarnAgainIn = QStringLiteral("Date 1");
            d.contacts.Items()[at]->Birthday1DateWarnAgainIn = past;
        }
        MarkOrganizerChanged();
        state.ResumeTiming();
        d.logic.TimerClockTimer(d.settings, d.lists(), d.rows, d.host);
        state.PauseTiming();
        // Five kinds with 1,000 each make 5,000 rows. An exact match also shows that nothing else
        // became due.
        if (d.rows.RowCount() != 5 * kRaised)
            state.SkipWithError("unexpected number of rows");
        d.rows.Clear();
        state.ResumeTiming();
    }
}

// The console output, plus the goal: a tick with nothing due takes at most
// 5 ms, whatever the size of the lists.
class GoalReporter : public benchmark::ConsoleReporter
{
public:
    GoalReporter() : ConsoleReporter(OO_Tabular) {}
    static constexpr double kGoalMs = 5.0;
    int over = 0;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The name must match exactly. An option that adds to it, such as Iterations(), would
            // make the goal check pass over this benchmark.
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.benchmark_name() != "BM_TickNothingDue")
                continue;
            const double ms = run.GetAdjustedRealTime();
            // Exactly 5 ms still passes. The figure is in milliseconds because of the Unit at the
            // registration.
            over += ms > kGoalMs ? 1 : 0;
            std::printf("tick with nothing due: %.2f ms (goal %.0f ms)%s\n", ms, kGoalMs, ms > kGoalMs ? "  OVER" : "");
        }
    }
};

} // namespace

// Benchmarks run in the order of registration, so the idle tick is measured before the other
// benchmark adds alarms and sets reminders.
BENCHMARK(BM_TickNothingDue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickRaising1000OfEachKind)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Has to come before the benchmarks run: the Data constructor ticks once, and that tick must
    // see the test time.
    qvdt::SetClock(clockTime);
    ::benchmark::Initialize(&argc, argv);
    // A mistyped option ends the program here, before the lists are built.
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    GoalReporter reporter;
    ::benchmark::RunSpecifiedBenchmarks(&reporter);
    ::benchmark::Shutdown();
    return reporter.over == 0 ? 0 : 3;
}

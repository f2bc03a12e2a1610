// The clock tick and the reminder passes, driven by a settable clock.
#include "main_timer_logic.h"

#include "SPSource.h"
#include "main_todo.h"
#include "myglobal.h"
#include "mytranstext.h"
#include "qvdialogs.h"
#include "testsupport.h"
#include "timezonetest.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uChangeCount.h"
#include "uPlanner.h"
#include "uTodo.h"

#include <QFont>
#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Records what the tick asked of the main window, in order.
class RecordingHost : public TClockTimerHost
{
public:
    // Holds one entry per recorded request, so a test can compare the whole sequence in one go.
    // Window shows are counted in windowShows instead, and the edit methods leave no trace.
    QStringList calls;
    QString alertCaption, alertText, alertLink;
    int windowShows = 0;
    // The two hooks run inside the host call, after it was recorded. That lets a test start a
    // second tick or throw in the middle of a running one. An empty std::function throws when
    // called, hence the test before each use.
    std::function<void()> duringBackup;
    std::function<void()> duringSave;

    void AutoBackup() override
    {
        calls << "backup";
        if (duringBackup)
            duringBackup();
    }
    void DailyCleanup() override { calls << "cleanup"; }
    // Kept out of calls because it comes once per row: three reminders give three shows, while the
    // rest of the sequence stays the same length.
    void ShowReminderWindow() override { ++windowShows; }
    void ReminderRowsSorted() override { calls << "sorted"; }
    void PlaySoundFile(const QString& fileName) override { calls << "sound " + fileName; }
    void ShowSmartAlert(const QString& caption, const QString& text, const QString& linkText) override
    {
        calls << "alert";
        alertCaption = caption;
        alertText = text;
        alertLink = linkText;
    }
    void SaveAll() override
    {
        calls << "save";
        if (duringSave)
            duringSave();
    }
    void UpdateTodoRow(TTodoListItem*) override { calls << "todo row"; }
    bool EditTodo(TTodoListItem*) override { return false; }
    bool EditPlannerItem(TSPPlanItem*) override { return false; }
    bool EditContact(TAdrItem*) override { return false; }

    // Matches whole entries, so a sound has to be asked for with its path, as in "sound
    // /sounds/alert.wav".
    int count(const QString& call) const { return static_cast<int>(calls.count(call)); }
};

class ClockTickTest : public ::testing::Test
{
protected:
    testsupport::LanguageTextsForTest texts;
    ScriptedDialogProvider dialogs;
    // Declared after dialogs because it takes its address. Members are destroyed in reverse order,
    // so the installed provider goes before the object it points to.
    ScopedDialogProvider installedDialogs{&dialogs};
    // Invalid until SetUp calls at(). Moving the time means assigning this field, since the
    // installed clock reads it anew at each call.
    QDateTime clockNow;
    TAlarmList alarms;
    TTodoList todos;
    TSPPlannerSource source;
    // Keeps a pointer to source from SetUp on, so it has to stay declared after source to be
    // destroyed before it.
    TPlanner planner;
    TAdrList contacts;
    TReminderRows rows;
    RecordingHost host;
    // Carries state from tick to tick: the running mark, the time of the last alert and the result
    // of the last run. Tests that loop over independent cases assign a new one for each case.
    TClockTimerLogic logic;
    AAA_STRUCT settings;


    void SetUp() override
    {
        // Set ahead of the load below, which is given nothing but a bare file name.
        AAA.ProgramDir = testsupport::resourceDir();
        // The expected texts come from GetText, so without the language file the comparisons would
        // mean nothing. A fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral("english.lng")));
        // The lambda captures this and is installed outside the fixture. TearDown has to take it
        // out again, or later code would read clockNow of a destroyed object.
        qvdt::SetClock([this] { return clockNow; });
        planner.Source = &source;
        settings.StartupComplete = true;
        settings.ReminderWAV = QStringLiteral("/sounds/remind.wav");
        settings.SmartAlertMinutes = 60;
        // The weekday matters: the weekly alarms in these tests are set with Mon and count on 4
        // March 2024 being a Monday.
        at(2024, 3, 4, 8, 0); // a Monday
    }

    void TearDown() override
    {
        qvdt::ResetClock();
        AAA.ProgramDir.clear();
    }

    void at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
    {
        clockNow = QDateTime(QDate(y, m, d), QTime(h, mi, s));
    }
    void later(int seconds) { clockNow = clockNow.addSecs(seconds); }

    TReminderLists lists() { return {&alarms, &todos, &source, &planner, &contacts}; }
    // Gives false when the tick was turned away, which happens before start-up is complete or
    // while another tick is running, and true when it ran.
    bool tick() { return logic.TimerClockTimer(settings, lists(), rows, host); }
    // Rows added by the next tick.
    int rowsOfTick()
    {
        // Rows of earlier ticks stay in the model until a test clears it, so the difference is
        // what this tick added. The new rows are sorted in and need not be the last ones.
        const int before = rows.RowCount();
        tick();
        return rows.RowCount() - before;
    }

    // Puts an entry with reminder data into source and returns that data, so a test can set the
    // triggers first and read the marks after the tick.
    TPlannerItem* addEntry(TDateTime start, TDateTime end, bool allDay = false,
                           const QString& subject = "Meeting")
    {
        TSPPlanItem* entry = source.AddItem("", subject, start, end, allDay, false, clRed, 2);
        auto data = std::make_unique<TPlannerItem>();
        data->Subject = subject;
        // Taken before the move because the unique_ptr is empty afterwards. The entry owns the
        // data from then on, and the pointer lives no longer than the entry does.
        TPlannerItem* raw = data.get();
        entry->SetData(std::move(data));
        return raw;
    }
};

// The result is a count of days whose fraction is the time of day: 06:00 adds 0.25, and 1.0 / 24
// added to a value is one hour later.
TDateTime dt(int y, int m, int d, int h = 0, int mi = 0)
{
    return qvdt::Encode(y, m, d, h, mi);
}

} // namespace

// ---------------------------------------------------------------------------
// The date rules
// ---------------------------------------------------------------------------

TEST_F(ClockTickTest, DayTextNamesTodayAndTomorrowAndDatesOtherwise)
{
    // One second before midnight shows that the text goes by calendar day and not by distance: 5
    // March 00:00 is a second away and 23:30 almost a day, yet both are tomorrow.
    at(2024, 3, 4, 23, 59, 59);
    EXPECT_EQ(ReminderDayText(dt(2024, 3, 4, 0, 0)), GetText(2357));
    EXPECT_EQ(ReminderDayText(dt(2024, 3, 5, 0, 0)), GetText(2475));
    EXPECT_EQ(ReminderDayText(dt(2024, 3, 5, 23, 30)), GetText(2475));
    EXPECT_EQ(ReminderDayText(dt(2024, 3, 3, 12, 0)),
              QLocale().toString(QDate(2024, 3, 3), QLocale::ShortFormat));
}

TEST_F(ClockTickTest, SameDayAndMonthAgreesWithTheCalendarOverTwoCenturies)
{
    // Mismatches are counted instead of checked one by one, so a broken rule gives one failure and
    // not one for each of some 80,000 days.
    int mismatches = 0;
    for (QDate day(1890, 1, 1); day <= QDate(2110, 12, 31); day = day.addDays(1)) {
        // The days before 30 December 1899 have negative values. Day -10 at 18:00 is -10 + 0.75 =
        // -9.25 and must still count as day -10, so a rule that cuts towards zero would fail here.
        const TDateTime value = qvdt::FromDate(day) + 0.75;
        // The year 2000 has a 29 February, so each day of the loop has a counterpart in it. The
        // day after that counterpart must not match, which catches a rule that is too generous.
        const TDateTime sameIn2000 = qvdt::Encode(2000, day.month(), day.day());
        if (!SameDayAndMonth(value, sameIn2000) || SameDayAndMonth(value, sameIn2000 + 1))
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(ClockTickTest, DatesInOtherYearsAndTheTwentyNinthOfFebruary)
{
    EXPECT_TRUE(SameDayAndMonth(dt(1970, 5, 3), dt(2024, 5, 3, 17, 0)));
    EXPECT_FALSE(SameDayAndMonth(dt(2024, 5, 3), dt(2024, 6, 3)));
    // DateInYear answers 0 for a day the year does not have. ThisYearsDate, checked below, takes
    // the year from the clock and falls back to 28 February instead.
    EXPECT_EQ(DateInYear(2023, dt(2020, 2, 29)), 0);
    EXPECT_EQ(DateInYear(2024, dt(2020, 2, 29)), dt(2024, 2, 29));
    at(2023, 6, 1);
    EXPECT_EQ(ThisYearsDate(dt(1988, 2, 29)), dt(2023, 2, 28));
    EXPECT_EQ(ThisYearsDate(dt(1988, 12, 31)), dt(2023, 12, 31));
}

// ---------------------------------------------------------------------------
// The tick's frame
// ---------------------------------------------------------------------------

TEST_F(ClockTickTest, NothingHappensBeforeStartUpIsComplete)
{
    settings.StartupComplete = false;
    // With no weekday, Month or Year set this is a one-time alarm, an hour overdue. Had the tick
    // looked at it, it would have rung and left the list, so the count of 1 below shows that it
    // did not.
    alarms.Add()->RemindTime = dt(2024, 3, 4, 7, 0);
    EXPECT_FALSE(tick());
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(alarms.Items().Count(), 1);
}

TEST_F(ClockTickTest, StepsRunInOrderWithOneSoundAndOneSaveForSeveralReminders)
{
    // Gives 07:00, 07:01 and 07:02, all past at 08:00, so three reminders fall into one tick.
    for (int i = 0; i < 3; ++i)
        alarms.Add()->RemindTime = dt(2024, 3, 4, 7, i);
    ASSERT_TRUE(tick());
    EXPECT_EQ(rows.RowCount(), 3);
    EXPECT_EQ(host.windowShows, 3);
    // The order is part of the rule: the backup comes first, the rows are sorted before the sound,
    // the raised state is saved after it, and the cleanup closes the tick.
    EXPECT_EQ(host.calls, (QStringList{"backup", "sorted", "sound /sounds/remind.wav", "save", "cleanup"}));

    host.calls.clear();
    later(10);
    // The three alarms left the list when they rang, so this tick raises nothing. Sorting, sound
    // and saving then drop out, while backup and cleanup still run.
    ASSERT_TRUE(tick());
    EXPECT_EQ(host.calls, (QStringList{"backup", "cleanup"}));
}

TEST_F(ClockTickTest, ATickDuringAnotherReturnsAtOnceAndAFailureClearsTheRunningMark)
{
    alarms.Add()->RemindTime = dt(2024, 3, 4, 7, 0);
    // Starts as true, so the check below also fails if the hook was never called.
    bool nestedRan = true;
    // Runs while FInClockTimer is set. The inner tick has to return before it reaches the host: if
    // it asked for a backup too, the hook would call itself without end.
    host.duringBackup = [&] { nestedRan = tick(); };
    ASSERT_TRUE(tick());
    EXPECT_FALSE(nestedRan);
    EXPECT_EQ(host.count("backup"), 1);
    EXPECT_FALSE(logic.FInClockTimer);

    host.duringBackup = nullptr;
    host.calls.clear();
    // Gives the next tick something to raise, since SaveAll is called after a reminder and not on
    // a quiet tick. Without it the hook would never throw.
    alarms.Add()->RemindTime = dt(2024, 3, 4, 7, 30);
    host.duringSave = [] { throw std::runtime_error("disk gone"); };
    // The exception has to reach the caller, and the running mark has to be cleared on the way
    // out. A mark left set would turn away all later ticks.
    EXPECT_THROW(tick(), std::runtime_error);
    EXPECT_FALSE(logic.FInClockTimer);
    EXPECT_EQ(host.count("cleanup"), 0); // the steps after the failure did not run

    host.duringSave = nullptr;
    later(10);
    EXPECT_TRUE(tick());
}

TEST_F(ClockTickTest, RowsAreSortedByDayThenTime)
{
    alarms.Add()->RemindTime = dt(2024, 3, 4, 7, 30);
    TTodoListItem* todo = todos.Add();
    todo->Subject = "Older";
    todo->ReminderDate = dt(2024, 3, 1, 9, 0);
    alarms.Add()->RemindTime = dt(2024, 3, 4, 6, 15);
    tick();
    // The to-do comes first although 09:00 is the latest time of the three, because its day, 1
    // March, is earlier. The two alarms of 4 March then follow by time, 06:15 before 07:30,
    // against the order they were added in.
    ASSERT_EQ(rows.RowCount(), 3);
    EXPECT_EQ(rows.Row(0).Text, QStringLiteral("Older"));
    EXPECT_EQ(rows.Row(1).TimeText, QStringLiteral("06:15"));
    EXPECT_EQ(rows.Row(2).TimeText, QStringLiteral("07:30"));
    EXPECT_EQ(rows.Row(2).DayText, GetText(2357));
}

TEST_F(ClockTickTest, RowsShownOverMidnightOrASleepSayTodayAndTomorrowOfTheNewDay)
{
    // Raised late on Monday: an alarm of the evening and the reminder of an
    // entry just after midnight.
    at(2024, 3, 4, 23, 50);
    alarms.Add()->RemindTime = dt(2024, 3, 4, 23, 40);
    // 00:15 less 30 minutes is 23:45 on Monday, so the reminder is due at 23:50 while the entry
    // itself belongs to the next day.
    addEntry(dt(2024, 3, 5, 0, 15), dt(2024, 3, 5, 1, 0))->RemindMinutesBefore = 30;
    tick();
    ASSERT_EQ(rows.RowCount(), 2);
    // Reads the texts through data(), the way a view does, so it sees what is drawn and not just
    // what the row had stored when it was raised.
    const auto dayTexts = [this] {
        QStringList texts;
        for (int row = 0; row < rows.RowCount(); ++row)
            texts << rows.data(rows.index(row, TReminderRows::colReminderDate)).toString();
        return texts;
    };
    // A row may give no font at all, which counts as not bold.
    const auto bold = [this](int row) {
        const QVariant font = rows.data(rows.index(row, TReminderRows::colReminderText), Qt::FontRole);
        return font.isValid() && font.value<QFont>().bold();
    };
    EXPECT_EQ(dayTexts(), (QStringList{GetText(2357), GetText(2475)}));
    const QString monday = QLocale().toString(QDate(2024, 3, 4), QLocale::ShortFormat);
    const QString tuesday = QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat);

    struct Step
    {
        QDateTime clock;
        QStringList expected;
    };
    // No reminder comes due in these steps. What changes is the day the two rows are seen from:
    // they must turn from words into dates and, with the clock put back, into words again.
    const Step steps[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0, 5)), {monday, GetText(2357)}},
        // The machine slept two days.
        {QDateTime(QDate(2024, 3, 7), QTime(7, 0)), {monday, tuesday}},
        // The clock put back to Monday.
        {QDateTime(QDate(2024, 3, 4), QTime(23, 59)), {GetText(2357), GetText(2475)}},
    };
    for (const Step& step : steps) {
        clockNow = step.clock;
        // Made anew for each step and before the tick, so it holds the signals of this tick alone.
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        tick();
        EXPECT_EQ(dayTexts(), step.expected) << step.clock.toString().toStdString();
        // Bold goes with the row being about today. For the second row that is true in the first
        // step, at 00:00:05 on Tuesday, and false in the other two.
        EXPECT_EQ(bold(1), step.expected[1] == GetText(2357)) << step.clock.toString().toStdString();
        EXPECT_FALSE(changed.isEmpty()) << "the window is drawn again";
    }
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    later(10);
    tick();
    EXPECT_TRUE(changed.isEmpty()) << "nothing to draw again on the same day";
}

// ---------------------------------------------------------------------------
// Alarms
// ---------------------------------------------------------------------------

TEST_F(ClockTickTest, WeeklyAlarmRingsOnceAfterItsTimeOnItsDay)
{
    TAlarmItem* alarm = alarms.Add();
    alarm->Info = "Stand-up";
    alarm->Mon = true;
    // With a weekday set, the time of day counts and the date does not: the row raised in 2024 has
    // SortDate 4 March 2024 09:00, not a day in 2001.
    alarm->RemindTime = dt(2001, 1, 1, 9, 0);

    at(2024, 3, 4, 8, 59, 50);
    EXPECT_EQ(rowsOfTick(), 0);
    at(2024, 3, 4, 9, 0, 0); // not later than 09:00:00
    EXPECT_EQ(rowsOfTick(), 0);
    later(10);
    EXPECT_EQ(rowsOfTick(), 1);
    // Holds the day without a time. It is the mark that keeps the alarm quiet for the rest of that
    // day, as the next tick shows.
    EXPECT_EQ(alarm->LastAlarm, dt(2024, 3, 4));
    EXPECT_EQ(rows.Row(0).Kind, QStringLiteral("alarm"));
    // Rows of alarms carry the id 0, unlike those of to-dos, calendar entries and contacts, which
    // lead back to their item.
    EXPECT_EQ(rows.Row(0).ItemId, 0u);
    EXPECT_EQ(rows.Row(0).TimeText, QStringLiteral("09:00"));
    EXPECT_EQ(rows.Row(0).SortDate, dt(2024, 3, 4, 9, 0));
    later(10);
    EXPECT_EQ(rowsOfTick(), 0);
    at(2024, 3, 5, 9, 30); // Tuesday
    EXPECT_EQ(rowsOfTick(), 0);
    // The mark still says 4 March and it is an hour past the time, so the alarm rings at once. A
    // late start delays a weekly alarm but does not lose it for that day.
    at(2024, 3, 11, 10, 0); // next Monday, started late: the first tick rings
    EXPECT_EQ(rowsOfTick(), 1);
    EXPECT_EQ(alarms.Items().Count(), 1);
}

TEST_F(ClockTickTest, ARepeatingAlarmRingsOnceADayWhenTheClockIsPutBack)
{
    // The alarm rang at 07:00 on the day of lastAlarm; then the clock was
    // put back to from (a flight west across midnight, a clock that ran
    // ahead and was corrected) and runs in ticks of ten seconds until to.
    struct Case
    {
        const char* what;
        bool weekly; // Mondays only, else every day
        TDateTime lastAlarm, from, to;
        int rings;
        // Day of the last ring expected in the case. It is not looked at when rings is 0.
        TDateTime ringDay;
    };
    // A mark one or two days ahead of the clock still silences today: back from 6 March to 4 March
    // 07:30, nothing rings until 5 March. Three days or more ahead it no longer counts, so back
    // from 7 March the alarm rings on 4 and 5 March. Either way the mark must not swallow the ring
    // of the day it names when that day comes round again.
    const Case cases[] = {
        {"daily, back from Monday 08:00 to Sunday 22:00", false, dt(2024, 3, 4), dt(2024, 3, 3, 22, 0),
         dt(2024, 3, 4, 8, 0), 1, dt(2024, 3, 4)},
        {"daily, back two days", false, dt(2024, 3, 6), dt(2024, 3, 4, 7, 30), dt(2024, 3, 5, 8, 0), 1,
         dt(2024, 3, 5)},
        {"daily, back three days", false, dt(2024, 3, 7), dt(2024, 3, 4, 7, 30), dt(2024, 3, 5, 8, 0), 2,
         dt(2024, 3, 5)},
        {"weekly, back from Monday to Sunday", true, dt(2024, 3, 4), dt(2024, 3, 3, 22, 0),
         dt(2024, 3, 4, 8, 0), 1, dt(2024, 3, 4)},
        {"daily, back from 2030 to before the time", false, dt(2030, 5, 1), dt(2024, 3, 4, 6, 0),
         dt(2024, 3, 4, 8, 0), 1, dt(2024, 3, 4)},
        {"daily, back from 2030 to after the time", false, dt(2030, 5, 1), dt(2024, 3, 4, 7, 30),
         dt(2024, 3, 5, 8, 0), 2, dt(2024, 3, 5)},
        {"daily, back within the day it rang", false, dt(2024, 3, 4), dt(2024, 3, 4, 6, 30),
         dt(2024, 3, 4, 8, 0), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alarms.Clear();
        rows.Clear();
        // Drops the result of the case before, so the fields set directly below are looked at by
        // the first tick.
        logic = TClockTimerLogic();
        TAlarmItem* alarm = alarms.Add();
        alarm->Mon = true;
        if (!c.weekly)
            alarm->Tue = alarm->Wed = alarm->Thu = alarm->Fri = alarm->Sat = alarm->Sun = true;
        alarm->RemindTime = dt(2001, 1, 1, 7, 0);
        alarm->LastAlarm = c.lastAlarm;
        // Every ten-second step is ticked instead of jumping to the interesting times, because a
        // ring too many could come at any of them. The end time is included.
        for (clockNow = qvdt::ToDateTime(c.from); clockNow <= qvdt::ToDateTime(c.to); later(10))
            tick();
        ASSERT_EQ(rows.RowCount(), c.rings);
        if (c.rings > 0) {
            // The rows are sorted by day, so the last one is the latest ring. 7.0 / 24 is the
            // alarm's 07:00 as part of a day.
            EXPECT_EQ(rows.Row(c.rings - 1).SortDate, c.ringDay + 7.0 / 24);
            EXPECT_EQ(alarm->LastAlarm, c.ringDay);
        }
    }
}

TEST_F(ClockTickTest, MonthlyAndYearlyAlarmsMatchTheirDay)
{
    TAlarmItem* monthly = alarms.Add();
    monthly->Month = true;
    monthly->RemindTime = dt(2001, 1, 31, 8, 0);
    TAlarmItem* yearly = alarms.Add();
    yearly->Year = true;
    yearly->RemindTime = dt(2001, 5, 31, 8, 0);

    struct Case
    {
        // A month without the alarm's day is left out and the ring is not moved to its last day:
        // 30 April gives none. On 31 May both alarms ring, on 31 July the monthly one alone.
        int month, day, rings;
    } cases[] = {{4, 30, 0}, {5, 30, 0}, {5, 31, 2}, {7, 31, 1}};
    for (const Case& c : cases) {
        at(2024, c.month, c.day, 12, 0);
        EXPECT_EQ(rowsOfTick(), c.rings) << c.month << "-" << c.day;
    }
}

TEST_F(ClockTickTest, OneTimeAlarmRingsOnceAndLeavesTheList)
{
    TAlarmItem* past = alarms.Add();
    past->Info = "Missed while closed";
    // Two days old at the first tick. A one-time alarm missed while the program was closed still
    // rings, and its row keeps the original date and time in DayValue.
    past->RemindTime = dt(2024, 3, 2, 18, 0);
    TAlarmItem* future = alarms.Add();
    future->RemindTime = dt(2024, 3, 4, 8, 30);
    // Copied now because the alarm leaves the list when it rings, after which the pointer must not
    // be used. The id can still be looked up and then gives nullptr.
    const TItemId futureId = future->Id();

    EXPECT_EQ(rowsOfTick(), 1);
    EXPECT_EQ(alarms.Items().Count(), 1);
    EXPECT_EQ(rows.Row(0).Text, QStringLiteral("Missed while closed"));
    EXPECT_EQ(rows.Row(0).DayValue, dt(2024, 3, 2, 18, 0));
    EXPECT_EQ(host.windowShows, 1);
    later(10);
    EXPECT_EQ(rowsOfTick(), 0);
    at(2024, 3, 4, 8, 30, 10);
    EXPECT_EQ(rowsOfTick(), 1);
    EXPECT_EQ(alarms.FindById(futureId), nullptr);
    EXPECT_EQ(alarms.Items().Count(), 0);
}

TEST_F(ClockTickTest, RemindersInAnHourThatTheClockSkipsOrRepeatsComeOnce)
{
    // Real time runs in ticks of ten seconds across a change of the clock;
    // every kind of reminder set for a clock time in the skipped or the
    // repeated hour (or, at Apia, the skipped day) comes exactly once, and a
    // skipped one at the first tick after the jump.
    struct Case
    {
        const char* zone;
        QDateTime change; // UTC
        TDateTime time;   // on the clock of the zone
        bool skipped;
    };
    const auto utc = [](int y, int m, int d, int h, int mi) {
        return QDateTime(QDate(y, m, d), QTime(h, mi), Qt::UTC);
    };
    // The times lie inside the skipped or repeated stretch of each zone. Lord Howe moves by half
    // an hour, so 02:15 is skipped there when 02:00 becomes 02:30, and 01:45 comes twice when
    // 02:00 goes back to 01:30.
    const Case cases[] = {
        {"Europe/Berlin", utc(2024, 3, 31, 1, 0), dt(2024, 3, 31, 2, 30), true},
        {"Europe/Berlin", utc(2024, 10, 27, 1, 0), dt(2024, 10, 27, 2, 30), false},
        {"America/New_York", utc(2024, 3, 10, 7, 0), dt(2024, 3, 10, 2, 30), true},
        {"America/New_York", utc(2024, 11, 3, 6, 0), dt(2024, 11, 3, 1, 30), false},
        {"Australia/Lord_Howe", utc(2024, 10, 5, 15, 30), dt(2024, 10, 6, 2, 15), true},
        {"Australia/Lord_Howe", utc(2024, 4, 6, 15, 0), dt(2024, 4, 7, 1, 45), false},
        {"Pacific/Apia", utc(2011, 12, 30, 10, 0), dt(2011, 12, 30, 0, 30), true},
        // The clock changes at midnight: 00:00 -> 01:00, and 24:00 back to 23:00 of the day before.
        {"America/Santiago", utc(2024, 9, 8, 4, 0), dt(2024, 9, 8, 0, 30), true},
        {"America/Santiago", utc(2024, 4, 7, 3, 0), dt(2024, 4, 6, 23, 30), false},
    };
    for (const Case& c : cases) {
        // Has to be in place before the loop below turns UTC moments into local ones.
        const ScopedTimeZone zone(c.zone);
        SCOPED_TRACE(std::string(c.zone) + " " + c.change.toString(Qt::ISODate).toStdString());
        alarms.Clear();
        while (source.Count() > 0)
            source.Delete(0);
        rows.Clear();
        logic = TClockTimerLogic();
        TAlarmItem* once = alarms.Add();
        once->Info = "once";
        once->RemindTime = c.time;
        TAlarmItem* daily = alarms.Add();
        daily->Info = "daily";
        daily->Mon = daily->Tue = daily->Wed = daily->Thu = daily->Fri = daily->Sat = daily->Sun = true;
        daily->RemindTime = c.time;
        // The run starts two hours before the change, which can be late on the day before. In the
        // Apia case it starts on 29 December at 22:00, when 00:30 of that day is long past.
        // Without this mark the alarm would ring for the 29th and be counted as well.
        daily->LastAlarm = qvdt::DateOf(c.time) - 1;
        TTodoListItem* todo = todos.Add();
        todo->Subject = "todo";
        todo->ReminderDate = c.time;
        TPlannerItem* entry = addEntry(c.time, c.time + 1.0 / 24, false, "entry");
        entry->RemindAtEventStart = true;

        QHash<QString, int> count;
        QHash<QString, QDateTime> first;
        const QDateTime from = c.change.addSecs(-2 * 3600);
        // Steps in UTC so that time passes evenly: four hours in 1440 ticks. The local time made
        // from it is what jumps or repeats, as the clock of a running machine would.
        for (QDateTime moment = from; moment < c.change.addSecs(2 * 3600); moment = moment.addSecs(10)) {
            clockNow = moment.toLocalTime();
            const int before = rows.RowCount();
            tick();
            for (int i = before; i < rows.RowCount(); ++i) {
                const QString text = rows.Row(i).Text;
                // A QHash creates a missing count as 0, so the test is true for the first row with
                // this text and its moment is kept.
                if (count[text]++ == 0)
                    first[text] = moment;
            }
        }
        for (const char* text : {"once", "daily", "todo", "entry"}) {
            EXPECT_EQ(count.value(text), 1) << text;
            // The daily alarm is left out because at Apia its day does not exist: it rings on 31
            // December at 00:30, half an hour after the jump. The others are for one fixed moment
            // and must come within one tick of the change.
            if (c.skipped && QLatin1String(text) != QLatin1String("daily")) {
                EXPECT_LE(first.value(text).toSecsSinceEpoch(), c.change.toSecsSinceEpoch() + 10) << text;
            }
        }
        todos.Clear();
    }
}

// ---------------------------------------------------------------------------
// To-dos
// ---------------------------------------------------------------------------

TEST_F(ClockTickTest, TodoReminderFiresOnceAndAgainWhenPostponed)
{
    TTodoListItem* todo = todos.Add();
    todo->Subject = "Call the bank";
    todo->ReminderDate = dt(2024, 3, 4, 9, 0);

    at(2024, 3, 4, 9, 0, 0);
    // Reminders come due strictly after their time, so the tick at exactly 09:00:00 stays silent
    // and the one at 09:00:10 raises the row.
    EXPECT_EQ(rowsOfTick(), 0);
    later(10);
    EXPECT_EQ(rowsOfTick(), 1);
    // Raising a to-do's reminder sets its date to 0. That is what stops a second row, and the
    // change is the reason the to-do's own row has to be updated.
    EXPECT_EQ(todo->ReminderDate, 0);
    EXPECT_EQ(host.count("todo row"), 1);
    EXPECT_EQ(rows.Row(0).ItemId, todo->Id());
    later(10);
    EXPECT_EQ(rowsOfTick(), 0);

    // Remind again in 15 minutes.
    const TDateTime again = RemindAgainTime(qvdt::CurrentDateTime(), 15, GetText(2041));
    // The clock stands at 09:00:20, so the new time is 09:15:20. The rows say which items to put
    // off, which is why they are cleared after this call and not before. The result is the number
    // of reminders moved.
    EXPECT_EQ(PostponeReminders(rows.Rows(), again, lists(), &host), 1);
    rows.Clear();
    later(15 * 60); // exactly the new time: not yet
    EXPECT_EQ(rowsOfTick(), 0);
    later(10);
    EXPECT_EQ(rowsOfTick(), 1);
}

TEST_F(ClockTickTest, OverdueTodosCountAllDayButFinishedOrDeletedOnesNeverCountNorRemind)
{
    settings.SmartAlert = true;
    TTodoListItem* open = todos.Add();
    // Due on 4 March without a time, so it is overdue from the start of that day: it counts at
    // 00:00:10 and still at 23:59:50.
    open->DueDate = dt(2024, 3, 4);
    // The first pass makes a finished to-do, the second a deleted one. Both have a due date and a
    // reminder in the past, so either would show up in the counts or the rows if its state were
    // ignored.
    for (bool deleted : {false, true}) {
        TTodoListItem* closed = todos.Add();
        closed->Done = !deleted;
        closed->Deleted = deleted;
        closed->DueDate = dt(2024, 3, 1);
        closed->ReminderDate = dt(2024, 3, 1, 9, 0);
    }
    at(2024, 3, 4, 0, 0, 10);
    EXPECT_EQ(rowsOfTick(), 0);
    EXPECT_EQ(logic.LastCounters.OverdueTodos, 1);
    at(2024, 3, 4, 23, 59, 50);
    tick();
    EXPECT_EQ(logic.LastCounters.OverdueTodos, 1);
}

// ---------------------------------------------------------------------------
// Calendar entries
// ---------------------------------------------------------------------------

TEST_F(ClockTickTest, CalendarReminderBeforeTheStartAndAtTheStart)
{
    TPlannerItem* data = addEntry(dt(2024, 3, 4, 10, 0), dt(2024, 3, 4, 11, 0));
    data->RemindMinutesBefore = 15;
    data->RemindAtEventStart = true;

    at(2024, 3, 4, 9, 45, 0);
    EXPECT_EQ(rowsOfTick(), 0);
    later(10);
    EXPECT_EQ(rowsOfTick(), 1);
    // The two triggers have separate marks. The one for 09:45 must not use up the one for 10:00,
    // which raises its own row later.
    EXPECT_TRUE(data->RemindMinutesBeforeDone);
    EXPECT_FALSE(data->RemindAtEventStartDone);
    EXPECT_EQ(rows.Row(0).Kind, QStringLiteral("calendar"));
    EXPECT_EQ(rows.Row(0).TimeText, QStringLiteral("10:00"));
    // The row's id belongs to the calendar item, and the reminder data hangs on that item.
    EXPECT_EQ(source.FindById(rows.Row(0).ItemId)->Data(), data);
    at(2024, 3, 4, 9, 59, 50);
    EXPECT_EQ(rowsOfTick(), 0);
    at(2024, 3, 4, 10, 0, 10);
    EXPECT_EQ(rowsOfTick(), 1);
    EXPECT_TRUE(data->RemindAtEventStartDone);
    later(10);
    EXPECT_EQ(rowsOfTick(), 0);
}

TEST_F(ClockTickTest, CalendarTriggersHoldingTogetherGiveOneRowAndAllMarks)
{
    TPlannerItem* data = addEntry(dt(2024, 3, 4, 7, 0), dt(2024, 3, 4, 7, 30));
    data->RemindMinutesBefore = 30;
    data->RemindAtEventStart = true;
    // At 08:00 all three triggers have passed: 06:30 for the minutes before, 07:00 for the start
    // and 07:50 for the warning put off. One row is enough, but each trigger has to be marked, or
    // the next tick would raise the same entry again.
    data->WarnAgainIn = dt(2024, 3, 4, 7, 50);
    TPlannerItem* generated = addEntry(dt(2024, 3, 4, 7, 0), dt(2024, 3, 4, 7, 30));
    // A generated entry raises no row and gets no mark, although its start has passed just like
    // that of the first one.
    generated->Generated = true;
    generated->RemindAtEventStart = true;
    // An entry without reminder data. The pass has to step over it and go on.
    source.AddItem("", "No data", dt(2024, 3, 4, 7, 0), dt(2024, 3, 4, 7, 30), false, false, clRed, 2);

    EXPECT_EQ(rowsOfTick(), 1);
    EXPECT_TRUE(data->RemindMinutesBeforeDone);
    EXPECT_TRUE(data->RemindAtEventStartDone);
    EXPECT_EQ(data->WarnAgainIn, 0);
    EXPECT_FALSE(generated->RemindAtEventStartDone);
}

TEST_F(ClockTickTest, TodaysEntriesCountForTheSmartAlert)
{
    addEntry(dt(2024, 3, 4, 9, 0), dt(2024, 3, 4, 10, 0));                  // later today
    addEntry(dt(2024, 3, 4, 7, 0), dt(2024, 3, 4, 7, 30));                  // over already
    addEntry(AllDayStart(dt(2024, 3, 3)), AllDayEnd(dt(2024, 3, 5)), true); // all day
    addEntry(dt(2024, 3, 5, 9, 0), dt(2024, 3, 5, 10, 0));                  // tomorrow
    tick();
    // The two counted are the one at 09:00 and the all-day entry, whose span from 3 to 5 March
    // takes in today. The one that ended at 07:30 is over and the one of 5 March is not today's.
    EXPECT_EQ(logic.LastCounters.TodayEntries, 2);
    // Nothing else changes between the two ticks, so the count drops from 2 to 1 only if a new
    // value here makes the tick count again instead of taking its last result.
    logic.FLastTodayPage = dt(2024, 3, 4, 7, 55); // the today page was seen
    tick();
    EXPECT_EQ(logic.LastCounters.TodayEntries, 1);
}

// ---------------------------------------------------------------------------
// Yearly entries
// ---------------------------------------------------------------------------

TEST_F(ClockTickTest, YearlyEntryRemindsEveryYearButCountsOnlyInItsOwnYear)
{
    TPlannerItemYearly* entry = planner.AddYearly();
    entry->Subject = "Anniversary";
    entry->Date = dt(2019, 5, 3);
    entry->RemindAtEventStart = true;

    at(2019, 5, 3, 9, 0);
    EXPECT_EQ(rowsOfTick(), 1);
    EXPECT_EQ(logic.LastCounters.TodayEntries, 1);
    later(10);
    EXPECT_EQ(rowsOfTick(), 0);

    at(2024, 5, 3, 9, 0);
    EXPECT_EQ(rowsOfTick(), 1);
    EXPECT_EQ(logic.LastCounters.TodayEntries, 0);
    // Moves on to the day of the latest reminder. The mark of 2019 does not hold back the one of
    // 2024, while a second tick on the same day stays quiet.
    EXPECT_EQ(entry->LastRemindDate, dt(2024, 5, 3));
    const TReminderRow& row = rows.Row(rows.RowCount() - 1);
    EXPECT_EQ(row.Kind, QStringLiteral("yearly"));
    // The row shows the stored date with its year of 2019. Birthday rows differ: they show the
    // birthday of the year they are about.
    EXPECT_EQ(row.DayValue, dt(2019, 5, 3));
    EXPECT_TRUE(row.TimeText.isEmpty());

    // A warning put off has its own trigger, so it comes although LastRemindDate is already today.
    // No change mark is needed here because the tick before raised a row, and such a run is not
    // kept for reuse.
    entry->WarnAgainIn = dt(2024, 5, 3, 12, 0);
    at(2024, 5, 3, 12, 0, 10);
    EXPECT_EQ(rowsOfTick(), 1);
    EXPECT_EQ(entry->WarnAgainIn, 0);
}

TEST_F(ClockTickTest, YearlyDaysBeforeAreCountedInTheStoredYear)
{
    TPlannerItemYearly* common = planner.AddYearly();
    common->Date = dt(2019, 3, 1);
    common->RemindAtEventStart = false;
    common->RemindDaysBefore = 3;
    TPlannerItemYearly* leap = planner.AddYearly();
    leap->Date = dt(2020, 3, 1);
    leap->RemindAtEventStart = false;
    leap->RemindDaysBefore = 3;

    at(2025, 2, 26, 8, 0);
    tick();
    // Three days before 1 March is 26 February in 2019 but 27 February in 2020. Counting back in
    // 2025 would give 26 February for both, so the two entries coming on different days show that
    // the stored year is used.
    EXPECT_EQ(common->LastRemindDate, dt(2025, 2, 26));
    EXPECT_EQ(leap->LastRemindDate, 0);
    at(2025, 2, 27, 8, 0);
    tick();
    EXPECT_EQ(leap->LastRemindDate, dt(2025, 2, 27));
}

TEST_F(ClockTickTest, DayRemindersComeOnceADayWhenTheClockIsPutBack)
{
    // A yearly entry and a birthday on 5 March, each reminding on the day
    // and one day before, were last reminded on the day of lastRemind; then
    // the clock was put back to from and runs in ticks of ten seconds until
    // 5 March 08:00.
    struct Case
    {
        const char* what;
        TDateTime lastRemind, from;
        int rows; // of each source
    };
    // At most two rows are possible, for the day before and the day itself. A last reminder one or
    // two days ahead of the clock silences 4 March and leaves one row; one from 2030 is too far
    // ahead to count and leaves both.
    const Case cases[] = {
        {"back from 5 March 08:00 to 4 March 22:00", dt(2024, 3, 5), dt(2024, 3, 4, 22, 0), 1},
        {"back from 6 March", dt(2024, 3, 6), dt(2024, 3, 4, 22, 0), 1},
        {"back from 2030", dt(2030, 5, 1), dt(2024, 3, 4, 22, 0), 2},
        {"not put back", dt(2024, 3, 3), dt(2024, 3, 4, 22, 0), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        planner.ClearYearly();
        contacts.Clear();
        rows.Clear();
        logic = TClockTimerLogic();
        TPlannerItemYearly* entry = planner.AddYearly();
        entry->Subject = "Anniversary";
        entry->Date = dt(2019, 3, 5);
        entry->RemindAtEventStart = true;
        entry->RemindDaysBefore = 1;
        entry->LastRemindDate = c.lastRemind;
        TAdrItem* contact = contacts.Add();
        contact->BirthdayReminder = true;
        contact->BirthdayReminderDaysBefore = 1;
        contact->LastRemindDate = c.lastRemind;
        // The slot is held by value, yet writing to its fields changes the contact: the rows
        // raised later carry the name and date set through it.
        TAdrBirthdaySlot birthday = contact->Birthday(1);
        birthday.Name = QStringLiteral("Ann");
        birthday.Date = dt(1980, 3, 5);
        for (clockNow = qvdt::ToDateTime(c.from); clockNow <= QDateTime(QDate(2024, 3, 5), QTime(8, 0));
             later(10))
            tick();
        int yearlyRows = 0, contactRows = 0;
        for (int i = 0; i < rows.RowCount(); ++i) {
            yearlyRows += rows.Row(i).Kind == QLatin1String("yearly");
            contactRows += rows.Row(i).Kind == QLatin1String("contacts1");
        }
        EXPECT_EQ(yearlyRows, c.rows);
        EXPECT_EQ(contactRows, c.rows);
        // The mark ends on 5 March even where it began in 2030, so a date far ahead does not stay
        // behind and upset later days.
        EXPECT_EQ(entry->LastRemindDate, dt(2024, 3, 5));
        EXPECT_EQ(contact->LastRemindDate, dt(2024, 3, 5));
    }
}

// ---------------------------------------------------------------------------
// Contacts
// ---------------------------------------------------------------------------

TEST_F(ClockTickTest, BirthdayInEachSlotGivesARowOfThatSlot)
{
    at(2024, 7, 9, 8, 0);
    for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
        TAdrItem* contact = contacts.Add();
        contact->BirthdayReminder = true;
        TAdrBirthdaySlot birthday = contact->Birthday(slot);
        birthday.Name = QStringLiteral("Person %1").arg(slot);
        // The years run from 1981 to 1985 and share 9 July, so the match has to go by day and
        // month.
        birthday.Date = dt(1980 + slot, 7, 9);
    }
    settings.SmartAlert = true;
    EXPECT_EQ(rowsOfTick(), 5);
    EXPECT_EQ(logic.LastCounters.TodayContactDates, 5);
    for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
        // All five rows have the same sort date and come out in the order of the contacts, so
        // sorting has to leave equal rows in place.
        const TReminderRow& row = rows.Row(slot - 1);
        const TAdrItem* contact = contacts.Items()[slot - 1];
        EXPECT_EQ(row.Kind, QStringLiteral("contacts%1").arg(slot));
        EXPECT_EQ(row.ContactSlot(), slot);
        EXPECT_EQ(row.Text, GetText(2387) + QStringLiteral(": Person %1").arg(slot));
        EXPECT_EQ(row.ItemId, contact->Id());
        EXPECT_EQ(row.DayValue, dt(2024, 7, 9));
        EXPECT_EQ(row.SortDate, dt(2024, 7, 9));
        EXPECT_EQ(contact->LastRemindDate, dt(2024, 7, 9));
    }
    later(10);
    EXPECT_EQ(rowsOfTick(), 0);
}

TEST_F(ClockTickTest, ContactRulesForSeveralSlotsDaysBeforeAndSlotsWithoutName)
{
    at(2024, 7, 9, 8, 0);
    TAdrItem* two = contacts.Add();
    two->BirthdayReminder = true;
    two->Birthday1Name = "Ann";
    two->Birthday1Date = dt(1990, 7, 9);
    two->Birthday2Name = "Wedding";
    // The second date of the same contact on the same day. LastRemindDate belongs to the contact
    // as a whole, so it must not stop this row once the first slot has raised one.
    two->Birthday2Date = dt(2015, 7, 9);
    two->Birthday3Date = dt(2000, 7, 9); // no name: not in use

    TAdrItem* off = contacts.Add(); // reminders off still count
    off->Birthday4Name = "Bob";
    off->Birthday4Date = dt(1970, 7, 9);

    TAdrItem* early = contacts.Add();
    // Works without BirthdayReminder, which stands for the day itself: 11 July less two days is
    // today, so this contact gives a row.
    early->BirthdayReminderDaysBefore = 2;
    early->Birthday5Name = "Cleo";
    early->Birthday5Date = dt(1999, 7, 11);

    EXPECT_EQ(rowsOfTick(), 3);
    // The rows are Ann, Wedding and Cleo, the count is Ann, Wedding and Bob. Cleo's date is two
    // days off and does not count yet, and Bob counts without being reminded of. The equal totals
    // are chance.
    EXPECT_EQ(logic.LastCounters.TodayContactDates, 3);
    EXPECT_EQ(off->LastRemindDate, 0);
    EXPECT_EQ(rows.Row(2).Kind, QStringLiteral("contacts5"));
    EXPECT_EQ(rows.Row(2).DayValue, dt(2024, 7, 11));
    later(10);
    EXPECT_EQ(rowsOfTick(), 0);
    // Seeing the today page takes today's dates out of the count until there is something newer to
    // tell.
    logic.FLastTodayPage = qvdt::Now();
    tick();
    EXPECT_EQ(logic.LastCounters.TodayContactDates, 0);
}

TEST_F(ClockTickTest, TwentyNinthOfFebruaryBirthdayInACommonYear)
{
    TAdrItem* contact = contacts.Add();
    contact->BirthdayReminder = true;
    contact->BirthdayReminderDaysBefore = 3;
    contact->Birthday2Name = "Leap";
    contact->Birthday2Date = dt(1988, 2, 29);

    at(2023, 2, 26, 8, 0); // three days before, counted in 1988
    EXPECT_EQ(rowsOfTick(), 1);
    // The day of the reminder and the day shown follow different rules: 29 February less three
    // days is 26 February in 1988, while the birthday itself is shown as 28 February in 2023.
    EXPECT_EQ(rows.Row(0).DayValue, dt(2023, 2, 28));
    EXPECT_EQ(rows.Row(0).SortDate, dt(2023, 2, 28));
    EXPECT_EQ(contact->LastRemindDate, dt(2023, 2, 26));

    // Postponed, it comes back through the warn-again pass.
    PostponeReminders(rows.Rows(), dt(2023, 2, 26, 9, 0), lists(), &host);
    rows.Clear();
    at(2023, 2, 26, 9, 0, 10);
    // Comes on the day that LastRemindDate already names, so the warn-again pass does not go by
    // that mark.
    EXPECT_EQ(rowsOfTick(), 1);
    EXPECT_EQ(rows.Row(0).Text, GetText(2387) + QStringLiteral(": Leap"));
    EXPECT_EQ(rows.Row(0).DayValue, dt(2023, 2, 28));

    at(2024, 2, 29, 8, 0); // the day itself in a leap year
    EXPECT_EQ(rowsOfTick(), 1);
    EXPECT_EQ(rows.Row(rows.RowCount() - 1).DayValue, dt(2024, 2, 29));
}

TEST_F(ClockTickTest, OnTheTwentyNinthOfFebruaryRemindsOnTheTwentyEighthInCommonYears)
{
    TAdrItem* contact = contacts.Add();
    contact->BirthdayReminder = true;
    contact->Birthday3Name = "Leap";
    contact->Birthday3Date = dt(1988, 2, 29);
    TPlannerItemYearly* yearly = planner.AddYearly();
    yearly->Subject = "Leap day";
    yearly->Date = dt(2020, 2, 29);
    yearly->RemindAtEventStart = true;

    // In a common year 28 February stands in for the 29th; in 2028 the real day exists and 28
    // February must stay quiet. Two rows mean one from the contact and one from the yearly entry.
    const struct
    {
        QDate day;
        int rows;
    } days[] = {
        {QDate(2025, 2, 27), 0}, {QDate(2025, 2, 28), 2}, {QDate(2025, 3, 1), 0},
        {QDate(2028, 2, 28), 0}, {QDate(2028, 2, 29), 2}, {QDate(2028, 3, 1), 0},
    };
    for (const auto& d : days) {
        SCOPED_TRACE(d.day.toString(Qt::ISODate).toStdString());
        rows.Clear();
        at(d.day.year(), d.day.month(), d.day.day(), 8, 0);
        EXPECT_EQ(rowsOfTick(), d.rows);
        // Half of the rows, because the contact alone is counted here. On 28 February 2025 the
        // leap-day birthday counts as today's date too.
        EXPECT_EQ(logic.LastCounters.TodayContactDates, d.rows / 2);
        if (d.rows == 0)
            continue;
        const TDateTime today = dt(d.day.year(), d.day.month(), d.day.day());
        EXPECT_EQ(contact->LastRemindDate, today);
        EXPECT_EQ(yearly->LastRemindDate, today);
        // Once that day.
        later(10);
        EXPECT_EQ(rowsOfTick(), 0);
    }
}

TEST_F(ClockTickTest, DaysBeforeThatFallOnTheTwentyNinthOfFebruaryRemindInCommonYearsToo)
{
    // Counted back in a leap year, 1 March less one day and 10 March less
    // ten days are 29 February: in a common year the reminder comes on 28
    // February, the day before 1 March, not never.
    TAdrItem* contact = contacts.Add();
    contact->BirthdayReminderDaysBefore = 1;
    contact->Birthday1Name = "March child";
    contact->Birthday1Date = dt(1984, 3, 1);
    TAdrItem* tenDays = contacts.Add();
    tenDays->BirthdayReminderDaysBefore = 10;
    tenDays->Birthday4Name = "Tenth";
    tenDays->Birthday4Date = dt(1996, 3, 10);
    TPlannerItemYearly* yearly = planner.AddYearly();
    yearly->Subject = "Renewal";
    yearly->Date = dt(2020, 3, 1);
    yearly->RemindAtEventStart = false;
    yearly->RemindDaysBefore = 1;

    // The three rows come from two contacts and a yearly entry with different distances that meet
    // on the same day. 1 March gives none because reminders on the day itself are off for all
    // three.
    const struct
    {
        QDate day;
        int rows;
    } days[] = {
        {QDate(2025, 2, 27), 0}, {QDate(2025, 2, 28), 3}, {QDate(2025, 3, 1), 0},
        {QDate(2028, 2, 28), 0}, {QDate(2028, 2, 29), 3}, {QDate(2028, 3, 1), 0},
    };
    for (const auto& d : days) {
        SCOPED_TRACE(d.day.toString(Qt::ISODate).toStdString());
        rows.Clear();
        at(d.day.year(), d.day.month(), d.day.day(), 8, 0);
        EXPECT_EQ(rowsOfTick(), d.rows);
        if (d.rows == 0)
            continue;
        const TDateTime today = dt(d.day.year(), d.day.month(), d.day.day());
        EXPECT_EQ(contact->LastRemindDate, today);
        EXPECT_EQ(tenDays->LastRemindDate, today);
        EXPECT_EQ(yearly->LastRemindDate, today);
    }
}

TEST_F(ClockTickTest, DatesThatWereNeverSetNeverRemind)
{
    // Day 0 is 30 December 1899: an unset date must not recur on 30 December.
    at(2024, 12, 30, 9, 0);
    settings.SmartAlert = true;
    TAdrItem* contact = contacts.Add();
    contact->BirthdayReminder = true;
    // The name puts the slot in use, so the unset date alone has to keep it from reminding or
    // counting.
    contact->Birthday1Name = "No date";
    TPlannerItemYearly* yearly = planner.AddYearly();
    yearly->Subject = "No date";
    EXPECT_EQ(rowsOfTick(), 0);
    EXPECT_FALSE(logic.LastCounters.Any());
}

TEST_F(ClockTickTest, ContactWarnAgainFiresOnceForItsSlot)
{
    TAdrItem* contact = contacts.Add();
    contact->Birthday3Name = "Dora";
    contact->Birthday3Date = dt(1975, 8, 20);
    // The name is the sign that a warning is waiting, and the date next to it says when.
    contact->Birthday3NameWarnAgainIn = "Dora";
    contact->Birthday3DateWarnAgainIn = dt(2024, 3, 4, 8, 30);

    EXPECT_EQ(rowsOfTick(), 0);
    at(2024, 3, 4, 8, 30, 10);
    EXPECT_EQ(rowsOfTick(), 1);
    EXPECT_EQ(rows.Row(0).Kind, QStringLiteral("contacts3"));
    EXPECT_EQ(rows.Row(0).DayValue, dt(2024, 8, 20));
    // Clearing the name is what ends the warning. The date is left as it was, so a date in the
    // past without a name means nothing.
    EXPECT_TRUE(contact->Birthday3NameWarnAgainIn.isEmpty());
    EXPECT_EQ(contact->Birthday3DateWarnAgainIn, dt(2024, 3, 4, 8, 30));
    // A warn-again row does not count as the day's regular reminder, so the contact's own mark
    // stays unset.
    EXPECT_EQ(contact->LastRemindDate, 0);
    later(10);
    EXPECT_EQ(rowsOfTick(), 0);

    // Put off again, then the date taken out of the contact: nothing comes
    // back, not even a row without a name.
    contact->Birthday3NameWarnAgainIn = "Dora";
    contact->Birthday3DateWarnAgainIn = dt(2024, 3, 4, 10, 0);
    contact->Birthday3Name.clear();
    // The fields above were written directly and the tick before raised nothing, so its result is
    // still held. The mark makes the next tick look at the contact again.
    MarkOrganizerChanged();
    at(2024, 3, 4, 10, 0, 10);
    EXPECT_EQ(rowsOfTick(), 0);
    // The waiting warning is used up even though no row came of it, so it cannot return if the
    // slot is filled again later.
    EXPECT_TRUE(contact->Birthday3NameWarnAgainIn.isEmpty());
}

TEST_F(ClockTickTest, BirthdayRowsAcrossTheTurnOfTheYearShowTheBirthdayTheyAreAbout)
{
    struct Case
    {
        const char* what;
        QDateTime clock;
        TDateTime birthday;
        int daysBefore;
        TDateTime warnAgain;
        TDateTime shown;
    };
    // Hides the fixture's function of the same name: this one returns a time for the table and
    // leaves the clock alone.
    const auto at = [](int y, int m, int d, int h = 9) { return QDateTime(QDate(y, m, d), QTime(h, 0)); };
    // The year shown is the one the reminder belongs to, not the one on the clock. Five days
    // before 2 January is 28 December 2026, which is about the birthday in 2027; a warning on 1
    // January 2027 for 31 December is about the one in 2026.
    const Case cases[] = {
        {"five days before 2 January", at(2026, 12, 28), dt(1990, 1, 2), 5, 0, dt(2027, 1, 2)},
        {"a day before 1 January", at(2026, 12, 31), dt(1960, 1, 1), 1, 0, dt(2027, 1, 1)},
        {"31 December put off into January", at(2027, 1, 1, 10), dt(1950, 12, 31), 0, dt(2027, 1, 1, 9, 0),
         dt(2026, 12, 31)},
        {"within the year", at(2026, 6, 10), dt(1990, 6, 14), 4, 0, dt(2026, 6, 14)},
        {"29 February before a common year", at(2026, 2, 26), dt(1992, 2, 29), 3, 0, dt(2026, 2, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rows.Clear();
        TAdrList list;
        TAdrItem* contact = list.Add();
        contact->BirthdayReminderDaysBefore = c.daysBefore;
        contact->Birthday(1).Name = QStringLiteral("Ann");
        contact->Birthday(1).Date = c.birthday;
        if (c.warnAgain != 0) {
            contact->Birthday(1).NameWarnAgainIn = QStringLiteral("Ann");
            contact->Birthday(1).DateWarnAgainIn = c.warnAgain;
        }
        clockNow = c.clock;
        // A new logic for each case has no earlier result to take over. The lists passed as
        // nullptr below are skipped by the tick.
        TClockTimerLogic fresh;
        ASSERT_TRUE(fresh.TimerClockTimer(settings, {nullptr, nullptr, nullptr, nullptr, &list}, rows, host));
        ASSERT_EQ(rows.RowCount(), 1);
        EXPECT_EQ(rows.Row(0).DayValue, c.shown);
        EXPECT_EQ(rows.Row(0).SortDate, c.shown);
        EXPECT_EQ(rows.Row(0).DayText, ReminderDayText(c.shown));
    }
}

// ---------------------------------------------------------------------------
// The smart alert
// ---------------------------------------------------------------------------

TEST_F(ClockTickTest, SmartAlertWaitsStrictlyMoreThanItsInterval)
{
    settings.SmartAlert = true;
    settings.SmartAlertSound = QStringLiteral("/sounds/alert.wav");
    TTodoListItem* todo = todos.Add();
    todo->DueDate = dt(2024, 3, 1);

    tick();
    // No alert has been shown by this logic yet, so the first tick with something to tell alerts
    // at once.
    EXPECT_EQ(host.count("alert"), 1);
    EXPECT_EQ(host.count("sound /sounds/alert.wav"), 1);
    EXPECT_EQ(host.alertCaption, QStringLiteral("QV-Quorvane ") + GetText(2357));
    EXPECT_EQ(host.alertLink, GetText(2490) + QStringLiteral("..."));
    EXPECT_EQ(host.alertText, QStringLiteral("1 ") + GetText(2405) + QStringLiteral("\r\n"));
    EXPECT_EQ(logic.FLastSmartAlert, qvdt::Now());

    // Exactly the 60 minutes of the setting, which is not enough. The next second makes it 3601
    // and the second alert comes.
    later(3600);
    tick();
    EXPECT_EQ(host.count("alert"), 1);
    later(1);
    tick();
    EXPECT_EQ(host.count("alert"), 2);

    // Nothing to tell: no alert, and the time of the last one stays.
    todo->Done = true;
    // Done was written directly, so without the mark the tick could go on with the old count of 1
    // and alert again after two hours.
    MarkOrganizerChanged();
    const TDateTime last = logic.FLastSmartAlert;
    later(7200);
    tick();
    EXPECT_EQ(host.count("alert"), 2);
    EXPECT_EQ(logic.FLastSmartAlert, last);
}

TEST_F(ClockTickTest, SmartAlertTextHasOneLinePerCountAboveZero)
{
    EXPECT_EQ(SmartAlertText({0, 0, 2}), QStringLiteral("2 ") + GetText(2489) + QStringLiteral("\r\n"));
    // A count of zero gives no line at all, so the text for three and one has two lines, each
    // closed by a line break.
    EXPECT_EQ(SmartAlertText({3, 1, 0}), QStringLiteral("3 ") + GetText(2405) + QStringLiteral("\r\n1 ") +
                                             GetText(2488) + QStringLiteral("\r\n"));
    EXPECT_TRUE(SmartAlertText({}).isEmpty());
    // Three things are needed together: the setting on, a count above zero and more than the
    // interval since the last alert. The last is measured both ways, so from 12:00 back to 11:49
    // is 11 minutes and passes the limit of 10.
    EXPECT_FALSE(SmartAlertIsDue(false, 10, {1, 0, 0}, 0, dt(2024, 3, 4)));
    EXPECT_FALSE(SmartAlertIsDue(true, 10, {}, 0, dt(2024, 3, 4)));
    // A clock set back counts the distance too.
    EXPECT_TRUE(SmartAlertIsDue(true, 10, {1, 0, 0}, dt(2024, 3, 4, 12, 0), dt(2024, 3, 4, 11, 49)));
}

// ---------------------------------------------------------------------------
// Ticks that take the last run's result while nothing changed
// ---------------------------------------------------------------------------

namespace {

// One set of organizer lists with reminders that come due over two days
// without any edit, and what the ticks on it raised.
struct ReminderWorld
{
    TAlarmList alarms;
    TTodoList todos;
    TSPPlannerSource source;
    TPlanner planner;
    TAdrList contacts;
    TReminderRows rows;
    RecordingHost host;

    ReminderWorld()
    {
        // Points into this same object, so a world must not be copied: the copy's planner would
        // still look at the first one's source.
        planner.Source = &source;
        // A one-time alarm at 09:05, one every Monday at 10:00, one every
        // month on the 5th at 07:30.
        alarms.Add()->RemindTime = dt(2024, 3, 4, 9, 5);
        TAlarmItem* weekly = alarms.Add();
        weekly->RemindTime = dt(2024, 1, 1, 10, 0);
        weekly->Mon = true;
        TAlarmItem* monthly = alarms.Add();
        monthly->RemindTime = dt(2024, 1, 5, 7, 30);
        monthly->Month = true;
        // Overdue at noon; a reminder at 09:30; a done one never counts.
        todos.Add()->DueDate = dt(2024, 3, 4, 12, 0);
        TTodoListItem* reminder = todos.Add();
        reminder->Subject = "Call back";
        reminder->ReminderDate = dt(2024, 3, 4, 9, 30);
        TTodoListItem* done = todos.Add();
        done->Done = true;
        done->ReminderDate = dt(2024, 3, 4, 9, 40);
        // 11:00 with reminders 15 minutes before and at its start; 14:00
        // counted until it starts; an all-day entry; one to warn again at
        // 10:20.
        entry(dt(2024, 3, 4, 11, 0), 15, true, 0);
        entry(dt(2024, 3, 4, 14, 0), 0, false, 0);
        // Ends one second before midnight, 1.0 / 86400 being a second as part of a day, so the
        // entry covers 4 March and does not reach into the 5th. Its data is left at the defaults.
        TSPPlanItem* allDay =
            source.AddItem("", "Holiday", dt(2024, 3, 4), dt(2024, 3, 5) - 1.0 / 86400, true, false, clRed, 2);
        allDay->SetData(std::make_unique<TPlannerItem>());
        entry(dt(2024, 3, 1, 9, 0), 0, false, dt(2024, 3, 4, 10, 20));
        // Yearly: tomorrow with a reminder on the day; one to warn again at
        // 13:00.
        TPlannerItemYearly* yearly = planner.AddYearly();
        yearly->Subject = "Anniversary";
        yearly->Date = dt(2024, 3, 5);
        yearly->RemindAtEventStart = true;
        TPlannerItemYearly* postponed = planner.AddYearly();
        postponed->Subject = "Postponed";
        postponed->Date = dt(2024, 2, 1);
        postponed->WarnAgainIn = dt(2024, 3, 4, 13, 0);
        // A birthday tomorrow, reminded on the day; a postponed one at 15:10.
        TAdrItem* contact = contacts.Add();
        contact->Birthday1Name = "Birthday";
        contact->Birthday1Date = dt(1980, 3, 5);
        contact->BirthdayReminder = true;
        TAdrItem* later = contacts.Add();
        later->Birthday2Name = "Name day";
        later->Birthday2Date = dt(1990, 7, 1);
        later->Birthday2NameWarnAgainIn = "Name day";
        later->Birthday2DateWarnAgainIn = dt(2024, 3, 4, 15, 10);
    }

    // Adds a one-hour entry to source. A 0 for minutesBefore or warnAgain leaves that trigger out.
    void entry(TDateTime start, int minutesBefore, bool atStart, TDateTime warnAgain)
    {
        TSPPlanItem* item = source.AddItem("", "Meeting", start, start + 1.0 / 24, false, false, clRed, 2);
        auto data = std::make_unique<TPlannerItem>();
        data->Subject = "Meeting";
        data->RemindMinutesBefore = minutesBefore;
        data->RemindAtEventStart = atStart;
        data->WarnAgainIn = warnAgain;
        item->SetData(std::move(data));
    }

    TReminderLists lists() { return {&alarms, &todos, &source, &planner, &contacts}; }

    // What the rows from index `from` on say, item ids left out (they
    // differ between two worlds).
    QStringList rowsFrom(int from) const
    {
        // A new row may be sorted in before this index, so the slice is not strictly the newest
        // rows. It still serves to compare two worlds, because equal worlds sort alike and cut at
        // the same place.
        QStringList out;
        for (int i = from; i < rows.RowCount(); ++i) {
            const TReminderRow& row = rows.Row(i);
            // Nine decimals of a day are below a tenth of a millisecond, so times that differ at
            // all in practice differ in the text too.
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(row.Kind, row.Text, row.DayText, row.TimeText)
                       .arg(row.DayValue, 0, 'f', 9)
                       .arg(row.SortDate, 0, 'f', 9);
        }
        return out;
    }
};

} // namespace

TEST_F(ClockTickTest, TicksThatReuseTheLastRunDecideLikeAFullRunEveryTime)
{
    // Two equal worlds on the same clock: one ticked by TClockTimerLogic
    // (which reuses its last run while it holds), one by full runs only.
    ReminderWorld cached;
    ReminderWorld full;
    // Used as a holder for the state of the full runs. Its own TimerClockTimer is not called here,
    // since that one may reuse results.
    TClockTimerLogic fullLogic;
    settings.SmartAlert = true;
    // A short interval brings several alerts into the run, so the time of the last one is compared
    // at many different values.
    settings.SmartAlertMinutes = 30;

    // Edits between ticks, made the way the program's edit paths make them:
    // through the lists, or on the fields followed by the change mark.
    struct Edit
    {
        // The entries have to be in order of day and time, because the loop below walks the table
        // once and waits at the first one not yet due.
        QTime at;
        int day;
        std::function<void(ReminderWorld&)> apply;
    };
    // The edits aim at results that would go stale. The alarm added at 09:50 for 09:45 is overdue
    // at once, the noon to-do first gains a reminder and is then finished after it became overdue,
    // and a contact with a birthday today appears in the afternoon. By 17:00 the one-time alarms
    // have rung, so the one deleted is a repeating one.
    const std::vector<Edit> edits = {
        {QTime(9, 50), 4, [](ReminderWorld& w) { w.alarms.Add()->RemindTime = dt(2024, 3, 4, 9, 45); }},
        {QTime(10, 40), 4,
         [](ReminderWorld& w) {
             w.todos.Items()[0]->ReminderDate = dt(2024, 3, 4, 10, 55);
             MarkOrganizerChanged();
         }},
        {QTime(12, 30), 4,
         [](ReminderWorld& w) {
             w.todos.Items()[0]->Done = true;
             MarkOrganizerChanged();
         }},
        {QTime(16, 0), 4,
         [](ReminderWorld& w) {
             TAdrItem* contact = w.contacts.Add();
             contact->Birthday3Name = "Today";
             contact->Birthday3Date = dt(1975, 3, 4);
             contact->BirthdayReminder = true;
         }},
        {QTime(16, 30), 4,
         [](ReminderWorld& w) {
             TReminderRow row;
             // Kind and ItemId are enough to find the entry to put off. The host may be nullptr,
             // and then no row is updated.
             row.Kind = "yearly";
             row.ItemId = w.planner.Yearly()[0]->Id();
             PostponeReminders({row}, dt(2024, 3, 4, 16, 45), w.lists(), nullptr);
         }},
        {QTime(17, 0), 4, [](ReminderWorld& w) { w.alarms.Delete(w.alarms.Items()[0]); }},
    };

    int reused = 0;
    size_t nextEdit = 0;
    // Steps of five minutes over 28 hours make 336 ticks and take in one midnight, where the
    // counts for today change without any edit.
    for (QDateTime time(QDate(2024, 3, 4), QTime(8, 0)); time < QDateTime(QDate(2024, 3, 5), QTime(12, 0));
         time = time.addSecs(300)) {
        clockNow = time;
        // A loop and not a single test, so edits that fall due together are all made before the
        // tick. Both worlds get the same ones.
        while (nextEdit < edits.size() &&
               QDateTime(QDate(2024, 3, edits[nextEdit].day), edits[nextEdit].at) <= time) {
            edits[nextEdit].apply(cached);
            edits[nextEdit].apply(full);
            ++nextEdit;
        }
        // The today page is opened at 18:00.
        if (time.time() == QTime(18, 0))
            logic.FLastTodayPage = fullLogic.FLastTodayPage = qvdt::Now();

        const int cachedFrom = cached.rows.RowCount();
        const int fullFrom = full.rows.RowCount();
        // Has to be read before the tick, which may replace what it holds. The answer is used for
        // counting alone and does not steer the run.
        const quint64 changesBefore = OrganizerChangeCount();
        const bool wasHolding = logic.ScanCache.Holds(cached.lists(), changesBefore, logic.FLastTodayPage,
                                                      qvdt::Now());
        logic.TimerClockTimer(settings, cached.lists(), cached.rows, cached.host);
        // Called directly with the state of fullLogic, without a stored result, so the lists are
        // gone through every time. This world is the measure for the other.
        ClockTimerTick(fullLogic.FInClockTimer, fullLogic.FLastSmartAlert, fullLogic.FLastTodayPage, settings,
                       full.lists(), full.rows, full.host, &fullLogic.LastCounters, &fullLogic.LastRaised);
        reused += wasHolding ? 1 : 0;

        const QString when = time.toString(Qt::ISODate);
        EXPECT_EQ(cached.rowsFrom(cachedFrom).join('\n').toStdString(),
                  full.rowsFrom(fullFrom).join('\n').toStdString())
            << when.toStdString();
        EXPECT_EQ(logic.LastRaised, fullLogic.LastRaised) << when.toStdString();
        EXPECT_EQ(logic.LastCounters.OverdueTodos, fullLogic.LastCounters.OverdueTodos) << when.toStdString();
        EXPECT_EQ(logic.LastCounters.TodayEntries, fullLogic.LastCounters.TodayEntries) << when.toStdString();
        EXPECT_EQ(logic.LastCounters.TodayContactDates, fullLogic.LastCounters.TodayContactDates)
            << when.toStdString();
        // Compares all calls since the start, so the order of sounds, saves and alerts is checked
        // too. After a first difference the later ticks fail as well; the earliest time printed is
        // the one to look at.
        EXPECT_EQ(cached.host.calls, full.host.calls) << when.toStdString();
        EXPECT_EQ(logic.FLastSmartAlert, fullLogic.FLastSmartAlert) << when.toStdString();
    }
    // Guards the test itself: an edit beyond the end of the run would otherwise never be tried,
    // and nobody would notice.
    EXPECT_EQ(nextEdit, edits.size());
    // Every kind of reminder came due in the run, and most ticks reused.
    EXPECT_GE(full.rows.RowCount(), 14);
    // Out of 336 ticks. Without this bound the test would also pass if nothing were ever reused
    // and both sides made full runs.
    EXPECT_GT(reused, 200);
}

TEST_F(ClockTickTest, TheLastRunHoldsOnlyForTheSameListsChangesTodayPageAndTime)
{
    ReminderWorld world;
    alarms.Add()->RemindTime = dt(2024, 3, 4, 7, 0);
    tick();
    ASSERT_TRUE(logic.LastRaised);
    // Raising runs keep nothing: the next run looks again.
    EXPECT_FALSE(logic.ScanCache.Holds(lists(), OrganizerChangeCount(), 0, qvdt::Now()));
    // Raises nothing, as the alarm has rung and left the list, so this run is kept and can be
    // asked about below.
    tick();
    const TReminderScanCache& cache = logic.ScanCache;
    const TDateTime now = qvdt::Now();
    const quint64 changes = OrganizerChangeCount();
    // The starting point that must hold. The checks after it change one argument each, so a
    // failure names the condition that is not looked at.
    ASSERT_TRUE(cache.Holds(lists(), changes, 0, now));
    EXPECT_FALSE(cache.Holds(world.lists(), changes, 0, now));
    EXPECT_FALSE(cache.Holds(lists(), changes + 1, 0, now));
    EXPECT_FALSE(cache.Holds(lists(), changes, now, now));
    // One second before the run. A clock put back ends the reuse, however small the step.
    EXPECT_FALSE(cache.Holds(lists(), changes, 0, now - 1.0 / 86400));
    // With nothing in the lists the run holds to the last millisecond of
    // the day.
    EXPECT_TRUE(cache.Holds(lists(), changes, 0, dt(2024, 3, 4, 23, 59) + 59.998 / 86400));
    EXPECT_FALSE(cache.Holds(lists(), changes, 0, dt(2024, 3, 4, 23, 59) + 59.999 / 86400));
}

TEST_F(ClockTickTest, EveryWayOfChangingTheListsMovesTheChangeCount)
{
    ReminderWorld w;
    // The order matters because all steps work on the same world. The to-do is completed before
    // the old finished ones are deleted, the calendar entry is deleted after it was moved, and the
    // clearing comes last because it leaves nothing to work on.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"add alarm", [&] { w.alarms.Add(); }},
        {"delete alarm", [&] { w.alarms.Delete(w.alarms.Items()[0]); }},
        {"add to-do", [&] { w.todos.Add(); }},
        {"complete to-do", [&] { SetTodoCompletion(*w.todos.Items()[0], 100); }},
        {"delete old finished to-dos", [&] { w.todos.DeleteOldFinished(0); }},
        {"add calendar entry",
         [&] { w.source.AddItem("", "New", dt(2024, 3, 6), dt(2024, 3, 6, 1, 0), false, false, clRed, 2); }},
        {"move calendar entry", [&] { w.source.GetItems(0)->MoveBy(1); }},
        {"set start time", [&] { w.source.GetItems(0)->SetStartTime(dt(2024, 3, 7)); }},
        {"delete calendar entry", [&] { w.source.DeleteItem(w.source.GetItems(0)); }},
        {"add yearly entry", [&] { w.planner.AddYearly(); }},
        {"add contact", [&] { w.contacts.Add(); }},
        {"delete contact", [&] { w.contacts.Delete(w.contacts.Items()[0]); }},
        {"postpone", [&] {
             TReminderRow row;
             row.Kind = "todo";
             row.ItemId = w.todos.Items()[0]->Id();
             PostponeReminders({row}, dt(2024, 3, 4, 20, 0), w.lists(), nullptr);
         }},
        {"clear", [&] {
             w.alarms.Clear();
             w.todos.Clear();
             w.contacts.Clear();
             w.planner.ClearYearly();
         }},
    };
    for (const auto& [name, change] : changes) {
        // Read right before each step, so a step that moves nothing cannot hide behind the one
        // before. A step may move the count by more than one, hence the test for greater.
        const quint64 before = OrganizerChangeCount();
        change();
        EXPECT_GT(OrganizerChangeCount(), before) << name;
    }
}

// Calendar entries without the dialog: repeated series (each pattern, both
// end rules, the month-end and leap-day rules), the all-day times of a new
// entry, the edit of a series and its reminder state, and deleting with
// the series question.
#include "uPlannerSeries.h"

#include "qvdatetime.h"
#include "testsupport.h"
#include "uPlanner.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The date and time as a TDateTime, which counts in days. The tests calculate with it directly:
// adding 1.0 / 24 moves a value one hour, adding 7 a week.
TDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return qvdt::Encode(y, m, d, h, min);
}

// Milliseconds are part of the text because the all-day times differ from plain midnight by one of
// them (00:00:00.001). Comparing text also makes a failed check print readable dates instead of
// day numbers.
std::string stamp(TDateTime value)
{
    return qvdt::ToDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
}

// An entry's start and end, as stamp writes them.
std::string times(const TSPPlanItem* entry)
{
    return stamp(entry->StartTime()) + " - " + stamp(entry->EndTime());
}

// Keeps the order of the list, so comparing the result with an expected vector checks the number
// of occurrences, their order and their times in one step. Seconds are left out.
std::vector<std::string> starts(const QList<TRepeatOccurrence>& occurrences)
{
    std::vector<std::string> result;
    for (const TRepeatOccurrence& occurrence : occurrences)
        result.push_back(
            qvdt::ToDateTime(occurrence.Start).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString());
    return result;
}

// The count includes the first occurrence: three daily ones from 30 January are 30 January, 31
// January and 1 February. EndDate keeps its default, as this end rule has no need of it.
TRepeatRule afterCount(TRepeatPattern pattern, int count)
{
    TRepeatRule rule;
    rule.Pattern = pattern;
    rule.End = reAfterCount;
    rule.Count = count;
    return rule;
}

// The end date stands for its whole day, whatever time it carries: with an end of 20 May 08:00, an
// occurrence on 20 May at 10:00 still belongs to the series. Count keeps its default.
TRepeatRule untilDate(TRepeatPattern pattern, TDateTime endDate)
{
    TRepeatRule rule;
    rule.Pattern = pattern;
    rule.End = reAtDate;
    rule.EndDate = endDate;
    return rule;
}

// One row of the table below. Only the starts are listed, since the loop gives each entry the same
// length of one hour; lengths have their own tests further down.
struct SeriesCase
{
    const char* name;
    TDateTime start;
    TRepeatRule rule;
    std::vector<std::string> expected;
};

TEST(RepeatOccurrences, EachPatternAndEndRule)
{
    // Months and years treat a missing day differently. Monthly steps find their way back to the
    // first day: 31 January, 29 February, then 31 March again. Yearly steps do not: from 29
    // February 2024 the series goes to 28 February 2025 and stays on the 28th even in 2028, which
    // has a 29th. A change that handles both patterns alike breaks one of these rows.
    const std::vector<SeriesCase> cases = {
        {"daily over a month end",
         at(2024, 1, 30, 9),
         afterCount(rpDaily, 3),
         {"2024-01-30 09:00", "2024-01-31 09:00", "2024-02-01 09:00"}},
        {"weekly keeps the weekday",
         at(2024, 3, 27, 18, 30),
         afterCount(rpWeekly, 3),
         {"2024-03-27 18:30", "2024-04-03 18:30", "2024-04-10 18:30"}},
        {"monthly from the 31st, leap year",
         at(2024, 1, 31, 8),
         afterCount(rpMonthly, 4),
         {"2024-01-31 08:00", "2024-02-29 08:00", "2024-03-31 08:00", "2024-04-30 08:00"}},
        {"monthly from the 31st, common year",
         at(2023, 1, 31, 8),
         afterCount(rpMonthly, 3),
         {"2023-01-31 08:00", "2023-02-28 08:00", "2023-03-31 08:00"}},
        {"yearly from 29 February stays on the 28th",
         at(2024, 2, 29, 12),
         afterCount(rpYearly, 5),
         {"2024-02-29 12:00", "2025-02-28 12:00", "2026-02-28 12:00", "2027-02-28 12:00",
          "2028-02-28 12:00"}},
        {"end date on the first day gives one",
         at(2024, 5, 6, 10),
         untilDate(rpDaily, at(2024, 5, 6)),
         {"2024-05-06 10:00"}},
        {"end date before the first day gives none",
         at(2024, 5, 6, 10),
         untilDate(rpDaily, at(2024, 5, 5)),
         {}},
        {"end date counts itself in",
         at(2024, 5, 6, 10),
         untilDate(rpWeekly, at(2024, 5, 20, 8)),
         {"2024-05-06 10:00", "2024-05-13 10:00", "2024-05-20 10:00"}},
        {"monthly to a date",
         at(2024, 10, 15, 7),
         untilDate(rpMonthly, at(2025, 1, 14)),
         {"2024-10-15 07:00", "2024-11-15 07:00", "2024-12-15 07:00"}},
        {"yearly to a date",
         at(2024, 6, 1, 7),
         untilDate(rpYearly, at(2026, 6, 1)),
         {"2024-06-01 07:00", "2025-06-01 07:00", "2026-06-01 07:00"}},
    };
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(starts(RepeatOccurrences(c.start, c.start + 1.0 / 24, c.rule)), c.expected);
    }
}

// Moving start and end by a month separately can bring them closer together or even swap them when
// the target month is shorter. These cases fix what happens then: the start decides the day and
// the length is carried over.
TEST(RepeatOccurrences, EndsMoveWithTheirStartsAndKeepTheLength)
{
    // A two-day entry every month.
    const QList<TRepeatOccurrence> monthly =
        RepeatOccurrences(at(2024, 1, 10, 9), at(2024, 1, 11, 17), afterCount(rpMonthly, 2));
    // ASSERT rather than EXPECT, as the next line indexes the list; a short list must end the test
    // here.
    ASSERT_EQ(monthly.size(), 2);
    EXPECT_EQ(stamp(monthly[1].End), "2024-02-11 17:00:00.000");

    // 30 January to 31 January: moved one month both land on 29 February,
    // the end before the start; the occurrence keeps its 23 hours.
    const QList<TRepeatOccurrence> clamped =
        RepeatOccurrences(at(2024, 1, 30, 10), at(2024, 1, 31, 9), afterCount(rpMonthly, 2));
    ASSERT_EQ(clamped.size(), 2);
    // The 30th does not exist in February 2024, so the start falls on the 29th at 10:00. Adding
    // the 23 hours of the first occurrence gives 1 March 09:00.
    EXPECT_EQ(stamp(clamped[1].Start), "2024-02-29 10:00:00.000");
    EXPECT_EQ(stamp(clamped[1].End), "2024-03-01 09:00:00.000");

    // A day from the 30th to the 31st: both land on 30 April at the same
    // time; the occurrence still lasts its day.
    const QList<TRepeatOccurrence> sameTime =
        RepeatOccurrences(at(2024, 3, 30, 8), at(2024, 3, 31, 8), afterCount(rpMonthly, 2));
    ASSERT_EQ(sameTime.size(), 2);
    EXPECT_EQ(stamp(sameTime[1].Start), "2024-04-30 08:00:00.000");
    EXPECT_EQ(stamp(sameTime[1].End), "2024-05-01 08:00:00.000");
    // A zero-length entry stays one.
    const QList<TRepeatOccurrence> instant =
        RepeatOccurrences(at(2024, 1, 31, 8), at(2024, 1, 31, 8), afterCount(rpMonthly, 2));
    ASSERT_EQ(instant.size(), 2);
    // Compares the values themselves, not their text, so that even a difference below a
    // millisecond would show.
    EXPECT_EQ(instant[1].End, instant[1].Start);
}

// Here moving the end by its own calendar step would give a plausible but wrong span. An entry
// from 28 February 23:00 to 1 March 01:00 would run from 28 March to 1 April; it has to end two
// hours after its start, on 29 March at 01:00.
TEST(RepeatOccurrences, EntriesOverAMonthEndKeepTheirLengthEveryMonthAndYear)
{
    // Expected holds start and end of each occurrence as stamp writes them, the first one
    // included.
    struct Case
    {
        const char* name;
        TDateTime start, end;
        TRepeatPattern pattern;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // The yearly rows cover both directions. From 29 February 2024 22:00 the next start is 28
    // February 2025, and four hours later it is 1 March. From 28 February 2023 23:00 the next year
    // is a leap year, so two hours later it is 29 February, not 1 March.
    const Case cases[] = {
        {"night from the 28th, monthly",
         at(2023, 2, 28, 23),
         at(2023, 3, 1, 1),
         rpMonthly,
         {{"2023-02-28 23:00:00.000", "2023-03-01 01:00:00.000"},
          {"2023-03-28 23:00:00.000", "2023-03-29 01:00:00.000"},
          {"2023-04-28 23:00:00.000", "2023-04-29 01:00:00.000"}}},
        {"night from the 30th, monthly",
         at(2024, 4, 30, 22),
         at(2024, 5, 1, 2),
         rpMonthly,
         {{"2024-04-30 22:00:00.000", "2024-05-01 02:00:00.000"},
          {"2024-05-30 22:00:00.000", "2024-05-31 02:00:00.000"}}},
        {"26 hours from the 30th, monthly",
         at(2024, 1, 30, 10),
         at(2024, 1, 31, 12),
         rpMonthly,
         {{"2024-01-30 10:00:00.000", "2024-01-31 12:00:00.000"},
          {"2024-02-29 10:00:00.000", "2024-03-01 12:00:00.000"}}},
        {"night from 29 February, yearly",
         at(2024, 2, 29, 22),
         at(2024, 3, 1, 2),
         rpYearly,
         {{"2024-02-29 22:00:00.000", "2024-03-01 02:00:00.000"},
          {"2025-02-28 22:00:00.000", "2025-03-01 02:00:00.000"}}},
        {"night from 28 February into a leap year",
         at(2023, 2, 28, 23),
         at(2023, 3, 1, 1),
         rpYearly,
         {{"2023-02-28 23:00:00.000", "2023-03-01 01:00:00.000"},
          {"2024-02-28 23:00:00.000", "2024-02-29 01:00:00.000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> got;
        // The length of the expected list is also the count of the rule, so a new row needs no
        // separate number.
        for (const TRepeatOccurrence& occurrence :
             RepeatOccurrences(c.start, c.end, afterCount(c.pattern, int(c.expected.size()))))
            got.emplace_back(stamp(occurrence.Start), stamp(occurrence.End));
        EXPECT_EQ(got, c.expected);
    }
}

// The limit wins over an end rule that would allow more, both when passed as the last argument and
// when left to its default.
TEST(RepeatOccurrences, StopsAtTheLimit)
{
    // Daily from 1 January 2024 to 1 January 2300 would be 100,808 occurrences. The check of the
    // default limit needs MaxRepeatOccurrences to stay at or below that number; the long series
    // further down needs it to be at least 36,525.
    const TRepeatRule farAhead = untilDate(rpDaily, at(2300, 1, 1));
    EXPECT_EQ(RepeatOccurrences(at(2024, 1, 1), at(2024, 1, 1), farAhead, 6).size(), 6);
    EXPECT_EQ(RepeatOccurrences(at(2024, 1, 1), at(2024, 1, 1), farAhead).size(), MaxRepeatOccurrences);
    // Nothing past the last day a date can have.
    EXPECT_EQ(RepeatOccurrences(at(9999, 12, 30), at(9999, 12, 30), untilDate(rpDaily, at(9999, 12, 31)), 10)
                  .size(),
              2);
}

// Googletest builds a new fixture for each test, so source starts empty in each. The cases of a
// loop inside one test share it, and have to clear it or tell their entries apart by repeat ID.
class PlannerSeriesTest : public ::testing::Test
{
protected:
    TSPCustomSource source;

    // Sets the subject and the times only. Reminders, all-day flag, memo and color keep the
    // defaults of TPlannerEntryValues until a test changes them.
    static TPlannerEntryValues values(const QString& subject, TDateTime start, TDateTime end)
    {
        TPlannerEntryValues result;
        result.Subject = subject;
        result.Start = start;
        result.End = end;
        return result;
    }

    // Lists the entries in the order of the source, which is by time, so index i is the i-th week
    // of a weekly series as long as no occurrence has been moved past another. The list holds
    // pointers into the source and is a snapshot: the tests fetch it again after an edit or a
    // deletion. Each item in the source must have planner data, as the result of PlannerItemOf is
    // used unchecked.
    QList<TSPPlanItem*> withRepeatId(const QString& repeatId) const
    {
        QList<TSPPlanItem*> result;
        for (int i = 0; i < source.Count(); ++i) {
            if (PlannerItemOf(source.Items(i))->RepeatID == repeatId)
                result.append(source.Items(i));
        }
        return result;
    }

    // Adds count entries from 1 April, 10:00 to 11:00, with a reminder 30 minutes before, and
    // returns their repeat ID. Five of them fall on 1, 8, 15, 22 and 29 April, all in one month,
    // which is why the tests can write the days as 1 + 7 * i. Occurrences that have begun by the
    // current time of qvdt may get their reminder marked as done, so tests of reminders set the
    // clock first.
    QString addWeeklySeries(int count, int year = 2024)
    {
        const QString repeatId = NewRepeatID();
        TPlannerEntryValues series = values(QStringLiteral("Choir"), at(year, 4, 1, 10), at(year, 4, 1, 11));
        series.RemindBefore = true;
        series.RemindMinutesBefore = 30;
        AddPlannerSeries(&source, series,
                         RepeatOccurrences(series.Start, series.End, afterCount(rpWeekly, count)), repeatId);
        return repeatId;
    }
};

// AddPlannerEntry has to return an entry that is complete: the visible item and the planner data
// behind it are both checked without a further save or reload.
TEST_F(PlannerSeriesTest, NewEntriesCarryTheirDataAndAllDayTimesAtOnce)
{
    // The times 14:20 and 09:05 must not survive: for an all-day entry only the days count, and
    // the times become 00:00:00.001 on the first and 23:59:59.001 on the last.
    TPlannerEntryValues allDay =
        values(QStringLiteral("Holiday"), at(2024, 7, 1, 14, 20), at(2024, 7, 3, 9, 5));
    allDay.AllDay = true;
    allDay.Memo = QStringLiteral("Pack the tent");
    allDay.RemindMinutesBefore = 15; // the remind-before box is not checked
    allDay.RemindMinutesBeforeEH = QStringLiteral("hh");
    // An empty repeat ID makes this a single entry rather than a member of a series.
    TSPPlanItem* entry = AddPlannerEntry(&source, allDay, QString());

    EXPECT_EQ(stamp(entry->StartTime()), "2024-07-01 00:00:00.001");
    EXPECT_EQ(stamp(entry->EndTime()), "2024-07-03 23:59:59.001");
    EXPECT_TRUE(entry->AllDay());
    // The item shows subject and memo joined by a line break, while the planner data keeps the
    // subject on its own, as checked below.
    EXPECT_EQ(entry->Subject(), QStringLiteral("Holiday\r\nPack the tent"));
    EXPECT_EQ(entry->Resource(), QStringLiteral("resource1"));
    EXPECT_EQ(entry->Kind(), 2);
    EXPECT_EQ(entry->Color(), PlannerDefaultEntryColor);
    const TPlannerItem* data = PlannerItemOf(entry);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Subject, QStringLiteral("Holiday"));
    // The 15 minutes are dropped because RemindBefore is off; the unit text is stored all the
    // same.
    EXPECT_EQ(data->RemindMinutesBefore, 0);
    EXPECT_EQ(data->RemindMinutesBeforeEH, QStringLiteral("hh"));
    EXPECT_TRUE(data->RepeatID.isEmpty());
    EXPECT_FALSE(data->Generated);
}

TEST_F(PlannerSeriesTest, ASeriesSharesOneRepeatId)
{
    const QString repeatId = addWeeklySeries(4);
    EXPECT_FALSE(repeatId.isEmpty());
    // Asking for another ID must not return the one in use, or two series would be edited and
    // deleted as one.
    EXPECT_NE(NewRepeatID(), repeatId);
    EXPECT_EQ(source.Count(), 4);
    EXPECT_EQ(withRepeatId(repeatId).size(), 4);
}

TEST_F(PlannerSeriesTest, EditingASeriesKeepsEachOccurrencesDays)
{
    // The clock stands a month before the first occurrence, so none has begun and the rule that
    // keeps past occurrences quiet plays no part here.
    qvdt::SetClock([] { return QDateTime(QDate(2024, 3, 1), QTime(9, 0)); });
    // Restores the real clock on each way out, including the early return of a failed ASSERT.
    // Without it the fixed time would carry over into later tests.
    const auto clock = qScopeGuard([] { qvdt::ResetClock(); });
    const QString repeatId = addWeeklySeries(5);
    // Marks the reminders as already raised, so that the edits below show whether they keep or
    // clear that state.
    for (TSPPlanItem* entry : withRepeatId(repeatId)) {
        PlannerItemOf(entry)->RemindMinutesBeforeDone = true;
        PlannerItemOf(entry)->RemindAtEventStartDone = true;
    }
    TSPPlanItem* third = withRepeatId(repeatId)[2];

    // Only the subject: the raised reminders stay raised.
    TPlannerEntryValues edit =
        values(QStringLiteral("Choir rehearsal"), third->StartTime(), third->EndTime());
    // The reminder settings repeat those of addWeeklySeries. Values left at their defaults would
    // switch the reminder off, and the edit would no longer change just the subject.
    edit.RemindBefore = true;
    edit.RemindMinutesBefore = 30;
    // The result is the number of entries edited, here the whole series although one occurrence
    // was opened.
    EXPECT_EQ(ApplyPlannerEdit(&source, third, edit), 5);
    for (TSPPlanItem* entry : withRepeatId(repeatId)) {
        EXPECT_EQ(PlannerItemOf(entry)->Subject, QStringLiteral("Choir rehearsal"));
        EXPECT_TRUE(PlannerItemOf(entry)->RemindMinutesBeforeDone);
    }

    // An hour later: every occurrence moves on its own day, reminders again.
    edit.Start = at(2024, 4, 15, 11);
    edit.End = at(2024, 4, 15, 12, 30);
    EXPECT_EQ(ApplyPlannerEdit(&source, third, edit), 5);
    const QList<TSPPlanItem*> series = withRepeatId(repeatId);
    ASSERT_EQ(series.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(series[i]->StartTime(), at(2024, 4, 1 + 7 * i, 11));
        EXPECT_EQ(series[i]->EndTime(), at(2024, 4, 1 + 7 * i, 12, 30));
        EXPECT_FALSE(PlannerItemOf(series[i])->RemindMinutesBeforeDone);
        EXPECT_FALSE(PlannerItemOf(series[i])->RemindAtEventStartDone);
    }
}

TEST_F(PlannerSeriesTest, ANewTimeOrReminderForTheSeriesLeavesTheOccurrencesThatHaveBegunQuiet)
{
    // On 15 April at 12:00 the choir has met three times (1, 8 and 15 April).
    qvdt::SetClock([] { return QDateTime(QDate(2024, 4, 15), QTime(12, 0)); });
    const auto clock = qScopeGuard([] { qvdt::ResetClock(); });
    const QString repeatId = addWeeklySeries(5);
    // Brings the series into the state it would have at noon on 15 April: the three that have
    // begun are done, 22 and 29 April are still waiting.
    for (TSPPlanItem* entry : withRepeatId(repeatId))
        PlannerItemOf(entry)->RemindMinutesBeforeDone = entry->StartTime() < qvdt::Now();
    TSPPlanItem* opened = withRepeatId(repeatId)[1]; // 8 April, past too

    // Half an hour later, and a reminder at the start as well.
    TPlannerEntryValues edit =
        values(QStringLiteral("Choir"), at(2024, 4, 8, 10, 30), at(2024, 4, 8, 11, 30));
    edit.RemindBefore = true;
    edit.RemindMinutesBefore = 30;
    // This reminder was off before, so the edit changes both the time and the reminders. Past
    // occurrences must not ring for either reason.
    edit.RemindAtEventStart = true;
    EXPECT_EQ(ApplyPlannerEdit(&source, opened, edit), 5);
    const QList<TSPPlanItem*> series = withRepeatId(repeatId);
    ASSERT_EQ(series.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TPlannerItem* data = PlannerItemOf(series[i]);
        EXPECT_EQ(series[i]->StartTime(), at(2024, 4, 1 + 7 * i, 10, 30));
        // The opened one rings again, as an edited entry does; the others
        // that have begun stay quiet; those to come ring.
        const bool quiet = i == 0 || i == 2;
        EXPECT_EQ(data->RemindMinutesBeforeDone, quiet);
        EXPECT_EQ(data->RemindAtEventStartDone, quiet);
    }
}

// A series entered late must not flood the user with one reminder for each missed date. Only the
// first occurrence stands for the past.
TEST_F(PlannerSeriesTest, ANewSeriesThatBeganInThePastRemindsForItsFirstAndItsComingOccurrencesOnly)
{
    // Entered on 15 April at 12:00: the weekly course began on 1 April at
    // 10:00, so 1, 8 and 15 April have begun.
    qvdt::SetClock([] { return QDateTime(QDate(2024, 4, 15), QTime(12, 0)); });
    const auto clock = qScopeGuard([] { qvdt::ResetClock(); });
    struct Case
    {
        const char* name;
        bool remindBefore;
        bool remindAtStart;
    };
    // The four cases add their entries to the same source without clearing it; a new repeat ID for
    // each keeps them apart.
    for (const Case& c : {Case{"before the start", true, false}, Case{"at the start", false, true},
                          Case{"both", true, true}, Case{"none", false, false}}) {
        SCOPED_TRACE(c.name);
        TPlannerEntryValues course = values(QStringLiteral("Course"), at(2024, 4, 1, 10), at(2024, 4, 1, 11));
        course.RemindBefore = c.remindBefore;
        course.RemindMinutesBefore = 30;
        course.RemindAtEventStart = c.remindAtStart;
        const QString repeatId = NewRepeatID();
        ASSERT_EQ(AddPlannerSeries(&source, course,
                                   RepeatOccurrences(course.Start, course.End, afterCount(rpWeekly, 5)),
                                   repeatId),
                  5);
        const QList<TSPPlanItem*> series = withRepeatId(repeatId);
        ASSERT_EQ(series.size(), 5);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            // The first reminds as a new entry does; 8 and 15 April bring
            // up no row of their own; 22 and 29 April remind when due.
            const bool quiet = i == 1 || i == 2;
            const TPlannerItem* data = PlannerItemOf(series[i]);
            // A reminder is marked as done only where it is switched on. With "before the start"
            // alone, 8 and 15 April have the first flag set and the second clear; with "none" both
            // stay clear throughout.
            EXPECT_EQ(data->RemindMinutesBeforeDone, quiet && c.remindBefore);
            EXPECT_EQ(data->RemindAtEventStartDone, quiet && c.remindAtStart);
        }
    }
}

// An edit of the series has to tell whether the times in the dialog were changed, and it does so
// against the opened occurrence. Unchanged times leave each occurrence where it is, changed ones
// apply to all.
TEST_F(PlannerSeriesTest, AnOccurrenceMovedOnItsOwnKeepsItsTimesUntilTheDialogsTimesChange)
{
    struct Case
    {
        const char* name;
        bool fromTheMovedOne;
        TDateTime newStart, newEnd; // 0: the opened occurrence's own
        const char* movedAfter;
        const char* lastAfter;
    };
    // In the second row the dialog holds 14:00 to 15:30, the times of the moved occurrence. As
    // these are its own, they are no change, and 29 April must stay at 10:00 instead of following
    // it to 14:00.
    const Case cases[] = {
        {"subject only, opened on a regular one", false, 0, 0,
         "2024-04-15 14:00:00.000 - 2024-04-15 15:30:00.000",
         "2024-04-29 10:00:00.000 - 2024-04-29 11:00:00.000"},
        {"subject only, opened on the moved one", true, 0, 0,
         "2024-04-15 14:00:00.000 - 2024-04-15 15:30:00.000",
         "2024-04-29 10:00:00.000 - 2024-04-29 11:00:00.000"},
        // A new time in the dialog is every occurrence's, the moved one's too.
        {"a new start time", false, at(2024, 4, 1, 9, 30), at(2024, 4, 1, 11),
         "2024-04-15 09:30:00.000 - 2024-04-15 11:00:00.000",
         "2024-04-29 09:30:00.000 - 2024-04-29 11:00:00.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one source, so the series of the case before is removed first.
        while (source.Count() > 0)
            source.Delete(0);
        // The third choir evening was moved to 14:00-15:30 in a view.
        const QString repeatId = addWeeklySeries(5);
        // Index 2 is 15 April. It stays the third after the move, since only its time of day
        // changes.
        TSPPlanItem* moved = withRepeatId(repeatId)[2];
        moved->SetStartTime(at(2024, 4, 15, 14));
        moved->SetEndTime(at(2024, 4, 15, 15, 30));
        moved->Save();
        TSPPlanItem* opened = c.fromTheMovedOne ? moved : withRepeatId(repeatId)[0];
        // A zero in the table stands for "times untouched", so the dialog would pass on what the
        // opened occurrence has.
        TPlannerEntryValues edit =
            values(QStringLiteral("Choir, hall B"), c.newStart ? c.newStart : opened->StartTime(),
                   c.newEnd ? c.newEnd : opened->EndTime());
        edit.RemindBefore = true;
        edit.RemindMinutesBefore = 30;
        EXPECT_EQ(ApplyPlannerEdit(&source, opened, edit), 5);
        const QList<TSPPlanItem*> series = withRepeatId(repeatId);
        ASSERT_EQ(series.size(), 5);
        EXPECT_EQ(times(series[2]), c.movedAfter);
        EXPECT_EQ(times(series[4]), c.lastAfter);
        EXPECT_EQ(PlannerItemOf(series[2])->Subject, QStringLiteral("Choir, hall B"));
    }
}

// The end of an overnight entry lies on the day after its start. An occurrence moved to end before
// midnight has lost that extra day, so a new end time cannot simply be set on the day its end has
// now.
TEST_F(PlannerSeriesTest, ANewTimeForAnOvernightSeriesKeepsTheLengthOfAnOccurrenceMovedBeforeMidnight)
{
    struct Case
    {
        const char* name;
        TDateTime newStart, newEnd; // for the first night
        const char* movedAfter;
        const char* lastAfter;
    };
    // In the first row only the end differs from the series, yet the moved occurrence also goes
    // back to the 22:00 start. Its end is then five hours later, 9 April 03:00; 03:00 on its
    // former end day, 8 April, would lie before the start.
    const Case cases[] = {
        {"a later end", at(2024, 4, 1, 22), at(2024, 4, 2, 3),
         "2024-04-08 22:00:00.000 - 2024-04-09 03:00:00.000",
         "2024-04-15 22:00:00.000 - 2024-04-16 03:00:00.000"},
        {"an earlier start", at(2024, 4, 1, 21), at(2024, 4, 2, 2),
         "2024-04-08 21:00:00.000 - 2024-04-09 02:00:00.000",
         "2024-04-15 21:00:00.000 - 2024-04-16 02:00:00.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (source.Count() > 0)
            source.Delete(0);
        // A weekly night shift from 22:00 to 02:00; the second one was moved
        // in a view to 18:00-22:00 of its own day.
        const QString repeatId = NewRepeatID();
        const TPlannerEntryValues shift =
            values(QStringLiteral("Night shift"), at(2024, 4, 1, 22), at(2024, 4, 2, 2));
        AddPlannerSeries(&source, shift, RepeatOccurrences(shift.Start, shift.End, afterCount(rpWeekly, 3)),
                         repeatId);
        TSPPlanItem* moved = withRepeatId(repeatId)[1];
        // Shifts start and end together by four hours, so the end passes from 9 April back to 8
        // April while the length stays four hours.
        moved->MoveBy(-4.0 / 24);
        moved->Save();
        ASSERT_EQ(times(moved), "2024-04-08 18:00:00.000 - 2024-04-08 22:00:00.000");

        EXPECT_EQ(ApplyPlannerEdit(&source, withRepeatId(repeatId)[0],
                                   values(QStringLiteral("Night shift"), c.newStart, c.newEnd)),
                  3);
        const QList<TSPPlanItem*> series = withRepeatId(repeatId);
        ASSERT_EQ(series.size(), 3);
        // The moved one keeps its day and runs over the night as the
        // others do, instead of ending where it starts.
        EXPECT_EQ(times(series[1]), c.movedAfter);
        EXPECT_EQ(times(series[2]), c.lastAfter);
    }
}

// Guards the running time of a series edit as the calendar grows, and checks that the quick way
// still leaves correct times and a sorted source.
TEST_F(PlannerSeriesTest, EditingALongSeriesInAFullCalendarIsQuick)
{
    // A hundred years of a daily series among 100,000 other entries.
    TPlannerEntryValues single = values(QStringLiteral("Meeting"), 0, 0);
    // One entry each 0.4 days, or 9 hours 36 minutes, covers 40,000 days, about 109 years. The
    // others therefore lie between the occurrences over the whole hundred years of the series, not
    // in a block before or after it.
    for (int i = 0; i < 100000; ++i) {
        single.Start = at(2000, 1, 1, 9) + i * 0.4;
        single.End = single.Start + 0.05;
        AddPlannerEntry(&source, single, QString());
    }
    const QString repeatId = NewRepeatID();
    TPlannerEntryValues daily = values(QStringLiteral("Pills"), at(2000, 1, 1, 8), at(2000, 1, 1, 8, 15));
    const int count = AddPlannerSeries(
        &source, daily, RepeatOccurrences(daily.Start, daily.End, untilDate(rpDaily, at(2099, 12, 31))),
        repeatId);
    // A hundred years of 365 days plus the 25 leap days from 2000 to 2096.
    ASSERT_EQ(count, 36525);
    // Day 500 after 1 January 2000 is 15 May 2001, the date used in the edit below. Another index
    // needs another date there.
    TSPPlanItem* occurrence = withRepeatId(repeatId)[500];

    TPlannerEntryValues edit =
        values(QStringLiteral("Pills with water"), at(2001, 5, 15, 9, 30), at(2001, 5, 15, 10));
    // Started after the entries are built, so that only the edit is measured.
    const testsupport::ThreadCpuTimer timer;
    EXPECT_EQ(ApplyPlannerEdit(&source, occurrence, edit), count);
    // A walk over all entries for each change of each occurrence took 3.5
    // to 5 s of processor time here; the edit now takes about 0.2 s. The
    // processor time stays so on a loaded machine, where the clock's did
    // not.
    EXPECT_LT(timer.elapsedMs(), 2000);

    const QList<TSPPlanItem*> series = withRepeatId(repeatId);
    ASSERT_EQ(series.size(), count);
    // Samples 37 occurrences spread over the series; checking each one would add little but time.
    for (int i = 0; i < count; i += 997) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stamp(series[i]->StartTime()), stamp(at(2000, 1, 1, 9, 30) + i));
        EXPECT_EQ(PlannerItemOf(series[i])->Subject, QStringLiteral("Pills with water"));
    }
    std::vector<TSPPlanItem*> order;
    for (int i = 0; i < source.Count(); ++i)
        order.push_back(source.Items(i));
    // The edit changes the order as well: at 08:00 the first occurrence came before the 09:00
    // meeting of that day, at 09:30 it comes after it. The source must be back in the order of
    // SPItemBefore.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), SPItemBefore));
    EXPECT_EQ(source.Count(), 100000 + count);
}

TEST_F(PlannerSeriesTest, EditingASingleEntryTakesTheDialogsValues)
{
    TSPPlanItem* entry = AddPlannerEntry(
        &source, values(QStringLiteral("Dentist"), at(2024, 9, 2, 8), at(2024, 9, 2, 9)), QString());
    // State the dialog's values must deal with: the minutes are to be cleared, the unit kept and
    // the done flag reset.
    PlannerItemOf(entry)->RemindMinutesBefore = 90;
    PlannerItemOf(entry)->RemindMinutesBeforeEH = QStringLiteral("hh");
    PlannerItemOf(entry)->RemindAtEventStartDone = true;

    // Both times are midnight. With AllDay set, the end day still counts in full, so the entry
    // covers 3 and 4 September and does not stop as the 4th begins.
    TPlannerEntryValues edit = values(QStringLiteral("Dentist"), at(2024, 9, 3), at(2024, 9, 4));
    edit.AllDay = true;
    edit.Color = clNone;
    ApplyPlannerEdit(&source, entry, edit);
    EXPECT_EQ(stamp(entry->StartTime()), "2024-09-03 00:00:00.001");
    EXPECT_EQ(stamp(entry->EndTime()), "2024-09-04 23:59:59.001");
    EXPECT_TRUE(entry->AllDay());
    // Unchecked remind-before: no minutes, the unit left as it was.
    EXPECT_EQ(PlannerItemOf(entry)->RemindMinutesBefore, 0);
    EXPECT_EQ(PlannerItemOf(entry)->RemindMinutesBeforeEH, QStringLiteral("hh"));
    // An edited single entry reminds again, like the opened occurrence of a series. No clock is
    // set here, so this holds although the start is long past.
    EXPECT_FALSE(PlannerItemOf(entry)->RemindAtEventStartDone);
}

TEST_F(PlannerSeriesTest, DeletingAsksOncePerSeries)
{
    // The answers of the question: 1 deletes the whole series, 2 only the selected occurrences, -1
    // cancels. With two of five selected, answer 2 leaves three.
    struct DeleteCase
    {
        const char* name;
        int answer;
        int remainingOfSeries;
        bool completed;
    };
    for (const DeleteCase& c : {DeleteCase{"whole series", 1, 0, true}, DeleteCase{"only these", 2, 3, true},
                                DeleteCase{"cancel", -1, 5, false}}) {
        SCOPED_TRACE(c.name);
        while (source.Count() > 0)
            source.Delete(0);
        const QString repeatId = addWeeklySeries(5);
        TSPPlanItem* single = AddPlannerEntry(
            &source, values(QStringLiteral("Single"), at(2024, 4, 2, 9), at(2024, 4, 2, 10)), QString());
        const QList<TSPPlanItem*> series = withRepeatId(repeatId);
        // Two occurrences of one series with a single entry between them: the second occurrence
        // must not bring the question again, and the single entry must be handled without one.
        const QList<TItemId> selected = {series[1]->Id(), single->Id(), series[3]->Id()};

        QStringList asked;
        const TPlannerDeleteResult result =
            DeletePlannerEntries(&source, selected, [&](const QString& subject) {
                asked << subject;
                return c.answer;
            });
        // One question for the series, named by its subject; "Single" never appears, as it has no
        // series to ask about.
        EXPECT_EQ(asked, QStringList{QStringLiteral("Choir")});
        EXPECT_EQ(result.Completed, c.completed);
        EXPECT_EQ(withRepeatId(repeatId).size(), c.remainingOfSeries);
        // Cancel stops at the first series question, before the single entry.
        EXPECT_EQ(source.FindById(single->Id()) != nullptr, !c.completed);
    }
}

// Items that cannot be deleted are passed over without ending the run: Completed stays true and
// Deleted counts just the real entry.
TEST_F(PlannerSeriesTest, DeletingSkipsGeneratedAndVanishedEntries)
{
    TPlanner planner;
    planner.Source = &source;
    // The generated item lands in the same source as the user's entries, so its ID can be part of
    // a selection. It must still be there afterwards.
    TSPPlanItem* generated =
        planner.AddGeneratedItem(QStringLiteral("Birthday: Ann"), clRed, at(2024, 5, 1), at(2024, 5, 1));
    TSPPlanItem* entry = AddPlannerEntry(
        &source, values(QStringLiteral("Call"), at(2024, 5, 1, 9), at(2024, 5, 1, 9, 15)), QString());
    // An ID that no entry in the source has, as if the entry had vanished after it was selected.
    const TItemId gone = entry->Id() + 1000;
    const TPlannerDeleteResult result =
        DeletePlannerEntries(&source, {generated->Id(), entry->Id(), gone}, [](const QString&) { return 1; });
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(result.Deleted, 1);
    EXPECT_EQ(source.Count(), 1);
    EXPECT_EQ(source.Items(0), generated);
}

TEST(PlannerTimes, TimeWithoutMilliseconds)
{
    // The day is dropped too: what remains is a time on day zero of TDateTime, 30 December 1899.
    EXPECT_EQ(stamp(TimeWithoutMilliseconds(qvdt::Encode(2024, 1, 2, 23, 59, 59, 1))),
              "1899-12-30 23:59:59.000");
    // The day comes from the first value and the time from the second. Milliseconds are cut, not
    // rounded: 15.999 seconds become 15.
    EXPECT_EQ(stamp(CombineDayAndTime(at(2024, 1, 2, 17), qvdt::Encode(2000, 5, 5, 8, 30, 15, 999))),
              "2024-01-02 08:30:15.000");
}

} // namespace

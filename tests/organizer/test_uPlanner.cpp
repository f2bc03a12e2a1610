/*
 * Checks how TPlanner keeps calendar entries in a TSPPlannerSource and yearly entries in its own
 * list, and how both pass to and from planner.xml. The fixture links one planner to one source; a
 * test fills them by code or from XML text, then loads, saves, regenerates or deletes and looks at
 * the result. An entry takes part in saving and in the deletion of old entries through the
 * TPlannerItem record attached to it, while generated entries stay out of the file. Tests that
 * depend on age fix the clock with setNow first, and tests of the file form compare with a golden
 * file.
 */
#include "organizertest.h"
#include "uPlanner.h"

namespace {

class PlannerTest : public OrganizerTest
{
protected:
    // Declared before the planner, which holds a pointer to it. Members are destroyed in reverse
    // order, so the source outlives the planner; swapping the two lines would leave the planner
    // with a dangling Source while it is being destroyed.
    TSPPlannerSource source;
    TPlanner planner;

    void SetUp() override
    {
        OrganizerTest::SetUp();
        // Loading and saving need this link: a planner without a Source returns false from both,
        // as the end of ReadingRulesAndDefaults shows.
        planner.Source = &source;
    }

    // Adds an entry the way a stored one looks: the entry's own text is subject and memo joined,
    // while the record holds the two apart. The file is written from the record, so a test that
    // wants a new subject saved has to change the record, not just the entry.
    TSPPlanItem* addEntry(const QString& subject, const QString& memo, TDateTime start, TDateTime end,
                          bool allDay, TColor color)
    {
        TSPPlanItem* entry = source.AddItem(QStringLiteral("resource1"), JoinSubjectAndMemo(subject, memo), start,
                                            end, allDay, false, color, 2);
        auto data = std::make_unique<TPlannerItem>();
        data->Subject = subject;
        data->Memo = memo;
        // The record moves into the entry here, so data is empty afterwards. Tests reach the
        // record again through PlannerItemOf.
        entry->SetData(std::move(data));
        return entry;
    }
};

// Builds a TDateTime from calendar parts, midnight by default. The tests add plain numbers to the
// result as days: at(2024, 5, 1) + 1.5 is noon on May 2.
TDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    return qvdt::Encode(y, m, d, h, n, s, ms);
}

} // namespace

TEST_F(PlannerTest, SavesEntriesAndYearlyEntriesInTheFileForm)
{
    // The memo carries a line break, an ampersand and quotes, so the comparison also covers how
    // XML special characters are written. The end time has 125 milliseconds for the same reason: a
    // form that kept whole seconds would differ.
    TSPPlanItem* dentist = addEntry(QStringLiteral("Dentist"), QStringLiteral("Bring card\r\nRoom 2 & \"3\""),
                                    at(2024, 5, 2, 9, 30), at(2024, 5, 2, 10, 15, 30, 125), false, clRed);
    TPlannerItem* data = PlannerItemOf(dentist);
    data->RemindMinutesBefore = 90;
    data->RemindMinutesBeforeEH = QStringLiteral("hh");
    data->RemindAtEventStart = true;
    data->WarnAgainIn = at(2024, 5, 2, 8, 0, 0, 500);
    data->RepeatID = QStringLiteral("R1");
    data->RemindMinutesBeforeDone = true;
    data->RemindAtEventStartDone = true;
    // The all-day helpers set the times to one millisecond after midnight on the first day and to
    // 23:59:59.001 on the last one, the values the loading test expects back.
    addEntry(QStringLiteral("Holiday"), QString(), AllDayStart(at(2024, 5, 1)), AllDayEnd(at(2024, 5, 3)), true,
             0xBFD7BF);
    // This entry and the next must not reach the file: one is generated, the other has no
    // TPlannerItem record. The loading test finds just two entries in the same golden file.
    planner.AddGeneratedItem(QStringLiteral("Birthday"), clYellow, at(2024, 5, 1), at(2024, 5, 1));
    source.AddItem(QStringLiteral("resource1"), QStringLiteral("made elsewhere"), 1, 2, false, false, clNone, 2);

    // AddYearly puts the new entry into the planner's list and returns it, so it is filled in
    // place and needs no further call to be saved.
    TPlannerItemYearly* anniversary = planner.AddYearly();
    anniversary->Subject = QStringLiteral("Anniversary");
    anniversary->Date = at(2010, 6, 15);
    anniversary->Color = clBlue;
    anniversary->RemindDaysBefore = 3;
    anniversary->LastRemindDate = at(2024, 6, 15);
    anniversary->WarnAgainIn = at(2024, 6, 15, 12);
    TPlannerItemYearly* never = planner.AddYearly();
    never->Subject = QStringLiteral("Never reminded");
    never->Date = at(2000, 1, 1);
    // Has to be switched off by hand, since a newly made yearly entry starts with this reminder
    // on.
    never->RemindAtEventStart = false;

    ASSERT_TRUE(planner.SaveToFile());
    EXPECT_EQ(fileText(readConfigFile(QStringLiteral("planner.xml"))), fileText(golden(QStringLiteral("planner.xml"))));
}

TEST_F(PlannerTest, LoadsTheFileFormBackAndWritesItUnchanged)
{
    writeConfigFile(QStringLiteral("planner.xml"), golden(QStringLiteral("planner.xml")));
    int changes = 0;
    // Hooked up before the load, so that a notification sent for each entry read would be counted
    // and make the check below fail.
    source.OnChange = [&](TSPCustomSource*) { ++changes; };
    ASSERT_TRUE(planner.LoadFromFile());
    EXPECT_EQ(changes, 1); // one notification for the whole file
    ASSERT_EQ(source.Count(), 2);

    // The source lists entries by start time: Holiday on May 1 comes before Dentist on May 2,
    // although the saving test adds them the other way round.
    const TSPPlanItem* holiday = source.Items(0);
    EXPECT_TRUE(holiday->AllDay());
    EXPECT_EQ(holiday->Subject(), QStringLiteral("Holiday"));
    EXPECT_EQ(holiday->Resource(), QStringLiteral("resource1"));
    EXPECT_EQ(holiday->Kind(), 2);
    EXPECT_EQ(holiday->Color(), 0xBFD7BF);
    EXPECT_EQ(qvdt::ToDateTime(holiday->StartTime()), QDateTime(QDate(2024, 5, 1), QTime(0, 0, 0, 1)));
    EXPECT_EQ(qvdt::ToDateTime(holiday->EndTime()), QDateTime(QDate(2024, 5, 3), QTime(23, 59, 59, 1)));

    const TSPPlanItem* dentist = source.Items(1);
    const TPlannerItem* data = PlannerItemOf(dentist);
    ASSERT_NE(data, nullptr);
    // The entry's text is put together again from the subject and memo of the record, with a line
    // break between them.
    EXPECT_EQ(dentist->Subject(), QStringLiteral("Dentist\r\nBring card\r\nRoom 2 & \"3\""));
    EXPECT_EQ(data->Subject, QStringLiteral("Dentist"));
    EXPECT_EQ(data->Memo, QStringLiteral("Bring card\r\nRoom 2 & \"3\""));
    // Compared as QDateTime, which counts in whole milliseconds, so the end has to come back as
    // exactly 10:15:30.125.
    EXPECT_EQ(qvdt::ToDateTime(dentist->EndTime()), QDateTime(QDate(2024, 5, 2), QTime(10, 15, 30, 125)));
    EXPECT_EQ(data->RemindMinutesBefore, 90);
    EXPECT_EQ(data->RemindMinutesBeforeEH, QStringLiteral("hh"));
    EXPECT_TRUE(data->RemindAtEventStart);
    EXPECT_EQ(qvdt::ToDateTime(data->WarnAgainIn), QDateTime(QDate(2024, 5, 2), QTime(8, 0, 0, 500)));
    EXPECT_EQ(data->RepeatID, QStringLiteral("R1"));
    EXPECT_TRUE(data->RemindMinutesBeforeDone);
    EXPECT_TRUE(data->RemindAtEventStartDone);
    EXPECT_FALSE(data->Generated);
    // Filling an entry during the load must not leave it marked as modified.
    EXPECT_FALSE(dentist->Modified());

    ASSERT_EQ(planner.Yearly().Count(), 2);
    EXPECT_EQ(planner.Yearly()[0]->Color, clBlue);
    EXPECT_EQ(planner.Yearly()[0]->RemindDaysBefore, 3);
    // Zero stands for "not reminded yet"; the saving test left this date unset for the second
    // yearly entry.
    EXPECT_EQ(planner.Yearly()[1]->LastRemindDate, 0);
    EXPECT_EQ(planner.FindYearlyById(planner.Yearly()[1]->Id()), planner.Yearly()[1]);

    ASSERT_TRUE(planner.SaveToFile());
    EXPECT_EQ(fileText(readConfigFile(QStringLiteral("planner.xml"))), fileText(golden(QStringLiteral("planner.xml"))));
}

TEST_F(PlannerTest, ReadingRulesAndDefaults)
{
    // The text departs from the usual form on purpose: BODY is in capitals, one entry's element is
    // called entry instead of item, and many fields are left out. All three entries must still be
    // read.
    writeConfigFile(QStringLiteral("planner.xml"),
                    "<root><BODY>"
                    "<item><subject>a</subject><StartTime>2024-05-01T09:30:00.000Z</StartTime>"
                    "<EndTime>2024-05-01T10:00:00.000Z</EndTime><AddDayEvent>True</AddDayEvent>"
                    "<RemindMinutesBeforeEH>xy</RemindMinutesBeforeEH><Memo>  </Memo></item>"
                    "<entry><subject>b</subject><RemindMinutesBeforeEH>hhdd</RemindMinutesBeforeEH></entry>"
                    "<item><subject>c</subject><RemindMinutesBeforeEH></RemindMinutesBeforeEH></item>"
                    "</BODY><yearly><item><subject>y</subject></item></yearly></root>");
    ASSERT_TRUE(planner.LoadFromFile());
    ASSERT_EQ(source.Count(), 3);
    // Entries b and c have neither start nor end, so the test looks entries up by subject instead
    // of relying on their places in the list.
    QHash<QString, const TSPPlanItem*> bySubject;
    for (int i = 0; i < source.Count(); ++i)
        bySubject.insert(PlannerItemOf(source.Items(i))->Subject, source.Items(i));
    const TSPPlanItem* a = bySubject.value(QStringLiteral("a"));
    // The all-day flag wins over the times in the file: 09:30 to 10:00 is widened to the whole of
    // May 1.
    EXPECT_EQ(qvdt::ToDateTime(a->StartTime()), QDateTime(QDate(2024, 5, 1), QTime(0, 0, 0, 1)));
    EXPECT_EQ(qvdt::ToDateTime(a->EndTime()), QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59, 1)));
    EXPECT_EQ(a->Subject(), QStringLiteral("a")); // a blank memo is not joined
    // An unknown unit and an empty one both fall back to mm, while the double unit hhdd of entry b
    // is kept as it stands.
    EXPECT_EQ(PlannerItemOf(a)->RemindMinutesBeforeEH, QStringLiteral("mm"));
    EXPECT_EQ(PlannerItemOf(bySubject.value(QStringLiteral("b")))->RemindMinutesBeforeEH, QStringLiteral("hhdd"));
    EXPECT_EQ(PlannerItemOf(bySubject.value(QStringLiteral("c")))->RemindMinutesBeforeEH, QStringLiteral("mm"));
    // The colour used when the file names none. Yearly entries have a different one, clRed,
    // checked below.
    EXPECT_EQ(bySubject.value(QStringLiteral("b"))->Color(), 0xBFD7BF);
    ASSERT_EQ(planner.Yearly().Count(), 1);
    EXPECT_FALSE(planner.Yearly()[0]->RemindAtEventStart); // missing: off, unlike a new entry
    EXPECT_EQ(planner.Yearly()[0]->Color, clRed);
    EXPECT_TRUE(TPlannerItemYearly().RemindAtEventStart);

    // No Source is set on this planner, so both calls must report failure instead of working on an
    // empty calendar.
    TPlanner detached;
    EXPECT_FALSE(detached.LoadFromFile());
    EXPECT_FALSE(detached.SaveToFile());
}

TEST_F(PlannerTest, AnEndMissingOrBeforeTheStartReadsAsTheStartAndTheEntryStays)
{
    // The clock stands a month before the entries, so DeleteOldItems(365) below may take none of
    // them. An end left far in the past by the reading would count as old and take its entry
    // along.
    setNow(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
    writeConfigFile(QStringLiteral("planner.xml"),
                    "<root><body>"
                    "<item><subject>no end</subject><StartTime>2025-07-01T09:30:00Z</StartTime></item>"
                    "<item><subject>end first</subject><StartTime>2025-07-02T09:30:00Z</StartTime>"
                    "<EndTime>2025-07-01T08:00:00Z</EndTime></item>"
                    "<item><subject>all day, no end</subject><StartTime>2025-07-03</StartTime>"
                    "<AddDayEvent>True</AddDayEvent></item>"
                    "<item><subject>all day, end first</subject><StartTime>2025-07-04</StartTime>"
                    "<EndTime>2025-07-02</EndTime><AddDayEvent>True</AddDayEvent></item>"
                    "</body></root>");
    ASSERT_TRUE(planner.LoadFromFile());
    planner.DeleteOldItems(365);
    struct Expected
    {
        const char* subject;
        TDateTime start, end;
    };
    // Timed entries shrink to a single moment at their start. All-day entries cover the start day
    // in full: a start on July 4 with an end on July 2 becomes July 4, from 00:00:00.001 to
    // 23:59:59.001.
    const Expected expected[] = {
        {"no end", at(2025, 7, 1, 9, 30), at(2025, 7, 1, 9, 30)},
        {"end first", at(2025, 7, 2, 9, 30), at(2025, 7, 2, 9, 30)},
        {"all day, no end", at(2025, 7, 3, 0, 0, 0, 1), at(2025, 7, 3, 23, 59, 59, 1)},
        {"all day, end first", at(2025, 7, 4, 0, 0, 0, 1), at(2025, 7, 4, 23, 59, 59, 1)},
    };
    ASSERT_EQ(source.Count(), 4);
    for (const Expected& e : expected) {
        const TSPPlanItem* entry = nullptr;
        for (int i = 0; i < source.Count(); ++i) {
            if (PlannerItemOf(source.Items(i))->Subject == QLatin1String(e.subject))
                entry = source.Items(i);
        }
        // Stops the test before the null pointer is used below, and names the subject that was not
        // found.
        ASSERT_TRUE(entry) << e.subject;
        EXPECT_EQ(qvdt::ToDateTime(entry->StartTime()), qvdt::ToDateTime(e.start)) << e.subject;
        EXPECT_EQ(qvdt::ToDateTime(entry->EndTime()), qvdt::ToDateTime(e.end)) << e.subject;
    }
}

TEST_F(PlannerTest, AStartMissingReadsAsTheEndAndTheEntryShowsOnlyThere)
{
    setNow(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
    // The third entry has a start that is no date at all; it is treated like a missing one and
    // takes the end, July 5 at 10:00.
    writeConfigFile(QStringLiteral("planner.xml"),
                    "<root><body>"
                    "<item><subject>no start</subject><EndTime>2025-07-01T09:30:00Z</EndTime></item>"
                    "<item><subject>all day, no start</subject><EndTime>2025-07-03</EndTime>"
                    "<AddDayEvent>True</AddDayEvent></item>"
                    "<item><subject>start unreadable</subject><StartTime>soon</StartTime>"
                    "<EndTime>2025-07-05T10:00:00Z</EndTime></item>"
                    "</body></root>");
    ASSERT_TRUE(planner.LoadFromFile());
    ASSERT_EQ(source.Count(), 3);
    // The indexes follow the start times, here July 1, 3 and 5, so this order holds only because
    // each start was taken from its end.
    EXPECT_EQ(qvdt::ToDateTime(source.Items(0)->StartTime()), qvdt::ToDateTime(at(2025, 7, 1, 9, 30)));
    EXPECT_EQ(qvdt::ToDateTime(source.Items(0)->EndTime()), qvdt::ToDateTime(at(2025, 7, 1, 9, 30)));
    EXPECT_EQ(qvdt::ToDateTime(source.Items(1)->StartTime()), qvdt::ToDateTime(at(2025, 7, 3, 0, 0, 0, 1)));
    EXPECT_EQ(qvdt::ToDateTime(source.Items(1)->EndTime()), qvdt::ToDateTime(at(2025, 7, 3, 23, 59, 59, 1)));
    EXPECT_EQ(qvdt::ToDateTime(source.Items(2)->StartTime()), qvdt::ToDateTime(at(2025, 7, 5, 10)));
    // A month before them shows none of them.
    EXPECT_TRUE(source.ItemsInPeriod(at(2025, 6, 1), at(2025, 7, 1)).isEmpty());
}

TEST_F(PlannerTest, GeneratedEntriesThroughPeriodRequests)
{
    // A request handler like the calendar view's: one generated entry per
    // day of the requested period.
    int requests = 0;
    source.OnRequestItems = [&](TSPCustomSource*, TDateTime start, TDateTime end) {
        ++requests;
        // The end of the period is not included: May 1 to May 1 + 7 gives seven entries, the last
        // on May 7.
        for (TDateTime day = start; day < end; day += 1) {
            if (!planner.HasGeneratedItem(QStringLiteral("due"), day))
                planner.AddGeneratedItem(QStringLiteral("due"), clYellow, day, day);
        }
    };
    const TDateTime may1 = at(2024, 5, 1);
    // The second request lies inside the period already asked for, so the source answers it
    // without calling the handler again and the counter stays at 1.
    source.RequestItems(may1, may1 + 7);
    source.RequestItems(may1 + 2, may1 + 5); // cached
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(source.Count(), 7);
    // Only the entry of May 4 falls into this one-day period. The neighbours end a moment before
    // it and start a moment after it.
    EXPECT_EQ(source.ItemsInPeriod(may1 + 3, may1 + 4).size(), 1);

    // This is the second call of the handler. The source keeps its entries, so it is the
    // HasGeneratedItem test in the handler that prevents doubles.
    source.ReRequest(); // asked again without removal: no second copy
    EXPECT_EQ(source.Count(), 7);

    TSPPlanItem* twoDays = planner.AddGeneratedItem(QStringLiteral("trip"), clAqua, may1 + 10, may1 + 11);
    EXPECT_TRUE(twoDays->AllDay());
    EXPECT_TRUE(planner.HasGeneratedItem(QStringLiteral("trip"), may1 + 10));
    EXPECT_FALSE(planner.HasGeneratedItem(QStringLiteral("trip"), may1 + 11)); // only the start day counts
    // Subjects are compared with regard to case.
    EXPECT_FALSE(planner.HasGeneratedItem(QStringLiteral("Trip"), may1 + 10));

    addEntry(QStringLiteral("stored"), QString(), may1 + 1, may1 + 1.5, false, clRed);
    planner.RemoveGeneratedItems(); // deletes them and has the period asked for again
    // One call for the first request, one for ReRequest and one for the removal. Eight entries are
    // left: seven due ones made again and the stored one. The trip is gone because the handler
    // does not make it.
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(source.Count(), 8);
    EXPECT_FALSE(planner.HasGeneratedItem(QStringLiteral("trip"), may1 + 10));

    ASSERT_TRUE(planner.SaveToFile());
    const QByteArray saved = readConfigFile(QStringLiteral("planner.xml"));
    EXPECT_TRUE(saved.contains("<subject>stored</subject>"));
    EXPECT_FALSE(saved.contains("due"));
}

TEST_F(PlannerTest, DeleteOldItemsAndRepeatCounts)
{
    setNow(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
    const TDateTime now = qvdt::Now();
    // With a limit of 365 days, the entry that ended 366 days ago goes and the one that ended 364
    // days ago stays. Their starts, 367 and 365 days ago, play no part.
    addEntry(QStringLiteral("old"), QString(), now - 367, now - 366, false, clRed);
    addEntry(QStringLiteral("recent"), QString(), now - 365, now - 364, false, clRed);
    // Ended 800 days ago but has no organizer record, so the planner leaves it alone. It comes
    // first in the list below because it starts earliest, though it was added last.
    source.AddItem(QStringLiteral("resource1"), QStringLiteral("no data"), now - 900, now - 800, false, false, clNone, 2);
    // Yearly entries come round again, so a date in 1990 does not make one old.
    planner.AddYearly()->Date = at(1990, 1, 1);
    planner.DeleteOldItems(365);
    QStringList left;
    for (int i = 0; i < source.Count(); ++i)
        left << source.Items(i)->Subject();
    EXPECT_EQ(left, (QStringList{QStringLiteral("no data"), QStringLiteral("recent")}));
    EXPECT_EQ(planner.Yearly().Count(), 1);

    for (int i = 0; i < 5; ++i)
        PlannerItemOf(addEntry(QStringLiteral("weekly"), QString(), now + 7 * i, now + 7 * i + 0.1, false, clRed))
            ->RepeatID = QStringLiteral("series");
    EXPECT_EQ(planner.CountRepeatID(QStringLiteral("series")), 5);
    EXPECT_EQ(planner.CountRepeatID(QStringLiteral("SERIES")), 0);
    // The last entry in the list is the latest of the weekly series, since the others start before
    // now; that leaves four to count.
    source.Delete(source.Count() - 1);
    EXPECT_EQ(planner.CountRepeatID(QStringLiteral("series")), 4);

    // The count reads RepeatID from the records, so none is found once the data has been freed.
    planner.FreeItemData();
    EXPECT_EQ(planner.CountRepeatID(QStringLiteral("series")), 0);
}

// Which entries DeleteOldItems deletes: those with organizer data that
// ended more than the days before now, wherever they stand in the list
// (long ones that started early and ended late stay, one read with its end
// before its start goes by its end).
TEST_F(PlannerTest, DeleteOldItemsTakesEveryOldEntryAndNoOther)
{
    setNow(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
    const TDateTime now = qvdt::Now();
    // Times are given as days before now, so a larger number is earlier and a negative one lies
    // ahead: start -3 and end -4 mean three to four days from now.
    struct Case
    {
        const char* what;
        double start; // days before now
        double end;
        bool withData;
        bool deleted;
    };
    // The limit used below is 30 days, so ends 30.5 and 29.5 days ago stand on either side of it.
    // The entry behind a long one catches a search that stops at the first entry it keeps: the
    // long one starts 500 days ago, stays, and is listed before it.
    const std::vector<Case> cases = {
        {"long ago", 400, 399, true, true},
        {"long, ended recently", 500, 10, true, false},
        {"just old enough", 31, 30.5, true, true},
        {"just too recent", 31, 29.5, true, false},
        {"old, without data", 300, 299, false, false},
        {"future", -3, -4, true, false},
        {"old, behind a long one", 200, 100, true, true},
        {"ends long before it starts", 1, 90, true, true},
    };
    // Round -1 adds every case, rounds 0 to 7 one case each. The cast to int matters: compared
    // with the unsigned size, -1 would turn into a huge number and the loop would not run at all.
    for (int only = -1; only < int(cases.size()); ++only) {
        // All cases together, then each alone.
        SCOPED_TRACE(only < 0 ? "all" : cases[size_t(only)].what);
        // The rounds share one source, so it is emptied first. Deleting index 0 until none is left
        // avoids skipping entries as the others move up.
        while (source.Count() > 0)
            source.Delete(0);
        for (int i = 0; i < int(cases.size()); ++i) {
            const Case& c = cases[size_t(i)];
            if (only >= 0 && i != only)
                continue;
            if (c.withData)
                addEntry(QString::fromLatin1(c.what), QString(), now - c.start, now - c.end, false, clRed);
            else
                source.AddItem(QStringLiteral("resource1"), QString::fromLatin1(c.what), now - c.start, now - c.end,
                               false, false, clNone, 2);
        }
        planner.DeleteOldItems(30);
        QStringList left;
        for (int i = 0; i < source.Count(); ++i)
            left << source.Items(i)->Subject();
        for (int i = 0; i < int(cases.size()); ++i) {
            const Case& c = cases[size_t(i)];
            if (only < 0 || i == only) {
                // In a round for a single case only that case is checked, as the others were not
                // added.
                EXPECT_EQ(left.contains(QString::fromLatin1(c.what)), !c.deleted) << c.what;
            }
        }
    }
}

TEST(PlannerText, JoinSubjectAndMemo)
{
    // A memo that is empty or holds nothing but spaces and line breaks adds nothing, so the
    // subject gets no trailing line break.
    EXPECT_EQ(JoinSubjectAndMemo(QStringLiteral("s"), QString()), QStringLiteral("s"));
    EXPECT_EQ(JoinSubjectAndMemo(QStringLiteral("s"), QStringLiteral(" \r\n ")), QStringLiteral("s"));
    EXPECT_EQ(JoinSubjectAndMemo(QStringLiteral("s"), QStringLiteral("m")), QStringLiteral("s\r\nm"));
}

TEST_F(PlannerTest, RegeneratingKeepsWhatIsStillMadeAsItStands)
{
    // Generated entries as the calendar view's handler makes them: one per
    // day of the period, coloured by the current colour.
    TColor color = clYellow;
    // Limits the handler to the first days of the period: the request covers seven days, but only
    // days 0 to 4 get an entry, which gives the five expected below.
    int lastDay = 5;
    source.OnRequestItems = [&](TSPCustomSource*, TDateTime start, TDateTime end) {
        for (TDateTime day = start; day < end; day += 1) {
            if (day - start < lastDay)
                planner.EnsureGeneratedItem(QStringLiteral("due"), color, day);
        }
    };
    int changes = 0;
    source.OnChange = [&](TSPCustomSource*) { ++changes; };
    const TDateTime may1 = at(2024, 5, 1);
    source.RequestItems(may1, may1 + 7);
    ASSERT_EQ(source.Count(), 5);
    // The id tells an entry that was kept from one that was deleted and made again with the same
    // content.
    const TItemId kept = source.Items(0)->Id();

    // Nothing changed: the same entries, no change announced.
    changes = 0;
    // RemoveGeneratedItems has the handler run again, and EnsureGeneratedItem keeps an entry that
    // already matches in subject, colour and day. Only what the handler no longer asks for is
    // deleted, so here nothing changes.
    planner.RemoveGeneratedItems();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(source.Count(), 5);
    EXPECT_EQ(source.Items(0)->Id(), kept);

    // An entry moved by hand is made anew at its day; one no longer made goes;
    // a new colour makes all of them anew; one change announced each time.
    source.Items(4)->MoveBy(1);
    // The handler now stops after May 4, so four entries remain, the last at may1 + 3.
    lastDay = 4;
    changes = 0;
    planner.RemoveGeneratedItems();
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(source.Count(), 4);
    EXPECT_EQ(source.Items(0)->Id(), kept);
    // DateOf drops the time of day, which is needed because an all-day entry starts a millisecond
    // after midnight.
    EXPECT_EQ(qvdt::DateOf(source.Items(3)->StartTime()), may1 + 3);
    color = clRed;
    planner.RemoveGeneratedItems();
    ASSERT_EQ(source.Count(), 4);
    for (int i = 0; i < source.Count(); ++i)
        EXPECT_EQ(source.Items(i)->Color(), clRed);
    // A change of colour replaces the entry instead of recolouring it, so its old id no longer
    // leads anywhere. Code that holds an id or a pointer to a generated entry must look it up
    // again after regenerating.
    EXPECT_EQ(source.FindById(kept), nullptr);
}

TEST_F(PlannerTest, WritesTheFileOnlyWhenTheCalendarChanged)
{
    TSPPlanItem* entry = addEntry(QStringLiteral("Dentist"), QString(), at(2024, 5, 2, 9), at(2024, 5, 2, 10), false,
                                  clRed);
    ASSERT_TRUE(planner.SaveToFile());
    ASSERT_TRUE(QFile::exists(configFile(QStringLiteral("planner.xml_bak"))));
    // A save that writes the file also renews planner.xml_bak. The marker put there shows which
    // happened: if it is still there after SaveToFile, nothing was written, even though the call
    // returned true.
    writeConfigFile(QStringLiteral("planner.xml_bak"), "marker");
    ASSERT_TRUE(planner.SaveToFile());
    EXPECT_EQ(readConfigFile(QStringLiteral("planner.xml_bak")), QByteArray("marker"));

    // Changed through the entry, as the views do.
    entry->SetSubject(QStringLiteral("Dentist at ten"));
    // The record has to change too, because the file takes the subject from it and not from the
    // text shown by the entry.
    PlannerItemOf(entry)->Subject = QStringLiteral("Dentist at ten");
    ASSERT_TRUE(planner.SaveToFile());
    EXPECT_TRUE(readConfigFile(QStringLiteral("planner.xml")).contains("Dentist at ten"));
    EXPECT_NE(readConfigFile(QStringLiteral("planner.xml_bak")), QByteArray("marker"));

    // The next run reads the file back and leaves it alone until a change.
    TSPPlannerSource otherSource;
    // A second planner with its own source stands for a new run of the program: it knows the
    // calendar only from the file. Loading must also set what later saves compare with, or the
    // first save would write without need.
    TPlanner other;
    other.Source = &otherSource;
    ASSERT_TRUE(other.LoadFromFile());
    writeConfigFile(QStringLiteral("planner.xml_bak"), "marker");
    ASSERT_TRUE(other.SaveToFile());
    EXPECT_EQ(readConfigFile(QStringLiteral("planner.xml_bak")), QByteArray("marker"));
    other.AddYearly()->Subject = QStringLiteral("Anniversary");
    ASSERT_TRUE(other.SaveToFile());
    EXPECT_TRUE(readConfigFile(QStringLiteral("planner.xml")).contains("Anniversary"));
}

TEST_F(PlannerTest, EveryKindOfChangeIsWritten)
{
    writeConfigFile(QStringLiteral("planner.xml"), golden(QStringLiteral("planner.xml")));
    ASSERT_TRUE(planner.LoadFromFile());
    // Brings the file and the planner to the same state, so that each change below is the only
    // difference when it is saved.
    ASSERT_TRUE(planner.SaveToFile());
    ASSERT_EQ(source.Count(), 2);
    ASSERT_EQ(planner.Yearly().Count(), 2);
    // Searches anew at each use, because a change may move an entry to another index. Entries
    // without a record are passed over.
    auto entry = [this](const QString& subject) {
        for (int i = 0; i < source.Count(); ++i) {
            if (PlannerItemOf(source.Items(i)) && PlannerItemOf(source.Items(i))->Subject == subject)
                return source.Items(i);
        }
        // The cast is needed because a lambda without a declared return type must return the same
        // type everywhere, and a bare nullptr has a type of its own.
        return static_cast<TSPPlanItem*>(nullptr);
    };
    auto data = [&](const QString& subject) { return PlannerItemOf(entry(subject)); };
    auto yearly = [this](int index) { return planner.Yearly()[index]; };
    const QString dentist = QStringLiteral("Dentist");
    const QString holiday = QStringLiteral("Holiday");
    // The changes build on one another, so their order matters. Holiday is looked up for its
    // colour before it is renamed to Vacation, and Gym must be added before it can be deleted.
    // MoveBy(-2) takes Dentist from May 2 to April 30, ahead of Holiday on May 1, which changes
    // the order of the entries.
    expectEveryChangeWritten(
        QStringLiteral("planner.xml"), [&] { return planner.SaveToFile(); },
        {
            // Through the entry, as the views change it.
            {"start", [&] { entry(dentist)->SetStartTime(at(2024, 5, 2, 9)); }},
            {"end", [&] { entry(dentist)->SetEndTime(at(2024, 5, 2, 11)); }},
            {"moved before the other entry (order)", [&] { entry(dentist)->MoveBy(-2); }},
            {"all day", [&] { entry(dentist)->SetAllDay(true); }},
            {"colour", [&] { entry(holiday)->SetColor(clBlue); }},
            // The organizer record.
            {"subject", [&] { data(holiday)->Subject = QStringLiteral("Vacation"); }},
            {"memo", [&] { data(dentist)->Memo = QStringLiteral("Card"); }},
            {"minutes before", [&] { data(dentist)->RemindMinutesBefore = 15; }},
            {"unit of minutes", [&] { data(dentist)->RemindMinutesBeforeEH = QStringLiteral("dd"); }},
            {"remind at start", [&] { data(dentist)->RemindAtEventStart = false; }},
            {"warn again", [&] { data(dentist)->WarnAgainIn = 0; }},
            {"repeat id", [&] { data(dentist)->RepeatID = QStringLiteral("R2"); }},
            {"minutes done", [&] { data(dentist)->RemindMinutesBeforeDone = false; }},
            {"start done", [&] { data(dentist)->RemindAtEventStartDone = false; }},
            {"record replaced", [&] {
                 // Replaces the whole record instead of a field. The entry is called Fresh from
                 // here on, so later changes can no longer find it as Dentist.
                 auto fresh = std::make_unique<TPlannerItem>();
                 fresh->Subject = QStringLiteral("Fresh");
                 entry(dentist)->SetData(std::move(fresh));
             }},
            {"entry added", [&] { addEntry(QStringLiteral("Gym"), QString(), at(2024, 7, 1, 18), at(2024, 7, 1, 19),
                                           false, clRed); }},
            {"entry deleted", [&] { source.DeleteItem(entry(QStringLiteral("Gym"))); }},
            {"old entries deleted", [&] { planner.DeleteOldItems(0); }},
            // The yearly entries.
            {"yearly subject", [&] { yearly(0)->Subject = QStringLiteral("Wedding day"); }},
            {"yearly date", [&] { yearly(0)->Date += 1; }},
            {"yearly colour", [&] { yearly(0)->Color = clGreen; }},
            {"yearly remind at start", [&] { yearly(0)->RemindAtEventStart = false; }},
            {"yearly days before", [&] { yearly(0)->RemindDaysBefore = 4; }},
            {"yearly last reminder", [&] { yearly(0)->LastRemindDate = 0; }},
            {"yearly warn again", [&] { yearly(1)->WarnAgainIn = at(2024, 1, 1, 8); }},
            {"yearly added", [&] { planner.AddYearly()->Subject = QStringLiteral("Name day"); }},
            {"yearly deleted", [&] { planner.Yearly().RemoveAt(0); }},
        });

    // What the file does not hold changes nothing: generated entries, the
    // view's own text of an entry.
    writeConfigFile(QStringLiteral("planner.xml_bak"), "marker");
    planner.AddGeneratedItem(QStringLiteral("Birthday"), clYellow, at(2024, 8, 1), at(2024, 8, 1));
    ASSERT_TRUE(planner.SaveToFile());
    source.Items(0)->SetSubject(QStringLiteral("shown text"));
    ASSERT_TRUE(planner.SaveToFile());
    // The marker was set once before both saves, so finding it here shows that neither of them
    // wrote the file.
    EXPECT_EQ(readConfigFile(QStringLiteral("planner.xml_bak")), QByteArray("marker"));
}

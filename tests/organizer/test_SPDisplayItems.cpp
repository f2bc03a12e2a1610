/*
 * Checks how a TSPDisplayItems list turns entries with start and end times into slots and
 * side-by-side lanes. Most tests describe their entries as plain records, let a helper load them
 * into a list in a single update, and compare the resulting slots and lanes with values worked out
 * by hand. One test drives the list directly to count layouts and to see what deleting or shifting
 * a display item does. The last one builds random days and checks rules that must hold for any
 * layout, since no expected table exists for them.
 */
#include "SPDisplayItems.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <map>

namespace {

// Times count in days, so a slot is a fraction of a day: 1/48 gives slot 18 for 09:00 and slot 20
// for 10:00.
constexpr double HalfHour = 1.0 / 48;
const TDateTime Monday = qvdt::Encode(2024, 3, 4);

// Day is relative to Monday and may be negative; at(0, 9, 30) adds 570 / 1440 of a day.
TDateTime at(int day, int hour, int minute = 0)
{
    return Monday + day + (hour * 60 + minute) / 1440.0;
}

// The subject is a borrowed pointer, so its text must live until DayList has copied it into a
// QString.
struct Entry
{
    TDateTime start;
    TDateTime end;
    const char* subject;
    bool allDay = false;
};

// endSlot is inclusive but laneEnd is exclusive: {18, 19, 0, 1, 2} fills slots 18 and 19 in lane 0
// of two lanes.
struct Placed
{
    int startSlot, endSlot, lane, laneEnd, laneCount;
    bool operator==(const Placed&) const = default;
};

// Lets GoogleTest print readable values when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Placed& p)
{
    return os << "{" << p.startSlot << "," << p.endSlot << " lane " << p.lane << ".." << p.laneEnd << " of "
              << p.laneCount << "}";
}

// A list over one day (origin Monday + day) with half-hour slots, filled in
// one update from the entries of its own source.
struct DayList
{
    // Declared before the list, so the list is destroyed first, while the source that made its
    // entries still exists.
    TSPCustomSource source;
    TSPDisplayItems list;

    DayList(const QList<Entry>& entries, int day = 0, double slot = HalfHour)
    {
        list.SetOrigin(Monday + day);
        list.SetSlotSize(slot);
        list.BeginUpdate();
        for (const Entry& e : entries)
            list.Add(source.AddItem(QStringLiteral("resource1"), QString::fromLatin1(e.subject), e.start, e.end,
                                    e.allDay, false, clNone, 2));
        list.EndUpdate();
    }

    // Keyed by subject, so a test needs distinct subjects: a duplicate would overwrite the earlier
    // one. The map also makes the comparison independent of the list's order.
    std::map<std::string, Placed> placed() const
    {
        std::map<std::string, Placed> result;
        for (int i = 0; i < list.Count(); ++i) {
            const TSPDisplayItem* d = list.Items(i);
            result[d->Item->Subject().toStdString()] = {d->StartSlot, d->EndSlot, d->Lane, d->LaneEnd, d->LaneCount};
        }
        return result;
    }

    QStringList order() const
    {
        QStringList result;
        for (int i = 0; i < list.Count(); ++i)
            result << list.Items(i)->Item->Subject();
        return result;
    }
};

} // namespace

TEST(DisplayItems, OverlapGroupsGetLanesAndWiden)
{
    struct Case
    {
        const char* name;
        QList<Entry> entries;
        std::map<std::string, Placed> expected;
    };
    // In the first case A (18..19) and C (20) never meet, yet B (19..21) touches both and joins
    // them into one group of two lanes; C can take lane 0 because A ended at slot 19. In the
    // widening case Y, X and A hold lanes 0, 1 and 2 at slot 18. D starts at slot 20, when Y and X
    // are over, so it takes lane 0 and spreads over lane 1, stopping at A's lane 2: laneEnd is 2
    // of 3.
    const Case cases[] = {
        {"the third reuses lane 0 after the first ends",
         {{at(0, 9), at(0, 10), "A"}, {at(0, 9, 30), at(0, 11), "B"}, {at(0, 10), at(0, 10, 30), "C"}},
         {{"A", {18, 19, 0, 1, 2}}, {"B", {19, 21, 1, 2, 2}}, {"C", {20, 20, 0, 1, 2}}}},
        {"a lone entry keeps zero lanes", {{at(0, 10), at(0, 11), "A"}}, {{"A", {20, 21, 0, 0, 0}}}},
        {"identical times: the higher subject takes lane 0",
         {{at(0, 9), at(0, 10), "A"}, {at(0, 9), at(0, 10), "B"}},
         {{"B", {18, 19, 0, 1, 2}}, {"A", {18, 19, 1, 2, 2}}}},
        {"an entry widens into free lanes up to the first taken one",
         {{at(0, 9), at(0, 9, 30), "Y"},
          {at(0, 9), at(0, 9, 30), "X"},
          {at(0, 9), at(0, 11), "A"},
          {at(0, 10), at(0, 11), "D"}},
         {{"Y", {18, 18, 0, 1, 3}}, {"X", {18, 18, 1, 2, 3}}, {"A", {18, 21, 2, 3, 3}}, {"D", {20, 21, 0, 2, 3}}}},
        {"separate groups are laid out on their own",
         {{at(0, 8), at(0, 9), "A"}, {at(0, 8), at(0, 9), "B"}, {at(0, 12), at(0, 13), "C"}},
         {{"B", {16, 17, 0, 1, 2}}, {"A", {16, 17, 1, 2, 2}}, {"C", {24, 25, 0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DayList day(c.entries);
        EXPECT_EQ(day.placed(), c.expected);
    }
}

TEST(DisplayItems, SlotsOfBordersZeroLengthAndMidnight)
{
    // Column lists of two days: an entry over midnight lies in both, cut
    // before row 0 and after the last row.
    DayList monday({{at(0, 10), at(0, 10, 30), "border"},
                    {at(0, 10), at(0, 10), "zero"},
                    {at(0, 10, 10), at(0, 10, 50), "inside"},
                    {at(0, 23), at(1, 1), "night"},
                    {at(0, 22), at(1, 0), "to midnight"}});
    const auto m = monday.placed();
    // An end exactly on a border belongs to the slot before it: 10:30 is the border of slot 21, so
    // the entry fills slot 20 only. A zero-length entry still gets the slot it starts in.
    EXPECT_EQ(m.at("border").startSlot, 20);
    EXPECT_EQ(m.at("border").endSlot, 20);
    EXPECT_EQ(m.at("zero").startSlot, 20);
    EXPECT_EQ(m.at("zero").endSlot, 20);
    // The list itself does not clip to the day: 23:00 to 01:00 gives 46..49, although the day's
    // last slot is 47.
    EXPECT_EQ(m.at("night").startSlot, 46);
    EXPECT_EQ(m.at("night").endSlot, 49);
    EXPECT_EQ(m.at("to midnight").endSlot, 47);
    for (int i = 0; i < monday.list.Count(); ++i) {
        const TSPDisplayItem* d = monday.list.Items(i);
        if (d->Item->Subject() == QLatin1String("border")) {
            // The end lies on the border after slot 20, so that slot counts as filled to its full
            // height rather than slot 21 as filled to 0.
            EXPECT_DOUBLE_EQ(d->EndFraction, 1.0);
        } else if (d->Item->Subject() == QLatin1String("inside")) {
            // Fractions are measured within the first and last slot: 10:10 is 10 of 30 minutes
            // into slot 20, and 10:50 is 20 of 30 minutes into slot 21.
            EXPECT_NEAR(d->StartFraction, 1.0 / 3, 1e-6);
            EXPECT_NEAR(d->EndFraction, 2.0 / 3, 1e-6);
        }
    }

    DayList tuesday({{at(0, 23), at(1, 1), "night"}}, 1);
    // Slots count from the list's origin, now Tuesday, so Monday 23:00 lies two half hours before
    // it.
    EXPECT_EQ(tuesday.placed().at("night").startSlot, -2);
    EXPECT_EQ(tuesday.placed().at("night").endSlot, 1);

    // A time a rounding error below a border counts as on the border.
    DayList rounding({{at(0, 10) - 1e-10, at(0, 11) - 1e-10, "r"}});
    // 1e-10 of a day is about 9 microseconds; plain rounding down would put this start in slot 19.
    EXPECT_EQ(rounding.placed().at("r").startSlot, 20);
    EXPECT_EQ(rounding.placed().at("r").endSlot, 21);
}

TEST(DisplayItems, WeekListsSpanDaysAndPutAllDayEntriesFirst)
{
    // One slot per day, as the month and year views use them.
    DayList week({{at(0, 22), at(1, 0), "to midnight"},
                  {at(0, 22), at(1, 0, 1), "past midnight"},
                  {Monday + 1.0 / 86400000, Monday + 2 + (86399.0 + 0.001) / 86400, "all day", true},
                  {at(-2, 9), at(1, 9), "from last week"}},
                 0, 1.0);
    const auto w = week.placed();
    // Ending at midnight sharp stays within Monday, while one minute more reaches slot 1.
    EXPECT_EQ((std::pair{w.at("to midnight").startSlot, w.at("to midnight").endSlot}), (std::pair{0, 0}));
    EXPECT_EQ((std::pair{w.at("past midnight").startSlot, w.at("past midnight").endSlot}), (std::pair{0, 1}));
    EXPECT_EQ((std::pair{w.at("all day").startSlot, w.at("all day").endSlot}), (std::pair{0, 2}));
    // Saturday 09:00 is -1.625 days from the origin and must round down to -2; cutting off the
    // fraction would give -1.
    EXPECT_EQ(w.at("from last week").startSlot, -2);
    // The all-day entry leads even though "from last week" starts earlier.
    EXPECT_EQ(week.order().first(), QStringLiteral("all day"));
    // Only the all-day entry reaches slot 2, so this also shows that the days after an entry's
    // start are counted.
    EXPECT_TRUE(week.list.HasItemOn(Monday + 2));
    EXPECT_FALSE(week.list.HasItemOn(Monday + 3));
}

TEST(DisplayItems, UpdatesLayOutOnceAndRemovalsLayOutAgain)
{
    TSPCustomSource source;
    TSPDisplayItems list;
    list.SetSlotSize(HalfHour);
    list.SetOrigin(Monday);
    // Only differences from this baseline are checked, so layouts caused by the two setters above
    // do not matter.
    const int before = list.LayoutCount();
    list.Clear();
    EXPECT_EQ(list.LayoutCount(), before) << "clearing an empty list does nothing";

    list.BeginUpdate();
    TSPDisplayItem* first = list.Add(source.AddItem({}, "A", at(0, 9), at(0, 10), false, false, clNone, 2));
    list.Add(source.AddItem({}, "B", at(0, 9), at(0, 10), false, false, clNone, 2));
    // Adding inside an update must not lay out; the single layout comes with EndUpdate.
    EXPECT_EQ(list.LayoutCount(), before);
    list.EndUpdate();
    EXPECT_EQ(list.LayoutCount(), before + 1);
    EXPECT_EQ(list.MaxLaneCount(), 2);

    // Freeing one leaves the other alone, back to no lanes.
    delete first;
    // Deleting a display item takes it out of the list, so the pointer must not be used again. The
    // assertion stops the test before Items(0) is read from a list of the wrong size.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->LaneCount, 0);
    EXPECT_EQ(list.Items(0)->StartSlot, 18);

    // A drop offset moves the slots, not the entry.
    TSPDisplayItem* shifted = list.Add(list.Items(0)->Item, 1.0 / 24);
    // The offset is in days: 09:00 plus 1/24 is 10:00, slot 20. The same entry is now in the list
    // twice.
    EXPECT_EQ(shifted->StartSlot, 20);
    EXPECT_EQ(list.Find(shifted->Item)->Offset, 0.0) << "Find gives the first display item of the entry";
}

TEST(DisplayItems, RandomDaysKeepTheLaneInvariants)
{
    // The fixed seed repeats the same days on every run, so a reported round can be reproduced.
    QRandomGenerator random(20240304);
    for (int round = 0; round < 20; ++round) {
        QList<Entry> entries;
        QList<QByteArray> names;
        // The first 15 rounds have 5 to 64 entries, the last five up to 404, which crowds the
        // lanes.
        const int count = 5 + int(random.bounded(round < 15 ? 60 : 400));
        for (int i = 0; i < count; ++i) {
            const int startMinute = int(random.bounded(24 * 60));
            // Lengths run from 0 to 299 minutes, so zero-length entries and entries running past
            // midnight occur too.
            const int length = int(random.bounded(300));
            names.append(QByteArray::number(i));
            entries.append({Monday + startMinute / 1440.0, Monday + (startMinute + length) / 1440.0, nullptr});
        }
        // The names list owns the text the subjects point to and must stay alive while the DayList
        // is built.
        for (int i = 0; i < count; ++i)
            entries[i].subject = names[i].constData();
        DayList day(entries);
        const TSPDisplayItems& list = day.list;
        for (int i = 0; i < list.Count(); ++i) {
            const TSPDisplayItem* a = list.Items(i);
            ASSERT_LE(a->StartSlot, a->EndSlot);
            if (a->LaneCount == 0) {
                // An entry outside every group overlaps nothing.
                for (int j = 0; j < list.Count(); ++j) {
                    const TSPDisplayItem* b = list.Items(j);
                    ASSERT_TRUE(i == j || a->StartSlot > b->EndSlot || b->StartSlot > a->EndSlot);
                }
                continue;
            }
            ASSERT_LE(0, a->Lane);
            // At least one lane is held, as LaneEnd is exclusive.
            ASSERT_LT(a->Lane, a->LaneEnd);
            ASSERT_LE(a->LaneEnd, a->LaneCount);
            for (int j = 0; j < list.Count(); ++j) {
                const TSPDisplayItem* b = list.Items(j);
                // Entries without lanes are left out here; their own pass through the outer loop
                // checks that they overlap nothing.
                if (i == j || b->LaneCount == 0)
                    continue;
                // Slots compare with <= because both ends are inclusive, lanes with < because
                // LaneEnd is not: slots 18..19 and 19..21 meet, lanes 0..1 and 1..2 do not.
                const bool slotsMeet = a->StartSlot <= b->EndSlot && b->StartSlot <= a->EndSlot;
                const bool lanesMeet = a->Lane < b->LaneEnd && b->Lane < a->LaneEnd;
                ASSERT_FALSE(slotsMeet && lanesMeet) << "round " << round << ": entries " << i << " and " << j;
            }
            // An entry that stops short of the last lane stops at the lane
            // of an entry it meets: it widened as far as it could.
            if (a->LaneEnd < a->LaneCount) {
                bool blocked = false;
                for (int j = 0; j < list.Count() && !blocked; ++j) {
                    const TSPDisplayItem* b = list.Items(j);
                    // LaneEnd is the first lane the entry did not take, so the blocker must hold
                    // exactly that lane while sharing a slot: an entry in lanes 0..2 is blocked by
                    // one in 2..3, as 2 <= 2 < 3.
                    blocked = i != j && a->StartSlot <= b->EndSlot && b->StartSlot <= a->EndSlot &&
                              b->Lane <= a->LaneEnd && a->LaneEnd < b->LaneEnd;
                }
                ASSERT_TRUE(blocked) << "round " << round << ": entry " << i << " could widen";
            }
        }
    }
}

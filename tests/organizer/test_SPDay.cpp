// The day and week views: the time ruler, periods and week starts, working
// hours, entry boxes, hit testing, grouping, painting and printing.
#include "viewtest.h"

#include <QTest>
#include <QToolTip>

#include <cmath>

namespace {

// Dates count in days, so whole numbers added to this midnight move by days: Monday15 + 2 is
// Wednesday 17 September and Monday15 - 1 is Sunday the 14th.
const TDateTime Monday15 = qvdt::Encode(2025, 9, 15);

// Turns a clock time into a fraction of a day, to be added to a date: hours(9.5) is 9:30 and
// hours(10 + 10 / 60.0) is 10:10. Such fractions are seldom exact in binary, so computed times are
// often compared with a tolerance of 1e-9 days, less than a tenth of a millisecond.
TDateTime hours(double h)
{
    return h / 24.0;
}

// The mark for more entries stands with its top left corner at (x, y): every
// opaque pixel of it is on the picture.
bool moreMarkAt(const QImage& picture, const QImage& more, int x, int y)
{
    // Counted so that an empty or wholly transparent mark does not pass as found: without opaque
    // pixels the loops compare nothing and the result is false.
    int opaque = 0;
    for (int py = 0; py < more.height(); ++py) {
        for (int px = 0; px < more.width(); ++px) {
            const QColor mark = more.pixelColor(px, py);
            // A pixel that is not fully opaque blends with what lies under it, so its colour on
            // the picture cannot be foretold and is skipped.
            if (mark.alpha() < 255)
                continue;
            ++opaque;
            if (picture.pixelColor(x + px, y + py).rgb() != mark.rgb())
                return false;
        }
    }
    return opaque > 0;
}

} // namespace

// Tests that need entries without calling setUpView must call SetSource themselves, as timed() and
// allDay() add to the source of the fixture, not to a view.
class DayView : public ViewTest
{
protected:
    // A three-day view from Monday 15 September 2025, tall enough to show
    // every half-hour row.
    void showDays(TSPDayPlanner& view, int width = 600, int height = 1400)
    {
        // The scale is set before the top row because a view opens at the start of the working
        // hours, row 16 at half-hour rows. SetTopRow(0) comes last, so that row numbers and pixel
        // positions both count from midnight.
        view.SetTimeScale(ts30Minutes);
        view.SetDayCount(3);
        view.SetDate(Monday15);
        setUpView(view, width, height);
        view.SetTopRow(0);
    }
    static int rowTop(const TSPDayPlanner& view, int row)
    {
        // All rows have one height, so the top follows from the distance to the first visible row:
        // with top row 0, row 20 lies 20 heights below the top of the cells. For a row scrolled
        // out of sight the result lies outside the cells.
        return view.CellsRect().Top + (row - view.TopRow()) * view.GetRowHeights(0);
    }
};

// Takes each time to its row and the row back to its period, then checks that the period holds the
// time, lasts one row and meets the next one.
TEST_F(DayView, MapsTimesToRowsAndBackAtEveryTimeScale)
{
    TSPDayPlanner view;
    setUpView(view, 400, 300);
    const TSPTimeScale scales[] = {ts5Minutes, ts10Minutes, ts15Minutes, ts20Minutes, ts30Minutes, ts1Hour};
    // Midnight gives row 0, 10:10 and 17:10 fall inside a row at the coarser scales, and 23:59
    // reaches the last row at each scale.
    const double times[] = {0, 8, 10 + 10 / 60.0, 17 + 10 / 60.0, 23 + 59 / 60.0};
    for (const TSPTimeScale scale : scales) {
        view.SetTimeScale(scale);
        const int minutes = SPMinutesPerRow(scale);
        SCOPED_TRACE(minutes);
        // From 288 rows of five minutes to 24 of an hour. The working day starts at row 96 or 8 in
        // these two cases.
        EXPECT_EQ(view.RowCount(), 1440 / minutes);
        EXPECT_EQ(view.TopRow(), 8 * 60 / minutes) << "every scale opens at the working-hours start";
        EXPECT_EQ(view.ActiveStartRow(), 8 * 60 / minutes);
        EXPECT_EQ(view.ActiveRowCount(), 540 / minutes) << "8:00 to 17:00, the 17:00 row not taken";
        for (const double time : times) {
            // A time inside a row belongs to that row: at 20 minutes 10:10 is minute 610, which
            // gives row 30, from 10:00 to 10:20.
            const int row = SPTimeToRow(hours(time), minutes);
            TDateTime start = -1;
            TDateTime end = -1;
            view.CellToTime(0, row, start, end);
            // A time right on a row's start may differ from it by rounding, hence the tolerance.
            // The end needs none, as it lies at least a minute after each of these times; 23:59
            // comes closest.
            EXPECT_LE(start, qvdt::DateOf(view.Date()) + hours(time) + 1e-9);
            EXPECT_GT(end, qvdt::DateOf(view.Date()) + hours(time));
            EXPECT_NEAR(end - start, minutes / 1440.0, 1e-9);
            // The start of a row must map back to the same row. If it were rounded to just below
            // the boundary, it would land one row too early.
            EXPECT_EQ(SPTimeToRow(SPRowToTime(row, minutes), minutes), row);
            TDateTime nextStart = -1;
            TDateTime nextEnd = -1;
            view.CellToTime(0, row + 1, nextStart, nextEnd);
            // After 23:59 there is no next row, so there is no start to compare.
            if (row + 1 < view.RowCount()) {
                EXPECT_EQ(nextStart, end) << "rows meet without a gap";
            }
        }
    }
    // The all-day row is the whole day; cells outside the grid have none.
    TDateTime start = -1;
    TDateTime end = -1;
    view.CellToTime(0, -1, start, end);
    EXPECT_EQ(start, qvdt::DateOf(view.Date()));
    EXPECT_EQ(end, start + 1);
    // The view shows a single day, so column 1 is outside the grid. The variable start still holds
    // the date from the call before, which means that the -1 expected next was really written by
    // this call.
    view.CellToTime(1, 0, start, end);
    EXPECT_EQ(start, -1);

    // Working rows with ends that fall inside a row.
    EXPECT_EQ(SPActiveRowCount(hours(8), hours(17), 60), 9);
    // The end at 17:10 lies inside row 51, from 17:00 to 17:20, so that row counts too: rows 24 to
    // 51 are 28 rows. An end exactly on a row boundary does not take the row it opens, and an
    // empty span still counts as one row.
    EXPECT_EQ(SPActiveRowCount(hours(8), hours(17 + 10 / 60.0), 20), 51 + 1 - 24);
    EXPECT_EQ(SPActiveRowCount(hours(8), hours(8), 30), 1);
    EXPECT_EQ(SPTimeScaleFromMinutes(15), ts15Minutes);
    EXPECT_EQ(SPTimeScaleFromMinutes(20), ts30Minutes) << "the setting knows 5, 10, 15, 30 and 60";
    EXPECT_EQ(SPTimeScaleFromMinutes(60), ts1Hour);
}

// The arguments of SPRulerLabel are the minute of the day, the minutes per row, whether the row is
// the first visible one, and whether the 12-hour clock is used.
TEST_F(DayView, RulerLabelsAndHeaderDates)
{
    // Half-hour rows on the 24-hour clock: minutes, and the big hour.
    EXPECT_EQ(SPRulerLabel(8 * 60, 30, false, false), "00");
    EXPECT_EQ(SPRulerLabel(8 * 60 + 30, 30, false, false), "30");
    EXPECT_EQ(SPRulerHourText(8, false), "08");
    EXPECT_EQ(SPRulerHourText(0, true), "12");
    EXPECT_EQ(SPRulerHourText(13, true), "1");

    // Hour rows on the 12-hour clock from a first visible row of 8:00.
    QStringList labels;
    // The flag for the first visible row is set for 8:00 alone. Noon gets its day-half without it,
    // and 13:00 starts again at 1.
    for (int hour = 8; hour <= 14; ++hour)
        labels << SPRulerLabel(hour * 60, 60, hour == 8, true);
    EXPECT_EQ(labels, QStringList({"8 am", "9:00", "10:00", "11:00", "12 pm", "1:00", "2:00"}));
    EXPECT_EQ(SPRulerLabel(9 * 60, 60, false, false), "09:00");

    // Quarter-hour rows: the day-half on the first visible row and at 12:00.
    EXPECT_EQ(SPRulerLabel(7 * 60 + 45, 15, true, true), "am");
    EXPECT_EQ(SPRulerLabel(12 * 60, 15, false, true), "pm");
    EXPECT_EQ(SPRulerLabel(12 * 60 + 15, 15, false, true), "15");

    // The header's date format by its width in average characters.
    EXPECT_EQ(SPFormatDate(Monday15, SPHeaderDateFormat(30)), "Mon 15 September");
    // The narrower the column, the less of the date is left: 30 characters hold the month, 10 the
    // weekday and the day, 6 the day alone. On the screen an empty format stands for the long
    // date, while printing uses a format with the full weekday name.
    EXPECT_EQ(SPFormatDate(Monday15, SPHeaderDateFormat(10)), "Mon 15");
    EXPECT_EQ(SPFormatDate(Monday15, SPHeaderDateFormat(6)), "15");
    EXPECT_TRUE(SPHeaderDateFormat(37).isEmpty()) << "the long date";
    EXPECT_EQ(SPPrintHeaderDateFormat(40), "dddd dd MMMM");
    EXPECT_EQ(SPPrintHeaderDateFormat(7), "d");

    // Times of entries: hours and minutes, the seconds dropped.
    EXPECT_EQ(SPTimeText(Monday15), "00:00");
    EXPECT_EQ(SPTimeText(Monday15 + 0.5), "12:00");
    EXPECT_EQ(SPTimeText(Monday15 + (7 * 60 + 5) / 1440.0), "07:05");
    // One second before midnight must stay 23:59. Rounding to the nearest minute would give
    // midnight and so the wrong day.
    EXPECT_EQ(SPTimeText(Monday15 + (23 * 3600 + 59 * 60 + 59) / 86400.0), "23:59");
}

// Builds a new view for each case and compares its first date, its number of days and the date of
// its last column.
TEST_F(DayView, WeekModesStartOnTheWeekStart)
{
    struct Case
    {
        TSPDayViewMode mode;
        TSPWeekStart weekStart;
        TDateTime date;
        TDateTime first;
        int days;
    };
    // The afternoon time shows how the modes treat a date: those of a week move to its first day,
    // while a plain day count keeps the date with its time.
    const TDateTime wednesday = qvdt::Encode(2025, 9, 17, 15, 30);
    const TDateTime sunday = qvdt::Encode(2025, 9, 21);
    // Sunday the 21st opens a week that starts on Sunday but closes the one that began on Monday
    // the 15th. A work week is five days from the week start, whichever that is: with Sunday it
    // runs from the 14th to Thursday the 18th.
    const Case cases[] = {
        {vmWeek, wsMonday, wednesday, Monday15, 7},
        {vmWeek, wsSunday, sunday, sunday, 7},
        {vmWeek, wsMonday, sunday, Monday15, 7},
        {vmWorkWeek, wsSunday, wednesday, Monday15 - 1, 5},
        {vmLongWorkWeek, wsMonday, wednesday, Monday15, 6},
        {vmOneDay, wsMonday, wednesday, qvdt::DateOf(wednesday), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        TSPDayPlanner view;
        view.SetWeekStart(c.weekStart);
        view.SetViewMode(c.mode);
        view.SetDate(c.date);
        EXPECT_EQ(qvdt::DateOf(view.Date()), c.first);
        EXPECT_EQ(view.DayCount(), c.days);
        EXPECT_EQ(view.Columns().Count(), c.days);
        TDateTime start = -1;
        TDateTime end = -1;
        // The last column must lie days - 1 after the first, which shows that the columns follow
        // each other day by day: in a week from the 15th the seventh is the 21st.
        view.CellToTime(c.days - 1, 0, start, end);
        EXPECT_EQ(start, c.first + c.days - 1);
    }

    // A day count of its own keeps the date; changing the week start moves
    // a week view along.
    TSPDayPlanner view;
    view.SetDate(wednesday);
    // Setting a day count also leaves the view mode for vmDays, so the date is no longer pulled to
    // the start of a week and stays Wednesday at 15:30.
    view.SetDayCount(3);
    EXPECT_EQ(view.ViewMode(), vmDays);
    EXPECT_EQ(view.Date(), wednesday);
    EXPECT_EQ(view.Columns().Count(), 3);
    view.SetViewMode(vmWeek);
    // The week from Sunday the 14th holds both Monday the 15th and Wednesday the 17th, so the view
    // now starts on the 14th, still with seven days.
    view.SetWeekStart(wsSunday);
    EXPECT_EQ(qvdt::DateOf(view.Date()), Monday15 - 1);
    EXPECT_EQ(view.DayCount(), 7);
}

TEST_F(DayView, WeekStartOfTheSettings)
{
    // In the setting 1 is Monday and 7 is Sunday, whatever the second argument says. With 0 the
    // second argument, the first day of the week by the locale, decides.
    EXPECT_EQ(SPWeekStartFromSetting(1, Qt::Sunday), wsMonday);
    EXPECT_EQ(SPWeekStartFromSetting(7, Qt::Monday), wsSunday);
    EXPECT_EQ(SPWeekStartFromSetting(0, Qt::Sunday), wsSunday);
    EXPECT_EQ(SPWeekStartFromSetting(0, Qt::Monday), wsMonday);
    EXPECT_EQ(SPWeekStartFromSetting(3, Qt::Saturday), wsSunday)
        << "a Saturday week starts nearest on Sunday";

    // SPCalendarWeekStart takes no arguments and reads the default locale of the process, so the
    // test changes that: weeks start on Sunday in the United States and on Monday in Germany.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(SPCalendarWeekStart(), wsSunday);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SPCalendarWeekStart(), wsMonday);
    // The setting wins over the German locale still in force. It outlives the test, so it goes
    // back to 0 afterwards and later tests follow the locale again.
    CalendarWeekStartDay = 7;
    EXPECT_EQ(SPCalendarWeekStart(), wsSunday);
    CalendarWeekStartDay = 0;
}

TEST_F(DayView, WorkingHoursKeepTheirOrder)
{
    TSPDayPlanner view;
    view.SetTimeScale(ts30Minutes);
    // The working day ended at 17:00, so a start at 18:00 passes it and takes the end along. This
    // leaves an empty span at row 36, which still counts as one row.
    view.SetActiveDayStart(hours(18));
    EXPECT_EQ(view.ActiveDayEnd(), hours(18)) << "the end moves along";
    EXPECT_EQ(view.ActiveStartRow(), 36);
    EXPECT_EQ(view.ActiveRowCount(), 1);
    view.SetActiveDayEnd(hours(20));
    try {
        // Unlike the start, the end does not push the other limit along: an end before the start
        // throws and the old end of 20:00 stays. FAIL reports and leaves the test when nothing is
        // thrown, and the handler does not catch that.
        view.SetActiveDayEnd(hours(7));
        FAIL() << "an end before the start";
    } catch (const ESPPlannerError& error) {
        EXPECT_STREQ(error.what(), "ActiveDayEnd cannot be smaller than ActiveDayStart");
    }
    EXPECT_EQ(view.ActiveDayEnd(), hours(20));
    EXPECT_EQ(view.ActiveRowCount(), 4);

    // Only the working hours: rows 8:00 to 17:00, and the entries' rows
    // count from 8:00.
    view.SetActiveDayStart(hours(8));
    // The start has to be moved back first. With it still at 18:00, this end would be refused with
    // an exception.
    view.SetActiveDayEnd(hours(17));
    view.SetShowActiveTimeOnly(true);
    EXPECT_EQ(view.RowCount(), 18);
    view.SetSource(&source);
    const TDateTime date = qvdt::DateOf(view.Date());
    timed(date + hours(9), date + hours(10));
    ASSERT_EQ(view.ColumnList(0)->Count(), 1);
    // At half-hour rows 9:00 is row 18 of a whole day. The view now begins with row 16, so the
    // entry stands in slot 2, and row 0 starts at 8:00.
    EXPECT_EQ(view.ColumnList(0)->Items(0)->StartSlot, 2);
    TDateTime start = -1;
    TDateTime end = -1;
    view.CellToTime(0, 0, start, end);
    EXPECT_EQ(start, date + hours(8));
}

TEST_F(DayView, KeysGoOnFromTheSelectionAfterTheTimeScaleShrinksTheRows)
{
    // A cell selected at short rows lies beyond the last row once the rows
    // grow longer: the selection keeps to the last row, and the keys go on
    // from there, with a period a new entry can take.
    struct Case
    {
        TSPTimeScale from;
        TSPTimeScale to;
        int lastRow;
    };
    // At five minutes 23:30 is row 282, far beyond the 24 rows of the hour scale. At ten minutes
    // it is row 141, beyond the 48 half-hour rows. The last rows are thus 23 and 47.
    for (const Case c : {Case{ts5Minutes, ts1Hour, 23}, Case{ts10Minutes, ts30Minutes, 47}}) {
        SCOPED_TRACE(SPMinutesPerRow(c.to));
        TSPDayPlanner view;
        view.SetViewMode(vmWeek);
        view.SetDate(Monday15);
        setUpView(view, 900, 700);
        view.SetTimeScale(c.from);
        view.SelectDate(Monday15 + 2 + hours(23.5));
        view.SetTimeScale(c.to);
        EXPECT_EQ(view.Selection(), TSPCellRect::FromCells({2, c.lastRow}, {2, c.lastRow}));

        // Shift keeps the anchor at the last row and moves the current cell one row up, so two
        // rows are selected. Had the current cell stayed at its old row number, the key would
        // still end below the grid.
        QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
        EXPECT_EQ(view.CurrentCell(), TSPCell({2, c.lastRow - 1}));
        EXPECT_EQ(view.Selection(), TSPCellRect::FromCells({2, c.lastRow - 1}, {2, c.lastRow}));
        QString resource;
        TDateTime start = 0;
        TDateTime end = 0;
        ASSERT_TRUE(view.GetSelectionTimes(resource, start, end));
        const TDateTime step = SPMinutesPerRow(c.to) / 1440.0;
        // The two rows end at the midnight after Wednesday, Monday15 + 3, and start two steps
        // before it: at 22:00 for hour rows and at 23:00 for half-hour rows.
        EXPECT_NEAR(start, Monday15 + 3 - 2 * step, 1e-9);
        EXPECT_NEAR(end, Monday15 + 3, 1e-9);
    }
}

// Compares boxes with row positions worked out by rowTop, for entries within one day, without
// length, across midnight, up to midnight and side by side.
TEST_F(DayView, EntryBoxesCoverTheirRows)
{
    TSPDayPlanner view;
    showDays(view);
    ASSERT_EQ(view.TopRow(), 0);
    const int rh = view.GetRowHeights(0);
    TSPPlanItem* exact = timed(Monday15 + hours(10 + 10 / 60.0), Monday15 + hours(10 + 50 / 60.0), "exact");
    TSPPlanItem* point = timed(Monday15 + 1 + hours(10), Monday15 + 1 + hours(10), "point");
    TSPPlanItem* night = timed(Monday15 + hours(23), Monday15 + 1 + hours(1), "night");
    TSPPlanItem* toMidnight = timed(Monday15 + 1 + hours(22), Monday15 + 2, "to midnight");

    const TSPDisplayItem* d = view.ColumnList(0)->Find(exact);
    ASSERT_TRUE(d);
    // 10:10 lies in slot 20 and 10:50 in slot 21, which is the last slot taken and not the one
    // after it. The fractions tell how far into its slot each time lies: 10 of 30 minutes and 20
    // of 30.
    EXPECT_EQ(d->StartSlot, 20);
    EXPECT_EQ(d->EndSlot, 21);
    EXPECT_NEAR(d->StartFraction, 1.0 / 3, 1e-6);
    EXPECT_NEAR(d->EndFraction, 2.0 / 3, 1e-6);
    TSPRect box;
    bool before = true;
    bool after = true;
    view.GetDisplayItemRect(d, 0, 0, box, before, after);
    // The box covers whole rows whatever the fractions are: from the top of row 20 to one pixel
    // before row 22. Both flags were set to true above, so false shows that the call wrote them.
    EXPECT_EQ(box.Top, rowTop(view, 20));
    EXPECT_EQ(box.Bottom, rowTop(view, 22) - 1);
    EXPECT_FALSE(before);
    EXPECT_FALSE(after);

    view.GetItemRect(point, 1, 0, box, before, after);
    EXPECT_EQ(box.Top, rowTop(view, 20));
    EXPECT_EQ(box.Height(), rh - 1) << "an entry of no length fills its one row";

    // Over midnight: the end of Monday and the start of Tuesday.
    view.GetItemRect(night, 0, 0, box, before, after);
    // Monday's part runs from 23:00, row 46, to the end of the day. The flag after tells that the
    // entry goes on in the next column, and before tells the same for Tuesday's part, which fills
    // rows 0 and 1.
    EXPECT_EQ(box.Top, rowTop(view, 46));
    EXPECT_EQ(box.Bottom, rowTop(view, 48) - 1);
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    view.GetItemRect(night, 1, 0, box, before, after);
    EXPECT_EQ(box.Top, rowTop(view, 0));
    EXPECT_EQ(box.Bottom, rowTop(view, 2) - 1);
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_TRUE(view.ColumnList(1)->Find(toMidnight));
    EXPECT_FALSE(view.ColumnList(2)->Find(toMidnight)) << "an end at 0:00 stays out of the next day";

    // Three entries over each other share the column in three lanes.
    const TDateTime wednesday = Monday15 + 2;
    // All three are running at 10:00, so none can share a lane with another, although each starts
    // and ends at a different time.
    TSPPlanItem* lanes[] = {timed(wednesday + hours(9), wednesday + hours(11), "a"),
                            timed(wednesday + hours(9.5), wednesday + hours(10.5), "b"),
                            timed(wednesday + hours(10), wednesday + hours(12), "c")};
    const TSPPlannerColumn* column = view.Columns()[2];
    // Two pixels of the column stay free and the rest is divided in whole pixels. Each box is
    // three pixels narrower than its lane, which is the gap between neighbours. The lane is read
    // from the entry, so the test does not depend on which entry gets which.
    const int laneWidth = (column->Right() - column->Left() - 2) / 3;
    for (int lane = 0; lane < 3; ++lane) {
        const TSPDisplayItem* item = view.ColumnList(2)->Find(lanes[lane]);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->LaneCount, 3);
        view.GetDisplayItemRect(item, 2, 0, box, before, after);
        EXPECT_EQ(box.Left, column->Left() + laneWidth * item->Lane);
        EXPECT_EQ(box.Width(), laneWidth - 3);
    }
    // Both values come from the entry over midnight: its part on Tuesday ends in row 1, earlier
    // than the others end, and its part on Monday starts in row 46, later than the others start.
    EXPECT_EQ(view.EarliestLastRow(), 1);
    EXPECT_EQ(view.LatestFirstRow(), 46);
}

TEST_F(DayView, EntriesOverEachOtherEachKeepABoxThatCanBeSeenAndClicked)
{
    // Lanes narrower than a box and its gap: every entry still has a box of
    // its own in the column, found under the mouse and painted.
    struct Case
    {
        int width;
        int count;
        bool mirrored;
    };
    // Seven days on 900 pixels leave less than 129 for a column, so 40 lanes get about three
    // pixels each, no more than the usual gap alone. At 600 pixels it is about two. The case with
    // eight entries has lanes of ordinary width.
    for (const Case c :
         {Case{900, 30, false}, Case{900, 40, true}, Case{600, 40, false}, Case{900, 8, false}}) {
        SCOPED_TRACE(QStringLiteral("%1 px, %2 entries%3")
                         .arg(c.width)
                         .arg(c.count)
                         .arg(c.mirrored ? ", right to left" : "")
                         .toStdString());
        // Each case has its own source, so no entries are left from the case before. It is
        // declared ahead of the view and is therefore destroyed after it.
        TSPCustomSource entries;
        TSPDayPlanner view;
        view.setLayoutDirection(c.mirrored ? Qt::RightToLeft : Qt::LeftToRight);
        view.SetViewMode(vmWeek);
        view.SetDate(Monday15);
        view.SetGroupBy(grNone);
        view.SetSource(&entries);
        view.resize(c.width, 700);
        view.show();
        view.SetTopRow(16);
        // Taken before the entries are added but with the same size and top row, so that a
        // difference within a box can come from the entry alone.
        const QImage empty = view.viewport()->grab().toImage();
        // The starts are one second apart and the ends are the same, so all entries overlap and
        // each needs a lane of its own.
        for (int i = 0; i < c.count; ++i)
            entries.AddItem(QStringLiteral("resource1"), QStringLiteral("e%1").arg(i),
                            Monday15 + hours(9) + i / 86400.0, Monday15 + hours(11), false, false, clNone, 2);
        const QImage picture = view.viewport()->grab().toImage();
        const TSPPlannerColumn* column = view.Columns()[0];
        const TSPDisplayItems* list = view.ColumnList(0);
        ASSERT_EQ(list->Count(), c.count);
        QList<TSPRect> boxes;
        for (int i = 0; i < list->Count(); ++i) {
            const TSPDisplayItem* displayItem = list->Items(i);
            TSPRect box;
            bool before = false;
            bool after = false;
            view.GetDisplayItemRect(displayItem, 0, 0, box, before, after);
            ASSERT_GE(box.Width(), 1) << displayItem->Item->Subject().toStdString();
            EXPECT_GE(box.Left, column->Left());
            EXPECT_LE(box.Right, column->Right());
            // The entries share their rows, so their boxes must lie side by side. Right is the
            // first pixel after a box, which means that boxes may touch: one ending at 104 and one
            // starting at 104 do not overlap.
            for (const TSPRect& other : boxes)
                EXPECT_TRUE(box.Right <= other.Left || box.Left >= other.Right) << "boxes over each other";
            boxes.append(box);
            // The last pixel of a box is Right - 1. A box one pixel wide, from 100 to 101, thus
            // gives x = 100, which is still inside it.
            const QPoint middle((box.Left + box.Right - 1) / 2, (box.Top + box.Bottom) / 2);
            EXPECT_EQ(view.ItemAt(middle.x(), middle.y()), displayItem->Item)
                << displayItem->Item->Subject().toStdString();
            const QRect area = box.ToQRect();
            EXPECT_NE(picture.copy(area), empty.copy(area)) << "nothing painted";
        }
    }
}

TEST_F(DayView, AllDayBandHasALineForEachOverlap)
{
    TSPDayPlanner view;
    showDays(view);
    EXPECT_EQ(view.AllDayLines(), 1) << "room for one line without all-day entries";
    const int th = view.TextHeight();
    TSPPlanItem* trip = allDay(Monday15, Monday15 + 1, "trip");
    // Runs from Saturday to Monday and meets the trip on Monday, so the band needs a second line.
    TSPPlanItem* early = allDay(Monday15 - 2, Monday15, "early");
    EXPECT_EQ(view.AllDayLines(), 2);

    TSPRect bar;
    bool before = true;
    bool after = true;
    view.GetItemRect(trip, 0, -1, bar, before, after);
    const TSPDisplayItem* tripItem = view.DayList(0)->Find(trip);
    ASSERT_TRUE(tripItem);
    // A line takes the text height and 6 pixels, of which the bar fills the text height and 4. The
    // first line starts 2 pixels below the top of the band, and the lane says how many lines lie
    // above this one.
    const int top = view.AllDayRect().Top + 2 + (th + 6) * tripItem->Lane;
    // The bar is one rectangle over both days: asked for in Monday's column, it still reaches to
    // the right side of Tuesday's.
    EXPECT_EQ(bar, TSPRect(view.Columns()[0]->Left() + 2, top, view.Columns()[1]->Right() - 3, top + th + 4));
    EXPECT_FALSE(before);
    EXPECT_FALSE(after);
    // Column 1 lies after the last day of this entry, yet the bar returned is the one in Monday's
    // column. Row -1 asks for the all-day band.
    view.GetItemRect(early, 1, -1, bar, before, after);
    EXPECT_TRUE(before);
    EXPECT_EQ(bar.Left, view.Columns()[0]->Left()) << "no inset where the entry goes on";
    EXPECT_EQ(bar.Right, view.Columns()[0]->Right() - 3);
}

TEST_F(DayView, HitTestingFindsTheEdgesTheGripAndTheBody)
{
    TSPDayPlanner view;
    showDays(view);
    TSPPlanItem* entry = timed(Monday15 + hours(10 + 10 / 60.0), Monday15 + hours(11.5), "entry");
    TSPPlanItem* night = timed(Monday15 + hours(23), Monday15 + 1 + hours(1), "night");
    TSPPlanItem* trip = allDay(Monday15, Monday15 + 1, "trip");
    TSPRect box;
    bool before = false;
    bool after = false;
    view.GetItemRect(entry, 0, 0, box, before, after);
    const int midY = (box.Top + box.Bottom) / 2;
    // One pixel below the top and two above the bottom are still edges. The grip lies at the left
    // side, and two pixels to the right of the box nothing is hit.
    EXPECT_EQ(view.HitTestItemPart(entry, {box.Left + 20, box.Top + 1}), hpTopEdge);
    EXPECT_EQ(view.HitTestItemPart(entry, {box.Left + 20, box.Bottom - 2}), hpBottomEdge);
    EXPECT_EQ(view.HitTestItemPart(entry, {box.Left + 2, midY}), hpGrip);
    EXPECT_EQ(view.HitTestItemPart(entry, {box.Left + 20, midY}), hpBody);
    EXPECT_EQ(view.HitTestItemPart(entry, {box.Right + 2, midY}), hpNone);
    EXPECT_EQ(view.ItemAt(box.Left + 20, midY), entry);
    // The entry starts at 10:10, but its whole first row is on it.
    EXPECT_EQ(view.ItemAt(box.Left + 20, box.Top + 1), entry);
    EXPECT_EQ(view.ItemAt(box.Left + 20, box.Bottom + 2 * view.GetRowHeights(0)), nullptr);

    TSPRect edit;
    view.GetEditRect(entry, 0, 20, edit);
    // The editor keeps 2 pixels free inside the box and 5 more at the left, the side where the
    // grip was hit.
    EXPECT_EQ(edit, TSPRect(box.Left + 2 + 5, box.Top + 2, box.Right - 2, box.Bottom - 2));

    // Where the entry goes on before the column, its top is no edge.
    view.GetItemRect(night, 1, 0, box, before, after);
    EXPECT_EQ(view.HitTestItemPart(night, {box.Left + 20, box.Top + 1}), hpBody);
    EXPECT_EQ(view.HitTestItemPart(night, {box.Left + 20, box.Bottom - 2}), hpBottomEdge);

    view.GetItemRect(trip, 0, -1, box, before, after);
    const int barY = (box.Top + box.Bottom) / 2;
    // All-day bars run across the days, so here the left and right ends are the edges. The bar is
    // also found in Tuesday's column, as it covers both days.
    EXPECT_EQ(view.HitTestItemPart(trip, {box.Left + 1, barY}), hpLeftEdge);
    EXPECT_EQ(view.HitTestItemPart(trip, {box.Right - 2, barY}), hpRightEdge);
    EXPECT_EQ(view.HitTestItemPart(trip, {box.Left + 30, barY}), hpBody);
    EXPECT_EQ(view.ItemAt(view.Columns()[1]->Left() + 10, barY), trip);
}

TEST_F(DayView, AResizeStaysWithinTheCellsOfItsKind)
{
    // An edge dragged over the other part of the view (a timed entry's
    // edge up into the all-day band, an all-day entry's edge down into the
    // time rows) leaves the entry as it was; back over its own part it
    // goes on by whole steps.
    TSPDayPlanner view;
    showDays(view);
    const int rh = view.GetRowHeights(0);
    // Aims at the middle of a cell, so that a few pixels more or less do not change which row or
    // column the mouse is in.
    const auto rowPoint = [&](int col, int row) {
        const TSPPlannerColumn* column = view.Columns()[col];
        return QPoint((column->Left() + column->Right()) / 2, rowTop(view, row) + rh / 2);
    };
    const auto bandPoint = [&](int col) {
        const TSPPlannerColumn* column = view.Columns()[col];
        return QPoint((column->Left() + column->Right()) / 2, view.AllDayRect().Top + 4);
    };
    TSPPlanItem* entry = timed(Monday15 + hours(9), Monday15 + hours(10), "entry");
    TSPPlanItem* trip = allDay(Monday15 + 1, Monday15 + 1, "trip");
    int saves = 0;
    source.OnItemSave = [&](TSPCustomSource*, TSPPlanItem*) { ++saves; };

    struct Case
    {
        const char* what;
        TSPPlanItem* item;
        QPoint press;
        // The mouse moves through these points in turn and is released at the last one.
        QList<QPoint> path;
        TDateTime start;
        TDateTime end;
    };
    TSPRect box;
    bool before = false;
    bool after = false;
    view.GetItemRect(entry, 0, 0, box, before, after);
    // The edge points are worked out once for all cases. They stay right because each case puts
    // its entry back before the next one starts.
    const QPoint bottomEdge(box.Left + 20, box.Bottom - 2);
    const QPoint topEdge(box.Left + 20, box.Top + 1);
    view.GetItemRect(trip, 1, -1, box, before, after);
    const QPoint rightEdge(box.Right - 1, (box.Top + box.Bottom) / 2);
    const TDateTime tripStart = trip->StartTime();
    const TDateTime tripEnd = trip->EndTime();
    // Released in row 21, the bottom edge takes the end of that row, so the entry then ends at
    // 11:00. For the trip a column is one step: from Tuesday to Wednesday its end moves by exactly
    // one day.
    const Case cases[] = {
        {"bottom edge up into the band",
         entry,
         bottomEdge,
         {bandPoint(0)},
         entry->StartTime(),
         entry->EndTime()},
        {"top edge up into the band", entry, topEdge, {bandPoint(0)}, entry->StartTime(), entry->EndTime()},
        {"bottom edge through the band and down again",
         entry,
         bottomEdge,
         {bandPoint(0), rowPoint(0, 21)},
         entry->StartTime(),
         Monday15 + hours(11)},
        {"right edge down into the rows", trip, rightEdge, {rowPoint(1, 20)}, tripStart, tripEnd},
        {"right edge through the rows to the next day",
         trip,
         rightEdge,
         {rowPoint(1, 20), bandPoint(2)},
         tripStart,
         tripEnd + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TDateTime oldStart = c.item->StartTime();
        const TDateTime oldEnd = c.item->EndTime();
        pressAt(view, c.press);
        // If the press missed the edge, no resize would start and the cases that expect no change
        // would pass without testing anything.
        ASSERT_NE(view.ResizeMode(), 0);
        for (const QPoint& point : c.path)
            moveTo(view, point);
        releaseAt(view, c.path.last());
        EXPECT_NEAR(c.item->StartTime(), c.start, 1e-9);
        EXPECT_NEAR(c.item->EndTime(), c.end, 1e-9);
        // Back as it was for the next case.
        c.item->SetEndTime(std::max(oldEnd, c.item->StartTime()));
        // The end was first set no earlier than the present start, so now the start can go back
        // and after it the end, and at no step does the entry end before it starts.
        c.item->SetStartTime(oldStart);
        c.item->SetEndTime(oldEnd);
    }
    // The two are the third case and the last one. Putting the times back does not raise the
    // count.
    EXPECT_EQ(saves, 2) << "the resizes that changed the entry are saved, the refused ones change nothing";
}

TEST_F(DayView, DateCaptionsUnderDateGroupingTakeTheFormatOfOneColumn)
{
    // Three days of two resources grouped by date: six columns.
    TSPDayPlanner view;
    view.SetDayCount(3);
    view.SetDate(Monday15);
    view.Resources().Add("A");
    view.Resources().Add("B");
    view.SetGroupBy(grDate);
    view.SetSource(&source);
    view.resize(600, 800);
    view.show();
    ASSERT_EQ(view.Columns().Count(), 6);
    const int avg = view.AverageCharWidth();
    ASSERT_GT(avg, 0);
    struct Case
    {
        int charsPerColumn;
        QString format;
    };
    // The argument is the width of the whole header, shared by six columns: 30 characters each
    // make 180 average widths. Divided by the three days instead, each would seem to have 60
    // characters and get the long date.
    for (const Case& c : {Case{30, "ddd dd MMMM"}, Case{10, "ddd d"}, Case{7, "d"}, Case{40, QString()}})
        EXPECT_EQ(view.HeaderDateFormat(6 * c.charsPerColumn * avg), c.format) << c.charsPerColumn;

    PdfCanvas pdf;
    // Called for the print layout it works out, as the column width is read from it next.
    view.PageCount(&pdf.canvas, pdf.page);
    const int column = view.PrintLayout().ColumnWidth;
    ASSERT_GT(column, 0);
    // Here the width of a character varies while the column stays as it is. The division rounds
    // down, so the column holds at least the number of characters meant.
    for (const Case& c : {Case{30, "ddd dd MMMM"}, Case{10, "ddd d"}, Case{7, "d"}, Case{40, "dddd dd MMMM"}})
        EXPECT_EQ(view.PrintHeaderDateFormat(column / c.charsPerColumn), c.format) << c.charsPerColumn;
}

TEST_F(DayView, ResourcesSplitTheColumns)
{
    TSPDayPlanner view;
    view.SetDayCount(2);
    view.SetDate(Monday15);
    view.Resources().Add("A");
    view.Resources().Add("B");
    view.SetSource(&source);
    view.resize(600, 800);
    view.show();
    TSPPlanItem* b1 =
        source.AddItem("B", "b1", Monday15 + 1 + hours(9), Monday15 + 1 + hours(10), false, false, clNone, 2);
    TSPPlanItem* b0 =
        source.AddItem("B", "b0", Monday15 + hours(9), Monday15 + hours(10), false, false, clNone, 2);
    source.AddItem("C", "unknown", Monday15 + hours(9), Monday15 + hours(10), false, false, clNone, 2);

    struct Case
    {
        TSPGroupBy groupBy;
        int columnOfB0;
        int columnOfB1;
    };
    // By resource the columns are A Monday, A Tuesday, B Monday, B Tuesday; by date they are A and
    // B of Monday, then A and B of Tuesday. Monday's entry of B moves from column 2 to 1, while
    // Tuesday's is in column 3 both times.
    for (const Case c : {Case{grResource, 2, 3}, Case{grDate, 1, 3}}) {
        view.SetGroupBy(c.groupBy);
        SCOPED_TRACE(int(c.groupBy));
        EXPECT_EQ(view.Columns().Count(), 4);
        EXPECT_EQ(view.HeaderLines(), 2);
        EXPECT_TRUE(view.ColumnList(c.columnOfB0)->Find(b0));
        EXPECT_TRUE(view.ColumnList(c.columnOfB1)->Find(b1));
        EXPECT_EQ(view.ResourceAtCell(c.columnOfB0, 0)->Name(), "B");
        int entries = 0;
        for (int col = 0; col < 4; ++col)
            entries += view.ColumnList(col)->Count();
        EXPECT_EQ(entries, 2) << "the entry of an unknown resource is not shown";
    }
    EXPECT_EQ(view.Columns()[1]->Header(), "B") << "grouped by date, the resource names the column";

    // A new entry typed in a column takes that column's resource.
    view.SelectCell({1, 20});
    // The last case left the view grouped by date, so column 1 is Monday for B and row 20 is
    // 10:00. Typing a letter there creates the fourth entry of the source, with its subject open
    // for editing.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_X);
    ASSERT_EQ(source.Count(), 4);
    ASSERT_TRUE(view.IsEditing());
    EXPECT_EQ(view.EditItem()->Resource(), "B");
    EXPECT_EQ(view.EditItem()->StartTime(), Monday15 + hours(10));
    view.EndEdit(true);

    view.SetGroupBy(grNone);
    EXPECT_EQ(view.Columns().Count(), 2);
    EXPECT_EQ(view.ResourceAtCell(0, 0), nullptr);
}

TEST_F(DayView, PaintsTodayAndTheSelection)
{
    TSPDayPlanner view;
    showDays(view, 600, 900);
    view.SetTopRow(16);
    TSPPlanItem* entry = timed(Monday15 + 1 + hours(9), Monday15 + 1 + hours(10), "entry");
    view.SelectCell({2, 24});
    QImage image = renderView(view, "day-selection");
    const QRgb highlight = SPQColor(clHighlight).rgb();
    const QRgb yellow = qRgb(255, 255, 0);
    // Right and Bottom lie just outside the rectangle. A point beyond the picture reads the corner
    // pixel instead, which avoids a read out of range.
    const auto countIn = [&](const QImage& picture, const TSPRect& r, QRgb color) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += picture.pixel(picture.rect().contains(x, y) ? QPoint(x, y) : QPoint(0, 0)) == color;
        return n;
    };
    // The viewport sits inside the frame: picture coordinates are offset.
    const QPoint offset = view.viewport()->mapTo(&view, QPoint(0, 0));
    const auto shifted = [&](const TSPRect& r) {
        return TSPRect(r.Left + offset.x(), r.Top + offset.y(), r.Right + offset.x(), r.Bottom + offset.y());
    };
    const TSPRect header = view.HeaderRect();
    const TSPRect todayHeader(view.Columns()[0]->Left(), header.Top, view.Columns()[0]->Right(),
                              header.Bottom);
    const TSPRect otherHeader(view.Columns()[1]->Left(), header.Top, view.Columns()[1]->Right(),
                              header.Bottom);
    EXPECT_GT(countIn(image, shifted(todayHeader), yellow), 20) << "today's date on yellow";
    EXPECT_EQ(countIn(image, shifted(otherHeader), yellow), 0);
    // Wednesday at 12:00, in sight because the view starts at row 16. Shrinking the rectangle
    // keeps borders and neighbouring cells out of the count.
    const TSPRect cell = view.Geometry().CellRect(2, 24);
    EXPECT_GT(countIn(image, shifted(cell.Inflated(-8, -2)), highlight), 0) << "the selected cell";

    view.SelectItem(entry);
    image = renderView(view, "day-selected-entry");
    EXPECT_EQ(countIn(image, shifted(cell.Inflated(-8, -2)), highlight), 0)
        << "no cell band while an entry is selected";
    TSPRect box;
    bool before = false;
    bool after = false;
    view.GetItemRect(entry, 1, 0, box, before, after);
    // Halfway down the box the right border is clear of the corners. Right is the first pixel
    // outside, so the border is looked for at Right - 1 and one pixel further in.
    const int y = (box.Top + box.Bottom) / 2 + offset.y();
    const int right = box.Right - 1 + offset.x();
    EXPECT_EQ(image.pixel(right, y), highlight);
    EXPECT_EQ(image.pixel(right - 1, y), highlight) << "a double border";
}

TEST_F(DayView, PrintsOnePageFittedOrTheDayPageByPage)
{
    TSPDayPlanner view;
    showDays(view);
    view.SetTimeScale(ts15Minutes);
    QFont font = view.PrintFont();
    font.setPointSize(10);
    view.SetPrintFont(font);
    timed(Monday15 + hours(9), Monday15 + hours(10), "morning");
    timed(Monday15 + hours(20), Monday15 + hours(21), "evening");
    allDay(Monday15, Monday15 + 1, "trip");
    DrawnItems drawn;
    QList<int> pointSizes;
    view.OnDrawItem = [&](TSPBasePlanner*, TSPPlanItem* item, QPainter& canvas, const TSPRect& rect, bool,
                          bool, bool, bool, const TSPRect&, bool& done) {
        // Rectangles are kept by subject, so an entry drawn again replaces its earlier one and the
        // size of the map is the number of different subjects drawn.
        drawn.rects.insert(item->Subject(), rect);
        pointSizes.append(canvas.font().pointSize());
        done = true;
    };

    PdfCanvas pdf;
    const int pages = view.PageCount(&pdf.canvas, pdf.page);
    ASSERT_GE(pages, 2) << "96 quarter-hour rows do not fit one page at 10 pt";
    pdf.print(view, 1, false);
    // The morning entry stands in rows 36 to 39 and is on the first page, while the evening one
    // starts in row 80 and has to wait for the second.
    EXPECT_TRUE(drawn.rects.contains("morning"));
    EXPECT_FALSE(drawn.rects.contains("evening"));
    EXPECT_TRUE(drawn.rects.contains("trip"));
    drawn.rects.clear();
    pdf.printer.newPage();
    pdf.print(view, 2, false);
    EXPECT_FALSE(drawn.rects.contains("morning"));
    ASSERT_TRUE(drawn.rects.contains("evening"));
    const TSPPrintLayout& layout = view.PrintLayout();
    const TSPRect evening = drawn.rects.value("evening");
    const int rowsPerPage = layout.Cells.Height() / layout.RowHeight;
    // At 20:00 the row is 80. If a page held 60 rows, page 2 would begin with row 60 and the entry
    // would stand 20 rows below the top of the cells.
    EXPECT_EQ(evening.Top, layout.Cells.Top + (80 - rowsPerPage) * layout.RowHeight)
        << "page 2 starts with the first row that page 1 left";

    // Fitted: everything on one page, the font as large as fits.
    drawn.rects.clear();
    // Emptied so that the first size recorded next belongs to the fitted print and not to the
    // pages before it.
    pointSizes.clear();
    pdf.printer.newPage();
    pdf.print(view, 1, true);
    EXPECT_EQ(drawn.rects.size(), 3);
    EXPECT_LE(view.PrintLayout().Cells.Top + view.RowCount() * view.PrintLayout().RowHeight, pdf.page.Bottom);
    ASSERT_FALSE(pointSizes.isEmpty());
    EXPECT_LT(pointSizes.first(), 10);
    EXPECT_GE(pointSizes.first(), SPMinFitPrintPointSize);
    EXPECT_EQ(view.PrintFont().pointSize(), 10) << "the fitted size lasts one print";

    // Five-minute rows do not fit even at the smallest size: the font
    // stops there and the rows are squeezed onto the page.
    view.SetTimeScale(ts5Minutes);
    pointSizes.clear();
    pdf.printer.newPage();
    pdf.print(view, 1, true);
    ASSERT_FALSE(pointSizes.isEmpty());
    // There are 288 rows now, three times as many as before. The font size alone cannot make them
    // fit, so the bottom of the cells is checked against the page as well.
    EXPECT_EQ(pointSizes.first(), SPMinFitPrintPointSize);
    EXPECT_LE(view.PrintLayout().Cells.Bottom, pdf.page.Bottom);

    // And the default look prints as well.
    view.OnDrawItem = nullptr;
    pdf.printer.newPage();
    PrintTitle = "Week";
    pdf.print(view, 1, true);
    // The title is not part of the view, so it is cleared here and does not appear on later
    // prints.
    PrintTitle.clear();
    EXPECT_GT(pdf.finish(), 1000);
}

TEST_F(DayView, SubjectsOfThousandsOfCharactersPaintAndPrintAsTheirVisibleStart)
{
    // A note of 1,000,000 characters pasted into entries of a week: the
    // boxes look as with the first 3,000 characters, already more than any
    // of them shows, and painting or printing them costs no more than a
    // glance.
    const QString subject = longSubject(1000000) + QStringLiteral("\r\nlast line");
    TSPCustomSource shortSource;
    // Both sources get the same entries at the same times and differ in the length of the subject
    // alone: the full text in one, its first 3,000 characters in the other.
    for (TSPCustomSource* target : {&source, &shortSource}) {
        const QString text = target == &source ? subject : subject.left(3000);
        target->BeginUpdate();
        // On each day the first entry overlaps the other two, which makes narrow boxes of
        // different heights. With the all-day entry this makes 22 long subjects in each source.
        for (int i = 0; i < 7; ++i) {
            target->AddItem("resource1", text, Monday15 + i + hours(1 + i), Monday15 + i + hours(20), false,
                            false, clNone, 2);
            target->AddItem("resource1", text, Monday15 + i + hours(8), Monday15 + i + hours(9), false, false,
                            clAqua, 2);
            target->AddItem("resource1", text, Monday15 + i + hours(12), Monday15 + i + hours(23), false,
                            false, clNone, 2);
        }
        // Runs from a millisecond after Monday's midnight to the last second of Wednesday, so the
        // band also has a long subject, over three days.
        target->AddItem("resource1", text, Monday15 + 1.0 / 86400000, Monday15 + 2 + 86399.001 / 86400, true,
                        false, clNone, 2);
        target->EndUpdate();
    }
    const auto setUp = [&](TSPDayPlanner& view, TSPCustomSource& entries) {
        view.SetTimeScale(ts30Minutes);
        view.SetViewMode(vmWeek);
        view.SetDate(Monday15);
        view.SetGroupBy(grNone);
        view.Resources().Add("resource1");
        view.SetSource(&entries);
        view.resize(1000, 1400);
        view.show();
        view.SetTopRow(0);
    };
    TSPDayPlanner view;
    setUp(view, source);
    TSPDayPlanner shortView;
    setUp(shortView, shortSource);
    // Lets the pending show and resize events of both views run first, so that the time measured
    // is that of painting.
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    const QImage image = renderView(view, "week-long-subjects");
    EXPECT_LT(timer.elapsed(), 1000); // about 4 s before
    // Equal pixel by pixel, which works because both views were set up by the same steps. A
    // subject cut too short would show as a difference.
    EXPECT_EQ(image, renderView(shortView, "week-long-subjects-cut"));

    PdfCanvas pdf;
    timer.restart();
    pdf.print(view);
    EXPECT_LT(timer.elapsed(), 1000); // about 2 s before
    EXPECT_GT(pdf.finish(), 1000);

    // The cut: as many lines as the box has, each at most a line's worth.
    EXPECT_EQ(SPTextForBox("a\r\nb\r\nc\r\nd", 100, 10, 10), "a\r\nb") << "two lines, the break kept whole";
    EXPECT_EQ(SPTextForBox("short", 100, 0, 10), "short");
    // Here 25 by 10 gives two lines and one more. Each may take 2 * 10 + 16 = 36 characters, so
    // 108 of the 5000 are left.
    EXPECT_EQ(SPTextForBox(QString(5000, 'x'), 10, 25, 10).size(), 3 * (2 * 10 + 16));
}

TEST_F(DayView, TheHintOfAnEntryWithAHugeNoteShowsItsStartAtOnce)
{
    TSPDayPlanner view;
    view.SetTimeScale(ts30Minutes);
    view.SetDate(Monday15);
    setUpView(view, 600, 1400);
    view.SetTopRow(0);
    const QString huge = longSubject(1000000);
    TSPPlanItem* talk = timed(Monday15 + hours(1), Monday15 + hours(3), QStringLiteral("Talk"));
    TSPPlanItem* noted = timed(Monday15 + hours(5), Monday15 + hours(9), huge);
    const auto hover = [&](TSPPlanItem* item, int row) {
        TSPRect box;
        bool before = false;
        bool after = false;
        view.GetItemRect(item, 0, row, box, before, after);
        const QPoint point(box.Left + 20, box.Top + 20);
        // The help event goes straight to the viewport, without the delay of a resting mouse, and
        // the text is then read from the tool tip. The time measured below is therefore that of
        // building and showing the hint.
        QHelpEvent help(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
        QApplication::sendEvent(view.viewport(), &help);
        return QToolTip::text();
    };
    EXPECT_EQ(hover(talk, 3), SPItemHintText(*talk)) << "a short hint shows whole";

    QElapsedTimer timer;
    timer.start();
    const QString shown = hover(noted, 12);
    EXPECT_LT(timer.elapsed(), 1000); // about 5 s before
    EXPECT_TRUE(shown.startsWith(SPItemHintText(*noted).left(SPHintMaxChars)));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\r\n.......")));
    // The nine characters more are the line break, which is two, and the seven dots.
    EXPECT_EQ(shown.size(), SPHintMaxChars + 9);
    // The tool tip belongs to the whole application and would otherwise stay up after this test.
    QToolTip::hideText();
}

TEST_F(DayView, DozensOfAllDayEntriesOnADayLeaveTheTimeRowsInSight)
{
    // Forty to-dos due on Wednesday and a meeting: the band takes half of
    // the view, the meeting can still be seen and clicked, the days with
    // lines beyond the band show the mark for more, and the page prints
    // every line.
    TSPDayPlanner view;
    view.SetTimeScale(ts30Minutes);
    view.SetViewMode(vmWeek);
    view.SetDate(Monday15);
    setUpView(view, 1000, 800);
    for (int i = 0; i < 40; ++i)
        allDay(Monday15 + 2, Monday15 + 2, QStringLiteral("to-do %1").arg(i));
    TSPPlanItem* meeting = timed(Monday15 + 2 + hours(9), Monday15 + 2 + hours(10), "meeting");
    QApplication::processEvents();
    const int lineHeight = view.TextHeight() + 6;
    // The height below the header, which the all-day band and the time rows share.
    const int room = view.viewport()->height() - view.AllDayRect().Top;
    EXPECT_LT(view.AllDayLines(), 40);
    // The band consists of whole lines, so its share can miss the exact half. The two bounds allow
    // for that with one line for the rows and two for the band.
    EXPECT_GE(view.CellsRect().Height(), room / 2 - lineHeight) << "the time rows keep half of the view";
    EXPECT_GE(view.AllDayRect().Height(), room / 2 - 2 * lineHeight) << "and the band the other half";

    view.SetTopRow(16);
    TSPRect box;
    bool before = false;
    bool after = false;
    view.GetItemRect(meeting, 2, 18, box, before, after);
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_GE(box.Top, view.CellsRect().Top);
    EXPECT_LE(box.Bottom, view.CellsRect().Bottom);
    clickAt(view, QPoint(box.Left + 10, box.Top + 8));
    EXPECT_EQ(view.SelectedItemList(), QList<TSPPlanItem*>{meeting});

    // The mark for more in Wednesday's column, none on Tuesday.
    const QImage image = renderView(view, "week-many-all-day");
    const QImage more = GetMoreBitmap(&view);
    const auto markAt = [&](int col) {
        const QPoint offset = view.viewport()->mapTo(&view, QPoint(0, 0));
        // The mark is expected in the lower right corner of the day's part of the band, 2 pixels
        // in from both sides. The offset is needed because the picture includes the frame around
        // the viewport.
        const int x = view.Columns()[col]->Right() - more.width() - 2 + offset.x();
        const int y = view.AllDayRect().Bottom - more.height() - 2 + offset.y();
        return moreMarkAt(image, more, x, y);
    };
    EXPECT_TRUE(markAt(2));
    EXPECT_FALSE(markAt(1));

    // A taller view has room for them all.
    view.resize(1000, 2400);
    QApplication::processEvents();
    EXPECT_EQ(view.AllDayLines(), 40);

    // Back to the height at which the band is cut on the screen, so that the print is shown not to
    // depend on it.
    view.resize(1000, 800);
    QApplication::processEvents();
    DrawnItems drawn;
    drawn.attach(view);
    PdfCanvas pdf;
    pdf.print(view);
    // The forty to-dos and the meeting. Their subjects all differ, so none replaces another in the
    // map.
    EXPECT_EQ(drawn.rects.size(), 41) << "the print shows every line";
    pdf.finish();
}

TEST_F(DayView, AllDayEntriesBeyondAnyPrintSizeLeaveTheTimeRowsOnThePage)
{
    // A hundred and fifty to-dos due on Tuesday, a meeting on Monday: no
    // print size fits all their lines, so the band takes half of the page,
    // the meeting and every time row print below it, and Tuesday shows the
    // mark for more.
    TSPDayPlanner view;
    view.SetTimeScale(ts30Minutes);
    view.SetViewMode(vmWeek);
    view.SetDate(Monday15);
    setUpView(view, 1000, 800);
    for (int i = 0; i < 150; ++i)
        allDay(Monday15 + 1, Monday15 + 1, QStringLiteral("to-do %1").arg(i));
    timed(Monday15 + hours(9), Monday15 + hours(10), "meeting");
    QApplication::processEvents();

    // The landscape page is lower, so fewer lines fit there. The same limits must hold for both.
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        DrawnItems drawn;
        drawn.attach(view);
        PdfCanvas pdf(orientation);
        pdf.print(view);
        const TSPPrintLayout& print = view.PrintLayout();
        EXPECT_LE(print.AllDay.Bottom, pdf.page.Bottom);
        EXPECT_EQ(print.Cells.Height(), view.RowCount() * print.RowHeight) << "every time row";
        EXPECT_LE(print.Cells.Bottom, pdf.page.Bottom);
        // A third is less than the half the time rows are meant to get, which leaves room for row
        // heights in whole pixels.
        EXPECT_GE(print.Cells.Height(), (pdf.page.Bottom - print.AllDay.Top) / 3);
        ASSERT_TRUE(drawn.rects.contains("meeting"));
        const TSPRect meeting = drawn.rects.value("meeting");
        EXPECT_GE(meeting.Top, print.Cells.Top);
        EXPECT_LE(meeting.Bottom, print.Cells.Bottom);
        // Without the meeting these are the to-dos printed: more than a few, but fewer than 150,
        // as the band is cut.
        const int lines = int(drawn.rects.size()) - 1;
        EXPECT_GT(lines, 10);
        EXPECT_LT(lines, 150);
        for (auto it = drawn.rects.begin(); it != drawn.rects.end(); ++it)
            if (it.key() != "meeting") {
                EXPECT_LE(it.value().Bottom, print.AllDay.Bottom) << it.key().toStdString();
            }
    }

    // The mark for more on Tuesday's part of the band, none on Monday's.
    view.OnDrawItem = nullptr;
    // An image is used here in place of the PDF because its pixels can be read back and compared
    // with the mark.
    QImage page(800, 1100, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter canvas(&page);
    view.Print(&canvas, TSPRect(10, 10, 790, 1090), clWhite, clSilver, clBlack, clBlack, 1, false, true);
    // Painting has to be ended before the pixels of the image are read.
    canvas.end();
    const TSPPrintLayout& print = view.PrintLayout();
    const QImage more = GetMoreBitmap(&view);
    const auto markAt = [&](int col) {
        // The right side of a column is worked out from the layout of this last print: for
        // Tuesday, column 1, it is two column widths from the left of the band. The mark stands
        // two spacings in from there, where the screen uses 2 pixels.
        const int right = print.AllDay.Left + (col + 1) * print.ColumnWidth;
        const int x = right - more.width() - 2 * print.Spacing;
        const int y = print.AllDay.Bottom - more.height() - 2 * print.Spacing;
        return moreMarkAt(page, more, x, y);
    };
    EXPECT_TRUE(markAt(1));
    EXPECT_FALSE(markAt(0));
}

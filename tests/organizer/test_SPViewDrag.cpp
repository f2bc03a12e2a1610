// Dragging entries from one view to another through the base control's
// drag controller: the target previews the entries where they would land,
// the drop moves them.
#include "viewtest.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

// Routes the drag to the view the test names.
struct DropTargets
{
    // Null until a test names a view; dragOnto sets it to the source first and to the target
    // later.
    TSPBasePlanner* hovered = nullptr;
    DropTargets()
    {
        // The locator ignores the point it gets, so the answer does not depend on how the windows
        // lie on the screen. It keeps this object's address, so the object has to stay in place
        // while the locator is set.
        TSPBasePlanner::SetDropTargetLocator([this](const QPoint&) { return hovered; });
    }
    // The locator is shared by all planners and would outlive this object. The tests declare
    // DropTargets before their views, so the views are destroyed while it still exists.
    ~DropTargets() { TSPBasePlanner::SetDropTargetLocator(nullptr); }
};

// A point of target in the coordinates of source's viewport.
QPoint over(const TSPBasePlanner& source, const TSPBasePlanner& target, const QPoint& targetPoint)
{
    // The view that got the press also gets the moves and the release, even with the mouse over
    // another view, so the target's point is taken through screen coordinates into the source's.
    return source.viewport()->mapFromGlobal(target.viewport()->mapToGlobal(targetPoint));
}

// Presses on an entry of source and drags it over target's point.
void dragOnto(TSPBasePlanner& source, const QPoint& from, TSPBasePlanner& target, const QPoint& to,
              DropTargets& targets)
{
    // The drag has to begin over its own view; the target takes over once dragging is confirmed.
    targets.hovered = &source;
    pressAt(source, from);
    // One pixel is a first small step; the next move goes 4 pixels beyond Qt's drag distance,
    // which surely starts the drag.
    moveTo(source, from + QPoint(1, 0));
    moveTo(source, from + QPoint(QApplication::startDragDistance() + 4, 0));
    // A failed ASSERT returns from this helper and not from the test that called it.
    ASSERT_TRUE(source.IsDragging());
    targets.hovered = &target;
    // This move makes the target build its preview; the button stays down, so the caller can check
    // the preview before it releases.
    moveTo(source, over(source, target, to));
}

} // namespace

class ViewDrag : public ViewTest
{
protected:
    // The month view of September 2025 and the year view of 2025, shown.
    void showSeptemberAndItsYear(TSPMonthPlanner& month, TSPYearPlanner& year)
    {
        month.SetDate(day(2025, 9, 1));
        setUpView(month, 800, 600);
        year.SetYear(2025);
        setUpView(year, 1100, 640);
    }
};

TEST_F(ViewDrag, FromTheMonthOntoTheYear)
{
    DropTargets targets;
    TSPMonthPlanner month;
    TSPYearPlanner year;
    showSeptemberAndItsYear(month, year);
    // The month is 600 high, so 620 puts the year below it and the two do not overlap.
    year.move(0, 620);
    TSPPlanItem* trip = allDay(day(2025, 9, 10), day(2025, 9, 11), "trip");
    // Starts as null, so the later comparison with the year also proves that OnEndDrag ran.
    QObject* endTarget = nullptr;
    month.OnEndDrag = [&](TSPBasePlanner*, QObject* target, int, int) { endTarget = target; };

    TSPRect box;
    bool before = false;
    bool after = false;
    // Column 2 of row 1 is September 10: the month starts on a Monday, and row 1 begins with the
    // 8th.
    month.GetItemRect(trip, 2, 1, box, before, after);
    ASSERT_FALSE(box.IsEmpty());
    // The column is looked up by its date, and -1 remains if no cell matches. Rows are months
    // counted from zero, so 8 is September.
    int col = -1;
    for (int c = 0; c < TSPYearPlanner::ColumnCount; ++c) {
        if (year.CellDate(c, 8) == day(2025, 9, 17))
            col = c;
    }
    ASSERT_GE(col, 0);
    const QPoint target = centerOf(year.Geometry().CellRect(col, 8).Inflated(0, -2));
    // Ten pixels from the left end lies on the bar's first day, the 10th, so a drop on the 17th
    // means a shift of 7 days.
    dragOnto(month, QPoint(box.Left + 10, (box.Top + box.Bottom) / 2), year, target, targets);

    EXPECT_EQ(year.DragSourcePlanner(), &month);
    // The shift is counted in days, with the time of day as a fraction.
    EXPECT_NEAR(year.DropTimeDelta(), 7, 1e-9);
    const TSPDisplayItems* september = year.RowList(8);
    // Both views show the same source, so the trip already had a bar in September before the drag
    // came over the year.
    ASSERT_EQ(september->Count(), 1) << "the preview replaces the entry's own bar";
    // The preview carries the shift in its display item, while the entry keeps its dates until the
    // drop.
    EXPECT_NEAR(september->Items(0)->Offset, 7, 1e-9);
    // Slots count from zero, so the 17th is slot 16.
    EXPECT_EQ(september->Items(0)->StartSlot, 16);
    EXPECT_EQ(qvdt::DateOf(trip->StartTime()), day(2025, 9, 10)) << "nothing moves before the drop";

    // The release goes to the month, which received the press, although the mouse is over the
    // year.
    releaseAt(month, over(month, year, target));
    EXPECT_FALSE(month.IsDragging());
    EXPECT_EQ(endTarget, &year);
    EXPECT_EQ(qvdt::DateOf(trip->StartTime()), day(2025, 9, 17));
    // Both ends move by the same 7 days, so the trip still covers two days.
    EXPECT_EQ(qvdt::DateOf(trip->EndTime()), day(2025, 9, 18));
    EXPECT_EQ(year.DragSourcePlanner(), nullptr);
    ASSERT_EQ(year.RowList(8)->Count(), 1);
    // The bar now comes from the entry's new dates, so no shift may remain on top of them.
    EXPECT_EQ(year.RowList(8)->Items(0)->Offset, 0.0);
    EXPECT_TRUE(month.WeekList(0, 2)->Find(trip)) << "the month shows it on its new days";
}

TEST_F(ViewDrag, FromTheWeekOntoADayAtAnotherTime)
{
    DropTargets targets;
    const TDateTime monday = day(2025, 9, 15);
    TSPDayPlanner week;
    week.SetViewMode(vmWeek);
    week.SetDate(monday);
    setUpView(week, 900, 700);
    TSPDayPlanner tuesday;
    tuesday.SetDate(monday + 1);
    setUpView(tuesday, 400, 700);
    tuesday.move(920, 0);
    // Times are fractions of a day: 10.0 / 24 is 10:00. With rows of half an hour the meeting
    // fills rows 20 and 21.
    TSPPlanItem* meeting = timed(monday + 10.0 / 24, monday + 11.0 / 24, "meeting");
    int saves = 0;
    // Counts the saves, to show that a drop that changes both day and time is stored once.
    source.OnItemSave = [&](TSPCustomSource*, TSPPlanItem*) { ++saves; };

    TSPRect box;
    bool before = false;
    bool after = false;
    week.GetItemRect(meeting, 0, 20, box, before, after);
    ASSERT_FALSE(box.IsEmpty());
    // Row 20 on top brings row 28, which is 14:00, into sight. The target point is taken after the
    // scroll, because scrolling moves the cells.
    tuesday.SetTopRow(20);
    const QPoint target = centerOf(tuesday.Geometry().CellRect(0, 28));
    // The press lies near the top of the bar, in its first row, so the row under the mouse becomes
    // the new start.
    dragOnto(week, QPoint(box.Left + 20, box.Top + 8), tuesday, target, targets);

    // From Monday 10:00 to Tuesday 14:00 is one day and four hours.
    EXPECT_NEAR(tuesday.DropTimeDelta(), 1 + 4.0 / 24, 1e-9);
    ASSERT_EQ(tuesday.ColumnList(0)->Count(), 1);
    EXPECT_EQ(tuesday.ColumnList(0)->Items(0)->StartSlot, 28);
    // EndSlot is the last slot covered: 14:00 to 15:00 takes slots 28 and 29.
    EXPECT_EQ(tuesday.ColumnList(0)->Items(0)->EndSlot, 29);

    releaseAt(week, over(week, tuesday, target));
    EXPECT_NEAR(meeting->StartTime(), monday + 1 + 14.0 / 24, 1e-9);
    EXPECT_NEAR(meeting->EndTime(), monday + 1 + 15.0 / 24, 1e-9);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(source.Count(), 1) << "moved, not copied";
    // The source week follows the move as well: the meeting leaves Monday's column 0 for Tuesday's
    // column 1.
    EXPECT_TRUE(week.ColumnList(1)->Find(meeting));
    EXPECT_FALSE(week.ColumnList(0)->Find(meeting));
}

TEST_F(ViewDrag, WhileTheViewScrollsUnderTheMouseThePreviewStaysWhereTheDropPutsTheEntry)
{
    // The using declaration makes AutoScrollStep callable from the test, which can then run one
    // step at a time.
    struct WeekView : TSPDayPlanner
    {
        using TSPBasePlanner::AutoScrollStep;
    };
    const TDateTime monday = day(2025, 9, 15);
    // The rows scroll by the automatic scroll at the bottom edge of the
    // cells or by a notch of the wheel, while the mouse stands still.
    for (const bool wheel : {false, true}) {
        SCOPED_TRACE(wheel ? "wheel" : "automatic scroll");
        DropTargets targets;
        // Each pass gets a source of its own, so the second does not see the meeting moved by the
        // first. It is declared before the view and so outlives it.
        TSPCustomSource entries;
        WeekView week;
        week.SetViewMode(vmWeek);
        week.SetDate(monday);
        week.SetGroupBy(grNone);
        week.SetSource(&entries);
        week.resize(900, 500);
        week.show();
        // Row 16 is 08:00, which leaves the 09:00 meeting in row 18 in sight and room to scroll
        // down.
        week.SetTopRow(16);
        TSPPlanItem* meeting =
            entries.AddItem(QStringLiteral("resource1"), QStringLiteral("meeting"), monday + 9.0 / 24,
                            monday + 10.0 / 24, false, false, clNone, 2);
        TSPRect box;
        bool before = false;
        bool after = false;
        week.GetItemRect(meeting, 0, 18, box, before, after);
        ASSERT_FALSE(box.IsEmpty());
        const TSPRect& cells = week.CellsRect();
        // Halfway across Tuesday's column and 3 pixels above the end of the cells, within the
        // strip where the automatic scroll works.
        const QPoint still((week.Columns()[1]->Left() + week.Columns()[1]->Right()) / 2, cells.Bottom - 3);
        dragOnto(week, QPoint(box.Left + 20, box.Top + 8), week, still, targets);

        int row = -2;
        for (int step = 0; step < 3; ++step) {
            const int topRow = week.TopRow();
            if (wheel) {
                // An angle of -120 is one notch down. The left button is reported as held, since
                // the drag is still going on.
                QWheelEvent notch(still, week.viewport()->mapToGlobal(still), QPoint(), QPoint(0, -120),
                                  Qt::LeftButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(week.viewport(), &notch);
            } else {
                week.AutoScrollStep(still);
            }
            // Both ways must scroll by exactly one row, or the check of the preview below would
            // prove nothing.
            ASSERT_EQ(week.TopRow(), topRow + 1);
            int col = -1;
            // The point is the same in every step, but the row beneath it changes with the scroll.
            // No mouse move is sent, so the view has to update the preview by itself.
            week.CellAt(still.x(), still.y(), col, row);
            const TSPDisplayItem* preview = week.ColumnList(1)->Find(meeting);
            ASSERT_TRUE(preview);
            EXPECT_EQ(preview->StartSlot, row) << "the preview starts in the row under the mouse";
        }
        releaseAt(week, still);
        // A row is half an hour, so row / 48 is the time of day: row 30 would be 15:00. The 1 is
        // the day from Monday to Tuesday.
        EXPECT_NEAR(meeting->StartTime(), monday + 1 + row / 48.0, 1e-9);
    }
}

TEST_F(ViewDrag, AMonthGrownPastItsAreaScrollsTheAreaAtTheEdgeOfWhatIsInSight)
{
    struct MonthView : TSPMonthPlanner
    {
        using TSPBasePlanner::AutoScrollStep;
    };
    DropTargets targets;
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(900, 420);
    // Created with new because the scroll area takes ownership of its widget and deletes it.
    auto* month = new MonthView;
    month->SetDate(day(2025, 9, 1));
    month->SetGroupBy(grNone);
    month->Resources().Add(QStringLiteral("resource1"));
    month->SetSource(&source);
    area.setWidget(month);
    area.show();
    // A busy Wednesday of the second week grows the weeks past the area.
    for (int i = 0; i < 14; ++i)
        timed(day(2025, 9, 10, 8 + i % 10), day(2025, 9, 10, 9 + i % 10), QStringLiteral("busy %1").arg(i));
    TSPPlanItem* trip = allDay(day(2025, 9, 2), day(2025, 9, 2), "trip");
    // The month grows while events are processed, so the test waits for it. More than three times
    // the visible height leaves a long way to scroll.
    ASSERT_TRUE(QTest::qWaitFor([&] { return month->height() > 3 * area.viewport()->height(); }, 20000));
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(0);

    TSPRect box;
    bool before = false;
    bool after = false;
    // September 2 is the Tuesday of the first week: column 1, row 0.
    month->GetItemRect(trip, 1, 0, box, before, after);
    ASSERT_FALSE(box.IsEmpty());
    // The mouse stands still just above the bottom of the area.
    const QPoint screen = area.viewport()->mapToGlobal(QPoint(450, area.viewport()->height() - 4));
    // The scroll moves the month under a fixed point of the screen, so the point in the month's
    // coordinates has to be worked out anew for each use.
    const auto still = [&] { return month->viewport()->mapFromGlobal(screen); };
    dragOnto(*month, QPoint(box.Left + 10, (box.Top + box.Bottom) / 2), *month, still(), targets);
    int startRow = -2;
    int col = -1;
    month->CellAt(still().x(), still().y(), col, startRow);

    int row = startRow;
    // The limit of 200 steps ends the loop even if the bar never reaches its maximum; the check
    // after the loop then fails.
    for (int step = 0; step < 200 && bar->value() < bar->maximum(); ++step) {
        const int value = bar->value();
        month->AutoScrollStep(still());
        ASSERT_GT(bar->value(), value) << "the area scrolls down";
        month->CellAt(still().x(), still().y(), col, row);
        // The trip was taken from September 2, so the shift must equal the distance from there to
        // the day now under the mouse.
        EXPECT_NEAR(month->DropTimeDelta(), month->CellDate(col, row) - day(2025, 9, 2), 1e-9)
            << "the preview follows the day under the mouse";
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    // Rows count from zero, so 5 is the sixth week, which begins on October 6.
    EXPECT_EQ(row, 5) << "the last week comes into reach";
    EXPECT_GT(row, startRow);

    releaseAt(*month, still());
    EXPECT_EQ(qvdt::DateOf(trip->StartTime()), month->CellDate(col, row));
}

TEST_F(ViewDrag, AQuickMoveOffAThinBarStillDragsTheEntry)
{
    // The first move after the press may already lie far from the bar of
    // one text line: the press on the entry starts the drag, and the entry
    // lands on the day under the mouse.
    DropTargets targets;
    TSPMonthPlanner month;
    TSPYearPlanner year;
    showSeptemberAndItsYear(month, year);
    TSPPlanItem* meeting = timed(day(2025, 9, 9, 10), day(2025, 9, 9, 11), "meeting");
    TSPPlanItem* trip = allDay(day(2025, 9, 10), day(2025, 9, 11), "trip");

    // One drag within a single view: toDay is the date expected in the cell at toCol and toRow.
    struct Case
    {
        TSPBasePlanner* view;
        TSPPlanItem* entry;
        int fromCol, fromRow, toCol, toRow;
        TDateTime toDay;
    };
    int yearCol = -1;
    for (int c = 0; c < TSPYearPlanner::ColumnCount; ++c) {
        if (year.CellDate(c, 10) == day(2025, 11, 20))
            yearCol = c;
    }
    ASSERT_GE(yearCol, 0);
    // The trip's column in the year is also found by date, in row 8 for September.
    int tripCol = -1;
    for (int c = 0; c < TSPYearPlanner::ColumnCount; ++c) {
        if (year.CellDate(c, 8) == day(2025, 9, 10))
            tripCol = c;
    }
    ASSERT_GE(tripCol, 0);
    // In the month, row 3 begins with September 22, so column 4 is Friday the 26th. In the year,
    // row 10 is November.
    const Case cases[] = {
        {&month, meeting, 1, 1, 4, 3, day(2025, 9, 26)},
        {&year, trip, tripCol, 8, yearCol, 10, day(2025, 11, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view == &month ? "month" : "year");
        targets.hovered = c.view;
        TSPRect box;
        bool before = false;
        bool after = false;
        c.view->GetItemRect(c.entry, c.fromCol, c.fromRow, box, before, after);
        ASSERT_FALSE(box.IsEmpty());
        // Time and length are noted before the drag, because the drop changes the entry they are
        // read from.
        const TDateTime time = qvdt::TimeOf(c.entry->StartTime());
        const TDateTime length = c.entry->EndTime() - c.entry->StartTime();
        const QPoint target = centerOf(c.view->Geometry().CellRect(c.toCol, c.toRow));
        // The target has to lie outside the bar, or the first move would not leave it.
        ASSERT_FALSE(box.Contains(target.x(), target.y()));
        pressAt(*c.view, QPoint(box.Left + 5, (box.Top + box.Bottom) / 2));
        // A single long move, without the short steps of dragOnto, must be enough to start the
        // drag.
        moveTo(*c.view, target);
        EXPECT_TRUE(c.view->IsDragging());
        moveTo(*c.view, target + QPoint(1, 0));
        releaseAt(*c.view, target + QPoint(1, 0));
        EXPECT_FALSE(c.view->IsDragging());
        EXPECT_EQ(qvdt::DateOf(c.entry->StartTime()), c.toDay);
        EXPECT_NEAR(qvdt::TimeOf(c.entry->StartTime()), time, 1e-9) << "moved by whole days";
        EXPECT_NEAR(c.entry->EndTime() - c.entry->StartTime(), length, 1e-9);
    }
}

TEST_F(ViewDrag, AWheelNotchDuringADragOverAGrownViewMovesThePreviewWithTheDays)
{
    for (const bool yearView : {false, true}) {
        SCOPED_TRACE(yearView ? "year" : "month");
        DropTargets targets;
        TSPCustomSource entries;
        QScrollArea area;
        area.setWidgetResizable(true);
        area.resize(1100, 420);
        TSPBasePlanner* view = nullptr;
        TSPPlanItem* trip = nullptr;
        int tripCol = -1;
        int tripRow = 0;
        // The month and the year are handled through their base class here, so each branch stores
        // its own CellDate behind a common signature.
        std::function<TDateTime(int, int)> cellDate;
        if (yearView) {
            auto* year = new TSPYearPlanner;
            year->SetYear(2025);
            view = year;
            cellDate = [year](int c, int r) { return year->CellDate(c, r); };
        } else {
            auto* month = new TSPMonthPlanner;
            month->SetDate(day(2025, 9, 1));
            view = month;
            cellDate = [month](int c, int r) { return month->CellDate(c, r); };
        }
        view->SetGroupBy(grNone);
        view->Resources().Add(QStringLiteral("resource1"));
        view->SetSource(&entries);
        area.setWidget(view);
        area.show();
        // A busy day grows the view past the area.
        const TDateTime busy = yearView ? day(2025, 2, 10) : day(2025, 9, 10);
        for (int i = 0; i < 14; ++i)
            entries.AddItem(QStringLiteral("resource1"), QStringLiteral("busy %1").arg(i),
                            busy + 1.0 / 86400000, busy + (86399.0 + 0.001) / 86400, true, false, clNone, 2);
        // The entries run from one millisecond after midnight, 1.0 / 86400000 of a day, to
        // 23:59:59.001 on the same day.
        const TDateTime tripDay = yearView ? day(2025, 1, 2) : day(2025, 9, 2);
        trip = entries.AddItem(QStringLiteral("resource1"), QStringLiteral("trip"), tripDay + 1.0 / 86400000,
                               tripDay + (86399.0 + 0.001) / 86400, true, false, clNone, 2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->height() > 3 * area.viewport()->height(); }, 20000));
        QScrollBar* bar = area.verticalScrollBar();
        bar->setValue(0);
        for (int c = 0; c < view->Columns().Count(); ++c) {
            // The cell is checked first, because a row can have cells that hold no day.
            if (view->IsValidCell(c, tripRow) && cellDate(c, tripRow) == tripDay)
                tripCol = c;
        }
        ASSERT_GE(tripCol, 0);

        TSPRect box;
        bool before = false;
        bool after = false;
        view->GetItemRect(trip, tripCol, tripRow, box, before, after);
        ASSERT_FALSE(box.IsEmpty());
        // The mouse stands still in the middle of the area, over a column
        // that holds a day in every month, while the wheel turns.
        const TSPPlannerColumn* middle = view->Columns()[view->Columns().Count() / 2];
        // Only x is kept from the mapping; the height comes from the middle of the area.
        const int x =
            view->viewport()->mapTo(area.viewport(), QPoint((middle->Left() + middle->Right()) / 2, 0)).x();
        const QPoint screen = area.viewport()->mapToGlobal(QPoint(x, area.viewport()->height() / 2));
        const auto still = [&] { return view->viewport()->mapFromGlobal(screen); };
        dragOnto(*view, QPoint(box.Left + 5, (box.Top + box.Bottom) / 2), *view, still(), targets);
        int col = -1;
        int startRow = -2;
        view->CellAt(still().x(), still().y(), col, startRow);

        int row = startRow;
        for (int notch = 0; notch < 2; ++notch) {
            const int value = bar->value();
            QWheelEvent wheel(still(), screen, QPoint(), QPoint(0, -120), Qt::LeftButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            // The notch goes to the view, but the area's bar has to move, since the grown view
            // itself has nothing left to scroll.
            QApplication::sendEvent(view->viewport(), &wheel);
            ASSERT_GT(bar->value(), value);
            view->CellAt(still().x(), still().y(), col, row);
            ASSERT_TRUE(view->IsValidCell(col, row));
            EXPECT_NEAR(view->DropTimeDelta(), cellDate(col, row) - tripDay, 1e-9)
                << "the preview stands on the day under the mouse";
        }
        // Without a change of row the preview would match the day even if it had never moved.
        ASSERT_GT(row, startRow);
        releaseAt(*view, still());
        EXPECT_EQ(qvdt::DateOf(trip->StartTime()), cellDate(col, row));
    }
}

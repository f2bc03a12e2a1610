// The month view: the grid of six weeks, captions, week lists and boxes,
// growth and the more-entries mark, hit testing, keys and wheel, grouping
// and printing.
#include "viewtest.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

// With weeks starting on Monday this month has no leading days, so the cell of day d is column (d
// - 1) % 7, row (d - 1) / 7. The 10th is column 2, row 1, a cell used in many tests below.
const TDateTime September1 = qvdt::Encode(2025, 9, 1); // a Monday

} // namespace

// English (US) month and day names, as in the examples of the calendar.
class MonthView : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // Set after the base's SetUp, so that this locale is the one in force when the test runs.
        // The default applies to QLocale objects created later, so it must be in place before a
        // view asks for names.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void showMonth(TSPMonthPlanner& view, TDateTime date = September1, int width = 900, int height = 700)
    {
        view.SetDate(date);
        setUpView(view, width, height);
    }
    // A month view of one resource inside a scroll area of the given size,
    // shown; the area owns the view.
    TSPMonthPlanner* showInArea(QScrollArea& area, int width, int height)
    {
        // Lets the area size the view to its viewport, so a view without extra growth is as high
        // as the viewport. The growth tests take that height as their starting point.
        area.setWidgetResizable(true);
        area.resize(width, height);
        auto* view = new TSPMonthPlanner;
        view->SetDate(September1);
        view->SetGroupBy(grNone);
        view->Resources().Add("resource1");
        view->SetSource(&source);
        area.setWidget(view);
        area.show();
        return view;
    }
};

TEST_F(MonthView, ShowsSixWeeksFromTheWeekStart)
{
    struct Case
    {
        // Leading counts the cells before the 1st. The next month begins at cell leading + days in
        // the month: for September 2025 with weeks from Sunday, 1 + 30 = 31, which is column 3 of
        // row 4.
        int year, month;
        TSPWeekStart weekStart;
        int leading;
        QString firstCaption;
        int firstOfMonthCol, firstOfMonthRow;
        QString nextMonthCaption;
        int nextCol, nextRow;
    };
    const Case cases[] = {
        {2025, 9, wsMonday, 0, "1 Sep", 0, 0, "1 Oct", 2, 4},
        {2025, 9, wsSunday, 1, "31 Aug", 1, 0, "1 Oct", 3, 4},
        // February of a common year starting on the week start: four rows,
        // then days 1 to 14 of March.
        {2026, 2, wsSunday, 0, "1 Feb", 0, 0, "1 Mar", 0, 4},
        {2026, 2, wsMonday, 6, "26 Jan", 6, 0, "1 Mar", 6, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2 %3").arg(c.year).arg(c.month).arg(int(c.weekStart)).toStdString());
        TSPMonthPlanner view;
        view.SetWeekStart(c.weekStart);
        view.SetDate(qvdt::Encode(c.year, c.month, 10));
        EXPECT_EQ(view.Month(), c.month);
        EXPECT_EQ(view.LeadingDays(), c.leading);
        EXPECT_EQ(view.RowCount(), 6);
        EXPECT_EQ(view.Columns().Count(), 7);
        EXPECT_EQ(view.CellCaption(0, 0), c.firstCaption);
        EXPECT_EQ(qvdt::ToDate(view.CellDate(c.firstOfMonthCol, c.firstOfMonthRow)),
                  QDate(c.year, c.month, 1));
        EXPECT_EQ(view.CellCaption(c.nextCol, c.nextRow), c.nextMonthCaption);
        // Six rows of seven days make 42 cells, so the last is 41 days after the first.
        EXPECT_EQ(view.CellDate(6, 5), view.FirstShownDay() + 41);
        TDateTime start = -1;
        TDateTime end = -1;
        // Column 3 of row 2 is cell 2 * 7 + 3 = 17, and a month cell always covers one whole day.
        view.CellToTime(3, 2, start, end);
        EXPECT_EQ(start, view.FirstShownDay() + 17);
        EXPECT_EQ(end, start + 1);
    }
    TSPMonthPlanner view;
    view.SetWeekStart(wsMonday);
    view.SetDate(qvdt::Encode(2026, 2, 3));
    EXPECT_EQ(view.CellCaption(1, 0), "27") << "other leading days show their numbers alone";

    // Today, inside the shown month only.
    view.SetDate(September1);
    // Only today's caption carries the weekday. The test relies on the clock standing at 15
    // September here, until SetClock replaces it below.
    EXPECT_EQ(view.CellCaption(0, 2), "Mon, 15 Sep");
    qvdt::SetClock([] { return QDateTime(QDate(2025, 9, 29), QTime(9, 0)); });
    view.SetDate(qvdt::Encode(2025, 10, 1));
    // 29 September is today by the new clock but belongs to October's leading days. It shows its
    // month because it is the first cell, not because it is today.
    EXPECT_EQ(view.CellCaption(0, 0), "29 Sep") << "a leading day is not marked as today";
}

TEST_F(MonthView, AsksForTheShownPeriodOncePerMonth)
{
    TSPMonthPlanner view;
    QList<TSPRequest> requests;
    // The handler stores into a local list by reference, so only requests made while this test
    // runs may reach it.
    source.OnRequestItems = [&](TSPCustomSource*, TDateTime start, TDateTime end) {
        requests.append({start, end});
    };
    view.SetSource(&source);
    view.SetDate(September1);
    // Attaching the source and setting the date may already have asked for items; clearing the
    // list makes the next check see only what the second date causes.
    requests.clear();
    view.SetDate(qvdt::Encode(2025, 9, 20));
    EXPECT_TRUE(requests.isEmpty()) << "another day of the shown month changes nothing";
    view.SetDate(qvdt::Encode(2025, 11, 5));
    ASSERT_FALSE(requests.isEmpty());
    // The requested end is counted from the 1st of the month, not from the first shown day: 1
    // November + 42 is 13 December, past the last shown day, 7 December.
    EXPECT_EQ(requests.last().EndTime, qvdt::Encode(2025, 11, 1) + 42);
    // 1 November 2025 is a Saturday, so five leading days come before it.
    EXPECT_EQ(view.FirstShownDay(), qvdt::Encode(2025, 10, 27));

    // A refused month must leave the old one in place, which the check after the block confirms.
    // An exception of another type is not caught here and fails the test.
    try {
        view.SetMonth(13);
        FAIL() << "month 13";
    } catch (const ESPPlannerError&) {
    }
    EXPECT_EQ(view.Month(), 11);
    view.SetYear(2026);
    EXPECT_EQ(view.Year(), 2026);
    EXPECT_EQ(view.Month(), 11);
}

TEST_F(MonthView, EntriesTakeTheirDaysInEachWeek)
{
    TSPMonthPlanner view;
    showMonth(view);
    // These two differ by one minute at their end. 3 September is a Wednesday, slot 2; one entry
    // must stay in that slot and the other reach slot 3.
    TSPPlanItem* toMidnight = timed(day(2025, 9, 3, 22), day(2025, 9, 4), "to midnight");
    TSPPlanItem* pastMidnight = timed(day(2025, 9, 3, 22), day(2025, 9, 4, 0, 1), "past midnight");
    // The end day of an all-day entry is included: Saturday the 20th to Tuesday the 23rd takes
    // columns 5 and 6 of row 2, then columns 0 and 1 of row 3.
    TSPPlanItem* weekend = allDay(day(2025, 9, 20), day(2025, 9, 23), "over the weekend");
    TSPPlanItem* toSunday = allDay(day(2025, 9, 19), day(2025, 9, 21), "to Sunday");

    const TSPDisplayItem* d = view.WeekList(0, 0)->Find(toMidnight);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->StartSlot, 2);
    EXPECT_EQ(d->EndSlot, 2) << "an end at 0:00 belongs to the day before";
    d = view.WeekList(0, 0)->Find(pastMidnight);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->EndSlot, 3);

    const int th = view.TextHeight();
    TSPRect box;
    // The flags start with the opposite of the expected values, so a call that left them untouched
    // would be noticed.
    bool before = true;
    bool after = false;
    view.GetItemRect(weekend, 5, 2, box, before, after);
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_EQ(box.Left, view.Columns()[5]->Left() + 3);
    EXPECT_EQ(box.Right, view.Columns()[6]->Right() - 1) << "no inset on the side it goes on";
    const TSPDisplayItem* first = view.WeekList(0, 2)->Find(weekend);
    // The first text line of the cell holds the day caption, and each lane below takes the text
    // height plus 4. The lane is read from the list because the other entry of that weekend shares
    // the row.
    EXPECT_EQ(box.Top, view.Geometry().CellRect(5, 2).Top + th + first->Lane * (th + 4));
    EXPECT_EQ(box.Height(), th + 2);
    view.GetItemRect(weekend, 0, 3, box, before, after);
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_EQ(box.Left, view.Columns()[0]->Left());
    // The side where the entry really ends has an inset of 3 besides the column's border pixel;
    // the side where it goes on has none.
    EXPECT_EQ(box.Right, view.Columns()[1]->Right() - 1 - 3);
    view.GetItemRect(toSunday, 6, 2, box, before, after);
    EXPECT_FALSE(after) << "ending on the week's last day";
    EXPECT_FALSE(view.WeekList(0, 3)->Find(toSunday));
}

TEST_F(MonthView, GrowsUntilEveryLineFitsAndShrinksOnANewMonth)
{
    // The area is local and owns the view, so both are gone before the fixture's source.
    QScrollArea area;
    TSPMonthPlanner* view = showInArea(area, 900, 520);
    QApplication::processEvents();
    const int natural = area.viewport()->height();
    EXPECT_EQ(view->height(), natural);
    for (int i = 0; i < 9; ++i)
        timed(day(2025, 9, 10, 8 + i), day(2025, 9, 10, 9 + i), QStringLiteral("busy %1").arg(i));
    // Growth is not expected inside the calls that add entries; events are run twice before the
    // new height is read.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(view->height(), natural);
    // These three checks pin the height down: a whole number of steps, enough for all lines, and
    // too little with one step less.
    EXPECT_EQ((view->height() - natural) % TSPMonthPlanner::GrowStep, 0);
    EXPECT_EQ(view->GrowthFor(view->height()), 0);
    EXPECT_GT(view->GrowthFor(view->height() - TSPMonthPlanner::GrowStep), 0)
        << "not a step more than needed";
    DrawnItems drawn;
    drawn.attach(*view);
    renderView(*view, "month-grown-9");
    // The boxes are kept by subject, so the nine entries need nine different subjects for this
    // count to work.
    EXPECT_EQ(drawn.rects.size(), 9) << "every line is drawn";

    // October shows 29 September to 9 November, which leaves out the crowded 10th, so nothing
    // there calls for growth.
    view->SetDate(qvdt::Encode(2025, 10, 1));
    QApplication::processEvents();
    EXPECT_EQ(view->height(), natural) << "a new month starts from the area's height";
    view->SetDate(September1);
    QApplication::processEvents();
    EXPECT_GT(view->height(), natural);
}

TEST(ViewGrowth, StepsUntilEveryRowHasItsNeed)
{
    struct Case
    {
        int cellsHeight;
        // The height is shared evenly among the rows, so the neediest row decides. A need of 101
        // in six rows of 100 takes one step, since 720 / 6 = 120.
        QList<int> needs;
        int step;
        int steps;
    };
    const Case cases[] = {
        {600, {100, 100, 100, 100, 100, 100}, 120, 0},
        {600, {}, 120, 0},
        {600, {0, 101, 0, 0, 0, 0}, 120, 1},
        // 720 shared by six gives 120 each; 121 needs one more step.
        {600, {0, 0, 121, 0, 0, 0}, 120, 2},
        {480, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 300}, 240, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        const int steps = SPGrowthSteps(c.cellsHeight, c.needs, c.step);
        EXPECT_EQ(steps, c.steps);
        // Proves that the result is minimal by sharing out the height of one step less. In the
        // last case 12 steps give 3360 / 12 = 280, short of 300, while 13 give exactly 300. Zero
        // steps and an empty list have nothing smaller to try.
        if (!c.needs.isEmpty() && steps > 0) {
            const QList<int> before =
                SPShareEvenly(c.cellsHeight + (steps - 1) * c.step, int(c.needs.size()));
            bool fitted = true;
            for (int r = 0; r < c.needs.size(); ++r)
                fitted = fitted && before[r] >= c.needs[r];
            EXPECT_FALSE(fitted) << "one step less is not enough";
        }
    }
    // The fourth argument caps the steps, so an absurd need cannot make the height run away.
    EXPECT_EQ(SPGrowthSteps(100, {1000000000}, 120, 50), 50) << "bounded";
}

TEST_F(MonthView, MarksCutLinesWhenGrowthIsOff)
{
    // Switched off before the view is built, so that the view never grows during the test.
    AutoSizeMonthYearCalendar = false;
    TSPMonthPlanner view;
    showMonth(view, September1, 700, 420);
    EXPECT_FALSE(view.AutoGrow());
    for (int i = 0; i < 9; ++i)
        timed(day(2025, 9, 10, 8 + i), day(2025, 9, 10, 9 + i), QStringLiteral("busy %1").arg(i));
    QApplication::processEvents();
    EXPECT_EQ(view.height(), 420);
    // GrowthFor still reports the height that is missing; the view just does not act on it.
    EXPECT_GT(view.GrowthFor(view.height()), 0);

    // The first cut line: its box reaches the row's bottom.
    const TSPDisplayItems* list = view.WeekList(0, 1);
    const TSPRect cell = view.Geometry().CellRect(2, 1);
    TSPRect cut;
    int fitting = 0;
    for (int i = 0; i < list->Count(); ++i) {
        TSPRect box;
        bool before = false;
        bool after = false;
        view.GetDisplayItemRect(list->Items(i), 2, 1, box, before, after);
        // A box must end above the cell's bottom to count as fitting; one that only touches it is
        // already cut. The first such box, in list order, gives the place of the mark.
        if (box.Bottom < cell.Bottom)
            ++fitting;
        else if (cut.IsEmpty())
            cut = box;
    }
    ASSERT_FALSE(cut.IsEmpty());
    const QImage image = renderView(view, "month-cut");
    const QImage more = GetMoreBitmap(&view).convertToFormat(QImage::Format_ARGB32);
    // The cell is in viewport coordinates but the picture is of the whole view, so the point is
    // mapped. The mark starts at the cut box's left, 9 pixels above the cell's bottom.
    const QPoint origin = view.viewport()->mapTo(&view, QPoint(cut.Left, cell.Bottom - 9));
    int matching = 0;
    int opaque = 0;
    for (int y = 0; y < more.height(); ++y) {
        for (int x = 0; x < more.width(); ++x) {
            // Pixels that are partly transparent blend with what lies beneath and cannot be
            // compared exactly. Counting the opaque ones also keeps an empty mark from passing as
            // a full match.
            if (qAlpha(more.pixel(x, y)) < 255)
                continue;
            ++opaque;
            matching += (image.pixel(origin + QPoint(x, y)) & 0xFFFFFF) == (more.pixel(x, y) & 0xFFFFFF);
        }
    }
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(matching, opaque) << "the more-entries mark at the cut line";

    // Boxes are recorded in a second rendering, after the picture for the comparison above has
    // been taken without a recorder attached.
    DrawnItems drawn;
    drawn.attach(view);
    renderView(view, "month-cut");
    EXPECT_EQ(drawn.rects.size(), fitting) << "cut lines are not drawn";
}

TEST_F(MonthView, HitTestingByBoxAndTimePrefix)
{
    TSPMonthPlanner view;
    showMonth(view);
    TSPPlanItem* meeting = timed(day(2025, 9, 10, 9, 30), day(2025, 9, 10, 10), "meeting");
    TSPPlanItem* trip = allDay(day(2025, 9, 16), day(2025, 9, 18), "trip");
    const int charWidth = view.AverageCharWidth();
    TSPRect box;
    bool before = false;
    bool after = false;
    view.GetItemRect(meeting, 2, 1, box, before, after);
    // The time takes six average characters and is shown only in boxes wider than nine. With
    // characters 7 pixels wide that is a prefix of 42 pixels in boxes wider than 63. The test
    // stops here if the box is too narrow to tell.
    ASSERT_GT(box.Width(), 9 * charWidth);
    const int y = (box.Top + box.Bottom) / 2;
    EXPECT_EQ(view.HitTestItemPart(meeting, {box.Left + 2, y}), hpGrip) << "the time prefix moves the entry";
    EXPECT_EQ(view.HitTestItemPart(meeting, {box.Left + 6 * charWidth + 2, y}), hpBody);
    EXPECT_EQ(view.ItemAt(box.Left + 6 * charWidth + 2, y), meeting);
    EXPECT_EQ(view.ItemAt(box.Left + 2, box.Bottom + 1), nullptr);
    TSPRect edit;
    view.GetEditRect(meeting, 2, 1, edit);
    EXPECT_EQ(edit.Left, box.Left + 1 + 6 * charWidth) << "the editor leaves the time out";

    // The trip runs from Tuesday to Thursday in row 2. Asking for its first cell gives the bar
    // over all three days, so both ends can be tested from one rectangle.
    view.GetItemRect(trip, 1, 2, box, before, after);
    const int barY = (box.Top + box.Bottom) / 2;
    EXPECT_EQ(view.HitTestItemPart(trip, {box.Left + 1, barY}), hpLeftEdge);
    EXPECT_EQ(view.HitTestItemPart(trip, {box.Right - 1, barY}), hpRightEdge);
    EXPECT_EQ(view.HitTestItemPart(trip, {(box.Left + box.Right) / 2, barY}), hpBody);

    // A narrow box has no room for the time: all of it is the body.
    view.resize(420, 500);
    QApplication::processEvents();
    // The old box is out of date after the resize and must be fetched again.
    view.GetItemRect(meeting, 2, 1, box, before, after);
    ASSERT_LE(box.Width(), 9 * charWidth);
    EXPECT_EQ(view.HitTestItemPart(meeting, {box.Left + 2, (box.Top + box.Bottom) / 2}), hpBody);
}

TEST_F(MonthView, KeysWheelAndNewEntries)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(700, 300);
    auto* view = new TSPMonthPlanner;
    view->SetDate(September1);
    view->SetGroupBy(grNone);
    view->SetSource(&source);
    // A view of at least 900 pixels in an area of 300 makes sure that there is something to
    // scroll.
    view->setMinimumHeight(900);
    area.setWidget(view);
    area.show();
    QApplication::processEvents();

    view->setFocus();
    view->SelectCell({6, 0});
    QTest::keyClick(view, Qt::Key_Right);
    // The inner parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(view->CurrentCell(), (TSPCell{0, 1})) << "from Sunday to the next Monday";
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(view->CurrentCell(), (TSPCell{6, 0}));
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(view->CurrentCell(), (TSPCell{6, 0})) << "the first row stays";
    QTest::keyClick(view, Qt::Key_PageDown);
    // This cell is 1 September + 41 = 12 October, yet focusing it does not turn the view to
    // October.
    EXPECT_EQ(view->CurrentCell(), (TSPCell{6, 5}));
    EXPECT_EQ(view->Month(), 9) << "keys never change the month";

    // The wheel pages the scroll area, not the view, from the area's top.
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The key steps above may have scrolled the area to follow the focus, so the wheel test starts
    // from a known position.
    bar->setValue(0);
    const QPoint pos(50, 50);
    QWheelEvent down(pos, view->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &down);
    // One notch moves a whole page, limited by the end of the range.
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), bar->pageStep()));
    QWheelEvent up(pos, view->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &up);
    EXPECT_EQ(bar->value(), 0);

    // A typed entry is an all-day entry of the selected day (a view without
    // resources: a new entry has none).
    view->SelectCell({2, 1});
    QTest::keyClick(view, Qt::Key_A);
    ASSERT_TRUE(view->IsEditing());
    TSPPlanItem* typed = view->EditItem();
    EXPECT_TRUE(typed->AllDay());
    EXPECT_EQ(qvdt::DateOf(typed->StartTime()), day(2025, 9, 10));
    // The same wheel event as before is sent again, this time while the editor is open.
    QApplication::sendEvent(view->viewport(), &down);
    EXPECT_EQ(bar->value(), 0) << "no scrolling while the editor is open";
    view->EndEdit(true);
    EXPECT_EQ(typed->Subject(), "a");
}

TEST_F(MonthView, ResourcesStackOrSideBySide)
{
    TSPMonthPlanner view;
    view.SetDate(September1);
    view.Resources().Add("A");
    view.Resources().Add("B");
    view.SetSource(&source);
    view.resize(900, 700);
    view.show();
    TSPPlanItem* b =
        source.AddItem("B", "b", day(2025, 9, 10, 9), day(2025, 9, 10, 10), false, false, clNone, 2);

    view.SetGroupBy(grDate);
    // By date the resources lie below each other: A has rows 0 to 5 and B rows 6 to 11. Row 7 is
    // therefore B's second week, and its column 2 is 10 September.
    EXPECT_EQ(view.RowCount(), 12);
    EXPECT_EQ(view.Columns().Count(), 7);
    EXPECT_EQ(view.RulerChars(), 3);
    EXPECT_EQ(view.ResourceAtCell(2, 7)->Name(), "B");
    EXPECT_TRUE(view.WeekList(1, 1)->Find(b));
    EXPECT_FALSE(view.WeekList(0, 1)->Find(b));
    EXPECT_EQ(view.CellDate(2, 7), day(2025, 9, 10));
    renderView(view, "month-by-date");

    view.SetGroupBy(grResource);
    EXPECT_EQ(view.RowCount(), 6);
    // By resource the blocks lie side by side, seven columns each, so B's Wednesday is column 7 +
    // 2 = 9, back in row 1.
    EXPECT_EQ(view.Columns().Count(), 14);
    EXPECT_EQ(view.HeaderLines(), 2);
    EXPECT_EQ(view.ResourceAtCell(9, 1)->Name(), "B");
    TSPRect box;
    bool before = false;
    bool after = false;
    view.GetItemRect(b, 9, 1, box, before, after);
    EXPECT_EQ(box.Left, view.Columns()[9]->Left() + 3) << "in B's block of seven days";
    renderView(view, "month-by-resource");
}

TEST_F(MonthView, PrintsTheMonthOnOnePage)
{
    TSPMonthPlanner view;
    showMonth(view);
    QFont font = view.PrintFont();
    font.setPointSize(14);
    view.SetPrintFont(font);
    fillSample(source, view.FirstShownDay(), 42);
    DrawnItems drawn;
    QList<int> sizes;
    // This handler replaces the usual recorder because the font size in use is needed too. Setting
    // done tells the view that the entry has been drawn.
    view.OnDrawItem = [&](TSPBasePlanner*, TSPPlanItem* item, QPainter& canvas, const TSPRect& rect, bool,
                          bool, bool, bool, const TSPRect&, bool& done) {
        drawn.rects.insert(item->Subject(), rect);
        sizes.append(canvas.font().pointSize());
        done = true;
    };
    int shown = 0;
    // The lists hold what the screen shows, week by week. The comparison below needs each of these
    // lines to have its own subject, since the boxes are kept by subject.
    for (int week = 0; week < 6; ++week)
        shown += view.WeekList(0, week)->Count();

    PdfCanvas pdf;
    EXPECT_EQ(view.PageCount(&pdf.canvas, pdf.page), 1);
    pdf.print(view);
    EXPECT_EQ(drawn.rects.size(), shown) << "every line fits the fitted page";
    for (const TSPRect& rect : drawn.rects)
        EXPECT_LE(rect.Bottom, pdf.page.Bottom);

    // A day too full for any size: the font stops at the smallest size and
    // the lines that do not fit are left out.
    for (int i = 0; i < 80; ++i)
        timed(day(2025, 9, 10, 8), day(2025, 9, 10, 9), QStringLiteral("crowd %1").arg(i));
    drawn.rects.clear();
    sizes.clear();
    pdf.printer.newPage();
    pdf.print(view);
    ASSERT_FALSE(sizes.isEmpty());
    // The size used for drawing is lowered to fit the page, while the view's own print font must
    // still be 14 afterwards, as checked below.
    EXPECT_EQ(sizes.first(), SPMinFitPrintPointSize);
    int crowd = 0;
    for (auto it = drawn.rects.begin(); it != drawn.rects.end(); ++it)
        crowd += it.key().startsWith("crowd");
    // Some of the 80 lines must be printed and some left out; either extreme would mean that the
    // limit is not working.
    EXPECT_GT(crowd, 0);
    EXPECT_LT(crowd, 80);
    EXPECT_EQ(view.PrintFont().pointSize(), 14);

    // The last page is printed without the handler, so the view's own painting of entries runs on
    // the printer as well.
    view.OnDrawItem = nullptr;
    pdf.printer.newPage();
    pdf.print(view);
    EXPECT_GT(pdf.finish(), 1000);
}

TEST_F(MonthView, APartOfAGrownViewPaintsAsTheWholeViewThere)
{
    QScrollArea area;
    TSPMonthPlanner* view = showInArea(area, 900, 400);
    // Many lines in two weeks, all-day and multi-day ones among them, so
    // that the view grows far beyond the area; one of them selected.
    source.BeginUpdate();
    for (int i = 0; i < 30; ++i)
        timed(day(2025, 9, 10, 7, i), day(2025, 9, 10, 8, i), QStringLiteral("busy %1").arg(i),
              i % 4 == 0 ? clAqua : clNone);
    // Starts fall on the 15th to 17th and ends on the 17th to 20th, so no entry ends before it
    // starts. All ten share the 17th and must lie in ten lanes in one week.
    for (int i = 0; i < 10; ++i)
        allDay(day(2025, 9, 15 + i % 3), day(2025, 9, 17 + i % 4), QStringLiteral("away %1").arg(i));
    source.EndUpdate();
    QApplication::processEvents();
    QApplication::processEvents();
    // If the view were not much higher than the area, there would hardly be parts out of sight to
    // compare.
    ASSERT_GT(view->height(), 2 * area.viewport()->height());
    view->SelectItem(source.Items(3));
    expectPartsPaintAsWhole(*view);
}

TEST_F(MonthView, DayCaptionsCanBeReadUnderADarkDesktopTheme)
{
    // The theme must be in place before the view is built, and as the first local it lasts until
    // the view is gone.
    const DarkDesktopTheme dark;
    TSPMonthPlanner view;
    view.SetWeekStart(wsSunday);
    showMonth(view);
    timed(day(2025, 9, 10, 9, 30), day(2025, 9, 10, 10), "Dentist");
    // The selection is kept away from the four captions checked below, so their colours are those
    // of ordinary cells.
    view.SelectCell({5, 2});
    const QImage image = renderView(view, "month-dark");
    // A leading day with its month, a day of the month, the first of the
    // next month and a trailing day.
    const struct
    {
        int col, row;
    } cells[] = {{0, 0}, {3, 1}, {3, 4}, {6, 5}};
    for (const auto& c : cells) {
        SCOPED_TRACE(view.CellCaption(c.col, c.row).toStdString());
        const TSPRect cell = view.Geometry().CellRect(c.col, c.row);
        // Only the caption line is searched. The cell of the 10th also holds an entry, whose dark
        // text lies lower and must not count.
        const TSPRect caption(cell.Left + 2, cell.Top, cell.Right - 3, cell.Top + view.TextHeight());
        EXPECT_GT(darkPixels(view, image, caption), 0);
    }
}

TEST_F(MonthView, SubjectsOfThousandsOfCharactersPaintAndPrintAsTheirVisibleStart)
{
    // Each entry once with a subject of 200,000 characters and once with
    // its first 250, which are already more than any box shows: both views
    // look the same, and the long subjects cost no more than a glance.
    const QString subject = longSubject(200000);
    TSPCustomSource shortSource;
    // Both sources get the same entries in the same order with the same colours, so the subject
    // length is the only difference between the two pictures.
    for (TSPCustomSource* target : {&source, &shortSource}) {
        const QString text = target == &source ? subject : subject.left(250);
        target->BeginUpdate();
        for (int i = 0; i < 20; ++i)
            target->AddItem("resource1", text, day(2025, 9, 3 + i, 8), day(2025, 9, 3 + i, 9), false, false,
                            i % 3 ? clNone : clAqua, 2);
        for (int i = 0; i < 10; ++i)
            target->AddItem("resource1", text, day(2025, 9, 3 + i), day(2025, 9, 5 + i, 12), false, false,
                            clNone, 2);
        target->EndUpdate();
    }
    TSPMonthPlanner view;
    showMonth(view);
    TSPMonthPlanner shortView;
    shortView.SetDate(September1);
    shortView.SetGroupBy(grNone);
    shortView.Resources().Add("resource1");
    shortView.SetSource(&shortSource);
    shortView.resize(view.size());
    shortView.show();
    QApplication::processEvents();
    // Views of different height would make the picture comparison below meaningless, so the test
    // stops here.
    ASSERT_EQ(shortView.height(), view.height());

    QElapsedTimer timer;
    timer.start();
    // The time limit covers the whole rendering, including any measuring of the texts.
    const QImage image = renderView(view, "month-long-subjects");
    EXPECT_LT(timer.elapsed(), 1000); // 5 to 6 s before
    EXPECT_EQ(image, renderView(shortView, "month-long-subjects-cut"));

    PdfCanvas pdf;
    timer.restart();
    pdf.print(view);
    EXPECT_LT(timer.elapsed(), 1000); // about 3 s before
    EXPECT_GT(pdf.finish(), 1000);
}

TEST_F(MonthView, KeysBringTheFocusedDayIntoSightOfAGrownView)
{
    QScrollArea area;
    TSPMonthPlanner* view = showInArea(area, 900, 400);
    source.BeginUpdate();
    // Twelve entries on each Tuesday from the 2nd to the 30th fill five of the six rows, so rows
    // far apart cannot be in sight together.
    for (int week = 0; week < 5; ++week) {
        for (int i = 0; i < 12; ++i)
            timed(day(2025, 9, 2 + 7 * week, 7, i), day(2025, 9, 2 + 7 * week, 8, i),
                  QStringLiteral("busy %1").arg(i));
    }
    source.EndUpdate();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_GT(view->height(), 3 * area.viewport()->height());
    view->setFocus();
    view->SelectCell({2, 0});
    // Each step starts from the cell that the one before reached, so the order matters. Right at
    // {6, 5} has no cell to go to and must stay there.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TSPCell cell;
    } steps[] = {
        {Qt::Key_Down, Qt::NoModifier, {2, 1}},    {Qt::Key_Down, Qt::NoModifier, {2, 2}},
        {Qt::Key_Down, Qt::ShiftModifier, {2, 3}}, {Qt::Key_PageDown, Qt::NoModifier, {2, 5}},
        {Qt::Key_Up, Qt::NoModifier, {2, 4}},      {Qt::Key_Home, Qt::NoModifier, {0, 0}},
        {Qt::Key_End, Qt::NoModifier, {6, 5}},     {Qt::Key_Right, Qt::NoModifier, {6, 5}},
        {Qt::Key_PageUp, Qt::NoModifier, {6, 0}},  {Qt::Key_Left, Qt::NoModifier, {5, 0}},
    };
    for (const auto& step : steps) {
        QTest::keyClick(view, step.key, step.modifiers);
        SCOPED_TRACE(::testing::Message() << "at " << view->CurrentCell());
        EXPECT_EQ(view->CurrentCell(), step.cell);
        // Checked after every key, also after a step that does not move, as the focus must never
        // be left out of sight.
        EXPECT_TRUE(focusInSight(*view, area));
    }
}

TEST_F(MonthView, GrowingKeepsTheFocusedDayInSightWhenItWas)
{
    QScrollArea area;
    TSPMonthPlanner* view = showInArea(area, 900, 400);
    QApplication::processEvents();
    QScrollBar* bar = area.verticalScrollBar();
    // The owner focuses the last week's day (a new date) before the lines
    // that make the view grow come.
    view->SelectCell({3, 5});
    // The view must start with the focused day in sight; otherwise the check after growing would
    // prove nothing.
    ASSERT_TRUE(focusInSight(*view, area));
    const auto crowd = [&](int dayOfMonth, int count) {
        source.BeginUpdate();
        for (int i = 0; i < count; ++i)
            timed(day(2025, 9, dayOfMonth, 7, i), day(2025, 9, dayOfMonth, 8, i),
                  QStringLiteral("busy %1").arg(i));
        source.EndUpdate();
        QApplication::processEvents();
        QApplication::processEvents();
    };
    crowd(10, 12);
    ASSERT_GT(view->height(), 2 * area.viewport()->height());
    EXPECT_TRUE(focusInSight(*view, area));

    // Scrolled away by the person, the area stays where it is.
    bar->setValue(0);
    ASSERT_FALSE(focusInSight(*view, area));
    const int grown = view->height();
    // Thirty lines on the 11th need more than the twelve on the 10th, in the same week, so the
    // view has to grow again.
    crowd(11, 30);
    ASSERT_GT(view->height(), grown);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(MonthView, ThePrintedTitleStandsWhereTheLinesBegin)
{
    // Left for left-to-right reading, right for right-to-left, whatever the
    // view prints with.
    const QString savedTitle = PrintTitle;
    PrintTitle = QStringLiteral("September 2025");
    TSPMonthPlanner month;
    showMonth(month);
    TSPYearPlanner year;
    year.SetYear(2025);
    setUpView(year, 1100, 640);
    TSPDayPlanner week;
    week.SetViewMode(vmWeek);
    week.SetDate(September1);
    setUpView(week, 900, 700);
    // The element type is spelled out because the three pointers have different classes and no
    // common type would be deduced.
    for (TSPBasePlanner* view : std::initializer_list<TSPBasePlanner*>{&month, &year, &week}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(::testing::Message() << view->metaObject()->className() << " " << int(direction));
            view->setLayoutDirection(direction);
            QImage page(1000, 1400, QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter canvas(&page);
            const TSPRect rect(40, 40, 960, 1360);
            view->Print(&canvas, rect, clWhite, clSilver, clBlack, clBlack, 1, false, true);
            // Measured with the print font on the same device, so the height matches the printed
            // title. The painter must still be active here and is ended before the pixels are
            // read.
            const int th = QFontMetrics(view->PrintFont(), canvas.device()).height();
            canvas.end();
            // The title's ink, between the page top and the header's frame.
            int left = page.width();
            int right = -1;
            for (int y = rect.Top; y < rect.Top + 2 * th - 1; ++y) {
                for (int x = rect.Left; x < rect.Right; ++x) {
                    if (qGray(page.pixel(x, y)) < 128) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            ASSERT_GE(right, left) << "a title is printed";
            if (direction == Qt::LeftToRight)
                EXPECT_LT(left - rect.Left, 2 * th);
            else
                EXPECT_LT(rect.Right - 1 - right, 2 * th);
        }
    }
    PrintTitle = savedTitle;
}

TEST_F(MonthView, TextsOnDarkEntryColoursCanBeRead)
{
    TSPMonthPlanner view;
    showMonth(view);
    // Navy, black and dark red boxes, timed, all-day and over two days;
    // on a light colour the text stays black.
    TSPPlanItem* navy = timed(day(2025, 9, 2, 9), day(2025, 9, 2, 10), "Dentist", 0x800000);
    TSPPlanItem* black = allDay(day(2025, 9, 3), day(2025, 9, 3), "Holiday", clBlack);
    TSPPlanItem* maroon = timed(day(2025, 9, 4, 9), day(2025, 9, 5, 10), "Conference", 0x000080);
    TSPPlanItem* light = timed(day(2025, 9, 9, 9), day(2025, 9, 9, 10), "Lunch", 0xC0FFC0);
    view.SelectCell({6, 5});
    const QImage image = renderView(view, "month-dark-entries");
    for (TSPPlanItem* item : {navy, black, maroon, light}) {
        SCOPED_TRACE(item->Subject().toStdString());
        const QDate start = qvdt::ToDate(item->StartTime());
        TSPRect box;
        bool before = false;
        bool after = false;
        // Qt counts Monday as 1, hence the - 1 for the column. The entries start on the 2nd, 3rd,
        // 4th and 9th, so the first seven days mean row 0 and the other one row 1.
        view.GetItemRect(item, start.dayOfWeek() - 1, start.day() < 8 ? 0 : 1, box, before, after);
        ASSERT_FALSE(box.IsEmpty());
        // Two pixels are taken off on each side, so that the box's border is not mistaken for
        // text.
        const TSPRect inside = box.Inflated(-2, -2);
        if (item == light)
            EXPECT_GT(darkPixels(view, image, inside), 0);
        else
            EXPECT_GT(lightPixels(view, image, inside), 0);
    }
}

namespace {

// Counts the paints of a widget.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Adds one for a paint and nothing for other events. Returning false lets the widget
        // handle the event, so counting does not stop the painting.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

TEST_F(MonthView, TodaysMarkMovesOnAtMidnightWhileTheViewsAreShown)
{
    QDateTime now(QDate(2025, 9, 15), QTime(23, 59, 59, 900));
    // The clock reads the local variable by reference, so assigning to it later moves the time for
    // all three views at once. It starts a tenth of a second before midnight.
    qvdt::SetClock([&now] { return now; });
    TSPMonthPlanner month;
    showMonth(month);
    TSPYearPlanner year;
    year.SetYear(2025);
    setUpView(year, 1100, 640);
    TSPDayPlanner week; // its header marks today's date
    week.SetDayCount(7);
    week.SetDate(qvdt::Encode(2025, 9, 15));
    setUpView(week, 900, 600);
    PaintCounter monthPaints;
    PaintCounter yearPaints;
    PaintCounter weekPaints;
    // Installed only after the views have been set up, so the counters leave out what was painted
    // before.
    month.viewport()->installEventFilter(&monthPaints);
    year.viewport()->installEventFilter(&yearPaints);
    week.viewport()->installEventFilter(&weekPaints);

    // No date is set and nothing is selected from here on; the views have to notice the new day by
    // themselves while events run.
    now = QDateTime(QDate(2025, 9, 16), QTime(0, 0, 0, 500));
    // Waits up to ten seconds but returns as soon as each of the three views has painted at least
    // once.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return monthPaints.paints > 0 && yearPaints.paints > 0 && weekPaints.paints > 0; }, 10000));
    EXPECT_EQ(month.CellCaption(1, 2), "Tue, 16 Sep");
    // The counters are declared after the views and so are destroyed before them; their filters
    // are taken off first.
    month.viewport()->removeEventFilter(&monthPaints);
    year.viewport()->removeEventFilter(&yearPaints);
    week.viewport()->removeEventFilter(&weekPaints);
}

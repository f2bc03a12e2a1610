// The year view: month rows and day columns, captions, bars across month
// ends, day cells and keys, new entries, growth and printing.
#include "viewtest.h"

#include "SPViewSupport.h"

#include <QScrollArea>
#include <QTest>
#include <QTextBoundaryFinder>

// Checks a planner that lays twelve month rows over 37 weekday columns. The tests put entries into
// the shared source, let the view lay them out, and compare its rectangles, hit tests, key moves
// and painted pixels with dates worked out by hand. Most dates lie in 2025, so the expected
// columns depend on the weekdays of that year. Views inside a scroll area change their height
// while events are processed, so those tests run the event loop before they measure.
class YearView : public ViewTest
{
protected:
    // The default year has to stay 2025: the tests enter their dates and count their columns for
    // it. The font test passes a smaller window, since 1100 pixels would leave the columns too
    // wide to need a smaller font.
    void showYear(TSPYearPlanner& view, int year = 2025, int width = 1100, int height = 640)
    {
        view.SetYear(year);
        setUpView(view, width, height);
    }
    // A year view of one resource inside a scroll area of the given size,
    // shown; the area owns the view.
    TSPYearPlanner* showInArea(QScrollArea& area, int width, int height)
    {
        // A resizable widget gets at least the viewport's size, so the view's height starts there
        // and exceeds it once the view asks for more. The growth tests compare against that
        // starting height.
        area.setWidgetResizable(true);
        area.resize(width, height);
        auto* view = new TSPYearPlanner;
        view->SetYear(2025);
        view->SetGroupBy(grNone);
        view->Resources().Add("resource1");
        view->SetSource(&source);
        area.setWidget(view);
        area.show();
        // The pointer is good for as long as the caller's area exists; it must not be deleted
        // separately.
        return view;
    }
    // Finds a day by asking all 12 x 37 cells for their date. The comparison is exact, so the date
    // must be a whole day without a time. A day outside the shown period gives a
    // default-constructed rectangle.
    static TSPRect cellOf(const TSPYearPlanner& view, TDateTime date)
    {
        for (int row = 0; row < 12; ++row) {
            for (int col = 0; col < TSPYearPlanner::ColumnCount; ++col) {
                if (view.CellDate(col, row) == date)
                    return view.Geometry().CellRect(col, row);
            }
        }
        return {};
    }
};

TEST_F(YearView, LaysTheMonthsOutUnderWeekdayColumns)
{
    TSPYearPlanner view;
    // No year has been set yet, so this value comes from the clock the view reads and holds only
    // while that clock stands in 2025.
    EXPECT_EQ(view.Year(), 2025) << "created on the current year";
    // Timed entries are missing from the default filter. Tests that want them in the rows must add
    // flNormal.
    EXPECT_EQ(view.Filter(), TSPFilter(flAllDay) | flPrivate);
    // 37 columns hold any month: one that starts in the last weekday column, 6, and has 31 days
    // ends in column 6 + 31 - 1 = 36.
    EXPECT_EQ(view.Columns().Count(), 37);
    EXPECT_EQ(view.CornerCaption(), "2025");
    EXPECT_EQ(view.RowCaption(0), "January");
    EXPECT_EQ(view.RowFirstColumn(8), 0) << "September 2025 starts on the week start, Monday";
    EXPECT_EQ(view.Columns()[0]->Header(), "M");
    EXPECT_EQ(view.Columns()[6]->Header(), "S");

    view.SetYear(2026);
    EXPECT_EQ(view.RowFirstColumn(2), 6) << "March 2026 starts on a Sunday";
    EXPECT_EQ(view.RowFirstColumn(2) + view.RowDays(2) - 1, 36) << "and ends in the last column";

    // Rows count from the first month, not from January: row 0 is July 2026 and row 6 wraps into
    // January 2027. The captions carry a year in row 0 and where the year changes. PeriodEnd is
    // exclusive, the first day after the twelve rows.
    view.SetFirstMonth(7);
    EXPECT_EQ(view.CornerCaption(), "2026-2027");
    EXPECT_EQ(view.RowCaption(0), "July 2026");
    EXPECT_EQ(view.RowCaption(1), "August");
    EXPECT_EQ(view.RowCaption(6), "January 2027");
    EXPECT_EQ(view.RowFirstDay(6), qvdt::Encode(2027, 1, 1));
    EXPECT_EQ(view.PeriodEnd(), qvdt::Encode(2027, 7, 1));

    struct Case
    {
        TSPWeekStart weekStart;
        QList<int> weekend;
    };
    // The lists are samples from the first two weeks and the end of the row. The count after the
    // inner loop covers the columns in between, so a wrongly shaded weekday there fails as well.
    for (const Case& c : {Case{wsSunday, {0, 6, 7, 13, 34, 35}}, Case{wsMonday, {5, 6, 12, 13, 33, 34}}}) {
        view.SetWeekStart(c.weekStart);
        SCOPED_TRACE(int(c.weekStart));
        int shaded = 0;
        for (int col = 0; col < 37; ++col) {
            const bool weekend = view.Columns()[col]->BackColor() == clBtnShadow;
            shaded += weekend;
            if (c.weekend.contains(col)) {
                EXPECT_TRUE(weekend) << col;
            }
        }
        // 37 columns are five whole weeks, with ten weekend days, and two more columns. From
        // Sunday, those two are Sunday and Monday, which makes 11; from Monday they are Monday and
        // Tuesday, which leaves 10.
        EXPECT_EQ(shaded, c.weekStart == wsSunday ? 11 : 10);
    }
    // Holds because the Monday case runs last in the loop above. With the cases swapped, the first
    // column would be a Sunday here.
    EXPECT_EQ(view.Columns()[0]->Header(), "M");

    for (const int bad : {1899, 2101}) {
        try {
            view.SetYear(bad);
            // FAIL records the failure and returns from the test; it is reached when the call
            // throws nothing. An exception of another type passes the handler by and fails the
            // test too.
            FAIL() << bad;
        } catch (const ESPPlannerError& error) {
            EXPECT_STREQ(error.what(), "Invalid year value");
        }
    }
    try {
        view.SetFirstMonth(13);
        FAIL() << "month 13";
    } catch (const ESPPlannerError& error) {
        EXPECT_STREQ(error.what(), "Invalid month value");
    }
    // The refused calls must leave the earlier settings alone, 2026 and July, so a setter has to
    // check its value before storing it.
    EXPECT_EQ(view.Year(), 2026);
    EXPECT_EQ(view.FirstMonth(), 7);
}

TEST_F(YearView, BarsAcrossMonthEnds)
{
    TSPYearPlanner view;
    showYear(view);
    TSPPlanItem* christmas = allDay(day(2025, 12, 20), day(2025, 12, 25), "christmas");
    TSPPlanItem* monthEnd = allDay(day(2025, 1, 30), day(2025, 2, 2), "month end");
    TSPPlanItem* meeting = timed(day(2025, 3, 4, 9), day(2025, 3, 4, 10), "meeting");
    EXPECT_EQ(view.RowList(2)->Find(meeting), nullptr) << "only all-day entries by default";
    view.SetFilter(TSPFilter(flNormal) | flAllDay | flPrivate);
    // No events are processed after the filter change, so the row lists must be up to date as soon
    // as they are asked for.
    EXPECT_NE(view.RowList(2)->Find(meeting), nullptr);

    TSPRect bar;
    // Both flags start as true so that the false results below prove GetItemRect writes them.
    bool before = true;
    bool after = true;
    view.GetItemRect(christmas, 0, 11, bar, before, after);
    // The 20th is 19 columns after the first of the month. December 2025 starts on a Monday,
    // column 0, so the bar covers columns 19 to 24; the 25th, the end day, is included.
    const int first = view.RowFirstColumn(11) + 19;
    EXPECT_EQ(bar.Left, view.Columns()[first]->Left());
    EXPECT_EQ(bar.Right, view.Columns()[first + 5]->Right() - 1) << "six day cells";
    // The first bar of a row starts below the line of day numbers, which is one small font height
    // tall.
    EXPECT_EQ(bar.Top, view.CellsRect().Top + view.GetRowTops(11) + view.SmallFontHeight());
    EXPECT_EQ(bar.Height(), view.TextHeight() + 4);
    EXPECT_FALSE(before);
    EXPECT_FALSE(after);

    // An entry across a month end has one rectangle per row. The January piece runs to the 31st,
    // column 2 + 30 = 32, and is marked as going on after it.
    view.GetItemRect(monthEnd, 0, 0, bar, before, after);
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_EQ(bar.Right, view.Columns()[view.RowFirstColumn(0) + 30]->Right() - 1);
    const int y0 = (bar.Top + bar.Bottom) / 2;
    EXPECT_EQ(view.HitTestItemPart(monthEnd, {bar.Left + 1, y0}), hpLeftEdge);
    EXPECT_EQ(view.HitTestItemPart(monthEnd, {bar.Right - 1, y0}), hpBody) << "no end where it goes on";
    const TSPDisplayItem* february = view.RowList(1)->Find(monthEnd);
    ASSERT_TRUE(february);
    // Slots count days from the first of the row's month and are not clipped to it: 30 January is
    // two days before 1 February, so -2, and 2 February is slot 1.
    EXPECT_EQ(february->StartSlot, -2);
    EXPECT_EQ(february->EndSlot, 1);
    view.GetItemRect(monthEnd, 0, 1, bar, before, after);
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_EQ(bar.Left, view.Columns()[view.RowFirstColumn(1)]->Left());
    const int y1 = (bar.Top + bar.Bottom) / 2;
    // The left side of the February piece is not the entry's start, so it counts as body. The
    // entry's end can be grabbed only in the row that holds it.
    EXPECT_EQ(view.HitTestItemPart(monthEnd, {bar.Left + 1, y1}), hpBody);
    EXPECT_EQ(view.HitTestItemPart(monthEnd, {bar.Right - 1, y1}), hpRightEdge);
    EXPECT_EQ(view.ItemAt(bar.Left + 5, y1), monthEnd);
    TSPRect edit;
    view.GetEditRect(monthEnd, 0, 1, edit);
    EXPECT_EQ(edit, bar.Inflated(-2, -2));
    renderView(view, "year-bars");
}

TEST_F(YearView, OnlyDaysAreCells)
{
    TSPYearPlanner view;
    showYear(view);
    // January 2025 starts on a Wednesday: columns 2 to 32.
    EXPECT_FALSE(view.IsValidCell(1, 0));
    EXPECT_TRUE(view.IsValidCell(2, 0));
    EXPECT_TRUE(view.IsValidCell(32, 0));
    EXPECT_FALSE(view.IsValidCell(33, 0));
    TDateTime start = 0;
    TDateTime end = 0;
    // A cell without a day reports a start of -1. A valid one gives the half-open span from its
    // midnight to the next, as for 31 January below.
    view.CellToTime(1, 0, start, end);
    EXPECT_EQ(start, -1);
    view.CellToTime(32, 0, start, end);
    EXPECT_EQ(start, day(2025, 1, 31));
    EXPECT_EQ(end, day(2025, 2, 1));
    EXPECT_EQ(view.CurrentCell(), (TSPCell{2, 0})) << "the focus starts on the first day";

    view.setFocus();
    view.SelectCell({32, 0});
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.CellDate(view.CurrentCell().Col, view.CurrentCell().Row), day(2025, 2, 1))
        << "on to the first day of the next month";
    view.SelectCell({2, 0});
    QTest::keyClick(&view, Qt::Key_Down);
    // The key looks one row down and no further. April starts on a Tuesday, so column 2 is a day
    // again in row 3, yet the focus stays where it is.
    EXPECT_EQ(view.CurrentCell(), (TSPCell{2, 0})) << "nothing below: February starts in column 5";
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(view.CellDate(view.CurrentCell().Col, view.CurrentCell().Row), day(2025, 12, 31));
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(view.CurrentCell(), (TSPCell{2, 0}));
}

TEST_F(YearView, NewEntriesAreAllDay)
{
    TSPYearPlanner view;
    view.SetYear(2025);
    view.SetSource(&source);
    view.resize(1100, 640);
    view.show();
    // April 2025 starts in column 1, so the tenth day is column 10 of row 3.
    view.SelectCell({view.RowFirstColumn(3) + 9, 3});
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_N);
    ASSERT_EQ(source.Count(), 1);
    TSPPlanItem* item = source.Items(0);
    EXPECT_TRUE(item->AllDay()) << "a cell of the year view is a day";
    // The time of day is stripped first because an all-day entry need not start exactly at
    // midnight.
    EXPECT_EQ(qvdt::DateOf(item->StartTime()), day(2025, 4, 10));
    // Going back to the backup would lose the flag if it had been set after the backup was taken.
    item->RestoreBackup();
    EXPECT_TRUE(item->AllDay()) << "the backup holds the flag";
}

TEST_F(YearView, GrowsInStepsUntilEveryBarFits)
{
    QScrollArea area;
    TSPYearPlanner* view = showInArea(area, 1100, 600);
    QApplication::processEvents();
    // Taken while the source is still empty, as the base from which the growth steps are counted.
    const int natural = area.viewport()->height();
    // The bars start on 3 to 8 March and all end on the 20th, so from the 8th on six of them lie
    // over each other and the row needs six lanes.
    for (int i = 0; i < 6; ++i)
        allDay(day(2025, 3, 3 + i), day(2025, 3, 20), QStringLiteral("bar %1").arg(i));
    QApplication::processEvents();
    // A second round, so that work posted during the first one is also done before the height is
    // read.
    QApplication::processEvents();
    EXPECT_GT(view->height(), natural);
    EXPECT_EQ((view->height() - natural) % TSPYearPlanner::GrowStep, 0);
    // At its final height the view must ask for nothing more, otherwise it would go on growing.
    EXPECT_EQ(view->GrowthFor(view->height()), 0);
    DrawnItems drawn;
    drawn.attach(*view);
    renderView(*view, "year-grown");
    // The bars stay inside March and have one piece each, so six rectangles mean that none was
    // left out for lack of room.
    EXPECT_EQ(drawn.rects.size(), 6);

    view->SetYear(2026);
    QApplication::processEvents();
    EXPECT_EQ(view->height(), natural) << "a new year starts from the area's height";
}

TEST_F(YearView, PrintsTheYearOnOnePage)
{
    TSPYearPlanner view;
    showYear(view);
    view.SetFilter(TSPFilter(flNormal) | flAllDay | flPrivate);
    fillSample(source, day(2025, 1, 1), 365);
    DrawnItems drawn;
    drawn.attach(view);
    int shown = 0;
    // Counts pieces, not entries: one that crosses a month end stands in the lists of both rows
    // and is also drawn twice.
    for (int row = 0; row < 12; ++row)
        shown += view.RowList(row)->Count();

    PdfCanvas pdf(QPageLayout::Landscape);
    pdf.print(view);
    EXPECT_EQ(drawn.rects.size(), shown) << "every bar fits the fitted page";
    for (const TSPRect& rect : drawn.rects) {
        EXPECT_LE(rect.Bottom, pdf.page.Bottom);
        EXPECT_GE(rect.Left, view.PrintLayout().Cells.Left);
    }
    // Takes the recorder off, so the second page is painted without the callback.
    view.OnDrawItem = nullptr;
    pdf.printer.newPage();
    pdf.print(view);
    EXPECT_GT(pdf.finish(), 1000);
}

TEST_F(YearView, DayNumbersFitTheirCellsAtTheDefaultWindowSize)
{
    // At the main window's default size the view is about 500 pixels wide:
    // 37 day columns of about 11 pixels after the month names.
    TSPYearPlanner view;
    showYear(view, 2025, 500, 480);
    int narrowest = std::numeric_limits<int>::max();
    for (int col = 0; col < TSPYearPlanner::ColumnCount; ++col)
        narrowest = std::min(narrowest, view.Columns()[col]->Right() - view.Columns()[col]->Left());
    // Makes sure the test is about narrow cells. With wider ones the small font might fit as it is
    // and the checks below would show nothing.
    ASSERT_LT(narrowest, 16);
    const QFont numbers = TSPYearPlanner::DayNumberFont(view.SmallFont(), narrowest);
    // Bold is the stricter measure: where bold digits fit, normal ones do too.
    QFont bold = numbers;
    bold.setBold(true);
    // The two spare pixels are one on either side of the number, the same inset the dark theme
    // test uses when it looks for digits.
    for (int day = 1; day <= 31; ++day)
        EXPECT_LE(QFontMetrics(bold).horizontalAdvance(QString::number(day)), narrowest - 2) << day;

    // Where the cells are wide enough the small font stays as it is.
    const QFont wide = TSPYearPlanner::DayNumberFont(view.SmallFont(), 200);
    EXPECT_EQ(wide, view.SmallFont());
    // It never goes below 6 pixels, however narrow the cells.
    EXPECT_GE(QFontMetrics(TSPYearPlanner::DayNumberFont(view.SmallFont(), 3)).height(), 6);
}

TEST(PlannerText, AFontFitsTheTextIntoItsSpaceOrStopsAtSixPixels)
{
    const QFont font("DejaVu Sans", 9);
    struct Case
    {
        const char* text;
        int width;
    };
    // The last two cases are the extremes: a W in 200 pixels needs no change, while Wednesday
    // cannot fit into 2 pixels and must stop at the smallest size.
    for (const Case& c : {Case{"W", 7}, Case{"M", 9}, Case{"Wednesday", 40}, Case{"W", 200}, Case{"Wednesday", 2}}) {
        SCOPED_TRACE(c.text);
        const QFont fitted = SPFitTextFont(font, c.text, c.width);
        const QFontMetrics metrics(fitted);
        // Measured here and not assumed, since text widths depend on the installed fonts. A text
        // that already fits must get its font back unchanged.
        if (QFontMetrics(font).horizontalAdvance(c.text) <= c.width)
            EXPECT_EQ(fitted, font);
        else
            EXPECT_TRUE(metrics.horizontalAdvance(c.text) <= c.width || fitted.pixelSize() == 6);
        EXPECT_GE(metrics.height(), 6);
    }
}

TEST_F(YearView, APartOfAGrownViewPaintsAsTheWholeViewThere)
{
    QScrollArea area;
    TSPYearPlanner* view = showInArea(area, 1100, 500);
    // Enough bars in March and in the months around it that the view grows
    // far beyond the area; one of them selected, some running over a month
    // end.
    source.BeginUpdate();
    // Each bar starts between 20 and 28 February and ends between 2 and 26 March, so all 40 cover
    // the month end together. Both rows need 40 lanes there, which drives the growth.
    for (int i = 0; i < 40; ++i)
        allDay(day(2025, 2, 20 + i % 9), day(2025, 3, 2 + i % 25), QStringLiteral("bar %1").arg(i),
               i % 3 == 0 ? clAqua : clNone);
    for (int i = 0; i < 12; ++i)
        timed(day(2025, 11, 3 + i, 9), day(2025, 11, 3 + i, 10), QStringLiteral("meeting %1").arg(i));
    source.EndUpdate();
    QApplication::processEvents();
    QApplication::processEvents();
    // Ensures that a good part of the view lies outside the area, since painting in parts proves
    // little otherwise.
    ASSERT_GT(view->height(), 2 * area.viewport()->height());
    view->SelectItem(source.Items(5));
    expectPartsPaintAsWhole(*view);
}

TEST_F(YearView, DayNumbersAndBarTextsCanBeReadUnderADarkDesktopTheme)
{
    // Declared before the view, so the theme is in force when the view is created and outlasts it.
    const DarkDesktopTheme dark;
    TSPYearPlanner view;
    showYear(view);
    TSPPlanItem* plain = allDay(day(2025, 3, 3), day(2025, 3, 7), "Holiday trip");
    TSPPlanItem* coloured = allDay(day(2025, 5, 5), day(2025, 5, 9), "Course", 0x80FFFF);
    const QImage image = renderView(view, "year-dark");
    // Day numbers of a weekday and of a weekend day.
    for (const TDateTime date : {day(2025, 3, 12), day(2025, 3, 15)}) {
        SCOPED_TRACE(qvdt::ToDate(date).toString().toStdString());
        const TSPRect cell = cellOf(view, date);
        // The strip of the cell that holds the number, one pixel in from the sides so that the
        // cell borders are not counted as dark digits.
        const TSPRect number(cell.Left + 1, cell.Top, cell.Right - 1, cell.Top + view.SmallFontHeight());
        EXPECT_GT(darkPixels(view, image, number), 0);
    }
    for (TSPPlanItem* item : {plain, coloured}) {
        SCOPED_TRACE(item->Subject().toStdString());
        // Valid because the first row is January and both bars stay within one month; a bar across
        // a month end would need a row per piece.
        const int row = qvdt::ToDate(item->StartTime()).month() - 1;
        TSPRect bar;
        bool before = false;
        bool after = false;
        view.GetItemRect(item, 0, row, bar, before, after);
        ASSERT_FALSE(bar.IsEmpty());
        // The inset keeps the bar's frame out of the count, so the dark pixels found belong to the
        // text.
        EXPECT_GT(darkPixels(view, image, bar.Inflated(-3, -3)), 0);
    }
}

TEST_F(YearView, SubjectsOfThousandsOfCharactersPaintAndPrintAsTheirVisibleStart)
{
    // As in the month view: bars with a subject of 200,000 characters look
    // as with their first 250, at the cost of short ones.
    const QString subject = longSubject(200000);
    TSPCustomSource shortSource;
    for (TSPCustomSource* target : {&source, &shortSource}) {
        const QString text = target == &source ? subject : subject.left(250);
        target->BeginUpdate();
        // Starts fall on days 1 to 25 and ends on 3 to 27, which exist in every month, so no bar
        // leaves its row. The added 1e-8 of a day is just under a millisecond past midnight.
        for (int i = 0; i < 40; ++i)
            target->AddItem("resource1", text, day(2025, 1 + i % 12, 1 + i % 25) + 1e-8,
                            day(2025, 1 + i % 12, 3 + i % 25, 23), true, false, i % 3 ? clNone : clAqua, 2);
        target->EndUpdate();
    }
    TSPYearPlanner view;
    showYear(view);
    TSPYearPlanner shortView;
    shortView.SetYear(2025);
    shortView.SetGroupBy(grNone);
    shortView.Resources().Add("resource1");
    shortView.SetSource(&shortSource);
    // Both views need the same size, and the same height after growth, for their images to be
    // compared pixel by pixel.
    shortView.resize(view.size());
    shortView.show();
    QApplication::processEvents();
    ASSERT_EQ(shortView.height(), view.height());

    QElapsedTimer timer;
    timer.start();
    const QImage image = renderView(view, "year-long-subjects");
    // Read before the short view is painted, so the limit applies to the long subjects alone.
    EXPECT_LT(timer.elapsed(), 1000); // about 5 s before
    EXPECT_EQ(image, renderView(shortView, "year-long-subjects-cut"));

    PdfCanvas pdf(QPageLayout::Landscape);
    timer.restart();
    pdf.print(view);
    EXPECT_LT(timer.elapsed(), 1000); // about 2 s before
    EXPECT_GT(pdf.finish(), 1000);
}

TEST(PlannerText, ALongTextIsCutBetweenCharactersBeyondWhatItsLineShows)
{
    const QString emoji = QString::fromUtf8("👩‍👩‍👧"); // one character as seen, joined
    const QString marked = QStringLiteral("u\u0308");              // u and its umlaut
    struct Case
    {
        QString text;
        int width;
    };
    // The 215 letters put the limit of 216 one unit into the first emoji, or between u and its
    // umlaut, where a plain cut would split a character. The 40 letters at width 12 meet their
    // limit, 2 x 12 + 16 = 40, exactly and stay whole.
    const Case cases[] = {
        {QStringLiteral("Dentist"), 0},
        {QString(40, QLatin1Char('x')), 12},
        {QString(5000, QLatin1Char('x')), 100},
        {QString(215, QLatin1Char('x')) + emoji.repeated(40), 100},
        {QString(215, QLatin1Char('x')) + marked.repeated(40), 100},
        {marked.repeated(3000), 100},
        {QString(3000, QLatin1Char('x')), -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 characters, %2 pixels").arg(c.text.size()).arg(c.width).toStdString());
        const QString cut = SPTextForWidth(c.text, c.width);
        // Two UTF-16 units per pixel plus 16. A negative width counts as 0, so the case of -5
        // still leaves 16 units.
        const qsizetype limit = 2 * std::max(0, c.width) + 16;
        EXPECT_TRUE(c.text.startsWith(cut));
        if (c.text.size() <= limit) {
            EXPECT_EQ(cut, c.text);
            continue;
        }
        EXPECT_LE(cut.size(), limit);
        // Stepping back to a boundary may cost at most one character; the longest here is the
        // joined emoji with 8 units.
        EXPECT_GE(cut.size(), limit - emoji.size());
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, c.text);
        finder.setPosition(int(cut.size()));
        EXPECT_TRUE(finder.isAtBoundary()) << "no character split";
    }
}

TEST_F(YearView, KeysBringTheFocusedDayIntoSightOfAGrownView)
{
    QScrollArea area;
    TSPYearPlanner* view = showInArea(area, 1100, 400);
    source.BeginUpdate();
    for (int month = 1; month <= 12; ++month) {
        // The six bars of a month overlap from the 15th to the 20th, so all twelve rows grow alike
        // and the months lie far apart.
        for (int i = 0; i < 6; ++i)
            allDay(day(2025, month, 10 + i), day(2025, month, 20), QStringLiteral("bar %1").arg(i));
    }
    source.EndUpdate();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_GT(view->height(), 3 * area.viewport()->height());
    view->setFocus();
    view->SelectCell({10, 0});
    // Column 10 is a day in every month; January 2025 begins on a Wednesday
    // (column 2 from Monday), December on a Monday and ends on a Wednesday
    // (column 30).
    const struct
    {
        Qt::Key key;
        TSPCell cell;
    } steps[] = {
        {Qt::Key_Down, {10, 1}}, {Qt::Key_Down, {10, 2}}, {Qt::Key_End, {30, 11}},     {Qt::Key_Up, {30, 10}},
        {Qt::Key_Home, {2, 0}},  {Qt::Key_Left, {2, 0}},  {Qt::Key_PageDown, {2, 11}},
    };
    // The steps build on each other: every key starts from the cell the previous one reached. Left
    // on the first day of the year has nowhere to go and stays, and the focused day must be in
    // sight after each key.
    for (const auto& step : steps) {
        QTest::keyClick(view, step.key);
        SCOPED_TRACE(::testing::Message() << "at " << view->CurrentCell());
        EXPECT_EQ(view->CurrentCell(), step.cell);
        EXPECT_TRUE(focusInSight(*view, area));
    }
}

TEST_F(YearView, GrowingKeepsTheFocusedDayInSight)
{
    QScrollArea area;
    TSPYearPlanner* view = showInArea(area, 1100, 400);
    QApplication::processEvents();
    // December 2025 starts in column 0, so this is the 11th, in the last row. Growth of that row
    // can push it out of the area.
    view->SelectCell({10, 11});
    ASSERT_TRUE(focusInSight(*view, area));
    source.BeginUpdate();
    // Twelve bars ending on the 20th overlap from the 12th on, so the December row needs twelve
    // lanes.
    for (int i = 0; i < 12; ++i)
        allDay(day(2025, 12, 1 + i), day(2025, 12, 20), QStringLiteral("bar %1").arg(i));
    source.EndUpdate();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_GT(view->height(), 2 * area.viewport()->height());
    EXPECT_TRUE(focusInSight(*view, area));
}

// Each view painted with generated data, as a user sees it. The pictures
// are checked for content only; set QV_VIEW_PICTURES to a folder to look at
// them.
#include "viewtest.h"

#include <QScrollArea>

class ViewPictures : public ViewTest
{
};

TEST_F(ViewPictures, EveryViewPaintsItsEntries)
{
    fillSample(source, day(2025, 8, 25), 49);

    TSPDayPlanner week;
    week.SetViewMode(vmWeek);
    week.SetDate(day(2025, 9, 17));
    setUpView(week, 900, 640);
    week.SelectItem(source.Items(3));
    const QImage weekImage = renderView(week, QStringLiteral("week"));
    EXPECT_GT(colorCount(weekImage), 20);

    TSPDayPlanner oneDay;
    oneDay.SetDate(day(2025, 9, 15));
    oneDay.SetTimeScale(ts15Minutes);
    oneDay.SetClockFormat(cf12Hours);
    setUpView(oneDay, 500, 640);
    EXPECT_GT(colorCount(renderView(oneDay, QStringLiteral("day"))), 20);

    AutoSizeMonthYearCalendar = false;
    TSPMonthPlanner month;
    month.SetDate(day(2025, 9, 1));
    setUpView(month, 900, 640);
    month.SelectCell({3, 2});
    EXPECT_GT(colorCount(renderView(month, QStringLiteral("month"))), 20);

    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(900, 500);
    auto* grown = new TSPMonthPlanner;
    grown->SetAutoGrow(true);
    grown->SetDate(day(2025, 9, 1));
    for (int i = 0; i < 9; ++i)
        timed(day(2025, 9, 10, 8 + i), day(2025, 9, 10, 9 + i), QStringLiteral("Busy %1").arg(i));
    grown->SetGroupBy(grNone);
    grown->Resources().Add(QStringLiteral("resource1"));
    grown->SetSource(&source);
    area.setWidget(grown);
    area.show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(colorCount(renderView(*grown, QStringLiteral("month-grown"))), 20);

    TSPYearPlanner year;
    year.SetYear(2025);
    year.SetFilter(TSPFilter(flNormal) | flAllDay | flPrivate);
    setUpView(year, 1100, 640);
    EXPECT_GT(colorCount(renderView(year, QStringLiteral("year"))), 20);
}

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
    // Selecting an entry brings the painting of a selection into the picture.
    week.SelectItem(source.Items(3));
    const QImage weekImage = renderView(week, QStringLiteral("week"));
    // Counting colors shows that more than a bare grid was painted, without tying the test to
    // exact pixels, which vary with fonts and platform.
    EXPECT_GT(colorCount(weekImage), 20);

    TSPDayPlanner oneDay;
    oneDay.SetDate(day(2025, 9, 15));
    // Quarter-hour rows and a 12-hour clock cover other row and time labels than the week above.
    oneDay.SetTimeScale(ts15Minutes);
    oneDay.SetClockFormat(cf12Hours);
    setUpView(oneDay, 500, 640);
    EXPECT_GT(colorCount(renderView(oneDay, QStringLiteral("day"))), 20);

    // Keeps this month at the size it is given; the grown month below asks for growth through
    // SetAutoGrow.
    AutoSizeMonthYearCalendar = false;
    TSPMonthPlanner month;
    month.SetDate(day(2025, 9, 1));
    setUpView(month, 900, 640);
    month.SelectCell({3, 2});
    EXPECT_GT(colorCount(renderView(month, QStringLiteral("month"))), 20);

    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(900, 500);
    // The area owns the widget and deletes it, so it is created with new.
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
    // The area lays out its widget through events, which have to run before the picture is taken.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(colorCount(renderView(*grown, QStringLiteral("month-grown"))), 20);

    TSPYearPlanner year;
    year.SetYear(2025);
    // Wrapping the first flag in TSPFilter makes the following | operators work on the set type
    // and not on plain enum values.
    year.SetFilter(TSPFilter(flNormal) | flAllDay | flPrivate);
    setUpView(year, 1100, 640);
    EXPECT_GT(colorCount(renderView(year, QStringLiteral("year"))), 20);

    // Mirrored for right-to-left reading.
    week.setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(colorCount(renderView(week, QStringLiteral("week-rtl"))), 20);
    month.setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(colorCount(renderView(month, QStringLiteral("month-rtl"))), 20);
    year.setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(colorCount(renderView(year, QStringLiteral("year-rtl"))), 20);
}

namespace {

// A view's fitted print on an A4 page of 100 dots per inch.
QImage printedPage(TSPBasePlanner& view, bool landscape)
{
    const int dpi = 100;
    // A4 is 11.69 by 8.27 inches, which gives 1169 by 827 dots at 100 per inch.
    QImage page(landscape ? QSize(1169, 827) : QSize(827, 1169), QImage::Format_RGB32);
    // An inch is 0.0254 m, so 100 dots per inch become 3937 per metre. This is set before the
    // painter is opened, so that fonts are scaled for the page.
    page.setDotsPerMeterX(int(dpi / 0.0254));
    page.setDotsPerMeterY(int(dpi / 0.0254));
    // A new QImage has undefined content, so the paper has to be filled first.
    page.fill(Qt::white);
    QPainter canvas(&page);
    // The margin is one line of text, measured at the resolution of the page.
    const int inset = QFontMetrics(canvas.font(), &page).height();
    view.Print(&canvas, TSPRect(inset, inset, page.width() - inset, page.height() - inset), clWhite, clSilver,
               clBlack, clBlack, 1, false, true);
    return page;
}

void savePicture(const QImage& image, const QString& name)
{
    // Without the variable the folder is empty and nothing is written. The folder has to exist, as
    // saving an image does not create it.
    const QByteArray folder = qgetenv("QV_VIEW_PICTURES");
    if (!folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

TEST_F(ViewPictures, EveryViewPrintsItsEntries)
{
    fillSample(source, day(2025, 8, 25), 49);
    // The title is global and applies to all three prints; it is cleared at the end so that later
    // tests do not print it.
    PrintTitle = QStringLiteral("Calendar");

    TSPDayPlanner week;
    week.SetViewMode(vmWeek);
    week.SetDate(day(2025, 9, 17));
    setUpView(week, 900, 640);
    // The view is set up at screen size, but Print gets the page's rectangle and fits the view
    // into it.
    const QImage weekPage = printedPage(week, true);
    savePicture(weekPage, QStringLiteral("print-week"));
    EXPECT_GT(colorCount(weekPage), 10);

    TSPMonthPlanner month;
    month.SetDate(day(2025, 9, 1));
    setUpView(month, 900, 640);
    const QImage monthPage = printedPage(month, true);
    savePicture(monthPage, QStringLiteral("print-month"));
    EXPECT_GT(colorCount(monthPage), 10);

    TSPYearPlanner year;
    year.SetYear(2025);
    year.SetFilter(TSPFilter(flNormal) | flAllDay | flPrivate);
    setUpView(year, 1100, 640);
    const QImage yearPage = printedPage(year, true);
    savePicture(yearPage, QStringLiteral("print-year"));
    EXPECT_GT(colorCount(yearPage), 10);
    PrintTitle.clear();
}

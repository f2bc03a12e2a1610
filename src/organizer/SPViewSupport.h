#pragma once
// What the day, month and year views share beyond the base control: the
// week start of the settings, the overlap test of an entry with a period,
// date captions in the user's locale, the growth arithmetic of the month
// and year views and the page scroll of their parent.
#include "SPPlannerLayout.h"

#include "qvdatetime.h"

class QTimer;
class TSPBasePlanner;

#include <QColor>
#include <QList>
#include <QLocale>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;
class QScrollArea;

// The week start of the setting CalendarWeekStartDay: 1 Monday, 7 Sunday,
// any other value the locale's first day of the week (a locale that starts
// its week on Thursday to Saturday gets Sunday, the nearer of the two).
TSPWeekStart SPWeekStartFromSetting(int calendarWeekStartDay, Qt::DayOfWeek localeFirstDay);
// The same for the current setting and the user's locale.
TSPWeekStart SPCalendarWeekStart();

// The weekday of a week start, Monday = 1 .. Sunday = 7 (Qt's numbering).
int SPWeekStartDay(TSPWeekStart weekStart);
// The last day at or before date (whole day) that falls on the week start.
TDateTime SPFirstDayOfWeek(TDateTime date, TSPWeekStart weekStart);

// Whether an entry from start to end (already shifted by its view offset)
// shows in the period [periodStart, periodEnd): it starts before the
// period's end and ends after its start; an entry of no length shows when
// it starts inside the period.
inline bool SPShowsInPeriod(TDateTime start, TDateTime end, TDateTime periodStart, TDateTime periodEnd)
{
    return start < periodEnd && (end > start ? end > periodStart : start >= periodStart);
}

// The 24-hour "hh:mm" of a time of day (the month view's time prefix).
QString SPTimeText(TDateTime time);
// A date in a QLocale format of the user's locale ("ddd dd MMMM").
QString SPFormatDate(TDateTime date, const QString& format);
// The locale's long date.
QString SPLongDate(TDateTime date);
// Month and weekday names of the locale; weekday counted Sunday = 1 ..
// Saturday = 7, the way the views number their columns.
QString SPMonthName(int month, QLocale::FormatType format);
QString SPWeekdayName(int sundayBasedDay, QLocale::FormatType format);

// The first line of an entry's subject (subject and note are joined with a
// line break; one-line boxes show the subject alone).
QString SPFirstLine(const QString& text);
// A subject with its CR LF breaks as the painter's "\n".
QString SPPaintText(const QString& text);

// How many steps of stepHeight pixels the cells band of a fitted grid must
// grow so that every row r gets at least rowNeeds[r] pixels, the rows
// sharing the band's height evenly (SPShareEvenly). 0 when it fits; never
// more than maxSteps.
int SPGrowthSteps(int cellsHeight, const QList<int>& rowNeeds, int stepHeight, int maxSteps = 2000);

// The scroll area whose widget the view is (a month or year view placed in
// a scroll area by the main window), else nullptr.
QScrollArea* SPOwningScrollArea(const QWidget* view);
// Pages the owning scroll area up or down (the wheel over a month or year
// view); false when the view has no such parent.
bool SPScrollOwnerPage(const QWidget* view, bool down);
// Scrolls the owning scroll area so that the view's focused cell is in
// sight (the keys move the focus across a view grown past its area).
void SPShowFocusInOwner(const TSPBasePlanner& view);
// True when a part of the view's focused cell shows in its owning scroll
// area.
bool SPFocusInSight(const TSPBasePlanner& view);

// The growth of the month and year views (SPMonth.h), which keep their own
// state: the pixels the view must grow by (a multiple of step) for every
// row's lines to fit at controlHeight; growing by extra pixels, remembering
// the height before the first growth; and giving the view back its owner's
// height (or the remembered one) after it grew.
int SPGrowthFor(const TSPBasePlanner& view, int controlHeight, const QList<int>& rowNeeds, int step);
void SPGrowBy(TSPBasePlanner& view, int extra, bool& grown, int& naturalHeight);
// SPGrowBy for a view whose focused cell stays in sight when it was before
// (the owner brings it into sight on a new date before the view has grown
// for its lines).
void SPGrowKeepingFocusInSight(TSPBasePlanner& view, int extra, bool& grown, int& naturalHeight);
void SPResetGrowth(TSPBasePlanner& view, QTimer& growTimer, bool& grown, int naturalHeight);

// The smallest print font size the fit-to-page print of a view goes down
// to; what still does not fit is cut off at the page.
constexpr int SPMinFitPrintPointSize = 4;

// ---- Painting ---------------------------------------------------------------

// Today's date caption: bold red text with yellow behind the text's own
// extent (clipped to rect); the painter's font and pen are kept.
// The font for a text in a space of the given width: the font itself when
// the text fits, else the same font made smaller, pixel by pixel, until it
// fits or is 6 pixels high.
QFont SPFitTextFont(const QFont& font, const QString& text, int width);

void SPDrawTodayText(QPainter& canvas, const QRect& rect, int flags, const QString& text);
// A frame of lines width pixels wide along the inside of rect.
void SPFrameRect(QPainter& canvas, const TSPRect& rect, const QColor& color, int width = 1);
// Gives a painter a layout direction for a scope: print painters take the
// control's, so that text alignments mirror as they do on screen.
class SPScopedDirection
{
public:
    SPScopedDirection(QPainter& canvas, Qt::LayoutDirection direction);
    ~SPScopedDirection();
    SPScopedDirection(const SPScopedDirection&) = delete;
    SPScopedDirection& operator=(const SPScopedDirection&) = delete;

private:
    QPainter& FCanvas;
    Qt::LayoutDirection FSaved;
};

// Entry text in a rectangle: flags as QPainter::drawText, clipped to rect.
void SPDrawClippedText(QPainter& canvas, const TSPRect& rect, int flags, const QString& text);
// The part of the painter's device that the current paint can change, in
// the painter's coordinates (everything when the painter does not know):
// the views skip the rows outside it.
QRect SPExposedRect(const QPainter& canvas);

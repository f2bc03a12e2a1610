/*
 * Supplies the calendar views with week and date arithmetic, locale texts, painting helpers, and
 * the growing and scrolling of a view inside a scroll area. SPGrowthFor lays out the bands for a
 * given height and lets SPGrowthSteps find the extra pixels; SPGrowBy applies them and
 * SPResetGrowth takes them back. The growth state (grown, naturalHeight) belongs to the caller and
 * must be the same pair in both calls. Scrolling and focus helpers depend on SPOwningScrollArea
 * and do nothing when it finds no area.
 */
#include "SPViewSupport.h"

#include "SPPlanners.h"
#include "myglobal.h"

#include <QPaintEngine>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <vector>

// A setting of 1 or 7 decides alone; any other value falls back to the locale. Since only two
// starts exist, a locale week beginning on Saturday, for example, becomes a Sunday week.
TSPWeekStart SPWeekStartFromSetting(int calendarWeekStartDay, Qt::DayOfWeek localeFirstDay)
{
    if (calendarWeekStartDay == 1)
        return wsMonday;
    if (calendarWeekStartDay == 7)
        return wsSunday;
    switch (localeFirstDay) {
    case Qt::Monday:
    case Qt::Tuesday:
    case Qt::Wednesday:
        return wsMonday;
    default:
        return wsSunday;
    }
}

TSPWeekStart SPCalendarWeekStart()
{
    return SPWeekStartFromSetting(CalendarWeekStartDay, QLocale().firstDayOfWeek());
}

int SPWeekStartDay(TSPWeekStart weekStart)
{
    return weekStart == wsSunday ? Qt::Sunday : Qt::Monday;
}

TDateTime SPFirstDayOfWeek(TDateTime date, TSPWeekStart weekStart)
{
    const TDateTime day = qvdt::DateOf(date);
    const int weekday = qvdt::ToDate(day).dayOfWeek();
    // Qt counts Monday as 1 and Sunday as 7. Adding 7 keeps the dividend from going negative, as %
    // would keep the sign: a Wednesday in a Sunday week gives (3 - 7 + 7) % 7 = 3 days back.
    return day - (weekday - SPWeekStartDay(weekStart) + 7) % 7;
}

QString SPTimeText(TDateTime time)
{
    const QTime clock = qvdt::ToTime(time);
    // Also guards the table lookup below, since an invalid QTime reports hour and minute as -1.
    if (!clock.isValid())
        return QString();
    // A day has 1,440 minute texts: each is made once and then shared
    // (the table of the calendar shows two per entry, for every entry).
    static const std::vector<QString> texts = [] {
        std::vector<QString> all;
        all.reserve(24 * 60);
        for (int minute = 0; minute < 24 * 60; ++minute)
            all.push_back(QTime(minute / 60, minute % 60).toString(QStringLiteral("hh:mm")));
        return all;
    }();
    // Seconds are dropped, not rounded: 13:05:59 reads entry 13 * 60 + 5 = 785, "13:05".
    return texts[size_t(clock.hour() * 60 + clock.minute())];
}

QString SPFormatDate(TDateTime date, const QString& format)
{
    return QLocale().toString(qvdt::ToDate(date), format);
}

QString SPLongDate(TDateTime date)
{
    return QLocale().toString(qvdt::ToDate(date), QLocale::LongFormat);
}

QString SPMonthName(int month, QLocale::FormatType format)
{
    return QLocale().standaloneMonthName(month, format);
}

QString SPWeekdayName(int sundayBasedDay, QLocale::FormatType format)
{
    // Turns a Sunday-based day (1 to 7) into Qt's Monday-based one: 1 becomes 7, 2 becomes 1, 7
    // becomes 6.
    const int qtDay = sundayBasedDay == 1 ? 7 : sundayBasedDay - 1;
    return QLocale().standaloneDayName(qtDay, format);
}

QString SPFirstLine(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n'))
            return text.left(i);
    }
    return text;
}

QString SPPaintText(const QString& text)
{
    QString result = text;
    // The pairs must go first; otherwise the next replacement would turn each "\r\n" into two line
    // breaks.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// Returns the fewest steps that give every row its need, or maxSteps when even that is too little.
// With 100 pixels, needs 20, 40 and 30 and steps of 10, the lower bound is 3 * 39 = 117, so the
// search starts at 1; 110 pixels leave rows below 40, 120 give 40 each, and the result is 2.
int SPGrowthSteps(int cellsHeight, const QList<int>& rowNeeds, int stepHeight, int maxSteps)
{
    if (rowNeeds.isEmpty() || stepHeight <= 0)
        return 0;
    const int rows = static_cast<int>(rowNeeds.size());
    // The rows of an even share differ by at most one pixel, so the band
    // needs at least rows x (largest need - 1) pixels: the search starts
    // there and a very crowded month does not walk every step.
    const int largestNeed = *std::max_element(rowNeeds.begin(), rowNeeds.end());
    const qint64 lowerTotal = qint64(rows) * (largestNeed - 1);
    int steps = 0;
    // The division rounds down, so the start never skips a step count that would already fit.
    if (lowerTotal > cellsHeight)
        steps = static_cast<int>(std::min<qint64>(maxSteps, (lowerTotal - cellsHeight) / stepHeight));
    for (; steps <= maxSteps; ++steps) {
        const QList<int> heights = SPShareEvenly(cellsHeight + steps * stepHeight, rows);
        bool fits = true;
        for (int r = 0; r < rows && fits; ++r)
            fits = heights[r] >= rowNeeds[r];
        if (fits)
            return steps;
    }
    return maxSteps;
}

QScrollArea* SPOwningScrollArea(const QWidget* view)
{
    if (!view)
        return nullptr;
    for (QWidget* parent = view->parentWidget(); parent; parent = parent->parentWidget()) {
        // The nearest scroll area decides: a view nested deeper inside the area's widget gets
        // null, so callers may treat the view's coordinates as those of the area's content.
        if (auto* area = qobject_cast<QScrollArea*>(parent))
            return area->widget() == view ? area : nullptr;
    }
    return nullptr;
}

bool SPScrollOwnerPage(const QWidget* view, bool down)
{
    QScrollArea* area = SPOwningScrollArea(view);
    if (!area)
        return false;
    // The result tells that an owning area exists, not that it moved; at the end of its range the
    // bar stays put.
    area->verticalScrollBar()->triggerAction(down ? QAbstractSlider::SliderPageStepAdd
                                                  : QAbstractSlider::SliderPageStepSub);
    return true;
}

namespace {

// The focused cell in the view's coordinates; empty without one.
QRect focusRect(const TSPBasePlanner& view)
{
    const TSPCell cell = view.CurrentCell();
    if (!view.IsValidCell(cell.Col, cell.Row))
        return {};
    const QRect rect = view.Geometry().CellRect(cell.Col, cell.Row).ToQRect();
    // Cell rectangles are relative to the viewport; the shift adds the viewport's offset within
    // the view.
    return rect.isEmpty() ? QRect() : rect.translated(view.viewport()->mapTo(&view, QPoint(0, 0)));
}

} // namespace

void SPShowFocusInOwner(const TSPBasePlanner& view)
{
    QScrollArea* area = SPOwningScrollArea(&view);
    const QRect rect = focusRect(view);
    if (!area || rect.isEmpty())
        return;
    // ensureVisible takes a point and margins around it, so half the size plus one on each side
    // covers the whole cell: a width of 41 gives a margin of 21.
    area->ensureVisible(rect.center().x(), rect.center().y(), rect.width() / 2 + 1, rect.height() / 2 + 1);
}

bool TSPBasePlanner::KeyDownKeepingFocusInSight(QKeyEvent* event)
{
    const TSPCell before = CurrentCell();
    // The qualified call runs the base handling even when a derived class has its own KeyDown, so
    // such a KeyDown can call this method without recursion.
    const bool handled = TSPBasePlanner::KeyDown(event);
    if (!(CurrentCell() == before))
        SPShowFocusInOwner(*this);
    return handled;
}

bool SPFocusInSight(const TSPBasePlanner& view)
{
    const QScrollArea* area = SPOwningScrollArea(&view);
    const QRect rect = focusRect(view);
    if (!area || rect.isEmpty())
        return false;
    // The area's visible part in the view's coordinates. A cell that is only partly visible counts
    // as in sight.
    const QRect shown(view.mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
    return shown.intersects(rect);
}

// ---- Painting ---------------------------------------------------------------

QFont SPFitTextFont(const QFont& font, const QString& text, int width)
{
    // A font that already fits comes back unchanged. Otherwise the pixel size counts down from the
    // line height and stops at 6, where the text may still be too wide.
    QFont fitted = font;
    for (int pixels = QFontMetrics(fitted).height();
         pixels > 6 && QFontMetrics(fitted).horizontalAdvance(text) > width; --pixels)
        fitted.setPixelSize(pixels - 1);
    return fitted;
}

void SPDrawTodayText(QPainter& canvas, const QRect& rect, int flags, const QString& text)
{
    if (rect.isEmpty())
        return;
    canvas.save();
    QFont bold = canvas.font();
    bold.setBold(true);
    canvas.setFont(bold);
    canvas.setClipRect(rect, Qt::IntersectClip);
    // Measured after the bold font is set, as bold text is wider; only the text's own extent is
    // filled, not the whole rectangle.
    const QRect extent = canvas.boundingRect(rect, flags, text).intersected(rect);
    canvas.fillRect(extent, QColor(255, 255, 0));
    canvas.setPen(QColor(255, 0, 0));
    canvas.drawText(rect, flags, text);
    canvas.restore();
}

void SPFrameRect(QPainter& canvas, const TSPRect& rect, const QColor& color, int width)
{
    if (rect.IsEmpty() || width <= 0)
        return;
    // Caps the border at the rectangle's size so that no side is painted outside it: a width of 5
    // on a 10 by 3 rectangle becomes 3 and fills it.
    const int w = std::min({width, rect.Width(), rect.Height()});
    canvas.fillRect(QRect(rect.Left, rect.Top, rect.Width(), w), color);
    canvas.fillRect(QRect(rect.Left, rect.Bottom - w, rect.Width(), w), color);
    canvas.fillRect(QRect(rect.Left, rect.Top, w, rect.Height()), color);
    canvas.fillRect(QRect(rect.Right - w, rect.Top, w, rect.Height()), color);
}

void SPDrawClippedText(QPainter& canvas, const TSPRect& rect, int flags, const QString& text)
{
    // drawText clips to the rectangle by itself when the text does not fit.
    if (rect.IsEmpty() || text.isEmpty())
        return;
    canvas.drawText(rect.ToQRect(), flags, text);
}

QRect SPExposedRect(const QPainter& canvas)
{
    const QPaintEngine* engine = canvas.paintEngine();
    const QRegion region = engine ? engine->systemClip() : QRegion();
    // Without any clip this stands for "everything"; the bounds stay far enough from the int
    // limits for widths and heights to be computed without overflow.
    QRect exposed(QPoint(-(1 << 28), -(1 << 28)), QPoint(1 << 28, 1 << 28));
    // The system clip is in device coordinates, so it is mapped back through the inverse transform
    // before it meets the painter's own clip, which is already logical.
    if (!region.isEmpty())
        exposed = canvas.deviceTransform().inverted().mapRect(region.boundingRect());
    if (canvas.hasClipping())
        exposed = exposed.intersected(canvas.clipBoundingRect().toAlignedRect());
    return exposed;
}

// Keeps a reference to the painter, which must therefore outlive this object.
SPScopedDirection::SPScopedDirection(QPainter& canvas, Qt::LayoutDirection direction)
    : FCanvas(canvas), FSaved(canvas.layoutDirection())
{
    canvas.setLayoutDirection(direction);
}

SPScopedDirection::~SPScopedDirection()
{
    FCanvas.setLayoutDirection(FSaved);
}

int SPGrowthFor(const TSPBasePlanner& view, int controlHeight, const QList<int>& rowNeeds, int step)
{
    TSPBandMetrics metrics;
    metrics.TextHeight = view.TextHeight();
    metrics.AverageCharWidth = view.AverageCharWidth();
    metrics.HeaderLines = view.HeaderLines();
    metrics.AllDayLines = view.AllDayLines();
    metrics.FooterLines = view.FooterLines();
    metrics.RulerChars = view.RulerChars();
    // The bands are laid out for the height passed in, not the view's present one, less the frame
    // at top and bottom.
    const int clientHeight = controlHeight - 2 * view.frameWidth();
    const TSPBands bands = SPLayoutBands(TSPRect(0, 0, std::max(1, view.viewport()->width()), clientHeight),
                                         metrics, view.IsRightToLeft());
    return SPGrowthSteps(bands.Cells.Height(), rowNeeds, step) * step;
}

void SPGrowBy(TSPBasePlanner& view, int extra, bool& grown, int& naturalHeight)
{
    if (extra <= 0)
        return;
    // Only the first growth records the height; later ones must not overwrite it with an already
    // grown value.
    if (!grown) {
        naturalHeight = view.height();
        grown = true;
    }
    const int height = view.height() + extra;
    view.setMinimumHeight(height);
    view.resize(view.width(), height);
}

void SPGrowKeepingFocusInSight(TSPBasePlanner& view, int extra, bool& grown, int& naturalHeight)
{
    // Asked before growing, because the new height can move the focused cell; a cell the user had
    // scrolled away from is not pulled back.
    const bool focusShown = SPFocusInSight(view);
    SPGrowBy(view, extra, grown, naturalHeight);
    if (focusShown)
        SPShowFocusInOwner(view);
}

void SPResetGrowth(TSPBasePlanner& view, QTimer& growTimer, bool& grown, int naturalHeight)
{
    // Stopped even when nothing has grown, so that a pending timeout cannot grow the view after
    // the reset.
    growTimer.stop();
    if (!grown)
        return;
    grown = false;
    const QScrollArea* area = SPOwningScrollArea(&view);
    // Inside a scroll area the current viewport height is used, as the area may have been resized
    // since naturalHeight was recorded.
    view.ResetGrow(area ? area->viewport()->height() : naturalHeight);
}

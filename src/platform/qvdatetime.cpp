#include "qvdatetime.h"

#include <QLocale>

#include <cmath>

namespace qvdt {

namespace {

// 30 December 1899 as a Julian day; a constant, so day numbers work even in
// other files' static initialisers.
constexpr qint64 kEpochJulianDay = 2415019;

QDate epoch()
{
    return QDate::fromJulianDay(kEpochJulianDay);
}
constexpr qint64 kMsPerDay = 86400000;

std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> current;
    return current;
}

} // namespace

TDateTime FromDate(const QDate& date)
{
    if (!date.isValid())
        return 0;
    return static_cast<double>(date.toJulianDay() - kEpochJulianDay);
}

TDateTime FromTime(const QTime& time)
{
    if (!time.isValid())
        return 0;
    return static_cast<double>(time.msecsSinceStartOfDay()) / kMsPerDay;
}

TDateTime FromDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return 0;
    return FromDate(dateTime.date()) + FromTime(dateTime.time());
}

TDateTime Encode(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return FromDate(QDate(year, month, day)) + FromTime(QTime(hour, minute, second, msec));
}

namespace {

// Splits a day number into whole days and milliseconds of the day, rounding
// to the millisecond so that 23:59:59.999 never turns into the next day by
// floating-point noise and a value just below midnight rounds up cleanly.
void split(TDateTime value, qint64& days, qint64& msecs)
{
    const double totalMs = std::round(value * kMsPerDay);
    days = static_cast<qint64>(std::floor(totalMs / kMsPerDay));
    msecs = static_cast<qint64>(totalMs) - days * kMsPerDay;
}

} // namespace

QDate ToDate(TDateTime value)
{
    qint64 days, msecs;
    split(value, days, msecs);
    return epoch().addDays(days);
}

QTime ToTime(TDateTime value)
{
    qint64 days, msecs;
    split(value, days, msecs);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs));
}

QDateTime ToDateTime(TDateTime value)
{
    if (value == 0)
        return {};
    return QDateTime(ToDate(value), ToTime(value));
}

TDateTime DateOf(TDateTime value)
{
    return FromDate(ToDate(value));
}

TDateTime TimeOf(TDateTime value)
{
    return FromTime(ToTime(value));
}

QDateTime CurrentDateTime()
{
    if (clock())
        return clock()();
    return QDateTime::currentDateTime();
}

TDateTime Now()
{
    return FromDateTime(CurrentDateTime());
}

TDateTime Today()
{
    return FromDate(CurrentDateTime().date());
}

void SetClock(std::function<QDateTime()> c)
{
    clock() = std::move(c);
}

void ResetClock()
{
    clock() = nullptr;
}

QString DateEditFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QDate EarliestEditDate()
{
    return QDate(100, 1, 1);
}

QTime TimeAsEdited(const QTime& held, const QTime& shown)
{
    if (shown.isValid() && held != shown)
        return QTime(held.hour(), held.minute());
    return held;
}

} // namespace qvdt

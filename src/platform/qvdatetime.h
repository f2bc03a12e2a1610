#pragma once
// Date-times as day numbers: the whole part counts days since 30 December
// 1899, the fraction is the time of day. 0 means "not set". All values are
// local time; nothing here converts to or from UTC.
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <functional>

using TDateTime = double;

namespace qvdt {

// The day number of a date (its time is midnight).
TDateTime FromDate(const QDate& date);
// The fraction of a day of a time, to the millisecond.
TDateTime FromTime(const QTime& time);
TDateTime FromDateTime(const QDateTime& dateTime);
TDateTime Encode(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);

// The date of a day number (its whole part).
QDate ToDate(TDateTime value);
// The time of day of a day number, rounded to the millisecond.
QTime ToTime(TDateTime value);
// Local date-time of a day number; an invalid QDateTime for 0.
QDateTime ToDateTime(TDateTime value);

TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// The current local time and date. Tests may replace the clock.
TDateTime Now();
TDateTime Today();
QDateTime CurrentDateTime();
void SetClock(std::function<QDateTime()> clock);
void ResetClock();

// The locale's short date format with a four-digit year, for date edits:
// with two digits an edit keeps the century of the date it shows, so that
// 85 typed into a field that shows this year would give 2085.
QString DateEditFormat();
// The earliest date the date edits take, for dates of people and events
// long past (the edits' own default stops at 1752).
QDate EarliestEditDate();
// The time of a time edit that shows hours and minutes only: once it holds
// another time than the one it showed (`shown`, when valid), the minute
// shown, without the seconds a time read from a file or put off by a few
// minutes kept out of sight; else the time as it came.
QTime TimeAsEdited(const QTime& held, const QTime& shown);

} // namespace qvdt

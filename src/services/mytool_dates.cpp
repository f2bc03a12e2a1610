// Dates and times as day numbers, and their compact text forms.
#include "mytool.h"

namespace {

// Date and time of a day number formatted from its parts, so a local time
// that a daylight-saving jump skips is still written as stored.
QString formatParts(TDateTime dt, const QString& dateFormat, const QString& timeFormat)
{
    const QDate date = qvdt::ToDate(dt);
    const QTime time = qvdt::ToTime(dt);
    QString text = date.toString(dateFormat);
    if (!timeFormat.isEmpty())
        text += time.toString(timeFormat);
    return text;
}

int digitsValue(const QString& digits, qsizetype from, qsizetype count)
{
    int value = 0;
    // Positions past the end are skipped, so missing digits count as nothing: reading two digits
    // at 4 from "0730" yields 0. Callers must pass decimal digits only, as no character is checked
    // here.
    for (qsizetype i = from; i < from + count && i < digits.size(); ++i)
        value = value * 10 + (digits.at(i).unicode() - '0');
    return value;
}

} // namespace

QString DateTimeToCompact(TDateTime dt)
{
    // Day number 0 stands for "no date" and becomes empty text, matching the 0 that the parsing
    // functions below return for unusable input.
    if (dt == 0)
        return QString();
    return formatParts(dt, QStringLiteral("yyyyMMdd"), QStringLiteral("HHmmss"));
}

QString DateTimeToIsoText(TDateTime dt)
{
    if (dt == 0)
        return QString();
    return formatParts(dt, QStringLiteral("yyyy-MM-dd"), QStringLiteral(" HH:mm:ss"));
}

QString DateTimeToEnglishText(bool withTime, TDateTime dt)
{
    if (dt == 0)
        return QString();
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = qvdt::ToDate(dt);
    QString text;
    if (date.isValid() && date.year() >= 1 && date.year() <= 9999) {
        // The calendar writes this for every birthday it shows: the eleven
        // characters are put in place instead of going through arg().
        const int day = date.day();
        const int year = date.year();
        const char* month = months[date.month() - 1];
        // Each division isolates one digit, which is why this branch is limited to four-digit
        // years: 2024 gives 2, 0, 2 and 4, and day 7 gives "07".
        const char chars[11] = {char('0' + day / 10), char('0' + day % 10), '-', month[0], month[1], month[2], '-',
                                char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10),
                                char('0' + year % 10)};
        text = QString::fromLatin1(chars, 11);
    } else {
        text = QStringLiteral("%1-%2-%3")
                   .arg(date.day(), 2, 10, QLatin1Char('0'))
                   .arg(QLatin1String(months[date.month() - 1]))
                   .arg(date.year(), 4, 10, QLatin1Char('0'));
    }
    if (withTime)
        text += qvdt::ToTime(dt).toString(QStringLiteral(" HH:mm:ss"));
    return text;
}

TDateTime SafeEncodeDate(int year, int month, int day)
{
    // Limiting the parts one by one does not make a real date: 30 February passes all three
    // ranges, yet QDate rejects it and the result is 0.
    const QDate date(EnsureRange(year, 1900, 9999), EnsureRange(month, 1, 12), EnsureRange(day, 1, 31));
    return date.isValid() ? qvdt::FromDate(date) : 0;
}

TDateTime SafeEncodeTime(int hour, int minute, int second)
{
    const QTime time(EnsureRange(hour, 0, 23), EnsureRange(minute, 0, 59), EnsureRange(second, 0, 59));
    return time.isValid() ? qvdt::FromTime(time) : 0;
}

TDateTime CompactToDate(const QString& s)
{
    // Separators drop out here, so "2024-05-17" and "20240517" read alike. The order must be year,
    // month, day with leading zeros; digits after the eighth are ignored, so a compact date with
    // time works too.
    const QString digits = ExtractDigits(s);
    if (digits.size() < 8)
        return 0;
    return SafeEncodeDate(digitsValue(digits, 0, 4), digitsValue(digits, 4, 2), digitsValue(digits, 6, 2));
}

TDateTime IntToDate(qint64 n)
{
    // The number is read by its decimal digits, not as a day count: 20240517 is 17 May 2024, and
    // fewer than eight digits give 0.
    return CompactToDate(QString::number(n));
}

TDateTime CompactToDateTime(const QString& s)
{
    const QString digits = ExtractDigits(s);
    // All fourteen digits are required. A date without a time gives 0 here, not midnight of that
    // day; CompactToDate is the one that accepts it.
    if (digits.size() < 14)
        return 0;
    return SafeEncodeDate(digitsValue(digits, 0, 4), digitsValue(digits, 4, 2), digitsValue(digits, 6, 2))
        + SafeEncodeTime(digitsValue(digits, 8, 2), digitsValue(digits, 10, 2), digitsValue(digits, 12, 2));
}

// Accepts "7:05" or "12:30:15" with colons, or exactly two, four or six digits without them. Other
// text leaves all three parts at 0, so unreadable input comes back as midnight and cannot be told
// from a real "00:00".
TDateTime TimeTextToTime(const QString& s)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        hour = StrToIntDefEx(ExtractDigits(s.left(colon)), 0);
        const QString rest = s.mid(colon + 1);
        const qsizetype secondColon = rest.indexOf(QLatin1Char(':'));
        if (secondColon >= 0) {
            minute = StrToIntDefEx(ExtractDigits(rest.left(secondColon)), 0);
            second = StrToIntDefEx(rest.mid(secondColon + 1), 0);
        } else {
            minute = StrToIntDefEx(rest, 0);
        }
    } else if (!s.isEmpty() && ExtractDigits(s) == s && (s.size() == 2 || s.size() == 4 || s.size() == 6)) {
        // For the shorter forms digitsValue finds nothing at the later positions, so "07" means
        // 07:00:00 and "0730" means 07:30:00.
        hour = digitsValue(s, 0, 2);
        minute = digitsValue(s, 2, 2);
        second = digitsValue(s, 4, 2);
    }
    return SafeEncodeTime(hour, minute, second);
}

TDateTime CurrentTimeToMinute()
{
    // The clock is read once, so hour and minute belong to the same moment; seconds are cut off,
    // not rounded, and 23:59:59 stays 23:59.
    const QTime now = qvdt::CurrentDateTime().time();
    return qvdt::FromTime(QTime(now.hour(), now.minute()));
}

// Compact and English date texts, lenient date and time reading.
#include <gtest/gtest.h>

#include "test_printers.h"

#include "mytool.h"

namespace {

// Checks the conversions between TDateTime values and their compact, ISO and English texts, mostly
// against values that this helper encodes from plain numbers. A value of 0 means no date
// throughout: formatting it gives empty text, and reading an impossible or incomplete date gives 0
// back. Comparisons that involve a time of day mostly use EXPECT_DOUBLE_EQ, because the time is a
// binary fraction of a day and may differ in its last bits. The last test replaces the clock
// behind qvdt and has to put it back.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return qvdt::Encode(y, mo, d, h, mi, s);
}

} // namespace

TEST(MyToolDates, TextForms)
{
    const TDateTime dt = at(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(DateTimeToCompact(dt), "20240305140709");
    EXPECT_EQ(DateTimeToIsoText(dt), "2024-03-05 14:07:09");
    EXPECT_EQ(DateTimeToEnglishText(true, dt), "05-Mar-2024 14:07:09");
    EXPECT_EQ(DateTimeToEnglishText(false, at(2023, 12, 31)), "31-Dec-2023");
    EXPECT_EQ(DateTimeToCompact(0), "");
    EXPECT_EQ(DateTimeToIsoText(0), "");
    EXPECT_EQ(DateTimeToEnglishText(true, 0), "");
}

// The English form is written digit by digit; it must read exactly as the
// general formatting wrote it, over whole years and at the ends of the
// range of four-digit years.
TEST(MyToolDates, EnglishTextMatchesGeneralFormatting)
{
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto general = [](const QDate& date) {
        return QStringLiteral("%1-%2-%3")
            .arg(date.day(), 2, 10, QLatin1Char('0'))
            .arg(QLatin1String(months[date.month() - 1]))
            .arg(date.year(), 4, 10, QLatin1Char('0'));
    };
    // These years sit where the number of digits changes, so zero padding is tested on both sides,
    // as in 0099 and 0100.
    for (const int year : {1, 9, 10, 99, 100, 999, 1000, 1899, 1900, 2000, 2024, 2100, 9999}) {
        for (QDate date(year, 1, 1); date.isValid() && date.year() == year; date = date.addDays(1)) {
            const TDateTime dt = qvdt::FromDate(date);
            // The day whose value is 0 formats as empty text, so there is nothing to compare.
            if (dt == 0)
                continue;
            ASSERT_EQ(DateTimeToEnglishText(false, dt), general(date)) << year;
            // 0.75 of a day is 18 hours. For a negative day number the fraction must still count
            // forward: day -5 becomes -4.25 and has to read as 18:00 of day -5.
            ASSERT_EQ(DateTimeToEnglishText(true, dt + 0.75), general(date) + QStringLiteral(" 18:00:00")) << year;
        }
    }
}

TEST(MyToolDates, SafeEncodingClamps)
{
    // Day 30 is within 1 to 31 and survives the clamping, but February has no such day, so the
    // result is 0.
    EXPECT_EQ(SafeEncodeDate(2024, 2, 30), 0);
    EXPECT_EQ(SafeEncodeDate(1800, 13, 40), at(1900, 12, 31));
    EXPECT_EQ(SafeEncodeDate(2024, 0, 0), at(2024, 1, 1));
    EXPECT_DOUBLE_EQ(SafeEncodeTime(25, 61, -3), qvdt::FromTime(QTime(23, 59, 0)));
}

TEST(MyToolDates, CompactReading)
{
    EXPECT_EQ(CompactToDate(QStringLiteral("20240230")), 0);
    EXPECT_EQ(CompactToDate(QStringLiteral("2024-01-31")), at(2024, 1, 31));
    // Separators are skipped, but exactly eight digits must remain; this text has seven.
    EXPECT_EQ(CompactToDate(QStringLiteral("2024013")), 0);
    EXPECT_EQ(IntToDate(20240131), at(2024, 1, 31));
    EXPECT_DOUBLE_EQ(CompactToDateTime(QStringLiteral("2024-03-05 14:07:09")), at(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(CompactToDateTime(QStringLiteral("202403051407")), 0);
    // Round trip of the settings form.
    const TDateTime dt = at(1999, 12, 31, 23, 59, 58);
    EXPECT_DOUBLE_EQ(CompactToDateTime(DateTimeToCompact(dt)), dt);
}

TEST(MyToolDates, TimeTextToTime)
{
    struct Case {
        const char* text;
        int h, m, s;
    };
    // The number of digits decides the reading: two are hours, four add minutes, six add seconds,
    // and three are rejected as midnight. The pm suffix is ignored, and 30:99 is clamped to 23:59.
    const Case cases[] = {
        {"7:30 pm", 7, 30, 0}, {"0930", 9, 30, 0}, {"12:05:30", 12, 5, 30}, {"21", 21, 0, 0},
        {"235959", 23, 59, 59}, {"123", 0, 0, 0},  {"", 0, 0, 0},            {"ab", 0, 0, 0},
        {"30:99", 23, 59, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TimeTextToTime(QString::fromLatin1(c.text)), qvdt::FromTime(QTime(c.h, c.m, c.s)))
            << c.text;
}

TEST(MyToolDates, CurrentTimeToMinute)
{
    qvdt::SetClock([] { return QDateTime(QDate(2024, 1, 2), QTime(10, 20, 30, 400)); });
    EXPECT_DOUBLE_EQ(CurrentTimeToMinute(), qvdt::FromTime(QTime(10, 20)));
    // The clock is shared by the whole process. The check above is an EXPECT, not an ASSERT, so
    // this line is reached even when it fails.
    qvdt::ResetClock();
}

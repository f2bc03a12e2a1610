// The alarm editor: the minutes arithmetic, the three time fields following
// each other, the repeat boxes and what OK and Cancel write.
#include "dlg_wecker_edit.h"

#include "QVCheckBox.h"
#include "myglobal.h"
#include "mytranstext.h"
#include "qvxml.h"
#include "testsupport.h"
#include "timezonetest.h"
#include "uAlarm.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimeEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Encodes a date and an optional time as a TDateTime, a count of days whose fraction is the time
// of day. Left-out arguments give midnight. Because the value is a plain number, the cases below
// can add minutes as n / 60 / 24 and milliseconds as n / 86400000.
TDateTime dt(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return qvdt::Encode(y, m, d, h, n, s);
}

// Seconds are cut off toward zero, not rounded: 11:14:59 lies 59 minutes 59 seconds after 10:15
// and counts as 59, and 9:15:01 counts as -59. The sum base + 90.0 / 60 / 24 may fall a hair short
// of 11:45 and must still give 90, so the rounding error has to be absorbed before the cut.
TEST(AlarmMinutes, WholeMinutesBetweenBaseAndTarget)
{
    const TDateTime base = dt(2024, 3, 4, 10, 15);
    struct Case
    {
        TDateTime target;
        qint64 minutes;
    };
    const Case cases[] = {
        {base, 0},
        {base + 90.0 / 60 / 24, 90}, // a sum with its rounding error
        {dt(2024, 3, 4, 11, 45), 90},
        {dt(2024, 3, 4, 11, 14, 59), 59}, // 59 minutes 59 seconds
        {dt(2024, 3, 5, 10, 15), 1440},
        {dt(2024, 3, 4, 10, 14), -1},
        {dt(2024, 3, 4, 10, 14, 30), 0}, // toward zero
        {dt(2024, 3, 4, 9, 15, 1), -59},
        {base - 30.0 / 60 / 24, -30},
        {dt(2024, 3, 3, 10, 15), -1440},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlarmMinutesBetween(base, c.target), c.minutes)
            << qvdt::ToDateTime(c.target).toString().toStdString();
}

// The steps run over midnight in both directions. From 23:00, 60 minutes reach 00:00 of the next
// day; -1379 minutes (22 h 59 min) stay on the same day at 00:01, while -1390 (23 h 10 min) reach
// 23:50 of the day before. The comparison is exact, so a result a moment short of midnight would
// fail.
TEST(AlarmMinutes, TimeAfterMinutesLandsOnWholeMinutes)
{
    const TDateTime base = dt(2024, 3, 4, 23, 0);
    EXPECT_EQ(qvdt::ToDateTime(AlarmTimeAfterMinutes(base, 60)), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(qvdt::ToDateTime(AlarmTimeAfterMinutes(base, 135)), QDateTime(QDate(2024, 3, 5), QTime(1, 15)));
    EXPECT_EQ(qvdt::ToDateTime(AlarmTimeAfterMinutes(base, -1379)),
              QDateTime(QDate(2024, 3, 4), QTime(0, 1)));
    EXPECT_EQ(qvdt::ToDateTime(AlarmTimeAfterMinutes(base, -1390)),
              QDateTime(QDate(2024, 3, 3), QTime(23, 50)));
}

// Minutes are counted as elapsed time, not as a difference of clock readings. In Berlin 00:45 UTC
// is 01:45; 30 minutes later it is 01:15 UTC, which the clock, by then an hour further, shows as
// 03:15. Counting back from 03:15 must again give 30, not 90.
TEST(AlarmMinutes, RealMinutesAcrossAChangeOfSummerTime)
{
    struct Case
    {
        const char* zone;
        QDateTime base; // in UTC
        qint64 minutes;
        TDateTime time; // on the clock of the zone
        // What AlarmMinutesBetween gives for the time above. It differs from minutes only where
        // the clock time reached would be ambiguous, in the second pass of the repeated hour. A
        // time such as 02:15 on that night is counted as its first pass, hence 30 in the case that
        // starts at 01:45.
        qint64 minutesBack;
    };
    const auto utc = [](int y, int m, int d, int h, int mi) {
        return QDateTime(QDate(y, m, d), QTime(h, mi), Qt::UTC);
    };
    const Case cases[] = {
        // 01:45, the clock jumps from 02:00 to 03:00.
        {"Europe/Berlin", utc(2024, 3, 31, 0, 45), 10, dt(2024, 3, 31, 1, 55), 10},
        {"Europe/Berlin", utc(2024, 3, 31, 0, 45), 30, dt(2024, 3, 31, 3, 15), 30},
        {"Europe/Berlin", utc(2024, 3, 31, 0, 45), 90, dt(2024, 3, 31, 4, 15), 90},
        {"America/New_York", utc(2024, 3, 10, 6, 50), 20, dt(2024, 3, 10, 3, 10), 20},
        // 01:45 at Lord Howe, the clock jumps from 02:00 to 02:30.
        {"Australia/Lord_Howe", utc(2024, 10, 5, 15, 15), 30, dt(2024, 10, 6, 2, 45), 30},
        // 02:45 of the first pass of the repeated hour: half an hour later
        // the clock shows 02:15 again; the alarm is set for 03:15, which
        // lies 90 real minutes away.
        {"Europe/Berlin", utc(2024, 10, 27, 0, 45), 30, dt(2024, 10, 27, 3, 15), 90},
        {"Europe/Berlin", utc(2024, 10, 26, 23, 45), 30, dt(2024, 10, 27, 2, 15), 30},
        {"UTC", utc(2024, 3, 31, 0, 45), 30, dt(2024, 3, 31, 1, 15), 30},
        {"Europe/Berlin", utc(2024, 3, 31, 0, 45), -60, dt(2024, 3, 31, 0, 45), -60},
    };
    for (const Case& c : cases) {
        // The zone has to be set before toLocalTime, which converts with the zone in force at that
        // moment, and has to last through both checks of the case.
        const ScopedTimeZone zone(c.zone);
        const QDateTime base = c.base.toLocalTime();
        const std::string what = std::string(c.zone) + " " + std::to_string(c.minutes);
        // Compared as text down to the millisecond, because two TDateTime values for the same
        // moment can differ in their last bits after arithmetic.
        EXPECT_EQ(qvxml::FormatDateTime(AlarmTimeAfterMinutes(base, c.minutes)).toStdString(),
                  qvxml::FormatDateTime(c.time).toStdString())
            << what;
        EXPECT_EQ(AlarmMinutesBetween(base, c.time), c.minutesBack) << what;
    }
}

// Gives each test an empty alarm list, the English texts and a clock that stands still, so that
// the minutes counted from the opening of the dialog are known numbers.
class AlarmEditorTest : public ::testing::Test
{
protected:
    // The dialogs write into this list. GoogleTest builds a new fixture for each test, so it
    // starts empty there, but the tests that loop over cases keep adding to the same list.
    TAlarmList alarms;

    void SetUp() override
    {
        AAA.ProgramDir = testsupport::resourceDir();
        InitLanguageTexts();
        // A fatal failure here keeps the test body from running; otherwise checks on texts, such
        // as the window title, would fail for a misleading reason.
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral("english.lng")));
        // Opened at 10:15:40 on Monday, 4 March 2024.
        qvdt::SetClock([] { return QDateTime(QDate(2024, 3, 4), QTime(10, 15, 40)); });
    }
    // The clock is shared by the whole process, so without the reset the fixed time would reach
    // whichever test runs next.
    void TearDown() override { qvdt::ResetClock(); }

    // Joins the date and the time field into one value, so a change that crosses midnight is
    // checked in both fields at once.
    static QDateTime shown(const TdlgWeckerBearbeiten& dialog)
    {
        return QDateTime(dialog.cmbDatum->date(), dialog.dfZeit->time());
    }
    // Selecting first makes the typed text replace the old one. The keys arrive one by one, so the
    // dialog also passes through the texts in between: typing -30 goes through a lone minus sign
    // and -3.
    static void typeMinutes(TdlgWeckerBearbeiten& dialog, const QString& text)
    {
        dialog.dfMinuten->selectAll();
        QTest::keyClicks(dialog.dfMinuten, text);
    }
};

// The dialog opens at 10:15:40, yet the alarm is stored for 10:15:00: zero minutes means the start
// of the minute of opening, without its seconds.
TEST_F(AlarmEditorTest, NewAlarmAcceptedAsItIsRingsAtTheMinuteItWasOpened)
{
    TdlgWeckerBearbeiten dialog(nullptr, &alarms);
    dialog.show();
    EXPECT_EQ(dialog.dfMinuten->text().toStdString(), "0");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Alarm list");
    dialog.pbOK->click();

    // An ASSERT, since the next line takes the first item and must not run on an empty list.
    ASSERT_EQ(alarms.Items().Count(), 1);
    const TAlarmItem* alarm = alarms.Items()[0];
    EXPECT_EQ(dialog.Alarm(), alarm);
    EXPECT_EQ(qvdt::ToDateTime(alarm->RemindTime), QDateTime(QDate(2024, 3, 4), QTime(10, 15)));
    EXPECT_FALSE(alarm->IsRepeating());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The minutes count from the moment of opening, not from the time last shown: after 90 has moved
// the fields to 11:45, typing -30 gives 9:45 and not 11:15. 900 minutes are 15 hours and lead to
// 01:15 of the next day, so the date field has to follow too.
TEST_F(AlarmEditorTest, MinutesAndDateTimeFollowEachOther)
{
    TdlgWeckerBearbeiten dialog(nullptr, &alarms);
    dialog.show();

    typeMinutes(dialog, QStringLiteral("90"));
    EXPECT_EQ(shown(dialog), QDateTime(QDate(2024, 3, 4), QTime(11, 45)));
    typeMinutes(dialog, QStringLiteral("-30"));
    EXPECT_EQ(shown(dialog), QDateTime(QDate(2024, 3, 4), QTime(9, 45)));
    typeMinutes(dialog, QStringLiteral("900"));
    EXPECT_EQ(shown(dialog), QDateTime(QDate(2024, 3, 5), QTime(1, 15)));
    // Only a sign, or nothing: back to the moment of opening.
    typeMinutes(dialog, QStringLiteral("-"));
    EXPECT_EQ(shown(dialog), QDateTime(QDate(2024, 3, 4), QTime(10, 15)));
    typeMinutes(dialog, QStringLiteral("5"));
    dialog.dfMinuten->selectAll();
    QTest::keyClick(dialog.dfMinuten, Qt::Key_Backspace);
    EXPECT_EQ(shown(dialog), QDateTime(QDate(2024, 3, 4), QTime(10, 15)));
    // A text that is no whole number becomes 0.
    dialog.dfMinuten->setText(QStringLiteral("99999999999999999999"));
    // Setting the text from code does not emit textEdited, so the step is called directly. The
    // number has twenty digits and exceeds the range of a 64-bit integer, so it cannot be
    // converted.
    dialog.SyncDateTimeFromMinutes();
    EXPECT_EQ(dialog.dfMinuten->text().toStdString(), "0");
    EXPECT_EQ(shown(dialog), QDateTime(QDate(2024, 3, 4), QTime(10, 15)));

    // Date and time set the minutes.
    dialog.dfZeit->setTime(QTime(12, 0));
    // From 10:15 to 12:00 are 105 minutes; moving the date back one day then takes off 1440 and
    // leaves -1335.
    EXPECT_EQ(dialog.dfMinuten->text().toStdString(), "105");
    dialog.cmbDatum->setDate(QDate(2024, 3, 3));
    EXPECT_EQ(dialog.dfMinuten->text().toStdString(), "-1335");
}

TEST_F(AlarmEditorTest, MinutesCountRealTimeWhereTheClockJumps)
{
    const ScopedTimeZone zone("Europe/Berlin");
    // 01:45:20 on the night the clock jumps from 02:00 to 03:00.
    const QDateTime opened = QDateTime(QDate(2024, 3, 31), QTime(0, 45, 20), Qt::UTC).toLocalTime();
    // Replaces the clock of the fixture and must come before the dialog is built, because the
    // dialog counts from the moment it opens.
    qvdt::SetClock([opened] { return opened; });
    TdlgWeckerBearbeiten dialog(nullptr, &alarms);
    dialog.show();
    typeMinutes(dialog, QStringLiteral("30"));
    EXPECT_EQ(shown(dialog), QDateTime(QDate(2024, 3, 31), QTime(3, 15)));
    dialog.dfZeit->setTime(QTime(4, 0));
    // 04:00 summer time is 02:00 UTC, and the dialog opened in the minute of 00:45 UTC, so 75
    // minutes lie between them although the clock readings are 135 apart.
    EXPECT_EQ(dialog.dfMinuten->text().toStdString(), "75");
    typeMinutes(dialog, QStringLiteral("60"));
    dialog.pbOK->click();
    ASSERT_EQ(alarms.Items().Count(), 1);
    // The digits are the clock time in Berlin, 60 real minutes after 01:45, in spite of the Z at
    // the end of the text.
    EXPECT_EQ(qvxml::FormatDateTime(alarms.Items()[0]->RemindTime).toStdString(), "2024-03-31T03:45:00.000Z");
}

// Weekdays can be combined with each other, but weekdays, month and year replace one another.
// While a box is set, the minutes field is empty and disabled, because it describes a one-time
// alarm.
TEST_F(AlarmEditorTest, RepeatBoxesExcludeEachOtherAndTheMinutes)
{
    TdlgWeckerBearbeiten dialog(nullptr, &alarms);
    dialog.show();
    dialog.dfZeit->setTime(QTime(11, 0));

    dialog.cbMo->click();
    dialog.cbFr->click();
    EXPECT_TRUE(dialog.dfMinuten->text().isEmpty());
    EXPECT_FALSE(dialog.dfMinuten->isEnabled());
    EXPECT_FALSE(dialog.Label1->isEnabled());

    dialog.cbMonth->click();
    EXPECT_TRUE(dialog.cbMonth->Checked());
    EXPECT_FALSE(dialog.cbMo->Checked());
    EXPECT_FALSE(dialog.cbFr->Checked());
    EXPECT_FALSE(dialog.dfMinuten->isEnabled());

    dialog.cbYear->click();
    EXPECT_FALSE(dialog.cbMonth->Checked());
    dialog.cbYear->click(); // cleared again: a one-time alarm
    EXPECT_TRUE(dialog.dfMinuten->isEnabled());
    EXPECT_TRUE(dialog.Label2->isEnabled());
    // The field was emptied while the alarm repeated, so the number is worked out anew from the
    // time field: 11:00 is 45 minutes after 10:15.
    EXPECT_EQ(dialog.dfMinuten->text().toStdString(), "45");

    dialog.cbYear->click();
    dialog.cbSo->click();
    EXPECT_FALSE(dialog.cbYear->Checked());
    dialog.cbSa->click();
    dialog.dfInfo->setText(QStringLiteral("Weekend"));
    dialog.pbOK->click();

    ASSERT_EQ(alarms.Items().Count(), 1);
    const TAlarmItem* alarm = alarms.Items()[0];
    EXPECT_TRUE(alarm->Sat && alarm->Sun);
    EXPECT_FALSE(alarm->Mon || alarm->Fri || alarm->Month || alarm->Year);
    EXPECT_EQ(alarm->Info.toStdString(), "Weekend");
    // The date stays Monday, 4 March, although only Saturday and Sunday are set: OK does not move
    // it to the first matching weekday.
    EXPECT_EQ(qvdt::ToDateTime(alarm->RemindTime), QDateTime(QDate(2024, 3, 4), QTime(11, 0)));
}

TEST_F(AlarmEditorTest, ExistingAlarmKeepsItsValues)
{
    TAlarmItem* alarm = alarms.Add();
    alarm->RemindTime = dt(2023, 7, 1, 6, 30);
    alarm->Info = QStringLiteral("Wake up");
    alarm->Mon = alarm->Wed = alarm->Year = true; // possible only in a file

    TdlgWeckerBearbeiten dialog(nullptr, &alarms, alarm);
    dialog.show();
    EXPECT_EQ(shown(dialog), QDateTime(QDate(2023, 7, 1), QTime(6, 30)));
    // The boxes exclude each other only when clicked. Loading shows the stored combination as it
    // is, and OK writes it back unchanged into the same item.
    EXPECT_TRUE(dialog.cbMo->Checked() && dialog.cbMi->Checked() && dialog.cbYear->Checked());
    EXPECT_FALSE(dialog.dfMinuten->isEnabled());
    dialog.pbOK->click();

    EXPECT_EQ(alarms.Items().Count(), 1);
    EXPECT_TRUE(alarm->Mon && alarm->Wed && alarm->Year);
    EXPECT_EQ(alarm->Info.toStdString(), "Wake up");
    EXPECT_EQ(qvdt::ToDateTime(alarm->RemindTime), QDateTime(QDate(2023, 7, 1), QTime(6, 30)));
}

// A daily alarm of 06:30 rang this morning; at 10:15 it is edited.
TEST_F(AlarmEditorTest, AnAlarmThatRangTodayRingsAgainOnlyWhenItsTimeOrDaysChange)
{
    struct Case
    {
        const char* what;
        std::function<void(TdlgWeckerBearbeiten&)> edit;
        bool ringsAgain;
    };
    const Case cases[] = {
        {"confirmed as it was", [](TdlgWeckerBearbeiten&) {}, false},
        {"another text", [](TdlgWeckerBearbeiten& d) { d.dfInfo->setText(QStringLiteral("Get up")); }, false},
        {"a later time", [](TdlgWeckerBearbeiten& d) { d.dfZeit->setTime(QTime(11, 0)); }, true},
        {"a weekday less", [](TdlgWeckerBearbeiten& d) { d.cbFr->click(); }, true},
        {"monthly instead", [](TdlgWeckerBearbeiten& d) { d.cbMonth->click(); }, true},
    };
    for (const Case& c : cases) {
        TAlarmItem* alarm = alarms.Add();
        alarm->RemindTime = dt(2024, 3, 1, 6, 30);
        alarm->Info = QStringLiteral("Wake up");
        alarm->Mon = alarm->Tue = alarm->Wed = alarm->Thu = alarm->Fri = alarm->Sat = alarm->Sun = true;
        alarm->LastAlarm = dt(2024, 3, 4);
        TdlgWeckerBearbeiten dialog(nullptr, &alarms, alarm);
        dialog.show();
        c.edit(dialog);
        dialog.pbOK->click();
        EXPECT_EQ(alarm->LastAlarm, c.ringsAgain ? 0 : dt(2024, 3, 4)) << c.what;
    }
}

// The fields cannot show each stored value in full: a QLineEdit holds 32767 characters by default,
// and the time field has no seconds. Writing the shown values back would cut such an alarm, so
// what was not edited must keep its stored value.
TEST_F(AlarmEditorTest, OkOnAnUnchangedAlarmKeepsItsTextAndDay)
{
    struct Case
    {
        const char* what;
        QString info;
        TDateTime remindTime;
    };
    const Case cases[] = {
        {"a text longer than a line edit holds", QString(40000, QLatin1Char('x')) + QStringLiteral("end"),
         dt(2024, 3, 5, 7, 30)},
        {"line breaks, tabs and other scripts",
         QStringLiteral("Zahnarzt\nTermin\tüberprüfen — 歯医者 🦷"), dt(2024, 3, 5, 7, 30)},
        {"an alarm stored without a date", QStringLiteral("Rent"), dt(1899, 12, 30, 8, 0)},
        {"a date before the day numbers begin", QStringLiteral("Waterloo"), dt(1815, 6, 18, 9, 0)},
        {"a time with seconds", QStringLiteral("Tea"), dt(2024, 3, 5, 7, 30, 45)},
    };
    for (const Case& c : cases) {
        TAlarmItem* alarm = alarms.Add();
        alarm->Info = c.info;
        alarm->RemindTime = c.remindTime;
        alarm->Month = true;
        TdlgWeckerBearbeiten dialog(nullptr, &alarms, alarm);
        dialog.show();
        dialog.pbOK->click();
        // Compared inside EXPECT_TRUE so that a failure prints the length instead of a text of
        // 40000 characters.
        EXPECT_TRUE(alarm->Info == c.info) << c.what << ": " << alarm->Info.size() << " characters";
        EXPECT_EQ(qvxml::FormatDateTime(alarm->RemindTime).toStdString(),
                  qvxml::FormatDateTime(c.remindTime).toStdString())
            << c.what;
    }
}

// An alarm put off in the reminder window rings at a time with seconds; the
// time field shows hours and minutes only.
TEST_F(AlarmEditorTest, ATimeSetInTheFieldRingsAtTheMinuteShown)
{
    struct Case
    {
        const char* what;
        std::function<void(TdlgWeckerBearbeiten&)> edit;
        TDateTime ringsAt;
    };
    const Case cases[] = {
        {"minutes typed in the time field",
         [](TdlgWeckerBearbeiten& d) {
             d.dfZeit->setFocus();
             // With the section selected, the typed digits replace the minutes and leave the hour
             // as it was.
             d.dfZeit->setSelectedSection(QDateTimeEdit::MinuteSection);
             QTest::keyClicks(d.dfZeit, QStringLiteral("40"));
         },
         dt(2024, 3, 4, 10, 40)},
        {"hours typed in the time field",
         [](TdlgWeckerBearbeiten& d) {
             d.dfZeit->setFocus();
             d.dfZeit->setSelectedSection(QDateTimeEdit::HourSection);
             QTest::keyClicks(d.dfZeit, QStringLiteral("12"));
         },
         dt(2024, 3, 4, 12, 20)},
        {"a time set by the minutes from now", [](TdlgWeckerBearbeiten& d) { typeMinutes(d, "30"); },
         dt(2024, 3, 4, 10, 45)},
        {"only another day", [](TdlgWeckerBearbeiten& d) { d.cmbDatum->setDate(QDate(2024, 3, 6)); },
         dt(2024, 3, 6, 10, 20, 33) + 250 / 86400000.0},
        {"only another text", [](TdlgWeckerBearbeiten& d) { d.dfInfo->setText(QStringLiteral("Tea!")); },
         dt(2024, 3, 4, 10, 20, 33) + 250 / 86400000.0},
    };
    for (const Case& c : cases) {
        TAlarmItem* alarm = alarms.Add();
        alarm->Info = QStringLiteral("Tea");
        alarm->RemindTime = dt(2024, 3, 4, 10, 20, 33) + 250 / 86400000.0;
        TdlgWeckerBearbeiten dialog(nullptr, &alarms, alarm);
        dialog.show();
        c.edit(dialog);
        dialog.pbOK->click();
        EXPECT_EQ(qvxml::FormatDateTime(alarm->RemindTime).toStdString(),
                  qvxml::FormatDateTime(c.ringsAt).toStdString())
            << c.what;
    }
}

// In a locale whose short dates have two-digit years (M/d/yy).
TEST_F(AlarmEditorTest, TheDateFieldShowsAndTakesFourDigitYears)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The default locale belongs to the whole process; the guard puts the old one back however the
    // test is left.
    const auto restore = qScopeGuard([saved] { QLocale::setDefault(saved); });
    struct Case
    {
        const char* what;
        TDateTime remindTime;
        const char* typed; // into the date field, from its first section; null: nothing typed
        const char* shown;
        TDateTime stored;
    };
    const Case cases[] = {
        {"an alarm a century ahead", dt(2126, 12, 28, 9, 0), nullptr, "12/28/2126", dt(2126, 12, 28, 9, 0)},
        {"an alarm of an earlier century", dt(1905, 6, 18, 9, 0), nullptr, "6/18/1905",
         dt(1905, 6, 18, 9, 0)},
        {"a date typed with its year", dt(2024, 3, 5, 9, 0), "3/1/2030", "3/1/2030", dt(2030, 3, 1, 9, 0)},
        {"a year of the next century typed", dt(2024, 3, 5, 9, 0), "12/31/2199", "12/31/2199",
         dt(2199, 12, 31, 9, 0)},
    };
    for (const Case& c : cases) {
        TAlarmItem* alarm = alarms.Add();
        alarm->RemindTime = c.remindTime;
        TdlgWeckerBearbeiten dialog(nullptr, &alarms, alarm);
        dialog.show();
        if (c.typed) {
            dialog.cmbDatum->setFocus();
            // In this locale the month comes first, so the typed text starts there and its slashes
            // lead on to the day and the year.
            dialog.cmbDatum->setSelectedSection(QDateTimeEdit::MonthSection);
            QTest::keyClicks(dialog.cmbDatum, QLatin1String(c.typed));
        }
        EXPECT_EQ(dialog.cmbDatum->text().toStdString(), c.shown) << c.what;
        dialog.pbOK->click();
        EXPECT_EQ(qvxml::FormatDateTime(alarm->RemindTime).toStdString(),
                  qvxml::FormatDateTime(c.stored).toStdString())
            << c.what;
    }
}

// Covers both ways out without OK: the Cancel button on an existing alarm and reject() on a new
// one.
TEST_F(AlarmEditorTest, CancelChangesNothing)
{
    TAlarmItem* alarm = alarms.Add();
    alarm->RemindTime = dt(2024, 3, 5, 7);
    alarm->LastAlarm = dt(2024, 3, 4);
    {
        TdlgWeckerBearbeiten dialog(nullptr, &alarms, alarm);
        dialog.show();
        dialog.dfInfo->setText(QStringLiteral("changed"));
        dialog.cbMo->click();
        dialog.pbCancel->click();
    }
    {
        TdlgWeckerBearbeiten dialog(nullptr, &alarms);
        dialog.show();
        typeMinutes(dialog, QStringLiteral("5"));
        dialog.reject();
    }
    // Still one item: a new alarm enters the list only with OK, so the dismissed dialog leaves
    // nothing behind.
    ASSERT_EQ(alarms.Items().Count(), 1);
    EXPECT_TRUE(alarm->Info.isEmpty());
    EXPECT_FALSE(alarm->Mon);
    // The clicked weekday would have cleared this day if OK had been pressed, so the check shows
    // that the reset, too, waits for OK.
    EXPECT_EQ(alarm->LastAlarm, dt(2024, 3, 4));
}

} // namespace

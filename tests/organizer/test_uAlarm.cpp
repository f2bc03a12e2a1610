/*
 * Runs the alarm list through its files: saving and loading "alarm.xml", converting the older
 * "quorvane.clo", and deleting and changing alarms. Unlike contacts, converted alarms replace the
 * list file instead of being added to it. A conversion stays open until a save succeeds, and only
 * then does the old file go, so several tests make saving fail and check both the list and the
 * files left behind. Files are put in place before LoadFromFile, which decides by them whether to
 * convert.
 */
#include "organizertest.h"
#include "uAlarm.h"

namespace {

class AlarmTest : public OrganizerTest
{
};

// Puts the nine repeat flags into one string, Monday to Sunday, then Month and Year, so that one
// comparison covers them all. An alarm for Monday, Wednesday and Friday gives "101010000".
QString flagsOf(const TAlarmItem* a)
{
    QString s;
    for (bool f : {a->Mon, a->Tue, a->Wed, a->Thu, a->Fri, a->Sat, a->Sun, a->Month, a->Year})
        s += f ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

} // namespace

TEST_F(AlarmTest, SavesAndLoadsTheFileForm)
{
    TAlarmList list;
    TAlarmItem* once = list.Add();
    once->Info = QStringLiteral("Call Ann & Bob");
    once->RemindTime = qvdt::Encode(2024, 3, 1, 7, 30);
    TAlarmItem* weekly = list.Add();
    // Goes down to milliseconds, so a time cut to whole seconds in the file would fail the
    // comparison below.
    weekly->RemindTime = qvdt::Encode(2024, 1, 1, 6, 45, 30, 500);
    weekly->Mon = weekly->Wed = weekly->Fri = true;
    weekly->LastAlarm = qvdt::Encode(2024, 3, 4);
    TAlarmItem* rent = list.Add();
    rent->Info = QStringLiteral("Rent");
    rent->Month = rent->Year = true;
    ASSERT_TRUE(list.SaveToFile());
    EXPECT_EQ(fileText(readConfigFile(QStringLiteral("alarm.xml"))), fileText(golden(QStringLiteral("alarm.xml"))));

    TAlarmList back;
    ASSERT_TRUE(back.LoadFromFile());
    ASSERT_EQ(back.Items().Count(), 3);
    EXPECT_EQ(back.Items()[0]->Info, QStringLiteral("Call Ann & Bob"));
    // With none of the nine flags set, the alarm is a single one.
    EXPECT_FALSE(back.Items()[0]->IsRepeating());
    // Compared as a QDateTime, so a tiny rounding difference in the stored number does not matter.
    EXPECT_EQ(qvdt::ToDateTime(back.Items()[1]->RemindTime), QDateTime(QDate(2024, 1, 1), QTime(6, 45, 30, 500)));
    EXPECT_EQ(flagsOf(back.Items()[1]), QStringLiteral("101010000"));
    EXPECT_EQ(back.Items()[1]->LastAlarm, qvdt::Encode(2024, 3, 4));
    EXPECT_EQ(flagsOf(back.Items()[2]), QStringLiteral("000000011"));
    // Saving what was just loaded must give the same file again, so reading loses nothing that
    // writing needs.
    ASSERT_TRUE(back.SaveToFile());
    EXPECT_EQ(fileText(readConfigFile(QStringLiteral("alarm.xml"))), fileText(golden(QStringLiteral("alarm.xml"))));
}

TEST_F(AlarmTest, ReadingRules)
{
    // Tries input the list itself does not write: other element names, a full timestamp where a
    // date is expected, "yes" for a flag, and an empty element.
    writeConfigFile(QStringLiteral("alarm.xml"),
                    "<root><Body><x><info>a</info><LastAlarm>2024-03-04T18:30:00.000Z</LastAlarm><sun>yes</sun></x>"
                    "<y /></Body></root>");
    TAlarmList list;
    ASSERT_TRUE(list.LoadFromFile());
    ASSERT_EQ(list.Items().Count(), 2); // every child is an alarm, whatever its name
    EXPECT_EQ(list.Items()[0]->Info, QStringLiteral("a"));
    EXPECT_EQ(list.Items()[0]->LastAlarm, qvdt::Encode(2024, 3, 4)); // the bare date
    EXPECT_TRUE(list.Items()[0]->Sun);
    // An empty element still makes an alarm, with its time left at 0.
    EXPECT_EQ(list.Items()[1]->RemindTime, 0);
}

TEST_F(AlarmTest, LegacyAlarmsReplaceTheListFile)
{
    // "alarm.xml" is not read in a run that converts: a damaged one raises
    // no recovery dialog, and the converted list is saved over it.
    writeConfigFile(QStringLiteral("alarm.xml"), "<root><body><alarm>cut off");
    writeConfigFile(QStringLiteral("quorvane.clo"), golden(QStringLiteral("quorvane.clo")));
    // Its content is no valid alarm line; the backup is only removed, never added to the five
    // alarms.
    writeConfigFile(QStringLiteral("quorvane.clo_bak2"), "x");
    TAlarmList list;
    ASSERT_TRUE(list.LoadFromFile());
    ASSERT_EQ(list.Items().Count(), 5);
    EXPECT_TRUE(dialogs.messages().isEmpty());

    struct Expected
    {
        const char* info;
        QDateTime remind;
        const char* flags;
        TDateTime lastAlarm;
    };
    // Stands in for a date that cannot be used. The three rows with it also expect noon as the
    // time, while "Short time" keeps its date and still gets a time.
    const QDate fallback(2001, 1, 1);
    // In the order of the lines in the old file. The flags read as in flagsOf: "000100000" is
    // Thursday, "000000010" is Month and "100000000" is Monday.
    const Expected expected[] = {
        {"Breakfast", QDateTime(QDate(2024, 3, 1), QTime(7, 30)), "000000000", 0},
        {"Short time", QDateTime(QDate(2024, 3, 1), QTime(1, 1, 1)), "000100000", qvdt::Encode(2024, 3, 5)},
        {"Short date", QDateTime(fallback, QTime(12, 0)), "000000010", 0},
        {"Not digits", QDateTime(fallback, QTime(12, 0)), "100000000", 0},
        {"Caf\u00e9", QDateTime(fallback, QTime(12, 0)), "000000000", 0},
    };
    for (int i = 0; i < 5; ++i) {
        const TAlarmItem* a = list.Items()[i];
        const Expected& e = expected[i];
        EXPECT_EQ(a->Info, QString::fromUtf8(e.info)) << i;
        EXPECT_EQ(qvdt::ToDateTime(a->RemindTime), e.remind) << i;
        EXPECT_EQ(flagsOf(a), QLatin1String(e.flags)) << i;
        EXPECT_EQ(a->LastAlarm, e.lastAlarm) << i;
    }
    EXPECT_FALSE(QFile::exists(configFile(QStringLiteral("quorvane.clo"))));
    EXPECT_FALSE(QFile::exists(configFile(QStringLiteral("quorvane.clo_bak2"))));

    // The old file is gone, so these five can only come from the saved "alarm.xml".
    TAlarmList again;
    ASSERT_TRUE(again.LoadFromFile());
    EXPECT_EQ(again.Items().Count(), 5);
}

TEST_F(AlarmTest, ConversionThatCannotFinishKeepsTheOldFile)
{
    // The save fails: the list still holds the converted alarms (the next
    // full save may succeed), the old file stays for the next start.
    ASSERT_TRUE(QDir().mkpath(configFile(QStringLiteral("alarm.xml"))));
    // Fields are separated by tabs: date, time as hhmmss, then the text that becomes Info.
    writeConfigFile(QStringLiteral("quorvane.clo"), "20240301\t073000\tx\r\n");
    TAlarmList list;
    EXPECT_FALSE(list.LoadFromFile());
    ASSERT_EQ(list.Items().Count(), 1);
    EXPECT_EQ(list.Items()[0]->Info, QStringLiteral("x"));
    EXPECT_TRUE(QFile::exists(configFile(QStringLiteral("quorvane.clo"))));
    // The directory of that name is what blocked the save; with it gone, the file can be written.
    ASSERT_TRUE(QDir(configFile(QStringLiteral("alarm.xml"))).removeRecursively());

    // At the next start the conversion is done.
    TAlarmList again;
    EXPECT_TRUE(again.LoadFromFile());
    EXPECT_EQ(again.Items().Count(), 1);
    EXPECT_FALSE(QFile::exists(configFile(QStringLiteral("quorvane.clo"))));
}

TEST_F(AlarmTest, ConversionFinishesWithTheFirstSaveThatSucceeds)
{
    // The conversion's own save fails; an alarm is added in the run, and a
    // later full save succeeds: the old file goes then, so that the next
    // start reads "alarm.xml" instead of converting again over it.
    ASSERT_TRUE(QDir().mkpath(configFile(QStringLiteral("alarm.xml"))));
    writeConfigFile(QStringLiteral("quorvane.clo"), "20240301\t073000\told\r\n");
    writeConfigFile(QStringLiteral("quorvane.clo_bak"), "20240301\t073000\tolder\r\n");
    TAlarmList list;
    EXPECT_FALSE(list.LoadFromFile());
    // Makes the list differ from the old file, so the later checks can tell a saved list from a
    // second conversion.
    list.Add()->Info = QStringLiteral("added in the run");
    // A second failed save must not remove the old file either, or the alarms would be left only
    // in memory.
    EXPECT_FALSE(list.SaveToFile());
    EXPECT_TRUE(QFile::exists(configFile(QStringLiteral("quorvane.clo"))));
    ASSERT_TRUE(QDir(configFile(QStringLiteral("alarm.xml"))).removeRecursively());
    ASSERT_TRUE(list.SaveToFile());
    EXPECT_FALSE(QFile::exists(configFile(QStringLiteral("quorvane.clo"))));
    EXPECT_FALSE(QFile::exists(configFile(QStringLiteral("quorvane.clo_bak"))));

    TAlarmList next;
    EXPECT_TRUE(next.LoadFromFile());
    // Converting again would give just "old"; two alarms show that "alarm.xml" was read.
    ASSERT_EQ(next.Items().Count(), 2);
    EXPECT_EQ(next.Items()[0]->Info, QStringLiteral("old"));
    EXPECT_EQ(next.Items()[1]->Info, QStringLiteral("added in the run"));

    // A later save asks nothing more about an old file: a new one beside
    // the list (copied back by hand) stays until the next start.
    writeConfigFile(QStringLiteral("quorvane.clo"), "20240302\t073000\tnew\r\n");
    // This list was loaded without a conversion, so its save has none to finish.
    next.Add();
    ASSERT_TRUE(next.SaveToFile());
    EXPECT_TRUE(QFile::exists(configFile(QStringLiteral("quorvane.clo"))));
}

TEST_F(AlarmTest, DeleteWhileWalkingBackwards)
{
    TAlarmList list;
    // Alarms 0 and 2 get Monday and repeat; 1 and 3 do not.
    for (int i = 0; i < 4; ++i)
        list.Add()->Mon = (i % 2 == 0);
    const TItemId kept = list.Items()[0]->Id();
    // Deletes 3, then 1. Going backwards, a deletion moves only alarms already visited; going
    // forwards, the one after a deleted alarm would be skipped.
    for (int i = list.Items().Count() - 1; i >= 0; --i) {
        if (!list.Items()[i]->IsRepeating())
            list.Delete(list.Items()[i]);
    }
    EXPECT_EQ(list.Items().Count(), 2);
    EXPECT_EQ(list.Items()[0]->Id(), kept);
    // Not in the list, so deleting it must change nothing.
    TAlarmItem stranger;
    list.Delete(&stranger);
    EXPECT_EQ(list.Items().Count(), 2);
}

TEST_F(AlarmTest, EveryKindOfChangeIsWritten)
{
    writeConfigFile(QStringLiteral("alarm.xml"), golden(QStringLiteral("alarm.xml")));
    TAlarmList list;
    ASSERT_TRUE(list.LoadFromFile());
    ASSERT_TRUE(list.SaveToFile());
    auto alarm = [&list](int index) { return list.Items()[index]; };
    // Adding 1.0 / 1440 moves the time by one minute, as a day is 1 and has 24 x 60 = 1440
    // minutes: even that small a step must reach the file.
    std::vector<ListChange> changes = {
        {"info", [&] { alarm(0)->Info += QStringLiteral("!"); }},
        {"time", [&] { alarm(0)->RemindTime += 1.0 / 1440; }},
        {"last alarm", [&] { alarm(0)->LastAlarm = qvdt::Encode(2024, 1, 2); }},
    };
    // Flips each flag instead of setting it, so it is a change whatever the file held: alarm 1
    // starts with Monday set, which turns off, and Tuesday clear, which turns on.
    for (bool TAlarmItem::*flag : {&TAlarmItem::Mon, &TAlarmItem::Tue, &TAlarmItem::Wed, &TAlarmItem::Thu,
                                   &TAlarmItem::Fri, &TAlarmItem::Sat, &TAlarmItem::Sun, &TAlarmItem::Month,
                                   &TAlarmItem::Year})
        changes.push_back({"flag", [=] { alarm(1)->*flag = !(alarm(1)->*flag); }});
    changes.push_back({"added", [&] { list.Add()->Info = QStringLiteral("New"); }});
    // Kept for the end, because it moves the alarm that the flag entries reach by index 1.
    changes.push_back({"deleted", [&] { list.Delete(alarm(0)); }});
    expectEveryChangeWritten(QStringLiteral("alarm.xml"), [&] { return list.SaveToFile(); }, changes);
}

// The clock timer with its windows: a tick fills and shows the reminder
// window, plays the sound once, and pops up the smart alert, whose click
// opens the today page.
#include "main_timer_windows.h"

#include "SPSource.h"
#include "dlg_reminder.h"
#include "myglobal.h"
#include "myicons.h"
#include "mytranstext.h"
#include "qvalertwindow.h"
#include "qvdialogs.h"
#include "testsupport.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uPlanner.h"
#include "uTodo.h"

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The fixture pins the clock to 4 March 2024, 08:00, so every reminder set before that time on the
// day is already due when a test ticks the timer. The alarm and to-do lists live here and thus
// outlast the timer that a test creates and hands their addresses to.
class ClockTimerTest : public ::testing::Test
{
protected:
    testsupport::LanguageTextsForTest texts;
    ScriptedDialogProvider dialogs;
    // Declared after the provider it points to, so it is destroyed first and never refers to a
    // dead object.
    ScopedDialogProvider installedDialogs{&dialogs};
    // Copied while the fixture is constructed, before SetUp changes the global settings; TearDown
    // writes it back so that later tests see the old values.
    AAA_STRUCT savedSettings = AAA;
    TAlarmList alarms;
    TTodoList todos;


    void SetUp() override
    {
        AAA.ProgramDir = testsupport::resourceDir();
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral("english.lng")));
        qvdt::SetClock([] { return QDateTime(QDate(2024, 3, 4), QTime(8, 0)); });
        AAA.StartupComplete = true;
        AAA.SmartAlert = true;
        AAA.SmartAlertMinutes = 60;
        AAA.ReminderWAV = QStringLiteral("/reminder.wav");
    }
    void TearDown() override
    {
        qvdt::ResetClock();
        AAA = savedSettings;
    }
};

} // namespace

TEST_F(ClockTimerTest, TickFillsTheWindowsAndCallsTheMainWindowsRoutines)
{
    TClockTimerWindows timer;
    bool inClockTimer = false;
    TDateTime lastSmartAlert = 0;

    QStringList calls;
    timer.OnAutoBackup = [&] { calls << "backup"; };
    timer.OnDailyCleanup = [&] { calls << "cleanup"; };
    timer.OnSaveAll = [&] { calls << "save"; };
    timer.OnPlaySound = [&](const QString& file) { calls << file; };
    int todayPages = 0;
    timer.OnShowToday = [&] { ++todayPages; };
    // The lists are passed by address, so the items added below still reach the tick. The three
    // null sources contribute no rows.
    timer.SetLists({&alarms, &todos, nullptr, nullptr, nullptr});

    alarms.Add()->RemindTime = qvdt::Encode(2024, 3, 4, 7, 0);
    TTodoListItem* todo = todos.Add();
    todo->DueDate = qvdt::Encode(2024, 3, 1);
    todo->ReminderDate = qvdt::Encode(2024, 3, 4, 7, 30);

    EXPECT_TRUE(timer.Tick(inClockTimer, lastSmartAlert, 0));
    EXPECT_FALSE(inClockTimer);
    // An exact comparison works only because the clock stands still.
    EXPECT_EQ(lastSmartAlert, qvdt::Now());
    // The order counts here, and two due reminders still give a single sound.
    EXPECT_EQ(calls, (QStringList{"backup", "/reminder.wav", "save", "cleanup"}));
    EXPECT_EQ(timer.dlgReminder->Rows()->RowCount(), 2);
    EXPECT_TRUE(timer.dlgReminder->isVisible());
    ASSERT_TRUE(timer.NxAlertWindow1->isVisible());
    // The text begins with 1 although the reminder window has two rows, so the number is not the
    // row count.
    EXPECT_EQ(timer.NxAlertWindow1->Text(), QStringLiteral("1 ") + GetText(2405));
    QTest::mouseClick(timer.NxAlertWindow1, Qt::LeftButton);
    EXPECT_EQ(todayPages, 1);

    // The edit command says that the to-do dialog is not there yet.
    timer.dlgReminder->ngReminder->selectRow(1);
    timer.dlgReminder->pbEditClick();
    EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST_F(ClockTimerTest, EachRowShowsTheImageOfItsSource)
{
    InitIconTheme();
    TClockTimerWindows timer;
    bool inClockTimer = false;
    TDateTime lastSmartAlert = 0;
    // The other callbacks stay unset here; the tick has to get through without them.
    timer.OnPlaySound = [](const QString&) {};
    TSPPlannerSource source;
    TPlanner planner;
    planner.Source = &source;
    TAdrList contacts;
    timer.SetLists({&alarms, &todos, &source, &planner, &contacts});

    alarms.Add()->RemindTime = qvdt::Encode(2024, 3, 4, 7, 0);
    todos.Add()->ReminderDate = qvdt::Encode(2024, 3, 4, 7, 10);
    TSPPlanItem* entry = source.AddItem("", "Meeting", qvdt::Encode(2024, 3, 4, 7, 20),
                                        qvdt::Encode(2024, 3, 4, 9, 0), false, false, clRed, 2);
    // The data object is attached first because the next line writes into it.
    entry->SetData(std::make_unique<TPlannerItem>());
    PlannerItemOf(entry)->RemindAtEventStart = true;
    TAdrItem* contact = contacts.Add();
    contact->BirthdayReminder = true;
    contact->Birthday(1).Name = QStringLiteral("Ann");
    // Only the year differs from the pinned date: 4 March 1990 falls on the same day as 4 March
    // 2024.
    contact->Birthday(1).Date = qvdt::Encode(1990, 3, 4);
    ASSERT_TRUE(timer.Tick(inClockTimer, lastSmartAlert, 0));

    const TReminderRows& rows = *timer.dlgReminder->Rows();
    ASSERT_EQ(rows.RowCount(), 4);
    QSet<qint64> images;
    for (int row = 0; row < rows.RowCount(); ++row) {
        const QIcon icon =
            rows.data(rows.index(row, TReminderRows::colReminderImage), Qt::DecorationRole).value<QIcon>();
        EXPECT_FALSE(icon.isNull()) << rows.Row(row).Kind.toStdString();
        // An icon built from a missing file is not null in Qt, so drawing it at 16 by 16 is
        // checked too.
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << rows.Row(row).Kind.toStdString();
        // Copies of one icon share a cache key, so two rows showing the same icon would leave
        // fewer than four entries.
        images.insert(icon.cacheKey());
    }
    EXPECT_EQ(images.size(), 4) << "one image per source";
}

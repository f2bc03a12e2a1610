// The clock timer with its windows: a tick fills and shows the reminder
// window, plays the sound once, and pops up the smart alert, whose click
// opens the today page.
#include "main_timer_windows.h"

#include "dlg_reminder.h"
#include "myglobal.h"
#include "mytranstext.h"
#include "qvalertwindow.h"
#include "qvdialogs.h"
#include "testsupport.h"
#include "uAlarm.h"
#include "uTodo.h"

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ClockTimerTest : public ::testing::Test
{
protected:
    testsupport::LanguageTextsForTest texts;
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installedDialogs{&dialogs};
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
    timer.SetLists({&alarms, &todos, nullptr, nullptr, nullptr});

    alarms.Add()->RemindTime = qvdt::Encode(2024, 3, 4, 7, 0);
    TTodoListItem* todo = todos.Add();
    todo->DueDate = qvdt::Encode(2024, 3, 1);
    todo->ReminderDate = qvdt::Encode(2024, 3, 4, 7, 30);

    EXPECT_TRUE(timer.Tick(inClockTimer, lastSmartAlert, 0));
    EXPECT_FALSE(inClockTimer);
    EXPECT_EQ(lastSmartAlert, qvdt::Now());
    EXPECT_EQ(calls, (QStringList{"backup", "/reminder.wav", "save", "cleanup"}));
    EXPECT_EQ(timer.dlgReminder->Rows()->RowCount(), 2);
    EXPECT_TRUE(timer.dlgReminder->isVisible());
    ASSERT_TRUE(timer.NxAlertWindow1->isVisible());
    EXPECT_EQ(timer.NxAlertWindow1->Text(), QStringLiteral("1 ") + GetText(2405));
    QTest::mouseClick(timer.NxAlertWindow1, Qt::LeftButton);
    EXPECT_EQ(todayPages, 1);

    // The edit command says that the to-do dialog is not there yet.
    timer.dlgReminder->ngReminder->selectRow(1);
    timer.dlgReminder->pbEditClick();
    EXPECT_EQ(dialogs.messages().size(), 1);
}

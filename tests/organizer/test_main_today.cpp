// The main window's organizer dialog commands: the OrganizerDialogOpen
// guards of the tray items, the clock timer around the alarm list, the
// new-alarm command beside the reminder window, the moment of the last
// today page, and the menu items, buttons and keys that reach them.
#include "../mainwindow/test_main_support.h"

#include "QVNextGrid.h"
#include "SPDay.h"
#include "dlg_PlannerYearly.h"
#include "dlg_Today.h"
#include "dlg_reminder.h"
#include "dlg_wecker.h"
#include "dlg_wecker_edit.h"
#include "main_timer_windows.h"
#include "myWebBrowser.h"
#include "uAlarm.h"
#include "uPlanner.h"
#include "uTodo.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Checks when the main window's organizer commands may open a dialog and what state they leave
// behind. SetUp fixes the time and installs a runner that logs each dialog's class name in runs,
// lets whileShown act in place of a user, and returns without showing the dialog itself. The tests
// trigger actions and then compare runs, joined by commas, with the names expected in that order.
// OrganizerDialogOpen is shared with the program, so a test that sets it by hand has to clear it
// again. The Ctrl+N test also logs from a timer, because the to-do dialog does not pass through
// the runner.
class OrganizerCommandsTest : public maintest::MainWindowTest
{
protected:
    // The class names of the dialogs run, in order.
    QStringList runs;
    // What happens while a dialog is shown (its class name given).
    std::function<void(QDialog&)> whileShown;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A fixed time lets the tests compare moments exactly, such as 9:30 on 4 March 2024 for
        // the today page and for a new alarm.
        qvdt::SetClock([] { return QDateTime(QDate(2024, 3, 4), QTime(9, 30)); });
        // The lambda captures the fixture, so TearDown has to take it out before the fixture is
        // destroyed.
        SetOrganizerDialogRunner([this](QDialog& dialog) {
            runs << QString::fromLatin1(dialog.metaObject()->className());
            // Calling an empty std::function throws, and several tests leave whileShown unset.
            if (whileShown)
                whileShown(dialog);
            // Rejected is returned even when whileShown clicks OK, so the alarm expected in the
            // new-alarm test must not depend on this result.
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        SetOrganizerDialogRunner(nullptr);
        // Freed here and not only in the test that creates it, so a failed assertion there leaves
        // no reminder window for the next test.
        FreeReminderWindow();
        qvdt::ResetClock();
        MainWindowTest::TearDown();
    }

    // The order of the three triggers matters: with no guard active it gives
    // "TdlgToday,TdlgWeckerBearbeiten,TdlgWecker" in runs.
    static void triggerTrayItems(TfrmMain& form)
    {
        form.mnuTrayShowToday->trigger();
        form.mnuTrayAlarmNew->trigger();
        form.mnuTrayAlarm->trigger();
    }
};

TEST_F(OrganizerCommandsTest, TrayItemsAndTheCommandsWaitForAnOpenOrganizerDialog)
{
    auto form = createWindow();
    // The flag is set by hand with no dialog open, so the flag alone must hold the commands back.
    OrganizerDialogOpen = true;
    triggerTrayItems(*form);
    form->ActionShowToday->trigger();
    form->ActionAlarmOpenList->trigger();
    EXPECT_TRUE(runs.isEmpty());
    // The new-alarm command itself does not look at the flag.
    form->ActionAlarmNew->trigger();
    EXPECT_EQ(runs.join(QLatin1Char(',')).toStdString(), "TdlgWeckerBearbeiten");
    OrganizerDialogOpen = false;

    runs.clear();
    triggerTrayItems(*form);
    EXPECT_EQ(runs.join(QLatin1Char(',')).toStdString(), "TdlgToday,TdlgWeckerBearbeiten,TdlgWecker");
}

TEST_F(OrganizerCommandsTest, TodayPageSetsTheFlagAndTheMomentBeforeItShows)
{
    auto form = createWindow();
    EXPECT_EQ(form->FLastTodayPage, 0);
    // Starts with the value the test does not expect, so a dialog that never appears fails the
    // check below.
    bool flagWhileShown = false;
    TDateTime momentWhileShown = 0;
    whileShown = [&](QDialog& dialog) {
        if (!qobject_cast<TdlgToday*>(&dialog))
            return;
        flagWhileShown = OrganizerDialogOpen;
        momentWhileShown = form->FLastTodayPage;
        // A second organizer dialog from the tray does not open.
        triggerTrayItems(*form);
    };
    form->mnuShowToday->trigger();
    EXPECT_EQ(runs.join(QLatin1Char(',')).toStdString(), "TdlgToday");
    EXPECT_TRUE(flagWhileShown);
    // The moment is read while the dialog is up, which shows that it was stored before the dialog
    // ran and not after it closed.
    EXPECT_EQ(momentWhileShown, qvdt::Encode(2024, 3, 4, 9, 30));
    EXPECT_EQ(form->FLastTodayShown, form->FLastTodayPage);
    EXPECT_FALSE(OrganizerDialogOpen);

    // The flag is cleared also when the dialog ends with an exception.
    whileShown = [](QDialog&) { throw std::runtime_error("dialog failed"); };
    // Called directly and not through trigger, because Qt does not support exceptions thrown
    // across a signal-slot connection.
    EXPECT_THROW(form->ActionShowTodayExecute(), std::runtime_error);
    EXPECT_FALSE(OrganizerDialogOpen);
}

TEST_F(OrganizerCommandsTest, AlarmListStopsTheClockWhileItIsOpen)
{
    auto form = createWindow();
    form->TimerClock->start();
    // Starts as true so that the check for a stopped clock fails if the list never opens.
    bool clockWhileShown = true;
    whileShown = [&](QDialog& dialog) {
        if (!qobject_cast<TdlgWecker*>(&dialog))
            return;
        clockWhileShown = form->TimerClock->isActive();
        EXPECT_TRUE(OrganizerDialogOpen);
        triggerTrayItems(*form);
    };
    form->pbAlarm->trigger();
    EXPECT_EQ(runs.join(QLatin1Char(',')).toStdString(), "TdlgWecker");
    EXPECT_FALSE(clockWhileShown);
    EXPECT_TRUE(form->TimerClock->isActive());
    EXPECT_FALSE(OrganizerDialogOpen);

    // A clock that was not running yet is not started by the list.
    form->TimerClock->stop();
    // whileShown is still set, so the flag and the tray items are checked a second time, now with
    // the clock stopped beforehand.
    form->mnuWeckerEinstellungen->trigger();
    EXPECT_FALSE(form->TimerClock->isActive());
}

TEST_F(OrganizerCommandsTest, NewAlarmWaitsForTheReminderWindowAndAddsToTheList)
{
    auto form = createWindow();
    CreateReminderWindow();
    ReminderWindows->dlgReminder->show();
    form->ActionAlarmNew->trigger();
    form->pbAlarmNew->trigger();
    form->mnuWeckerNeu->trigger();
    form->ActionAlarmOpenList->trigger();
    EXPECT_TRUE(runs.isEmpty());
    // Hiding is enough to release the command; the reminder window still exists when the editor
    // opens below.
    ReminderWindows->dlgReminder->hide();

    // The clock runs so that the check in the editor can tell this command from the alarm list,
    // which stops it.
    form->TimerClock->start();
    whileShown = [&](QDialog& dialog) {
        auto* editor = qobject_cast<TdlgWeckerBearbeiten*>(&dialog);
        // A failed ASSERT returns from the lambda only; the test itself carries on after the
        // trigger.
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Alarm(), nullptr);
        EXPECT_FALSE(OrganizerDialogOpen);
        EXPECT_TRUE(form->TimerClock->isActive());
        editor->show();
        editor->pbOK->click();
    };
    form->pbAlarmNew->trigger();
    ASSERT_EQ(form->FAlarmList->Items().Count(), 1);
    // The time was not touched in the editor, so a new alarm starts at the current time of the
    // fixed clock.
    EXPECT_EQ(qvdt::ToDateTime(form->FAlarmList->Items()[0]->RemindTime),
              QDateTime(QDate(2024, 3, 4), QTime(9, 30)));
}

TEST_F(OrganizerCommandsTest, KeysMenuItemsAndTheYearlyEntries)
{
    auto form = createWindow();
    EXPECT_EQ(form->ActionShowToday->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    EXPECT_EQ(form->ActionAlarmNew->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+A")));
    EXPECT_TRUE(form->mnuTools->actions().contains(form->mnuShowToday));
    EXPECT_TRUE(form->mnuTools->actions().contains(form->mnuWeckerNeu));
    EXPECT_TRUE(form->mnuTools->actions().contains(form->mnuWeckerEinstellungen));
    // The captions give it "..." and an accelerator of its menu.
    EXPECT_EQ(form->mnuShowToday->text().remove(QLatin1Char('&')).toStdString(),
              "Today's overview...\tCtrl+Shift+T");

    TPlannerItemYearly* entry = form->FPlanner->AddYearly();
    entry->Date = qvdt::Encode(2001, 3, 4);
    // A marker that belongs to no yearly entry: when the generated items are rebuilt, nothing
    // makes it again, so its absence proves the rebuild.
    TSPPlanItem* generated = form->FPlanner->AddGeneratedItem(
        QStringLiteral("shown"), clRed, qvdt::Encode(2024, 3, 4), qvdt::Encode(2024, 3, 4));
    ASSERT_NE(generated, nullptr);
    // Showing the dialog is all that happens here, so the entry's move from 2001 to 2024 needs no
    // edit by the user.
    whileShown = [](QDialog& dialog) { dialog.show(); };
    form->mnuPlannerYearly->trigger();
    EXPECT_EQ(runs.join(QLatin1Char(',')).toStdString(), "TdlgPlannerYearly");
    EXPECT_EQ(entry->Date, qvdt::Encode(2024, 3, 4));
    // The generated calendar entries are made again afterwards.
    EXPECT_FALSE(form->FPlanner->HasGeneratedItem(QStringLiteral("shown"), qvdt::Encode(2024, 3, 4)));
}

TEST_F(OrganizerCommandsTest, CtrlNOpensTheNewEntryDialogOfTheOrganizerModuleShown)
{
    auto form = createWindow();
    showAndStart(*form);
    // The to-do dialog runs by itself: it is closed once it shows.
    QTimer closer;
    // With interval 0 the timer fires on each turn of the event loop, including the dialog's own
    // loop, which would otherwise keep keyClick from returning.
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [this] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            runs << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    closer.start();
    const struct
    {
        QWidget* page;
        QWidget* focus;
        const char* dialog;
    } modules[] = {
        {form->tsRightTodo, form->NextGridTodo1, "TdlgTodoEdit"},
        {form->tsRightCalendar, form->SPWeekPlanner1, "TdlgPlannerEdit"},
        {form->tsRightAdr, form->NextGridAdr1, "TdlgAdrEdit"},
    };
    for (const auto& module : modules) {
        runs.clear();
        form->ShowModule(module.page);
        // Window shortcuts work in the active window.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(module.focus, Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(runs.join(QLatin1Char(',')).toStdString(), module.dialog);
    }
}

TEST_F(OrganizerCommandsTest, TodayPageIsEmptyUntilStartUpIsComplete)
{
    auto form = createWindow();
    // Filled beforehand, so an empty result proves that the text was cleared and not just left
    // alone.
    QString html = QStringLiteral("old");
    form->BuildTodayHtml(html);
    EXPECT_TRUE(html.isEmpty());

    showAndStart(*form);
    ASSERT_TRUE(AAA.StartupComplete);
    TTodoListItem* todo = form->FTodoList->Add();
    todo->Subject = QStringLiteral("Pay <rent>");
    // Three days before the fixed date, so the entry is overdue.
    todo->DueDate = qvdt::Encode(2024, 3, 1);
    form->BuildTodayHtml(html);
    EXPECT_TRUE(html.contains(QStringLiteral("<li>Pay &lt;rent&gt;"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("{todolist}")));

    // The window shows the page the main window builds.
    whileShown = [](QDialog& dialog) {
        dialog.show();
        auto* today = qobject_cast<TdlgToday*>(&dialog);
        ASSERT_NE(today, nullptr);
        // The plain text shows the escaped &lt; and &gt; as the characters typed in the subject.
        EXPECT_TRUE(today->wbPreview->toPlainText().contains(QStringLiteral("Pay <rent>")));
        dialog.hide();
    };
    form->ActionShowToday->trigger();
    EXPECT_EQ(runs.size(), 1);
}

} // namespace

#pragma once
// The windows the clock tick drives and its way to the main window: the
// reminder window (TdlgReminder, the program's second form) and the
// smart-alert pop-up, with the routines of the main window the tick and
// the reminder window call, handed in as hooks. One object for the whole
// run: created by the program block right after the main window
// (CreateReminderWindow) and freed after it (FreeReminderWindow).
//
// The main window's clock handler is then one call on its own fields:
//
//     void TfrmMain::TimerClockTimer()
//     {
//         ReminderWindows->Tick(FInClockTimer, FLastSmartAlert, std::max(FLastTodayPage, FLastTodayShown));
//     }
//
// and the hooks are set once the main window has its lists:
//
//     ReminderWindows->SetLists({FAlarmList, FTodoList, SPPlannerSource1, FPlanner, FAdrList});
//     ReminderWindows->OnSaveAll = [] { frmMain->SaveAll(false, false); };
//     ReminderWindows->OnAutoBackup = [] { frmMain->AutoBackup(); };
//     ReminderWindows->OnDailyCleanup = [] { frmMain->DailyCleanup(false); };
//     ReminderWindows->OnUpdateTodoRow = [](TTodoListItem* item) { frmMain->UpdateTodoRow(item); };
//     ReminderWindows->OnShowToday = [] { frmMain->ActionShowTodayExecute(); };
//
// Hooks that are not set do nothing; entry dialogs that are not set make
// the reminder window say that editing is not available.
#include "main_timer_logic.h"

#include <QObject>

#include <functional>

class QIcon;
class QVAlertWindow;
class TdlgReminder;

// The image of a reminder row (ReminderImageAlarm .. ReminderImageContact):
// the icon of the alarm command or of the module the reminder comes from;
// a null icon for other indices. TClockTimerWindows gives the reminder rows
// these images.
QIcon ReminderImageIcon(int imageIndex);

class TClockTimerWindows : public QObject, public TClockTimerHost
{
    Q_OBJECT

public:
    TClockTimerWindows();
    ~TClockTimerWindows() override;

    // Without an owner window; freed with this object.
    TdlgReminder* dlgReminder;
    QVAlertWindow* NxAlertWindow1;

    void SetLists(const TReminderLists& lists);
    const TReminderLists& Lists() const { return FLists; }

    // One tick with the global settings on the main window's fields (see
    // ClockTimerTick).
    bool Tick(bool& inClockTimer, TDateTime& lastSmartAlert, TDateTime lastTodayPage);

    std::function<void()> OnAutoBackup;
    std::function<void()> OnDailyCleanup;
    std::function<void()> OnSaveAll;
    std::function<void(TTodoListItem*)> OnUpdateTodoRow;
    std::function<void(TTodoListItem*)> OnEditTodo;
    std::function<void(TSPPlanItem*)> OnEditPlannerItem;
    std::function<void(TAdrItem*)> OnEditContact;
    // A click on the smart alert: the today page.
    std::function<void()> OnShowToday;
    // Plays a sound file; the system services' PlaySoundFile unless
    // replaced.
    std::function<void(const QString&)> OnPlaySound;

    // TClockTimerHost
    void AutoBackup() override;
    void DailyCleanup() override;
    void ShowReminderWindow() override;
    void ReminderRowsSorted() override;
    void PlaySoundFile(const QString& fileName) override;
    void ShowSmartAlert(const QString& caption, const QString& text, const QString& linkText) override;
    void SaveAll() override;
    void UpdateTodoRow(TTodoListItem* item) override;
    bool EditTodo(TTodoListItem* item) override;
    bool EditPlannerItem(TSPPlanItem* item) override;
    bool EditContact(TAdrItem* item) override;

private:
    TReminderLists FLists;
    // The last run of the reminder passes that raised nothing.
    TReminderScanCache FScanCache;
};

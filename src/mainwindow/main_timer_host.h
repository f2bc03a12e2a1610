#pragma once
// The clock timer of the main window with the windows it drives: the
// ten-second timer TimerClock, the tick's state, the reminder window and the
// smart-alert pop-up. The main window creates one, hands it its lists and
// the routines that belong to it (save all, the automatic backup, the daily
// clean-up, the to-do view, the entry dialogs, the today page), and starts
// TimerClock at the end of its deferred start.
//
//     FClockTimer = new TClockTimer(this);
//     FClockTimer->SetLists({&FAlarmList, &FTodoList, SPPlannerSource1, &FPlanner, &FAdrList});
//     FClockTimer->OnSaveAll = [this] { SaveAll(false, false); };
//     FClockTimer->OnAutoBackup = [this] { AutoBackup(); };
//     FClockTimer->OnDailyCleanup = [this] { DailyCleanup(false); };
//     ...
//     FClockTimer->TimerClock->start();   // deferred start, then StartupComplete
//
// ActionShowToday sets FClockTimer->Logic.FLastTodayPage to the current
// time; the alarm list dialog stops and restarts TimerClock around itself.
// Hooks that are not set do nothing; the entry dialogs that are not set make
// the reminder window say that editing is not available.
#include "main_timer_logic.h"

#include <QObject>

#include <functional>

class QTimer;
class QVAlertWindow;
class TdlgReminder;

class TClockTimer : public QObject, public TClockTimerHost
{
    Q_OBJECT

public:
    explicit TClockTimer(QObject* parent = nullptr);
    ~TClockTimer() override;

    // Interval 10000 ms; not running until the deferred start starts it.
    QTimer* TimerClock;
    TClockTimerLogic Logic;
    // Created here, without an owner window; freed with this object.
    TdlgReminder* dlgReminder;
    QVAlertWindow* NxAlertWindow1;

    void SetLists(const TReminderLists& lists);
    const TReminderLists& Lists() const { return FLists; }

    // One tick with the global settings (what TimerClock runs).
    void TimerClockTimer();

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
};

// The clock tick of the main window and the windows it drives.
#include "main.h"

#include <algorithm>

#include "SPSource.h"
#include "dlg_PlannerEdit.h"
#include "main_timer_windows.h"

// The single reminder window of the process, made by CreateReminderWindow and deleted by
// FreeReminderWindow. While it is null, showing it and the clock tick do nothing.
TClockTimerWindows* ReminderWindows = nullptr;

void CreateReminderWindow()
{
    if (ReminderWindows)
        return;
    ReminderWindows = new TClockTimerWindows();
    TfrmMain* form = frmMain;
    if (!form)
        return;
    // The lists are taken from the form as they stand at this call, so the form has to have set
    // them up before.
    ReminderWindows->SetLists(
        {form->FAlarmList, form->FTodoList, form->SPPlannerSource1, form->FPlanner, form->FAdrList});
    // The callbacks look up frmMain each time they run instead of keeping the form, so they do
    // nothing once it is null.
    ReminderWindows->OnSaveAll = [] {
        if (frmMain)
            frmMain->SaveAll(false, false);
    };
    ReminderWindows->OnAutoBackup = [] {
        if (frmMain)
            frmMain->AutoBackup();
    };
    ReminderWindows->OnDailyCleanup = [] {
        if (frmMain)
            frmMain->DailyCleanup(false);
    };
    ReminderWindows->OnUpdateTodoRow = [](TTodoListItem* item) {
        if (frmMain)
            frmMain->UpdateTodoRow(item);
    };
    // The reminder window's edit command on a to-do row.
    ReminderWindows->OnEditTodo = [](TTodoListItem* item) {
        if (frmMain)
            frmMain->EditTodo(item);
    };
    ReminderWindows->OnShowToday = [] {
        if (frmMain)
            frmMain->ActionShowTodayExecute();
    };
    // Calendar and contact rows open their entry dialogs; yearly and alarm
    // rows open nothing.
    ReminderWindows->OnEditPlannerItem = [](TSPPlanItem* item) { EditPlannerItem(item); };
    ReminderWindows->OnEditContact = [](TAdrItem* item) {
        // The contact grid is filled again only when EditContact returns true.
        if (frmMain && frmMain->EditContact(item))
            frmMain->FillAdrGrid();
    };
}

void ShowReminderWindow()
{
    if (ReminderWindows)
        ReminderWindows->ShowReminderWindow();
}

void FreeReminderWindow()
{
    delete ReminderWindows;
    // Clearing the pointer makes later ticks do nothing and lets CreateReminderWindow build a new
    // window.
    ReminderWindows = nullptr;
}

void TfrmMain::TimerClockTimer()
{
    // Tick gets the larger of the two today values, so whichever is later counts.
    if (ReminderWindows)
        ReminderWindows->Tick(FInClockTimer, FLastSmartAlert, std::max(FLastTodayPage, FLastTodayShown));
}

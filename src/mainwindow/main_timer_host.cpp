/*
 * Runs the reminder logic on a ten-second timer and carries out what it asks for. A tick hands the
 * lists and the reminder window's own rows to Logic, which calls back through the host methods.
 * These act on the two windows or forward to the hooks.
 */
#include "main_timer_host.h"

#include "dlg_reminder.h"
#include "myglobal.h"
#include "mytool_system.h"
#include "qvalertwindow.h"

#include <QTimer>

TClockTimer::TClockTimer(QObject* parent)
    : QObject(parent), TimerClock(new QTimer(this)), dlgReminder(new TdlgReminder(TReminderLists(), this)),
      NxAlertWindow1(new QVAlertWindow)
{
    TimerClock->setObjectName(QStringLiteral("TimerClock"));
    TimerClock->setInterval(10000);
    connect(TimerClock, &QTimer::timeout, this, &TClockTimer::TimerClockTimer);
    NxAlertWindow1->SetCloseDelay(7000);
    NxAlertWindow1->SetTextMarginLeft(50);
    // The hook is looked up at click time, so it may be set after construction.
    NxAlertWindow1->OnClick = [this] {
        if (OnShowToday)
            OnShowToday();
    };
}

TClockTimer::~TClockTimer()
{
    // A tick dereferences dlgReminder, so the timer stops before the windows go.
    TimerClock->stop();
    delete NxAlertWindow1;
    delete dlgReminder;
}

void TClockTimer::SetLists(const TReminderLists& lists)
{
    FLists = lists;
    dlgReminder->SetLists(lists);
}

void TClockTimer::TimerClockTimer()
{
    Logic.TimerClockTimer(AAA, FLists, *dlgReminder->Rows(), *this);
}

void TClockTimer::AutoBackup()
{
    if (OnAutoBackup)
        OnAutoBackup();
}

void TClockTimer::DailyCleanup()
{
    if (OnDailyCleanup)
        OnDailyCleanup();
}

void TClockTimer::ShowReminderWindow()
{
    // Runs once per row added, so three due reminders call it three times in one tick.
    dlgReminder->MyShow();
}

void TClockTimer::ReminderRowsSorted()
{
    dlgReminder->RefreshAndScrollToTop();
}

void TClockTimer::PlaySoundFile(const QString& fileName)
{
    // Without the :: the fallback would call this method again without end.
    if (OnPlaySound)
        OnPlaySound(fileName);
    else
        ::PlaySoundFile(fileName);
}

void TClockTimer::ShowSmartAlert(const QString& caption, const QString& text, const QString& linkText)
{
    NxAlertWindow1->Popup(caption, text, linkText);
}

void TClockTimer::SaveAll()
{
    if (OnSaveAll)
        OnSaveAll();
}

void TClockTimer::UpdateTodoRow(TTodoListItem* item)
{
    if (OnUpdateTodoRow)
        OnUpdateTodoRow(item);
}

bool TClockTimer::EditTodo(TTodoListItem* item)
{
    if (!OnEditTodo)
        return false;
    OnEditTodo(item);
    // True means only that the hook was called, not that the entry changed.
    return true;
}

bool TClockTimer::EditPlannerItem(TSPPlanItem* item)
{
    if (!OnEditPlannerItem)
        return false;
    OnEditPlannerItem(item);
    return true;
}

bool TClockTimer::EditContact(TAdrItem* item)
{
    if (!OnEditContact)
        return false;
    OnEditContact(item);
    return true;
}

/*
 * Connects the clock tick to the reminder window, the smart alert and the main window. Tick passes
 * this object as host to ClockTimerTick, which calls back into the overrides here; these drive the
 * two owned windows or forward to hooks. The rows belong to the reminder window, so the tick fills
 * the same rows it displays.
 */
#include "main_timer_windows.h"

#include "dlg_reminder.h"
#include "myglobal.h"
#include "myicons.h"
#include "mytool_system.h"
#include "qvalertwindow.h"

#include <QHash>
#include <QIcon>

QIcon ReminderImageIcon(int imageIndex)
{
    // The commands whose icons stand for the sources.
    const char* command = nullptr;
    switch (imageIndex) {
    case ReminderImageAlarm:
        command = "pbAlarm";
        break;
    case ReminderImageTodo:
        command = "NxOutlookBar1Todo";
        break;
    case ReminderImageCalendar:
        command = "NxOutlookBar1Calendar";
        break;
    case ReminderImageContact:
        command = "NxOutlookBar1Contacts";
        break;
    default:
        return QIcon();
    }
    // Asked at every paint of a row: each icon is looked up once per
    // program folder.
    static QString cachedFor;
    static QHash<int, QIcon> cache;
    if (cachedFor != AAA.ProgramDir) {
        cachedFor = AAA.ProgramDir;
        cache.clear();
    }
    auto found = cache.find(imageIndex);
    // A null icon is stored too, so a failed lookup is not repeated until the program folder
    // changes.
    if (found == cache.end())
        found = cache.insert(imageIndex, IconByName(CommandIconName(QLatin1String(command))));
    return *found;
}

TClockTimerWindows::TClockTimerWindows()
    : dlgReminder(new TdlgReminder(TReminderLists(), this)), NxAlertWindow1(new QVAlertWindow)
{
    TReminderRows::SetImageProvider(&ReminderImageIcon);
    NxAlertWindow1->SetCloseDelay(7000);
    NxAlertWindow1->SetTextMarginLeft(50);
    // The hook is tested at the click, so it may be set after construction.
    NxAlertWindow1->OnClick = [this] {
        if (OnShowToday)
            OnShowToday();
    };
}

TClockTimerWindows::~TClockTimerWindows()
{
    // Both windows were given a way back to this object, so they go first, while the hooks and
    // lists still exist.
    delete NxAlertWindow1;
    delete dlgReminder;
}

void TClockTimerWindows::SetLists(const TReminderLists& lists)
{
    // The tick and the window each get the lists, so a replacement must go through here to reach
    // both.
    FLists = lists;
    dlgReminder->SetLists(lists);
}

bool TClockTimerWindows::Tick(bool& inClockTimer, TDateTime& lastSmartAlert, TDateTime lastTodayPage)
{
    return ClockTimerTick(inClockTimer, lastSmartAlert, lastTodayPage, AAA, FLists, *dlgReminder->Rows(),
                          *this, nullptr, nullptr, &FScanCache);
}

void TClockTimerWindows::AutoBackup()
{
    if (OnAutoBackup)
        OnAutoBackup();
}

void TClockTimerWindows::DailyCleanup()
{
    if (OnDailyCleanup)
        OnDailyCleanup();
}

void TClockTimerWindows::ShowReminderWindow()
{
    dlgReminder->MyShow();
}

void TClockTimerWindows::ReminderRowsSorted()
{
    dlgReminder->RefreshAndScrollToTop();
}

void TClockTimerWindows::PlaySoundFile(const QString& fileName)
{
    // The leading :: below is needed: without it the name finds this method, which would call
    // itself without end.
    if (OnPlaySound)
        OnPlaySound(fileName);
    else
        ::PlaySoundFile(fileName);
}

void TClockTimerWindows::ShowSmartAlert(const QString& caption, const QString& text, const QString& linkText)
{
    NxAlertWindow1->Popup(caption, text, linkText);
}

void TClockTimerWindows::SaveAll()
{
    if (OnSaveAll)
        OnSaveAll();
}

void TClockTimerWindows::UpdateTodoRow(TTodoListItem* item)
{
    if (OnUpdateTodoRow)
        OnUpdateTodoRow(item);
}

bool TClockTimerWindows::EditTodo(TTodoListItem* item)
{
    // False reports that no editor is attached; true says only that the hook ran, not that the
    // item changed.
    if (!OnEditTodo)
        return false;
    OnEditTodo(item);
    return true;
}

bool TClockTimerWindows::EditPlannerItem(TSPPlanItem* item)
{
    if (!OnEditPlannerItem)
        return false;
    OnEditPlannerItem(item);
    return true;
}

bool TClockTimerWindows::EditContact(TAdrItem* item)
{
    if (!OnEditContact)
        return false;
    OnEditContact(item);
    return true;
}

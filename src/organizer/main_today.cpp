// The main window's organizer dialogs: the today page, the alarm list, the
// editor for a new alarm and the yearly entries, with their commands in the
// Tools menu, the tools toolbar, the tray menu and the keyboard.
//
// OrganizerDialogOpen is set while the today page or the alarm list is
// shown; the tray items, the tray icon, the hot key and every restore of the
// window do nothing then, so a second organizer dialog never opens above the
// first one.
#include "main.h"

#include "dlg_PlannerYearly.h"
#include "dlg_Today.h"
#include "dlg_reminder.h"
#include "dlg_wecker.h"
#include "dlg_wecker_edit.h"
#include "main_timer_windows.h"
#include "myglobal.h"
#include "mytranstext.h"
#include "uPlanner.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>

void TfrmMain::CreateAlarmAndTodayCommands()
{
    ActionShowToday->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    ActionAlarmNew->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+A")));
    addAction(ActionAlarmNew);
    connect(ActionAlarmNew, &QAction::triggered, this, &TfrmMain::ActionAlarmNewExecute);

    // Tools menu: items that run the actions (the actions keep the keys).
    auto boundItem = [this](const char* name, QAction* action) {
        auto* item = new QAction(mnuTools);
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, action, &QAction::trigger);
        mnuTools->addAction(item);
        return item;
    };
    mnuWeckerNeu = boundItem("mnuWeckerNeu", ActionAlarmNew);
    mnuWeckerEinstellungen = boundItem("mnuWeckerEinstellungen", ActionAlarmOpenList);
    mnuShowToday = boundItem("mnuShowToday", ActionShowToday);
    mnuTools->addSeparator();
    mnuPlannerYearly = new QAction(mnuTools);
    mnuPlannerYearly->setObjectName(QStringLiteral("mnuPlannerYearly"));
    connect(mnuPlannerYearly, &QAction::triggered, this, &TfrmMain::mnuPlannerYearlyClick);
    mnuTools->addAction(mnuPlannerYearly);

    // The tools toolbar of the notes module.
    pbAlarm = TBTools->addAction(QString());
    pbAlarm->setObjectName(QStringLiteral("pbAlarm"));
    connect(pbAlarm, &QAction::triggered, ActionAlarmOpenList, &QAction::trigger);
    pbAlarmNew = TBTools->addAction(QString());
    pbAlarmNew->setObjectName(QStringLiteral("pbAlarmNew"));
    connect(pbAlarmNew, &QAction::triggered, ActionAlarmNew, &QAction::trigger);
    TBTools->setVisible(true);
}

void TfrmMain::ApplyAlarmAndTodayCaptions()
{
    mnuWeckerNeu->setText(GetText(2383) + QStringLiteral("...\tCtrl+Shift+A"));
    mnuWeckerEinstellungen->setText(GetText(2036) + QStringLiteral("..."));
    mnuShowToday->setText(GetText(2449) + QStringLiteral("\tCtrl+Shift+T"));
    mnuPlannerYearly->setText(GetText(2538) + QStringLiteral("..."));
    pbAlarm->setText(GetText(2036));
    pbAlarmNew->setText(GetText(2383));
    ActionShowToday->setText(GetText(2449));
    ActionAlarmOpenList->setText(GetText(2036));
    ActionAlarmNew->setText(GetText(2383));
}

bool TfrmMain::IsReminderWindowVisible() const
{
    return ReminderWindows && ReminderWindows->dlgReminder && ReminderWindows->dlgReminder->isVisible();
}

// ---------------------------------------------------------------------------
// The today page
// ---------------------------------------------------------------------------

void TfrmMain::BuildTodayHtml(QString& Html)
{
    Html.clear();
    if (!AAA.StartupComplete)
        return;
    Html = BuildTodayPageHtml(FTodayTemplate, {FTodoList, SPPlannerSource1, FPlanner, FAdrList}, qvdt::Now());
}

void TfrmMain::ActionShowTodayExecute()
{
    if (OrganizerDialogOpen)
        return;
    OrganizerDialogOpen = true;
    auto* dialog = new TdlgToday([this] {
        QString html;
        BuildTodayHtml(html);
        return html;
    });
    const auto release = qScopeGuard([dialog] {
        OrganizerDialogOpen = false;
        dialog->deleteLater();
    });
    // The clock tick reads FLastTodayPage; both names hold the moment.
    FLastTodayPage = qvdt::Now();
    FLastTodayShown = FLastTodayPage;
    RunOrganizerDialog(*dialog);
}

void TfrmMain::mnuTrayShowTodayClick()
{
    if (!OrganizerDialogOpen)
        ActionShowToday->trigger();
}

// ---------------------------------------------------------------------------
// Alarms
// ---------------------------------------------------------------------------

void TfrmMain::ActionAlarmOpenListExecute()
{
    if (IsReminderWindowVisible() || OrganizerDialogOpen)
        return;
    const bool clockWasRunning = TimerClock && TimerClock->isActive();
    if (TimerClock)
        TimerClock->stop();
    OrganizerDialogOpen = true;
    const auto restore = qScopeGuard([this, clockWasRunning] {
        // The timer runs again only when it ran before (it starts with the
        // deferred start).
        if (TimerClock && clockWasRunning)
            TimerClock->start();
        OrganizerDialogOpen = false;
    });
    TdlgWecker dialog(FAlarmList, nullptr);
    RunOrganizerDialog(dialog);
}

void TfrmMain::mnuTrayAlarmClick()
{
    if (!OrganizerDialogOpen)
        pbAlarm->trigger();
}

void TfrmMain::ActionAlarmNewExecute()
{
    if (IsReminderWindowVisible() || !FAlarmList)
        return;
    TdlgWeckerBearbeiten editor(this, FAlarmList);
    RunOrganizerDialog(editor);
}

void TfrmMain::mnuTrayAlarmNewClick()
{
    if (!OrganizerDialogOpen)
        ActionAlarmNew->trigger();
}

// ---------------------------------------------------------------------------
// Yearly entries
// ---------------------------------------------------------------------------

void TfrmMain::mnuPlannerYearlyClick()
{
    if (!FPlanner)
        return;
    {
        TdlgPlannerYearly dialog(this, FPlanner);
        RunOrganizerDialog(dialog);
    }
    FPlanner->RemoveGeneratedItems();
}

// Placeholders of main-window routines that are still to be built. The
// start-up, the settings and the module switch already call them in their
// places; each does nothing, or the least that keeps the program usable and
// keeps the settings it touches intact.
//
// Whoever builds one of these routines in its own file deletes its
// placeholder here (a routine defined twice does not link).
#include "main.h"

#include <QAction>
#include <QTabWidget>
#include <QTableView>
#include <QWindow>

#include "main_cleanup.h"
#include "main_standins.h"
#include "myglobal.h"
#include "mysinglestart.h"
#include "mytool.h"
#include "noteobject.h"
#include "windowactivation.h"

// ---- tab groups and clips -------------------------------------------------------

void TfrmMain::FillGroupList() {}

void TfrmMain::FillClipList(const QString& folder)
{
    FClipFolder = folder;
}

// ---- clean-up and backup ------------------------------------------------

void TfrmMain::AutoBackup() {}

void TfrmMain::DailyCleanup(bool force)
{
    // The clean-up itself (main_cleanup); the clock tick adds its call.
    ::DailyCleanup(AAA, FLastCleanup, force, qvdt::Now());
}

// ---- tray, minimize and restore ------------------------------------------------------

bool TfrmMain::WMSysCommand(int command)
{
    switch (command) {
    case SC_MINIMIZE:
        showMinimized();
        return true;
    case SC_RESTORE:
        showNormal();
        RestoreFromTray();
        return true;
    default:
        return false; // SC_CLOSE closes the program
    }
}

void TfrmMain::ActionToTraybarExecute() {}

void TfrmMain::CloseNotesOnMinimize(bool) {}

void TfrmMain::RestoreFromTray()
{
    if (OrganizerDialogOpen)
        return;
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    if (windowHandle())
        ActivateWindowWithToken(windowHandle(), FActivationToken);
}

void TfrmMain::TrayIcon1Click()
{
    RestoreFromTray();
}

void TfrmMain::mnuTrayRestoreClick()
{
    RestoreFromTray();
}

void TfrmMain::QVHotKey1HotKey() {}

void TfrmMain::mnuTrayPopup() {}

// ---- window messages -------------------------------------------------------------------

void TfrmMain::WMDpiChanged() {}

void TfrmMain::UpdateDpiImages() {}

// ---- options and small commands ----------------------------------------------------------

void TfrmMain::ShowOptions(const QString&) {}

void TfrmMain::ApplyLanguage()
{
    ApplyComponentCaptions();
}

void TfrmMain::UpdateUserTextMenu() {}

void TfrmMain::mnuOptionToolbarLockClick()
{
    // Keeps the setting until the toolbar lock itself is built.
    mnuLockToolbar->setChecked(!mnuLockToolbar->isChecked());
}

void TfrmMain::mnuAlwaysOnTopClick()
{
    // Keeps the setting until always-on-top itself is built.
    mnuAlwaysOnTop->setChecked(!mnuAlwaysOnTop->isChecked());
}

void TfrmMain::mnuOptionGeneralClick() {}

void TfrmMain::mnuIconAutostartClick() {}

void TfrmMain::mnuIconDesktopClick() {}

void TfrmMain::mnuIconStartMenuClick() {}

void TfrmMain::mnuHelpContentsClick() {}

void TfrmMain::mnuAboutClick() {}

void TfrmMain::mnuBugReportClick() {}

void TfrmMain::mnuDeleteVEDEVORE_INIClick() {}

void TfrmMain::mnuOptionsPopup() {}

void TfrmMain::ShowUninstallDialog() {}

void LoadToolbarLayout(const QString&, QWidget*) {}

void SaveToolbarLayout(const QString&, QWidget*) {}

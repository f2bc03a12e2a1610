// The toolbar commands of the main window: locking the note toolbars and
// customizing them.
#include "main.h"

#include <QAction>
#include <QToolBar>

#include "dlg_tbcustomize.h"
#include "qvToolbarDock.h"

void TfrmMain::mnuOptionToolbarLockClick()
{
    auto* dock = qobject_cast<TToolbarDock*>(TBDock1);
    if (!dock)
        return;
    // Locks when dragging is on, unlocks when it is off.
    LockToolbars(dock, dock->AllowDrag());
    const bool locked = !dock->AllowDrag();
    mnuLockToolbar->setChecked(locked);
    if (mnuOptionToolbarLock)
        mnuOptionToolbarLock->setChecked(locked);
}

void TfrmMain::mnuOptionToolbarCustomizeClick()
{
    CustomizeToolbars({TBFile, TBEdit, TBStyle, TBColor, TBFont, TBTable, TBTools}, this);
}

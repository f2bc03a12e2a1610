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

#include "main_cleanup.h"
#include "main_standins.h"
#include "myglobal.h"
#include "mytool.h"
#include "noteobject.h"

// ---- clean-up and backup ------------------------------------------------

void TfrmMain::DailyCleanup(bool force)
{
    // The clean-up itself (main_cleanup); the clock tick adds its call.
    ::DailyCleanup(AAA, FLastCleanup, force, qvdt::Now());
}

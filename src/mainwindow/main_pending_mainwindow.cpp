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

// ---- note tree and folder index ---------------------------------------------

void TfrmMain::FillNoteTree() {}

TNoteNode* TfrmMain::AddTreeNode(TNoteNode*, const QString&, int)
{
    return nullptr;
}

TNoteNodeData* TfrmMain::NodeData(TNoteNode*) const
{
    return nullptr;
}

QString TfrmMain::NodePath(TNoteNode*) const
{
    return IncludeTrailingBackslash(AAA.NotesDir);
}

TNoteNode* TfrmMain::SelectedFolderNode() const
{
    return FRootNode;
}

QString TfrmMain::NoteFileExt(int kind) const
{
    switch (kind) {
    case nkRichText:
        return QStringLiteral(".rvf");
    case nkEncrypted:
        return QStringLiteral(".rvfenc");
    case nkTable:
        return QStringLiteral(".tbl");
    case nkDiagram:
        return QStringLiteral(".dgr");
    default:
        return QString();
    }
}

int TfrmMain::NoteImageIndex(int, const QString&, bool) const
{
    return -1;
}

TNoteNode* TfrmMain::SelectFirstExistingNote()
{
    return nullptr;
}

void TfrmMain::SaveFolderIndex() {}

// ---- note tabs ----------------------------------------------------------------

TNoteObject* TfrmMain::OpenNewTab()
{
    auto* sheet = new TNoteTabSheet(QVPageControl1);
    sheet->setObjectName(QStringLiteral("TabSheetNote"));
    sheet->setAccessibleName(QStringLiteral("Note"));
    QVPageControl1->addTab(sheet, QString());
    QVPageControl1->setCurrentWidget(sheet);
    sheet->Note = CreateNoteObject(sheet, NoteKindRichText);
    QVPageControl1Change();
    return sheet->Note;
}

void TfrmMain::CloseTab(TNoteTabSheet*) {}

void TfrmMain::CloseAllTabs() {}

bool TfrmMain::IsTabLocked(TNoteTabSheet* tab) const
{
    const TNoteObject* note = NoteOfTab(tab);
    return note && note->TabLocked;
}

void TfrmMain::UpdateTabWidth() {}

void TfrmMain::QVPageControl1Change() {}

void TfrmMain::ActionNewTabExecute()
{
    OpenNewTab();
}

void TfrmMain::WMCloseTab() {}

TNoteTabSheet* TfrmMain::TabSheet(int index) const
{
    return qobject_cast<TNoteTabSheet*>(QVPageControl1->widget(index));
}

TNoteObject* TfrmMain::NoteOfTab(TNoteTabSheet* tab) const
{
    return tab ? tab->Note : nullptr;
}

// ---- tab groups and clips -------------------------------------------------------

bool TfrmMain::SaveTabGroup(const QString&)
{
    return false;
}

bool TfrmMain::OpenTabGroup(const QString&, bool)
{
    return false;
}

void TfrmMain::FillGroupList() {}

void TfrmMain::FillClipList(const QString& folder)
{
    FClipFolder = folder;
}

// ---- current note and save-all ----------------------------------------------------

TNoteObject* TfrmMain::CurrentNote() const
{
    return NoteOfTab(qobject_cast<TNoteTabSheet*>(QVPageControl1->currentWidget()));
}

void TfrmMain::SaveCurrentNoteIfModified() {}

void TfrmMain::SaveAll(bool, bool)
{
    FFolderNotesClosed = false;
    // The notes part (tab group, modified notes, closing encrypted and
    // folder notes) comes with the note tabs; it runs only once start-up is
    // complete. The rest runs always.
    QVPageControl1Change();
    SaveOrganizerLists();
    SaveFolderIndex();
    const QString columnsFile = IncludeTrailingBackslash(AAA.ConfigDir) + QStringLiteral("quorvane2.ini");
    NxGridSaveColumns(NextGridTodo1, columnsFile, QStringLiteral("Todo"));
    NxGridSaveColumns(NextGridPlanner1, columnsFile, QStringLiteral("Planner"));
    NxGridSaveColumns(NextGridAdr1, columnsFile, QStringLiteral("Adr"));
}

bool TfrmMain::LoadNoteIntoActiveTab(const QString&)
{
    return false;
}

bool TfrmMain::FindTabByFile(const QString&)
{
    return false;
}

void TfrmMain::ClearCurrentTab() {}

void TfrmMain::FocusNoteEditor() {}

void TfrmMain::ApplyEditorColors() {}

void TfrmMain::ResetEditorForNewNote() {}

void TfrmMain::WMFocusEditor()
{
    FocusNoteEditor();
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

void TfrmMain::WMCopyData(const QString&) {}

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

// The backup wizard and the automatic backup in the main window: the
// window serves the wizard as its BackupHost (save, settings, tabs, note
// tree, tray icon), opens it from its Backup command and runs it
// unattended from the clock tick; the daily clean-up of old files.
#include "main.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTabWidget>

#include "dlg_backup.h"
#include "dlg_backup_engine.h"
#include "dlg_reminder.h"
#include "main2.h"
#include "main_cleanup.h"
#include "main_timer_windows.h"
#include "myglobal.h"
#include "noteobject.h"

namespace {

class MainWindowBackupHost : public BackupHost
{
public:
    explicit MainWindowBackupHost(TfrmMain& window) : window(window) {}

    void SaveAll() override { window.SaveAll(false, false); }
    void SaveSettings() override { ::SaveSettings(); }

    bool CloseAllNoteTabs() override
    {
        closedTabs.clear();
        window.ActionSaveAllExecute();
        // Nothing is closed while a note could not be saved: its text
        // lives only in its editor.
        for (int index = 0; index < window.QVPageControl1->count(); ++index)
            if (TNoteObject* note = window.NoteOfTab(window.TabSheet(index)))
                if (note->IsModified() && !note->FileName.isEmpty())
                    return false;
        for (int index = 0; index < window.QVPageControl1->count(); ++index) {
            TNoteObject* note = window.NoteOfTab(window.TabSheet(index));
            if (!note || note->FileName.isEmpty())
                continue;
            closedTabs.append({note->FileName, note->TabLocked});
            // Locked tabs close too; they come back locked.
            note->TabLocked = false;
        }
        window.CloseAllTabs();
        window.ClearCurrentTab();
        const TNoteObject* left = window.QVPageControl1->count() == 1
                                      ? window.NoteOfTab(window.TabSheet(0))
                                      : nullptr;
        return window.QVPageControl1->count() == 1 && (!left || left->FileName.isEmpty());
    }

    void ReopenNoteTabs() override
    {
        bool first = true;
        for (const ClosedTab& tab : std::as_const(closedTabs)) {
            if (!QFileInfo(tab.fileName).isFile())
                continue;
            window.OpenNote(tab.fileName, !first);
            first = false;
            if (tab.locked)
                if (TNoteObject* note = window.CurrentNote())
                    if (note->FileName == tab.fileName && !note->TabLocked)
                        window.SetTabLocked(window.TabSheet(window.QVPageControl1->currentIndex()), true);
        }
        closedTabs.clear();
    }

    void RefreshNoteList() override
    {
        window.ActionRefreshNotelistExecute();
        // That refreshes only what is shown. The tree is rebuilt from the
        // restored folder in any case: a tree kept from before would list
        // notes that are gone, lack the restored ones, and write its colours
        // over the restored folder index at the next full save.
        const bool treeShown =
            window.IsNotesModule() && window.QVPageControlLeft->currentWidget() == window.TabSheetNotes;
        if (!treeShown)
            window.ReloadNoteTree();
    }

    void KeepUnsavedNotes() override { window.KeepUnsavedNotes(); }

    void HideTrayIcon() override
    {
        if (window.TrayIcon1)
            window.TrayIcon1->hide();
    }

    void HoldClock(bool hold) override
    {
        // The clock's guard against running into itself keeps its ticks
        // from doing anything.
        if (hold && !clockHeld) {
            clockWasRunning = window.FInClockTimer;
            window.FInClockTimer = true;
            clockHeld = true;
        } else if (!hold && clockHeld) {
            window.FInClockTimer = clockWasRunning;
            clockHeld = false;
        }
    }

    QString NoteLocationCaption() const override
    {
        if (!window.PanelNoteLocation || window.PanelNoteLocation->isHidden() || !window.LabelNoteLocation)
            return QString();
        return window.LabelNoteLocation->text();
    }

private:
    bool clockHeld = false;
    bool clockWasRunning = false;
    struct ClosedTab
    {
        QString fileName;
        bool locked = false;
    };
    TfrmMain& window;
    QList<ClosedTab> closedTabs;
};

} // namespace

std::unique_ptr<BackupHost> NewMainWindowBackupHost(TfrmMain& window)
{
    return std::make_unique<MainWindowBackupHost>(window);
}

namespace {

bool reminderWindowShown()
{
    return ReminderWindows && ReminderWindows->dlgReminder && ReminderWindows->dlgReminder->isVisible();
}

} // namespace

void TfrmMain::ActionBackupExecute()
{
    if (reminderWindowShown())
        return;
    SaveAll(false, false);
    MainWindowBackupHost host(*this);
    ShowBackupWizard(this, host);
}

void TfrmMain::AutoBackup()
{
    MainWindowBackupHost host(*this);
    ::AutoBackup(AAA, host, [this, &host](const QString& fileName) { RunUnattendedBackup(this, host, fileName); });
}

void TfrmMain::DailyCleanup(bool force)
{
    ::DailyCleanup(AAA, FLastCleanup, force, qvdt::Now());
}

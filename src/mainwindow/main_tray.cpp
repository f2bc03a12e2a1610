// Tray, minimize and restore: the window goes to the tray (or the task bar)
// instead of closing or minimizing as the settings say, saving everything
// and closing the notes that should not stay open while the user is away;
// it comes back through the tray icon and its menu, the global hot key, a
// later start of the program and the task bar.
//
// Where the desktop has no tray, closing and minimizing behave as with the
// tray options off: a close really closes, a minimize (and the to-tray
// command) minimizes to the task bar.
#include "main.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "dlg_password.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytool_system.h"
#include "noteobject.h"
#include "qvProgress.h"
#include "qvrichedit.h"
#include "windowactivation.h"

namespace {

std::function<bool()>& trayAvailableCheck()
{
    static std::function<bool()> check;
    return check;
}

// Sets a flag for the lifetime of the object.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : flag(flag), previous(flag) { flag = true; }
    ~FlagScope() { flag = previous; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag;
    bool previous;
};

} // namespace

bool IsTrayAvailable()
{
    const std::function<bool()>& check = trayAvailableCheck();
    return check ? check() : QSystemTrayIcon::isSystemTrayAvailable();
}

void SetTrayAvailableCheck(std::function<bool()> check)
{
    trayAvailableCheck() = std::move(check);
}

// ---- going away -----------------------------------------------------------------------------

bool TfrmMain::WMSysCommand(int command)
{
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        // Without a tray there is nothing to come back from: the close closes.
        if (!AAA.MinimizeOnClose || !IsTrayAvailable())
            return false;
        ActionToTraybarExecute();
        return true;
    case SC_MINIMIZE:
        goToTrayOrMinimize(false);
        return true;
    case SC_RESTORE: {
        {
            FlagScope changing(FChangingWindowState);
            // A minimized window comes back as it was before (maximized
            // too); a shown one becomes a normal window.
            if (isMinimized())
                showUnminimized();
            else
                showNormal();
        }
        RestoreFromTray();
        return true;
    }
    default:
        return false;
    }
}

void TfrmMain::goToTrayOrMinimize(bool minimizeDone)
{
    if (AAA.TrayOnMinimize && IsTrayAvailable()) {
        ActionToTraybarExecute();
        return;
    }
    if (!minimizeDone && !isMinimized()) {
        FlagScope changing(FChangingWindowState);
        showMinimized();
    }
    CloseNotesOnMinimize(AAA.CloseAllNotesOnMinimize);
}

void TfrmMain::showTrayIcon()
{
    if (TrayIcon1->icon().isNull()) {
        QIcon icon = windowIcon();
        if (icon.isNull())
            icon = style()->standardIcon(QStyle::SP_ComputerIcon);
        TrayIcon1->setIcon(icon);
    }
    TrayIcon1->show();
}

void TfrmMain::ActionToTraybarExecute()
{
    if (!IsTrayAvailable()) {
        // No tray to come back from: the window goes to the task bar.
        goToTrayOrMinimize(false);
        return;
    }
    showTrayIcon();
    if (!TrayIcon1->isVisible())
        return;
    hide();
    // The window vanishes at once, before the saving starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A restore that came meanwhile (a later start of the program) has
    // brought the window back: it stays as it is, with its notes open.
    if (isVisible() && !isMinimized())
        return;
    CloseNotesOnMinimize(AAA.CloseAllNotesOnMinimize || AAA.Tray || AAA.MinimizeOnClose || AAA.TrayOnMinimize);
}

void TfrmMain::CloseNotesOnMinimize(bool closeFolderNotes)
{
    // Before start-up is complete the last session's tabs are not open yet.
    if (!AAA.StartupComplete)
        return;
    // The password of an encrypted note is being asked, or a dialog shows
    // its text (its backup copies, its print preview): the question or the
    // dialog is cancelled first, and the notes close once the command that
    // asked has ended, never under it.
    const bool viewsClosed = CloseEncryptedNoteViews();
    if (NotePasswordPromptActive() || viewsClosed) {
        CancelNotePasswordPrompt();
        QMetaObject::invokeMethod(
            this,
            [this, closeFolderNotes] {
                if ((isMinimized() || !isVisible()) && !AAA.Closing)
                    CloseNotesOnMinimize(closeFolderNotes);
            },
            Qt::QueuedConnection);
        return;
    }
    // Saves every note and list, writes "tabs.grp" with the tabs as they are
    // now, closes the encrypted notes and, with closeFolderNotes, the notes
    // of the note folders marked for it. A note that could not be saved
    // stays open with its changes.
    SaveAll(true, closeFolderNotes);
    // Under a modal dialog the tabs stay (their notes are kept by the
    // command that waits for it).
    if (AAA.CloseAllNotesOnMinimize && !ModalDialogOpen()) {
        // Locked tabs and the last tab stay; the note left in the current
        // tab was saved just now and is closed, unless its save failed.
        CloseAllTabs();
        TNoteObject* note = CurrentNote();
        if (note && !note->FileName.isEmpty() && !note->IsModified())
            ClearCurrentTab();
    }
    TrimWorkingSet();
}

// ---- coming back ------------------------------------------------------------------------------

void TfrmMain::showUnminimized()
{
    // Only the minimized state goes: a window that was maximized when it was
    // minimized comes back maximized, as the task bar brings it back.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
}

void TfrmMain::RestoreFromTray()
{
    // A modal alarm list or today page runs its own loop: nothing comes back
    // over it.
    if (OrganizerDialogOpen)
        return;
    {
        FlagScope changing(FChangingWindowState);
        if (isMinimized())
            showUnminimized();
        else
            show();
    }
    if (!AAA.Tray && TrayIcon1->isVisible())
        TrayIcon1->hide();
    ReshowProgressWindow();
    raise();
    // A modal dialog that is open takes the input: it comes in front of the
    // window and is the one activated, so it is not left behind it.
    QWidget* front = this;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this && modal->isVisible()) {
        modal->raise();
        front = modal;
    }
    front->activateWindow();
    if (front->windowHandle())
        ActivateWindowWithToken(front->windowHandle(), FActivationToken);
    FActivationToken.clear();
    // The tabs closed for the marked folders come back, unless a full save
    // since then kept them closed or all notes are to stay closed.
    if (FFolderNotesClosed) {
        FFolderNotesClosed = false;
        if (!AAA.CloseAllNotesOnMinimize)
            reopenClosedTabs(IncludeTrailingBackslash(AAA.ConfigDir) + QStringLiteral("tabs.grp"));
    }
}

void TfrmMain::reopenClosedTabs(const QString& groupFile)
{
    // The notes that stayed open keep their tabs, with their place in the
    // text and their undo steps: the closed ones come back in tabs of their
    // own. Only an empty tab left in view (every note was closed) takes the
    // group's first note.
    const TNoteObject* shown = CurrentNote();
    OpenTabGroup(groupFile, shown && !shown->FileName.isEmpty());
    // Each tab back at its place in the row as the file lists them; tabs
    // opened while the window was away follow.
    QStringList lines;
    LoadTextFileToStrings(groupFile, lines);
    int place = 0;
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            continue;
        const QString file = PathFromPortable(line.mid(equals + 1).trimmed());
        for (int index = place; index < QVPageControl1->count(); ++index) {
            const TNoteObject* note = NoteOfTab(TabSheet(index));
            if (note && !file.isEmpty() && note->FileName == file) {
                QVPageControl1->tabBar()->moveTab(index, place++);
                break;
            }
        }
    }
}

void TfrmMain::WMRestoreWindow(const QByteArray& activationToken)
{
    if (OrganizerDialogOpen)
        return;
    FActivationToken = activationToken;
    RestoreFromTray();
}

void TfrmMain::TrayIcon1Click()
{
    if (!OrganizerDialogOpen)
        RestoreFromTray();
}

void TfrmMain::mnuTrayRestoreClick()
{
    if (!OrganizerDialogOpen)
        RestoreFromTray();
}

void TfrmMain::QVHotKey1HotKey()
{
    // RestoreFromTray also brings a window that is shown already to the
    // front.
    if (!OrganizerDialogOpen)
        RestoreFromTray();
}

void TfrmMain::mnuTrayExitClick()
{
    // The tray's menu stays usable while a modal dialog is open. Closing
    // then would save, clean up and end the program under the dialog (a
    // backup being packed, the options half applied), and its own loop
    // would go on over a window torn down. The dialog comes to the front
    // instead, to be finished first.
    if (ModalDialogOpen()) {
        RestoreFromTray();
        return;
    }
    mnuExitClick();
}

void TfrmMain::mnuTrayPopup()
{
    // The paste item follows the current note editor's own paste test.
    bool canPaste = false;
    if (auto* note = dynamic_cast<TMyNote*>(CurrentNote()); note && note->RichEdit)
        canPaste = note->RichEdit->canPaste();
    mnuTrayPasteIntoNewNote->setEnabled(canPaste);
}

// ---- the window manager's minimize and restore ---------------------------------------------

void TfrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || FChangingWindowState || AAA.Closing)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const bool wasMinimized = change->oldState().testFlag(Qt::WindowMinimized);
    const bool minimized = windowState().testFlag(Qt::WindowMinimized);
    // Handled once the state change is over, as a posted call.
    if (minimized && !wasMinimized) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isMinimized() && !AAA.Closing)
                    goToTrayOrMinimize(true);
            },
            Qt::QueuedConnection);
    } else if (!minimized && wasMinimized) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!isMinimized() && isVisible() && !AAA.Closing)
                    RestoreFromTray();
            },
            Qt::QueuedConnection);
    }
}

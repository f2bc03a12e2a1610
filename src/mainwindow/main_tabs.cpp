// The note tabs QVPageControl1: creating, closing, locking and cycling tabs,
// their width, popup menu and close button, the tab change handler, and the
// tab-group files ("tabs.grp") that keep the open tabs between sessions.
#include "main.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include "QVGrid.h"
#include "qvdiagrambar.h"
#include "qvdiagramview.h"
#include "qvrichedit.h"
#include "mytool_forms.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "noteobject.h"
#include "notetree.h"

// Needs QVPageControl1 to exist. The mnuRightTab... actions are made even without the menu
// mnuRightTab, because mnuRightTabPopup sets their states without testing them for null.
void TfrmMain::createNoteTabCommands()
{
    QVPageControl1->setTabsClosable(true);
    connect(QVPageControl1, &QTabWidget::tabCloseRequested, this, &TfrmMain::QVPageControl1Close);
    QTabBar* bar = QVPageControl1->tabBar();
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this, &TfrmMain::mnuRightTabPopup);

    // Makes one action owned by ActionList1, or by the window when there is no list. An action
    // with a shortcut is also added to the window, since Qt fires a shortcut only for an action
    // that belongs to a widget. Those without one are reached through the popup menu.
    auto command = [this](const char* objectName, const QKeySequence& shortcut, void (TfrmMain::*handler)()) {
        auto* action = new QAction(ActionList1 ? ActionList1 : this);
        action->setObjectName(QLatin1String(objectName));
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            addAction(action);
        }
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    ActionCloseTab = command("ActionCloseTab", QKeySequence(QStringLiteral("Ctrl+W")), &TfrmMain::ActionCloseTabExecute);
    ActionCloseAllTabs = command("ActionCloseAllTabs", QKeySequence(QStringLiteral("Ctrl+Shift+W")),
                                 &TfrmMain::ActionCloseAllTabsExecute);
    ActionNextTab = command("ActionNextTab", QKeySequence(QStringLiteral("Ctrl+Tab")), &TfrmMain::ActionNextTabExecute);
    ActionPrevTab =
        command("ActionPrevTab", QKeySequence(QStringLiteral("Ctrl+Shift+Tab")), &TfrmMain::ActionPrevTabExecute);

    // The next and the previous note of the tree's folder, by the keys the
    // file menu shows beside them.
    command("ActionNextFile", QKeySequence(QStringLiteral("Ctrl+Shift+N")), &TfrmMain::ActionNextFileExecute);
    command("ActionPrevFile", QKeySequence(QStringLiteral("Ctrl+Shift+J")), &TfrmMain::ActionPrevFileExecute);

    mnuRightTabNew = command("mnuRightTabNew", QKeySequence(), &TfrmMain::ActionNewTabExecute);
    mnuRightTabClose = command("mnuRightTabClose", QKeySequence(), &TfrmMain::mnuRightTabCloseClick);
    mnuRightTabCloseAll = command("mnuRightTabCloseAll", QKeySequence(), &TfrmMain::ActionCloseAllTabsExecute);
    mnuLockTab = command("mnuLockTab", QKeySequence(), &TfrmMain::mnuLockTabClick);
    mnuLockTab->setCheckable(true);
    mnuRightTabSelectNoteInFolderPane =
        command("mnuRightTabSelectNoteInFolderPane", QKeySequence(), &TfrmMain::mnuRightTabSelectNoteInFolderPaneClick);
    if (mnuRightTab) {
        mnuRightTab->addAction(mnuRightTabNew);
        mnuRightTab->addAction(mnuRightTabClose);
        mnuRightTab->addAction(mnuRightTabCloseAll);
        mnuRightTab->addSeparator();
        mnuRightTab->addAction(mnuLockTab);
        mnuRightTab->addAction(mnuRightTabSelectNoteInFolderPane);
    }
}

// ---- tabs ------------------------------------------------------------------------------

TNoteTabSheet* TfrmMain::TabSheet(int index) const
{
    // Null for an index out of range, -1 included, and for a page of another class. NoteOfTab and
    // IsTabLocked accept that null, so callers can chain the three without a test of their own.
    return qobject_cast<TNoteTabSheet*>(QVPageControl1->widget(index));
}

TNoteObject* TfrmMain::NoteOfTab(TNoteTabSheet* tab) const
{
    return tab ? tab->Note : nullptr;
}

// A missing tab or a tab without a note counts as unlocked, so a caller that needs a real tab has
// to test for it separately.
bool TfrmMain::IsTabLocked(TNoteTabSheet* tab) const
{
    const TNoteObject* note = NoteOfTab(tab);
    return note && note->TabLocked;
}

// Adds a tab with an empty rich text note, brings it to the front and returns the note, or null
// when the tabs have become too narrow. The caller has to handle the null.
TNoteObject* TfrmMain::OpenNewTab()
{
    // Measures the tabs that are there, not the one to come. With a width of 1000, no overlap and
    // no scaling, 16 tabs give 1000 / 16 + 1 = 63 and a 17th is let in; 17 tabs give 59, below 60,
    // and the next is refused.
    UpdateTabWidth();
    // Room is only short on the screen: a tab control that is not shown has
    // no width to measure yet.
    if (QVPageControl1->count() >= 1 && QVPageControl1->isVisible() && FTabWidth < ScaleToDpi(60)) {
        ShowInfoMessage(QStringLiteral("Not enough space to insert new tabs"));
        return nullptr;
    }
    TNoteTabSheet* sheet = nullptr;
    {
        // Adding and selecting the sheet changes the current tab before the sheet has its note.
        // QVPageControl1Change returns at once while this flag is set; the guard clears it however
        // the block is left.
        FCreatingTab = true;
        const auto done = qScopeGuard([this] { FCreatingTab = false; });
        sheet = new TNoteTabSheet(QVPageControl1);
        sheet->setObjectName(QStringLiteral("TabSheetNote"));
        sheet->setAccessibleName(QStringLiteral("Note"));
        QVPageControl1->addTab(sheet, QString());
        QVPageControl1->setCurrentWidget(sheet);
        sheet->Note = CreateNoteObject(sheet, NoteKindRichText);
        UpdateTabWidth();
    }
    // The change handler was held back during the creation, so it is run here by hand, now that
    // the note exists and the flag is down.
    QVPageControl1Change();
    return sheet->Note;
}

// Closes one tab with its note. Nothing happens for the last remaining tab, a locked tab or a tab
// without a note, and a failed save also leaves the tab open. Callers can't take the closing for
// granted; the tab count or indexOf tells them.
void TfrmMain::CloseTab(TNoteTabSheet* tab)
{
    if (QVPageControl1->count() < 2 || !tab || IsTabLocked(tab) || !tab->Note)
        return;
    TNoteObject* note = tab->Note;
    // A note is given up only once it is safely on the disk.
    if (note->IsModified() && !note->FileName.isEmpty() && !note->Save())
        return;
    note->Close();
    // Cleared before the delete, because the tab stays in the control for a few more lines and a
    // change of the current tab in between must find null there, not a dead note.
    tab->Note = nullptr;
    delete note;
    const int index = QVPageControl1->indexOf(tab);
    // A neighbour is selected while the tab is still in place: tab 3 hands over to tab 2, tab 0 to
    // tab 1, which then moves up to 0. At least two tabs exist here, so the neighbour does too.
    if (QVPageControl1->currentIndex() == index)
        QVPageControl1->setCurrentIndex(index == 0 ? 1 : index - 1);
    // removeTab takes the page out of the control but does not delete it, so the sheet is deleted
    // separately.
    QVPageControl1->removeTab(QVPageControl1->indexOf(tab));
    delete tab;
    UpdateTabWidth();
}

void TfrmMain::CloseAllTabs()
{
    SetBusyCursor(1);
    // Runs from the last tab down, so that a removal does not shift the indexes still to come. Tab
    // 0 is left for the test below.
    for (int index = QVPageControl1->count() - 1; index >= 1; --index)
        CloseTab(TabSheet(index));
    // Tab 0 goes only if another tab stayed open, since one tab must remain. With tabs 0, 1 and 2
    // and a lock on 1, tab 2 closes, 1 stays and 0 closes; with no lock, tab 0 is the one that
    // remains.
    if (QVPageControl1->count() > 1)
        CloseTab(TabSheet(0));
    QVPageControl1Change();
    SetBusyCursor(0);
    UpdateTabWidth();
}

// With force the tab ends up locked whatever it was before, as OpenTabGroup needs; without it the
// lock is toggled, as the menu command needs. The picture is worked out after the change because
// it depends on the lock.
void TfrmMain::SetTabLocked(TNoteTabSheet* tab, bool force)
{
    TNoteObject* note = NoteOfTab(tab);
    if (!note)
        return;
    note->TabLocked = force ? true : !note->TabLocked;
    const int image = NoteImageIndex(note->NodeType, note->FileName, note->TabLocked);
    if (auto* myNote = dynamic_cast<TMyNote*>(note))
        myNote->SetTabImage(image);
    else
        QVPageControl1->setTabIcon(QVPageControl1->indexOf(tab), NoteImageIcon(image));
    ShowTabCloseButton();
}

void TfrmMain::UpdateTabWidth()
{
    const int count = QVPageControl1->count();
    const int widest = ScaleToDpi(170);
    // The single-tab case also keeps a count of 0 out of the division. With a width of 1000, no
    // overlap and no scaling, 4 tabs would get 251 and are held to 170, while 8 tabs get 126.
    FTabWidth = count <= 1 ? widest : std::min(QVPageControl1->width() / count + FTabRowOverlap + 1, widest);
    QVPageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(FTabWidth));
}

// Leaves a close button on the active tab alone, and none at all when there is one tab or the
// active one is locked. It has to run after each change of the lock, the active tab or the number
// of tabs.
void TfrmMain::ShowTabCloseButton()
{
    QTabBar* bar = QVPageControl1->tabBar();
    const int current = QVPageControl1->currentIndex();
    const bool show = QVPageControl1->count() > 1 && !IsTabLocked(TabSheet(current));
    for (int index = 0; index < bar->count(); ++index) {
        // The widget style decides on which side the close button sits, so both are looked at.
        for (const QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide}) {
            if (QWidget* button = bar->tabButton(index, side)) {
                const bool shown = show && index == current;
                // The tab bar keeps room for a button as large as it is, shown
                // or not: a hidden one takes none, so that the caption of a
                // narrow tab keeps that room. Setting the button again lays
                // the tab out for its new size.
                const QSize size = shown ? button->sizeHint() : QSize(0, 0);
                // Buttons that already have the right size are left alone, which spares the tab
                // bar a new layout.
                if (button->size() != size) {
                    button->resize(size);
                    bar->setTabButton(index, side, button);
                }
                button->setVisible(shown);
            }
        }
    }
}

// Brings toolbars, menus and panels in line with the note of the active tab. Besides a change of
// tab, the open and close commands call it directly, so it must stand being run again for the same
// tab. Notes that are not a TMyNote get just the command states and the close button.
void TfrmMain::QVPageControl1Change()
{
    if (FCreatingTab)
        return;
    UpdateNoteCommands();
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (note) {
        note->ShowRuler(mnuViewRuler && mnuViewRuler->isChecked() &&
                        (note->IsRichText() || note->IsRichTextReadOnly()));
        // The diagram tools start idle, and the element panel goes away
        // until it is asked for again on a diagram.
        BindDiagramActions(nullptr);
        if (mnuGraphIdle)
            mnuGraphIdle->setChecked(true);
        UpdateNoteCommands();
        // isHidden asks whether the panel itself was hidden, so this also works while the main
        // window is not on the screen.
        if (PanelDiagramButtons1 && !PanelDiagramButtons1->isHidden()) {
            PanelDiagramButtons1->hide();
            if (DiagramButtons1)
                DiagramButtons1->setDiagram(nullptr);
        }
        if (mnuDiagramElements) {
            // Unchecking the item must not run what is connected to it; the panel has been dealt
            // with above.
            const QSignalBlocker blocker(mnuDiagramElements);
            mnuDiagramElements->setChecked(false);
        }
        // There is one TBGraph for all notes. A diagram takes it into its own DiagramDock, which
        // makes that dock its parent; the other kinds use this to fetch it back, hidden, to the
        // front of the common dock. If it is already there nothing happens.
        const auto dockGraphToolbar = [this] {
            if (TBGraph && SpTBXDockGraph && TBGraph->parentWidget() != SpTBXDockGraph) {
                TBGraph->hide();
                if (auto* row = qobject_cast<QBoxLayout*>(SpTBXDockGraph->layout()))
                    row->insertWidget(0, TBGraph);
                else
                    TBGraph->setParent(SpTBXDockGraph);
            }
        };
        if (note->IsRichText() || note->IsRichTextReadOnly()) {
            // (This also gives an editor shown for the first time the
            // window's view settings.)
            RichViewEdit1CurParaStyleChanged();
            BindClipDrops(note->RichEdit);
            // The line-break items show the mode of this note's editor.
            const bool atWindow = note->RichEdit->lineBreakAtWindow();
            if (mnuLineBreakOnWindow)
                mnuLineBreakOnWindow->setChecked(atWindow);
            if (mnuLineBreakOnPrinterMargin)
                mnuLineBreakOnPrinterMargin->setChecked(!atWindow);
            dockGraphToolbar();
        } else if (note->IsTable()) {
            UpdateTableFormatControls(note->Grid->col(), note->Grid->row());
            dockGraphToolbar();
        } else if (note->IsDiagram()) {
            UpdateDiagramToolbar();
            if (TBGraph && note->DiagramDock && note->DiagramDock->layout()) {
                note->DiagramDock->layout()->addWidget(TBGraph);
                TBGraph->show();
            }
            // Comes after the unbinding at the top of the handler, so the actions go from no
            // diagram to this one and never stay with the diagram of the tab just left.
            BindDiagramActions(note->Diagram);
        }
    }
    ShowTabCloseButton();
}

// The index is not needed: ShowTabCloseButton shows the button on the active tab alone, and that
// is the tab WMCloseTab closes.
void TfrmMain::QVPageControl1Close(int)
{
    // The tab is closed after the tab control's own event has returned.
    PostMainMessage(WM_USER_CloseTab);
}

void TfrmMain::WMCloseTab()
{
    // Goes through the command rather than CloseTab, so the module test applies here too and the
    // editor gets the focus back.
    ActionCloseTabExecute();
    QVPageControl1->update();
}

// ---- commands -------------------------------------------------------------------------------

void TfrmMain::ActionNewTabExecute()
{
    if (IsNotesModule()) {
        // Null means there was no room; OpenNewTab has then shown its message. Otherwise the
        // handler runs a second time, because the first run inside OpenNewTab saw the note before
        // its Close.
        if (TNoteObject* note = OpenNewTab()) {
            note->Close();
            QVPageControl1Change();
        }
    } else if (IsTodoModule()) {
        ActionTodoNew->trigger();
    } else if (IsCalendarModule()) {
        ActionPlannerNew->trigger();
    } else if (IsContactsModule()) {
        ActionAdrNew->trigger();
    }
}

void TfrmMain::ActionCloseTabExecute()
{
    if (!IsNotesModule())
        return;
    TNoteTabSheet* tab = TabSheet(QVPageControl1->currentIndex());
    if (!IsTabLocked(tab))
        CloseTab(tab);
    FocusNoteEditor();
}

void TfrmMain::ActionCloseAllTabsExecute()
{
    if (!IsNotesModule())
        return;
    CloseAllTabs();
    FocusNoteEditor();
}

void TfrmMain::ActionNextTabExecute()
{
    if (IsNotesModule()) {
        const int count = QVPageControl1->count();
        if (count > 0)
            QVPageControl1->setCurrentIndex((QVPageControl1->currentIndex() + 1) % count);
        // With 4 tabs, index 3 goes on to (3 + 1) % 4 = 0. The test of the count keeps a zero out
        // of the remainder.
        FocusNoteEditor();
    } else if (IsCalendarModule() && PageControlPlanner && PageControlPlanner->count() > 0) {
        PageControlPlanner->setCurrentIndex((PageControlPlanner->currentIndex() + 1) % PageControlPlanner->count());
    }
}

void TfrmMain::ActionPrevTabExecute()
{
    if (IsNotesModule()) {
        const int count = QVPageControl1->count();
        if (count > 0)
            QVPageControl1->setCurrentIndex((QVPageControl1->currentIndex() + count - 1) % count);
        FocusNoteEditor();
    } else if (IsCalendarModule() && PageControlPlanner && PageControlPlanner->count() > 0) {
        const int count = PageControlPlanner->count();
        PageControlPlanner->setCurrentIndex((PageControlPlanner->currentIndex() + count - 1) % count);
    }
}

void TfrmMain::mnuRightTabPopup(const QPoint& position)
{
    QTabBar* bar = QVPageControl1->tabBar();
    // Kept for the menu commands that run later and act on the clicked tab, which need not be the
    // active one. It is -1 when the click hit no tab, and those commands then do nothing.
    FPopupTab = bar->tabAt(position);
    const int count = QVPageControl1->count();
    TNoteTabSheet* tab = FPopupTab >= 0 ? TabSheet(FPopupTab) : nullptr;
    const bool locked = IsTabLocked(tab);
    const bool active = FPopupTab >= 0 && FPopupTab == QVPageControl1->currentIndex();
    mnuRightTabClose->setEnabled(count > 1 && tab && !locked);
    mnuRightTabCloseAll->setEnabled(count > 1);
    // Close without saving works on the active tab (the same command as in
    // the file menu), so it is offered only on that tab.
    if (auto* closeWithoutSaving = mnuRightTab ? mnuRightTab->findChild<QAction*>(
                                                     QStringLiteral("mnuRightTabCloseWithoutSaving"))
                                               : nullptr)
        closeWithoutSaving->setEnabled(active && !locked);
    // The command takes CurrentNote, not the clicked tab, so it is offered on the active tab
    // alone.
    mnuRightTabSelectNoteInFolderPane->setEnabled(active);
    mnuLockTab->setEnabled(tab != nullptr);
    // Qt flips a checkable action on each click, so the mark is set anew from the clicked tab.
    // setChecked does not emit triggered, so mnuLockTabClick does not run here.
    mnuLockTab->setChecked(locked);
    if (mnuRightTab)
        mnuRightTab->popup(bar->mapToGlobal(position));
}

void TfrmMain::mnuRightTabCloseClick()
{
    if (FPopupTab < 0)
        return;
    QWidget* active = QVPageControl1->currentWidget();
    const int activeIndex = QVPageControl1->currentIndex();
    TNoteTabSheet* tab = TabSheet(FPopupTab);
    const bool wasActive = tab == active;
    CloseTab(tab);
    // Closing a tab in the background must leave the user on the note being edited, so the active
    // page is remembered as a widget: its index drops by one when a tab to its left goes.
    if (!wasActive) {
        if (QVPageControl1->indexOf(active) >= 0)
            QVPageControl1->setCurrentWidget(active);
    } else if (activeIndex > 0 && QVPageControl1->indexOf(tab) < 0) {
        QVPageControl1->setCurrentIndex(activeIndex - 1);
    }
    QVPageControl1Change();
}

void TfrmMain::mnuLockTabClick()
{
    if (FPopupTab >= 0)
        SetTabLocked(TabSheet(FPopupTab), false);
}

void TfrmMain::mnuRightTabSelectNoteInFolderPaneClick()
{
    TNoteObject* note = CurrentNote();
    // The order of the tests matters: the folder panel is brought up only after the note's node
    // was found in the tree.
    if (note && !note->FileName.isEmpty() && SelectNoteNodeByPath(note->FileName) && ActionSelectFolderPanel)
        ActionSelectFolderPanel->trigger();
}

void TfrmMain::mnuRightOpenInNewTabClick()
{
    OpenNoteOfNode(true);
}

// ---- tab groups ---------------------------------------------------------------------------------

bool TfrmMain::SaveTabGroup(const QString& path)
{
    // A group file that is there but cannot be read was not opened: the
    // tabs of this run would take the place of the notes it names.
    if (FileThereButUnreadable(path))
        return false;
    // For two tabs a and b, with b active and locked, the file reads Selected=b, File=a, File=b,
    // Locked=1. OpenTabGroup ties a lock line to the file loaded just before it, so the lock must
    // directly follow its own File line.
    const QString lineEnd = QStringLiteral("\r\n");
    QString text;
    QString selected;
    const int current = QVPageControl1->currentIndex();
    for (int index = 0; index < QVPageControl1->count(); ++index) {
        const TNoteObject* note = NoteOfTab(TabSheet(index));
        // Encrypted notes are never named in the file.
        if (note && !note->Password.isEmpty())
            continue;
        const QString file = note ? PathToPortable(note->FileName) : QString();
        if (index == current)
            selected = QStringLiteral("Selected=") + file + lineEnd;
        text += QStringLiteral("File=") + file + lineEnd;
        if (note && note->TabLocked)
            text += QStringLiteral("Locked=1") + lineEnd;
    }
    return SaveTextFile(path, selected + text, false);
}

// Loads the notes a group file names, one tab each, then brings the selected one to the front. A
// missing group file gives false.
bool TfrmMain::OpenTabGroup(const QString& path, bool inNewTabs)
{
    if (!FileExistsEx(path))
        return false;
    QStringList lines;
    LoadTextFileToStrings(path, lines);
    // Starting at 1 sends even the first note to a new tab, so the open tabs keep their notes.
    // Starting at 0 lets the first note take the active tab, and just the following ones open new
    // tabs.
    int count = inNewTabs ? 1 : 0;
    bool lastLoaded = false;
    bool result = false;
    QString selected;
    for (const QString& line : lines) {
        // Splits at the first equals sign, so a path that holds one stays whole: "File=a=b.rvf"
        // gives the key "file" and the value "a=b.rvf".
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // The key is not trimmed: "Locked =1" is no lock line.
        const QString key = line.left(equals).toLower();
        const QString value = PathFromPortable(line.mid(equals + 1).trimmed());
        // The lock line after a file that is gone belongs to no tab.
        if (key == QLatin1String("file") && !FileExistsEx(value))
            lastLoaded = false;
        if (FileExistsEx(value)) {
            if (key == QLatin1String("file")) {
                lastLoaded = true;
                TNoteObject* newNote = nullptr;
                if (count > 0 && !FindTabByFile(value)) {
                    newNote = OpenNewTab();
                    // No room for one more tab (its message shown once): the
                    // rest of the group stays closed rather than each note
                    // replacing the one before in the active tab, which may
                    // be locked on a note of its own.
                    if (!newNote)
                        break;
                }
                // On a failed load the tab opened for this file is closed again, and lastLoaded is
                // dropped so that a following lock line does not lock some other tab.
                if (!LoadNoteIntoActiveTab(value)) {
                    lastLoaded = false;
                    if (QVPageControl1->count() > 1 && newNote)
                        CloseTab(newNote->Tab);
                }
                result = true;
                ++count;
            } else if (key == QLatin1String("selected")) {
                selected = value;
            }
        }
        // The note was loaded into the active tab, so the current index is the tab meant. The lock
        // is forced, as a toggle would unlock a tab that was locked already.
        if (key == QLatin1String("locked") && value == QLatin1String("1") && lastLoaded)
            SetTabLocked(TabSheet(QVPageControl1->currentIndex()), true);
    }
    // Selected stands first in the file but is acted on last, because every newly opened tab comes
    // to the front. A group cut short for lack of room still gets here.
    if (!selected.isEmpty()) {
        FindTabByFile(selected);
        SelectNoteNodeByPath(selected);
    }
    return result;
}

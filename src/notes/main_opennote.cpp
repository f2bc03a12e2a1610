// The road from the note tree to an open note: the open-note command, the
// tree's click and Enter, favourite notes, next and previous note, the
// reload of the left pages, and the note commands that follow the current
// note's kind.
#include "main.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>

#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytranstext.h"
#include "notetree.h"

namespace {

// Enables (or shows) every action and widget of the window with that name.
void setCommandState(QObject* window, const char* name, bool on, bool visibility = false)
{
    // Both searches go through all descendants of the window. A name that matches nothing is
    // passed over silently, so a misspelt name in the lists below shows up only as a command that
    // never changes.
    const QString objectName = QLatin1String(name);
    for (QAction* action : window->findChildren<QAction*>(objectName)) {
        if (visibility)
            action->setVisible(on);
        else
            action->setEnabled(on);
    }
    // A QAction is not a QWidget, so a button that shares its name with a menu action is found
    // only by this second search.
    for (QWidget* widget : window->findChildren<QWidget*>(objectName)) {
        if (visibility)
            widget->setVisible(on);
        else
            widget->setEnabled(on);
    }
}

} // namespace

// Settles the tab first, then the note: a tab that already shows path wins over a new one, and
// only after that is a note loaded into whichever tab is current.
void TfrmMain::OpenNote(const QString& path, bool inNewTab)
{
    bool newTab = inNewTab;
    TNoteObject* current = CurrentNote();
    const auto* currentNote = dynamic_cast<TMyNote*>(current);
    // A TMyNote counts as shown by its Kind, any other note object by its NodeType; an empty tab
    // gives false, so it is reused even when notes should open in new tabs.
    const bool showsNote = currentNote ? currentNote->Kind != NoteKindNone : current && current->NodeType != 0;
    if (AAA.AlwaysOpenNotesInNewTabs && current && (showsNote || current->ReadOnly))
        newTab = true;
    // A locked tab keeps its note, so this applies even when the caller did not ask for a new tab.
    if (IsTabLocked(qobject_cast<TNoteTabSheet*>(QVPageControl1->currentWidget())))
        newTab = true;

    bool keepTabLocked = false;
    // The code below takes CurrentNote() for the note that was found, so it relies on
    // FindTabByFile having made that tab the current one.
    if (FindTabByFile(path)) {
        TNoteObject* shown = CurrentNote();
        if (!shown || !shown->ReadOnly) {
            // An editable note is not loaded again, which would drop its unsaved changes; inNewTab
            // has no effect here.
            FocusNoteEditor();
            return;
        }
        // Shown read-only: loaded again in its tab, trying the lock again.
        // Closing the note lets go of the tab's lock as well; the tab keeps
        // it, as it keeps its note.
        keepTabLocked = shown->TabLocked;
        shown->Close();
        // The checks above may have set newTab for the tab that was current before; left on, the
        // note would be loaded into a second tab.
        newTab = false;
    }
    if (newTab && !OpenNewTab())
        return;
    TNoteObject* note = CurrentNote();
    // A note that already has this path is not loaded, so the read-only reload depends on Close()
    // having changed FileName.
    if (note && note->FileName != path) {
        // Has to come before the load, which replaces the note in this tab.
        SaveCurrentNoteIfModified();
        if (!LoadNoteIntoActiveTab(path))
            return;
    }
    if (keepTabLocked && CurrentNote() && CurrentNote()->FileName == path)
        SetTabLocked(qobject_cast<TNoteTabSheet*>(QVPageControl1->currentWidget()), true);
    FocusNoteEditor();
}

// Works on the tree's selection, so callers must select the node first. A folder or an empty
// selection opens nothing, but the error log menu is brought up to date all the same.
void TfrmMain::OpenNoteOfNode(bool newTab)
{
    if (mnuErrorLog)
        mnuErrorLog->menuAction()->setVisible(
            FileExistsEx(IncludeTrailingBackslash(AAA.ConfigDir) + QStringLiteral("quorvane.err")));
    TNoteNode* node = FirstSelectedNode();
    if (node && !node->IsFolder())
        OpenNote(NodeFileName(node), newTab);
}

bool TfrmMain::SelectNoteNodeByPath(const QString& path)
{
    if (!FNoteTreeModel || path.isEmpty())
        return false;
    TNoteNode* found = nullptr;
    FNoteTreeModel->ForEachNode([&](TNoteNode* node) {
        // The walk cannot be stopped from here; testing found keeps the first match.
        if (!found && !node->IsFolder() && NodeFileName(node) == path)
            found = node;
    });
    if (!found)
        return false;
    SelectTreeNode(found);
    return true;
}

void TfrmMain::vtNotesClick(const QModelIndex& index)
{
    if (!FNoteTreeModel)
        return;
    TNoteNode* node = FNoteTreeModel->NodeOf(index);
    // OpenNoteOfNode opens the first selected node, not the clicked one. Without this comparison,
    // a click that deselects a node or extends a selection could open a different note.
    if (node && node == FirstSelectedNode())
        OpenNoteOfNode(QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
}

void TfrmMain::vtNotesKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        OpenNoteOfNode(false);
}

void TfrmMain::ActionSelectFavNoteExecute(int number)
{
    if (!IsNotesModule())
        ShowModule(tsRightNotes);
    // Any number other than 1 or 2 means the third favourite.
    const QString wanted = number == 1 ? AAA.FavNote1 : number == 2 ? AAA.FavNote2 : AAA.FavNote3;
    if (FRootNode && !wanted.isEmpty()) {
        // Only direct children of the root are searched, so a favourite inside a folder is not
        // found. Folders passed on the way are collapsed: with folder A, the wanted note, then
        // folder B, A is collapsed and B stays as it is.
        for (const auto& child : FRootNode->Children) {
            TNoteNode* node = child.get();
            if (node->IsFolder()) {
                vtNotes->collapse(FNoteTreeModel->IndexOf(node));
                continue;
            }
            if (node->Data.Name.compare(wanted, Qt::CaseInsensitive) == 0) {
                SaveCurrentNoteIfModified();
                SelectTreeNode(node);
                OpenNoteOfNode(false);
                QVPageControlLeft->setCurrentWidget(TabSheetNotes);
                FocusNoteEditor();
                return;
            }
        }
    }
    // Reached when no favourite is set, the tree has no root or no name matches; success has
    // returned above.
    ShowInfoMessage(GetText(2182));
}

namespace {

TNoteNode* siblingOf(TNoteNode* node, int step)
{
    if (!node || !node->Parent)
        return nullptr;
    // Relies on Row being the node's index in its parent's Children. With three siblings, row 2
    // plus 1 gives 3 and row 0 minus 1 gives -1; both return null, so stepping does not wrap
    // round.
    const int row = node->Row + step;
    const auto& siblings = node->Parent->Children;
    return row >= 0 && row < static_cast<int>(siblings.size()) ? siblings[row].get() : nullptr;
}

} // namespace

void TfrmMain::ActionNextFileExecute()
{
    if (!IsNotesModule())
        return;
    TNoteNode* next = siblingOf(FirstSelectedNode(), 1);
    // A folder is not skipped: from a note in row 0 with a folder in row 1, nothing happens even
    // if row 2 is a note.
    if (next && !next->IsFolder()) {
        SelectTreeNode(next);
        OpenNoteOfNode(false);
    }
}

void TfrmMain::ActionPrevFileExecute()
{
    if (!IsNotesModule())
        return;
    TNoteNode* previous = siblingOf(FirstSelectedNode(), -1);
    if (previous && !previous->IsFolder()) {
        SelectTreeNode(previous);
        OpenNoteOfNode(false);
    }
}

void TfrmMain::ActionRefreshNotelistExecute()
{
    if (IsNotesModule()) {
        QWidget* page = QVPageControlLeft->currentWidget();
        if (page == TabSheetNotes)
            ReloadNoteTree();
        else if (page == TabSheetGroups)
            FillGroupList();
        else if (page == TabSheetClips)
            FillClipList(AAA.ClipsDir);
    } else if (IsTodoModule()) {
        FillTodoGrid();
    }
}

void TfrmMain::UpdateNoteCommands()
{
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    // Also true when there is no current note. Only the two clip commands are switched off; the
    // others keep their last state.
    if (!note) {
        setCommandState(this, "pbClipSaveFromSelection", false);
        setCommandState(this, "pbClipUse", false);
        return;
    }
    const bool richText = note->IsRichText();
    const bool table = note->IsTable();
    const bool diagram = note->IsDiagram();
    for (const char* name : {"pbTableInsert", "pbTableProperties", "pbGotoBookmark", "pbPunkte", "pbNumberedList",
                             "pbIncIndent", "pbDecIndent", "pbJustifyBlock", "pbLiveSpelling",
                             "pbClipSaveFromSelection", "pbClipUse"})
        setCommandState(this, name, richText);
    for (const char* name : {"pbJustifyLeft", "pbJustifyCenter", "pbJustifyRight"})
        setCommandState(this, name, richText || diagram);
    setCommandState(this, "pbSpellCheck", richText || table);
    for (const char* name : {"pbBold", "pbItalic", "pbUnderlined", "pbStrikeout", "pbRed", "pbGreen", "pbBlue",
                             "pbBlack", "pbPrint", "pbPrintPreview", "pbCut", "pbCopy", "pbPaste", "pbUndo",
                             "pbRedo", "dfFontName", "dfFontSize"})
        setCommandState(this, name, richText || table || diagram);
    // The colour pickers are shown or hidden rather than enabled, so each kind sees its own set: a
    // table hides these two and shows the grid pair below.
    for (const char* name : {"pbTextColor", "pbTextBackground"})
        setCommandState(this, name, richText, true);
    for (const char* name : {"pbGridTextColor", "pbGridBackColor"})
        setCommandState(this, name, table, true);
    for (const char* name : {"DgrTextColorSelector1", "DgrColorSelector1", "DgrPenColorSelector1"})
        setCommandState(this, name, diagram, true);
}

void TfrmMain::mnuRightFilePopup()
{
    TNoteNode* node = FirstSelectedNode();
    // With nothing selected root is false, so the lines below test node as well.
    const bool root = node && node == FRootNode;
    setCommandState(this, "mnuRightOpenInNewTab", node != nullptr);
    setCommandState(this, "mnuRightFileRename", node && !root);
    setCommandState(this, "mnuRightFileDelete", node && !root);
    setCommandState(this, "mnuRightNewNote", true);
    setCommandState(this, "mnuRightNewFolder", true);
}

void TfrmMain::mnuFilePopup()
{
    const bool notes = IsNotesModule();
    // Visibility follows the module here, while the calls below set only the enabled state; an
    // entry enabled there still stays hidden outside the notes module.
    for (const char* name : {"mnuSave", "mnuCloseWithoutSaving", "mnuReloadNoteList", "mnuRename", "mnuFileEncrypt",
                             "mnuFileDecrypt", "mnuDelete", "mnuCloseTab", "mnuCloseAllTabs", "mnuExport",
                             "mnuExportAllNotes", "mnuSendByMail", "mnuNewTab", "mnuPrintSettings"})
        setCommandState(this, name, notes, true);
    const bool treeShown = QVPageControlLeft && QVPageControlLeft->currentWidget() == TabSheetNotes;
    TNoteNode* node = FirstSelectedNode();
    const bool root = node && node == FRootNode;
    const bool locked = QVPageControl1 && IsTabLocked(TabSheet(QVPageControl1->currentIndex()));
    setCommandState(this, "mnuRename", treeShown && !root);
    // Unlike renaming, deleting also needs the current tab to be unlocked.
    setCommandState(this, "mnuDelete", treeShown && !root && !locked);
    setCommandState(this, "mnuCloseWithoutSaving", notes && !locked);
    setCommandState(this, "mnuCloseTab", notes && !locked);
}

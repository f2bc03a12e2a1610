// The note file commands of the main window: new note, table, diagram and
// folder, paste into a new note, close without saving, read-only, save and
// save all. Each keeps the files on disk, the note tree and the active tab's
// note in step: a note that exists on disk has its node, and the active
// tab's note holds the lock file of the file it shows.
#include "main.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>

#include "QVGrid.h"
#include "dlg_noteProp.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytool_system.h"
#include "mytranstext.h"
#include "notetree.h"
#include "qvDiagram.h"
#include "qvrichedit.h"
#include "richtextcommands.h"

namespace {

constexpr char NoteInsertErrorText[] = "Error inserting new note!";
constexpr char TableInsertErrorText[] = "Error inserting new spreadsheet!";

bool clipboardCanBePasted()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && !richedit::PasteForms(clipboard->mimeData()).isEmpty();
}

// Whether the command opens a new tab: Shift held, the active tab locked, or
// the setting to open every note in a new tab.
bool wantsNewTab(TfrmMain* window)
{
    return IsShiftDown() ||
           window->IsTabLocked(qobject_cast<TNoteTabSheet*>(window->QVPageControl1->currentWidget())) ||
           AAA.AlwaysOpenNotesInNewTabs;
}

// The node under which a new note of the target goes: the target folder,
// else the target note's parent, else the root.
TNoteNode* parentFor(TNoteNode* target, TNoteNode* root)
{
    if (target && target->IsFolder())
        return target;
    if (target && target->Parent)
        return target->Parent;
    return root;
}

// The current note could not be written (its message shown): it keeps
// its tab, so its changes are not thrown away.
bool currentNoteUnsaved(TfrmMain* window)
{
    TNoteObject* note = window->CurrentNote();
    return note && !note->FileName.isEmpty() && note->IsModified();
}

} // namespace

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

void TfrmMain::createNoteFileCommands()
{
    QObject* owner = ActionList1 ? ActionList1 : this;
    auto item = [this](QObject* parent, const char* name, auto handler) {
        auto* action = new QAction(parent);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    ActionSave = item(owner, "ActionSave", &TfrmMain::ActionSaveExecute);
    ActionSave->setShortcut(QKeySequence::Save);
    // The note editors hand the key on (see main_rtcmds.cpp).
    ActionSave->setProperty("qvEditorCommand", true);
    addAction(ActionSave);

    if (mnuFile) {
        QAction* before = mnuFile->actions().isEmpty() ? nullptr : mnuFile->actions().first();
        const QList<QAction*> items = {
            item(mnuFile, "mnuNew", &TfrmMain::pbNewClick),
            item(mnuFile, "mnuNewTable", &TfrmMain::mnuNewTableClick),
            item(mnuFile, "mnuNewGraph", &TfrmMain::mnuNewGraphClick),
            item(mnuFile, "mnuFolderCreate", &TfrmMain::mnuFolderCreateClick),
        };
        mnuFile->insertActions(before, items);
        mnuFile->insertSeparator(before);
        QAction* save = item(mnuFile, "mnuSave", &TfrmMain::ActionSaveExecute);
        mnuFile->insertAction(before, save);
        mnuFile->insertSeparator(before);
        mnuFile->insertAction(before,
                              item(mnuFile, "mnuCloseWithoutSaving", &TfrmMain::mnuCloseWithoutSavingClick));
        mnuSetReadOnly = item(mnuFile, "mnuSetReadOnly", &TfrmMain::mnuSetReadOnlyClick);
        mnuSetReadOnly->setCheckable(true);
        mnuFile->insertAction(before, mnuSetReadOnly);
        mnuFile->insertSeparator(before);
        connect(mnuFile, &QMenu::aboutToShow, this, [this] {
            auto* note = dynamic_cast<TMyNote*>(CurrentNote());
            if (mnuSetReadOnly) {
                const QSignalBlocker blocker(mnuSetReadOnly);
                mnuSetReadOnly->setChecked(note && note->ReadOnly);
            }
        });
    }
    if (mnuEdit) {
        // After the paste item of the editing commands.
        QAction* pasteSpecial = mnuEdit->findChild<QAction*>(QStringLiteral("mnuEditPasteSpecial"));
        const QList<QAction*> actions = mnuEdit->actions();
        const qsizetype at = actions.indexOf(pasteSpecial);
        QAction* before = at >= 0 && at + 1 < actions.size() ? actions.at(at + 1) : nullptr;
        mnuEdit->insertAction(
            before, item(mnuEdit, "mnuEditPasteIntoNewNote", &TfrmMain::mnuEditPasteIntoNewNoteClick));
    }
    if (mnuRightFile) {
        mnuRightFile->addSeparator();
        mnuRightFile->addAction(item(mnuRightFile, "mnuRightNewNote", &TfrmMain::pbNewClick));
        mnuRightFile->addAction(item(mnuRightFile, "mnuRightNewTable", &TfrmMain::mnuNewTableClick));
        mnuRightFile->addAction(item(mnuRightFile, "mnuRightNewGraph", &TfrmMain::mnuNewGraphClick));
        mnuRightFile->addAction(item(mnuRightFile, "mnuRightNewFolder", &TfrmMain::mnuFolderCreateClick));
    }
    if (mnuRightTab) {
        mnuRightTab->addAction(
            item(mnuRightTab, "mnuRightTabCloseWithoutSaving", &TfrmMain::mnuCloseWithoutSavingClick));
    }
    if (TBFile) {
        QAction* before = TBFile->actions().isEmpty() ? nullptr : TBFile->actions().first();
        TBFile->insertActions(before,
                              {item(TBFile, "pbNew", &TfrmMain::pbNewClick),
                               item(TBFile, "pbNewTable", &TfrmMain::mnuNewTableClick),
                               item(TBFile, "pbNewDiagram", &TfrmMain::mnuNewGraphClick),
                               item(TBFile, "pbNewFolder", &TfrmMain::mnuFolderCreateClick),
                               item(TBFile, "pbPasteAsNewNote", &TfrmMain::mnuEditPasteIntoNewNoteClick),
                               item(TBFile, "pbSave", &TfrmMain::ActionSaveExecute)});
    }
    ApplyNoteFileCommandCaptions();
}

void TfrmMain::ApplyNoteFileCommandCaptions()
{
    auto set = [this](const char* name, const QString& text) {
        for (QAction* action : findChildren<QAction*>(QLatin1String(name)))
            action->setText(text);
    };
    auto dots = [](int number) { return GetText(number) + QStringLiteral("..."); };
    set("mnuNew", dots(2068));
    set("mnuRightNewNote", dots(2068));
    set("pbNew", GetText(2068));
    set("mnuNewTable", dots(2232));
    set("mnuRightNewTable", dots(2232));
    set("pbNewTable", GetText(2232));
    set("mnuNewGraph", dots(2540));
    set("mnuRightNewGraph", dots(2540));
    set("pbNewDiagram", GetText(2540));
    set("mnuFolderCreate", dots(2083));
    set("mnuRightNewFolder", dots(2083));
    set("pbNewFolder", GetText(2083));
    set("mnuEditPasteIntoNewNote", GetText(2091));
    set("pbPasteAsNewNote", GetText(2091));
    set("mnuSave", GetText(2002) + QStringLiteral("\tCtrl+S"));
    set("pbSave", GetText(2002));
    set("mnuCloseWithoutSaving", GetText(2120));
    set("mnuRightTabCloseWithoutSaving", GetText(2120));
    set("mnuSetReadOnly", GetText(3304));
}

// ---------------------------------------------------------------------------
// New notes, tables, diagrams and folders
// ---------------------------------------------------------------------------

void TfrmMain::pbNewClick()
{
    createNewNote(nkRichText);
}

void TfrmMain::mnuNewTableClick()
{
    createNewNote(nkTable);
}

void TfrmMain::mnuNewGraphClick()
{
    createNewNote(nkDiagram);
}

void TfrmMain::createNewNote(int kind)
{
    if (!IsNotesModule())
        ShowModule(tsRightNotes);
    const bool newTab = wantsNewTab(this);
    TNoteNode* target = FirstSelectedNode();
    if (!target)
        target = FRootNode;
    const QString ext = NoteFileExt(kind);
    const int caption = kind == nkTable ? 2232 : kind == nkDiagram ? 2540 : 2068;

    TdlgNoteProp dialog(this);
    dialog.setWindowTitle(GetText(caption));
    dialog.dfName->setText(
        ExtractFileNameWithoutExt(UniqueFileName(NodePath(target) + QStringLiteral("~New") + ext)));
    if (kind == nkTable)
        dialog.dfName->selectAll();
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.dfName->text().trimmed();
    if (name.isEmpty())
        return;
    const QString path = NodePath(target) + name + ext;
    // A link takes the name even when its target is gone: writing the new
    // note would go through it to wherever it points.
    if (FileExistsEx(path) || QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
        ShowInfoMessage(GetText(2073));
        return;
    }
    auto lock = std::make_unique<TMyLockFile>();
    if (!lock->Lock(path + QStringLiteral(".tmp"))) {
        ShowInfoMessage(QString::fromLatin1(kind == nkTable ? TableInsertErrorText : NoteInsertErrorText));
        return;
    }
    // The name must be one the file system takes.
    if (!SaveTextFile(path, QStringLiteral("dummy"), false) || !DeleteFileLocked(path)) {
        lock->Unlock(true);
        ShowInfoMessage(GetText(1005));
        return;
    }
    SaveCurrentNoteIfModified();
    if ((!newTab && currentNoteUnsaved(this)) || (newTab && !OpenNewTab())) {
        lock->Unlock(true);
        return;
    }
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (!note) {
        lock->Unlock(true);
        return;
    }
    // The note takes the new file and its lock; the old lock goes. The tab
    // may have shown a clip: what it holds now is a note of the tree.
    std::unique_ptr<TMyLockFile> previousLock = std::move(note->LockFile);
    note->FileName = path;
    note->LockFile = std::move(lock);
    note->IsClip = false;
    TNoteNode* parent = parentFor(target, FRootNode);
    TNoteNode* node = AddTreeNode(parent, name, kind);
    if (node) {
        node->Data.Color = dialog.NoteColorText();
        FNoteTreeModel->NodeChanged(node);
        if (parent)
            vtNotes->expand(FNoteTreeModel->IndexOf(parent));
    }

    switch (kind) {
    case nkTable:
        note->ShowTable();
        note->Grid->TitleText.clear();
        note->GridTitle->setText(GetText(2326));
        note->Grid->NewTable(7, 16);
        if (note->Grid->isVisible())
            note->Grid->setFocus();
        ResetEditorForNewNote();
        note->Grid->SetMyModified(true);
        break;
    case nkDiagram:
        note->ShowDiagram();
        note->Diagram->Clear();
        ResetEditorForNewNote();
        note->Diagram->SetModified(true);
        break;
    default:
        if (!note->IsRichText())
            note->ShowRichText();
        note->RichEdit->clearContent();
        ResetEditorForNewNote();
        note->RichEdit->setModified(true);
        break;
    }
    SaveCurrentNoteIfModified();
    if (!FileExistsEx(path)) {
        // The save failed (its message shown): no node without its file.
        if (node)
            FNoteTreeModel->RemoveNode(node);
        note->Close();
        QVPageControl1Change();
        if (previousLock)
            previousLock->Unlock(true);
        return;
    }
    switch (kind) {
    case nkTable:
        note->ApplyGridSettings();
        UpdateTableFormatControls(1, 1);
        break;
    case nkDiagram:
        note->ApplyDiagramSettings();
        break;
    default:
        ApplyLineBreakMode();
        break;
    }
    LoadNoteIntoActiveTab(path);
    if (node)
        SelectTreeNode(node);
    if (previousLock)
        previousLock->Unlock(true);
    FocusNoteEditor();
    UpdateNoteCommands();
    if (kind == nkTable) {
        note->Grid->setCurrentCell(1, 1);
        UpdateTableFormatControls(1, 1);
    }
}

void TfrmMain::mnuFolderCreateClick()
{
    if (!IsNotesModule())
        ShowModule(tsRightNotes);
    TdlgNoteProp dialog(this);
    dialog.setWindowTitle(GetText(2078));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.dfName->text().trimmed();
    if (name.isEmpty())
        return;
    const QString folder = NodePath(FirstSelectedNode()) + name;
    if (QFileInfo(folder).exists() || QFileInfo(folder).isSymLink()) {
        ShowInfoMessage(GetText(2074));
        return;
    }
    if (!ForceDirectoriesLocked(folder) || !DirectoryExistsEx(folder)) {
        ShowInfoMessage(GetText(1005));
        return;
    }
    TNoteNode* parent = SelectedFolderNode();
    TNoteNode* node = AddTreeNode(parent, name, nkFolder);
    if (!node)
        return;
    node->Data.Color = dialog.NoteColorText();
    FNoteTreeModel->NodeChanged(node);
    if (parent)
        vtNotes->expand(FNoteTreeModel->IndexOf(parent));
    SelectTreeNode(node);
    SaveFolderIndex();
}

// ---------------------------------------------------------------------------
// Paste into a new note
// ---------------------------------------------------------------------------

QString TfrmMain::NextClipboardNoteName(const QString& folder)
{
    const QString base = IncludeTrailingSlash(folder) + QStringLiteral("clipboard-");
    for (int number = 1;; ++number) {
        const QString candidate = base + PadLeftZeros(number, 3) + QStringLiteral(".rvf");
        if (!QFileInfo(candidate).exists() && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

void TfrmMain::mnuEditPasteIntoNewNoteClick()
{
    if (!IsNotesModule())
        return;
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (!note || !note->RichEdit || !clipboardCanBePasted())
        return;
    TNoteNode* selected = FirstSelectedNode();
    if (!selected) {
        mnuTrayPasteIntoNewNoteClick();
        return;
    }
    pasteIntoNewNote(parentFor(selected, FRootNode), NodePath(selected));
}

void TfrmMain::mnuTrayPasteIntoNewNoteClick()
{
    if (!clipboardCanBePasted() || !FRootNode)
        return;
    pasteIntoNewNote(FRootNode, IncludeTrailingSlash(AAA.NotesDir));
}

void TfrmMain::pasteIntoNewNote(TNoteNode* parent, const QString& folder)
{
    const QString path = NextClipboardNoteName(folder);
    auto lock = std::make_unique<TMyLockFile>();
    if (!lock->Lock(path + QStringLiteral(".tmp"))) {
        ShowInfoMessage(QString::fromLatin1(NoteInsertErrorText));
        return;
    }
    SaveCurrentNoteIfModified();
    const bool newTab = wantsNewTab(this);
    if ((!newTab && currentNoteUnsaved(this)) || (newTab && !OpenNewTab())) {
        lock->Unlock(true);
        return;
    }
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (!note) {
        lock->Unlock(true);
        return;
    }
    std::unique_ptr<TMyLockFile> previousLock = std::move(note->LockFile);
    note->FileName = path;
    note->LockFile = std::move(lock);
    note->IsClip = false;
    note->ShowRichText();
    note->RichEdit->clearContent();
    ResetEditorForNewNote();
    TNoteNode* node = AddTreeNode(parent, ExtractFileNameWithoutExt(path), nkRichText);
    if (node) {
        if (parent)
            vtNotes->expand(FNoteTreeModel->IndexOf(parent));
        SelectTreeNode(node);
    }
    FocusNoteEditor();
    SetBusyCursor(1);
    note->RichEdit->setUpdatesEnabled(false);
    richedit::Paste(note->RichEdit);
    note->GoToStart();
    note->RichEdit->setUpdatesEnabled(true);
    SetBusyCursor(0);
    note->RichEdit->setModified(true);
    SaveCurrentNoteIfModified();
    if (!FileExistsEx(path)) {
        if (node)
            FNoteTreeModel->RemoveNode(node);
        note->Close();
        QVPageControl1Change();
        if (previousLock)
            previousLock->Unlock(true);
        return;
    }
    LoadNoteIntoActiveTab(path);
    if (previousLock)
        previousLock->Unlock(true);
    UpdateNoteCommands();
}

// ---------------------------------------------------------------------------
// Close without saving, read-only, save
// ---------------------------------------------------------------------------

void TfrmMain::mnuCloseWithoutSavingClick()
{
    if (!IsNotesModule())
        return;
    auto* tab = qobject_cast<TNoteTabSheet*>(QVPageControl1->currentWidget());
    TNoteObject* note = CurrentNote();
    if (!note || IsTabLocked(tab) || note->FileName.isEmpty())
        return;
    if (note->IsModified() && AskYesNoCancel(GetText(2121)) != IDYES)
        return;
    ClearCurrentTab();
}

void TfrmMain::mnuSetReadOnlyClick()
{
    TNoteObject* note = CurrentNote();
    if (!note)
        return;
    auto* myNote = dynamic_cast<TMyNote*>(note);
    if (myNote && note->ReadOnly && myNote->Kind == NoteKindNone && !note->FileName.isEmpty()) {
        // Shown read-only because another program holds the note: nothing
        // typed into it could be saved. It is loaded again, trying the lock
        // once more, and stays read-only while the lock is still held.
        const QString path = note->FileName;
        const bool tabLocked = note->TabLocked;
        note->Close();
        LoadNoteIntoActiveTab(path);
        note = CurrentNote();
        // Closing let go of the tab's lock; the tab keeps it with its note.
        if (tabLocked && note && note->FileName == path)
            SetTabLocked(qobject_cast<TNoteTabSheet*>(QVPageControl1->currentWidget()), true);
    } else if (!note->ReadOnly && !note->FileName.isEmpty() && note->IsModified()) {
        // What was typed before is written first: a read-only note is never
        // saved, so changing notes or closing would drop it unasked. A note
        // whose save fails (its message shown) stays open for editing.
        SaveCurrentNoteIfModified();
        if (!note->IsModified())
            note->SetReadOnly(true);
    } else {
        note->SetReadOnly(!note->ReadOnly);
    }
    if (mnuSetReadOnly) {
        const QSignalBlocker blocker(mnuSetReadOnly);
        mnuSetReadOnly->setChecked(note && note->ReadOnly);
    }
    UpdateNoteCommands();
}

void TfrmMain::ActionSaveExecute()
{
    TNoteObject* note = CurrentNote();
    if (IsNotesModule() && note && !note->ReadOnly)
        SaveCurrentNoteIfModified();
}

void TfrmMain::ActionSaveAllExecute()
{
    SaveAll(false, false);
}

// The groups and clips pages of the left page control: the View menu's
// items that show them, and the clip commands (new clip, new folder, clip
// from the selection, edit, use, rename, the popup menu). A clip is an
// ordinary rich-text note file (".rvf") in the clips folder or one of its
// sub-folders.
//
// The group commands are the main window's own (main_tabgroups.cpp);
// deleting and moving clips and clip folders is in main_clips_folders.cpp.
#include "main.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMutexLocker>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>

#include "encryptednote.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytranstext.h"
#include "qvrichedit.h"
#include "qvrichtext.h"

namespace {

// Added to a row's caption to make the file name, so captions themselves carry no extension.
// ClipFile also uses its length of 4 when it compares names.
const QString ClipExtension = QStringLiteral(".rvf");

// The current note when it is a rich-text note that can be edited.
TMyNote* editableRichTextNote(const TfrmMain& form)
{
    // The cast gives null both when there is no current note and when the current one is of
    // another note type, so one test covers the two cases.
    auto* note = dynamic_cast<TMyNote*>(form.CurrentNote());
    // The note's own flag and the editor's state are tested separately: either one being read-only
    // is enough to rule the note out as a place to insert a clip.
    if (!note || !note->RichEdit || !note->IsRichText() || note->ReadOnly || note->RichEdit->isReadOnly())
        return nullptr;
    return note;
}

// The rich-text note (editable or read-only) whose selection becomes a
// clip. A clip is a plain file: nothing of an encrypted note goes there
// (refused with text 2881).
TMyNote* selectionClipSource(const TfrmMain& form)
{
    auto* note = dynamic_cast<TMyNote*>(form.CurrentNote());
    // Read-only rich text is accepted here, unlike in editableRichTextNote, because the selection
    // is only read. Without a selection the function ends silently, so the refusal message below
    // appears only when there was something to save.
    if (!note || !note->RichEdit || !(note->IsRichText() || note->IsRichTextReadOnly()) ||
        !note->RichEdit->hasSelection())
        return nullptr;
    // Either sign is enough: a password held by the note, or the encrypted extension on its file
    // name.
    if (!note->Password.isEmpty() || IsEncryptedNoteFileName(note->FileName)) {
        ShowInfoMessage(GetText(2881));
        return nullptr;
    }
    return note;
}

// A typed name that stays a file of its folder; refused with text 1005.
bool acceptName(const QString& name)
{
    if (IsValidFileName(name))
        return true;
    ShowInfoMessage(GetText(1005));
    return false;
}

// Reports a failed write to the person itself, so callers only pass the false on and show no
// second message.
bool writeClip(const QString& fileName, const QByteArray& bytes)
{
    if (SaveFileBytes(fileName, bytes))
        return true;
    ShowInfoMessage(QString::fromLatin1(NoteSaveErrorText));
    return false;
}

} // namespace

// Has to finish before ApplyNotePanelCaptions sets any text: that method takes a non-null
// mnuGroups as the sign that every action made here and in the helpers called below exists.
void TfrmMain::createNotePanelCommands()
{
    // Appends to the View menu at once, so the order of the calls below is the order of the items
    // in the menu.
    auto viewItem = [this](const char* name, void (TfrmMain::*handler)()) {
        auto* item = new QAction(mnuView);
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, handler);
        mnuView->addAction(item);
        return item;
    };
    mnuGroups = viewItem("mnuGroups", &TfrmMain::mnuGroupsClick);
    mnuClips = viewItem("mnuClips", &TfrmMain::mnuClipsClick);
    createClipCommands();
    createRestoreBakCommand();
    createNotesByDateCommand();
    createWordCountCommand();
    // The captions follow with the others once the language file is loaded
    // (ApplyComponentCaptions): a caption set before that would reach the
    // accessibility tree as "TextNotFound" and stay there.
}

void TfrmMain::createClipCommands()
{
    auto command = [this](const char* objectName, void (TfrmMain::*handler)()) {
        // The parent owns the action: the action list where there is one, otherwise the window
        // itself.
        auto* action = new QAction(ActionList1 ? ActionList1 : this);
        action->setObjectName(QLatin1String(objectName));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    pbClipNewClip = command("pbClipNewClip", &TfrmMain::pbClipNewClipClick);
    pbClipNewFolder = command("pbClipNewFolder", &TfrmMain::pbClipNewFolderClick);
    pbClipEdit = command("pbClipEdit", &TfrmMain::pbClipEditClick);
    pbClipDelete = command("pbClipDelete", &TfrmMain::pbClipDeleteClick);
    pbClipSaveFromSelection = command("pbClipSaveFromSelection", &TfrmMain::pbClipSaveFromSelectionClick);
    pbClipUse = command("pbClipUse", &TfrmMain::pbClipUseClick);
    // The popup menu has its own actions although three of them share their handlers with the
    // toolbar. That lets mnuRightClipPopup disable an entry for the clicked row without greying
    // the toolbar button, and lets the delete entry carry another caption.
    mnuRightClipEdit = command("mnuRightClipEdit", &TfrmMain::pbClipEditClick);
    mnuRightClipDelete = command("mnuRightClipDelete", &TfrmMain::pbClipDeleteClick);
    mnuRightClipUse = command("mnuRightClipUse", &TfrmMain::pbClipUseClick);
    mnuRightClipRename = command("mnuRightClipRename", &TfrmMain::mnuRightClipRenameClick);

    // This action has no handler of its own; it only carries the menu with the two "new" commands,
    // which InstantPopup below opens on a plain click.
    pbClipNew = new QAction(ActionList1 ? ActionList1 : this);
    pbClipNew->setObjectName(QStringLiteral("pbClipNew"));
    auto* newMenu = new QMenu(this);
    newMenu->setObjectName(QStringLiteral("pbClipNewMenu"));
    newMenu->addActions({pbClipNewClip, pbClipNewFolder});
    pbClipNew->setMenu(newMenu);

    TBClips = new QToolBar(TabSheetClips);
    TBClips->setObjectName(QStringLiteral("TBClips"));
    TBClips->setMovable(false);
    TBClips->setFloatable(false);
    TBClips->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TBClips->addActions({pbClipNew, pbClipEdit, pbClipDelete, pbClipSaveFromSelection, pbClipUse});
    // The toolbar creates the button when the action is added, so this lookup works only after
    // addActions.
    if (auto* button = qobject_cast<QToolButton*>(TBClips->widgetForAction(pbClipNew)))
        button->setPopupMode(QToolButton::InstantPopup);
    // Index 0 puts the toolbar ahead of what the page's layout already holds.
    if (auto* column = qobject_cast<QBoxLayout*>(TabSheetClips->layout()))
        column->insertWidget(0, TBClips);

    if (mnuRightClip)
        mnuRightClip->addActions({mnuRightClipUse, mnuRightClipEdit, mnuRightClipDelete, mnuRightClipRename});
    ListViewClip->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListViewClip, &QWidget::customContextMenuRequested, this, &TfrmMain::mnuRightClipPopup);
    // The clicked item is dropped on purpose: the handler works on the selected row, as the button
    // and the menu entry do.
    connect(ListViewClip, &QListWidget::itemDoubleClicked, this, [this] { pbClipUseClick(); });
    createClipDragAndDrop();
}

// Sets every text anew from the loaded language, so it can be called again whenever the language
// changes.
void TfrmMain::ApplyNotePanelCaptions()
{
    // A call that comes before the actions are created does nothing.
    if (!mnuGroups)
        return;
    mnuGroups->setText(GetText(2305));
    mnuClips->setText(GetText(2309));
    pbClipNew->setText(GetText(1002));
    pbClipNewClip->setText(GetText(2314) + QStringLiteral("..."));
    pbClipNewFolder->setText(GetText(2083) + QStringLiteral("..."));
    pbClipEdit->setText(GetText(2311));
    pbClipDelete->setText(GetText(2312));
    pbClipSaveFromSelection->setText(GetText(2310));
    pbClipUse->setText(GetText(2313));
    mnuRightClipEdit->setText(GetText(2311));
    mnuRightClipDelete->setText(GetText(2003));
    mnuRightClipUse->setText(GetText(2313));
    mnuRightClipRename->setText(GetText(2059) + QStringLiteral("..."));
    TBClips->setWindowTitle(GetText(2309));
    TBClips->setAccessibleName(GetText(2309));
    mnuRightRestoreBAK->setText(GetText(2530) + QStringLiteral("..."));
    mnuNotesByDate->setText(GetText(2359) + QStringLiteral("..."));
    mnuWordCount->setText(GetText(2573) + QStringLiteral("..."));
}

void TfrmMain::mnuGroupsClick()
{
    // The module is switched only when another one is shown; the page is then selected in either
    // case.
    if (!IsNotesModule())
        ShowModule(tsRightNotes);
    QVPageControlLeft->setCurrentWidget(TabSheetGroups);
}

void TfrmMain::mnuClipsClick()
{
    if (!IsNotesModule())
        ShowModule(tsRightNotes);
    QVPageControlLeft->setCurrentWidget(TabSheetClips);
}

// ---- rows -------------------------------------------------------------------------------

QString TfrmMain::ShownClipFolder() const
{
    // An empty FClipFolder stands for the top clips folder. A sub-folder is returned without its
    // trailing separator, so callers add one before a name, and UseClipRow can cut out the last
    // part as the folder's name.
    return FClipFolder.isEmpty() ? AAA.ClipsDir : ExcludeTrailingBackslashes(FClipFolder);
}

// Turns a caption into a path in the shown folder. An exact ".rvf" name wins; otherwise the folder
// is searched, and if nothing matches the ".rvf" path comes back although no such file exists. New
// clips and rename targets rely on that, so a result says nothing about existence.
QString TfrmMain::ClipFile(const QString& caption) const
{
    const QString folder = IncludeTrailingBackslash(ShownClipFolder());
    const QString file = folder + caption + ClipExtension;
    if (caption.isEmpty() || QFileInfo::exists(file))
        return file;
    // The list shows clips whose extension is written in other capitals
    // ("Brief.RVF", from a system that does not tell them apart): the
    // clip is that file.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // The length test keeps longer names out. For the caption "Brief", "Brief.RVF" has 5 + 4 =
        // 9 characters and matches, while "Brief2.rvf" has 10 and does not. The caption part is
        // compared with its case, only the extension without.
        if (name.size() == caption.size() + ClipExtension.size() && name.startsWith(caption) &&
            name.endsWith(ClipExtension, Qt::CaseInsensitive))
            return folder + name;
    }
    return file;
}

QListWidgetItem* TfrmMain::SelectedClipRow() const
{
    // A list can keep a current item after its selection was cleared, so being current is not
    // enough for a command to act on the row.
    QListWidgetItem* row = ListViewClip->currentItem();
    return row && row->isSelected() ? row : nullptr;
}

QString TfrmMain::ClipRowKind(const QListWidgetItem* row)
{
    // No row gives an empty kind, which equals none of "clip", "folder" and "level_up"; callers
    // can therefore pass a null row and just compare.
    return row ? row->data(ClipKindRole).toString() : QString();
}

// ---- new clips and folders --------------------------------------------------------------

bool TfrmMain::NewClip(const QString& name)
{
    // An empty name ends silently; only a name that was really typed gets the message of
    // acceptName.
    if (name.isEmpty() || !acceptName(name))
        return false;
    // Going through ClipFile makes an existing "Brief.RVF" count as taken when "Brief" is typed.
    const QString file = ClipFile(name);
    if (FileExistsEx(file)) {
        ShowInfoMessage(GetText(2331));
        return false;
    }
    // An empty clip as the template editor writes it.
    ForceDirectoriesLocked(ShownClipFolder());
    // RichViewEdit1 serves as the source of the empty document here, and whatever it held is
    // cleared.
    RichViewEdit1->clearContent();
    if (!writeClip(file, RichViewEdit1->saveRvf()))
        return false;
    // The result is ignored because the clip already exists on disk: even if no tab could show it,
    // the list is refilled and the method reports success.
    EditClip(name);
    FillClipList(ShownClipFolder());
    return true;
}

bool TfrmMain::NewClipFolder(const QString& name)
{
    if (name.isEmpty() || !acceptName(name))
        return false;
    const QString folder = IncludeTrailingBackslash(ShownClipFolder()) + name;
    // A plain file of that name is refused as well, since a folder cannot be created beside it
    // under the same name.
    if (DirectoryExistsEx(folder) || FileExistsEx(folder)) {
        ShowInfoMessage(GetText(2324));
        return false;
    }
    const bool made = ForceDirectoriesLocked(folder);
    // Refilled whether or not the folder was made, so the list shows what is on disk.
    FillClipList(ShownClipFolder());
    return made;
}

bool TfrmMain::SaveClipFromSelection(const QString& name)
{
    // Looked up again although the button's handler has checked already: the method takes only a
    // name, and the current note and its selection are what count at this moment.
    TMyNote* note = selectionClipSource(*this);
    if (!note || name.isEmpty() || !acceptName(name))
        return false;
    const QString file = ClipFile(name);
    if (FileExistsEx(file)) {
        ShowInfoMessage(GetText(2331));
        return false;
    }
    RichTextDocument clip;
    // Text whose format names no font is drawn in its document's default font, so the clip takes
    // over the note's font before the fragment goes in.
    clip.setDefaultFont(note->RichEdit->document()->defaultFont());
    QTextCursor cursor(&clip);
    cursor.insertFragment(note->RichEdit->selectedFragment());
    ForceDirectoriesLocked(ShownClipFolder());
    const bool saved = writeClip(file, qvrichtext::WriteRvf(clip));
    FillClipList(ShownClipFolder());
    return saved;
}

void TfrmMain::pbClipNewClipClick()
{
    NewClip(AskNoteName(GetText(2314), QString()));
}

void TfrmMain::pbClipNewFolderClick()
{
    NewClipFolder(AskNoteName(GetText(2083), QString()));
}

void TfrmMain::pbClipSaveFromSelectionClick()
{
    // Checked before the dialog, so nobody types a name for a clip that cannot be made; for an
    // encrypted note the refusal appears here.
    if (!selectionClipSource(*this))
        return;
    ForceDirectoriesLocked(AAA.ClipsDir);
    const QString name = AskNoteName(GetText(2314), QString());
    if (!name.isEmpty())
        SaveClipFromSelection(name);
}

// ---- edit and use -----------------------------------------------------------------------

// A clip that another program deleted while the list showed it: the person
// is told, and the list shows what is there now.
bool TfrmMain::ClipIsGone(const QString& file)
{
    // After a true result the list has been refilled, so callers return at once and do not use the
    // row they started from.
    if (FileExistsEx(file))
        return false;
    ShowInfoMessage(GetText(2225));
    FillClipList(ShownClipFolder());
    return true;
}

bool TfrmMain::EditClip(const QString& caption)
{
    const QString file = ClipFile(caption);
    // A clip that a tab already shows is not loaded a second time, and the check for a deleted
    // file is skipped for it.
    if (!FindTabByFile(file)) {
        if (ClipIsGone(file))
            return false;
        // The new tab must come first, because the load goes into whichever tab is active. Without
        // it the clip would replace the note being shown.
        TNoteObject* opened = OpenNewTab();
        if (!opened)
            return false;
        if (!LoadNoteIntoActiveTab(file)) {
            // The tab opened for it goes again.
            CloseTab(opened->Tab);
            return false;
        }
    }
    FocusNoteEditor();
    return true;
}

void TfrmMain::pbClipEditClick()
{
    QListWidgetItem* row = SelectedClipRow();
    // The button stays enabled for any row, so a folder, the level-up row or no selection simply
    // does nothing here.
    if (ClipRowKind(row) == QLatin1String("clip"))
        EditClip(row->text());
}

bool TfrmMain::InsertClipFile(QVRichEdit* editor, const QString& fileName)
{
    if (!editor || editor->isReadOnly())
        return false;
    // The clip is read into a document of its own first; if that fails, the editor's text has not
    // been touched.
    RichTextDocument clip;
    if (!qvrichtext::ReadRvfFile(fileName, &clip)) {
        ShowInfoMessage(QString::fromLatin1(NoteOpenErrorText));
        return false;
    }
    // textCursor() returns a copy, so the insertion point moves in the editor only when the cursor
    // is set back afterwards.
    QTextCursor cursor = editor->textCursor();
    qvrichtext::InsertDocumentWithinNesting(cursor, &clip);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    return true;
}

// One entry for the button, the menu and the double click: level-up and folder rows navigate, a
// clip row is inserted into the current note. True means the step was carried out.
bool TfrmMain::UseClipRow(QListWidgetItem* row)
{
    const QString kind = ClipRowKind(row);
    if (kind == QLatin1String("level_up")) {
        // Taken before the list is refilled, since that changes the shown folder. Leaving a folder
        // whose path ends in "/Letters" gives "Letters", and the loop below selects that row in
        // the parent, so the person keeps their place. If no such row is found, the move up still
        // counts as done.
        const QString left = ShownClipFolder();
        const QString leftName = left.mid(left.lastIndexOf(QLatin1Char('/')) + 1);
        FillClipList(ExtractParentDir(left));
        for (int index = 0; index < ListViewClip->count(); ++index) {
            QListWidgetItem* item = ListViewClip->item(index);
            if (ClipRowKind(item) == QLatin1String("folder") && item->text() == leftName) {
                ListViewClip->setCurrentItem(item);
                ListViewClip->scrollToItem(item);
                ListViewClip->setFocus();
                break;
            }
        }
        return true;
    }
    if (kind == QLatin1String("folder")) {
        FillClipList(IncludeTrailingBackslash(ShownClipFolder()) + row->text());
        return true;
    }
    // Rows of another kind, and no row at all, end here.
    if (kind != QLatin1String("clip"))
        return false;
    // The note is checked first, so the message about a vanished clip appears only when there is
    // an editor that could take it.
    TMyNote* note = editableRichTextNote(*this);
    if (!note || ClipIsGone(ClipFile(row->text())))
        return false;
    if (!InsertClipFile(note->RichEdit, ClipFile(row->text())))
        return false;
    FocusNoteEditor();
    return true;
}

void TfrmMain::pbClipUseClick()
{
    UseClipRow(SelectedClipRow());
}

// ---- rename -----------------------------------------------------------------------------

bool TfrmMain::RenameClipRow(QListWidgetItem* row, const QString& newName)
{
    const QString kind = ClipRowKind(row);
    // A name differing only in case counts as unchanged: "brief" for "Brief" returns false without
    // a message. The tests stand before acceptName, so an empty or unchanged name brings up no
    // complaint either.
    if ((kind != QLatin1String("folder") && kind != QLatin1String("clip")) || newName.isEmpty() ||
        newName.compare(row->text(), Qt::CaseInsensitive) == 0 || !acceptName(newName))
        return false;
    const QString folder = IncludeTrailingBackslash(ShownClipFolder());
    if (kind == QLatin1String("folder")) {
        const QString source = folder + row->text();
        const QString target = folder + newName;
        if (DirectoryExistsEx(target) || FileExistsEx(target)) {
            ShowInfoMessage(GetText(2324));
            return false;
        }
        // Must succeed before the folder is renamed; on false nothing on disk has been changed by
        // this method.
        if (!ReleaseClipFolder(source, 2337))
            return false;
        bool renamed = false;
        {
            // The inner block ends the lock before a message box can open, so other users of the
            // file lock do not wait for the person to close it.
            QMutexLocker locker(&GlobalFileLock);
            renamed = QDir().rename(source, target);
        }
        if (!renamed) {
            ShowInfoMessage(GetText(2337));
            return false;
        }
        // The row is relabelled in place instead of refilling the list, so it keeps its position
        // and selection.
        row->setText(newName);
        return true;
    }
    // Resolved through ClipFile, so a clip stored as "Brief.RVF" is found; renamed to "Note" it
    // becomes "Note.rvf".
    const QString source = ClipFile(row->text());
    // An open clip is refused, because its tab is tied to the file by the path that the rename
    // would take away.
    if (FindTabByFile(source)) {
        ShowInfoMessage(GetText(2335));
        return false;
    }
    const QString target = ClipFile(newName);
    if (FileExistsEx(target)) {
        ShowInfoMessage(GetText(2331));
        return false;
    }
    bool renamed = false;
    {
        // Never over another file; the backups keep their names.
        QMutexLocker locker(&GlobalFileLock);
        renamed = QFile::rename(source, target);
    }
    if (renamed)
        row->setText(newName);
    return renamed;
}

void TfrmMain::mnuRightClipRenameClick()
{
    // The level-up row and an empty selection match neither branch, so no name is asked for.
    QListWidgetItem* row = SelectedClipRow();
    const QString kind = ClipRowKind(row);
    if (kind == QLatin1String("folder")) {
        RenameClipRow(row, AskNoteName(GetText(2075), row->text()));
    } else if (kind == QLatin1String("clip")) {
        // Asked only for a clip that no tab shows.
        if (FindTabByFile(ClipFile(row->text()))) {
            ShowInfoMessage(GetText(2335));
            return;
        }
        RenameClipRow(row, AskNoteName(GetText(2338), row->text()));
    }
}

void TfrmMain::mnuRightClipPopup(const QPoint& position)
{
    QListWidgetItem* row = ListViewClip->itemAt(position);
    // The commands act on the selected row, so the row under the pointer is made current before
    // the menu opens. On empty space the old selection stays, but the null row leaves all four
    // entries disabled.
    if (row)
        ListViewClip->setCurrentItem(row);
    const QString kind = ClipRowKind(row);
    const bool clip = kind == QLatin1String("clip");
    const bool folder = kind == QLatin1String("folder");
    // Folders and the level-up row can be used without a note, as they only navigate; a clip needs
    // an editable rich-text note to go into.
    mnuRightClipUse->setEnabled(row != nullptr && (!clip || editableRichTextNote(*this)));
    mnuRightClipEdit->setEnabled(clip);
    mnuRightClipDelete->setEnabled(clip || folder);
    mnuRightClipRename->setEnabled(clip || folder);
    // The position arrives in the coordinates of the list's viewport, not of the list with its
    // frame, so the viewport does the mapping.
    if (mnuRightClip)
        mnuRightClip->popup(ListViewClip->viewport()->mapToGlobal(position));
}

// The main window's commands that rename, delete and move notes and note
// folders: rename from the note tree's menu or the File menu, delete into
// the trash folder, and move by drag and drop inside the note tree.
//
// Each keeps three things in step: the files on disk (the note, its lock
// file path + ".tmp" and its backup copies "_bak", "_bak2", "_bak3"), the
// note tree, and the note of the active tab. A note is copied to its new
// name before the old file goes, so a failure never loses it; a renamed or
// moved note keeps its tab, its unsaved changes and a lock file of its new
// path.
//
// This system lets open files and folders be renamed and deleted. So before
// a folder (or a note) changes, the tabs whose files lie in it are saved and
// closed, and a lock file in it that another program instance holds refuses
// the command. Renames never replace an existing file or folder.
#include "main.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#include "dlg_newnote.h"
#include "dlg_noteProp.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytranstext.h"
#include "notetree.h"
#include "richtextdialogs.h"

namespace {

constexpr char RenameErrorText[] = "Error renaming note!";
constexpr char SourceNotDeletedText[] = "ERROR: The source note could not be deleted and will be displayed when "
                                        "your restart QV-Quorvane or reload the note tree.";
constexpr char MoveLockErrorText[] = "ERROR: Could not copy the note to the target folder! (Target node in use)";
constexpr char MoveCopyErrorText[] = "ERROR: Could not copy the note to the target folder!";
constexpr char NoteDragMimeType[] = "application/x-quorvane-note-node";

const QStringList& backupSuffixes()
{
    static const QStringList suffixes = {QStringLiteral("_bak"), QStringLiteral("_bak2"), QStringLiteral("_bak3")};
    return suffixes;
}

// Copies the backup copies of a note to those of its new name; the
// suffixes of the copies that went over, which alone may be deleted under
// the old name afterwards (a copy that did not fit stays where it was).
QStringList copyBackups(const QString& from, const QString& to)
{
    QStringList carried;
    for (const QString& suffix : backupSuffixes())
        if (FileExistsEx(from + suffix) && CopyFileLocked(from + suffix, to + suffix))
            carried << suffix;
    return carried;
}

QString lockFileOf(const QString& path)
{
    return path + QStringLiteral(".tmp");
}

// A directory entry of that name exists (a dangling link counts).
bool entryExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Both names are one entry of the disk (another spelling of the name on a
// disk that ignores letter case).
bool sameEntry(const QString& a, const QString& b)
{
    struct stat first;
    struct stat second;
    return ::lstat(QFile::encodeName(a).constData(), &first) == 0
           && ::lstat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

// Renames a file or folder; an existing target is never replaced (only the
// same entry under another spelling of its name).
bool renameNoReplace(const QString& source, const QString& target)
{
    QMutexLocker locker(&GlobalFileLock);
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    struct stat sourceStat;
    struct stat targetStat;
    if (source.isEmpty() || target.isEmpty() || ::lstat(from.constData(), &sourceStat) != 0)
        return false;
    if (::lstat(to.constData(), &targetStat) == 0) {
        return sourceStat.st_dev == targetStat.st_dev && sourceStat.st_ino == targetStat.st_ino
               && ::rename(from.constData(), to.constData()) == 0;
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A disk without the no-replace rename: the target was checked above
    // under the file lock.
    return !entryExists(target) && ::rename(from.constData(), to.constData()) == 0;
}

// Reserves a new name: creates the file only when nothing stands there.
bool createPlaceholder(const QString& path)
{
    QMutexLocker locker(&GlobalFileLock);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool written = file.write("dummy") == 5 && file.flush();
    file.close();
    if (!written)
        file.remove();
    return written;
}

// Copies one note file into the trash folder under a free name, dates the
// copy now (the trash purge counts from the move) and deletes the note.
// Only that file: the name is no search mask.
bool moveNoteFileToTrash(const QString& path)
{
    QMutexLocker locker(&GlobalFileLock);
    if (AAA.TrashDir.isEmpty() || !ForceDirectoriesLocked(AAA.TrashDir))
        return false;
    const QString target = UniqueFileName(IncludeTrailingBackslash(AAA.TrashDir) + QFileInfo(path).fileName());
    if (!CopyFileLocked(path, target))
        return false;
    SetFileDateTime(target, qvdt::Now());
    return DeleteFileLocked(path) && !entryExists(path);
}

// The extension of a note node's file as the disk writes it.
QString fileExtOf(const TfrmMain& window, TNoteNode* node)
{
    return window.NodeFileName(node).mid(window.NodePath(node).size() + node->Data.Name.size());
}

QList<TMyNote*> openNotes(const TfrmMain& window)
{
    QList<TMyNote*> notes;
    for (int index = 0; index < window.QVPageControl1->count(); ++index) {
        if (auto* note = dynamic_cast<TMyNote*>(window.NoteOfTab(window.TabSheet(index))))
            notes.append(note);
    }
    return notes;
}

// The note's lock file is held by another program instance: it exists, no
// tab of this window holds it, and it cannot be locked.
bool heldByAnotherInstance(const TfrmMain& window, const QString& notePath)
{
    const QString lockPath = lockFileOf(notePath);
    if (!entryExists(lockPath))
        return false;
    for (const TMyNote* note : openNotes(window)) {
        if (note->LockFile && note->LockFile->IsLocked() && note->LockFile->FileName() == lockPath)
            return false;
    }
    TMyLockFile probe;
    if (!probe.Lock(lockPath))
        return true;
    probe.Unlock(false);
    return false;
}

// A note inside folder (a path with a trailing "/", sub-folders included,
// links not followed) is held by another program instance.
bool lockHeldInFolder(const TfrmMain& window, const QString& folder)
{
    QDirIterator it(folder, {QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString lockPath = it.next();
        const QString notePath = lockPath.chopped(4);
        if (NoteKindOfFile(notePath) != 0 && heldByAnotherInstance(window, notePath))
            return true;
    }
    return false;
}

// Saves and closes every tab whose file lies in folder (a path with a
// trailing "/"): the active tab is cleared, the others are closed (a tab
// that cannot close keeps an empty note). Nothing is closed when a save
// fails (its message shown); false then.
bool saveAndCloseTabsIn(TfrmMain& window, const QString& folder)
{
    QList<QPointer<TNoteTabSheet>> tabs;
    for (int index = 0; index < window.QVPageControl1->count(); ++index) {
        TNoteTabSheet* tab = window.TabSheet(index);
        const TNoteObject* note = window.NoteOfTab(tab);
        if (note && !note->FileName.isEmpty() && note->FileName.startsWith(folder))
            tabs.append(tab);
    }
    if (tabs.isEmpty())
        return true;
    for (const QPointer<TNoteTabSheet>& tab : tabs) {
        TNoteObject* note = window.NoteOfTab(tab);
        if (note->IsModified()) {
            SetBusyCursor(1);
            const bool saved = note->Save();
            SetBusyCursor(0);
            if (!saved || note->IsModified())
                return false;
        }
    }
    auto* current = qobject_cast<TNoteTabSheet*>(window.QVPageControl1->currentWidget());
    bool currentInside = false;
    for (const QPointer<TNoteTabSheet>& tab : tabs) {
        if (tab == current) {
            currentInside = true;
            continue;
        }
        window.CloseTab(tab);
        if (tab && tab->Note && !tab->Note->FileName.isEmpty())
            tab->Note->Close();
    }
    if (currentInside)
        window.ClearCurrentTab();
    window.QVPageControl1Change();
    return true;
}

// The note of the active tab takes a new file (and the lock of it); its
// tab's caption and hint follow. The old lock is handed back.
std::unique_ptr<TMyLockFile> followFile(TMyNote& note, const QString& path, std::unique_ptr<TMyLockFile> lock)
{
    std::unique_ptr<TMyLockFile> previous;
    if (lock) {
        previous = std::move(note.LockFile);
        note.LockFile = std::move(lock);
    }
    note.FileName = path;
    note.RememberFileIdentity();
    const QString caption = ExtractFileNameWithoutExt(path);
    const bool readOnlyCaption = note.TabCaption().endsWith(QLatin1String(ReadOnlyCaptionSuffix));
    note.SetTabCaption(readOnlyCaption ? caption + QLatin1String(ReadOnlyCaptionSuffix) : caption);
    note.SetTabHint(note.GetTabHint(caption, path));
    note.SetTabImage(NoteImageIndexOf(note.NodeType, path, note.TabLocked, AAA.ClipsDir));
    return previous;
}

// A copy of a node (and of everything below it) under another parent; the
// copied folders are expanded in the view as their originals were.
TNoteNode* copyNode(TNoteTreeModel& model, QTreeView* view, TNoteNode* parent, const TNoteNode& from)
{
    TNoteNode* copy = model.AddNode(parent, from.Data.Name, from.Data.Kind);
    if (!copy)
        return nullptr;
    copy->Data.Color = from.Data.Color;
    copy->FileExt = from.FileExt;
    model.NodeChanged(copy);
    for (const auto& child : from.Children)
        copyNode(model, view, copy, *child);
    if (view && from.IsFolder() && view->isExpanded(model.IndexOf(&from)))
        view->expand(model.IndexOf(copy));
    return copy;
}

// The neighbour of a node among its siblings that is a note; none when it
// is a folder or missing.
TNoteNode* noteSibling(TNoteNode* node, int step)
{
    if (!node || !node->Parent)
        return nullptr;
    const int row = node->Row + step;
    const auto& siblings = node->Parent->Children;
    if (row < 0 || row >= static_cast<int>(siblings.size()) || siblings[row]->IsFolder())
        return nullptr;
    return siblings[row].get();
}

TColor nodeColor(const TNoteNode& node)
{
    return node.Data.Color.isEmpty() ? clWindowText : HexToColor(node.Data.Color);
}

// Starts drags from the note tree and takes the drops on it.
class NoteTreeDragFilter : public QObject
{
public:
    explicit NoteTreeDragFilter(TfrmMain* window) : QObject(window->vtNotes), window_(window)
    {
        setObjectName(QStringLiteral("NoteTreeDragFilter"));
        connect(&scrollTimer_, &QTimer::timeout, this, &NoteTreeDragFilter::scrollOneRow);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QTreeView* tree = window_->vtNotes;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            pressPosition_ = mouse->position().toPoint();
            // Only a press on a node itself: one on the expand button beside
            // it (or in the indent before it) opens or closes a folder, and
            // moving on from there must not carry off the selected node.
            const QModelIndex index = tree->indexAt(pressPosition_);
            pressed_ = mouse->button() == Qt::LeftButton && index.isValid() &&
                       tree->visualRect(index).contains(pressPosition_);
            pressedIndex_ = index;
            break;
        }
        case QEvent::MouseButtonRelease:
            pressed_ = false;
            break;
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!pressed_ || !(mouse->buttons() & Qt::LeftButton) || !window_->FNoteTreeDragAutomatic)
                break;
            if ((mouse->position().toPoint() - pressPosition_).manhattanLength() < QApplication::startDragDistance())
                break;
            pressed_ = false;
            // The node pressed is the one dragged, and the tree made it the
            // current node.
            if (!pressedIndex_.isValid() || pressedIndex_ != tree->currentIndex())
                break;
            startDrag();
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const bool noteDrag = drag->mimeData()->hasFormat(QLatin1String(NoteDragMimeType));
            followDragPosition(noteDrag ? drag->position().toPoint().y() : -1);
            TNoteNode* target = window_->FNoteTreeModel->NodeOf(tree->indexAt(drag->position().toPoint()));
            if (noteDrag && window_->vtNotesDragOver(drag->source(), target))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::DragLeave:
            followDragPosition(-1);
            break;
        case QEvent::Drop: {
            followDragPosition(-1);
            auto* drop = static_cast<QDropEvent*>(event);
            dropTarget_ = window_->FNoteTreeModel->NodeOf(tree->indexAt(drop->position().toPoint()));
            dropSource_ = drop->source();
            // The move runs once the drag has ended (its messages are shown
            // outside the drag).
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A drag held near the top or bottom edge scrolls the tree a row at a
    // time, also while the mouse rests, so that a folder out of view can be
    // reached; y is the position in the viewport, -1 when the drag left.
    void followDragPosition(int y)
    {
        QTreeView* tree = window_->vtNotes;
        const int margin = tree->autoScrollMargin();
        const int height = tree->viewport()->height();
        scrollDirection_ = y < 0 ? 0 : y < margin ? -1 : y >= height - margin ? 1 : 0;
        if (scrollDirection_ == 0) {
            scrollTimer_.stop();
            return;
        }
        if (!scrollTimer_.isActive())
            scrollTimer_.start(100);
    }

    void scrollOneRow()
    {
        QScrollBar* bar = window_->vtNotes->verticalScrollBar();
        const int before = bar->value();
        bar->setValue(before + scrollDirection_ * bar->singleStep());
        if (bar->value() == before)
            scrollTimer_.stop();
    }

    void startDrag()
    {
        QTreeView* tree = window_->vtNotes;
        TNoteNode* node = window_->FNoteTreeModel->NodeOf(tree->currentIndex());
        if (!node || node == window_->FRootNode)
            return;
        window_->vtNotesStartDrag();
        dropTarget_ = nullptr;
        dropSource_ = nullptr;
        auto* drag = new QDrag(tree);
        auto* data = new QMimeData;
        data->setData(QLatin1String(NoteDragMimeType), window_->NodePath(node).toUtf8());
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
        followDragPosition(-1);
        if (dropTarget_ && dropSource_)
            window_->vtNotesDragDrop(dropSource_, dropTarget_);
        dropTarget_ = nullptr;
        dropSource_ = nullptr;
    }

    TfrmMain* window_;
    bool pressed_ = false;
    QPoint pressPosition_;
    QPersistentModelIndex pressedIndex_;
    QTimer scrollTimer_;
    int scrollDirection_ = 0;
    TNoteNode* dropTarget_ = nullptr;
    QObject* dropSource_ = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------
// Creation and captions
// ---------------------------------------------------------------------------

void TfrmMain::createNoteMoveCommands()
{
    auto item = [this](QObject* parent, const char* name, void (TfrmMain::*handler)()) {
        auto* action = new QAction(parent);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    ActionRenameNote = item(ActionList1 ? ActionList1 : this, "ActionRenameNote", &TfrmMain::mnuRenameClick);
    ActionRenameNote->setShortcut(QKeySequence(QStringLiteral("Alt+F2")));
    addAction(ActionRenameNote);

    mnuRename = item(mnuFile, "mnuRename", &TfrmMain::mnuRenameClick);
    mnuDelete = item(mnuFile, "mnuDelete", &TfrmMain::mnuDeleteClick);
    // After the save-all item.
    QAction* before = nullptr;
    const QList<QAction*> fileItems = mnuFile->actions();
    for (int index = 0; index < fileItems.size(); ++index) {
        if (fileItems[index]->objectName() == QLatin1String("mnuSaveAll")) {
            before = fileItems.value(index + 1);
            break;
        }
    }
    mnuFile->insertActions(before, {mnuRename, mnuDelete});

    mnuRightFileRename = item(mnuRightFile, "mnuRightFileRename", &TfrmMain::mnuRightFileRenameClick);
    mnuRightFileDelete = item(mnuRightFile, "mnuRightFileDelete", &TfrmMain::mnuDeleteClick);
    mnuRightFile->addSeparator();
    mnuRightFile->addActions({mnuRightFileRename, mnuRightFileDelete});
    connect(mnuFile, &QMenu::aboutToShow, this, &TfrmMain::mnuFilePopup);
    connect(mnuRightFile, &QMenu::aboutToShow, this, &TfrmMain::mnuRightFilePopup);

    vtNotes->viewport()->installEventFilter(new NoteTreeDragFilter(this));
    vtNotes->viewport()->setAcceptDrops(true);
    ApplyNoteMoveCommandCaptions();
}

void TfrmMain::ApplyNoteMoveCommandCaptions()
{
    if (!mnuRename)
        return;
    const QString rename = GetText(2447) + QStringLiteral("...\tAlt+F2");
    mnuRename->setText(rename);
    mnuRightFileRename->setText(rename);
    ActionRenameNote->setText(GetText(2447));
    mnuDelete->setText(GetText(2003));
    mnuRightFileDelete->setText(GetText(2003));
}

void TfrmMain::mnuOptionsEnableDragDropClick()
{
    mnuOptionsEnableDragDrop->setChecked(!mnuOptionsEnableDragDrop->isChecked());
    FNoteTreeDragAutomatic = mnuOptionsEnableDragDrop->isChecked();
    // Only drags of the tree itself are dropped on it.
    vtNotes->viewport()->setAcceptDrops(true);
}

// ---------------------------------------------------------------------------
// Rename
// ---------------------------------------------------------------------------

void TfrmMain::mnuRenameClick()
{
    if (!IsNotesModule())
        return;
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (note && note->IsClip)
        return;
    // A note shown without a node of its own (from another note folder,
    // opened by a link) is not renamed: the node selected in the tree is
    // another note.
    if (note && !note->FileName.isEmpty() && !SelectNoteNodeByPath(note->FileName))
        return;
    QCoreApplication::processEvents();
    mnuRightFileRenameClick();
}

void TfrmMain::mnuRightFileRenameClick()
{
    if (!IsNotesModule())
        return;
    const auto* current = dynamic_cast<TMyNote*>(CurrentNote());
    if (current && current->IsClip)
        return;
    TNoteNode* node = FirstSelectedNode();
    if (!node || node == FRootNode)
        return;
    const auto finish = qScopeGuard([this] { FocusNoteEditor(); });

    if (!node->IsFolder()) {
        const QString path = NodeFileName(node);
        if (heldByAnotherInstance(*this, path)) {
            ShowInfoMessage(QString::fromLatin1(RenameErrorText));
            return;
        }
        OpenNoteOfNode(false);
        const auto* note = dynamic_cast<TMyNote*>(CurrentNote());
        if (!note || note->FileName != path)
            return;
    }
    TdlgNoteProp dialog(this);
    dialog.setWindowTitle(GetText(node->IsFolder() ? 2075 : 2076));
    dialog.dfName->setText(node->Data.Name);
    dialog.dfName->selectAll();
    dialog.rzColorNote->setColor(nodeColor(*node));
    if (dialog.exec() != QDialog::Accepted)
        return;
    node->Data.Color = dialog.NoteColorText();
    FNoteTreeModel->NodeChanged(node);
    const QString name = dialog.dfName->text().trimmed();
    if (name.isEmpty() || name == node->Data.Name)
        return;
    if (node->IsFolder())
        RenameNoteFolder(node, name);
    else
        RenameNote(node, name);
}

bool TfrmMain::RenameNote(TNoteNode* node, const QString& newName)
{
    if (!node || node->IsFolder() || node == FRootNode)
        return false;
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    const QString path = NodeFileName(node);
    if (!note || path.isEmpty() || note->FileName != path || newName.isEmpty() || newName == node->Data.Name)
        return false;
    if (!IsAcceptableNoteName(newName, true)) {
        ShowInfoMessage(GetText(1005));
        return false;
    }
    const QString newPath = NodePath(node) + newName + fileExtOf(*this, node);
    if (heldByAnotherInstance(*this, path)) {
        ShowInfoMessage(QString::fromLatin1(RenameErrorText));
        return false;
    }
    const bool caseOnly = newName.compare(node->Data.Name, Qt::CaseInsensitive) == 0;
    // On a disk that ignores letter case the new spelling is the same file
    // (and so is its lock file, which stays as it is).
    const bool sameFile = caseOnly && sameEntry(path, newPath);
    if (!sameFile && entryExists(newPath)) {
        ShowInfoMessage(GetText(2322));
        return false;
    }
    if (sameFile) {
        if (!renameNoReplace(path, newPath)) {
            ShowInfoMessage(GetText(2321));
            return false;
        }
        for (const QString& suffix : backupSuffixes())
            renameNoReplace(path + suffix, newPath + suffix);
        followFile(*note, newPath, nullptr);
        FNoteTreeModel->RenameNode(node, newName);
        return true;
    }

    auto lock = std::make_unique<TMyLockFile>();
    if (!lock->Lock(lockFileOf(newPath))) {
        ShowInfoMessage(QString::fromLatin1(RenameErrorText));
        return false;
    }
    std::unique_ptr<TMyLockFile> oldLock;
    const auto releaseOldLock = qScopeGuard([&oldLock] {
        if (oldLock)
            oldLock->Unlock(true);
    });

    if (caseOnly) {
        // Another name on this disk: the file and its backup copies are
        // renamed; the lock goes from the old name to the new one.
        if (!renameNoReplace(path, newPath)) {
            lock->Unlock(true);
            ShowInfoMessage(GetText(2321));
            return false;
        }
        for (const QString& suffix : backupSuffixes()) {
            if (entryExists(path + suffix))
                renameNoReplace(path + suffix, newPath + suffix);
        }
        oldLock = followFile(*note, newPath, std::move(lock));
        FNoteTreeModel->RenameNode(node, newName);
        return true;
    }

    if (!createPlaceholder(newPath)) {
        lock->Unlock(true);
        ShowInfoMessage(GetText(1005));
        return false;
    }
    if (!CopyFileLocked(path, newPath)) {
        DeleteFileLocked(newPath);
        lock->Unlock(true);
        ShowInfoMessage(GetText(2321));
        return false;
    }
    const QStringList carried = copyBackups(path, newPath);
    oldLock = followFile(*note, newPath, std::move(lock));
    FNoteTreeModel->RenameNode(node, newName);
    if (!DeleteFileLocked(path) || entryExists(path)) {
        ShowInfoMessage(QString::fromLatin1(SourceNotDeletedText));
        return true;
    }
    for (const QString& suffix : carried)
        DeleteFileLocked(path + suffix);
    return true;
}

bool TfrmMain::RenameNoteFolder(TNoteNode* node, const QString& newName)
{
    if (!node || !node->IsFolder() || node == FRootNode || !node->Parent || newName.isEmpty()
        || newName == node->Data.Name)
        return false;
    if (!IsAcceptableNoteName(newName, true)) {
        ShowInfoMessage(GetText(1005));
        return false;
    }
    const QString oldFolder = ExcludeTrailingBackslashes(NodePath(node));
    const QString newFolder = oldFolder.left(oldFolder.lastIndexOf(QLatin1Char('/')) + 1) + newName;
    if (entryExists(newFolder) && !sameEntry(oldFolder, newFolder)) {
        ShowInfoMessage(GetText(2324));
        return false;
    }
    if (lockHeldInFolder(*this, IncludeTrailingBackslash(oldFolder))) {
        ShowInfoMessage(GetText(2323));
        return false;
    }
    if (!saveAndCloseTabsIn(*this, IncludeTrailingBackslash(oldFolder)))
        return false;
    if (!renameNoReplace(oldFolder, newFolder)) {
        ShowInfoMessage(GetText(2323));
        return false;
    }
    FNoteTreeModel->RenameNode(node, newName);
    return true;
}

// ---------------------------------------------------------------------------
// Delete
// ---------------------------------------------------------------------------

void TfrmMain::mnuDeleteClick()
{
    if (!IsNotesModule())
        return;
    if (!vtNotes->hasFocus()) {
        auto* note = dynamic_cast<TMyNote*>(CurrentNote());
        if (!note || note->IsClip || !SelectNoteNodeByPath(note->FileName))
            return;
        QCoreApplication::processEvents();
    }
    TNoteNode* node = FirstSelectedNode();
    if (!node || node == FRootNode)
        return;
    FindTabByFile(NodeFileName(node));
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (note && note->IsClip)
        return;
    if (node->Data.Kind == nkEncrypted && (!note || note->FileName.isEmpty())) {
        ShowInfoMessage(GetText(2318));
        return;
    }
    const int question = node->IsFolder() ? 2077 : 2098;
    if (AskYesNoCancel(StringReplaceAllIgnoreCase(GetText(question), QStringLiteral("%1"), node->Data.Name))
        != IDYES) {
        FocusNoteEditor();
        return;
    }
    if (node->IsFolder())
        DeleteNoteFolder(node);
    else
        DeleteNote(node);
    FocusNoteEditor();
}

bool TfrmMain::DeleteNote(TNoteNode* node)
{
    if (!node || node->IsFolder() || node == FRootNode)
        return false;
    const QString path = NodeFileName(node);
    if (heldByAnotherInstance(*this, path)) {
        ShowInfoMessage(GetText(2319) + QStringLiteral("\r\n") + path);
        return false;
    }
    FindTabByFile(path);
    TNoteObject* note = CurrentNote();
    const bool wasCurrent = note && note->FileName == path;
    if (wasCurrent) {
        // The trash keeps the note as it was last shown.
        SaveCurrentNoteIfModified();
        if (note->IsModified())
            return false;
        ClearCurrentTab();
    }
    SetBusyCursor(1);
    const bool moved = moveNoteFileToTrash(path);
    SetBusyCursor(0);
    if (!moved) {
        ShowInfoMessage(GetText(2319) + QStringLiteral("\r\n") + path);
        return false;
    }
    for (const QString& suffix : backupSuffixes())
        DeleteFileLocked(path + suffix);

    TNoteNode* sibling = noteSibling(node, 1);
    if (!sibling)
        sibling = noteSibling(node, -1);
    if (sibling) {
        SelectTreeNode(sibling);
        if (wasCurrent)
            OpenNoteOfNode(false);
    } else if (node->Parent) {
        SelectTreeNode(node->Parent);
    }
    FNoteTreeModel->RemoveNode(node);
    return true;
}

bool TfrmMain::DeleteNoteFolder(TNoteNode* node)
{
    if (!node || !node->IsFolder() || node == FRootNode || !node->Parent)
        return false;
    const QString folder = ExcludeTrailingBackslashes(NodePath(node));
    if (lockHeldInFolder(*this, IncludeTrailingBackslash(folder))) {
        ShowInfoMessage(GetText(2320));
        return false;
    }
    if (!saveAndCloseTabsIn(*this, IncludeTrailingBackslash(folder)))
        return false;
    // Out of the way first: the folder's name is free again at once, and
    // nothing can open a note in it while its files go to the trash.
    const QString temporary =
        folder.left(folder.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("-tmp-") + UniqueTimeStamp(QStringLiteral("3"));
    if (!renameNoReplace(folder, temporary)) {
        ShowInfoMessage(GetText(2320));
        return false;
    }
    SetBusyCursor(1);
    const bool moved = !AAA.TrashDir.isEmpty() && ForceDirectoriesLocked(AAA.TrashDir)
                       && MoveFolderToTrash(temporary, QStringLiteral("*.*"));
    const bool removed = moved && DeleteDirectoryTree(temporary, true) && !entryExists(temporary);
    SetBusyCursor(0);
    if (removed) {
        TNoteNode* parent = node->Parent;
        SelectTreeNode(parent);
        FNoteTreeModel->RemoveNode(node);
        return true;
    }
    // What is left goes back under the folder's name (files already in the
    // trash stay there), and the tree shows the disk as it is now.
    renameNoReplace(temporary, folder);
    SaveFolderIndex();
    FillNoteTree();
    FNoteTreeModel->ForEachNode([this, &folder](TNoteNode* candidate) {
        if (candidate->IsFolder() && candidate != FRootNode && NodePath(candidate) == IncludeTrailingBackslash(folder))
            SelectTreeNode(candidate);
    });
    ShowInfoMessage(GetText(2320));
    return false;
}

// ---------------------------------------------------------------------------
// Move by drag and drop
// ---------------------------------------------------------------------------

void TfrmMain::vtNotesStartDrag()
{
    if (mnuOptionsEnableDragDrop->isChecked())
        SaveCurrentNoteIfModified();
}

bool TfrmMain::vtNotesDragOver(const QObject* source, TNoteNode* target) const
{
    return source && source == vtNotes && target && FirstSelectedNode();
}

bool TfrmMain::vtNotesDragDrop(const QObject* source, TNoteNode* target)
{
    if (!source || source != vtNotes || !target)
        return false;
    TNoteNode* dragged = FNoteTreeModel->NodeOf(vtNotes->currentIndex());
    if (!dragged)
        return false;
    return MoveNoteNode(dragged, target);
}

bool TfrmMain::MoveNoteNode(TNoteNode* source, TNoteNode* target)
{
    if (!source || !target || source == FRootNode)
        return false;
    TNoteNode* targetFolderNode = target->IsFolder() ? target : target->Parent;
    if (!targetFolderNode)
        return false;
    const QString targetFolder = NodePath(target);

    if (source->IsFolder()) {
        const QString sourceFolder = NodePath(source);
        if (sourceFolder == targetFolder)
            return false;
        const QString newFolder = targetFolder + source->Data.Name + QLatin1Char('/');
        if (newFolder == sourceFolder)
            return false;
        // Into itself or one of its own sub-folders.
        if (targetFolder.startsWith(sourceFolder)) {
            ShowInfoMessage(GetText(2325));
            return false;
        }
        if (entryExists(ExcludeTrailingBackslashes(newFolder))) {
            ShowInfoMessage(GetText(2324));
            return false;
        }
        if (lockHeldInFolder(*this, sourceFolder)) {
            ShowInfoMessage(GetText(2325));
            return false;
        }
        if (!saveAndCloseTabsIn(*this, sourceFolder))
            return false;
        if (!renameNoReplace(ExcludeTrailingBackslashes(sourceFolder), ExcludeTrailingBackslashes(newFolder))) {
            ShowInfoMessage(GetText(2325));
            return false;
        }
        TNoteNode* moved = copyNode(*FNoteTreeModel, vtNotes, targetFolderNode, *source);
        FNoteTreeModel->RemoveNode(source);
        if (moved) {
            vtNotes->expand(FNoteTreeModel->IndexOf(targetFolderNode));
            SelectTreeNode(moved);
        }
        return true;
    }

    const QString sourcePath = NodeFileName(source);
    const QString destination = targetFolder + source->Data.Name + fileExtOf(*this, source);
    if (destination == sourcePath)
        return false;
    if (heldByAnotherInstance(*this, sourcePath)) {
        ShowInfoMessage(QString::fromLatin1(MoveCopyErrorText));
        return false;
    }
    // 1. The active tab shows the dragged note.
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if ((!note || note->FileName != sourcePath) && !FindTabByFile(sourcePath)) {
        SaveCurrentNoteIfModified();
        TNoteObject* shown = CurrentNote();
        if (shown && !shown->FileName.isEmpty() && shown->IsModified())
            return false;
        // A locked tab keeps its note: the dragged one gets a tab of its own.
        if (IsTabLocked(qobject_cast<TNoteTabSheet*>(QVPageControl1->currentWidget()))) {
            if (!OpenNewTab())
                return false;
        } else {
            ClearCurrentTab();
        }
        LoadNoteIntoActiveTab(sourcePath);
    }
    note = dynamic_cast<TMyNote*>(CurrentNote());
    if (!note || note->FileName != sourcePath)
        return false;
    // 2. - 4. The destination: free, locked, written.
    if (entryExists(destination)) {
        ShowInfoMessage(GetText(2322));
        return false;
    }
    auto lock = std::make_unique<TMyLockFile>();
    if (!lock->Lock(lockFileOf(destination))) {
        ShowInfoMessage(QString::fromLatin1(MoveLockErrorText));
        return false;
    }
    if (!CopyFileLocked(sourcePath, destination)) {
        if (entryExists(destination))
            DeleteFileLocked(destination);
        lock->Unlock(true);
        ShowInfoMessage(QString::fromLatin1(MoveCopyErrorText));
        return false;
    }
    // 5. - 7. The note, its backup copies and its node follow.
    std::unique_ptr<TMyLockFile> oldLock = followFile(*note, destination, std::move(lock));
    const auto releaseOldLock = qScopeGuard([&oldLock] {
        if (oldLock)
            oldLock->Unlock(true);
    });
    const QStringList carried = copyBackups(sourcePath, destination);
    TNoteNode* moved = copyNode(*FNoteTreeModel, nullptr, targetFolderNode, *source);
    FNoteTreeModel->RemoveNode(source);
    if (moved) {
        vtNotes->expand(FNoteTreeModel->IndexOf(targetFolderNode));
        SelectTreeNode(moved);
    }
    // 8. The source goes.
    if (!DeleteFileLocked(sourcePath) || entryExists(sourcePath)) {
        ShowInfoMessage(QString::fromLatin1(SourceNotDeletedText));
        return true;
    }
    for (const QString& suffix : carried)
        DeleteFileLocked(sourcePath + suffix);
    return true;
}

bool TfrmMain::NoteFollowsMovedFile(TNoteObject* object, const QString& path)
{
    auto* note = dynamic_cast<TMyNote*>(object);
    // Under another extension the file would be read as another kind of
    // note, and this note's save would write its own kind into it.
    if (!note || NoteKindOfFile(path) != NoteKindOfFile(note->FileName) || !note->FileMovedTo(path))
        return false;
    if (!note->LockFile || !note->LockFile->IsLocked()) {
        // Shown read-only (another instance holds its lock): no lock to take.
        followFile(*note, path, nullptr);
        return true;
    }
    // A lock file that moved with its folder is the new name's lock file
    // already: held here, it could not be taken a second time.
    const bool lockMoved = !entryExists(note->LockFile->FileName());
    if (lockMoved)
        note->LockFile->Unlock(false);
    auto lock = std::make_unique<TMyLockFile>();
    if (!lock->Lock(lockFileOf(path))) {
        if (!lockMoved)
            return false;
        lock.reset();
    }
    std::unique_ptr<TMyLockFile> oldLock = followFile(*note, path, std::move(lock));
    if (oldLock)
        oldLock->Unlock(true);
    return true;
}

void TfrmMain::FollowMovedNoteFiles()
{
    if (!FNoteTreeModel)
        return;
    QList<TMyNote*> lost;
    for (TMyNote* note : openNotes(*this)) {
        if (note->KnowsItsFile() && !note->FileName.isEmpty() && !entryExists(note->FileName))
            lost.append(note);
    }
    if (lost.isEmpty())
        return;
    FNoteTreeModel->ForEachNode([&](TNoteNode* node) {
        if (lost.isEmpty() || node->IsFolder())
            return;
        // One look at each note of the tree; the lost notes' old names are
        // looked at again only for a file that is theirs.
        const QString path = NodeFileName(node);
        const TFileIdentity identity = FileIdentityOf(path);
        if (!identity.IsKnown())
            return;
        for (qsizetype index = 0; index < lost.size(); ++index) {
            if (lost[index]->FileIdentity == identity && NoteFollowsMovedFile(lost[index], path)) {
                lost.removeAt(index);
                break;
            }
        }
    });
}

void TfrmMain::FollowMovedNoteFile(TNoteObject* note)
{
    if (!note || note->FileName.isEmpty() || !note->KnowsItsFile() || entryExists(note->FileName) ||
        AAA.NotesDir.isEmpty())
        return;
    // The walk does not follow links, as the tree's scan does not.
    QDirIterator it(AAA.NotesDir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (NoteKindOfFile(path) != 0 && FileIdentityOf(path) == note->FileIdentity &&
            NoteFollowsMovedFile(note, path))
            return;
    }
}

// Deleting and moving clips and clip folders, and dragging clips: rows of
// ListViewClip dragged onto a folder row or ".." move there; a clip dragged
// into a note editor is inserted at the drop point.
//
// Linux lets a folder be renamed or deleted while notes inside it are open,
// where Windows refused; so before a clip folder goes, the clips of it that
// tabs show are saved and closed, and a clip of it that another program
// holds (its lock file taken) refuses the command.
#include "main.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>

#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytranstext.h"
#include "noteobject.h"
#include "notetree.h"
#include "qvrichedit.h"
#include "qvrichtext.h"

namespace {

// The caption of the dragged row; it marks drags that began in the list.
const QString ClipRowMimeType = QStringLiteral("application/x-quorvane-clip-row");
// The file of a dragged clip, which a note editor inserts where it is dropped.
const QString ClipFileMimeType = QStringLiteral("application/x-quorvane-clip-file");
const char* const ClipDropsBoundProperty = "clipDropsBound";

// Hands the drops of clips on a note editor to the main window.
class ClipDropFilter : public QObject
{
public:
    ClipDropFilter(TfrmMain* form, QVRichEdit* editor) : QObject(editor), form(form), editor(editor) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched);
        return event->type() == QEvent::Drop &&
               form->DropClipOnEditor(editor, static_cast<QDropEvent*>(event));
    }

private:
    TfrmMain* form;
    QVRichEdit* editor;
};

// Starts drags of ListViewClip's rows and takes the drops on its rows.
class ClipListDragFilter : public QObject
{
public:
    ClipListDragFilter(TfrmMain* form, QListWidget* list) : QObject(list), form(form), list(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            pressed = mouse->button() == Qt::LeftButton && list->itemAt(mouse->position().toPoint());
            pressPosition = mouse->position().toPoint();
            return false;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!pressed || !(mouse->buttons() & Qt::LeftButton) ||
                (mouse->position().toPoint() - pressPosition).manhattanLength() <
                    QApplication::startDragDistance())
                return false;
            pressed = false;
            startDrag();
            return true;
        }
        case QEvent::MouseButtonRelease:
            pressed = false;
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->source() == list && drag->mimeData()->hasFormat(ClipRowMimeType))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->source() != list || !drop->mimeData()->hasFormat(ClipRowMimeType)) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            form->MoveClipRow(form->SelectedClipRow(), list->itemAt(drop->position().toPoint()));
            return true;
        }
        default:
            return false;
        }
    }

private:
    void startDrag()
    {
        QListWidgetItem* row = list->itemAt(pressPosition);
        if (!row)
            return;
        list->setCurrentItem(row);
        auto* drag = new QDrag(list);
        drag->setMimeData(form->ClipDragData(row));
        if (drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction) != Qt::IgnoreAction)
            form->ClipDroppedOnEditor(qobject_cast<QWidget*>(drag->target()));
    }

    TfrmMain* form;
    QListWidget* list;
    QPoint pressPosition;
    bool pressed = false;
};

bool isClipKind(const QString& kind)
{
    return kind == QLatin1String("clip");
}

bool isFolderKind(const QString& kind)
{
    return kind == QLatin1String("folder");
}

bool renameEntry(const QString& source, const QString& target)
{
    // Never over an existing entry.
    QMutexLocker locker(&GlobalFileLock);
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return false;
    return QDir().rename(source, target);
}

const char* const BackupSuffixes[] = {"_bak", "_bak2", "_bak3"};

} // namespace

void TfrmMain::createClipDragAndDrop()
{
    ListViewClip->setDragEnabled(false);
    ListViewClip->viewport()->setAcceptDrops(true);
    ListViewClip->viewport()->installEventFilter(new ClipListDragFilter(this, ListViewClip));
}

QMimeData* TfrmMain::ClipDragData(const QListWidgetItem* row) const
{
    auto* data = new QMimeData;
    if (!row)
        return data;
    data->setData(ClipRowMimeType, row->text().toUtf8());
    if (isClipKind(ClipRowKind(row))) {
        data->setData(ClipFileMimeType, ClipFile(row->text()).toUtf8());
        // The rich text that a note editor inserts at the drop point.
        RichTextDocument clip;
        if (qvrichtext::ReadRvfFile(ClipFile(row->text()), &clip)) {
            // A Hebrew or Arabic paragraph set to the left stays there (Qt's
            // writer leaves a left alignment out).
            QString html = clip.toHtml();
            qvrichtext::WriteLeftAlignments(clip, html);
            data->setHtml(html);
        }
    }
    return data;
}

void TfrmMain::ClipDroppedOnEditor(QWidget* target)
{
    for (QObject* object = target; object; object = object->parent()) {
        if (auto* editor = qobject_cast<QVRichEdit*>(object)) {
            ApplyEditorColors();
            editor->setFocus();
            return;
        }
    }
}

void TfrmMain::BindClipDrops(QVRichEdit* editor)
{
    if (!editor || editor->property(ClipDropsBoundProperty).toBool())
        return;
    editor->setProperty(ClipDropsBoundProperty, true);
    editor->viewport()->installEventFilter(new ClipDropFilter(this, editor));
}

bool TfrmMain::DropClipOnEditor(QVRichEdit* editor, QDropEvent* drop)
{
    const QMimeData* data = drop->mimeData();
    if (!editor || !data || !data->hasFormat(ClipFileMimeType) || editor->isReadOnly())
        return false;
    const QString file = QString::fromUtf8(data->data(ClipFileMimeType));
    if (!FileExistsEx(file))
        return false;
    // The drop point is found in the layout the person sees. (The editor's
    // own drop finds it only after it has paused the layout for a long
    // insertion, such as a clip with a photo, and so put the clip further
    // down than it was dropped.)
    const QTextCursor at = editor->cursorForPosition(drop->position().toPoint());
    // The caret drawn at the drop point while dragging goes.
    QDragLeaveEvent leave;
    QApplication::sendEvent(editor->viewport(), &leave);
    editor->setTextCursor(at);
    if (!InsertClipFile(editor, file)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    ApplyEditorColors();
    editor->setFocus();
    return true;
}

bool TfrmMain::ReleaseClipFolder(const QString& folder, int failureText)
{
    const QString prefix = IncludeTrailingBackslash(folder);
    QList<TNoteTabSheet*> tabs;
    QSet<QString> shown;
    for (int index = 0; index < QVPageControl1->count(); ++index) {
        TNoteTabSheet* tab = TabSheet(index);
        const TNoteObject* note = NoteOfTab(tab);
        if (note && note->FileName.startsWith(prefix)) {
            tabs.append(tab);
            shown.insert(note->FileName);
        }
    }
    // A clip that another program holds: its lock file exists and is taken.
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString file = walk.next();
        if (NoteKindOfFile(file) == 0 || shown.contains(file) ||
            !QFileInfo::exists(file + QStringLiteral(".tmp")))
            continue;
        if (IsFileInUse(file)) {
            ShowInfoMessage(GetText(failureText));
            return false;
        }
    }
    for (TNoteTabSheet* tab : tabs) {
        if (IsTabLocked(tab)) {
            QVPageControl1->setCurrentWidget(tab);
            QVPageControl1Change();
            ShowInfoMessage(GetText(2335));
            return false;
        }
    }
    for (TNoteTabSheet* tab : tabs) {
        TNoteObject* note = NoteOfTab(tab);
        if (note->IsModified() && !note->Save()) {
            QVPageControl1->setCurrentWidget(tab);
            QVPageControl1Change();
            ShowInfoMessage(GetText(2335));
            return false;
        }
    }
    for (TNoteTabSheet* tab : tabs) {
        NoteOfTab(tab)->Close();
        CloseTab(tab);
    }
    if (!tabs.isEmpty()) {
        QVPageControl1Change();
        UpdateNoteCommands();
    }
    return true;
}

bool TfrmMain::DeleteClipRow(QListWidgetItem* row)
{
    const QString kind = ClipRowKind(row);
    const QString shown = ShownClipFolder();
    if (isClipKind(kind)) {
        const QString file = ClipFile(row->text());
        if (FindTabByFile(file)) {
            ShowInfoMessage(GetText(2335));
            return false;
        }
        if (AskYesNoCancel(GetText(2336) + QStringLiteral("\r\n") + row->text()) != IDYES)
            return false;
        for (const char* suffix : BackupSuffixes)
            DeleteFileLocked(file + QLatin1String(suffix));
        const bool moved = !FileExistsEx(file) || MoveFileToTrash(file);
        FillClipList(shown);
        return moved;
    }
    if (!isFolderKind(kind))
        return false;
    if (AskYesNoCancel(GetText(2333) + QStringLiteral("\r\n") + row->text()) != IDYES)
        return false;
    const QString folder = IncludeTrailingBackslash(shown) + row->text();
    if (!ReleaseClipFolder(folder, 2334))
        return false;
    // Out of the list's way first, then every file into the trash.
    const QString renamed =
        IncludeTrailingBackslash(shown) + QStringLiteral("-tmp-") + UniqueTimeStamp(QStringLiteral("3"));
    if (!renameEntry(folder, renamed)) {
        ShowInfoMessage(GetText(2334));
        return false;
    }
    if (!MoveFolderToTrash(renamed, QStringLiteral("*.*"))) {
        // What could not go into the trash stays, under its old name.
        renameEntry(renamed, folder);
        FillClipList(shown);
        ShowInfoMessage(GetText(2334));
        return false;
    }
    DeleteDirectoryTree(renamed, true);
    FillClipList(shown);
    return true;
}

void TfrmMain::pbClipDeleteClick()
{
    DeleteClipRow(SelectedClipRow());
}

bool TfrmMain::MoveClipRow(QListWidgetItem* dragged, QListWidgetItem* target)
{
    const auto repaint = qScopeGuard([this] { ListViewClip->viewport()->update(); });
    if (!dragged || !target || dragged == target)
        return false;
    const QString targetKind = ClipRowKind(target);
    const QString shown = ShownClipFolder();
    QString destination;
    if (isFolderKind(targetKind))
        destination = IncludeTrailingBackslash(shown) + target->text();
    else if (targetKind == QLatin1String("level_up"))
        destination = ExtractParentDir(shown);
    else
        return false;
    if (!DirectoryExistsEx(destination))
        return false;
    destination = IncludeTrailingBackslash(destination);

    const QString kind = ClipRowKind(dragged);
    if (isFolderKind(kind)) {
        const QString source = IncludeTrailingBackslash(shown) + dragged->text();
        const QString moved = destination + dragged->text();
        if (QFileInfo::exists(moved)) {
            ShowInfoMessage(GetText(2324));
            return false;
        }
        if (!ReleaseClipFolder(source, 2340))
            return false;
        if (!renameEntry(source, moved)) {
            ShowInfoMessage(GetText(2340));
            return false;
        }
        delete dragged;
        return true;
    }
    if (!isClipKind(kind))
        return false;
    const QString source = ClipFile(dragged->text());
    const QString moved = destination + dragged->text() + QStringLiteral(".rvf");
    if (IsFileInUse(source)) {
        ShowInfoMessage(GetText(2341));
        return false;
    }
    if (QFileInfo::exists(moved)) {
        ShowInfoMessage(GetText(2331));
        return false;
    }
    if (!renameEntry(source, moved))
        return false;
    // The backups go along where they can.
    for (const char* suffix : BackupSuffixes) {
        if (QFileInfo::exists(source + QLatin1String(suffix)))
            renameEntry(source + QLatin1String(suffix), moved + QLatin1String(suffix));
    }
    delete dragged;
    return true;
}

// The note tree vtNotes: the scan of the notes folder into the tree, the
// folder index "_folder.cfg" and the small tree queries of the note commands.
#include "main.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeView>

#include "myglobal.h"
#include "mytool.h"
#include "mytranstext.h"
#include "notetree.h"
#include "qvxml.h"

namespace {

// Passes the tree's keys to the main window before the tree handles them.
class TreeKeyFilter : public QObject
{
public:
    TreeKeyFilter(QObject* parent, std::function<bool(int)> handler) : QObject(parent), handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (handler_(key))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(int)> handler_;
};

} // namespace

void TfrmMain::createNoteTreeCommands()
{
    FNoteTreeModel = new TNoteTreeModel(this);
    FNoteTreeModel->setObjectName(QStringLiteral("NoteTreeModel"));
    FNoteTreeModel->IconProvider = [](const TNoteNode& node) {
        return NoteImageIcon(node.IsFolder() ? 22 : NoteImageIndexOf(node.Data.Kind, QString(), false, QString()));
    };
    vtNotes->setModel(FNoteTreeModel);
    vtNotes->setSelectionMode(QAbstractItemView::SingleSelection);
    vtNotes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vtNotes->setUniformRowHeights(true);
    vtNotes->header()->setStretchLastSection(true);
    connect(vtNotes, &QTreeView::clicked, this, &TfrmMain::vtNotesClick);
    // The root folder node cannot be collapsed.
    connect(vtNotes, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (FRootNode && FNoteTreeModel->NodeOf(index) == FRootNode)
            vtNotes->expand(index);
    });
    vtNotes->installEventFilter(new TreeKeyFilter(vtNotes, [this](int key) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        vtNotesKeyDown(key);
        return true;
    }));
}

// ---- the scan ---------------------------------------------------------------------

void TfrmMain::FillNoteTree()
{
    if (!FNoteTreeModel)
        return;
    if (vtNotes->model() != FNoteTreeModel)
        vtNotes->setModel(FNoteTreeModel);
    const auto scan = [this](NoteScanResult& result) {
        FNoteTreeModel->BeginUpdate();
        FNoteTreeModel->Clear();
        FRootNode = FNoteTreeModel->AddNode(nullptr, GetText(2173), nkFolder);
        ProfileStart(QStringLiteral("FillNoteTree"));
        ScanNoteFolder(AAA.NotesDir, FRootNode, *FNoteTreeModel, result);
        ProfileStop(QStringLiteral("FillNoteTree"));
        FNoteTreeModel->EndUpdate();
    };

    SetBusyCursor(1);
    NoteScanResult result;
    scan(result);

    // The note-folder panel names the folder in use when it is not the one
    // set up here.
    QString caption = NoteFolderCaption(AAA.NotesDir);
    if (caption.isEmpty()) {
        const QString folder = ExcludeTrailingBackslashes(AAA.NotesDir);
        caption = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
    }
    if (LabelNoteLocation)
        LabelNoteLocation->setText(caption);
    if (PanelNoteLocation)
        PanelNoteLocation->setVisible(IncludeTrailingBackslash(AAA.NotesDir)
                                      != IncludeTrailingBackslash(AAA.NotesRootDir));
    SetBusyCursor(0);

    // Converted notes: scan again so that the tree shows the new ".rvf"
    // notes (and whatever stayed behind).
    if (result.Converted) {
        SetBusyCursor(1);
        // Each file that cannot be converted is named once, with the reason;
        // it stays as it is, and the same unchanged file is not reported
        // again at the next start.
        const QStringList problems = NewConversionProblems(result, IncludeTrailingBackslash(AAA.ConfigDir) +
                                                                       QStringLiteral("unconverted.lst"));
        if (result.Failed && (!problems.isEmpty() || result.Problems.isEmpty()))
            ShowInfoMessage(
                QStringLiteral("Error converting notes, please restart QV-Quorvane") +
                (problems.isEmpty() ? QString() : QLatin1String("\n\n") + problems.join(QLatin1Char('\n'))));
        NoteScanResult second;
        scan(second);
        SetBusyCursor(0);
    }
    vtNotes->expand(FNoteTreeModel->IndexOf(FRootNode));
    LoadFolderIndex();
    // Notes whose files another program renamed or moved meanwhile take
    // the names the tree shows now.
    FollowMovedNoteFiles();
}

TNoteNode* TfrmMain::AddTreeNode(TNoteNode* parent, const QString& name, int kind)
{
    return FNoteTreeModel ? FNoteTreeModel->AddNode(parent, name, kind) : nullptr;
}

TNoteNodeData* TfrmMain::NodeData(TNoteNode* node) const
{
    return node ? &node->Data : nullptr;
}

QString TfrmMain::NodePath(TNoteNode* node) const
{
    return NoteNodePath(node, AAA.NotesDir);
}

QString TfrmMain::NodeFileName(TNoteNode* node) const
{
    if (!node || node->IsFolder())
        return QString();
    return NoteNodeFile(node, AAA.NotesDir);
}

TNoteNode* TfrmMain::FirstSelectedNode() const
{
    if (!FNoteTreeModel || !vtNotes->selectionModel())
        return nullptr;
    const QModelIndexList selected = vtNotes->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : FNoteTreeModel->NodeOf(selected.first());
}

TNoteNode* TfrmMain::SelectedFolderNode() const
{
    TNoteNode* node = FirstSelectedNode();
    if (!node)
        node = FRootNode;
    if (node && !node->IsFolder())
        node = node->Parent;
    return node;
}

QString TfrmMain::NoteFileExt(int kind) const
{
    return NoteKindExt(kind);
}

int TfrmMain::NoteImageIndex(int kind, const QString& path, bool locked) const
{
    return NoteImageIndexOf(kind, path, locked, AAA.ClipsDir);
}

void TfrmMain::SelectTreeNode(TNoteNode* node)
{
    if (!FNoteTreeModel || !node)
        return;
    const QModelIndex index = FNoteTreeModel->IndexOf(node);
    vtNotes->setCurrentIndex(index);
    vtNotes->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    vtNotes->scrollTo(index);
}

TNoteNode* TfrmMain::SelectFirstExistingNote()
{
    if (!FNoteTreeModel || FNoteTreeModel->TopNodes().empty())
        return nullptr;
    TNoteNode* top = FNoteTreeModel->TopNodes().front().get();
    // The top level of the notes folder only: the top node's children, or
    // the top nodes themselves when it has none.
    const auto& candidates = top->Children.empty() ? FNoteTreeModel->TopNodes() : top->Children;
    for (const auto& node : candidates) {
        if (node->IsFolder())
            continue;
        if (FileExistsEx(NodeFileName(node.get()))) {
            SelectTreeNode(node.get());
            return node.get();
        }
    }
    return nullptr;
}

// ---- the folder index ------------------------------------------------------------------

QString TfrmMain::FolderIndexPath() const
{
    return IncludeTrailingBackslash(AAA.NotesDir) + QStringLiteral("_folder.cfg");
}

namespace {
QByteArray folderIndexBytes(const QString& path, bool& exists);
bool folderIndexToKeep(const QString& path);
} // namespace

void TfrmMain::SaveFolderIndex()
{
    if (!FNoteTreeModel || !FRootNode)
        return;
    // An index that is there but cannot be read or is damaged was not applied
    // to the tree: written now, it would lose every colour and open folder it
    // holds. It stays as it is until it is mended or removed; so does one
    // that could not be read as the tree was filled and can be now (a network
    // share back), since the tree still holds none of it.
    if ((FFolderIndexKept && FFolderIndexSeenPath == FolderIndexPath()) ||
        folderIndexToKeep(FolderIndexPath()))
        return;
    // An index that came after the tree was filled without one (the notes
    // folder's disk back after it was away, a sync tool's first copy) holds
    // colours and folders the tree never read: the next reload applies it,
    // and no save puts the tree's index in its place.
    if (FFolderIndexSeenPath == FolderIndexPath() && !FFolderIndexSeenExists &&
        FileExistsEx(FolderIndexPath()))
        return;
    const qvxml::Document doc =
        BuildFolderIndex(*FNoteTreeModel, AAA.NotesDir, AAA.RememberExpandedStatus, [this](const TNoteNode* node) {
            return vtNotes->isExpanded(FNoteTreeModel->IndexOf(node));
        });
    // A file that holds this index already is left as it is: a folder that
    // takes no writes (a read-only share or disk) gives no error at every
    // full save, and the backup copies keep the versions before.
    bool exists = false;
    if (folderIndexBytes(FolderIndexPath(), exists) == doc.ToBytes() && exists) {
        rememberFolderIndexOnDisk();
        return;
    }
    // An index with nothing in it that cannot be written loses nothing:
    // its failure is not told.
    const bool holdsSomething = doc.Root().Child("body").ChildCount() > 0;
    SaveXmlFile(doc, FolderIndexPath(), holdsSomething || exists, 3);
    rememberFolderIndexOnDisk();
}

namespace {

// The bytes of the folder index; exists is false when there is no such file.
QByteArray folderIndexBytes(const QString& path, bool& exists)
{
    exists = FileExistsEx(path);
    QByteArray bytes;
    if (exists)
        ReadFileBytesState(path, bytes);
    return bytes;
}

// True for an index that is there but gives no bytes (a folder or a pipe of
// that name, no read permission, an I/O error) or whose bytes do not parse;
// a missing or empty one is a fresh start.
bool folderIndexToKeep(const QString& path)
{
    QByteArray bytes;
    const TFileRead read = ReadFileBytesState(path, bytes);
    if (read == TFileRead::Unreadable)
        return true;
    if (read == TFileRead::Missing || bytes.isEmpty())
        return false;
    qvxml::Document doc;
    return !doc.Parse(bytes);
}

} // namespace

void TfrmMain::rememberFolderIndexOnDisk()
{
    FFolderIndexSeenPath = FolderIndexPath();
    FFolderIndexSeen = folderIndexBytes(FFolderIndexSeenPath, FFolderIndexSeenExists);
}

bool TfrmMain::folderIndexUnchangedOnDisk() const
{
    const QString path = FolderIndexPath();
    if (path != FFolderIndexSeenPath)
        return false;
    bool exists = false;
    const QByteArray bytes = folderIndexBytes(path, exists);
    return exists == FFolderIndexSeenExists && bytes == FFolderIndexSeen;
}

void TfrmMain::ReloadNoteTree()
{
    // Colours and expanded folders live in the tree until the folder index
    // is written. When the file on disk is still the one the tree knows, the
    // tree's state is the newer one and is written first; a file another
    // program changed (a restore, a sync tool's copy) is applied as it is.
    if (FRootNode && folderIndexUnchangedOnDisk()) {
        // Written only when the tree holds something the file does not: a
        // read-only folder gives no message at each reload, and a folder
        // without colours gets no file.
        const qvxml::Document doc = BuildFolderIndex(
            *FNoteTreeModel, AAA.NotesDir, AAA.RememberExpandedStatus,
            [this](const TNoteNode* node) { return vtNotes->isExpanded(FNoteTreeModel->IndexOf(node)); });
        const bool empty = doc.Root().Child("body").ChildCount() == 0;
        if (FFolderIndexSeenExists ? doc.ToBytes() != FFolderIndexSeen : !empty)
            SaveFolderIndex();
    }
    FillNoteTree();
}

void TfrmMain::LoadFolderIndex()
{
    if (!FNoteTreeModel)
        return;
    const QString path = FolderIndexPath();
    rememberFolderIndexOnDisk();
    QByteArray bytes;
    const TFileRead read = ReadFileBytesState(path, bytes);
    FFolderIndexKept = read == TFileRead::Unreadable;
    if (read != TFileRead::Read || bytes.isEmpty())
        return;
    ProfileStart(QStringLiteral("LoadFolderIndex"));
    qvxml::Document doc;
    if (doc.Parse(bytes)) {
        ApplyFolderIndex(doc, *FNoteTreeModel, AAA.NotesDir, AAA.RememberExpandedStatus,
                         [this](TNoteNode* node) { vtNotes->expand(FNoteTreeModel->IndexOf(node)); });
    } else {
        FFolderIndexKept = true;
    }
    ProfileStop(QStringLiteral("LoadFolderIndex"));
}

QString TfrmMain::NoteFolderCaption(const QString& folder) const
{
    return NoteFolderCaptionFromList(IncludeTrailingBackslash(AAA.ConfigDir) + QStringLiteral("quorvane.paths"),
                                     folder);
}

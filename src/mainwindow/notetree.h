#pragma once
// The note tree's data: the nodes behind vtNotes and their item model, the
// scan of the notes folder (with the conversion of old ".txt" and ".rtf"
// notes into ".rvf" notes) and the folder index "_folder.cfg", which keeps
// node colours and expanded folders beside the scanned tree.
//
// Nothing here needs a widget: the main window's tree routines (main_tree.cpp)
// call these, and the tests and the benchmark call them directly.
#include <QAbstractItemModel>
#include <QIcon>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "main.h"

namespace qvxml {
class Document;
} // namespace qvxml

// One node of the note tree: a folder or a note file.
struct TNoteNode
{
    TNoteNodeData Data;
    TNoteNode* Parent = nullptr;
    std::vector<std::unique_ptr<TNoteNode>> Children;
    int Row = 0; // position among the parent's children
    // The extension as the file on disk writes it, when it differs from the
    // kind's own (".RVF"); empty otherwise.
    QString FileExt;

    bool IsFolder() const { return Data.Kind == nkFolder; }
};

// The extension of a node kind: ".rvf", ".rvfenc", ".tbl", ".dgr"; empty for
// a folder and unknown kinds.
QString NoteKindExt(int kind);
// The kind of a note file by its extension (letter case ignored); 0 for any
// other file.
int NoteKindOfFile(const QString& fileName);
// The "type" text of a kind in "_folder.cfg" ("folder", "note", "encnote",
// "sheet", "graph"); empty for an unknown kind. And back (0 when unknown).
QString NoteKindTypeText(int kind);
int NoteKindFromTypeText(const QString& typeText);

// The image of a note in ImageList16 (tree and tabs): 55 for a clip (the
// path lies in clipsDir), else 120 when locked, else 23 rich text, 20
// encrypted, 30 table, 121 diagram; -1 for other kinds.
int NoteImageIndexOf(int kind, const QString& path, bool locked, const QString& clipsDir);
// The picture of an image index used by the tree and the tabs (22 is the
// folder); a null icon for any other index or when the program folder has no
// "icons/notes" pictures.
QIcon NoteImageIcon(int imageIndex);

// Sort order of siblings: folders before notes, then the names compared
// ignoring letter case in the user's locale.
bool NoteNodeLess(const TNoteNode& a, const TNoteNode& b);

// The item model of vtNotes. Top-level nodes are the roots (the main window
// has exactly one, FRootNode). Children stay sorted by NoteNodeLess: a node
// added during an update (BeginUpdate ... EndUpdate) is appended and sorted
// at EndUpdate; one added outside an update goes to its sorted place.
class TNoteTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TNoteTreeModel(QObject* parent = nullptr);
    ~TNoteTreeModel() override;

    // A reset of the whole model; updates nest.
    void BeginUpdate();
    void EndUpdate();
    // Removes every node.
    void Clear();
    TNoteNode* AddNode(TNoteNode* parent, const QString& name, int kind);
    // Removes a node with its children (the pointer is invalid afterwards).
    void RemoveNode(TNoteNode* node);
    // Renames a node and moves it to its sorted place.
    void RenameNode(TNoteNode* node, const QString& name);
    // The display of a node changed (colour, icon).
    void NodeChanged(TNoteNode* node);

    const std::vector<std::unique_ptr<TNoteNode>>& TopNodes() const { return topNodes_; }
    TNoteNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TNoteNode* node) const;
    // Every node in tree order (depth first, parents before children).
    void ForEachNode(const std::function<void(TNoteNode*)>& visit) const;
    int NodeCount() const;

    // The icon of a node (the main window installs its image list).
    std::function<QIcon(const TNoteNode&)> IconProvider;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<std::unique_ptr<TNoteNode>>& siblingsOf(TNoteNode* parent);
    static void renumber(std::vector<std::unique_ptr<TNoteNode>>& siblings, int from = 0);
    static void sortRecursive(std::vector<std::unique_ptr<TNoteNode>>& siblings);
    int sortedRow(TNoteNode* parent, const TNoteNode& node) const;

    std::vector<std::unique_ptr<TNoteNode>> topNodes_;
    int updateCount_ = 0;
};

// The folder of a node with a trailing "/": notesDir, then the names of the
// folder nodes below the top node down to the node (the node itself when it
// is a folder). No node: notesDir with a trailing "/". The top node's own
// name never enters the path.
QString NoteNodePath(const TNoteNode* node, const QString& notesDir);
// The file of a note node: NoteNodePath + Name + extension of its kind (as
// the file on disk writes it).
QString NoteNodeFile(const TNoteNode* node, const QString& notesDir);

// ---- the scan of the notes folder -----------------------------------------------

struct NoteScanResult
{
    bool Converted = false; // a ".txt" or ".rtf" file was found
    bool Failed = false;    // a conversion or rename did not complete
    int Notes = 0;
    int Folders = 0;
    // One line per file that did not convert: its path and the reason.
    QStringList Problems;
    // For each line of Problems: the file's path, size and modification
    // time, which tell whether the same unchanged file failed before.
    QStringList ProblemKeys;
};

// Adds a node for every sub-folder and note file of folder below parent,
// recursively, converting ".txt" and ".rtf" files on the way. Symbolic links
// to folders are not followed.
void ScanNoteFolder(const QString& folder, TNoteNode* parent, TNoteTreeModel& model, NoteScanResult& result);

// True when the file begins with the 34 bytes "*** QV-Quorvane encrypted
// file ***" (the first line of an encrypted note).
bool HasEncryptedNoteHeader(const QString& fileName);
// path with its extension replaced by newExt; when such a file exists, the
// name followed by "-1", "-2" ... and newExt, the first that is free.
QString FreeConvertedFileName(const QString& path, const QString& newExt);
// Conversion of an old note into a ".rvf" note beside it. The source and its
// backup copies ("_bak", "_bak2", "_bak3") are deleted only after the new
// note was written and reads back with the same words; false when anything
// failed (the source then stays untouched, no half-made note is left, and
// reason, when given, says what went wrong). An ".rtf" file that holds no
// RTF is read as a text file.
bool ConvertTxtNote(const QString& path, QString* reason = nullptr);
bool ConvertRtfNote(const QString& path, QString* reason = nullptr);
// The text of two documents is the same to a reader: the same words in the
// same order, however many blanks and empty lines lie between them.
bool SameReadableText(const QString& a, const QString& b);
// The key of ProblemKeys for a file.
QString ConversionProblemKey(const QString& path);
// The lines of result.Problems whose file was not already reported, unchanged,
// by the scan that last wrote listFile; listFile then keeps the keys of this
// scan's problems (it is removed when there are none).
QStringList NewConversionProblems(const NoteScanResult& result, const QString& listFile);
// Renames path to a free name with newExt; the backup copies are deleted
// after a successful rename. False when the rename failed.
bool RenameWithNewExt(const QString& path, const QString& newExt);

// ---- the folder index "_folder.cfg" ----------------------------------------------

// The document of the folder index: every node after the first top node
// whose colour is set (and is not the default text colour), and with
// rememberExpanded every expanded folder.
qvxml::Document BuildFolderIndex(const TNoteTreeModel& model, const QString& notesDir, bool rememberExpanded,
                                 const std::function<bool(const TNoteNode*)>& isExpanded);
// Applies a folder index to the tree: colours, and with rememberExpanded the
// expanded folders (expand is called for each).
void ApplyFolderIndex(const qvxml::Document& doc, TNoteTreeModel& model, const QString& notesDir,
                      bool rememberExpanded, const std::function<void(TNoteNode*)>& expand);

// The name under which the note-folder list ("quorvane.paths": lines of
// name TAB folder-in-portable-form TAB flag) lists folder; empty when none.
QString NoteFolderCaptionFromList(const QString& pathsFile, const QString& folder);
// The folders of that list whose flag is exactly "1".
QStringList FlaggedNoteFolders(const QString& pathsFile);

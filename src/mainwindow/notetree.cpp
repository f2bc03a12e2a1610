/*
 * Fills a sorted tree model from a notes folder, turning old text and RTF files into notes on the
 * way, and keeps colours and expanded folders in an XML index. The scan adds nodes through the
 * model; inside BeginUpdate and EndUpdate they are appended as they come and sorted once at the
 * end. A node's path is not stored but rebuilt from its parents, and the top node adds nothing to
 * it. The index finds its nodes by kind and path, so it must be applied after the tree is filled.
 * A conversion deletes its source last, after the new note has been read back.
 */
#include "notetree.h"

#include <QCollator>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include "myDrawHtm.h"
#include "myglobal.h"
#include "mytool.h"
#include "qvrichtext.h"
#include "qvrtfreader.h"
#include "qvxml.h"

// ---- kinds -----------------------------------------------------------------------

QString NoteKindExt(int kind)
{
    switch (kind) {
    case nkRichText:
        return QStringLiteral(".rvf");
    case nkEncrypted:
        return QStringLiteral(".rvfenc");
    case nkTable:
        return QStringLiteral(".tbl");
    case nkDiagram:
        return QStringLiteral(".dgr");
    default:
        return QString();
    }
}

int NoteKindOfFile(const QString& fileName)
{
    // The order of the tests is free, since "a.rvfenc" does not end with ".rvf".
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".rvfenc")))
        return nkEncrypted;
    if (lower.endsWith(QLatin1String(".rvf")))
        return nkRichText;
    if (lower.endsWith(QLatin1String(".tbl")))
        return nkTable;
    if (lower.endsWith(QLatin1String(".dgr")))
        return nkDiagram;
    return 0;
}

QString NoteKindTypeText(int kind)
{
    switch (kind) {
    case nkFolder:
        return QStringLiteral("folder");
    case nkRichText:
        return QStringLiteral("note");
    case nkEncrypted:
        return QStringLiteral("encnote");
    case nkTable:
        return QStringLiteral("sheet");
    case nkDiagram:
        return QStringLiteral("graph");
    default:
        return QString();
    }
}

int NoteKindFromTypeText(const QString& typeText)
{
    const QString lower = typeText.toLower();
    // Tries the texts of NoteKindTypeText, so the two stay in step; a new kind must lie between
    // nkFolder and nkDiagram to be read back. Unknown text gives 0.
    for (int kind = nkFolder; kind <= nkDiagram; ++kind) {
        if (lower == NoteKindTypeText(kind))
            return kind;
    }
    return 0;
}

int NoteImageIndexOf(int kind, const QString& path, bool locked, const QString& clipsDir)
{
    // The place wins over the lock: a locked note among the clips shows the clip picture. The
    // separator added to clipsDir keeps "/n/clips2/a" from counting as inside "/n/clips".
    if (!path.isEmpty() && !clipsDir.isEmpty() && path.startsWith(IncludeTrailingBackslash(clipsDir)))
        return 55;
    if (locked)
        return 120;
    switch (kind) {
    case nkRichText:
        return 23;
    case nkEncrypted:
        return 20;
    case nkTable:
        return 30;
    case nkDiagram:
        return 121;
    default:
        // Folders end up here as well; their picture, 22 in NoteImageIcon, is not handed out by
        // this function.
        return -1;
    }
}

QIcon NoteImageIcon(int imageIndex)
{
    // Shared by all callers and without a lock, so this belongs to the GUI thread. Only pictures
    // that were found are entered.
    static QHash<int, QIcon> cache;
    const auto found = cache.constFind(imageIndex);
    if (found != cache.constEnd())
        return *found;
    const char* name = nullptr;
    switch (imageIndex) {
    case 20:
        name = "encnote";
        break;
    case 22:
        name = "folder";
        break;
    case 23:
        name = "note";
        break;
    case 30:
        name = "sheet";
        break;
    case 55:
        name = "clip";
        break;
    case 120:
        name = "locked";
        break;
    case 121:
        name = "graph";
        break;
    default:
        return QIcon();
    }
    const QString file = IncludeTrailingBackslash(AAA.ProgramDir) + QStringLiteral("icons/notes/")
                         + QLatin1String(name) + QStringLiteral(".svg");
    // A missing picture is looked for again next time.
    if (AAA.ProgramDir.isEmpty() || !QFileInfo::exists(file))
        return QIcon();
    const QIcon icon(file);
    cache.insert(imageIndex, icon);
    return icon;
}

namespace {

const QCollator& nameCollator()
{
    // Built once, so a later change of the default locale does not reach it. Numeric sorting is
    // off by default: "Note 10" comes before "Note 2".
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

bool NoteNodeLess(const TNoteNode& a, const TNoteNode& b)
{
    const bool aFolder = a.IsFolder();
    const bool bFolder = b.IsFolder();
    // Folders come before notes whatever their names. Two nodes of the same kind whose names
    // differ only in letter case count as equal, and their order is then left to the caller.
    if (aFolder != bFolder)
        return aFolder;
    const int order = nameCollator().compare(a.Data.Name, b.Data.Name);
    if (order != 0)
        return order < 0;
    return a.Data.Kind < b.Data.Kind;
}

// ---- the model ---------------------------------------------------------------------

TNoteTreeModel::TNoteTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

TNoteTreeModel::~TNoteTreeModel() = default;

void TNoteTreeModel::BeginUpdate()
{
    // Calls may nest and only the outermost pair resets the model: Begin, Begin, End, End takes
    // the count 0, 1, 2, 1, 0 and gives one reset.
    if (updateCount_++ == 0)
        beginResetModel();
}

void TNoteTreeModel::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored; a negative count would upset the pairing of
    // the resets that follow.
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0) {
        // Nodes added during the update stand in the order they came. They must be sorted and
        // numbered before the reset ends, because views ask for rows right after it.
        sortRecursive(topNodes_);
        endResetModel();
    }
}

void TNoteTreeModel::Clear()
{
    if (updateCount_ == 0) {
        beginResetModel();
        // Frees the whole tree, so node pointers and indexes kept elsewhere are dangling
        // afterwards. Inside an update the reset already begun covers the change.
        topNodes_.clear();
        endResetModel();
    } else {
        topNodes_.clear();
    }
}

std::vector<std::unique_ptr<TNoteNode>>& TNoteTreeModel::siblingsOf(TNoteNode* parent)
{
    return parent ? parent->Children : topNodes_;
}

void TNoteTreeModel::renumber(std::vector<std::unique_ptr<TNoteNode>>& siblings, int from)
{
    // Restores the rule that Row is the node's position among its siblings, on which IndexOf and
    // RemoveNode rely. Rows before from did not shift and are left alone.
    for (int row = from; row < static_cast<int>(siblings.size()); ++row)
        siblings[row]->Row = row;
}

void TNoteTreeModel::sortRecursive(std::vector<std::unique_ptr<TNoteNode>>& siblings)
{
    // Only the owning pointers are moved, the nodes stay where they are in memory, so Parent links
    // and outside pointers survive the sort. Being stable, it keeps nodes that compare equal in
    // the order they were added.
    std::stable_sort(siblings.begin(), siblings.end(),
                     [](const std::unique_ptr<TNoteNode>& a, const std::unique_ptr<TNoteNode>& b) {
                         return NoteNodeLess(*a, *b);
                     });
    renumber(siblings);
    for (auto& node : siblings)
        sortRecursive(node->Children);
}

int TNoteTreeModel::sortedRow(TNoteNode* parent, const TNoteNode& node) const
{
    const auto& siblings = parent ? parent->Children : topNodes_;
    // Needs siblings already sorted, which holds outside an update. The place found is behind all
    // equal nodes, the same place the stable sort would give a node added last.
    const auto place = std::upper_bound(siblings.begin(), siblings.end(), node,
                                        [](const TNoteNode& value, const std::unique_ptr<TNoteNode>& element) {
                                            return NoteNodeLess(value, *element);
                                        });
    return static_cast<int>(place - siblings.begin());
}

TNoteNode* TNoteTreeModel::AddNode(TNoteNode* parent, const QString& name, int kind)
{
    auto node = std::make_unique<TNoteNode>();
    node->Data.Name = name;
    node->Data.Kind = kind;
    node->Parent = parent;
    TNoteNode* result = node.get();
    auto& siblings = siblingsOf(parent);
    if (updateCount_ > 0) {
        // A provisional row: it lets RemoveNode find the node during the update, and EndUpdate
        // replaces it.
        node->Row = static_cast<int>(siblings.size());
        siblings.push_back(std::move(node));
        return result;
    }
    // The place is looked up before the node goes in, because beginInsertRows must announce the
    // final row while the list is still unchanged.
    const int row = sortedRow(parent, *node);
    beginInsertRows(IndexOf(parent), row, row);
    siblings.insert(siblings.begin() + row, std::move(node));
    // The node had no row yet and those behind it moved down by one; all must be right before
    // endInsertRows lets the views ask.
    renumber(siblings, row);
    endInsertRows();
    return result;
}

void TNoteTreeModel::RemoveNode(TNoteNode* node)
{
    if (!node)
        return;
    auto& siblings = siblingsOf(node->Parent);
    const int row = node->Row;
    // Row is checked against the list before it is used, so a node that is not at its noted place
    // is left alone instead of a sibling being erased.
    if (row < 0 || row >= static_cast<int>(siblings.size()) || siblings[row].get() != node)
        return;
    if (updateCount_ == 0)
        beginRemoveRows(IndexOf(node->Parent), row, row);
    // Frees the node with everything below it; the caller's pointer is not valid after this.
    siblings.erase(siblings.begin() + row);
    renumber(siblings, row);
    if (updateCount_ == 0)
        endRemoveRows();
}

void TNoteTreeModel::RenameNode(TNoteNode* node, const QString& name)
{
    if (!node)
        return;
    node->Data.Name = name;
    // During an update neither the move nor a signal is needed, since EndUpdate sorts the whole
    // tree and resets the views.
    if (updateCount_ > 0)
        return;
    auto& siblings = siblingsOf(node->Parent);
    const int from = node->Row;
    // The node is taken out so that its new place is searched among the others, which are still
    // sorted. It is put back at once, because Qt must see the old order until beginMoveRows has
    // been called.
    std::unique_ptr<TNoteNode> taken = std::move(siblings[from]);
    siblings.erase(siblings.begin() + from);
    const int to = sortedRow(node->Parent, *taken);
    siblings.insert(siblings.begin() + from, std::move(taken));
    // With rows A, B, C and A renamed to D, from is 0 and to is 2. Qt is told 3, the place before
    // the move, and the node ends in row 2. An unchanged place must not be announced: Qt refuses a
    // move of a row onto itself.
    if (to != from) {
        const QModelIndex parentIndex = IndexOf(node->Parent);
        // beginMoveRows counts the destination in the list before the move.
        beginMoveRows(parentIndex, from, from, parentIndex, to > from ? to + 1 : to);
        taken = std::move(siblings[from]);
        siblings.erase(siblings.begin() + from);
        siblings.insert(siblings.begin() + to, std::move(taken));
        renumber(siblings);
        endMoveRows();
    }
    // Needed even after a move, since moving rows does not tell the views that the text changed.
    NodeChanged(node);
}

void TNoteTreeModel::NodeChanged(TNoteNode* node)
{
    const QModelIndex index = IndexOf(node);
    if (index.isValid())
        emit dataChanged(index, index);
}

TNoteNode* TNoteTreeModel::NodeOf(const QModelIndex& index) const
{
    // The pointer was put there by index or IndexOf, so an index may be used only while its node
    // lives.
    return index.isValid() ? static_cast<TNoteNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TNoteTreeModel::IndexOf(const TNoteNode* node) const
{
    if (!node)
        return QModelIndex();
    // Takes the row from the node itself without searching, which is why each change of a sibling
    // list has to renumber. The const is dropped because NodeOf hands the same pointer out for
    // changes.
    return createIndex(node->Row, 0, const_cast<TNoteNode*>(node));
}

void TNoteTreeModel::ForEachNode(const std::function<void(TNoteNode*)>& visit) const
{
    // A std::function, because a lambda cannot call itself by name. A parent is visited before its
    // children. The visitor must not add or remove nodes, as the lists are being walked.
    std::function<void(const std::vector<std::unique_ptr<TNoteNode>>&)> walk =
        [&](const std::vector<std::unique_ptr<TNoteNode>>& siblings) {
            for (const auto& node : siblings) {
                visit(node.get());
                walk(node->Children);
            }
        };
    walk(topNodes_);
}

int TNoteTreeModel::NodeCount() const
{
    int count = 0;
    ForEachNode([&count](TNoteNode*) { ++count; });
    return count;
}

QModelIndex TNoteTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    // An invalid parent means the top level. Rows past the end give an invalid index rather than
    // an access outside the list.
    const auto& siblings = parent.isValid() ? NodeOf(parent)->Children : topNodes_;
    if (row >= static_cast<int>(siblings.size()))
        return QModelIndex();
    return createIndex(row, 0, siblings[row].get());
}

QModelIndex TNoteTreeModel::parent(const QModelIndex& child) const
{
    const TNoteNode* node = NodeOf(child);
    if (!node || !node->Parent)
        return QModelIndex();
    return IndexOf(node->Parent);
}

int TNoteTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention children hang below column 0 only. An invalid parent has column -1 and
    // passes on to the top level.
    if (parent.column() > 0)
        return 0;
    const TNoteNode* node = NodeOf(parent);
    return static_cast<int>(node ? node->Children.size() : topNodes_.size());
}

int TNoteTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TNoteTreeModel::data(const QModelIndex& index, int role) const
{
    const TNoteNode* node = NodeOf(index);
    if (!node)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return node->Data.Name;
    case Qt::ToolTipRole:
        return PlainToolTip(node->Data.Name);
    case Qt::DecorationRole:
        return IconProvider ? QVariant(IconProvider(*node)) : QVariant();
    case Qt::ForegroundRole: {
        // Without a colour of its own the node leaves the choice to the view.
        if (node->Data.Color.isEmpty())
            return QVariant();
        const QColor color(QLatin1Char('#') + node->Data.Color);
        // Colours are kept as six hex digits without "#". "FF0000" shows red; "F00" would be valid
        // for QColor but has the wrong length, so it shows black, as does unreadable text.
        return color.isValid() && node->Data.Color.size() == 6 ? color : QColor(Qt::black);
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags TNoteTreeModel::flags(const QModelIndex& index) const
{
    // Nodes cannot be edited in the view; a name is changed through RenameNode, which also keeps
    // the order.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- paths -------------------------------------------------------------------------

QString NoteNodePath(const TNoteNode* node, const QString& notesDir)
{
    QString path = IncludeTrailingBackslash(notesDir);
    if (!node)
        return path;
    QStringList names;
    // A folder's path includes the folder itself, a note's path is that of the folder holding it.
    // With notesDir "/n", a note in folder "Work" below the top node gives "/n/Work/", and the top
    // node gives "/n/".
    const TNoteNode* current = node->IsFolder() ? node : node->Parent;
    // The top node stands for the notes folder; its name is no part of paths.
    while (current && current->Parent) {
        names.prepend(current->Data.Name);
        current = current->Parent;
    }
    for (const QString& name : names)
        path += name + QLatin1Char('/');
    return path;
}

QString NoteNodeFile(const TNoteNode* node, const QString& notesDir)
{
    if (!node)
        return QString();
    // FileExt holds the ending as spelled on the disk when it differs from the usual one. Without
    // it "Plan.TBL" would be looked for as "Plan.tbl", another file where letter case counts.
    return NoteNodePath(node, notesDir) + node->Data.Name
           + (node->FileExt.isEmpty() ? NoteKindExt(node->Data.Kind) : node->FileExt);
}

// ---- conversion of old notes ----------------------------------------------------------

namespace {

// The bytes at the start of an encrypted note, by which one is recognised under a wrong ending.
const QByteArray encryptedNoteHeader = QByteArrayLiteral("*** QV-Quorvane encrypted file ***");

void deleteBackupCopies(const QString& path)
{
    // The suffix follows the full file name, as in "a.txt_bak". Results are ignored: a copy that
    // stays behind does not make the conversion fail.
    for (const char* suffix : {"_bak", "_bak2", "_bak3"})
        DeleteFileLocked(path + QLatin1String(suffix));
}

bool fail(QString* reason, const QString& text)
{
    // Callers may pass no reason. The constant false lets them report and leave in one statement.
    if (reason)
        *reason = text;
    return false;
}

// Writes the document as a ".rvf" note to target and reads it back; the
// target is removed again when it does not read back the same text.
bool writeVerifiedNote(const RichTextDocument& document, const QString& target, QString* reason)
{
    if (!SaveFileBytes(target, qvrichtext::WriteRvf(document), true))
        return fail(reason, QStringLiteral("the note %1 could not be written").arg(target));
    RichTextDocument check;
    const qvrichtext::LoadResult read = qvrichtext::ReadRvfFile(target, &check);
    // Only the text is compared, so lost formatting does not count as a failure. The document is
    // looked at only when reading succeeded.
    if (!read || !SameReadableText(qvrichtext::ToPlainText(check), qvrichtext::ToPlainText(document))) {
        DeleteFileLocked(target);
        return fail(reason,
                    read ? QStringLiteral("the converted note does not keep the same text")
                         : QStringLiteral("the converted note does not read back: %1").arg(read.error));
    }
    return true;
}

bool finishConversion(const QString& path, QString* reason)
{
    // Called once the new note has been read back. The backup copies go after the file itself, so
    // they remain when it cannot be removed.
    if (!DeleteFileLocked(path))
        return fail(reason, QStringLiteral("the file could not be removed after its conversion"));
    deleteBackupCopies(path);
    return true;
}

bool readSource(const QString& path, QByteArray& bytes, QString* reason)
{
    // A failed load is accepted when the size is 0, so an empty file becomes an empty note instead
    // of a problem.
    if (!LoadFileBytes(path, bytes) && QFileInfo(path).size() != 0)
        return fail(reason, QStringLiteral("the file could not be read"));
    return true;
}

// The longest text that becomes one paragraph with line breaks. Qt lays out,
// shapes and measures a paragraph as a whole on every change and every blink
// of the caret, so typing in a paragraph grows slower with its length: a
// 1 MB paragraph takes about 0.3 s a key, a 28 MB log file froze the window.
// A longer text gets a paragraph for each line, which looks the same.
constexpr qsizetype kLongestOneParagraphText = 16 * 1024;

bool convertText(const QString& path, const QByteArray& bytes, QString* reason)
{
    RichTextDocument document;
    // As in every text file, a leading UTF-8 mark is no text, also where
    // the rest is no UTF-8 and is read in the code page.
    const QString text = DecodeTextBytes(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    // The length counts UTF-16 units, not bytes: 16384 still make one paragraph, 16385 give each
    // line its own.
    qvrichtext::SetPlainText(&document, text,
                             text.size() <= kLongestOneParagraphText ? qvrichtext::LineBreaks::WithinParagraph
                                                                     : qvrichtext::LineBreaks::NewParagraph);
    if (!writeVerifiedNote(document, FreeConvertedFileName(path, QStringLiteral(".rvf")), reason))
        return false;
    return finishConversion(path, reason);
}

} // namespace

bool SameReadableText(const QString& a, const QString& b)
{
    // The invisible word joiner and picture marks are no text to a reader.
    const auto words = [](QString text) {
        // Runs of white space count as one space, so a line break equals a paragraph break:
        // "a\n\nb" matches "a b" but not "ab". Both sides lose the same marks, so their number
        // does not matter.
        text.remove(QChar(0x2060));
        text.remove(QChar::ObjectReplacementCharacter);
        return text.simplified();
    };
    return words(a) == words(b);
}

QString ConversionProblemKey(const QString& path)
{
    const QFileInfo info(path);
    // Size and time are part of the key, so a file that was changed and still fails is reported as
    // a new problem, while an untouched one is not reported at each scan.
    return info.absoluteFilePath() + QLatin1Char('\t') + QString::number(info.size()) + QLatin1Char('\t') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

bool HasEncryptedNoteHeader(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A shorter file yields fewer bytes and so compares unequal; a file that cannot be opened
    // counts as not encrypted.
    return file.read(encryptedNoteHeader.size()) == encryptedNoteHeader;
}

QString FreeConvertedFileName(const QString& path, const QString& newExt)
{
    const QFileInfo info(path);
    const QString folder = IncludeTrailingBackslash(info.path());
    // Only the last ending is replaced: "a.b.txt" becomes "a.b.rvf". If that is taken, "a.b-1.rvf"
    // and "a.b-2.rvf" are tried in turn.
    const QString base = info.fileName().contains(QLatin1Char('.')) ? info.completeBaseName() : info.fileName();
    QString target = folder + base + newExt;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = folder + base + QLatin1Char('-') + QString::number(n) + newExt;
    return target;
}

bool ConvertTxtNote(const QString& path, QString* reason)
{
    QByteArray bytes;
    if (!readSource(path, bytes, reason))
        return false;
    // NUL bytes make no text, whatever the name says (a document, an
    // archive or a picture named ".txt"): such a file stays as it is,
    // rather than being deleted for a note of its scrambled bytes.
    if (qvrichtext::DetectFormat(bytes) == qvrichtext::SourceFormat::Binary)
        return fail(reason, QStringLiteral("the file holds NUL bytes, which no text has"));
    return convertText(path, bytes, reason);
}

bool ConvertRtfNote(const QString& path, QString* reason)
{
    QByteArray bytes;
    if (!readSource(path, bytes, reason))
        return false;
    // A file named ".rtf" that holds plain text is a text file.
    if (!qvrtf::LooksLikeRtf(bytes)) {
        if (qvrichtext::DetectFormat(bytes) == qvrichtext::SourceFormat::Binary)
            return fail(reason, QStringLiteral("the file holds neither RTF nor text"));
        return convertText(path, bytes, reason);
    }
    RichTextDocument document;
    const qvrichtext::LoadResult read = qvrtf::ReadRtf(bytes, &document);
    // Nothing has been written or deleted at this point, so a file that is not readable as RTF
    // stays as it was.
    if (!read)
        return fail(reason, read.error);
    if (!writeVerifiedNote(document, FreeConvertedFileName(path, QStringLiteral(".rvf")), reason))
        return false;
    return finishConversion(path, reason);
}

QStringList NewConversionProblems(const NoteScanResult& result, const QString& listFile)
{
    // Compares this scan with the keys saved by the last one. With A and B saved and B and C found
    // now, only C's message is returned and the file then holds B and C.
    QStringList known;
    if (QFileInfo::exists(listFile))
        LoadTextFileToStrings(listFile, known);
    QStringList fresh;
    // Problems and ProblemKeys are parallel lists, with the same index for the same file.
    for (qsizetype i = 0; i < result.Problems.size() && i < result.ProblemKeys.size(); ++i)
        if (!known.contains(result.ProblemKeys[i]))
            fresh.append(result.Problems[i]);
    // With no problem left the list is removed, so a problem that comes back later is reported
    // again.
    if (result.ProblemKeys.isEmpty()) {
        if (QFileInfo::exists(listFile))
            DeleteFileLocked(listFile);
    } else if (known != result.ProblemKeys) {
        QDir().mkpath(QFileInfo(listFile).path());
        SaveTextFile(listFile, result.ProblemKeys.join(QLatin1Char('\n')) + QLatin1Char('\n'), false);
    }
    return fresh;
}

bool RenameWithNewExt(const QString& path, const QString& newExt)
{
    const QString target = FreeConvertedFileName(path, newExt);
    // When the move fails the backup copies are kept, since the file still has its old name.
    if (!MoveFileLocked(path, target))
        return false;
    deleteBackupCopies(path);
    return true;
}

// ---- the scan ----------------------------------------------------------------------------

namespace {

// Moves from to a name not taken yet, never over another file.
bool renameToFreeName(const QByteArray& from, const QByteArray& to)
{
    // The test for a free name and the move are one step here, so no other program can take the
    // name in between. A taken name leaves EEXIST in errno, which the caller uses to try the next
    // number.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL comes from a file system without this flag, ENOSYS from a kernel without the call.
    // Other errors are final, and errno is left for the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace move: look first.
    struct stat st;
    if (::lstat(to.constData(), &st) == 0) {
        // Set by hand, because the successful lstat reported no error but the caller must learn
        // that the name is taken.
        errno = EEXIST;
        return false;
    }
    // Only ENOENT shows that the name is free; after another error, such as a refused access,
    // nothing is moved.
    return errno == ENOENT && ::rename(from.constData(), to.constData()) == 0;
}

// Names that are not UTF-8 (a Windows archive unpacked by a tool that kept
// its 8-bit names, an old Latin-1 system) cannot be shown or opened through
// Qt, which leaves them out of every folder listing: such notes would be
// missing from the tree, the search and the backups. They are given the
// name their bytes mean in Windows-1252 (with "-1", "-2" ... when taken).
void renameUndecodableNames(const QString& folder, NoteScanResult& result)
{
    const QByteArray base = QFile::encodeName(IncludeTrailingBackslash(folder));
    DIR* dir = ::opendir(base.constData());
    if (!dir)
        return;
    // Names are collected first and changed after the listing is closed, since renaming while
    // reading a folder may show entries twice or not at all.
    QList<QByteArray> undecodable;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (IsUndecodableFileName(name))
            undecodable.append(name);
    }
    ::closedir(dir);
    for (const QByteArray& name : undecodable) {
        result.Converted = true;
        const QString meant = UndecodableFileNameMeaning(name);
        const QString path = QFile::decodeName(base) + meant;
        struct stat st;
        // lstat does not follow links, so a link to a folder is not numbered as a folder.
        const bool isFolder = ::lstat((base + name).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        bool moved = renameToFreeName(base + name, QFile::encodeName(path));
        // Tries the numbers 1 to 999, and only as long as the name was taken; another error ends
        // the loop at once.
        for (int n = 1; !moved && errno == EEXIST && n < 1000; ++n)
            moved = renameToFreeName(base + name, QFile::encodeName(QFile::decodeName(base) +
                                                                    NumberedFileName(meant, n, isFolder)));
        if (!moved) {
            result.Failed = true;
            result.Problems.append(path + QStringLiteral(": the name is not UTF-8 and could not be changed"));
            // The path is the wanted name, not the one on the disk, so the file's size and time
            // cannot be read through it; the plain path serves as the key.
            result.ProblemKeys.append(path);
        }
    }
}

} // namespace

void ScanNoteFolder(const QString& folder, TNoteNode* parent, TNoteTreeModel& model, NoteScanResult& result)
{
    // Must come before the listing, which would leave out the names changed here. The recursion
    // repeats it for each sub-folder.
    renameUndecodableNames(folder, result);
    const QDir dir(folder);
    // Taken before any conversion, so a note written below is not in it and gets no node in this
    // pass; Converted in the result tells the caller. The order is left open because the model
    // sorts.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QString trimmed = name.trimmed();
        // Qt already leaves out the two dot entries; this also skips names such as ".. " with
        // white space around the dots.
        if (trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
            continue;
        if (entry.isDir()) {
            // isDir follows links, so a link to a folder arrives here and has to be sorted out.
            // Links to regular files go on and may become notes.
            if (entry.isSymLink())
                continue; // walks never follow links
            TNoteNode* node = model.AddNode(parent, name, nkFolder);
            ++result.Folders;
            // The node may be used as parent throughout the recursion: adding siblings moves
            // pointers, not nodes. The name is passed on untrimmed, as the disk knows it.
            ScanNoteFolder(IncludeTrailingBackslash(folder) + name, node, model, result);
            continue;
        }
        // Pipes, sockets and devices are no notes: opening one to read it
        // could wait for ever.
        if (!entry.isFile())
            continue;
        const QString lower = name.toLower();
        const QString path = IncludeTrailingBackslash(folder) + name;
        // Adds to both lists together, which keeps them parallel for NewConversionProblems.
        const auto failed = [&](const QString& reason) {
            result.Failed = true;
            result.Problems.append(path + QLatin1String(": ") + reason);
            result.ProblemKeys.append(ConversionProblemKey(path));
        };
        QString reason;
        if (lower.endsWith(QLatin1String(".txt"))) {
            // Set before the attempt, so it is also true when the conversion fails; Failed tells
            // the two apart.
            result.Converted = true;
            if (!ConvertTxtNote(path, &reason))
                failed(reason);
        } else if (lower.endsWith(QLatin1String(".rtf"))) {
            result.Converted = true;
            // Tested first, because the conversion would take the encrypted bytes for text. Such a
            // note keeps its content and changes only its name.
            if (HasEncryptedNoteHeader(path)) {
                if (!RenameWithNewExt(path, QStringLiteral(".rvfenc")))
                    failed(QStringLiteral("the encrypted note could not be renamed"));
            } else if (!ConvertRtfNote(path, &reason)) {
                failed(reason);
            }
        } else if (const int kind = NoteKindOfFile(name)) {
            const QString ext = NoteKindExt(kind);
            // The ending found has the length of the usual one, so cutting by length works in any
            // letter case: "Plan.TBL" gives the name "Plan" and, below, the FileExt ".TBL". Files
            // of no known kind get no node.
            TNoteNode* node = model.AddNode(parent, name.left(name.size() - ext.size()), kind);
            if (!name.endsWith(ext))
                node->FileExt = name.right(ext.size());
            ++result.Notes;
        }
    }
}

// ---- the folder index ------------------------------------------------------------------

namespace {

QString folderIndexKey(int kind, const QString& pathAndName)
{
    // The kind keeps a rich-text note and a table of the same name in one folder apart.
    return QString::number(kind) + QLatin1Char('|') + pathAndName;
}

} // namespace

qvxml::Document BuildFolderIndex(const TNoteTreeModel& model, const QString& notesDir, bool rememberExpanded,
                                 const std::function<bool(const TNoteNode*)>& isExpanded)
{
    qvxml::Document doc("root", QStringLiteral("UTF-8"));
    qvxml::Node root = doc.Root();
    root.AddChild("header").WriteInteger("version", 1);
    qvxml::Node body = root.AddChild("body");
    const QString defaultColor = ColorToHex(clWindowText);
    const QString driveRoot = ProgramDriveRoot();
    // The first top node stands for the notes folder and gets no entry; an empty model gives none
    // to skip.
    const TNoteNode* first = model.TopNodes().empty() ? nullptr : model.TopNodes().front().get();
    model.ForEachNode([&](TNoteNode* node) {
        if (node == first)
            return;
        const TNoteNodeData& data = node->Data;
        const bool colored =
            !data.Color.isEmpty() && data.Color.compare(defaultColor, Qt::CaseInsensitive) != 0;
        // The callback is asked last, so it may be empty and is not called for notes or when
        // expansion is not remembered.
        const bool expanded = rememberExpanded && node->IsFolder() && isExpanded && isExpanded(node);
        if (!colored && !expanded)
            return;
        qvxml::Node element = body.AddChild("node");
        const QString type = NoteKindTypeText(data.Kind);
        if (!type.isEmpty())
            element.WriteString("type", type);
        // For a folder the path already ends with its own name, so "Work" is entered as
        // ".../Work/Work". ApplyFolderIndex builds its keys in the same way; a change here must be
        // made there too, or entries no longer find their nodes.
        element.WriteString("name",
                            PathToPortableOn(IncludeTrailingBackslash(NoteNodePath(node, notesDir)), driveRoot)
                                + data.Name);
        // An expanded folder with the default colour gets that colour written as well, as only an
        // empty one is left out.
        if (!data.Color.isEmpty())
            element.WriteString("color", data.Color);
        if (expanded)
            element.WriteBool("Expanded", true);
    });
    return doc;
}

void ApplyFolderIndex(const qvxml::Document& doc, TNoteTreeModel& model, const QString& notesDir,
                      bool rememberExpanded, const std::function<void(TNoteNode*)>& expand)
{
    const qvxml::Node root = doc.Root();
    if (!root)
        return;
    const QString driveRoot = ProgramDriveRoot();
    // Nodes by kind and path; one key may name several nodes.
    QMultiHash<QString, TNoteNode*> nodes;
    model.ForEachNode([&](TNoteNode* node) {
        nodes.insert(folderIndexKey(node->Data.Kind,
                                    IncludeTrailingBackslash(NoteNodePath(node, notesDir)) + node->Data.Name),
                     node);
    });
    for (const qvxml::Node entry : root.Child("body").Children()) {
        const int kind = NoteKindFromTypeText(entry.ReadString("type"));
        const QString name = entry.ReadString("name");
        const QString color = entry.ReadString("color");
        const bool expanded = entry.ReadBool("Expanded", false);
        // The path part is stored in portable form; the name follows it.
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        // Only the part up to the last "/" is turned back into a real path, the name is added
        // unchanged. Without a "/" the index is -1, so the path part is empty and the whole text
        // is the name.
        const QString key = PathFromPortableOn(name.left(slash + 1), driveRoot) + name.mid(slash + 1);
        const auto matches = nodes.values(folderIndexKey(kind, key));
        // "Plan.tbl" and "Plan.TBL" in one folder share a key, and both take the colour. Entries
        // whose file is gone match nothing and are passed over.
        for (TNoteNode* node : matches) {
            if (!color.isEmpty()) {
                node->Data.Color = color;
                model.NodeChanged(node);
            }
            // Folders are only opened here; an entry without the mark does not close one.
            if (kind == nkFolder && rememberExpanded && expanded && expand)
                expand(node);
        }
    }
}

// ---- the note-folder list ----------------------------------------------------------------

namespace {

QList<QStringList> readNoteFolderList(const QString& pathsFile)
{
    QList<QStringList> rows;
    QStringList lines;
    if (!FileExistsEx(pathsFile) || !LoadTextFileToStrings(pathsFile, lines))
        return rows;
    for (const QString& line : lines) {
        // Lines of nothing but tabs and blanks are no rows.
        if (RemoveChar(line, QLatin1Char('\t')).trimmed().isEmpty())
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        // Each row gets at least three fields, so callers may read fields[1] and fields[2] without
        // a test: a line with just a caption and a path gets an empty flag.
        while (fields.size() < 3)
            fields.append(QString());
        rows.append(fields);
    }
    return rows;
}

} // namespace

QString NoteFolderCaptionFromList(const QString& pathsFile, const QString& folder)
{
    const QString wanted = IncludeTrailingBackslash(folder);
    for (const QStringList& fields : readNoteFolderList(pathsFile)) {
        // Both sides get the trailing separator, so "/n/work" and "/n/work/" are the same folder,
        // while letter case counts. The first matching row wins; an empty result may also be a row
        // without a caption.
        if (IncludeTrailingBackslash(PathFromPortable(fields[1].trimmed())) == wanted)
            return fields[0];
    }
    return QString();
}

QStringList FlaggedNoteFolders(const QString& pathsFile)
{
    QStringList folders;
    for (const QStringList& fields : readNoteFolderList(pathsFile)) {
        // The flag is compared as it stands, untrimmed: "1 " does not count.
        if (fields[2] == QLatin1String("1"))
            folders.append(PathFromPortable(fields[1].trimmed()));
    }
    return folders;
}

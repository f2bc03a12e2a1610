/*
 * Reads, writes and edits one diagram note whose content travels as a single stream text wrapped
 * in a small XML document. Loading goes from file bytes through ReadDiagramXml and
 * LoadFromStreamText into the scene, then through NormalizeAfterLoad; saving takes GetStreamText
 * back through BuildDiagramXml. Text still being typed lives outside the scene, so GetStreamText,
 * the modified test and saving merge it in, while undo, redo and PNG export first close the text
 * editor. The modified test compares checksums of the stream text, cached by scene revision, so
 * the saved state has to be recorded after a load has finished.
 */
#include "qvDiagram.h"

#include <QBuffer>
#include <QLocale>

#include "mytool.h"
#include "qvdiagramscene.h"
#include "qvdiagramstream.h"
#include "qvxml.h"

const QString kDiagramXmlErrorMessage = QStringLiteral("Error reading Graph...");
const QString kDiagramStreamErrorMessage = QStringLiteral("Error loading Diagram...");
const QString kDiagramDamagedMessage =
    QStringLiteral("Error reading Graph: the diagram data of this file is missing or damaged.");

namespace {

const QString kTextFontUndo = QStringLiteral("text font");

} // namespace

// ---- the file --------------------------------------------------------------

QByteArray BuildDiagramXml(const QString& streamText)
{
    qvxml::Document document("root", QStringLiteral("UTF-8"));
    qvxml::Node root = document.Root();
    qvxml::Node header = root.AddChild("header");
    qvxml::Node body = root.AddChild("body");
    header.WriteInteger("version", 1);
    // The order matters: the text is narrowed to 8-bit bytes first and the checksum is laid over
    // those bytes. ReadDiagramXml undoes the two steps in reverse.
    body.WriteString("diagram", EncodeWithChecksum(EncodeAnsiText(streamText)));
    return document.ToBytes();
}

DiagramFileContent ReadDiagramXml(const QByteArray& bytes)
{
    DiagramFileContent content;
    qvxml::Document document;
    // The parse result and the root are kept apart, because a document with an error may still
    // have yielded a root. Reading then goes on and can recover an intact payload.
    content.wellFormed = document.Parse(bytes);
    const qvxml::Node root = document.Root();
    content.hasRoot = !root.IsNull();
    if (!content.hasRoot)
        return content;
    QString payload = root.Child("body").ReadString("diagram");
    // Base64 carries no blanks or line breaks of its own: those an XML tool
    // adds when it indents or wraps the text are dropped before decoding.
    payload.removeIf([](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
               c == QLatin1Char('\n');
    });
    content.streamText = DecodeAnsiBytes(DecodeWithChecksum(payload));
    return content;
}

QString DiagramPngFileName(const QString& fileName)
{
    // A dot counts as the start of an extension only when it follows the last slash. "a.b/note"
    // has its slash at 3 and its dot at 1, so it becomes "a.b/note.png"; "a/x.dgr" has 1 and 3 and
    // becomes "a/x.png". A name with neither gives -1 for both and takes the appending path.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return fileName.left(dot) + QStringLiteral(".png");
    return fileName + QStringLiteral(".png");
}

// ---- the editor --------------------------------------------------------------

TQVDiagram::TQVDiagram(QWidget* owner) : DiagramView(owner)
{
    connect(diagram(), &DiagramScene::diagramModified, this, &TQVDiagram::Modified);
}

TDiagramLoadResult TQVDiagram::LoadDiagramFile(const QString& fileName)
{
    // The text editor and any insertion under way are ended before the old elements go. Clearing
    // comes before reading, so a failed load does not leave the previous diagram on show.
    finishTextEdit(false);
    cancelInsert();
    Clear();
    QByteArray bytes;
    const bool read = LoadFileBytes(fileName, bytes);
    // Parsing runs even after a failed read. The read result is consulted only when there is no
    // root, to tell Unreadable from NotDiagramFile.
    const DiagramFileContent content = ReadDiagramXml(bytes);
    if (!content.wellFormed)
        ShowInfoMessage(kDiagramXmlErrorMessage);
    if (!content.hasRoot)
        return read ? TDiagramLoadResult::NotDiagramFile : TDiagramLoadResult::Unreadable;
    if (content.streamText.isEmpty()) {
        // The payload is missing or fails its checksum: say so rather than
        // closing the note without a word (once: a damaged document has been
        // reported above already).
        if (content.wellFormed)
            ShowInfoMessage(kDiagramDamagedMessage);
        return TDiagramLoadResult::PayloadDamaged;
    }
    // A document that was not well formed but still gave an intact payload arrives here too, so
    // Loaded can be returned after the XML error message was shown.
    return LoadFromStreamText(content.streamText) ? TDiagramLoadResult::Loaded : TDiagramLoadResult::StreamInvalid;
}

bool TQVDiagram::LoadFromFile(const QString& fileName)
{
    return LoadDiagramFile(fileName) == TDiagramLoadResult::Loaded;
}

bool TQVDiagram::SaveToFile(const QString& fileName, int backupCount)
{
    if (readOnly_)
        return true;
    // Text being typed into an element is written with it; the editor stays
    // open (a save of all notes may come at any time while typing).
    const QString text = GetStreamText();
    if (!SaveFileBytesWithBackups(fileName, BuildDiagramXml(text), backupCount))
        return false;
    // Taken from the same text that was written, and only after the write succeeded, so a failed
    // save leaves the note modified.
    savedChecksum_ = StrChecksum(text.toUtf8());
    // The cache stands for the scene's own text at a revision. With typed text pending, the saved
    // text differs from that, and caching its checksum would give a wrong answer if the typing
    // were then dropped.
    if (!hasPendingText()) {
        cachedChecksum_ = savedChecksum_;
        cachedRevision_ = diagram()->revision();
    }
    emit Modified();
    return true;
}

QByteArray TQVDiagram::GetXml() const { return BuildDiagramXml(GetStreamText()); }

QString TQVDiagram::GetStreamText() const
{
    if (!hasPendingText())
        return diagram()->streamText();
    // The diagram as it will be once the text being typed is taken in.
    DiagramDocument document = diagram()->document();
    // Works on the local copy of the document, so the scene, its revision and its undo history are
    // not touched by a save while typing.
    const int id = editingElement();
    for (DiagramElementData& e : document.elements)
        if (e.id == id) {
            // An element without cells gets one, so that the typed text has a place to go.
            if (e.textCells.isEmpty())
                e.textCells.append(DiagramTextCell{});
            e.textCells.first().text = editedText().left(qvdiagram::kMaxCellTextLength);
        }
    return qvdiagram::WriteStreamText(document);
}

bool TQVDiagram::hasPendingText() const
{
    const DiagramElementData* e = diagram()->element(editingElement());
    if (!e)
        return false;
    // No cells counts as empty text, so an editor opened on such an element and left empty is not
    // pending. The typed text is cut to the same limit as in GetStreamText, so characters beyond
    // it do not count as a change.
    const QString stored = e->textCells.isEmpty() ? QString() : e->textCells.first().text;
    return editedText().left(qvdiagram::kMaxCellTextLength) != stored;
}

bool TQVDiagram::LoadFromStreamText(const QString& text)
{
    // The stream text is pure ASCII, so narrowing it through the ANSI code
    // page is the identity; the parser refuses any other character.
    if (!diagram()->loadStreamText(text)) {
        ShowInfoMessage(kDiagramStreamErrorMessage);
        return false;
    }
    NormalizeAfterLoad();
    scrollToOrigin();
    return true;
}

void TQVDiagram::Clear()
{
    finishTextEdit(false);
    diagram()->clearDiagram();
}

// ---- modified test and read-only mode ----------------------------------------

QByteArray TQVDiagram::currentChecksum() const
{
    // Computed anew on each call and not stored, since the cache is keyed by scene revision and
    // typed text is not yet in the scene.
    if (hasPendingText())
        return StrChecksum(GetStreamText().toUtf8());
    if (cachedRevision_ != diagram()->revision()) {
        cachedChecksum_ = StrChecksum(GetStreamText().toUtf8());
        cachedRevision_ = diagram()->revision();
    }
    return cachedChecksum_;
}

bool TQVDiagram::IsModified() const { return currentChecksum() != savedChecksum_; }

void TQVDiagram::SetModified(bool value)
{
    savedChecksum_ = value ? QByteArray() : currentChecksum();
    emit Modified();
}

void TQVDiagram::SetReadOnly(bool value)
{
    readOnly_ = value;
    setReadOnly(value);
    SetBlocksLocked(value);
}

void TQVDiagram::SetBlocksLocked(bool locked) { diagram()->setElementsLocked(locked); }

// ---- text --------------------------------------------------------------------

bool TQVDiagram::ContainsText(const QString& text, bool caseSensitive) const
{
    const QLocale locale;
    const QString wanted = caseSensitive ? text : locale.toLower(text);
    for (const DiagramElementData& e : diagram()->document().elements) {
        if (e.isGroup())
            continue;
        for (const DiagramTextCell& cell : e.textCells) {
            // Case is already settled by lowering both sides, hence the case-sensitive comparison.
            // An empty search text matches the first cell met.
            const QString cellText = caseSensitive ? cell.text : locale.toLower(cell.text);
            if (cellText.contains(wanted, Qt::CaseSensitive))
                return true;
        }
    }
    return false;
}

bool TQVDiagram::changeSelectedText(const std::function<void(DiagramElementData&)>& change)
{
    // The ids are gathered first and handed over in one call, which is what makes the change a
    // single undo step for the whole selection.
    QList<int> ids;
    for (int id : diagram()->selectedIds())
        if (const DiagramElementData* e = diagram()->element(id); e && !e->isGroup())
            ids.append(id);
    return diagram()->modifyElements(ids, kTextFontUndo, change);
}

void TQVDiagram::SetSelectionFontName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return;
    changeSelectedText(
        [&](DiagramElementData& e) { e.font.name = name.left(qvdiagram::kMaxFontNameLength); });
}

void TQVDiagram::SetSelectionFontSize(int size)
{
    if (size <= 0)
        return;
    size = std::min(size, qvdiagram::kMaxFontSize);
    changeSelectedText([&](DiagramElementData& e) { e.font.size = size; });
}

void TQVDiagram::SetSelectionFontColor(TColor color)
{
    changeSelectedText([&](DiagramElementData& e) { e.font.color = color; });
}

void TQVDiagram::ToggleSelectionFontStyle(DiagramFontStyle style)
{
    const DiagramElementData* first = diagram()->element(diagram()->firstSelectedId());
    if (!first)
        return;
    // Decided once, before any element changes, so a mixed selection ends up uniform. With style
    // bit 4 and a first element at 5, the bit is set, so it is removed everywhere: 5 becomes 1,
    // and an element at 1 stays 1.
    const bool on = (first->font.style & style) == 0;
    changeSelectedText([&](DiagramElementData& e) {
        if (on)
            e.font.style |= style;
        else
            e.font.style &= static_cast<quint8>(~style);
    });
}

void TQVDiagram::SetSelectionAlignment(DiagramTextAlignment alignment)
{
    changeSelectedText([&](DiagramElementData& e) {
        for (DiagramTextCell& cell : e.textCells)
            cell.alignment = alignment;
    });
}

void TQVDiagram::NormalizeAfterLoad()
{
    diagram()->adjustElementsQuietly([](DiagramElementData& e) {
        if (e.isBlock()) {
            e.set(crNoRotation, true);
            e.minWidth = 10;
            e.minHeight = 10;
        } else if (e.isLine()) {
            e.keepLinks = true;
        }
    });
}

bool TQVDiagram::ExportToPng(const QString& fileName)
{
    // Typed text is taken into the diagram so that the picture shows it; unlike saving, this
    // closes the text editor.
    finishTextEdit(true);
    const QImage image = diagram()->renderImage();
    if (image.isNull())
        return false;
    // The picture is encoded in memory first, so a failed encoding returns before the target file
    // is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    return SaveFileBytes(DiagramPngFileName(fileName), bytes, true);
}

// ---- undo ----------------------------------------------------------------------

void TQVDiagram::Undo()
{
    if (readOnly_)
        return;
    finishTextEdit(true);
    diagram()->undo();
}

void TQVDiagram::Redo()
{
    if (readOnly_)
        return;
    finishTextEdit(true);
    diagram()->redo();
}

bool TQVDiagram::CanUndo() const { return !readOnly_ && diagram()->undoStack()->canUndo(); }

bool TQVDiagram::CanRedo() const { return !readOnly_ && diagram()->undoStack()->canRedo(); }

void TQVDiagram::ClearUndo() { diagram()->clearUndo(); }

void TQVDiagram::CopySettingsFrom(const TQVDiagram& source) { applySettings(source.settings()); }

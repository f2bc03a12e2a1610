#pragma once
// The diagram editor of one diagram note (TQVDiagram) and its ".dgr" file.
//
// The file is XML: a root "root" with "header"/"version" (1) and
// "body"/"diagram", the diagram's stream text as a checksummed payload
// (EncodeWithChecksum of its 8-bit bytes). Readers look only at
// "body"/"diagram". The editor adds to the diagram view a read-only mode, a
// modified test by checksum of the stream text, text search, formatting of
// the selected elements' text (one undo step "text font" each), the rules
// applied to every element after loading, and the PNG export.
#include <QByteArray>
#include <QString>

#include <functional>

#include "qvdiagramview.h"

// How reading a diagram file ended.
enum class TDiagramLoadResult {
    Loaded,
    // The file could not be read (missing or unreadable).
    Unreadable,
    // No XML document with a root element.
    NotDiagramFile,
    // The document has no "body"/"diagram" payload, or its checksum is wrong.
    PayloadDamaged,
    // The payload is intact but holds no diagram that can be loaded.
    StreamInvalid,
};

// Messages of the diagram reader (fixed English texts).
extern const QString kDiagramXmlErrorMessage; // "Error reading Graph..."
extern const QString kDiagramStreamErrorMessage; // "Error loading Diagram..."
extern const QString kDiagramDamagedMessage;

// The ".dgr" XML of a stream text.
QByteArray BuildDiagramXml(const QString& streamText);

// What a ".dgr" file holds, read without an editor and without messages.
struct DiagramFileContent
{
    bool wellFormed = false; // the bytes parsed as XML without error
    bool hasRoot = false; // a root element was read (also from a damaged document)
    QString streamText; // the intact payload widened to text; empty when missing or damaged
};
DiagramFileContent ReadDiagramXml(const QByteArray& bytes);

// The file name with its extension replaced by ".png" (a name without an
// extension gets ".png" appended).
QString DiagramPngFileName(const QString& fileName);

class TQVDiagram : public DiagramView
{
    Q_OBJECT
public:
    explicit TQVDiagram(QWidget* owner = nullptr);

    // ---- file --------------------------------------------------------------
    // Clears the diagram, then reads the file. True when a diagram was loaded.
    // The reader shows its own messages: "Error reading Graph..." for a file
    // that is not XML, kDiagramDamagedMessage for a missing or damaged
    // payload, "Error loading Diagram..." for a payload it cannot load. The
    // caller records the loaded state (SetModified(false)) and clears the
    // undo history.
    bool LoadFromFile(const QString& fileName);
    // The same, telling how it ended.
    TDiagramLoadResult LoadDiagramFile(const QString& fileName);
    // Read-only: true, nothing written. Else writes GetXml through the safe
    // whole-file write; on success the saved state is recorded. With a
    // backupCount, the file's backup copies move on in the same step
    // (SaveFileBytesWithBackups).
    bool SaveToFile(const QString& fileName, int backupCount = 0);
    QByteArray GetXml() const;
    // Includes text being typed into an element (the editor stays open).
    QString GetStreamText() const;
    // Replaces the diagram by a stream text and applies NormalizeAfterLoad;
    // on failure shows "Error loading Diagram...", leaves the diagram empty
    // and returns false.
    bool LoadFromStreamText(const QString& text);
    void Clear();

    // ---- modified test and read-only mode ----------------------------------
    // The checksum of the stream text differs from the one of the last load
    // or save (always true while SavedChecksum is empty).
    bool IsModified() const;
    // false: records the current state as saved; true: forgets it. Both raise
    // the Modified notification.
    void SetModified(bool value);
    QByteArray SavedChecksum() const { return savedChecksum_; }
    bool ReadOnly() const { return readOnly_; }
    // Read-only mode: no editing, every element locked against selection.
    void SetReadOnly(bool value);
    void SetBlocksLocked(bool locked);

    // ---- text --------------------------------------------------------------
    // Whether a text cell of an element that is not a group holds the text;
    // without CaseSensitive both are lower-cased under the locale.
    bool ContainsText(const QString& text, bool caseSensitive) const;

    // Formatting of the selected elements that are not groups; nothing when
    // nothing is selected, else one undo step "text font".
    void SetSelectionFontName(const QString& name);
    void SetSelectionFontSize(int size);
    void SetSelectionFontColor(TColor color);
    // On when the first selected element's font lacks the style: then every
    // selected element gets it, else loses it; other style bits stay.
    void ToggleSelectionFontStyle(DiagramFontStyle style);
    void SetSelectionAlignment(DiagramTextAlignment alignment);

    // Every block refuses rotation and cannot be made smaller than 10 x 10;
    // every line keeps its links when moved alone. Not an undo step.
    void NormalizeAfterLoad();

    // Writes the whole diagram as PNG to the file name with ".png" as its
    // extension; false when it could not be written.
    bool ExportToPng(const QString& fileName);

    // ---- undo ----------------------------------------------------------------
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    void ClearUndo();

    // The view settings of another diagram (the template every note copies).
    void CopySettingsFrom(const TQVDiagram& source);

signals:
    // After every change of the diagram and after SetModified.
    void Modified();

private:
    QByteArray currentChecksum() const;
    // Text typed into an element that differs from its stored text.
    bool hasPendingText() const;
    bool changeSelectedText(const std::function<void(DiagramElementData&)>& change);

    QByteArray savedChecksum_;
    bool readOnly_ = false;
    // The checksum of the stream text at a scene revision (the text of a
    // large diagram with pictures is costly to build on every question).
    mutable QByteArray cachedChecksum_;
    mutable quint64 cachedRevision_ = ~quint64(0);
};

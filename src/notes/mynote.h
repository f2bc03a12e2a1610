#pragma once
// TMyNote: the open note behind one tab of the main window's note tabs.
//
// The object owns the three editors of a note (rich text, table, diagram)
// and shows the one of the loaded note's kind. It loads a note file by its
// extension while holding the note's lock file (the note's path with ".tmp"
// appended), writes it back after rotating its backup copies ("_bak",
// "_bak2", "_bak3"), and gives the main window's commands one place for
// formatting, undo, read-only and modified questions.
//
// The main window creates a note with its tab (TfrmMain::OpenNewTab, through
// the factory that RegisterMyNoteFactory installs) and frees it with the tab.
// Other code reaches the note of the active tab through
// TfrmMain::CurrentNote() and casts it:
//     if (auto* note = dynamic_cast<TMyNote*>(frmMain->CurrentNote())) ...
#include <QObject>
#include <QString>

#include <memory>

#include "noteobject.h"
#include "qvcolor.h"

class QLineEdit;
class QVRichEdit;
class QVRuler;
class TMyLockFile;
struct TNoteConversion;
class TQVDiagram;
class TQVGrid;

// The background of every editor of a note shown read-only (red 255, green
// 208, blue 208).
constexpr TColor ReadOnlyNoteColor = 0xD0D0FF;

// Fixed messages of the note object.
inline constexpr char NoteOpenErrorText[] = "ERROR: Could not open note!";
inline constexpr char NoteSaveErrorText[] = "Error: Could not save note!";
inline constexpr char TableSaveErrorText[] = "Error: Could not save spreadsheet!";
inline constexpr char DiagramSaveErrorText[] = "Error: Could not save diagram!";
inline constexpr char ReadOnlyCaptionSuffix[] = " [ReadOnly]";

class TMyNote : public QObject, public TNoteObject
{
    Q_OBJECT
public:
    // A note object for a tab with the editor set of kind (NoteKindRichText,
    // NoteKindTable, NoteKindDiagram); the editors are children of the tab.
    TMyNote(TNoteTabSheet* tab, int kind);
    ~TMyNote() override;

    // ---- editors ---------------------------------------------------------------
    QVRichEdit* RichEdit = nullptr;
    QVRuler* Ruler = nullptr; // above RichEdit, measuring it
    TQVGrid* Grid = nullptr;
    QLineEdit* GridTitle = nullptr;
    TQVDiagram* Diagram = nullptr;
    QWidget* DiagramPanel = nullptr; // strip above the diagram for the diagram toolbar
    QWidget* DiagramDock = nullptr;  // inside DiagramPanel

    // 0 no note (also a note shown read-only because another program holds
    // its lock), 1 rich text (".rvf", ".rvfenc"), 2 table, 3 diagram.
    int Kind = NoteKindNone;
    bool IsClip = false;
    // Holds the lock file of the loaded note while it is open.
    std::unique_ptr<TMyLockFile> LockFile;

    // ---- life of a file ------------------------------------------------------------
    // Loads a note file by its extension. True when the file is shown
    // afterwards (also read-only). A file with another extension, and an
    // encrypted note while encrypted notes cannot be opened, are refused
    // before the lock or the tab change.
    bool LoadFromFile(const QString& fileName) override;
    // Writes the note to FileName in the form of its kind and rotates its
    // backup copies in the same step (SaveFileBytesWithBackups: a save that
    // does not fit changes neither the file nor a copy). True when written,
    // or when there is nothing to write (no file, read-only, no note); false
    // after a failure, which it has shown: the note then stays modified.
    bool Save() override;
    QByteArray FileBytes() override;
    // Releases and deletes the lock file, forgets file and password, shows
    // an empty read-only rich-text editor; does not save.
    void Close() override;

    // ---- state ---------------------------------------------------------------------
    bool IsModified() override;
    void ClearUndo() override;
    bool IsRichText() const override { return Kind == NoteKindRichText; }
    bool IsTable() const override { return Kind == NoteKindTable; }
    bool IsDiagram() const override { return Kind == NoteKindDiagram; }
    bool IsRichTextReadOnly() const override;
    bool IsTableReadOnly() const override;
    bool IsDiagramReadOnly() const override;
    void SetReadOnly(bool value) override;
    void SaveGridUndoState() override;
    void SetEditorBackgroundColor(TColor color) override;

    // ---- editor switches (each clears the editors it hides) -------------------------
    void ShowRichText();
    void ShowTable();
    void ShowDiagram();
    // The ruler shows when `wanted` and the rich-text editor is shown.
    void ShowRuler(bool wanted);

    // The tab's hint: "<2472> caption" CR LF "<2534> folder/", the folder
    // shortened to start at the notes folder when the file lies in it.
    QString GetTabHint(const QString& caption, const QString& fileName) const;
    // Caret to the start (rich text) or cell 1,1 (table).
    void GoToStart();
    // The title line took the focus: the format controls show its font.
    void GridTitleEnter();
    void ApplyGridSettings();
    void ApplyDiagramSettings();

    // The tab's caption, hint and image (ImageList16 index; -1 none).
    void SetTabCaption(const QString& caption);
    QString TabCaption() const;
    void SetTabHint(const QString& hint);
    void SetTabImage(int imageIndex);
    int TabImage() const { return tabImage_; }

    // ---- formatting by kind (nothing while read-only) -----------------------------
    void SetBold();
    void SetItalic();
    void SetUnderline();
    void SetStrikeOut();
    void SetFontColor(TColor color);
    void SetFillColor(TColor color);
    void AlignLeft();
    void AlignRight();
    void AlignCenter();
    void AlignJustify();
    void ToggleBorderLeft();
    void ToggleBorderRight();
    void ToggleBorderTop();
    void ToggleBorderBottom();
    void SetAllBorders();
    void ClearBorders();
    void Undo();
    void Redo();
    void DeleteSelection();

    // ---- encrypted notes (mynote_crypt.cpp) -----------------------------------------
    // True once encrypted notes can be opened and written.
    static bool EncryptedNotesSupported();
    // Turns the open rich-text note into an encrypted note with newPassword,
    // or with an empty newPassword back into a plain note (ConvertNoteFile,
    // encryptednote.h): the current text goes under a new unused name, is
    // read back and compared, and only then the old file and its backup
    // copies are deleted. On success the note shows the new file (name,
    // lock file, password, tab) and is unmodified; on failure nothing of the
    // note changes and the result says why. Refused for a note without a
    // file, another kind than rich text and a read-only note.
    TNoteConversion ChangeEncryption(const QString& newPassword);
    // True for a file that no note object opens: one without a note
    // extension, and an encrypted note while those cannot be opened (this
    // shows "ERROR: Could not open note!"). Asked before anything changes.
    static bool RefusesFile(const QString& fileName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class EncryptedLoad { Loaded, Cancelled, Failed };
    // Reads FileName as an encrypted note into RichEdit (asking for the
    // password); Failed has closed the note and ends loading at once.
    EncryptedLoad loadEncrypted();
    // Builds and writes the encrypted file of RichEdit with Password.
    bool saveEncrypted();
    // The title line's text and look go into the grid, with a cell still
    // being edited.
    void takeGridTitle();

    void applyReadOnlyColors();
    void showLoadedCaption(int nodeType);
    void markAllUnmodified();
    bool titleHasFocus() const;
    void toggleTitleStyle(int style);
    void applyFontStyle(int style);

    int tabImage_ = -1;
    QString tabCaption_;
};

// Installs the factory by which the main window creates the note of a tab.
void RegisterMyNoteFactory();

// Replaces every BMP picture of the editor's document by a PNG copy (name,
// size and alignment kept); run before a rich-text note is written.
void ConvertBitmapsToPng(QVRichEdit* editor);

// The text of the question shown when another program holds a note's lock:
// the path (a longer one than 100 characters as "..." and its last 95),
// two line breaks, texts 2346 and 2347.
QString LockedNoteQuestion(const QString& fileName);

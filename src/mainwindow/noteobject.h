#pragma once
// What the main window's own code needs of an open note, and how it gets
// one. The notes subsystem's open-note object (TMyNote, unit mynote)
// derives from TNoteObject and registers its factory at start:
//
//     class TMyNote : public QObject, public TNoteObject { ... };
//     SetNoteObjectFactory([](TNoteTabSheet* tab, int kind) -> TNoteObject* {
//         return new TMyNote(tab, kind);
//     });
//
// Until a factory is registered, tabs are created without a note (the main
// window then opens no notes). Code of the notes subsystem that needs the
// full object casts the pointer it gets from TfrmMain::CurrentNote() or
// NoteOfTab() to TMyNote.
#include <QString>
#include <QWidget>

#include <functional>

#include "qvcolor.h"

class TNoteObject;

// One file on the disk, whatever its name: the device and inode number,
// with the size and modification time it had (an inode number freed by a
// deleted file may be given to a new one). A file renamed or moved inside
// its disk keeps it; a note written again (a new file put in the old one's
// place) or changed by another program gets a new one.
struct TFileIdentity
{
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;

    bool IsKnown() const { return Inode != 0; }
    bool operator==(const TFileIdentity& other) const = default;
};
// The identity of the file at path (links followed); unknown when there is
// no such file.
TFileIdentity FileIdentityOf(const QString& path);

// Kinds of a note object (TMyNote.Kind): the editor set it shows.
constexpr int NoteKindNone = 0;
constexpr int NoteKindRichText = 1;
constexpr int NoteKindTable = 2;
constexpr int NoteKindDiagram = 3;

// A page of the note tab control QVPageControl1; it carries its open note.
class TNoteTabSheet : public QWidget
{
    Q_OBJECT
public:
    explicit TNoteTabSheet(QWidget* parent = nullptr);
    ~TNoteTabSheet() override;

    // The note shown on this page, owned by the main window (freed before
    // the page); none until the notes subsystem creates notes.
    TNoteObject* Note = nullptr;
};

class TNoteObject
{
public:
    TNoteObject() = default;
    virtual ~TNoteObject();
    TNoteObject(const TNoteObject&) = delete;
    TNoteObject& operator=(const TNoteObject&) = delete;

    // ---- fields the main window reads and writes ---------------------------
    TNoteTabSheet* Tab = nullptr; // the tab sheet that hosts the note
    QString FileName;             // full path; empty when no file is loaded
    QString Password;             // not empty exactly for an open encrypted note
    bool TabLocked = false;
    // Kind code of the loaded file as in the note tree: 2 rich text,
    // 3 encrypted, 4 table, 5 diagram; 0 after Close.
    int NodeType = 0;
    bool ReadOnly = false;
    // The file FileName named when the note last read or wrote it; another
    // program may rename or move it (the file manager, a sync tool) while
    // the note is open.
    TFileIdentity FileIdentity;
    // The name FileIdentity was taken under: a note given another FileName
    // (a new note, a rename) no longer knows which file is its own.
    QString FileIdentityPath;

    // Takes the identity of the file FileName names now (unknown without a
    // file).
    void RememberFileIdentity();
    // The identity is that of the file FileName named.
    bool KnowsItsFile() const { return FileIdentity.IsKnown() && FileIdentityPath == FileName; }
    // The note's file is no longer under FileName but is the file at path:
    // another program renamed or moved it there.
    bool FileMovedTo(const QString& path) const;

    // ---- operations -----------------------------------------------------------
    // Loads a note file by its extension with its lock file; shows its own
    // messages; false on failure. A note that failed to load is never saved
    // over its file.
    virtual bool LoadFromFile(const QString& fileName) = 0;
    // Writes the note to FileName (nothing when it is empty or the note is
    // read-only) after rotating its backup copies; shows its own messages.
    virtual bool Save() = 0;
    // The bytes Save writes to FileName (an encrypted note's encrypted);
    // empty when there is nothing to write.
    virtual QByteArray FileBytes() { return {}; }
    // Releases and deletes the lock file, forgets the file and password,
    // clears the editors; does not save.
    virtual void Close() = 0;
    // The active editor holds unsaved changes.
    virtual bool IsModified() = 0;
    // Empties the undo history of the three editors.
    virtual void ClearUndo() = 0;
    virtual bool IsRichText() const = 0;
    virtual bool IsTable() const = 0;
    virtual bool IsDiagram() const = 0;
    virtual bool IsRichTextReadOnly() const = 0;
    virtual bool IsTableReadOnly() const = 0;
    virtual bool IsDiagramReadOnly() const = 0;
    virtual void SetReadOnly(bool value) = 0;
    // One undo snapshot of a table note's grid (TQVGrid.SaveUndoState); the
    // main window's idle handler calls it for the current table note.
    virtual void SaveGridUndoState() = 0;
    // The rich-text editor and the grid take this background colour.
    virtual void SetEditorBackgroundColor(TColor color) = 0;
};

using TNoteObjectFactory = std::function<TNoteObject*(TNoteTabSheet* tab, int kind)>;
// Registers how notes are created (the notes subsystem at start; tests with
// their fakes). An empty factory removes it.
void SetNoteObjectFactory(TNoteObjectFactory factory);
bool HasNoteObjectFactory();
// TMyNote.Create: a new note object for the tab with the editor set of
// kind; none without a factory.
TNoteObject* CreateNoteObject(TNoteTabSheet* tab, int kind);

#pragma once
// What the four organizer list files ("todo.xml", "planner.xml",
// "contacts.xml", "alarm.xml") share: the document shape (root "root", a
// "header" with "version" 1, then the list's body elements), reading and
// saving a list file, and the recovery dialog shown at start when a list
// file is damaged.
#include "qvxml.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "qvcolor.h"
#include "qvdatetime.h"

#include <functional>

// The full path of a list file: the configuration folder and the name.
QString OrganizerFileName(const QString& fileName);

// A new list document: root "root" (UTF-8) holding "header" with
// "version" 1. The caller appends the body elements to Root().
qvxml::Document NewOrganizerDocument();

enum class TOrganizerFileState {
    Missing,    // no such file: an empty list, nothing shown
    Loaded,     // parsed; the document holds it
    Damaged,    // holds no bytes or does not parse
    Unreadable, // there, but cannot be read (a folder, no permission, I/O,
                // a link into a folder that is not there)
};

// Where a list writes its content: the list's one writing routine runs into
// the file's bytes and, for the check whether anything changed since the
// last read or write, into a digest of the same values in the same order.
// So every value the file holds is in the digest: no change can be missed.
// Values belong to the last entry begun, entries to the last body begun.
class TOrganizerWriter
{
public:
    virtual ~TOrganizerWriter() = default;

    // A body element of the root ("todo", "body", ...).
    virtual void BeginBody(QByteArrayView name) = 0;
    // An entry element of the current body ("item", ...).
    virtual void BeginEntry(QByteArrayView name) = 0;
    // Value elements of the current entry, in their file forms.
    virtual void Text(QByteArrayView name, const QString& value) = 0;
    // A fixed ASCII word ("True", "False").
    virtual void Word(QByteArrayView name, const char* value) = 0;
    virtual void Integer(QByteArrayView name, qint64 value) = 0;
    virtual void DateTime(QByteArrayView name, TDateTime value) = 0;
    virtual void Color(QByteArrayView name, TColor value) = 0;

    void Bool(QByteArrayView name, bool value) { Word(name, value ? "True" : "False"); }
};

// A list's writing routine.
using TOrganizerContent = std::function<void(TOrganizerWriter&)>;

// The bytes of a list file: the document of NewOrganizerDocument with the
// content's bodies appended, in the readable form.
// A size near the result (the file's last size) saves the buffer's growth.
QByteArray OrganizerFileBytes(const TOrganizerContent& content, qsizetype expectedSize = 0);
// A 128-bit digest of the content's values (not of the bytes): equal
// digests mean (but for a hash collision) that the file bytes are equal too.
QByteArray OrganizerContentDigest(const TOrganizerContent& content);
// A 128-bit digest of bytes (fast; not for secrets).
QByteArray OrganizerBytesDigest(QByteArrayView bytes);

// What a list last read from or wrote to its file: the file's size and
// time, a digest of its bytes, and, once a save has produced the list's
// bytes, the digest of the content they came from. A save that would write
// bytes of the same digest over a file that still has that size and time is
// skipped; so is, without even producing the bytes, a save of content whose
// digest is unchanged. A list is written only when its content differs
// from the file. (After a read the content digest is not known yet: the
// file may hold the list in another form or order, which the first save
// writes in the list's own.)
struct TOrganizerFileStamp
{
    qint64 Size = -1;
    QDateTime Modified;
    QByteArray Digest;
    QByteArray Content;

    void Clear() { *this = TOrganizerFileStamp(); }
};

// Reads and parses a list file. With a stamp: the stamp of the bytes read
// (cleared when nothing was read).
TOrganizerFileState LoadOrganizerDocument(qvxml::Document& document, const QString& fileName,
                                          TOrganizerFileStamp* stamp = nullptr);

// Writes a list document in its readable form with three rolling backup
// copies; on failure shows "Error: Could not save file: " and the path.
// With a stamp: nothing is written (true) when the file already holds
// exactly these bytes by the stamp; after a write the stamp is renewed, after
// a failed one cleared.
bool SaveOrganizerDocument(const qvxml::Document& document, const QString& fileName,
                           TOrganizerFileStamp* stamp = nullptr);

// Writes a list's content like SaveOrganizerDocument, but first compares
// its content digest with the stamp's: unchanged content over an unchanged
// file is not even turned into bytes. After the call the stamp holds the
// content digest of what the file holds (unless the write failed).
bool SaveOrganizerList(const TOrganizerContent& content, const QString& fileName, TOrganizerFileStamp& stamp);

// The description lines of the recovery dialog, one per list file.
QString TodoFileDescription();
QString CalendarFileDescription();
QString AddressFileDescription();
QString AlarmFileDescription();

// The damaged-file recovery dialog. Asks whether to restore the "_bak" copy,
// delete the file (and so all items) or exit; the first two restart the
// program (RestartProgram), the third ends it at once (HardExit with code
// 0). It never returns: the run does not go on with a damaged list.
[[noreturn]] void ShowDamagedFileDialog(const QString& fileName, const QString& descriptionLine);

// The text of the recovery question (pieces joined with CR LF).
QString DamagedFileDialogText(const QString& fileName, const QString& descriptionLine);

// A list file that is there but cannot be read: the start ends with
// "Error: Could not read file: " and the path (HardExit with ExitCodeFatal);
// nothing is deleted or written.
[[noreturn]] void EndStartOnUnreadableFile(const QString& fileName);

// After an older list file ("quorvane.adr", "quorvane.clo") was converted
// and the new list saved: deletes it (asking to retry when that fails) and
// its three backup copies. When the user gives up on a file that cannot be
// deleted it stays and is converted again at the next start (false); with
// renameWhenKept it is renamed instead to a free name with ".converted"
// appended. True when the file is gone from its name.
bool RetireConvertedLegacyFile(const QString& fileName, bool renameWhenKept);

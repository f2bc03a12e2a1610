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


// The full path of a list file: the configuration folder and the name.
QString OrganizerFileName(const QString& fileName);

// A new list document: root "root" (UTF-8) holding "header" with
// "version" 1. The caller appends the body elements to Root().
qvxml::Document NewOrganizerDocument();

enum class TOrganizerFileState {
    Missing, // no such file: an empty list, nothing shown
    Loaded,  // parsed; the document holds it
    Damaged, // exists but cannot be read, is empty, or does not parse
};

// What a list last read from or wrote to its file: the file's size and
// time and a digest of its bytes. A save that would write bytes of the same
// digest over a file that still has that size and time changes nothing, and
// is skipped: a list is written only when its content differs from the file.
struct TOrganizerFileStamp
{
    qint64 Size = -1;
    QDateTime Modified;
    QByteArray Digest;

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

// After an older list file ("quorvane.adr", "quorvane.clo") was converted
// and the new list saved: deletes it (asking to retry when that fails) and
// its three backup copies. When it cannot be deleted it is renamed to a
// free name with ".converted" appended, so that it is not converted again
// at the next start.
void RetireConvertedLegacyFile(const QString& fileName);

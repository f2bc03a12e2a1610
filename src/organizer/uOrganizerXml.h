#pragma once
// What the four organizer list files ("todo.xml", "planner.xml",
// "contacts.xml", "alarm.xml") share: the document shape (root "root", a
// "header" with "version" 1, then the list's body elements), reading and
// saving a list file, and the recovery dialog shown at start when a list
// file is damaged.
#include "qvxml.h"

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

// Reads and parses a list file.
TOrganizerFileState LoadOrganizerDocument(qvxml::Document& document, const QString& fileName);

// Writes a list document in its readable form with three rolling backup
// copies; on failure shows "Error: Could not save file: " and the path.
bool SaveOrganizerDocument(const qvxml::Document& document, const QString& fileName);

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

#pragma once
// The numbered user-interface texts of the chosen language. A language file
// in the "lang" folder of the program folder holds lines "1234,Text"; the
// texts it lacks come from "english.lng". GetText answers a number with its
// text, or "TextNotFound" when no file defines it.
#include <QList>
#include <QString>

struct TransTextStruct
{
    int Id = 0;
    QString Text;
};

// True unless the loaded language file contains "rethinkhotkeys=0" (any
// letter case): whether menu accelerators are assigned anew.
extern bool RethinkHotKeys;

// Builds the table from the file (a name such as "german.lng") and the
// additions from "english.lng". True on success; on a malformed file a
// message has been shown and the table holds what was read so far. A
// missing "english.lng" ends the process.
bool LoadLanguageFile(const QString& fileName);
// The language change at run time: builds a new table from the file (as
// LoadLanguageFile does) and puts it in place only when that worked; on any
// failure (a message has been shown, also for a missing "english.lng") the
// texts in use stay and the result is false. Never ends the process.
bool ReloadLanguageFile(const QString& fileName);

// The text of a number; "TextNotFound" when none has it. Thread-safe.
QString GetText(int id);
// The text for places that show it as it stands (messages, labels without
// a key of their own): the ampersands that the chosen file's texts carry
// doubled for menus and buttons read single again.
QString GetPlainText(int id);

// The records in the order they were read (tests and diagnostics).
QList<TransTextStruct> LanguageTextTable();

// Start and end of the unit; each runs once.
void InitLanguageTexts();
void DoneLanguageTexts();
bool LanguageTextsStarted();
// Throws "Assert failed" unless the unit was started.
void CheckLanguageTextsStarted();

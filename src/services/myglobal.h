#pragma once
// The one global settings record and the globals beside it.
//
// InitGlobals (called while the main window is created) decides where the
// data of this installation lives, creates the folders, moves the data of an
// old installation out of the program folder once, sets the defaults that
// hold before the settings file is read and reads the expert settings file
// "tweak.ini". From then on every unit reads AAA directly.
//
// Where the data lives:
//  - portable mode ("Portable=1" in "vedevore.ini" beside the program): in
//    the program folder (config, trash, notes, temp);
//  - "CustomDataDir=<folder>": under that folder, in "<user>/QV-Quorvane/"
//    unless "CustomDataDirAddUser=0";
//  - otherwise ("MultiUser=1", the default): in the user's data folder,
//    $XDG_DATA_HOME (default ~/.local/share) + "/tulvek/QV-Quorvane/";
//  - "MultiUser=0": beside the program, as in portable mode.
#include <QFont>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

#include "qvcolor.h"
#include "qvdatetime.h"
#include "qvfont.h"

// The list font objects; their class lives with their dialog (dlg_ListFont).
class TMyListFont;
class TProfiler;

struct AAA_Style
{
    QString Name;
    TFont Font; // with its colour
};

struct AAA_STRUCT
{
    QString ProgramDir;   // the program folder, without a trailing "/"
    QString ConfigDir;
    QString NotesDir;     // the notes folder in use ("/notedir=" and the note-folder list change it)
    QString NotesRootDir; // the notes folder as set up here
    QString TrashDir;
    QString ClipsDir;
    QString GroupsDir;
    QString TempDir;
    QString Language;     // file name of the language file in the "lang" folder
    // Neither the configuration folder nor the program folder held
    // "quorvane.ini" at this start.
    bool FirstStart = false;
    int WindowLeft = 0;
    int WindowTop = 0;
    int WindowWidth = 0;
    int WindowHeight = 0;
    int StartWithModule = 0; // 0..4
    int LastModule = 0;      // 0..3
    QString FavNote1;
    QString FavNote2;
    QString FavNote3;
    std::array<AAA_Style, 9> Styles;
    bool RememberExpandedStatus = false;
    bool ReopenLastTabs = false;
    bool AskBeforeOpeningAnUrl = false;
    QString RtfPrintHeader;
    QString RtfPrintFooter;
    QString RtfPrintAlignHeader;
    QString RtfPrintAlignFooter;
    int RtfPrintMarginLeft = 0;
    int RtfPrintMarginTop = 0;
    int RtfPrintMarginRight = 0;
    int RtfPrintMarginBottom = 0;
    QString PrintFooterLeft;
    QString PrintFooterRight;
    TColor NotelistBackgroundColor = 0;
    TColor NoteBackgroundColor = 0;
    bool PreviewMaximized = false;
    bool AutoURLDetection = false;
    bool RulerInInch = false;
    bool LineBreakWindow = false;
    bool MessageOpenLockedNote = false;
    bool DblClickOpensNote = false;
    // Run-time only: set while the note tree moves by drag and drop; the
    // delete command then deletes without its question.
    bool NoDeleteQuestion = false;
    bool Tray = false;
    bool MinimizeOnClose = false;
    bool TrayOnMinimize = false;
    bool CloseEncryptedNoteOnMinimize = false;
    bool CloseAllNotesOnMinimize = false;
    bool AlwaysOpenNotesInNewTabs = false;
    TFont DefFont; // with its colour
    QString DefaultBackupDir;
    bool BackupAddDate = false;
    int NewTableCols = 0;
    int NewTableRows = 0;
    int NewTableBestWidth = 0;
    // The start value of the generator that scrambles ZIP passwords; a
    // setting ([General] ZipPasswordSeed) rather than a value in the code.
    static constexpr quint32 DefaultZipPasswordSeed = 0x2F6B93D1u;
    quint32 ZipPasswordSeed = DefaultZipPasswordSeed;
    TMyListFont* NotelistFont = nullptr;    // ini section Notelist
    TMyListFont* SpreadsheetFont = nullptr; // ini section Spreadsheet
    TMyListFont* ListsFont = nullptr;       // ini section Lists
    bool HighlightCellsWithFormulas = false;
    bool InsertShowNameDialog = false;
    QString DateFormat;
    QString TimeFormat;
    QString UserdefText1;
    QString UserdefText2;
    QString UserdefText3;
    QString UserdefText4;
    QString UserdefText5;
    int DeleteTodosAfterDays = 0;
    int DeleteTasksAfterDays = 0;
    int PlannerSelectedTab = 0; // 0..4
    int TimeScale = 0;          // minutes per row of the day and week views
    QString ReminderWAV;
    bool AutoBackupEnabled = false;
    QString AutoBackupDirectory;
    int AutoBackupDelAfterDays = 0;
    TDateTime AutoBackupLastExecution = 0;
    bool SmartAlert = false;
    int SmartAlertMinutes = 0;
    QString SmartAlertSound;
    // The global hot key as a 16-bit shortcut value (key | $2000 Shift |
    // $4000 Ctrl | $8000 Alt); 0 for none.
    quint16 HotKey = 0;
    // Run-time marks: start-up complete (set once at the end of the deferred
    // start) and closing (set when the main window starts to close).
    bool StartupComplete = false;
    bool Closing = false;
};

extern AAA_STRUCT AAA;

extern bool Portable;
extern bool DebugMode;
extern int BakFiles; // 0..3 backup copies of a note
extern int DefaultRemindAgainIn;
extern bool BlindUser;
extern bool AutoSizeMonthYearCalendar;
extern int CalendarWeekStartDay; // 1 Monday, 7 Sunday, else the locale's
extern QString PlannerPrintTitle;
extern TProfiler* Profiler;
extern bool ExitOnException;

// Fills the record (see above). A fatal error ends the process.
void InitGlobals();
// Frees the record's objects; errors are swallowed.
void FreeGlobals();

// The second text when Language is exactly "german.lng", else the first.
QString EnglishOrGerman(const QString& english, const QString& german);

// In debug mode start or stop the profiler timer of that name.
void ProfileStart(const QString& timerName);
void ProfileStop(const QString& timerName);

// The settings of the spell checker for this installation, recorded here
// for the spell-checking layer to apply.
struct TSpellCheckerSettings
{
    QString ConfigId;
    QStringList DictionaryFolders;
    QString ConfigFileName;
    QString UserDictionary;
    QString MainDictionary;
    // The language of the spell checker's own texts.
    QString InterfaceLanguage;
};
extern TSpellCheckerSettings SpellCheckerSettings;
// Fills SpellCheckerSettings for the folders and the chosen language file.
void SetupSpellChecker();
QString SpellCheckerLanguageFor(const QString& languageFile);

// The language of the rich-text editor's ready-made commands and dialogs,
// recorded for the editing layer.
extern QString EditorActionsLanguage;
void SetEditorActionsLanguage();
QString EditorActionsLanguageFor(const QString& languageFile);

// The list font objects belong to the main window's units; they register
// how to create and free them. Without a registration they stay none.
void SetListFontFactory(std::function<TMyListFont*(bool isSpreadsheet)> create,
                        std::function<void(TMyListFont*)> destroy);

// The program folder: the folder that holds "lang" and "templates" (the
// executable's own folder when it has them, else "../share/quorvane"
// beside it), without a trailing "/".
QString ProgramFolder();
// A file in the program folder named like the program with the extension
// (".tmp", ".idx", ".prof.txt").
QString ProgramSiblingFile(const QString& extension);
// The user's data folder: $XDG_DATA_HOME when absolute, else
// ~/.local/share.
QString UserDataFolder();
// The user name ($USER).
QString CurrentUserName();
// Replaces the program folder and the program name (tests); empty restores.
void SetProgramFolderOverride(const QString& folder, const QString& programName = QString());

// Step of InitGlobals, public for tests: reads "tweak.ini" of ConfigDir.
void ReadTweakSettings();
// Step of InitGlobals, public for tests: moves the data of an old
// installation from the program folder into the data folders.
void MoveOldDataFiles();

// Start and end of the unit: the start clears the debug and exit marks and
// creates Profiler; the end writes the profiler report in debug mode, frees
// Profiler and releases the record's texts. Each runs once.
void InitMyGlobal();
void DoneMyGlobal();
bool MyGlobalStarted();

#pragma once
// The backup and restore of all data, without widgets: the backup wizard
// (dlg_backup.h) and the automatic backup call these routines.
//
// One backup ZIP holds up to two parts, the notes part first. Each part is
// a marker entry at the root and the files of one folder under a fixed
// prefix:
//   "qvquorvane_notes.dat"    "version=1" CR LF "NoteDir=" <notes folder> CR LF
//   "qvquorvane_notes/..."    the notes folder (without "*.tmp")
//   "qvquorvane_config.dat"   "version=1" CR LF
//   "qvquorvane_config/..."   the configuration folder (without "*.zip",
//                             "*.rar", "*.7z", "*.tmp")
// Entries are stored without compression, with folder entries for every
// sub-folder so empty folders come back too.
//
// A backup is written to "<name>.tmp", tested entry by entry, and only then
// renamed over "<name>"; a failed backup leaves an older file of that name
// as it was. A restore reads and checks the whole part before it changes
// anything: the notes are extracted into a new folder beside the notes
// folder, which replaces the old one only when everything was extracted;
// the configuration files are replaced one by one through the safe write.
// Entry names with "\" (archives made on Windows) are read with "/"; an
// entry whose path is absolute, has a drive prefix or a ".." part, or that
// is a symbolic link is never written; it is reported.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include "qvdatetime.h"

// Entry names of the markers and the prefixes of the two parts.
extern const QString BackupNotesMarker;  // "qvquorvane_notes.dat"
extern const QString BackupConfigMarker; // "qvquorvane_config.dat"
extern const QString BackupNotesPrefix;  // "qvquorvane_notes/"
extern const QString BackupConfigPrefix; // "qvquorvane_config/"

// The marker texts, UTF-8 without byte-order mark.
QByteArray NotesMarkerText(const QString& notesDir);
QByteArray ConfigMarkerText();
// A marker is valid when it contains "version=1".
bool IsValidBackupMarker(const QString& text);
// The folder a notes marker names: the text after "NoteDir=" up to the
// next line break; empty when there is none.
QString MarkerNoteDir(const QString& text);
// Whether two notes folders are the same: compared exactly, a trailing "/"
// ignored (paths of this system are case-sensitive).
bool SameNotesFolder(const QString& a, const QString& b);

// ---------------------------------------------------------------------------
// Backup file names
// ---------------------------------------------------------------------------

// The name with ".zip" in place of any other extension; a name ending in
// ".zip" in any letter case stays as it is. Empty stays empty.
QString ForceZipExtension(const QString& fileName);
// The name the wizard proposes: defaultBackupDir + "/qvquorvane.zip", or,
// when another notes folder than the standard one is in use (its caption
// given), "/qvquorvane-" + the caption with the characters that are not
// allowed in names replaced + ".zip". Empty when defaultBackupDir is empty.
QString ProposedBackupFileName(const QString& defaultBackupDir, const QString& noteLocationCaption);
// Adds (or removes) "_" + today as "yyyy-mm-dd" at the end of the name
// before ".zip". A name without a folder part is returned unchanged; only
// today's date is recognised when removing.
QString SetBackupFileDate(const QString& fileName, bool add, TDateTime today);

// ---------------------------------------------------------------------------
// The main window's side
// ---------------------------------------------------------------------------

// What the backup and the restore need of the main window. TfrmMain
// implements it; tests use a recording stand-in.
class BackupHost
{
public:
    virtual ~BackupHost() = default;
    // Saves every modified note and list (SaveAll with CloseEncrypted and
    // CloseFolderNotes false).
    virtual void SaveAll() = 0;
    // Writes the settings record to "quorvane.ini" (before the
    // configuration folder is packed).
    virtual void SaveSettings() = 0;
    // Saves and closes every note tab, locked tabs included, and clears the
    // current tab; remembers them for ReopenNoteTabs. False when a tab
    // could not be closed: the notes restore then stops before it changes
    // anything.
    virtual bool CloseAllNoteTabs() = 0;
    // Reopens the tabs CloseAllNoteTabs closed (those whose notes still
    // exist), after the restore or after it stopped.
    virtual void ReopenNoteTabs() = 0;
    // Rebuilds the note tree from the notes folder
    // (ActionRefreshNotelistExecute).
    virtual void RefreshNoteList() = 0;
    // Hides the tray icon before the program restarts.
    virtual void HideTrayIcon() = 0;
    // Keeps a copy of every open note whose changes could not be saved (as
    // the close does), before the program restarts without its closing
    // steps after a configuration restore; the person is told where.
    virtual void KeepUnsavedNotes() {}
    // While held, the clock does none of its work (the full save after a
    // reminder, the automatic backup, the daily clean-up): the wizard's
    // backup and restore let the window handle its events, and nothing of
    // this process may pack, delete or write files in the middle of a
    // backup, into the folders a restore is replacing, nor over restored
    // settings before the restart.
    virtual void HoldClock(bool hold) { (void)hold; }
    // The caption of the note-location panel when another notes folder
    // than the standard one is in use, else empty.
    virtual QString NoteLocationCaption() const = 0;
};

// How the routines report their progress: the step under way, a line for
// the list of finished steps (with its CR LF breaks), the percentage. Any of
// them may be empty. With pumpMessages the application processes its
// pending events while the archive is written and read.
struct BackupProgress
{
    std::function<void(const QString& text)> stepText;
    std::function<void(const QString& text)> appendLine;
    std::function<void(int percent)> percent;
    bool pumpMessages = false;
};

// ---------------------------------------------------------------------------
// Backup
// ---------------------------------------------------------------------------

struct TBackupRequest
{
    QString ZipFile;   // ".zip" is forced on it
    QString NotesDir;  // the notes folder shown in the wizard (NotesDir)
    QString ConfigDir;
    bool Notes = true;
    bool Config = true;
};

enum class TBackupOutcome {
    Done,       // written, tested and in place
    Refused,    // a file of that name exists and is no backup of this notes folder
    Failed,     // a folder or file could not be packed; nothing was replaced
    TestFailed  // the written file failed its test (or nothing was written)
};

struct TBackupResult
{
    TBackupOutcome Outcome = TBackupOutcome::Failed;
    QString ZipFile;     // the name written to (".zip" forced)
    QString FailedFile;  // the file that could not be packed or tested
    qint64 Entries = 0;  // entries of the written file
};

// Packs the chosen folders into request.ZipFile (the wizard's backup step).
// Messages go through the message-box interface: texts 2350 and 2351 when
// the file exists and is no backup of this notes folder, "Backup folder
// doesn't exist:" when the target folder cannot be made, text 2061 and the
// failed file when packing failed, "ZIP FILE ERROR" when the test failed,
// text 1154 when nothing was written. host.SaveSettings runs before the
// configuration folder is packed.
TBackupResult RunBackup(const TBackupRequest& request, BackupHost& host, const BackupProgress& progress);

// Removes the files of a backup still being packed or tested (its
// temporary file, and the one the ZIP library writes before it takes that
// name). For a close that ends the process while RunBackup is running; the
// backup's own name was never written, and an older backup under it stays.
void RemoveUnfinishedBackupFiles();

// Whether a file name is one that a backup writes before its file takes
// its name: "<name>.zip.tmp" (packed, not yet tested) and
// "<name>.zip.tmp.XXXXXX" (being written by the ZIP library). Such a file
// is never packed; one that a cut-off backup left is removed by the next
// backup of the same name.
bool IsUnfinishedBackupFileName(const QString& fileName);

// Whether zipFile holds a notes marker naming notesDir.
bool IsSameNotesBackup(const QString& zipFile, const QString& notesDir);

// Reads every entry of zipFile to its end and checks its checksum; with
// expectedEntries, each of them must be there too. failedFile names the
// first entry that failed.
bool TestBackupZip(const QString& zipFile, const QStringList& expectedEntries, const BackupProgress& progress,
                   QString& failedFile);

// ---------------------------------------------------------------------------
// Restore
// ---------------------------------------------------------------------------

struct TBackupMarkers
{
    bool Damaged = false; // a marker entry is there but cannot be read
    bool HasConfig = false;
    bool HasNotes = false; // a valid notes marker naming a folder
    QString NoteDir;       // the folder the notes marker names
};
// Reads the two markers. A file that is no ZIP file or has no markers gives
// no part and is not damaged.
TBackupMarkers ReadBackupMarkers(const QString& zipFile);

// Asked before anything is changed when the part holds entries that will
// not be written (shown as they are named in the file): true goes on
// without them, false stops the restore.
using ConfirmSkippedEntries = std::function<bool(const QStringList& skippedEntries)>;

struct TRestoreResult
{
    bool Ok = false;
    bool Stopped = false;     // refused or stopped before anything changed
    QStringList Skipped;      // entries that were not written
    QString Error;            // why it failed (also shown to the user)
    int FilesWritten = 0;
};

// Empty when notesDir may be replaced by a restore, else the reason: a
// notes folder that is empty, "/", the home folder, or a folder that holds
// the configuration folder or the program folder is refused.
QString NotesRestoreRefusal(const QString& notesDir, const QString& configDir, const QString& programDir);

// Restores the notes part into notesDir: checks the folder and every entry,
// asks confirmSkipped when entries would be left out, saves and closes the
// note tabs, extracts into a new folder beside notesDir, swaps it in, and
// refreshes the note list and reopens the tabs. Afterwards notesDir holds
// exactly the files of the backup. On failure notesDir is as it was.
TRestoreResult RestoreNotesFromBackup(const QString& zipFile, const QString& notesDir, const QString& configDir,
                                      const QString& programDir, BackupHost& host, const BackupProgress& progress,
                                      const ConfirmSkippedEntries& confirmSkipped);

// Restores the configuration part into configDir: files of the backup
// replace files of the same name, other files stay. Nothing is written when
// an entry cannot be read. The caller restarts the program afterwards.
TRestoreResult RestoreConfigFromBackup(const QString& zipFile, const QString& configDir,
                                       const BackupProgress& progress,
                                       const ConfirmSkippedEntries& confirmSkipped);

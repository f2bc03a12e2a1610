#pragma once
// mytool: the small helpers the whole program shares.
//
//  - strings, numbers and names            (mytool_strings.cpp)
//  - dates and times                       (mytool_dates.cpp)
//  - paths, the portable "$" form          (mytool_paths.cpp)
//  - checksums, base64, hex text           (mytool_checksum.cpp)
//  - text decoding                         (mytool_decode.cpp)
//  - message boxes, file dialogs, cursor   (mytool_messages.cpp)
//  - the file lock and file operations     (mytool_files.cpp)
//  - the atomic whole-file write           (mytool_safewrite.cpp)
//  - whole files and rolling backups       (mytool_wholefiles.cpp)
//  - the lock file TMyLockFile             (mytool_lockfile.cpp)
//
// Conventions: text positions count from 1 where a routine speaks of
// positions. Routines report failure as false or an empty result and throw
// nothing, except HexCharValue and HexTextToInt (EConvertError). A single
// "out" value of the original routines is the return value here; where a
// routine also reports success, the out value is a reference argument.
//
// Paths use "/" and are compared exactly. The routines named after the
// backslash (IncludeTrailingBackslash ...) work with the path separator,
// which is "/" on this system.
#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <stdexcept>

#include "qvcolor.h"
#include "qvdatetime.h"
#include "qvdialogs.h"

class QIODevice;
class QWidget;

namespace qvxml {
class Document;
} // namespace qvxml

// ---------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------

QString IfThenStr(bool condition, const QString& a, const QString& b);
int IfThenInt(bool condition, int a, int b);
double IfThenFloat(bool condition, double a, double b);

// The first / last n characters (all of s when shorter, empty for n < 1).
QString LeftStr(const QString& s, int n);
QString RightStr(const QString& s, int n);

QString RemoveChar(const QString& s, QChar ch);
QString ReplaceChar(const QString& s, QChar oldChar, QChar newChar);
int CountChar(const QString& s, QChar ch);
// s repeated n times; empty for n below 1.
QString RepeatString(const QString& s, int n);
// The last width characters of width zeros followed by s: 7 at width 3
// gives "007", 1234 at width 3 gives "234".
QString PadLeftZeros(const QString& s, int width);
QString PadLeftZeros(qint64 value, int width);
// Overwrites count characters from position start (1-based) with ch; the
// part outside the text is ignored, the length never changes.
void FillChars(QString& s, QChar ch, int start, int count);
// s without leading and trailing characters of code 32 or below.
QString TrimControlChars(const QString& s);
// A name the person typed, for a menu item or a tab: every "&" doubled, so
// it shows as typed instead of marking an accelerator.
QString MenuTextAsTyped(const QString& text);
// Runs of blanks become one blank.
QString CollapseSpaces(const QString& s);
// Every character of a tag "<...>" and every stray ">" becomes a blank (the
// length stays); with collapse, CollapseSpaces afterwards.
QString StripHtmlTags(const QString& s, bool collapse);
QString RemoveTabsAndBreaks(const QString& s);
// Removes one pair of enclosing double or single quotes.
QString RemoveQuotes(const QString& s);
QString ExtractDigits(const QString& s);
QByteArray ExtractDigitsA(const QByteArray& s);
// Case-sensitive; false for an empty prefix.
bool StartsWithStr(const QString& s, const QString& prefix);
// 1-based position of the last occurrence of sub in s; 0 when none.
int LastPos(const QString& sub, const QString& s);
// 1-based position of sub at or after offset (below 1 counts as 1); 0 when
// none or when either text is empty.
int PosFrom(const QString& sub, const QString& s, int offset);
QString BoolToStr01(bool b);
// True when s is empty once blanks and control characters are trimmed.
bool IsEmptyTrimmed(const QString& s);
// The text before the first TAB, LF or CR; it and that separator are
// removed from s (no separator: all of s, s becomes empty).
QString ExtractFirstField(QString& s);
// The text before the first CR or LF, removed from s with the break: with
// oneBreak exactly one break (CR LF, CR or LF), else every CR and LF that
// follows.
QString ExtractFirstLine(QString& s, bool oneBreak);
QByteArray ExtractFirstLineA(QByteArray& s, bool oneBreak);
// Replaces every occurrence of oldText left to right without re-scanning
// inserted text; ignoreCase folds the ASCII letters only.
QString StringReplaceEx(const QString& s, const QString& oldText, const QString& newText, bool ignoreCase);
QByteArray AnsiStringReplaceEx(const QByteArray& s, const QByteArray& oldText, const QByteArray& newText,
                               bool ignoreCase);
QString StringReplaceAllIgnoreCase(const QString& s, const QString& oldText, const QString& newText);
// Every occurrence of oldText, compared ignoring letter case, in one pass.
QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText);
QByteArray ReplaceAllA(const QByteArray& s, const QByteArray& oldText, const QByteArray& newText);
// Breaks s into lines ended by CR LF: a blank after column minWidth becomes
// a break, a run without blanks is cut after column maxWidth; with skipTags
// "<...>" never breaks and counts no differently.
QString WrapText(const QString& s, int minWidth, int maxWidth, bool skipTags);

// ---------------------------------------------------------------------------
// Numbers and small values
// ---------------------------------------------------------------------------

// The number made of all digits of s ("12 kg" gives 12, "1.5" gives 15),
// negative when the trimmed s starts with "-"; def when s holds no digit or
// the number leaves the int range.
int StrToIntDefEx(const QString& s, int def);
// Removes every "." and groups the digits in threes with "." (1.234.567).
QString FormatThousands(const QString& digits);
// v raised to low, then lowered to high.
int EnsureRange(int v, int low, int high);
qint64 EnsureRange(qint64 v, qint64 low, qint64 high);
double EnsureRange(double v, double low, double high);
int MaxInt2(int a, int b);
// The DebugMode flag of the global settings.
bool IsDebugMode();

// ---------------------------------------------------------------------------
// Names and counters
// ---------------------------------------------------------------------------

// prefix + local time "yyyymmddhhnnsszzz" + a process-wide counter (2, 3 ...
// 999999, then 1 again), taken under GlobalFileLock: never the same twice.
QString UniqueTimeStamp(const QString& prefix);
// Sets the UniqueTimeStamp counter back to 1 (the unit start does this).
void ResetUniqueTimeStampCounter();
// fileName itself when it does not exist; else, after a trailing "-digits"
// of the base name is dropped, base + "-001" ... "-999", "-1000" ... + the
// extension, the first that does not exist.
QString UniqueFileName(const QString& fileName);
// Each of  " * / : < > ? \ |  replaced by "-".
QString FilterFileNameChars(const QString& s);
// True for a usable file or folder name: none of  / \ : * ? " < > |,
// no control character (NUL included), and not "", ".", "..", nor a name
// made only of blanks and dots.
bool IsValidFileName(const QString& name);

// ---------------------------------------------------------------------------
// Dates and times (day numbers; 0 means "not set")
// ---------------------------------------------------------------------------

// "yyyymmddhhnnss"; empty for 0.
QString DateTimeToCompact(TDateTime dt);
// "yyyy-mm-dd hh:nn:ss"; empty for 0.
QString DateTimeToIsoText(TDateTime dt);
// "05-Mar-2024", with withTime " 14:07:09"; English month names whatever
// the locale; empty for 0.
QString DateTimeToEnglishText(bool withTime, TDateTime dt);
// Clamps year to 1900..9999, month to 1..12, day to 1..31; 0 when that is
// still no date (30 February).
TDateTime SafeEncodeDate(int year, int month, int day);
// Clamps hour to 0..23, minute and second to 0..59.
TDateTime SafeEncodeTime(int hour, int minute, int second);
// The first eight digits of s as yyyymmdd; 0 when fewer than eight.
TDateTime CompactToDate(const QString& s);
TDateTime IntToDate(qint64 n);
// The first fourteen digits of s as yyyymmddhhnnss; 0 when fewer.
TDateTime CompactToDateTime(const QString& s);
// "7:30 pm" gives 7:30, "0930" 9:30, "12:05:30" 12:05:30; "123" gives 0.
TDateTime TimeTextToTime(const QString& s);
// The current time of day with seconds and milliseconds set to 0.
TDateTime CurrentTimeToMinute();

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

// s with "/" appended unless it ends with one; "" gives "/".
QString IncludeTrailingBackslash(const QString& s);
QString IncludeTrailingSlash(const QString& s);
// s without every trailing / leading "/".
QString ExcludeTrailingBackslashes(const QString& s);
QString ExcludeLeadingBackslashes(const QString& s);
QString ExcludeLeadingSlashes(const QString& s);
// The name after the last "/" without the text from its last "." on.
QString ExtractFileNameWithoutExt(const QString& path);
// The folder above: "/a/b/" and "/a/b" give "/a"; "/a" and "/" give "".
QString ExtractParentDir(const QString& folder);
// File names whose bytes are not valid in the system's encoding (UTF-8),
// which Qt leaves out of its folder listings (an archive of Windows unpacked
// with its 8-bit names, an old Latin-1 system). What such a name means is
// read in Windows-1252, the program's 8-bit code page.
bool IsUndecodableFileName(const QByteArray& name);
QString UndecodableFileNameMeaning(const QByteArray& name);
// The n-th other form of a name that is taken: "-n" before a file's
// extension, at the end of a folder's name.
QString NumberedFileName(const QString& name, int n, bool folder);

// The mount point that holds the program folder (AAA.ProgramDir, or the
// executable's folder before start-up filled it in).
QString ProgramDriveRoot();
// A path under ProgramDriveRoot() as "$:" + the rest of the path
// ("/media/u/STICK/notes" gives "$:/notes" with the program on that stick);
// other paths unchanged.
QString PathToPortable(const QString& path);
// "$:/notes" back to a full path; "\" of the Windows form turned into "/".
QString PathFromPortable(const QString& path);
// The same with an explicit drive root (tests, and callers that already
// know it).
QString PathToPortableOn(const QString& path, const QString& driveRoot);
QString PathFromPortableOn(const QString& path, const QString& driveRoot);
// "file:///home/u/a%20b" gives "/home/u/a b" (anchor and query removed,
// escapes decoded, UTF-8 when the bytes are UTF-8). A link with a host
// ("file://server/share") or with a NUL escape gives an empty path; a text
// that is not a file link comes back unchanged.
QString FileUrlToPath(const QString& url);

// ---------------------------------------------------------------------------
// Checksums, base64 and hex text
// ---------------------------------------------------------------------------

// The conversion error of HexCharValue and HexTextToInt.
class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The zlib / PNG CRC-32; 0 for a length below 1.
quint32 Crc32(const void* data, qint64 length);
quint32 Crc32(const QByteArray& data);
// The CRC-32 as unsigned decimal text; empty for empty data.
QByteArray StrChecksum(const QByteArray& data);
// base64 of (StrChecksum(data) + ":" + data).
QString EncodeWithChecksum(const QByteArray& data);
// The data of EncodeWithChecksum; empty when the text is damaged, foreign
// or no base64 at all.
QByteArray DecodeWithChecksum(const QString& encoded);
// Standard alphabet, "=" padding, no line breaks.
QString Base64EncodeText(const QByteArray& data);
// Empty for a text that is no valid base64.
QByteArray Base64DecodeText(const QString& text);
// Each byte as two upper-case hex digits.
QString HexEncode(const QByteArray& data);
// "0".."9" and "A".."F" (upper case only); throws EConvertError otherwise.
int HexCharValue(QChar ch);
// "$ff", "0xff" and "FF" give 255; "" gives 0; 32-bit wrap-around; throws
// EConvertError on a character that is no hex digit.
int HexTextToInt(const QString& text);
// RRGGBB of the low 24 bits (system colours are not resolved).
QString ColorToHex(TColor color);
// The colour of an RRGGBB text; 0 when it is no hex number.
TColor HexToColor(const QString& text);
// The state of RandomBelow; callers set it before a series of draws.
extern quint32 RandSeed;
// 0 .. range - 1 from a 32-bit linear congruential generator on RandSeed.
int RandomBelow(int range);

// ---------------------------------------------------------------------------
// Text decoding
// ---------------------------------------------------------------------------

enum class TByteOrderMark { None, Utf8, Utf32BE, Utf32LE, Utf16BE, Utf16LE };

// UTF-16 after its mark, else UTF-8 when valid and not pure ASCII (every
// U+FEFF removed), else Windows-1252. Never fails.
QString DecodeTextBytes(const QByteArray& bytes);
TByteOrderMark DetectByteOrderMark(const QByteArray& bytes);
bool HasUtf16Bom(const QByteArray& bytes);
// Well-formed UTF-8 with at least one byte of 128 or above.
bool IsUtf8Bytes(const QByteArray& bytes);
// Removes every EF BB BF, then one leading mark of any kind.
QByteArray StripByteOrderMarks(const QByteArray& bytes);
// Little-endian UTF-16 code units; an odd last byte is ignored.
QString DecodeUtf16Bytes(const QByteArray& bytes);
// True when the text holds a code unit of 256 or above.
bool HasNonAnsiChars(const QString& text);
// The ANSI code page (Windows-1252) both ways; a character it lacks is
// written as "?".
QString DecodeAnsiBytes(const QByteArray& bytes);
QByteArray EncodeAnsiText(const QString& text);
// The character set an HTML page names for itself before its body, lower
// case: <meta charset=...> or <meta http-equiv="Content-Type"
// content="...; charset=...">, outside comments. Empty when none.
QByteArray DeclaredHtmlCharset(const QByteArray& bytes);
// An HTML page as text: with a byte-order mark or as valid UTF-8 as
// DecodeTextBytes reads it; otherwise in the character set the page names
// (Latin-1 and ASCII taken as Windows-1252, as browsers do); a page naming
// none, or one that cannot be decoded here, as DecodeTextBytes reads it.
QString DecodeHtmlTextBytes(const QByteArray& bytes);
// Reads a whole HTML file and decodes it with DecodeHtmlTextBytes. True for
// an empty file.
bool LoadHtmlTextFile(const QString& fileName, QString& text);

// ---------------------------------------------------------------------------
// Message boxes, file dialogs and busy cursor
//
// All go through DialogProvider::instance() (qvdialogs.h), which tests
// replace with a ScriptedDialogProvider. Each switches the busy cursor off
// first and uses the application's title. Off the main thread no question
// is asked: the cautious answer (No, Cancel) is returned.
// ---------------------------------------------------------------------------

void ShowInfoMessage(const QString& text);
void ShowInfoMessageSysModal(const QString& text);
// IDYES, IDNO or IDCANCEL.
int AskYesNoCancel(const QString& text);
int AskYesNoCancelSysModal(const QString& text);
// IDYES or IDNO.
int AskYesNo(const QString& text);
int AskYesNoSysModal(const QString& text);
// The active window of the application (a modal dialog first); none when
// no window of the program is active.
QWidget* GetMessageBoxOwner();
// 1 the wait cursor, 2 the busy cursor (arrow with hourglass), anything
// else the normal cursor. Application-wide; main thread only.
void SetBusyCursor(int mode);
// The current mode of SetBusyCursor (0, 1 or 2).
int BusyCursorMode();
void DialogBeep();
// The chosen folder, empty when cancelled. An empty caption gives
// "Select folder".
QString SelectFolder(const QString& caption, const QString& initialFolder, bool withNewFolderButton = true);
// filter is in the bar form "Notes (*.rvf)|*.rvf|All|*.*". True and the
// chosen name in fileName when confirmed; fileName empty when cancelled.
bool OpenFileDialog(QWidget* owner, const QString& initialFolder, const QString& filter, QString& fileName,
                    bool fileMustExist = true);
// Proposes fileName; when it has an extension, the name without it is
// proposed, the extension becomes the default one and the first filter is
// selected. True and the chosen name in chosenName when confirmed.
bool SaveFileDialog(QWidget* owner, const QString& initialFolder, const QString& fileName, QString& chosenName,
                    bool overwritePrompt, const QString& filter);

// ---------------------------------------------------------------------------
// The file lock and file operations
// ---------------------------------------------------------------------------

// The one re-entrant lock of the file functions. It is constant-initialised
// and lives until the very end of the process, so it exists before the
// first and after the last file operation. Take it with
//     QMutexLocker locker(&GlobalFileLock);
extern QRecursiveMutex GlobalFileLock;

// True on the thread that started the process.
bool IsMainThread();

// Under the lock: deletes an existing file (one attempt). False when it did
// not exist or could not be deleted.
bool DeleteFileLocked(const QString& fileName);
// Deletes with 20 silent retries 250 ms apart under the lock; with ask (main
// thread only) then asks whether to try again while the file stays. With
// ask: the outcome of the last attempt; without: whether the file is gone.
bool DeleteFileWithRetry(const QString& fileName, bool ask);
// Copies source over target (an existing target is removed first, on the
// main thread with the retry question). The copy keeps the source's
// modification time and is written atomically.
bool CopyFileLocked(const QString& source, const QString& target);
// Moves or renames; an existing different target is removed first as in
// the copy. A rename that changes only the letter case deletes nothing.
bool MoveFileLocked(const QString& source, const QString& target);
bool ForceDirectoriesLocked(const QString& folder);
// Deletes the file when its modification time lies more than days whole
// days from now. True only when a delete was made and succeeded.
bool DeleteFileOlderThan(const QString& fileName, int days);
bool DeleteFilesByMask(const QString& folder, const QString& mask);
// Deletes the entries of folder matching mask ("*.lng", "picture*.*", the
// usual folder-search rules: letter case ignored, "*.*" every name) except
// those whose extension is in keepExtensions (".lng.ini"; ".." keeps names
// without extension). True when at least one delete was attempted.
bool DeleteFilesByMaskExcept(const QString& folder, const QString& mask, const QString& keepExtensions);
// Copies (or moves) the files of sourceFolder matching mask (MatchesWildcard
// with case folding) into targetFolder, created on the first match; with
// recursive also the sub-folders. Symbolic links are never followed (a link
// is moved or re-created as a link). True when nothing failed.
bool CopyFolderFiles(const QString& sourceFolder, const QString& mask, const QString& targetFolder,
                     bool recursive, bool move);
// The simple wildcard test of CopyFolderFiles: "*" any run, "?" one
// character, a literal after "*" at its first occurrence (so a*b does not
// match abcb).
bool MatchesWildcard(const QString& text, const QString& mask, bool ignoreCase);
// Deletes everything inside folder (links are removed, never followed) and,
// with removeFolder, folder itself. Refuses (false) an empty path, "/" and
// the home folder. True when folder does not exist.
bool DeleteDirectoryTree(const QString& folder, bool removeFolder);
// False for ""; a name with "*" is a search mask; else whether a file (not
// a folder) of that name exists, links followed.
bool FileExistsEx(const QString& fileName);
// True when both names lead to one existing file: through a link, a folder
// reached by a link, "//" or "/./" in a name, or a second hard link.
bool SameFile(const QString& a, const QString& b);
// True when a search for mask ("/folder/*.zip") finds a non-folder entry.
bool WildcardFileExists(const QString& mask);
bool DirectoryExistsEx(const QString& folder);
// The names in folder (a path in the bytes of the file system) as the bytes
// they are on the disk, "." and ".." left out, so that a name that is not
// UTF-8 is reached too; false when the folder cannot be read.
bool ReadFolderNames(const QByteArray& folder, QList<QByteArray>& names);
// The file's modification time as local time; false (and 0) when missing.
bool GetFileDateTime(const QString& fileName, TDateTime& dateTime);
// Sets the access and modification time (to the even second below).
bool SetFileDateTime(const QString& fileName, TDateTime dateTime);
// Read-only removes every write permission; clearing it gives the owner
// write permission back.
bool SetFileReadOnly(const QString& fileName, bool readOnly);

// The waits of the file retries (deletes, whole-file reads and writes, lock
// file) in percent of their normal length. Tests shorten them; 100 normally.
void SetFileRetryWaitPercent(int percent);
int FileRetryWaitPercent();

// While an object of this class lives, the whole-file writes of its thread
// do not wait for each file to reach the disk (a run that writes thousands
// of new files flushes them once at its end instead).
class DeferredFileFlushes
{
public:
    DeferredFileFlushes();
    ~DeferredFileFlushes();
    DeferredFileFlushes(const DeferredFileFlushes&) = delete;
    DeferredFileFlushes& operator=(const DeferredFileFlushes&) = delete;

private:
    bool previous;
};

// ---------------------------------------------------------------------------
// The atomic whole-file write
// ---------------------------------------------------------------------------

// Writes data to a temporary file in the target's folder, checks that every
// byte was written (a full disk fails here), flushes it to the disk and
// renames it over fileName. On failure the old file is untouched and no
// temporary file is left. A symbolic link is written through to its target;
// an existing file keeps its permissions. error receives the reason.
bool SafeWriteFile(const QString& fileName, const QByteArray& data, QString* error = nullptr);
// The file that a write to fileName replaces: the file a symbolic link (or a
// chain of them) names, so that the link itself stays; fileName itself when
// it is no link.
QString WriteThroughTarget(const QString& fileName);
// Removes the temporary files that a save interrupted by a crash or a power
// cut left behind (".qvsave-" and six characters) in the folder and all its
// sub-folders; symbolic links are neither followed nor removed, and every
// other file stays. Only for a folder no save of this or another running
// instance is writing to. Returns the number of files removed.
int RemoveInterruptedSaves(const QString& folder);

// ---------------------------------------------------------------------------
// Whole files and rolling backups
// ---------------------------------------------------------------------------

// Reads the whole file (three attempts, 250 and 500 ms apart). False and
// empty data when it is missing or cannot be read.
bool LoadFileBytes(const QString& fileName, QByteArray& data);
// What LoadFileBytes found under a name.
enum class TFileRead {
    Missing,    // nothing there (a link that leads nowhere included)
    Read,       // the whole file, an empty one included
    Unreadable, // there, but gives no bytes: a folder, a pipe or device, no
                // read permission, an I/O error, too large to hold in memory
                // (ReadFileBytesState: more than 256 MB)
};
// LoadFileBytes, telling a missing file from one that is there but cannot
// be read. A file that cannot be read must not be replaced by defaults or an
// empty list: the program runs on without it and leaves it as it is.
TFileRead ReadFileBytesState(const QString& fileName, QByteArray& data);
// True when something is under the name that cannot be read as a file.
bool FileThereButUnreadable(const QString& fileName);
// Writes the whole file with SafeWriteFile (four attempts; after the first
// failure a read-only file gets its write permission back). useLock takes
// GlobalFileLock for each attempt. True when all bytes are on the disk.
bool SaveFileBytes(const QString& fileName, const QByteArray& data, bool useLock = true);
// UTF-8, with EF BB BF in front when withBom.
bool SaveTextFile(const QString& fileName, const QString& text, bool withBom);
// Reads and decodes the file (DecodeTextBytes). True for an empty file.
bool LoadTextFile(const QString& fileName, QString& text);
// LoadTextFile, split into lines at CR LF, CR or LF (a final break makes no
// empty last line). A missing file leaves the list empty.
bool LoadTextFileToStrings(const QString& fileName, QStringList& strings);
// Keeps up to backupCount (1..3) older copies fileName + "_bak", "_bak2",
// "_bak3": "_bak2" and "_bak3" move on at most once a day, "_bak" always
// becomes a copy of the file. Copies keep the file's modification time.
// All copies or none: each is written in full before any replaces an older
// one, so a full disk leaves every copy as it was (false then).
bool RotateBackups(const QString& fileName, int backupCount);
// Writes the whole file like SaveFileBytes (with the file lock) and rotates
// its backup copies (RotateBackups, before the write: "_bak" becomes the
// version the file held) in one step: the copies and the new content are
// written to temporary files first and replace the old ones only when the
// new content is complete, the copies before the file. A write that does
// not fit changes nothing, neither the file nor any copy; when only the
// copies do not fit, the file is written without moving them on. A
// backupCount below 1 is a plain SaveFileBytes.
bool SaveFileBytesWithBackups(const QString& fileName, const QByteArray& data, int backupCount);
// Writes the document's readable form (qvxml.h) with SaveFileBytes and,
// after a successful write, rotates its backups, so "_bak" holds the version
// just written. On failure, with showError, a system-modal box says
// "Error: Could not save file: " and the name.
bool SaveXmlFile(const qvxml::Document& doc, const QString& fileName, bool showError, int backupCount);
// Reads and parses the file into doc. False only when the bytes do not
// parse (doc is then cleared); a missing or empty file, and one that cannot
// be read (ReadFileBytesState tells it), give true and leave doc as it was.
bool LoadXmlFile(qvxml::Document& doc, const QString& fileName);
// Writes data at the start of the stream (not truncated).
bool StringToStream(QIODevice& stream, const QByteArray& data);
// The whole content of the stream from its start.
QByteArray StreamToString(QIODevice& stream);

// ---------------------------------------------------------------------------
// The lock file
// ---------------------------------------------------------------------------

// Marks a file as in use by holding an exclusive lock (flock) on a
// companion file, usually the note's path with ".tmp" appended. A second
// object, in this process or another, cannot take the same lock.
class TMyLockFile
{
public:
    TMyLockFile();
    ~TMyLockFile();
    TMyLockFile(const TMyLockFile&) = delete;
    TMyLockFile& operator=(const TMyLockFile&) = delete;

    // Creates (empties) and locks fileName; retries after 100 and 250 ms.
    // False for an empty name, when this object already holds a lock, or
    // when the lock stays taken.
    bool Lock(const QString& fileName);
    // Releases a held lock; with deleteFile the companion file is deleted
    // (before the lock is let go). Always returns false.
    bool Unlock(bool deleteFile);

    // The companion file while locked, empty otherwise.
    const QString& FileName() const { return fileName; }
    bool IsLocked() const { return descriptor >= 0; }
    // After a failed Lock: true when another holder has the lock, false
    // when the companion file could not even be created (a read-only
    // folder, a name too long for the file system, a missing folder).
    bool HeldElsewhere() const { return heldElsewhere; }

private:
    QString fileName;
    int descriptor = -1;
    bool heldElsewhere = false;

    bool attempt(const QString& name);
};

#pragma once
// myzip: the program's ZIP work over libzip.
//
// TMyZipper is the archive object: it opens or creates one ZIP file, adds
// files, folders and bytes as entries, reads, tests and lists entries, and
// writes the file when it is closed. The plain functions below it read one
// entry as a stream or as 8-bit text, add a stream or a text as an entry,
// and pack the files of a folder by include and exclude masks.
//
// Entry names use "/" (the ZIP separator); names handed in with "\" are
// converted. Names are written as UTF-8 and read back as UTF-8 (names of
// archives without the UTF-8 mark are taken as code page 437 by libzip).
// An archive's entries may be encrypted: with a password that is not empty
// every entry written gets libzip's AES-256 encryption (WinZip AES), and
// reading takes the same password; an empty password means no encryption.
// The plain functions hand the password to libzip in scrambled form
// (ScrambleZipPassword). libzip writes ZIP64 extensions where an entry or
// the archive needs them; both forms are read.
//
// None of the functions reports anything to the user: failures show as a
// false result or an empty text.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ctime>
#include <functional>

class QIODevice;
struct zip;

// The folder-search rule for file masks: letter case ignored, "*" and "*.*"
// match every name (with or without a dot), a trailing ".*" is optional
// ("picture*.*" matches "picture1" and "picture1.jpg"), "?" is one
// character.
bool ZipMaskMatches(const QString& name, const QString& mask);

// An entry name with every "\" turned into "/".
QString ZipEntryNameFromWindows(const QString& name);

// One file or folder of a folder walk for packing.
struct ZipSourceFile
{
    QString relativePath; // below the walked folder, "/" between the parts
    QString fullPath;
    bool isFolder = false;
    QByteArray diskPath; // the path's bytes, as the file system names it
};
// What a folder walk does with symbolic links. Links to folders are never
// followed (no loops, nothing outside the folder's own tree).
enum class ZipLinks {
    Skip,           // links are left out
    PackLinkedFiles // a link to a regular file is packed as that file
};
// Every regular file and folder below folder, sorted by name within each
// folder, parents before their contents. Symbolic links are left out, or
// with PackLinkedFiles a link to a regular file is listed under its own
// name with diskPath leading to the file it points at; sockets, pipes and
// devices are left out. A name that is not UTF-8 appears under what its
// bytes mean in Windows-1252; diskPath still reaches the file. The folders
// whose entries could not be read (the folder itself when it is missing)
// are added to unreadable when it is given.
QList<ZipSourceFile> ListFolderForZip(const QString& folder, ZipLinks links = ZipLinks::Skip,
                                      QStringList* unreadable = nullptr);

class TMyZipper
{
public:
    struct Entry
    {
        qint64 index = -1;
        QString name;         // as stored; "\" turned into "/" unless made on Unix
        qint64 size = 0;      // uncompressed size
        std::time_t mtime = 0;
        bool isFolder = false;
        bool isSymlink = false;
        bool isEncrypted = false;
    };

    enum class OpenMode {
        Read,        // an existing archive, read only
        CreateOrAdd, // an existing archive is added to, a missing one created
        Replace      // a new, empty archive replaces whatever is there on Close
    };

    TMyZipper();
    ~TMyZipper(); // discards unsaved changes
    TMyZipper(const TMyZipper&) = delete;
    TMyZipper& operator=(const TMyZipper&) = delete;

    // Let the application process its pending events while Close writes
    // the archive and while entries are read.
    bool FPumpMessages = false;
    // Called with the overall progress (0..100) while Close writes.
    std::function<void(double percent)> OnOverallProgress;

    bool Open(const QString& fileName, OpenMode mode);
    // The password of the entries read and added after the call (after
    // Open); empty: entries are added without encryption and only entries
    // without encryption can be read. Every byte counts, a zero byte too.
    void SetPassword(const QByteArray& password);
    bool IsOpen() const { return archive != nullptr; }
    const QString& FileName() const { return archiveName; }

    // Adding. stored: no compression (else deflate). A file entry is read
    // when the archive is closed; only regular files are accepted (a
    // symbolic link is refused when it is added, never followed). The
    // entry keeps the file's modification time and permissions. Names are
    // stored as given, with "/" between the parts; a "\" is a character of
    // the name (the entries are marked as made on Unix).
    bool AddFile(const QString& entryName, const QString& fileName, bool stored);
    // The same for a file reached by the bytes of its path (fileName is the
    // name reported when the file cannot be read).
    bool AddFile(const QString& entryName, const QString& fileName, const QByteArray& diskPath, bool stored);
    bool AddBytes(const QString& entryName, const QByteArray& data, bool stored);
    bool AddFolder(const QString& entryName);

    // Writes the archive (libzip writes a temporary file beside it and
    // renames it) and flushes it to the disk. False when anything failed;
    // the old file is then untouched.
    bool Close();
    // Closes without writing.
    void Discard();

    // Reading.
    qint64 EntryCount() const;
    bool EntryAt(qint64 index, Entry& entry) const;
    // The index of the entry of that name, else of the name with "\" turned
    // into "/", else of either spelled in other letter case; -1 when none.
    qint64 FindEntry(const QString& name) const;
    // The whole entry; false on any read error or a wrong checksum.
    bool ReadEntry(qint64 index, QByteArray& data);
    // Streams the entry to sink in blocks; false when the entry cannot be
    // read, its checksum is wrong, its length differs from the directory's,
    // or sink returns false.
    bool ReadEntry(qint64 index, const std::function<bool(const char* data, qint64 length)>& sink);
    // Reads the entry to its end and checks its checksum.
    bool TestEntry(qint64 index);

    // The last error, and the file whose reading failed while the archive
    // was written (empty when not known).
    const QString& ErrorText() const { return errorText; }
    const QString& FailedFile() const { return failedFile; }

private:
    struct FileSource;
    zip* archive = nullptr;
    QString archiveName;
    // The password as libzip takes it (a C string), empty for none.
    QByteArray passwordText;
    QString errorText;
    QString failedFile;
    // The file sources of this session, so a failure can be named.
    QStringList addedFiles;

    void setArchiveError();
    bool encryptEntry(quint64 index);
    void pumpMessages() const;
    static void progressCallback(zip* archive, double progress, void* userData);
    friend struct FileSource;
};

// The password as the functions below hand it to the archive: each byte
// XOR a pseudo-random byte from 128 to 255, drawn by RandomBelow from a
// start value kept in the settings (set anew on every call), so a password scrambles the
// same way for reading and writing. As long as the password; empty stays
// empty.
QByteArray ScrambleZipPassword(const QByteArray& password);

// The functions below take an 8-bit password (empty: no encryption).

// Reads the entry into stream (emptied first; a QBuffer or a file) and puts
// its position at 0. True when the entry was read (false for an encrypted
// entry and a wrong or missing password). Takes GlobalFileLock.
bool LoadEntryFromZip(const QString& zipFile, const QString& entryName, const QByteArray& password,
                      QIODevice& stream);
// The entry's bytes; empty when it could not be read.
QByteArray LoadTextFromZip(const QString& zipFile, const QString& entryName, const QByteArray& password);
// Adds the stream's content (from its start) as an entry, replacing an
// entry of that name, creating the ZIP file when missing; encrypted with a
// password that is not empty. Nothing happens for an empty entry name.
// Takes GlobalFileLock.
bool StoreStreamInZip(const QString& zipFile, const QString& entryName, const QByteArray& password,
                      QIODevice& stream);
bool StoreTextInZip(const QString& zipFile, const QString& entryName, const QByteArray& password,
                    const QByteArray& text);
// Adds the files of folder and its sub-folders whose names match one of the
// include masks and none of the exclude masks. Each text of masks is an
// include mask, optionally followed by ";" and an exclude mask; an exclude
// mask without an include mask is ignored. Entry names are the paths below
// folder. Symbolic links are not followed; the ZIP file itself is never
// added. True on success.
bool ZipFolder(const QString& zipFile, const QString& folder, const QStringList& masks, bool pumpMessages);
// ZipFolder with two mask texts and no event processing.
bool ZipFiles(const QString& zipFile, const QString& folder, const QString& mask1, const QString& mask2);

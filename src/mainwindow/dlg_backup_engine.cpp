#include "dlg_backup_engine.h"

#include "myglobal.h"
#include "mytool.h"
#include "mytranstext.h"
#include "myzip.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

const QString BackupNotesMarker = QStringLiteral("qvquorvane_notes.dat");
const QString BackupConfigMarker = QStringLiteral("qvquorvane_config.dat");
const QString BackupNotesPrefix = QStringLiteral("qvquorvane_notes/");
const QString BackupConfigPrefix = QStringLiteral("qvquorvane_config/");

namespace {

const QString LB = QStringLiteral("\r\n");

QByteArray encodedPath(const QString& path)
{
    return QFile::encodeName(path);
}

// The folder part of a path without its trailing "/"; "/" for a file at
// the root; empty for a name without folder.
QString folderPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

// An absolute, cleaned path with links resolved where it exists.
QString resolvedPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    return canonical.isEmpty() ? absolute : canonical;
}

bool holdsPath(const QString& folder, const QString& inner)
{
    if (folder.isEmpty() || inner.isEmpty())
        return false;
    if (inner == folder)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return inner.startsWith(prefix);
}

bool sameFileOnDisk(const QByteArray& a, const QByteArray& b)
{
    struct stat sa;
    struct stat sb;
    if (::stat(a.constData(), &sa) != 0 || ::stat(b.constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(encodedPath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void report(const std::function<void(const QString&)>& sink, const QString& text)
{
    if (sink)
        sink(text);
}

// Shows the percentage after an entry was read or written. With
// pumpMessages the window handles its events here too: the archive's own
// reads let it do so only every few megabytes, and a backup of thousands
// of small notes would leave it frozen, its progress unpainted, until the
// end.
void reportPercent(const BackupProgress& progress, int percent)
{
    if (progress.percent)
        progress.percent(percent);
    if (progress.pumpMessages && QCoreApplication::instance())
        QCoreApplication::processEvents();
}

bool startsWithIgnoringAsciiCase(const QString& text, const QString& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        QChar c = text.at(i);
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
        if (c != prefix.at(i))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Packing
// ---------------------------------------------------------------------------

struct PackPart
{
    QString folder;
    QString prefix;
    QString marker;
    QByteArray markerText;
    QStringList excludeMasks;
    QString oldTemporaryMarker;
    int textNumber = 0; // the step's language text
    QList<ZipSourceFile> files;
    // Folders of the part whose entries could not be read (the part's
    // folder itself when it is missing or out of reach).
    QStringList unreadable;
};

QString partText(const PackPart& part)
{
    // The numbers stay literal so the language check finds them.
    return part.textNumber == 2194 ? GetText(2194) : GetText(2195);
}

void scanPart(PackPart& part, const QString& zipFile, const QString& tempFile)
{
    // A note kept elsewhere and linked into the notes folder is shown and
    // saved as any other note, so its backup holds it too.
    for (const ZipSourceFile& file :
         ListFolderForZip(part.folder, ZipLinks::PackLinkedFiles, &part.unreadable)) {
        if (!file.isFolder) {
            const QString name = QFileInfo(file.fullPath).fileName();
            // Nor is what an interrupted backup left beside its target.
            bool excluded = name.toLower() == part.oldTemporaryMarker || IsUnfinishedBackupFileName(name);
            for (const QString& mask : part.excludeMasks)
                excluded = excluded || ZipMaskMatches(name, mask);
            // The backup itself (its older version or the one being made)
            // is never packed, wherever the target folder lies.
            if (excluded || sameFileOnDisk(file.diskPath, encodedPath(zipFile)) ||
                sameFileOnDisk(file.diskPath, encodedPath(tempFile)))
                continue;
        }
        part.files.append(file);
    }
}

QString failedPartLine(const PackPart& part, bool ok)
{
    return LB + partText(part) + (ok ? QStringLiteral(" ... OK") : QStringLiteral(" ... ERROR")) + LB;
}

// ---------------------------------------------------------------------------
// Restore planning
// ---------------------------------------------------------------------------

struct PlannedEntry
{
    qint64 index = -1;
    QString relative;
    bool isFolder = false;
    std::time_t mtime = 0;
    qint64 size = 0;
};

struct RestorePlan
{
    QList<PlannedEntry> entries;
    QStringList skipped;
    int fileCount = 0;
};

// The path below the part's folder, or false when the entry must not be
// written: an absolute path, a drive prefix, a ".." part or a NUL. Empty
// and "." parts are dropped.
bool safeRelativePath(const QString& rest, QString& cleaned)
{
    cleaned.clear();
    if (rest.contains(QChar(0)) || rest.startsWith(QLatin1Char('/')))
        return false;
    if (rest.size() >= 2 && rest.at(1) == QLatin1Char(':') && rest.at(0).isLetter())
        return false;
    QStringList kept;
    for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return false;
        if (part != QLatin1String("."))
            kept << part;
    }
    cleaned = kept.join(QLatin1Char('/'));
    return true;
}

RestorePlan planPart(const TMyZipper& zipper, const QString& prefix)
{
    RestorePlan plan;
    const qint64 count = zipper.EntryCount();
    for (qint64 i = 0; i < count; ++i) {
        TMyZipper::Entry entry;
        if (!zipper.EntryAt(i, entry) || !startsWithIgnoringAsciiCase(entry.name, prefix))
            continue;
        QString relative;
        if (entry.isSymlink || !safeRelativePath(entry.name.mid(prefix.size()), relative)) {
            plan.skipped << entry.name;
            continue;
        }
        if (relative.isEmpty())
            continue; // the part's own folder entry
        plan.entries.append({i, relative, entry.isFolder, entry.mtime, entry.size});
        if (!entry.isFolder)
            ++plan.fileCount;
    }
    return plan;
}

// Reads every file entry of the plan to its end: a damaged entry is found
// before anything is changed.
bool testPlan(TMyZipper& zipper, const RestorePlan& plan, const BackupProgress& progress, QString& failed)
{
    int done = 0;
    for (const PlannedEntry& entry : plan.entries) {
        if (entry.isFolder)
            continue;
        if (!zipper.TestEntry(entry.index)) {
            failed = entry.relative;
            return false;
        }
        ++done;
        if (plan.fileCount > 0)
            reportPercent(progress, done * 50 / plan.fileCount);
    }
    return true;
}

// The room the plan's entries take on the file system of folder, counted
// in whole blocks (a folder or an empty file takes one), and the room free
// there. False when the entries do not fit, so that an archive that would
// unpack to more than the disk holds (a ZIP bomb among them) is refused
// before anything is written.
bool planFits(const RestorePlan& plan, const QString& folder, qint64& needed, qint64& available)
{
    needed = 0;
    available = 0;
    struct statvfs fs;
    // Not known (a file system that gives no figures): the writes
    // themselves report a full disk.
    if (::statvfs(encodedPath(folder).constData(), &fs) != 0 || fs.f_blocks == 0)
        return true;
    const qint64 block = fs.f_frsize > 0 ? static_cast<qint64>(fs.f_frsize) : 4096;
    available = static_cast<qint64>(fs.f_bavail) * block;
    for (const PlannedEntry& entry : plan.entries) {
        const qint64 size = entry.isFolder ? 0 : qMax<qint64>(entry.size, 0);
        needed += qMax<qint64>(1, (size + block - 1) / block) * block;
    }
    return needed <= available;
}

// The folder itself when it exists, else the nearest of its parents that
// does: where a folder still to be made would take its room.
QString nearestExistingFolder(const QString& folder)
{
    QString path = folder;
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString up = QFileInfo(path).absolutePath();
        if (up == path)
            break;
        path = up;
    }
    return path;
}

// The message of a restore that does not fit, in whole MB rounded up.
QString noRoomMessage(const QString& folder, qint64 needed, qint64 available)
{
    const auto mb = [](qint64 bytes) { return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024)); };
    return GetText(2882)
               .replace(QLatin1String("%1"), mb(needed))
               .replace(QLatin1String("%2"), mb(available)) +
           LB + LB + folder;
}

bool writeAll(int fd, const char* data, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

// Extracts one file entry into a folder that this restore created (so no
// part of the path is a link).
bool extractTo(TMyZipper& zipper, const PlannedEntry& entry, const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const int fd = ::open(encodedPath(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = zipper.ReadEntry(entry.index, [fd](const char* data, qint64 length) {
        return writeAll(fd, data, length);
    });
    if (ok && entry.mtime > 0) {
        struct timespec times[2];
        times[0].tv_sec = entry.mtime;
        times[0].tv_nsec = 0;
        times[1] = times[0];
        ::futimens(fd, times);
    }
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

// A restored file written beside the one it is to replace.
struct StagedEntry
{
    QByteArray temporary;
    QByteArray target;
};

// Extracts a file entry into a temporary file in the folder of path (named
// as the safe write names its temporaries, so an interrupted restore's are
// removed at the next start), with the entry's time and the permissions of
// the file it replaces.
bool stageEntry(TMyZipper& zipper, const PlannedEntry& entry, const QString& path, StagedEntry& staged)
{
    staged.target = encodedPath(path);
    staged.temporary = encodedPath(QFileInfo(path).absolutePath()) + "/.qvsave-XXXXXX";
    const int fd = ::mkostemp(staged.temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat existing;
    mode_t mode = 0644;
    if (::stat(staged.target.constData(), &existing) == 0)
        mode = existing.st_mode & 07777;
    bool ok = zipper.ReadEntry(entry.index,
                               [fd](const char* data, qint64 length) { return writeAll(fd, data, length); });
    if (ok && entry.mtime > 0) {
        struct timespec times[2];
        times[0].tv_sec = entry.mtime;
        times[0].tv_nsec = 0;
        times[1] = times[0];
        ok = ::futimens(fd, times) == 0;
    }
    ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (!ok)
        ::unlink(staged.temporary.constData());
    return ok;
}

// A new, empty folder beside folder: "<parent>/.<name>-<kind>-XXXXXX".
QString makeSiblingFolder(const QString& folder, const QString& kind)
{
    const QFileInfo info(folder);
    QByteArray pattern =
        encodedPath(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('-') + kind + "-XXXXXX");
    if (!::mkdtemp(pattern.data()))
        return QString();
    return QFile::decodeName(pattern);
}

// A new, empty folder inside folder: "<folder>/.qv<kind>-XXXXXX".
QString makeInnerFolder(const QString& folder, const QString& kind)
{
    QByteArray pattern = encodedPath(folder + QStringLiteral("/.qv") + kind + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return QString();
    return QFile::decodeName(pattern);
}

// True when the folder is the root of a mount (a file system of its own or
// a bind mount), which can be neither renamed nor replaced.
bool isMountPoint(const QString& folder, const QString& parent)
{
    struct statx info;
    if (::statx(AT_FDCWD, encodedPath(folder).constData(), 0, STATX_BASIC_STATS, &info) == 0 &&
        (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // Without that attribute: its parent lies on another file system.
    struct stat own;
    struct stat above;
    return ::stat(encodedPath(folder).constData(), &own) == 0 &&
           ::stat(encodedPath(parent).constData(), &above) == 0 && own.st_dev != above.st_dev;
}

// The names of a folder's entries as their bytes, "." and ".." left out.
QList<QByteArray> entryNames(const QByteArray& folder)
{
    QList<QByteArray> names;
    ReadFolderNames(folder, names);
    return names;
}

// Moves the named entries from one folder into another on the same file
// system; stops at the first that fails. moved lists those that went.
bool moveEntries(const QByteArray& from, const QByteArray& to, const QList<QByteArray>& names,
                 QList<QByteArray>& moved)
{
    moved.clear();
    for (const QByteArray& name : names) {
        if (::rename((from + '/' + name).constData(), (to + '/' + name).constData()) != 0)
            return false;
        moved << name;
    }
    return true;
}

// The swap for a notes folder that cannot step aside (a mount point, or a
// folder whose parent takes no new entries): its old entries go into a
// new folder inside it, the restored entries (extracted into staging, also
// inside it) take their place. On failure everything goes back and old is
// emptied.
bool swapInsideFolder(const QString& target, const QString& staging, QString& old)
{
    old = makeInnerFolder(target, QStringLiteral("old"));
    if (old.isEmpty())
        return false;
    const QByteArray folder = encodedPath(target);
    const QByteArray stagingPath = encodedPath(staging);
    const QByteArray oldPath = encodedPath(old);
    const QByteArray stagingName = encodedPath(QFileInfo(staging).fileName());
    const QByteArray oldName = encodedPath(QFileInfo(old).fileName());
    QList<QByteArray> previous;
    for (const QByteArray& name : entryNames(folder))
        if (name != stagingName && name != oldName)
            previous << name;
    QList<QByteArray> movedOld;
    QList<QByteArray> movedNew;
    bool ok = moveEntries(folder, oldPath, previous, movedOld);
    if (ok)
        ok = moveEntries(stagingPath, folder, entryNames(stagingPath), movedNew);
    if (!ok) {
        QList<QByteArray> back;
        moveEntries(folder, stagingPath, movedNew, back);
        moveEntries(oldPath, folder, movedOld, back);
        ::rmdir(oldPath.constData());
        old.clear();
        return false;
    }
    ::rmdir(stagingPath.constData());
    return true;
}

// The message of a restore that stopped; the step's line says ERROR.
TRestoreResult stopped(TRestoreResult result, const QString& message, const QString& line,
                       const BackupProgress& progress)
{
    result.Ok = false;
    result.Error = message;
    if (!message.isEmpty())
        ShowInfoMessage(message);
    report(progress.appendLine, LB + line + QStringLiteral(" ... ERROR") + LB);
    report(progress.stepText, QString());
    return result;
}

const QString kDamagedFile = QStringLiteral("This file isn't a backup file or it is damaged!");

// The largest marker entry that is read: far more than a marker and its
// notes folder need.
constexpr qint64 kMarkerSizeLimit = 64 * 1024;

} // namespace

// ---------------------------------------------------------------------------
// Markers and names
// ---------------------------------------------------------------------------

QByteArray NotesMarkerText(const QString& notesDir)
{
    return (QStringLiteral("version=1") + LB + QStringLiteral("NoteDir=") + notesDir + LB).toUtf8();
}

QByteArray ConfigMarkerText()
{
    return (QStringLiteral("version=1") + LB).toUtf8();
}

bool IsValidBackupMarker(const QString& text)
{
    return text.contains(QLatin1String("version=1"));
}

QString MarkerNoteDir(const QString& text)
{
    const qsizetype key = text.indexOf(QLatin1String("NoteDir="));
    if (key < 0)
        return QString();
    QString rest = text.mid(key + 8);
    const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end >= 0)
        rest.truncate(end);
    return rest;
}

bool SameNotesFolder(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return IncludeTrailingSlash(a) == IncludeTrailingSlash(b);
}

QString ForceZipExtension(const QString& fileName)
{
    if (fileName.isEmpty())
        return fileName;
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot > slash) {
        if (fileName.mid(dot).toUpper() == QLatin1String(".ZIP"))
            return fileName;
        return fileName.left(dot) + QStringLiteral(".zip");
    }
    return fileName + QStringLiteral(".zip");
}

QString ProposedBackupFileName(const QString& defaultBackupDir, const QString& noteLocationCaption)
{
    if (defaultBackupDir.isEmpty())
        return QString();
    const QString folder = IncludeTrailingSlash(defaultBackupDir);
    if (noteLocationCaption.isEmpty())
        return folder + QStringLiteral("qvquorvane.zip");
    return folder + QStringLiteral("qvquorvane-") + FilterFileNameChars(noteLocationCaption) + QStringLiteral(".zip");
}

QString SetBackupFileDate(const QString& fileName, bool add, TDateTime today)
{
    const QString folder = folderPart(fileName);
    if (folder.isEmpty())
        return fileName;
    QString name = ExtractFileNameWithoutExt(fileName);
    const QString suffix = QLatin1Char('_') + qvdt::ToDate(today).toString(QStringLiteral("yyyy-MM-dd"));
    if (add) {
        if (!name.endsWith(suffix))
            name += suffix;
    } else if (name.endsWith(suffix)) {
        name.chop(suffix.size());
    }
    return IncludeTrailingSlash(folder) + name + QStringLiteral(".zip");
}

// ---------------------------------------------------------------------------
// Backup
// ---------------------------------------------------------------------------

bool IsSameNotesBackup(const QString& zipFile, const QString& notesDir)
{
    const TBackupMarkers markers = ReadBackupMarkers(zipFile);
    return markers.HasNotes && SameNotesFolder(markers.NoteDir, notesDir);
}

bool TestBackupZip(const QString& zipFile, const QStringList& expectedEntries, const BackupProgress& progress,
                   QString& failedFile)
{
    failedFile.clear();
    TMyZipper zipper;
    zipper.FPumpMessages = progress.pumpMessages;
    if (!zipper.Open(zipFile, TMyZipper::OpenMode::Read))
        return false;
    const qint64 count = zipper.EntryCount();
    QSet<QString> names;
    for (qint64 i = 0; i < count; ++i) {
        TMyZipper::Entry entry;
        if (!zipper.EntryAt(i, entry) || entry.isEncrypted || !zipper.TestEntry(i)) {
            failedFile = entry.name;
            return false;
        }
        names.insert(entry.name);
        reportPercent(progress, static_cast<int>((i + 1) * 100 / count));
    }
    for (const QString& expected : expectedEntries) {
        if (!names.contains(expected)) {
            failedFile = expected;
            return false;
        }
    }
    return true;
}

bool IsUnfinishedBackupFileName(const QString& fileName)
{
    // "<name>.zip.tmp": packed, not yet tested; "<name>.zip.tmp.XXXXXX":
    // still being written by the ZIP library, which renames it when done.
    static const QRegularExpression unfinished(QStringLiteral("\\.zip\\.tmp(\\.[A-Za-z0-9]{6})?$"),
                                               QRegularExpression::CaseInsensitiveOption);
    return unfinished.match(fileName).hasMatch();
}

namespace {

// The temporary file of the backup being made, for a close that ends the
// process in the middle of it.
QString unfinishedBackupFile;

// Removes the temporary file of a backup and the file the ZIP library
// writes before it takes that name.
void removeUnfinishedFilesOf(const QString& tempFile)
{
    const QByteArray path = encodedPath(tempFile);
    ::unlink(path.constData());
    // The ZIP library writes the archive as "<name>.XXXXXX" beside it and
    // renames it into place when complete.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = path.left(slash + 1);
    const QByteArray base = path.mid(slash + 1) + '.';
    QList<QByteArray> names;
    if (ReadFolderNames(folder.isEmpty() ? QByteArray("./") : folder, names))
        for (const QByteArray& name : std::as_const(names))
            if (name.size() == base.size() + 6 && name.startsWith(base))
                ::unlink((folder + name).constData());
}

} // namespace

void RemoveUnfinishedBackupFiles()
{
    if (unfinishedBackupFile.isEmpty())
        return;
    removeUnfinishedFilesOf(unfinishedBackupFile);
}

TBackupResult RunBackup(const TBackupRequest& request, BackupHost& host, const BackupProgress& progress)
{
    TBackupResult result;
    const QString zipFile = ForceZipExtension(request.ZipFile);
    result.ZipFile = zipFile;

    // A file of that name is replaced only when it is a backup of this
    // notes folder; it stays in place until the new one has passed its test.
    if (FileExistsEx(zipFile) && !IsSameNotesBackup(zipFile, request.NotesDir)) {
        ShowInfoMessage(GetText(2350) + LB + LB + GetText(2351));
        result.Outcome = TBackupOutcome::Refused;
        return result;
    }

    // A backup file that is a link to one kept elsewhere (on a share, in a
    // synchronised folder) is replaced there; the link stays.
    const QString target = WriteThroughTarget(zipFile);
    const QString tempFile = target + QStringLiteral(".tmp");
    // What an earlier backup of this name left when it was cut off (a
    // power cut, a killed process) is never part of the new one.
    removeUnfinishedFilesOf(tempFile);
    unfinishedBackupFile = tempFile;
    const auto finished = qScopeGuard([] { unfinishedBackupFile.clear(); });
    QStringList expected;

    if (request.Notes || request.Config) {
        const QString folder = folderPart(target);
        if (!folder.isEmpty())
            ForceDirectoriesLocked(folder);
        if (folder.isEmpty() || !DirectoryExistsEx(folder)) {
            ShowInfoMessage(QStringLiteral("Backup folder doesn't exist:") + LB + LB + folder);
            result.Outcome = TBackupOutcome::Failed;
            return result;
        }

        QList<PackPart> parts;
        if (request.Notes) {
            PackPart notes;
            notes.folder = request.NotesDir;
            notes.prefix = BackupNotesPrefix;
            notes.marker = BackupNotesMarker;
            notes.markerText = NotesMarkerText(request.NotesDir);
            notes.excludeMasks = {QStringLiteral("*.tmp")};
            notes.oldTemporaryMarker = QStringLiteral("_$$$_qvquorvane_notes.dat");
            notes.textNumber = 2194;
            parts.append(notes);
        }
        if (request.Config) {
            host.SaveSettings();
            PackPart config;
            config.folder = request.ConfigDir;
            config.prefix = BackupConfigPrefix;
            config.marker = BackupConfigMarker;
            config.markerText = ConfigMarkerText();
            config.excludeMasks = {QStringLiteral("*.zip"), QStringLiteral("*.rar"), QStringLiteral("*.7z"),
                                   QStringLiteral("*.tmp")};
            config.oldTemporaryMarker = QStringLiteral("_$$$_qvquorvane_config.dat");
            config.textNumber = 2195;
            parts.append(config);
        }

        report(progress.stepText, partText(parts.first()) + QStringLiteral("..."));
        if (progress.percent)
            progress.percent(0);
        for (PackPart& part : parts)
            scanPart(part, zipFile, tempFile);
        // A folder that cannot be read would be missing from the backup,
        // which would still replace an older one that holds it: a notes
        // folder on a drive that was taken away would leave a backup
        // without any note.
        for (const PackPart& part : std::as_const(parts)) {
            if (part.unreadable.isEmpty())
                continue;
            result.FailedFile = part.unreadable.first();
            report(progress.appendLine, failedPartLine(part, false));
            ShowInfoMessage(GetText(2061) + LB + LB + QStringLiteral("Error processing file: ") +
                            result.FailedFile);
            result.Outcome = TBackupOutcome::Failed;
            return result;
        }

        TMyZipper zipper;
        zipper.FPumpMessages = progress.pumpMessages;
        bool added = zipper.Open(tempFile, TMyZipper::OpenMode::Replace);
        qint64 entryCount = 0;
        QList<qint64> partEnds;
        for (const PackPart& part : parts) {
            added = added && zipper.AddBytes(part.marker, part.markerText, true);
            expected << part.marker;
            for (const ZipSourceFile& file : part.files) {
                if (!added)
                    break;
                const QString name = part.prefix + file.relativePath;
                if (file.isFolder) {
                    added = zipper.AddFolder(name);
                    expected << name + QLatin1Char('/');
                } else {
                    added = zipper.AddFile(name, file.fullPath, file.diskPath, true);
                    expected << name;
                }
            }
            entryCount += 1 + part.files.size();
            partEnds << entryCount;
        }

        // The data is read and written while the archive is closed; the
        // step shown follows the entry being written.
        int shownPart = 0;
        zipper.OnOverallProgress = [&](double percent) {
            if (progress.percent)
                progress.percent(static_cast<int>(percent + 0.5));
            while (shownPart + 1 < parts.size() && entryCount > 0
                   && percent >= 100.0 * static_cast<double>(partEnds.at(shownPart)) / entryCount) {
                ++shownPart;
                report(progress.stepText, partText(parts.at(shownPart)) + QStringLiteral("..."));
            }
        };
        const bool written = added && zipper.Close();
        if (!written) {
            result.FailedFile = zipper.FailedFile();
            // The part that failed: the one holding the failed file, else
            // the one that was being written.
            int failedPart = shownPart;
            for (int i = 0; i < parts.size(); ++i)
                if (!result.FailedFile.isEmpty() && holdsPath(resolvedPath(parts.at(i).folder),
                                                              resolvedPath(result.FailedFile)))
                    failedPart = i;
            for (int i = 0; i < failedPart; ++i)
                report(progress.appendLine, failedPartLine(parts.at(i), true));
            report(progress.appendLine, failedPartLine(parts.at(failedPart), false));
            if (DebugMode)
                ShowInfoMessageSysModal(QStringLiteral("DEBUG: ") + zipper.ErrorText());
            QString message = GetText(2061);
            if (!result.FailedFile.isEmpty())
                message += LB + LB + QStringLiteral("Error processing file: ") + result.FailedFile;
            ShowInfoMessage(message);
            zipper.Discard();
            if (FileExistsEx(tempFile))
                DeleteFileWithRetry(tempFile, true);
            result.Outcome = TBackupOutcome::Failed;
            return result;
        }
        for (const PackPart& part : parts)
            report(progress.appendLine, failedPartLine(part, true));
        result.Entries = entryCount;
    }

    // The test of the new file, before it replaces anything.
    report(progress.stepText, QStringLiteral("Test zip file..."));
    if (!FileExistsEx(tempFile)) {
        report(progress.appendLine, LB + QStringLiteral("Test zip file ... ERROR"));
        ShowInfoMessage(GetText(1154));
        result.Outcome = TBackupOutcome::TestFailed;
        return result;
    }
    if (progress.percent)
        progress.percent(0);
    QString failed;
    if (!TestBackupZip(tempFile, expected, progress, failed)) {
        report(progress.appendLine, LB + QStringLiteral("Test zip file ... ERROR"));
        QString message = QStringLiteral("ZIP FILE ERROR");
        if (!failed.isEmpty())
            message += LB + LB + QStringLiteral("Error processing file:") + LB + failed;
        ShowInfoMessageSysModal(message);
        DeleteFileWithRetry(tempFile, true);
        result.FailedFile = failed;
        result.Outcome = TBackupOutcome::TestFailed;
        return result;
    }
    report(progress.appendLine, LB + QStringLiteral("Test zip file ... OK"));

    // The tested file takes the place of the old one in one step.
    {
        QMutexLocker locker(&GlobalFileLock);
        if (::rename(encodedPath(tempFile).constData(), encodedPath(target).constData()) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            locker.unlock();
            ShowInfoMessage(GetText(2061) + LB + LB + zipFile + LB + reason);
            DeleteFileWithRetry(tempFile, true);
            result.Outcome = TBackupOutcome::Failed;
            return result;
        }
    }
    syncFolder(folderPart(target));
    report(progress.stepText, QString());
    report(progress.appendLine, LB + GetText(1012) + LB);
    result.Outcome = TBackupOutcome::Done;
    return result;
}

// ---------------------------------------------------------------------------
// Restore
// ---------------------------------------------------------------------------

TBackupMarkers ReadBackupMarkers(const QString& zipFile)
{
    TBackupMarkers markers;
    QMutexLocker locker(&GlobalFileLock);
    if (!FileExistsEx(zipFile))
        return markers;
    TMyZipper zipper;
    if (!zipper.Open(zipFile, TMyZipper::OpenMode::Read))
        return markers;
    const auto readMarker = [&](const QString& name) {
        const qint64 index = zipper.FindEntry(name);
        QByteArray bytes;
        TMyZipper::Entry entry;
        // A marker is a few lines; an entry of that name far larger than
        // that (a file made to look like a backup) is not read into memory.
        if (index < 0 || !zipper.EntryAt(index, entry) || entry.size > kMarkerSizeLimit)
            return QString();
        if (!zipper.ReadEntry(index, bytes))
            markers.Damaged = true;
        return DecodeTextBytes(bytes);
    };
    const QString config = readMarker(BackupConfigMarker);
    const QString notes = readMarker(BackupNotesMarker);
    markers.HasConfig = IsValidBackupMarker(config);
    if (IsValidBackupMarker(notes) && notes.contains(QLatin1String("NoteDir="))) {
        markers.NoteDir = MarkerNoteDir(notes);
        markers.HasNotes = !markers.NoteDir.isEmpty();
    }
    return markers;
}

QString NotesRestoreRefusal(const QString& notesDir, const QString& configDir, const QString& programDir)
{
    const QString folder = resolvedPath(ExcludeTrailingBackslashes(notesDir));
    const QString home = resolvedPath(QDir::homePath());
    const bool refused = notesDir.trimmed().isEmpty() || folder.isEmpty() || folder == QLatin1String("/")
                         || folder == home || holdsPath(folder, resolvedPath(configDir))
                         || holdsPath(folder, resolvedPath(programDir));
    if (!refused)
        return QString();
    return QStringLiteral("The notes cannot be restored into this folder:") + LB + LB + notesDir;
}

TRestoreResult RestoreNotesFromBackup(const QString& zipFile, const QString& notesDir, const QString& configDir,
                                      const QString& programDir, BackupHost& host, const BackupProgress& progress,
                                      const ConfirmSkippedEntries& confirmSkipped)
{
    TRestoreResult result;
    result.Stopped = true;
    const QString line = GetText(2196);
    report(progress.stepText, line + QStringLiteral("..."));
    if (progress.percent)
        progress.percent(0);

    const QString refusal = NotesRestoreRefusal(notesDir, configDir, programDir);
    if (!refusal.isEmpty())
        return stopped(result, refusal, line, progress);

    TMyZipper zipper;
    zipper.FPumpMessages = progress.pumpMessages;
    if (!zipper.Open(zipFile, TMyZipper::OpenMode::Read))
        return stopped(result, kDamagedFile, line, progress);
    const RestorePlan plan = planPart(zipper, BackupNotesPrefix);
    result.Skipped = plan.skipped;
    // The restored notes are unpacked beside (or inside) the notes folder
    // while the old ones are still there: they must fit beside them.
    {
        const QString roomFolder = nearestExistingFolder(resolvedPath(ExcludeTrailingBackslashes(notesDir)));
        qint64 needed = 0;
        qint64 available = 0;
        if (!planFits(plan, roomFolder, needed, available))
            return stopped(result, noRoomMessage(notesDir, needed, available), line, progress);
    }
    QString failed;
    if (!testPlan(zipper, plan, progress, failed))
        return stopped(result, kDamagedFile + LB + LB + QStringLiteral("Error processing file: ") + failed, line,
                       progress);
    if (!plan.skipped.isEmpty() && confirmSkipped && !confirmSkipped(plan.skipped))
        return stopped(result, QString(), line, progress);

    // The folder the notes really live in (a linked notes folder keeps its
    // link; the new folder is made beside its target).
    const QString target = resolvedPath(ExcludeTrailingBackslashes(notesDir));
    const QString parent = QFileInfo(target).absolutePath();
    if (!ForceDirectoriesLocked(parent) || !DirectoryExistsEx(parent))
        return stopped(result, QStringLiteral("Backup folder doesn't exist:") + LB + LB + parent, line, progress);

    host.SaveAll();
    if (!host.CloseAllNoteTabs()) {
        // The save's own message named the note; this one says that the
        // notes were not restored because of it.
        host.ReopenNoteTabs();
        return stopped(result, GetText(2884), line, progress);
    }

    // The new folder is made beside the old one and takes its place; a
    // mount point, or a folder whose parent takes no new entries, is
    // filled in place instead.
    bool inside = isMountPoint(target, parent);
    QString staging = inside ? QString() : makeSiblingFolder(target, QStringLiteral("restore"));
    if (staging.isEmpty() && ForceDirectoriesLocked(target)) {
        inside = true;
        staging = makeInnerFolder(target, QStringLiteral("restore"));
    }
    if (staging.isEmpty()) {
        host.ReopenNoteTabs();
        return stopped(result, QStringLiteral("Error processing file: ") + parent, line, progress);
    }
    int done = 0;
    for (const PlannedEntry& entry : plan.entries) {
        const QString path = staging + QLatin1Char('/') + entry.relative;
        const bool ok = entry.isFolder ? QDir().mkpath(path) : extractTo(zipper, entry, path);
        if (!ok) {
            DeleteDirectoryTree(staging, true);
            host.ReopenNoteTabs();
            return stopped(
                result, GetText(2883) + LB + LB + QStringLiteral("Error processing file: ") + entry.relative,
                line, progress);
        }
        if (!entry.isFolder) {
            ++done;
            if (plan.fileCount > 0)
                reportPercent(progress, 50 + done * 50 / plan.fileCount);
        }
    }
    // Everything is on the disk before the folders change places.
    {
        const int fd = ::open(encodedPath(staging).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
    }

    // Swap: the old folder steps aside, the new one takes its name, the old
    // one is deleted. When the second rename fails the old one goes back.
    // Filled in place, the entries change places inside the folder.
    QMutexLocker locker(&GlobalFileLock);
    struct stat st;
    const bool hadOld = ::lstat(encodedPath(target).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    QString old;
    if (inside) {
        if (!swapInsideFolder(target, staging, old)) {
            DeleteDirectoryTree(staging, true);
            locker.unlock();
            host.ReopenNoteTabs();
            return stopped(result,
                           QStringLiteral("The restored notes could not replace the notes folder:") + LB +
                               LB + notesDir,
                           line, progress);
        }
    } else if (hadOld) {
        ::chmod(encodedPath(staging).constData(), st.st_mode & 07777);
        old = makeSiblingFolder(target, QStringLiteral("old"));
        if (old.isEmpty() || ::rename(encodedPath(target).constData(), encodedPath(old).constData()) != 0) {
            if (!old.isEmpty())
                ::rmdir(encodedPath(old).constData());
            DeleteDirectoryTree(staging, true);
            locker.unlock();
            host.ReopenNoteTabs();
            return stopped(result, QStringLiteral("The restored notes could not replace the notes folder:") + LB + LB
                                       + notesDir,
                           line, progress);
        }
    }
    if (!inside && ::rename(encodedPath(staging).constData(), encodedPath(target).constData()) != 0) {
        if (hadOld)
            ::rename(encodedPath(old).constData(), encodedPath(target).constData());
        DeleteDirectoryTree(staging, true);
        locker.unlock();
        host.ReopenNoteTabs();
        return stopped(result,
                       QStringLiteral("The restored notes could not replace the notes folder:") + LB + LB + notesDir,
                       line, progress);
    }
    // A restore file kept inside the notes folder is not part of the
    // backup; it moves into the new folder instead of going with the old.
    bool keepOld = false;
    const QString zipPath = resolvedPath(zipFile);
    if (hadOld && holdsPath(target, zipPath) && zipPath != target) {
        const QString relative = zipPath.mid(target.size() + 1);
        QString kept = target + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(kept).absolutePath());
        if (QFileInfo::exists(kept))
            kept = UniqueFileName(kept);
        keepOld = ::rename(encodedPath(old + QLatin1Char('/') + relative).constData(), encodedPath(kept).constData())
                  != 0;
    }
    syncFolder(inside ? target : parent);
    // Should the restore file fail to move, the old folder stays beside (or
    // in) the notes folder rather than take the file with it.
    if (hadOld && !keepOld)
        DeleteDirectoryTree(old, true);
    locker.unlock();

    result.Ok = true;
    result.Stopped = false;
    result.FilesWritten = done;
    host.RefreshNoteList();
    host.ReopenNoteTabs();
    report(progress.appendLine, LB + line + QStringLiteral(" ... OK") + LB);
    report(progress.stepText, QString());
    return result;
}

TRestoreResult RestoreConfigFromBackup(const QString& zipFile, const QString& configDir,
                                       const BackupProgress& progress,
                                       const ConfirmSkippedEntries& confirmSkipped)
{
    TRestoreResult result;
    result.Stopped = true;
    const QString line = GetText(2197);
    report(progress.stepText, line + QStringLiteral("..."));
    if (progress.percent)
        progress.percent(0);
    const QString root = ExcludeTrailingBackslashes(configDir);
    if (root.isEmpty() || !DirectoryExistsEx(root))
        return stopped(result, QStringLiteral("Error processing file: ") + configDir, line, progress);

    TMyZipper zipper;
    zipper.FPumpMessages = progress.pumpMessages;
    if (!zipper.Open(zipFile, TMyZipper::OpenMode::Read))
        return stopped(result, kDamagedFile, line, progress);
    RestorePlan plan = planPart(zipper, BackupConfigPrefix);

    // The configuration folder is written in place: an entry whose way
    // passes through a link, or that would replace a link or a folder by a
    // file (or a file by a folder), is left out as well.
    QList<PlannedEntry> writable;
    for (const PlannedEntry& entry : plan.entries) {
        QString path = root;
        bool safe = true;
        const QStringList parts = entry.relative.split(QLatin1Char('/'));
        for (int i = 0; i < parts.size() && safe; ++i) {
            path += QLatin1Char('/') + parts.at(i);
            struct stat st;
            if (::lstat(encodedPath(path).constData(), &st) != 0)
                break; // created by the restore
            const bool last = i == parts.size() - 1;
            if (S_ISLNK(st.st_mode))
                safe = false;
            else if (!last || entry.isFolder)
                safe = S_ISDIR(st.st_mode);
            else
                safe = S_ISREG(st.st_mode);
        }
        if (safe)
            writable.append(entry);
        else
            plan.skipped << BackupConfigPrefix + entry.relative;
    }
    result.Skipped = plan.skipped;
    {
        RestorePlan kept;
        kept.entries = writable;
        qint64 needed = 0;
        qint64 available = 0;
        if (!planFits(kept, root, needed, available))
            return stopped(result, noRoomMessage(configDir, needed, available), line, progress);
    }

    // Every entry is read (and its checksum checked) before the first file
    // is replaced.
    for (qsizetype i = 0; i < writable.size(); ++i) {
        const PlannedEntry& entry = writable.at(i);
        if (!entry.isFolder && !zipper.TestEntry(entry.index))
            return stopped(
                result, kDamagedFile + LB + LB + QStringLiteral("Error processing file: ") + entry.relative,
                line, progress);
        reportPercent(progress, static_cast<int>((i + 1) * 50 / writable.size()));
    }
    if (!plan.skipped.isEmpty() && confirmSkipped && !confirmSkipped(plan.skipped))
        return stopped(result, QString(), line, progress);

    // Every file is written beside the one it replaces first; only when all
    // of them are on the disk do they take their places. A restore that
    // runs out of room leaves the configuration as it was.
    QList<StagedEntry> staged;
    const auto discardAll = [&staged] {
        for (const StagedEntry& file : staged)
            ::unlink(file.temporary.constData());
        staged.clear();
    };
    for (int i = 0; i < writable.size(); ++i) {
        const PlannedEntry& entry = writable.at(i);
        const QString path = root + QLatin1Char('/') + entry.relative;
        bool ok = false;
        if (entry.isFolder) {
            ok = ForceDirectoriesLocked(path);
        } else {
            StagedEntry file;
            ok = ForceDirectoriesLocked(QFileInfo(path).absolutePath()) &&
                 stageEntry(zipper, entry, path, file);
            if (ok)
                staged.append(file);
        }
        if (!ok) {
            discardAll();
            return stopped(result, GetText(2883) + LB + LB + QStringLiteral("Error processing file: ") + path,
                           line, progress);
        }
        reportPercent(progress, static_cast<int>(50 + (i + 1) * 50 / writable.size()));
    }
    {
        // Each restored file changes places with the one it replaces, which
        // stays under the temporary name until all are in place: should one
        // fail, those already in place are put back (a file system that
        // cannot exchange two names gets a plain replace, which cannot).
        QMutexLocker locker(&GlobalFileLock);
        QList<int> kept; // per staged file: 1 the old file kept, 0 none was there, -1 replaced for good
        for (qsizetype i = 0; i < staged.size(); ++i) {
            const StagedEntry& file = staged.at(i);
            struct stat st;
            const bool hadOld = ::lstat(file.target.constData(), &st) == 0;
            if (hadOld && ::renameat2(AT_FDCWD, file.temporary.constData(), AT_FDCWD, file.target.constData(),
                                      RENAME_EXCHANGE) == 0) {
                kept << 1;
                continue;
            }
            if (::rename(file.temporary.constData(), file.target.constData()) == 0) {
                kept << (hadOld ? -1 : 0);
                result.Stopped = result.Stopped && !hadOld;
                continue;
            }
            const QString failed = QFile::decodeName(file.target);
            for (qsizetype j = kept.size() - 1; j >= 0; --j) {
                const StagedEntry& back = staged.at(j);
                if (kept.at(j) == 1)
                    ::renameat2(AT_FDCWD, back.temporary.constData(), AT_FDCWD, back.target.constData(),
                                RENAME_EXCHANGE);
                else if (kept.at(j) == 0)
                    ::unlink(back.target.constData());
            }
            discardAll();
            locker.unlock();
            return stopped(result,
                           GetText(2883) + LB + LB + QStringLiteral("Error processing file: ") + failed, line,
                           progress);
        }
        result.Stopped = false;
        for (qsizetype i = 0; i < staged.size(); ++i) {
            if (kept.at(i) == 1)
                ::unlink(staged.at(i).temporary.constData());
            ++result.FilesWritten;
            syncFolder(QFileInfo(QFile::decodeName(staged.at(i).target)).absolutePath());
        }
    }
    result.Ok = true;
    report(progress.appendLine, LB + line + QStringLiteral(" ... OK") + LB);
    report(progress.stepText, QString());
    return result;
}

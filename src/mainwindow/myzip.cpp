/*
 * Reads and writes zip archives through libzip, with plain functions at the end that each do one
 * whole job on top of the zipper class. A job opens the archive, hands over the password, then
 * either looks an entry up and unpacks it block by block or registers entries and closes.
 * Registering a file only notes its path: its bytes are read while Close writes the archive, so a
 * failure may show up only there. An archive that is dropped without Close leaves the file on disk
 * as it was. File names travel in two forms, as text for people and entry names and as raw bytes
 * for the system calls.
 */
#include "myzip.h"

#include "myglobal.h"
#include "mytool.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One unpacking step, 256 KiB. ReadEntry lets messages through after every 16 of these, so after
// each 4 MiB.
constexpr qint64 kReadBlock = 256 * 1024;
// MS-DOS attribute bit of a folder, kept beside the Unix mode.
constexpr zip_uint32_t kDosFolderAttribute = 0x10;
// The encryption of entries written with a password.
constexpr zip_uint16_t kZipEncryption = ZIP_EM_AES_256;

QByteArray encodedPath(const QString& path)
{
    return QFile::encodeName(path);
}

// Glob over case-folded texts: "*" any run, "?" one character, with
// back-tracking so every "*" may take as much as it needs.
bool globMatch(const QString& name, const QString& mask)
{
    // Example: "abcbd" against "a*bd". The star first takes nothing, "b" fits, then "c" fails
    // against "d"; the star grows to "b", then to "bc", after which "bd" fits and both texts end
    // together.
    qsizetype n = 0;
    qsizetype m = 0;
    qsizetype starMask = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask.at(m) == QLatin1Char('?') || mask.at(m) == name.at(n))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask.at(m) == QLatin1Char('*')) {
            // The star starts with an empty run. Its place and the name position are kept so that
            // a later mismatch can come back here.
            starMask = m++;
            starName = n;
        } else if (starMask >= 0) {
            // Only the latest star needs to grow: whatever an earlier one could take as well, this
            // one can take too.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "ab" fits "ab*". Anything else left in the mask means
    // the name was too short.
    while (m < mask.size() && mask.at(m) == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

// Flushes a written file and its folder entry to the disk.
void syncToDisk(const QString& fileName)
{
    // A read-only descriptor is enough for fsync. Errors are passed over here: the archive has
    // already been written, and the flush does not change the result of Close.
    const int fd = ::open(encodedPath(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    // The name of a new or replaced file lives in its folder, so flushing the file alone could
    // still lose the name at a power cut.
    const int folder = ::open(encodedPath(QFileInfo(fileName).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// Recursive walk that carries three paths along: the raw bytes for system calls, the readable path
// for messages and the path below the start folder for the entry name. A folder is put into the
// list before its contents. A folder that cannot be opened is noted, if a list was given, and the
// walk goes on with the others.
void walkFolder(const QByteArray& folder, const QString& shownFolder, const QString& relative, ZipLinks links,
                QList<ZipSourceFile>& out, QStringList* unreadable)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir) {
        if (unreadable)
            unreadable->append(shownFolder.isEmpty() ? QStringLiteral("/") : shownFolder);
        return;
    }
    QList<std::pair<QString, QByteArray>> names;
    QList<QByteArray> undecodable;
    QSet<QString> taken;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // Set aside until the whole folder has been read: only then does "taken" hold every
        // readable name, and those must keep their own names.
        if (IsUndecodableFileName(name)) {
            undecodable.append(name);
        } else {
            const QString decoded = QFile::decodeName(name);
            names.append({decoded, name});
            taken.insert(decoded);
        }
    }
    ::closedir(dir);
    // A name that is not UTF-8 takes a free name of its meaning ("-1", "-2"
    // ..., as the note tree renames it).
    std::sort(undecodable.begin(), undecodable.end());
    // Working in sorted byte order makes the numbers independent of the order in which readdir
    // returns the names.
    for (const QByteArray& name : undecodable) {
        const QString meant = UndecodableFileNameMeaning(name);
        struct stat st;
        const bool isFolder = ::lstat((folder + '/' + name).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        QString shown = meant;
        for (int n = 1; taken.contains(shown); ++n)
            shown = NumberedFileName(meant, n, isFolder);
        // Also reserved against the next undecodable name, so two with the same meaning end up
        // under different names.
        taken.insert(shown);
        names.append({shown, name});
    }
    // Order without regard to case, with ties settled by the exact text: "Work" comes before
    // "work" on every run.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        const int folded = a.first.compare(b.first, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.first < b.first;
    });
    for (const auto& [name, bytes] : names) {
        const QByteArray path = folder + '/' + bytes;
        struct stat st;
        // lstat, so that a link is seen as a link and not as its target. An entry that vanished
        // since the folder was read is skipped.
        if (::lstat(path.constData(), &st) != 0)
            continue;
        // The root folder is handed in as an empty text, so "/" and "home" give "/home" and not
        // "//home".
        const QString full = shownFolder + QLatin1Char('/') + name;
        const QString rel = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        if (S_ISDIR(st.st_mode)) {
            out.append({rel, full, true, path});
            // The file system's own folder at the root of a drive holds no
            // notes and is for the administrator only.
            const bool systemFolder = relative.isEmpty() && name == QLatin1String("lost+found");
            // A null list keeps this folder and everything below it out of the report, while
            // whatever can be read there is still listed.
            walkFolder(path, full, rel, links, out, systemFolder ? nullptr : unreadable);
        } else if (S_ISREG(st.st_mode)) {
            out.append({rel, full, false, path});
        } else if (S_ISLNK(st.st_mode) && links == ZipLinks::PackLinkedFiles) {
            // The file the link points at, by a path without links, so that
            // it is read as any other file; a dangling link, or one to a
            // folder, a pipe or a device, is left out.
            char* resolved = ::realpath(path.constData(), nullptr);
            if (resolved) {
                // realpath allocates the text, so it is copied and freed at once. The entry keeps
                // the link's own name and only the disk path is the target's; AddFile would refuse
                // the path of the link itself.
                const QByteArray target(resolved);
                std::free(resolved);
                struct stat targetInfo;
                if (::lstat(target.constData(), &targetInfo) == 0 && S_ISREG(targetInfo.st_mode))
                    out.append({rel, full, false, target});
            }
        }
        // Other links, sockets, pipes and devices are not packed.
    }
}

// The name of an entry with "/" between its parts. Archivers of DOS and
// Windows may write "\" there; in an entry made on a Unix system (this
// program's own backups among them) "\" is a character of the file name,
// as Linux allows it.
QString entryNameOf(const QString& stored, zip_uint8_t madeOn)
{
    if (madeOn == ZIP_OPSYS_UNIX || madeOn == ZIP_OPSYS_OS_X)
        return stored;
    return ZipEntryNameFromWindows(stored);
}

} // namespace

bool ZipMaskMatches(const QString& name, const QString& mask)
{
    // globMatch compares characters exactly, so both sides are folded here.
    const QString n = name.toLower();
    const QString m = mask.toLower();
    if (m == QLatin1String("*") || m == QLatin1String("*.*"))
        return true;
    // ".*" also covers a name without an extension, as on Windows: "readme.*" becomes "readme" and
    // fits "README". "readme.txt" fails here and is matched by the full mask below.
    if (m.endsWith(QLatin1String(".*")) && globMatch(n, m.left(m.size() - 2)))
        return true;
    return globMatch(n, m);
}

// Changes every backslash, so it suits only names known to be in Windows form; names read from an
// archive go through entryNameOf, which looks at the system first.
QString ZipEntryNameFromWindows(const QString& name)
{
    QString result = name;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

// An empty result can mean an empty folder or one that does not exist; only the unreadable list
// tells them apart, as a missing folder is entered there.
QList<ZipSourceFile> ListFolderForZip(const QString& folder, ZipLinks links, QStringList* unreadable)
{
    QList<ZipSourceFile> out;
    if (DirectoryExistsEx(folder)) {
        const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        walkFolder(encodedPath(absolute), absolute == QLatin1String("/") ? QString() : absolute, QString(),
                   links, out, unreadable);
    } else if (unreadable) {
        unreadable->append(folder);
    }
    return out;
}

// ---------------------------------------------------------------------------
// A file read when the archive is written: opened without following links,
// regular files only, and its name recorded when it cannot be read.
// ---------------------------------------------------------------------------

struct TMyZipper::FileSource
{
    // Not owned. The pointer is used while the archive is being written, and the zipper discards
    // its archive in its destructor, so it outlives the sources.
    TMyZipper* owner = nullptr;
    QString fileName;
    // The bytes that are opened. fileName is only for reporting and may differ, as for a linked
    // file or an undecodable name.
    QByteArray path;
    // Size and time as AddFile saw them; libzip gets these on request, without the file being
    // opened.
    zip_uint64_t size = 0;
    std::time_t mtime = 0;
    int fd = -1;
    zip_error_t error;

    FileSource() { zip_error_init(&error); }
    ~FileSource()
    {
        if (fd >= 0)
            ::close(fd);
        zip_error_fini(&error);
    }

    // Must be called before anything else can change errno. Only the first failing file is kept,
    // since later failures may merely follow from it. The -1 tells libzip to ask for the error.
    zip_int64_t fail(int zipError)
    {
        zip_error_set(&error, zipError, errno);
        if (owner && owner->failedFile.isEmpty())
            owner->failedFile = fileName;
        return -1;
    }

    // libzip drives the file through these commands. A descriptor exists only between open and
    // close, so thousands of files can be registered without each holding one.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* self = static_cast<FileSource*>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN: {
            // O_NOFOLLOW makes the open fail if the file was replaced by a link after AddFile had
            // checked it.
            self->fd = ::open(self->path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (self->fd < 0)
                return self->fail(ZIP_ER_OPEN);
            struct stat st;
            if (::fstat(self->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(self->fd);
                self->fd = -1;
                // fstat may have succeeded, and then errno says nothing about this refusal, so a
                // value is set for fail to record.
                errno = EINVAL;
                return self->fail(ZIP_ER_OPEN);
            }
            return 0;
        }
        case ZIP_SOURCE_READ: {
            char* target = static_cast<char*>(data);
            zip_uint64_t done = 0;
            // read may return less than was asked for, so the loop fills the block until the end
            // of the file. A call interrupted by a signal is repeated.
            while (done < length) {
                const ssize_t got = ::read(self->fd, target + done, length - done);
                if (got < 0) {
                    if (errno == EINTR)
                        continue;
                    return self->fail(ZIP_ER_READ);
                }
                if (got == 0)
                    break;
                done += static_cast<zip_uint64_t>(got);
            }
            return static_cast<zip_int64_t>(done);
        }
        case ZIP_SOURCE_CLOSE:
            if (self->fd >= 0)
                ::close(self->fd);
            self->fd = -1;
            return 0;
        case ZIP_SOURCE_STAT: {
            if (length < sizeof(zip_stat_t))
                return -1;
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            st->size = self->size;
            st->mtime = self->mtime;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        case ZIP_SOURCE_FREE:
            // Once libzip has taken the source, this is where the object ends; self must not be
            // touched afterwards.
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Seeking is not offered, so libzip reads the file from front to back. The -1 ends the
            // list.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// ---------------------------------------------------------------------------
// TMyZipper
// ---------------------------------------------------------------------------

TMyZipper::TMyZipper() = default;

// May be called before or after Open: an open archive gets the password here, a later one gets it
// in Open. For writing it must come before the entries are added, as each takes its encryption
// when added. The bytes 9F 00 become the text "9f00".
void TMyZipper::SetPassword(const QByteArray& password)
{
    // libzip takes the password as a C string, which ends at the first zero
    // byte, and a scrambled password may hold one. It gets the bytes as hex
    // digits instead, two for each byte, so every byte counts.
    passwordText = password.toHex();
    if (archive)
        zip_set_default_password(archive, passwordText.isEmpty() ? nullptr : passwordText.constData());
}

bool TMyZipper::encryptEntry(quint64 index)
{
    // Without a password the entry stays unencrypted, which counts as success.
    if (passwordText.isEmpty())
        return true;
    return zip_file_set_encryption(archive, index, kZipEncryption, passwordText.constData()) == 0;
}

// Additions that were not written by Close are dropped here.
TMyZipper::~TMyZipper()
{
    Discard();
}

void TMyZipper::setArchiveError()
{
    errorText = archive ? QString::fromUtf8(zip_strerror(archive)) : QStringLiteral("no archive");
}

// Event handlers run inside this call, in the middle of reading or writing, so a caller that must
// not be re-entered leaves the switch off.
void TMyZipper::pumpMessages() const
{
    if (FPumpMessages && QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void TMyZipper::progressCallback(zip*, double progress, void* userData)
{
    auto* self = static_cast<TMyZipper*>(userData);
    // libzip counts from 0 to 1 and the handler expects percent: 0.25 arrives as 25.
    if (self->OnOverallProgress)
        self->OnOverallProgress(progress * 100.0);
    self->pumpMessages();
}

// An archive still open is dropped first, along with its unwritten additions. The password is kept
// from one archive to the next.
bool TMyZipper::Open(const QString& fileName, OpenMode mode)
{
    Discard();
    errorText.clear();
    failedFile.clear();
    archiveName = fileName;
    if (fileName.isEmpty()) {
        errorText = QStringLiteral("no file name");
        return false;
    }
    int flags = 0;
    // CreateOrAdd keeps the entries of an existing file, Replace starts without them. In both
    // cases the result is written by Close.
    switch (mode) {
    case OpenMode::Read:
        flags = ZIP_RDONLY;
        break;
    case OpenMode::CreateOrAdd:
        flags = ZIP_CREATE;
        break;
    case OpenMode::Replace:
        flags = ZIP_CREATE | ZIP_TRUNCATE;
        break;
    }
    int error = 0;
    archive = zip_open(encodedPath(fileName).constData(), flags, &error);
    if (!archive) {
        zip_error_t zipError;
        // A failed zip_open leaves no archive to ask, only a number, so the message is built from
        // that.
        zip_error_init_with_code(&zipError, error);
        errorText = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return false;
    }
    // The step of 0.005 limits the reports to about 200 for one write. No release function is
    // given, because the zipper itself is the state.
    if (mode != OpenMode::Read)
        zip_register_progress_callback_with_state(archive, 0.005, &TMyZipper::progressCallback, nullptr, this);
    if (!passwordText.isEmpty())
        zip_set_default_password(archive, passwordText.constData());
    return true;
}

// For files whose readable name leads back to the same bytes on disk. The other form is needed for
// linked files and undecodable names.
bool TMyZipper::AddFile(const QString& entryName, const QString& fileName, bool stored)
{
    return AddFile(entryName, fileName, encodedPath(fileName), stored);
}

// True means registered, not stored: the file must stay in place until Close, which fails and
// leaves its name in failedFile if it cannot be read by then.
bool TMyZipper::AddFile(const QString& entryName, const QString& fileName, const QByteArray& path,
                        bool stored)
{
    if (!archive || entryName.isEmpty())
        return false;
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        errorText = QStringLiteral("not a regular file: ") + fileName;
        failedFile = fileName;
        return false;
    }
    auto* state = new FileSource;
    state->owner = this;
    state->fileName = fileName;
    state->path = path;
    state->size = static_cast<zip_uint64_t>(st.st_size);
    state->mtime = st.st_mtime;
    // Until this succeeds the state belongs to this method; afterwards it is released through the
    // source.
    zip_source_t* source = zip_source_function(archive, &FileSource::callback, state);
    if (!source) {
        delete state;
        setArchiveError();
        return false;
    }
    const QByteArray name = entryName.toUtf8();
    // An entry of the same name is replaced, so adding a file twice leaves one entry.
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // libzip takes the source over only when the add succeeds. Freeing it here also deletes
        // the state, through the callback.
        zip_source_free(source);
        setArchiveError();
        return false;
    }
    const auto i = static_cast<zip_uint64_t>(index);
    // The Unix mode goes into the upper 16 bits: a regular file with 0644 is 0x81A4 and gives
    // 0x81A40000. EntryAt shifts it back.
    const zip_uint32_t mode = (static_cast<zip_uint32_t>(st.st_mode) & 0xFFFFu) << 16;
    if (zip_set_file_compression(archive, i, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0
        || zip_file_set_mtime(archive, i, st.st_mtime, 0) != 0
        || zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, mode) != 0 || !encryptEntry(i)) {
        // The entry is already registered at this point, so the callers below give up the whole
        // archive instead of closing it.
        setArchiveError();
        return false;
    }
    return true;
}

bool TMyZipper::AddBytes(const QString& entryName, const QByteArray& data, bool stored)
{
    if (!archive || entryName.isEmpty())
        return false;
    // libzip frees the copy when the archive is done with it.
    void* copy = std::malloc(data.isEmpty() ? 1 : static_cast<size_t>(data.size()));
    // Empty data still asks for one byte, because malloc(0) may return null and would look like a
    // lack of memory.
    if (!copy)
        return false;
    if (!data.isEmpty())
        std::memcpy(copy, data.constData(), static_cast<size_t>(data.size()));
    // The final 1 hands the copy to libzip, which releases it with free; hence malloc and not new.
    // Until this succeeds the copy must be freed here.
    zip_source_t* source = zip_source_buffer(archive, copy, static_cast<zip_uint64_t>(data.size()), 1);
    if (!source) {
        std::free(copy);
        setArchiveError();
        return false;
    }
    const QByteArray name = entryName.toUtf8();
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // This releases the copy as well, so it must not be freed a second time.
        zip_source_free(source);
        setArchiveError();
        return false;
    }
    const auto i = static_cast<zip_uint64_t>(index);
    const zip_uint32_t mode = static_cast<zip_uint32_t>(S_IFREG | 0644) << 16;
    if (zip_set_file_compression(archive, i, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0
        || zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, mode) != 0 || !encryptEntry(i)) {
        setArchiveError();
        return false;
    }
    return true;
}

bool TMyZipper::AddFolder(const QString& entryName)
{
    if (!archive || entryName.isEmpty())
        return false;
    // Folder entries end in "/", so the lookup below finds "Work" only as "Work/".
    QString name = entryName;
    if (!name.endsWith(QLatin1Char('/')))
        name += QLatin1Char('/');
    // Only a folder of exactly this name is there already: "Work/" and
    // "work/" are two folders.
    const QByteArray utf8 = name.toUtf8();
    if (zip_name_locate(archive, utf8.constData(), ZIP_FL_ENC_RAW) >= 0)
        return true;
    const zip_int64_t index = zip_dir_add(archive, utf8.constData(), ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        setArchiveError();
        return false;
    }
    // Mode 0755 for a folder is 0x41ED, which together with the DOS bit gives 0x41ED0010. Failing
    // to set it does not fail the call.
    const zip_uint32_t mode = (static_cast<zip_uint32_t>(S_IFDIR | 0755) << 16) | kDosFolderAttribute;
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, mode);
    return true;
}

// All registered files are read, packed and written here. After a failure libzip still holds the
// archive, so it has to be discarded, and the message must be fetched before that.
bool TMyZipper::Close()
{
    if (!archive)
        return false;
    if (zip_close(archive) != 0) {
        setArchiveError();
        zip_discard(archive);
        archive = nullptr;
        return false;
    }
    archive = nullptr;
    // libzip leaves no file behind for an archive without entries, so there may be nothing to
    // flush.
    if (QFileInfo::exists(archiveName))
        syncToDisk(archiveName);
    return true;
}

void TMyZipper::Discard()
{
    if (archive)
        zip_discard(archive);
    archive = nullptr;
}

qint64 TMyZipper::EntryCount() const
{
    return archive ? zip_get_num_entries(archive, 0) : 0;
}

bool TMyZipper::EntryAt(qint64 index, Entry& entry) const
{
    // Reset first, so a false return leaves no values of an earlier entry behind.
    entry = Entry();
    if (!archive || index < 0 || index >= EntryCount())
        return false;
    const auto i = static_cast<zip_uint64_t>(index);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, i, 0, &st) != 0)
        return false;
    // libzip converts the name to UTF-8 here, whatever encoding it finds, so fromUtf8 fits.
    const char* name = zip_get_name(archive, i, ZIP_FL_ENC_GUESS);
    if (!name)
        return false;
    zip_uint8_t system = ZIP_OPSYS_DOS;
    zip_uint32_t attributes = 0;
    const bool known = zip_file_get_external_attributes(archive, i, 0, &system, &attributes) == 0;
    entry.index = index;
    entry.name = entryNameOf(QString::fromUtf8(name), known ? system : ZIP_OPSYS_DOS);
    // A field libzip does not mark as valid is taken as 0. For the size this means that ReadEntry
    // refuses any data the entry yields.
    entry.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
    entry.mtime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
    entry.isEncrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    entry.isFolder = entry.name.endsWith(QLatin1Char('/'));
    if (known && system == ZIP_OPSYS_UNIX) {
        // 0x41ED0000 gives back 0x41ED, a folder, even if the name lacks the final slash.
        const mode_t mode = static_cast<mode_t>(attributes >> 16);
        if (S_ISLNK(mode))
            entry.isSymlink = true;
        if (S_ISDIR(mode))
            entry.isFolder = true;
    }
    return true;
}

// One pass with three ranks: an exact name wins at once, then the first match with "/" for "\",
// then the first that differs only in case. Looking for "Work\a.txt" among "work/a.txt" and
// "Work/a.txt" notes the first as caseless and returns the second. -1 means none fits.
qint64 TMyZipper::FindEntry(const QString& name) const
{
    if (!archive || name.isEmpty())
        return -1;
    const QString windowsForm = ZipEntryNameFromWindows(name);
    const qint64 count = EntryCount();
    qint64 windows = -1;
    qint64 caseless = -1;
    for (qint64 i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        zip_uint8_t system = ZIP_OPSYS_DOS;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
            system = ZIP_OPSYS_DOS;
        const QString entryName = entryNameOf(QString::fromUtf8(raw), system);
        if (entryName == name)
            return i;
        if (windows < 0 && entryName == windowsForm)
            windows = i;
        if (caseless < 0 && entryName.compare(windowsForm, Qt::CaseInsensitive) == 0)
            caseless = i;
    }
    return windows >= 0 ? windows : caseless;
}

// The sink gets the blocks while unpacking goes on, before the final checks, so what it received
// counts only if the result is true. A sink that returns false stops the reading.
bool TMyZipper::ReadEntry(qint64 index, const std::function<bool(const char*, qint64)>& sink)
{
    Entry entry;
    if (!EntryAt(index, entry)) {
        errorText = QStringLiteral("no such entry");
        return false;
    }
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        setArchiveError();
        return false;
    }
    QByteArray block(kReadBlock, Qt::Uninitialized);
    qint64 total = 0;
    bool ok = true;
    int blocks = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file, block.data(), static_cast<zip_uint64_t>(block.size()));
        if (got < 0) {
            errorText = QString::fromUtf8(zip_file_strerror(file));
            ok = false;
            break;
        }
        if (got == 0)
            break;
        total += got;
        // More data than the directory gives is a damaged or forged entry:
        // not one byte past that length is handed on.
        if (total > entry.size) {
            errorText = QStringLiteral("wrong length of ") + entry.name;
            ok = false;
            break;
        }
        if (sink && !sink(block.constData(), got)) {
            errorText = QStringLiteral("could not write the data of ") + entry.name;
            ok = false;
            break;
        }
        if (++blocks % 16 == 0)
            pumpMessages();
    }
    // The close comes first in the condition because the file must be closed on every path; "ok"
    // then keeps an earlier message from being overwritten.
    if (zip_fclose(file) != 0 && ok) {
        errorText = QStringLiteral("read error in ") + entry.name;
        ok = false;
    }
    // Catches data that ended too early; too much was already stopped in the loop.
    if (ok && total != entry.size) {
        errorText = QStringLiteral("wrong length of ") + entry.name;
        ok = false;
    }
    return ok;
}

bool TMyZipper::ReadEntry(qint64 index, QByteArray& data)
{
    data.clear();
    const bool ok = ReadEntry(index, [&data](const char* bytes, qint64 length) {
        data.append(bytes, length);
        return true;
    });
    // Blocks received before the failure are thrown away, so the caller gets the whole entry or
    // nothing.
    if (!ok)
        data.clear();
    return ok;
}

bool TMyZipper::TestEntry(qint64 index)
{
    // An empty sink: the entry is unpacked and checked in full, and the data goes nowhere.
    return ReadEntry(index, std::function<bool(const char*, qint64)>());
}

// ---------------------------------------------------------------------------
// The plain functions
// ---------------------------------------------------------------------------

QByteArray ScrambleZipPassword(const QByteArray& password)
{
    // The seed is set anew on every call, so that reading derives the same bytes as writing did.
    // Each byte is combined with a number that has its top bit set: "a" (0x61) with 5 | 128 = 0x85
    // gives 0xE4. An empty password stays empty and so means no encryption.
    RandSeed = AAA.ZipPasswordSeed;
    QByteArray scrambled = password;
    for (char& byte : scrambled)
        byte = static_cast<char>(static_cast<quint8>(byte) ^ static_cast<quint8>(RandomBelow(128) | 128));
    return scrambled;
}

bool LoadEntryFromZip(const QString& zipFile, const QString& entryName, const QByteArray& password,
                      QIODevice& stream)
{
    QMutexLocker locker(&GlobalFileLock);
    // The stream is emptied before anything can fail, so old content is not mistaken for the
    // entry. QBuffer ignores setData while open, hence the close and the reopening in its former
    // mode plus writing.
    if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        const QIODevice::OpenMode mode = buffer->isOpen() ? buffer->openMode() : QIODevice::ReadWrite;
        buffer->close();
        buffer->setData(QByteArray());
        buffer->open(mode | QIODevice::WriteOnly);
    } else if (auto* file = qobject_cast<QFileDevice*>(&stream)) {
        file->resize(0);
    }
    stream.seek(0);
    if (entryName.isEmpty() || !FileExistsEx(zipFile))
        return false;
    TMyZipper zipper;
    if (!zipper.Open(zipFile, TMyZipper::OpenMode::Read))
        return false;
    zipper.SetPassword(ScrambleZipPassword(password));
    const qint64 index = zipper.FindEntry(entryName);
    if (index < 0)
        return false;
    // Unpacked into memory first, so the stream receives data only after the length has been
    // checked.
    QByteArray data;
    if (!zipper.ReadEntry(index, data))
        return false;
    if (stream.write(data) != data.size())
        return false;
    // Back to the start, ready for the caller to read.
    stream.seek(0);
    return true;
}

// An empty result stands for a failure as well as for an empty entry.
QByteArray LoadTextFromZip(const QString& zipFile, const QString& entryName, const QByteArray& password)
{
    if (entryName.isEmpty())
        return QByteArray();
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    if (!LoadEntryFromZip(zipFile, ZipEntryNameFromWindows(entryName), password, buffer))
        return QByteArray();
    return buffer.data();
}

bool StoreStreamInZip(const QString& zipFile, const QString& entryName, const QByteArray& password,
                      QIODevice& stream)
{
    QMutexLocker locker(&GlobalFileLock);
    if (entryName.isEmpty())
        return false;
    // The data is taken before the archive is opened, and the stream is rewound for the caller.
    const QByteArray data = StreamToString(stream);
    stream.seek(0);
    TMyZipper zipper;
    if (!zipper.Open(zipFile, TMyZipper::OpenMode::CreateOrAdd))
        return false;
    zipper.SetPassword(ScrambleZipPassword(password));
    // Returning without Close drops the archive object, and the file on disk keeps its former
    // contents.
    if (!zipper.AddBytes(ZipEntryNameFromWindows(entryName), data, false))
        return false;
    return zipper.Close();
}

bool StoreTextInZip(const QString& zipFile, const QString& entryName, const QByteArray& password,
                    const QByteArray& text)
{
    if (entryName.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return StoreStreamInZip(zipFile, entryName, password, buffer);
}

bool ZipFolder(const QString& zipFile, const QString& folder, const QStringList& masks, bool pumpMessages)
{
    QStringList includes;
    QStringList excludes;
    // Each text is "include;exclude": "*.txt;a*" takes text files but none starting with "a". A
    // text with an empty first part is skipped whole. All excludes apply to all includes, so with
    // a second text "*.doc" the file "a.doc" is left out too.
    for (const QString& text : masks) {
        QString fields = text;
        fields.replace(QLatin1Char(';'), QLatin1Char('\t'));
        const QString include = ExtractFirstField(fields).trimmed();
        const QString exclude = ExtractFirstField(fields).trimmed();
        if (include.isEmpty())
            continue;
        includes << include;
        if (!exclude.isEmpty())
            excludes << exclude;
    }
    if (!DirectoryExistsEx(folder))
        return false;
    // The archive may lie inside the folder being packed; this path is used to leave it out.
    const QString zipPath = QFileInfo(zipFile).absoluteFilePath();
    TMyZipper zipper;
    zipper.FPumpMessages = pumpMessages;
    if (!zipper.Open(zipFile, TMyZipper::OpenMode::CreateOrAdd))
        return false;
    const auto matchesAny = [](const QString& name, const QStringList& list) {
        for (const QString& mask : list)
            if (ZipMaskMatches(name, mask))
                return true;
        return false;
    };
    for (const ZipSourceFile& file : ListFolderForZip(folder)) {
        // Folders get no entries of their own, so an empty one does not appear in the archive.
        if (file.isFolder || QFileInfo(file.fullPath).absoluteFilePath() == zipPath)
            continue;
        // Masks are tested against the bare file name, not the path below the folder.
        const QString name = QFileInfo(file.fullPath).fileName();
        if (!matchesAny(name, includes) || matchesAny(name, excludes))
            continue;
        // A single file that cannot be added gives up the whole run, and an existing archive stays
        // unchanged.
        if (!zipper.AddFile(file.relativePath, file.fullPath, file.diskPath, false))
            return false;
    }
    return zipper.Close();
}

bool ZipFiles(const QString& zipFile, const QString& folder, const QString& mask1, const QString& mask2)
{
    // An empty mask is skipped by ZipFolder, so either may be left empty.
    return ZipFolder(zipFile, folder, {mask1, mask2}, false);
}

// The atomic whole-file write that every file save goes through: a
// temporary file in the target's folder, every write's byte count checked,
// flushed to the disk, renamed over the target.
#include "mytool.h"
#include "mytool_internal.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t processUmask()
{
    // umask can only be read by setting it; done once, at the first write.
    static const mode_t mask = [] {
        const mode_t old = ::umask(022);
        ::umask(old);
        return old;
    }();
    return mask;
}

QString systemError(const char* step, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(error)));
}

// The file a write to fileName must replace: a symbolic link is written
// through to the file it names, so the link itself stays.
QString finalTarget(const QString& fileName)
{
    QString target = fileName;
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        target = info.symLinkTarget();
        if (target.isEmpty())
            return fileName;
    }
    return target;
}

} // namespace

QString WriteThroughTarget(const QString& fileName)
{
    return finalTarget(fileName);
}

namespace mytool_internal {

bool WriteAll(int fd, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace mytool_internal

namespace {

thread_local bool flushesDeferred = false;

void syncFolder(const QString& folder)
{
    if (flushesDeferred)
        return;
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace

DeferredFileFlushes::DeferredFileFlushes() : previous(flushesDeferred)
{
    flushesDeferred = true;
}

DeferredFileFlushes::~DeferredFileFlushes()
{
    flushesDeferred = previous;
}

namespace mytool_internal {

bool StageWrite(const QString& fileName, const std::function<bool(int fd)>& produce, int permissions,
                StagedFile& staged, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    staged = StagedFile();
    if (fileName.isEmpty())
        return fail(QStringLiteral("empty file name"));
    const QString target = finalTarget(fileName);
    const QFileInfo targetInfo(target);
    if (targetInfo.isDir())
        return fail(QStringLiteral("a folder of that name exists"));
    const QString folder = targetInfo.absolutePath();

    mode_t mode = 0666 & ~processUmask();
    struct stat existing;
    if (permissions >= 0)
        mode = mode_t(permissions) & 07777;
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0) {
        // A read-only file is not replaced behind the user's back.
        if ((existing.st_mode & S_IWUSR) == 0)
            return fail(QStringLiteral("the file is read-only"));
        if (permissions < 0)
            mode = existing.st_mode & 07777;
    }

    // A short name of our own, so a long target name never makes the
    // temporary name too long for the file system.
    QByteArray temporary = QFile::encodeName(folder) + "/.qvsave-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(systemError("create temporary file", errno));

    auto abandon = [&](const char* step) {
        const int saved = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return fail(systemError(step, saved));
    };
    errno = 0;
    if (!produce(fd))
        return abandon("write");
    // A file system that keeps no permissions (FAT or exFAT on a memory
    // stick, some network shares) refuses to change them: the file is
    // written all the same, with what that file system gives every file.
    ::fchmod(fd, mode);
    if (!flushesDeferred && ::fsync(fd) != 0)
        return abandon("flush");
    if (::close(fd) != 0) {
        const int saved = errno;
        ::unlink(temporary.constData());
        return fail(systemError("close", saved));
    }
    staged.temporary = temporary;
    staged.target = QFile::encodeName(target);
    staged.folder = folder;
    return true;
}

bool CommitStaged(StagedFile& staged, QString* error)
{
    if (staged.temporary.isEmpty())
        return false;
    const bool renamed = ::rename(staged.temporary.constData(), staged.target.constData()) == 0;
    const int saved = errno;
    if (!renamed)
        ::unlink(staged.temporary.constData());
    staged.temporary.clear();
    if (!renamed && error)
        *error = systemError("rename", saved);
    return renamed;
}

void DiscardStaged(StagedFile& staged)
{
    if (!staged.temporary.isEmpty())
        ::unlink(staged.temporary.constData());
    staged.temporary.clear();
}

void SyncFolder(const QString& folder)
{
    syncFolder(folder);
}

bool AtomicWrite(const QString& fileName, const std::function<bool(int fd)>& produce, int permissions,
                 QString* error)
{
    StagedFile staged;
    if (!StageWrite(fileName, produce, permissions, staged, error) || !CommitStaged(staged, error))
        return false;
    syncFolder(staged.folder);
    return true;
}

} // namespace mytool_internal

int RemoveInterruptedSaves(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    // The names StageWrite gives its temporary files.
    static const QRegularExpression temporaryName(QStringLiteral("^\\.qvsave-[A-Za-z0-9]{6}$"));
    int removed = 0;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        if (info.isSymLink() || !info.isFile() || !temporaryName.match(info.fileName()).hasMatch())
            continue;
        if (::unlink(QFile::encodeName(info.filePath()).constData()) == 0)
            ++removed;
    }
    return removed;
}

bool SafeWriteFile(const QString& fileName, const QByteArray& data, QString* error)
{
    return mytool_internal::AtomicWrite(
        fileName, [&data](int fd) { return mytool_internal::WriteAll(fd, data.constData(), data.size()); }, -1, error);
}

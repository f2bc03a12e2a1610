// The lock file: an exclusive flock on a companion file, held open while
// the file it guards is in use.
#include "mytool.h"
#include "mytool_internal.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TMyLockFile::TMyLockFile() = default;

TMyLockFile::~TMyLockFile()
{
    if (IsLocked())
        Unlock(false);
}

bool TMyLockFile::attempt(const QString& name)
{
    const QByteArray path = QFile::encodeName(name);
    // Never truncated before the lock is ours: the holder's file stays as
    // it is when the lock is refused.
    heldElsewhere = false;
    // A link in the companion's place (someone else's, in a shared note
    // folder) is never followed: the file it leads to would be created or
    // emptied.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    // The name must still lead to the file we locked: another holder may
    // have deleted it (and a third created it anew) in between.
    struct stat opened;
    struct stat named;
    if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &named) != 0 || opened.st_dev != named.st_dev
        || opened.st_ino != named.st_ino) {
        heldElsewhere = true;
        ::close(fd);
        return false;
    }
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        return false;
    }
    // Emptied only when no other name leads to the same file.
    if (opened.st_nlink == 1 && ::ftruncate(fd, 0) != 0) {
        // An empty companion file is only a convenience; the lock holds.
    }
    descriptor = fd;
    return true;
}

bool TMyLockFile::Lock(const QString& name)
{
    if (name.isEmpty() || IsLocked() || !fileName.isEmpty())
        return false;
    bool locked = attempt(name);
    if (!locked) {
        mytool_internal::RetryWait(100);
        locked = attempt(name);
    }
    if (!locked) {
        mytool_internal::RetryWait(250);
        locked = attempt(name);
    }
    if (!locked)
        return false;
    fileName = name;
    return true;
}

bool TMyLockFile::Unlock(bool deleteFile)
{
    if (!IsLocked())
        return false;
    // Deleted while the lock is still held, so nobody can lock the old file
    // in between and then find it gone.
    if (deleteFile)
        DeleteFileLocked(fileName);
    ::close(descriptor);
    descriptor = -1;
    fileName.clear();
    return false;
}

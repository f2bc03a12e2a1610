#pragma once
// Test helpers for the file functions: temporary folders, file times, and
// a blocker that makes a file undeletable for a while, the way a virus
// scanner holding a file does.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport.h"

namespace filetest {

inline QString readText(const QString& path)
{
    return QString::fromUtf8(testsupport::readBytes(path));
}

inline bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

inline qint64 mtimeSeconds(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return st.st_mtim.tv_sec;
}

inline void setMtimeSeconds(const QString& path, qint64 seconds)
{
    struct timespec times[2];
    times[0].tv_sec = time_t(seconds);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// Blocks deleting one file: as root with the immutable flag, otherwise by
// taking the write permission of its folder (the file should have a
// folder of its own then). active() is false where neither works.
class DeleteBlocker
{
public:
    explicit DeleteBlocker(const QString& path) : file(path)
    {
        if (::geteuid() == 0) {
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
            if (fd >= 0) {
                int flags = 0;
                if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                    flags |= FS_IMMUTABLE_FL;
                    immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
                }
                ::close(fd);
            }
            blocked = immutable;
        } else {
            folder = QFileInfo(file).absolutePath();
            blocked = ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
        }
    }
    ~DeleteBlocker() { release(); }
    DeleteBlocker(const DeleteBlocker&) = delete;
    DeleteBlocker& operator=(const DeleteBlocker&) = delete;

    bool active() const { return blocked; }

    void release()
    {
        if (!blocked)
            return;
        if (immutable) {
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
            if (fd >= 0) {
                int flags = 0;
                if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                    flags &= ~FS_IMMUTABLE_FL;
                    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
                }
                ::close(fd);
            }
        } else {
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        }
        blocked = false;
    }

private:
    QString file;
    QString folder;
    bool immutable = false;
    bool blocked = false;
};

} // namespace filetest

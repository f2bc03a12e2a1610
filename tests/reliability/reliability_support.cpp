#include "reliability_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Runs before main (one thread only, as unshare wants): a mount namespace
// of this process, with nothing propagated back to the system.
const bool privateMounts = [] {
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

} // namespace

namespace reliability {

bool CanMount()
{
    return privateMounts;
}

SmallFileSystem::SmallFileSystem(qint64 bytes) : size(bytes)
{
    if (!privateMounts)
        return;
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/qv-small-fs-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return;
    path = QFile::decodeName(pattern);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    mounted = ::mount("qv-test", pattern.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    if (!mounted)
        ::rmdir(pattern.constData());
}

SmallFileSystem::~SmallFileSystem()
{
    if (!mounted)
        return;
    const QByteArray encoded = QFile::encodeName(path);
    ::umount2(encoded.constData(), MNT_DETACH);
    ::rmdir(encoded.constData());
}

bool SmallFileSystem::SetReadOnly(bool readOnly)
{
    if (!mounted)
        return false;
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0755";
    unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV;
    if (readOnly)
        flags |= MS_RDONLY;
    return ::mount("qv-test", QFile::encodeName(path).constData(), "tmpfs", flags, options.constData()) == 0;
}

QString SmallFileSystem::Fill()
{
    const QString name = path + QStringLiteral("/filler-%1").arg(++filler);
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return name;
    // Big blocks first, then single bytes, until nothing more fits.
    static const QByteArray block(64 * 1024, 'f');
    for (qsizetype chunk = block.size(); chunk >= 1; chunk /= 2) {
        while (::write(fd, block.constData(), size_t(chunk)) == chunk) {
        }
    }
    ::fsync(fd);
    ::close(fd);
    return name;
}

qint64 SmallFileSystem::FreeBytes() const
{
    struct statvfs info;
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

QByteArray FileBytesOrMissing(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

} // namespace reliability

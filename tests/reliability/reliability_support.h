#pragma once
// What the reliability tests share: a private mount namespace for the
// process (so a small file system mounted by a test is seen by no one else
// and goes away with the process), small tmpfs mounts, and filling a file
// system to the last byte.
#include <QString>

#include <memory>

namespace reliability {

// True when this process has a mount namespace of its own in which it may
// mount (it runs as root, or with the right to mount). Entered before main,
// while the process has a single thread.
bool CanMount();

// A tmpfs of a fixed size at a fresh folder, unmounted at the end. Mounted()
// tells whether it worked (only with CanMount()).
class SmallFileSystem
{
public:
    explicit SmallFileSystem(qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted; }
    QString Path() const { return path; }
    // Makes the file system read-only (or writable again).
    bool SetReadOnly(bool readOnly);
    // Fills the file system with a filler file until not one more byte
    // fits; returns the filler's name.
    QString Fill();
    // The bytes still free.
    qint64 FreeBytes() const;

private:
    QString path;
    qint64 size;
    bool mounted = false;
    int filler = 0;
};

// The file's bytes, or "<missing>" when it cannot be read.
QByteArray FileBytesOrMissing(const QString& path);

} // namespace reliability

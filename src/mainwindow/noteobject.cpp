/*
 * Creates open notes through one registered factory and recognises, by device, inode, size and
 * modification time, a note's file that another program has renamed or moved.
 */
#include "noteobject.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

TNoteObjectFactory& noteFactory()
{
    // Built on first use, so a factory registered while other units' statics are set up still
    // finds it constructed.
    static TNoteObjectFactory factory;
    return factory;
}

} // namespace

TNoteTabSheet::TNoteTabSheet(QWidget* parent) : QWidget(parent) {}

TNoteTabSheet::~TNoteTabSheet() = default;

TNoteObject::~TNoteObject() = default;

TFileIdentity FileIdentityOf(const QString& path)
{
    struct stat info;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // Seconds and nanoseconds go into one number: 2 s and 5 ns become 2000000005.
    return {static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino),
            static_cast<qint64>(info.st_size),
            static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void TNoteObject::RememberFileIdentity()
{
    FileIdentity = FileIdentityOf(FileName);
    FileIdentityPath = FileName;
}

bool TNoteObject::FileMovedTo(const QString& path) const
{
    if (FileName.isEmpty() || !KnowsItsFile() || path == FileName)
        return false;
    // A name that still leads to an entry (even a broken link) is the
    // note's file there; only a name that leads nowhere lost it.
    if (QFileInfo::exists(FileName) || QFileInfo(FileName).isSymLink())
        return false;
    // Size and time must match too, so a file moved and then edited is not recognised.
    return FileIdentityOf(path) == FileIdentity;
}

void SetNoteObjectFactory(TNoteObjectFactory factory)
{
    noteFactory() = std::move(factory);
}

bool HasNoteObjectFactory()
{
    return static_cast<bool>(noteFactory());
}

TNoteObject* CreateNoteObject(TNoteTabSheet* tab, int kind)
{
    if (!noteFactory())
        return nullptr;
    TNoteObject* note = noteFactory()(tab, kind);
    if (note)
        note->Tab = tab;
    return note;
}

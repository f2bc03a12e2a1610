/*
 * Maps three fixed folder names to paths and finds, writes or deletes the program's desktop entry
 * there. GetShellFolder alone knows the names, and the functions that take a name all go through
 * it, so its empty result stops them before any file is touched. Testing and deleting also require
 * the folder to exist, while CreateShortcut makes it.
 */
#include "myshellLink.h"

#include "myBaseShellLink.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_system.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The folder when it exists, else empty.
QString existingShellFolder(const QString& name)
{
    const QString folder = GetShellFolder(name);
    return !folder.isEmpty() && DirectoryExistsEx(folder) ? folder : QString();
}

} // namespace

QString GetShellFolder(const QString& name)
{
    // Outer blanks and case are dropped, so " Startup " matches, but "StartMenu" without its inner
    // blank is unknown.
    const QString key = name.trimmed().toUpper();
    if (key == QLatin1String("STARTUP"))
        return GetUserConfigFolder() + QStringLiteral("/autostart");
    if (key == QLatin1String("DESKTOP"))
        return GetDesktopFolder();
    if (key == QLatin1String("START MENU"))
        return UserDataFolder() + QStringLiteral("/applications");
    return QString();
}

QString ShortcutFileName(const QString& name)
{
    const QString folder = GetShellFolder(name);
    if (folder.isEmpty())
        return QString();
    return IncludeTrailingSlash(folder) + QLatin1String(ProgramShortcutFileName);
}

bool ShortcutExists(const QString& name)
{
    const QString folder = existingShellFolder(name);
    return !folder.isEmpty() && FileExistsEx(IncludeTrailingSlash(folder) + QLatin1String(ProgramShortcutFileName));
}

void DeleteShortcut(const QString& name)
{
    const QString folder = existingShellFolder(name);
    if (!folder.isEmpty())
        DeleteFileLocked(IncludeTrailingSlash(folder) + QLatin1String(ProgramShortcutFileName));
}

QString ProgramIconFile()
{
    return ProgramFolder() + QStringLiteral("/icons/quorvane.svg");
}

bool CreateShortcut(const QString& name, const QString& arguments)
{
    // Not existingShellFolder, whose empty result for a missing folder would end the call before
    // the folder could be made.
    const QString folder = GetShellFolder(name);
    // A fresh account has none of these folders yet; the shortcut creates
    // its own.
    if (folder.isEmpty() || !ForceDirectoriesLocked(folder))
        return false;
    // Whatever is thrown while the link is filled or written becomes false, so callers need only
    // test the result.
    try {
        TMyBaseShellLink link;
        link.Arguments = arguments;
        link.Description = QStringLiteral("QV-Quorvane");
        // The path of the running executable, so a moved program needs its shortcut written again.
        link.ProgramFile = QCoreApplication::applicationFilePath();
        link.IconFile = ProgramIconFile();
        link.WorkingDirectory.clear();
        link.LinkFile = IncludeTrailingSlash(folder) + QLatin1String(ProgramShortcutFileName);
        return link.Write();
    } catch (...) {
        return false;
    }
}

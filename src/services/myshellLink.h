#pragma once
// The one shortcut to the program ("QV-Quorvane.desktop") in the user's
// start-up, desktop and start-menu folders:
//   "STARTUP"    $XDG_CONFIG_HOME/autostart (default ~/.config/autostart)
//   "DESKTOP"    the XDG desktop folder (xdg-user-dir DESKTOP, else
//                $HOME/Desktop)
//   "START MENU" $XDG_DATA_HOME/applications (default ~/.local/share/...)
// Folder names are matched without regard to letter case. An unknown name
// means no action. Creating a shortcut creates its folder when it is
// missing; testing or deleting one in a missing folder finds nothing.
// Nothing here shows a message.
#include <QString>

// The file name of the program's shortcut in each folder.
inline const char* const ProgramShortcutFileName = "QV-Quorvane.desktop";

// The folder for the name, without a trailing "/"; empty for an unknown
// name. The folder need not exist.
QString GetShellFolder(const QString& name);
// The full path of the program's shortcut in that folder; empty for an
// unknown name.
QString ShortcutFileName(const QString& name);
// True when the folder exists and holds the program's shortcut.
bool ShortcutExists(const QString& name);
// Deletes the program's shortcut from that folder; failures pass silently.
void DeleteShortcut(const QString& name);
// The program's own icon (an absolute path in the program folder).
QString ProgramIconFile();
// Writes the program's shortcut into that folder, creating the folder when
// it is missing (an existing shortcut is replaced): the running program
// with the arguments (the start-up folder gets "/minimize"), its folder as
// the working folder, "QV-Quorvane" as name, the program's icon. True when
// the file was written; false, silently, for an unknown name, a folder that
// cannot be created or a failed write.
bool CreateShortcut(const QString& name, const QString& arguments);

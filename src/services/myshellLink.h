#pragma once
// The one shortcut to the program ("QV-Quorvane.desktop") in the user's
// start-up, desktop and start-menu folders:
//   "STARTUP"    $XDG_CONFIG_HOME/autostart (default ~/.config/autostart)
//   "DESKTOP"    the XDG desktop folder (xdg-user-dir DESKTOP, else
//                $HOME/Desktop)
//   "START MENU" $XDG_DATA_HOME/applications (default ~/.local/share/...)
// Folder names are matched without regard to letter case. An unknown name
// or a folder that does not exist means no action: nothing is created there
// and the shortcut "does not exist". Nothing here shows a message.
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
// Writes the program's shortcut into that folder (an existing one is
// replaced): the running program with the arguments (the start-up folder
// gets "/minimize"), its folder as the working folder, "QV-Quorvane" as
// name. True when the file was written; false, silently, when the folder
// is missing or the write failed.
bool CreateShortcut(const QString& name, const QString& arguments);

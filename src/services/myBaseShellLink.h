#pragma once
// A program shortcut as a freedesktop desktop entry (".desktop" file): the
// launcher file that desktops, start menus and the autostart folder read.
//
// The properties map to the entry's keys:
//   Description      -> Name and Comment
//   ProgramFile      -> the program of Exec
//   Arguments        -> the arguments of Exec (a command line, split the
//                       way a shell would split it: blanks separate,
//                       double or single quotes group)
//   WorkingDirectory -> Path
//   IconFile         -> Icon (left out when empty: the desktop's default)
// IconIndex, HotKey and WindowState have no key in a desktop entry; they
// are kept on the object and neither written nor read.
//
// Exec is written with the quoting and escapes that desktop entries use
// (freedesktop.org), so a program path or argument with blanks, quotes, "$",
// "%" or backslashes reaches the program exactly as given.
#include <QString>
#include <QStringList>

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

class TMyBaseShellLink
{
public:
    TMyBaseShellLink() = default;

    QString Arguments;
    QString Description;
    QString IconFile;
    QString ProgramFile;
    QString LinkFile;
    QString WorkingDirectory;
    quint32 IconIndex = 0;
    quint16 HotKey = 0;
    TWindowState WindowState = TWindowState::wsNormal;

    // Fills the properties from the file LinkFile. False (properties
    // unchanged) when it cannot be read or holds no desktop entry.
    bool Read();
    // Writes LinkFile from the properties, replacing an existing file
    // atomically, and makes it executable for its owner (desktops launch
    // only such files). An empty WorkingDirectory becomes the folder of
    // ProgramFile with a trailing "/" first. False when it cannot be written.
    bool Write();
};

// The Exec value for a program and its arguments: each part quoted when it
// holds a reserved character ("\"", "`", "$" and "\" escaped inside the
// quotes), "%" doubled.
QString DesktopExecLine(const QString& program, const QStringList& arguments);
// The program and arguments of an Exec value (field codes such as "%f"
// dropped); empty for an unbalanced quote.
QStringList ParseDesktopExecLine(const QString& exec);
// The string escapes of a desktop entry value ("\\", "\n", "\t", "\r", and
// "\s" for a leading blank) and their reverse.
QString EscapeDesktopValue(const QString& value);
QString UnescapeDesktopValue(const QString& value);
// A command line split into arguments (blanks separate, quotes group) and
// the reverse, quoting what needs it.
QStringList SplitArguments(const QString& commandLine);
QString JoinArguments(const QStringList& arguments);

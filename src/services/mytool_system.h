#pragma once
// System queries and small platform services: where the system and the
// user's folders are, which operating system runs, whether the program runs
// from a removable drive, the modifier keys, sounds, opening files with
// their program, the clipboard, file icons, HTTP downloads and the sniffing
// of a picture's type from its first bytes.
//
// None of these throws or shows a message; a missing value gives the empty
// text, 0 or false. All are called from the main thread.
#include <QByteArray>
#include <QIcon>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// ---------------------------------------------------------------------------
// Folders, user and operating system
// ---------------------------------------------------------------------------

// The system's own folder: the root of the file system.
QString GetWindowsFolder();

// Folder numbers of GetSpecialFolder, with the values callers use.
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PROGRAMS = 0x0002;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_STARTUP = 0x0007;
constexpr int CSIDL_STARTMENU = 0x000b;
constexpr int CSIDL_MYMUSIC = 0x000d;
constexpr int CSIDL_MYVIDEO = 0x000e;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_FONTS = 0x0014;
constexpr int CSIDL_TEMPLATES = 0x0015;
constexpr int CSIDL_APPDATA = 0x001a;
constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
constexpr int CSIDL_MYPICTURES = 0x0027;
constexpr int CSIDL_PROFILE = 0x0028;

// The user's folder for that number (XDG folders: documents, pictures,
// desktop, autostart, applications ...); empty for a number without an
// equivalent. The folder need not exist.
QString GetSpecialFolder(int folderId);
// The desktop folder: what `xdg-user-dir DESKTOP` names, else
// $HOME/Desktop (also when the tool only answers the home folder itself).
QString GetDesktopFolder();
// $XDG_CONFIG_HOME when absolute, else ~/.config.
QString GetUserConfigFolder();
// GetSpecialFolder(CSIDL_APPDATA): $XDG_DATA_HOME, default ~/.local/share.
QString GetAppDataFolder();
// Where programs are installed: "/usr".
QString GetProgramFilesFolder();
// The logged-on user's name ($USER, else the account name), at most 253
// characters.
QString GetWindowsUserName();

// The operating system as a name and a version in parentheses, such as
// "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)": the PRETTY_NAME of
// /etc/os-release (else NAME and VERSION, else QSysInfo) and the kernel
// version. Read once and kept. Crash reports carry it.
QString GetWindowsVersionText();
// The same from the text of an os-release file and a kernel version; an
// empty name gives "Unknown", an empty version "0".
QString OsVersionTextFrom(const QByteArray& osRelease, const QString& kernelVersion);

// True when the program file lies on the device that holds the root of the
// file system.
bool IsOnWindowsDrive();
// True when the program file lies on a removable drive (a USB stick, a
// memory card) that is not also the system's drive.
bool RunsFromRemovableDrive();
// Whether the block device (a name under /dev such as "sdb1", or its full
// path) is removable or attached through USB, read from the sysfs tree at
// sysfsRoot (normally "/sys"; tests pass a tree of their own).
bool IsRemovableBlockDevice(const QString& device, const QString& sysfsRoot = QStringLiteral("/sys"));

// ---------------------------------------------------------------------------
// Keyboard, sounds, shell, clipboard, memory, icons
// ---------------------------------------------------------------------------

// True while the key is held (the keyboard state the application sees now).
bool IsShiftDown();
bool IsCtrlDown();
bool IsAltDown();

// Plays a WAV file in the background and returns at once. The player is the
// first of pw-play, paplay and aplay found on PATH, started with the file as
// its argument (never through a shell). A missing file or player plays
// nothing and says nothing.
void PlaySoundFile(const QString& fileName);
// The player PlaySoundFile would start, empty when none is installed.
QString FindSoundPlayer();

// Opens a file or folder with its associated program, or a link ("https:",
// "mailto:", "file:") with the program that handles it. False when nothing
// could be started.
bool ShellOpenFile(const QString& fileNameOrUrl);
// Replaces how ShellOpenFile and the other shell calls open a URL (tests);
// an empty function restores QDesktopServices::openUrl.
void SetShellUrlOpener(std::function<bool(const QUrl&)> opener);
// Opens the URL through the installed opener; a "mailto:" URL keeps only
// the fields of the new mail (WithMailtoHeadersOnly).
bool ShellOpenUrl(const QUrl& url);
// A "mailto:" URL with only its to, cc, bcc, subject, body and in-reply-to
// fields (no "attach=" and the like); other URLs as they are.
QUrl WithMailtoHeadersOnly(const QUrl& url);

// Qt's own texts (the buttons of message boxes, the file, colour and font
// dialogs) in the language of the locale, as the system's dialogs speak the
// desktop's language; replaces the translation installed before. False,
// and Qt's English, when the locale has no translation installed.
bool InstallQtTranslations(const QLocale& locale);

// Puts Text on the clipboard as Unicode text; false without a clipboard.
bool CopyTextToClipboard(const QString& text);
// Hands freed heap memory back to the system (used when the main window
// goes to the tray).
void TrimWorkingSet();
// A small icon for the file: the desktop's icon for its type, else the
// theme's icon for its MIME type; a null icon when there is none. The icon
// is a value the caller keeps.
QIcon GetFileIcon(const QString& fileName);

// ---------------------------------------------------------------------------
// Downloads and picture types
// ---------------------------------------------------------------------------

struct TDownloadLimits
{
    // The body may have at most this many bytes; a larger one fails.
    qint64 maxBytes = 64 * 1024 * 1024;
    // Redirects followed (never from https to http); one more fails.
    int maxRedirects = 5;
    // The whole download must end within this time.
    int timeoutMs = 30000;
};

// Downloads the resource with an HTTP GET and waits for it (a local event
// loop that takes no user input runs meanwhile). Only http and https; TLS
// certificates are verified; no cache is read or written; the system's
// proxy settings apply except for the loopback address. True for a status
// from 200 to 399. A 404 or other error status gives false with the error
// page's bytes in data; a body over the size limit, a timeout, too many
// redirects, a connection or TLS error, or a response without a readable
// status give false and empty data. noUI is kept for the callers: no
// dialog is ever shown.
bool DownloadUrl(const QString& url, QByteArray& data, bool noUI = true,
                 const TDownloadLimits& limits = TDownloadLimits());

// The extension (".gif", ".jpg", ".png", ".webp", ".swf", ".bmp", ".pdf",
// ".svg") that fits the first bytes of a picture; empty when none fits. The
// test takes the data without leading and trailing bytes of code 32 or
// below, its first 20 bytes with ASCII letters folded to lower case, and
// the first rule that matches wins.
QString DetectImageType(const QByteArray& data);

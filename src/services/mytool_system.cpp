// System queries and small platform services (mytool_system.h); the HTTP
// download is in mytool_download.cpp.
#include "mytool_system.h"

#include "myglobal.h"
#include "mytool.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTranslator>

#include <malloc.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

// While set, ShellOpenUrl hands links to this function instead of the desktop.
std::function<bool(const QUrl&)> urlOpener;

QString homeFolder()
{
    // cleanPath drops a slash at the end, so xdgUserFolder can compare its answer with the home
    // folder as plain text.
    return QDir::cleanPath(QDir::homePath());
}

// What `xdg-user-dir NAME` answers, else $HOME/fallback. The tool answers
// the home folder itself for a folder that is not configured; that counts
// as not configured, so nothing is ever put straight into the home folder.
QString xdgUserFolder(const QString& name, const QString& fallback)
{
    const QString home = homeFolder();
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-user-dir"));
    if (!tool.isEmpty()) {
        QProcess process;
        // With the null device as input the tool cannot sit waiting for the user, and its messages
        // do not mix with the program's own.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(tool, {name});
        // False also when the tool could not be started or needs more than three seconds; the
        // fallback folder is then used.
        if (process.waitForFinished(3000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0) {
            // The tool ends its answer with a line break, which would otherwise become part of the
            // path.
            const QString answer =
                QDir::cleanPath(QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed());
            if (!answer.isEmpty() && QDir::isAbsolutePath(answer) && answer != home && answer != QLatin1String("/"))
                return answer;
        } else {
            // Ends a tool that is still running before the QProcess object goes away. For one that
            // has already finished with an error, both calls do nothing.
            process.kill();
            process.waitForFinished(1000);
        }
    }
    return home + QLatin1Char('/') + fallback;
}

// The kept operating-system text.
QString& cachedVersionText()
{
    // Created at the first call and handed out by reference, so GetWindowsVersionText can fill it
    // in place.
    static QString text;
    return text;
}

// The device of the program file and of the root folder.
QByteArray programDevice()
{
    const QStorageInfo storage(QCoreApplication::applicationFilePath());
    return storage.isValid() ? storage.device() : QByteArray();
}

QString readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // trimmed() takes off the line break that sysfs puts behind its values, so the caller can
    // compare with "1". A file that cannot be opened reads as empty.
    return QString::fromLatin1(file.read(64)).trimmed();
}

} // namespace

// ---------------------------------------------------------------------------
// Folders, user and operating system
// ---------------------------------------------------------------------------

QString GetWindowsFolder()
{
    return QStringLiteral("/");
}

QString GetUserConfigFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules demand an absolute path here; a relative one is ignored as if the variable
    // were not set.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return homeFolder() + QStringLiteral("/.config");
}

QString GetDesktopFolder()
{
    return xdgUserFolder(QStringLiteral("DESKTOP"), QStringLiteral("Desktop"));
}

// Maps the Windows folder numbers to their counterparts on a Linux desktop. Some cases start the
// xdg-user-dir tool on each call and may wait for it, so the result is worth keeping in a loop.
QString GetSpecialFolder(int folderId)
{
    switch (folderId) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return GetDesktopFolder();
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU: return UserDataFolder() + QStringLiteral("/applications");
    case CSIDL_PERSONAL: return xdgUserFolder(QStringLiteral("DOCUMENTS"), QStringLiteral("Documents"));
    case CSIDL_STARTUP: return GetUserConfigFolder() + QStringLiteral("/autostart");
    case CSIDL_MYMUSIC: return xdgUserFolder(QStringLiteral("MUSIC"), QStringLiteral("Music"));
    case CSIDL_MYVIDEO: return xdgUserFolder(QStringLiteral("VIDEOS"), QStringLiteral("Videos"));
    case CSIDL_MYPICTURES: return xdgUserFolder(QStringLiteral("PICTURES"), QStringLiteral("Pictures"));
    case CSIDL_TEMPLATES: return xdgUserFolder(QStringLiteral("TEMPLATES"), QStringLiteral("Templates"));
    case CSIDL_FONTS: return UserDataFolder() + QStringLiteral("/fonts");
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: return UserDataFolder();
    case CSIDL_PROFILE: return homeFolder();
    // Test for this empty text before adding a file name: "" with "/x" appended would point into
    // the root folder.
    default: return QString();
    }
}

QString GetAppDataFolder()
{
    return GetSpecialFolder(CSIDL_APPDATA);
}

QString GetProgramFilesFolder()
{
    return QStringLiteral("/usr");
}

QString GetWindowsUserName()
{
    QString name = CurrentUserName();
    if (name.isEmpty()) {
        // getpwuid answers null for a user id without an account entry, and otherwise points to
        // storage that later calls may overwrite, so the name is copied at once.
        if (const passwd* account = ::getpwuid(::getuid()))
            name = QString::fromLocal8Bit(account->pw_name);
    }
    return name.left(253);
}

// Builds the text from the contents of an os-release file and reads nothing itself. PRETTY_NAME is
// preferred, then NAME with VERSION, then "Unknown"; the kernel follows in brackets. NAME=Foo and
// VERSION=1 with kernel 6.1 give "Foo 1 (6.1)". When a key appears twice, the later line counts.
QString OsVersionTextFrom(const QByteArray& osRelease, const QString& kernelVersion)
{
    QString prettyName;
    QString name;
    QString version;
    for (const QByteArray& rawLine : osRelease.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips comments, lines without '=' (-1) and lines with nothing in front of it (0).
        if (line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        const QString key = line.left(equals);
        QString value = line.mid(equals + 1).trimmed();
        // The size test keeps a lone quote from being taken for both the opening and the closing
        // one.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // Only escaped double quotes are undone; other backslash sequences stay as written.
        value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        if (key == QLatin1String("PRETTY_NAME"))
            prettyName = value;
        else if (key == QLatin1String("NAME"))
            name = value;
        else if (key == QLatin1String("VERSION"))
            version = value;
    }
    QString text = prettyName;
    // trimmed() removes the joining blank when either part is missing, and leaves an empty text
    // when both are.
    if (text.isEmpty())
        text = (name + QLatin1Char(' ') + version).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Unknown");
    const QString kernel = kernelVersion.trimmed();
    return text + QStringLiteral(" (") + (kernel.isEmpty() ? QStringLiteral("0") : kernel) + QLatin1Char(')');
}

QString GetWindowsVersionText()
{
    QString& text = cachedVersionText();
    // OsVersionTextFrom never returns an empty text, so the files are read only at the first call.
    if (text.isEmpty()) {
        QByteArray osRelease;
        // The copy in /etc takes precedence over the one in /usr/lib. The first file that opens is
        // used, even if it turns out to be empty.
        for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
            QFile file(QString::fromLatin1(path));
            if (file.open(QIODevice::ReadOnly)) {
                osRelease = file.read(16 * 1024);
                break;
            }
        }
        // Qt's product name is dressed up as an os-release line, so it takes the same way through
        // the parser.
        if (osRelease.isEmpty())
            osRelease = "PRETTY_NAME=\"" + QSysInfo::prettyProductName().toUtf8() + '"';
        text = OsVersionTextFrom(osRelease, QSysInfo::kernelVersion());
    }
    return text;
}

bool IsOnWindowsDrive()
{
    const QByteArray device = programDevice();
    const QStorageInfo root = QStorageInfo::root();
    // An unknown program device must not match an unknown root device, hence the test for empty.
    return !device.isEmpty() && root.isValid() && device == root.device();
}

// Tells from the kernel's sysfs tree whether a device is removable. For "/dev/sdb1" the name is
// "sdb1", its entry leads to a folder inside that of the disk "sdb", and the flag is read from
// there. A bare name such as "sdb1" is accepted too.
bool IsRemovableBlockDevice(const QString& device, const QString& sysfsRoot)
{
    QString name = device;
    if (device.startsWith(QLatin1Char('/'))) {
        // /dev/disk/by-label/... and similar names are links to the node.
        const QString node = QFileInfo(device).canonicalFilePath();
        name = QFileInfo(node.isEmpty() ? device : node).fileName();
    }
    // The name becomes part of a path below, and with a slash or ".." it would lead out of
    // class/block.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".."))
        return false;
    // The entries in class/block are links. The resolved path runs through the buses the device
    // hangs on, which the last test of this function relies on.
    const QString entry = QFileInfo(sysfsRoot + QStringLiteral("/class/block/") + name).canonicalFilePath();
    if (entry.isEmpty())
        return false;
    // A partition's own folder lies inside the folder of its disk.
    const QString disk = QFileInfo::exists(entry + QStringLiteral("/partition")) ? QFileInfo(entry).path() : entry;
    // The disk's folder has this flag file, the partition's folder does not.
    if (readSmallFile(disk + QStringLiteral("/removable")) == QLatin1String("1"))
        return true;
    // USB sticks and card readers often say "0" there; their bus tells.
    return entry.contains(QStringLiteral("/usb")) || entry.contains(QStringLiteral("/mmc_host/"));
}

bool RunsFromRemovableDrive()
{
    // A program on the same device as the root folder is not reported, even when the whole system
    // runs from a USB stick.
    if (IsOnWindowsDrive())
        return false;
    const QByteArray device = programDevice();
    // Network shares and memory file systems have device names outside /dev/ and are not block
    // devices.
    return device.startsWith("/dev/") && IsRemovableBlockDevice(QString::fromLocal8Bit(device));
}

// ---------------------------------------------------------------------------
// Keyboard, sounds, shell, clipboard, memory, icons
// ---------------------------------------------------------------------------

bool IsShiftDown()
{
    // Without a GUI application object the cast gives null, and the answer is false without asking
    // for the keyboard state.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool IsCtrlDown()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

bool IsAltDown()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
}

QString FindSoundPlayer()
{
    // The players of PipeWire, PulseAudio and ALSA, in this order; the first one found in the
    // search path is taken.
    for (const char* player : {"pw-play", "paplay", "aplay"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

void PlaySoundFile(const QString& fileName)
{
    // A name with '*' is refused whatever FileExistsEx says about it, since a player needs one
    // definite file.
    if (fileName.isEmpty() || !FileExistsEx(fileName) || fileName.contains(QLatin1Char('*')))
        return;
    const QString player = FindSoundPlayer();
    if (player.isEmpty())
        return;
    // An absolute path never starts with "-", so no player can take the
    // name for an option.
    const QString file = QFileInfo(fileName).absoluteFilePath();
    QStringList arguments;
    // Keeps aplay from printing what it plays; the other two players are called without an option.
    if (QFileInfo(player).fileName() == QLatin1String("aplay"))
        arguments << QStringLiteral("-q");
    arguments << file;
    QProcess process;
    process.setProgram(player);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The player runs on by itself after this object is gone, so the call does not wait for the
    // sound to end. A failed start is passed over in silence.
    process.startDetached();
}

void SetShellUrlOpener(std::function<bool(const QUrl&)> opener)
{
    urlOpener = std::move(opener);
}

QUrl WithMailtoHeadersOnly(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0 || !url.hasQuery())
        return url;
    // Mail programs take more than the message's fields from a mailto link
    // (files to attach, for one); a link from someone else's note may fill
    // only the fields the person sees in the new mail.
    static const QStringList kept = {QStringLiteral("to"),   QStringLiteral("cc"),
                                     QStringLiteral("bcc"),  QStringLiteral("subject"),
                                     QStringLiteral("body"), QStringLiteral("in-reply-to")};
    QStringList items;
    // Split while still encoded: a "%26" inside a value is an ampersand of the text and must not
    // separate items.
    for (const QString& item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // Decoded and lower-cased before the comparison, so "%41ttach" is recognised as "attach"
        // and dropped. An item without '=' gives left(-1), which is the whole item.
        const QString key = QUrl::fromPercentEncoding(item.left(item.indexOf(QLatin1Char('='))).toLatin1())
                                .trimmed()
                                .toLower();
        // The item itself is passed on in its encoded form, just as it stood in the link.
        if (kept.contains(key))
            items << item;
    }
    QUrl result = url;
    // A null text removes the query together with its question mark.
    if (items.isEmpty())
        result.setQuery(QString());
    else
        result.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return result;
}

bool ShellOpenUrl(const QUrl& link)
{
    if (!link.isValid() || link.isEmpty())
        return false;
    // Filtered before the choice below, so an installed opener gets the same link as the desktop.
    const QUrl url = WithMailtoHeadersOnly(link);
    if (urlOpener)
        return urlOpener(url);
    return QDesktopServices::openUrl(url);
}

bool ShellOpenFile(const QString& fileNameOrUrl)
{
    const QString text = fileNameOrUrl.trimmed();
    if (text.isEmpty())
        return false;
    // An absolute path may contain a colon and is still a file. A text without a colon can have no
    // scheme, so it is a file name relative to the working folder; the rest, such as "mailto:...",
    // is taken as a link.
    if (QDir::isAbsolutePath(text) || !text.contains(QLatin1Char(':')))
        return ShellOpenUrl(QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath()));
    // In strict mode a malformed link becomes an invalid QUrl, which ShellOpenUrl answers with
    // false.
    return ShellOpenUrl(QUrl(text, QUrl::StrictMode));
}

bool CopyTextToClipboard(const QString& text)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // Sets only the regular clipboard; the mouse selection of X11 keeps its content.
    clipboard->setText(text, QClipboard::Clipboard);
    return true;
}

// Asks glibc to give unused heap memory back to the system; the 0 means that no spare room is kept
// at the top of the heap.
void TrimWorkingSet()
{
    ::malloc_trim(0);
}

QIcon GetFileIcon(const QString& fileName)
{
    if (fileName.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QIcon();
    const QFileInfo info(fileName);
    QIcon icon;
    // QFileIconProvider belongs to the widgets module and is used only with a QApplication. Under
    // a plain QGuiApplication the icon comes from the theme by MIME type.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        icon = QFileIconProvider().icon(info);
    // An icon can be non-null and still hold no picture in any size, so both are tested.
    if (icon.isNull() || icon.availableSizes().isEmpty()) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
        QIcon themed = QIcon::fromTheme(type.iconName());
        // Themes seldom have an icon for every type; the generic name covers the whole family,
        // such as all text files.
        if (themed.isNull())
            themed = QIcon::fromTheme(type.genericIconName());
        // When the theme has neither icon, the one from before is returned, which may be empty.
        if (!themed.isNull())
            icon = themed;
    }
    return icon;
}

// ---------------------------------------------------------------------------
// Picture types
// ---------------------------------------------------------------------------

QString DetectImageType(const QByteArray& data)
{
    qsizetype begin = 0;
    qsizetype end = data.size();
    while (begin < end && static_cast<unsigned char>(data.at(begin)) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(data.at(end - 1)) <= 32)
        --end;
    // Only the first 20 bytes after leading blanks and control characters are examined, so large
    // data costs no more than small data.
    QByteArray head = data.mid(begin, qMin<qsizetype>(20, end - begin));
    // Lower-cased so that the comparisons below need only one spelling: "GIF89a" becomes "gif89a".
    for (char& ch : head)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');

    if (head.startsWith("gif"))
        return QStringLiteral(".gif");
    if (head.contains("jfif"))
        return QStringLiteral(".jpg");
    // JPEG data without the word "jfif" near its start is known by its first four bytes. They lie
    // outside ASCII, so the lower-casing has left them alone.
    if (head.startsWith("\xFF\xD8\xFF\xDB") || head.startsWith("\xFF\xD8\xFF\xE1"))
        return QStringLiteral(".jpg");
    // In a PNG file a non-ASCII byte stands in front of the letters, so startsWith would miss it.
    if (head.contains("png"))
        return QStringLiteral(".png");
    // A WebP file begins with "RIFF" and a length; its own name follows at offset 8, still within
    // the 20 bytes.
    if (head.contains("webp"))
        return QStringLiteral(".webp");
    if (head.contains("fws"))
        return QStringLiteral(".swf");
    if (head.startsWith("bm"))
        return QStringLiteral(".bmp");
    if (head.startsWith("%pdf-"))
        return QStringLiteral(".pdf");
    if (head.startsWith("<svg"))
        return QStringLiteral(".svg");
    return QString();
}

bool InstallQtTranslations(const QLocale& locale)
{
    static QTranslator* installed = nullptr;
    // The old translator goes first, so at most one is installed. If loading the new one fails,
    // Qt's built-in English texts remain.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    // Until it is installed the translator belongs to this pointer, which deletes it on the
    // failure return below.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // installTranslator does not take ownership, so the static pointer keeps the object alive
    // until the next call deletes it.
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

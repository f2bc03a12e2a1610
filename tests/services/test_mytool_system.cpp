// System queries: picture sniffing, the operating-system text, removable
// drives, the sound player, the shell opener and the clipboard.
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "mytool_system.h"
#include "testsupport.h"

using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Replaces PATH for the lifetime of the object.
class ScopedPath
{
public:
    // The old PATH is read in the initializer list, before the body overwrites it. The environment
    // belongs to the whole process, so the object has to live around both the search for a player
    // and its start.
    explicit ScopedPath(const QString& path) : saved(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~ScopedPath() { qputenv("PATH", saved); }

private:
    QByteArray saved;
};

// Puts the interpreter line in front of body, so callers pass the commands alone. ASSERT_TRUE
// needs a function returning void and leaves this helper only; the calling test runs on after a
// failed write.
void writeScript(const QString& path, const QByteArray& body)
{
    ASSERT_TRUE(writeBytes(path, "#!/bin/sh\n" + body));
    // A file just written has no execute bit, and without one the script could not be started as a
    // program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Looks every 20 ms until the file exists and holds at least one byte; an empty file counts as not
// yet there. With ms at 0 or below it returns false without looking once.
bool waitForFile(const QString& path, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (QFile::exists(path) && QFileInfo(path).size() > 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

TEST(DetectImageType, FirstMatchingRuleWins)
{
    // Data with zero bytes inside is given with its length, since a plain literal ends at the
    // first one: the GIF case is 7 bytes long, the BM case 3. The literal before "Exif" is split
    // because the E would otherwise be read as another hex digit of \x45. In "gif with png later"
    // both words lie within the first 20 bytes, so that case fixes the order of the two rules. The
    // "png" of "a text that says png" takes bytes 17 to 19 and counts; in the next case it starts
    // at 21.
    const struct {
        QByteArray data;
        const char* ext;
    } cases[] = {
        {QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), ".png"},
        {QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01", 12), ".jpg"},  // by the JFIF marker
        {QByteArray("\xFF\xD8\xFF\xDB\x00\x43", 6), ".jpg"},
        {QByteArray("\xFF\xD8\xFF\xE1\x1C\x45" "Exif", 10), ".jpg"},
        {QByteArray("\xFF\xD8\xFF\xE0\x00\x10XXXX", 10), ""},              // neither marker
        {"GIF89a\x01\x00", ".gif"},
        {"gif with png later", ".gif"},
        {QByteArray("RIFF\x24\x00\x00\x00WEBPVP8 ", 16), ".webp"},
        {"FWS\x0A", ".swf"},
        {"CWS\x0A", ""},
        {"BM\x36\x00\x00\x00", ".bmp"},
        {"%PDF-1.7\n", ".pdf"},
        {" \r\n\t<SVG xmlns=\"http://www.w3.org/2000/svg\">", ".svg"},   // blanks trimmed, case folded
        {"<?xml version=\"1.0\"?><svg>", ""},                           // "<svg" must come first
        {"a text that says png", ".png"},                                // within the first 20 bytes
        {"twenty bytes of text png", ""},                                // past them
        {"", ""},
        {"   \n  ", ""},
    };
    // The bytes go into the failure message as hex, because many of them cannot be printed.
    for (const auto& c : cases)
        EXPECT_EQ(DetectImageType(c.data), c.ext) << c.data.toHex().toStdString();
}

TEST(SystemQueries, OperatingSystemText)
{
    // PRETTY_NAME is used although NAME comes first in the text. Its quotes are dropped and the
    // kernel version follows in parentheses.
    EXPECT_EQ(OsVersionTextFrom("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
                                "6.1.0-18-amd64"),
              "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)");
    // Without PRETTY_NAME the text is NAME and VERSION joined by a blank. Single quotes are
    // dropped too, and the comment line is passed over.
    EXPECT_EQ(OsVersionTextFrom("# comment\nNAME=Fedora\nVERSION='39 (Workstation)'\n", "6.5"),
              "Fedora 39 (Workstation) (6.5)");
    // Each of the two parts has its own fallback: "Unknown" for the name, "0" for the kernel.
    EXPECT_EQ(OsVersionTextFrom("", ""), "Unknown (0)");
    // The real system gives some name and a kernel version, kept once read.
    const QString text = GetWindowsVersionText();
    EXPECT_TRUE(text.endsWith(')')) << text.toStdString();
    // A text starting with " (" would mean that the name in front of the kernel version was empty.
    EXPECT_FALSE(text.startsWith(" ("));
    EXPECT_EQ(GetWindowsVersionText(), text);
}

// Builds a small copy of the sysfs layout in a temporary folder and passes it as the root, so the
// answers do not depend on the drives of the machine running the test.
TEST(SystemQueries, RemovableDevicesFromSysfs)
{
    QTemporaryDir sysfs;
    ASSERT_TRUE(sysfs.isValid());
    const QString root = sysfs.path();
    const auto makeDisk = [&](const QString& devicePath, const QString& disk, const char* removable,
                              const QString& partition) {
        // For sda this gives root/devices/pci0000:00/0000:00:17.0/ata1/host0/block/sda. The bus
        // shows only in this path, not in the name of the disk.
        const QString diskFolder = root + "/devices/" + devicePath + "/block/" + disk;
        QDir().mkpath(diskFolder);
        writeBytes(diskFolder + "/removable", QByteArray(removable) + "\n");
        QDir().mkpath(root + "/class/block");
        // The entry under class/block is a link, as in the real sysfs; following it is what leads
        // from a bare device name to the bus.
        QFile::link(diskFolder, root + "/class/block/" + disk);
        if (!partition.isEmpty()) {
            // A partition is a folder inside its disk's folder and has no "removable" file of its
            // own, so the flag must be looked up one level higher.
            QDir().mkpath(diskFolder + "/" + partition);
            writeBytes(diskFolder + "/" + partition + "/partition", "1\n");
            QFile::link(diskFolder + "/" + partition, root + "/class/block/" + partition);
        }
    };
    makeDisk("pci0000:00/0000:00:17.0/ata1/host0", "sda", "0", "sda1");
    // The flag is "0" here, so a yes for sdb1 can come only from the usb part of the path.
    makeDisk("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6", "sdb", "0", "sdb1");
    // The opposite case: no usb in the path, so the yes rests on the flag "1".
    makeDisk("platform/cardreader/host7", "sdc", "1", "sdc1");

    EXPECT_FALSE(IsRemovableBlockDevice("sda1", root));
    EXPECT_FALSE(IsRemovableBlockDevice("sda", root));
    EXPECT_TRUE(IsRemovableBlockDevice("sdb1", root)); // on the USB bus
    EXPECT_TRUE(IsRemovableBlockDevice("sdc1", root)); // its disk says removable
    EXPECT_TRUE(IsRemovableBlockDevice("sdc", root));
    // A name the tree does not hold gives no rather than an error.
    EXPECT_FALSE(IsRemovableBlockDevice("nvme0n1", root));
    // Joined to class/block this name would point to root/class/sdb1, outside the folder of block
    // devices.
    EXPECT_FALSE(IsRemovableBlockDevice("../sdb1", root));
    // The test program runs from the build tree, which is no removable drive.
    EXPECT_FALSE(RunsFromRemovableDrive());
}

TEST(SystemQueries, SoundPlayerGetsTheFileAsItsOnlyArgument)
{
    QTemporaryDir bin;
    QTemporaryDir sounds;
    ASSERT_TRUE(bin.isValid() && sounds.isValid());
    const QString record = bin.path() + "/args.txt";
    // The script writes one argument per line to a .tmp file and then renames it, so waitForFile
    // cannot see a half-written record. mv needs its full path because PATH holds nothing but the
    // test's own folder while the script runs; the loop and printf are built into the shell.
    const QByteArray recordArgs = "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.toLocal8Bit()
        + ".tmp'; /bin/mv '" + record.toLocal8Bit() + ".tmp' '" + record.toLocal8Bit() + "'\n";
    // A name a shell would take apart.
    const QString sound = sounds.path() + "/alarm $(touch x); ring.wav";
    ASSERT_TRUE(writeBytes(sound, "RIFF"));

    {
        // No player on PATH, or a missing file: nothing happens.
        ScopedPath path(bin.path());
        EXPECT_TRUE(FindSoundPlayer().isEmpty());
        PlaySoundFile(sound);
    }

    writeScript(bin.path() + "/aplay", recordArgs);
    {
        ScopedPath path(bin.path());
        EXPECT_EQ(FindSoundPlayer(), bin.path() + "/aplay");
        PlaySoundFile(sound);
        ASSERT_TRUE(waitForFile(record, 30000));
        // aplay gets "-q" and then the file. The name arrives on a single line, blanks, "$(" and
        // ";" included, so it was passed as one argument.
        EXPECT_EQ(QString::fromUtf8(readBytes(record)), "-q\n" + sound + "\n");
        // Without this the next wait would find the old record and return at once.
        QFile::remove(record);

        // pw-play comes first, then paplay.
        writeScript(bin.path() + "/paplay", recordArgs);
        writeScript(bin.path() + "/pw-play", recordArgs);
        // All three players are present now, so the result shows the order of preference and not
        // merely which one exists.
        EXPECT_EQ(FindSoundPlayer(), bin.path() + "/pw-play");
        PlaySoundFile(sound);
        ASSERT_TRUE(waitForFile(record, 30000));
        // Unlike aplay, pw-play is given no option in front of the file.
        EXPECT_EQ(QString::fromUtf8(readBytes(record)), sound + "\n");
        QFile::remove(record);

        PlaySoundFile(sounds.path() + "/missing.wav");
        PlaySoundFile(QString());
        // That nothing happens cannot be waited for, so a player started by mistake gets 300 ms to
        // leave its record.
        QThread::msleep(300);
        EXPECT_FALSE(QFile::exists(record));
    }
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/x"));
}

TEST(SystemQueries, ShellOpenAndClipboard)
{
    QList<QUrl> opened;
    // The opener records the URL instead of starting a program. Its return value of true stands
    // for a successful opening.
    SetShellUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // A plain path becomes a file URL, while a text with a web scheme goes on as the URL it is.
    EXPECT_TRUE(ShellOpenFile("/tmp/some file.txt"));
    EXPECT_TRUE(ShellOpenFile("https://example.org/a?b=1"));
    // Blanks alone are refused before the opener is called, which is why the list holds two
    // entries and not three.
    EXPECT_FALSE(ShellOpenFile("  "));
    // The lambda refers to the local list, so it is taken out before the first ASSERT below can
    // leave the test.
    SetShellUrlOpener(nullptr);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile("/tmp/some file.txt"));
    EXPECT_EQ(opened[1].toString(), "https://example.org/a?b=1");

    ASSERT_TRUE(CopyTextToClipboard(QString::fromUtf8("Grüße\r\nline 2")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Grüße\r\nline 2"));

    // An unknown folder number yields an empty text.
    EXPECT_EQ(GetSpecialFolder(12345), "");
    EXPECT_EQ(GetAppDataFolder(), GetSpecialFolder(CSIDL_APPDATA));
    EXPECT_FALSE(GetWindowsUserName().isEmpty());
}

// Of the fields in a mail link, subject, body, cc and bcc pass in these cases; others are dropped
// and the rest keep their order.
TEST(SystemQueries, MailtoLinksCarryOnlyTheFieldsOfTheNewMail)
{
    // In the third case %61 is an encoded "a", so "%61ttach" has to be recognised as "attach".
    // Both its fields go, and the "?" goes with them. In the fourth the scheme comes out in lower
    // case while "Subject" keeps its spelling. The https link shows that the filter leaves other
    // schemes alone, even with an attach field.
    const struct
    {
        const char* link;
        const char* opened;
    } cases[] = {
        {"mailto:a@example.org?subject=Hi%20there&body=Line%201%0D%0ALine%202&cc=b@example.org",
         "mailto:a@example.org?subject=Hi%20there&body=Line%201%0D%0ALine%202&cc=b@example.org"},
        // Files to attach, in the spellings mail programs know.
        {"mailto:a@example.org?subject=x&attach=/home/u/.ssh/id_rsa&body=y",
         "mailto:a@example.org?subject=x&body=y"},
        {"mailto:a@example.org?ATTACHMENT=%2Fetc%2Fpasswd&%61ttach=~/.gnupg", "mailto:a@example.org"},
        {"MAILTO:a@example.org?Subject=S&X-Mailer=y&Bcc=c@example.org",
         "mailto:a@example.org?Subject=S&Bcc=c@example.org"},
        {"mailto:a@example.org", "mailto:a@example.org"},
        {"https://example.org/?attach=x", "https://example.org/?attach=x"},
    };
    QList<QUrl> opened;
    SetShellUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    for (const auto& c : cases) {
        opened.clear();
        // StrictMode keeps QUrl from repairing the link, so the function gets it as written in the
        // table.
        EXPECT_TRUE(ShellOpenUrl(QUrl(QString::fromLatin1(c.link), QUrl::StrictMode))) << c.link;
        ASSERT_EQ(opened.size(), 1) << c.link;
        // FullyEncoded keeps %20 and %0D%0A in the form used in the table; the default form would
        // turn %20 into a blank.
        EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), QString::fromLatin1(c.opened)) << c.link;
    }
    SetShellUrlOpener(nullptr);
}

TEST(SystemQueries, QtDialogTextsFollowTheLocaleWhereATranslationIsInstalled)
{
    // A function and not a stored text: the lookup has to run again after each change of locale.
    const auto buttonText = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    ASSERT_TRUE(InstallQtTranslations(QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_EQ(buttonText(), QStringLiteral("Abbrechen"));
    ASSERT_TRUE(InstallQtTranslations(QLocale(QLocale::French, QLocale::France)));
    EXPECT_EQ(buttonText(), QStringLiteral("Annuler"));
    // Another locale replaces the translation before it; one without any
    // translation gives Qt's own English.
    InstallQtTranslations(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(buttonText(), QStringLiteral("Cancel"));
    // The return value tells whether a translation was found. False is no failure of the dialogs,
    // which then show the English source text.
    EXPECT_FALSE(InstallQtTranslations(QLocale(QLocale::Zulu, QLocale::SouthAfrica)));
    EXPECT_EQ(buttonText(), QStringLiteral("Cancel"));
}

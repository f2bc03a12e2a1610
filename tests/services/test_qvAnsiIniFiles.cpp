// Ini files in memory, the key=value block and the one-value file access.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "mytool.h"
#include "qvAnsiIniFiles.h"
#include "qvdialogs.h"
#include "testsupport.h"

using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed{&dialogs};

    // Failed writes in these tests need not wait between their attempts.
    void SetUp() override { SetFileRetryWaitPercent(0); }
    void TearDown() override { SetFileRetryWaitPercent(100); }

    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(IniFileTest, TextValuesAreEscapedOnOneLineAndReadBackUnchanged)
{
    const QString file = path("escape.ini");
    const QString value = QStringLiteral("a\r\nb\\c");
    {
        TAnsiIniFile ini(file);
        ini.WriteString("S", "Key", value);
        EXPECT_EQ(ini.ReadRaw("S", "Key"), QByteArray("a\\13\\10b\\92c"));
        EXPECT_EQ(ini.ReadString("S", "Key", QString()), value);
    }
    EXPECT_EQ(readBytes(file), QByteArray("[S]\r\nKey=a\\13\\10b\\92c\r\n"));
    TAnsiIniFile reread(file);
    EXPECT_EQ(reread.ReadString("S", "Key", QString()), value);

    // A stored "\92" followed by the digits 1 and 0 is a backslash, not a LF.
    TAnsiIniFile memory;
    memory.SuppressMissingFileNameMessage = true;
    memory.WriteRaw("S", "Key", "\\9210");
    EXPECT_EQ(memory.ReadString("S", "Key", QString()), QStringLiteral("\\10"));
    // Round trips of texts that look like escapes themselves.
    for (const QString& tricky : {QStringLiteral("\\10"), QStringLiteral("\\\\13\n"), QStringLiteral("\\9\\2")}) {
        memory.WriteString("S", "T", tricky);
        EXPECT_EQ(memory.ReadString("S", "T", QString()), tricky);
    }
}

TEST_F(IniFileTest, ZeroCharactersInAValueCostNoLaterLine)
{
    // A text pasted into a field may carry zero characters; the file's text
    // ends at its first zero byte, so the lines after it were lost at the
    // next start.
    const QChar zero(u'\0');
    const struct
    {
        QString value;
        QString stored;
    } cases[] = {
        {QStringLiteral("ab") + zero + QStringLiteral("cd"), QStringLiteral("abcd")},
        {zero + QStringLiteral("start"), QStringLiteral("start")},
        {QStringLiteral("end") + zero, QStringLiteral("end")},
        {QString(3, zero), QString()},
        {QStringLiteral("line\r\n") + zero + QStringLiteral("\\"), QStringLiteral("line\r\n\\")},
    };
    for (const auto& c : cases) {
        const QString file = path("zero.ini");
        QFile::remove(file);
        {
            TAnsiIniFile ini(file);
            ini.WriteString("General", "Before", "1");
            ini.WriteString("General", "Text", c.value);
            ini.WriteString("General", "After", "2");
            ini.WriteString("Other", "Last", "3");
        }
        EXPECT_FALSE(readBytes(file).contains('\0'));
        TAnsiIniFile reread(file);
        EXPECT_EQ(reread.ReadString("General", "Text", QString()), c.stored);
        EXPECT_EQ(reread.ReadString("General", "After", QString()), QStringLiteral("2"));
        EXPECT_EQ(reread.ReadString("Other", "Last", QString()), QStringLiteral("3"));
    }
    // The one-value access writes through the same object.
    const QString single = path("single.ini");
    ASSERT_TRUE(IniWriteString(single, "S", "A", QStringLiteral("x") + zero + QStringLiteral("y")));
    ASSERT_TRUE(IniWriteString(single, "S", "B", QStringLiteral("z")));
    QString value;
    ASSERT_TRUE(IniReadString(single, "S", "B", QString(), value));
    EXPECT_EQ(value, QStringLiteral("z"));
}

TEST_F(IniFileTest, NamesIgnoreAsciiCaseButKeepBlanks)
{
    const QString file = path("names.ini");
    writeBytes(file, "[general]\r\nLanguage=german.lng\r\nSpaced = x\r\n=nokey\r\n[Other]\r\nlanguage=no\r\n");
    TAnsiIniFile ini(file);
    EXPECT_EQ(ini.ReadString("General", "language", "none"), QStringLiteral("german.lng"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("GENERAL"), QStringLiteral("LANGUAGE"), "none"),
              QStringLiteral("german.lng"));
    // The key ends in a blank; without it nothing is found.
    EXPECT_EQ(ini.ReadString("general", "Spaced", "none"), QStringLiteral("none"));
    EXPECT_EQ(ini.ReadRaw("general", "Spaced "), QByteArray(" x"));
    // A line beginning with "=" has no key.
    EXPECT_FALSE(ini.ValueExists("general", ""));
    EXPECT_TRUE(ini.ValueExists("other", "LANGUAGE"));
    EXPECT_FALSE(ini.ValueExists("missing", "language"));
    // Only A to Z fold: a non-ASCII name compares exactly.
    TAnsiIniFile memory;
    memory.SuppressMissingFileNameMessage = true;
    memory.WriteString(QStringLiteral("Ä"), QStringLiteral("ä"), "1");
    EXPECT_TRUE(memory.ValueExists(QStringLiteral("Ä"), QStringLiteral("ä")));
    EXPECT_FALSE(memory.ValueExists(QStringLiteral("ä"), QStringLiteral("ä")));
}

TEST_F(IniFileTest, FilesEditedByHandAreReadLineByLineAsTheyStand)
{
    const QByteArray longValue(100000, 'x');
    const struct
    {
        QByteArray text;
        const char* section;
        const char* key;
        bool exists;
        QByteArray raw;
    } cases[] = {
        {"\xEF\xBB\xBF[General]\rA=1\rB=2", "general", "B", true, "2"},
        {"[S]\r\nA=1\r\n[S]\r\nA=2\r\nB=3\r\n", "S", "A", true, "1"}, // the first section counts
        {"[S]\r\nA=1\r\n[S]\r\nA=2\r\nB=3\r\n", "S", "B", false, ""},
        {"[S]\nA=1\nA=2\n", "S", "A", true, "1"}, // and its first line of a key
        {"[S]\nK=a=b\n", "S", "K", true, "a=b"},
        {"[S]\nK=a=b\n", "S", "K=a", false, ""},
        {"[S]\nK=[x]\nL=2\n", "S", "L", true, "2"},
        {"[S]\n[x]\nL=2\n", "S", "L", false, ""},      // a line beginning with "[" ends the section
        {"[General\nA=1\n", "Genera", "A", true, "1"}, // the last character is dropped
        {"[General\nA=1\n", "General", "A", false, ""},
        {" \t[S]\t \r\nA=1\r\n", "s", "a", true, "1"},
        {"[S]\n; comment\n#x=1\nA=\n", "S", "#x", true, "1"},
        {"[S]\n; comment\n#x=1\nA=\n", "S", "A", true, ""},
        {"[S]\n; comment\n", "S", "; comment", false, ""},
        {"[\nA=1\n", "", "A", true, "1"},
        {"[S]\nK=" + longValue + "\nL=1\n", "S", "K", true, longValue},
        {QByteArray("[S]\nA=1\0\nB=2\n", 13), "S", "B", false, ""}, // the text ends at a zero byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString() + " / " + c.section + " / " + c.key);
        const QString file = path("hand.ini");
        writeBytes(file, c.text);
        TAnsiIniFile ini(file);
        EXPECT_EQ(ini.ValueExists(c.section, c.key), c.exists);
        EXPECT_EQ(ini.ReadRaw(c.section, c.key), c.raw);
    }
}

TEST_F(IniFileTest, AnsiValuesOfOlderFilesReadAndAreWrittenBackAsUtf8)
{
    const QString file = path("old.ini");
    writeBytes(file, "\xEF\xBB\xBF[Misc]\r\nCity=M\xFCnchen\r\nText=K\xC3\xB6ln\r\n");
    {
        TAnsiIniFile ini(file);
        EXPECT_EQ(ini.ReadString("Misc", "City", QString()), QStringLiteral("München"));
        EXPECT_EQ(ini.ReadString("Misc", "Text", QString()), QStringLiteral("Köln"));
        ini.WriteString("Misc", "City", ini.ReadString("Misc", "City", QString()));
    }
    EXPECT_EQ(readBytes(file), QByteArray("[Misc]\r\nCity=M\xC3\xBCnchen\r\nText=K\xC3\xB6ln\r\n"));
}

TEST_F(IniFileTest, FilesSavedByEditorsInOtherUnicodeFormsReadAsTheirText)
{
    const QString text = QStringLiteral("[General]\r\nCity=M\u00FCnchen\r\nCount=42\r\n");
    auto utf16 = [&text](QSysInfo::Endian order) {
        QByteArray bytes =
            order == QSysInfo::LittleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
        for (const QChar c : text) {
            const char high = static_cast<char>(c.unicode() >> 8);
            const char low = static_cast<char>(c.unicode() & 0xFF);
            bytes.append(order == QSysInfo::LittleEndian ? low : high);
            bytes.append(order == QSysInfo::LittleEndian ? high : low);
        }
        return bytes;
    };
    // UTF-32 as some editors offer it ("\U0001F600" takes a surrogate pair).
    const QString wide = text + QStringLiteral("Face=\U0001F600\r\n");
    auto utf32 = [&wide](QStringConverter::Encoding encoding) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        const QByteArray bytes = encoder.encode(wide);
        return bytes;
    };
    const QByteArray forms[] = {"\xEF\xBB\xBF" + text.toUtf8(), utf16(QSysInfo::LittleEndian),
                                utf16(QSysInfo::BigEndian), utf32(QStringConverter::Utf32LE),
                                utf32(QStringConverter::Utf32BE)};
    for (const QByteArray& bytes : forms) {
        SCOPED_TRACE(bytes.left(4).toHex().constData());
        const bool isUtf32 = bytes.startsWith(QByteArray("\xFF\xFE\0\0", 4)) ||
                             bytes.startsWith(QByteArray("\0\0\xFE\xFF", 4));
        const QString file = path("edited.ini");
        ASSERT_TRUE(writeBytes(file, bytes));
        {
            TAnsiIniFile ini(file);
            EXPECT_EQ(ini.ReadString("General", "City", QString()), QStringLiteral("M\u00FCnchen"));
            EXPECT_EQ(ini.ReadInteger("General", "Count", 0), 42);
        }
        // Only read: the file stays as the editor saved it.
        EXPECT_EQ(readBytes(file), bytes);
        {
            TAnsiIniFile ini(file);
            ini.WriteInteger("General", "Count", 43);
        }
        EXPECT_EQ(readBytes(file), QByteArray("[General]\r\nCity=M\xC3\xBCnchen\r\nCount=43\r\n") +
                                       (isUtf32 ? QByteArray("Face=\xF0\x9F\x98\x80\r\n") : QByteArray()));
    }
}

TEST_F(IniFileTest, ALineThatBeginsLikeAByteOrderMarkStaysALineWhenTheTidyMovesItToTheTop)
{
    // 8-bit lines such as "ÿþ…" in Windows-1252 below blank lines: the tidy
    // drops the blank lines, and the file must not then read as UTF-16 or
    // UTF-32, which would lose every value in it.
    const QByteArray starts[] = {QByteArray("\xFF\xFE]\xA3"), QByteArray("\xFE\xFFx"),
                                 QByteArray("\xEF\xBB\xBFjunk")};
    for (const QByteArray& start : starts) {
        SCOPED_TRACE(start.toHex().constData());
        const QString file = path("moved.ini");
        ASSERT_TRUE(writeBytes(file, "\r\r\r" + start + "\r\n[General]\r\nCity=M\xFCnchen\r\n"));
        {
            TAnsiIniFile ini(file);
            ini.WriteString("Fuzz", "Value", QStringLiteral("<\r\u00FC>"));
            EXPECT_TRUE(ini.UpdateFile());
        }
        const TAnsiIniFile again(file);
        EXPECT_EQ(again.ReadString("Fuzz", "Value", QString()), QStringLiteral("<\r\u00FC>"));
        EXPECT_EQ(again.ReadString("General", "City", QString()), QStringLiteral("M\u00FCnchen"));
    }
}

TEST_F(IniFileTest, NewKeyGoesBelowTheSectionsLastEntry)
{
    const QString file = path("layout.ini");
    writeBytes(file, "[A]\r\none=1\r\n\r\n\r\n[B]\r\ntwo=2\r\n  [C]\r\nthree=3\r\n");
    {
        TAnsiIniFile ini(file);
        ini.WriteInteger("A", "new", 5);
        // An indented header does not end the scan of a section, so "three"
        // counts as an entry of B.
        EXPECT_TRUE(ini.ValueExists("B", "three"));
        ini.WriteBool("C", "flag", true);
        ini.WriteString("D", "last", "x");
    }
    EXPECT_EQ(readBytes(file), QByteArray("[A]\r\none=1\r\nnew=5\r\n\r\n[B]\r\ntwo=2\r\n\r\n  [C]\r\n"
                                          "three=3\r\nflag=1\r\n\r\n[D]\r\nlast=x\r\n"));
}

TEST_F(IniFileTest, ALargeFileWithBlankLinesIsWrittenBackInOnePass)
{
    // 100,000 keys in 10,000 sections, a blank line after every line, as a
    // file grown by hand or by other programs may look: writing one value
    // back tidied it line by line and took 12 s; about 0.1 s now, so the limit leaves room for a busy
    // machine.
    QByteArray text;
    QByteArray tidy;
    for (int section = 0; section < 10000; ++section) {
        const QByteArray header = "[S" + QByteArray::number(section) + "]";
        text += header + "\r\n\r\n";
        tidy += (section ? "\r\n" : "") + header + "\r\n";
        for (int key = 0; key < 10; ++key) {
            const QByteArray line = "Key" + QByteArray::number(key) + "=v\r\n";
            text += line + "\r\n";
            tidy += section == 9999 && key == 9 ? QByteArray("Key9=changed\r\n") : line;
        }
    }
    const QString file = path("large.ini");
    writeBytes(file, text);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(IniWriteString(file, "S9999", "Key9", "changed"));
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_EQ(readBytes(file), tidy);
}

TEST_F(IniFileTest, FileIsWrittenOnlyWhenItsTextChanged)
{
    // Only read: blank lines and LF line ends stay as they are.
    const QString file = path("read.ini");
    const QByteArray original("[S]\n\nk=v\n\n");
    writeBytes(file, original);
    {
        TAnsiIniFile ini(file);
        EXPECT_EQ(ini.ReadString("S", "k", QString()), QStringLiteral("v"));
        ini.WriteString("S", "k", "v"); // the same value changes nothing
    }
    EXPECT_EQ(readBytes(file), original);

    // A missing file is created only when something was written.
    const QString absent = path("absent.ini");
    { TAnsiIniFile ini(absent); }
    EXPECT_FALSE(QFileInfo::exists(absent));
    {
        TAnsiIniFile ini(absent);
        ini.WriteBool("S", "b", false);
    }
    EXPECT_EQ(readBytes(absent), QByteArray("[S]\r\nb=0\r\n"));

    // A rebuilt file is written although its content is the same after tidying.
    {
        TAnsiIniFile ini(file);
        ini.Clear();
        ini.WriteString("S", "k", "v");
    }
    EXPECT_EQ(readBytes(file), QByteArray("[S]\r\nk=v\r\n"));
}

TEST_F(IniFileTest, FailedWriteIsReportedAndTheTextStaysUnsaved)
{
    const QString blocker = path("plainfile");
    writeBytes(blocker, "x");
    TAnsiIniFile ini(blocker + "/inner.ini");
    ini.WriteString("S", "k", "v");
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_TRUE(ini.Modified());

    TAnsiIniFile ok(path("ok.ini"));
    ok.WriteString("S", "k", "v");
    EXPECT_TRUE(ok.Modified());
    EXPECT_TRUE(ok.UpdateFile());
    EXPECT_FALSE(ok.Modified());
}

// An ini that is there but cannot be read gives its defaults and is never
// written: neither a changed value, nor a whole new text as the settings
// writers make it, nor one value through IniWriteString.
TEST_F(IniFileTest, AnIniThatCannotBeReadGivesDefaultsAndIsNeverWritten)
{
    const QByteArray kept = "[S]\r\nk=stored\r\n";
    QStringList names{"pipe.ini", "folder.ini", "large.ini"};
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.ini")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(path("folder.ini")));
    {
        QFile large(path("large.ini"));
        ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.write(kept) == kept.size());
        ASSERT_TRUE(large.resize(qint64(300) * 1024 * 1024)); // sparse
    }
    if (::geteuid() != 0) {
        // Rights count only for an account other than root.
        writeBytes(path("noright.ini"), kept);
        ASSERT_EQ(::chmod(QFile::encodeName(path("noright.ini")).constData(), 0200), 0);
        names << "noright.ini";
    }
    const auto state = [](const QString& file) {
        const QFileInfo info(file);
        return QStringList{QString::number(info.isFile()), QString::number(info.isDir()),
                           QString::number(info.size()), info.lastModified().toString(Qt::ISODateWithMs)};
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString file = path(name);
        const QStringList before = state(file);
        {
            TAnsiIniFile ini(file);
            EXPECT_TRUE(ini.Unreadable());
            EXPECT_EQ(ini.ReadString("S", "k", "default"), "default");
            ini.WriteString("S", "k", "changed");
            EXPECT_FALSE(ini.UpdateFile());
        }
        {
            TAnsiIniFile ini(file);
            ini.Clear();
            ini.WriteString("General", "Language", "english.lng");
        }
        EXPECT_FALSE(IniWriteString(file, "S", "k", "one"));
        EXPECT_EQ(state(file), before);
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // A missing or empty file is a fresh start.
    writeBytes(path("empty.ini"), "");
    for (const char* name : {"missing.ini", "empty.ini"}) {
        TAnsiIniFile ini(path(name));
        EXPECT_FALSE(ini.Unreadable());
        ini.WriteString("S", "k", "v");
        EXPECT_TRUE(ini.UpdateFile());
        EXPECT_EQ(readBytes(path(name)), QByteArray("[S]\r\nk=v\r\n"));
    }
}

namespace {

bool isMountPoint(const QString& folder)
{
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    return info.open(QIODevice::ReadOnly) && info.readAll().contains(' ' + QFile::encodeName(folder) + ' ');
}

} // namespace

// A disk that fails to read a file (a bad sector, a stick pulled half out):
// a FAT image in user space whose only file has its second cluster marked
// bad. Its ini reads as empty and is not written over.
TEST_F(IniFileTest, AnIniThatGivesAReadErrorIsNotWrittenOver)
{
    const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"), {"/usr/sbin", "/sbin"});
    const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
    if (mkfs.isEmpty() || fusefat.isEmpty() || ::access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "needs mkfs.fat, fusefat and /dev/fuse";
    const QString image = path("disk.img");
    const QString disk = path("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    ASSERT_EQ(QProcess::execute(mkfs, {QStringLiteral("-C"), image, QStringLiteral("2048")}), 0);
    // In the foreground: the image is whole only once its process has ended.
    QProcess fuse;
    const auto mount = [&] {
        fuse.start(fusefat, {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("rw+"), image, disk});
        return fuse.waitForStarted(10000) &&
               QTest::qWaitFor([&] { return isMountPoint(disk) || fuse.state() == QProcess::NotRunning; },
                               10000) &&
               isMountPoint(disk);
    };
    const auto unmount = [&] {
        if (QProcess::execute(QStringLiteral("umount"), {disk}) != 0)
            QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), disk});
        return fuse.waitForFinished(10000) && !isMountPoint(disk);
    };
    if (!mount())
        GTEST_SKIP() << "fusefat could not mount the image here";
    const QString file = disk + "/settings.ini";
    const QByteArray kept = "[General]\r\nLanguage=german.lng\r\n; " + QByteArray(6000, 'x') + "\r\n";
    {
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly) && ini.write(kept) == kept.size());
    }
    ASSERT_TRUE(unmount());
    {
        // FAT12: the entry of the file's first cluster (2) says "bad" in both
        // tables, so the read fails past it.
        QFile img(image);
        ASSERT_TRUE(img.open(QIODevice::ReadWrite));
        const QByteArray boot = img.read(512);
        const auto word = [&boot](int at) { return quint8(boot[at]) | quint8(boot[at + 1]) << 8; };
        const int sector = word(11);
        const int reserved = word(14);
        const int fatSectors = word(22);
        for (int fat = 0; fat < quint8(boot[16]); ++fat) {
            const qint64 at = qint64(reserved + fat * fatSectors) * sector + 3;
            ASSERT_TRUE(img.seek(at));
            QByteArray entry = img.read(2);
            entry[0] = char(0xF7);
            entry[1] = char((quint8(entry[1]) & 0xF0) | 0x0F);
            ASSERT_TRUE(img.seek(at) && img.write(entry) == 2);
        }
    }
    ASSERT_TRUE(mount());
    const auto unmountAtEnd = qScopeGuard([&] { unmount(); });
    {
        QFile broken(file);
        QByteArray bytes;
        if (!broken.open(QIODevice::ReadOnly) || (bytes = broken.readAll(), broken.error() == QFile::NoError))
            GTEST_SKIP() << "the marked cluster gave no read error here";
    }
    {
        TAnsiIniFile ini(file);
        EXPECT_TRUE(ini.Unreadable());
        EXPECT_EQ(ini.ReadString("General", "Language", "english.lng"), "english.lng");
        ini.Clear();
        ini.WriteString("General", "Language", "english.lng");
    }
    EXPECT_FALSE(IniWriteString(file, "General", "Language", "english.lng"));
    // Still the file that was there: its size, and its read error (a file
    // written in its place would read).
    QFile broken(file);
    EXPECT_EQ(broken.size(), kept.size());
    QByteArray bytes;
    EXPECT_TRUE(!broken.open(QIODevice::ReadOnly) ||
                (bytes = broken.readAll(), broken.error() != QFile::NoError));
}

TEST_F(IniFileTest, IniWithoutFileNameTellsOnWrite)
{
    {
        TAnsiIniFile ini;
        ini.WriteString("S", "k", "v");
    }
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("TAnsiIniFile: missing filename"));

    dialogs.clear();
    TAnsiIniFile quiet;
    quiet.SuppressMissingFileNameMessage = true;
    quiet.WriteString("S", "k", "v");
    EXPECT_FALSE(quiet.UpdateFile());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(IniFileTest, TypedReadsFallBackToTheirDefaults)
{
    TAnsiIniFile ini;
    ini.SuppressMissingFileNameMessage = true;
    ini.Lines().SetTextStr("[T]\r\none=1\r\nzero=0\r\nword=yes\r\nempty=\r\nneg=-7\r\nlead= 5\r\ntrail=5 \r\n"
                           "huge=99999999999\r\nmin=-2147483648\r\n");
    EXPECT_TRUE(ini.ReadBool("T", "one", false));
    EXPECT_FALSE(ini.ReadBool("T", "zero", true));
    EXPECT_TRUE(ini.ReadBool("T", "word", true));
    EXPECT_FALSE(ini.ReadBool("T", "missing", false));
    EXPECT_EQ(ini.ReadString("T", "empty", "def"), QStringLiteral("def"));
    EXPECT_EQ(ini.ReadInteger("T", "neg", 0), -7);
    EXPECT_EQ(ini.ReadInteger("T", "lead", 0), 5);
    EXPECT_EQ(ini.ReadInteger("T", "trail", 0), 0);
    EXPECT_EQ(ini.ReadInteger("T", "huge", 3), 3);
    EXPECT_EQ(ini.ReadInteger("T", "min", 0), -2147483647 - 1);
    EXPECT_EQ(ini.ReadInteger("T", "word", 9), 9);
}

TEST_F(IniFileTest, SimpleIniReadsTheFirstMatchingLine)
{
    TMySimpleIni block("open");
    block.SetText("  \tcmd=open\r\nFILE=/home/u/a\\10b\r\nfile=second\r\nnote=Gr\xC3\xBC\xC3\x9F" "e\r\nansi=\xE4");
    EXPECT_EQ(block.Lines().Get(0), QByteArray("cmd=open"));
    EXPECT_EQ(block.ReadString("Cmd", "x"), QStringLiteral("open"));
    EXPECT_EQ(block.ReadString("file", "x"), QStringLiteral("/home/u/a\nb"));
    EXPECT_EQ(block.ReadString(QStringLiteral("note"), "x"), QStringLiteral("Grüße"));
    EXPECT_EQ(block.ReadString("ansi", "x"), QStringLiteral("ä"));
    EXPECT_EQ(block.ReadString("fil", "x"), QStringLiteral("x"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(IniFileTest, OneValueAccessThroughTheFile)
{
    const QString file = path("one.ini");
    QString value;
    EXPECT_TRUE(IniReadString(file, "general", "Portable", "0", value));
    EXPECT_EQ(value, QStringLiteral("0"));

    EXPECT_TRUE(IniWriteString(file, "general", "Portable", "1"));
    EXPECT_TRUE(IniWriteString(file, "general", "Portable", "1"));
    EXPECT_TRUE(IniReadString(file, "General", "portable", "0", value));
    EXPECT_EQ(value, QStringLiteral("1"));
    EXPECT_EQ(readBytes(file), QByteArray("[general]\r\nPortable=1\r\n"));

    const QString blocker = path("plainfile");
    writeBytes(blocker, "x");
    EXPECT_FALSE(IniWriteString(blocker + "/inner.ini", "general", "k", "v"));
}

// The ZIP functions: masks, single entries as text and stream, packing a
// folder by masks.
#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include "myglobal.h"
#include "mytool.h"
#include "myzip.h"
#include "test_backup_support.h"
#include "testsupport.h"

using testsupport::writeBytes;

// A mask has to cover the whole name: "*.htm" refuses "a.html", and a name with text before
// "picture" does not fit "picture*.*".
TEST(MyZipMasks, FolderSearchRule)
{
    struct Case
    {
        const char* name;
        const char* mask;
        bool matches;
    };
    // The question mark stands for exactly one character, so "a?.txt" takes "a1.txt" but not
    // "a.txt". A star may stand for nothing or for several dots and letters.
    const Case cases[] = {
        {"README", "*.*", true},         // no dot: still every name
        {"a.b.c", "*.*", true},
        {"Index.HTM", "*.htm", true},    // letter case ignored
        {"a.htm.htm", "*.htm", true},    // the star takes what it needs
        {"a.html", "*.htm", false},
        {"picture1", "picture*.*", true}, // trailing ".*" optional
        {"picture1.jpg", "picture*.*", true},
        {"mypicture.jpg", "picture*.*", false},
        {"quorvaneautobackup_2026-12-15.zip", "quorvaneautobackup*.zip", true},
        {"quorvaneautobackup_2026-12-15.zip.tmp", "quorvaneautobackup*.zip", false},
        {"a1.txt", "a?.txt", true},
        {"a.txt", "a?.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZipMaskMatches(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.matches)
            << c.name << " / " << c.mask;
}

TEST(MyZipEntries, TextAndStreamRoundTrip)
{
    QTemporaryDir dir;
    const QString zip = dir.path() + "/mail.zip";
    const QByteArray html = "<html>\xC3\xA4</html>";
    ASSERT_TRUE(StoreTextInZip(zip, "export\\index.htm", "", html)); // created, "\" stored as "/"
    // The length is given because the data starts with a zero byte, which would end a plain C
    // string at once.
    ASSERT_TRUE(StoreTextInZip(zip, QString::fromUtf8("bild_ä.png"), "", QByteArray("\x00\x01\x02", 3)));
    // The entries are listed in the order they were stored, and the umlaut in the second name
    // survives the trip through the archive.
    EXPECT_EQ(backuptest::zipEntryNames(zip), (QStringList{"export/index.htm", QString::fromUtf8("bild_ä.png")}));
    EXPECT_EQ(LoadTextFromZip(zip, "export\\index.htm", ""), html);
    EXPECT_EQ(LoadTextFromZip(zip, "export/index.htm", ""), html);

    // Storing under the same name replaces the entry.
    ASSERT_TRUE(StoreTextInZip(zip, "export/index.htm", "", "new"));
    EXPECT_EQ(LoadTextFromZip(zip, "export/index.htm", ""), QByteArray("new"));
    // The count stays at 2, so the old entry is gone and not merely hidden behind a second one of
    // the same name.
    EXPECT_EQ(backuptest::zipEntryNames(zip).size(), 2);

    // A stream is emptied first and left at position 0.
    QBuffer stream;
    // This content is longer than the three bytes loaded next, so a missing truncation would leave
    // a tail behind them.
    stream.setData("old content that is longer");
    stream.open(QIODevice::ReadWrite);
    ASSERT_TRUE(LoadEntryFromZip(zip, QString::fromUtf8("bild_ä.png"), "", stream));
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(stream.data(), QByteArray("\x00\x01\x02", 3));
    // A failed load empties the stream as well, so the caller never finds the previous entry's
    // data in it.
    EXPECT_FALSE(LoadEntryFromZip(zip, "missing", "", stream));
    EXPECT_TRUE(stream.data().isEmpty());
}

TEST(MyZipEntries, PasswordsScrambleTheSameWayEveryTime)
{
    // An empty password stays empty, which the storing functions take as no encryption.
    EXPECT_TRUE(ScrambleZipPassword("").isEmpty());
    const QByteArray password = "geheim\xE4";
    const QByteArray scrambled = ScrambleZipPassword(password);
    ASSERT_EQ(scrambled.size(), password.size());
    // XOR of the plain and the scrambled byte gives the key byte. Each one is at least 128, so its
    // top bit is set and an ASCII character can never scramble to zero.
    for (qsizetype i = 0; i < password.size(); ++i)
        EXPECT_GE(quint8(scrambled[i] ^ password[i]), 128) << i;
    EXPECT_EQ(ScrambleZipPassword(password), scrambled);
    // RandSeed is the state of the shared generator. The scrambling must start from its own
    // setting and not from this value, or a password would not open its archive again later.
    RandSeed = 12345; // whatever the generator did before
    EXPECT_EQ(ScrambleZipPassword(password), scrambled);

    // The start value is a setting: another value scrambles differently.
    AAA.ZipPasswordSeed = AAA_STRUCT::DefaultZipPasswordSeed + 1;
    EXPECT_NE(ScrambleZipPassword(password), scrambled);
    // The setting is global, so it goes back to the default for the tests that run afterwards.
    AAA.ZipPasswordSeed = AAA_STRUCT::DefaultZipPasswordSeed;
    EXPECT_EQ(ScrambleZipPassword(password), scrambled);
}

TEST(MyZipEntries, APasswordEncryptsTheEntriesAndIsNeededToReadThem)
{
    // A password whose first byte scrambles to a zero byte.
    const char firstKey = char(ScrambleZipPassword(QByteArray(1, '\0'))[0]);
    // Scrambling a zero byte gives the bare key byte, because 0 XOR key is key. A password that
    // starts with this very byte therefore scrambles to key XOR key, which is zero.
    const QByteArray zeroing = QByteArray(1, firstKey) + "abc";
    ASSERT_EQ(ScrambleZipPassword(zeroing)[0], '\0');

    const QByteArray text = "the secret text of the note";
    // The same checks run for an ordinary password and for the one with the zero byte, since
    // scrambled passwords must be handled by length and not as C strings.
    for (const QByteArray& password : {QByteArray("geheim"), zeroing}) {
        SCOPED_TRACE(password.toHex().constData());
        QTemporaryDir dir;
        const QString zip = dir.path() + "/locked.zip";
        ASSERT_TRUE(StoreTextInZip(zip, "note.htm", password, text));
        // The raw bytes of the archive must not show a word of the note.
        EXPECT_FALSE(testsupport::readBytes(zip).contains("secret"));
        TMyZipper zipper;
        ASSERT_TRUE(zipper.Open(zip, TMyZipper::OpenMode::Read));
        TMyZipper::Entry entry;
        ASSERT_TRUE(zipper.EntryAt(zipper.FindEntry("note.htm"), entry));
        EXPECT_TRUE(entry.isEncrypted);
        zipper.Discard();

        EXPECT_EQ(LoadTextFromZip(zip, "note.htm", password), text);
        // Without the password, with a wrong one, and with one that differs
        // only after the byte that scrambles to zero: nothing.
        EXPECT_TRUE(LoadTextFromZip(zip, "note.htm", "").isEmpty());
        EXPECT_TRUE(LoadTextFromZip(zip, "note.htm", "wrong").isEmpty());
        // "geheim" becomes "geheix" here. For the other password only the last letter changes, so
        // code that stopped at the leading zero byte would take both as the same empty password.
        EXPECT_TRUE(LoadTextFromZip(zip, "note.htm", password.left(password.size() - 1) + "x").isEmpty());
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        EXPECT_TRUE(LoadEntryFromZip(zip, "note.htm", password, stream));
        EXPECT_EQ(stream.data(), text);
    }

    // An empty password writes no encryption.
    QTemporaryDir dir;
    const QString zip = dir.path() + "/open.zip";
    ASSERT_TRUE(StoreTextInZip(zip, "note.htm", "", text));
    TMyZipper zipper;
    ASSERT_TRUE(zipper.Open(zip, TMyZipper::OpenMode::Read));
    TMyZipper::Entry entry;
    ASSERT_TRUE(zipper.EntryAt(zipper.FindEntry("note.htm"), entry));
    // The flag is read from the entry itself, so this holds for any reader of the archive.
    EXPECT_FALSE(entry.isEncrypted);
}

TEST(MyZipEntries, FailuresGiveEmptyResults)
{
    QTemporaryDir dir;
    const QString notZip = dir.path() + "/text.zip";
    writeBytes(notZip, "this is no zip file");
    // A missing archive, a file of another format and an empty entry name all give an empty
    // result, which looks the same as an entry with no content.
    EXPECT_TRUE(LoadTextFromZip(dir.path() + "/missing.zip", "a", "").isEmpty());
    EXPECT_TRUE(LoadTextFromZip(notZip, "a", "").isEmpty());
    EXPECT_TRUE(LoadTextFromZip(notZip, "", "").isEmpty());
    // An empty entry name is refused, and the refusal leaves no new archive behind.
    EXPECT_FALSE(StoreTextInZip(dir.path() + "/new.zip", "", "", "x"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/new.zip"));
    // A file that is no ZIP is not written over.
    EXPECT_FALSE(StoreTextInZip(notZip, "a", "", "x"));
    EXPECT_EQ(testsupport::readBytes(notZip), QByteArray("this is no zip file"));
}

TEST(MyZipFolder, IncludeAndExcludeMasks)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/export";
    // Each file holds its own name as content. The mix covers an upper-case extension and a name
    // without a dot.
    for (const char* name : {"index.htm", "page.htm", "other.HTM", "picture1.jpg", "picture2", "notes.txt"})
        writeBytes(folder + "/" + name, name);
    writeBytes(folder + "/sub/deep.htm", "deep");
    // The link's name fits "*.htm", yet it is missing from the entries expected below: links are
    // not packed.
    ASSERT_EQ(::symlink("/etc/hostname", QFile::encodeName(folder + "/link.htm").constData()), 0);

    const QString zip = folder + "/mail.zip"; // inside the packed folder
    // Each item reads as "include ; exclude". The first takes page.htm, other.HTM and sub/deep.htm
    // but leaves out index.htm. The last has no include part and so adds nothing.
    ASSERT_TRUE(ZipFolder(zip, folder, {"*.htm ; index.htm", "picture*.*", ";notes.txt"}, false));
    QStringList names = backuptest::zipEntryNames(zip);
    // The order in which a folder is read is not fixed, so the names are sorted before the
    // comparison.
    names.sort();
    EXPECT_EQ(names, (QStringList{"other.HTM", "page.htm", "picture1.jpg", "picture2", "sub/deep.htm"}));
    EXPECT_EQ(LoadTextFromZip(zip, "sub/deep.htm", ""), QByteArray("deep"));

    // A folder that does not exist is a failure and not an empty archive.
    EXPECT_FALSE(ZipFiles(dir.path() + "/x.zip", dir.path() + "/missing", "*.*", ""));
}

TEST(MyZipper, StoredEntriesKeepTimeAndDetectDamage)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/a.bin";
    // The size is 10000 + 6 + 10000 = 20006 bytes, and the word in the middle is the spot that
    // gets damaged later.
    writeBytes(file, QByteArray(10000, 'q') + "MIDDLE" + QByteArray(10000, 'r'));
    // The seconds are even because the classic ZIP time field counts in steps of two seconds; an
    // odd value might come back changed.
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 8));
    {
        // Qt sets a file time only on an open file. The block closes the file again before it is
        // packed.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    const QString zip = dir.path() + "/t.zip";
    {
        TMyZipper zipper;
        ASSERT_TRUE(zipper.Open(zip, TMyZipper::OpenMode::Replace));
        ASSERT_TRUE(zipper.AddFile("a.bin", file, true));
        ASSERT_TRUE(zipper.AddFolder("empty"));
        // A source that cannot be read makes only this call fail. The archive still closes
        // properly and holds the two entries added before.
        EXPECT_FALSE(zipper.AddFile("missing", dir.path() + "/missing", true));
        ASSERT_TRUE(zipper.Close());
    }
    {
        TMyZipper zipper;
        ASSERT_TRUE(zipper.Open(zip, TMyZipper::OpenMode::Read));
        ASSERT_EQ(zipper.EntryCount(), 2);
        TMyZipper::Entry entry;
        ASSERT_TRUE(zipper.EntryAt(0, entry));
        EXPECT_EQ(entry.size, 20006);
        EXPECT_EQ(entry.mtime, when.toSecsSinceEpoch());
        ASSERT_TRUE(zipper.EntryAt(1, entry));
        EXPECT_TRUE(entry.isFolder);
        // The intact entry passes first, so the failure after the damage is due to the damage
        // alone.
        EXPECT_TRUE(zipper.TestEntry(0));
    }
    ASSERT_TRUE(backuptest::damageStoredEntry(zip, "MIDDLE"));
    TMyZipper zipper;
    ASSERT_TRUE(zipper.Open(zip, TMyZipper::OpenMode::Read));
    EXPECT_FALSE(zipper.TestEntry(0));
    QByteArray data;
    EXPECT_FALSE(zipper.ReadEntry(0, data));
    // A failed read hands back no partial data.
    EXPECT_TRUE(data.isEmpty());
}

// An entry that unpacks to more than its directory says (a forged length,
// as a ZIP bomb may give) hands on not one byte past that length.
TEST(MyZipper, AnEntryLongerThanItsDirectorySaysIsCutAtThatLength)
{
    QTemporaryDir dir;
    const QString zip = dir.path() + "/forged.zip";
    ASSERT_TRUE(backuptest::makeZip(zip, {{"zeros.bin", QByteArray(1024 * 1024, '\0')}}));
    QByteArray bytes = testsupport::readBytes(zip);
    // ZIP stores numbers with the lowest byte first, so 1000, which is 0x3E8, is written as E8 03
    // 00 00.
    const auto setLength = [&bytes](qsizetype at, quint32 length) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    };
    // This signature starts a record of the central directory, while "PK\x03\x04" starts the local
    // header at the front of the file. With a single entry the first hit is its record.
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_TRUE(bytes.startsWith(QByteArray("PK\x03\x04", 4)) && central > 0);
    // Both lengths are changed alike, so the forgery shows only when the data unpacks to more than
    // 1000 bytes and not as a mismatch between the two headers.
    setLength(22, 1000);           // the local header's length
    setLength(central + 24, 1000); // the directory's
    ASSERT_TRUE(writeBytes(zip, bytes));

    TMyZipper zipper;
    ASSERT_TRUE(zipper.Open(zip, TMyZipper::OpenMode::Read));
    TMyZipper::Entry entry;
    ASSERT_TRUE(zipper.EntryAt(0, entry));
    ASSERT_EQ(entry.size, 1000);
    qint64 handedOn = 0;
    // The callback accepts every block, so the false result comes from the reader and not from a
    // refusal here.
    EXPECT_FALSE(zipper.ReadEntry(0, [&handedOn](const char*, qint64 length) {
        handedOn += length;
        return true;
    }));
    EXPECT_LE(handedOn, 1000);
    EXPECT_FALSE(zipper.TestEntry(0));
}

// The encrypted note file: the hex-and-XOR layer, the file layout and its key
// rules, the reader's checks and fall-backs, a stored fixture with an RTF
// payload, and the conversions between the plain and the encrypted form.
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

#include "myblowfish.h"
#include "encryptednote.h"
#include "mytool.h"
#include "qvdialogs.h"
#include "qvrichtext.h"
#include "testsupport.h"

using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

const QByteArray kMarkerLine = QByteArrayLiteral("*** QV-Quorvane encrypted file ***\r\n");

// A note with a bold word, a coloured word and a small picture.
QByteArray formattedNoteBytes(const QString& text = QStringLiteral("Secret plan"))
{
    RichTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(text + QLatin1Char(' '), bold);
    QTextCharFormat red;
    red.setForeground(QColor(200, 0, 0));
    cursor.insertText(QStringLiteral("in red\u00e9 "), red);
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 240));
    qvrichtext::InsertImage(cursor, picture);
    return qvrichtext::WriteRvf(doc);
}

int imageCount(const QTextDocument& doc)
{
    int count = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                ++count;
    return count;
}

// Replaces line number `index` (0-based) of the header.
QByteArray withHeaderLine(const QByteArray& file, int index, const QByteArray& line)
{
    QList<QByteArray> parts;
    QByteArray rest = file;
    for (int i = 0; i < 4; ++i) {
        const qsizetype end = rest.indexOf("\r\n");
        parts << rest.left(end);
        rest = rest.mid(end + 2);
    }
    parts[index] = line;
    QByteArray result;
    for (const QByteArray& part : parts)
        if (!part.isNull())
            result += part + "\r\n";
    return result + rest;
}

} // namespace

TEST(EncryptedNoteXorHex, EncodeAndDecodeRules)
{
    // Empty key: the plain bytes as lower-case hex.
    EXPECT_EQ(XorHexEncode(QByteArray("\x00\xff"
                                      "A",
                                      3),
                           QByteArray()),
              QByteArray("00ff41"));
    // The key repeats: 'a'^'k' = 0x0a, 'b'^'e' = 0x07, 'c'^'k' = 0x08.
    EXPECT_EQ(XorHexEncode("abc", "ke"), QByteArray("0a0708"));
    EXPECT_EQ(XorHexDecode("0a0708", "ke"), QByteArray("abc"));
    // An odd last character is ignored; a pair that is no hex number is 32
    // before the XOR; upper-case digits read too.
    EXPECT_EQ(XorHexDecode("414", QByteArray()), QByteArray("A"));
    EXPECT_EQ(XorHexDecode("zz41", QByteArray()), QByteArray(" A"));
    EXPECT_EQ(XorHexDecode("g1", "\x01"), QByteArray("!"));
    EXPECT_EQ(XorHexDecode("FF", QByteArray()), QByteArray("\xff"));
    const QByteArray all = [] {
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes += char(i);
        return bytes;
    }();
    EXPECT_EQ(XorHexDecode(XorHexEncode(all, "K7M2QW9"), "K7M2QW9"), all);
}

TEST(EncryptedNoteFile, LayoutAndFrameSizes)
{
    // Body = the cipher frame of the hex text: 8 length digits + 2 bytes per
    // plain byte, at least 64, rounded up to a multiple of 8.
    struct Case
    {
        int plainBytes;
        int bodyBytes;
    };
    for (const Case c : {Case{0, 64}, Case{28, 64}, Case{29, 72}, Case{100, 208}, Case{5000, 10008}}) {
        const QByteArray plain(c.plainBytes, 'p');
        const QByteArray file = BuildEncryptedNote(plain, QStringLiteral("pw"));
        ASSERT_TRUE(IsEncryptedNoteData(file));
        const TEncryptedNoteParts parts = SplitEncryptedNote(file);
        EXPECT_EQ(parts.Body.size(), c.bodyBytes) << c.plainBytes;
        EXPECT_EQ(parts.Version, 2);
        EXPECT_EQ(parts.PlainChecksum, StrChecksum(plain));
        EXPECT_EQ(parts.BodyChecksum, StrChecksum(parts.Body));
        const QByteArray header = kMarkerLine + "version=2\r\nchecksum=" + StrChecksum(plain) +
                                  "\r\nchecksum2=" + StrChecksum(parts.Body) + "\r\n";
        EXPECT_EQ(file.left(header.size()), header);
        EXPECT_EQ(file.size(), header.size() + c.bodyBytes);
    }
    EXPECT_EQ(kMarkerLine.size(), EncryptedNoteMarkerLength + 2);
    // No password, no file.
    EXPECT_TRUE(BuildEncryptedNote("x", QString()).isEmpty());
    // The plain bytes never appear in the file, nor their hex form.
    const QByteArray secret = formattedNoteBytes();
    const QByteArray file = BuildEncryptedNote(secret, QStringLiteral("pw"));
    EXPECT_FALSE(file.contains("Secret plan"));
    EXPECT_FALSE(file.contains(XorHexEncode("Secret", QByteArray())));
}

TEST(EncryptedNoteFile, KeyRules)
{
    // The hex key follows the password's length in UTF-16 code units.
    EXPECT_EQ(EncryptedNoteHexKey(QStringLiteral("abc")),
              NumberToCheckText(3 + CheckTextConstant).toLatin1());
    EXPECT_EQ(EncryptedNoteHexKey(QStringLiteral("\U0001F511")), EncryptedNoteHexKey(QStringLiteral("ab")));
    EXPECT_GE(EncryptedNoteHexKey(QStringLiteral("x")).size(), 7);

    const QByteArray plain = formattedNoteBytes();
    const QString long60 = QString(56, QLatin1Char('k')) + QStringLiteral("1234");
    struct Case
    {
        QString writtenWith;
        QString openedWith;
        bool opens;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abc"), true},
        {QStringLiteral("abc"), QStringLiteral("ABC"), false},  // case counts
        {QStringLiteral("abc"), QStringLiteral("abcX"), false}, // same cipher key ("X" padding), other length
        {QStringLiteral("p\u00e4ss \u20ac"), QStringLiteral("p\u00e4ss \u20ac"), true},
        {long60, QString(56, QLatin1Char('k')) + QStringLiteral("9999"), true}, // cipher key cut at 56 bytes
        {long60, QString(56, QLatin1Char('k')) + QStringLiteral("99999"), false},
    };
    for (const Case& c : cases) {
        const TDecryptedNote note =
            DecryptEncryptedNote(BuildEncryptedNote(plain, c.writtenWith), c.openedWith);
        EXPECT_EQ(note.Status == TEncryptedNoteStatus::Ok, c.opens) << c.openedWith.toStdString();
        if (c.opens) {
            EXPECT_EQ(note.Plain, plain);
            EXPECT_FALSE(note.AnsiKey);
        } else {
            EXPECT_EQ(note.Status, TEncryptedNoteStatus::WrongPassword);
            EXPECT_TRUE(note.Plain.isEmpty());
        }
    }
}

TEST(EncryptedNoteFile, AccentedLettersOpenComposedOrDecomposed)
{
    // "é" reaches the entry as one letter (U+00E9) or as "e" and a combining
    // accent (U+0301), depending on the keyboard or where it was pasted from.
    const QString composed = QStringLiteral("caf\u00e9 \u00c5ngstr\u00f6m");
    const QString decomposed = QStringLiteral("cafe\u0301 A\u030angstro\u0308m");
    const QString hangul = QStringLiteral("\uD55C\uAE00");                       // two syllables
    const QString jamo = QStringLiteral("\u1112\u1161\u11AB\u1100\u1173\u11AF"); // their six letters
    ASSERT_NE(composed, decomposed);
    const QByteArray plain = formattedNoteBytes();
    struct Case
    {
        QString writtenWith;
        QString openedWith;
    };
    for (const Case& c :
         {Case{composed, decomposed}, Case{decomposed, composed}, Case{hangul, jamo}, Case{jamo, hangul}}) {
        const TDecryptedNote note =
            DecryptEncryptedNote(BuildEncryptedNote(plain, c.writtenWith), c.openedWith);
        ASSERT_EQ(note.Status, TEncryptedNoteStatus::Ok) << c.openedWith.toStdString();
        EXPECT_EQ(note.Plain, plain);
        // Saving again uses the form the file was written with.
        EXPECT_EQ(note.Password, c.writtenWith);
        EXPECT_TRUE(SameNotePassword(c.writtenWith, c.openedWith));
    }
    // A file of an older version keyed with the Windows-1252 bytes of the
    // composed letters opens with the decomposed ones too.
    const QByteArray body =
        EncryptText(XorHexEncode(plain, EncryptedNoteHexKey(composed)), EncodeAnsiText(composed));
    const QByteArray v1 = kMarkerLine + "version=1\r\nchecksum=" + StrChecksum(plain) + "\r\n" + body;
    const TDecryptedNote older = DecryptEncryptedNote(v1, decomposed);
    ASSERT_EQ(older.Status, TEncryptedNoteStatus::Ok);
    EXPECT_TRUE(older.AnsiKey);
    // Another letter stays another password.
    EXPECT_EQ(DecryptEncryptedNote(BuildEncryptedNote(plain, composed),
                                   QStringLiteral("cafe\u0300 A\u030angstro\u0308m"))
                  .Status,
              TEncryptedNoteStatus::WrongPassword);
    EXPECT_FALSE(SameNotePassword(QStringLiteral("e\u0301"), QStringLiteral("e\u0300")));
}

TEST(EncryptedNoteFile, OlderFilesWithAnsiKeyAndVersionOne)
{
    const QString password = QStringLiteral("gr\u00fc\u00dfe");
    const QByteArray plain = formattedNoteBytes();
    const QByteArray body =
        EncryptText(XorHexEncode(plain, EncryptedNoteHexKey(password)), EncodeAnsiText(password));
    // Version 1: three header lines, no body checksum.
    const QByteArray v1 = kMarkerLine + "version=1\r\nchecksum=" + StrChecksum(plain) + "\r\n" + body;
    TDecryptedNote note = DecryptEncryptedNote(v1, password);
    ASSERT_EQ(note.Status, TEncryptedNoteStatus::Ok);
    EXPECT_TRUE(note.AnsiKey);
    EXPECT_EQ(note.Plain, plain);
    // A version-1 file has no body check: a damaged body is told from a
    // wrong password by the cipher frame the right key still decrypts.
    QByteArray damaged = v1;
    damaged[damaged.size() - 3] = char(damaged[damaged.size() - 3] ^ 0x55);
    EXPECT_EQ(DecryptEncryptedNote(damaged, password).Status, TEncryptedNoteStatus::DamagedBody);
    EXPECT_EQ(DecryptEncryptedNote(damaged, QStringLiteral("gr\u00fc\u00dfE")).Status,
              TEncryptedNoteStatus::WrongPassword);
    // A version line without digits is version 0: no fourth line is split off.
    const TEncryptedNoteParts parts =
        SplitEncryptedNote(kMarkerLine + "version=\r\nchecksum=1\r\nchecksum2=5\r\n");
    EXPECT_EQ(parts.Version, 0);
    EXPECT_EQ(parts.Body, QByteArray("checksum2=5\r\n"));
}

TEST(EncryptedNoteFile, CutOffOrChangedBodyIsDamagedNotAWrongPassword)
{
    // With the right password a file cut off behind its header, or changed
    // in the first blocks of its body, is damaged: calling the password
    // wrong would keep its backup copies from the one who knows it.
    const QByteArray plain = formattedNoteBytes(QString(200, QLatin1Char('w')));
    const QString password = QStringLiteral("pw");
    const QByteArray file = BuildEncryptedNote(plain, password);
    const qsizetype bodyAt = file.size() - SplitEncryptedNote(file).Body.size();
    const auto status = [&password](const QByteArray& bytes) {
        return DecryptEncryptedNote(bytes, password).Status;
    };
    for (qsizetype length = bodyAt; length < bodyAt + 72; ++length)
        EXPECT_EQ(status(file.left(length)), TEncryptedNoteStatus::DamagedBody)
            << "cut at body byte " << length - bodyAt;
    for (qsizetype at = bodyAt; at < bodyAt + 64; ++at) {
        QByteArray changed = file;
        changed[at] = char(changed[at] ^ 0x04);
        EXPECT_EQ(status(changed), TEncryptedNoteStatus::DamagedBody) << "body byte " << at - bodyAt;
    }
    // A byte slipped in behind the header, or a line end lost there.
    QByteArray grown = file;
    grown.insert(bodyAt, 'x');
    EXPECT_EQ(status(grown), TEncryptedNoteStatus::DamagedBody);
    QByteArray lineEnd = file;
    lineEnd[bodyAt - 1] = ' ';
    EXPECT_EQ(status(lineEnd), TEncryptedNoteStatus::DamagedBody);

    // Another password is still told apart, also one with the same cipher
    // key ("X" padding up to 16 bytes) but another length, whose document
    // start differs in only a few bytes.
    QByteArray firstBlock = file;
    firstBlock[bodyAt + 3] = char(firstBlock[bodyAt + 3] ^ 0x04);
    for (const QByteArray& bytes : {file, firstBlock})
        for (const QString& other : {QStringLiteral("pW"), QStringLiteral("pwX"), QStringLiteral("pwXX")})
            EXPECT_EQ(DecryptEncryptedNote(bytes, other).Status, TEncryptedNoteStatus::WrongPassword)
                << other.toStdString();
}

TEST(EncryptedNoteFile, HeaderLinesTakeExactlyOneLineEnd)
{
    struct Case
    {
        QByteArray file;
        QByteArray body;
    };
    const Case cases[] = {
        {kMarkerLine + "version=2\r\nchecksum=7\r\nchecksum2=9\r\n\r\nBODY", "\r\nBODY"},
        {kMarkerLine + "version=2\r\nchecksum=7\r\nchecksum2=9\r\n\nBODY", "\nBODY"},
        {kMarkerLine + "version=2\nchecksum=7\rchecksum2=9\n\rBODY", "\rBODY"},
        {kMarkerLine + "version=2\r\nchecksum=7\r\nchecksum2=9", ""},
    };
    for (const Case& c : cases) {
        const TEncryptedNoteParts parts = SplitEncryptedNote(c.file);
        EXPECT_TRUE(parts.HasChecksumLine);
        EXPECT_EQ(parts.PlainChecksum, QByteArray("7"));
        EXPECT_EQ(parts.BodyChecksum, QByteArray("9"));
        EXPECT_EQ(parts.Body, c.body);
    }
    // A real body beginning with CR or LF survives the split byte for byte.
    const QByteArray plain = "note";
    for (int attempt = 0; attempt < 4000; ++attempt) {
        const QByteArray file = BuildEncryptedNote(plain, QStringLiteral("pw%1").arg(attempt));
        const QByteArray body = SplitEncryptedNote(file).Body;
        if (body.startsWith('\r') || body.startsWith('\n')) {
            EXPECT_EQ(DecryptEncryptedNote(file, QStringLiteral("pw%1").arg(attempt)).Plain, plain);
            return;
        }
    }
    ADD_FAILURE() << "no body starting with a line end was produced";
}

TEST(EncryptedNoteFile, ReaderChecks)
{
    const QByteArray plain = formattedNoteBytes();
    const QByteArray file = BuildEncryptedNote(plain, QStringLiteral("pw"));

    // Line 3 must begin with "checksum=" (case-sensitive).
    EXPECT_EQ(DecryptEncryptedNote(withHeaderLine(file, 2, "Checksum=" + StrChecksum(plain)), "pw").Status,
              TEncryptedNoteStatus::BadHeader);
    EXPECT_EQ(DecryptEncryptedNote(QByteArray("not a note at all"), "pw").Status,
              TEncryptedNoteStatus::BadHeader);
    // The body is checked before any decryption: even the right password
    // does not open a damaged body.
    QByteArray damaged = file;
    damaged[damaged.size() - 10] = char(damaged[damaged.size() - 10] ^ 1);
    EXPECT_EQ(DecryptEncryptedNote(damaged, "pw").Status, TEncryptedNoteStatus::DamagedBody);
    EXPECT_EQ(DecryptEncryptedNote(file.left(file.size() - 8), "pw").Status,
              TEncryptedNoteStatus::DamagedBody);
    // An empty body checksum skips the body check.
    EXPECT_EQ(DecryptEncryptedNote(withHeaderLine(file, 3, "checksum2="), "pw").Status,
              TEncryptedNoteStatus::Ok);
    // Line 1 is not checked by the reader.
    EXPECT_EQ(DecryptEncryptedNote(withHeaderLine(file, 0, "something else"), "pw").Status,
              TEncryptedNoteStatus::Ok);
    // A damaged plain checksum with another password stays a wrong password.
    EXPECT_EQ(DecryptEncryptedNote(withHeaderLine(file, 2, "checksum=1"), "pW").Status,
              TEncryptedNoteStatus::WrongPassword);
    EXPECT_EQ(DecryptEncryptedNote(file, "pW").Status, TEncryptedNoteStatus::WrongPassword);
}

TEST(EncryptedNoteFile, OneDamagedHeaderByteLeavesTheWholeNoteReadable)
{
    // One byte of the header changed: the note itself is whole and opens,
    // instead of being called damaged or locked by a wrong password (where
    // restoring the backup copies would put an older version in its place).
    const QByteArray plain = formattedNoteBytes();
    const QByteArray file = BuildEncryptedNote(plain, QStringLiteral("pw"));
    const auto changed = [&file](const QByteArray& from, const QByteArray& to) {
        QByteArray damaged = file;
        const qsizetype at = damaged.indexOf(from);
        EXPECT_GE(at, 0) << from.toStdString();
        return damaged.replace(at, from.size(), to);
    };
    const QByteArray plainSum = "checksum=" + StrChecksum(plain);
    const QByteArray bodySum = "checksum2=" + StrChecksum(SplitEncryptedNote(file).Body);
    const auto otherDigit = [](QByteArray line) {
        line[line.size() - 1] = line.endsWith('7') ? '8' : '7';
        return line;
    };
    struct Case
    {
        const char* what;
        QByteArray file;
    };
    const Case cases[] = {
        {"digit of the body checksum", changed(bodySum, otherDigit(bodySum))},
        {"digit of the plain checksum", changed(plainSum, otherDigit(plainSum))},
        {"version 2 read as 1", changed("version=2", "version=1")},
        {"version 2 read as 0", changed("version=2", "version=0")},
        {"letter of the body checksum's name", changed("checksum2=", "chewksum2=")},
        {"letter case of the body checksum's name", changed("checksum2=", "Checksum2=")},
    };
    for (const Case& c : cases) {
        const TDecryptedNote opened = DecryptEncryptedNote(c.file, QStringLiteral("pw"));
        EXPECT_EQ(opened.Status, TEncryptedNoteStatus::Ok) << c.what;
        EXPECT_EQ(opened.Plain, plain) << c.what;
        EXPECT_EQ(opened.Password, QStringLiteral("pw")) << c.what;
        EXPECT_EQ(DecryptEncryptedNote(c.file, QStringLiteral("pW")).Status,
                  TEncryptedNoteStatus::WrongPassword)
            << c.what;
    }
    // Damage in the random padding of a short note's frame leaves the note whole.
    const QByteArray shortPlain = "short";
    QByteArray shortFile = BuildEncryptedNote(shortPlain, QStringLiteral("pw"));
    shortFile[shortFile.size() - 1] = char(shortFile[shortFile.size() - 1] ^ 0x20);
    EXPECT_EQ(DecryptEncryptedNote(shortFile, QStringLiteral("pw")).Plain, shortPlain);
    // Damage in the document itself, with its checksum line or without it,
    // is still a damaged file.
    QByteArray damagedBody = file;
    damagedBody[damagedBody.size() - 20] = char(damagedBody[damagedBody.size() - 20] ^ 0x01);
    for (const QByteArray& damaged : {damagedBody, withHeaderLine(damagedBody, 2, plainSum + "9")}) {
        const TDecryptedNote opened = DecryptEncryptedNote(damaged, QStringLiteral("pw"));
        EXPECT_EQ(opened.Status, TEncryptedNoteStatus::DamagedBody);
        EXPECT_TRUE(opened.Plain.isEmpty());
        EXPECT_TRUE(opened.Password.isEmpty());
    }
}

TEST(EncryptedNoteFile, RoundTripOfFormattingAndPicture)
{
    const QByteArray plain = formattedNoteBytes();
    const TDecryptedNote note =
        DecryptEncryptedNote(BuildEncryptedNote(plain, QStringLiteral("s3cret")), "s3cret");
    ASSERT_EQ(note.Status, TEncryptedNoteStatus::Ok);
    RichTextDocument doc;
    ASSERT_TRUE(ReadDecryptedNote(note.Plain, &doc));
    EXPECT_TRUE(doc.toPlainText().startsWith(QStringLiteral("Secret plan in red\u00e9 ")));
    EXPECT_EQ(imageCount(doc), 1);
    QTextCursor cursor(&doc);
    cursor.setPosition(2);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(14);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(200, 0, 0));
    EXPECT_EQ(qvrichtext::WriteRvf(doc), plain);
}

// A file written once and kept: it fixes the stored format (marker, key
// derivation, check-text alphabet and constant, cipher) and carries an RTF
// payload, as older versions wrote.
TEST(EncryptedNoteFile, StoredFixtureWithRtfPayload)
{
    const QByteArray file = readBytes(testsupport::dataPath("encrypted/rtf-payload.rvfenc"));
    ASSERT_TRUE(IsEncryptedNoteData(file));
    const QString password = QStringLiteral("Fixture p\u00e4ssword");
    EXPECT_EQ(DecryptEncryptedNote(file, QStringLiteral("Fixture password")).Status,
              TEncryptedNoteStatus::WrongPassword);
    const TDecryptedNote note = DecryptEncryptedNote(file, password);
    ASSERT_EQ(note.Status, TEncryptedNoteStatus::Ok);
    EXPECT_TRUE(note.Plain.startsWith("{\\rtf1"));
    RichTextDocument doc;
    ASSERT_TRUE(ReadDecryptedNote(note.Plain, &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("RTF payload with bold text\n\u00dcbersicht"));
    QTextCursor cursor(&doc);
    cursor.setPosition(18);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    // Any letter case of "{\rtf" is RTF; other payloads are the ".rvf" form.
    RichTextDocument upper;
    ASSERT_TRUE(ReadDecryptedNote("{\\RTF1 {\\b big}}", &upper));
    EXPECT_EQ(upper.toPlainText(), QStringLiteral("big"));
}

// ---------------------------------------------------------------------------
// Files on disk
// ---------------------------------------------------------------------------

namespace {

class EncryptedNoteFolder : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    QString folder;
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed{&dialogs};

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        folder = temp.path() + QStringLiteral("/notes \u00e4");
        ASSERT_TRUE(QDir().mkpath(folder));
        SetFileRetryWaitPercent(0);
    }
    void TearDown() override { SetFileRetryWaitPercent(100); }

    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    QStringList files() const
    {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }
    // A plain note with its three backup copies, each with its own text.
    void makePlainNoteWithBackups(const QString& name, const QByteArray& plain)
    {
        ASSERT_TRUE(writeBytes(path(name), plain));
        ASSERT_TRUE(writeBytes(path(name + "_bak"), formattedNoteBytes("older one")));
        ASSERT_TRUE(writeBytes(path(name + "_bak2"), formattedNoteBytes("older two")));
        ASSERT_TRUE(writeBytes(path(name + "_bak3"), formattedNoteBytes("older three")));
    }
    // Whether any file below the folder holds the text.
    QStringList filesContaining(const QByteArray& text) const
    {
        QStringList found;
        QDirIterator it(temp.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (readBytes(file).contains(text))
                found << file;
        }
        return found;
    }
};

} // namespace

TEST_F(EncryptedNoteFolder, EncryptThenDecryptKeepsEveryBackupRule)
{
    const QByteArray plain = formattedNoteBytes("Marker-7Q4 secret");
    makePlainNoteWithBackups("Plan.rvf", plain);

    const TNoteConversion encrypted = ConvertNoteFile(path("Plan.rvf"), plain, QStringLiteral("pw"), 3);
    ASSERT_TRUE(encrypted.Ok) << encrypted.Error.toStdString();
    EXPECT_EQ(encrypted.NewFileName, path("Plan.rvfenc"));
    EXPECT_TRUE(encrypted.Leftovers.isEmpty());
    // The old file and all its copies are gone; the new "_bak" is the
    // encrypted file; nothing in the folder holds the text in the clear.
    EXPECT_EQ(files(), QStringList({"Plan.rvfenc", "Plan.rvfenc_bak"}));
    EXPECT_EQ(readBytes(path("Plan.rvfenc_bak")), readBytes(path("Plan.rvfenc")));
    EXPECT_EQ(DecryptEncryptedNote(readBytes(path("Plan.rvfenc")), "pw").Plain, plain);
    EXPECT_TRUE(filesContaining("Marker-7Q4").isEmpty())
        << filesContaining("Marker-7Q4").join(' ').toStdString();

    const TNoteConversion decrypted = ConvertNoteFile(encrypted.NewFileName, plain, QString(), 3);
    ASSERT_TRUE(decrypted.Ok) << decrypted.Error.toStdString();
    EXPECT_EQ(decrypted.NewFileName, path("Plan.rvf"));
    EXPECT_EQ(files(), QStringList({"Plan.rvf", "Plan.rvf_bak"}));
    EXPECT_EQ(readBytes(path("Plan.rvf")), plain);
    EXPECT_EQ(readBytes(path("Plan.rvf_bak")), plain);
}

TEST_F(EncryptedNoteFolder, ConversionTakesTheNextFreeNameAndHonoursBakFiles)
{
    const QByteArray plain = formattedNoteBytes();
    ASSERT_TRUE(writeBytes(path("Plan.rvf"), plain));
    ASSERT_TRUE(writeBytes(path("Plan.rvfenc"), "someone else's note"));
    const TNoteConversion result = ConvertNoteFile(path("Plan.rvf"), plain, QStringLiteral("pw"), 0);
    ASSERT_TRUE(result.Ok);
    EXPECT_EQ(result.NewFileName, path("Plan-001.rvfenc"));
    EXPECT_EQ(files(), QStringList({"Plan-001.rvfenc", "Plan.rvfenc"}));
    EXPECT_EQ(readBytes(path("Plan.rvfenc")), QByteArray("someone else's note"));
}

TEST_F(EncryptedNoteFolder, FailedWriteKeepsThePlainNote)
{
    const QByteArray plain = formattedNoteBytes();
    makePlainNoteWithBackups("Plan.rvf", plain);
    // A folder where the new file should go: the write cannot succeed.
    ASSERT_TRUE(QDir().mkdir(path("Plan.rvfenc")));
    const QStringList before = files();
    const TNoteConversion result = ConvertNoteFile(path("Plan.rvf"), plain, QStringLiteral("pw"), 3);
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Error.isEmpty());
    EXPECT_EQ(files(), before);
    EXPECT_EQ(readBytes(path("Plan.rvf")), plain);
    EXPECT_EQ(readBytes(path("Plan.rvf_bak3")), formattedNoteBytes("older three"));
}

TEST_F(EncryptedNoteFolder, RestoreFromTheBackupCopiesOneStep)
{
    const QString note = path("Plan.rvfenc");
    ASSERT_TRUE(writeBytes(note, "damaged"));
    EXPECT_FALSE(CanRestoreNoteBackupStep(note)); // no copy to restore from
    ASSERT_TRUE(writeBytes(note + "_bak", "damaged"));
    EXPECT_FALSE(CanRestoreNoteBackupStep(note)); // the copy is the same
    ASSERT_TRUE(writeBytes(note + "_bak", "one"));
    ASSERT_TRUE(writeBytes(note + "_bak2", "two"));
    ASSERT_TRUE(writeBytes(note + "_bak3", "three"));
    EXPECT_TRUE(CanRestoreNoteBackupStep(note));
    EXPECT_TRUE(RestoreNoteBackupStep(note));
    EXPECT_EQ(readBytes(note), QByteArray("one"));
    EXPECT_EQ(readBytes(note + "_bak"), QByteArray("two"));
    EXPECT_EQ(readBytes(note + "_bak2"), QByteArray("three"));
    EXPECT_EQ(readBytes(note + "_bak3"), QByteArray("three"));

    // A file that cannot be replaced (here a folder in its place): the
    // copies stay as they are, the newest one is not lost.
    const QString stuck = path("Stuck.rvfenc");
    ASSERT_TRUE(QDir().mkdir(stuck));
    ASSERT_TRUE(writeBytes(stuck + "_bak", "one"));
    ASSERT_TRUE(writeBytes(stuck + "_bak2", "two"));
    EXPECT_FALSE(RestoreNoteBackupStep(stuck));
    EXPECT_EQ(readBytes(stuck + "_bak"), QByteArray("one"));
    EXPECT_EQ(readBytes(stuck + "_bak2"), QByteArray("two"));
}

TEST(EncryptedNoteSecrets, WipeLeavesOtherCopiesAlone)
{
    QString password = QStringLiteral("hunter2-long-enough");
    WipeSecret(password);
    EXPECT_TRUE(password.isEmpty());
    QString shared = QStringLiteral("shared-secret");
    const QString copy = shared;
    WipeSecret(shared);
    EXPECT_TRUE(shared.isEmpty());
    EXPECT_EQ(copy, QStringLiteral("shared-secret"));
}

TEST(EncryptedNoteFile, DamagedLineEndInTheHeaderNeverOpensAnEmptyNote)
{
    // The first digit of the checksum turned into a line end moves the
    // lines up: both checksums read as empty, and without the check of the
    // body's checksum line any body would open as an empty note.
    const QByteArray file = BuildEncryptedNote("a note that must not vanish", QStringLiteral("pw"));
    QByteArray damaged = file;
    const qsizetype digit = damaged.indexOf("checksum=") + 9;
    damaged[digit] = '\n';
    const TDecryptedNote opened = DecryptEncryptedNote(damaged, QStringLiteral("pw"));
    EXPECT_NE(opened.Status, TEncryptedNoteStatus::Ok);
    EXPECT_TRUE(opened.Plain.isEmpty());
}

// Encrypted notes in the note object: opening after the password prompt and
// its failures, saving encrypted, the conversions between plain and
// encrypted, and that nothing of an encrypted note reaches the disk in the
// clear.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QTest>

#include <deque>

#include <sys/stat.h>

#include "../mainwindow/noteroad_support.h"
#include "dlg_password.h"
#include "encryptednote.h"
#include "main.h"
#include "myblowfish.h"
#include "mynote.h"
#include "mytranstext.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "testsupport.h"

namespace {

// A known text that must never be found in a file while its note is
// encrypted.
const QString kMarker = QStringLiteral("PlainMarker-93Xq");

using testsupport::rvf;

QString plainTextOf(const QByteArray& rvfBytes)
{
    RichTextDocument doc;
    if (!qvrichtext::ReadRvf(rvfBytes, &doc))
        return QStringLiteral("<unreadable>");
    return qvrichtext::ToPlainText(doc);
}

void typeAtEnd(TMyNote& note, const QString& text)
{
    note.RichEdit->moveCursor(QTextCursor::End);
    QTest::keyClicks(note.RichEdit, text);
}

class MyNoteCryptTest : public ::testing::Test
{
protected:
    noteroad::Environment env;
    TNoteTabSheet tab;
    // Answers of the password prompt, in order; an empty queue cancels.
    std::deque<QString> passwords;
    int prompts = 0;
    ScopedNotePasswordPrompt prompt{[this](bool, QString& entry) {
        ++prompts;
        if (passwords.empty())
            return false;
        entry = passwords.front();
        passwords.pop_front();
        return true;
    }};

    QString writeEncrypted(const QString& name, const QString& text, const QString& password)
    {
        const QString path = env.notes(name);
        env.write(path, BuildEncryptedNote(rvf(text), password));
        return path;
    }
    // Every file below the data folders (notes and configuration).
    QStringList filesContaining(const QString& text) const
    {
        QStringList found;
        const QByteArray utf8 = text.toUtf8();
        QDirIterator it(env.dir.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (testsupport::readBytes(file).contains(utf8))
                found << file;
        }
        return found;
    }
};

} // namespace

TEST_F(MyNoteCryptTest, OpensWithItsPasswordAndSavesEncrypted)
{
    const QString path = writeEncrypted("Vault.rvfenc", kMarker + " first", "pa55 \u00e4");
    TMyNote note(&tab, NoteKindRichText);
    passwords = {QStringLiteral("pa55 \u00e4")};
    ASSERT_TRUE(note.LoadFromFile(path));
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(note.IsRichText());
    EXPECT_EQ(note.NodeType, nkEncrypted);
    EXPECT_EQ(note.Password, QStringLiteral("pa55 \u00e4"));
    EXPECT_EQ(note.TabCaption(), QStringLiteral("Vault"));
    EXPECT_EQ(note.TabImage(), 20);
    EXPECT_TRUE(QFileInfo::exists(path + ".tmp"));
    EXPECT_EQ(note.RichEdit->plainText(), kMarker + " first");
    EXPECT_FALSE(note.IsModified());

    // Edit and save twice: the file and its backup copies stay encrypted.
    SetFileDateTime(path, qvdt::Now() - 3);
    typeAtEnd(note, QStringLiteral(" second ") + kMarker);
    ASSERT_TRUE(note.Save());
    typeAtEnd(note, QStringLiteral(" third"));
    ASSERT_TRUE(note.Save());
    EXPECT_FALSE(note.IsModified());
    const TDecryptedNote saved = DecryptEncryptedNote(testsupport::readBytes(path), "pa55 \u00e4");
    ASSERT_EQ(saved.Status, TEncryptedNoteStatus::Ok);
    EXPECT_EQ(plainTextOf(saved.Plain), kMarker + " first second " + kMarker + " third");
    for (const QString& backup : NoteBackupFileNames(path)) {
        if (QFileInfo::exists(backup)) {
            EXPECT_TRUE(IsEncryptedNoteData(testsupport::readBytes(backup))) << backup.toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo::exists(path + "_bak2"));
    EXPECT_TRUE(filesContaining(kMarker).isEmpty()) << filesContaining(kMarker).join(' ').toStdString();

    // Close forgets the password and releases the lock.
    note.Close();
    EXPECT_TRUE(note.Password.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));
}

TEST_F(MyNoteCryptTest, DecomposedAccentOpensTheNoteAndSavesWithItsKey)
{
    const QString composed = QStringLiteral("cl\u00e9 \u00e0 moi");
    const QString path = writeEncrypted("Vault.rvfenc", kMarker, composed);
    TMyNote note(&tab, NoteKindRichText);
    passwords = {QStringLiteral("cle\u0301 a\u0300 moi")};
    ASSERT_TRUE(note.LoadFromFile(path));
    EXPECT_EQ(note.RichEdit->plainText(), kMarker);
    // The note keeps the form its file was written with, so its saves stay
    // under the key the file always had.
    EXPECT_EQ(note.Password, composed);
    typeAtEnd(note, QStringLiteral(" more"));
    ASSERT_TRUE(note.Save());
    const QByteArray saved = testsupport::readBytes(path);
    const TEncryptedNoteParts parts = SplitEncryptedNote(saved);
    EXPECT_EQ(
        plainTextOf(XorHexDecode(DecryptText(parts.Body, composed.toUtf8()), EncryptedNoteHexKey(composed))),
        kMarker + " more");
}

TEST_F(MyNoteCryptTest, CancelledEmptyAndWrongPasswordsCloseTheNote)
{
    const QString path = writeEncrypted("Vault.rvfenc", kMarker, "right");
    TMyNote note(&tab, NoteKindRichText);
    struct Case
    {
        std::deque<QString> answers;
        int beeps;
        QString message;
    };
    const Case cases[] = {
        {{}, 1, QString()},                            // cancelled
        {{QString()}, 1, QString()},                   // OK with nothing typed
        {{QStringLiteral("Right")}, 0, GetText(2082)}, // wrong password
    };
    for (const Case& c : cases) {
        env.dialogs.clear();
        passwords = c.answers;
        EXPECT_FALSE(note.LoadFromFile(path));
        EXPECT_EQ(note.Kind, NoteKindNone);
        EXPECT_TRUE(note.FileName.isEmpty());
        EXPECT_TRUE(note.Password.isEmpty());
        EXPECT_TRUE(note.RichEdit->plainText().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));
        EXPECT_EQ(env.dialogs.beeps(), c.beeps);
        EXPECT_EQ(env.messageTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    // Before start-up has finished no password is asked.
    AAA.StartupComplete = false;
    passwords = {QStringLiteral("right")};
    prompts = 0;
    EXPECT_FALSE(note.LoadFromFile(path));
    EXPECT_EQ(prompts, 0);
}

TEST_F(MyNoteCryptTest, DamagedBodyOffersTheBackupCopies)
{
    const QString path = writeEncrypted("Vault.rvfenc", "newest", "pw");
    QByteArray damaged = testsupport::readBytes(path);
    damaged[damaged.size() - 5] = char(damaged[damaged.size() - 5] ^ 0x20);
    env.write(path, damaged);
    env.write(path + "_bak", BuildEncryptedNote(rvf("one before"), "pw"));
    env.write(path + "_bak2", BuildEncryptedNote(rvf("two before"), "pw"));
    TMyNote note(&tab, NoteKindRichText);

    // No: nothing is restored.
    passwords = {QStringLiteral("pw")};
    env.dialogs.queueAnswer(IDNO);
    EXPECT_FALSE(note.LoadFromFile(path));
    ASSERT_EQ(env.dialogs.messages().size(), 1);
    EXPECT_EQ(env.dialogs.messages()[0].text, GetText(2110) + "\r\n" + GetText(2349));
    EXPECT_EQ(testsupport::readBytes(path), damaged);

    // Yes: one step back, then the note opens again, asking again.
    passwords = {QStringLiteral("pw"), QStringLiteral("pw")};
    prompts = 0;
    env.dialogs.queueAnswer(IDYES);
    EXPECT_FALSE(note.LoadFromFile(path));
    EXPECT_EQ(note.Kind, NoteKindNone);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(note.FileName, path);
    EXPECT_EQ(note.RichEdit->plainText(), QStringLiteral("one before"));
    EXPECT_EQ(plainTextOf(DecryptEncryptedNote(testsupport::readBytes(path + "_bak"), "pw").Plain),
              QStringLiteral("two before"));

    // Without a differing copy there is nothing to offer: only the message.
    note.Close();
    env.write(path, damaged);
    env.write(path + "_bak", damaged);
    env.dialogs.clear();
    passwords = {QStringLiteral("pw")};
    EXPECT_FALSE(note.LoadFromFile(path));
    ASSERT_EQ(env.dialogs.messages().size(), 1);
    EXPECT_EQ(env.dialogs.messages()[0].text, GetText(2110));
    EXPECT_EQ(env.dialogs.messages()[0].buttons, MessageButtons::Ok);
}

TEST_F(MyNoteCryptTest, EmptyOrCutHeaderOffersTheBackupCopiesToo)
{
    // While no note is shown, nothing else reaches the copies of a note that
    // does not open: an empty file, one cut off inside its header or right
    // behind it, or one changed in the first bytes of its body (the right
    // password is not called wrong there).
    const QString path = env.notes("Vault.rvfenc");
    const QByteArray whole = BuildEncryptedNote(rvf("newest"), "pw");
    const qsizetype bodyAt = whole.size() - SplitEncryptedNote(whole).Body.size();
    QByteArray firstBlock = whole;
    firstBlock[bodyAt + 2] = char(firstBlock[bodyAt + 2] ^ 0x10);
    for (const QByteArray& broken :
         {QByteArray(), whole.left(40), whole.left(bodyAt), whole.left(bodyAt + 6), firstBlock}) {
        env.write(path, broken);
        env.write(path + "_bak", BuildEncryptedNote(rvf("one before"), "pw"));
        TMyNote note(&tab, NoteKindRichText);
        env.dialogs.clear();
        passwords = {QStringLiteral("pw"), QStringLiteral("pw")};
        env.dialogs.queueAnswer(IDYES);
        EXPECT_FALSE(note.LoadFromFile(path));
        ASSERT_EQ(env.dialogs.messages().size(), 1);
        EXPECT_EQ(env.dialogs.messages()[0].text, GetText(2110) + "\r\n" + GetText(2349));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(note.FileName, path);
        EXPECT_EQ(note.RichEdit->plainText(), QStringLiteral("one before"));
    }
}

TEST_F(MyNoteCryptTest, RtfPayloadOpens)
{
    const QString path = env.notes("Old.rvfenc");
    env.write(path, testsupport::readBytes(testsupport::dataPath("encrypted/rtf-payload.rvfenc")));
    TMyNote note(&tab, NoteKindRichText);
    passwords = {QStringLiteral("Fixture p\u00e4ssword")};
    ASSERT_TRUE(note.LoadFromFile(path));
    EXPECT_EQ(note.RichEdit->plainText(), QStringLiteral("RTF payload with bold text\r\n\u00dcbersicht"));
    // Saved again, it is written in the note form of today.
    typeAtEnd(note, QStringLiteral("!"));
    ASSERT_TRUE(note.Save());
    const TDecryptedNote saved = DecryptEncryptedNote(testsupport::readBytes(path), "Fixture p\u00e4ssword");
    EXPECT_TRUE(saved.Plain.startsWith(qvrichtext::RvfHeaderName));
}

TEST_F(MyNoteCryptTest, EncryptAndDecryptTheOpenNote)
{
    const QString plainPath = env.notes("Plan.rvf");
    env.write(plainPath, rvf(kMarker));
    env.write(plainPath + "_bak", rvf(kMarker + " older"));
    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(plainPath));
    typeAtEnd(note, QStringLiteral(" unsaved"));

    const TNoteConversion encrypted = note.ChangeEncryption(QStringLiteral("pw"));
    ASSERT_TRUE(encrypted.Ok) << encrypted.Error.toStdString();
    const QString encPath = env.notes("Plan.rvfenc");
    EXPECT_EQ(note.FileName, encPath);
    EXPECT_EQ(note.Password, QStringLiteral("pw"));
    EXPECT_EQ(note.NodeType, nkEncrypted);
    EXPECT_EQ(note.TabImage(), 20);
    EXPECT_FALSE(note.IsModified());
    // The lock moved with the note; no plain file is left.
    EXPECT_TRUE(QFileInfo::exists(encPath + ".tmp"));
    EXPECT_FALSE(QFileInfo::exists(plainPath + ".tmp"));
    EXPECT_FALSE(QFileInfo::exists(plainPath));
    EXPECT_FALSE(QFileInfo::exists(plainPath + "_bak"));
    EXPECT_TRUE(filesContaining(kMarker).isEmpty()) << filesContaining(kMarker).join(' ').toStdString();
    EXPECT_EQ(plainTextOf(DecryptEncryptedNote(testsupport::readBytes(encPath), "pw").Plain),
              kMarker + " unsaved");

    // An edit, then back to a plain note.
    typeAtEnd(note, QStringLiteral(" more"));
    const TNoteConversion decrypted = note.ChangeEncryption(QString());
    ASSERT_TRUE(decrypted.Ok) << decrypted.Error.toStdString();
    EXPECT_EQ(note.FileName, plainPath);
    EXPECT_TRUE(note.Password.isEmpty());
    EXPECT_EQ(note.NodeType, nkRichText);
    EXPECT_FALSE(QFileInfo::exists(encPath));
    EXPECT_FALSE(QFileInfo::exists(encPath + "_bak"));
    EXPECT_FALSE(QFileInfo::exists(encPath + ".tmp"));
    EXPECT_TRUE(QFileInfo::exists(plainPath + ".tmp"));
    EXPECT_EQ(plainTextOf(testsupport::readBytes(plainPath)), kMarker + " unsaved more");
    EXPECT_EQ(testsupport::readBytes(plainPath + "_bak"), testsupport::readBytes(plainPath));
}

TEST_F(MyNoteCryptTest, FailedOrRefusedConversionKeepsTheNote)
{
    const QString plainPath = env.notes("Plan.rvf");
    env.write(plainPath, rvf("text"));
    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(plainPath));
    typeAtEnd(note, QStringLiteral(" typed"));

    // The new file cannot be written (a folder has its name).
    ASSERT_TRUE(QDir().mkdir(env.notes("Plan.rvfenc")));
    TNoteConversion result = note.ChangeEncryption(QStringLiteral("pw"));
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Error.isEmpty());
    EXPECT_EQ(note.FileName, plainPath);
    EXPECT_TRUE(note.Password.isEmpty());
    EXPECT_EQ(note.NodeType, nkRichText);
    EXPECT_TRUE(note.IsModified());
    EXPECT_TRUE(QFileInfo::exists(plainPath + ".tmp"));
    EXPECT_EQ(plainTextOf(testsupport::readBytes(plainPath)), QStringLiteral("text"));

    // A read-only note is refused with the reason.
    note.SetReadOnly(true);
    result = note.ChangeEncryption(QStringLiteral("pw"));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error, GetText(2830));
    EXPECT_EQ(note.FileName, plainPath);
}

TEST_F(MyNoteCryptTest, ForeignDamagedAndOversizedFilesGiveAMessageAndStayAsTheyAre)
{
    const QByteArray note = BuildEncryptedNote(rvf(kMarker), "pw");
    const QString openError = QString::fromLatin1(NoteOpenErrorText);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    const Case cases[] = {
        {"empty file", QByteArray(), openError},
        {"cut inside the header", note.left(40), openError},
        {"a plain note under the encrypted extension", rvf(kMarker), openError},
        {"cut in the body", note.left(note.size() - 9), GetText(2110)},
    };
    const QString path = env.notes("Vault.rvfenc");
    TMyNote tabNote(&tab, NoteKindRichText);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.write(path, c.bytes);
        env.dialogs.clear();
        passwords = {QStringLiteral("pw")};
        EXPECT_FALSE(tabNote.LoadFromFile(path));
        EXPECT_EQ(env.messageTexts(), QStringList{c.message});
        EXPECT_EQ(testsupport::readBytes(path), c.bytes);
        EXPECT_TRUE(tabNote.FileName.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));
    }

    // A file larger than any encrypted note is not read at all (a sparse
    // file: it takes no room on the disk).
    {
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(huge.resize(MaxEncryptedNoteFileBytes + 1));
    }
    env.dialogs.clear();
    passwords = {QStringLiteral("pw")};
    EXPECT_FALSE(tabNote.LoadFromFile(path));
    EXPECT_EQ(env.messageTexts(), QStringList{openError});
    EXPECT_EQ(QFileInfo(path).size(), MaxEncryptedNoteFileBytes + 1);

    // A pipe under a note's name, encrypted or plain, is not read: reading
    // it would wait for a writer for ever.
    for (const char* name : {"Pipe.rvfenc", "Pipe.rvf"}) {
        const QString pipe = env.notes(name);
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        env.dialogs.clear();
        passwords = {QStringLiteral("pw")};
        EXPECT_FALSE(tabNote.LoadFromFile(pipe)) << name;
        EXPECT_EQ(env.messageTexts(), QStringList{openError}) << name;
    }
}

// Closing the program with notes whose save fails: the window still closes,
// but what was typed is kept as copies (an encrypted note's encrypted) and
// the person is told where.
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

#include "encryptednote.h"
#include "mainwindow_fixture.h"
#include "mytranstext.h"
#include "qvrichedit.h"
#include "testsupport.h"

namespace {

using windowfixture::rvf;

// Supplies one plain and one encrypted note in Work and a third note beside that folder. Once a
// test removes Work, the saves of the first two fail while Kept.rvf can still be written, so a
// single close can meet both outcomes. The tests type into the notes first, remove the folder,
// trigger mnuExit and then look at the files on disk and at the last message shown.
class CloseWithUnsavedNotesTest : public windowfixture::StartedWindowTest
{
protected:
    void writeNotes() override
    {
        writeNote("Work/Plan.rvf", rvf("plan"));
        writeNote("Work/Secret.rvfenc", BuildEncryptedNote(rvf("secret"), QStringLiteral("pw")));
        writeNote("Kept.rvf", rvf("kept"));
    }
};

} // namespace

TEST_F(CloseWithUnsavedNotesTest, TypedTextIsKeptAsCopiesAndTheirPlaceIsShown)
{
    typeInto("Work/Plan.rvf", false, " typed");
    // Has to be filled before the next line, which opens the encrypted note and takes its password
    // from here.
    passwords = {QStringLiteral("pw")};
    typeInto("Work/Secret.rvfenc", true, " typed");
    typeInto("Kept.rvf", true, " typed");
    // The folder of two of them goes away, so their saves fail.
    ASSERT_TRUE(QDir(notes("Work")).removeRecursively());

    // The checks follow directly, without running events, so saving, copying and closing must all
    // be done when trigger() returns.
    form->mnuExit->trigger();
    EXPECT_FALSE(form->isVisible());
    // A note whose save works goes to its own file and gets no copy, which is why exactly two
    // copies are expected below.
    EXPECT_EQ(testsupport::noteText(notes("Kept.rvf")), QStringLiteral("kept typed"));

    const QDir unsaved(configDir() + "/unsaved notes");
    // Sorting by name puts "Plan ..." before "Secret ...", so the indexes 0 and 1 below are fixed.
    const QStringList copies = unsaved.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(copies.size(), 2) << copies.join(' ').toStdString();
    // Only the start and the end of the name are compared, because the time of the copy stands
    // between them. ".rvf" does not match a name ending in ".rvfenc", so a copy written in the
    // wrong format fails here.
    ASSERT_TRUE(copies[0].startsWith("Plan ") && copies[0].endsWith(".rvf")) << copies[0].toStdString();
    ASSERT_TRUE(copies[1].startsWith("Secret ") && copies[1].endsWith(".rvfenc")) << copies[1].toStdString();
    EXPECT_EQ(testsupport::noteText(unsaved.filePath(copies[0])), QStringLiteral("plan typed"));
    // The encrypted note stays encrypted, with its password.
    const QByteArray secret = testsupport::readBytes(unsaved.filePath(copies[1]));
    EXPECT_TRUE(IsEncryptedNoteData(secret));
    EXPECT_FALSE(secret.contains("typed"));
    // Opening the copy with "pw" shows that it was encrypted with the password of the note itself,
    // so the person can still read it.
    const TDecryptedNote opened = DecryptEncryptedNote(secret, QStringLiteral("pw"));
    RichTextDocument doc;
    ASSERT_TRUE(ReadDecryptedNote(opened.Plain, &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("secret typed"));

    // After the two save errors, one message names both copies.
    const QString shown = dialogs.messages().last().text;
    EXPECT_TRUE(shown.startsWith(GetText(3401))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(unsaved.filePath(copies[0])));
    EXPECT_TRUE(shown.contains(unsaved.filePath(copies[1])));
}

TEST_F(CloseWithUnsavedNotesTest, ANoteWithANameAsLongAsAFileNameMayBeIsKeptToo)
{
    // 246 bytes of name and extension: its lock file still fits, the name
    // with the time added to it does not.
    const QString name = QString(121, QChar(0x00E4)) + QStringLiteral("z");
    // In UTF-8 the 121 letters take 242 bytes, the z one and ".rvf" four: 247 in all, 8 below the
    // usual limit of 255 for a file name.
    const QString relative = "Work/" + name + ".rvf";
    writeNote(relative, rvf("long"));
    typeInto(relative, false, " typed");
    ASSERT_TRUE(QDir(notes("Work")).removeRecursively());

    form->mnuExit->trigger();
    const QDir unsaved(configDir() + "/unsaved notes");
    const QStringList copies = unsaved.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(copies.size(), 1) << dialogs.messages().last().text.toStdString();
    // Only the first 100 letters are compared, as the rest of the name may be cut to make room for
    // the time. The extension has to survive the cut.
    EXPECT_TRUE(copies[0].startsWith(name.left(100))) << copies[0].toStdString();
    EXPECT_TRUE(copies[0].endsWith(".rvf")) << copies[0].toStdString();
    EXPECT_EQ(testsupport::noteText(unsaved.filePath(copies[0])), QStringLiteral("long typed"));
    EXPECT_TRUE(dialogs.messages().last().text.startsWith(GetText(3401)));
}

TEST_F(CloseWithUnsavedNotesTest, NotesOfWhichNoCopyCanBeWrittenAreNamed)
{
    typeInto("Work/Plan.rvf", false, " typed");
    ASSERT_TRUE(QDir(notes("Work")).removeRecursively());
    // Neither the configuration folder nor the temporary folder takes a copy.
    ASSERT_TRUE(testsupport::writeBytes(configDir() + "/unsaved notes", "a file, not a folder"));
    const QByteArray tmpdir = qgetenv("TMPDIR");
    // This path lies below a regular file, so no folder can be created there, whatever rights the
    // test runs with.
    qputenv("TMPDIR", (configDir() + "/unsaved notes/tmp").toUtf8());
    form->mnuExit->trigger();
    qputenv("TMPDIR", tmpdir);
    // qgetenv() gives an empty array for a variable that is not set, so an empty value is removed
    // again instead of being left behind as set but empty.
    if (tmpdir.isEmpty())
        qunsetenv("TMPDIR");

    const QString shown = dialogs.messages().last().text;
    // With no copy to point to, the message names the note's own path. Comparing the whole text
    // also shows that no path of a copy is claimed.
    EXPECT_EQ(shown, GetText(3402) + "\r\n\r\n" + notes("Work/Plan.rvf")) << shown.toStdString();
}

TEST_F(CloseWithUnsavedNotesTest,
       WhereTheConfigurationFolderTakesNoCopyAFolderOfTheUserInTheTemporaryFolderDoes)
{
    typeInto("Work/Plan.rvf", false, " typed");
    ASSERT_TRUE(QDir(notes("Work")).removeRecursively());
    ASSERT_TRUE(testsupport::writeBytes(configDir() + "/unsaved notes", "a file, not a folder"));
    const QString temp = root.path() + "/tmp";
    ASSERT_TRUE(QDir().mkpath(temp));
    const QByteArray tmpdir = qgetenv("TMPDIR");
    // Set only around the close and put back before the next ASSERT, whose early return would
    // otherwise leak the value into later tests.
    qputenv("TMPDIR", temp.toUtf8());
    form->mnuExit->trigger();
    qputenv("TMPDIR", tmpdir);
    if (tmpdir.isEmpty())
        qunsetenv("TMPDIR");

    // The user id in the name keeps the folders of several users apart in a shared temporary
    // folder. The mask below fails on a single group or other bit.
    const QString folder = temp + "/QV-Quorvane-unsaved-" + QString::number(::getuid());
    // Only its owner can read it.
    EXPECT_FALSE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    const QStringList copies = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(testsupport::noteText(folder + "/" + copies[0]), QStringLiteral("plan typed"));
    EXPECT_TRUE(dialogs.messages().last().text.contains(folder + "/" + copies[0]));
}

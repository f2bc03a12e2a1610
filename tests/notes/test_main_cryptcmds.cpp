// The encrypt and decrypt commands of the main window on a started window
// with real note objects: the tree node follows the note, another password
// changes nothing, a read-only note is refused with its reason, and the
// menu items follow the current note.
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>

#include "dlg_password.h"
#include "encryptednote.h"
#include "mainwindow_fixture.h"
#include "mytranstext.h"
#include "notetree.h"
#include "testsupport.h"

namespace {

using windowfixture::rvf;

// Starts each test with Plan.rvf as the current note and its node selected in the tree, so that
// the commands of the tree and those of the File menu act on the same note. Tests queue the
// answers to the password question in passwords, and confirmModes records the flag each question
// was asked with. The backup copy is there to show what encrypting does with older plain text.
class CryptCommandsTest : public windowfixture::StartedWindowTest
{
protected:
    void writeNotes() override
    {
        writeNote("Plan.rvf", rvf("secret plan"));
        writeNote("Plan.rvf_bak", rvf("older plan"));
    }

    void SetUp() override
    {
        StartedWindowTest::SetUp();
        // A failed ASSERT in the base SetUp() returns only from that function. Without this check
        // the lines below would go on with a window that may not have started.
        if (HasFatalFailure())
            return;
        form->OpenNote(notes("Plan.rvf"), false);
        ASSERT_EQ(currentNote()->FileName, notes("Plan.rvf"));
        ASSERT_TRUE(form->SelectNoteNodeByPath(notes("Plan.rvf")));
    }

    TNoteNode* selectedNode() const { return form->FirstSelectedNode(); }
};

} // namespace

TEST_F(CryptCommandsTest, EncryptFromTheTreeThenDecryptFromTheFileMenu)
{
    // The enabled states are brought up to date by this call, so it comes before each group of
    // checks on them.
    form->UpdateCryptCommands();
    EXPECT_TRUE(form->mnuEncrypt->isEnabled());
    EXPECT_FALSE(form->mnuDecrypt->isEnabled());
    EXPECT_TRUE(form->mnuFileEncrypt->isEnabled());
    EXPECT_FALSE(form->mnuFileDecrypt->isEnabled());

    passwords = {QStringLiteral("pw")};
    form->mnuEncrypt->trigger();
    // One question was asked, with the flag true as for a new password. Decrypting asks with
    // false, as checked further down.
    EXPECT_EQ(confirmModes, QList<bool>{true});
    TMyNote* note = currentNote();
    EXPECT_EQ(note->FileName, notes("Plan.rvfenc"));
    EXPECT_EQ(note->Password, QStringLiteral("pw"));
    TNoteNode* node = selectedNode();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->Data.Kind, nkEncrypted);
    // The name in the tree has no extension and stays the same. The change shows in the kind of
    // the node and in the file name made from it.
    EXPECT_EQ(node->Data.Name, QStringLiteral("Plan"));
    EXPECT_EQ(form->NodeFileName(node), notes("Plan.rvfenc"));
    // Neither the plain file nor its plain backup may remain, or the text could still be read
    // beside the encrypted note.
    EXPECT_FALSE(QFileInfo::exists(notes("Plan.rvf")));
    EXPECT_FALSE(QFileInfo::exists(notes("Plan.rvf_bak")));
    EXPECT_TRUE(dialogs.messages().isEmpty());

    form->UpdateCryptCommands();
    EXPECT_FALSE(form->mnuEncrypt->isEnabled());
    EXPECT_TRUE(form->mnuDecrypt->isEnabled());
    EXPECT_FALSE(form->mnuFileEncrypt->isEnabled());
    EXPECT_TRUE(form->mnuFileDecrypt->isEnabled());

    // Another password: nothing happens and nothing is shown.
    passwords = {QStringLiteral("PW")};
    // "PW" differs from the real password in case only, so this also shows that case counts.
    form->mnuFileDecrypt->trigger();
    EXPECT_EQ(currentNote()->FileName, notes("Plan.rvfenc"));
    EXPECT_EQ(selectedNode()->Data.Kind, nkEncrypted);
    EXPECT_TRUE(dialogs.messages().isEmpty());

    passwords = {QStringLiteral("pw")};
    form->mnuFileDecrypt->trigger();
    // last() picks the question of this second try, since the refused one was recorded as well.
    EXPECT_EQ(confirmModes.last(), false);
    EXPECT_EQ(currentNote()->FileName, notes("Plan.rvf"));
    EXPECT_TRUE(currentNote()->Password.isEmpty());
    EXPECT_EQ(selectedNode()->Data.Kind, nkRichText);
    EXPECT_EQ(currentNote()->RichEdit->plainText(), QStringLiteral("secret plan"));
    EXPECT_FALSE(QFileInfo::exists(notes("Plan.rvfenc")));
    // Encrypting had removed this file, as checked above, so finding it here means that decrypting
    // made a backup anew.
    EXPECT_TRUE(QFileInfo::exists(notes("Plan.rvf_bak")));
}

TEST_F(CryptCommandsTest, AccentedPasswordDecryptsWhicheverWayItsLettersAreTyped)
{
    // This spelling has 6 UTF-16 units, with U+00FC as one letter; the one typed later has 7, a
    // plain u followed by U+0308. As strings they differ, so decrypting can work only if both are
    // brought to one form before the password is used.
    passwords = {QStringLiteral("M\u00fcller")};
    form->mnuEncryptClick();
    ASSERT_EQ(currentNote()->FileName, notes("Plan.rvfenc"));
    // The same letters with the umlaut as a combining mark.
    passwords = {QStringLiteral("Mu\u0308ller")};
    form->mnuDecryptClick();
    EXPECT_EQ(currentNote()->FileName, notes("Plan.rvf"));
    EXPECT_TRUE(currentNote()->Password.isEmpty());
    EXPECT_EQ(selectedNode()->Data.Kind, nkRichText);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(CryptCommandsTest, ReadOnlyNoteAndCancelledDialogChangeNothing)
{
    // Cancelled and empty entries.
    for (const std::deque<QString>& answers : {std::deque<QString>{}, std::deque<QString>{QString()}}) {
        // An empty list leaves the question without an answer, which counts as Cancel, while a
        // list holding one QString() answers with an empty password. Both must leave the note
        // plain and show no message.
        passwords = answers;
        form->mnuEncryptClick();
        EXPECT_EQ(currentNote()->FileName, notes("Plan.rvf"));
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());

    currentNote()->SetReadOnly(true);
    // Forgets the questions of the loop above, so that the check below sees only whether the
    // read-only note led to one.
    confirmModes.clear();
    // A usable password is ready, so only the refusal can keep the note from being encrypted.
    passwords = {QStringLiteral("pw")};
    form->mnuEncryptClick();
    EXPECT_TRUE(confirmModes.isEmpty()); // not even asked
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, GetText(2830));
    EXPECT_EQ(currentNote()->FileName, notes("Plan.rvf"));
    EXPECT_TRUE(QFileInfo::exists(notes("Plan.rvf")));
    EXPECT_EQ(selectedNode()->Data.Kind, nkRichText);
}

TEST_F(CryptCommandsTest, FailedWriteIsShownAndKeepsThePlainNote)
{
    // A folder with the name of the target file makes the write fail without depending on the
    // rights of the user.
    ASSERT_TRUE(QDir().mkdir(notes("Plan.rvfenc")));
    passwords = {QStringLiteral("pw")};
    form->mnuEncryptClick();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].text.startsWith(GetText(2831)));
    EXPECT_EQ(currentNote()->FileName, notes("Plan.rvf"));
    // The password may be taken over only after the file is written; here the note has to stay
    // fully plain in name, password, node and file.
    EXPECT_TRUE(currentNote()->Password.isEmpty());
    EXPECT_EQ(selectedNode()->Data.Kind, nkRichText);
    EXPECT_EQ(testsupport::readBytes(notes("Plan.rvf")), rvf("secret plan"));
}

namespace {

// Sets up a damaged encrypted note with a sound backup copy, and a second note under another
// password. The two Vault texts differ, so a test can tell which file was read. A restored note is
// opened later from the event loop, so the tests wait for it with noteShowing().
class RestoredNoteTest : public windowfixture::StartedWindowTest
{
protected:
    void writeNotes() override
    {
        QByteArray damaged = BuildEncryptedNote(rvf("newest vault"), QStringLiteral("pw"));
        // Flips one bit of the fifth byte from the end. Length and beginning stay as they were, so
        // the damage lies in the contents and not in how the file starts.
        damaged[damaged.size() - 5] = char(damaged[damaged.size() - 5] ^ 0x20);
        writeNote("Vault.rvfenc", damaged);
        writeNote("Vault.rvfenc_bak", BuildEncryptedNote(rvf("vault before"), QStringLiteral("pw")));
        writeNote("Diary.rvfenc", BuildEncryptedNote(rvf("diary text"), QStringLiteral("d")));
    }

    // The tab that shows the file, or null.
    TMyNote* noteShowing(const QString& path) const
    {
        for (int index = 0; index < form->QVPageControl1->count(); ++index) {
            // The cast gives null for a tab without a TMyNote, and such tabs are passed over.
            auto* note = dynamic_cast<TMyNote*>(form->NoteOfTab(form->TabSheet(index)));
            if (note && note->FileName == path)
                return note;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(RestoredNoteTest, RestoredNoteOpensInItsOwnTabAfterTheNextNotesPassword)
{
    // Two notes opened one after the other, as from the notes-by-date list:
    // the first is damaged and its backup copy restored, and while the
    // second asks for its password the events run, as under a dialog.
    std::deque<QString> answers{QStringLiteral("pw"), QStringLiteral("d"), QStringLiteral("pw")};
    // Events run before the answer is taken. If the restored Vault were opened under the question
    // for Diary, its own question would come first and take "d", leaving the wrong password for
    // Diary. The right order uses "pw" for the damaged file, "d" for Diary and "pw" again for the
    // restored Vault.
    ScopedNotePasswordPrompt prompt([&answers](bool, QString& entry) {
        QCoreApplication::sendPostedEvents();
        if (answers.empty())
            return false;
        entry = answers.front();
        answers.pop_front();
        return true;
    });
    dialogs.queueAnswer(IDYES);
    form->OpenNote(notes("Vault.rvfenc"), true);
    // Kept to check later that the restored note comes back in this tab and not in that of Diary.
    TMyNote* vaultTab = currentNote();
    form->OpenNote(notes("Diary.rvfenc"), true);

    TMyNote* diary = noteShowing(notes("Diary.rvfenc"));
    ASSERT_TRUE(diary);
    EXPECT_EQ(diary->RichEdit->plainText(), QStringLiteral("diary text"));
    EXPECT_EQ(diary->Password, QStringLiteral("d"));
    // Runs the event loop until the restored note appears, or fails after a time limit.
    QTRY_VERIFY(noteShowing(notes("Vault.rvfenc")));
    TMyNote* vault = noteShowing(notes("Vault.rvfenc"));
    EXPECT_EQ(vault, vaultTab);
    EXPECT_EQ(vault->RichEdit->plainText(), QStringLiteral("vault before"));
    // Checked a second time because the Vault has been loaded in between and must not have
    // replaced the text of Diary.
    EXPECT_EQ(diary->RichEdit->plainText(), QStringLiteral("diary text"));
    EXPECT_TRUE(QFileInfo::exists(notes("Diary.rvfenc.tmp")));
    EXPECT_TRUE(QFileInfo::exists(notes("Vault.rvfenc.tmp")));

    // Saving both writes each note into its own file with its own password.
    vault->RichEdit->setModified(true);
    // Nothing was typed, so both notes are marked as modified by hand to give SaveAll() something
    // to write.
    diary->RichEdit->setModified(true);
    form->SaveAll(false, false);
    // Gives an empty string when the password is wrong or the contents cannot be read, so a mix-up
    // of files or passwords shows as a failed comparison.
    const auto textOf = [this](const QString& name, const QString& password) {
        const TDecryptedNote read = DecryptEncryptedNote(testsupport::readBytes(notes(name)), password);
        RichTextDocument doc;
        return read.Status == TEncryptedNoteStatus::Ok && ReadDecryptedNote(read.Plain, &doc)
                   ? doc.toPlainText()
                   : QString();
    };
    EXPECT_EQ(textOf("Vault.rvfenc", "pw"), QStringLiteral("vault before"));
    EXPECT_EQ(textOf("Diary.rvfenc", "d"), QStringLiteral("diary text"));
}

TEST_F(RestoredNoteTest, RestoredNoteOpensInANewTabWhenItsTabWasClosed)
{
    // One answer for the damaged file and one for the restored copy.
    passwords = {QStringLiteral("pw"), QStringLiteral("pw")};
    dialogs.queueAnswer(IDYES);
    form->OpenNote(notes("Vault.rvfenc"), true);
    const int tabs = form->QVPageControl1->count();
    ASSERT_GE(tabs, 2);
    // Closed before any events are run here, so the reopening still waiting finds its tab gone and
    // has to use another one.
    form->CloseTab(form->TabSheet(form->QVPageControl1->currentIndex()));
    ASSERT_EQ(form->QVPageControl1->count(), tabs - 1);
    QTRY_VERIFY(noteShowing(notes("Vault.rvfenc")));
    EXPECT_EQ(noteShowing(notes("Vault.rvfenc"))->RichEdit->plainText(), QStringLiteral("vault before"));
}

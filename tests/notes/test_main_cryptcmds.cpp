// The encrypt and decrypt commands of the main window on a started window
// with real note objects: the tree node follows the note, another password
// changes nothing, a read-only note is refused with its reason, and the
// menu items follow the current note.
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <deque>

#include "encryptednote.h"
#include "mainwindow_fixture.h"
#include "mytranstext.h"
#include "notetree.h"

namespace {

using windowfixture::rvf;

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
    form->UpdateCryptCommands();
    EXPECT_TRUE(form->mnuEncrypt->isEnabled());
    EXPECT_FALSE(form->mnuDecrypt->isEnabled());
    EXPECT_TRUE(form->mnuFileEncrypt->isEnabled());
    EXPECT_FALSE(form->mnuFileDecrypt->isEnabled());

    passwords = {QStringLiteral("pw")};
    form->mnuEncrypt->trigger();
    EXPECT_EQ(confirmModes, QList<bool>{true});
    TMyNote* note = currentNote();
    EXPECT_EQ(note->FileName, notes("Plan.rvfenc"));
    EXPECT_EQ(note->Password, QStringLiteral("pw"));
    TNoteNode* node = selectedNode();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->Data.Kind, nkEncrypted);
    EXPECT_EQ(node->Data.Name, QStringLiteral("Plan"));
    EXPECT_EQ(form->NodeFileName(node), notes("Plan.rvfenc"));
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
    form->mnuFileDecrypt->trigger();
    EXPECT_EQ(currentNote()->FileName, notes("Plan.rvfenc"));
    EXPECT_EQ(selectedNode()->Data.Kind, nkEncrypted);
    EXPECT_TRUE(dialogs.messages().isEmpty());

    passwords = {QStringLiteral("pw")};
    form->mnuFileDecrypt->trigger();
    EXPECT_EQ(confirmModes.last(), false);
    EXPECT_EQ(currentNote()->FileName, notes("Plan.rvf"));
    EXPECT_TRUE(currentNote()->Password.isEmpty());
    EXPECT_EQ(selectedNode()->Data.Kind, nkRichText);
    EXPECT_EQ(currentNote()->RichEdit->plainText(), QStringLiteral("secret plan"));
    EXPECT_FALSE(QFileInfo::exists(notes("Plan.rvfenc")));
    EXPECT_TRUE(QFileInfo::exists(notes("Plan.rvf_bak")));
}

TEST_F(CryptCommandsTest, AccentedPasswordDecryptsWhicheverWayItsLettersAreTyped)
{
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
        passwords = answers;
        form->mnuEncryptClick();
        EXPECT_EQ(currentNote()->FileName, notes("Plan.rvf"));
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());

    currentNote()->SetReadOnly(true);
    confirmModes.clear();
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
    ASSERT_TRUE(QDir().mkdir(notes("Plan.rvfenc")));
    passwords = {QStringLiteral("pw")};
    form->mnuEncryptClick();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].text.startsWith(GetText(2831)));
    EXPECT_EQ(currentNote()->FileName, notes("Plan.rvf"));
    EXPECT_TRUE(currentNote()->Password.isEmpty());
    EXPECT_EQ(selectedNode()->Data.Kind, nkRichText);
    EXPECT_EQ(testsupport::readBytes(notes("Plan.rvf")), rvf("secret plan"));
}

// The small routines of the main window: the move of a folder into the
// trash, the escaping for the organizer prints, the lock test of a note
// file and the note-name question.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "test_main_support.h"

using maintest::MainWindowTest;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// HtmlEscape rewrites its argument in place. Angle brackets become entities and each CR LF pair
// becomes one br tag.
TEST(HtmlEscape, TextBetweenTagsOfTheOrganizerPrints)
{
    // Blank and empty input both give one non-breaking space. An ampersand is left alone, so
    // "&amp; stays" does not turn into "&amp;amp; stays".
    const char* cases[][2] = {
        {"   ", "&nbsp;"},
        {"", "&nbsp;"},
        {"a<b", "a&lt;b"},
        {"x > y", "x &gt; y"},
        {"line 1\r\nline 2", "line 1<br>line 2"},
        {"&amp; stays", "&amp; stays"},
        {"<b>\r\n", "&lt;b&gt;<br>"},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c[0]);
        TfrmMain::HtmlEscape(text);
        EXPECT_EQ(text, QString::fromUtf8(c[1])) << c[0];
    }
}

class UtilsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // This override hides the base version, so the base set-up has to be called by hand before
        // InitGlobals.
        MainWindowTest::SetUp();
        InitGlobals();
    }
};

TEST_F(UtilsTest, AFolderMovesIntoTheTrashUnderFreeNamesDatedNow)
{
    // Two files share the name note.rvf in different subfolders, so they collide once they meet in
    // the one flat trash folder.
    const QString folder = root.path() + "/old";
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    ASSERT_TRUE(writeBytes(folder + "/note.rvf", "first"));
    ASSERT_TRUE(writeBytes(folder + "/sub/note.rvf", "second"));
    ASSERT_TRUE(writeBytes(folder + "/sub/readme", "no dot"));
    ASSERT_TRUE(SetFileDateTime(folder + "/note.rvf", qvdt::Encode(2001, 1, 1)));

    EXPECT_TRUE(MoveFolderToTrash(folder, "*.*"));
    const QString trash = AAA.TrashDir + "/";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(folder + "/sub").entryList(QDir::Files), QStringList());
    EXPECT_TRUE(QDir(folder + "/sub").exists()); // the folders stay for the caller
    const QByteArray a = readBytes(trash + "note.rvf");
    const QByteArray b = readBytes(trash + "note-001.rvf");
    // The order in which the two files are met is not fixed. Either may get the plain name and the
    // other the "-001" name, so the contents are compared as a set.
    EXPECT_EQ(QSet<QByteArray>({a, b}), QSet<QByteArray>({"first", "second"}));
    EXPECT_EQ(readBytes(trash + "readme"), "no dot");
    TDateTime moved = 0;
    ASSERT_TRUE(GetFileDateTime(trash + "note.rvf", moved));
    // A TDateTime counts days, so a difference below 1.0 means a date within the last 24 hours.
    EXPECT_LT(qvdt::Now() - moved, 1.0);
    // A folder with nothing to move counts as success.
    EXPECT_TRUE(MoveFolderToTrash(root.path() + "/empty-or-missing", "*.*"));
}

TEST_F(UtilsTest, ANoteIsInUseWhileAnotherHolderHasItsLockFile)
{
    const QString note = root.path() + "/note.rvf";
    ASSERT_TRUE(writeBytes(note, "x"));
    auto form = std::make_unique<TfrmMain>();
    EXPECT_FALSE(form->IsFileInUse(note));
    EXPECT_FALSE(FileExistsEx(note + ".tmp")); // the test leaves no lock file
    // The lock file's name is the note's full name plus ".tmp", the same name that IsFileInUse
    // tries.
    TMyLockFile holder;
    ASSERT_TRUE(holder.Lock(note + ".tmp"));
    EXPECT_TRUE(form->IsFileInUse(note));
    holder.Unlock(true);
    // No lock file can be created in a folder that does not exist, and the note then counts as in
    // use.
    EXPECT_TRUE(form->IsFileInUse(root.path() + "/missing-folder/note.rvf"));
}

TEST_F(UtilsTest, TheNoteNameIsTrimmedOnOkAndEmptyOtherwise)
{
    auto form = std::make_unique<TfrmMain>();
    struct Case
    {
        QString typed;
        bool ok;
        QString expected;
    };
    const Case cases[] = {{"  Shopping list ", true, "Shopping list"},
                          {"   ", true, ""},
                          {"Kept", false, ""}};
    for (const Case& c : cases) {
        // AskNoteName blocks in the modal dialog's own event loop. The timer is queued first and
        // fires inside that loop, where it fills in and closes the dialog. The reference to c
        // stays valid because the call returns within the same pass.
        QTimer::singleShot(0, [&c] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "New note");
            auto* edit = dialog->findChild<QLineEdit*>("dfName");
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), "Proposal");
            edit->setText(c.typed);
            if (c.ok)
                dialog->accept();
            else
                dialog->reject();
        });
        EXPECT_EQ(form->AskNoteName("New note", "Proposal"), c.expected) << c.typed.toStdString();
    }
}

} // namespace

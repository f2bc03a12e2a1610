// Notes and folders that another program (a file manager, a sync tool)
// renames, moves or replaces while the window runs: an open note is found
// again under its new name, so that no second tab reads it and no save puts
// its text back under the old name.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

#include "mytool.h"
#include "notecommands_support.h"
#include "testsupport.h"

using namespace notecommands;

namespace {

bool exists(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Another program renames a file or folder.
void renameOutside(const QString& from, const QString& to)
{
    ASSERT_TRUE(QDir().rename(from, to)) << qPrintable(from) << " -> " << qPrintable(to);
}

class OutsideChangesTest : public NoteCommandsTest
{
protected:
    void type(const QString& text)
    {
        current()->RichEdit->moveCursor(QTextCursor::Start);
        current()->RichEdit->textCursor().insertText(text);
    }
    // The tab of the note is the only one that shows it, under path, with
    // its lock file there and none left under the old name.
    void expectOneTabHolding(const QString& path, const QString& oldPath)
    {
        int shown = 0;
        for (int index = 0; index < tabCount(); ++index) {
            const TNoteObject* note = window->NoteOfTab(window->TabSheet(index));
            if (note && !note->FileName.isEmpty() && SameFile(note->FileName, path))
                ++shown;
        }
        EXPECT_EQ(shown, 1);
        ASSERT_TRUE(current());
        EXPECT_EQ(current()->FileName, path);
        EXPECT_EQ(current()->TabCaption(), QFileInfo(path).completeBaseName());
        ASSERT_TRUE(current()->LockFile);
        EXPECT_TRUE(current()->LockFile->IsLocked());
        EXPECT_EQ(current()->LockFile->FileName(), path + ".tmp");
        // Nobody else can take the lock of the new name.
        TMyLockFile other;
        EXPECT_FALSE(other.Lock(path + ".tmp"));
        EXPECT_FALSE(exists(oldPath + ".tmp"));
    }
};

} // namespace

// The tree reloaded after the outside change, or not: a click on the note's
// new node, the open command of another program and the reload itself all
// find the open tab.
TEST_F(OutsideChangesTest, ANoteRenamedOrMovedOutsideKeepsItsTabAndUnsavedTextUnderTheNewName)
{
    struct Case
    {
        const char* label;
        const char* oldRelative;
        const char* newRelative;
        const char* folderFrom; // a folder renamed instead of the note
        const char* folderTo;
        enum { Reload, OpenCommand, LoadIntoTab, SaveOnly } road;
    };
    const Case cases[] = {
        {"note renamed, tree reloaded", "Alpha.rvf", "Renamed.rvf", nullptr, nullptr, Case::Reload},
        {"note renamed, opened by its new name", "Alpha.rvf", "Renamed.rvf", nullptr, nullptr,
         Case::OpenCommand},
        {"note renamed, loaded into its tab", "Alpha.rvf", "Renamed.rvf", nullptr, nullptr,
         Case::LoadIntoTab},
        {"note moved into a folder", "Alpha.rvf", "Work/Alpha.rvf", nullptr, nullptr, Case::Reload},
        {"folder renamed", "Work/Gamma.rvf", "Job/Gamma.rvf", "Work", "Job", Case::Reload},
        {"folder renamed, opened by its new name", "Work/Gamma.rvf", "Job/Gamma.rvf", "Work", "Job",
         Case::OpenCommand},
        {"folder renamed, loaded into its tab", "Work/Gamma.rvf", "Job/Gamma.rvf", "Work", "Job",
         Case::LoadIntoTab},
        {"note renamed, saved before any reload", "Alpha.rvf", "Renamed.rvf", nullptr, nullptr,
         Case::SaveOnly},
        {"folder renamed, saved before any reload", "Work/Gamma.rvf", "Job/Gamma.rvf", "Work", "Job",
         Case::SaveOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString oldPath = env.notes(QLatin1String(c.oldRelative));
        const QString newPath = env.notes(QLatin1String(c.newRelative));
        open(oldPath);
        type(QStringLiteral("unsaved "));
        if (c.folderFrom)
            renameOutside(env.notes(QLatin1String(c.folderFrom)), env.notes(QLatin1String(c.folderTo)));
        else
            renameOutside(oldPath, newPath);

        if (c.road == Case::Reload) {
            window->ReloadNoteTree();
            // The reload alone gives the tab the new name.
            EXPECT_EQ(current()->FileName, newPath);
            // A click on the new node in a new tab only activates the tab.
            window->SelectTreeNode(node(newPath));
            window->OpenNoteOfNode(true);
        } else if (c.road == Case::OpenCommand) {
            window->OpenNote(newPath, true);
        } else if (c.road == Case::LoadIntoTab) {
            EXPECT_TRUE(window->LoadNoteIntoActiveTab(newPath));
        } else {
            // The save finds the file where it is now.
            window->SaveCurrentNoteIfModified();
            EXPECT_FALSE(current()->IsModified());
            type(QStringLiteral("unsaved "));
        }
        EXPECT_EQ(tabCount(), 1);
        expectOneTabHolding(newPath, oldPath);
        EXPECT_EQ(current()->RichEdit->plainText().left(8), QStringLiteral("unsaved "));
        EXPECT_TRUE(current()->IsModified());

        // The save goes to the new name; the old one is not made again.
        window->SaveCurrentNoteIfModified();
        EXPECT_TRUE(noteText(newPath).startsWith(QStringLiteral("unsaved ")));
        EXPECT_FALSE(exists(oldPath));
        EXPECT_TRUE(env.messageTexts().isEmpty()) << env.messageTexts().join(QLatin1Char('|')).toStdString();

        // Back as it was for the next case.
        window->ClearCurrentTab();
        if (c.folderFrom)
            renameOutside(env.notes(QLatin1String(c.folderTo)), env.notes(QLatin1String(c.folderFrom)));
        else
            renameOutside(newPath, oldPath);
        QFile::remove(oldPath + "_bak");
        env.write(oldPath, rvf(QStringLiteral("again")));
        window->ReloadNoteTree();
    }
}

// Another file that merely looks like the note (a copy, a new file in the
// renamed file's place) is another note.
TEST_F(OutsideChangesTest, ACopyOrANewFileUnderTheOldNameIsNotTakenForTheOpenNote)
{
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    const QString copy = env.notes(QStringLiteral("Copy.rvf"));
    open(alpha);
    ASSERT_TRUE(QFile::copy(alpha, copy));
    QFile::remove(alpha);
    window->ReloadNoteTree();
    EXPECT_EQ(current()->FileName, alpha) << "a copy is another file";
    window->OpenNote(copy, true);
    EXPECT_EQ(tabCount(), 2);
    EXPECT_EQ(current()->FileName, copy);

    // Renamed away, and a new file put under the old name: the tab keeps
    // the old name, which names a file again.
    const QString gamma = env.notes(QStringLiteral("Work/Gamma.rvf"));
    const QString moved = env.notes(QStringLiteral("Work/Moved.rvf"));
    open(gamma);
    renameOutside(gamma, moved);
    env.write(gamma, rvf(QStringLiteral("new gamma")));
    window->ReloadNoteTree();
    EXPECT_EQ(current()->FileName, gamma);
    window->OpenNote(moved, true);
    EXPECT_EQ(tabCount(), 3);
    EXPECT_EQ(current()->FileName, moved);

    // Renamed to another kind's extension: the rich-text note does not
    // follow, so its save cannot put rich text into a table's file.
    const QString table = env.notes(QStringLiteral("Work/Moved.tbl"));
    renameOutside(moved, table);
    window->ReloadNoteTree();
    EXPECT_EQ(current()->FileName, moved);
    type(QStringLiteral("typed "));
    window->SaveCurrentNoteIfModified();
    EXPECT_EQ(noteText(moved), QStringLiteral("typed gamma"));
    EXPECT_EQ(noteText(table), QStringLiteral("gamma"));
}

// The notes folder on a disk that goes away (unmounted, a network share
// lost) and comes back: the tree filled while it was gone shows none of the
// index, and no full save puts that empty index over the one on the disk.
TEST_F(OutsideChangesTest, AFolderIndexThatWasAwayAtTheLastReloadIsNotWrittenOverWhenItIsBack)
{
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    node(alpha)->Data.Color = QStringLiteral("FF0000");
    window->SaveAll(false, false);
    const QByteArray index = testsupport::readBytes(window->FolderIndexPath());
    ASSERT_TRUE(index.contains("FF0000"));

    const QString away = env.dir.path() + QStringLiteral("/away");
    renameOutside(env.notes(), away);
    window->ReloadNoteTree();
    EXPECT_FALSE(node(alpha));
    window->SaveAll(false, false);
    renameOutside(away, env.notes());

    // Back: a full save before the next reload keeps the index.
    window->SaveAll(false, false);
    EXPECT_EQ(testsupport::readBytes(window->FolderIndexPath()), index);
    window->ReloadNoteTree();
    ASSERT_TRUE(node(alpha));
    EXPECT_EQ(node(alpha)->Data.Color, QStringLiteral("FF0000"));
}

// A note given a new name by the program itself (a new note in the tab, the
// encryption's new file) whose file is not written yet is no lost note: its
// save writes the new name and leaves the file it showed before alone.
TEST_F(OutsideChangesTest, ANoteGivenANewNameBeforeItsFirstSaveWritesThatName)
{
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    const QString fresh = env.notes(QStringLiteral("Fresh.rvf"));
    open(alpha);
    // As the new-note commands do: the new name and its lock, the old lock
    // let go.
    auto lock = std::make_unique<TMyLockFile>();
    ASSERT_TRUE(lock->Lock(fresh + ".tmp"));
    std::swap(lock, current()->LockFile);
    lock->Unlock(true);
    current()->FileName = fresh;
    current()->RichEdit->clearContent();
    current()->RichEdit->setModified(true);
    window->SaveCurrentNoteIfModified();
    EXPECT_EQ(current()->FileName, fresh);
    EXPECT_EQ(noteText(alpha), QStringLiteral("alpha text"));
    EXPECT_EQ(noteText(fresh), QString());
}

// The open-note object: loading and saving the three note kinds with their
// lock file and rolling backups, read-only fall-backs, refused files and the
// failures that must never lose what was typed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "../mainwindow/noteroad_support.h"
#include "QVGrid.h"
#include "dlg_ListFont.h"
#include "main.h"
#include "mynote.h"
#include "mytranstext.h"
#include "qvDiagram.h"
#include "qvdiagramscene.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "testsupport.h"

namespace {

// Started with QV_TEST_HOLD_LOCK set, this program is "another instance":
// it takes that lock file, says so, and holds it until its input closes.
const bool lockHolderProcess = [] {
    // Runs as a static initialiser, so a child started with the variable set is finished before
    // the test runner begins. A normal run finds the variable empty and goes on.
    const QByteArray path = qgetenv("QV_TEST_HOLD_LOCK");
    if (path.isEmpty())
        return false;
    TMyLockFile lock;
    // A child that cannot get the lock ends with code 2 and prints nothing, so the waiting test
    // fails instead of going on without a lock.
    if (!lock.Lock(QString::fromLocal8Bit(path)))
        _exit(2);
    // Output to a pipe is buffered. Without the flush the parent would wait for this line while
    // the child waits for the parent.
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    char buffer[64];
    // read() gives 0 once the parent closes its end of the pipe, and also if the parent dies, so
    // the child does not outlive the test run.
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
    // _exit runs no destructors, so the lock has to be given back by hand first.
    lock.Unlock(true);
    _exit(0);
}();

using testsupport::noteText;
using testsupport::rvf;

// Sends real key events, so the text goes through the editor's own input handling and counts as an
// edit that can be undone. The cursor is moved first so that the text lands behind what was
// loaded.
void typeAtEnd(TMyNote& note, const QString& text)
{
    note.RichEdit->moveCursor(QTextCursor::End);
    QTest::keyClicks(note.RichEdit, text);
}

// The environment is declared before the tab, so it is set up first and torn down last. Notes are
// locals of the test bodies and are gone before either of them.
class MyNoteTest : public ::testing::Test
{
protected:
    noteroad::Environment env;
    TNoteTabSheet tab;
};

TEST_F(MyNoteTest, RichTextNoteLoadsWithItsLockAndSavesWithRollingBackups)
{
    const QString path = env.notes(QStringLiteral("Diary.rvf"));
    env.write(path, rvf(QStringLiteral("v0")));
    // The first version is old: the day rule lets "_bak2" and "_bak3" move on.
    SetFileDateTime(path, qvdt::Now() - 3);

    // The kind passed here is only the starting one. The table and diagram tests pass the same
    // value and still get the kind of the file they load.
    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(path));
    EXPECT_TRUE(note.IsRichText());
    EXPECT_EQ(note.NodeType, nkRichText);
    EXPECT_EQ(note.TabCaption(), QStringLiteral("Diary"));
    EXPECT_TRUE(QFileInfo::exists(path + ".tmp"));
    EXPECT_FALSE(note.IsModified());
    // Loading must not be an undo step, or the first undo would take away the note's own text.
    EXPECT_FALSE(note.RichEdit->canUndo());

    const QStringList versions = {QStringLiteral("v1"), QStringLiteral("v2"), QStringLiteral("v3"),
                                  QStringLiteral("v4")};
    // Four saves follow each other within one day. v0, dated three days back, ends in "_bak3"; v1
    // gets as far as "_bak2" and stays there; v3 is in "_bak". v2 is in none of the files at the
    // end, because "_bak" was replaced while "_bak2" was held by the day rule.
    for (const QString& version : versions) {
        // Emptied first, so that each saved file holds exactly one version name and the backups
        // can be told apart.
        note.RichEdit->clearContent();
        typeAtEnd(note, version);
        ASSERT_TRUE(note.IsModified());
        ASSERT_TRUE(note.Save());
        EXPECT_FALSE(note.IsModified());
    }
    EXPECT_EQ(noteText(path), QStringLiteral("v4"));
    EXPECT_EQ(noteText(path + "_bak"), QStringLiteral("v3"));  // always the version before
    EXPECT_EQ(noteText(path + "_bak2"), QStringLiteral("v1")); // moves on once a day
    EXPECT_EQ(noteText(path + "_bak3"), QStringLiteral("v0"));

    // Close gives back the lock and puts the object into its "no note" state: no file name, the
    // placeholder caption, and an editor that takes no typing.
    note.Close();
    EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));
    EXPECT_TRUE(note.FileName.isEmpty());
    EXPECT_EQ(note.TabCaption(), QStringLiteral("(") + GetText(2345) + QStringLiteral(")"));
    EXPECT_TRUE(note.RichEdit->isReadOnly());
    EXPECT_EQ(note.Kind, NoteKindNone);
    EXPECT_FALSE(note.IsModified());
}

TEST_F(MyNoteTest, NoBackupsWithBakFilesZero)
{
    // This is a global setting, not one of the note, so it must be set before the save that reads
    // it.
    BakFiles = 0;
    const QString path = env.notes(QStringLiteral("a.rvf"));
    env.write(path, rvf(QStringLiteral("old")));
    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(path));
    typeAtEnd(note, QStringLiteral(" new"));
    ASSERT_TRUE(note.Save());
    EXPECT_EQ(noteText(path), QStringLiteral("old new"));
    EXPECT_FALSE(QFileInfo::exists(path + "_bak"));
}

// The lock is held by a real second process: the test program starts itself, and the initialiser
// at the top takes the lock instead of running tests.
TEST_F(MyNoteTest, NoteLockedByAnotherProcessOpensReadOnly)
{
    const QString path = env.notes(QStringLiteral("Shared.rvf"));
    env.write(path, rvf(QStringLiteral("shared text")));

    QProcess holder;
    // The child gets the full environment plus one variable, so it starts under the same
    // conditions as this process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The lock file is the note's path with ".tmp" added, the same name the note itself uses. With
    // another name the two would not meet.
    environment.insert(QStringLiteral("QV_TEST_HOLD_LOCK"), path + ".tmp");
    holder.setProcessEnvironment(environment);
    holder.start(QCoreApplication::applicationFilePath(), {});
    // The note may be loaded only after the child has reported its lock. Loaded earlier, it could
    // take the lock itself and open for editing.
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

    // Asked once (No): opened read-only, never written.
    env.dialogs.queueAnswer(IDNO);
    TMyNote note(&tab, NoteKindRichText);
    // Opening read-only still counts as success, so a caller has to look at ReadOnly to know
    // whether the note can be edited.
    ASSERT_TRUE(note.LoadFromFile(path));
    ASSERT_EQ(env.dialogs.messages().size(), 1);
    EXPECT_TRUE(env.dialogs.messages()[0].text.startsWith(path + QStringLiteral("\r\n\r\n") + GetText(2346)));
    EXPECT_TRUE(note.ReadOnly);
    // Kind is NoteKindNone for a read-only note too, just as for a closed one.
    // IsRichTextReadOnly() tells the two apart.
    EXPECT_EQ(note.Kind, NoteKindNone);
    EXPECT_TRUE(note.IsRichTextReadOnly());
    EXPECT_EQ(note.TabCaption(), QStringLiteral("Shared [ReadOnly]"));
    EXPECT_EQ(note.RichEdit->plainText(), QStringLiteral("shared text"));
    EXPECT_EQ(note.RichEdit->backgroundColor(), ReadOnlyNoteColor);
    // Save returns true although it writes nothing here: for a read-only note there is nothing to
    // lose, so no error is reported.
    EXPECT_TRUE(note.Save());
    EXPECT_EQ(noteText(path), QStringLiteral("shared text"));
    EXPECT_FALSE(note.LockFile->IsLocked());
    note.Close();
    EXPECT_TRUE(QFileInfo::exists(path + ".tmp")); // the other instance's lock stays

    // Without the question setting: read-only at once.
    AAA.MessageOpenLockedNote = false;
    TNoteTabSheet otherTab;
    TMyNote other(&otherTab, NoteKindRichText);
    ASSERT_TRUE(other.LoadFromFile(path));
    EXPECT_TRUE(other.ReadOnly);
    // The count still includes the question from the first note, so 1 means that no second one was
    // asked.
    EXPECT_EQ(env.dialogs.messages().size(), 1);
    other.Close();

    // This ends the child's read loop. It must have exited before the next load, or the lock could
    // still be held.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60000));
    // Code 0 shows that the child left by way of its unlock, not through the failed lock with code
    // 2.
    EXPECT_EQ(holder.exitCode(), 0);

    // Once the other instance is gone the note opens for editing again.
    TMyNote again(&otherTab, NoteKindRichText);
    ASSERT_TRUE(again.LoadFromFile(path));
    EXPECT_FALSE(again.ReadOnly);
    EXPECT_TRUE(again.LockFile->IsLocked());
}

TEST(LockedNoteQuestionTest, LongPathsAreShortenedToTheirEnd)
{
    // The limit lies between these two: the slash and 99 letters make 100 characters, which are
    // shown whole. One more makes 101, and the question then begins with "..." and the last 95.
    const QString exact = QStringLiteral("/") + QString(99, QLatin1Char('a'));
    const QString longer = exact + QStringLiteral("b");
    EXPECT_TRUE(LockedNoteQuestion(exact).startsWith(exact + QStringLiteral("\r\n\r\n")));
    EXPECT_TRUE(LockedNoteQuestion(longer).startsWith(QStringLiteral("...") + longer.right(95) + "\r\n\r\n"));
}

TEST_F(MyNoteTest, FailedSaveKeepsTheTextAndTheModifiedState)
{
    const QString folder = env.notes(QStringLiteral("Stick"));
    const QString path = folder + QStringLiteral("/Trip.rvf");
    env.write(path, rvf(QStringLiteral("plan")));
    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(path));
    typeAtEnd(note, QStringLiteral(" and more"));

    // The folder goes away under the open note (a removed stick).
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The lock file went away with the folder, so the save meets a missing folder and a missing
    // lock file at once. It has to report the failure and leave the editor alone.
    EXPECT_FALSE(note.Save());
    ASSERT_EQ(env.dialogs.messages().size(), 1);
    EXPECT_EQ(env.dialogs.messages()[0].text,
              QStringLiteral("Error: Could not save note!\r\n\r\n") + path);
    // Had the failed save cleared this state, the note would look saved and the typed text could
    // be dropped without a question.
    EXPECT_TRUE(note.IsModified());
    EXPECT_EQ(note.RichEdit->plainText(), QStringLiteral("plan and more"));

    // Back again: the next save writes it.
    QDir().mkpath(folder);
    // The new folder is empty, so this save has to create the note's file again rather than
    // replace one.
    EXPECT_TRUE(note.Save());
    EXPECT_EQ(noteText(path), QStringLiteral("plan and more"));
}

TEST_F(MyNoteTest, RefusedFilesChangeNothing)
{
    const QString path = env.notes(QStringLiteral("Keep.rvf"));
    env.write(path, rvf(QStringLiteral("keep")));
    env.write(env.notes(QStringLiteral("readme.txt")), "plain");
    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(path));
    // Unsaved typing gives the refused loads below something to lose.
    typeAtEnd(note, QStringLiteral("!"));

    // The file already shown: nothing happens, the typing and its undo stay.
    EXPECT_TRUE(note.LoadFromFile(path));
    EXPECT_TRUE(note.IsModified());
    EXPECT_TRUE(note.RichEdit->canUndo());

    for (const char* name : {"readme.txt"}) {
        SCOPED_TRACE(name);
        // The refusal has to come before the open note is given up. Name, lock, text and modified
        // state are therefore checked one by one afterwards.
        EXPECT_FALSE(note.LoadFromFile(env.notes(QLatin1String(name))));
        EXPECT_EQ(note.FileName, path);
        EXPECT_TRUE(note.LockFile->IsLocked());
        EXPECT_EQ(note.LockFile->FileName(), path + ".tmp");
        EXPECT_EQ(note.RichEdit->plainText(), QStringLiteral("keep!"));
        EXPECT_TRUE(note.IsModified());
        EXPECT_FALSE(note.ReadOnly);
    }
    // Covers the whole test: neither the repeated load nor the refused file shows a message.
    EXPECT_TRUE(env.messageTexts().isEmpty());
}

// Unlike a refused file, an unreadable one costs the open note its place: the tab ends up with no
// note, not with the earlier one.
TEST_F(MyNoteTest, UnreadableNoteIsClosedWithItsMessage)
{
    const QString good = env.notes(QStringLiteral("Good.rvf"));
    const QString bad = env.notes(QStringLiteral("Bad.rvf"));
    env.write(good, rvf(QStringLiteral("good")));
    // The text breaks off in the middle of the body with its tags still open.
    env.write(bad, QByteArray("QV-Quorvane RVF 1\r\n<html><body>cut sho"));
    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(good));
    EXPECT_FALSE(note.LoadFromFile(bad));
    EXPECT_EQ(env.messageTexts(), QStringList{QStringLiteral("ERROR: Could not open note!")});
    EXPECT_TRUE(note.FileName.isEmpty());
    EXPECT_EQ(note.Kind, NoteKindNone);
    // Neither lock file is left behind; the bad file is untouched.
    EXPECT_FALSE(QFileInfo::exists(good + ".tmp"));
    EXPECT_FALSE(QFileInfo::exists(bad + ".tmp"));
    EXPECT_EQ(testsupport::readBytes(bad), QByteArray("QV-Quorvane RVF 1\r\n<html><body>cut sho"));
}

TEST_F(MyNoteTest, TableNoteOpensEditsAndSavesWithBackups)
{
    const QString path = env.notes(QStringLiteral("Budget.tbl"));
    const QByteArray original =
        testsupport::readBytes(testsupport::resourceDir() + QStringLiteral("/templates/examples/Spreadsheet.tbl"));
    ASSERT_FALSE(original.isEmpty());
    env.write(path, original);

    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(path));
    EXPECT_TRUE(note.IsTable());
    EXPECT_EQ(note.NodeType, nkTable);
    // A note owns an editor for each kind and shows one of them, so the load has to hide the
    // others as well.
    EXPECT_FALSE(note.Grid->isHidden());
    EXPECT_TRUE(note.RichEdit->isHidden());
    EXPECT_FALSE(note.IsModified());
    EXPECT_TRUE(QFileInfo::exists(path + ".tmp"));

    // Cell numbers are those of the sheet: what is set at (2, 3) here is read back with
    // editText(2, 3) below.
    note.Grid->setCurrentCell(2, 3);
    note.Grid->SetCurrentCellText(QStringLiteral("4711"));
    note.GridTitle->setText(QStringLiteral("Budget 2027"));
    // QLineEdit::setText() clears the modified flag, so it is set by hand to make the title look
    // typed.
    note.GridTitle->setModified(true);
    ASSERT_TRUE(note.IsModified());
    ASSERT_TRUE(note.Save());
    EXPECT_FALSE(note.IsModified());
    // Compared byte by byte: the backup is the file as it was, not the table written out anew.
    EXPECT_EQ(testsupport::readBytes(path + "_bak"), original);

    // A cell editor still open when the note is saved gives its text to
    // the file.
    note.Grid->setCurrentCell(3, 4);
    note.Grid->edit(note.Grid->currentIndex());
    ASSERT_TRUE(note.Grid->isEditing());
    // The open cell editor is a child widget of the grid, and its text is not in the sheet yet.
    auto* cellEditor = note.Grid->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(cellEditor);
    cellEditor->setPlainText(QStringLiteral("typed"));
    // The save before cleared the modified state, so it is the text in the open editor that counts
    // as a change here.
    ASSERT_TRUE(note.IsModified());
    ASSERT_TRUE(note.Save());
    EXPECT_FALSE(note.IsModified());

    TNoteTabSheet otherTab;
    TMyNote reread(&otherTab, NoteKindRichText);
    // Closed before the second note loads the same file, because this one still holds the lock.
    note.Close();
    ASSERT_TRUE(reread.LoadFromFile(path));
    EXPECT_EQ(reread.Grid->sheet().editText(2, 3), QStringLiteral("4711"));
    EXPECT_EQ(reread.Grid->sheet().editText(3, 4), QStringLiteral("typed"));
    EXPECT_EQ(reread.GridTitle->text(), QStringLiteral("Budget 2027"));
    EXPECT_TRUE(env.dialogs.messages().isEmpty());
}

TEST_F(MyNoteTest, TableRowsShowTheSpreadsheetFontsRowIncreaseWithoutChangingTheFile)
{
    const QString path = env.notes(QStringLiteral("Rows.tbl"));
    env.write(path, testsupport::readBytes(testsupport::resourceDir() +
                                           QStringLiteral("/templates/examples/Spreadsheet.tbl")));
    TMyListFont spreadsheetFont;
    spreadsheetFont.SetDefaults(true);
    spreadsheetFont.IncreaseRowSize = 7;
    TMyListFont* const savedFont = AAA.SpreadsheetFont;
    AAA.SpreadsheetFont = &spreadsheetFont;
    // The global points at a local object, so it must be put back before that object goes. The
    // guard does so even when an ASSERT leaves the test early.
    const auto restoreFont = qScopeGuard([savedFont] { AAA.SpreadsheetFont = savedFont; });

    TMyNote note(&tab, NoteKindRichText);
    // The sheet's row 0 is shown as the column header, so sheet row n is section n - 1 of the
    // vertical header. At most rows 1 to 5 are compared.
    const auto expectShownWithIncrease = [&note](const char* when) {
        const SheetModel& sheet = note.Grid->sheet();
        EXPECT_EQ(note.Grid->horizontalHeader()->height(), sheet.rowHeight(0) + 7) << when;
        for (int row = 1; row < std::min(sheet.rowCount(), 6); ++row)
            EXPECT_EQ(note.Grid->verticalHeader()->sectionSize(row - 1), sheet.rowHeight(row) + 7) << when;
    };
    ASSERT_TRUE(note.LoadFromFile(path));
    // The stored heights are kept for the comparison after saving, to show that the increase did
    // not get into the file.
    const int storedDefault = note.Grid->sheet().defaultRowHeight();
    const int storedSecondRow = note.Grid->sheet().rowHeight(2);
    expectShownWithIncrease("first load");
    // Loaded again: applied once, not on top of the first time.
    ASSERT_TRUE(note.LoadFromFile(path));
    expectShownWithIncrease("second load");

    // A row resized by the mouse stores the height without the increase.
    note.Grid->verticalHeader()->resizeSection(2, 40);
    // Section 2 is sheet row 3. It is 40 high on screen, and without the increase of 7 that leaves
    // 33 to store.
    EXPECT_EQ(note.Grid->sheet().rowHeight(3), 33);
    ASSERT_TRUE(note.IsModified());
    ASSERT_TRUE(note.Save());
    note.Close();

    // The global still points at this font, so the next note is shown without an increase and its
    // heights on screen are the stored ones.
    spreadsheetFont.IncreaseRowSize = 0;
    TNoteTabSheet otherTab;
    TMyNote reread(&otherTab, NoteKindRichText);
    ASSERT_TRUE(reread.LoadFromFile(path));
    EXPECT_EQ(reread.Grid->sheet().defaultRowHeight(), storedDefault);
    EXPECT_EQ(reread.Grid->sheet().rowHeight(2), storedSecondRow);
    EXPECT_EQ(reread.Grid->sheet().rowHeight(3), 33);
    EXPECT_EQ(reread.Grid->verticalHeader()->sectionSize(1), storedSecondRow);
}

// A table that can be read but not understood stays open read-only, while an unreadable file or
// diagram closes the note.
TEST_F(MyNoteTest, DamagedTableOpensReadOnlyAndIsNotWrittenOver)
{
    const QString path = env.notes(QStringLiteral("Broken.tbl"));
    const QByteArray damaged("<?xml version=\"1.0\"?><root><body><sheet>not a table");
    env.write(path, damaged);
    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(path));
    EXPECT_TRUE(note.IsTableReadOnly());
    EXPECT_EQ(note.TabCaption(), QStringLiteral("Broken [ReadOnly]"));
    // The reader names the fault; then the note says why it is read-only.
    ASSERT_FALSE(env.dialogs.messages().isEmpty());
    EXPECT_TRUE(env.dialogs.messages().last().text.startsWith(DamagedTableMessage()));
    // Save reports success without writing. The damaged bytes stay as they are, and no backup is
    // pushed along.
    EXPECT_TRUE(note.Save());
    EXPECT_EQ(testsupport::readBytes(path), damaged);
    EXPECT_FALSE(QFileInfo::exists(path + "_bak"));
}

TEST_F(MyNoteTest, DiagramNoteOpensEditsAndSavesWithBackups)
{
    const QString path = env.notes(QStringLiteral("Plan.dgr"));
    const QByteArray original =
        testsupport::readBytes(testsupport::resourceDir() + QStringLiteral("/templates/examples/Modules.dgr"));
    ASSERT_FALSE(original.isEmpty());
    env.write(path, original);

    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(path));
    EXPECT_TRUE(note.IsDiagram());
    EXPECT_EQ(note.NodeType, nkDiagram);
    EXPECT_FALSE(note.Diagram->isHidden());
    EXPECT_FALSE(note.DiagramPanel->isHidden());
    EXPECT_FALSE(note.IsModified());
    // Counted from the loaded file, so the test does not depend on how many elements the example
    // holds.
    const int elements = note.Diagram->diagram()->elementCount();

    note.Diagram->diagram()->addElement(qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(5, 5, 40, 30)));
    ASSERT_TRUE(note.IsModified());
    ASSERT_TRUE(note.Save());
    EXPECT_FALSE(note.IsModified());
    EXPECT_EQ(testsupport::readBytes(path + "_bak"), original);
    note.Close();
    // With no note open, the tab falls back to the empty rich-text editor.
    EXPECT_TRUE(note.Diagram->isHidden());
    EXPECT_FALSE(note.RichEdit->isHidden());

    TMyNote reread(&tab, NoteKindRichText);
    ASSERT_TRUE(reread.LoadFromFile(path));
    EXPECT_EQ(reread.Diagram->diagram()->elementCount(), elements + 1);
}

TEST_F(MyNoteTest, UnreadableDiagramClosesTheNote)
{
    const QString path = env.notes(QStringLiteral("Junk.dgr"));
    env.write(path, "no xml at all");
    TMyNote note(&tab, NoteKindRichText);
    EXPECT_FALSE(note.LoadFromFile(path));
    EXPECT_TRUE(note.FileName.isEmpty());
    EXPECT_EQ(note.Kind, NoteKindNone);
    EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));
    EXPECT_FALSE(env.dialogs.messages().isEmpty());
}

TEST_F(MyNoteTest, ATableFileThatCannotBeReadIsNotShownAsAnEmptyTable)
{
    // Shown empty and editable, the next save would put an empty table in
    // the file's place (and no backup copy of a file that cannot be read).
    const QString pipe = env.notes(QStringLiteral("Pipe.tbl"));
    // Opening a pipe for reading waits until someone writes to it. If the note tried that, this
    // test would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = env.notes(QStringLiteral("Folder.tbl"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList unreadable = {pipe, folder};
    const QString secret = env.notes(QStringLiteral("Secret.tbl"));
    const QByteArray secretBytes = "<?xml version=\"1.0\"?><table/>";
    // With mode 0200 the owner may write the file but not read it, so a later save could really
    // replace its content.
    env.write(secret, secretBytes);
    if (::geteuid() != 0) {
        // Rights count only for an account other than root.
        ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0200), 0);
        unreadable.append(secret);
    }
    const QString good = env.notes(QStringLiteral("Good.rvf"));
    env.write(good, rvf(QStringLiteral("good")));
    for (const QString& path : unreadable) {
        SCOPED_TRACE(path.toStdString());
        env.dialogs.clear();
        TMyNote note(&tab, NoteKindRichText);
        // A readable note is opened first, so that each failure happens with a note and its lock
        // in place. Both lock files must be gone afterwards.
        ASSERT_TRUE(note.LoadFromFile(good));
        EXPECT_FALSE(note.LoadFromFile(path));
        EXPECT_EQ(env.messageTexts(), QStringList{QString::fromLatin1(NoteOpenErrorText)});
        EXPECT_TRUE(note.FileName.isEmpty());
        EXPECT_EQ(note.Kind, NoteKindNone);
        EXPECT_TRUE(note.Grid->isHidden());
        EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));
        EXPECT_FALSE(QFileInfo::exists(good + ".tmp"));
        // Nothing is open now, so this must not touch the path that just failed. The checks after
        // the loop look for that.
        note.Save();
    }
    EXPECT_EQ(QFileInfo(pipe).isFile(), false);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ::chmod(QFile::encodeName(secret).constData(), 0600);
    // The bytes can be compared only now that the read right is back.
    EXPECT_EQ(testsupport::readBytes(secret), secretBytes);
}

TEST_F(MyNoteTest, TabHintShowsTheFolderFromTheNotesFolderOn)
{
    TMyNote note(&tab, NoteKindRichText);
    const QString head = GetText(2472) + QStringLiteral(" A\r\n") + GetText(2534) + QLatin1Char(' ');
    // The test writes none of these files, so the hint is built from the path alone. Below the
    // notes folder that folder's own path is left out; elsewhere the full folder is shown.
    const struct
    {
        QString file;
        QString folder;
    } cases[] = {
        {env.notes(QStringLiteral("a.rvf")), QStringLiteral("/")},
        {env.notes(QStringLiteral("Work/2026/a.rvf")), QStringLiteral("/Work/2026/")},
        // A sibling folder whose name starts like the notes folder is outside.
        {AAA.NotesDir + QStringLiteral("2/a.rvf"), AAA.NotesDir + QStringLiteral("2/")},
        {QStringLiteral("/elsewhere/a.rvf"), QStringLiteral("/elsewhere/")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(note.GetTabHint(QStringLiteral("A"), c.file), head + c.folder) << c.file.toStdString();
}

TEST_F(MyNoteTest, ReadOnlyNoteTakesNoFormattingOrUndo)
{
    const QString path = env.notes(QStringLiteral("Fixed.rvf"));
    env.write(path, rvf(QStringLiteral("fixed")));
    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(path));
    // Selected while still editable, so the calls below have letters to act on. Without a
    // selection they could leave the text unchanged for the wrong reason.
    note.RichEdit->selectAll();
    note.SetReadOnly(true);
    const QByteArray before = note.RichEdit->saveRvf();
    note.SetBold();
    note.SetFontColor(clRed);
    note.AlignCenter();
    note.DeleteSelection();
    note.Undo();
    EXPECT_EQ(note.RichEdit->saveRvf(), before);
    note.SetReadOnly(false);
    // The same call on the same selection changes the text now, which shows that the read-only
    // state held it back before.
    note.SetBold();
    EXPECT_NE(note.RichEdit->saveRvf(), before);
    EXPECT_EQ(note.RichEdit->backgroundColor(), AAA.NoteBackgroundColor);
}

TEST_F(MyNoteTest, RichTextFormattingActsOnTheSelectedParagraphsAndLetters)
{
    // The window's bold and alignment buttons reach a rich-text note
    // through the note. A paragraph selected with a triple click (up to the
    // start of the next one) is made bold and centred by itself, also when
    // a bold heading follows; a half-bold selection is made bold first.
    const QString path = env.notes(QStringLiteral("Formats.rvf"));
    env.write(path, rvf(QStringLiteral("plain\nHeading")));
    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(path));
    QTextDocument* doc = note.RichEdit->document();
    const QTextBlock plain = doc->firstBlock();
    const QTextBlock heading = plain.next();
    // charFormat() describes the letter before the cursor, so the letter at index "at" is probed
    // from at + 1. One letter that is not bold makes the whole range count as not bold.
    const auto bold = [doc](int from, int to) {
        for (int at = from; at < to; ++at) {
            QTextCursor probe(doc);
            probe.setPosition(at + 1);
            if (probe.charFormat().fontWeight() <= QFont::Medium)
                return false;
        }
        return true;
    };
    // A block's length includes its paragraph end, so 1 is taken off to select just the seven
    // letters.
    note.RichEdit->setSelection(heading.position(), heading.position() + heading.length() - 1);
    note.SetBold();
    ASSERT_TRUE(bold(heading.position(), heading.position() + 7));

    // "plain" takes positions 0 to 4 and its paragraph end 5, so the selection ends at 6, where
    // the heading starts. No letter of the heading is in it.
    note.RichEdit->setSelection(plain.position(), heading.position());
    note.SetBold();
    EXPECT_TRUE(bold(0, 5));
    note.AlignCenter();
    EXPECT_TRUE(plain.blockFormat().alignment() & Qt::AlignHCenter);
    // The selection touches the heading's start without covering any of it, so the heading must
    // keep its alignment.
    EXPECT_FALSE(heading.blockFormat().alignment() & Qt::AlignHCenter);

    // "lain" and "Heading" are bold; "p" is not.
    note.RichEdit->setSelection(0, 1);
    // SetBold() switches: "p" was bold, so this call takes the bold away.
    note.SetBold();
    note.RichEdit->setSelection(0, heading.position() + 7);
    note.SetBold();
    EXPECT_TRUE(bold(0, 5) && bold(heading.position(), heading.position() + 7));
    // Every selected letter is bold by now, so the same call takes the bold off both paragraphs.
    note.SetBold();
    EXPECT_FALSE(bold(0, 1));
    EXPECT_FALSE(bold(heading.position(), heading.position() + 1));
}

} // namespace

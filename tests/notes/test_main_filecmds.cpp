// The note file commands of the main window: new notes, tables, diagrams
// and folders with their name dialog, paste into a new note, close without
// saving and read-only.
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>

#include "QVGrid.h"
#include "dlg_newnote.h"
#include "dlg_noteProp.h"
#include "mytranstext.h"
#include "notecommands_support.h"

using namespace notecommands;

namespace {

// Answers the name dialog with a name and OK.
void answerName(const QString& name, QString* proposed = nullptr)
{
    // Callers register the answer before they click the command, since the command itself opens
    // the dialog. The lambda holds its own copy of the name but only the pointer to proposed, so
    // that string has to live until the dialog has been answered.
    answerDialog<TdlgNoteProp>([name, proposed](TdlgNoteProp* dialog) {
        // The field has to be read first, because the next step overwrites the name the program
        // put there.
        if (proposed)
            *proposed = dialog->dfName->text();
        dialog->dfName->setText(name);
        dialog->pbOK->click();
    });
}

} // namespace

// Clicks OK on both name dialogs without running them modally and reads the verdict from result().
// A QDialog starts out as Rejected, so a refused name shows up as a result that never became
// Accepted.
TEST(NoteNameDialogs, NamesThatCannotBeNotesAreRefused)
{
    noteroad::Environment env;
    struct Case
    {
        const char* name;
        bool newNote;  // TdlgNewNote
        bool property; // TdlgNoteProp
    };
    // The two dialogs differ only for "with.dot" and "a&b", which the property dialog takes and
    // the new note dialog refuses. A change to one dialog's rule therefore has to be matched in
    // its own column. The empty name is refused by both.
    const Case cases[] = {
        {"Plain name", true, true}, {"with.dot", false, true}, {"a&b", false, true},  {"a/b", false, false},
        {"a\\b", false, false},     {"a:b", false, false},     {"50%", false, false}, {"..", false, false},
        {"x?y", false, false},      {"#tag", false, false},    {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both dialogs are built anew for each row, so an Accepted left by an earlier name cannot
        // hide a refusal.
        TdlgNewNote newNote;
        newNote.dfName->setText(QString::fromUtf8(c.name));
        newNote.pbOK->click();
        EXPECT_EQ(newNote.result() == QDialog::Accepted, c.newNote);
        TdlgNoteProp property;
        property.dfName->setText(QString::fromUtf8(c.name));
        property.pbOK->click();
        EXPECT_EQ(property.result() == QDialog::Accepted, c.property);
    }
    // A bookmark name is any non-empty text.
    TdlgNewNote bookmark;
    // With the check off, a slash, a colon and a percent sign pass together, though the table
    // above has each of them refused.
    bookmark.CheckName = false;
    bookmark.dfName->setText(QStringLiteral("a/b: 50%"));
    bookmark.pbOK->click();
    EXPECT_EQ(bookmark.result(), QDialog::Accepted);
    // The messages add up over the whole test, so this proves only that some refused name above
    // was reported, not which one.
    EXPECT_TRUE(env.messageTexts().contains(GetText(1005)));
}

TEST_F(NoteCommandsTest, NewNotesTablesAndDiagramsLandOnDiskInTheTreeAndInTheTab)
{
    // Takes the plain default name, so that the name dialog has to propose a numbered one,
    // "~New-001", further down.
    env.write(env.notes(QStringLiteral("~New.rvf")), rvf(QStringLiteral("old")));
    window->FillNoteTree();
    open(env.notes(QStringLiteral("Alpha.rvf")));
    // An open note is held by a lock file named after its full file name plus ".tmp", here
    // Alpha.rvf.tmp. Its presence is asserted first, as the later check that it is gone would
    // otherwise prove nothing.
    const QString alphaLock = env.notes(QStringLiteral("Alpha.rvf.tmp"));
    ASSERT_TRUE(QFileInfo::exists(alphaLock));

    QString proposed;
    answerName(QStringLiteral("Fresh"), &proposed);
    window->pbNewClick();
    EXPECT_EQ(proposed, QStringLiteral("~New-001"));
    const QString fresh = env.notes(QStringLiteral("Fresh.rvf"));
    ASSERT_TRUE(QFileInfo::exists(fresh));
    ASSERT_TRUE(current());
    EXPECT_EQ(current()->FileName, fresh);
    EXPECT_TRUE(current()->IsRichText());
    EXPECT_TRUE(QFileInfo::exists(fresh + ".tmp"));
    EXPECT_FALSE(QFileInfo::exists(alphaLock)) << "the previous note's lock is released";
    ASSERT_TRUE(node(fresh));
    EXPECT_EQ(window->FirstSelectedNode(), node(fresh));
    // A new note has to be readable as a note with no text, not merely exist as a file.
    EXPECT_EQ(noteText(fresh), QString());

    // Into a selected folder, with a colour: a table and a diagram.
    window->SelectTreeNode(node(env.notes(QStringLiteral("Work/"))));
    answerName(QStringLiteral("Numbers"));
    window->mnuNewTableClick();
    const QString table = env.notes(QStringLiteral("Work/Numbers.tbl"));
    ASSERT_TRUE(QFileInfo::exists(table));
    EXPECT_TRUE(current()->IsTable());
    EXPECT_EQ(current()->Grid->sheet().colCount(), 7);
    EXPECT_EQ(current()->Grid->sheet().rowCount(), 16);
    EXPECT_EQ(current()->GridTitle->text(), GetText(2326));
    ASSERT_TRUE(node(table));

    // Making a note moves the tree selection to it, as checked for Fresh above, so the folder is
    // selected again before the next command. The selection decides where the file lands.
    window->SelectTreeNode(node(env.notes(QStringLiteral("Work/"))));
    answerName(QStringLiteral("Plan"));
    window->mnuNewGraphClick();
    const QString diagram = env.notes(QStringLiteral("Work/Plan.dgr"));
    ASSERT_TRUE(QFileInfo::exists(diagram));
    EXPECT_TRUE(current()->IsDiagram());
    ASSERT_TRUE(node(diagram));
    // An empty message list shows that all three commands went through without a complaint.
    EXPECT_TRUE(env.dialogs.messages().isEmpty());
}

TEST_F(NoteCommandsTest, InvalidOrTakenNamesCreateNothing)
{
    window->SelectTreeNode(window->FRootNode);
    // The listing taken here is compared after the refused and taken names, so any stray file or
    // folder in the top notes folder would show, whatever its name.
    const QStringList before = QDir(env.notes()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // A name the dialog refuses: text 1005, the dialog stays until cancelled.
    answerDialog<TdlgNoteProp>([](TdlgNoteProp* dialog) {
        // Joined to the notes folder unchecked, this name would lead one level up, which is why
        // escape.rvf is looked for in env.dir below.
        dialog->dfName->setText(QStringLiteral("../escape"));
        dialog->pbOK->click();
        EXPECT_TRUE(dialog->isVisible());
        // A refused OK leaves the dialog open, so the answer has to cancel it as well, or the
        // command would go on waiting.
        dialog->pbCancel->click();
    });
    window->pbNewClick();
    answerDialog<TdlgNoteProp>([](TdlgNoteProp* dialog) {
        dialog->dfName->setText(QStringLiteral(".."));
        dialog->pbOK->click();
        dialog->pbCancel->click();
    });
    window->mnuFolderCreateClick();
    // Exactly two: one from the note dialog and one from the folder dialog, so both commands
    // refuse by the same message.
    EXPECT_EQ(env.messageTexts().count(GetText(1005)), 2);
    // Taken names: text 2073 for a note, 2074 for a folder.
    answerName(QStringLiteral("Alpha"));
    window->pbNewClick();
    EXPECT_TRUE(env.messageTexts().contains(GetText(2073)));
    answerName(QStringLiteral("Work"));
    window->mnuFolderCreateClick();
    EXPECT_TRUE(env.messageTexts().contains(GetText(2074)));
    EXPECT_EQ(QDir(env.notes()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_FALSE(QFileInfo::exists(env.dir.path() + QStringLiteral("/escape.rvf")));
    // The refused second Alpha must also leave the text of the existing one as it was.
    EXPECT_EQ(noteText(env.notes(QStringLiteral("Alpha.rvf"))), QStringLiteral("alpha text"));

    // A good folder name makes the folder and its node.
    answerName(QStringLiteral("Projects 2024"));
    window->mnuFolderCreateClick();
    EXPECT_TRUE(QFileInfo(env.notes(QStringLiteral("Projects 2024"))).isDir());
    // Folder nodes are looked up by their path with a trailing slash, while the check on disk
    // above does without it.
    EXPECT_TRUE(node(env.notes(QStringLiteral("Projects 2024/"))));
}

// QFileInfo::exists follows links and answers false for one whose target is missing. A plain
// existence test would thus call these names free, and writing to them would create the file in
// the outside folder.
TEST_F(NoteCommandsTest, ALinkToNothingTakesTheNameAndIsNotWrittenThrough)
{
    // A link left behind whose target is gone: its name is taken, and no
    // file is written where it points.
    const QString outside = env.dir.path() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    for (const char* name : {"Link.rvf", "Link.tbl", "Link.dgr", "LinkDir"})
        ASSERT_TRUE(QFile::link(outside + "/" + name, env.notes(QLatin1String(name))));
    window->SelectTreeNode(window->FRootNode);
    // Each of the three commands adds its own extension to "Link" and so meets its own dangling
    // link: .rvf, .tbl and .dgr.
    for (void (TfrmMain::*command)() :
         {&TfrmMain::pbNewClick, &TfrmMain::mnuNewTableClick, &TfrmMain::mnuNewGraphClick}) {
        answerName(QStringLiteral("Link"));
        (window.get()->*command)();
    }
    answerName(QStringLiteral("LinkDir"));
    window->mnuFolderCreateClick();
    // The whole list is compared, so each command must give one message and no other: three for
    // the notes, in the order they were run, then one for the folder.
    EXPECT_EQ(env.messageTexts(), (QStringList{GetText(2073), GetText(2073), GetText(2073), GetText(2074)}));
    EXPECT_TRUE(QDir(outside).isEmpty());
    // The links themselves must survive too, neither removed nor replaced by a real file.
    for (const char* name : {"Link.rvf", "Link.tbl", "Link.dgr", "LinkDir"})
        EXPECT_TRUE(QFileInfo(env.notes(QLatin1String(name))).isSymLink()) << name;
}

TEST_F(NoteCommandsTest, PasteIntoNewNoteTakesTheNextFreeClipboardName)
{
    // With 001 and 002 taken, the paste has to count on to clipboard-003.
    env.write(env.notes(QStringLiteral("clipboard-001.rvf")), rvf(QStringLiteral("one")));
    env.write(env.notes(QStringLiteral("clipboard-002.rvf")), rvf(QStringLiteral("two")));
    window->FillNoteTree();
    open(env.notes(QStringLiteral("Alpha.rvf")));
    window->SelectTreeNode(node(env.notes(QStringLiteral("Alpha.rvf"))));
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted text"));
    window->mnuEditPasteIntoNewNoteClick();
    const QString pasted = env.notes(QStringLiteral("clipboard-003.rvf"));
    ASSERT_TRUE(QFileInfo::exists(pasted));
    EXPECT_EQ(noteText(pasted), QStringLiteral("pasted text"));
    EXPECT_EQ(current()->FileName, pasted);
    EXPECT_TRUE(node(pasted));
    // The pasted note replaced Alpha in the tab, so Alpha's lock has to be gone.
    EXPECT_FALSE(QFileInfo::exists(env.notes(QStringLiteral("Alpha.rvf.tmp"))));

    // Nothing to paste: nothing happens.
    QGuiApplication::clipboard()->clear();
    window->mnuEditPasteIntoNewNoteClick();
    // 004 would be the next free number after the paste above, so this is the file a wrongly made
    // empty note would have.
    EXPECT_FALSE(QFileInfo::exists(env.notes(QStringLiteral("clipboard-004.rvf"))));
}

// Opens a clip, makes a new note in the same tab and then renames and deletes that note. The clip
// mark must not stay behind on the tab, and the clip's own file must come through both rounds
// unharmed.
TEST_F(NoteCommandsTest, ANewNoteMadeInTheTabOfAClipIsANoteThatCanBeRenamedAndDeleted)
{
    const QString clip = AAA.ClipsDir + QStringLiteral("/Snippet.rvf");
    env.write(clip, rvf(QStringLiteral("clip")));
    const QString savedTrash = AAA.TrashDir;
    // AAA is shared by all tests, so the guard is set before the folder is changed and restores it
    // even when an ASSERT leaves the test early. It refers to savedTrash, which is declared
    // earlier and so outlives it.
    const auto restoreTrash = qScopeGuard([&savedTrash] { AAA.TrashDir = savedTrash; });
    AAA.TrashDir = env.dir.path() + QStringLiteral("/trash");
    struct Case
    {
        const char* command;
        QString file;
    };
    const Case cases[] = {{"new note", env.notes(QStringLiteral("Fresh.rvf"))},
                          {"paste into a new note", env.notes(QStringLiteral("clipboard-001.rvf"))}};
    // The rounds share one notes folder. The second can rename to "Renamed" again only because the
    // first has deleted its file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        window->FillNoteTree();
        open(clip);
        ASSERT_TRUE(current()->IsClip);
        window->SelectTreeNode(window->FRootNode);
        if (QLatin1String(c.command) == QLatin1String("new note")) {
            answerName(QStringLiteral("Fresh"));
            window->pbNewClick();
        } else {
            QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
            window->mnuEditPasteIntoNewNoteClick();
        }
        ASSERT_EQ(current()->FileName, c.file);
        EXPECT_FALSE(current()->IsClip);

        // Rename and Delete work on it as on any note.
        window->SelectTreeNode(node(c.file));
        answerDialog<TdlgNoteProp>([](TdlgNoteProp* dialog) {
            dialog->dfName->setText(QStringLiteral("Renamed"));
            dialog->pbOK->click();
        });
        window->mnuRightFileRenameClick();
        const QString renamed = env.notes(QStringLiteral("Renamed.rvf"));
        ASSERT_EQ(current()->FileName, renamed);
        EXPECT_FALSE(QFileInfo::exists(c.file));
        // Delete asks first, so the answer has to be waiting before the command runs.
        env.dialogs.queueAnswer(IDYES);
        window->mnuDeleteClick();
        EXPECT_FALSE(QFileInfo::exists(renamed));
        EXPECT_FALSE(node(renamed));
        EXPECT_TRUE(QFileInfo::exists(clip));
    }
}

TEST_F(NoteCommandsTest, CloseWithoutSavingAsksOnlyForAChangedNote)
{
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    open(alpha);
    window->mnuCloseWithoutSavingClick();
    EXPECT_TRUE(env.dialogs.messages().isEmpty());
    // The tab itself stays, now without a file name, and the lock is given up with the note.
    EXPECT_TRUE(current()->FileName.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(alpha + ".tmp"));

    open(alpha);
    current()->RichEdit->textCursor().insertText(QStringLiteral("changed "));
    env.dialogs.queueAnswer(IDNO);
    window->mnuCloseWithoutSavingClick();
    // The first close asked nothing, so the one message here belongs to the changed note.
    ASSERT_EQ(env.dialogs.messages().size(), 1);
    EXPECT_EQ(env.dialogs.messages()[0].text, GetText(2121));
    EXPECT_EQ(current()->FileName, alpha) << "No keeps the note open";
    env.dialogs.queueAnswer(IDYES);
    window->mnuCloseWithoutSavingClick();
    EXPECT_TRUE(current()->FileName.isEmpty());
    // Yes drops the typed "changed " and the file keeps its old text.
    EXPECT_EQ(noteText(alpha), QStringLiteral("alpha text"));
}

// The text is followed through each switch. Every insertion goes in at the editor's cursor, which
// moves on behind it, so the pieces line up in order before "alpha text": "typed ", then "more ",
// then "last ".
TEST_F(NoteCommandsTest, ReadOnlyIsSwitchedAndSaveLeavesAReadOnlyNoteAlone)
{
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    open(alpha);
    current()->RichEdit->textCursor().insertText(QStringLiteral("typed "));
    // What was typed before is written when the note turns read-only.
    window->mnuSetReadOnlyClick();
    EXPECT_TRUE(current()->ReadOnly);
    EXPECT_TRUE(current()->RichEdit->isReadOnly());
    EXPECT_FALSE(current()->IsModified());
    EXPECT_EQ(noteText(alpha), QStringLiteral("typed alpha text"));
    // Changed while read-only (as by a program): save writes nothing.
    const QByteArray saved = testsupport::readBytes(alpha);
    // Read-only stops the user's typing but not an edit through a text cursor, which is how the
    // note can change here at all.
    current()->RichEdit->textCursor().insertText(QStringLiteral("more "));
    window->ActionSaveExecute();
    EXPECT_EQ(testsupport::readBytes(alpha), saved);
    window->mnuSetReadOnlyClick();
    EXPECT_FALSE(current()->ReadOnly);
    // The change made while read-only was kept in the editor, so the first save after the switch
    // writes it.
    window->ActionSaveExecute();
    EXPECT_EQ(noteText(alpha), QStringLiteral("typed more alpha text"));

    // Typed, made read-only, then another note opened in the tab: kept.
    current()->RichEdit->textCursor().insertText(QStringLiteral("last "));
    window->mnuSetReadOnlyClick();
    // Opening another note must not lose "last ", which was typed before the switch to read-only.
    open(env.notes(QStringLiteral("Work/Gamma.rvf")));
    EXPECT_EQ(noteText(alpha), QStringLiteral("typed more last alpha text"));
}

TEST_F(NoteCommandsTest, ReadOnlyOffForANoteHeldElsewhereTriesTheLockAgain)
{
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    // Another instance holds the note (this program started to hold its lock).
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QV_TEST_HOLD_LOCK"), alpha + ".tmp");
    holder.setProcessEnvironment(environment);
    holder.start(QCoreApplication::applicationFilePath(), {});
    // The child prints "locked" once it holds the lock. Without this wait the note could be opened
    // first, and the test would get the lock itself. The limit is 60 seconds.
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));
    const bool asked = AAA.MessageOpenLockedNote;
    const auto restoreSetting = qScopeGuard([asked] { AAA.MessageOpenLockedNote = asked; });
    // With this off, no dialog answer is prepared for opening the held note, and it simply comes
    // up read-only.
    AAA.MessageOpenLockedNote = false;
    open(alpha);
    ASSERT_TRUE(current()->ReadOnly);

    // Still held: it stays read-only, so nothing can be typed that no save
    // would ever write.
    window->mnuSetReadOnlyClick();
    EXPECT_TRUE(current()->ReadOnly);
    EXPECT_TRUE(current()->RichEdit->isReadOnly());
    EXPECT_EQ(current()->RichEdit->plainText(), QStringLiteral("alpha text"));

    // Once the other instance is gone, the note opens for editing and saves.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60000));
    window->mnuSetReadOnlyClick();
    ASSERT_FALSE(current()->ReadOnly);
    EXPECT_EQ(current()->FileName, alpha);
    // Being editable is not enough: the note must now own the lock, so that a further instance is
    // kept out in turn.
    EXPECT_TRUE(current()->LockFile && current()->LockFile->IsLocked());
    current()->RichEdit->textCursor().insertText(QStringLiteral("typed "));
    window->ActionSaveExecute();
    EXPECT_EQ(noteText(alpha), QStringLiteral("typed alpha text"));
}

TEST_F(NoteCommandsTest, ALockedTabKeepsItsLockWhenItsReadOnlyNoteIsLoadedAgain)
{
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    const QString gamma = env.notes(QStringLiteral("Work/Gamma.rvf"));
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QV_TEST_HOLD_LOCK"), alpha + ".tmp");
    holder.setProcessEnvironment(environment);
    holder.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));
    const bool asked = AAA.MessageOpenLockedNote;
    const auto restoreSetting = qScopeGuard([asked] { AAA.MessageOpenLockedNote = asked; });
    AAA.MessageOpenLockedNote = false;
    open(alpha);
    ASSERT_TRUE(current()->ReadOnly);
    TNoteTabSheet* alphaTab = current()->Tab;
    window->SetTabLocked(alphaTab, true);
    // Taken while the tab is locked and the note read-only, this picture is the yardstick after
    // every reload below.
    const int lockedImage = current()->TabImage();

    // Each road that loads the held note again into its tab: the tree's
    // click while another instance holds it, read-only off, and the click
    // once the other instance is gone.
    const struct
    {
        const char* road;
        std::function<void()> run;
        bool readOnly;
    } roads[] = {
        {"click while held", [&] { window->OpenNote(alpha, false); }, true},
        {"read-only off while held", [&] { window->mnuSetReadOnlyClick(); }, true},
        {"click once free",
         [&] {
             holder.closeWriteChannel();
             // An ASSERT in a lambda leaves only the lambda, so the checks in the loop still run
             // after a failure here.
             ASSERT_TRUE(holder.waitForFinished(60000));
             window->OpenNote(alpha, false);
         },
         false},
    };
    for (const auto& road : roads) {
        road.run();
        // The note is fetched through the tab each time, so the check holds even if a reload puts
        // a new note object into it.
        ASSERT_EQ(current(), alphaTab->Note) << road.road;
        EXPECT_EQ(current()->FileName, alpha) << road.road;
        EXPECT_EQ(current()->ReadOnly, road.readOnly) << road.road;
        EXPECT_TRUE(window->IsTabLocked(alphaTab)) << road.road;
        EXPECT_EQ(current()->TabImage(), lockedImage) << road.road << ": the lock picture";
    }

    // Still locked: the next note gets a tab of its own.
    window->OpenNote(gamma, false);
    // One tab for Alpha and one for Gamma: a locked tab is not reused for another file.
    EXPECT_EQ(tabCount(), 2);
    EXPECT_EQ(alphaTab->Note->FileName, alpha);
    EXPECT_EQ(current()->FileName, gamma);
}

TEST_F(NoteCommandsTest, ANoteThatCannotBeSavedKeepsItsTabAndItsChanges)
{
    const QString gamma = env.notes(QStringLiteral("Work/Gamma.rvf"));
    open(gamma);
    current()->RichEdit->textCursor().insertText(QStringLiteral("unsaved "));
    // With its folder gone the open note cannot be written, so each command that would first have
    // to save it must stop there.
    ASSERT_TRUE(QDir(env.notes(QStringLiteral("Work"))).removeRecursively());
    window->SelectTreeNode(window->FRootNode);
    answerName(QStringLiteral("Other"));
    window->pbNewClick();
    EXPECT_EQ(current()->FileName, gamma);
    EXPECT_EQ(current()->RichEdit->plainText(), QStringLiteral("unsaved gamma"));
    EXPECT_FALSE(QFileInfo::exists(env.notes(QStringLiteral("Other.rvf"))));
    // Giving up must leave neither the new note nor a lock for it, or the name would look taken or
    // held later on.
    EXPECT_FALSE(QFileInfo::exists(env.notes(QStringLiteral("Other.rvf.tmp"))));
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    // The paste command of the tray has to respect the unsaved note in the same way as the new
    // note command above.
    window->mnuTrayPasteIntoNewNoteClick();
    EXPECT_EQ(current()->FileName, gamma);
    EXPECT_FALSE(QFileInfo::exists(env.notes(QStringLiteral("clipboard-001.rvf"))));
    // Nor does it turn read-only, where its changes would never be saved.
    window->mnuSetReadOnlyClick();
    EXPECT_FALSE(current()->ReadOnly);
    EXPECT_TRUE(current()->IsModified());
}

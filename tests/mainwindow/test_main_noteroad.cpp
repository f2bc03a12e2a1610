// The main road of the program in the main window: a note clicked in the
// tree opens in the active tab, what is typed is saved with its backups when
// another note replaces it, tabs close only after a good save, the open tabs
// come back through "tabs.grp", the full save, and the open command of other
// programs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QMenu>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "dlg_backup_engine.h"
#include "dlg_options.h"
#include "main.h"
#include "main_cleanup.h"
#include "mainwindow_fixture.h"
#include "myHTMLHelp.h"
#include "myMouseWheelHandler.h"
#include "mynote.h"
#include "mysinglestart.h"
#include "mytranstext.h"
#include "myzip.h"
#include "noteobject.h"
#include "notetree.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "qvruler.h"

#include "../services/test_filesupport.h"

namespace {

using windowfixture::noteText;
using windowfixture::rvf;

// Works on a shown main window whose notes folder holds five small notes. The tests reach notes by
// a mouse click in the tree, by calls on the window or by the open signal of other programs, then
// look at the tabs, the files on disk and the messages the dialogs collected. They share the
// global settings in AAA, so a test that changes a setting there for its own purpose puts it back.
class NoteRoadTest : public windowfixture::ShownWindowTest
{
protected:
    // The text of a note is its own relative path, so a later check such as "Work/Gamma.rvf
    // unsaved" shows both which note was saved and what was typed into it. Private and Private2
    // share their first letters on purpose: a folder check that compares bare prefixes would take
    // one for the other.
    void writeNotes() override
    {
        for (const char* name : {"Alpha.rvf", "Beta.rvf", "Work/Gamma.rvf", "Private/Secret.rvf",
                                 "Private2/Other.rvf"})
            env.write(env.notes(QLatin1String(name)), rvf(QLatin1String(name)));
    }

    // Opens a note the way a user does, through the tree's own mouse handling. A failed assertion
    // in here leaves only this helper and the calling test goes on, so callers check the current
    // file name themselves.
    void clickNode(const QString& path, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        TNoteNode* found = nullptr;
        window->FNoteTreeModel->ForEachNode([&](TNoteNode* node) {
            if (window->NodeFileName(node) == path)
                found = node;
        });
        ASSERT_TRUE(found) << path.toStdString();
        const QModelIndex index = window->FNoteTreeModel->IndexOf(found);
        // The node may lie outside the visible part of the tree. Its rectangle is then outside the
        // viewport as well and the click would miss, so the scrolling has to come before
        // visualRect is asked.
        window->vtNotes->scrollTo(index);
        QTest::mouseClick(window->vtNotes->viewport(), Qt::LeftButton, modifiers,
                          window->vtNotes->visualRect(index).center());
    }
};

// A file of the notes folder that cannot become a note.
class UnconvertibleNoteTest : public windowfixture::ShownWindowTest
{
protected:
    // One table row with 300 cells, more than the conversion accepts; the test below expects the
    // reason "too large" for it.
    const QByteArray tooWide =
        "{\\rtf1 \\trowd\\cellx100 \\intbl " + QByteArray("x\\cell ").repeated(300) + "\\row}";
    // Replaces the usual notes, so this file is the only one in the folder and the count of
    // messages is its alone.
    void writeNotes() override { env.write(env.notes(QStringLiteral("Wide.rtf")), tooWide); }
};

} // namespace

// The message is tied to the state of the file and not to the filling of the tree: an unchanged
// file stays quiet on the next fill, a changed one is reported again. The fixture has already
// filled the tree before the body runs, so the first message is there at once.
TEST_F(UnconvertibleNoteTest, IsNamedWithItsReasonOnceAndLeftAsItIs)
{
    // The window's first fill met it.
    ASSERT_EQ(env.dialogs.messages().size(), 1);
    const QString text = env.dialogs.messages().first().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Error converting notes, please restart QV-Quorvane")));
    EXPECT_TRUE(text.contains(env.notes(QStringLiteral("Wide.rtf")) + QStringLiteral(": ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("too large"))) << text.toStdString();
    // The failed conversion must not touch the source, so the bytes are compared with those
    // written at the start.
    EXPECT_EQ(testsupport::readBytes(env.notes(QStringLiteral("Wide.rtf"))), tooWide);
    // The same file again: no message; once it changes, it is named again.
    env.dialogs.clear();
    window->FillNoteTree();
    EXPECT_TRUE(env.dialogs.messages().isEmpty());
    // One blank more is enough to make it a changed file. The message list was cleared before, so
    // the count of 1 below is this new message and not the first one.
    env.write(env.notes(QStringLiteral("Wide.rtf")), tooWide + " ");
    window->FillNoteTree();
    EXPECT_EQ(env.dialogs.messages().size(), 1);
}

namespace {

TEST_F(NoteRoadTest, TreeShowsTheNotesFolder)
{
    ASSERT_TRUE(window->FRootNode);
    QStringList top;
    for (const auto& node : window->FRootNode->Children)
        top.append(node->Data.Name);
    // Folders come before notes, each group in alphabetical order, and notes appear without their
    // extension. Gamma is missing here because it is a child of Work.
    EXPECT_EQ(top, (QStringList{"Private", "Private2", "Work", "Alpha", "Beta"}));
    EXPECT_TRUE(window->vtNotes->isExpanded(window->FNoteTreeModel->IndexOf(window->FRootNode)));
    // The root folder does not collapse.
    window->vtNotes->collapse(window->FNoteTreeModel->IndexOf(window->FRootNode));
    // The view is asked right after the call with no event loop in between, so the root must be
    // open again by the time collapse returns.
    EXPECT_TRUE(window->vtNotes->isExpanded(window->FNoteTreeModel->IndexOf(window->FRootNode)));
}

// Follows one note through its whole life in a tab: opening it puts a ".tmp" file beside it,
// replacing it saves the typing, keeps the former text as "_bak" and takes the ".tmp" away, and
// opening it again reads the saved text from disk.
TEST_F(NoteRoadTest, TypedTextIsSavedWithItsBackupWhenAnotherNoteReplacesIt)
{
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    const QString beta = env.notes(QStringLiteral("Beta.rvf"));
    clickNode(alpha);
    ASSERT_TRUE(current());
    ASSERT_EQ(current()->FileName, alpha);
    EXPECT_EQ(window->QVPageControl1->tabText(0), QStringLiteral("Alpha"));
    // The ".tmp" file stands beside a note for as long as it is open; further down Alpha's is gone
    // and Beta's has appeared once the tab has changed hands.
    EXPECT_TRUE(QFileInfo::exists(alpha + ".tmp"));
    type(current(), QStringLiteral(" typed"));

    clickNode(beta);
    EXPECT_EQ(tabCount(), 1);
    EXPECT_EQ(current()->FileName, beta);
    EXPECT_EQ(noteText(alpha), QStringLiteral("Alpha.rvf typed"));
    // The backup holds the text from before this save, without " typed". Had the new text been
    // written first and copied afterwards, both files would read the same.
    EXPECT_EQ(noteText(alpha + "_bak"), QStringLiteral("Alpha.rvf"));
    EXPECT_FALSE(QFileInfo::exists(alpha + ".tmp"));
    EXPECT_TRUE(QFileInfo::exists(beta + ".tmp"));

    // Shift opens in a new tab; a note shown in a tab is only switched to.
    clickNode(alpha, Qt::ShiftModifier);
    EXPECT_EQ(tabCount(), 2);
    EXPECT_EQ(current()->RichEdit->plainText(), QStringLiteral("Alpha.rvf typed"));
    // The second argument asks for a new tab. With false the note would go into the active tab,
    // which is tab 1 with Alpha, but Beta is already shown in tab 0, so the window goes there and
    // Alpha stays open.
    window->OpenNote(beta, false);
    EXPECT_EQ(tabCount(), 2);
    EXPECT_EQ(window->QVPageControl1->currentIndex(), 0);
    EXPECT_TRUE(env.dialogs.messages().isEmpty());
}

// The rule under test is that typed text is never given up for a save that failed. Both ways out
// of a note, replacing it and closing its tab, must stop when the save fails, and must work again
// once the cause is gone.
TEST_F(NoteRoadTest, FailedSaveKeepsTheNoteOpenInsteadOfReplacingOrClosingIt)
{
    const QString gamma = env.notes(QStringLiteral("Work/Gamma.rvf"));
    window->OpenNote(gamma, false);
    type(current(), QStringLiteral(" unsaved"));
    // With its folder gone the note has no place to be written to, which makes the save fail for
    // any account, root included.
    ASSERT_TRUE(QDir(env.notes(QStringLiteral("Work"))).removeRecursively());

    // Another note in the same tab: refused, the typing stays.
    window->OpenNote(env.notes(QStringLiteral("Beta.rvf")), false);
    EXPECT_EQ(current()->FileName, gamma);
    EXPECT_TRUE(current()->IsModified());
    EXPECT_EQ(current()->RichEdit->plainText(), QStringLiteral("Work/Gamma.rvf unsaved"));
    ASSERT_FALSE(env.dialogs.messages().isEmpty());
    EXPECT_EQ(env.dialogs.messages().last().text, QStringLiteral("Error: Could not save note!\r\n\r\n") + gamma);

    // Closing its tab: the tab stays.
    window->OpenNote(env.notes(QStringLiteral("Alpha.rvf")), true);
    ASSERT_EQ(tabCount(), 2);
    // Opening Alpha in a new tab made that tab the active one, and the close command works on the
    // active tab, so Gamma's has to be chosen first.
    window->QVPageControl1->setCurrentIndex(0);
    window->ActionCloseTabExecute();
    EXPECT_EQ(tabCount(), 2);
    EXPECT_EQ(window->TabSheet(0)->Note->FileName, gamma);

    // The folder is back: the close saves and goes ahead.
    QDir().mkpath(env.notes(QStringLiteral("Work")));
    // Only the empty folder was made again, so the Gamma.rvf read below can come from nowhere but
    // the editor's text written by this close.
    window->QVPageControl1->setCurrentIndex(0);
    window->ActionCloseTabExecute();
    EXPECT_EQ(tabCount(), 1);
    EXPECT_EQ(noteText(gamma), QStringLiteral("Work/Gamma.rvf unsaved"));
}

// Writes the group file from one window and reads it into a fresh one. The file is a list of
// lines: Selected names the note of the active tab, each File line stands for a tab in tab order,
// and a Locked line belongs to the File line before it.
TEST_F(NoteRoadTest, OpenTabsComeBackFromTheTabGroup)
{
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    const QString beta = env.notes(QStringLiteral("Beta.rvf"));
    window->OpenNote(alpha, false);
    window->OpenNote(beta, true);
    window->SetTabLocked(window->TabSheet(1), true);
    window->QVPageControl1->setCurrentIndex(0);
    const QString group = env.config(QStringLiteral("tabs.grp"));
    QDir().mkpath(AAA.ConfigDir);
    ASSERT_TRUE(window->SaveTabGroup(group));
    // The bytes are compared whole, so the order of the lines and their CR LF ends are part of the
    // format. Alpha is not locked and gets no Locked line at all, not a "Locked=0".
    EXPECT_EQ(testsupport::readBytes(group),
              (QStringLiteral("Selected=") + PathToPortable(alpha) + "\r\nFile=" + PathToPortable(alpha)
               + "\r\nFile=" + PathToPortable(beta) + "\r\nLocked=1\r\n")
                  .toUtf8());
    // Ends this window and builds a new one inside the same test, as a restart would. The paths
    // stay the same, so the group file written above can be read again.
    TearDown();
    SetUp();

    // A missing file and a lock line with a blank in its key are skipped.
    const QByteArray extra = testsupport::readBytes(group) + "File=" + env.notes("Gone.rvf").toUtf8()
                             + "\r\nLocked=1\r\nLocked =1\r\n";
    env.write(group, extra);
    ASSERT_TRUE(window->OpenTabGroup(group, false));
    // The file now has three File lines, but Gone.rvf does not exist and must leave no empty tab
    // behind, so the count stays at 2.
    ASSERT_EQ(tabCount(), 2);
    EXPECT_EQ(window->TabSheet(0)->Note->FileName, alpha);
    EXPECT_EQ(window->TabSheet(1)->Note->FileName, beta);
    EXPECT_FALSE(window->IsTabLocked(window->TabSheet(0)));
    EXPECT_TRUE(window->IsTabLocked(window->TabSheet(1)));
    EXPECT_EQ(window->QVPageControl1->currentIndex(), 0);
    // The tree follows the restored tab: its selected node is the note named by Selected, not the
    // one that was opened last.
    EXPECT_EQ(window->NodeFileName(window->FirstSelectedNode()), alpha);
    EXPECT_FALSE(window->OpenTabGroup(env.config(QStringLiteral("none.grp")), false));
}

// Runs the same full save twice with only StartupComplete changed. Before start-up is complete the
// open notes and the tab list are left alone, so a half-restored set of tabs cannot replace the
// stored one; the folder index is written in both cases.
TEST_F(NoteRoadTest, FullSaveWritesNotesOnlyOnceStartUpIsComplete)
{
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    window->OpenNote(alpha, false);
    type(current(), QStringLiteral(" later"));
    QDir().mkpath(AAA.ConfigDir);

    AAA.StartupComplete = false;
    window->SaveAll(false, false);
    // The typing is still in the editor only. The second save below must find it there and write
    // it.
    EXPECT_EQ(noteText(alpha), QStringLiteral("Alpha.rvf"));
    EXPECT_FALSE(QFileInfo::exists(env.config(QStringLiteral("tabs.grp"))));
    EXPECT_TRUE(QFileInfo::exists(window->FolderIndexPath()));

    AAA.StartupComplete = true;
    window->SaveAll(false, false);
    EXPECT_EQ(noteText(alpha), QStringLiteral("Alpha.rvf later"));
    EXPECT_TRUE(QFileInfo::exists(env.config(QStringLiteral("tabs.grp"))));
    EXPECT_FALSE(current()->IsModified());
}

TEST_F(NoteRoadTest, FullSaveClosesOnlyTheNotesInsideFlaggedFolders)
{
    QDir().mkpath(AAA.ConfigDir);
    // One line per folder: its name, its path and a flag, parted by tabs. The 1 in the last field
    // marks Private as a folder whose notes are to be closed.
    env.write(env.config(QStringLiteral("quorvane.paths")),
              (QStringLiteral("Private\t") + env.notes(QStringLiteral("Private")) + "\t1\r\n").toUtf8());
    const QString secret = env.notes(QStringLiteral("Private/Secret.rvf"));
    const QString other = env.notes(QStringLiteral("Private2/Other.rvf"));
    window->OpenNote(env.notes(QStringLiteral("Alpha.rvf")), false);
    window->OpenNote(secret, true);
    type(current(), QStringLiteral(" kept"));
    window->OpenNote(other, true);
    ASSERT_EQ(tabCount(), 3);

    // The second argument asks for the notes of flagged folders to be closed; the saves with false
    // in the test above leave their tab open. Of the three tabs only Secret's goes. Private2
    // begins with the same letters as Private, so Other.rvf staying open shows that whole folder
    // names are compared.
    window->SaveAll(false, true);
    EXPECT_TRUE(window->FFolderNotesClosed);
    ASSERT_EQ(tabCount(), 2);
    EXPECT_FALSE(window->FindTabByFile(secret));
    EXPECT_TRUE(window->FindTabByFile(other));
    // The note is saved before its tab closes, so the word typed into it is on disk although
    // nobody asked for that save by hand.
    EXPECT_EQ(noteText(secret), QStringLiteral("Private/Secret.rvf kept"));
    EXPECT_FALSE(QFileInfo::exists(secret + ".tmp"));
}

TEST_F(NoteRoadTest, TheWheelOverTheFontBoxesWhileTypingLeavesTheFontAlone)
{
    open(env.notes(QStringLiteral("Alpha.rvf")));
    QApplication::setActiveWindow(window.get());
    // Keyboard focus belongs to the active window, so without this wait the editor might not have
    // the focus that the rest of the test depends on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    current()->RichEdit->setFocus();
    type(current(), QStringLiteral(" typed"));
    ASSERT_TRUE(current()->RichEdit->hasFocus());
    const QString fontName = window->dfFontName->currentText();
    const int fontSizeIndex = window->dfFontSize->currentIndex();
    // A wheel turned down moves a combo box to its next entry. If the current size were already
    // the last one, nothing could move and the check below would pass without proving anything.
    ASSERT_GT(window->dfFontSize->count(), fontSizeIndex + 1);

    for (QWidget* box : std::initializer_list<QWidget*>{window->dfFontName, window->dfFontSize}) {
        const QPoint local = box->rect().center();
        // An angle of -120 is one notch down. The event is sent straight to the box, so it does
        // not matter where the real pointer is.
        QWheelEvent event(local, box->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &event);
    }
    EXPECT_EQ(window->dfFontName->currentText(), fontName);
    EXPECT_EQ(window->dfFontSize->currentIndex(), fontSizeIndex);
    EXPECT_TRUE(current()->RichEdit->hasFocus());
    // The note tree under the pointer still takes the wheel.
    EXPECT_FALSE(ShouldDropMouseWheel(window.get(), window->vtNotes->viewport()));
}

// The topic is chosen in steps: a dialog answers with its own, otherwise a module other than notes
// gives its number, otherwise the kind of the note in view decides. An empty tab counts like a
// rich-text note, both giving 106.
TEST_F(NoteRoadTest, F1OpensTheHelpTopicOfTheModuleAndNoteKindWhileDialogsKeepTheirOwn)
{
    QList<QUrl> opened;
    // Catches the address in a list instead of starting a browser; returning true reports the
    // opening as done.
    SetHelpUrlOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // The opener holds a reference to the local list, so it must be taken out before the list
    // goes, also when an assertion leaves the test early.
    const auto restoreOpener = qScopeGuard([] { SetHelpUrlOpener({}); });
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Clears the list first, so the result holds this one key press. Comparing whole lists also
    // notices a press that opens two topics.
    const auto pressF1 = [&](QWidget* where) {
        opened.clear();
        QTest::keyClick(where, Qt::Key_F1);
        return opened;
    };
    const auto topic = [](int number) { return QList<QUrl>{HelpContextUrl(number)}; };

    EXPECT_EQ(pressF1(window.get()), topic(106)); // no note in the tab
    const QString table = env.notes(QStringLiteral("Sheet.tbl"));
    env.write(table, testsupport::readBytes(testsupport::resourceDir() + "/templates/examples/Spreadsheet.tbl"));
    open(table);
    EXPECT_EQ(pressF1(window.get()), topic(2020));
    const QString diagram = env.notes(QStringLiteral("Modules.dgr"));
    env.write(diagram, testsupport::readBytes(testsupport::resourceDir() + "/templates/examples/Modules.dgr"));
    open(diagram);
    EXPECT_EQ(pressF1(window.get()), topic(2120));
    open(env.notes(QStringLiteral("Alpha.rvf")));
    EXPECT_EQ(pressF1(current()->RichEdit), topic(106));
    // Alpha is still open in its tab during these three, so the numbers show that the module on
    // view goes before the kind of note.
    const std::pair<QWidget*, int> modules[] = {
        {window->tsRightTodo, 2070}, {window->tsRightCalendar, 2080}, {window->tsRightAdr, 2090}};
    for (const auto& [page, number] : modules) {
        window->ShowModule(page);
        EXPECT_EQ(pressF1(window.get()), topic(number)) << number;
    }

    TdlgOptions options(window.get(), window.get());
    options.show();
    QApplication::setActiveWindow(&options);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
    EXPECT_EQ(pressF1(&options), topic(2040));
}

TEST_F(NoteRoadTest, OpenCommandOpensANewTabOrSwitchesToIt)
{
    // Sender and receiver live in the same thread, so an emit runs WMCopyData before it returns
    // and the tabs can be checked on the very next line.
    QObject::connect(SingleStartEvents(), &TSingleStartEvents::OpenNoteRequested, window.get(),
                     &TfrmMain::WMCopyData);
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    const QString beta = env.notes(QStringLiteral("Beta.rvf"));
    window->OpenNote(alpha, false);

    emit SingleStartEvents()->OpenNoteRequested(beta);
    ASSERT_EQ(tabCount(), 2);
    EXPECT_EQ(current()->FileName, beta);

    // Goes back to Alpha first; otherwise Beta would already be in view and a command that does
    // nothing would look like a switch.
    window->QVPageControl1->setCurrentIndex(0);
    emit SingleStartEvents()->OpenNoteRequested(beta);
    EXPECT_EQ(tabCount(), 2);
    EXPECT_EQ(window->QVPageControl1->currentIndex(), 1);

    // A name without a file is dropped silently: no empty tab and no message, since the request
    // comes from another program.
    emit SingleStartEvents()->OpenNoteRequested(env.notes(QStringLiteral("Gone.rvf")));
    EXPECT_EQ(tabCount(), 2);
    EXPECT_TRUE(env.dialogs.messages().isEmpty());
    QObject::disconnect(SingleStartEvents(), nullptr, window.get(), nullptr);
}

TEST_F(NoteRoadTest, OpenCommandWaitsUntilTheOpenDialogIsClosed)
{
    // A dialog works on the note in view; the notes of open commands that
    // come meanwhile open after it, in the order they came.
    QObject::connect(SingleStartEvents(), &TSingleStartEvents::OpenNoteRequested, window.get(),
                     &TfrmMain::WMCopyData);
    // The assertions below can leave the test early, so the connection is undone by a guard rather
    // than by a last line.
    const auto disconnect =
        qScopeGuard([this] { QObject::disconnect(SingleStartEvents(), nullptr, window.get(), nullptr); });
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    const QString beta = env.notes(QStringLiteral("Beta.rvf"));
    const QString gamma = env.notes(QStringLiteral("Work/Gamma.rvf"));
    window->OpenNote(alpha, false);
    ASSERT_EQ(tabCount(), 1);

    QDialog dialog(window.get());
    int tabsWhileOpen = -1;
    QString noteWhileOpen;
    // The timer fires once exec runs its event loop, so both commands arrive while the dialog is
    // open. The tab count and the file name are noted in there, because after exec returns the
    // waiting notes may open at any turn of the event loop.
    QTimer::singleShot(0, &dialog, [&] {
        emit SingleStartEvents()->OpenNoteRequested(beta);
        emit SingleStartEvents()->OpenNoteRequested(gamma);
        tabsWhileOpen = tabCount();
        noteWhileOpen = current()->FileName;
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(tabsWhileOpen, 1);
    EXPECT_EQ(noteWhileOpen, alpha);

    // The waiting notes open from the event loop and not inside reject, so the check keeps events
    // running until there are three tabs. Beta came first and sits at 1; Gamma came last and ends
    // up in view.
    QTRY_COMPARE_WITH_TIMEOUT(tabCount(), 3, 10000);
    EXPECT_EQ(window->TabSheet(1)->Note->FileName, beta);
    EXPECT_EQ(window->TabSheet(2)->Note->FileName, gamma);
    EXPECT_EQ(current()->FileName, gamma);

    // A menu open in the window likewise.
    window->QVPageControl1->setCurrentIndex(0);
    QMenu menu(window.get());
    menu.addAction(QStringLiteral("Item"));
    // popup returns at once, unlike exec, so the test can go on while the menu is open. It must
    // really be the active popup before the command is sent, or there would be nothing for the
    // command to wait for.
    menu.popup(window->mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == &menu, 10000);
    const QString other = env.notes(QStringLiteral("Private/Secret.rvf"));
    emit SingleStartEvents()->OpenNoteRequested(other);
    EXPECT_EQ(tabCount(), 3);
    EXPECT_EQ(current()->FileName, alpha);
    menu.close();
    QTRY_COMPARE_WITH_TIMEOUT(tabCount(), 4, 10000);
    EXPECT_EQ(current()->FileName, other);
}

// Two tabs on the same file would overwrite each other's text, so a note is recognised by its file
// and not by the spelling of its path. Alpha carries unsaved typing throughout, which a reload or
// a second copy would reveal.
TEST_F(NoteRoadTest, OpenCommandForAnOpenNoteUnderAnotherNameOfItsFileSwitchesToItsTab)
{
    QObject::connect(SingleStartEvents(), &TSingleStartEvents::OpenNoteRequested, window.get(),
                     &TfrmMain::WMCopyData);
    const auto disconnect =
        qScopeGuard([this] { QObject::disconnect(SingleStartEvents(), nullptr, window.get(), nullptr); });
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    const QString gamma = env.notes(QStringLiteral("Work/Gamma.rvf"));
    const QString folderLink = env.dir.path() + QStringLiteral("/Notes link");
    ASSERT_TRUE(QFile::link(env.notes(), folderLink));
    const QString fileLink = env.dir.path() + QStringLiteral("/Alpha link.rvf");
    ASSERT_TRUE(QFile::link(alpha, fileLink));
    const QString hardLink = env.notes(QStringLiteral("Alpha again.rvf"));
    // A hard link is a full name of its own that no cleaning of the path or following of links
    // leads back to Alpha. Only the identity of the file on disk tells that both are the same.
    ASSERT_EQ(::link(QFile::encodeName(alpha).constData(), QFile::encodeName(hardLink).constData()), 0);
    window->OpenNote(alpha, false);
    type(current(), QStringLiteral(" typed"));
    window->OpenNote(gamma, true);
    ASSERT_EQ(tabCount(), 2);

    const QString otherNames[] = {
        env.notes() + QStringLiteral("//Alpha.rvf"),
        env.notes(QStringLiteral("Work/../Alpha.rvf")),
        env.notes(QStringLiteral("./Alpha.rvf")),
        folderLink + QStringLiteral("/Alpha.rvf"),
        fileLink,
        hardLink,
    };
    for (const QString& name : otherNames) {
        SCOPED_TRACE(name.toStdString());
        // Starts each round from Gamma's tab, so arriving at tab 0 is a real switch for every one
        // of the names.
        window->QVPageControl1->setCurrentIndex(1);
        emit SingleStartEvents()->OpenNoteRequested(name);
        EXPECT_EQ(tabCount(), 2);
        EXPECT_EQ(window->QVPageControl1->currentIndex(), 0);
        EXPECT_EQ(current()->FileName, alpha);
        // Still modified means the typing was neither saved nor replaced by the text on disk while
        // switching.
        EXPECT_TRUE(current()->IsModified());
        EXPECT_FALSE(current()->ReadOnly);
    }
    EXPECT_TRUE(env.dialogs.messages().isEmpty());
    // A note not open yet gets its tab under the plain form of its name.
    emit SingleStartEvents()->OpenNoteRequested(env.notes(QStringLiteral("Work/./..//Beta.rvf")));
    ASSERT_EQ(tabCount(), 3);
    // "Work/./..//Beta.rvf" goes into Work, stays there, comes back up to the notes folder and
    // ends at Beta.rvf. The tab keeps that short form, so later comparisons by name find it.
    EXPECT_EQ(current()->FileName, env.notes(QStringLiteral("Beta.rvf")));
    // The note of the same name in another folder is another note.
    env.write(env.notes(QStringLiteral("Work/Alpha.rvf")), rvf(QStringLiteral("Work/Alpha.rvf")));
    emit SingleStartEvents()->OpenNoteRequested(env.notes(QStringLiteral("Work/Alpha.rvf")));
    EXPECT_EQ(tabCount(), 4);
}

TEST_F(NoteRoadTest, TabsCloseExceptLockedOnesAndTheLast)
{
    for (const char* name : {"Alpha.rvf", "Beta.rvf", "Work/Gamma.rvf"})
        window->OpenNote(env.notes(QLatin1String(name)), true);
    // The window starts with one empty tab, and asking for a new tab each time leaves that one in
    // place: 1 + 3 = 4. Alpha is therefore at index 1, the tab locked below.
    ASSERT_EQ(tabCount(), 4);
    window->SetTabLocked(window->TabSheet(1), true);
    window->CloseAllTabs();
    ASSERT_EQ(tabCount(), 1);
    EXPECT_EQ(current()->FileName, env.notes(QStringLiteral("Alpha.rvf")));
    // The tab left over is both locked and the last one, and closing it changes nothing.
    window->CloseTab(window->TabSheet(0));
    EXPECT_EQ(tabCount(), 1);

    // Next and previous wrap around.
    window->OpenNote(env.notes(QStringLiteral("Beta.rvf")), true);
    // Beta's new tab is the second of two and active, so one step forward has to wrap from 1 to 0,
    // and the step back from 0 to 1.
    window->ActionNextTabExecute();
    EXPECT_EQ(window->QVPageControl1->currentIndex(), 0);
    window->ActionPrevTabExecute();
    EXPECT_EQ(window->QVPageControl1->currentIndex(), 1);

    // A missing file empties the tab with its message.
    EXPECT_FALSE(window->LoadNoteIntoActiveTab(env.notes(QStringLiteral("Gone.rvf"))));
    // The note shown before does not stay behind under a request that failed: the tab is left
    // without a file name.
    EXPECT_TRUE(current()->FileName.isEmpty());
    EXPECT_EQ(env.messageTexts(), QStringList{GetText(2225)});
}

TEST_F(NoteRoadTest, ATabDraggedAlongTheTabRowTakesItsNewPlace)
{
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    const QString beta = env.notes(QStringLiteral("Beta.rvf"));
    const QString gamma = env.notes(QStringLiteral("Work/Gamma.rvf"));
    window->OpenNote(alpha, false);
    window->OpenNote(beta, true);
    window->OpenNote(gamma, true);
    window->QVPageControl1->setCurrentIndex(0);
    // Reads the order from the notes behind the tabs and not from the captions, so it shows that
    // the pages moved along with the row.
    const auto order = [this] {
        QStringList files;
        for (int index = 0; index < tabCount(); ++index)
            files << QFileInfo(window->TabSheet(index)->Note->FileName).fileName();
        return files;
    };
    ASSERT_EQ(order(), QStringList({"Alpha.rvf", "Beta.rvf", "Gamma.rvf"}));

    // The first tab is dragged with the mouse onto the last one.
    QTabBar* bar = window->QVPageControl1->tabBar();
    const QPoint from = bar->tabRect(0).center();
    // Aims a quarter of a width past the middle of the last tab, that is three quarters across it,
    // so that the dragged tab clearly passes its neighbour and does not stop on the border between
    // two places.
    const QPoint to = bar->tabRect(2).center() + QPoint(bar->tabRect(2).width() / 4, 0);
    const auto send = [bar](QEvent::Type type, QPoint position, Qt::MouseButtons buttons) {
        // Qt tells the button that caused an event from the buttons held down. A move is caused by
        // none while the left one is held; a release is caused by the left one while none is held
        // any more.
        QMouseEvent event(type, position, bar->mapToGlobal(position),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // A single jump would not look like a drag. Ten small moves pass the distance at which
    // dragging begins and then cross the tabs one after the other.
    for (int step = 1; step <= 10; ++step)
        send(QEvent::MouseMove, from + (to - from) * step / 10, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);

    // The row may need the event loop to settle after the release, so the order is waited for
    // rather than read once.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return order() == QStringList({"Beta.rvf", "Gamma.rvf", "Alpha.rvf"});
    })) << order().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(window->CurrentNote()->FileName, alpha) << "the dragged tab stays the active one";
}

TEST_F(NoteRoadTest, TabPopupOffersCloseWithoutSavingOnlyOnTheActiveUnlockedTab)
{
    open(env.notes(QStringLiteral("Alpha.rvf")));
    ASSERT_TRUE(window->OpenNewTab());
    open(env.notes(QStringLiteral("Beta.rvf")));
    window->QVPageControl1->setCurrentIndex(0);
    QAction* closeWithoutSaving = window->mnuRightTab->findChild<QAction*>("mnuRightTabCloseWithoutSaving");
    ASSERT_TRUE(closeWithoutSaving);
    QTabBar* bar = window->QVPageControl1->tabBar();
    // Opens the menu at the middle of a tab and hides it again at once; the state the entry was
    // given for that tab can still be read afterwards.
    const auto popupAt = [&](int index) {
        window->mnuRightTabPopup(bar->tabRect(index).center());
        window->mnuRightTab->hide();
        return closeWithoutSaving->isEnabled();
    };

    EXPECT_FALSE(popupAt(1)); // another tab than the active one
    EXPECT_TRUE(popupAt(0));
    window->SetTabLocked(window->TabSheet(0), true);
    EXPECT_FALSE(popupAt(0));
    window->SetTabLocked(window->TabSheet(0), false);
    // An action that is disabled ignores trigger, so the entry has to be enabled again by this
    // popup before it is used.
    ASSERT_TRUE(popupAt(0));
    closeWithoutSaving->trigger();
    EXPECT_TRUE(current()->FileName.isEmpty());
    // Only the active tab was emptied; the other one still has its note.
    EXPECT_EQ(dynamic_cast<TMyNote*>(window->TabSheet(1)->Note)->FileName, env.notes(QStringLiteral("Beta.rvf")));
}

TEST_F(NoteRoadTest, ChangingTabsShowsTheEditorsLineBreakAndLeavesTheDiagramToolsIdle)
{
    open(env.notes(QStringLiteral("Alpha.rvf")));
    // Gives Alpha a fixed line width while Beta keeps breaking at the window, so the two menu
    // marks have to change places with every change of tab.
    current()->RichEdit->setLineBreakAtWidth(300);
    ASSERT_TRUE(window->OpenNewTab());
    open(env.notes(QStringLiteral("Beta.rvf")));
    ASSERT_TRUE(current()->RichEdit->lineBreakAtWindow());

    window->QVPageControl1->setCurrentIndex(0);
    EXPECT_TRUE(window->mnuLineBreakOnPrinterMargin->isChecked());
    EXPECT_FALSE(window->mnuLineBreakOnWindow->isChecked());
    window->QVPageControl1->setCurrentIndex(1);
    EXPECT_TRUE(window->mnuLineBreakOnWindow->isChecked());
    EXPECT_FALSE(window->mnuLineBreakOnPrinterMargin->isChecked());

    // A diagram with its element panel open and a drawing tool chosen.
    ASSERT_TRUE(window->OpenNewTab());
    const QString diagram = env.notes(QStringLiteral("Modules.dgr"));
    env.write(diagram, testsupport::readBytes(testsupport::resourceDir() + "/templates/examples/Modules.dgr"));
    open(diagram);
    ASSERT_TRUE(current()->IsDiagram());
    window->mnuDiagramElementsClick();
    ASSERT_FALSE(window->PanelDiagramButtons1->isHidden());
    // Choosing the rectangle takes the mark from the idle tool. Without that the check after the
    // tab change would hold from the start.
    window->mnuGraphRect->trigger();
    ASSERT_FALSE(window->mnuGraphIdle->isChecked());

    // Leaving the diagram puts its tools back to idle, hides the element panel and clears the menu
    // mark, so nothing meant for a drawing stays in force above a text note.
    window->QVPageControl1->setCurrentIndex(0);
    EXPECT_TRUE(window->mnuGraphIdle->isChecked());
    EXPECT_TRUE(window->PanelDiagramButtons1->isHidden());
    EXPECT_FALSE(window->mnuDiagramElements->isChecked());
}

// A ruler is visible when two things hold: the view menu asks for it and the note in the tab is
// rich text. The menu setting stays on while a table or diagram is in view, so the text note has
// its ruler again when its tab returns.
TEST_F(NoteRoadTest, TheRulerShowsAboveRichTextNotesWhileTheViewMenuAsksForIt)
{
    open(env.notes(QStringLiteral("Alpha.rvf")));
    const auto shown = [this] { return current()->Ruler->isVisible(); };
    ASSERT_TRUE(window->mnuViewRuler->isChecked()) << "the ruler is on by default";
    EXPECT_TRUE(shown());
    EXPECT_EQ(current()->Ruler->editor(), current()->RichEdit);
    window->mnuViewRuler->trigger();
    EXPECT_FALSE(shown());
    window->mnuViewRuler->trigger();
    EXPECT_TRUE(shown());

    // A table and a diagram have none; the rich-text tab shows its own again.
    ASSERT_TRUE(window->OpenNewTab());
    const QString table = env.notes(QStringLiteral("Table.tbl"));
    env.write(table,
              testsupport::readBytes(testsupport::resourceDir() + "/templates/examples/Spreadsheet.tbl"));
    open(table);
    ASSERT_TRUE(current()->IsTable());
    EXPECT_FALSE(shown());
    ASSERT_TRUE(window->OpenNewTab());
    const QString diagram = env.notes(QStringLiteral("Modules.dgr"));
    env.write(diagram,
              testsupport::readBytes(testsupport::resourceDir() + "/templates/examples/Modules.dgr"));
    open(diagram);
    ASSERT_TRUE(current()->IsDiagram());
    EXPECT_FALSE(shown());
    window->QVPageControl1->setCurrentIndex(0);
    EXPECT_TRUE(shown());

    // Inches for every tab's ruler once the options say so.
    AAA.RulerInInch = true;
    // AAA is shared by all tests of the program, so the unit goes back to centimetres even if a
    // check fails.
    const auto restore = qScopeGuard([] { AAA.RulerInInch = false; });
    // Hands the unit to the rulers of all tabs, including those not in view; the loop below asks
    // each one.
    window->ApplyEditorColors();
    for (int index = 0; index < window->QVPageControl1->count(); ++index)
        EXPECT_TRUE(dynamic_cast<TMyNote*>(window->TabSheet(index)->Note)->Ruler->inches()) << index;
}

TEST_F(NoteRoadTest, NoNewTabWhenTheTabsWouldGetTooNarrow)
{
    // Fixes both numbers the tab width is made from, so the limit does not depend on the screen or
    // the style.
    window->QVPageControl1->setFixedWidth(500);
    window->FTabRowOverlap = 5;
    QApplication::processEvents();
    for (int i = 1; i < 10; ++i)
        ASSERT_TRUE(window->OpenNewTab()) << i;
    ASSERT_EQ(tabCount(), 10);
    window->UpdateTabWidth();
    // 500 / 10 + 5 + 1 = 56: an equal share of the row, plus the overlap, plus one. An eleventh
    // tab would leave a share of only 45, which is below what the window allows.
    EXPECT_EQ(window->FTabWidth, 500 / 10 + 5 + 1);
    EXPECT_EQ(window->OpenNewTab(), nullptr);
    EXPECT_EQ(env.messageTexts(), QStringList{QStringLiteral("Not enough space to insert new tabs")});
    EXPECT_EQ(tabCount(), 10);
}

} // namespace

// The order inside the backup matters: the open note is saved first and the folder packed
// afterwards, so the typing is already in the archive. The time of the last run then moves forward
// and keeps later ticks of that day from packing again.
TEST_F(NoteRoadTest, AutomaticBackupSavesTheTypingAndPacksTheNotesOncePerDay)
{
    // The backup's file is named by the day: the clock stands still, so
    // that a run across midnight finds the file under the same day.
    const QDateTime moment = QDateTime::currentDateTime();
    qvdt::SetClock([moment] { return moment; });
    const auto clockBack = qScopeGuard([] { qvdt::ResetClock(); });
    const AAA_STRUCT saved = AAA;
    AAA.AutoBackupEnabled = true;
    AAA.AutoBackupDirectory = env.dir.path() + QStringLiteral("/autobackup");
    // Two days ago, so a backup is due.
    AAA.AutoBackupLastExecution = qvdt::Now() - 2;
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    window->OpenNote(alpha, false);
    type(current(), QStringLiteral(" typed before the backup"));

    window->AutoBackup();
    const QString zip = AutoBackupFileName(AAA.AutoBackupDirectory, qvdt::Now());
    ASSERT_TRUE(QFileInfo::exists(zip));
    EXPECT_FALSE(current()->IsModified());
    // The packed note equals the file on disk after the save. Packing before saving would have
    // stored the text without the typing.
    EXPECT_EQ(LoadTextFromZip(zip, QStringLiteral("qvquorvane_notes/Alpha.rvf"), ""), testsupport::readBytes(alpha));
    EXPECT_EQ(noteText(alpha), QStringLiteral("Alpha.rvf typed before the backup"));
    EXPECT_GT(AAA.AutoBackupLastExecution, qvdt::Now() - 1);

    // Once a day: a second tick the same day leaves the file alone.
    const QDateTime written = QFileInfo(zip).lastModified();
    window->AutoBackup();
    EXPECT_EQ(QFileInfo(zip).lastModified(), written);

    // Puts back just the settings changed above, not the whole structure, so anything else the run
    // altered in AAA stays.
    AAA.AutoBackupEnabled = saved.AutoBackupEnabled;
    AAA.AutoBackupDirectory = saved.AutoBackupDirectory;
    AAA.AutoBackupLastExecution = saved.AutoBackupLastExecution;
}

TEST_F(NoteRoadTest, ARestoreHoldsTheClockByItsGuardAndLetsItGoAsItWas)
{
    // While the guard is set, a tick returns at once (no full save, no
    // automatic backup, no clean-up).
    std::unique_ptr<BackupHost> host = NewMainWindowBackupHost(*window);
    // Both starting values are tried: the hold has to give back what it found and not simply clear
    // the guard.
    for (const bool running : {false, true}) {
        window->FInClockTimer = running;
        host->HoldClock(true);
        EXPECT_TRUE(window->FInClockTimer);
        // A second hold while one is in force must not remember the value anew. Starting from
        // false it would then remember true, and the single release would leave the clock stopped
        // for good.
        host->HoldClock(true);
        host->HoldClock(false);
        EXPECT_EQ(window->FInClockTimer, running);
    }
    window->FInClockTimer = false;
}

// Closing for a restore is all or nothing: every note has to be saved before the first tab goes.
// Unlike the ordinary closing of all tabs it also takes locked ones, and it remembers names, order
// and locks for the reopening.
TEST_F(NoteRoadTest, RestoreClosesEveryTabAfterSavingAndBringsThemBack)
{
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    const QString gamma = env.notes(QStringLiteral("Work/Gamma.rvf"));
    window->OpenNote(alpha, false);
    window->SetTabLocked(window->TabSheet(0), true);
    window->OpenNote(gamma, true);
    type(current(), QStringLiteral(" typed"));
    std::unique_ptr<BackupHost> host = NewMainWindowBackupHost(*window);

    // A note that cannot be saved keeps every tab open.
    const QString work = env.notes(QStringLiteral("Work"));
    ASSERT_TRUE(QDir(work).removeRecursively());
    EXPECT_FALSE(host->CloseAllNoteTabs());
    // Alpha has nothing to save and could have closed, but it stays as well because Gamma's save
    // failed.
    EXPECT_EQ(tabCount(), 2);
    EXPECT_TRUE(current()->IsModified());

    QDir().mkpath(work);
    ASSERT_TRUE(host->CloseAllNoteTabs());
    // The window keeps one tab at all times, so the last one is emptied instead of removed and no
    // note file is held open during the restore.
    EXPECT_EQ(tabCount(), 1);
    EXPECT_TRUE(window->TabSheet(0)->Note->FileName.isEmpty());
    EXPECT_EQ(noteText(gamma), QStringLiteral("Work/Gamma.rvf typed"));

    host->ReopenNoteTabs();
    ASSERT_EQ(tabCount(), 2);
    EXPECT_EQ(window->TabSheet(0)->Note->FileName, alpha);
    EXPECT_TRUE(window->TabSheet(0)->Note->TabLocked);
    EXPECT_EQ(window->TabSheet(1)->Note->FileName, gamma);
    EXPECT_FALSE(window->TabSheet(1)->Note->TabLocked);
}

TEST_F(NoteRoadTest, ReloadKeepsColoursSetSinceTheFolderIndexWasReadUnlessAnotherProgramChangedIt)
{
    // Looks the node up anew at each call, so no pointer taken before a reload is used after it.
    const auto nodeOf = [this](const QString& relative) {
        TNoteNode* found = nullptr;
        window->FNoteTreeModel->ForEachNode([&](TNoteNode* node) {
            if (window->NodeFileName(node) == env.notes(relative))
                found = node;
        });
        return found;
    };
    // The text "no node" keeps a note missing from the tree apart from a note with its default
    // colour, which is an empty string.
    const auto colourOf = [&](const QString& relative) {
        TNoteNode* node = nodeOf(relative);
        return node ? node->Data.Color : QStringLiteral("no node");
    };
    ASSERT_TRUE(window->IsNotesModule());
    // Nothing to keep: no file is made.
    window->ActionRefreshNotelistExecute();
    EXPECT_FALSE(QFileInfo::exists(window->FolderIndexPath()));
    // A colour given in this session, then a reload to see what a sync tool
    // brought: the colour stays, also through a second reload and a restart's
    // reading of the index.
    nodeOf(QStringLiteral("Alpha.rvf"))->Data.Color = QStringLiteral("FF0000");
    env.write(env.notes(QStringLiteral("Synced.rvf")), rvf(QStringLiteral("Synced")));
    window->ActionRefreshNotelistExecute();
    EXPECT_EQ(colourOf(QStringLiteral("Alpha.rvf")), QStringLiteral("FF0000"));
    EXPECT_TRUE(nodeOf(QStringLiteral("Synced.rvf")));
    // Nothing new: the file and its backup copies stay as they are.
    const QDir notes(env.notes(QString()));
    const QStringList files = notes.entryList(QDir::Files | QDir::Hidden);
    window->ActionRefreshNotelistExecute();
    // Hidden files are listed too, so a backup or temporary file with a leading dot would also
    // show up as a difference.
    EXPECT_EQ(notes.entryList(QDir::Files | QDir::Hidden), files);
    EXPECT_EQ(colourOf(QStringLiteral("Alpha.rvf")), QStringLiteral("FF0000"));
    window->FillNoteTree();
    EXPECT_EQ(colourOf(QStringLiteral("Alpha.rvf")), QStringLiteral("FF0000"));

    // An index another program wrote meanwhile (a restore, another
    // computer's copy) is applied as it stands.
    nodeOf(QStringLiteral("Beta.rvf"))->Data.Color = QStringLiteral("00FF00");
    // Written behind the window's back and naming a colour for Gamma alone. Names in the index are
    // the full path in its portable form without the extension.
    env.write(window->FolderIndexPath(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><header><version>1</version></header><body>"
              "<node><type>note</type><name>" +
                  IncludeTrailingBackslash(PathToPortable(AAA.NotesDir)).toUtf8() +
                  "Work/Gamma</name><color>0000FF</color></node></body></root>");
    window->ActionRefreshNotelistExecute();
    EXPECT_EQ(colourOf(QStringLiteral("Work/Gamma.rvf")), QStringLiteral("0000FF"));
    // Alpha had its colour from the former index and Beta's was set but not yet saved. Both go,
    // because the foreign index is taken whole and not merged with the tree.
    EXPECT_EQ(colourOf(QStringLiteral("Alpha.rvf")), QString());
    EXPECT_EQ(colourOf(QStringLiteral("Beta.rvf")), QString());
}

TEST_F(NoteRoadTest, AFullSaveLeavesAnUnchangedFolderIndexAloneAndWritesAChangedOne)
{
    const QString index = window->FolderIndexPath();
    {
        // A folder that never had an index and takes no new files (a
        // read-only share): nothing to keep, nothing to tell.
        filetest::DeleteBlocker readOnly(::geteuid() == 0 ? env.notes() : index);
        // For root the blocker is laid on the folder, for other accounts on the index path. Where
        // it cannot take hold, the save may well create the file, which is why the check further
        // down asks active first.
        window->SaveAll(true, true);
        EXPECT_TRUE(env.dialogs.messages().isEmpty());
        EXPECT_TRUE(!readOnly.active() || !QFileInfo::exists(index));
    }
    window->SaveAll(false, false);
    ASSERT_TRUE(QFileInfo::exists(index));
    const QDir notes(env.notes());
    const QStringList files = notes.entryList(QDir::Files | QDir::Hidden);
    const QByteArray written = testsupport::readBytes(index);
    // A file replaced by a new one with the same content would pass a comparison of bytes, but it
    // gets another inode number. An equal number shows that the file was not written anew.
    const auto inode = [&index] {
        struct stat st;
        return ::stat(QFile::encodeName(index).constData(), &st) == 0 ? st.st_ino : 0;
    };
    const auto before = inode();

    {
        // A folder that takes no writes (a read-only share): the full saves
        // of going to the tray, the clock and the close say nothing.
        filetest::DeleteBlocker readOnly(index);
        // Three saves in a row, so a message held back the first time but shown on a repeat would
        // be noticed as well.
        for (int save = 0; save < 3; ++save)
            window->SaveAll(true, true);
        EXPECT_TRUE(env.dialogs.messages().isEmpty());
    }
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(testsupport::readBytes(index), written);
    EXPECT_EQ(notes.entryList(QDir::Files | QDir::Hidden), files);

    // A colour given since is written, with its backup copy.
    TNoteNode* alpha = nullptr;
    window->FNoteTreeModel->ForEachNode([&](TNoteNode* node) {
        if (window->NodeFileName(node) == env.notes(QStringLiteral("Alpha.rvf")))
            alpha = node;
    });
    ASSERT_TRUE(alpha);
    alpha->Data.Color = QStringLiteral("FF0000");
    window->SaveAll(false, false);
    EXPECT_TRUE(testsupport::readBytes(index).contains("FF0000"));
    // The index had content before this save, so that former version is now kept as its backup.
    EXPECT_TRUE(QFileInfo::exists(index + QStringLiteral("_bak")));
}

// A folder index that is there but cannot be read, or is damaged, gives the
// tree its default colours, and no save, reload or folder switch puts the
// tree's index in its place; once it is gone, the next save writes a new one.
TEST_F(NoteRoadTest, AFolderIndexThatCannotBeReadIsNeverWrittenOver)
{
    // Reading and writing the blocked index would otherwise pause between attempts; with the waits
    // at 0 percent the six cases run through quickly.
    SetFileRetryWaitPercent(0);
    const auto waits = qScopeGuard([] { SetFileRetryWaitPercent(100); });
    const QString index = window->FolderIndexPath();
    // A complete index that gives Alpha the colour 0000FF. The cut-off case keeps it up to
    // "<color>" and two characters more, so it ends in the middle of the value after "00".
    const QByteArray good =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>\r\n  <header>\r\n"
        "    <version>1</version>\r\n  </header>\r\n  <body>\r\n    <node>\r\n"
        "      <type>note</type>\r\n      <name>" +
        IncludeTrailingBackslash(PathToPortable(AAA.NotesDir)).toUtf8() +
        "Alpha</name>\r\n      <color>0000FF</color>\r\n    </node>\r\n  </body>\r\n</root>\r\n";
    // What is on disk: its kind, size, time and first bytes.
    const auto state = [&index] {
        // stat asks about the file without opening it, which works for every case here. Opening
        // the pipe would block for want of a writer, so only a regular file is read, and just its
        // first 4096 bytes because one case is 300 MB long.
        struct stat st;
        if (::stat(QFile::encodeName(index).constData(), &st) != 0)
            return QByteArray("missing");
        QByteArray head;
        QFile file(index);
        if (S_ISREG(st.st_mode) && file.open(QIODevice::ReadOnly))
            head = file.read(4096);
        return QByteArray::number(st.st_mode) + ' ' + QByteArray::number(qint64(st.st_size)) + ' ' +
               QByteArray::number(qint64(st.st_mtim.tv_sec)) + ' ' + head;
    };
    struct Case
    {
        const char* name;
        std::function<void()> make;
    };
    // Each entry puts something different at the index path: things that are no file, files that
    // are damaged or too large, and a file whose mode 0200 lets its owner write but not read. That
    // last one is written before its rights are taken away.
    const std::vector<Case> cases{
        {"pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(index).constData(), 0600), 0); }},
        {"folder", [&] { ASSERT_TRUE(QDir().mkpath(index)); }},
        {"cut off", [&] { env.write(index, good.left(good.indexOf("<color>") + 9)); }},
        {"no text", [&] { env.write(index, QByteArray("\xff\xfe\x00\x01<root>\x80\x81", 12)); }},
        {"too large",
         [&] {
             env.write(index, good);
             QFile file(index);
             ASSERT_TRUE(file.resize(qint64(300) * 1024 * 1024)); // sparse: no disk space
         }},
        {"no read right",
         [&] {
             env.write(index, good);
             ASSERT_EQ(::chmod(QFile::encodeName(index).constData(), 0200), 0);
         }},
    };
    const auto alpha = [this] {
        TNoteNode* found = nullptr;
        window->FNoteTreeModel->ForEachNode([&](TNoteNode* node) {
            if (window->NodeFileName(node) == env.notes(QStringLiteral("Alpha.rvf")))
                found = node;
        });
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rights count only for an account other than root.
        if (std::string(c.name) == "no read right" && ::geteuid() == 0)
            continue;
        c.make();
        // Taken before the tree is filled, so a change made by the reading itself would be caught
        // along with one made by the saves.
        const QByteArray before = state();
        window->FillNoteTree();
        ASSERT_TRUE(alpha());
        EXPECT_EQ(alpha()->Data.Color, QString());
        // Gives the saves a reason to write: without a changed colour they would leave the index
        // alone anyway.
        alpha()->Data.Color = QStringLiteral("FF0000");
        window->SaveAll(false, false);
        window->ActionRefreshNotelistExecute();
        window->mnuDefaultNoteFolderClick();
        window->SaveAll(true, true);
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(QFileInfo::exists(index + QStringLiteral("_bak")));
        EXPECT_TRUE(env.dialogs.messages().isEmpty());
        ::chmod(QFile::encodeName(index).constData(), 0600);
        // The path may hold a folder, a pipe or a file by now. The first call removes the folder,
        // the second one the others, so the next case starts with nothing there.
        QDir(index).removeRecursively();
        QFile::remove(index);
    }
    // Unreadable as the tree was filled, readable by the save (a network
    // share back): the tree still holds none of it, so it is not written;
    // the next reading applies it, and saves go on from there.
    ASSERT_EQ(::mkfifo(QFile::encodeName(index).constData(), 0600), 0);
    // Fills the tree while the index is a pipe, so it takes its default colours and remembers that
    // the reading failed. The good index put there next must survive the save even though it is
    // readable by then.
    window->FillNoteTree();
    QFile::remove(index);
    env.write(index, good);
    alpha()->Data.Color = QStringLiteral("FF0000");
    window->SaveAll(false, false);
    EXPECT_EQ(testsupport::readBytes(index), good);
    window->FillNoteTree();
    // The colour from the file wins over the FF0000 set in between, because this fill reads the
    // index with success and applies it.
    EXPECT_EQ(alpha()->Data.Color, QStringLiteral("0000FF"));
    QFile::remove(index);

    // A missing index is a fresh start.
    window->FillNoteTree();
    alpha()->Data.Color = QStringLiteral("FF0000");
    window->SaveAll(false, false);
    EXPECT_TRUE(testsupport::readBytes(index).contains("FF0000"));
}

TEST_F(NoteRoadTest, NotesWithNamesOtherProgramsGiveAreEditedSavedAndComeBackFromTheTabGroup)
{
    // On this platform a backslash is an ordinary character in a name, so "a\b" is one folder and
    // must not be split in two. The others try blanks at either end, a leading dot, brackets and
    // signs that have a meaning in paths, addresses or settings files.
    const QStringList names{QStringLiteral("Work/ lead.rvf"), QStringLiteral("Work/trail .rvf"),
                            QStringLiteral("Work/.dot.rvf"),  QStringLiteral("Work/back\\slash.rvf"),
                            QStringLiteral("a\\b/in.rvf"),    QStringLiteral("Work/x (conflicted copy).rvf"),
                            QStringLiteral("Work/~$x.rvf"),   QStringLiteral("Work/#hash%20;=.rvf")};
    for (const QString& name : names)
        env.write(env.notes(name), rvf(name));
    window->FillNoteTree();
    for (const QString& name : names) {
        // Shift gives every note its own tab, so none of them is replaced and all stay modified
        // until the save of everything.
        clickNode(env.notes(name), Qt::ShiftModifier);
        ASSERT_EQ(current()->FileName, env.notes(name));
        type(current(), QStringLiteral(" typed"));
    }
    const QString group = env.config(QStringLiteral("tabs.grp"));
    QDir().mkpath(AAA.ConfigDir);
    // The group records the open files and not their text, so it can be written before the notes
    // are saved.
    ASSERT_TRUE(window->SaveTabGroup(group));
    window->ActionSaveAllExecute();
    for (const QString& name : names)
        EXPECT_EQ(noteText(env.notes(name)), name + QStringLiteral(" typed"));
    TearDown();
    SetUp();

    ASSERT_TRUE(window->OpenTabGroup(group, false));
    QStringList reopened;
    // Tabs without a file are passed over; what counts is which notes came back and in what order.
    for (int i = 0; i < tabCount(); ++i)
        if (!window->TabSheet(i)->Note->FileName.isEmpty())
            reopened.append(window->TabSheet(i)->Note->FileName);
    QStringList expected;
    for (const QString& name : names)
        expected.append(env.notes(name));
    EXPECT_EQ(reopened, expected);
    EXPECT_TRUE(env.dialogs.messages().isEmpty());
}

TEST_F(NoteRoadTest, TheKeysShownInTheFileMenuWorkOnTheTabsAndNotes)
{
    const QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    const QString beta = env.notes(QStringLiteral("Beta.rvf"));
    open(alpha);
    window->OpenNote(beta, true);
    window->OpenNote(env.notes(QStringLiteral("Work/Gamma.rvf")), true);
    ASSERT_EQ(tabCount(), 3);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Sends the key to the widget that has the focus, as the system would, so a shortcut that the
    // editor swallows would fail here. Without a focus widget the window takes it.
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), key, modifiers);
    };
    // The steps build on each other, starting with three tabs and the last one active: Ctrl+Tab
    // wraps to 0, Ctrl+Shift+Tab back to 2, Ctrl+W closes that tab and leaves 1 active, Ctrl+N
    // adds a third at 2, and Ctrl+Shift+W closes all but the first. Qt reports Tab with Shift as
    // Backtab, hence the other key code.
    const struct
    {
        const char* keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int tabs;
        int currentTab;
    } steps[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 3, 0},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3, 2},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, 2, 1},
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, 3, 2},
        {"Ctrl+Shift+W", Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, 1, 0},
    };
    for (const auto& step : steps) {
        press(step.key, step.modifiers);
        EXPECT_EQ(tabCount(), step.tabs) << step.keys;
        EXPECT_EQ(window->QVPageControl1->currentIndex(), step.currentTab) << step.keys;
    }
    ASSERT_TRUE(current());
    EXPECT_EQ(current()->FileName, alpha);

    // The next and the previous note of the tree's folder.
    ASSERT_TRUE(window->SelectNoteNodeByPath(alpha));
    // The focus moves from the editor to the tree, where Alpha has just been selected, so the two
    // keys step from that node.
    window->vtNotes->setFocus();
    press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(current()->FileName, beta) << "Ctrl+Shift+N";
    press(Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(current()->FileName, alpha) << "Ctrl+Shift+J";
}

namespace {

// The tab bar's own preparation of what a tab shows.
class NoteTabBar : public QTabBar
{
public:
    using QTabBar::initStyleOption;
};

} // namespace

TEST_F(NoteRoadTest, NarrowTabsKeepTheirCaptionsAndTheActiveTabItsCloseButton)
{
    // A fixed, rather small window limits the length of the tab row, so the loop below soon
    // reaches the narrowest tabs the window allows.
    window->resize(700, 700);
    QCoreApplication::processEvents();
    open(env.notes(QStringLiteral("Alpha.rvf")));
    QTabBar* bar = window->QVPageControl1->tabBar();
    const QString caption = QStringLiteral("Beta");
    // As many tabs as the row takes, down to its narrowest.
    while (window->OpenNewTab())
        window->QVPageControl1->setTabText(tabCount() - 1, caption);
    // Fewer tabs would be wide enough for any caption and the checks below would say little.
    ASSERT_GE(tabCount(), 8);
    // The first, an inner and the last tab are each made active, as their neighbours and the room
    // around them differ.
    for (const int active : {0, 3, tabCount() - 1}) {
        window->QVPageControl1->setCurrentIndex(active);
        QCoreApplication::processEvents();
        // Tab 0 carries the note's caption instead of "Beta" and is left out, as is the active
        // tab, which is checked for its button instead.
        for (int index = 1; index < tabCount(); ++index) {
            if (index == active)
                continue;
            QStyleOptionTab option;
            static_cast<NoteTabBar*>(bar)->initStyleOption(&option, index);
            // A caption that does not fit is shortened with an ellipsis in this option, so equal
            // text means it is shown in full.
            EXPECT_EQ(option.text, caption)
                << "tab " << index << " of " << tabCount() << ", " << bar->tabRect(index).width()
                << " pixels wide, active " << active;
        }
        // The close button shows whole inside the active tab.
        QWidget* button = bar->tabButton(active, QTabBar::RightSide);
        // The style decides on which side of a tab the close button sits, so both are tried.
        if (!button)
            button = bar->tabButton(active, QTabBar::LeftSide);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isVisible());
        // The button has the size it asks for and was not squeezed; the next check adds that it
        // does not stick out of its tab either.
        EXPECT_EQ(button->size(), button->sizeHint());
        EXPECT_TRUE(bar->tabRect(active).contains(button->geometry())) << "active " << active;
    }
}

// The notes by modification date: the scan of the notes folder, the texts
// and the filter of the list, and the dialog on a started main window.
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dlg_filelist.h"
#include "mytranstext.h"
#include "notepanels_support.h"
#include "notetree.h"
#include "timezonetest.h"

namespace {

using notepanels::rvf;

// A blank filter lets any text through; otherwise the words, split at runs of blanks, must each
// occur somewhere in the text, in any order and letter case. "REISE  urlaub" finds both words in
// "urlaub/reise.rvf", while "reise berg" fails on "berg". The extension belongs to the text
// searched, so "rvf" matches.
TEST(NotesByDateText, MatchAllWords)
{
    const struct
    {
        const char* words;
        const char* text;
        bool match;
    } cases[] = {
        {"", "anything", true},
        {"   ", "anything", true},
        {"reise", "urlaub/reise.rvf", true},
        {"REISE  urlaub", "urlaub/reise.rvf", true},
        {"reise berg", "urlaub/reise.rvf", false},
        {"rvf", "a/plan.rvf", true},
    };
    // One expectation serves the whole table, so the words and the text are streamed out to tell
    // which row failed.
    for (const auto& entry : cases)
        EXPECT_EQ(MatchAllWords(QString::fromUtf8(entry.words), QString::fromUtf8(entry.text)), entry.match)
            << entry.words << " / " << entry.text;
}

TEST(NotesByDateText, CaptionsAndDates)
{
    const QString root = QStringLiteral("/n/notes");
    // The date stays 0 here, since captions and folders are built from the name and the folder
    // alone.
    TFileItem1 top{QStringLiteral("Plan.rvf"), root, 0, nkRichText};
    TFileItem1 deep{QString::fromUtf8("Grüße.tbl"), root + QStringLiteral("/Reise/2024"), 0, nkTable};
    EXPECT_EQ(NoteListCaption(top, root), QStringLiteral("Plan"));
    // The root is given with a trailing slash here and without one above; the caption must start
    // with a single slash in both cases. A note directly in the root has no leading slash.
    EXPECT_EQ(NoteListCaption(deep, root + QLatin1Char('/')), QString::fromUtf8("/Reise/2024/Grüße"));
    EXPECT_EQ(RelativeNoteFolder(top, root), QString());
    // The folder part ends in a slash, so a file name can be appended directly; for a note in the
    // root it is empty, not "/".
    EXPECT_EQ(RelativeNoteFolder(deep, root), QStringLiteral("Reise/2024/"));

    // A fixed "now" keeps the expected texts independent of the day the test runs.
    const TDateTime now = qvdt::Encode(2024, 3, 5, 10, 0, 0);
    EXPECT_EQ(NoteListDateText(qvdt::Encode(2024, 3, 5, 0, 0, 1), now),
              GetText(2357) + QStringLiteral(", 00:00:01"));
    // The calendar day decides, not the hours passed: 23:59:59 on 4 March is barely ten hours
    // before "now" and still counts as the day before. The first case, one second after midnight,
    // is the other edge.
    EXPECT_EQ(NoteListDateText(qvdt::Encode(2024, 3, 4, 23, 59, 59), now),
              GetText(2358) + QStringLiteral(", 23:59:59"));
    // The short month name depends on the locale, so the expected text takes it from QLocale
    // instead of spelling it out.
    const QString month = QLocale().monthName(3, QLocale::ShortFormat);
    EXPECT_EQ(NoteListDateText(qvdt::Encode(2024, 3, 3, 7, 8, 9), now),
              QStringLiteral("03-") + month + QStringLiteral("-2024   07:08:09"));
    // Later than today: the full date, never "today".
    EXPECT_EQ(NoteListDateText(qvdt::Encode(2024, 3, 6, 0, 0, 0), now),
              QStringLiteral("06-") + month + QStringLiteral("-2024   00:00:00"));
    // Same day and month as "now" but seven years on: a comparison that left out the year would
    // take this for the current day.
    EXPECT_EQ(NoteListDateText(qvdt::Encode(2031, 3, 5, 9, 0, 0), now),
              QStringLiteral("05-") + month + QStringLiteral("-2031   09:00:00"));
}

// Fills the notes folder with six dated notes and a set of entries the scan must pass over, so the
// tests below can name rows by position.
class NotesByDateTest : public notepanels::WindowTest
{
protected:
    void writeNotes() override
    {
        // Dated from the oldest to the newest; backups, lock files and other
        // files are no notes.
        const char* files[] = {"Alt.rvf",       "Urlaub/Reise Berge.rvf",   "Urlaub/Reise Meer.tbl",
                               "Geheim.rvfenc", "Urlaub/Bilder/Skizze.dgr", "Plan.rvf"};
        // Counts up by one per file: Alt.rvf gets 12:00 and Plan.rvf 12:05, so the list, newest
        // first, is this array read backwards.
        int minute = 0;
        for (const char* file : files) {
            // The date is set after the writing, because writing the content would set the
            // modification time to the present again.
            write(notes(QString::fromUtf8(file)), rvf(QStringLiteral("x")));
            SetFileDateTime(notes(QString::fromUtf8(file)), qvdt::Encode(2024, 3, 1, 12, minute++, 0));
        }
        for (const char* other : {"Plan.rvf_bak", "Plan.rvf.tmp", "readme.txt.old", "_folder.cfg"})
            write(notes(QLatin1String(other)), "x");
        // Neither a pipe nor a link to nothing is a note.
        ::mkfifo(QFile::encodeName(notes("Rohr.rvf")).constData(), 0600);
        // Weg.rvf is never created, so the link points nowhere although its own name ends like a
        // note's.
        QFile::link(notes("Weg.rvf"), notes("Verwaist.rvf"));
        // A link to a folder is not entered.
        QDir().mkpath(root.path() + "/elsewhere");
        // Lies outside the notes folder and can be reached through the link alone; if the scan
        // followed that link, this file would be a seventh note.
        write(root.path() + "/elsewhere/Fremd.rvf", rvf(QStringLiteral("x")));
        QFile::link(root.path() + "/elsewhere", notes("Link"));
    }
    // The first column of the rows from top to bottom, so comparing the result checks the order as
    // well as the content.
    QStringList captions(const TdlgLastModifiedNotes& dialog) const
    {
        QStringList rows;
        for (int index = 0; index < dialog.ListView1->topLevelItemCount(); ++index)
            rows.append(dialog.ListView1->topLevelItem(index)->text(0));
        return rows;
    }
};

TEST_F(NotesByDateTest, ListsNewestFirstAndFiltersByWords)
{
    const QList<TFileItem1> scanned = ScanNoteFiles(notes());
    EXPECT_EQ(scanned.size(), 6);

    TdlgLastModifiedNotes dialog(form.get());
    // The dialog is not shown in these tests, so the activation that scans the folder and fills
    // the list is called directly.
    dialog.FormActivate();
    EXPECT_EQ(captions(dialog), (QStringList{"Plan", "/Urlaub/Bilder/Skizze", "Geheim", "/Urlaub/Reise Meer",
                                             "/Urlaub/Reise Berge", "Alt"}));
    // Plan.rvf is the sixth file written, hence minute 5.
    EXPECT_EQ(dialog.ListView1->topLevelItem(0)->text(1), QStringLiteral("01-") +
                                                              QLocale().monthName(3, QLocale::ShortFormat) +
                                                              QStringLiteral("-2024   12:05:00"));
    EXPECT_TRUE(dialog.ListView1->topLevelItem(0)->isSelected());

    // Two words with two blanks between them: both must occur in the path.
    dialog.dfFind->setText(QStringLiteral("urlaub  REISE"));
    // Setting the text filters at once, without another activation, and the rows left keep their
    // order: Meer from 12:02 stands above Berge from 12:01.
    EXPECT_EQ(captions(dialog), (QStringList{"/Urlaub/Reise Meer", "/Urlaub/Reise Berge"}));
    // The captions leave out the extension, yet the filter still finds it.
    dialog.dfFind->setText(QStringLiteral("tbl"));
    EXPECT_EQ(captions(dialog), QStringList{"/Urlaub/Reise Meer"});
    dialog.dfFind->setText(QStringLiteral("nirgends"));
    EXPECT_TRUE(captions(dialog).isEmpty());

    // A file changed since the last activation moves to the top.
    dialog.dfFind->clear();
    SetFileDateTime(notes("Alt.rvf"), qvdt::Now());
    dialog.FormActivate();
    EXPECT_EQ(captions(dialog).first(), QStringLiteral("Alt"));
    EXPECT_TRUE(dialog.ListView1->topLevelItem(0)->text(1).startsWith(GetText(2357) + QStringLiteral(", ")));
}

TEST_F(NotesByDateTest, NotesSavedInTheHourThatSummerTimeRepeatsListByWhenTheyWereSaved)
{
    // On 27 Oct 2024 Berlin's clocks went from 03:00 summer time back to
    // 02:00: "Zuerst" was saved at 02:30 summer time, "Danach" 40 minutes
    // later, at 02:10 winter time.
    const ScopedTimeZone zone("Europe/Berlin");
    // Kept in UTC because 02:30 occurs twice that night in local time. 00:30 UTC is 02:30 at
    // UTC+2; 40 minutes later, 01:10 UTC is 02:10 at UTC+1.
    const QDateTime first(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC);
    const struct
    {
        const char* name;
        QDateTime saved;
    } files[] = {{"Danach.rvf", first.addSecs(40 * 60)}, {"Zuerst.rvf", first}};
    for (const auto& file : files) {
        write(notes(QLatin1String(file.name)), rvf(QStringLiteral("x")));
        QFile note(notes(QLatin1String(file.name)));
        // setFileTime works on an open file, and the time must be set after the content is
        // written.
        ASSERT_TRUE(note.open(QIODevice::ReadWrite));
        ASSERT_TRUE(note.setFileTime(file.saved, QFileDevice::FileModificationTime));
    }
    TdlgLastModifiedNotes dialog(form.get());
    dialog.FormActivate();
    const QStringList rows = captions(dialog);
    ASSERT_GE(rows.size(), 2);
    // The fixture's own notes date from March 2024 and follow below, so the first two rows are
    // enough.
    EXPECT_EQ(rows.mid(0, 2), (QStringList{"Danach", "Zuerst"}));
    const QString day =
        QStringLiteral("27-") + QLocale().monthName(10, QLocale::ShortFormat) + QStringLiteral("-2024   ");
    // The upper, newer row shows the earlier clock time; sorting by local time would swap the two.
    EXPECT_EQ(dialog.ListView1->topLevelItem(0)->text(1), day + QStringLiteral("02:10:00"));
    EXPECT_EQ(dialog.ListView1->topLevelItem(1)->text(1), day + QStringLiteral("02:30:00"));
}

TEST_F(NotesByDateTest, ArrowKeysInTheFindBoxMoveTheListAndOkOpensTheSelectedNotes)
{
    TdlgLastModifiedNotes dialog(form.get());
    dialog.FormActivate();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Activation has selected the first row, so one Down sent to the find box lands on the second.
    QApplication::sendEvent(dialog.dfFind, &down);
    EXPECT_EQ(dialog.ListView1->currentItem()->text(0), QStringLiteral("/Urlaub/Bilder/Skizze"));
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(dialog.dfFind, &end);
    EXPECT_EQ(dialog.ListView1->currentItem()->text(0), QStringLiteral("Alt"));
    // Shift with the keys grows the selection from the find box.
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    // Back to the first row, which becomes the start of the selection; two Downs with Shift then
    // extend it over rows 0 to 2.
    QApplication::sendEvent(dialog.dfFind, &home);
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    QApplication::sendEvent(dialog.dfFind, &shiftDown);
    QApplication::sendEvent(dialog.dfFind, &shiftDown);
    EXPECT_EQ(dialog.SelectedFiles(),
              (QStringList{notes("Plan.rvf"), notes("Urlaub/Bilder/Skizze.dgr"), notes("Geheim.rvfenc")}));
    // Without Shift the selection collapses: the current row moves from 2 to 3, and that row alone
    // stays selected.
    QApplication::sendEvent(dialog.dfFind, &down);
    EXPECT_EQ(dialog.SelectedFiles(), QStringList{notes("Urlaub/Reise Meer.tbl")});
    QApplication::sendEvent(dialog.dfFind, &end);
    // Letters stay in the find box.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(dialog.dfFind, &letter);
    EXPECT_EQ(dialog.dfFind->text(), QStringLiteral("a"));
    // The "a" just typed also filters the list; the row numbers picked below need all six rows
    // back.
    dialog.dfFind->clear();

    // Three rows from another module: the notes module, three new tabs; a
    // note already open is only activated.
    form->OpenNote(notes("Plan.rvf"), false);
    // Leaves the notes module, so that OK has to switch back to it before the tabs can show.
    form->mnuModuleTodoClick();
    dialog.ListView1->clearSelection();
    for (int index : {0, 3, 5})
        dialog.ListView1->topLevelItem(index)->setSelected(true);
    EXPECT_EQ(dialog.SelectedFiles(),
              (QStringList{notes("Plan.rvf"), notes("Urlaub/Reise Meer.tbl"), notes("Alt.rvf")}));
    dialog.pbOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(form->IsNotesModule());
    EXPECT_EQ(tabFiles(), (QStringList{notes("Plan.rvf"), notes("Urlaub/Reise Meer.tbl"), notes("Alt.rvf")}));
}

TEST_F(NotesByDateTest, MoreSelectedNotesThanTheTabRowHoldsAreToldOnceAndLoadNothingOver)
{
    for (int i = 0; i < 30; ++i)
        write(notes(QStringLiteral("Viele/Notiz %1.rvf").arg(i)), rvf(QStringLiteral("x")));
    // The fixed width and overlap limit how many tabs fit, which makes the ten expected below
    // independent of the window's size.
    form->QVPageControl1->setFixedWidth(500);
    form->FTabRowOverlap = 5;
    QApplication::processEvents();
    form->OpenNote(notes("Plan.rvf"), false);
    form->SetTabLocked(form->TabSheet(0), true);

    TdlgLastModifiedNotes dialog(form.get());
    dialog.FormActivate();
    dialog.ListView1->selectAll();
    // Taken before OK, as the expected order. The thirty notes are written in quick succession, so
    // the test relies on the list's own order, not on their dates.
    const QStringList files = dialog.SelectedFiles();
    // Messages told so far; the check at the end looks at those added after this point.
    const qsizetype shown = messageTexts().size();
    dialog.pbOKClick();
    // The row holds ten tabs: the locked one keeps its note, the others show
    // the first selected notes in their order, each once; the refusal is
    // told once.
    const QStringList tabs = tabFiles();
    ASSERT_EQ(tabs.size(), 10);
    EXPECT_EQ(tabs.first(), notes("Plan.rvf"));
    EXPECT_TRUE(form->IsTabLocked(form->TabSheet(0)));
    // Plan.rvf already sits in the locked first tab and must not show twice. Without it, the first
    // nine selected files fill the other nine tabs.
    QStringList expected = files;
    expected.removeAll(notes("Plan.rvf"));
    EXPECT_EQ(tabs.mid(1), expected.mid(0, 9));
    EXPECT_EQ(messageTexts().mid(shown), QStringList{QStringLiteral("Not enough space to insert new tabs")});
}

TEST_F(NotesByDateTest, ANoteOpenUnderAnotherNameIsActivatedAndTheNextSelectedNotesStillOpen)
{
    // A link in the notes folder to a note of it: both are listed, and the
    // note opened through the link shows in the tab of the note.
    ASSERT_TRUE(QFile::link(notes("Plan.rvf"), notes("Verweis.rvf")));
    // Keeps Alt.rvf the oldest, so its row comes after the link's and it is opened after the link
    // has led to a tab already there.
    SetFileDateTime(notes("Alt.rvf"), qvdt::Encode(2024, 3, 1, 11, 0, 0));
    form->OpenNote(notes("Plan.rvf"), false);
    const qsizetype shown = messageTexts().size();

    TdlgLastModifiedNotes dialog(form.get());
    dialog.FormActivate();
    dialog.ListView1->clearSelection();
    // The rows are looked up by caption, so the test need not know where the link sorts.
    for (int index = 0; index < dialog.ListView1->topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = dialog.ListView1->topLevelItem(index);
        if (row->text(0) == QStringLiteral("Verweis") || row->text(0) == QStringLiteral("Alt"))
            row->setSelected(true);
    }
    ASSERT_EQ(dialog.SelectedFiles().size(), 2);
    dialog.pbOKClick();
    // Two notes were selected, but the link adds no tab of its own: Plan.rvf was open before and
    // Alt.rvf is the one new tab.
    EXPECT_EQ(tabFiles(), (QStringList{notes("Plan.rvf"), notes("Alt.rvf")}));
    EXPECT_EQ(messageTexts().mid(shown), QStringList());
}

TEST_F(NotesByDateTest, EmptyNotesFolderListsNothingAndOpensNothing)
{
    // Points the notes folder to an empty one before the dialog is activated, which is when the
    // list is filled.
    AAA.NotesDir = root.path() + "/empty";
    QDir().mkpath(AAA.NotesDir);
    TdlgLastModifiedNotes dialog(form.get());
    dialog.FormActivate();
    EXPECT_EQ(dialog.ListView1->topLevelItemCount(), 0);
    const QStringList before = tabFiles();
    // OK with no row selected must leave the tabs as they were.
    dialog.pbOKClick();
    EXPECT_EQ(tabFiles(), before);
}

} // namespace

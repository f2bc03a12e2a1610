// Restoring a note from its backup copies: the pages of each kind with the
// copies' dates, the restore of each copy through the safe write with the
// note's lock taken again, the refusals, copies that cannot be read, and the
// encrypted note whose copies stay encrypted.
#include <QDirIterator>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "QVGrid.h"
#include "dlg_RestoreBakFile.h"
#include "encryptednote.h"
#include "mytranstext.h"
#include "notepanels_support.h"
#include "notetree.h"
#include "qvDiagram.h"
#include "qvdiagramscene.h"

namespace {

using notepanels::rvf;
using notepanels::noteText;

QByteArray tableBytes(const QString& cellText)
{
    TQVGrid grid;
    grid.NewTable(2, 2);
    grid.sheet().setCellText(1, 1, cellText);
    return grid.GetXml();
}

class RestoreTest : public notepanels::WindowTest
{
protected:
    TDateTime day(int d) const { return qvdt::Encode(2024, 3, d, 9, 30, 0); }
    void writeCopy(const QString& file, const QByteArray& bytes, int dayOfMonth)
    {
        write(file, bytes);
        SetFileDateTime(file, day(dayOfMonth));
    }
    void writeNotes() override
    {
        write(notes("Plan.rvf"), rvf(QStringLiteral("jetzt")));
        writeCopy(notes("Plan.rvf_bak"), rvf(QStringLiteral("eins")), 5);
        writeCopy(notes("Plan.rvf_bak3"), rvf(QStringLiteral("drei")), 3);
        write(notes("Sheet.tbl"), tableBytes(QStringLiteral("jetzt")));
        writeCopy(notes("Sheet.tbl_bak"), tableBytes(QStringLiteral("eins")), 5);
        writeCopy(notes("Sheet.tbl_bak2"), tableBytes(QStringLiteral("zwei")), 4);
        const QByteArray diagram =
            testsupport::readBytes(testsupport::resourceDir() + "/templates/examples/Modules.dgr");
        write(notes("Graph.dgr"), diagram);
        writeCopy(notes("Graph.dgr_bak"), diagram, 5);
        writeCopy(notes("Graph.dgr_bak2"), "<diagram>cut short", 4);
        write(notes("Kein.rvf"), rvf(QStringLiteral("ohne Kopien")));
        write(notes("Nur2.rvf"), rvf(QStringLiteral("jetzt")));
        writeCopy(notes("Nur2.rvf_bak2"), rvf(QStringLiteral("zwei")), 2);
    }
    // The captions of the visible pages.
    static QStringList visiblePages(const TdlgRestoreBakFile& dialog)
    {
        QStringList pages;
        for (int index = 0; index < dialog.PageControl1->count(); ++index) {
            if (dialog.PageControl1->isTabVisible(index))
                pages.append(dialog.PageControl1->widget(index)->objectName() + QLatin1Char(' ') +
                             dialog.PageControl1->tabText(index));
        }
        return pages;
    }
    QString caption(const char* name, int d) const
    {
        return QLatin1String(name) + QStringLiteral("  (") + DateTimeToEnglishText(false, day(d)) + ")";
    }
    // Every entry of the notes folder (no temporary file may be left).
    QStringList folderEntries() const
    {
        return QDir(notes()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(RestoreTest, PagesOfTheNoteKindShowTheCopiesThatExistWithTheirDates)
{
    form->OpenNote(notes("Plan.rvf"), false);
    TdlgRestoreBakFile dialog(form.get());
    dialog.Note = currentNote();
    dialog.FormShow();
    EXPECT_EQ(visiblePages(dialog),
              (QStringList{"tsBak " + caption("BAK", 5), "tsBak3 " + caption("BAK3", 3)}));
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.tsBak[0]);
    EXPECT_EQ(dialog.RichViewEdit[0]->plainText(), QStringLiteral("eins"));
    EXPECT_EQ(dialog.RichViewEdit[2]->plainText(), QStringLiteral("drei"));
    EXPECT_TRUE(dialog.RichViewEdit[0]->isReadOnly());
    EXPECT_EQ(dialog.mnuRestoreRichEditBak[1]->text(), GetText(2501));

    // Only a second copy: its page is the one shown (a hidden page would
    // show under its tab with the restore item of a missing copy).
    form->OpenNote(notes("Nur2.rvf"), false);
    dialog.Note = currentNote();
    dialog.FormShow();
    EXPECT_EQ(visiblePages(dialog), QStringList{"tsBak2 " + caption("BAK2", 2)});
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.tsBak[1]);

    // A table: its own pages.
    form->OpenNote(notes("Sheet.tbl"), false);
    dialog.Note = currentNote();
    dialog.FormShow();
    EXPECT_EQ(visiblePages(dialog), (QStringList{"tsSpreadsheetBak " + caption("BAK", 5),
                                                 "tsSpreadsheetBak2 " + caption("BAK2", 4)}));
    EXPECT_EQ(dialog.QVGrid[1]->sheet().displayText(1, 1), QStringLiteral("zwei"));
    EXPECT_TRUE(dialog.QVGrid[1]->MyReadOnly());

    // A diagram whose second copy is damaged: its page is shown, empty.
    form->OpenNote(notes("Graph.dgr"), false);
    dialog.Note = currentNote();
    dialog.FormShow();
    EXPECT_EQ(visiblePages(dialog),
              (QStringList{"tsDiagramBak1 " + caption("BAK", 5), "tsDiagramBak2 " + caption("BAK2", 4)}));
    EXPECT_GT(dialog.QVDiagram[0]->diagram()->elementCount(), 0);
    EXPECT_EQ(dialog.QVDiagram[1]->diagram()->elementCount(), 0);

    // Esc closes without restoring.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(testsupport::readBytes(notes("Graph.dgr")),
              testsupport::readBytes(testsupport::resourceDir() + "/templates/examples/Modules.dgr"));
}

TEST_F(RestoreTest, TheTreeItemIsForTheNoteOfTheActiveTabWithCopies)
{
    form->OpenNote(notes("Plan.rvf"), false);
    ASSERT_TRUE(form->SelectNoteNodeByPath(notes("Plan.rvf")));
    form->UpdateRestoreBakCommand();
    EXPECT_TRUE(form->mnuRightRestoreBAK->isEnabled());
    ASSERT_TRUE(form->SelectNoteNodeByPath(notes("Sheet.tbl")));
    form->UpdateRestoreBakCommand();
    EXPECT_FALSE(form->mnuRightRestoreBAK->isEnabled());
    form->OpenNote(notes("Kein.rvf"), false);
    ASSERT_TRUE(form->SelectNoteNodeByPath(notes("Kein.rvf")));
    form->UpdateRestoreBakCommand();
    EXPECT_FALSE(form->mnuRightRestoreBAK->isEnabled());
}

TEST_F(RestoreTest, PipesNamedAsCopiesAreNoCopies)
{
    // Reading a pipe waits for a writer that never comes.
    for (const char* name : {"Kein.rvf_bak", "Plan.rvf_bak2", "Sheet.tbl_bak3", "Graph.dgr_bak3"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(notes(name)).constData(), 0600), 0) << name;
    form->OpenNote(notes("Kein.rvf"), false);
    ASSERT_TRUE(form->SelectNoteNodeByPath(notes("Kein.rvf")));
    form->UpdateRestoreBakCommand();
    ASSERT_FALSE(form->mnuRightRestoreBAK->isEnabled());

    const struct
    {
        const char* note;
        QStringList pages;
    } cases[] = {
        {"Kein.rvf", {}},
        {"Plan.rvf", {"tsBak " + caption("BAK", 5), "tsBak3 " + caption("BAK3", 3)}},
        {"Sheet.tbl", {"tsSpreadsheetBak " + caption("BAK", 5), "tsSpreadsheetBak2 " + caption("BAK2", 4)}},
        {"Graph.dgr", {"tsDiagramBak1 " + caption("BAK", 5), "tsDiagramBak2 " + caption("BAK2", 4)}},
    };
    for (const auto& entry : cases) {
        form->OpenNote(notes(entry.note), false);
        TdlgRestoreBakFile dialog(form.get());
        dialog.Note = currentNote();
        dialog.FormShow();
        EXPECT_EQ(visiblePages(dialog), entry.pages) << entry.note;
    }
}

TEST_F(RestoreTest, RestoringACopyReplacesTheNoteWholeAndOpensItAgainLocked)
{
    form->OpenNote(notes("Sheet.tbl"), false);
    TMyNote* note = currentNote();
    note->Grid->sheet().setCellText(1, 1, QStringLiteral("nicht gespeichert"));
    const QStringList entries = folderEntries();
    const QByteArray copy2 = testsupport::readBytes(notes("Sheet.tbl_bak2"));
    const QByteArray copy1 = testsupport::readBytes(notes("Sheet.tbl_bak"));

    TdlgRestoreBakFile dialog(form.get());
    dialog.Note = note;
    dialog.FormShow();
    // Anything but Yes restores nothing.
    dialogs.queueAnswer(IDNO);
    EXPECT_FALSE(dialog.RestoreCopy(1));
    EXPECT_EQ(dialogs.messages().last().text, GetText(2504) + QStringLiteral("\r\n\r\nSheet.tbl_bak2"));
    EXPECT_EQ(testsupport::readBytes(notes("Sheet.tbl")), tableBytes(QStringLiteral("jetzt")));

    dialogs.queueAnswer(IDYES);
    ASSERT_TRUE(dialog.RestoreCopy(1));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The copy's bytes and date; the copies unchanged; no temporary file left.
    EXPECT_EQ(testsupport::readBytes(notes("Sheet.tbl")), copy2);
    TDateTime date = 0;
    ASSERT_TRUE(GetFileDateTime(notes("Sheet.tbl"), date));
    EXPECT_EQ(DateTimeToIsoText(date), DateTimeToIsoText(day(4)));
    EXPECT_EQ(testsupport::readBytes(notes("Sheet.tbl_bak2")), copy2);
    EXPECT_EQ(testsupport::readBytes(notes("Sheet.tbl_bak")), copy1);
    EXPECT_EQ(folderEntries(), entries);
    // Open again in the active tab, locked again, showing the copy.
    note = currentNote();
    EXPECT_EQ(note->FileName, notes("Sheet.tbl"));
    EXPECT_EQ(note->Grid->sheet().displayText(1, 1), QStringLiteral("zwei"));
    EXPECT_TRUE(form->IsFileInUse(notes("Sheet.tbl")));
    EXPECT_EQ(tabFiles(), QStringList{notes("Sheet.tbl")});

    // The next save rotates the restored version into "_bak".
    note->Grid->sheet().setCellText(1, 1, QStringLiteral("neu"));
    ASSERT_TRUE(note->Save());
    EXPECT_EQ(testsupport::readBytes(notes("Sheet.tbl_bak")), copy2);
}

TEST_F(RestoreTest, LockedTabAndACopyGoneMeanwhileRestoreNothing)
{
    form->OpenNote(notes("Plan.rvf"), false);
    TdlgRestoreBakFile dialog(form.get());
    dialog.Note = currentNote();
    dialog.FormShow();

    form->SetTabLocked(form->TabSheet(0), true);
    EXPECT_FALSE(dialog.RestoreCopy(0));
    EXPECT_EQ(messageTexts(), QStringList{GetText(2503)});
    form->SetTabLocked(form->TabSheet(0), false);
    ASSERT_FALSE(form->IsTabLocked(form->TabSheet(0)));

    // The copy vanished after the dialog showed it: the note stays as it
    // was, its unsaved changes kept in its tab; the failure is said.
    ASSERT_TRUE(QFile::remove(notes("Plan.rvf_bak3")));
    TMyNote* note = currentNote();
    note->RichEdit->textCursor().insertText(QStringLiteral("getippt "));
    dialogs.queueAnswer(IDYES);
    EXPECT_FALSE(dialog.RestoreCopy(2));
    EXPECT_EQ(dialogs.messages().last().text, GetText(2880) + QStringLiteral("\r\n\r\nPlan.rvf_bak3"));
    EXPECT_EQ(noteText(notes("Plan.rvf")), QStringLiteral("jetzt"));
    ASSERT_EQ(currentNote(), note);
    EXPECT_EQ(note->FileName, notes("Plan.rvf"));
    EXPECT_EQ(note->RichEdit->plainText(), QStringLiteral("getippt jetzt"));
    EXPECT_TRUE(note->IsModified());
    EXPECT_TRUE(form->IsFileInUse(notes("Plan.rvf")));
    ASSERT_TRUE(note->Save());
    EXPECT_EQ(noteText(notes("Plan.rvf")), QStringLiteral("getippt jetzt"));
}

TEST_F(RestoreTest, ACopyPushedOnBySaveAllWhileShownIsNotRestoredInItsPlace)
{
    form->OpenNote(notes("Plan.rvf"), false);
    TMyNote* note = currentNote();
    TdlgRestoreBakFile dialog(form.get());
    dialog.Note = note;
    dialog.FormShow();
    ASSERT_EQ(dialog.RichViewEdit[0]->plainText(), QStringLiteral("eins"));

    // A save of everything (a reminder going off) while the dialog is open:
    // "_bak" now holds the version before, the copy shown moved to "_bak2".
    note->RichEdit->textCursor().insertText(QStringLiteral("getippt "));
    form->SaveAll(false, false);
    ASSERT_EQ(noteText(notes("Plan.rvf_bak")), QStringLiteral("jetzt"));
    ASSERT_EQ(noteText(notes("Plan.rvf_bak2")), QStringLiteral("eins"));
    dialogs.queueAnswer(IDYES);
    EXPECT_FALSE(dialog.RestoreCopy(0));
    EXPECT_EQ(dialogs.messages().last().text, GetText(2880) + QStringLiteral("\r\n\r\nPlan.rvf_bak"));
    EXPECT_EQ(noteText(notes("Plan.rvf")), QStringLiteral("getippt jetzt"));
    ASSERT_EQ(currentNote(), note);
    EXPECT_EQ(note->FileName, notes("Plan.rvf"));

    // Shown again, the copies as they are now restore.
    TdlgRestoreBakFile again(form.get());
    again.Note = note;
    again.FormShow();
    ASSERT_EQ(again.RichViewEdit[1]->plainText(), QStringLiteral("eins"));
    dialogs.queueAnswer(IDYES);
    ASSERT_TRUE(again.RestoreCopy(1));
    EXPECT_EQ(noteText(notes("Plan.rvf")), QStringLiteral("eins"));
    EXPECT_EQ(currentNote()->RichEdit->plainText(), QStringLiteral("eins"));
}

TEST_F(RestoreTest, TheNoteAsItWasGoesToTheTrashBeforeACopyReplacesIt)
{
    // Typed and not saved: the tab's text is what is kept.
    form->OpenNote(notes("Sheet.tbl"), false);
    TMyNote* note = currentNote();
    note->Grid->sheet().setCellText(1, 1, QStringLiteral("nicht gespeichert"));
    TdlgRestoreBakFile dialog(form.get());
    dialog.Note = note;
    dialog.FormShow();
    const TDateTime before = qvdt::Now() - 1.0 / 24;
    dialogs.queueAnswer(IDYES);
    ASSERT_TRUE(dialog.RestoreCopy(1));
    const QString kept = IncludeTrailingBackslash(AAA.TrashDir) + QStringLiteral("Sheet.tbl");
    EXPECT_EQ(dialogs.messages().last().text, GetText(2896) + QStringLiteral("\r\n\r\n") + kept);
    TQVGrid trashed;
    ASSERT_EQ(trashed.LoadFromFile(kept), TableLoadResult::Loaded);
    EXPECT_EQ(trashed.sheet().displayText(1, 1), QStringLiteral("nicht gespeichert"));
    // Dated now, so the trash purge gives the person its days.
    TDateTime date = 0;
    ASSERT_TRUE(GetFileDateTime(kept, date));
    EXPECT_GT(date, before);
    EXPECT_EQ(currentNote()->Grid->sheet().displayText(1, 1), QStringLiteral("zwei"));

    // Saved and unchanged: the file as it is, under a free name beside the
    // one kept before.
    const QByteArray restored = testsupport::readBytes(notes("Sheet.tbl"));
    TdlgRestoreBakFile again(form.get());
    again.Note = currentNote();
    again.FormShow();
    dialogs.queueAnswer(IDYES);
    ASSERT_TRUE(again.RestoreCopy(0));
    const QStringList trash = QDir(AAA.TrashDir).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(trash.size(), 2);
    const QString second = dialogs.messages().last().text.section(QStringLiteral("\r\n\r\n"), 1);
    EXPECT_NE(second, kept);
    EXPECT_EQ(testsupport::readBytes(second), restored);
    EXPECT_EQ(currentNote()->Grid->sheet().displayText(1, 1), QStringLiteral("eins"));
}

TEST_F(RestoreTest, ANoteThatCannotBeKeptIsNotReplaced)
{
    // The trash cannot be made (a file holds its name): nothing is restored,
    // the tab keeps its note with the text typed.
    AAA.TrashDir = root.path() + QStringLiteral("/data/kein Papierkorb");
    write(AAA.TrashDir, "a file");
    form->OpenNote(notes("Plan.rvf"), false);
    TMyNote* note = currentNote();
    note->RichEdit->textCursor().insertText(QStringLiteral("getippt "));
    const QStringList entries = folderEntries();
    TdlgRestoreBakFile dialog(form.get());
    dialog.Note = note;
    dialog.FormShow();
    dialogs.queueAnswer(IDYES);
    EXPECT_FALSE(dialog.RestoreCopy(0));
    EXPECT_EQ(dialogs.messages().last().text, GetText(2880) + QStringLiteral("\r\n\r\nPlan.rvf_bak"));
    EXPECT_EQ(noteText(notes("Plan.rvf")), QStringLiteral("jetzt"));
    ASSERT_EQ(currentNote(), note);
    EXPECT_EQ(note->RichEdit->plainText(), QStringLiteral("getippt jetzt"));
    EXPECT_TRUE(note->IsModified());
    EXPECT_EQ(folderEntries(), entries);
}

TEST_F(RestoreTest, ACopyTooLargeToOpenAsTheNoteIsListedButNotPutBack)
{
    // A sparse file: its size costs no disk room, reading it would cost
    // gigabytes of memory, and as the note it would no longer open.
    QFile big(notes("Plan.rvf_bak"));
    ASSERT_TRUE(big.open(QIODevice::ReadWrite));
    ASSERT_TRUE(big.resize(qvrichtext::MaxNoteFileBytes + 1));
    big.close();
    SetFileDateTime(notes("Plan.rvf_bak"), day(5));
    form->OpenNote(notes("Plan.rvf"), false);
    TMyNote* note = currentNote();
    TdlgRestoreBakFile dialog(form.get());
    dialog.Note = note;
    dialog.FormShow();
    EXPECT_EQ(visiblePages(dialog),
              (QStringList{"tsBak " + caption("BAK", 5), "tsBak3 " + caption("BAK3", 3)}));
    EXPECT_EQ(dialog.RichViewEdit[0]->plainText(), QString());
    dialogs.queueAnswer(IDYES);
    EXPECT_FALSE(dialog.RestoreCopy(0));
    EXPECT_EQ(dialogs.messages().last().text, GetText(2880) + QStringLiteral("\r\n\r\nPlan.rvf_bak"));
    EXPECT_EQ(noteText(notes("Plan.rvf")), QStringLiteral("jetzt"));
    ASSERT_EQ(currentNote(), note);
    EXPECT_EQ(note->FileName, notes("Plan.rvf"));
    // The copies that can be opened still restore.
    TdlgRestoreBakFile again(form.get());
    again.Note = note;
    again.FormShow();
    dialogs.queueAnswer(IDYES);
    ASSERT_TRUE(again.RestoreCopy(2));
    EXPECT_EQ(currentNote()->RichEdit->plainText(), QStringLiteral("drei"));
}

class EncryptedRestoreTest : public RestoreTest
{
protected:
    void writeNotes() override
    {
        write(notes("Geheim.rvfenc"), BuildEncryptedNote(rvf(QStringLiteral("neues Geheimnis")), "pw"));
        writeCopy(notes("Geheim.rvfenc_bak"),
                  BuildEncryptedNote(rvf(QStringLiteral("altes Geheimnis")), "pw"), 5);
        writeCopy(notes("Geheim.rvfenc_bak2"), BuildEncryptedNote(rvf(QStringLiteral("ganz alt")), "anders"),
                  4);
    }
    // No file of the data folder holds the text in the clear.
    bool clearTextOnDisk(const QByteArray& text) const
    {
        QDirIterator walk(root.path() + "/data", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            if (testsupport::readBytes(walk.next()).contains(text))
                return true;
        }
        return false;
    }
};

TEST_F(EncryptedRestoreTest, CopiesAreShownOnlyWithTheNotesPasswordAndRestoredEncrypted)
{
    passwords = {QStringLiteral("pw")};
    form->OpenNote(notes("Geheim.rvfenc"), false);
    ASSERT_EQ(currentNote()->Password, QStringLiteral("pw"));

    TdlgRestoreBakFile dialog(form.get());
    dialog.Note = currentNote();
    dialog.FormShow();
    EXPECT_EQ(visiblePages(dialog),
              (QStringList{"tsBak " + caption("BAK", 5), "tsBak2 " + caption("BAK2", 4)}));
    EXPECT_EQ(dialog.RichViewEdit[0]->plainText(), QStringLiteral("altes Geheimnis"));
    // Another password: the page stays empty.
    EXPECT_EQ(dialog.RichViewEdit[1]->plainText(), QString());

    const QByteArray copy = testsupport::readBytes(notes("Geheim.rvfenc_bak"));
    passwords = {QStringLiteral("pw")};
    dialogs.queueAnswer(IDYES);
    ASSERT_TRUE(dialog.RestoreCopy(0));
    EXPECT_EQ(testsupport::readBytes(notes("Geheim.rvfenc")), copy);
    EXPECT_TRUE(passwords.empty()); // reopening asked for the password
    EXPECT_EQ(currentNote()->RichEdit->plainText(), QStringLiteral("altes Geheimnis"));
    EXPECT_FALSE(clearTextOnDisk("Geheimnis"));
    // The note as it was is kept encrypted, with its own password.
    QByteArray kept;
    ASSERT_TRUE(LoadEncryptedNoteFile(
        IncludeTrailingBackslash(AAA.TrashDir) + QStringLiteral("Geheim.rvfenc"), kept));
    TDecryptedNote decrypted = DecryptEncryptedNote(kept, QStringLiteral("pw"));
    ASSERT_EQ(decrypted.Status, TEncryptedNoteStatus::Ok);
    EXPECT_TRUE(decrypted.Plain.contains("neues Geheimnis"));
}

} // namespace

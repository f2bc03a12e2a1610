// The clips page on a started main window with real notes: new clips and
// folders, clips from a selection, edit and use, rename, delete and move by
// drag and drop, with the clips and folders that tabs show or another
// program holds; and the View menu items of the groups and clips pages.
#include <QDropEvent>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "encryptednote.h"
#include "mytranstext.h"
#include "notepanels_support.h"

namespace {

using notepanels::noteText;
using notepanels::rvf;

// Each test starts from the same small tree of clips on disk, with the list showing its top
// folder. The helpers turn list rows, files and the trash into plain strings, so that a test can
// compare the whole state at once.
class ClipsTest : public notepanels::WindowTest
{
protected:
    void writeNotes() override
    {
        write(notes("Brief.rvf"), rvf(QStringLiteral("Sehr geehrte Damen")));
        // A file with no content still opens as a table note, by its ending; a test below relies
        // on that.
        write(notes("Liste.tbl"), QByteArray());
        write(notes("Geheim.rvfenc"), QByteArray()); // replaced in the test that needs it
        write(clips("Gruss.rvf"), rvf(QStringLiteral("Viele Grüße")));
        // Backups lie beside their clips but get no row of their own. They are here to show what
        // moving, renaming and deleting do with them.
        write(clips("Gruss.rvf_bak"), rvf(QStringLiteral("alt")));
        write(clips("Vorlagen/Absender.rvf"), rvf(QStringLiteral("Absender")));
        write(clips("Vorlagen/Absender.rvf_bak2"), rvf(QStringLiteral("alt")));
        write(clips("Vorlagen/Tief/Ende.rvf"), rvf(QStringLiteral("Ende")));
        // This file and the hidden one below have no row in the list either, yet deleting the
        // folder has to take them along.
        write(clips("Vorlagen/Tief/LIESMICH"), "ohne Endung");
        write(clips("Vorlagen/.versteckt"), "versteckt");
        // Archiv holds nothing but a hidden file, which makes it a folder with no clip to show and
        // a handy target for moves.
        write(clips("Archiv/.keep"), QByteArray());
    }
    void SetUp() override
    {
        WindowTest::SetUp();
        // Runs after the base set-up, since it needs the window and the clips folder's path.
        form->FillClipList(AAA.ClipsDir);
    }
    // Without a name this is the clips folder itself. The path is spelled out from the test's root
    // instead of being taken from AAA.ClipsDir, so comparing with it also checks where the program
    // keeps its clips.
    QString clips(const QString& name = QString()) const
    {
        const QString folder = root.path() + "/data/tulvek/QV-Quorvane/config/clips";
        return name.isEmpty() ? folder : folder + "/" + name;
    }
    // Gives each row as kind, colon and caption in list order, so one comparison covers the kinds,
    // the names and the sorting.
    QStringList rows() const
    {
        QStringList shown;
        for (int index = 0; index < form->ListViewClip->count(); ++index) {
            const QListWidgetItem* item = form->ListViewClip->item(index);
            shown.append(TfrmMain::ClipRowKind(item) + QLatin1Char(':') + item->text());
        }
        return shown;
    }
    // Gives null when no row or more than one has the caption. A folder and a clip with the same
    // caption would count as two.
    QListWidgetItem* row(const QString& caption) const
    {
        const QList<QListWidgetItem*> found = form->ListViewClip->findItems(caption, Qt::MatchExactly);
        return found.size() == 1 ? found.first() : nullptr;
    }
    void select(const QString& caption) const
    {
        QListWidgetItem* item = row(caption);
        // A failed ASSERT leaves this helper only, not the test that called it; the test goes on
        // with the old selection.
        ASSERT_TRUE(item) << caption.toStdString();
        form->ListViewClip->setCurrentItem(item);
    }
    // Hidden files are asked for explicitly, or a deleted dot file would be missing from the
    // result. Folders are not listed.
    QStringList trash() const
    {
        QStringList files = QDir(AAA.TrashDir).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        return files;
    }
    static bool exists(const QString& path) { return QFileInfo::exists(path); }
};

TEST_F(ClipsTest, NewClipsAndFoldersRefuseTakenAndUnsafeNames)
{
    // Folders come before clips, captions have no ending, and the backup Gruss.rvf_bak has no row.
    EXPECT_EQ(rows(), (QStringList{"folder:Archiv", "folder:Vorlagen", "clip:Gruss"}));

    // Through the button: the name question, an empty clip opened in a new
    // tab as a clip, the list refilled.
    answerNextNameQuestion(QStringLiteral("Neu"));
    // The name has to be queued before the click, because the question is asked and answered
    // inside this call.
    form->pbClipNewClipClick();
    ASSERT_TRUE(exists(clips("Neu.rvf")));
    EXPECT_EQ(noteText(clips("Neu.rvf")), QString());
    EXPECT_EQ(tabFiles().last(), clips("Neu.rvf"));
    EXPECT_TRUE(currentNote()->IsClip);
    EXPECT_EQ(rows(), (QStringList{"folder:Archiv", "folder:Vorlagen", "clip:Gruss", "clip:Neu"}));

    // A refusal is checked three ways: by the result, by the message and by the old clip's text,
    // which must not be overwritten.
    EXPECT_FALSE(form->NewClip(QStringLiteral("Gruss")));
    EXPECT_EQ(messageTexts().last(), GetText(2331));
    EXPECT_EQ(noteText(clips("Gruss.rvf")), QString::fromUtf8("Viele Grüße"));
    // This name would lead to a file beside the clips folder. It gets another message than a name
    // that is merely taken.
    EXPECT_FALSE(form->NewClip(QStringLiteral("../draussen")));
    EXPECT_EQ(messageTexts().last(), GetText(1005));
    EXPECT_FALSE(exists(clips("../draussen.rvf")));

    // A taken folder name has a message of its own, 2324, where a taken clip name gives 2331.
    EXPECT_FALSE(form->NewClipFolder(QStringLiteral("Archiv")));
    EXPECT_EQ(messageTexts().last(), GetText(2324));
    ASSERT_TRUE(form->NewClipFolder(QString::fromUtf8("Entwürfe")));
    EXPECT_TRUE(QFileInfo(clips(QString::fromUtf8("Entwürfe"))).isDir());
    EXPECT_TRUE(rows().contains(QString::fromUtf8("folder:Entwürfe")));
}

TEST_F(ClipsTest, ClipFromTheSelectionButNeverFromAnEncryptedNote)
{
    form->OpenNote(notes("Brief.rvf"), false);
    TMyNote* note = currentNote();
    // "Sehr " takes positions 0 to 4, so the selection starts at 5 and its 13 characters end
    // before 18.
    note->RichEdit->setSelection(5, 18); // "geehrte Damen"
    ASSERT_TRUE(form->SaveClipFromSelection(QStringLiteral("Anrede")));
    EXPECT_EQ(noteText(clips("Anrede.rvf")), QStringLiteral("geehrte Damen"));
    EXPECT_FALSE(form->SaveClipFromSelection(QStringLiteral("Anrede")));
    EXPECT_EQ(messageTexts().last(), GetText(2331));

    // A clip is a plain file: an encrypted note's text never goes there.
    write(notes("Geheim.rvfenc"), BuildEncryptedNote(rvf(QStringLiteral("geheimer Text")), "pw"));
    // Must be there before the note is opened, and must match the password the note was built
    // with.
    passwords = {QStringLiteral("pw")};
    form->OpenNote(notes("Geheim.rvfenc"), true);
    ASSERT_EQ(currentNote()->Password, QStringLiteral("pw"));
    // Selects "geheimer", eight characters, so the refusal cannot come from an empty selection.
    currentNote()->RichEdit->setSelection(0, 8);
    EXPECT_FALSE(form->SaveClipFromSelection(QStringLiteral("Leck")));
    EXPECT_EQ(messageTexts().last(), GetText(2881));
    // The button is refused in the same way as the direct call; no name is queued for it here.
    form->pbClipSaveFromSelectionClick();
    EXPECT_EQ(messageTexts().last(), GetText(2881));
    EXPECT_FALSE(exists(clips("Leck.rvf")));
}

TEST_F(ClipsTest, UseInsertsAtTheCaretEntersFoldersAndGoesBackUp)
{
    form->OpenNote(notes("Brief.rvf"), false);
    TMyNote* note = currentNote();
    // Start and end are equal, so this is a bare caret after "Sehr". The clip goes in before the
    // blank, which explains the missing space in the expected text.
    note->RichEdit->setSelection(4, 4);
    select(QStringLiteral("Gruss"));
    form->pbClipUseClick();
    EXPECT_EQ(note->RichEdit->plainText(), QString::fromUtf8("SehrViele Grüße geehrte Damen"));
    EXPECT_TRUE(note->IsModified());

    // Into a folder and back: the folder just left is selected.
    select(QStringLiteral("Vorlagen"));
    form->pbClipUseClick();
    // FClipFolder follows the folder that the list shows. Below the top folder the list begins
    // with a ".." row, which the top folder itself does not have.
    EXPECT_EQ(form->FClipFolder, clips("Vorlagen"));
    EXPECT_EQ(rows(), (QStringList{"level_up:..", "folder:Tief", "clip:Absender"}));
    select(QStringLiteral(".."));
    form->pbClipUseClick();
    EXPECT_EQ(form->FClipFolder, AAA.ClipsDir);
    ASSERT_TRUE(form->SelectedClipRow());
    EXPECT_EQ(form->SelectedClipRow()->text(), QStringLiteral("Vorlagen"));

    // A table note takes no clip.
    form->OpenNote(notes("Liste.tbl"), true);
    ASSERT_TRUE(currentNote()->IsTable());
    select(QStringLiteral("Gruss"));
    // Called directly because the click handler returns nothing; the result tells that the clip
    // was not used.
    EXPECT_FALSE(form->UseClipRow(form->SelectedClipRow()));

    // Edit opens the clip in a tab of its own, marked as a clip.
    ASSERT_TRUE(form->EditClip(QStringLiteral("Gruss")));
    EXPECT_EQ(currentNote()->FileName, clips("Gruss.rvf"));
    EXPECT_TRUE(currentNote()->IsClip);
}

TEST_F(ClipsTest, AClipDeletedByAnotherProgramWhileListedIsReportedAndLeavesTheList)
{
    form->OpenNote(notes("Brief.rvf"), false);
    TMyNote* note = currentNote();
    const QString text = note->RichEdit->plainText();
    // Both buttons go through the same steps. The command's name is added to each failure message
    // to tell the rounds apart.
    const struct
    {
        const char* command;
        void (TfrmMain::*handler)();
    } commands[] = {{"edit", &TfrmMain::pbClipEditClick}, {"use", &TfrmMain::pbClipUseClick}};
    for (const auto& entry : commands) {
        // The round before has removed the clip, so it is written and listed again for the next
        // one.
        write(clips("Gruss.rvf"), rvf(QStringLiteral("Viele Grüße")));
        form->FillClipList(AAA.ClipsDir);
        select(QStringLiteral("Gruss"));
        // Removed only after its row was listed and selected, so the row now stands for a file
        // that is gone.
        ASSERT_TRUE(QFile::remove(clips("Gruss.rvf")));
        // Remembers how many messages there were, so that the check below sees those of this round
        // only: exactly one.
        const qsizetype shown = messageTexts().size();
        (form.get()->*entry.handler)();
        // No empty tab is left behind, the note keeps its text, the person
        // is told, and the list shows what is there.
        EXPECT_EQ(tabFiles(), QStringList{notes("Brief.rvf")}) << entry.command;
        EXPECT_EQ(note->RichEdit->plainText(), text) << entry.command;
        EXPECT_EQ(messageTexts().mid(shown), QStringList{GetText(2225)}) << entry.command;
        // Gruss.rvf_bak is still on disk at this point; a backup alone does not keep a clip in the
        // list.
        EXPECT_EQ(rows(), (QStringList{"folder:Archiv", "folder:Vorlagen"})) << entry.command;
    }
    // A clip that cannot be loaded gives back the tab opened for it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(clips("Rohr.rvf")).constData(), 0600), 0);
    // The named pipe ends in .rvf and so gets a row like a clip. A plain open for reading would
    // wait for a writer that never comes, so the click below also shows that loading does not
    // hang.
    form->FillClipList(AAA.ClipsDir);
    select(QStringLiteral("Rohr"));
    form->pbClipEditClick();
    EXPECT_EQ(tabFiles(), QStringList{notes("Brief.rvf")});
}

TEST_F(ClipsTest, AClipWithTheExtensionInCapitalsIsUsedEditedAndMovedLikeAnyOther)
{
    write(clips("Anschrift.RVF"), rvf(QString::fromUtf8("Straße 1")));
    write(clips("Anschrift.RVF_bak"), rvf(QStringLiteral("alt")));
    form->FillClipList(AAA.ClipsDir);
    // The ending is cut from the caption whatever its case.
    ASSERT_TRUE(rows().contains(QStringLiteral("clip:Anschrift")));

    form->OpenNote(notes("Brief.rvf"), false);
    TMyNote* note = currentNote();
    note->RichEdit->setSelection(0, 0);
    select(QStringLiteral("Anschrift"));
    ASSERT_TRUE(form->UseClipRow(form->SelectedClipRow()));
    EXPECT_TRUE(note->RichEdit->plainText().startsWith(QString::fromUtf8("Straße 1")));
    // The caller owns the drag data, hence the unique_ptr. That it has HTML shows that the clip's
    // content was read.
    std::unique_ptr<QMimeData> data(form->ClipDragData(form->SelectedClipRow()));
    EXPECT_TRUE(data->hasHtml());
    // Its name is taken.
    EXPECT_FALSE(form->NewClip(QStringLiteral("Anschrift")));
    // Anschrift.rvf and Anschrift.RVF can be two files where the file system tells case apart, but
    // for a new clip the name counts as taken.
    EXPECT_EQ(messageTexts().last(), GetText(2331));

    ASSERT_TRUE(form->EditClip(QStringLiteral("Anschrift")));
    EXPECT_EQ(currentNote()->FileName, clips("Anschrift.RVF"));
    // A clip open in a tab is refused for a move, so its tab has to go first.
    form->CloseTab(form->TabSheet(form->QVPageControl1->currentIndex()));

    // Moved into a folder together with its backup.
    ASSERT_TRUE(form->MoveClipRow(row(QStringLiteral("Anschrift")), row(QStringLiteral("Archiv"))));
    // The move writes the ending in small letters, for the clip and for its backup; the name
    // before it keeps its case.
    EXPECT_TRUE(exists(clips("Archiv/Anschrift.rvf")));
    EXPECT_TRUE(exists(clips("Archiv/Anschrift.rvf_bak")));
    EXPECT_FALSE(exists(clips("Anschrift.RVF")));
}

TEST_F(ClipsTest, DroppingAClipInANoteEditorInsertsItThere)
{
    form->OpenNote(notes("Brief.rvf"), false);
    QVRichEdit* editor = currentNote()->RichEdit;
    // Gives the editor a fixed size, so that the point of the drop lies inside its visible area.
    editor->resize(400, 200);
    select(QStringLiteral("Gruss"));
    std::unique_ptr<QMimeData> data(form->ClipDragData(form->SelectedClipRow()));
    ASSERT_TRUE(data->hasHtml());
    editor->moveCaretToStart();
    // The rectangle is in viewport coordinates, which is what the drag events sent to the viewport
    // below expect.
    const QPointF start = editor->cursorRect().center();
    // The editor takes the drag as it enters, then the drop.
    QDragEnterEvent enter(start.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(start, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &drop);
    EXPECT_TRUE(editor->plainText().startsWith(QString::fromUtf8("Viele Grüße")));

    // A folder row carries no text for an editor.
    std::unique_ptr<QMimeData> folder(form->ClipDragData(row(QStringLiteral("Vorlagen"))));
    // A folder row still gives a data object, since it can be dragged onto another folder, but
    // nothing that an editor could insert.
    EXPECT_FALSE(folder->hasHtml());
    EXPECT_FALSE(folder->hasText());
}

// A clip with a photo is long; dropped on a line of a note it lands on that
// line, not where the caret was nor where a narrower layout would put it.
TEST_F(ClipsTest, AClipWithAPhotoDroppedOnALineOfANoteLandsThere)
{
    QImage photo(400, 300, QImage::Format_RGB32);
    // Noise hardly compresses, so the picture stays large inside the clip. The fixed seed makes
    // the same photo in every run.
    quint32 seed = 7;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            // Unsigned arithmetic wraps at 32 bits, which is well defined. The shift below leaves
            // 24 bits, one value for the three colour bytes.
            seed = seed * 1664525u + 1013904223u;
            photo.setPixel(x, y, seed >> 8);
        }
    RichTextDocument clip;
    QTextCursor clipCursor(&clip);
    clipCursor.insertText(QStringLiteral("Foto: "));
    ASSERT_TRUE(qvrichtext::InsertImage(clipCursor, photo));
    write(clips("Foto.rvf"), qvrichtext::WriteRvf(clip));

    form->FillClipList(AAA.ClipsDir);
    select(QStringLiteral("Foto"));
    // Made once and used for both notes, so a drop must leave the data as it was.
    std::unique_ptr<QMimeData> data(form->ClipDragData(form->SelectedClipRow()));

    // On a line of the first screen, and on a line far down a note scrolled
    // to its end, while the caret stands at the start.
    const struct
    {
        QString note;
        int lines;
        // The blank at the end makes the number match as a whole: "Zeile 8" alone would also fit
        // "Zeile 80".
        QString line;
    } cases[] = {{QStringLiteral("Kurz.rvf"), 12, QStringLiteral("Zeile 8 ")},
                 {QStringLiteral("Lang.rvf"), 80, QStringLiteral("Zeile 77 ")}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.note.toStdString());
        QStringList lines;
        for (int line = 1; line <= item.lines; ++line)
            lines.append(QStringLiteral("Zeile %1 mit etwas Text darin").arg(line));
        write(notes(item.note), rvf(lines.join(QLatin1Char('\n'))));
        form->OpenNote(notes(item.note), false);
        QVRichEdit* editor = currentNote()->RichEdit;
        editor->resize(600, 400);
        // Lets the new size reach the layout and the scroll bar before the bar's maximum is read.
        QApplication::processEvents();
        editor->moveCaretToStart();
        // Scrolling comes after the caret is set, as moving the caret would bring the view back to
        // the start. The scroll bar moves the view and leaves the caret where it is.
        editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum());

        const int target = editor->document()->toPlainText().indexOf(item.line);
        // Rules out -1 for a line not found, and 0, where the caret stands and a wrong drop could
        // pass for a right one.
        ASSERT_GT(target, 0);
        QTextCursor at(editor->document());
        at.setPosition(target);
        const QPoint point = editor->cursorRect(at).center();
        ASSERT_TRUE(editor->viewport()->rect().contains(point));
        // Makes sure that the point is visible and leads back to the target before anything is
        // dropped, so a failure further down is about the drop itself.
        ASSERT_EQ(editor->cursorForPosition(point).position(), target);
        ASSERT_GT(data->html().size(), target);

        QDragEnterEvent enter(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(point), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &drop);
        const QString text = editor->document()->toPlainText();
        // The clip must begin exactly where the line began. The check after it shows that nothing
        // went in at the caret.
        EXPECT_EQ(text.indexOf(QStringLiteral("Foto: ")), target) << text.toStdString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Zeile 1 mit")));
        EXPECT_TRUE(currentNote()->IsModified());
    }
}

TEST_F(ClipsTest, ADraggedClipKeepsAHebrewParagraphSetToTheLeftOnTheLeft)
{
    RichTextDocument source;
    QTextCursor cursor(&source);
    QTextBlockFormat left;
    // Without AlignAbsolute, Qt takes left as the leading side and mirrors it in a right-to-left
    // paragraph, so the text would stand on the right.
    left.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    cursor.setBlockFormat(left);
    // The Hebrew letters are what makes the paragraph run from right to left; with Latin text,
    // left would be nothing special.
    cursor.insertText(QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd"));
    write(clips("Ivrit.rvf"), qvrichtext::WriteRvf(source));
    form->FillClipList(AAA.ClipsDir);
    select(QStringLiteral("Ivrit"));
    std::unique_ptr<QMimeData> data(form->ClipDragData(form->SelectedClipRow()));
    ASSERT_TRUE(data->hasHtml());
    RichTextDocument dropped;
    // Reads the HTML back into a new document, since a drop carries the clip in this form and the
    // alignment has to survive both ways.
    ASSERT_TRUE(qvrichtext::ReadHtml(data->html(), &dropped).ok);
    EXPECT_TRUE(qvrichtext::StandsLeftAgainstItsDirection(dropped.begin()));
}

TEST_F(ClipsTest, RenameKeepsTheBackupsAndRefusesOpenClipsAndTakenNames)
{
    select(QStringLiteral("Gruss"));
    // A name that differs only in case is refused, and the file keeps its spelling.
    EXPECT_FALSE(form->RenameClipRow(form->SelectedClipRow(), QStringLiteral("GRUSS")));
    EXPECT_TRUE(exists(clips("Gruss.rvf")));
    write(clips("Andere.rvf"), rvf(QStringLiteral("x")));
    // The list was not refilled after Andere.rvf was written, so the name has to be found taken on
    // disk, not among the rows.
    EXPECT_FALSE(form->RenameClipRow(form->SelectedClipRow(), QStringLiteral("Andere")));
    EXPECT_EQ(messageTexts().last(), GetText(2331));
    ASSERT_TRUE(form->RenameClipRow(form->SelectedClipRow(), QStringLiteral("Grüße")));
    EXPECT_EQ(noteText(clips("Grüße.rvf")), QString::fromUtf8("Viele Grüße"));
    // Renaming leaves the backup in place under the clip's old name.
    EXPECT_TRUE(exists(clips("Gruss.rvf_bak")));
    // The list has been refilled by now, and the selection has gone over to the new name.
    EXPECT_EQ(form->SelectedClipRow()->text(), QString::fromUtf8("Grüße"));

    // A clip that a tab shows is not renamed.
    ASSERT_TRUE(form->EditClip(QString::fromUtf8("Grüße")));
    EXPECT_FALSE(form->RenameClipRow(row(QString::fromUtf8("Grüße")), QStringLiteral("Nochmal")));
    EXPECT_EQ(messageTexts().last(), GetText(2335));

    // A folder with a modified clip open in a tab: saved and closed first.
    form->FillClipList(clips("Vorlagen"));
    // EditClip looks the name up in the folder the list shows, so the list goes into Vorlagen
    // first and then back up, where the folder's own row is.
    ASSERT_TRUE(form->EditClip(QStringLiteral("Absender")));
    form->FillClipList(AAA.ClipsDir);
    QTextCursor(currentNote()->RichEdit->document()).insertText(QStringLiteral("geändert "));
    ASSERT_TRUE(currentNote()->IsModified());
    EXPECT_FALSE(form->RenameClipRow(row(QStringLiteral("Vorlagen")), QStringLiteral("Archiv")));
    EXPECT_EQ(messageTexts().last(), GetText(2324));
    ASSERT_TRUE(form->RenameClipRow(row(QStringLiteral("Vorlagen")), QStringLiteral("Muster")));
    // The text was typed at the start of the open clip and never saved by the test, so finding it
    // here shows that the rename saved it first.
    EXPECT_EQ(noteText(clips("Muster/Absender.rvf")), QString::fromUtf8("geändert Absender"));
    EXPECT_FALSE(tabFiles().contains(clips("Vorlagen/Absender.rvf")));
    EXPECT_TRUE(rows().contains(QStringLiteral("folder:Muster")));
}

TEST_F(ClipsTest, DeleteMovesClipsIntoTheTrash)
{
    // An open clip is not deleted; a closed one after Yes only.
    ASSERT_TRUE(form->EditClip(QStringLiteral("Gruss")));
    // No answer is queued here: an open clip is refused without the person being needed.
    EXPECT_FALSE(form->DeleteClipRow(row(QStringLiteral("Gruss"))));
    EXPECT_EQ(messageTexts().last(), GetText(2335));
    // Takes the clip out of the tab, so that only the question stands between it and the trash.
    form->ClearCurrentTab();
    dialogs.queueAnswer(IDNO);
    EXPECT_FALSE(form->DeleteClipRow(row(QStringLiteral("Gruss"))));
    dialogs.queueAnswer(IDYES);
    ASSERT_TRUE(form->DeleteClipRow(row(QStringLiteral("Gruss"))));
    EXPECT_EQ(dialogs.messages().last().text, GetText(2336) + QStringLiteral("\r\nGruss"));
    EXPECT_FALSE(exists(clips("Gruss.rvf")));
    EXPECT_FALSE(exists(clips("Gruss.rvf_bak")));
    // The clip's backup is gone from the folder but is not in the trash. When a folder is deleted,
    // as below, its backups do go there.
    EXPECT_EQ(trash(), QStringList{"Gruss.rvf"});

    // A folder: every file below it, with or without a dot in its name and
    // hidden ones too, goes into the trash; then the folder goes.
    dialogs.queueAnswer(IDYES);
    ASSERT_TRUE(form->DeleteClipRow(row(QStringLiteral("Vorlagen"))));
    EXPECT_EQ(dialogs.messages().last().text, GetText(2333) + QStringLiteral("\r\nVorlagen"));
    EXPECT_FALSE(exists(clips("Vorlagen")));
    // The trash is flat: Ende.rvf from the subfolder Tief lies beside the others. Gruss.rvf is
    // still there from the first deletion.
    EXPECT_EQ(trash(), (QStringList{".versteckt", "Absender.rvf", "Absender.rvf_bak2", "Ende.rvf",
                                    "Gruss.rvf", "LIESMICH"}));
    EXPECT_EQ(rows(), QStringList{"folder:Archiv"});
    EXPECT_TRUE(QDir(AAA.ClipsDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).contains("Archiv"));
}

TEST_F(ClipsTest, FolderWithAClipInALockedTabOrHeldElsewhereStays)
{
    // A clip of the folder in a locked tab: refused, nothing moves.
    form->FillClipList(clips("Vorlagen/Tief"));
    // The clip lies two folders down, so the check for open clips has to look through subfolders
    // as well.
    ASSERT_TRUE(form->EditClip(QStringLiteral("Ende")));
    form->SetTabLocked(form->TabSheet(form->QVPageControl1->currentIndex()), true);
    form->FillClipList(AAA.ClipsDir);
    dialogs.queueAnswer(IDYES);
    EXPECT_FALSE(form->DeleteClipRow(row(QStringLiteral("Vorlagen"))));
    EXPECT_EQ(messageTexts().last(), GetText(2335));
    EXPECT_TRUE(exists(clips("Vorlagen/Tief/Ende.rvf")));
    EXPECT_TRUE(trash().isEmpty());
    EXPECT_TRUE(tabFiles().contains(clips("Vorlagen/Tief/Ende.rvf")));

    // A clip that another program holds: its lock file is taken.
    TMyLockFile other;
    // The lock is taken on the clip's path with .tmp added, which is how the window notices that
    // the clip is in use elsewhere.
    ASSERT_TRUE(other.Lock(clips("Vorlagen/Absender.rvf.tmp")));
    // With the tab unlocked, the held lock file is the only reason left to refuse.
    form->SetTabLocked(form->TabSheet(form->QVPageControl1->currentIndex()), false);
    dialogs.queueAnswer(IDYES);
    EXPECT_FALSE(form->DeleteClipRow(row(QStringLiteral("Vorlagen"))));
    EXPECT_EQ(messageTexts().last(), GetText(2334));
    EXPECT_FALSE(form->MoveClipRow(row(QStringLiteral("Vorlagen")), row(QStringLiteral("Archiv"))));
    // Deleting and moving stop at the same lock but report it with different messages.
    EXPECT_EQ(messageTexts().last(), GetText(2340));
    EXPECT_TRUE(exists(clips("Vorlagen/Absender.rvf")));
    other.Unlock(true);

    // Released: the open clip is closed with its tab, then the folder goes.
    dialogs.queueAnswer(IDYES);
    // The tab with Ende.rvf is still open but no longer locked, so it is closed instead of
    // blocking the deletion.
    ASSERT_TRUE(form->DeleteClipRow(row(QStringLiteral("Vorlagen"))));
    EXPECT_FALSE(tabFiles().contains(clips("Vorlagen/Tief/Ende.rvf")));
    EXPECT_FALSE(exists(clips("Vorlagen")));
    EXPECT_TRUE(trash().contains(QStringLiteral("Ende.rvf")));
}

TEST_F(ClipsTest, DragAndDropMovesClipsAndFoldersIntoFolderRowsOnly)
{
    // A clip onto another clip: nothing moves.
    write(clips("Zweiter.rvf"), rvf(QStringLiteral("2")));
    form->FillClipList(AAA.ClipsDir);
    // Only folder rows and ".." take a drop; on a clip the call returns false and both files stay.
    EXPECT_FALSE(form->MoveClipRow(row(QStringLiteral("Gruss")), row(QStringLiteral("Zweiter"))));
    EXPECT_TRUE(exists(clips("Gruss.rvf")));

    // Into a folder, with its backups.
    ASSERT_TRUE(form->MoveClipRow(row(QStringLiteral("Gruss")), row(QStringLiteral("Vorlagen"))));
    EXPECT_EQ(noteText(clips("Vorlagen/Gruss.rvf")), QString::fromUtf8("Viele Grüße"));
    EXPECT_TRUE(exists(clips("Vorlagen/Gruss.rvf_bak")));
    EXPECT_FALSE(exists(clips("Gruss.rvf")));
    EXPECT_FALSE(row(QStringLiteral("Gruss")));

    // From the folder onto "..": back in the parent; a taken name refused.
    form->FillClipList(clips("Vorlagen"));
    ASSERT_TRUE(form->MoveClipRow(row(QStringLiteral("Absender")), row(QStringLiteral(".."))));
    EXPECT_TRUE(exists(clips("Absender.rvf")));
    EXPECT_TRUE(exists(clips("Absender.rvf_bak2")));
    write(clips("Gruss.rvf"), rvf(QStringLiteral("neu")));
    // Gruss was moved into Vorlagen above, and the parent now has a new clip of that name. The
    // move must not overwrite it.
    EXPECT_FALSE(form->MoveClipRow(row(QStringLiteral("Gruss")), row(QStringLiteral(".."))));
    EXPECT_EQ(messageTexts().last(), GetText(2331));
    EXPECT_EQ(noteText(clips("Gruss.rvf")), QStringLiteral("neu"));

    // A clip open in a tab is in use.
    ASSERT_TRUE(form->EditClip(QStringLiteral("Gruss")));
    EXPECT_FALSE(form->MoveClipRow(row(QStringLiteral("Gruss")), row(QStringLiteral(".."))));
    // The parent still has a Gruss.rvf, so the name is taken too, but being open in a tab is
    // reported first.
    EXPECT_EQ(messageTexts().last(), GetText(2341));

    // A folder into a folder: a folder of that name there is refused.
    form->FillClipList(AAA.ClipsDir);
    QDir().mkpath(clips("Archiv/Vorlagen"));
    EXPECT_FALSE(form->MoveClipRow(row(QStringLiteral("Vorlagen")), row(QStringLiteral("Archiv"))));
    EXPECT_EQ(messageTexts().last(), GetText(2324));
    // The folder made for the refusal is removed again, or the move below would be refused as
    // well.
    QDir().rmdir(clips("Archiv/Vorlagen"));
    // Vorlagen/Gruss.rvf is still open in a tab. That stops a move of the clip itself, as seen
    // above, but not a move of its folder.
    ASSERT_TRUE(form->MoveClipRow(row(QStringLiteral("Vorlagen")), row(QStringLiteral("Archiv"))));
    EXPECT_TRUE(exists(clips("Archiv/Vorlagen/Tief/Ende.rvf")));
    EXPECT_FALSE(exists(clips("Vorlagen")));
}

TEST_F(ClipsTest, TabGroupRoundTripThroughTheGroupsPage)
{
    form->OpenNote(notes("Brief.rvf"), false);
    form->OpenNote(notes("Liste.tbl"), true);
    answerNextNameQuestion(QStringLiteral("Woche"));
    form->pbGroupSaveClick();
    ASSERT_TRUE(exists(form->TabGroupFile(QStringLiteral("Woche"))));

    form->CloseAllTabs();
    // Leaves a single empty tab, which is the empty name at the front of the list expected at the
    // end.
    form->ClearCurrentTab();
    // value(0) gives null instead of failing when the group is not listed; then no row is selected
    // and the rename below shows it.
    form->ListViewGroup->setCurrentItem(form->ListViewGroup->findItems("Woche", Qt::MatchExactly).value(0));
    answerNextNameQuestion(QStringLiteral("Monat"));
    form->mnuRightGroupRenameClick();
    ASSERT_TRUE(exists(form->TabGroupFile(QStringLiteral("Monat"))));
    // The row is not selected again after the rename, so the selection has to have followed the
    // group to its new name.
    form->pbGroupOpenClick();
    EXPECT_EQ(tabFiles(), (QStringList{QString(), notes("Brief.rvf"), notes("Liste.tbl")}));
}

TEST_F(ClipsTest, ViewMenuShowsTheGroupsAndClipsPagesInTheNotesModule)
{
    // Starts in another module, so that the clips item has to switch back to the notes as well as
    // turn to its page.
    form->mnuModuleTodoClick();
    form->mnuClipsClick();
    EXPECT_TRUE(form->IsNotesModule());
    EXPECT_EQ(form->QVPageControlLeft->currentWidget(), form->TabSheetClips);
    form->mnuGroupsClick();
    EXPECT_EQ(form->QVPageControlLeft->currentWidget(), form->TabSheetGroups);
}

} // namespace

// The window going to the tray while the password of an encrypted note is
// asked: the question ends as cancelled and the notes are closed only once
// it is gone, so no command goes on with a note that was closed under it,
// and no note is opened, encrypted or decrypted on an answer given then.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QTimer>

#include <functional>

#include "../mainwindow/tray_support.h"
#include "dlg_RestoreBakFile.h"
#include "dlg_password.h"
#include "encryptednote.h"
#include "mynote.h"
#include "qvrichedit.h"

namespace {

// Adds an encrypted Plan.rvfenc to the plain Alpha.rvf, so that a test can have notes of both
// kinds open. The tests send the window to the tray from inside a password question or a modal
// dialog, let the command return, and call runPosted() to carry out the closing that was put off.
// anyTabShows() then searches all tabs for text that should be gone.
class CryptAwayTest : public traytest::WindowTest
{
protected:
    QStringList noteFiles() const override { return {QStringLiteral("Alpha.rvf")}; }
    void writeNotes() override
    {
        traytest::WindowTest::writeNotes();
        env.write(plan(),
                  BuildEncryptedNote(traytest::rvf(QStringLiteral("secret plan")), QStringLiteral("pw")));
    }
    QString alpha() const { return env.notes(QStringLiteral("Alpha.rvf")); }
    QString plan() const { return env.notes(QStringLiteral("Plan.rvfenc")); }
    bool hidden() const { return !window->isVisible(); }
    bool anyTabShows(const QString& text) const
    {
        for (int index = 0; index < tabCount(); ++index) {
            const auto* note = dynamic_cast<const TMyNote*>(window->NoteOfTab(window->TabSheet(index)));
            if (note && note->RichEdit->plainText().contains(text))
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(CryptAwayTest, GoingToTheTrayWhileThePasswordIsAskedCancelsTheQuestionFirst)
{
    struct Case
    {
        const char* name;
        // True where the current note is not encrypted: with the option off, going to the tray
        // closes encrypted notes only. The decrypt case can leave it false, as its note is
        // encrypted.
        bool closeAllNotes;
        std::function<void()> prepare; // ends with the note of the command current
        std::function<void(TfrmMain&)> command;
        QStringList filesAfter; // the notes folder's note files afterwards
    };
    const Case cases[] = {
        {"opening the encrypted note",
         true,
         [this] {
             // Leaves a new tab current beside Alpha, and the command is run from there.
             window->OpenNote(alpha(), false);
             window->OpenNewTab();
         },
         [](TfrmMain& w) { w.OpenNote(AAA.NotesDir + QStringLiteral("/Plan.rvfenc"), false); },
         {QStringLiteral("Alpha.rvf"), QStringLiteral("Plan.rvfenc")}},
        {"decrypting the open note",
         false,
         [this] {
             window->OpenNote(alpha(), false);
             // Answers only while the note is being opened. It ends with this lambda, before the
             // prompt that sends the window to the tray is set up.
             ScopedNotePasswordPrompt answer([](bool, QString& entry) {
                 entry = QStringLiteral("pw");
                 return true;
             });
             window->OpenNote(plan(), true);
         },
         [](TfrmMain& w) { w.mnuFileDecryptClick(); },
         {QStringLiteral("Alpha.rvf"), QStringLiteral("Plan.rvfenc")}},
        {"encrypting a note",
         true,
         [this] {
             window->OpenNewTab();
             window->OpenNote(alpha(), false);
         },
         [](TfrmMain& w) { w.mnuFileEncryptClick(); },
         {QStringLiteral("Alpha.rvf"), QStringLiteral("Plan.rvfenc")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AAA.CloseAllNotesOnMinimize = c.closeAllNotes;
        c.prepare();
        ASSERT_GE(tabCount(), 2);
        // A QPointer turns null when the note is deleted, so the prompt below can ask whether it
        // still exists without touching freed memory.
        QPointer<TMyNote> note = current();
        ASSERT_TRUE(note);
        int asked = 0;
        bool noteLivedThrough = false;
        {
            // The user types the password, and before OK the window goes
            // to the tray (its tray icon, the window manager's minimize).
            ScopedNotePasswordPrompt prompt([&](bool, QString& entry) {
                ++asked;
                window->ActionToTraybarExecute();
                // Recorded while the command is still waiting for its answer. Deleting the note at
                // this moment would leave the command with a dangling pointer once the question
                // returns.
                noteLivedThrough = !note.isNull();
                // The right password is given although the window is already hidden. The command
                // must treat the question as cancelled all the same; a wrong password would prove
                // nothing.
                entry = QStringLiteral("pw");
                return true;
            });
            c.command(*window);
        }
        // Zero would mean that the command never got as far as the question, two that it asked
        // again after the cancel.
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(noteLivedThrough);
        EXPECT_TRUE(hidden());
        // The notes go once the question has ended; nothing was decrypted.
        runPosted();
        EXPECT_FALSE(anyTabShows(QStringLiteral("secret plan")));
        // The pattern takes in .rvf, .rvfenc and backup names alike, so a stray Plan.rvf or
        // Alpha.rvfenc would make the list differ. The .tmp files are left out of the comparison.
        QStringList files = QDir(env.notes()).entryList({QStringLiteral("*.rvf*")}, QDir::Files);
        files.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".tmp")); });
        EXPECT_EQ(files, c.filesAfter);
        EXPECT_TRUE(IsEncryptedNoteData(testsupport::readBytes(plan())));

        // Shows the window again, resets the option and closes the tabs, so that the next case
        // does not start from what this one left.
        window->mnuTrayRestoreClick();
        AAA.CloseAllNotesOnMinimize = false;
        window->CloseAllTabs();
        window->ClearCurrentTab();
    }
}

TEST_F(CryptAwayTest, GoingToTheTrayWhileADialogShowsTheNotesTextClosesItFirst)
{
    // The backup has a text of its own, so seeing "older plan" in the dialog proves that the copy
    // was shown and not the note.
    env.write(plan() + QStringLiteral("_bak"),
              BuildEncryptedNote(traytest::rvf(QStringLiteral("older plan")), QStringLiteral("pw")));
    struct Case
    {
        const char* name;
        std::function<void(TfrmMain&)> command;
        std::function<bool(QDialog*)> isTheDialog;
        // The text of the backup copy shown (the dialog of the copies).
        std::function<QString(QDialog*)> copyShown;
        bool showsCopy;
    };
    // For a dialog without copies this gives an empty text, which agrees with showsCopy being
    // false.
    const auto noCopy = [](QDialog*) { return QString(); };
    const Case cases[] = {
        {"the backup copies", [](TfrmMain& w) { w.mnuRightRestoreBAKClick(); },
         [](QDialog* dialog) { return qobject_cast<TdlgRestoreBakFile*>(dialog) != nullptr; },
         [](QDialog* dialog) {
             // The cast is not checked here, because copyShown is called only after isTheDialog
             // has accepted the dialog.
             return qobject_cast<TdlgRestoreBakFile*>(dialog)->RichViewEdit[0]->plainText();
         },
         true},
        {"the print preview", [](TfrmMain& w) { w.ActionPrintPreviewExecute(); },
         [](QDialog* dialog) { return qobject_cast<QPrintPreviewDialog*>(dialog) != nullptr; }, noCopy,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->OpenNote(alpha(), false);
        window->OpenNewTab();
        {
            ScopedNotePasswordPrompt answer([](bool, QString& entry) {
                entry = QStringLiteral("pw");
                return true;
            });
            window->OpenNote(plan(), false);
        }
        QPointer<TMyNote> note = current();
        ASSERT_TRUE(note);
        ASSERT_EQ(note->FileName, plan());
        ASSERT_GE(tabCount(), 2);

        // The dialog is on the screen when the window goes to the tray
        // (its tray icon, the window manager's minimize).
        bool shown = false;
        QString copyBefore;
        QString copyAfter;
        bool closedBeforeTheNote = false;
        // Has to be queued before the command, which blocks in the event loop of its dialog; the
        // timer fires inside that loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !c.isTheDialog(dialog)) {
                // An unexpected dialog is dismissed so that the command can return. The test then
                // fails on shown instead of hanging.
                if (dialog)
                    dialog->reject();
                return;
            }
            shown = true;
            copyBefore = c.copyShown(dialog);
            window->ActionToTraybarExecute();
            // The dialog object still exists while its command is running, so its view can be read
            // after it was closed. The decrypted text has to be gone from it by then.
            copyAfter = c.copyShown(dialog);
            // The note must still have its file name at this point: the dialog goes first, and the
            // note follows when the posted events run.
            closedBeforeTheNote = !dialog->isVisible() && note && !note->FileName.isEmpty();
            if (dialog->isVisible())
                dialog->reject();
        });
        c.command(*window);
        EXPECT_TRUE(shown);
        EXPECT_EQ(copyBefore.contains(QStringLiteral("older plan")), c.showsCopy);
        EXPECT_TRUE(copyAfter.isEmpty());
        EXPECT_TRUE(closedBeforeTheNote);
        EXPECT_TRUE(hidden());
        runPosted();
        // By now the command has returned and the note may really be deleted, which the QPointer
        // shows.
        EXPECT_TRUE(note.isNull());
        EXPECT_FALSE(anyTabShows(QStringLiteral("secret plan")));
        window->mnuTrayRestoreClick();
        window->CloseAllTabs();
        window->ClearCurrentTab();
    }
    // The backup on disk still holds its own text, so closing the dialog this way did not alter
    // it.
    EXPECT_EQ(
        traytest::rvf(QStringLiteral("older plan")),
        DecryptEncryptedNote(testsupport::readBytes(plan() + QStringLiteral("_bak")), QStringLiteral("pw"))
            .Plain);
}

TEST_F(CryptAwayTest, GoingToTheTrayUnderADialogOfTheNoteClosesItWithoutPullingItFromTheCommand)
{
    // The encrypted note has to be closed under either setting, so both are tried.
    for (const bool closeAllNotes : {false, true}) {
        SCOPED_TRACE(closeAllNotes ? "all notes close" : "encrypted notes close");
        AAA.CloseAllNotesOnMinimize = closeAllNotes;
        window->OpenNote(alpha(), false);
        window->OpenNewTab();
        {
            ScopedNotePasswordPrompt answer([](bool, QString& entry) {
                entry = QStringLiteral("pw");
                return true;
            });
            window->OpenNote(plan(), false);
        }
        QPointer<TMyNote> note = current();
        ASSERT_TRUE(note);
        ASSERT_EQ(note->FileName, plan());
        // The bytes before the command, compared at the end to show that nothing was saved over
        // the encrypted file.
        const QByteArray file = testsupport::readBytes(plan());

        // The paragraph dialog is open over the encrypted note when the
        // window goes to the tray; OK is pressed after coming back.
        bool dialogShown = false;
        bool closedAtOnce = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialogShown = true;
            window->ActionToTraybarExecute();
            // Here the note object has to stay alive, because the paragraph command below the
            // dialog still works with it. It is emptied at once instead: password, file name and
            // text are gone while the dialog is still running.
            closedAtOnce = note && note->Password.isEmpty() && note->FileName.isEmpty() &&
                           !note->RichEdit->plainText().contains(QStringLiteral("secret plan"));
            window->mnuTrayRestoreClick();
            // Accepting lets the command carry on and apply its result to the emptied note. That
            // must neither bring the secret text back nor write to Plan.rvfenc.
            dialog->accept();
        });
        window->ActionParagraphDlgExecute();
        EXPECT_TRUE(dialogShown);
        EXPECT_TRUE(closedAtOnce);
        runPosted();
        EXPECT_FALSE(anyTabShows(QStringLiteral("secret plan")));
        EXPECT_EQ(testsupport::readBytes(plan()), file);

        AAA.CloseAllNotesOnMinimize = false;
        window->CloseAllTabs();
        window->ClearCurrentTab();
    }
}

// The password dialog of encrypted notes and the replaceable password prompt.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <gtest/gtest.h>

#include "dlg_password.h"
#include "mytranstext.h"
#include "qvcolor.h"
#include "qvdialogs.h"

// Drives the password dialog through its own widgets and asks for passwords through
// AskNotePassword, checking what the caller gets back. Dialog tests set the mode, show the dialog,
// fill the fields and click a button, then read the result, the visibility and the messages caught
// by a scripted provider. Prompt tests install a callback for one scope and watch its answer, or a
// cancellation, reach the caller's string. The last test pastes clipboard text into both fields.
TEST(PasswordDialog, SingleEntryMode)
{
    ScriptedDialogProvider dialogs;
    // Declared after the provider it points to and before the dialog, so destruction runs in the
    // reverse order and the provider outlives both.
    ScopedDialogProvider installed(&dialogs);
    TdlgPassword dialog;
    EXPECT_FALSE(dialog.ConfirmMode);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("QV-Quorvane"));
    EXPECT_EQ(dialog.Label1->text(), GetText(2079));
    EXPECT_EQ(dialog.OKBtn->text(), GetText(1003));
    EXPECT_EQ(dialog.CancelBtn->text(), GetText(1004));
    EXPECT_TRUE(dialog.OKBtn->isDefault());
    EXPECT_FALSE(dialog.Label2->isEnabled());
    EXPECT_FALSE(dialog.dfPassword2->isEnabled());
    EXPECT_EQ(dialog.dfPassword2->palette().color(QPalette::Base), qvcolor::ToQColor(clInactiveBorder));
    for (QLineEdit* edit : {dialog.dfPassword1, dialog.dfPassword2}) {
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        // The hint is asked for with the edit itself, because a style may answer differently for
        // each widget.
        EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), int('*'));
    }
    dialog.dfPassword1->setText(QStringLiteral("Geheim"));
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Password(), QStringLiteral("Geheim"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    dialog.ClearEntries();
    EXPECT_TRUE(dialog.dfPassword1->text().isEmpty());
}

TEST(PasswordDialog, ConfirmModeNeedsTwoEqualEntries)
{
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed(&dialogs);
    TdlgPassword dialog;
    // Set before show(), since the enabled state of the second field is checked once the dialog is
    // visible.
    dialog.ConfirmMode = true;
    dialog.show();
    EXPECT_TRUE(dialog.dfPassword2->isEnabled());
    EXPECT_TRUE(dialog.Label2->isEnabled());
    dialog.dfPassword1->setText(QStringLiteral("Secret"));
    dialog.dfPassword2->setText(QStringLiteral("secret")); // case counts
    dialog.OKBtn->click();
    // ASSERT rather than EXPECT: the next line indexes the first message and must not run on an
    // empty list.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, GetText(2081));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.dfPassword2->setText(QStringLiteral("Secret"));
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialogs.messages().size(), 1);

    // The same accented letter typed composed once and decomposed once is
    // the same password; another accent is not.
    for (const bool sameLetter : {false, true}) {
        // The accepted entry above closed the dialog, so each pass shows it again. Visibility
        // tells the outcome here, as result() may still hold Accepted from before.
        dialog.show();
        dialog.dfPassword1->setText(QStringLiteral("r\u00e9sum\u00e9"));
        dialog.dfPassword2->setText(sameLetter ? QStringLiteral("re\u0301sume\u0301")
                                               : QStringLiteral("re\u0300sume\u0301"));
        dialog.OKBtn->click();
        EXPECT_EQ(dialog.isVisible(), !sameLetter);
        // The refused pass comes first and raises the count from 1 to 2; the accepted pass leaves
        // it there. In the other order the first pass would still see 1.
        EXPECT_EQ(dialogs.messages().size(), 2); // only the other accent was refused
        // A refused entry leaves the dialog open, so it is closed by hand before the next pass.
        dialog.hide();
    }
}

TEST(PasswordDialog, CancelRejects)
{
    TdlgPassword dialog;
    dialog.show();
    dialog.dfPassword1->setText(QStringLiteral("x"));
    dialog.CancelBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(PasswordPrompt, ReplaceableAndCancelledWithoutADisplay)
{
    // Starts non-empty to show that a cancelled question clears the caller's string instead of
    // leaving the old value.
    QString password = QStringLiteral("stale");
    // Offscreen no user can answer: the default prompt cancels.
    EXPECT_FALSE(AskNotePassword(false, password));
    EXPECT_TRUE(password.isEmpty());
    {
        bool askedToConfirm = false;
        // The callback writes to askedToConfirm by reference, so that variable is declared first
        // and outlives the prompt. The end of the block brings the default prompt back.
        ScopedNotePasswordPrompt prompt([&](bool confirm, QString& entry) {
            askedToConfirm = confirm;
            entry = QStringLiteral("typed");
            return true;
        });
        EXPECT_TRUE(AskNotePassword(true, password));
        EXPECT_TRUE(askedToConfirm);
        EXPECT_EQ(password, QStringLiteral("typed"));
    }
    EXPECT_FALSE(AskNotePassword(false, password)); // the default is back
}

TEST(PasswordPrompt, CancelledWhileWaitingGivesNoPassword)
{
    CancelNotePasswordPrompt(); // nothing waits: no effect on the next question
    EXPECT_FALSE(NotePasswordPromptActive());
    bool cancelInside = false;
    bool activeInside = false;
    ScopedNotePasswordPrompt prompt([&](bool, QString& entry) {
        activeInside = NotePasswordPromptActive();
        if (cancelInside)
            CancelNotePasswordPrompt();
        // Even after cancelling, the callback fills in an entry and reports success;
        // AskNotePassword must still return false with an empty string.
        entry = QStringLiteral("typed");
        return true;
    });
    QString password;
    EXPECT_TRUE(AskNotePassword(false, password));
    EXPECT_TRUE(activeInside);
    EXPECT_EQ(password, QStringLiteral("typed"));
    cancelInside = true;
    EXPECT_FALSE(AskNotePassword(false, password));
    EXPECT_TRUE(password.isEmpty());
    EXPECT_FALSE(NotePasswordPromptActive());
    // The next question is not cancelled by the one before.
    cancelInside = false;
    EXPECT_TRUE(AskNotePassword(false, password));
}

TEST(PasswordDialog, PastedTextIsCutAtItsFirstLineBreak)
{
    struct Case
    {
        QString before;
        int cursor;
        QString clipboard;
        QString after;
    };
    // With "ab" and the cursor at 1, pasting "X\rY" gives "aXb": the Y behind the break is
    // dropped, the b behind the cursor stays. Two cases paste a letter equal to its neighbour,
    // where the text alone does not show which one is new. A tab is no line break and is kept.
    const Case cases[] = {
        {QString(), 0, QStringLiteral("pass word\n"), QStringLiteral("pass word")},
        {QString(), 0, QStringLiteral("line1\r\nline2"), QStringLiteral("line1")},
        {QString(), 0, QStringLiteral("\nbelow"), QString()},
        {QStringLiteral("ab"), 1, QStringLiteral("X\rY"), QStringLiteral("aXb")},
        {QStringLiteral("aa"), 2, QStringLiteral("a\n"), QStringLiteral("aaa")},
        {QStringLiteral("ab"), 1, QStringLiteral("b\nX"), QStringLiteral("abb")},
        {QString(), 0, QStringLiteral("tab\there \u00e4"), QStringLiteral("tab\there \u00e4")},
    };
    for (const Case& c : cases) {
        TdlgPassword dialog;
        dialog.ConfirmMode = true;
        dialog.show();
        QApplication::clipboard()->setText(c.clipboard);
        for (QLineEdit* edit : {dialog.dfPassword1, dialog.dfPassword2}) {
            edit->setText(c.before);
            // setText() leaves the cursor at the end, so the position is set after it; otherwise
            // "X" would land behind "ab".
            edit->setCursorPosition(c.cursor);
            edit->paste();
            EXPECT_EQ(edit->text(), c.after) << c.clipboard.toStdString();
        }
        EXPECT_EQ(dialog.Password(), c.after);
    }
}

#pragma once
// The password dialog of encrypted notes, and the replaceable way the notes
// ask for a password (tests and headless runs answer it instead of a user).
#include <QDialog>
#include <QString>

#include <functional>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QProxyStyle;

class TdlgPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgPassword(QWidget* parent = nullptr);
    // Empties the entries before the edits go.
    ~TdlgPassword() override;

    QLabel* Label1 = nullptr;
    QLineEdit* dfPassword1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* dfPassword2 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Off: only the first entry is asked (Label2 and dfPassword2 disabled
    // when the dialog shows). On: OK needs both entries to be equal
    // (case-sensitive); otherwise a message says so and the dialog stays.
    bool ConfirmMode = false;

    void OKBtnClick();
    // The first entry.
    QString Password() const;
    // Empties both entries.
    void ClearEntries();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QProxyStyle* asteriskStyle = nullptr;
};

// Asks for the password of an encrypted note: true and the entry in password
// when the dialog was closed with OK (the entry may be empty), false when
// cancelled. With confirmMode the password is typed twice.
bool AskNotePassword(bool confirmMode, QString& password);

// True while AskNotePassword waits for its answer.
bool NotePasswordPromptActive();
// Ends the question AskNotePassword waits for as cancelled: its dialog
// closes, and AskNotePassword returns false whatever was answered. For what
// must not happen under the command that asked (the window going to the
// tray closes notes). Nothing happens while no question waits.
void CancelNotePasswordPrompt();

// A dialog that shows the text of an open encrypted note (its backup
// copies, its print preview), marked for the time it is open: when the
// window goes away and closes the encrypted notes, CloseEncryptedNoteViews
// runs its beforeClose (to empty its viewers) and rejects it.
class EncryptedNoteView
{
public:
    explicit EncryptedNoteView(QDialog* dialog, std::function<void()> beforeClose = {});
    ~EncryptedNoteView();
    EncryptedNoteView(const EncryptedNoteView&) = delete;
    EncryptedNoteView& operator=(const EncryptedNoteView&) = delete;

private:
    friend bool CloseEncryptedNoteViews();
    QDialog* dialog;
    std::function<void()> beforeClose;
};
// Empties and rejects every open dialog marked as such a view; true when
// one was open. The command that opened it ends once its dialog returned.
bool CloseEncryptedNoteViews();

// Who answers AskNotePassword. The default shows TdlgPassword modally over
// the main form, created for this one use; where no user can answer (no
// display, offscreen, another thread) it cancels.
using NotePasswordPrompt = std::function<bool(bool confirmMode, QString& password)>;
// Installs a prompt (an empty one restores the dialog) and returns the one
// installed before.
NotePasswordPrompt SetNotePasswordPrompt(NotePasswordPrompt prompt);

// Installs a prompt for a scope (tests).
class ScopedNotePasswordPrompt
{
public:
    explicit ScopedNotePasswordPrompt(NotePasswordPrompt prompt);
    ~ScopedNotePasswordPrompt();
    ScopedNotePasswordPrompt(const ScopedNotePasswordPrompt&) = delete;
    ScopedNotePasswordPrompt& operator=(const ScopedNotePasswordPrompt&) = delete;

private:
    NotePasswordPrompt previous;
};

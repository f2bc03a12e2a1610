// Encrypted notes of the note object: reading an ".rvfenc" file after the
// password dialog, writing it back, and turning a plain note into an
// encrypted one and back. The file form itself is encryptednote.h.
//
// The password lives only in the note's Password field while the note is
// open; Close and the next LoadFromFile overwrite it.
#include "mynote.h"

#include <QApplication>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include "dlg_password.h"
#include "encryptednote.h"
#include "main.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytranstext.h"
#include "qvrichedit.h"

namespace {

// Opens a note again once its backup copy was restored: in the tab that
// tried to open it, when that tab is still there and still empty, else in
// a new tab. While a dialog is open (the password of the next note of a
// batch, or any question) it waits: opening now would load a note into the
// note object whose loading waits for that dialog, and that load would
// then put the other note's text under this note's name.
void reopenRestoredNote(const QPointer<TMyNote>& self, const QString& fileName)
{
    if (AAA.Closing)
        return;
    if (NotePasswordPromptActive() || QApplication::activeModalWidget()) {
        QTimer::singleShot(100, qApp, [self, fileName] { reopenRestoredNote(self, fileName); });
        return;
    }
    if (!frmMain) {
        if (self && self->FileName.isEmpty())
            self->LoadFromFile(fileName);
        return;
    }
    const bool ownTab =
        self && self->FileName.isEmpty() && self->Tab && frmMain->QVPageControl1->indexOf(self->Tab) >= 0;
    if (!ownTab) {
        frmMain->OpenNote(fileName, true);
        return;
    }
    frmMain->QVPageControl1->setCurrentWidget(self->Tab);
    frmMain->LoadNoteIntoActiveTab(fileName);
}

} // namespace

bool TMyNote::EncryptedNotesSupported()
{
    return true;
}

TMyNote::EncryptedLoad TMyNote::loadEncrypted()
{
    const QString fileName = FileName;

    // 1. The password, asked with the normal cursor.
    QString password;
    const int cursorBefore = BusyCursorMode();
    SetBusyCursor(0);
    const bool confirmed = AskNotePassword(false, password);
    SetBusyCursor(1);
    const auto endCursor = qScopeGuard([cursorBefore] { SetBusyCursor(cursorBefore); });
    if (!confirmed || password.isEmpty()) {
        WipeSecret(password);
        Close();
        DialogBeep();
        return EncryptedLoad::Cancelled;
    }

    // 2. The whole file.
    QByteArray bytes;
    if (!LoadEncryptedNoteFile(fileName, bytes)) {
        WipeSecret(password);
        Close();
        ShowInfoMessage(QString::fromLatin1(NoteOpenErrorText));
        return EncryptedLoad::Failed;
    }

    // 3. Header, body check and decryption.
    TDecryptedNote decrypted = DecryptEncryptedNote(bytes, password);
    switch (decrypted.Status) {
    case TEncryptedNoteStatus::NoMemory:
        WipeSecret(password);
        Close();
        ShowInfoMessage(QString::fromLatin1(NoteOpenErrorText));
        return EncryptedLoad::Failed;
    case TEncryptedNoteStatus::BadHeader:
    case TEncryptedNoteStatus::DamagedBody: {
        WipeSecret(password);
        Close();
        // Restoring makes sense only when the newest copy differs from the
        // damaged file; the note is opened again (asking for the password
        // again) once this load has ended. A file empty or cut off inside
        // its header is offered its copies too: while no note is shown,
        // nothing else reaches them.
        const bool badHeader = decrypted.Status == TEncryptedNoteStatus::BadHeader;
        if (!CanRestoreNoteBackupStep(fileName)) {
            ShowInfoMessage(badHeader ? QString::fromLatin1(NoteOpenErrorText) : GetText(2110));
        } else if (AskYesNoCancel(GetText(2110) + QStringLiteral("\r\n") + GetText(2349)) == IDYES) {
            // Opening again a file that could not be replaced would only
            // ask the same question again.
            if (!RestoreNoteBackupStep(fileName)) {
                ShowInfoMessage(GetText(2880) + QStringLiteral("\r\n\r\n") + fileName);
                return EncryptedLoad::Failed;
            }
            const QPointer<TMyNote> self(this);
            // On the application: a tab closed meanwhile takes this note
            // object with it, not the reopening.
            QMetaObject::invokeMethod(
                qApp, [self, fileName] { reopenRestoredNote(self, fileName); }, Qt::QueuedConnection);
        }
        return EncryptedLoad::Failed;
    }
    case TEncryptedNoteStatus::WrongPassword:
        WipeSecret(password);
        Close();
        ShowInfoMessage(GetText(2082));
        return EncryptedLoad::Cancelled;
    case TEncryptedNoteStatus::Ok:
        break;
    }

    // 4. The document into the editor.
    RichEdit->clearContent();
    const bool read = IsRtfPayload(decrypted.Plain) ? bool(RichEdit->loadRtf(decrypted.Plain))
                                                    : bool(RichEdit->loadRvf(decrypted.Plain));
    WipeSecret(decrypted.Plain);
    if (!read) {
        WipeSecret(password);
        Close();
        ShowInfoMessage(QString::fromLatin1(NoteOpenErrorText));
        return EncryptedLoad::Failed;
    }
    // The form of the password that opened the file: saving writes the
    // same key again, whichever form of its letters was typed this time.
    Password = decrypted.Password;
    WipeSecret(decrypted.Password);
    WipeSecret(password);
    showLoadedCaption(nkEncrypted);
    SetReadOnly(false);
    return EncryptedLoad::Loaded;
}

bool TMyNote::saveEncrypted()
{
    const QByteArray file = FileBytes();
    return !file.isEmpty() && SaveFileBytesWithBackups(FileName, file, BakFiles);
}

TNoteConversion TMyNote::ChangeEncryption(const QString& newPassword)
{
    TNoteConversion result;
    if (FileName.isEmpty() || Kind != NoteKindRichText) {
        result.Error = QStringLiteral("No rich-text note is open.");
        return result;
    }
    if (ReadOnly) {
        result.Error = GetText(2830);
        return result;
    }
    ConvertBitmapsToPng(RichEdit);
    QByteArray plain = RichEdit->saveRvf();
    result = ConvertNoteFile(FileName, plain, newPassword, BakFiles);
    WipeSecret(plain);
    if (!result.Ok)
        return result;

    // The lock follows the note to its new name, so a second instance sees
    // the new file as open.
    auto newLock = std::make_unique<TMyLockFile>();
    if (newLock->Lock(result.NewFileName + QStringLiteral(".tmp"))) {
        if (LockFile)
            LockFile->Unlock(true);
        LockFile = std::move(newLock);
    }
    FileName = result.NewFileName;
    WipeSecret(Password);
    Password = newPassword;
    showLoadedCaption(newPassword.isEmpty() ? nkRichText : nkEncrypted);
    RichEdit->setModified(false);
    return result;
}

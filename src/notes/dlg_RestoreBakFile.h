#pragma once
// TdlgRestoreBakFile: shows the backup copies "_bak", "_bak2" and "_bak3"
// of the current note in read-only viewers, each page captioned with the
// copy's file date, and puts one of them back in place of the note.
//
// Nine pages, three per note kind (rich text, table, diagram), one per copy;
// only the pages of the note's kind whose copy exists show their tab.
//
// Restoring writes the copy's bytes through the safe-write unit (a temporary
// file beside the note, renamed over it), so the note's file is replaced
// whole or not at all; then the note is opened again in the active tab.
// The note as it was (with the unsaved changes of its tab) is in none of
// the copies: it is kept in the trash folder first, as a deleted note is.
// The copies of an encrypted note are encrypted files: they are shown only
// when they open with the password of the open note (held in memory), and
// they are restored byte for byte, encrypted.
#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class EncryptedNoteView;
class QAction;
class QTabWidget;
class QVRichEdit;
class TMyNote;
class TQVDiagram;
class TQVGrid;
class TfrmMain;
class QWidget;

class TdlgRestoreBakFile : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgRestoreBakFile(TfrmMain* owner);
    ~TdlgRestoreBakFile() override;

    // The note whose copies are shown; set before the dialog is shown.
    // Empty once the note object is gone.
    QPointer<TMyNote> Note;

    QWidget* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    // Pages and viewers, index 0 "_bak", 1 "_bak2", 2 "_bak3".
    QWidget* tsBak[3] = {};
    QWidget* tsSpreadsheetBak[3] = {};
    QWidget* tsDiagramBak[3] = {};
    QVRichEdit* RichViewEdit[3] = {};
    TQVGrid* QVGrid[3] = {};
    TQVDiagram* QVDiagram[3] = {};
    QAction* mnuRestoreRichEditBak[3] = {};
    QAction* mnuRestoreSpreadSheetBak[3] = {};
    QAction* mnuRestoreDiagramBak[3] = {};
    QAction* actClose = nullptr;

    // The suffix of copy 0, 1 or 2.
    static QString BackupSuffix(int copy);
    // Whether the copy is there as a file that can be read: a pipe, socket
    // or device of that name is no copy (reading one could wait for ever).
    static bool CopyExists(const QString& fileName);
    // The page caption of a copy with its file date: "BAK  (05-Mar-2024)".
    static QString PageCaption(int copy, double fileDate);

    // Loads the copies of Note into the viewers of its kind and shows their
    // tabs (run by every show).
    void FormShow();
    // Puts copy 0, 1 or 2 back in place of the note after the question;
    // true when the note was replaced. Only the copy as it was shown is put
    // back, and only once the note as it was is kept in the trash. The
    // dialog closes after a restore, also after a failed one (the note then
    // keeps its tab and its changes).
    bool RestoreCopy(int copy);
    void actCloseExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The viewers' kind for Note: 0 rich text, 1 table, 2 diagram, -1 none.
    int noteKind() const;
    QWidget* page(int kind, int copy) const;
    void loadCopy(int kind, int copy, const QString& fileName);
    void clearViewer(int kind, int copy);
    void applyCaptions();

    TfrmMain* mainWindow = nullptr;
    // While the copies of an encrypted note are shown: the window going
    // away empties the viewers and closes the dialog, and nothing is
    // restored any more (closedAway).
    std::unique_ptr<EncryptedNoteView> encryptedView;
    bool closedAway = false;
    // The bytes of each copy as it was shown; a copy that has changed since
    // (a save of the note in the meantime pushed the copies on) is not the
    // one the person chose.
    QByteArray shownCopy[3];
    bool copyShown[3] = {};
};

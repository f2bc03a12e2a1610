#pragma once
// TdlgLastModifiedNotes: every note file of the notes folder and its
// sub-folders, newest first, narrowed by the words of a find box; the chosen
// notes open in new tabs.
//
// The scan and the texts of the list are plain routines below (no widgets),
// which the dialog calls.
#include <QDialog>
#include <QList>
#include <QString>

#include <limits>

#include "qvdatetime.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;
class TfrmMain;

// One listed note file.
struct TFileItem1
{
    QString Name;       // file name with extension
    QString Folder;     // the folder that holds it, as found by the scan
    TDateTime Date = 0; // modification time
    int Kind = 0;       // 2 ".rvf", 3 ".rvfenc", 4 ".tbl", 5 ".dgr"
    // The same moment in seconds since 1970 UTC, which orders the list: the
    // local time repeats an hour when summer time ends. UnknownMoment for an
    // item made without one: it is then taken from Date.
    static constexpr qint64 UnknownMoment = std::numeric_limits<qint64>::min();
    qint64 Moment = UnknownMoment;
};

// The note files of folder and its sub-folders, depth first; sub-folders
// that are symbolic links are not entered. Backup copies, lock files and
// other files do not have a note extension and are left out.
QList<TFileItem1> ScanNoteFiles(const QString& folder);
// The items newest first (items of the same second keep their order), by
// their moments: a note saved in the hour that the end of summer time
// repeats is placed by when it was saved.
void SortNewestFirst(QList<TFileItem1>& items);
// True when every word of words (lower-cased, split at blanks) occurs in
// text; an empty word list gives true.
bool MatchAllWords(const QString& words, const QString& text);
// The item's folder relative to the notes folder with a trailing "/"; empty
// for the notes folder itself.
QString RelativeNoteFolder(const TFileItem1& item, const QString& notesFolder);
// The first column: the name without extension for a note of the notes
// folder itself, else "/", the relative folder and the name.
QString NoteListCaption(const TFileItem1& item, const QString& notesFolder);
// The second column: text 2357 (today) or 2358 (yesterday), ", " and
// "hh:nn:ss"; older dates as "dd-mmm-yyyy   hh:nn:ss" with the locale's
// short month name.
QString NoteListDateText(TDateTime date, TDateTime now);
// The items the find text lets through, in their order.
QList<const TFileItem1*> FilterNoteItems(const QList<TFileItem1>& items, const QString& findText,
                                         const QString& notesFolder);

class TdlgLastModifiedNotes : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgLastModifiedNotes(TfrmMain* owner);
    ~TdlgLastModifiedNotes() override;

    QWidget* Panel3 = nullptr;
    QLabel* QVLabelFind = nullptr;
    QLineEdit* dfFind = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* pbOK = nullptr;
    QPushButton* pbCancel = nullptr;

    // The scanned files, newest first.
    QList<TFileItem1> Items;
    bool Ready = false;

    // Rescans the notes folder and refills the list (each activation).
    void FormActivate();
    void ReadNoteFiles(const QString& folder);
    void FillList();
    void ClearItems();
    void dfFindChange();
    // Up, Down, Home, End, Page Up and Page Down go to the list; true when
    // the key was one of them.
    bool dfFindKeyDown(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Opens every selected note in a new tab and closes the dialog.
    void pbOKClick();
    // The paths of the selected rows, in list order.
    QStringList SelectedFiles() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmMain* mainWindow = nullptr;
};

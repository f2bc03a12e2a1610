#pragma once
// TdlgBookmark: the bookmarks of a rich-text note in document order; OK (or
// a double click, which keeps the dialog open) goes to the selected one,
// Delete removes it from the note.
#include <QDialog>
#include <QList>

#include "qvrichtext.h"

class QListWidget;
class QPushButton;
class TMyNote;

class TdlgBookmark : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgBookmark(QWidget* parent = nullptr);

    // The note whose editor the dialog works on (set before showing).
    TMyNote* Note = nullptr;

    QListWidget* ListView1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* pbDelete = nullptr;

    // Fills the list from the note (the show does it too).
    void FillList();
    // Scrolls to the selected bookmark (a third of the editor's height below
    // the top) and puts the caret there; false without a selected row.
    bool GotoSelected();
    void OKBtnClick();
    void ListView1DblClick();
    void pbDeleteClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<qvrichtext::Bookmark> bookmarks_;
};

// Scrolls the editor so that the position lies a third of its height below
// the top edge and puts the caret there.
class QVRichEdit;
void ShowBookmarkPosition(QVRichEdit* editor, int position);

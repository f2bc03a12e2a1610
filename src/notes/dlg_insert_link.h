#pragma once
// TdlgInsertLink: the text and the target of a link in a rich-text note.
// The note button picks a note of the notes folder as target; the delete
// button hands back an empty target (the link is removed).
#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TdlgInsertLink : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgInsertLink(QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QLabel* LabelText = nullptr;
    QLineEdit* dfText = nullptr;
    QLabel* LabelLink = nullptr;
    QLineEdit* dfUrl = nullptr;
    QPushButton* pbNote = nullptr;
    QPushButton* pbDeleteLink = nullptr;
    QPushButton* pbOK = nullptr;
    QPushButton* pbCancel = nullptr;

    // A note chosen in the file dialog: its name becomes the text, "file://"
    // and its path below the notes folder the target.
    void pbNoteClick();
    // Empties the target and closes with OK.
    void pbDeleteLinkClick();
    // OK only with a text, a target and a target other than "http://";
    // otherwise text 2216 is shown and the dialog stays.
    void pbOKClick();

protected:
    // An empty target becomes "http://"; with a text given the target gets
    // the focus.
    void showEvent(QShowEvent* event) override;
};

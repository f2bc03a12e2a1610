#pragma once
// TdlgNewNote: asks for the name of a note or a bookmark. With CheckName
// (the default) the name must be usable as a note's file name.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TdlgNewNote : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgNewNote(QWidget* parent = nullptr);

    // Names of notes (true) or bookmarks (false, every non-empty name).
    bool CheckName = true;

    QLabel* Label1 = nullptr;
    QLineEdit* dfName = nullptr;
    QPushButton* pbOK = nullptr;
    QPushButton* pbCancel = nullptr;

    // OK: an empty name keeps the dialog open; with CheckName a name with a
    // character listed by ForbiddenNoteNameCharacters, or one a file name
    // cannot hold, shows text 1005 and keeps it open.
    void pbOKClick();
};

// The characters a note's name may not contain besides those a file name
// cannot hold: for new notes  ; , : = + < > | / \ . % { } # & and the
// double quote; the note-properties dialog allows "." and "&".
QString ForbiddenNoteNameCharacters(bool allowDotAndAmpersand);
// True when the name can be a note's or folder's name: not empty, none of
// the forbidden characters, and a valid file name (IsValidFileName).
bool IsAcceptableNoteName(const QString& name, bool allowDotAndAmpersand);

#pragma once
// TdlgNoteProp: the name and tree colour of a new note, table, diagram or
// folder.
#include <QDialog>

#include "qvcolor.h"

class ColorPickButton;
class QLabel;
class QLineEdit;
class QPushButton;

class TdlgNoteProp : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgNoteProp(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* dfName = nullptr;
    // The node's colour; clWindowText is the default colour.
    ColorPickButton* rzColorNote = nullptr;
    QPushButton* pbDefaultColor = nullptr;
    QPushButton* pbOK = nullptr;
    QPushButton* pbCancel = nullptr;

    TColor NoteColor() const;
    // The colour as the tree keeps it: empty for the default colour, else
    // RRGGBB.
    QString NoteColorText() const;

    // OK: an empty name keeps the dialog open; a name with one of
    // ; , : = + < > | / \ % { } # or the double quote, or one a file name
    // cannot hold, shows text 1005 and keeps it open ("." and "&" are
    // allowed here).
    void pbOKClick();
};

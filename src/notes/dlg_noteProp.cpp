/*
 * Asks for a name and a colour together, where OK tests only the name, by the rules shared with
 * the new-note dialog. The colour is held by the picker button alone and read from it on demand.
 * The value clWindowText stands for the default: the picker starts with it, the reset button
 * returns to it, and its text form is empty.
 */
#include "dlg_noteProp.h"

#include "dlg_newnote.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "richtextdialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgNoteProp::TdlgNoteProp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgNoteProp"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(GetText(2086), this);
    layout->addWidget(Label1);
    dfName = new QLineEdit(this);
    dfName->setObjectName(QStringLiteral("dfName"));
    dfName->setAccessibleName(GetText(2086));
    Label1->setBuddy(dfName);
    layout->addWidget(dfName);
    auto* colorRow = new QHBoxLayout;
    rzColorNote = new ColorPickButton(clWindowText, false, this);
    rzColorNote->setObjectName(QStringLiteral("rzColorNote"));
    colorRow->addWidget(rzColorNote);
    pbDefaultColor = new QPushButton(GetText(3305), this);
    // Otherwise Qt would make this the default button while it has the focus, and Enter would
    // reset the colour instead of pressing OK.
    pbDefaultColor->setAutoDefault(false);
    connect(pbDefaultColor, &QPushButton::clicked, this, [this] { rzColorNote->setColor(clWindowText); });
    colorRow->addWidget(pbDefaultColor);
    colorRow->addStretch();
    layout->addLayout(colorRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    pbOK = new QPushButton(GetText(1003), this);
    pbOK->setObjectName(QStringLiteral("pbOK"));
    pbOK->setDefault(true);
    pbCancel = new QPushButton(GetText(1004), this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);
    layout->addLayout(buttons);
    connect(pbOK, &QPushButton::clicked, this, &TdlgNoteProp::pbOKClick);
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    PrepareForm(this);
}

TColor TdlgNoteProp::NoteColor() const
{
    return rzColorNote->color();
}

QString TdlgNoteProp::NoteColorText() const
{
    const TColor color = NoteColor();
    // The default is tested before the conversion, so it never turns into fixed digits.
    return color == clWindowText ? QString() : ColorToHex(color);
}

void TdlgNoteProp::pbOKClick()
{
    const QString name = dfName->text().trimmed();
    if (name.isEmpty())
        return;
    // With true, "v1.2 R&D" passes the character test here, while TdlgNewNote refuses it.
    if (!IsAcceptableNoteName(name, true)) {
        ShowInfoMessage(GetText(1005));
        dfName->setFocus();
        return;
    }
    accept();
}

/*
 * Asks for one name and holds the rules for the names of notes. The rules are free functions, so
 * the note-properties dialog applies them too, with its looser setting. OK closes the dialog only
 * for a non-empty name that also passes them while CheckName is on.
 */
#include "dlg_newnote.h"

#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString ForbiddenNoteNameCharacters(bool allowDotAndAmpersand)
{
    QString characters = QStringLiteral(";,:=+<>|/\\%{}#\"");
    if (!allowDotAndAmpersand)
        characters += QStringLiteral(".&");
    return characters;
}

bool IsAcceptableNoteName(const QString& name, bool allowDotAndAmpersand)
{
    // The empty name needs its own test: the loop below would find nothing wrong in it.
    if (name.isEmpty() || !IsValidFileName(name))
        return false;
    const QString forbidden = ForbiddenNoteNameCharacters(allowDotAndAmpersand);
    for (const QChar c : name)
        if (forbidden.contains(c))
            return false;
    return true;
}

TdlgNewNote::TdlgNewNote(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgNewNote"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(GetText(2086), this);
    layout->addWidget(Label1);
    dfName = new QLineEdit(this);
    dfName->setObjectName(QStringLiteral("dfName"));
    dfName->setAccessibleName(GetText(2086));
    Label1->setBuddy(dfName);
    layout->addWidget(dfName);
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
    connect(pbOK, &QPushButton::clicked, this, &TdlgNewNote::pbOKClick);
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    PrepareForm(this);
}

void TdlgNewNote::pbOKClick()
{
    // Only this copy is trimmed: dfName keeps the blanks around the name. A name of blanks alone
    // counts as empty.
    const QString name = dfName->text().trimmed();
    if (name.isEmpty())
        return;
    // With false the dot is refused, so "plan.rvf" shows the message.
    if (CheckName && !IsAcceptableNoteName(name, false)) {
        ShowInfoMessage(GetText(1005));
        dfName->setFocus();
        return;
    }
    accept();
}

/*
 * Edits the text and the target of one link in two entries that can be filled before the dialog
 * shows and read after it closes. Showing the dialog puts a bare prefix into an empty target, and
 * OK turns that same prefix down, so an untouched target is not accepted as a link. Deleting goes
 * past the OK check and also closes as accepted, so the result code alone does not tell a removed
 * link from an edited one: the empty target does.
 */
#include "dlg_insert_link.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "myglobal.h"
#include "myicons.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"

TdlgInsertLink::TdlgInsertLink(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgInsertLink"));
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    LabelText = new QLabel(GroupBox1);
    LabelText->setObjectName(QStringLiteral("LabelText"));
    dfText = new QLineEdit(GroupBox1);
    dfText->setObjectName(QStringLiteral("dfText"));
    LabelText->setBuddy(dfText);
    LabelLink = new QLabel(GroupBox1);
    LabelLink->setObjectName(QStringLiteral("LabelLink"));
    dfUrl = new QLineEdit(GroupBox1);
    dfUrl->setObjectName(QStringLiteral("dfUrl"));
    LabelLink->setBuddy(dfUrl);
    pbNote = new QPushButton(GroupBox1);
    pbNote->setObjectName(QStringLiteral("pbNote"));
    pbDeleteLink = new QPushButton(this);
    pbDeleteLink->setObjectName(QStringLiteral("pbDeleteLink"));
    pbOK = new QPushButton(this);
    pbOK->setObjectName(QStringLiteral("pbOK"));
    pbOK->setDefault(true);
    pbCancel = new QPushButton(this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));

    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(LabelText, 0, 0);
    grid->addWidget(dfText, 0, 1, 1, 2);
    grid->addWidget(LabelLink, 1, 0);
    grid->addWidget(dfUrl, 1, 1);
    grid->addWidget(pbNote, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pbDeleteLink);
    buttons->addStretch(1);
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    resize(520, sizeHint().height());

    PrepareForm(this);
    setWindowTitle(GetText(2212));
    GroupBox1->setTitle(GetText(2213));
    LabelText->setText(GetText(2106));
    LabelLink->setText(GetText(2214));
    pbDeleteLink->setText(GetText(2215));
    pbNote->setText(GetText(2143) + QStringLiteral("..."));
    ApplyCommandIcons(this);
    pbOK->setText(GetText(1003));
    pbCancel->setText(GetText(1004));

    connect(pbNote, &QPushButton::clicked, this, &TdlgInsertLink::pbNoteClick);
    connect(pbDeleteLink, &QPushButton::clicked, this, &TdlgInsertLink::pbDeleteLinkClick);
    connect(pbOK, &QPushButton::clicked, this, &TdlgInsertLink::pbOKClick);
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgInsertLink::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done on showing and not in the constructor, so that a target set in between is seen and
    // kept.
    if (dfUrl->text().isEmpty())
        dfUrl->setText(QStringLiteral("http://"));
    if (!dfText->text().isEmpty())
        dfUrl->setFocus();
}

// Replaces both entries, also a text typed before; when OpenFileDialog returns false both stay as
// they were.
void TdlgInsertLink::pbNoteClick()
{
    QString fileName;
    if (!OpenFileDialog(this, AAA.NotesDir, QStringLiteral("Notes, Tables|*.rvf;*.rvfenc;*.tbl|*.*|*.*"), fileName))
        return;
    dfText->setText(ExtractFileNameWithoutExt(fileName));
    const QString folder = IncludeTrailingBackslash(AAA.NotesDir);
    QString relative = fileName;
    if (relative.startsWith(folder))
        relative = relative.mid(folder.size());
    dfUrl->setText(QStringLiteral("file://") + relative);
}

void TdlgInsertLink::pbDeleteLinkClick()
{
    dfUrl->clear();
    // Closes directly, since pbOKClick would refuse the empty target.
    done(QDialog::Accepted);
}

void TdlgInsertLink::pbOKClick()
{
    const QString url = dfUrl->text();
    if (dfText->text().isEmpty() || url.isEmpty() || url.toLower() == QLatin1String("http://")) {
        ShowInfoMessage(GetText(2216));
        return;
    }
    accept();
}

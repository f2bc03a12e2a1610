/*
 * Edits one entry of the list dialog that opened it, which is both its Qt parent and the receiver
 * of the result. In change mode the constructor splits the selected line into the fields; OK joins
 * the fields into one line and hands it back, as a new line or in place of the selected one.
 * Nothing is written to the list before OK, so Cancel has nothing to undo.
 */
#include "dlg_noteFolderPathEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "QVEdit.h"
#include "dlg_noteFolderPaths.h"
#include "main_listfiles.h"
#include "myHTMLHelp.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"

TdlgNoteFolderPathEdit::TdlgNoteFolderPathEdit(TdlgNoteFolderPaths* list, bool newEntry)
    : QDialog(list), NewEntry(newEntry), FList(list)
{
    setObjectName(QStringLiteral("dlgNoteFolderPathEdit"));
    setWindowTitle(GetText(2207));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    dfName = new QLineEdit(this);
    form->addRow(GetText(2086), dfName);
    auto* folderRow = new QHBoxLayout;
    dfDirectory = new TQVEdit(this);
    pbProgram = new QPushButton(QStringLiteral("..."), this);
    folderRow->addWidget(dfDirectory, 1);
    folderRow->addWidget(pbProgram);
    form->addRow(GetText(2208), folderRow);
    // The row's label names the folder field, not the row, for a screen reader.
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(folderRow)))
        label->setBuddy(dfDirectory);
    layout->addLayout(form);
    GroupBoxNetworkOptions = new QGroupBox(GetText(2356), this);
    auto* groupLayout = new QVBoxLayout(GroupBoxNetworkOptions);
    cbCloseNotesOnMinimize = new QCheckBox(GetText(2355), GroupBoxNetworkOptions);
    groupLayout->addWidget(cbCloseNotesOnMinimize);
    layout->addWidget(GroupBoxNetworkOptions);
    auto* buttons = new QHBoxLayout;
    pbHelp = new QPushButton(GetText(2026), this);
    OKBtn = new QPushButton(GetText(1003), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(GetText(1004), this);
    buttons->addWidget(pbHelp);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(pbProgram, &QPushButton::clicked, this, &TdlgNoteFolderPathEdit::pbProgramClick);
    connect(OKBtn, &QPushButton::clicked, this, &TdlgNoteFolderPathEdit::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(pbHelp, &QPushButton::clicked, this, &TdlgNoteFolderPathEdit::ActionHelpExecute);
    PrepareForm(this);
    resize(480, sizeHint().height());

    if (!NewEntry && FList) {
        // The index is checked against the lines because there may be no selection; the fields
        // then stay empty, as for a new entry.
        const int index = FList->SelectedIndex();
        if (index >= 0 && index < FList->Paths.size()) {
            const TNoteFolderEntry entry = NoteFolderFromLine(FList->Paths.at(index));
            dfName->setText(entry.Name);
            dfDirectory->setText(entry.Directory);
            cbCloseNotesOnMinimize->setChecked(entry.CloseNotesOnMinimize);
        }
    }
}

void TdlgNoteFolderPathEdit::pbProgramClick()
{
    const QString folder = SelectFolder(QStringLiteral("Select a directory"), dfDirectory->text());
    // An empty result means no folder was chosen, so the text already typed stays.
    if (!folder.isEmpty())
        dfDirectory->setText(folder);
}

void TdlgNoteFolderPathEdit::OKBtnClick()
{
    // Trimming serves this test only, so a name of blanks counts as empty; the line below gets the
    // texts as typed.
    if (dfName->text().trimmed().isEmpty() || dfDirectory->text().trimmed().isEmpty()) {
        ShowInfoMessage(GetText(2102));
        return;
    }
    const QString line = NoteFolderLine(dfName->text(), dfDirectory->text(), cbCloseNotesOnMinimize->isChecked());
    if (FList) {
        // The mode fixed at construction decides here, and the replacement goes to whatever line
        // the list has selected at this moment. Being modal to the list, the editor keeps that
        // selection from changing meanwhile.
        if (NewEntry)
            FList->AddLine(line);
        else
            FList->ReplaceSelectedLine(line);
    }
    accept();
}

void TdlgNoteFolderPathEdit::ActionHelpExecute()
{
    ShowHelpContext(2050);
}

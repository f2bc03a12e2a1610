/*
 * Edits one external tool in three fields and hands the result to the list dialog as a single
 * line. When an existing tool is edited, the constructor splits the selected line into the fields;
 * OKBtnClick joins them again and either appends the line or replaces the selected one. Only the
 * list in memory changes here; the file is written when the list dialog closes.
 */
#include "dlg_tools_edit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "QVEdit.h"
#include "dlg_tools.h"
#include "main_listfiles.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"

TdlgToolsEdit::TdlgToolsEdit(TdlgTools* list, bool newTool) : QDialog(list), NewTool(newTool), FList(list)
{
    setObjectName(QStringLiteral("dlgToolsEdit"));
    setWindowTitle(GetText(2085));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    dfName = new QLineEdit(this);
    form->addRow(GetText(2086), dfName);
    auto* programRow = new QHBoxLayout;
    dfProgram = new TQVEdit(this);
    pbProgram = new QPushButton(QStringLiteral("..."), this);
    programRow->addWidget(dfProgram, 1);
    programRow->addWidget(pbProgram);
    form->addRow(GetText(2087), programRow);
    // The row's label names the program field, not the row, for a screen reader.
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(programRow)))
        label->setBuddy(dfProgram);
    dfParameter = new QLineEdit(this);
    form->addRow(GetText(2088), dfParameter);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(GetText(1003), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(GetText(1004), this);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(pbProgram, &QPushButton::clicked, this, &TdlgToolsEdit::pbProgramClick);
    connect(OKBtn, &QPushButton::clicked, this, &TdlgToolsEdit::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    PrepareForm(this);
    resize(480, sizeHint().height());

    // A new tool starts with empty fields. So does an edit without a valid selection, where
    // SelectedIndex gives -1 and the range test fails.
    if (!NewTool && FList) {
        const int index = FList->SelectedIndex();
        if (index >= 0 && index < FList->Tools.size()) {
            const TExternalTool tool = ToolFromLine(FList->Tools.at(index));
            dfName->setText(tool.Name);
            dfProgram->setText(tool.Program);
            dfParameter->setText(tool.Parameter);
        }
    }
}

void TdlgToolsEdit::pbProgramClick()
{
    QString fileName;
    // The field changes only when a file was chosen, so a cancelled choice keeps what was typed.
    if (OpenFileDialog(this, AAA.ProgramDir, QStringLiteral("*.*|*.*"), fileName))
        dfProgram->setText(fileName);
}

void TdlgToolsEdit::OKBtnClick()
{
    // Trimming serves the test alone: a name of three blanks is refused, while surrounding blanks
    // in a filled field are passed on to ToolLine as typed.
    if (dfName->text().trimmed().isEmpty() || dfProgram->text().trimmed().isEmpty()) {
        ShowInfoMessage(GetText(2102));
        return;
    }
    const QString line = ToolLine(dfName->text(), dfProgram->text(), dfParameter->text());
    // The list is updated before accept closes the editor. A replacement goes to the line selected
    // at this moment, which is the one loaded above because the editor runs modally over the list.
    if (FList) {
        if (NewTool)
            FList->AddLine(line);
        else
            FList->ReplaceSelectedLine(line);
    }
    accept();
}

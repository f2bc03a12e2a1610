/*
 * Builds one dialog that serves for finding or for replacing, depending on a mode fixed at
 * construction. Both modes create the same widgets, and the constructor hides those the mode does
 * not use, so the accessors work in either. The dialog does no searching: its buttons emit
 * signals, and the receiver reads the texts and options back through the accessors. Texts are set
 * by ApplyLanguage, which needs the widgets to exist.
 */
#include "main_search_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mytool_forms.h"
#include "mytranstext.h"

TFindDialog::TFindDialog(QWidget* parent, bool replaceMode) : QDialog(parent), replaceMode_(replaceMode)
{
    // The two modes get different object names, so both dialogs can exist under one window and
    // still be told apart by name.
    setObjectName(replaceMode ? QStringLiteral("ReplaceDialog1") : QStringLiteral("FindDialog1"));
    setModal(false);
    LabelFind = new QLabel(this);
    dfFind = new QLineEdit(this);
    dfFind->setObjectName(QStringLiteral("dfFind"));
    LabelFind->setBuddy(dfFind);
    LabelReplace = new QLabel(this);
    dfReplace = new QLineEdit(this);
    dfReplace->setObjectName(QStringLiteral("dfReplace"));
    LabelReplace->setBuddy(dfReplace);
    cbWholeWord = new QCheckBox(this);
    cbWholeWord->setObjectName(QStringLiteral("cbWholeWord"));
    cbMatchCase = new QCheckBox(this);
    cbMatchCase->setObjectName(QStringLiteral("cbMatchCase"));
    cbBackwards = new QCheckBox(this);
    cbBackwards->setObjectName(QStringLiteral("cbBackwards"));
    pbFindNext = new QPushButton(this);
    pbFindNext->setObjectName(QStringLiteral("pbFindNext"));
    // As the default button it is pressed by Return in either edit line, so Return finds and never
    // replaces.
    pbFindNext->setDefault(true);
    pbReplace = new QPushButton(this);
    pbReplace->setObjectName(QStringLiteral("pbReplace"));
    pbReplaceAll = new QPushButton(this);
    pbReplaceAll->setObjectName(QStringLiteral("pbReplaceAll"));
    pbClose = new QPushButton(this);
    pbClose->setObjectName(QStringLiteral("pbClose"));

    auto* fields = new QGridLayout;
    fields->addWidget(LabelFind, 0, 0);
    fields->addWidget(dfFind, 0, 1);
    fields->addWidget(LabelReplace, 1, 0);
    fields->addWidget(dfReplace, 1, 1);
    fields->addWidget(cbWholeWord, 2, 0, 1, 2);
    fields->addWidget(cbMatchCase, 3, 0, 1, 2);
    fields->addWidget(cbBackwards, 4, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {pbFindNext, pbReplace, pbReplaceAll, pbClose})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    // The labels and fields are hidden, not left out, so their pointers are valid in both modes.
    // Backwards is offered just for finding.
    LabelReplace->setVisible(replaceMode);
    dfReplace->setVisible(replaceMode);
    pbReplace->setVisible(replaceMode);
    pbReplaceAll->setVisible(replaceMode);
    cbBackwards->setVisible(!replaceMode);

    PrepareForm(this);
    ApplyLanguage();

    connect(pbFindNext, &QPushButton::clicked, this, &TFindDialog::Find);
    // The clicked signal carries a checked state that is false for plain buttons. Lambdas pass the
    // meaning of "all" explicitly, false for one replacement and true for all of them.
    connect(pbReplace, &QPushButton::clicked, this, [this] { emit Replace(false); });
    connect(pbReplaceAll, &QPushButton::clicked, this, [this] { emit Replace(true); });
    // Closing hides the dialog without deleting it, so texts and options are still there when it
    // is shown again.
    connect(pbClose, &QPushButton::clicked, this, &QDialog::close);
}

void TFindDialog::ApplyLanguage()
{
    setWindowTitle(replaceMode_ ? GetText(3290) : GetText(3289));
    LabelFind->setText(GetText(3291));
    LabelReplace->setText(GetText(3292));
    cbMatchCase->setText(GetText(3293));
    cbWholeWord->setText(GetText(3294));
    cbBackwards->setText(GetText(3295));
    pbFindNext->setText(GetText(3296));
    pbReplace->setText(GetText(3297));
    pbReplaceAll->setText(GetText(3298));
    pbClose->setText(GetText(1010));
}

QString TFindDialog::FindText() const
{
    return dfFind->text();
}

void TFindDialog::SetFindText(const QString& text)
{
    dfFind->setText(text);
}

QString TFindDialog::ReplaceText() const
{
    return dfReplace->text();
}

bool TFindDialog::Down() const
{
    // In replace mode the hidden check box is ignored, so the result stays true even after
    // SetDown(false).
    return replaceMode_ || !cbBackwards->isChecked();
}

void TFindDialog::SetDown(bool down)
{
    cbBackwards->setChecked(!down);
}

bool TFindDialog::MatchCase() const
{
    return cbMatchCase->isChecked();
}

bool TFindDialog::WholeWord() const
{
    return cbWholeWord->isChecked();
}

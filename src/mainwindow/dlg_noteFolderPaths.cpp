#include "dlg_noteFolderPaths.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dlg_noteFolderPathEdit.h"
#include "main_listfiles.h"
#include "myHTMLHelp.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"

TdlgNoteFolderPaths::TdlgNoteFolderPaths(QWidget* parent)
    : TListFileDialog(parent, NoteFolderListFileName(), {GetText(2086), GetText(2208)})
{
    setObjectName(QStringLiteral("dlgNoteFolderPaths"));
    setWindowTitle(GetText(2209));
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    LabelDefault = new QLabel(GetText(2210), this);
    dfDefault = new QLineEdit(AAA.NotesRootDir, this);
    dfDefault->setReadOnly(true);
    auto* additional = new QLabel(GetText(2211), this);
    // A screen reader names the default folder by its label and the list by
    // the dialog.
    LabelDefault->setBuddy(dfDefault);
    List->setAccessibleName(windowTitle());
    layout->insertWidget(0, LabelDefault);
    layout->insertWidget(1, dfDefault);
    layout->insertWidget(2, additional);
    pbHelp = new QPushButton(GetText(2026), this);
    buttonRow->insertWidget(buttonRow->count() - 1, pbHelp);
    connect(pbHelp, &QPushButton::clicked, this, &TdlgNoteFolderPaths::ActionHelpExecute);
    // Tab follows the rows from the top: the default folder, the list, then
    // the buttons from left to right; the list has the focus at first.
    setTabOrder(dfDefault, List);
    setTabOrder(pbDelete, pbHelp);
    List->setFocus();
    PrepareForm(this);
    resize(560, 340);
    fillList();
}

void TdlgNoteFolderPaths::ActionHelpExecute()
{
    ShowHelpContext(2050);
}

void TdlgNoteFolderPaths::editLine(bool isNew)
{
    TdlgNoteFolderPathEdit editor(this, isNew);
    editor.exec();
}

QStringList TdlgNoteFolderPaths::columnTexts(const QString& line) const
{
    return {ListLineField(line, 0), PathFromPortable(ListLineField(line, 1))};
}

/*
 * Shows the external tools file in the common list dialog, one column per line, and opens the tool
 * editor for new and selected lines.
 */
#include "dlg_tools.h"

#include <QTreeWidget>

#include "dlg_tools_edit.h"
#include "main_listfiles.h"
#include "mytool_forms.h"
#include "mytranstext.h"

TdlgTools::TdlgTools(QWidget* parent) : TListFileDialog(parent, ToolListFileName(), {})
{
    setObjectName(QStringLiteral("dlgTools"));
    setWindowTitle(GetText(2085));
    // A screen reader names the list of tools by the dialog.
    List->setAccessibleName(windowTitle());
    PrepareForm(this);
    // Called here because it needs columnTexts, which the base constructor cannot reach.
    fillList();
}

void TdlgTools::editLine(bool isNew)
{
    TdlgToolsEdit editor(this, isNew);
    editor.exec();
}

QStringList TdlgTools::columnTexts(const QString& line) const
{
    return {ListLineField(line, 0)};
}

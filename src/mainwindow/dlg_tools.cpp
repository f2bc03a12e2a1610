#include "dlg_tools.h"

#include "dlg_tools_edit.h"
#include "main_listfiles.h"
#include "mytool_forms.h"
#include "mytranstext.h"

TdlgTools::TdlgTools(QWidget* parent) : TListFileDialog(parent, ToolListFileName(), {})
{
    setObjectName(QStringLiteral("dlgTools"));
    setWindowTitle(GetText(2085));
    PrepareForm(this);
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

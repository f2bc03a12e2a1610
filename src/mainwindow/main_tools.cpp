// The external tools of the tools menu and of the tray menu's submenu.
#include "main.h"

#include <QAction>
#include <QMenu>

#include "dlg_tools.h"
#include "main_listfiles.h"
#include "mytool.h"
#include "mytool_system.h"
#include "mytranstext.h"

void TfrmMain::mnuToolsEditClick()
{
    {
        TdlgTools dialog(this);
        dialog.exec();
    }
    FillToolsMenu();
}

void TfrmMain::FillToolsMenu()
{
    if (!mnuTools || !mnuTrayTools)
        return;
    // The entries after the last separator of the tools menu.
    const QList<QAction*> items = mnuTools->actions();
    for (auto i = items.size() - 1; i >= 0 && !items.at(i)->isSeparator(); --i) {
        mnuTools->removeAction(items.at(i));
        delete items.at(i);
    }
    for (QAction* item : mnuTrayTools->actions()) {
        mnuTrayTools->removeAction(item);
        delete item;
    }

    int n = 1;
    for (const QString& line : ListFileEntries(ToolListFileName())) {
        const TExternalTool tool = ToolFromLine(line);
        QIcon icon;
        if (FileExistsEx(tool.Program))
            icon = GetFileIcon(tool.Program);
        for (QMenu* menu : {mnuTools, mnuTrayTools}) {
            // The name as typed: an "&" in it is shown, not taken for a
            // keyboard letter.
            auto* item = new QAction(MenuTextAsTyped(tool.Name), menu);
            item->setObjectName(QStringLiteral("mnuTool%1").arg(n));
            item->setData(n);
            if (!icon.isNull())
                item->setIcon(icon);
            connect(item, &QAction::triggered, this, [this, n] { RunToolClick(n); });
            menu->addAction(item);
        }
        ++n;
    }
}

void TfrmMain::RunToolClick(int tag)
{
    const QString fileName = ToolListFileName();
    if (tag <= 0 || !FileExistsEx(fileName))
        return;
    const QString line = ListFileEntry(fileName, tag);
    if (line.isEmpty())
        return;
    const TExternalTool tool = ToolFromLine(line);
    if (tool.Program.trimmed().isEmpty() || !FileExistsEx(tool.Program)) {
        ShowInfoMessage(QStringLiteral("Program not found:\r\n\r\n") + tool.Program);
        return;
    }
    // A program the system refuses to run (no known format, no right to
    // run it) or a file no desktop program takes is reported.
    if (!StartTool(ToolStartFor(tool)))
        ShowInfoMessage(GetText(2985) + QStringLiteral("\r\n\r\n") + tool.Program);
}

// The File menu's list of notes by modification date (TdlgLastModifiedNotes).
#include "main.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "dlg_filelist.h"

void TfrmMain::createNotesByDateCommand()
{
    mnuNotesByDate = new QAction(mnuFile);
    mnuNotesByDate->setObjectName(QStringLiteral("mnuNotesByDate"));
    mnuNotesByDate->setShortcut(QKeySequence(QStringLiteral("Ctrl+F5")));
    connect(mnuNotesByDate, &QAction::triggered, this, &TfrmMain::mnuNotesByDateClick);
    // Before the exit item and its separator.
    QAction* before = nullptr;
    const QList<QAction*> items = mnuFile->actions();
    const qsizetype exitIndex = items.indexOf(mnuExit);
    if (exitIndex > 0 && items.at(exitIndex - 1)->isSeparator())
        before = items.at(exitIndex - 1);
    else if (exitIndex >= 0)
        before = mnuExit;
    mnuFile->insertAction(before, mnuNotesByDate);
    addAction(mnuNotesByDate);
}

void TfrmMain::mnuNotesByDateClick()
{
    TdlgLastModifiedNotes dialog(this);
    dialog.exec();
}

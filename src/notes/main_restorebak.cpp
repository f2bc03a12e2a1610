// The note tree's command that restores the note of the active tab from one
// of its backup copies (TdlgRestoreBakFile).
#include "main.h"

#include <QAction>
#include <QMenu>

#include "dlg_RestoreBakFile.h"
#include "mynote.h"
#include "mytool.h"
#include "mytranstext.h"
#include "notetree.h"

void TfrmMain::createRestoreBakCommand()
{
    mnuRightRestoreBAK = new QAction(mnuRightFile);
    mnuRightRestoreBAK->setObjectName(QStringLiteral("mnuRightRestoreBAK"));
    connect(mnuRightRestoreBAK, &QAction::triggered, this, &TfrmMain::mnuRightRestoreBAKClick);
    mnuRightFile->addAction(mnuRightRestoreBAK);
    connect(mnuRightFile, &QMenu::aboutToShow, this, &TfrmMain::UpdateRestoreBakCommand);
}

void TfrmMain::UpdateRestoreBakCommand()
{
    if (!mnuRightRestoreBAK)
        return;
    // Only the note of the active tab, and only when it has a copy.
    TNoteNode* node = FirstSelectedNode();
    const TNoteObject* note = CurrentNote();
    const QString file = NodeFileName(node);
    bool enabled = !file.isEmpty() && note && note->FileName == file;
    if (enabled) {
        enabled = false;
        for (int copy = 0; copy < 3; ++copy)
            enabled =
                enabled || TdlgRestoreBakFile::CopyExists(file + TdlgRestoreBakFile::BackupSuffix(copy));
    }
    mnuRightRestoreBAK->setEnabled(enabled);
}

void TfrmMain::mnuRightRestoreBAKClick()
{
    if (!IsNotesModule())
        return;
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (!note || note->FileName.isEmpty() || !(note->IsRichText() || note->IsTable() || note->IsDiagram()))
        return;
    TdlgRestoreBakFile dialog(this);
    dialog.Note = note;
    dialog.exec();
}

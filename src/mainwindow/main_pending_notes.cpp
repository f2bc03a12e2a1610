// Placeholders of the main window's note, table and diagram commands, which
// the notes subsystem defines in src/notes/. The start-up and the module
// switch already call them in their places.
//
// Whoever builds one of these routines deletes its placeholder here (a
// routine defined twice does not link).
#include "main.h"

#include <QAction>

void TfrmMain::mnuOptionsEnableDragDropClick()
{
    // Keeps the setting until drag and drop of the note tree is built.
    mnuOptionsEnableDragDrop->setChecked(!mnuOptionsEnableDragDrop->isChecked());
}

void TfrmMain::ActionSelectFolderPanelExecute() {}

void TfrmMain::ActionSaveAllExecute()
{
    SaveAll(false, false);
}

void TfrmMain::mnuTrayPasteIntoNewNoteClick() {}

void TfrmMain::mnuHelpPopup() {}

void TfrmMain::WMOpenLinkAtCaret() {}

void TfrmMain::RichViewEdit1CurParaStyleChanged() {}

void TfrmMain::BindDiagramActions(TQVDiagram*) {}

void TfrmMain::UpdateDiagramToolbar() {}


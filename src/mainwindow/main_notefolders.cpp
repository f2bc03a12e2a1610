// The further note folders: their dialog, the two location menus (the file
// toolbar's drop-down button and the File menu's submenu) and the switch of
// the note tree between the folders.
#include "main.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include "dlg_noteFolderPaths.h"
#include "main_listfiles.h"
#include "myglobal.h"
#include "mytool.h"

// Nothing is refreshed after the dialog, because both location menus read the list file again each
// time they open.
void TfrmMain::mnuOptionFolderPathsClick()
{
    TdlgNoteFolderPaths dialog(this);
    dialog.exec();
}

// Rebuilds the folder entries of one of the two menus just before it opens. The check marks are
// worked out afresh from AAA.NotesDir, which also corrects the mark that a click toggled by itself
// when the switch did not take place.
void TfrmMain::fillLocationMenu(QMenu* menu, QAction* defaultItem, bool mainMenu)
{
    if (!menu)
        return;
    if (defaultItem)
        defaultItem->setChecked(SameNoteFolder(AAA.NotesDir, AAA.NotesRootDir));
    const QList<QAction*> items = menu->actions();
    // Entries are removed from the end back to the last separator, so that separator and the
    // default item above it must stay in the menu. With default, separator, A and B, it deletes B
    // and A and stops at index 1.
    for (auto i = items.size() - 1; i >= 0 && !items.at(i)->isSeparator(); --i) {
        menu->removeAction(items.at(i));
        delete items.at(i);
    }
    // The number counts the entries from 1 and comes back as the tag with which
    // switchToListedFolder looks up the line. Each lambda holds its own copy.
    int n = 1;
    for (const QString& line : ListFileEntries(NoteFolderListFileName())) {
        const TNoteFolderEntry entry = NoteFolderFromLine(line);
        auto* item = new QAction(MenuTextAsTyped(entry.Name), menu);
        item->setData(n);
        item->setCheckable(true);
        item->setChecked(SameNoteFolder(AAA.NotesDir, entry.Directory));
        if (mainMenu)
            connect(item, &QAction::triggered, this, [this, n] { mnuSelectNotesLocationClick(n); });
        else
            connect(item, &QAction::triggered, this, [this, n] { pbSelectNotePathClick(n); });
        menu->addAction(item);
        ++n;
    }
}

void TfrmMain::pbNoteLocationPopup()
{
    fillLocationMenu(pbNoteLocationMenu, pbDefaultNoteFolder, false);
}

void TfrmMain::mnuNotesLocationsPopup()
{
    fillLocationMenu(mnuNotesLocations, mnuDefaultNoteFolder, true);
}

void TfrmMain::rebuildTreeForFolder()
{
    SetBusyCursor(1);
    try {
        FillNoteTree();
        SelectFirstExistingNote();
    } catch (...) {
        // The busy cursor is switched off on the failing path too, before the exception goes on to
        // the caller.
        SetBusyCursor(0);
        throw;
    }
    SetBusyCursor(0);
}

void TfrmMain::switchToListedFolder(int tag, bool mainMenu)
{
    // The index is saved while AAA.NotesDir still names the folder being left, so this has to come
    // before the assignment further down.
    SaveFolderIndex();
    if (mainMenu && !IsNotesModule())
        ShowModule(tsRightNotes);
    const QString fileName = NoteFolderListFileName();
    // A bad tag, a missing list file or an empty line ends the switch quietly, with the old folder
    // still in use. Only a directory that is blank or not found gets a message.
    if (tag <= 0 || !FileExistsEx(fileName))
        return;
    const QString line = ListFileEntry(fileName, tag);
    if (line.isEmpty())
        return;
    const TNoteFolderEntry entry = NoteFolderFromLine(line);
    if (entry.Directory.trimmed().isEmpty() || !DirectoryExistsEx(entry.Directory)) {
        ShowInfoMessage(QStringLiteral("Directory not found:\r\n\r\n") + entry.Directory);
        return;
    }
    const QString folder = ExcludeTrailingBackslashes(entry.Directory);
    // An entry of "/" loses its only character when the trailing separators are cut, so the empty
    // result is turned back into the root directory.
    AAA.NotesDir = folder.isEmpty() ? QStringLiteral("/") : folder;
    // What interrupted saves left there; the start tidies only the folders
    // it opens itself.
    RemoveInterruptedSaves(AAA.NotesDir);
    rebuildTreeForFolder();
    if (LabelNoteLocation)
        LabelNoteLocation->setText(entry.Name);
    // The location panel shows only while the folder in use differs from the root note folder.
    if (PanelNoteLocation)
        PanelNoteLocation->setVisible(!SameNoteFolder(AAA.NotesDir, AAA.NotesRootDir));
}

void TfrmMain::switchToDefaultFolder(bool mainMenu)
{
    SaveFolderIndex();
    if (mainMenu && !IsNotesModule())
        ShowModule(tsRightNotes);
    AAA.NotesDir = AAA.NotesRootDir;
    // The tree is filled after AAA.NotesDir has changed, as in switchToListedFolder.
    rebuildTreeForFolder();
}

void TfrmMain::pbSelectNotePathClick(int tag)
{
    switchToListedFolder(tag, false);
}

void TfrmMain::mnuSelectNotesLocationClick(int tag)
{
    switchToListedFolder(tag, true);
}

void TfrmMain::pbDefaultNoteFolderClick()
{
    switchToDefaultFolder(false);
}

void TfrmMain::mnuDefaultNoteFolderClick()
{
    switchToDefaultFolder(true);
}

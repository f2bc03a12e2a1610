// The menu structure of the main window: every menu, submenu, menu item and
// toolbar button that the captions name. The areas create their own items
// with their commands first (createComponents); this step runs last and adds
// only what no area has created yet, in its place among the items of its
// menu. Such an item runs the existing command of the same purpose where
// there is one, and is disabled where there is none yet.
#include "main.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>

#include "main_captions.h"
#include "mynote.h"

namespace {

// Completes the window's menus and toolbars from one static table of parent, name and kind.
// TfrmMain::createCaptionedItems indexes the named actions, menus and toolbars by object name,
// then walks the table once: a named row whose parent is unknown or whose name is taken is
// skipped, otherwise an object is created, placed by the siblings already there, wired up and put
// into the index. Later rows rely on that index, so a submenu's row must stand above the rows of
// its items. MenuStructureNames reads the same table, so creation and name list share one order.
enum class Kind { Item, Check, Submenu, Separator };

// One row of the table. Both strings are object names and are compared exactly, case included, so
// a misspelt parent makes the row drop out without a message. The third value may be left out:
// {"mnuFile", "mnuSave"} is a plain Item.
struct Place
{
    // Must name a QMenu or QToolBar that exists when the row is reached. A parent that the table
    // itself creates therefore needs its own Sub row further up.
    const char* parent; // a menu, submenu or toolbar
    // Becomes the object name of the new action or menu and is the key by which existing objects
    // are recognised, so it must be unique in the table: a second row with the same name would
    // find the first one's object and be skipped. It is empty for a separator, which is never
    // looked up by name.
    const char* name;
    // Check differs from Item only in that the action is made checkable; the table gives it no
    // initial check state.
    Kind kind = Kind::Item;
};

// Kind is a scoped enum, so its values need the prefix; these aliases keep the third column of the
// table short.
constexpr Kind Sub = Kind::Submenu;
constexpr Kind Check = Kind::Check;
constexpr Kind Sep = Kind::Separator;

// In menu order. A separator is added only to a submenu created here.
const Place MenuStructure[] = {
    // File
    {"mnuFile", "mnuFileNew", Sub},
    {"mnuFileNew", "mnuNew"},
    {"mnuFileNew", "mnuNewTable"},
    {"mnuFileNew", "mnuNewGraph"},
    {"mnuFileNew", "mnuFolderCreate"},
    {"mnuFile", "mnuNewTab"},
    {"mnuFile", "mnuCloseTab"},
    {"mnuFile", "mnuCloseAllTabs"},
    {"mnuFile", "mnuCloseWithoutSaving"},
    {"mnuFile", "mnuSave"},
    {"mnuFile", "mnuSaveAll"},
    {"mnuFile", "mnuRename"},
    {"mnuFile", "mnuDelete"},
    {"mnuFile", "mnuFileEncrypt"},
    {"mnuFile", "mnuFileDecrypt"},
    {"mnuFile", "mnuNotesLocations", Sub},
    {"mnuNotesLocations", "mnuDefaultNoteFolder"},
    {"mnuFile", "mnuReloadNoteList"},
    {"mnuFile", "mnuExport"},
    {"mnuFile", "mnuExportAllNotes"},
    {"mnuFile", "mnuSendByMail"},
    {"mnuFile", "mnuPrint"},
    {"mnuFile", "mnuPrintPreview"},
    {"mnuFile", "mnuPrintSettings"},
    {"mnuFile", "mnuNextFile"},
    {"mnuFile", "mnuPrevFile"},
    {"mnuFile", "mnuNotesByDate"},
    {"mnuFile", "mnuMoveToTray"},
    {"mnuFile", "mnuExit"},
    // Edit
    {"mnuEdit", "mnuEditUndo"},
    {"mnuEdit", "mnuEditRedo"},
    {"mnuEdit", "mnuEditCut"},
    {"mnuEdit", "mnuEditCopy"},
    {"mnuEdit", "mnuEditPaste"},
    {"mnuEdit", "mnuEditPasteSpecial"},
    {"mnuEdit", "mnuEditPasteIntoNewNote"},
    {"mnuEdit", "mnuEditDelete"},
    {"mnuEdit", "mnuEditSelectAll"},
    {"mnuEdit", "mnuReorganize"},
    {"mnuEdit", "mnuEditSortAsc"},
    {"mnuEdit", "mnuEditSortDesc"},
    {"mnuEdit", "mnuFind1"},
    {"mnuEdit", "mnuFindNext"},
    {"mnuEdit", "mnuEditGlobalSearch"},
    {"mnuEdit", "mnuReplace"},
    {"mnuEdit", "mnuEditItemProperties"},
    {"mnuEdit", "mnuEditLink"},
    {"mnuEdit", "mnuSpellCheck"},
    {"mnuEdit", "mnuLiveSpelling", Check},
    {"mnuEdit", "mnuWordWrap", Check},
    {"mnuEdit", "mnuBookmarks", Sub},
    {"mnuBookmarks", "mnuBookmarkAdd"},
    {"mnuBookmarks", "mnuSetBookmark0"},
    {"mnuBookmarks", "mnuSetBookmark9"},
    {"mnuBookmarks", "mnuSetBookmark8"},
    {"mnuBookmarks", "", Sep},
    {"mnuBookmarks", "mnuGotoBookmark0"},
    {"mnuBookmarks", "mnuGotoBookmark9"},
    {"mnuBookmarks", "mnuGotoBookmark8"},
    {"mnuBookmarks", "mnuBookmarkGoto"},
    {"mnuBookmarks", "", Sep},
    {"mnuBookmarks", "mnuBookmarkDeleteAll"},
    // Style
    {"mnuStyle", "mnuApplyStyle", Sub},
    {"mnuStyle", "mnuEditStyles"},
    {"mnuStyle", "mnuFont"},
    {"mnuStyle", "mnuParagraphDlg"},
    {"mnuStyle", "mnuParagraphBorderAndBackground"},
    {"mnuStyle", "mnuFontEffect", Sub},
    {"mnuFontEffect", "mnuBold", Check},
    {"mnuFontEffect", "mnuItalic", Check},
    {"mnuFontEffect", "mnuUnderlined", Check},
    {"mnuFontEffect", "mnuStrikeout", Check},
    {"mnuStyle", "mnuFontColor", Sub},
    {"mnuFontColor", "mnuBlack", Check},
    {"mnuFontColor", "mnuRed", Check},
    {"mnuFontColor", "mnuGreen", Check},
    {"mnuFontColor", "mnuBlue", Check},
    {"mnuStyle", "mnuTextColor"},
    {"mnuStyle", "mnuTextBackground"},
    {"mnuStyle", "mnuAlignment", Sub},
    {"mnuAlignment", "mnuJustifyLeft", Check},
    {"mnuAlignment", "mnuJustifyCenter", Check},
    {"mnuAlignment", "mnuJustifyRight", Check},
    {"mnuAlignment", "mnuJustifyBlock", Check},
    {"mnuStyle", "mnuList", Check},
    {"mnuStyle", "mnuNumberedList", Check},
    {"mnuStyle", "mnuBulletsDlg"},
    {"mnuStyle", "mnuIncLeftIndent"},
    {"mnuStyle", "mnuDecLeftIndent"},
    {"mnuStyle", "mnuFontStyles", Sub},
    {"mnuFontStyles", "mnuEditFontStyle"},
    {"mnuStyle", "mnuHighlightAllUrls"},
    // Insert
    {"mnuInsert", "mnuInsertDate"},
    {"mnuInsert", "mnuInsertSpecifiedDate"},
    {"mnuInsert", "mnuInsertTime"},
    {"mnuInsert", "mnuTextUserDef1"},
    {"mnuInsert", "mnuTextUserDef2"},
    {"mnuInsert", "mnuTextUserDef3"},
    {"mnuInsert", "mnuTextUserDef4"},
    {"mnuInsert", "mnuTextUserDef5"},
    {"mnuInsert", "mnuInsertImage"},
    {"mnuInsert", "mnuAddReferenceToNote"},
    {"mnuInsert", "mnuInsertFile"},
    {"mnuInsert", "mnuInsertHyperlink"},
    {"mnuInsert", "mnuInsertSymbol"},
    {"mnuInsert", "mnuInsertHorizontalLine"},
    {"mnuInsert", "mnuInsertPageBreak"},
    // Table (the table commands create most of it)
    {"mnuTable", "mnuTableInsert"},
    {"mnuTable", "mnuTableProperties"},
    {"mnuTable", "mnuTableInsertRow"},
    {"mnuTable", "mnuTableInsertRowBelow"},
    {"mnuTable", "mnuTableInsertCol"},
    {"mnuTable", "mnuTableInsertColRight"},
    {"mnuTable", "mnuTableDeleteRow"},
    {"mnuTable", "mnuTableDeleteCol"},
    {"mnuTable", "mnuTableDeleteTable"},
    {"mnuTable", "mnuTableSelectTable"},
    {"mnuTable", "mnuTableMergeCells"},
    {"mnuTable", "mnuTableSplitCells"},
    {"mnuTable", "mnuTableBorder", Sub},
    {"mnuTableBorder", "mnuTableBorderAll"},
    {"mnuTableBorder", "mnuTableBorderBorder"},
    {"mnuTableBorder", "mnuTableBorderNone"},
    {"mnuTableBorder", "mnuTableBorderLeft"},
    {"mnuTableBorder", "mnuTableBorderRight"},
    {"mnuTableBorder", "mnuTableBorderTop"},
    {"mnuTableBorder", "mnuTableBorderBottom"},
    {"mnuTable", "mnuTableAutoSizeAll"},
    {"mnuTable", "mnuTableDefaultSizeAll"},
    {"mnuTable", "mnuTableInsertFormula", Sub},
    {"mnuTableInsertFormula", "mnuTableInsertSum"},
    {"mnuTableInsertFormula", "mnuTableInsertAvg"},
    {"mnuTableInsertFormula", "mnuTableInsertCount"},
    {"mnuTableInsertFormula", "mnuTableInsertMax"},
    {"mnuTableInsertFormula", "mnuTableInsertMin"},
    {"mnuTable", "mnuTableRemoveFormula"},
    {"mnuTable", "mnuTableFormatCells"},
    {"mnuTable", "mnuCopyWholeTableToClipboard"},
    {"mnuTable", "mnuPasteWholeTableFromClipboard"},
    // View
    {"mnuView", "mnuMaximize"},
    {"mnuView", "mnuViewSpecialCharacters", Check},
    {"mnuView", "mnuViewRuler", Check},
    {"mnuView", "mnuLineBreak", Sub},
    {"mnuLineBreak", "mnuLineBreakOnWindow", Check},
    {"mnuLineBreak", "mnuLineBreakOnPrinterMargin", Check},
    {"mnuView", "mnuToolsPanel", Sub},
    {"mnuToolsPanel", "mnuSelectFilePanel"},
    {"mnuToolsPanel", "mnuGlobalSearchPanel"},
    {"mnuToolsPanel", "mnuGroups"},
    {"mnuToolsPanel", "mnuClips"},
    // Tools
    {"mnuTools", "mnuToolsEdit"},
    {"mnuTools", "mnuWeckerEinstellungen"},
    {"mnuTools", "mnuWeckerNeu"},
    {"mnuTools", "mnuShowToday"},
    {"mnuTools", "mnuBackup"},
    {"mnuTools", "mnuWordCount"},
    // Options
    {"mnuOptions", "mnuOptionGeneral"},
    {"mnuOptions", "mnuOptionToolbar", Sub},
    {"mnuOptionToolbar", "mnuOptionToolbarCustomize"},
    {"mnuOptionToolbar", "mnuOptionToolbarLock", Check},
    {"mnuOptions", "mnuOptionFolderPaths"},
    {"mnuOptions", "mnuOptionsEnableDragDrop"},
    {"mnuOptions", "mnuLanguage"},
    {"mnuOptions", "mnuOptionSpellingCheck"},

    // The editor's popup.
    {"mnuRight", "mnuRightCut"},
    {"mnuRight", "mnuRightCopy"},
    {"mnuRight", "mnuRightPaste"},
    {"mnuRight", "mnuRightDelete"},
    {"mnuRight", "mnuRightSelectAll"},
    {"mnuRight", "mnuRightReorganize"},
    {"mnuRight", "mnuRightAddReferenceToNote"},
    {"mnuRight", "mnuRightAddTodo"},
    {"mnuRight", "mnuRightOpenLink"},
    {"mnuRight", "mnuRightEditLink"},
    {"mnuRight", "mnuRightHighlightAllUrls"},
    {"mnuRight", "mnuRightFont"},
    {"mnuRight", "mnuRightParagraphDlg"},
    {"mnuRight", "mnuRightBulletsDlg"},
    {"mnuRight", "mnuRightParagraphBorderAndBackground"},
    {"mnuRight", "mnuRightApplyStyle", Sub},
    {"mnuRight", "mnuRightEditStyles"},
    {"mnuRight", "mnuRightEditItemProperties"},
    {"mnuRight", "mnuRightTableProperties"},
    {"mnuRight", "mnuRightSelectTable"},
    {"mnuRight", "mnuRightBookmarks", Sub},
    {"mnuRightBookmarks", "mnuRightBookmarkAdd"},
    {"mnuRightBookmarks", "mnuRightSetBookmark0"},
    {"mnuRightBookmarks", "mnuRightSetBookmark9"},
    {"mnuRightBookmarks", "mnuRightSetBookmark8"},
    {"mnuRightBookmarks", "", Sep},
    {"mnuRightBookmarks", "mnuRightGotoBookmark0"},
    {"mnuRightBookmarks", "mnuRightGotoBookmark9"},
    {"mnuRightBookmarks", "mnuRightGotoBookmark8"},
    {"mnuRightBookmarks", "mnuRightBookmarkGoto"},
    {"mnuRightBookmarks", "", Sep},
    {"mnuRightBookmarks", "mnuRightBookmarkDeleteAll"},
    {"mnuRight", "mnuRightAddWord"},
    {"mnuRight", "mnuRightIgnoreAllWords"},
    {"mnuRight", "mnuRightSpellOptions"},
    // The table grid's popup.
    {"mnuRightGrid", "mnuRightTableOpenLink"},
    {"mnuRightGrid", "mnuRightTableCut"},
    {"mnuRightGrid", "mnuRightTableCopy"},
    {"mnuRightGrid", "mnuRightTablePaste"},
    {"mnuRightGrid", "mnuRightTableDelete"},
    {"mnuRightGrid", "mnuRightTableInsertRow"},
    {"mnuRightGrid", "mnuRightTableAutoSizeAll"},
    {"mnuRightGrid", "mnuRightTableMergeSheetCells"},
    {"mnuRightGrid", "mnuRightTableSplitSheetCells"},
    {"mnuRightGrid", "mnuRightTableBorder", Sub},
    {"mnuRightTableBorder", "mnuRightTableBorderAll"},
    {"mnuRightTableBorder", "mnuRightTableBorderBorder"},
    {"mnuRightTableBorder", "mnuRightTableBorderNone"},
    {"mnuRightTableBorder", "mnuRightTableBorderLeft"},
    {"mnuRightTableBorder", "mnuRightTableBorderRight"},
    {"mnuRightTableBorder", "mnuRightTableBorderTop"},
    {"mnuRightTableBorder", "mnuRightTableBorderBottom"},
    {"mnuRightGrid", "mnuRightTableInsert", Sub},
    {"mnuRightTableInsert", "mnuRightTableInsertSUM"},
    {"mnuRightTableInsert", "mnuRightTableInsertAVERAGE"},
    {"mnuRightTableInsert", "mnuRightTableInsertCOUNT"},
    {"mnuRightTableInsert", "mnuRightTableInsertMAX"},
    {"mnuRightTableInsert", "mnuRightTableInsertMIN"},
    {"mnuRightGrid", "mnuRightTableRemoveFormula"},
    {"mnuRightGrid", "mnuRightTableFormat"},
    // The note tree's popup.
    {"mnuRightFile", "mnuRightFileNew", Sub},
    {"mnuRightFileNew", "mnuRightNewNote"},
    {"mnuRightFileNew", "mnuRightNewTable"},
    {"mnuRightFileNew", "mnuRightNewGraph"},
    {"mnuRightFileNew", "mnuRightNewFolder"},
    {"mnuRightFile", "mnuRightOpenInNewTab"},
    {"mnuRightFile", "mnuRightFileRename"},
    {"mnuRightFile", "mnuRightFileDelete"},
    {"mnuRightFile", "mnuRightRestoreBAK"},
    {"mnuRightFile", "mnuEncrypt"},
    {"mnuRightFile", "mnuDecrypt"},
    // The tabs' popup.
    {"mnuRightTab", "mnuRightTabNew"},
    {"mnuRightTab", "mnuRightTabClose"},
    {"mnuRightTab", "mnuRightTabCloseAll"},
    {"mnuRightTab", "mnuRightTabCloseWithoutSaving"},
    {"mnuRightTab", "mnuRightTabSelectNoteInFolderPane"},
    {"mnuRightTab", "mnuLockTab"},
    // Global search, groups and clips.
    {"pbRightGlobalSearch", "pbRightGlobalSearchOpen"},
    {"mnuRightClip", "mnuRightClipUse"},
    {"mnuRightClip", "mnuRightClipEdit"},
    {"mnuRightClip", "mnuRightClipRename"},
    {"mnuRightClip", "mnuRightClipDelete"},
    // The diagram's popup and toolbar.
    {"mnuRightGraph", "mnuRightGraphEdit"},
    {"mnuRightGraph", "mnuRightGraphCut"},
    {"mnuRightGraph", "mnuRightGraphCopy"},
    {"mnuRightGraph", "mnuRightGraphPaste"},
    {"mnuRightGraph", "mnuRightGraphDelete"},
    {"mnuRightGraph", "mnuRightGraphBringToFront"},
    {"mnuRightGraph", "mnuRightGraphBringToBack"},
    {"mnuRightGraph", "mnuRightGraphPicture"},
    {"mnuRightGraph", "mnuDiagramElements", Sub},
    {"mnuDiagramElements", "mnuGraphIdle", Check},
    {"mnuDiagramElements", "mnuGraphRect", Check},
    {"mnuDiagramElements", "mnuGraphLine", Check},
    {"mnuDiagramElements", "mnuGraphLineEcke", Check},
    {"mnuDiagramElements", "mnuGraphKurve", Check},
    {"mnuRightGraph", "mnuDiagramAutoPaintArrow", Check},
    {"mnuRightGraph", "mnuDiagramStartArrow", Sub},
    {"mnuDiagramStartArrow", "mnuDiagramStartArrowNone"},
    {"mnuDiagramStartArrow", "mnuDiagramStartArrowSolidArrow"},
    {"mnuDiagramStartArrow", "mnuDiagramStartArrowLineArrow"},
    {"mnuDiagramStartArrow", "mnuDiagramStartArrowEllipsis"},
    {"mnuDiagramStartArrow", "mnuDiagramStartArrowRectangle"},
    {"mnuDiagramStartArrow", "mnuDiagramStartArrowDiamond"},
    {"mnuRightGraph", "mnuDiagramEndArrow", Sub},
    {"mnuDiagramEndArrow", "mnuDiagramEndArrowNone"},
    {"mnuDiagramEndArrow", "mnuDiagramEndArrowSolidArrow"},
    {"mnuDiagramEndArrow", "mnuDiagramEndArrowLineArrow"},
    {"mnuDiagramEndArrow", "mnuDiagramEndArrowEllipsis"},
    {"mnuDiagramEndArrow", "mnuDiagramEndArrowRectangle"},
    {"mnuDiagramEndArrow", "mnuDiagramEndArrowDiamond"},
    {"TBGraph", "mnuDgrAligLeft"},
    {"TBGraph", "mnuDgrAlignHCenter"},
    {"TBGraph", "mnuDgrAlignRight"},
    {"TBGraph", "mnuDgrAlignTop"},
    {"TBGraph", "mnuDgrAlignVCenter"},
    {"TBGraph", "mnuDgrAlignBottom"},
    {"TBGraph", "mnuDgrSameWidth"},
    {"TBGraph", "mnuDgrSameHeight"},
    {"TBGraph", "mnuDgrSameSize"},
    // The to-do grid's popup.
    {"mnuRightTodo", "pbRightTodoNew"},
    {"mnuRightTodo", "pbRightTodoEdit"},
    {"mnuRightTodo", "mnuRightTodoQuickEdit"},
    {"mnuRightTodo", "pbRightTodoDelete"},
    {"mnuRightTodo", "pbRightTodoRestoreFromTrash"},
    {"mnuRightTodo", "mnuRightTodoPriority", Sub},
    {"mnuRightTodoPriority", "mnuRightTodoPriorityUrgent"},
    {"mnuRightTodoPriority", "mnuRightTodoPriorityHigh"},
    {"mnuRightTodoPriority", "mnuRightTodoPriorityNormal"},
    {"mnuRightTodoPriority", "mnuRightTodoPriorityLow"},
    {"mnuRightTodo", "mnuRightTodoCompletion", Sub},
    {"mnuRightTodoCompletion", "pbRightTodoCompletionIncrease"},
    {"mnuRightTodoCompletion", "pbRightTodoCompletionDecrease"},
    {"mnuRightTodo", "mnuRightTodoGroup", Sub},
    {"mnuRightTodo", "pbRightTodoShowGroup"},
    {"mnuRightTodo", "pbRightTodoRemoveGroupFilter"},
    {"mnuRightTodo", "mnuTodoShowInputLine", Check},
    {"mnuRightTodo", "mnuTodoShowNoteField", Check},
    {"mnuRightTodo", "mnuTodoColumns", Sub},
    {"mnuTodoColumns", "mnuTodoShowColumnPriority", Check},
    {"mnuTodoColumns", "mnuTodoShowColumnGroup", Check},
    {"mnuTodoColumns", "mnuTodoShowColumnDueDate", Check},
    {"mnuTodoColumns", "mnuTodoShowColumnCompletion", Check},
    {"mnuTodoColumns", "mnuTodoShowColumnFinished", Check},
    {"mnuTodoColumns", "mnuTodoShowColumnMemo", Check},
    // The calendar's popup.
    {"mnuRightPlanner", "pbRightPlannerNew"},
    {"mnuRightPlanner", "pbRightPlannerEdit"},
    {"mnuRightPlanner", "pbRightPlannerDelete"},
    // The contacts' popup.
    {"mnuRightAdr", "mnuRightAdrNew"},
    {"mnuRightAdr", "mnuRightAdrEdit"},
    {"mnuRightAdr", "mnuRightAdrDelete"},
    {"mnuRightAdr", "mnuAdrColumns", Sub},
    {"mnuAdrColumns", "mnuAdrShowColumnImage", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnName", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnCompany", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnAddress", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnStreet", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnCountry", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnPhone1", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnPhone2", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnEMail", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnHomepage", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnNickname", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnBirthday1", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnBirthday2", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnBirthday3", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnBirthday4", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnBirthday5", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnInfo", Check},
    {"mnuAdrColumns", "mnuAdrShowColumnMemo", Check},

    // The toolbars of the dock.
    {"TBFile", "pbNoteLocation"},
    {"TBFile", "pbDefaultNoteFolder"},
    {"TBFile", "pbNew"},
    {"TBFile", "pbNewTable"},
    {"TBFile", "pbNewDiagram"},
    {"TBFile", "pbNewFolder"},
    {"TBFile", "pbPasteAsNewNote"},
    {"TBFile", "pbSave"},
    {"TBFile", "pbSaveAll"},
    {"TBFile", "pbPrint"},
    {"TBFile", "pbPrintPreview"},
    {"TBEdit", "pbUndo"},
    {"TBEdit", "pbRedo"},
    {"TBEdit", "pbCut"},
    {"TBEdit", "pbCopy"},
    {"TBEdit", "pbPaste"},
    {"TBEdit", "pbSpellCheck"},
    {"TBEdit", "pbLiveSpelling", Check},
    {"TBEdit", "pbGotoBookmark"},
    {"TBStyle", "pbBold", Check},
    {"TBStyle", "pbItalic", Check},
    {"TBStyle", "pbUnderlined", Check},
    {"TBStyle", "pbStrikeout", Check},
    {"TBStyle", "pbJustifyLeft", Check},
    {"TBStyle", "pbJustifyCenter", Check},
    {"TBStyle", "pbJustifyRight", Check},
    {"TBStyle", "pbJustifyBlock", Check},
    {"TBStyle", "pbPunkte", Check},
    {"TBStyle", "pbNumberedList", Check},
    {"TBStyle", "pbIncIndent"},
    {"TBStyle", "pbDecIndent"},
    {"TBColor", "pbBlack", Check},
    {"TBColor", "pbRed", Check},
    {"TBColor", "pbGreen", Check},
    {"TBColor", "pbBlue", Check},
    {"TBTable", "pbTableInsert"},
    {"TBTable", "pbTableProperties"},
    {"TBTable", "pbTableInsertRow"},
    {"TBTable", "pbTableInsertCol"},
    {"TBTable", "pbTableDeleteRow"},
    {"TBTable", "pbTableDeleteCol"},
    {"TBTools", "pbAlarm"},
    {"TBTools", "pbAlarmNew"},
    {"TBTools", "pbBackup"},
};

// Separators at the start or end of a menu, or after another separator.
void dropStraySeparators(QWidget* menu)
{
    // The last entry that stays in the menu, null until one does. A separator is dropped when this
    // is null (start of the menu) or is itself a separator (a run of them): Sep, A, Sep, Sep, B,
    // Sep becomes A, Sep, B, the final one going after the loop.
    QAction* last = nullptr;
    // actions() returns a list by value, so removing entries from the menu inside the loop does
    // not disturb the iteration.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() && (!last || last->isSeparator())) {
            menu->removeAction(action);
            // removeAction only takes the action out of the widget and leaves the object alive. It
            // is deleted here only if this menu owns it; a separator with another parent stays
            // with its owner.
            if (action->parent() == menu)
                delete action;
            // Skips the assignment below, so that last does not point to a separator just removed
            // and perhaps deleted.
            continue;
        }
        last = action;
    }
    // At most one separator can be left at the end, as the loop has already reduced each run to
    // one, so a single check is enough. In an empty menu last is null and nothing happens.
    if (last && last->isSeparator()) {
        menu->removeAction(last);
        if (last->parent() == menu)
            delete last;
    }
}

} // namespace

// Lists the name column without the separators, whether the object was created by an area or by
// createCaptionedItems, and even if it does not exist because its parent is missing. Menus and
// toolbars that occur only as a parent, such as mnuFile or TBFile, are not in the list.
QStringList MenuStructureNames()
{
    QStringList names;
    for (const Place& place : MenuStructure)
        if (place.kind != Kind::Separator)
            names << QLatin1String(place.name);
    return names;
}

// Must run once, after the areas have made their items and after the Action members used below are
// set. On a second call the rows would be skipped because their names exist, but the connections
// made after the loop would be added again and their handlers would run twice for one click.
void TfrmMain::createCaptionedItems()
{
    // What exists already, by name.
    QHash<QString, QObject*> existing;
    // The search is recursive, so items inside submenus and toolbars are found too. If two of
    // these objects share a name, the one visited last is kept, because insert replaces the
    // earlier value.
    for (QObject* object : findChildren<QObject*>()) {
        const QString name = object->objectName();
        // Only these three types count as existing. Another kind of object with the same name does
        // not stop a row from being created.
        if (!name.isEmpty() && (qobject_cast<QAction*>(object) || qobject_cast<QMenu*>(object) ||
                                qobject_cast<QToolBar*>(object)))
            existing.insert(name, object);
    }
    // The submenus made by this call. Separator rows are honoured only for these; a menu filled by
    // an area keeps the separators that the area gave it.
    QSet<QWidget*> createdHere;

    // The existing command of the same purpose, where there is one.
    auto runs = [](QAction* item, QAction* command) {
        // The signal connected below reports only later changes, so the present state has to be
        // copied first. Only the enabled state is mirrored, not a check mark; no name in the
        // commands table belongs to a Check row.
        item->setEnabled(command->isEnabled());
        // The command is the context object of the connection, so the connection ends when the
        // command is destroyed and the lambda cannot call a dangling pointer.
        connect(item, &QAction::triggered, command, [command] { command->trigger(); });
        connect(command, &QAction::enabledChanged, item, &QAction::setEnabled);
    };
    // The pointers are read when this table is built, so each action must be set by then. A null
    // entry is not an error: the lookup below tests the pointer, and the item then falls through
    // to the last branch and stays disabled. Two items may share one command, as mnuPrint and
    // pbPrint do.
    const QHash<QString, QAction*> commands = {
        {QStringLiteral("mnuNewTab"), ActionNewTab},
        {QStringLiteral("mnuCloseTab"), ActionCloseTab},
        {QStringLiteral("mnuCloseAllTabs"), ActionCloseAllTabs},
        {QStringLiteral("mnuReloadNoteList"), ActionRefreshNotelist},
        {QStringLiteral("mnuPrint"), ActionPrint},
        {QStringLiteral("pbPrint"), ActionPrint},
        {QStringLiteral("pbPrintPreview"), ActionPrintPreview},
        {QStringLiteral("mnuSelectFilePanel"), ActionSelectFolderPanel},
        {QStringLiteral("mnuMoveToTray"), ActionToTraybar},
        {QStringLiteral("mnuShowToday"), ActionShowToday},
        {QStringLiteral("mnuWeckerEinstellungen"), ActionAlarmOpenList},
        {QStringLiteral("pbAlarm"), ActionAlarmOpenList},
        {QStringLiteral("mnuSaveAll"), ActionSaveAll},
        {QStringLiteral("pbSaveAll"), ActionSaveAll},
        {QStringLiteral("mnuBackup"), ActionBackup},
        {QStringLiteral("pbBackup"), ActionBackup},
    };
    // Items that call a method of the window directly because no QAction is named for them here.
    // Unlike items tied to a command, they follow no other action's enabled state and start out
    // enabled.
    const QHash<QString, void (TfrmMain::*)()> handlers = {
        {QStringLiteral("mnuNextFile"), &TfrmMain::ActionNextFileExecute},
        {QStringLiteral("mnuPrevFile"), &TfrmMain::ActionPrevFileExecute},
        {QStringLiteral("mnuRightOpenInNewTab"), &TfrmMain::mnuRightOpenInNewTabClick},
        {QStringLiteral("mnuOptionToolbarCustomize"), &TfrmMain::mnuOptionToolbarCustomizeClick},
        {QStringLiteral("mnuOptionGeneral"), &TfrmMain::mnuOptionGeneralClick},
        {QStringLiteral("mnuExit"), &TfrmMain::mnuExitClick},
        {QStringLiteral("mnuEditFontStyle"), &TfrmMain::mnuEditStylesClick},
    };

    // The delete-selection command of the notes module (the editor's, the
    // grid's and the diagram's Delete run it): the selection of an editable
    // note goes.
    const QSet<QString> deleteItems = {QStringLiteral("mnuEditDelete"), QStringLiteral("mnuRightDelete"),
                                       QStringLiteral("mnuRightTableDelete"), QStringLiteral("mnuRightGraphDelete")};
    // Both conditions are tested when the item is triggered, not when it is created, so one lambda
    // serves whichever note is current at that moment. With another module active, with no current
    // note, or with one that is not a TMyNote, it does nothing.
    auto deleteSelection = [this] {
        if (!IsNotesModule())
            return;
        if (auto* note = dynamic_cast<TMyNote*>(CurrentNote()))
            note->DeleteSelection();
    };

    // The order of the rows matters here: each pass sees in existing what the earlier passes have
    // added, which is how the rows of a new submenu find their parent.
    for (const Place& place : MenuStructure) {
        const QString parentName = QLatin1String(place.parent);
        // An unknown name gives null, and qobject_cast of null is null again, so a missing parent
        // and one that is neither menu nor toolbar both end in the same skip. If a submenu's name
        // already belongs to a plain action, the rows below it are skipped this way too.
        QObject* parentObject = existing.value(parentName);
        auto* parentMenu = qobject_cast<QMenu*>(parentObject);
        auto* parentToolbar = qobject_cast<QToolBar*>(parentObject);
        QWidget* parent = parentMenu ? static_cast<QWidget*>(parentMenu) : parentToolbar;
        if (!parent)
            continue;
        // Handled before the name check because separators all share the empty name. A separator
        // gets no position search; it is appended at the present end of the submenu.
        if (place.kind == Kind::Separator) {
            if (createdHere.contains(parent)) {
                auto* separator = new QAction(parent);
                separator->setSeparator(true);
                parent->addAction(separator);
            }
            continue;
        }
        const QString name = QLatin1String(place.name);
        // What an area has created is left as it is, with its position, its command and its
        // enabled state.
        if (existing.contains(name))
            continue;

        // In its place: after the nearest item before it in the structure
        // that this menu holds already.
        QAction* before = nullptr;
        // Read anew for each row, since earlier rows may have added, moved or deleted actions of
        // this parent. The list is a snapshot and is not used again after dropStraySeparators,
        // which may delete separators it still holds.
        const QList<QAction*> present = parent->actions();
        bool seen = false;
        // Looks only at rows below the current one that have the same parent. Suppose an area gave
        // mnuFile just mnuSave and mnuExit. For mnuCloseTab the first later sibling present is
        // mnuSave, so it goes before mnuSave; mnuCloseAllTabs then also goes before mnuSave and so
        // lands behind mnuCloseTab. The table order results without any sorting.
        for (const Place& other : MenuStructure) {
            if (&other == &place) {
                seen = true;
                continue;
            }
            if (!seen || QLatin1String(other.parent) != parentName || other.kind == Kind::Separator)
                continue;
            // The first later sibling already present: insert before it.
            QObject* sibling = existing.value(QLatin1String(other.name));
            QAction* siblingAction = qobject_cast<QAction*>(sibling);
            // A submenu appears in its parent's actions() as its menuAction, so that action, not
            // the QMenu, has to be compared and used as the position.
            if (auto* siblingMenu = qobject_cast<QMenu*>(sibling))
                siblingAction = siblingMenu->menuAction();
            // A sibling can exist in the window and still sit in another menu. It is then no valid
            // position: insertAction would not find it in this parent and would append the new
            // item at the end.
            if (siblingAction && present.contains(siblingAction)) {
                before = siblingAction;
                break;
            }
        }

        if (place.kind == Kind::Submenu) {
            auto* menu = new QMenu(parent);
            menu->setObjectName(name);
            // The menu's own action gets a name of its own, for example mnuFileNewItem for
            // mnuFileNew, so that the plain name stands for the QMenu alone.
            menu->menuAction()->setObjectName(name + QStringLiteral("Item"));
            // Items of this submenu that an area put straight into the
            // parent menu move into it; the submenu takes the place of the
            // first of them.
            QList<QAction*> children;
            // Collected in table order, not in the order the parent menu shows them. The first of
            // them in the table therefore decides where the submenu goes, and the moved items
            // follow the table's order inside it.
            for (const Place& child : MenuStructure)
                if (QLatin1String(child.parent) == name && child.kind != Kind::Separator)
                    if (auto* action = qobject_cast<QAction*>(existing.value(QLatin1String(child.name))))
                        if (present.contains(action))
                            children << action;
            if (!children.isEmpty()) {
                // Overrides the position found by the sibling search. If mnuEdit holds mnuFind1,
                // mnuBookmarkAdd, mnuGotoBookmark0 and mnuReplace, the submenu mnuBookmarks is put
                // before mnuBookmarkAdd, both bookmark items move into it, and mnuEdit is left
                // with mnuFind1, mnuBookmarks, mnuReplace.
                before = children.first();
                // Has to come before the items are taken out: once the first child has left the
                // parent, it can no longer mark the position and the submenu would be appended at
                // the end.
                parent->insertAction(before, menu->menuAction());
                for (QAction* child : std::as_const(children)) {
                    // An action may be shown by several widgets at once, so without this the item
                    // would appear in both menus. Only the display changes; the action keeps its
                    // parent object, its connections and its shortcut.
                    parent->removeAction(child);
                    menu->addAction(child);
                }
                // Moving items out can leave separators side by side. From child, Sep, child, Sep,
                // B there remains submenu, Sep, Sep, B, which becomes submenu, Sep, B.
                dropStraySeparators(parent);
            } else {
                // With nothing to move, the sibling search decides. A null position means that no
                // later sibling is present, and insertAction then appends.
                parent->insertAction(before, menu->menuAction());
            }
            // From here on the rows below that name this submenu as parent find it, and rows of
            // its own menu can use it as a position.
            existing.insert(name, menu);
            createdHere.insert(menu);
            continue;
        }
        auto* item = new QAction(parent);
        item->setObjectName(name);
        item->setCheckable(place.kind == Kind::Check);
        // The widget only shows the action; its ownership comes from the parent passed to the
        // constructor. A null position appends, which is the usual case in a submenu filled from
        // empty.
        parent->insertAction(before, item);
        existing.insert(name, item);
        // The branches are tried in this order and the first match wins: a command action, a
        // method of the window, the toolbar lock, the delete items, and last the disabled
        // placeholder. A name without an entry gives a null pointer in either lookup and moves on
        // to the next branch.
        if (QAction* command = commands.value(name)) {
            runs(item, command);
        } else if (auto handler = handlers.value(name)) {
            connect(item, &QAction::triggered, this, handler);
        } else if (name == QLatin1String("mnuOptionToolbarLock")) {
            // Connected below (it shows the lock as its check mark).
        } else if (deleteItems.contains(name)) {
            connect(item, &QAction::triggered, this, deleteSelection);
        } else {
            // Its command is still to come: the item stays disabled, also
            // when the state updates of an area enable items by name, until
            // the area that brings the command clears PendingCommand.
            item->setProperty("PendingCommand", true);
            item->setEnabled(false);
            // Enabling the item emits changed, and the lambda disables it again at once. That
            // second change runs the lambda once more, but isEnabled() is then false, so it ends
            // there. An area that brings the command must clear the property first and enable the
            // item afterwards; clearing alone does not enable it, and enabling first is undone.
            connect(item, &QAction::changed, item, [item] {
                if (item->isEnabled() && item->property("PendingCommand").toBool())
                    item->setEnabled(false);
            });
        }
    }

    // The items of the toolbar commands.
    mnuOptionToolbar = findChild<QMenu*>(QStringLiteral("mnuOptionToolbar"));
    mnuOptionToolbarCustomize = findChild<QAction*>(QStringLiteral("mnuOptionToolbarCustomize"));
    mnuOptionToolbarLock = findChild<QAction*>(QStringLiteral("mnuOptionToolbarLock"));
    if (mnuOptionToolbarLock) {
        // Connected to triggered, which a click emits but setChecked does not, so setting the mark
        // from code cannot start the lock command.
        connect(mnuOptionToolbarLock, &QAction::triggered, this, [this](bool checked) {
            // The command sets the check mark itself.
            const QSignalBlocker blocker(mnuOptionToolbarLock);
            // Qt flips the mark of a checkable action before it emits triggered. On a click on the
            // unchecked item, checked arrives as true and the mark goes back to false here, so
            // mnuOptionToolbarLockClick starts from the state before the click. The blocker keeps
            // this step back from sending signals.
            mnuOptionToolbarLock->setChecked(!checked);
            mnuOptionToolbarLockClick();
        });
        // Takes over the state of the other lock item, so that both agree from the start.
        // mnuLockToolbar must exist by now, as it is used without a null check.
        mnuOptionToolbarLock->setChecked(mnuLockToolbar->isChecked());
    }
    // Runs the same method as the item mnuOptionToolbarCustomize when that one is created by the
    // table, so both entries lead to one handler.
    connect(mnuCustomizeToolbar, &QAction::triggered, this, &TfrmMain::mnuOptionToolbarCustomizeClick);

    // A note toolbar shows once it holds buttons.
    for (QToolBar* toolbar : {TBFile, TBEdit, TBStyle, TBFont, TBTools, TBColor, TBTable})
        if (!toolbar->actions().isEmpty())
            toolbar->setVisible(true);
}

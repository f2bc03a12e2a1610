// The captions of the main window from the language texts: every menu
// item, toolbar, button, label, panel header, tab, column header and hint
// that has a language text gets it here, so the window follows the chosen
// language file. ApplyLanguage runs at creation and again after a change of
// language; each run sets every text afresh.
//
// Notation of the table: "..." follows the caption of an item that opens a
// dialog; a TAB separates a menu item's caption from the shortcut text
// shown at its right (the key binding itself belongs to the command).
#include "main.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

#include "MyExceptionHandler.h"
#include "QVNextGrid.h"
#include "QVPageControl.h"
#include "QVPanel.h"
#include "main_captions.h"
#include "main_navigationbar.h"
#include "main_search_dialogs.h"
#include "main_todo.h"
#include "myRaize.h"
#include "myTaskDialog.h"
#include "myglobal.h"
#include "mynote.h"
#include "mysptbx.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "notetree.h"

namespace {

// One row of the tables in ApplyLanguage: a component name paired with the text it is to get. The
// same struct serves the captions, the grid column headers, the hints and the shortcut texts. What
// a row means depends only on the loop that walks its table.
struct Caption
{
    // Points at a string literal, so the row owns nothing and needs no cleanup. The loops compare
    // it as Latin-1, so names must stay plain ASCII and match the object name exactly, including
    // upper and lower case.
    const char* name;
    // Holds the finished text, put together when the row is built: language text, dots and
    // shortcut part are already joined, so the loops hand it on unchanged.
    QString text;
};

// Gives the shortcut part of a menu caption, to be added after the text and any dots. For example,
// GetText(2217) + dots + key("Ctrl+M") ends in "...", a TAB and "Ctrl+M". It only produces display
// text, so a changed key binding needs the matching text changed here too.
QString key(const char* shortcutText)
{
    return QLatin1Char('\t') + QLatin1String(shortcutText);
}

// The components of the window by name (several may share one).
QMultiHash<QString, QObject*> componentsByName(QObject* window)
{
    // A multi-hash, because a plain hash would keep just one of several objects with the same name
    // and leave the others in the old language.
    QMultiHash<QString, QObject*> components;
    // The search goes through the whole tree below the window, so actions and menus owned by a
    // nested widget are found too. The window itself is not in the result, and neither is an
    // object without a parent chain up to the window; such a component has to get its texts in
    // some other way.
    for (QObject* object : window->findChildren<QObject*>())
        if (!object->objectName().isEmpty())
            components.insert(object->objectName(), object);
    return components;
}

// The page control a page belongs to, when it is one of its pages.
QTabWidget* pageControlOf(QWidget* page)
{
    // A QTabWidget does not own its pages directly: it keeps them in an inner QStackedWidget, so
    // the tab widget is the page's grandparent. A widget without a parent, or with one of another
    // type, gives null here and the function ends with null.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* pages = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    // Having the right grandparent is not enough. The indexOf test confirms that the widget really
    // is a page, so callers can use the index for tabText and setTabText without testing for -1
    // again.
    return pages && pages->indexOf(page) >= 0 ? pages : nullptr;
}

// The chosen language file carries its ampersands doubled for menus and
// buttons; places that show a text as it stands read them single.
QString asShown(const QString& text)
{
    // Works on a copy, since replace changes the string in place. "Find && Replace" becomes "Find
    // & Replace", while a single "&" stays as it is. Use it only for places that draw text
    // literally: in a menu or button the single "&" left over would be taken as an accelerator
    // mark and disappear.
    return QString(text).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace

// Finds the kind of component by trying casts in turn and sets the text in the property that kind
// shows. The order matters: the test for a plain QWidget has to stay last, because menus,
// toolbars, buttons and labels are widgets too and would end there. A null component fails every
// cast and nothing happens. A new kind of widget needs its branch above that last one, and a
// matching one in ComponentCaption if its text is to be read back.
void SetComponentCaption(QObject* component, const QString& text)
{
    // Menus are tested first. The title is also the text of the entry that opens the menu from its
    // parent, so submenu entries need no row of their own.
    if (auto* menu = qobject_cast<QMenu*>(component)) {
        menu->setTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(component)) {
        // Replaces the whole text, including a TAB with shortcut text or an accelerator mark from
        // an earlier run. ApplyLanguage relies on this when it adds shortcut texts and
        // accelerators again afterwards.
        action->setText(text);
    } else if (auto* toolbar = qobject_cast<QToolBar*>(component)) {
        // The title keeps its doubled ampersands because Qt copies it to the toolbar's toggle
        // action, and as a menu text that reads "&&" as one "&". ComponentCaption returns this
        // title, not the accessible name.
        toolbar->setWindowTitle(text);
        // The accessible name is passed on literally, without accelerator handling, so it needs
        // the single form.
        toolbar->setAccessibleName(asShown(text));
    } else if (qobject_cast<QLineEdit*>(component) || qobject_cast<QCalendarWidget*>(component)) {
        // An entry line shows its prompt only while it is empty, which its
        // view knows; the month calendar has no caption of its own.
    } else if (auto* button = qobject_cast<QAbstractButton*>(component)) {
        // A single "&" in the text makes the following letter the button's shortcut, and Qt
        // replaces the button's previous shortcut on each setText, clearing it if the text has no
        // mark. A shortcut set separately on such a button must therefore be set again after a
        // language change.
        button->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(component)) {
        // Group box titles treat "&" as a button does, so the doubled form is passed on as it is.
        box->setTitle(text);
    } else if (auto* group = qobject_cast<TRzGroup*>(component)) {
        group->SetCaption(asShown(text)); // drawn as it stands
    } else if (auto* panel = qobject_cast<TQVPanel*>(component)) {
        // The panel header receives the single form, as the group caption above does.
        // ComponentCaption therefore gives back "&" for these two where the language text had
        // "&&".
        panel->SetMyHeaderCaption(asShown(text));
    } else if (auto* sheet = qobject_cast<TQVTabSheet*>(component)) {
        // Unlike the group and the panel, the sheet receives the text with its ampersands still
        // doubled. This branch must come before the plain widget case, which would look for a
        // surrounding QTabWidget instead of calling the sheet's own SetCaption.
        sheet->SetCaption(text);
    } else if (auto* label = qobject_cast<QLabel*>(component)) {
        // A label takes "&" as a key only when it names a field.
        label->setText(label->buddy() ? text : asShown(text));
    } else if (auto* widget = qobject_cast<QWidget*>(component)) {
        // A plain widget has no caption itself, but as a page of a QTabWidget its text belongs on
        // the tab. For any other widget pageControlOf returns null and the text is dropped without
        // notice, so a row naming such a widget has no effect.
        if (QTabWidget* pages = pageControlOf(widget))
            pages->setTabText(pages->indexOf(widget), text);
    }
}

// Sets the tool tip by the same kind of cast chain as SetComponentCaption, but with three cases,
// since every widget has a tool tip. Tool tips know no accelerator marks, so each branch passes
// the text through asShown. An action without a tool tip of its own shows one made from its text;
// setting one here replaces that.
void SetComponentHint(QObject* component, const QString& hint)
{
    // A menu is a widget as well, so it has to be caught before the widget case. Its hint goes to
    // menuAction, the entry by which the menu appears in its parent menu or menu bar, and not to
    // the popup window.
    if (auto* menu = qobject_cast<QMenu*>(component))
        menu->menuAction()->setToolTip(asShown(hint));
    else if (auto* action = qobject_cast<QAction*>(component))
        action->setToolTip(asShown(hint));
    else if (auto* widget = qobject_cast<QWidget*>(component))
        widget->setToolTip(asShown(hint));
}

// Reads back what SetComponentCaption stored, with the casts in the same order so that both choose
// the same property. ApplyLanguage uses it to append a shortcut text to a caption already set. The
// result is the stored form: panels, groups and labels without a buddy hold single ampersands, the
// other kinds the doubled ones. Passing such a single form back through SetComponentCaption is
// harmless for them, but it should not be moved to a menu or button.
QString ComponentCaption(const QObject* component)
{
    // For a menu or an action the text comes back whole, including accelerator marks and anything
    // after a TAB. Appending a shortcut is thus only right on a caption freshly set from the
    // table.
    if (auto* menu = qobject_cast<const QMenu*>(component))
        return menu->title();
    if (auto* action = qobject_cast<const QAction*>(component))
        return action->text();
    if (auto* toolbar = qobject_cast<const QToolBar*>(component))
        return toolbar->windowTitle();
    if (auto* button = qobject_cast<const QAbstractButton*>(component))
        return button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(component))
        return box->title();
    if (auto* group = qobject_cast<const TRzGroup*>(component))
        return group->Caption();
    if (auto* panel = qobject_cast<const TQVPanel*>(component))
        return panel->MyHeaderCaption();
    if (auto* sheet = qobject_cast<const TQVTabSheet*>(component))
        return sheet->Caption();
    if (auto* label = qobject_cast<const QLabel*>(component))
        return label->text();
    // The const_casts are there because pageControlOf takes a non-const page; nothing is changed
    // through them. Entry lines and calendars have no branch of their own here and arrive at this
    // point as well, giving an empty text unless they are pages of a tab widget.
    if (auto* widget = qobject_cast<const QWidget*>(component))
        if (QTabWidget* pages = pageControlOf(const_cast<QWidget*>(widget)))
            return pages->tabText(pages->indexOf(const_cast<QWidget*>(widget)));
    // Reached for a null component, for an object that is none of the kinds above, and for a
    // widget that is not a tab page. An empty result therefore cannot be told apart from an empty
    // caption.
    return QString();
}

// Builds the menu text for one of the user's own texts from three parts: the number as
// accelerator, the text shortened to a menu's width, and the shortcut shown at the right. Number 2
// starts with "&2: " and ends in a TAB and "Ctrl+2". UpdateUserTextMenu calls it with 1 to 5.
QString UserTextMenuCaption(int number, const QString& text)
{
    // Up to 30 characters are shown whole. From 31 on, the first 30 are kept and three dots added,
    // so a text of 31 characters is shown as 33. The cut comes before MenuTextAsTyped, so the
    // limit counts characters as the user entered them, and nothing that call may add is cut in
    // half.
    const QString shown = text.size() < 31 ? text : text.left(30) + QStringLiteral("...");
    // The number is filled into the two fixed parts separately and the user's text is joined with
    // "+". Were the text part of the pattern when arg runs, a "%1" typed by the user would be
    // replaced by the number.
    return QStringLiteral("&%1: ").arg(number) + MenuTextAsTyped(shown) +
           QStringLiteral("\tCtrl+%1").arg(number);
}

// The order of the steps carries meaning. ApplyComponentCaptions comes before the tables, so a
// table row has the last word where both set the same component. Captions must be set before
// shortcut texts are appended, column headers before their widths are measured, and accelerators
// come at the end because each new caption wipes out the marks in the old one. Parts of the window
// that may not exist yet are tested for null before use.
void TfrmMain::ApplyLanguage()
{
    // 1. The editor's ready-made commands follow the language file; the
    // note commands re-read their captions below.
    SetEditorActionsLanguage();
    // 2.
    SetTaskDialogButtonCaptions(GetText(1003), GetText(1004), GetText(2572));
    // The report of a fatal end names the language now in use.
    RefreshCrashReportFields();

    // The captions the areas set on their own components.
    ApplyComponentCaptions();

    // 3. Captions and texts by group.
    const QString dots = QStringLiteral("...");
    // This caption has no number in the language texts; the code holds both wordings. It is
    // fetched once and used for the main menu item and the popup item, so the two read alike.
    const QString removeFormula =
        EnglishOrGerman(QStringLiteral("Remove formula"), QStringLiteral("Formel entfernen"));
    // Must stay a local array that is built on each call. Made static, it would call GetText only
    // the first time and keep that language for good. A row may name a component that several
    // places share, and a text number may serve many rows. Rows that use key() already carry their
    // shortcut text, so their names must not appear in the shortcut table of step 7 as well, or
    // the item would get two TABs. The row for colTodoSubject holds the input prompt; the grid
    // column's header gets text 2424 from the column table further down.
    const Caption captions[] = {
        // Toolbar captions
        {"TBFile", GetText(2000)},
        {"TBEdit", GetText(2006)},
        {"TBStyle", GetText(2226)},
        {"TBColor", GetText(2227)},
        {"TBFont", GetText(2158)},
        {"TBTools", GetText(2084)},
        {"TBTable", GetText(2228)},
        // Main menu
        {"mnuFileNew", GetText(1002)},
        {"mnuNewTab", GetText(2229)},
        {"mnuCloseTab", GetText(2230)},
        {"mnuCloseAllTabs", GetText(2231)},
        {"mnuFile", GetText(2000)},
        {"mnuNew", GetText(2068) + dots},
        {"mnuNewTable", GetText(2232) + dots},
        {"mnuSave", GetText(2002)},
        {"mnuSaveAll", GetText(2233)},
        {"mnuRename", GetText(2447) + dots},
        {"mnuDelete", GetText(2003)},
        {"mnuNotesLocations", GetText(2234)},
        {"mnuDefaultNoteFolder", GetText(2210)},
        {"mnuReloadNoteList", GetText(2140)},
        {"mnuPrint", GetText(2029) + dots},
        {"mnuPrintPreview", GetText(2235) + dots},
        {"mnuPrintSettings", GetText(2236) + dots},
        {"mnuNextFile", GetText(2066)},
        {"mnuPrevFile", GetText(2067)},
        {"mnuMoveToTray", GetText(2004)},
        {"mnuExit", GetText(2005)},
        {"mnuFileEncrypt", GetText(2089) + dots},
        {"mnuFileDecrypt", GetText(2090) + dots},
        {"mnuFolderCreate", GetText(2083) + dots},
        {"mnuCloseWithoutSaving", GetText(2120)},
        {"mnuExport", GetText(2448) + dots},
        {"mnuExportAllNotes", GetText(2393) + dots},
        {"mnuSendByMail", GetText(2238) + dots},
        {"mnuNotesByDate", GetText(2359) + dots + key("Ctrl+F5")},
        {"mnuShowToday", GetText(2449) + dots + key("Ctrl+Shift+T")},
        {"mnuEdit", GetText(2006)},
        {"mnuEditUndo", GetText(2069)},
        {"mnuEditRedo", GetText(2137)},
        {"mnuEditCopy", GetText(2007)},
        {"mnuEditPaste", GetText(2008)},
        {"mnuEditPasteSpecial", GetText(2239) + dots},
        {"mnuEditPasteIntoNewNote", GetText(2091)},
        {"mnuEditCut", GetText(2009)},
        {"mnuEditDelete", GetText(1009)},
        {"mnuEditSelectAll", GetText(2057)},
        {"mnuReorganize", GetText(2240)},
        {"mnuEditSortAsc", GetText(2112)},
        {"mnuEditSortDesc", GetText(2113)},
        {"mnuFind1", GetText(2043) + dots},
        {"mnuFindNext", GetText(2093)},
        {"mnuEditGlobalSearch", GetText(2105)},
        {"mnuReplace", GetText(2072) + dots},
        {"mnuSpellCheck", GetText(2241)},
        {"mnuLiveSpelling", GetText(2382) + key("Alt+F7")},
        {"mnuParagraphDlg", GetText(2242) + dots},
        {"mnuParagraphBorderAndBackground", GetText(2243) + dots},
        {"mnuApplyStyle", GetText(2244)},
        {"mnuFontStyles", GetText(2244)},
        {"mnuFontColor", GetText(2245)},
        {"mnuEditStyles", GetText(2246) + dots},
        {"mnuEditFontStyle", GetText(2246) + dots},
        {"mnuBulletsDlg", GetText(2247) + dots},
        {"mnuEditItemProperties", GetText(2248) + dots},
        {"mnuEditLink", GetText(2249) + dots},
        {"mnuBookmarks", GetText(2250)},
        {"mnuBookmarkAdd", GetText(2251) + dots + key("Ctrl+Shift+M")},
        {"mnuSetBookmark0", GetText(2251) + QStringLiteral(" #0") + key("Ctrl+Shift+0")},
        {"mnuSetBookmark9", GetText(2251) + QStringLiteral(" #9") + key("Ctrl+Shift+9")},
        {"mnuSetBookmark8", GetText(2251) + QStringLiteral(" #8") + key("Ctrl+Shift+8")},
        {"mnuGotoBookmark0", GetText(2217) + QStringLiteral(" #0") + key("Ctrl+0")},
        {"mnuGotoBookmark9", GetText(2217) + QStringLiteral(" #9") + key("Ctrl+9")},
        {"mnuGotoBookmark8", GetText(2217) + QStringLiteral(" #8") + key("Ctrl+8")},
        {"mnuBookmarkGoto", GetText(2217) + dots + key("Ctrl+M")},
        {"mnuBookmarkDeleteAll", GetText(2252)},
        {"mnuInsertSpecifiedDate", GetText(2253) + dots},
        {"mnuWordWrap", GetText(2521)},
        {"mnuFont", GetText(2158) + dots},
        {"mnuStyle", GetText(2226)},
        {"mnuBold", GetText(2012)},
        {"mnuItalic", GetText(2013)},
        {"mnuUnderlined", GetText(2014)},
        {"mnuStrikeout", GetText(2135)},
        {"mnuFontEffect", GetText(2254)},
        {"mnuBlack", GetText(2015)},
        {"mnuRed", GetText(2016)},
        {"mnuGreen", GetText(2017)},
        {"mnuBlue", GetText(2018)},
        {"mnuTextColor", GetText(2255)},
        {"mnuTextBackground", GetText(2256)},
        {"mnuList", GetText(2019)},
        {"mnuAlignment", GetText(2257)},
        {"mnuJustifyLeft", GetText(2258)},
        {"mnuJustifyRight", GetText(2259)},
        {"mnuJustifyCenter", GetText(2260)},
        {"mnuJustifyBlock", GetText(2261)},
        {"mnuNumberedList", GetText(2262) + key("Ctrl+Shift+L")},
        {"mnuIncLeftIndent", GetText(2263)},
        {"mnuDecLeftIndent", GetText(2264)},
        {"mnuHighlightAllUrls", GetText(2265) + key("Ctrl+Shift+H")},
        {"mnuInsert", GetText(2020)},
        {"mnuInsertDate", GetText(2021)},
        {"mnuInsertTime", GetText(2022)},
        {"mnuInsertImage", GetText(2180) + dots},
        {"mnuAddReferenceToNote", GetText(2185)},
        {"mnuInsertFile", GetText(2000) + dots},
        {"mnuInsertPageBreak", GetText(2266)},
        {"mnuInsertSymbol", GetText(2267) + dots},
        {"mnuInsertHorizontalLine", GetText(2268)},
        {"mnuInsertHyperlink", GetText(2269) + dots + key("Ctrl+Shift+F7")},
        {"mnuTable", GetText(2228)},
        {"mnuTableInsert", GetText(2270) + dots},
        {"mnuTableProperties", GetText(2271) + dots},
        {"mnuTableInsertRow", GetText(2272)},
        {"mnuTableInsertCol", GetText(2273)},
        {"mnuTableDeleteRow", GetText(2274)},
        {"mnuTableDeleteCol", GetText(2275)},
        {"mnuTableAutoSizeAll", GetText(2276)},
        {"mnuTableDefaultSizeAll", GetText(2277)},
        {"mnuTableInsertFormula", GetText(2280)},
        {"mnuTableRemoveFormula", removeFormula},
        {"mnuTableInsertSum", GetText(2522)},
        {"mnuTableInsertAvg", GetText(2523)},
        {"mnuTableInsertCount", GetText(2524)},
        {"mnuTableInsertMax", GetText(2525)},
        {"mnuTableInsertMin", GetText(2526)},
        {"mnuCopyWholeTableToClipboard", GetText(2284)},
        {"mnuPasteWholeTableFromClipboard", GetText(2285)},
        {"mnuTableMergeCells", GetText(2286)},
        {"mnuTableSplitCells", GetText(2287)},
        {"mnuTableFormatCells", GetText(2505) + dots},
        {"mnuTableDeleteTable", GetText(2288)},
        {"mnuTableSelectTable", GetText(2289)},
        {"mnuTableInsertRowBelow", GetText(2290)},
        {"mnuTableInsertColRight", GetText(2291)},
        {"mnuTableBorder", GetText(2362)},
        {"mnuTableBorderAll", GetText(2363)},
        {"mnuTableBorderBorder", GetText(2362)},
        {"mnuTableBorderNone", GetText(2364)},
        {"mnuTableBorderLeft", GetText(2365)},
        {"mnuTableBorderRight", GetText(2366)},
        {"mnuTableBorderTop", GetText(2367)},
        {"mnuTableBorderBottom", GetText(2368)},
        {"mnuOptionSpellingCheck", GetText(2529) + dots},
        {"mnuTools", GetText(2084)},
        {"mnuToolsEdit", GetText(2293) + dots},
        {"mnuWeckerEinstellungen", GetText(2036) + dots},
        {"mnuWeckerNeu", GetText(2383) + dots},
        {"mnuBackup", GetText(2198) + dots},
        {"mnuOptions", GetText(2023)},
        {"mnuOptionGeneral", GetText(2024) + dots},
        {"mnuOptionToolbar", GetText(2136) + dots},
        {"mnuOptionToolbarCustomize", GetText(2294) + dots},
        {"mnuOptionToolbarLock", GetText(2295)},
        {"mnuWordCount", GetText(2573) + dots},
        {"mnuOptionFolderPaths", GetText(2209) + dots},
        {"mnuOptionsEnableDragDrop", GetText(2097)},
        {"mnuLanguage", GetText(2025) + dots},
        {"mnuIcons", GetText(2031)},
        {"mnuIconAutostart", GetText(2032)},
        {"mnuIconDesktop", GetText(2033)},
        {"mnuIconStartMenu", GetText(2034)},
        {"mnuAlwaysOnTop", GetText(2052)},
        {"mnuView", GetText(2151)},
        {"mnuMaximize", GetText(2184)},
        {"mnuViewSpecialCharacters", GetText(2296)},
        {"mnuViewRuler", GetText(2190)},
        {"mnuLineBreak", GetText(2297)},
        {"mnuLineBreakOnWindow", GetText(2192)},
        {"mnuLineBreakOnPrinterMargin", GetText(2193)},
        {"mnuToolsPanel", GetText(2348)},
        {"mnuSelectFilePanel", GetText(2298) + key("F4")},
        {"mnuGlobalSearchPanel", GetText(2105) + key("Shift+F3")},
        {"mnuGroups", GetText(2305)},
        {"mnuClips", GetText(2309)},
        {"mnuModuleNotes", GetText(2173)},
        {"mnuModuleCalendar", GetText(2406)},
        {"mnuModuleContacts", GetText(2407)},
        {"mnuShowNavigationBar", GetText(2451)},
        {"mnuHelp", GetText(2026)},
        {"mnuAbout", GetText(2028) + dots},
        {"mnuHelpContents", GetText(2064) + dots},
        {"mnuEncrypt", GetText(2089) + dots},
        {"mnuDecrypt", GetText(2090) + dots},
        // Popup menus of the editor, the tree, the tabs, the global search, groups and clips, and the toolbar popup
        {"mnuRightTableFormat", GetText(2505) + dots},
        {"mnuRightTableMergeSheetCells", GetText(2286)},
        {"mnuRightTableSplitSheetCells", GetText(2287)},
        {"mnuRightTableCopy", GetText(2007)},
        {"mnuRightTablePaste", GetText(2008)},
        {"mnuRightTableCut", GetText(2009)},
        {"mnuRightTableDelete", GetText(1009)},
        {"mnuRightTableInsertRow", GetText(2272)},
        {"mnuRightTableAutoSizeAll", GetText(2276)},
        {"mnuRightTableInsert", GetText(2280)},
        {"mnuRightTableRemoveFormula", removeFormula},
        {"mnuRightTableInsertSUM", GetText(2522)},
        {"mnuRightTableInsertAVERAGE", GetText(2523)},
        {"mnuRightTableInsertCOUNT", GetText(2524)},
        {"mnuRightTableInsertMAX", GetText(2525)},
        {"mnuRightTableInsertMIN", GetText(2526)},
        {"mnuRightTableBorder", GetText(2362)},
        {"mnuRightTableBorderAll", GetText(2363)},
        {"mnuRightTableBorderBorder", GetText(2362)},
        {"mnuRightTableBorderNone", GetText(2364)},
        {"mnuRightTableBorderLeft", GetText(2365)},
        {"mnuRightTableBorderRight", GetText(2366)},
        {"mnuRightTableBorderTop", GetText(2367)},
        {"mnuRightTableBorderBottom", GetText(2368)},
        {"mnuRightCopy", GetText(2007)},
        {"mnuRightPaste", GetText(2008)},
        {"mnuRightCut", GetText(2009)},
        {"mnuRightDelete", GetText(1009)},
        {"mnuRightReorganize", GetText(2240)},
        {"mnuRightSelectAll", GetText(2057)},
        {"mnuRightAddReferenceToNote", GetText(2185)},
        {"mnuRightParagraphDlg", GetText(2242) + dots},
        {"mnuRightFont", GetText(2158) + dots},
        {"mnuRightApplyStyle", GetText(2244)},
        {"mnuRightEditStyles", GetText(2246) + dots},
        {"mnuRightBulletsDlg", GetText(2247) + dots},
        {"mnuRightParagraphBorderAndBackground", GetText(2243) + dots},
        {"mnuRightTableProperties", GetText(2271) + dots},
        {"mnuRightEditItemProperties", GetText(2248) + dots},
        {"mnuRightSelectTable", GetText(2289)},
        {"mnuRightEditLink", GetText(2249) + dots},
        {"mnuRightOpenLink", GetText(2292) + key("Ctrl+Click")},
        {"mnuRightTableOpenLink", GetText(2292)},
        {"mnuRightAddWord", GetText(2527)},
        {"mnuRightIgnoreAllWords", GetText(2528)},
        {"mnuRightSpellOptions", GetText(2529) + dots},
        {"pbRightGlobalSearchOpen", GetText(2304) + key("Shift+Click")},
        {"pbGroupSave", GetText(2306)},
        {"pbGroupOpen", GetText(2307)},
        {"pbGroupDelete", GetText(2308)},
        {"mnuRightGroupOpen", GetText(2307)},
        {"mnuRightGroupDelete", GetText(2003)},
        {"mnuRightGroupRename", GetText(2059) + dots},
        {"pbClipSaveFromSelection", GetText(2310)},
        {"pbClipEdit", GetText(2311)},
        {"pbClipDelete", GetText(2312)},
        {"pbClipUse", GetText(2313)},
        {"pbClipNew", GetText(1002)},
        {"pbClipNewClip", GetText(2314) + dots},
        {"pbClipNewFolder", GetText(2083) + dots},
        {"mnuRightClipEdit", GetText(2311)},
        {"mnuRightClipDelete", GetText(2003)},
        {"mnuRightClipUse", GetText(2313)},
        {"mnuRightClipRename", GetText(2059) + dots},
        {"mnuRightBookmarks", GetText(2250)},
        {"mnuRightBookmarkAdd", GetText(2251) + dots + key("Ctrl+Shift+M")},
        {"mnuRightSetBookmark0", GetText(2251) + QStringLiteral(" #0") + key("Ctrl+Shift+0")},
        {"mnuRightSetBookmark9", GetText(2251) + QStringLiteral(" #9") + key("Ctrl+Shift+9")},
        {"mnuRightSetBookmark8", GetText(2251) + QStringLiteral(" #8") + key("Ctrl+Shift+8")},
        {"mnuRightGotoBookmark0", GetText(2217) + QStringLiteral(" #0") + key("Ctrl+0")},
        {"mnuRightGotoBookmark9", GetText(2217) + QStringLiteral(" #9") + key("Ctrl+9")},
        {"mnuRightGotoBookmark8", GetText(2217) + QStringLiteral(" #8") + key("Ctrl+8")},
        {"mnuRightBookmarkGoto", GetText(2217) + dots + key("Ctrl+M")},
        {"mnuRightBookmarkDeleteAll", GetText(2252)},
        {"mnuRightHighlightAllUrls", GetText(2265) + key("Ctrl+Shift+H")},
        {"mnuRightFileNew", GetText(1002)},
        {"mnuRightNewNote", GetText(2068) + dots},
        {"mnuRightNewTable", GetText(2232) + dots},
        {"mnuRightNewFolder", GetText(2083) + dots},
        {"mnuRightFileRename", GetText(2447) + dots},
        {"mnuRightFileDelete", GetText(2003)},
        {"mnuRightRestoreBAK", GetText(2530) + dots},
        {"mnuRightOpenInNewTab", GetText(2304)},
        {"mnuRightTabNew", GetText(2229) + key("Ctrl+N")},
        {"mnuRightTabClose", GetText(2230) + key("Ctrl+W")},
        {"mnuRightTabCloseAll", GetText(2231) + key("Ctrl+Shift+W")},
        {"mnuRightTabCloseWithoutSaving", GetText(2120)},
        {"mnuRightTabSelectNoteInFolderPane", GetText(2317)},
        {"mnuLockTab", GetText(2531)},
        {"mnuCustomizeToolbar", GetText(2294) + dots},
        {"mnuLockToolbar", GetText(2295)},
        // Tray menu
        {"mnuTrayExit", GetText(2005)},
        {"mnuTrayPasteIntoNewNote", GetText(2091)},
        {"mnuTrayRestore", GetText(2316)},
        {"mnuTrayAlarm", GetText(2036) + dots},
        {"mnuTrayAlarmNew", GetText(2383) + dots},
        {"mnuTrayTools", GetText(2084)},
        {"mnuTrayShowToday", GetText(2449)},
        // Toolbar buttons
        {"pbNoteLocation", GetText(2234)},
        {"pbDefaultNoteFolder", GetText(2210)},
        {"pbNew", GetText(2068)},
        {"pbNewTable", GetText(2232)},
        {"pbNewFolder", GetText(2083)},
        {"pbPasteAsNewNote", GetText(2091)},
        {"pbSave", GetText(2002)},
        {"pbSaveAll", GetText(2233)},
        {"pbPrint", GetText(2029)},
        {"pbPrintPreview", GetText(2235)},
        {"pbUndo", GetText(2069)},
        {"pbRedo", GetText(2137)},
        {"pbCut", GetText(2009)},
        {"pbCopy", GetText(2007)},
        {"pbPaste", GetText(2008)},
        {"pbSpellCheck", GetText(2241)},
        {"pbLiveSpelling", GetText(2382)},
        {"pbGotoBookmark", GetText(2217)},
        {"pbBold", GetText(2012)},
        {"pbItalic", GetText(2013)},
        {"pbUnderlined", GetText(2014)},
        {"pbStrikeout", GetText(2135)},
        {"pbJustifyLeft", GetText(2258)},
        {"pbJustifyCenter", GetText(2260)},
        {"pbJustifyRight", GetText(2259)},
        {"pbJustifyBlock", GetText(2261)},
        {"pbPunkte", GetText(2019)},
        {"pbNumberedList", GetText(2262)},
        {"pbIncIndent", GetText(2263)},
        {"pbDecIndent", GetText(2264)},
        {"pbBlack", GetText(2015)},
        {"pbRed", GetText(2016)},
        {"pbGreen", GetText(2017)},
        {"pbBlue", GetText(2018)},
        {"pbTableInsert", GetText(2270) + dots},
        {"pbTableProperties", GetText(2271) + dots},
        {"pbTableInsertRow", GetText(2272)},
        {"pbTableInsertCol", GetText(2273)},
        {"pbTableDeleteRow", GetText(2274)},
        {"pbTableDeleteCol", GetText(2275)},
        {"pbAlarm", GetText(2036)},
        {"pbAlarmNew", GetText(2383)},
        {"pbBackup", GetText(2198)},
        // Left panel and search
        {"RzGroupGlobalSearch", GetText(2105)},
        {"RzGroupGlobalSearchOptions", GetText(2301)},
        {"PanelGlobalSearchResults", GetText(2141)},
        {"pbGlobalSearch", GetText(2302)},
        {"rbGlobalSearchCurrentFolder", GetText(2107)},
        {"rbGlobalSearchCurrentFolderSubFolder", GetText(2147)},
        {"rbGlobalSearchAllFolders", GetText(2108)},
        {"cbGlobalSearchMatchCase", GetText(2122)},
        {"cbGlobalSearchWholeWords", GetText(2303)},
        {"rbAllWords", GetText(2384)},
        {"rbOneWord", GetText(2385)},
        {"PanelProject", GetText(2305)},
        {"PanelTextClips", GetText(2309)},
        {"LabelFind", QStringLiteral("     ") + GetText(2043) + QStringLiteral(" ")},
        // Diagram menus and controls
        {"mnuRightNewGraph", GetText(2540) + dots},
        {"pbNewDiagram", GetText(2540)},
        {"mnuNewGraph", GetText(2540)},
        {"labelDiagramControls", GetText(2541)},
        {"mnuRightGraphEdit", GetText(2006) + key("F2")},
        {"mnuRightGraphBringToBack", GetText(2542)},
        {"mnuRightGraphBringToFront", GetText(2543)},
        {"mnuRightGraphPicture", GetText(2180) + dots},
        {"mnuRightGraphDelete", GetText(2003) + key("Del")},
        {"mnuRightGraphCopy", GetText(2007)},
        {"mnuRightGraphPaste", GetText(2008)},
        {"mnuRightGraphCut", GetText(2009)},
        {"mnuDiagramElements", GetText(2541)},
        {"mnuGraphIdle", GetText(2544)},
        {"mnuGraphRect", GetText(2545)},
        {"mnuGraphLine", GetText(2546)},
        {"mnuGraphLineEcke", GetText(2547)},
        {"mnuGraphKurve", GetText(2548)},
        {"mnuDiagramAutoPaintArrow", GetText(2549)},
        {"mnuDgrAligLeft", GetText(2550)},
        {"mnuDgrAlignRight", GetText(2551)},
        {"mnuDgrAlignHCenter", GetText(2552)},
        {"mnuDgrAlignTop", GetText(2553)},
        {"mnuDgrAlignBottom", GetText(2554)},
        {"mnuDgrAlignVCenter", GetText(2555)},
        {"mnuDgrSameWidth", GetText(2556)},
        {"mnuDgrSameHeight", GetText(2557)},
        {"mnuDgrSameSize", GetText(2558)},
        {"mnuDiagramStartArrow", GetText(2559)},
        {"mnuDiagramStartArrowNone", GetText(2364)},
        {"mnuDiagramStartArrowSolidArrow", GetText(2560)},
        {"mnuDiagramStartArrowLineArrow", GetText(2561)},
        {"mnuDiagramStartArrowEllipsis", GetText(2562)},
        {"mnuDiagramStartArrowRectangle", GetText(2545)},
        {"mnuDiagramStartArrowDiamond", GetText(2563)},
        {"mnuDiagramEndArrow", GetText(2564)},
        {"mnuDiagramEndArrowNone", GetText(2364)},
        {"mnuDiagramEndArrowSolidArrow", GetText(2560)},
        {"mnuDiagramEndArrowLineArrow", GetText(2561)},
        {"mnuDiagramEndArrowEllipsis", GetText(2562)},
        {"mnuDiagramEndArrowRectangle", GetText(2545)},
        {"mnuDiagramEndArrowDiamond", GetText(2563)},
        // To-do view
        {"mnuRightAddTodo", GetText(2450)},
        {"mnuModuleTodo", GetText(2409)},
        {"PanelHeaderTodoFolder", GetText(2397)},
        {"PanelHeaderTodoFilter", GetText(2452)},
        {"LabelTodoGroup", GetText(2443)},
        {"dfTodoInputLine", GetText(2454) + QStringLiteral(" (Ctrl+I)...")},
        {"colTodoSubject", GetText(2454) + QStringLiteral(" (Ctrl+I)...")},
        {"pbTodoNew", GetText(1002)},
        {"pbTodoEdit", GetText(1008)},
        {"pbTodoDelete", GetText(1009)},
        {"cbTodoHideCompleted", GetText(2455)},
        {"pbRightTodoNew", GetText(1002) + dots + key("Ctrl+N")},
        {"pbRightTodoEdit", GetText(1008) + dots + key("Enter")},
        {"mnuRightTodoQuickEdit", GetText(2456) + key("F2")},
        {"pbRightTodoDelete", GetText(1009) + key("Del")},
        {"pbRightTodoRestoreFromTrash", GetText(2457)},
        {"mnuTodoShowInputLine", GetText(2458)},
        {"mnuTodoShowNoteField", GetText(2459)},
        {"mnuTodoColumns", GetText(2460)},
        {"mnuTodoShowColumnPriority", GetText(2444)},
        {"mnuTodoShowColumnGroup", GetText(2443)},
        {"mnuTodoShowColumnDueDate", GetText(2446)},
        {"mnuTodoShowColumnCompletion", GetText(2445)},
        {"mnuTodoShowColumnFinished", GetText(2453)},
        {"mnuTodoShowColumnMemo", GetText(2143)},
        {"rbTodoShowAll", GetText(2363)},
        {"rbTodoShowCompleted", GetText(2462)},
        {"rbTodoShowTrash", GetText(2463)},
        {"pbRightTodoShowGroup", GetText(2464) + key("Ctrl+Enter / Alt+Click")},
        {"pbRightTodoRemoveGroupFilter", GetText(2465) + key("Ctrl+Enter / Alt+Click")},
        {"mnuRightTodoCompletion", GetText(2445)},
        {"mnuRightTodoPriority", GetText(2444)},
        {"mnuRightTodoPriorityUrgent", GetText(2466)},
        {"mnuRightTodoPriorityHigh", GetText(2467)},
        {"mnuRightTodoPriorityNormal", GetText(2468)},
        {"mnuRightTodoPriorityLow", GetText(2469)},
        {"mnuRightTodoGroup", GetText(2443)},
        {"pbRightTodoCompletionIncrease", GetText(2470) + key("Num +")},
        {"pbRightTodoCompletionDecrease", GetText(2471) + key("Num -")},
        {"Label1TodoNote", GetText(2472)},
        // Calendar view
        {"tsPlannerDay", QStringLiteral("  1: ") + GetText(2473) + QStringLiteral("  ")},
        {"tsPlannerWeek", QStringLiteral("  2: ") + GetText(2474) + QStringLiteral("  ")},
        {"tsPlannerMonth", QStringLiteral("  3: ") + GetText(2138) + QStringLiteral("  ")},
        {"tsPlannerYear", QStringLiteral("  4: ") + GetText(2139) + QStringLiteral("  ")},
        {"tsPlannerTable", QStringLiteral("  5: ") + GetText(2228) + QStringLiteral("  ")},
        {"LabelPlannerFind", GetText(2043) + QStringLiteral(" ")},
        {"pbPlannerNew", GetText(1002)},
        {"pbPlannerEdit", GetText(1008)},
        {"pbPlannerDelete", GetText(1009)},
        {"mnuPlannerYearly", GetText(2538)},
        {"pbRightPlannerNew", GetText(1002) + dots + key("Ctrl+N")},
        {"pbRightPlannerEdit", GetText(1008) + dots + key("Enter")},
        {"pbRightPlannerDelete", GetText(1009) + key("Del")},
        {"PanelHeaderPlanner", GetText(2357) + QStringLiteral(" / ") + GetText(2475)},
        {"pbPlannerToday", GetText(2357)},
        {"RzCalendarLeft", GetText(2357)},
        // Contacts view
        {"mnuAdrColumns", GetText(2461)},
        {"pbAdrNew", GetText(1002)},
        {"pbAdrEdit", GetText(1008)},
        {"pbAdrDelete", GetText(1009)},
        {"mnuRightAdrNew", GetText(1002) + dots + key("Ctrl+N")},
        {"mnuRightAdrEdit", GetText(1008) + dots + key("Enter")},
        {"mnuRightAdrDelete", GetText(1009) + key("Del")},
        {"LabelAdrFind", QStringLiteral("     ") + GetText(2043) + QStringLiteral(" ")},
        {"mnuAdrShowColumnImage", GetText(2487)},
        {"mnuAdrShowColumnMemo", GetText(2143)},
        {"mnuAdrShowColumnName", GetText(2388)},
        {"mnuAdrShowColumnCompany", GetText(2478)},
        {"mnuAdrShowColumnAddress", GetText(2479)},
        {"mnuAdrShowColumnPhone1", GetText(2480)},
        {"mnuAdrShowColumnPhone2", GetText(2481)},
        {"mnuAdrShowColumnNickname", GetText(2482)},
        {"mnuAdrShowColumnStreet", GetText(2483)},
        {"mnuAdrShowColumnCountry", GetText(2484)},
        {"mnuAdrShowColumnEMail", GetText(2485)},
        {"mnuAdrShowColumnHomepage", GetText(2486)},
        {"mnuAdrShowColumnBirthday1", GetText(2387) + QStringLiteral("(1)")},
        {"mnuAdrShowColumnBirthday2", GetText(2387) + QStringLiteral("(2)")},
        {"mnuAdrShowColumnBirthday3", GetText(2387) + QStringLiteral("(3)")},
        {"mnuAdrShowColumnBirthday4", GetText(2387) + QStringLiteral("(4)")},
        {"mnuAdrShowColumnBirthday5", GetText(2387) + QStringLiteral("(5)")},
        {"mnuAdrShowColumnInfo", GetText(2038)},
    };
    // Collected once and used again for the hints and the shortcut texts, which saves a search of
    // the whole window for each row. The map holds plain pointers, so none of these components may
    // be deleted before step 7 is through, and one created after this line is not reached by the
    // loops.
    const QMultiHash<QString, QObject*> components = componentsByName(this);
    // A name without a component yields an empty list and the row is passed over without any
    // message. After renaming a component, search these tables for the old name, since nothing
    // else will tell that its text is no longer updated.
    for (const Caption& caption : captions)
        for (QObject* component : components.values(QLatin1String(caption.name)))
            SetComponentCaption(component, caption.text);
    // The note tree's top node carries the module's name.
    if (FNoteTreeModel && FRootNode)
        FNoteTreeModel->RenameNode(FRootNode, GetText(2173));

    // 4. The column headers of the organizer grids.
    const Caption columns[] = {
        {"colTodoSubject", GetText(2424)},
        {"colTodoGroup", GetText(2443)},
        {"colTodoPriority", GetText(2444)},
        {"colTodoCompletion", GetText(2445)},
        {"colTodoDueDate", GetText(2446)},
        {"colTodoFinishDate", GetText(2453)},
        {"colPlannerSubject", GetText(2424)},
        {"colPlannerStartDate", GetText(2476)},
        {"colPlannerStartTime", GetText(2022)},
        {"colPlannerEndDate", GetText(2477)},
        {"colPlannerEndTime", GetText(2022)},
        {"colAdrName", GetText(2388)},
        {"colAdrCompany", GetText(2478)},
        {"colAdrPostAddress", GetText(2479)},
        {"colAdrPhone1", GetText(2480)},
        {"colAdrPhone2", GetText(2481)},
        {"colAdrNickname", GetText(2482)},
        {"colAdrStreet", GetText(2483)},
        {"colAdrCountry", GetText(2484)},
        {"colAdrEMail", GetText(2485)},
        {"colAdrHomepage", GetText(2486)},
        {"colAdrBirthday1", GetText(2387) + QStringLiteral("(1)")},
        {"colAdrBirthday2", GetText(2387) + QStringLiteral("(2)")},
        {"colAdrBirthday3", GetText(2387) + QStringLiteral("(3)")},
        {"colAdrBirthday4", GetText(2387) + QStringLiteral("(4)")},
        {"colAdrBirthday5", GetText(2387) + QStringLiteral("(5)")},
        {"colAdrInfo", GetText(2038)},
    };
    // Columns are not looked up in the component map but asked for by name from their grid, so the
    // grids are collected first. The search covers grids at any depth below the window.
    const QList<TQVNextGrid*> grids = findChildren<TQVNextGrid*>();
    // Each name is tried on each grid, and a null answer just means that this grid has no such
    // column. The table therefore need not say which grid a column belongs to, but a name used in
    // two grids would give both the same header.
    for (const Caption& column : columns)
        for (TQVNextGrid* grid : grids)
            if (TNxColumn* gridColumn = grid->ColumnByName(QLatin1String(column.name)))
                gridColumn->SetCaption(column.text);
    // Has to follow the loop above, because it measures the captions just set. Called earlier, it
    // would fit the columns to the headers of the previous language.
    FitOrganizerColumnsToHeaders();

    // 5. The to-do input line and its caption: the to-do view shows the
    // prompt while the line is empty (text 2454 and " (Ctrl+I)...").

    // 6. Hints.
    const Caption hints[] = {
        {"pbTextColor", GetText(2255)},
        {"pbTextBackground", GetText(2256)},
        {"pbGridTextColor", GetText(2255)},
        {"pbGridBackColor", GetText(2256)},
        {"mnuDgrAligLeft", GetText(2550)},
        {"mnuDgrAlignRight", GetText(2551)},
        {"mnuDgrAlignHCenter", GetText(2552)},
        {"mnuDgrAlignTop", GetText(2553)},
        {"mnuDgrAlignBottom", GetText(2554)},
        {"mnuDgrAlignVCenter", GetText(2555)},
        {"mnuDgrSameWidth", GetText(2556)},
        {"mnuDgrSameHeight", GetText(2557)},
        {"mnuDgrSameSize", GetText(2558)},
        {"DgrPenWidthSelector1", GetText(2565)},
        {"DgrPenStyleSelector1", GetText(2566)},
        {"DgrGradientDirectionSelector1", GetText(2567)},
        {"DgrShadowSelector1", GetText(2568)},
    };
    // The mnuDgr items have the same text numbers here as in the caption table, so hint and
    // caption agree; change both rows together. The colour buttons and the Dgr selectors have no
    // row in the caption table and get only a hint from these steps.
    for (const Caption& hint : hints)
        for (QObject* component : components.values(QLatin1String(hint.name)))
            SetComponentHint(component, hint.text);

    // 7. Shortcut texts after the captions set above.
    const Caption shortcutTexts[] = {
        {"mnuNewTab", QStringLiteral("Ctrl+N")},
        {"mnuCloseTab", QStringLiteral("Ctrl+W")},
        {"mnuCloseAllTabs", QStringLiteral("Ctrl+Shift+W")},
        {"mnuSave", QStringLiteral("Ctrl+S")},
        {"mnuSaveAll", QStringLiteral("Ctrl+Shift+S")},
        {"mnuRename", QStringLiteral("Alt+F2")},
        {"mnuReloadNoteList", QStringLiteral("F5")},
        {"mnuPrint", QStringLiteral("Ctrl+P")},
        {"mnuPrintPreview", QStringLiteral("Ctrl+Shift+P")},
        {"mnuNextFile", QStringLiteral("Ctrl+Shift+N")},
        {"mnuPrevFile", QStringLiteral("Ctrl+Shift+J")},
        {"mnuMoveToTray", QStringLiteral("F8")},
        {"mnuEditUndo", QStringLiteral("Ctrl+Z")},
        {"mnuEditRedo", QStringLiteral("Ctrl+Shift+Z")},
        {"mnuEditCopy", QStringLiteral("Ctrl+C")},
        {"mnuEditPaste", QStringLiteral("Ctrl+V")},
        {"mnuEditPasteSpecial", QStringLiteral("Ctrl+Shift+V")},
        {"mnuEditCut", QStringLiteral("Ctrl+X")},
        {"mnuEditDelete", GetText(1011)},
        {"mnuEditSelectAll", QStringLiteral("Ctrl+A")},
        {"mnuReorganize", QStringLiteral("Ctrl+R")},
        {"mnuFind1", QStringLiteral("Ctrl+F")},
        {"mnuFindNext", QStringLiteral("F3")},
        {"mnuEditGlobalSearch", QStringLiteral("Shift+F3")},
        {"mnuReplace", QStringLiteral("Ctrl+H")},
        {"mnuBold", QStringLiteral("Ctrl+B")},
        {"mnuItalic", QStringLiteral("Ctrl+I")},
        {"mnuUnderlined", QStringLiteral("Ctrl+U")},
        {"mnuStrikeout", QStringLiteral("Ctrl+Shift+O")},
        {"mnuBlack", QStringLiteral("Ctrl+Shift+K")},
        {"mnuRed", QStringLiteral("Ctrl+Shift+R")},
        {"mnuGreen", QStringLiteral("Ctrl+Shift+G")},
        {"mnuBlue", QStringLiteral("Ctrl+Shift+B")},
        {"mnuList", QStringLiteral("Ctrl+L")},
        {"mnuInsertDate", QStringLiteral("Ctrl+D")},
        {"mnuInsertTime", QStringLiteral("Ctrl+T")},
        {"mnuWeckerNeu", QStringLiteral("Ctrl+Shift+A")},
        {"mnuHelpContents", QStringLiteral("F1")},
        {"mnuMaximize", QStringLiteral("F11")},
        {"mnuAddReferenceToNote", QStringLiteral("Ctrl+F7")},
        {"mnuSpellCheck", QStringLiteral("F7")},
        {"mnuTableInsertRow", QStringLiteral("Ctrl+Shift+Ins")},
        {"mnuTableDeleteRow", QStringLiteral("Ctrl+Shift+Del")},
        {"mnuTableAutoSizeAll", QStringLiteral("Ctrl+R")},
        {"mnuRightTableCopy", QStringLiteral("Ctrl+C")},
        {"mnuRightTablePaste", QStringLiteral("Ctrl+V")},
        {"mnuRightTableCut", QStringLiteral("Ctrl+X")},
        {"mnuRightTableDelete", GetText(1011)},
        {"mnuRightTableInsertRow", QStringLiteral("Ctrl+Shift+Ins")},
        {"mnuRightTableAutoSizeAll", QStringLiteral("Ctrl+R")},
        {"mnuRightCopy", QStringLiteral("Ctrl+C")},
        {"mnuRightPaste", QStringLiteral("Ctrl+V")},
        {"mnuRightCut", QStringLiteral("Ctrl+X")},
        {"mnuRightDelete", GetText(1011)},
        {"mnuRightReorganize", QStringLiteral("Ctrl+R")},
        {"mnuRightSelectAll", QStringLiteral("Ctrl+A")},
        {"mnuRightAddReferenceToNote", QStringLiteral("Ctrl+F7")},
        {"mnuRightFileRename", QStringLiteral("Alt+F2")},
        {"mnuRightOpenInNewTab", QStringLiteral("Shift+Click")},
    };
    // Appends to the caption set in step 3, so mnuRename ends as text 2447, "...", a TAB and
    // "Alt+F2". This works on repeated runs only because every name in this table also has a row
    // in the caption table, which first resets the text. A name listed here alone would gain
    // another TAB and shortcut with each change of language. The delete items take their key name
    // from text 1011, while the other key names are fixed.
    for (const Caption& shortcut : shortcutTexts)
        for (QObject* component : components.values(QLatin1String(shortcut.name)))
            SetComponentCaption(component, ComponentCaption(component) + QLatin1Char('\t') + shortcut.text);

    // 8. The remove-formula items got their fixed text with the table above.
    // 9. The month calendar shows no "today" button of its own; the
    // calendar view's pbPlannerToday carries text 2357.

    // 10. The navigation bar: notes, to-do, calendar, contacts.
    if (NxOutlookBar1) {
        // The items are addressed by position, so the four calls must follow the order in which
        // the bar holds them. Text 2173 is also used for mnuModuleNotes and for the top node of
        // the note tree, which keeps the three names the same.
        NxOutlookBar1->SetItemCaption(0, GetText(2173));
        // The text numbers do not run in step with the positions: to-do, at position 1, uses 2409,
        // while calendar and contacts use 2406 and 2407. They match the rows of mnuModuleTodo,
        // mnuModuleCalendar and mnuModuleContacts.
        NxOutlookBar1->SetItemCaption(1, GetText(2409));
        NxOutlookBar1->SetItemCaption(2, GetText(2406));
        NxOutlookBar1->SetItemCaption(3, GetText(2407));
    }

    // The calendar views' headers name the week in the language in use.
    if (NxPanelPlannerDay && NxPanelPlannerWeek && NxPanelPlannerMonth && NxPanelPlannerYear &&
        SPDayPlanner1 && SPWeekPlanner1 && SPMonthPlanner1 && SPYearPlanner1)
        UpdatePlannerHeaders();

    // What the calendar made from the lists carries language texts
    // ("Birthday: ..."); shown, it makes them again at once, else as it is
    // next shown.
    if (FFormShown && IsCalendarModule())
        RefreshCalendarFromLists();

    // The note tabs: an empty tab's caption and the hint of a tab with a
    // note name their texts in the language in use.
    for (int index = 0; QVPageControl1 && index < QVPageControl1->count(); ++index) {
        // The cast gives null both for a tab without a note object and for one whose object is not
        // a TMyNote. Such tabs are skipped and keep their caption and hint.
        auto* note = dynamic_cast<TMyNote*>(NoteOfTab(TabSheet(index)));
        if (!note)
            continue;
        // An empty FileName marks a tab without a note file; its caption is text 2345 in
        // parentheses. For a tab with a file the caption is left alone and only the hint is built
        // again, from the file name without extension and the full name.
        if (note->FileName.isEmpty())
            note->SetTabCaption(QStringLiteral("(") + GetText(2345) + QStringLiteral(")"));
        else
            note->SetTabHint(note->GetTabHint(ExtractFileNameWithoutExt(note->FileName), note->FileName));
    }

    // The find and replace dialogs of table notes are kept once made.
    for (TFindDialog* dialog : {FindDialog1, ReplaceDialog1})
        if (dialog)
            dialog->ApplyLanguage();

    // 11. Menu accelerators, unless the language file says otherwise.
    AssignMenuAccelerators(TBToolbar2, RethinkHotKeys);
    // The three popup menus are passed one by one, in addition to the menu toolbar above, and with
    // the same RethinkHotKeys setting. These calls belong after the last caption change, since
    // setting a text anew removes an accelerator mark placed in it.
    AssignSubmenuAccelerators(mnuRight, RethinkHotKeys);
    AssignSubmenuAccelerators(mnuRightFile, RethinkHotKeys);
    AssignSubmenuAccelerators(mnuRightTab, RethinkHotKeys);
}

// Widens the columns of the three organizer grids where a header text in the new language would
// not fit. It never narrows a column, and it leaves alone any width that is not recognised as set
// by the program. Call it after the captions are set, since it works from the caption each column
// has at that moment.
void TfrmMain::FitOrganizerColumnsToHeaders()
{
    // A grid that does not exist yet is a null pointer and is skipped, so the function can run
    // while the window is still being built.
    for (TQVNextGrid* grid : {NextGridTodo1, NextGridPlanner1, NextGridAdr1}) {
        if (!grid)
            continue;
        const QHeaderView* header = grid->horizontalHeader();
        // The room around the text: the style's header margin on both sides plus a fixed 16,
        // scaled by ScaleToDpi. With a style margin of 4 and no scaling that makes 2 * 4 + 16 =
        // 24. It is the same for all columns of a grid, so it is worked out once before the loop.
        const int margins =
            2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + ScaleToDpi(16);
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            TNxColumn* column = grid->Column(i);
            // A header that shows only its image needs no room for a text.
            if (column->HasOption(coHeaderImageOnly) || column->Caption().isEmpty())
                continue;
            // Measured with the header's font, not the column's own, because the header draws this
            // text. A caption 90 pixels wide with margins of 24 needs 114.
            const int needed = header->fontMetrics().horizontalAdvance(column->Caption()) + margins;
            // A column that is wide enough stays as it is, so after a change from a language with
            // long words to one with short words the wider columns remain.
            if (column->Width() >= needed)
                continue;
            // Only a width the program gave the column grows: its design
            // width, or for the to-do list's date columns the width of a
            // whole date. A width the person chose stays.
            bool ownWidth = column->Width() == column->DefaultWidth();
            if (grid == NextGridTodo1 && (column->Name() == QLatin1String(todocol::DueDate) ||
                                          column->Name() == QLatin1String(todocol::FinishDate)))
                ownWidth = ownWidth ||
                           column->Width() ==
                               TodoDateColumnWidth(column->Font(), qMax(column->Padding(), ScaleToDpi(2)));
            // Example: a column designed 80 wide and still at 80 grows to the needed 114. If the
            // user had dragged it to 70, the width would differ from the default and stay at 70,
            // even though the header is cut off.
            if (ownWidth)
                column->SetWidth(needed);
        }
    }
}

// Writes the user's five texts into their menu items. They come from the settings and not from the
// language file, and the tables in ApplyLanguage do not name these items, so this has to be called
// when one of the UserdefText settings changes.
void TfrmMain::UpdateUserTextMenu()
{
    // Gathers the five separate settings in an array so that one loop can serve them. An empty
    // text is not skipped: its item still gets its number and its shortcut text.
    const QString texts[5] = {AAA.UserdefText1, AAA.UserdefText2, AAA.UserdefText3, AAA.UserdefText4,
                              AAA.UserdefText5};
    // The item names and shortcuts count from 1, the array from 0, hence texts[k - 1]:
    // mnuTextUserDef1 shows UserdefText1 with Ctrl+1. findChildren returns all actions with the
    // name, so the same item in more than one menu is updated everywhere, and a missing one is
    // simply passed over.
    for (int k = 1; k <= 5; ++k)
        for (QAction* item : findChildren<QAction*>(QStringLiteral("mnuTextUserDef%1").arg(k)))
            item->setText(UserTextMenuCaption(k, texts[k - 1]));
}

// The components of the contacts module of the main window: the toolbar
// with the find box, the grid with its columns, the popup menu, the column
// items of the View menu and the blind-user items.
#include "main.h"

#include "QVIconImage.h"
#include "QVNextGrid.h"
#include "QVPageBook.h"

#include "mytranstext.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Column name, kind, width (96 DPI, 0 for the grid's default), shown at
// first, and the name of its item in the View menu.
struct AdrColumn
{
    const char* name;
    TNxColumnKind kind;
    int width;
    bool visible;
    const char* item;
};

// The order here is the order of both the grid columns and the menu items. The item name must be
// what columnItemName makes of the column name, so colAdrPostAddress goes with
// mnuAdrShowColumnAddress. A new column also needs an entry in the captions of ApplyAdrCaptions
// and, to show anything in its cells, one in AdrColumns and adrCell.
const AdrColumn kAdrColumns[] = {
    {"colAdrImage", nckImage, 22, true, "mnuAdrShowColumnImage"},
    {"colAdrMemo", nckImage, 22, true, "mnuAdrShowColumnMemo"},
    {"colAdrName", nckText, 200, true, "mnuAdrShowColumnName"},
    {"colAdrCompany", nckText, 100, true, "mnuAdrShowColumnCompany"},
    {"colAdrPostAddress", nckText, 150, true, "mnuAdrShowColumnAddress"},
    {"colAdrPhone1", nckText, 150, true, "mnuAdrShowColumnPhone1"},
    {"colAdrPhone2", nckText, 150, true, "mnuAdrShowColumnPhone2"},
    {"colAdrNickname", nckText, 100, false, "mnuAdrShowColumnNickname"},
    {"colAdrStreet", nckText, 100, false, "mnuAdrShowColumnStreet"},
    {"colAdrCountry", nckText, 100, false, "mnuAdrShowColumnCountry"},
    {"colAdrEMail", nckText, 100, false, "mnuAdrShowColumnEMail"},
    {"colAdrHomepage", nckText, 100, false, "mnuAdrShowColumnHomepage"},
    {"colAdrBirthday1", nckText, 100, false, "mnuAdrShowColumnBirthday1"},
    {"colAdrBirthday2", nckText, 100, false, "mnuAdrShowColumnBirthday2"},
    {"colAdrBirthday3", nckText, 100, false, "mnuAdrShowColumnBirthday3"},
    {"colAdrBirthday4", nckText, 100, false, "mnuAdrShowColumnBirthday4"},
    {"colAdrBirthday5", nckText, 100, false, "mnuAdrShowColumnBirthday5"},
    {"colAdrInfo", nckText, 100, false, "mnuAdrShowColumnInfo"},
};

} // namespace

// Builds the page from top to bottom: commands, toolbar, grid. The page book, the action list and
// the menus that createAdrCommands extends must exist before. Most texts stay empty here and come
// from ApplyAdrCaptions.
void TfrmMain::createContactsPage()
{
    tsRightAdr = new QWidget(QVPageBookRight);
    tsRightAdr->setObjectName(QStringLiteral("tsRightAdr"));
    tsRightAdr->setAccessibleName(QStringLiteral("Contacts"));
    auto* layout = new QVBoxLayout(tsRightAdr);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    // The commands come first, because the toolbar buttons below are connected to them.
    createAdrCommands();
    TBXToolbar4 = new QToolBar(tsRightAdr);
    TBXToolbar4->setObjectName(QStringLiteral("TBXToolbar4"));
    TBXToolbar4->setMovable(false);
    TBXToolbar4->setFloatable(false);
    TBXToolbar4->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Makes a toolbar item that only passes its click on to the command, so toolbar, menus and
    // keys all end in the same handler. The item is taken by reference, which fills the member for
    // ApplyAdrCaptions to caption later.
    auto button = [this](QAction*& item, const char* name, QAction* command) {
        item = TBXToolbar4->addAction(QString());
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, command, &QAction::trigger);
    };
    button(pbAdrNew, "pbAdrNew", ActionAdrNew);
    button(pbAdrEdit, "pbAdrEdit", ActionAdrEdit);
    button(pbAdrDelete, "pbAdrDelete", ActionAdrDelete);
    LabelAdrFind = new QLabel(TBXToolbar4);
    LabelAdrFind->setObjectName(QStringLiteral("LabelAdrFind"));
    TBXToolbar4->addWidget(LabelAdrFind);
    dfAdrFind = new QLineEdit(TBXToolbar4);
    dfAdrFind->setObjectName(QStringLiteral("dfAdrFind"));
    dfAdrFind->setAccessibleName(QStringLiteral("Find contact"));
    dfAdrFind->setClearButtonEnabled(true);
    dfAdrFind->setMinimumWidth(200);
    // As buddy of the label, the box gets the focus when a mnemonic in the label's text is
    // pressed.
    LabelAdrFind->setBuddy(dfAdrFind);
    TBXToolbar4->addWidget(dfAdrFind);
    // textChanged also fires for changes made by code and by the clear button, so these filter the
    // grid just as typing does; textEdited would miss a clear() call.
    connect(dfAdrFind, &QLineEdit::textChanged, this, [this] { dfAdrFindChange(); });
    auto* clearFind = new QAction(dfAdrFind);
    clearFind->setShortcut(QKeySequence(Qt::Key_Escape));
    // With the widget context, Escape clears the box only while the box has the focus and keeps
    // its usual meaning elsewhere in the window.
    clearFind->setShortcutContext(Qt::WidgetShortcut);
    connect(clearFind, &QAction::triggered, this, [this] { dfAdrFindKeyDown(Qt::Key_Escape); });
    // A parent alone does not activate a shortcut; the action has to be added to the widget.
    dfAdrFind->addAction(clearFind);
    layout->addWidget(TBXToolbar4);

    createAdrGrid();
    // The stretch of 1 gives the grid all the height the toolbar leaves.
    layout->addWidget(NextGridAdr1, 1);
    QVPageBookRight->addTab(tsRightAdr, QString());
}

// To be run once per window: the connections are made anew on each call, and a second run would
// carry out every command twice.
void TfrmMain::createAdrCommands()
{
    auto command = [this](QAction*& action, const char* name, void (TfrmMain::*handler)()) {
        // An action that already exists is kept, so whatever holds a pointer to it stays
        // connected; only its name and handler are set here.
        if (!action)
            action = new QAction(ActionList1);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
    };
    command(ActionAdrNew, "ActionAdrNew", &TfrmMain::ActionAdrNewExecute);
    command(ActionAdrEdit, "ActionAdrEdit", &TfrmMain::ActionAdrEditExecute);
    command(ActionAdrDelete, "ActionAdrDelete", &TfrmMain::ActionAdrDeleteExecute);

    // The menu counterpart of the toolbar's button helper: the item belongs to its menu and passes
    // its click on to the command. The popup menu and the blind-user menu thus get separate items,
    // each with its own text.
    auto item = [](QMenu* menu, const char* name, QAction* action) {
        auto* result = new QAction(menu);
        result->setObjectName(QLatin1String(name));
        connect(result, &QAction::triggered, action, &QAction::trigger);
        menu->addAction(result);
        return result;
    };
    mnuRightAdrNew = item(mnuRightAdr, "mnuRightAdrNew", ActionAdrNew);
    mnuRightAdrEdit = item(mnuRightAdr, "mnuRightAdrEdit", ActionAdrEdit);
    mnuRightAdrDelete = item(mnuRightAdr, "mnuRightAdrDelete", ActionAdrDelete);
    mnuBlindUser->addSeparator();
    mnuBlindAdrNew = item(mnuBlindUser, "mnuBlindAdrNew", ActionAdrNew);
    mnuBlindAdrEdit = item(mnuBlindUser, "mnuBlindAdrEdit", ActionAdrEdit);
    mnuBlindAdrDelete = item(mnuBlindUser, "mnuBlindAdrDelete", ActionAdrDelete);

    // The column items of the View menu.
    mnuView->addSeparator();
    mnuAdrColumns = mnuView->addMenu(QString());
    mnuAdrColumns->setObjectName(QStringLiteral("mnuAdrColumns"));
    mnuAdrColumns->menuAction()->setObjectName(QStringLiteral("mnuAdrColumnsItem"));
    // The ticks are not kept up to date in between; they are read from the grid just before the
    // menu shows.
    connect(mnuAdrColumns, &QMenu::aboutToShow, this, &TfrmMain::mnuAdrColumnsPopup);
    for (const AdrColumn& column : kAdrColumns) {
        auto* columnItem = new QAction(mnuAdrColumns);
        columnItem->setObjectName(QLatin1String(column.item));
        columnItem->setCheckable(true);
        // This has to be triggered and not toggled. The popup handler sets the ticks by
        // setChecked, which emits toggled but not triggered. With toggled, the first tick set on
        // the first opening would run the click handler while the other items are still unticked,
        // and it would hide their columns.
        connect(columnItem, &QAction::triggered, this, &TfrmMain::mnuAdrShowColumnNameClick);
        mnuAdrColumns->addAction(columnItem);
    }
}

void TfrmMain::createAdrGrid()
{
    NextGridAdr1 = new TQVNextGrid(tsRightAdr);
    NextGridAdr1->setObjectName(QStringLiteral("NextGridAdr1"));
    NextGridAdr1->SetAccessibleName(QStringLiteral("Contacts"));
    NextGridAdr1->SetOptions(goGrid | goHeader | goSelectFullRow);
    NextGridAdr1->SetRowSize(19);
    NextGridAdr1->Setaaa_Hottrack(true);
    NextGridAdr1->Setaaa_ShowHint(true);
    NextGridAdr1->Setaaa_GlobalCellPadding(3);
    // Columns are added without captions, which ApplyAdrCaptions supplies. Hidden columns are
    // created as well, so that the View menu only has to switch their visibility.
    for (const AdrColumn& layout : kAdrColumns) {
        TNxColumn* column =
            NextGridAdr1->AddColumn(layout.kind, QLatin1String(layout.name), QString(), layout.width);
        // The numbers that adrCell returns for the two image columns are indexes into this list.
        if (layout.kind == nckImage) {
            column->SetImages(ImageListOrganizer);
            column->SetOptions(coFixedSize);
        }
        column->SetVisible(layout.visible);
    }
    // The header shows the same image, index 3, that adrCell gives a row with a memo.
    NextGridAdr1->ColumnByName(QStringLiteral("colAdrMemo"))->SetOption(coHeaderImageOnly, true);
    NextGridAdr1->ColumnByName(QStringLiteral("colAdrMemo"))->SetHeaderImageIndex(3);
    // The name column is marked as sorted from the start, without regard to case; the Resort at
    // the end of each fill follows the sorting set on the grid.
    TNxColumn* name = NextGridAdr1->ColumnByName(QStringLiteral("colAdrName"));
    name->SetSortType(stCaseInsensitive);
    name->SetSorted(true);
    NextGridAdr1->Loaded();

    // The handlers are set last, so none of them runs during the setup above.
    NextGridAdr1->OnCellDblClick = [this](int column, int row) { NextGridAdr1CellDblClick(column, row); };
    NextGridAdr1->OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
        NextGridAdr1KeyDown(key, shift);
    };
    NextGridAdr1->OnKeyPress = [this](QChar& key) { NextGridAdr1KeyPress(key); };
    NextGridAdr1->OnColumnResize = [this](int column) { NextGridAdr1ColumnResize(column); };
    NextGridAdr1->AAA_OnBeforeQVHint = [this](int column, int row, QString& hint, bool& showDelayed) {
        NextGridAdr1AAA_OnBeforeQVHint(column, row, hint, showDelayed);
    };
    NextGridAdr1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(NextGridAdr1, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // In a table view the requested position is relative to the viewport, not to the whole
        // widget with its header, so the viewport has to do the mapping.
        mnuRightAdr->popup(NextGridAdr1->viewport()->mapToGlobal(position));
    });
}

// Needs the page and its commands to exist, since nothing is checked for null. It only sets texts
// and makes no connections, so it can be repeated.
void TfrmMain::ApplyAdrCaptions()
{
    for (QAction* action : {ActionAdrNew, pbAdrNew, mnuBlindAdrNew})
        action->setText(GetText(1002));
    for (QAction* action : {ActionAdrEdit, pbAdrEdit, mnuBlindAdrEdit})
        action->setText(GetText(1008));
    for (QAction* action : {ActionAdrDelete, pbAdrDelete, mnuBlindAdrDelete})
        action->setText(GetText(1009));
    // A menu shows what follows the tab in its shortcut column. That part is only text: Enter and
    // Del work through NextGridAdr1KeyDown, and changing the text here does not change a key.
    mnuRightAdrNew->setText(GetText(1002) + QStringLiteral("...\tCtrl+N"));
    mnuRightAdrEdit->setText(GetText(1008) + QStringLiteral("...\tEnter"));
    mnuRightAdrDelete->setText(GetText(1009) + QStringLiteral("\tDel"));
    LabelAdrFind->setText(QStringLiteral("     ") + GetText(2043) + QStringLiteral(" "));
    mnuAdrColumns->setTitle(GetText(2461));
    mnuAdrColumns->menuAction()->setText(GetText(2461));

    // Column headers and their View menu items.
    const QString birthday = GetText(2387);
    // Each name must be a column the grid has, because the pointer from ColumnByName is used
    // without a check. The five birthday columns share one text and differ by their number, as in
    // "(1)" to "(5)".
    const QList<QPair<const char*, QString>> captions = {
        {"colAdrImage", GetText(2487)},        {"colAdrMemo", GetText(2143)},
        {"colAdrName", GetText(2388)},         {"colAdrCompany", GetText(2478)},
        {"colAdrPostAddress", GetText(2479)},  {"colAdrPhone1", GetText(2480)},
        {"colAdrPhone2", GetText(2481)},       {"colAdrNickname", GetText(2482)},
        {"colAdrStreet", GetText(2483)},       {"colAdrCountry", GetText(2484)},
        {"colAdrEMail", GetText(2485)},        {"colAdrHomepage", GetText(2486)},
        {"colAdrBirthday1", birthday + "(1)"}, {"colAdrBirthday2", birthday + "(2)"},
        {"colAdrBirthday3", birthday + "(3)"}, {"colAdrBirthday4", birthday + "(4)"},
        {"colAdrBirthday5", birthday + "(5)"}, {"colAdrInfo", GetText(2038)}};
    for (const auto& [columnName, caption] : captions) {
        TNxColumn* column = NextGridAdr1->ColumnByName(QLatin1String(columnName));
        // The image column shows its image alone; its caption names it in
        // the menu.
        if (column->Kind() != nckImage)
            column->SetCaption(caption);
        // The menu item's name is taken from kAdrColumns by way of the column name. The caption is
        // set on the item for image columns too, which have no caption in the grid.
        for (const AdrColumn& layout : kAdrColumns) {
            if (QLatin1String(layout.name) == QLatin1String(columnName)) {
                if (QAction* item = mnuAdrColumns->findChild<QAction*>(QLatin1String(layout.item)))
                    item->setText(caption);
            }
        }
    }
}

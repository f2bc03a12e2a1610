// TfrmMain: the table commands of the "Table" menu, the table toolbar and
// the grid's popup menu, for tables in rich-text notes and for table notes;
// the handlers of the note grids' events; the refresh of the formatting
// controls from the current cell; the menu states.
#include "main.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTextCursor>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>

#include "QVGrid.h"
#include "dlg_SpreadSheetFormat.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytranstext.h"
#include "myicons.h"
#include "qvColorPalette.h"
#include "qvdialogs.h"
#include "qvrichedit.h"
#include "richtextdialogs.h"
#include "tablecommands.h"

namespace {

using Cmd = TfrmMain::TableCmd;

// The object name is more than a label: mnuTablePopup, mnuRightGridPopup and
// UpdateTableFormatControls find their actions by it with findChild. They skip a name they don't
// find without any message, so a name changed here must be changed there too.
QAction* tableItem(QMenu* menu, const char* name, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

// Gives null both when there is no current note and when the current one is not a TMyNote, so one
// null test in the caller covers both cases.
TMyNote* currentNote(const TfrmMain* window)
{
    return dynamic_cast<TMyNote*>(window->CurrentNote());
}

// The title line is a widget of its own beside the grid. While it has the focus, the formatting
// controls describe the title and not the current cell, which is why several places ask this
// before they touch or read the grid.
bool gridTitleHasFocus(const TMyNote* note)
{
    return note && note->GridTitle && note->GridTitle->hasFocus();
}

// The insert-table dialog with the presets of a new table: the last size
// and width rule; false when it was cancelled.
bool askRichTableSettings(QWidget* owner, richedit::TableSettings& settings)
{
    TdlgRichTable dialog(settings, true, owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Written only after the dialog was accepted, so a cancelled dialog leaves the caller's
    // presets as they were.
    settings = dialog.Settings();
    return true;
}

} // namespace

// Builds the menu entries and buttons, each of which ends in TableCommand with its own Cmd value;
// the same command may hang on the main menu, the popup and the toolbar. mnuTable, mnuRightGrid
// and TBTable are used without a test and must exist before this runs. An entry added here also
// needs a branch in TableCommand and, if it depends on the kind of note, a line in the popup
// handlers.
void TfrmMain::createTableCommands()
{
    struct Item
    {
        const char* name;
        Cmd command;
        QString text;
    };
    auto add = [this](QMenu* menu, const Item& item) {
        QAction* action = tableItem(menu, item.name, item.text);
        // Copied into a local so that the lambda holds the value itself. The item is a temporary
        // of the calling line and is gone long before the action is triggered.
        const Cmd command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { TableCommand(command); });
        return action;
    };
    const QString dots = QStringLiteral("...");

    // The "Table" menu.
    add(mnuTable, {"mnuTableInsert", Cmd::Insert, GetText(2270) + dots});
    add(mnuTable, {"mnuTableProperties", Cmd::Properties, GetText(2271) + dots});
    mnuTable->addSeparator();
    // The text after the tab is merely drawn in the menu's shortcut column; setShortcut is what
    // makes the key work. The two strings have to be kept equal by hand.
    add(mnuTable, {"mnuTableInsertRow", Cmd::InsertRow, GetText(2272) + QStringLiteral("\tCtrl+Shift+Ins")})
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Ins")));
    add(mnuTable, {"mnuTableInsertRowBelow", Cmd::InsertRowBelow, GetText(2290)});
    add(mnuTable, {"mnuTableInsertCol", Cmd::InsertCol, GetText(2273)});
    add(mnuTable, {"mnuTableInsertColRight", Cmd::InsertColRight, GetText(2291)});
    add(mnuTable, {"mnuTableDeleteRow", Cmd::DeleteRow, GetText(2274) + QStringLiteral("\tCtrl+Shift+Del")})
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Del")));
    add(mnuTable, {"mnuTableDeleteCol", Cmd::DeleteCol, GetText(2275)});
    add(mnuTable, {"mnuTableDeleteTable", Cmd::DeleteTable, GetText(2288)});
    add(mnuTable, {"mnuTableSelectTable", Cmd::SelectTable, GetText(2289)});
    mnuTable->addSeparator();
    add(mnuTable, {"mnuTableMergeCells", Cmd::MergeCells, GetText(2286)});
    add(mnuTable, {"mnuTableSplitCells", Cmd::SplitCells, GetText(2287)});
    mnuTableBorder = mnuTable->addMenu(GetText(2362));
    mnuTableBorder->setObjectName(QStringLiteral("mnuTableBorder"));
    // The popup's submenu is a second menu with actions of its own names, so that each copy can be
    // found and checked separately. It belongs to the window and is hooked into mnuRightGrid
    // further down, once the entries that stand above it are there.
    mnuRightTableBorder = new QMenu(GetText(2362), this);
    mnuRightTableBorder->setObjectName(QStringLiteral("mnuRightTableBorder"));
    const struct
    {
        const char* main;
        const char* popup;
        Cmd command;
        int text;
        // The four sides can be on or off for a cell and so carry a check mark. None, all and
        // outer are one-time actions with no state to show.
        bool checkable;
    } borders[] = {{"mnuTableBorderLeft", "mnuRightTableBorderLeft", Cmd::BorderLeft, 2365, true},
                   {"mnuTableBorderRight", "mnuRightTableBorderRight", Cmd::BorderRight, 2366, true},
                   {"mnuTableBorderTop", "mnuRightTableBorderTop", Cmd::BorderTop, 2367, true},
                   {"mnuTableBorderBottom", "mnuRightTableBorderBottom", Cmd::BorderBottom, 2368, true},
                   {"mnuTableBorderNone", "mnuRightTableBorderNone", Cmd::BorderNone, 2364, false},
                   {"mnuTableBorderAll", "mnuRightTableBorderAll", Cmd::BorderAll, 2363, false},
                   {"mnuTableBorderBorder", "mnuRightTableBorderBorder", Cmd::BorderOuter, 2362, false}};
    for (const auto& b : borders) {
        // Qt flips the mark of a checkable action by itself on a click. For a cell of a table
        // note, the refresh at the end of TableCommand then sets the mark from the cell's real
        // border. It uses setChecked, which does not emit triggered, so the command does not run a
        // second time.
        add(mnuTableBorder, {b.main, b.command, GetText(b.text)})->setCheckable(b.checkable);
        add(mnuRightTableBorder, {b.popup, b.command, GetText(b.text)})->setCheckable(b.checkable);
    }
    mnuTable->addSeparator();
    add(mnuTable, {"mnuTableAutoSizeAll", Cmd::AutoSizeAll, GetText(2276)});
    add(mnuTable, {"mnuTableDefaultSizeAll", Cmd::DefaultSizeAll, GetText(2277)});
    mnuTableInsertFormula = mnuTable->addMenu(GetText(2280));
    mnuTableInsertFormula->setObjectName(QStringLiteral("mnuTableInsertFormula"));
    mnuRightTableInsert = new QMenu(GetText(2280), this);
    mnuRightTableInsert->setObjectName(QStringLiteral("mnuRightTableInsert"));
    const struct
    {
        const char* main;
        const char* popup;
        Cmd command;
        int text;
    } formulas[] = {{"mnuTableInsertSum", "mnuRightTableInsertSUM", Cmd::InsertSum, 2522},
                    {"mnuTableInsertAvg", "mnuRightTableInsertAVERAGE", Cmd::InsertAvg, 2523},
                    {"mnuTableInsertCount", "mnuRightTableInsertCOUNT", Cmd::InsertCount, 2524},
                    {"mnuTableInsertMax", "mnuRightTableInsertMAX", Cmd::InsertMax, 2525},
                    {"mnuTableInsertMin", "mnuRightTableInsertMIN", Cmd::InsertMin, 2526}};
    for (const auto& f : formulas) {
        add(mnuTableInsertFormula, {f.main, f.command, GetText(f.text)});
        add(mnuRightTableInsert, {f.popup, f.command, GetText(f.text)});
    }
    const QString removeFormula = EnglishOrGerman(QStringLiteral("Remove formula"), QStringLiteral("Formel entfernen"));
    add(mnuTable, {"mnuTableRemoveFormula", Cmd::RemoveFormula, removeFormula});
    add(mnuTable, {"mnuTableFormatCells", Cmd::FormatCells, GetText(2505) + dots});
    mnuTable->addSeparator();
    add(mnuTable, {"mnuCopyWholeTableToClipboard", Cmd::CopyWholeTable, GetText(2284)});
    add(mnuTable, {"mnuPasteWholeTableFromClipboard", Cmd::PasteWholeTable, GetText(2285)});
    // Visibility and enabling are worked out each time the menu opens, from the note and caret of
    // that moment, so nothing has to update the entries while the user moves around.
    connect(mnuTable, &QMenu::aboutToShow, this, &TfrmMain::mnuTablePopup);

    // The grid's popup menu.
    add(mnuRightGrid, {"mnuRightTableOpenLink", Cmd::OpenLink, GetText(2292)});
    add(mnuRightGrid, {"mnuRightTableCut", Cmd::GridCut, GetText(2009)});
    add(mnuRightGrid, {"mnuRightTableCopy", Cmd::GridCopy, GetText(2007)});
    add(mnuRightGrid, {"mnuRightTablePaste", Cmd::GridPaste, GetText(2008)});
    add(mnuRightGrid, {"mnuRightTableInsertRow", Cmd::InsertRow, GetText(2272)});
    add(mnuRightGrid, {"mnuRightTableAutoSizeAll", Cmd::AutoSizeAll, GetText(2276)});
    mnuRightGrid->addSeparator();
    add(mnuRightGrid, {"mnuRightTableMergeSheetCells", Cmd::MergeCells, GetText(2286)});
    add(mnuRightGrid, {"mnuRightTableSplitSheetCells", Cmd::SplitCells, GetText(2287)});
    mnuRightGrid->addMenu(mnuRightTableBorder);
    mnuRightGrid->addMenu(mnuRightTableInsert);
    add(mnuRightGrid, {"mnuRightTableRemoveFormula", Cmd::RemoveFormula, removeFormula});
    add(mnuRightGrid, {"mnuRightTableFormat", Cmd::FormatCells, GetText(2505) + dots});
    connect(mnuRightGrid, &QMenu::aboutToShow, this, &TfrmMain::mnuRightGridPopup);

    // The table toolbar.
    const struct
    {
        const char* name;
        Cmd command;
        int text;
    } buttons[] = {{"pbTableInsert", Cmd::Insert, 2270},       {"pbTableProperties", Cmd::Properties, 2271},
                   {"pbTableInsertRow", Cmd::InsertRow, 2272},
                   {"pbTableInsertCol", Cmd::InsertCol, 2273}, {"pbTableDeleteRow", Cmd::DeleteRow, 2274},
                   {"pbTableDeleteCol", Cmd::DeleteCol, 2275}};
    for (const auto& b : buttons) {
        QAction* button = TBTable->addAction(GetText(b.text));
        button->setObjectName(QLatin1String(b.name));
        const Cmd command = b.command;
        // The buttons send the same Cmd values as the menu entries, so the checks for module, note
        // kind and read-only state live in TableCommand alone.
        connect(button, &QAction::triggered, this, [this, command] { TableCommand(command); });
    }
    TBTable->setVisible(true);
    createGridColorDropDowns();

    // The handler captures nothing and looks up frmMain at the time of the call; while that is
    // null, a refresh request does nothing.
    SetUpdateTableFormatControlsHandler([](int col, int row) {
        if (frmMain)
            frmMain->UpdateTableFormatControls(col, row);
    });
}

// The font and background colour drop-downs of table notes: the button part
// gives the selection the colour shown, the arrow opens the palette.
void TfrmMain::createGridColorDropDowns()
{
    // Without the colour toolbar none of the drop-downs are made. That is why
    // UpdateTableFormatControls tests both palette pointers before using them.
    if (!TBColor)
        return;
    // Builds one drop-down and returns its action and palette. The icon's connection is made in
    // here, before the caller connects the handler that changes the note; Qt calls slots in the
    // order they were connected, so the icon shows the new colour first.
    auto dropDown = [this](const char* name, const char* paletteName, QMenu* menu, const QIcon& picture) {
        auto* palette = new TQVColorPalette(menu);
        palette->setObjectName(QLatin1String(paletteName));
        palette->SetMoreColorsText(GetText(3306) + QStringLiteral("..."));
        TQVColorPalette::AddToMenu(menu, palette);
        auto* action = new QAction(TBColor);
        action->setObjectName(QLatin1String(name));
        action->setMenu(menu);
        TBColor->addAction(action);
        // The toolbar makes the button when the action is added, so it can be asked for only after
        // addAction. MenuButtonPopup splits it into a part that triggers the action and an arrow
        // that opens the menu.
        if (auto* button = qobject_cast<QToolButton*>(TBColor->widgetForAction(action)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
        connect(palette, &TQVColorPalette::colorChanged, action, [action, picture](TColor color) {
            action->setIcon(TQVColorPalette::ColorBarIcon(picture, color));
        });
        // The button part emits the palette's own signal again with the colour it holds, so it
        // runs through the same handler as a fresh choice. With clNone there is no colour to give:
        // the background palette starts that way, and its button part does nothing until the
        // palette holds a colour.
        connect(action, &QAction::triggered, palette, [palette] {
            if (palette->Color() != clNone)
                emit palette->colorChanged(palette->Color());
        });
        return std::pair{action, palette};
    };

    auto* textMenu = new QMenu(this);
    textMenu->setObjectName(QStringLiteral("mnuGridTextColor"));
    std::tie(pbGridTextColor, pbGridTextColorPalette) = dropDown("pbGridTextColor", "pbGridTextColorPalette", textMenu,
                                                                 IconByName(QStringLiteral("format-text-color")));
    connect(pbGridTextColorPalette, &TQVColorPalette::colorChanged, this, &TfrmMain::pbGridTextColorPaletteChange);

    auto* backMenu = new QMenu(this);
    backMenu->setObjectName(QStringLiteral("mnuGridBackColor"));
    mnuGridBackColorAutomatic = backMenu->addAction(GetText(3303));
    mnuGridBackColorAutomatic->setObjectName(QStringLiteral("mnuGridBackColorAutomatic"));
    connect(mnuGridBackColorAutomatic, &QAction::triggered, this, &TfrmMain::mnuGridBackColorAutomaticClick);
    backMenu->addSeparator();
    std::tie(pbGridBackColor, pbGridBackColorPalette) = dropDown("pbGridBackColor", "pbGridBackColorPalette", backMenu,
                                                                 IconByName(QStringLiteral("format-fill-color")));
    connect(pbGridBackColorPalette, &TQVColorPalette::colorChanged, this, &TfrmMain::pbGridBackColorPaletteChange);

    // The Style menu holds the same drop-downs, after the rich-text colours.
    if (mnuStyle) {
        // A null position makes insertMenu append at the end. It stays null when mnuTextBackground
        // is not found and also when it is the last entry, where appending puts the menus right
        // behind it anyway.
        QAction* before = nullptr;
        const QList<QAction*> items = mnuStyle->actions();
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->objectName() == QLatin1String("mnuTextBackground") && i + 1 < items.size())
                before = items[i + 1];
        // Both menus go in front of the same action, so they keep the order of this list:
        // mnuTextBackground, text colour, background colour, then the entry that followed before.
        for (QMenu* menu : {textMenu, backMenu}) {
            // As drop-downs of a button the menus need no title; as submenus of the Style menu the
            // title is the text of their entry.
            menu->setTitle(GetText(menu == textMenu ? 2255 : 2256));
            mnuStyle->insertMenu(before, menu);
        }
    }
    pbGridTextColorPalette->SetColor(clBlack);
    pbGridTextColor->setIcon(
        TQVColorPalette::ColorBarIcon(IconByName(QStringLiteral("format-text-color")), clBlack));
    pbGridBackColorPalette->SetColor(clNone);
    pbGridBackColor->setIcon(
        TQVColorPalette::ColorBarIcon(IconByName(QStringLiteral("format-fill-color")), clWhite));
    for (QAction* action : {pbGridTextColor, pbGridBackColor})
        action->setVisible(false); // shown for table notes
}

namespace {

// The note a colour command of the table may change: a table note of the
// notes module that is not read-only. The pending events go first (the
// palette's menu closing), as for every colour command.
TMyNote* colorCommandNote(TfrmMain* window)
{
    // UpdateTableFormatControls puts the cell's colours into the palettes with this flag set.
    // Leaving here keeps a colour that was just read from a cell from being written back to the
    // note as if the user had chosen it.
    if (window->FUpdatingControls)
        return nullptr;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Fetched after the pending events have run, not before, because those events may change which
    // note is current.
    TMyNote* note = currentNote(window);
    if (!window->IsNotesModule() || !note || !note->IsTable() || note->ReadOnly)
        return nullptr;
    return note;
}

// Picking a colour takes the keyboard focus to the menu; this returns it to the grid so that
// typing goes on in the cells. A hidden or disabled grid is left alone.
void focusGrid(TMyNote* note)
{
    if (note->Grid && note->Grid->isVisible() && note->Grid->isEnabled())
        note->Grid->setFocus();
}

} // namespace

void TfrmMain::pbGridTextColorPaletteChange(TColor color)
{
    if (TMyNote* note = colorCommandNote(this)) {
        note->SetFontColor(color);
        focusGrid(note);
    }
}

void TfrmMain::pbGridBackColorPaletteChange(TColor color)
{
    if (TMyNote* note = colorCommandNote(this)) {
        note->SetFillColor(color);
        focusGrid(note);
    }
}

void TfrmMain::mnuGridBackColorAutomaticClick()
{
    if (TMyNote* note = colorCommandNote(this)) {
        // Automatic hands over the note background as a plain colour value. It is the same value
        // UpdateTableFormatControls shows as the background while the title line has the focus.
        note->SetFillColor(AAA.NoteBackgroundColor);
        focusGrid(note);
    }
}

// ---- the commands -------------------------------------------------------------------

void TfrmMain::TableCommand(TableCmd command)
{
    // The order of the stages below matters. Opening a link comes before the module test, the
    // number format before the read-only tests, and rich-text notes are finished completely before
    // the grid is touched. From here on IsTable() is taken to mean that note->Grid is set.
    TMyNote* note = currentNote(this);
    if (command == Cmd::OpenLink) {
        // Works in any module, for a table note; the link opener asks
        // before opening as the settings say and opens note links in a tab.
        if (!note || !note->IsTable())
            return;
        // The target is taken from the text the cell shows, not from what was typed into it. The
        // sheet's calls take the column first and then the row. An empty result means the cell
        // holds no link, and nothing is opened.
        const QString target =
            TableCellLinkTarget(note->Grid->sheet().displayText(note->Grid->col(), note->Grid->row()));
        if (!target.isEmpty())
            OpenLink(target, true);
        return;
    }
    if (!IsNotesModule() || !note)
        return;
    const bool readOnly = note->ReadOnly;
    if (command == Cmd::FormatCells) {
        // A number format only changes how values show, so it is offered
        // on read-only table notes too.
        if (!note->IsTable())
            return;
        TQVGrid& grid = *note->Grid;
        TdlgSpreadsheetFormat dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            SetSelectionNumberFormat(grid, dialog.dfFormatCode->text());
        // With the focus in the title line the controls describe the title, which a number format
        // for cells does not affect, so there is nothing to refresh.
        if (!gridTitleHasFocus(note))
            UpdateTableFormatControls(grid.col(), grid.row());
        return;
    }

    // Selecting a table changes no content, so it alone is let through for a read-only rich-text
    // note as well. Once inside, the branch returns on every path, and no rich-text command
    // reaches the grid code below.
    if (note->IsRichText() || (command == Cmd::SelectTable && note->IsRichTextReadOnly())) {
        QVRichEdit* editor = note->RichEdit;
        if (!editor)
            return;
        if (readOnly && command != Cmd::SelectTable)
            return;
        // textCursor() returns a copy. Edits made through it change the document at once, but the
        // visible caret and selection follow only when the cursor is set back at the end. The
        // formats are read now, before an edit can move the cursor away from the text they
        // describe.
        QTextCursor cursor = editor->textCursor();
        const QTextCharFormat charFormat = cursor.charFormat();
        const QTextBlockFormat blockFormat = cursor.blockFormat();
        if (command == Cmd::Properties) {
            if (!readOnly)
                richedit::ExecuteTablePropertiesDialog(editor, this);
            return;
        }
        // These keep merged cells whole and place the caret themselves.
        if (command == Cmd::DeleteRow) {
            richedit::DeleteTableRows(editor);
            return;
        }
        if (command == Cmd::DeleteCol) {
            richedit::DeleteTableColumns(editor);
            return;
        }
        if (command == Cmd::SplitCells) {
            richedit::SplitTableCells(editor); // every merged cell selected
            return;
        }
        // A side switched off is drawn off whatever the table's own border
        // shows, also after the note is read again.
        const std::pair<Cmd, richedit::CellBorder> sides[] = {
            {Cmd::BorderLeft, richedit::CellBorder::Left}, {Cmd::BorderRight, richedit::CellBorder::Right},
            {Cmd::BorderTop, richedit::CellBorder::Top},   {Cmd::BorderBottom, richedit::CellBorder::Bottom},
            {Cmd::BorderNone, richedit::CellBorder::None}, {Cmd::BorderAll, richedit::CellBorder::All}};
        // Handles the border commands that have a rich-text counterpart. BorderOuter is not in the
        // list; it runs on into the switch, where it falls to the default and changes nothing.
        for (const auto& [side, border] : sides) {
            if (command == side) {
                richedit::SetTableCellBorders(editor, border);
                return;
            }
        }
        // Tells whether the command did its work. If it stays false, the editor's caret and
        // selection are not touched, as with commands that exist for table notes only, such as
        // AutoSizeAll or the formulas.
        bool done = false;
        switch (command) {
        case Cmd::Insert: {
            // Tested before the dialog opens, so the user does not fill in settings for a table
            // that would then be refused for its nesting depth.
            if (!richedit::MayInsertTableAt(cursor)) {
                ShowInfoMessage(GetText(3393).arg(qvrichtext::MaxTableNesting));
                return;
            }
            richedit::TableSettings settings;
            settings.rows = AAA.NewTableRows;
            settings.cols = AAA.NewTableCols;
            settings.bestWidth = AAA.NewTableBestWidth;
            if (!askRichTableSettings(this, settings))
                return; // cancelled: the settings keep their values
            InsertRichTable(cursor, settings, charFormat, blockFormat);
            // The accepted size and width rule become the presets of the next new table. With 4
            // rows and 3 columns accepted, the next dialog opens with 4 and 3.
            AAA.NewTableRows = settings.rows;
            AAA.NewTableCols = settings.cols;
            AAA.NewTableBestWidth = settings.bestWidth;
            FTableInserted = true;
            done = true;
            break;
        }
        // The flag of the two insert helpers picks the side: false puts the new row above or the
        // column to the left, true below or to the right.
        case Cmd::InsertRow: done = InsertRichTableRows(cursor, false, charFormat, blockFormat); break;
        case Cmd::InsertRowBelow: done = InsertRichTableRows(cursor, true, charFormat, blockFormat); break;
        case Cmd::InsertCol: done = InsertRichTableColumns(cursor, false, charFormat, blockFormat); break;
        case Cmd::InsertColRight:
            done = InsertRichTableColumns(cursor, true, charFormat, blockFormat);
            break;
        case Cmd::DeleteTable: done = DeleteRichTable(cursor); break;
        case Cmd::SelectTable: done = SelectRichTable(cursor); break;
        case Cmd::MergeCells:
            done = MergeRichTableCells(cursor);
            break;
        default: break;
        }
        if (done)
            editor->setTextCursor(cursor);
        return;
    }

    if (!note->IsTable())
        return;
    // The grid's popup: the selected cells (not the title line).
    if (command == Cmd::GridCopy) {
        // Copying changes nothing in the note, so it stands before the read-only test.
        note->Grid->copySelection();
        return;
    }
    if (readOnly)
        return;
    TQVGrid& grid = *note->Grid;
    // Asked once, before the command runs, so the choices below rest on where the focus was when
    // the command was given, even if the command or a message box moves it.
    const bool title = gridTitleHasFocus(note);
    switch (command) {
    case Cmd::GridCut:
        // A table can be locked in three ways: the note's ReadOnly, already tested above,
        // IsTableReadOnly and the grid's own MyReadOnly. mnuRightGridPopup combines the same three
        // to enable Cut and Paste; keep both in step.
        if (!note->IsTableReadOnly() && !grid.MyReadOnly())
            grid.cutSelection();
        break;
    case Cmd::GridPaste:
        if (!note->IsTableReadOnly() && !grid.MyReadOnly())
            grid.pasteFromClipboard();
        break;
    case Cmd::InsertRow: grid.InsertRowAbove(); break;
    case Cmd::InsertRowBelow: grid.InsertRowBelow(); break;
    case Cmd::InsertCol: grid.InsertColLeft(); break;
    case Cmd::DeleteRow: grid.DeleteCurrentRow(); break;
    case Cmd::DeleteCol: grid.DeleteCurrentCol(); break;
    case Cmd::MergeCells: MergeTableSelection(grid); break;
    case Cmd::SplitCells: SplitTableAtCursor(grid); break;
    case Cmd::AutoSizeAll: grid.AutoSizeAll(); break;
    case Cmd::DefaultSizeAll: grid.DefaultSizeAll(); break;
    case Cmd::CopyWholeTable: QApplication::clipboard()->setText(WholeTableClipboardText(grid)); break;
    case Cmd::PasteWholeTable:
        // Any result other than Pasted gets the same message, whatever the reason was.
        if (PasteWholeTable(grid, QApplication::clipboard()->text()) != WholeTablePaste::Pasted)
            ShowInfoMessage(QStringLiteral("No table in clipboard!"));
        break;
    case Cmd::BorderLeft: note->ToggleBorderLeft(); break;
    case Cmd::BorderRight: note->ToggleBorderRight(); break;
    case Cmd::BorderTop: note->ToggleBorderTop(); break;
    case Cmd::BorderBottom: note->ToggleBorderBottom(); break;
    case Cmd::BorderNone: note->ClearBorders(); break;
    case Cmd::BorderAll: note->SetAllBorders(); break;
    case Cmd::BorderOuter:
        // The other border commands go through the note, this one straight to the grid. It is
        // skipped while the title line has the focus, since the cells are not what the user is
        // working on then.
        if (!title)
            grid.DrawOuterBorder();
        break;
    // The function name handed to the grid is fixed, while the menu text for it comes from GetText
    // and may differ.
    case Cmd::InsertSum: grid.InsertFormula(QStringLiteral("SUM")); break;
    case Cmd::InsertAvg: grid.InsertFormula(QStringLiteral("AVERAGE")); break;
    case Cmd::InsertCount: grid.InsertFormula(QStringLiteral("COUNT")); break;
    case Cmd::InsertMax: grid.InsertFormula(QStringLiteral("MAX")); break;
    case Cmd::InsertMin: grid.InsertFormula(QStringLiteral("MIN")); break;
    case Cmd::RemoveFormula: grid.RemoveFormula(); break;
    // Commands without a meaning here end up doing nothing, for example Insert, Properties and
    // InsertColRight; the last two are hidden by mnuTablePopup for table notes.
    default: break;
    }
    // The command may have changed borders or moved the current cell, so the check marks and
    // colours are read again from wherever the grid now stands.
    if (!title)
        UpdateTableFormatControls(grid.col(), grid.row());
}

// ---- menu states -----------------------------------------------------------------------

void TfrmMain::mnuTablePopup()
{
    const TMyNote* note = currentNote(this);
    const bool r = note && note->IsRichText();
    const bool t = note && note->IsTable();
    // The three flags decide all the states below. With the caret in a table of a rich-text note,
    // r and c are true and t is false: merge, split and the row commands are offered, formulas and
    // sizes are hidden. In a table note only t counts.
    const bool c = IsCaretInRichTable();
    // The test of t must come first: it guards the access to the note and its grid when no table
    // note is current.
    const bool merged = t && IsCurrentCellMerged(*note->Grid);
    auto item = [this](const char* name) { return findChild<QAction*>(QLatin1String(name)); };
    auto visible = [&](std::initializer_list<const char*> names, bool on) {
        for (const char* n : names) {
            if (QAction* a = item(n))
                a->setVisible(on);
        }
    };
    visible({"mnuTableInsert"}, r);
    visible({"mnuTableProperties", "mnuTableDeleteTable", "mnuTableSelectTable", "mnuTableInsertRowBelow",
             "mnuTableInsertColRight"},
            r && c);
    visible({"mnuTableAutoSizeAll", "mnuTableDefaultSizeAll", "mnuTableRemoveFormula", "mnuTableFormatCells",
             "mnuCopyWholeTableToClipboard", "mnuPasteWholeTableFromClipboard", "mnuTableBorderBorder"},
            t);
    // A submenu is shown, hidden or disabled through its menuAction, the entry that stands for it
    // in the parent menu.
    mnuTableInsertFormula->menuAction()->setVisible(t);
    visible({"mnuTableMergeCells"}, (r && c) || t);
    // In a rich-text table the caret's being inside is enough, since the command looks for merged
    // cells in the selection itself. In a table note the current cell has to be a merged one.
    visible({"mnuTableSplitCells"}, (r && c) || merged);
    // Row, column and border entries stay visible and are only greyed out where there is no table
    // to work on, unlike the entries above, which disappear.
    const bool enabled = (r && c) || t;
    mnuTableBorder->menuAction()->setEnabled(enabled);
    for (const char* n : {"mnuTableDeleteRow", "mnuTableDeleteCol", "mnuTableInsertRow", "mnuTableInsertCol"}) {
        if (QAction* a = item(n))
            a->setEnabled(enabled);
    }
}

void TfrmMain::mnuRightGridPopup()
{
    const TMyNote* note = currentNote(this);
    if (!note || !note->IsTable())
        return;
    const TQVGrid& grid = *note->Grid;
    if (QAction* split = findChild<QAction*>(QStringLiteral("mnuRightTableSplitSheetCells")))
        split->setEnabled(IsCurrentCellMerged(grid));
    // The same conditions as for GridCut and GridPaste in TableCommand, so the popup does not
    // offer what the command would ignore.
    const bool editable = !note->ReadOnly && !note->IsTableReadOnly() && !grid.MyReadOnly();
    for (const char* name : {"mnuRightTableCut", "mnuRightTablePaste"})
        if (QAction* item = findChild<QAction*>(QLatin1String(name)))
            item->setEnabled(editable);
    // Tested on the shown text, as in the OpenLink command, so a formula whose result is a link
    // counts as one.
    if (QAction* link = findChild<QAction*>(QStringLiteral("mnuRightTableOpenLink")))
        link->setVisible(TQVGrid::IsLink(grid.sheet().displayText(grid.col(), grid.row())));
}

// ---- the formatting controls ---------------------------------------------------------------

void TfrmMain::UpdateTableFormatControls(int col, int row)
{
    const TMyNote* note = currentNote(this);
    if (!note || !note->IsTable())
        return;
    // The row and column buttons serve every table note (the rich-text
    // state follower disables them outside a table of a rich-text note).
    for (const char* name : {"pbTableInsertRow", "pbTableInsertCol", "pbTableDeleteRow", "pbTableDeleteCol"}) {
        // findChildren, not findChild, so that every action carrying the name is enabled and not
        // just the first one found.
        for (QAction* action : findChildren<QAction*>(QLatin1String(name)))
            action->setEnabled(true);
    }
    // The old value is kept and put back at the end instead of plain false. If this runs inside
    // another update that already set the flag, the flag stays true until that outer update is
    // finished.
    const bool wasUpdating = FUpdatingControls;
    FUpdatingControls = true;
    auto check = [this](const char* menu, const char* button, bool on) {
        if (QAction* a = findChild<QAction*>(QLatin1String(menu)))
            a->setChecked(on);
        if (button) {
            if (QAction* b = findChild<QAction*>(QLatin1String(button)))
                b->setChecked(on);
        }
    };
    QString fontName;
    int fontSize = 0;
    int style = 0;
    TColor color = clWindowText;
    // Stays in force when the title line has the focus, since the title branch below sets no
    // background of its own.
    TColor background = AAA.NoteBackgroundColor;
    bool sides[4] = {false, false, false, false};
    const TQVGrid& grid = *note->Grid;
    bool known = false;
    if (gridTitleHasFocus(note)) {
        const QFont f = note->GridTitle->font();
        fontName = f.family();
        fontSize = f.pointSize();
        // Packs the title font's flags into the same bits a cell's style uses, so the checks below
        // serve both. A bold and underlined title gives SheetBold | SheetUnderline.
        style = (f.bold() ? SheetBold : 0) | (f.italic() ? SheetItalic : 0) | (f.underline() ? SheetUnderline : 0) |
                (f.strikeOut() ? SheetStrikeOut : 0);
        color = qvcolor::FromQColor(note->GridTitle->palette().color(QPalette::Text));
        known = true;
    } else if (col != -1 && row != -1 && grid.sheet().isValidCell(col, row)) {
        // Reached only for a valid position; -1 for column or row means there is no current cell.
        // Family and size come from the cell's font combined with the grid's, while style and
        // colour are taken from the cell directly.
        const SheetCell& cell = grid.sheet().cell(col, row);
        const QFont f = SheetCellFont(cell.font, grid.font());
        fontName = f.family();
        fontSize = f.pointSize();
        style = cell.font.style;
        color = cell.font.color;
        background = cell.color;
        // A side counts as drawn when its width is not zero. The order left, right, top, bottom
        // has to match the two name lists further down.
        sides[0] = cell.border[SheetSideLeft].width != 0;
        sides[1] = cell.border[SheetSideRight].width != 0;
        sides[2] = cell.border[SheetSideTop].width != 0;
        sides[3] = cell.border[SheetSideBottom].width != 0;
        known = true;
    }
    // With neither a focused title nor a valid cell nothing is known, and font, colours and
    // borders keep showing what they showed before.
    if (known) {
        if (auto* box = findChild<QComboBox*>(QStringLiteral("dfFontName")))
            box->setCurrentText(fontName);
        if (auto* box = findChild<QComboBox*>(QStringLiteral("dfFontSize")))
            box->setCurrentText(QString::number(fontSize));
        check("mnuBold", "pbBold", style & SheetBold);
        check("mnuItalic", "pbItalic", style & SheetItalic);
        check("mnuUnderlined", "pbUnderlined", style & SheetUnderline);
        check("mnuStrikeout", "pbStrikeout", style & SheetStrikeOut);
        // The values carry red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue. At
        // most one of the four entries gets checked; any other colour clears them all and shows
        // only in the palette.
        const TColor data = qvcolor::ResolveForData(color);
        check("mnuBlack", "pbBlack", data == 0);
        check("mnuRed", "pbRed", data == 0x0000FF);
        check("mnuGreen", "pbGreen", data == 0x008000);
        check("mnuBlue", "pbBlue", data == 0xFF0000);
        if (pbGridTextColorPalette)
            pbGridTextColorPalette->SetColor(data);
        if (pbGridBackColorPalette)
            pbGridBackColorPalette->SetColor(qvcolor::ResolveForData(background));
        const char* mainSides[] = {"mnuTableBorderLeft", "mnuTableBorderRight", "mnuTableBorderTop",
                                   "mnuTableBorderBottom"};
        const char* popupSides[] = {"mnuRightTableBorderLeft", "mnuRightTableBorderRight", "mnuRightTableBorderTop",
                                    "mnuRightTableBorderBottom"};
        // The index ties the lists together: i = 2 checks mnuTableBorderTop and
        // mnuRightTableBorderTop from sides[2]. No toolbar button is named for the sides, hence
        // the null.
        for (int i = 0; i < 4; ++i) {
            check(mainSides[i], nullptr, sides[i]);
            check(popupSides[i], nullptr, sides[i]);
        }
    }
    // No list or alignment state is read from the title or a cell, so these marks are cleared even
    // when nothing is known. Otherwise they would still show the state of a rich-text note viewed
    // before.
    for (const auto& [menu, button] : {std::pair{"mnuList", "pbPunkte"}, std::pair{"mnuNumberedList", "pbNumberedList"},
                                       std::pair{"mnuJustifyLeft", "pbJustifyLeft"},
                                       std::pair{"mnuJustifyCenter", "pbJustifyCenter"},
                                       std::pair{"mnuJustifyRight", "pbJustifyRight"},
                                       std::pair{"mnuJustifyBlock", "pbJustifyBlock"}})
        check(menu, button, false);
    FUpdatingControls = wasUpdating;
}

// ---- the grids' events --------------------------------------------------------------------

void TfrmMain::BindTableGridEvents(TQVGrid* grid)
{
    if (!grid)
        return;
    // To be called once for each grid: connecting a lambda again adds a second connection, and a
    // refused sort would then show its message twice. The lambdas may hold the bare grid pointer
    // because Qt drops the connections when the grid, as their sender, is destroyed.
    connect(grid, &SheetGrid::gridEntered, this, [this, grid] { QVGrid1Enter(grid); });
    connect(grid, &SheetGrid::cellSelected, this, [this, grid](int col, int row) { QVGrid1SelectCell(grid, col, row); });
    connect(grid, &SheetGrid::keyDown, this, [this, grid](int key, Qt::KeyboardModifiers) { QVGrid1KeyDown(grid, key); });
    connect(grid, &SheetGrid::columnResized, this, [this, grid](int col) { QVGrid1ColumnResized(grid, col); });
    connect(grid, &SheetGrid::rowResized, this, [this, grid](int row) { QVGrid1RowResized(grid, row); });
    // A callback and not a signal, because the grid needs an answer before it sorts. It is not
    // tied to the window's lifetime as the connections are, so the window must outlive any sorting
    // in the grid.
    grid->startSortHandler = [this](int) { return QVGrid1StartSort(); };
    connect(grid, &SheetGrid::sortRefused, this, [] { ShowInfoMessage(GetText(2596)); });
    connect(grid, &SheetGrid::pasteTooLarge, this, [] { ShowInfoMessage(GetText(2597)); });
}

void TfrmMain::QVGrid1Enter(TQVGrid* grid)
{
    const TMyNote* note = currentNote(this);
    // Events may come from the grid of a note that is not the current one; its position must not
    // be shown in controls that describe the current note.
    if (note && note->IsTable() && note->Grid == grid)
        UpdateTableFormatControls(grid->col(), grid->row());
}

void TfrmMain::QVGrid1SelectCell(TQVGrid* grid, int col, int row)
{
    const TMyNote* note = currentNote(this);
    // Uses the position the signal delivers rather than asking the grid for its current cell.
    if (note && note->Grid == grid)
        UpdateTableFormatControls(col, row);
}

void TfrmMain::QVGrid1KeyDown(TQVGrid* grid, int key)
{
    // The row is added through TableCommand, so its module and read-only tests apply here too: in
    // a read-only note Tab adds nothing.
    const TMyNote* note = currentNote(this);
    // Tab in the last cell adds an empty row below; the key still moves on.
    if (key == Qt::Key_Tab && note && note->Grid == grid && IsInLastCell(*grid))
        TableCommand(Cmd::InsertRowBelow);
}

bool TfrmMain::QVGrid1StartSort()
{
    // Only Yes lets the sort start; No and Cancel both come back as false.
    return AskYesNoCancel(GetText(2569) + QStringLiteral("\r\n\r\n") + GetText(2570)) == IDYES;
}

void TfrmMain::QVGrid1ColumnResized(TQVGrid* grid, int col)
{
    // Runs after the new width is already in the sheet and corrects it to what ResizedSectionSize
    // allows. The sheet is written only when the value differs, so a width that already fits
    // causes no further change.
    const int width = grid->sheet().colWidth(col);
    if (ResizedSectionSize(width) != width)
        grid->sheet().setColWidth(col, ResizedSectionSize(width));
}

void TfrmMain::QVGrid1RowResized(TQVGrid* grid, int row)
{
    // The same correction for rows, with the same rule for the size, so columns and rows share
    // their limits.
    const int height = grid->sheet().rowHeight(row);
    if (ResizedSectionSize(height) != height)
        grid->sheet().setRowHeight(row, ResizedSectionSize(height));
}


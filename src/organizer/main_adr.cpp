// The contacts module of the main window: the grid of the contact list
// narrowed by the find box, new, edit and delete through the contact
// dialog, the note hint and the column choice of the View menu.
#include "main.h"

#include "QVNextGrid.h"
#include "dlg_adredit.h"
#include "dlg_wecker_edit.h"
#include "main_planner_logic.h"
#include "myNextGrid.h"
#include "uAdr.h"

#include "mytool.h"
#include "mytranstext.h"

#include <QAction>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTabWidget>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The text the find box searches in.
QString contactSearchText(TAdrItem* contact)
{
    // The line break between the parts keeps the end of one field from running into the start of
    // the next: "Ann" and "Berg" do not form "AnnBerg" for the search.
    QStringList parts = {contact->Name,   contact->FirstName, contact->Company,  contact->NickName,
                         contact->Street, contact->Address,   contact->Country,  contact->Phone,
                         contact->Phone2, contact->EMail,     contact->Homepage, contact->Info,
                         contact->Memo};
    // Slots count from 1. Only the name of a birthday is searched, not its date.
    for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot)
        parts << contact->Birthday(slot).Name;
    return parts.join(QStringLiteral("\r\n"));
}

// The View menu item of a column: mnuAdrShowColumn + the part after
// "colAdr" (Address for colAdrPostAddress).
QString columnItemName(const QString& columnName)
{
    // Six is the length of "colAdr": colAdrPhone1 leaves "Phone1" and gives
    // mnuAdrShowColumnPhone1. The result has to equal the item name that kAdrColumns holds for the
    // column; otherwise the two column handlers below find no action and pass over the column
    // without a message.
    QString part = columnName.mid(6);
    if (part == QLatin1String("PostAddress"))
        part = QStringLiteral("Address");
    return QStringLiteral("mnuAdrShowColumn") + part;
}

} // namespace

TAdrItem* TfrmMain::selectedContact() const
{
    // The way from row to contact goes through the item id, since sorting and the find box make
    // row numbers differ from positions in the contact list. The result is null with no valid
    // selection, so callers have to check it.
    const int row = NextGridAdr1->GetValidSelectedRow();
    if (row < 0 || !FAdrList)
        return nullptr;
    return FAdrList->FindById(NextGridAdr1->RowItemId(row));
}

namespace {

// The columns of a contact row, looked up by name once for all the rows of
// a fill (-1 for a column the grid does not have, as Cell by name gives).
struct AdrColumns
{
    explicit AdrColumns(const TQVNextGrid& grid)
        : Image(grid.ColumnIndex(QStringLiteral("colAdrImage"))),
          Memo(grid.ColumnIndex(QStringLiteral("colAdrMemo"))),
          Name(grid.ColumnIndex(QStringLiteral("colAdrName"))),
          Company(grid.ColumnIndex(QStringLiteral("colAdrCompany"))),
          PostAddress(grid.ColumnIndex(QStringLiteral("colAdrPostAddress"))),
          Phone1(grid.ColumnIndex(QStringLiteral("colAdrPhone1"))),
          Phone2(grid.ColumnIndex(QStringLiteral("colAdrPhone2"))),
          Nickname(grid.ColumnIndex(QStringLiteral("colAdrNickname"))),
          Street(grid.ColumnIndex(QStringLiteral("colAdrStreet"))),
          Country(grid.ColumnIndex(QStringLiteral("colAdrCountry"))),
          EMail(grid.ColumnIndex(QStringLiteral("colAdrEMail"))),
          Homepage(grid.ColumnIndex(QStringLiteral("colAdrHomepage"))),
          Info(grid.ColumnIndex(QStringLiteral("colAdrInfo")))
    {
        // Slot numbers start at 1 and the array at 0: colAdrBirthday1 goes to Birthday[0].
        for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot)
            Birthday[slot - 1] = grid.ColumnIndex(QStringLiteral("colAdrBirthday") + QString::number(slot));
    }

    int Image, Memo, Name, Company, PostAddress, Phone1, Phone2, Nickname, Street, Country, EMail, Homepage, Info;
    int Birthday[TAdrItem::BirthdaySlotCount];
};

// What a contact row shows, taken when the grid is filled: the grid reads
// its cells from these values later, and never from a contact that may
// have gone since.
struct AdrRowValues
{
    // Only the presence of a memo is kept, because its cell shows just an image. The hint handler
    // reads the text from the contact itself.
    bool HasMemo = false;
    QString Name, Company, PostAddress, Phone1, Phone2, Nickname, Street, Country, EMail, Homepage, Info;
    QString BirthdayName[TAdrItem::BirthdaySlotCount];
    TDateTime BirthdayDate[TAdrItem::BirthdaySlotCount] = {};
};

AdrRowValues adrRowValuesOf(const TAdrItem* item)
{
    // The const is cast away only for the calls below; nothing here assigns to the contact.
    auto* contact = const_cast<TAdrItem*>(item);
    AdrRowValues values;
    values.HasMemo = !contact->Memo.isEmpty();
    // The name column shows the composed display name, while the find box searches Name and
    // FirstName as separate parts.
    values.Name = contact->GetDisplayName();
    values.Company = contact->Company;
    values.PostAddress = contact->Address;
    values.Phone1 = contact->Phone;
    values.Phone2 = contact->Phone2;
    values.Nickname = contact->NickName;
    values.Street = contact->Street;
    values.Country = contact->Country;
    values.EMail = contact->EMail;
    values.Homepage = contact->Homepage;
    values.Info = contact->Info;
    for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
        const TAdrBirthdaySlot birthday = contact->Birthday(slot);
        values.BirthdayName[slot - 1] = birthday.Name;
        values.BirthdayDate[slot - 1] = birthday.Date;
    }
    return values;
}

// The value of one cell of a contact row; none (the column's default) for a
// column the row does not fill.
QVariant adrCell(const AdrRowValues& values, const AdrColumns& columns, const QLocale& locale, int column)
{
    // A column the grid lacks has index -1 in AdrColumns. Without this check a request for column
    // -1 would match the first such entry and return its value.
    if (column < 0)
        return QVariant();
    if (column == columns.Image)
        return 2;
    // Image cells hold an index into the column's image list; -1 means that the contact has no
    // memo to mark.
    if (column == columns.Memo)
        return values.HasMemo ? 3 : -1;
    // Pairs each text column with a pointer to its value, so that only the matching string is
    // copied. The pointers are used only within this call, while values is alive.
    const std::pair<int, const QString*> texts[] = {
        {columns.Name, &values.Name},         {columns.Company, &values.Company},
        {columns.PostAddress, &values.PostAddress}, {columns.Phone1, &values.Phone1},
        {columns.Phone2, &values.Phone2},     {columns.Nickname, &values.Nickname},
        {columns.Street, &values.Street},     {columns.Country, &values.Country},
        {columns.EMail, &values.EMail},       {columns.Homepage, &values.Homepage},
        {columns.Info, &values.Info}};
    for (const auto& [index, text] : texts)
        if (column == index)
            return *text;
    for (int slot = 0; slot < TAdrItem::BirthdaySlotCount; ++slot) {
        if (column != columns.Birthday[slot])
            continue;
        // The name decides whether a slot is shown: a date without a name leaves the cell empty,
        // while "Eva" with a date gives "Eva (date)".
        const QString& name = values.BirthdayName[slot];
        if (name.isEmpty())
            return QString();
        // The year with all its digits: a birthday of 1925 must not read
        // as 2025.
        return name + QStringLiteral(" (") +
               locale.toString(qvdt::ToDate(values.BirthdayDate[slot]), qvdt::DateEditFormat()) +
               QLatin1Char(')');
    }
    return QVariant();
}

// Writes one row's cells directly, for a row added or edited after the fill. It shares adrCell
// with the fill, so both kinds of row show the same values.
void writeAdrCells(TQVNextGrid& grid, const AdrColumns& columns, const QLocale& locale, int row,
                   const TAdrItem* item)
{
    const AdrRowValues values = adrRowValuesOf(item);
    QList<int> filled = {columns.Image,  columns.Memo,     columns.Name,    columns.Company, columns.PostAddress,
                         columns.Phone1, columns.Phone2,   columns.Nickname, columns.Street, columns.Country,
                         columns.EMail,  columns.Homepage, columns.Info};
    for (int slot = 0; slot < TAdrItem::BirthdaySlotCount; ++slot)
        filled.append(columns.Birthday[slot]);
    for (const int column : filled)
        if (column >= 0)
            grid.SetCellValue(column, row, adrCell(values, columns, locale, column));
}

} // namespace

// Rebuilds all rows from the contact list and the find box. Nothing returns between BeginUpdate
// and EndUpdate, and an early exit added there would have to keep the two paired.
void TfrmMain::FillAdrGrid()
{
    // Cleared before the work, so EnsureAdrGridFilled does not fill a second time until the flag
    // is set again.
    FAdrGridPending = false;
    loadOrganizerImages();
    NextGridAdr1->BeginUpdate();
    NextGridAdr1->ClearRows();
    // A find text of blanks alone filters nothing; any other text is searched for as typed, with
    // its outer blanks.
    const bool filtered = !IsEmptyTrimmed(dfAdrFind->text());
    const QString find = dfAdrFind->text();
    if (FAdrList) {
        QList<const TAdrItem*> shown;
        shown.reserve(FAdrList->Items().Count());
        for (TAdrItem* contact : FAdrList->Items()) {
            if (!filtered || OrganizerTextContains(contactSearchText(contact), find))
                shown.append(contact);
        }
        // All rows at once with the values they show; the grid makes a
        // cell from them only when it reads it (the rows shown, the sort
        // column).
        if (!shown.isEmpty()) {
            // The values and the ids are appended in the same loop and must stay in step: entry i
            // of rows belongs to ids[i]. The cell function relies on this when it uses index to
            // reach into rows.
            auto rows = std::make_shared<std::vector<AdrRowValues>>();
            rows->reserve(size_t(shown.size()));
            QVector<quint64> ids;
            ids.reserve(shown.size());
            for (const TAdrItem* contact : shown) {
                rows->push_back(adrRowValuesOf(contact));
                ids.append(contact->Id());
            }
            // The function shares ownership of the values, so they outlive this method for as long
            // as the grid keeps it. The column indexes and the locale are those of the moment of
            // the fill; a change to either shows in these rows only after another fill.
            NextGridAdr1->AddSourceRows(ids, [rows = std::shared_ptr<const std::vector<AdrRowValues>>(rows),
                                              columns = AdrColumns(*NextGridAdr1),
                                              locale = QLocale()](int column, int index) {
                return adrCell((*rows)[size_t(index)], columns, locale, column);
            });
        }
    }
    NextGridAdr1->Resort();
    NextGridAdr1->EndUpdate();
}

// The commands and the print call this first, so that a grid whose fill was put off is complete
// before they look up, add or go through rows.
void TfrmMain::EnsureAdrGridFilled()
{
    if (FAdrGridPending)
        FillAdrGrid();
}

void TfrmMain::FillAdrRow(int row, const TAdrItem* item)
{
    // Callers pass on the results of lookups unchecked, so a missing contact or a row outside the
    // grid ends here without effect.
    if (!item || row < 0 || row >= NextGridAdr1->RowCount())
        return;
    loadOrganizerImages();
    writeAdrCells(*NextGridAdr1, AdrColumns(*NextGridAdr1), QLocale(), row, item);
}

// Returns true only when the dialog was accepted. The grid is not touched; refreshing the row is
// left to the caller.
bool TfrmMain::EditContact(TAdrItem* item)
{
    if (!item)
        return false;
    TdlgAdrEdit dialog(FAdrList, this);
    dialog.LoadContact(item);
    // The flag counts for one dialog only and is cleared before the dialog runs, so a later edit
    // opens on the usual page.
    if (FOpenContactAtNotes) {
        FOpenContactAtNotes = false;
        dialog.PageControl1->setCurrentWidget(dialog.tsNotes);
    }
    dialog.SetContact(item);
    return RunOrganizerDialog(dialog) == QDialog::Accepted;
}

void TfrmMain::ActionAdrNewExecute()
{
    // With a fill still pending, the row added below would be lost when that fill clears the grid.
    EnsureAdrGridFilled();
    TdlgAdrEdit dialog(FAdrList, this);
    dialog.LoadEmpty();
    if (RunOrganizerDialog(dialog) != QDialog::Accepted || !dialog.Contact())
        return;
    const int row = NextGridAdr1->AddRow();
    // The id ties the row to its contact; edit, delete, the hint and the print all find the
    // contact through it.
    NextGridAdr1->SetRowItemId(row, dialog.Contact()->Id());
    FillAdrRow(row, dialog.Contact());
    NextGridAdr1->SelectSingleRow(row);
}

void TfrmMain::ActionAdrEditExecute()
{
    EnsureAdrGridFilled();
    TAdrItem* contact = selectedContact();
    if (!contact)
        return;
    // The id is kept instead of the pointer, and both row and contact are looked up again after
    // the modal dialog, because either may have changed while it was open.
    const TItemId id = contact->Id();
    if (!EditContact(contact))
        return;
    const int row = NextGridAdr1->FindRowByItemId(id);
    FillAdrRow(row, FAdrList->FindById(id));
}

void TfrmMain::ActionAdrDeleteExecute()
{
    EnsureAdrGridFilled();
    TAdrItem* contact = selectedContact();
    if (!contact)
        return;
    const TItemId id = contact->Id();
    if (AskYesNo(GetText(2177) + QStringLiteral("\r\n\r\n") + contact->GetDisplayName()) != IDYES)
        return;
    // The contact may have gone while the question was open.
    contact = FAdrList->FindById(id);
    // The row is looked up only now, after the question, as its number may have changed meanwhile.
    // It goes even when the contact is already gone, and before the contact is deleted, so no row
    // is left with the id of a deleted contact.
    const int row = NextGridAdr1->FindRowByItemId(id);
    if (row >= 0)
        NextGridAdr1->DeleteRow(row);
    if (contact)
        FAdrList->Delete(contact);
}

void TfrmMain::dfAdrFindChange()
{
    FillAdrGrid();
    if (dfAdrFind->text().isEmpty())
        dfAdrFind->setStyleSheet(QString());
    else
        dfAdrFind->setStyleSheet(QStringLiteral("QLineEdit { background-color: #FFFF00; color: #000000; }"));
    // The refill dropped the old rows along with the selection, so the first match becomes the
    // selected one.
    NextGridAdr1->SelectSingleRow(0);
}

void TfrmMain::dfAdrFindKeyDown(int key)
{
    if (key == Qt::Key_Escape) {
        // Clearing a box that holds text emits textChanged, which runs dfAdrFindChange; the refill
        // and the background colour therefore need no call here.
        dfAdrFind->clear();
        dfAdrFind->update();
    }
}

void TfrmMain::NextGridAdr1KeyDown(int& key, Qt::KeyboardModifiers)
{
    // The keys trigger the actions instead of calling the handlers, so a disabled action also
    // stops its key.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        ActionAdrEdit->trigger();
    else if (key == Qt::Key_Delete)
        ActionAdrDelete->trigger();
}

void TfrmMain::NextGridAdr1KeyPress(QChar& key)
{
    // Typing in the grid searches the name column, whichever column is sorted.
    NxGridIncrementalSearch(NextGridAdr1, QString(key),
                            NextGridAdr1->ColumnIndex(QStringLiteral("colAdrName")));
}

void TfrmMain::NextGridAdr1CellDblClick(int column, int row)
{
    // A double click on the memo image asks for the notes page. EditContact reads the flag while
    // trigger() below is still running, so it has to be set before that call.
    if (column == NextGridAdr1->ColumnIndex(QStringLiteral("colAdrMemo")) && IsRowSelected(NextGridAdr1, row))
        FOpenContactAtNotes = true;
    ActionAdrEdit->trigger();
    // A dialog that did not open leaves the flag for nobody.
    FOpenContactAtNotes = false;
}

void TfrmMain::NextGridAdr1ColumnResize(int)
{
    // Column widths set before FStartupPosted is true cause no repaint.
    if (FStartupPosted)
        NextGridAdr1->viewport()->update();
}

void TfrmMain::NextGridAdr1AAA_OnBeforeQVHint(int column, int row, QString& hint, bool& showDelayed)
{
    if (column != NextGridAdr1->ColumnIndex(QStringLiteral("colAdrMemo")) || row < 0 ||
        row >= NextGridAdr1->RowCount() || !FAdrList)
        return;
    // The memo is read at the moment of the hint, so an edited memo shows at once. For other
    // columns and contacts without a memo, hint and showDelayed stay as they were passed in.
    const TAdrItem* contact = FAdrList->FindById(NextGridAdr1->RowItemId(row));
    if (contact && !contact->Memo.isEmpty()) {
        hint = contact->Memo;
        showDelayed = false;
    }
}

void TfrmMain::mnuAdrColumnsPopup()
{
    // The grid holds the truth about which columns are visible; the ticks are copied from it each
    // time the menu opens.
    for (int i = 0; i < NextGridAdr1->ColumnCount(); ++i) {
        const TNxColumn* column = NextGridAdr1->Column(i);
        if (QAction* item = mnuAdrColumns->findChild<QAction*>(columnItemName(column->Name())))
            item->setChecked(column->Visible());
    }
}

void TfrmMain::mnuAdrShowColumnNameClick()
{
    // One handler serves all column items. Qt changes the tick before it emits triggered, so the
    // clicked item already has its new state, while the others repeat what mnuAdrColumnsPopup read
    // from the grid.
    for (int i = 0; i < NextGridAdr1->ColumnCount(); ++i) {
        TNxColumn* column = NextGridAdr1->Column(i);
        if (const QAction* item = mnuAdrColumns->findChild<QAction*>(columnItemName(column->Name())))
            column->SetVisible(item->isChecked());
    }
}

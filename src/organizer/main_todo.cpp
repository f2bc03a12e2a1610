// The to-do view of the main window: filling the grid from the list, rows
// and entries, the group lists, the entry dialog and the commands on the
// selected rows.
#include "main.h"

#include "uChangeCount.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>

#include <memory>
#include <vector>

#include "QVCheckBox.h"
#include "QVNextGrid.h"
#include "QVNextGrid_p.h"
#include "QVRadioButton.h"
#include "dlg_todoedit.h"
#include "main_planner_logic.h"
#include "main_todo.h"
#include "myNextGrid.h"
#include "mynote.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "noteobject.h"
#include "qvrichedit.h"
#include "uTodo.h"
#include "urlmemo.h"

// ---------------------------------------------------------------------------
// Rules without widgets
// ---------------------------------------------------------------------------

bool TodoPassesFilter(const TTodoListItem& item, const TTodoFilter& filter)
{
    if (filter.View == TTodoView::Trash)
        return item.Deleted;
    if (item.Deleted)
        return false;
    if (filter.View == TTodoView::Completed && !item.Done)
        return false;
    if (filter.View == TTodoView::All && filter.HideCompleted && item.Done)
        return false;
    if (!IsEmptyTrimmed(filter.FindText)) {
        const QString text =
            item.Subject + QStringLiteral("\r\n") + item.Group + QStringLiteral("\r\n") + item.Memo;
        if (!OrganizerTextContains(text, filter.FindText))
            return false;
    }
    return filter.AllGroups || item.Group == filter.Group;
}

TTodoViewCounts CountTodoViews(const TTodoList& list, const TTodoFilter& filter)
{
    TTodoViewCounts counts;
    for (const TTodoListItem* item : list.Items()) {
        if (!filter.AllGroups && item->Group != filter.Group)
            continue;
        if (item->Deleted) {
            ++counts.Trash;
            continue;
        }
        if (item->Done)
            ++counts.Completed;
        if (!item->Done || !filter.HideCompleted)
            ++counts.All;
    }
    return counts;
}

void SetTodoCompletion(TTodoListItem& item, int percent)
{
    const TOrganizerChangeMark changeMark;
    item.Completion = EnsureRange(percent, 0, 100);
    item.Done = item.Completion == 100;
    if (!item.Done)
        item.FinishDate = 0;
    else if (item.FinishDate == 0)
        item.FinishDate = qvdt::Today();
}

QString TodoNoteHint(const QString& memo)
{
    if (memo.size() > 1000)
        return memo.left(1000) + QStringLiteral("\r\n.......");
    return memo;
}

TTodoNoteFieldGeometry LayoutTodoNoteFieldGeometry(int panelHeight, int splitterTop, int splitterHeight,
                                                   int fieldHeight)
{
    TTodoNoteFieldGeometry geometry;
    if (splitterTop >= 150) {
        geometry.FieldHeight = qMax(70, fieldHeight);
        geometry.FieldTop = panelHeight - geometry.FieldHeight;
    } else {
        geometry.FieldHeight = qMax(0, panelHeight - 150);
        geometry.FieldTop = 150;
    }
    geometry.SplitterTop = geometry.FieldTop - splitterHeight;
    return geometry;
}

QString TodoSubjectFromSelection(const QString& selectedText)
{
    // The selection of a text document marks paragraph and line ends with
    // separators of their own, the bounds of a table and its cells with
    // the two frame marks (U+FDD0, U+FDD1) and each picture with the
    // object replacement character.
    QString subject;
    subject.reserve(selectedText.size());
    for (const QChar ch : selectedText) {
        switch (ch.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xFDD0:
        case 0xFDD1:
            // One blank where several such bounds meet (a cell's end at
            // the end of its table and paragraph).
            if (!subject.endsWith(QLatin1Char(' ')))
                subject += QLatin1Char(' ');
            break;
        case QChar::ObjectReplacementCharacter:
            break;
        default:
            subject += ch;
        }
    }
    return subject.trimmed();
}

int TodoGroupFilterIndex(const QStringList& filterItems, const QString& group)
{
    if (group.isEmpty())
        return filterItems.size() > 1 ? 1 : -1;
    for (qsizetype i = 2; i < filterItems.size(); ++i) {
        if (filterItems[i] == group)
            return int(i);
    }
    return -1;
}

namespace {

QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

int TodoDateColumnWidth(const QFont& font, int margin)
{
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Every month name or number of the format, with every digit in the
    // places of the day and of the year's last digit (the digits of a
    // proportional font differ in width).
    int widest = 0;
    for (int year = 2020; year <= 2029; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 28; ++day)
                widest = qMax(widest, metrics.horizontalAdvance(NxDateText(qvdt::Encode(year, month, day))));
        }
    }
    // The text must be narrower than the cell between its margins; the
    // grid line takes one pixel of the cell.
    return widest + 2 * margin + 2;
}

int TodoNoteFieldHeightForSplitter(int panelHeight, int splitterTop, int splitterHeight, int minimum)
{
    const int top = qMax(minimum, qMin(splitterTop, panelHeight - splitterHeight - minimum));
    return qMax(0, panelHeight - top - splitterHeight);
}

// ---------------------------------------------------------------------------
// Rows and entries
// ---------------------------------------------------------------------------

int TfrmMain::todoColumn(const char* name) const
{
    return NextGridTodo1->ColumnIndex(QLatin1String(name));
}

namespace {

// The columns of a to-do row, looked up by name once for all the rows of a
// fill (-1 for a column the grid does not have, as Cell by name gives).
struct TodoColumns
{
    explicit TodoColumns(const TQVNextGrid& grid)
        : Done(grid.ColumnIndex(QLatin1String(todocol::Done))),
          Memo(grid.ColumnIndex(QLatin1String(todocol::Memo))),
          Priority(grid.ColumnIndex(QLatin1String(todocol::Priority))),
          Subject(grid.ColumnIndex(QLatin1String(todocol::Subject))),
          Group(grid.ColumnIndex(QLatin1String(todocol::Group))),
          DueDate(grid.ColumnIndex(QLatin1String(todocol::DueDate))),
          Completion(grid.ColumnIndex(QLatin1String(todocol::Completion))),
          FinishDate(grid.ColumnIndex(QLatin1String(todocol::FinishDate)))
    {
    }

    int Done, Memo, Priority, Subject, Group, DueDate, Completion, FinishDate;
};

// What a row shows of an entry, taken when the row is filled: the row keeps
// these values, not the entry.
struct TodoRowValues
{
    explicit TodoRowValues(const TTodoListItem& item)
        : Done(item.Done), HasMemo(!item.Memo.isEmpty()), Priority(item.GetPriority()), Subject(item.Subject),
          Group(item.Group), DueDate(qvdt::DateOf(item.DueDate)), Completion(item.Completion),
          FinishDate(qvdt::DateOf(item.FinishDate))
    {
    }

    bool Done;
    bool HasMemo;
    int Priority;
    QString Subject;
    QString Group;
    TDateTime DueDate;
    int Completion;
    TDateTime FinishDate;
};

// The value of one column of a row (an invalid one for a column the row
// does not fill).
QVariant todoCell(const TodoRowValues& values, const TodoColumns& columns, int column)
{
    if (column < 0)
        return QVariant();
    if (column == columns.Done)
        return values.Done;
    if (column == columns.Memo)
        return values.HasMemo ? 0 : -1;
    if (column == columns.Priority)
        return values.Priority;
    if (column == columns.Subject)
        return values.Subject;
    if (column == columns.Group)
        return values.Group;
    if (column == columns.DueDate)
        return values.DueDate;
    if (column == columns.Completion)
        return values.Completion;
    if (column == columns.FinishDate)
        return values.FinishDate;
    return QVariant();
}

void writeTodoCellsTo(TQVNextGrid& grid, const TodoColumns& columns, int row, const TTodoListItem* item)
{
    const TodoRowValues values(*item);
    for (const int column : {columns.Done, columns.Memo, columns.Priority, columns.Subject, columns.Group,
                             columns.DueDate, columns.Completion, columns.FinishDate})
        if (column >= 0)
            grid.SetCellValue(column, row, todoCell(values, columns, column));
}

} // namespace

void TfrmMain::writeTodoCells(int row, const TTodoListItem* item)
{
    writeTodoCellsTo(*NextGridTodo1, TodoColumns(*NextGridTodo1), row, item);
}

int TfrmMain::appendTodoRow(TTodoListItem* item)
{
    const int row = NextGridTodo1->AddRow();
    NextGridTodo1->SetRowItemId(row, item->Id());
    writeTodoCells(row, item);
    return row;
}

int TfrmMain::todoRowOf(const TTodoListItem* item) const
{
    if (!item)
        return -1;
    // The row being worked on is nearly always the selected one.
    const int selected = NextGridTodo1->SelectedRow();
    if (selected >= 0 && NextGridTodo1->RowItemId(selected) == item->Id())
        return selected;
    return NextGridTodo1->FindRowByItemId(item->Id());
}

TTodoFilter TfrmMain::CurrentTodoFilter() const
{
    TTodoFilter filter;
    if (rbTodoShowTrash->isChecked())
        filter.View = TTodoView::Trash;
    else if (rbTodoShowCompleted->isChecked())
        filter.View = TTodoView::Completed;
    filter.HideCompleted = cbTodoHideCompleted->isChecked();
    filter.FindText = dfTodoFind->text();
    filter.AllGroups = cmbTodoGroups->currentIndex() <= 0;
    filter.Group = filter.AllGroups ? QString() : cmbTodoGroups->currentText();
    return filter;
}

void TfrmMain::FillTodoGrid()
{
    if (!FTodoList)
        return;
    const TTodoFilter filter = CurrentTodoFilter();
    const bool trash = filter.View == TTodoView::Trash;
    pbTodoNew->setEnabled(!trash);
    pbTodoDelete->setEnabled(!trash);
    dfTodoFind->setEnabled(!trash);
    cbTodoHideCompleted->setEnabled(filter.View == TTodoView::All);
    PanelTodoInputLine->setVisible(!trash && mnuTodoShowInputLine->isChecked());
    NextGridTodo1->ColumnByName(QLatin1String(todocol::FinishDate))
        ->SetVisible(filter.View == TTodoView::Completed || mnuTodoShowColumnFinished->isChecked());

    // An edit in progress goes into its entry before the rows go.
    if (FTodoQuickEdit)
        EndTodoQuickEdit();
    const QStringList groupsBefore = FTodoList->Groups();
    FTodoList->DeleteOldFinished();
    // Groups whose last entries were purged leave the group lists.
    if (FTodoList->Groups() != groupsBefore)
        FillTodoGroupLists();

    TQVNextGrid* grid = NextGridTodo1;
    grid->BeginUpdate();
    grid->ClearRows();
    QList<TTodoListItem*> shown;
    for (TTodoListItem* item : FTodoList->Items()) {
        if (TodoPassesFilter(*item, filter))
            shown.append(item);
    }
    // All rows at once with the values they show; the grid makes a cell
    // from them only when it reads it (the rows shown, the sort column).
    if (!shown.isEmpty()) {
        auto rows = std::make_shared<std::vector<TodoRowValues>>();
        rows->reserve(size_t(shown.size()));
        QVector<quint64> ids;
        ids.reserve(shown.size());
        for (const TTodoListItem* item : shown) {
            rows->emplace_back(*item);
            ids.append(item->Id());
        }
        grid->AddSourceRows(ids, [rows = std::shared_ptr<const std::vector<TodoRowValues>>(rows),
                                  columns = TodoColumns(*grid)](int column, int index) {
            return todoCell((*rows)[size_t(index)], columns, column);
        });
    }
    grid->Resort();
    if (FTodoToSelect != 0) {
        grid->ClearSelection();
        const int row = grid->FindRowByItemId(FTodoToSelect);
        if (row >= 0)
            grid->SelectSingleRow(row);
        FTodoToSelect = 0;
    }
    grid->EndUpdate();
    grid->ColumnByName(QLatin1String(todocol::Group))->SetItems(FTodoList->Groups());
    UpdateTodoFilterCaptions();
    ShowTodoNote();
}

void TfrmMain::SaveTodoColumns(const QString& fileName)
{
    TNxColumn* finish = NextGridTodo1->ColumnByName(QLatin1String(todocol::FinishDate));
    const bool shown = finish->Visible();
    finish->SetVisible(mnuTodoShowColumnFinished->isChecked());
    NxGridSaveColumns(NextGridTodo1, fileName, QStringLiteral("Todo"));
    finish->SetVisible(shown);
}

void TfrmMain::LoadTodoColumns(const QString& fileName)
{
    // The date columns start wide enough for a whole date in bold, as an
    // overdue entry shows it, so its year is not cut off; a width the person
    // gave a column and that was saved goes over this. The grid's own set-up
    // (its font and cell padding) comes first, as it would at its first show.
    NextGridTodo1->SetupAtRunTime();
    for (const char* name : {todocol::DueDate, todocol::FinishDate}) {
        TNxColumn* column = NextGridTodo1->ColumnByName(QLatin1String(name));
        const int needed = TodoDateColumnWidth(column->Font(), qMax(column->Padding(), ScaleToDpi(2)));
        if (column->Width() >= needed)
            continue;
        // A hidden column takes the width it had when it is shown again, so
        // it takes the new one while shown.
        const bool shown = column->Visible();
        column->SetVisible(true);
        column->SetWidth(needed);
        column->SetVisible(shown);
    }
    NxGridLoadColumns(NextGridTodo1, fileName, QStringLiteral("Todo"));
    // Each fill shows the finish-date column by this item (or the view).
    mnuTodoShowColumnFinished->setChecked(
        NextGridTodo1->ColumnByName(QLatin1String(todocol::FinishDate))->Visible());
}

void TfrmMain::UpdateTodoFilterCaptions()
{
    if (!FTodoList)
        return;
    const TTodoViewCounts counts = CountTodoViews(*FTodoList, CurrentTodoFilter());
    auto caption = [](const QString& text, int count) { return text + QStringLiteral("  (%1)").arg(count); };
    rbTodoShowAll->SetCaption(caption(GetText(2363), counts.All));
    rbTodoShowCompleted->SetCaption(caption(GetText(2462), counts.Completed));
    rbTodoShowTrash->SetCaption(caption(GetText(2463), counts.Trash));
}

void TfrmMain::FillTodoGroupLists()
{
    if (!FTodoList || FInFillTodoGroupLists)
        return;
    FInFillTodoGroupLists = true;
    const QStringList& groups = FTodoList->Groups();
    {
        // The chosen filter stays chosen while its group exists.
        const QSignalBlocker blocker(cmbTodoGroups);
        const int oldIndex = cmbTodoGroups->currentIndex();
        const QString oldText = cmbTodoGroups->currentText();
        cmbTodoGroups->clear();
        cmbTodoGroups->addItem(QStringLiteral("*"));
        cmbTodoGroups->addItem(QString());
        cmbTodoGroups->addItems(groups);
        int index = 0;
        if (oldIndex >= 1) {
            index = qMax(0, TodoGroupFilterIndex(comboItems(cmbTodoGroups), oldText));
        }
        cmbTodoGroups->setCurrentIndex(index);
        setTodoHighlight(cmbTodoGroups, index >= 1);
        // The filtered group is gone (its last entry moved to another
        // group): the box now says all groups, so the grid and the
        // quick-entry line follow as for a change of the filter. That runs
        // after the current step, which may be an edit inside the grid.
        if (oldIndex >= 1 && index == 0) {
            QTimer::singleShot(0, this, [this] {
                if (cmbTodoGroups->currentIndex() != 0)
                    return;
                if (const TTodoListItem* item = SelectedTodo())
                    FTodoToSelect = item->Id();
                cmbTodoGroupsChange();
            });
        }
    }
    {
        // A group being typed into the quick-entry line is kept.
        const QSignalBlocker blocker(cmbTodoInputLineGroup);
        const QString typed = cmbTodoInputLineGroup->currentText();
        cmbTodoInputLineGroup->clear();
        cmbTodoInputLineGroup->addItems(groups);
        cmbTodoInputLineGroup->setCurrentIndex(-1);
        cmbTodoInputLineGroup->setEditText(typed);
    }
    FInFillTodoGroupLists = false;
}

void TfrmMain::UpdateTodoRow(TTodoListItem* item)
{
    if (!item || !FTodoList || FTodoList->FindById(item->Id()) != item)
        return;
    const int row = todoRowOf(item);
    if (row >= 0) {
        writeTodoCells(row, item);
        NextGridTodo1->RefreshRow(row);
    }
    FTodoList->UpdateGroups(item->Group);
    FillTodoGroupLists();
    UpdateTodoFilterCaptions();
}

void TfrmMain::UpdateTodoRows(const QList<TTodoListItem*>& items)
{
    if (!FTodoList)
        return;
    TQVNextGrid* grid = NextGridTodo1;
    // The rows by the entries they show, found in one pass.
    QHash<TItemId, int> rows;
    for (int row = grid->RowCount() - 1; row >= 0; --row)
        rows.insert(grid->RowItemId(row), row);
    const TodoColumns columns(*grid);
    QStringList groups;
    for (TTodoListItem* item : items) {
        if (!item || FTodoList->FindById(item->Id()) != item)
            continue;
        if (const int row = rows.value(item->Id(), -1); row >= 0) {
            writeTodoCellsTo(*grid, columns, row, item);
            grid->RefreshRow(row);
        }
        groups << item->Group;
    }
    FTodoList->UpdateGroups(groups);
    FillTodoGroupLists();
    UpdateTodoFilterCaptions();
}

void TfrmMain::StoreTodoRow(int row)
{
    const TOrganizerChangeMark changeMark;
    TQVNextGrid* grid = NextGridTodo1;
    if (!FTodoList || row < 0 || row >= grid->RowCount())
        return;
    TTodoListItem* item = FTodoList->FindById(grid->RowItemId(row));
    if (!item)
        return;
    const QString oldGroup = item->Group;
    item->Subject = grid->Cell(todoColumn(todocol::Subject), row).AsString();
    item->Group = FTodoList->GetGroupName(grid->Cell(todoColumn(todocol::Group), row).AsString());
    item->SetPriority(grid->Cell(todoColumn(todocol::Priority), row).AsInteger());
    item->Done = grid->Cell(todoColumn(todocol::Done), row).AsBoolean();
    item->Completion = grid->Cell(todoColumn(todocol::Completion), row).AsInteger();
    item->DueDate = qvdt::DateOf(grid->Cell(todoColumn(todocol::DueDate), row).AsDateTime());
    item->FinishDate = qvdt::DateOf(grid->Cell(todoColumn(todocol::FinishDate), row).AsDateTime());
    // An entry that stays in its group keeps its colour; one that moves
    // takes the colour of the others of its new group.
    if (item->Group.compare(oldGroup, Qt::CaseInsensitive) != 0)
        item->GroupColor = FTodoList->GetGroupColor(item, item->Group);
    FTodoList->UpdateGroups(item->Group);
    FillTodoGroupLists();
    grid->RefreshRow(row);
    UpdateTodoFilterCaptions();
}

TTodoListItem* TfrmMain::SelectedTodo() const
{
    if (!FTodoList)
        return nullptr;
    const int row = NextGridTodo1->GetValidSelectedRow();
    return row >= 0 ? FTodoList->FindById(NextGridTodo1->RowItemId(row)) : nullptr;
}

TTodoListItem* TfrmMain::CurrentTodo() const
{
    if (!FCurrentTodo || !FTodoList)
        return nullptr;
    // The address is trusted only while the list holds an entry of its id
    // there (an entry freed in the meantime is never touched).
    TTodoListItem* item = FTodoList->FindById(FCurrentTodoId);
    return item == FCurrentTodo ? item : nullptr;
}

QList<TTodoListItem*> TfrmMain::selectedTodos() const
{
    QList<TTodoListItem*> items;
    if (!FTodoList)
        return items;
    for (const int row : NextGridTodo1->SelectedRows()) {
        if (TTodoListItem* item = FTodoList->FindById(NextGridTodo1->RowItemId(row)))
            items.append(item);
    }
    return items;
}

void TfrmMain::selectFirstTodoRow()
{
    if (NextGridTodo1->RowCount() > 0)
        NextGridTodo1->SelectSingleRow(0);
}

// ---------------------------------------------------------------------------
// The entry dialog
// ---------------------------------------------------------------------------

void TfrmMain::NewTodo(const QString& subject)
{
    if (!FTodoList)
        return;
    TdlgTodoEdit dialog(FTodoList, this);
    dialog.dfSubject->setText(subject);
    if (cmbTodoGroups->currentIndex() >= 1) {
        dialog.cmbGroup->setCurrentText(cmbTodoGroups->currentText());
        dialog.rzColorGroup->SetSelectedColor(
            FTodoList->GetGroupColor(nullptr, cmbTodoGroups->currentText()));
    }
    if (dialog.exec() != QDialog::Accepted || IsEmptyTrimmed(dialog.dfSubject->text()))
        return;
    TTodoListItem* item = FTodoList->Add();
    // The trash view shows deleted entries only; a new entry made from a
    // note's popup while it is shown gets no row there.
    if (!rbTodoShowTrash->isChecked())
        NextGridTodo1->SelectSingleRow(appendTodoRow(item));
    ApplyTodoDialog(item, dialog);
}

void TfrmMain::EditTodo(TTodoListItem* item)
{
    if (!item || !FTodoList || FTodoList->FindById(item->Id()) != item)
        return;
    const TItemId id = item->Id();
    TdlgTodoEdit dialog(FTodoList, this);
    dialog.dfSubject->setText(item->Subject);
    dialog.cmbGroup->setCurrentText(item->Group);
    dialog.cmbPriority->setCurrentIndex(item->GetPriority());
    dialog.dfCompletion->setValue(item->Completion);
    if (item->DueDate != 0) {
        dialog.cbDueDate->SetChecked(true);
        dialog.dfDueDate->setDate(qvdt::ToDate(item->DueDate));
    }
    if (item->ReminderDate != 0) {
        dialog.cbReminder->SetChecked(true);
        dialog.dfReminderDate->setDate(qvdt::ToDate(item->ReminderDate));
        dialog.dfReminderTime->setTime(qvdt::ToTime(item->ReminderDate));
    }
    dialog.cbDueDateClick();
    dialog.cbReminderClick();
    dialog.rzColorGroup->SetSelectedColor(item->GroupColor);
    dialog.PlusMemo1->SetText(item->Memo);
    const TDateTime shownReminder = dialog.ReminderValue();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The entry may have gone while the dialog was open (a fill that purged
    // old finished entries); it is looked up again.
    item = FTodoList->FindById(id);
    if (!accepted || !item || IsEmptyTrimmed(dialog.dfSubject->text()))
        return;
    // The clock clears a reminder once it has been shown, also while the
    // dialog is open: a reminder the person left as it was shown keeps what
    // the entry has now, so it does not come a second time.
    ApplyTodoDialog(item, dialog,
                    dialog.ReminderValue() == shownReminder ? std::optional(item->ReminderDate)
                                                            : std::nullopt);
}

void TfrmMain::ApplyTodoDialog(TTodoListItem* item, const TdlgTodoEdit& dialog,
                               std::optional<TDateTime> keptReminder)
{
    const TOrganizerChangeMark changeMark;
    if (!item || !FTodoList)
        return;
    item->Subject = dialog.dfSubject->text();
    item->Group = FTodoList->GetGroupName(dialog.cmbGroup->currentText().trimmed());
    item->SetPriority(dialog.cmbPriority->currentIndex());
    SetTodoCompletion(*item, dialog.dfCompletion->value());
    item->DueDate = dialog.cbDueDate->isChecked() ? qvdt::FromDate(dialog.dfDueDate->date()) : 0;
    item->ReminderDate = keptReminder ? *keptReminder : dialog.ReminderValue();
    item->GroupColor = dialog.rzColorGroup->SelectedColor();
    FTodoList->SetGroupColor(item);
    item->Memo = dialog.PlusMemo1->Text();
    UpdateTodoRow(item);
    ShowTodoNote();
    NextGridTodo1->Refresh();
}

// ---------------------------------------------------------------------------
// Commands on the selected rows
// ---------------------------------------------------------------------------

namespace {

// Changes every entry, then writes their rows; the group lists and counts
// follow once, so a change of thousands of rows takes one pass.
template <class Change>
void changeSelectedTodos(TfrmMain* form, const QList<TTodoListItem*>& items, Change change)
{
    form->NextGridTodo1->BeginUpdate();
    for (TTodoListItem* item : items)
        change(*item);
    form->UpdateTodoRows(items);
    form->NextGridTodo1->EndUpdate();
}

} // namespace

void TfrmMain::SetSelectedTodosCompletion(int percent)
{
    if (!IsTodoModule())
        return;
    changeSelectedTodos(this, selectedTodos(),
                        [percent](TTodoListItem& item) { SetTodoCompletion(item, percent); });
}

void TfrmMain::ChangeSelectedTodosCompletion(int step)
{
    if (!IsTodoModule())
        return;
    changeSelectedTodos(this, selectedTodos(),
                        [step](TTodoListItem& item) { SetTodoCompletion(item, item.Completion + step); });
}

void TfrmMain::SetSelectedTodosPriority(const QString& name)
{
    if (!IsTodoModule())
        return;
    changeSelectedTodos(this, selectedTodos(),
                        [&name](TTodoListItem& item) { item.SetPriorityByName(name); });
}

void TfrmMain::SetSelectedTodosGroup(const QString& name)
{
    if (!IsTodoModule() || !FTodoList)
        return;
    const QList<TTodoListItem*> items = selectedTodos();
    NextGridTodo1->BeginUpdate();
    FTodoList->MoveToGroup(items, name);
    UpdateTodoRows(items);
    NextGridTodo1->EndUpdate();
}

// ---------------------------------------------------------------------------
// New, edit, delete and the trash
// ---------------------------------------------------------------------------

namespace {

// Marks the entries of the selected rows, from the last row to the first,
// deleted (or not), clears the rows' references and returns the rows, to
// be deleted at once.
QList<int> takeSelectedTodoRows(TQVNextGrid& grid, TTodoList& list, bool deleted)
{
    QList<int> rows;
    const QVector<int> selected = grid.SelectedRows();
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        const int row = *it;
        if (TTodoListItem* item = list.FindById(grid.RowItemId(row)))
            item->Deleted = deleted;
        grid.SetRowItemId(row, 0);
        rows.append(row);
    }
    return rows;
}

} // namespace

void TfrmMain::ActionTodoNewExecute()
{
    // The trash view takes no new entries (its New button is disabled; the
    // popup item and Ctrl+N come here as well).
    if (IsTodoModule() && !rbTodoShowTrash->isChecked())
        NewTodo(QString());
}

void TfrmMain::ActionTodoEditExecute()
{
    if (!IsTodoModule())
        return;
    EndTodoQuickEdit(); // any cell edit goes into its entry first
    if (TTodoListItem* item = SelectedTodo())
        EditTodo(item);
}

void TfrmMain::ActionTodoDeleteExecute()
{
    const TOrganizerChangeMark changeMark;
    if (!IsTodoModule() || rbTodoShowTrash->isChecked() || !FTodoList)
        return;
    EndTodoQuickEdit();
    if (!SelectedTodo() || AskYesNo(GetText(2491)) != IDYES)
        return;
    TQVNextGrid* grid = NextGridTodo1;
    grid->BeginUpdate();
    grid->DeleteRows(takeSelectedTodoRows(*grid, *FTodoList, true));
    grid->EndUpdate();
    FTodoList->UpdateGroups(QString());
    FillTodoGroupLists();
    UpdateTodoFilterCaptions();
    ShowTodoNote();
}

void TfrmMain::pbRightTodoRestoreFromTrashClick()
{
    const TOrganizerChangeMark changeMark;
    if (!FTodoList || AskYesNo(GetText(2492)) != IDYES || NextGridTodo1->GetValidSelectedRow() < 0)
        return;
    TQVNextGrid* grid = NextGridTodo1;
    grid->BeginUpdate();
    grid->DeleteRows(takeSelectedTodoRows(*grid, *FTodoList, false));
    grid->EndUpdate();
    FTodoList->UpdateGroups(QString());
    FillTodoGroupLists();
    UpdateTodoFilterCaptions();
}

void TfrmMain::mnuRightAddTodoClick()
{
    TNoteObject* note = CurrentNote();
    if (!note || !(note->IsRichText() || note->IsRichTextReadOnly()))
        return;
    QString selected;
    if (const auto* myNote = dynamic_cast<const TMyNote*>(note); myNote && myNote->RichEdit)
        selected = myNote->RichEdit->textCursor().selectedText();
    NewTodo(TodoSubjectFromSelection(selected));
}

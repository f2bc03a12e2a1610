// The to-do view's handlers: views, group filter and find box, the
// quick-entry line, the grid's events and quick edit, the popup menus and
// the note field below the grid.
#include "main.h"

#include "uChangeCount.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QSignalBlocker>

#include "QVCheckBox.h"
#include "QVNextGrid.h"
#include "QVNextGrid_p.h"
#include "QVRadioButton.h"
#include "main_todo.h"
#include "myNextGrid.h"
#include "mytool.h"
#include "mytool_system.h"
#include "mytranstext.h"
#include "uTodo.h"
#include "urlmemo.h"

namespace {

// The colour of the find box and of the group filter while they narrow the
// list.
constexpr QRgb highlightYellow = 0xFFFF00;

TUrlMemo* todoMemo(QPlainTextEdit* memo)
{
    return static_cast<TUrlMemo*>(memo);
}

} // namespace

void TfrmMain::setTodoHighlight(QWidget* box, bool highlighted)
{
    if (!highlighted) {
        box->setPalette(QPalette());
        return;
    }
    QPalette palette = box->palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        palette.setColor(role, QColor(highlightYellow));
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        palette.setColor(role, Qt::black);
    box->setPalette(palette);
}

// ---------------------------------------------------------------------------
// Views, group filter, find
// ---------------------------------------------------------------------------

void TfrmMain::ActionTodoFillExecute()
{
    if (!IsTodoModule())
        return;
    FillTodoGrid();
    if (NextGridTodo1->GetValidSelectedRow() < 0) {
        selectFirstTodoRow();
        ShowTodoNote();
    }
    NextGridTodo1->setFocus();
}

void TfrmMain::cbTodoHideCompletedClick()
{
    if (!FFormShown)
        return;
    FillTodoGrid();
    selectFirstTodoRow();
    ShowTodoNote();
}

void TfrmMain::cmbTodoGroupsChange()
{
    FillTodoGrid();
    const bool group = cmbTodoGroups->currentIndex() >= 1;
    setTodoHighlight(cmbTodoGroups, group);
    cmbTodoInputLineGroup->setEditText(group ? cmbTodoGroups->currentText() : QString());
    if (NextGridTodo1->GetValidSelectedRow() < 0) {
        selectFirstTodoRow();
        ShowTodoNote();
    }
}

void TfrmMain::cmbTodoGroupsCloseUp()
{
    if (NextGridTodo1->isVisible() && NextGridTodo1->isEnabled())
        NextGridTodo1->setFocus();
}

void TfrmMain::dfTodoFindChange()
{
    FillTodoGrid();
    setTodoHighlight(dfTodoFind, !dfTodoFind->text().isEmpty());
    selectFirstTodoRow();
    ShowTodoNote();
}

void TfrmMain::dfTodoFindKeyDown(int key)
{
    if (key != Qt::Key_Escape)
        return;
    dfTodoFind->clear();
    dfTodoFind->update();
}

void TfrmMain::pbRightTodoShowGroupClick()
{
    EndTodoQuickEdit();
    int index = 0;
    if (TTodoListItem* item = SelectedTodo()) {
        FTodoToSelect = item->Id();
        if (cmbTodoGroups->currentIndex() <= 0) {
            QStringList items;
            for (int i = 0; i < cmbTodoGroups->count(); ++i)
                items << cmbTodoGroups->itemText(i);
            index = qMax(0, TodoGroupFilterIndex(items, item->Group));
        }
    }
    {
        const QSignalBlocker blocker(cmbTodoGroups);
        cmbTodoGroups->setCurrentIndex(index);
    }
    cmbTodoGroupsChange();
}

// ---------------------------------------------------------------------------
// Quick-entry line
// ---------------------------------------------------------------------------

void TfrmMain::resetTodoInputLine()
{
    dfTodoInputLine->clear();
    cmbTodoInputLinePriority->setCurrentIndex(2);
    cmbTodoInputLineGroup->setEditText(cmbTodoGroups->currentIndex() >= 1 ? cmbTodoGroups->currentText()
                                                                          : QString());
}

bool TfrmMain::dfTodoInputLineKeyDown(int key)
{
    const TOrganizerChangeMark changeMark;
    switch (key) {
    case Qt::Key_Up:
        if (cmbTodoInputLinePriority->currentIndex() > 0)
            cmbTodoInputLinePriority->setCurrentIndex(cmbTodoInputLinePriority->currentIndex() - 1);
        return true;
    case Qt::Key_Down:
        if (cmbTodoInputLinePriority->currentIndex() < 3)
            cmbTodoInputLinePriority->setCurrentIndex(cmbTodoInputLinePriority->currentIndex() + 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QString text = FTodoInputHintShown ? QString() : dfTodoInputLine->text();
        if (IsEmptyTrimmed(text) || !FTodoList) {
            dfTodoInputLine->setFocus();
            return true;
        }
        TTodoListItem* item = FTodoList->Add();
        item->Subject = text.trimmed();
        item->Group = FTodoList->GetGroupName(cmbTodoInputLineGroup->currentText().trimmed());
        item->SetPriority(cmbTodoInputLinePriority->currentIndex());
        item->GroupColor = FTodoList->GetGroupColor(item, item->Group);
        appendTodoRow(item);
        UpdateTodoRow(item);
        UpdateTodoFilterCaptions();
        NextGridTodo1->SelectSingleRow(NextGridTodo1->RowCount() - 1);
        resetTodoInputLine();
        dfTodoInputLine->setFocus();
        return true;
    }
    case Qt::Key_Escape:
        resetTodoInputLine();
        NextGridTodo1->setFocus();
        return true;
    default:
        return false;
    }
}

void TfrmMain::PanelTodoInputLineEnter()
{
    if (!FTodoInputHintShown)
        return;
    FTodoInputHintShown = false;
    dfTodoInputLine->clear();
    QPalette palette = dfTodoInputLine->palette();
    palette.setColor(QPalette::Text, qvcolor::ToQColor(clWindowText));
    dfTodoInputLine->setPalette(palette);
}

void TfrmMain::PanelTodoInputLineExit()
{
    // A text typed but not yet entered stays; only an empty line shows the
    // hint.
    if (!IsEmptyTrimmed(dfTodoInputLine->text()))
        return;
    FTodoInputHintShown = true;
    dfTodoInputLine->setText(GetText(2454) + QStringLiteral(" (Ctrl+I)..."));
    QPalette palette = dfTodoInputLine->palette();
    palette.setColor(QPalette::Text, qvcolor::ToQColor(clGrayText));
    dfTodoInputLine->setPalette(palette);
}

// ---------------------------------------------------------------------------
// Quick edit
// ---------------------------------------------------------------------------

bool TfrmMain::IsQuickEditTodoColumn(int column) const
{
    const TNxColumn* col = NextGridTodo1->Column(column);
    if (!col)
        return false;
    const QString name = col->Name();
    return name == QLatin1String(todocol::Subject) || name == QLatin1String(todocol::Priority) ||
           name == QLatin1String(todocol::Group) || name == QLatin1String(todocol::DueDate) ||
           name == QLatin1String(todocol::Completion);
}

void TfrmMain::StartTodoQuickEdit()
{
    const int row = NextGridTodo1->GetValidSelectedRow();
    const int column = NextGridTodo1->SelectedColumn();
    if (row < 0 || !IsQuickEditTodoColumn(column))
        return;
    NextGridTodo1->Column(column)->SetEditing(true);
    NextGridTodo1->EditCell(column, row);
    FTodoQuickEdit = NextGridTodo1->IsEditing();
    if (!FTodoQuickEdit)
        NextGridTodo1->Column(column)->SetEditing(false);
}

void TfrmMain::EndTodoQuickEdit()
{
    FTodoQuickEdit = false;
    NextGridTodo1->EndEditing();
    for (int column = 0; column < NextGridTodo1->ColumnCount(); ++column) {
        TNxColumn* col = NextGridTodo1->Column(column);
        col->SetEditing(col->Name() == QLatin1String(todocol::Done));
    }
}

void TfrmMain::mnuRightTodoQuickEditClick()
{
    StartTodoQuickEdit();
}

// ---------------------------------------------------------------------------
// Grid events
// ---------------------------------------------------------------------------

void TfrmMain::NextGridTodo1BeforeEdit(int, int, bool&)
{
    if (FTodoList)
        NextGridTodo1->ColumnByName(QLatin1String(todocol::Group))->SetItems(FTodoList->Groups());
}

void TfrmMain::NextGridTodo1ApplyEditText(int column, int, QString& value)
{
    // Day 0 in the date editor means "no due date".
    if (column == todoColumn(todocol::DueDate) && value == qvdt::ToDate(0).toString(NxDateFormat()))
        value.clear();
}

void TfrmMain::NextGridTodo1AfterEdit(int column, int row)
{
    if (!FTodoList)
        return;
    TQVNextGrid* grid = NextGridTodo1;
    if (column == todoColumn(todocol::Done)) {
        const bool done = grid->Cell(column, row).AsBoolean();
        grid->Cell(todoColumn(todocol::Completion), row).SetAsInteger(done ? 100 : 0);
        grid->Cell(todoColumn(todocol::FinishDate), row).SetAsDateTime(done ? qvdt::Today() : 0);
    }
    const int group = todoColumn(todocol::Group);
    // Blanks around a typed group are dropped, as the dialog and the
    // quick-entry line drop them: "Work " is the group "Work", and blanks
    // alone mean no group.
    grid->Cell(group, row).SetAsString(FTodoList->GetGroupName(grid->Cell(group, row).AsString().trimmed()));
    StoreTodoRow(row);
}

void TfrmMain::NextGridTodo1CellDblClick(int column, int)
{
    if (IsCtrlDown() || IsShiftDown() || IsAltDown() || column == todoColumn(todocol::Done))
        return;
    if (column == todoColumn(todocol::Memo)) {
        if (!mnuTodoShowNoteField->isChecked())
            mnuTodoShowNoteField->trigger();
        PlusMemoTodo->setFocus();
        return;
    }
    pbTodoEdit->trigger();
}

void TfrmMain::NextGridTodo1Click()
{
    if (IsAltDown())
        pbRightTodoShowGroupClick();
}

void TfrmMain::NextGridTodo1ColumnResize(int)
{
    if (FStartupPosted)
        NextGridTodo1->Refresh();
}

void TfrmMain::NextGridTodo1DeselectCell(int, int)
{
    if (FTodoQuickEdit)
        EndTodoQuickEdit();
}

void TfrmMain::NextGridTodo1KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (NextGridTodo1->IsEditing())
        return;
    const bool keypad = shift.testFlag(Qt::KeypadModifier);
    switch (key) {
    case Qt::Key_F2:
        StartTodoQuickEdit();
        key = 0;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (shift.testFlag(Qt::ControlModifier))
            pbRightTodoShowGroupClick();
        else if (FTodoQuickEdit)
            EndTodoQuickEdit();
        else
            pbTodoEdit->trigger();
        key = 0;
        break;
    case Qt::Key_Escape:
        if (FTodoQuickEdit) {
            EndTodoQuickEdit();
            key = 0;
        }
        break;
    case Qt::Key_Delete:
        if (!FTodoQuickEdit) {
            ActionTodoDeleteExecute();
            key = 0;
        }
        break;
    case Qt::Key_Plus:
        if (keypad && !FTodoQuickEdit) {
            pbRightTodoCompletionIncreaseClick();
            key = 0;
        }
        break;
    case Qt::Key_Minus:
        if (keypad && !FTodoQuickEdit) {
            pbRightTodoCompletionDecreaseClick();
            key = 0;
        }
        break;
    default:
        break;
    }
}

void TfrmMain::NextGridTodo1KeyPress(QChar& key)
{
    if (FTodoQuickEdit || key.unicode() >= 128 || !key.isLetterOrNumber())
        return;
    NxGridIncrementalSearch(NextGridTodo1, QString(key), todoColumn(todocol::Subject));
    key = QChar();
}

void TfrmMain::NextGridTodo1CellFormating(int column, int row, TColor& textColor, int& fontStyle)
{
    TQVNextGrid* grid = NextGridTodo1;
    const bool selected = grid->RowSelected(row);
    if (grid->Cell(todoColumn(todocol::Done), row).AsBoolean()) {
        textColor = clGrayText;
        if (!rbTodoShowCompleted->isChecked())
            fontStyle |= fsStrikeOut;
    } else {
        const TDateTime due = grid->Cell(todoColumn(todocol::DueDate), row).AsDateTime();
        if (due != 0 && qvdt::DateOf(due) <= qvdt::Today()) {
            fontStyle |= fsBold;
            if (!selected)
                textColor = clRed;
        }
    }
    if (column == todoColumn(todocol::Group) && !selected && FTodoList) {
        if (const TTodoListItem* item = FTodoList->FindById(grid->RowItemId(row))) {
            if (item->GroupColor != clWindowText && item->GroupColor != clWindow)
                textColor = item->GroupColor;
        }
    }
}

void TfrmMain::NextGridTodo1AAA_OnBeforeQVHint(int column, int row, QString& hint, bool& showDelayed)
{
    if (column != todoColumn(todocol::Memo) || !FTodoList)
        return;
    const TTodoListItem* item = FTodoList->FindById(NextGridTodo1->RowItemId(row));
    if (!item || item->Memo.isEmpty())
        return;
    hint = TodoNoteHint(item->Memo);
    showDelayed = false;
}

void TfrmMain::NextGridTodo1AAA_OnSelectRow(int)
{
    ShowTodoNote();
}

// ---------------------------------------------------------------------------
// Popup menus
// ---------------------------------------------------------------------------

void TfrmMain::mnuRightTodoPopup()
{
    const bool hasRow = NextGridTodo1->GetValidSelectedRow() >= 0;
    const bool trash = rbTodoShowTrash->isChecked();
    pbRightTodoNew->setEnabled(!trash);
    pbRightTodoEdit->setEnabled(hasRow);
    pbRightTodoDelete->setEnabled(hasRow);
    pbRightTodoRestoreFromTrash->setEnabled(hasRow);
    pbRightTodoDelete->setVisible(!trash);
    pbRightTodoRestoreFromTrash->setVisible(trash);
    mnuRightTodoQuickEdit->setEnabled(IsQuickEditTodoColumn(NextGridTodo1->SelectedColumn()));
    pbRightTodoShowGroup->setEnabled(hasRow);
    pbRightTodoShowGroup->setVisible(cmbTodoGroups->currentIndex() <= 0);
    pbRightTodoRemoveGroupFilter->setVisible(!pbRightTodoShowGroup->isVisible());
}

void TfrmMain::mnuRightTodoGroupPopup()
{
    mnuRightTodoGroup->clear();
    if (!FTodoList)
        return;
    for (const QString& group : FTodoList->Groups()) {
        if (IsEmptyTrimmed(group))
            continue;
        QString caption = group;
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* item = mnuRightTodoGroup->addAction(caption);
        connect(item, &QAction::triggered, this, [this, group] { SetSelectedTodosGroup(group); });
    }
}

void TfrmMain::pbRightTodoCompletionIncreaseClick()
{
    ChangeSelectedTodosCompletion(25);
}

void TfrmMain::pbRightTodoCompletionDecreaseClick()
{
    ChangeSelectedTodosCompletion(-25);
}

void TfrmMain::mnuTodoColumnsPopup()
{
    const QList<QPair<QAction*, const char*>> items = {
        {mnuTodoShowColumnPriority, todocol::Priority},   {mnuTodoShowColumnGroup, todocol::Group},
        {mnuTodoShowColumnDueDate, todocol::DueDate},     {mnuTodoShowColumnCompletion, todocol::Completion},
        {mnuTodoShowColumnFinished, todocol::FinishDate}, {mnuTodoShowColumnMemo, todocol::Memo}};
    for (const auto& [item, column] : items)
        item->setChecked(NextGridTodo1->ColumnByName(QLatin1String(column))->Visible());
}

void TfrmMain::mnuTodoShowColumnPriorityClick()
{
    const QList<QPair<QAction*, const char*>> items = {
        {mnuTodoShowColumnPriority, todocol::Priority},   {mnuTodoShowColumnGroup, todocol::Group},
        {mnuTodoShowColumnDueDate, todocol::DueDate},     {mnuTodoShowColumnCompletion, todocol::Completion},
        {mnuTodoShowColumnFinished, todocol::FinishDate}, {mnuTodoShowColumnMemo, todocol::Memo}};
    for (const auto& [item, column] : items)
        NextGridTodo1->ColumnByName(QLatin1String(column))->SetVisible(item->isChecked());
}

void TfrmMain::mnuTodoShowInputLineClick()
{
    PanelTodoInputLine->setVisible(mnuTodoShowInputLine->isChecked() && !rbTodoShowTrash->isChecked());
}

// ---------------------------------------------------------------------------
// Note field
// ---------------------------------------------------------------------------

void TfrmMain::ShowTodoNote()
{
    TUrlMemo* memo = todoMemo(PlusMemoTodo);
    const QSignalBlocker blocker(memo);
    TTodoListItem* item = SelectedTodo();
    if (item) {
        memo->setEnabled(true);
        memo->setReadOnly(false);
        // Showing the entry that is shown already keeps the caret.
        if (item != CurrentTodo() || memo->Text() != item->Memo)
            memo->SetText(item->Memo);
        FCurrentTodo = item;
        FCurrentTodoId = item->Id();
    } else {
        FCurrentTodo = nullptr;
        FCurrentTodoId = 0;
        memo->clear();
        memo->setReadOnly(true);
        memo->setEnabled(false);
    }
}

void TfrmMain::PlusMemoTodoChange()
{
    TTodoListItem* item = CurrentTodo();
    if (!item)
        return;
    item->Memo = todoMemo(PlusMemoTodo)->Text();
    // A note changes neither groups nor counts: only the note image of the
    // entry's row follows, found without a walk over the rows.
    const int row = todoRowOf(item);
    if (row >= 0) {
        NextGridTodo1->Cell(todoColumn(todocol::Memo), row).SetAsInteger(item->Memo.isEmpty() ? -1 : 0);
        NextGridTodo1->RefreshRow(row);
    }
}

void TfrmMain::PlusMemoTodoKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        pbTodoMemoCloseClick();
}

void TfrmMain::pbTodoMemoCloseClick()
{
    if (mnuTodoShowNoteField->isChecked())
        mnuTodoShowNoteField->trigger();
    NextGridTodo1->setFocus();
}

void TfrmMain::mnuTodoShowNoteFieldClick()
{
    const bool show = mnuTodoShowNoteField->isChecked();
    PanelTodoMemo->setVisible(show);
    NxSplitterTodo->setVisible(show);
    if (show) {
        LayoutTodoNoteField();
        NextGridTodo1->ScrollToRow(NextGridTodo1->SelectedRow());
    } else {
        layoutTodoPanel();
    }
}

void TfrmMain::NxSplitterTodoMoved()
{
    LayoutTodoNoteField();
}

void TfrmMain::LayoutTodoNoteField()
{
    if (!PanelTodo)
        return;
    // A hidden page has no size of its own yet: the field keeps its height
    // until the page is shown.
    if (PanelTodo->isVisible() && NxSplitterTodo->isVisibleTo(PanelTodo)) {
        const int panelHeight = PanelTodo->height();
        const int splitterHeight = NxSplitterTodo->height();
        const int fieldHeight = PanelTodoMemo->height();
        const TTodoNoteFieldGeometry geometry = LayoutTodoNoteFieldGeometry(
            panelHeight, panelHeight - fieldHeight - splitterHeight, splitterHeight, fieldHeight);
        PanelTodoMemo->setFixedHeight(geometry.FieldHeight);
    }
    layoutTodoPanel();
}

void TfrmMain::layoutTodoPanel()
{
    const int width = PanelTodo->width();
    const int height = PanelTodo->height();
    int gridHeight = height;
    if (PanelTodoMemo->isVisibleTo(PanelTodo)) {
        const int fieldHeight = PanelTodoMemo->height();
        const int fieldTop = height - fieldHeight;
        const int splitterHeight = NxSplitterTodo->height();
        PanelTodoMemo->move(0, fieldTop);
        PanelTodoMemo->resize(width, fieldHeight);
        NxSplitterTodo->setGeometry(0, fieldTop - splitterHeight, width, splitterHeight);
        gridHeight = qMax(0, fieldTop - splitterHeight);
    }
    NextGridTodo1->setGeometry(0, 0, width, gridHeight);
}

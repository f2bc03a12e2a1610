// The module switch (notes, to-do, calendar, contacts), the navigation bar
// and the width rules of the notes panel.
#include "main.h"
#include "main_planner_logic.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QSplitter>
#include "QVPageBook.h"
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

#include "QVNextGrid.h"
#include "main_navigationbar.h"
#include "mytool_forms.h"
#include "myglobal.h"
#include "uPlanner.h"
#include "SPDay.h"

namespace {

// Selects the first row when no row is selected; true when nothing was
// selected before.
bool selectFirstRowWhenNoneSelected(QAbstractItemView* grid)
{
    QItemSelectionModel* selection = grid->selectionModel();
    if (selection && selection->hasSelection())
        return false;
    QAbstractItemModel* model = grid->model();
    if (model && model->rowCount() > 0 && selection) {
        const QModelIndex first = model->index(0, 0);
        selection->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    return true;
}

// Runs a focus step whose failure does not matter.
template <class Step>
void ignoringFailure(Step step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace

int PlannerTimeScaleIndex(int minutes)
{
    switch (minutes) {
    case 5:
        return 0;
    case 10:
        return 1;
    case 15:
        return 2;
    case 60:
        return 5;
    default:
        return 4;
    }
}

bool TfrmMain::IsNotesModule() const
{
    return QVPageBookRight->currentWidget() == tsRightNotes;
}

bool TfrmMain::IsTodoModule() const
{
    return QVPageBookRight->currentWidget() == tsRightTodo;
}

bool TfrmMain::IsCalendarModule() const
{
    return QVPageBookRight->currentWidget() == tsRightCalendar;
}

bool TfrmMain::IsContactsModule() const
{
    return QVPageBookRight->currentWidget() == tsRightAdr;
}

void TfrmMain::ShowModule(QWidget* page)
{
    if (page == tsRightTodo) {
        if (!IsTodoModule()) {
            setUpdatesEnabled(false);
            const auto unlock = qScopeGuard([this] { setUpdatesEnabled(true); });
            NxOutlookBar1->SetItemIndex(1);
            QVPageBookLeft->setCurrentWidget(tsLeftTodo);
            QVPageBookRight->setCurrentWidget(tsRightTodo);
            TBDock1->hide();
            if (selectFirstRowWhenNoneSelected(NextGridTodo1))
                ShowTodoNote();
            ignoringFailure([this] { NextGridTodo1->setFocus(); });
        }
    } else if (page == tsRightCalendar) {
        if (!IsCalendarModule()) {
            {
                setUpdatesEnabled(false);
                const auto unlock = qScopeGuard([this] { setUpdatesEnabled(true); });
                if (PageControlPlanner->currentWidget() != tsPlannerTable && FPlanner)
                    FPlanner->DeleteOldItems(AAA.DeleteTasksAfterDays);
                NxOutlookBar1->SetItemIndex(2);
                QVPageBookLeft->setCurrentWidget(tsLeftCalendar);
                QVPageBookRight->setCurrentWidget(tsRightCalendar);
                EnsureNotesPanelWidth();
                TBDock1->hide();
                RefreshCalendarFromLists();
            }
            FocusPlannerView();
        }
    } else if (page == tsRightAdr) {
        if (!IsContactsModule()) {
            setUpdatesEnabled(false);
            const auto unlock = qScopeGuard([this] { setUpdatesEnabled(true); });
            NxOutlookBar1->SetItemIndex(3);
            QVPageBookLeft->setCurrentWidget(tsLeftAdr);
            QVPageBookRight->setCurrentWidget(tsRightAdr);
            TBDock1->hide();
            EnsureAdrGridFilled();
            selectFirstRowWhenNoneSelected(NextGridAdr1);
            ignoringFailure([this] { dfAdrFind->setFocus(); });
        }
    } else {
        ActionSelectFolderPanelExecute();
        if (!IsNotesModule()) {
            setUpdatesEnabled(false);
            const auto unlock = qScopeGuard([this] { setUpdatesEnabled(true); });
            NxOutlookBar1->SetItemIndex(0);
            QVPageBookLeft->setCurrentWidget(tsLeftNotes);
            QVPageBookRight->setCurrentWidget(tsRightNotes);
            TBDock1->show();
            FocusNoteEditor();
        }
    }

    // The module shown last: a later show of the window (back from the
    // tray) that starts with the module shown last comes back to this one.
    if (NxOutlookBar1->ItemIndex() >= 0)
        AAA.LastModule = NxOutlookBar1->ItemIndex();

    // The note menus work only in the notes module.
    const bool notes = IsNotesModule();
    for (QMenu* menu : {mnuEdit, mnuStyle, mnuInsert, mnuTable})
        menu->menuAction()->setEnabled(notes);
}

void TfrmMain::NxOutlookBar1Select()
{
    const int index = NxOutlookBar1->ItemIndex();
    if (index < 0)
        return;
    switch (index) {
    case 1:
        ShowModule(tsRightTodo);
        break;
    case 2:
        ShowModule(tsRightCalendar);
        break;
    case 3:
        ShowModule(tsRightAdr);
        break;
    default:
        ShowModule(tsRightNotes);
        break;
    }
}

void TfrmMain::mnuModuleNotesClick()
{
    ShowModule(tsRightNotes);
}

void TfrmMain::mnuModuleTodoClick()
{
    ShowModule(tsRightTodo);
}

void TfrmMain::mnuModuleCalendarClick()
{
    ShowModule(tsRightCalendar);
}

void TfrmMain::mnuModuleContactsClick()
{
    ShowModule(tsRightAdr);
}

void TfrmMain::ShowOutlookBar(bool show)
{
    auto* panelLayout = qobject_cast<QVBoxLayout*>(PanelNotes->layout());
    if (show && NxOutlookBar1->Content() != QVPageBookLeft) {
        panelLayout->removeWidget(QVPageBookLeft);
        NxOutlookBar1->SetContent(QVPageBookLeft);
        NxOutlookBar1->show();
    } else if (!show && QVPageBookLeft->parentWidget() != PanelNotes) {
        NxOutlookBar1->hide();
        NxOutlookBar1->TakeContent();
        QVPageBookLeft->setParent(PanelNotes);
        panelLayout->addWidget(QVPageBookLeft, 1);
        QVPageBookLeft->show();
    }
}

void TfrmMain::mnuShowNavigationBarClick()
{
    mnuShowNavigationBar->setChecked(!mnuShowNavigationBar->isChecked());
    ShowOutlookBar(mnuShowNavigationBar->isChecked());
}

void TfrmMain::mnuShowReminderClick()
{
    ShowReminderWindow();
}

void TfrmMain::ApplyPlannerTimeScale()
{
    // The day and week views take the time-scale index.
    const auto scale = static_cast<TSPTimeScale>(PlannerTimeScaleIndex(AAA.TimeScale));
    SPDayPlanner1->SetTimeScale(scale);
    SPWeekPlanner1->SetTimeScale(scale);
}

int TfrmMain::NotesPanelWidth() const
{
    if (!FFormShown && FPendingNotesPanelWidth > 0)
        return FPendingNotesPanelWidth;
    return Splitter1->sizes().value(0, PanelNotes->width());
}

void TfrmMain::RefreshCalendarFromLists()
{
    // One check of the day index for every period asked again and the side
    // list. Shown anew, the calendar compares the lists with its index in
    // full; while it stays shown, the change count tells.
    if (FPlannerDayIndex)
        FPlannerDayIndex->ForgetCheck();
    const auto fresh = holdPlannerIndexFresh();
    TPlannerDayIndex& index = plannerDayIndex();
    // Asked again only when something they are made from has changed since.
    if (FPlanner &&
        (!FPlannerGeneratedStamp || !(*FPlannerGeneratedStamp == PlannerGeneratedStamp(FPlanner, index)))) {
        FPlanner->RemoveGeneratedItems();
        FPlannerGeneratedStamp =
            std::make_shared<TPlannerGeneratedStamp>(PlannerGeneratedStamp(FPlanner, index));
    }
    FillPlannerList();
}

void TfrmMain::SetNotesPanelWidth(int width)
{
    // No wider than a widget can be: the splitter adds the sizes of its
    // sides, and a sum past the integer range throws both out of view.
    width = qBound(PanelNotes->minimumWidth(), width, QWIDGETSIZE_MAX);
    if (!FFormShown)
        FPendingNotesPanelWidth = width;
    const int total = Splitter1->width() - Splitter1->handleWidth();
    Splitter1->setSizes({width, qMax(1, total - width)});
}

void TfrmMain::EnsureNotesPanelWidth()
{
    const int minimum = ScaleToDpi(180);
    if (NotesPanelWidth() < minimum)
        SetNotesPanelWidth(minimum);
}

void TfrmMain::PanelNotesResize()
{
    if (!NxOutlookBar1->isVisible())
        return;
    EnsureNotesPanelWidth();
    UpdateTabWidth();
}

void TfrmMain::FormResize()
{
    LayoutTodoNoteField();
    UpdateTabWidth();
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (FFormCreated)
        FormResize();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The panel's resize runs once the splitter has finished its own
    // layout (a width set inside it would be overridden).
    if (watched == PanelNotes && event->type() == QEvent::Resize && FFormShown && !FPanelResizePending) {
        FPanelResizePending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                FPanelResizePending = false;
                PanelNotesResize();
            },
            Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

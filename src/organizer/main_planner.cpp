// The calendar module of the main window: the generated entries the source
// asks for, the current date of the module and the views' dates, the page
// switch, the side list and the table, and the new, edit and delete
// commands. What is generated and listed is decided in
// main_planner_logic.cpp; the entry dialog is dlg_PlannerEdit.
#include "main.h"

#include "uChangeCount.h"

#include "QVNextGrid.h"
#include "QVVTree.h"
#include "SPDay.h"
#include "SPMonth.h"
#include "SPViewSupport.h"
#include "SPYear.h"
#include "dlg_PlannerEdit.h"
#include "main_planner_logic.h"
#include "myNextGrid.h"
#include "uPlanner.h"
#include "uPlannerSeries.h"

#include "myDrawHtm.h"
#include "myTaskDialog.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytranstext.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

TDateTime dayOf(TDateTime value)
{
    return qvdt::DateOf(value);
}

// The value of a cell of the table; none (the column's default) for a
// column the table does not fill.
template <class Columns> QVariant plannerTableCell(const TPlannerTableRow& row, const Columns& columns, int column)
{
    if (column == columns.Image)
        return row.Repeated ? 1 : 0;
    if (column == columns.Subject)
        return row.Subject;
    if (column == columns.StartDate)
        return dayOf(row.Start);
    if (column == columns.EndDate)
        return dayOf(row.End);
    if (column == columns.StartTime)
        return row.Timed ? SPTimeText(row.Start) : QString();
    if (column == columns.EndTime)
        return row.Timed ? SPTimeText(row.End) : QString();
    return QVariant();
}

// Runs a step that may fail (focusing a control); a failure is ignored.
template <class Step> void ignoringFailure(Step step)
{
    try {
        step();
    } catch (...) {
    }
}

void setHighlighted(QLineEdit* box, bool highlighted)
{
    if (highlighted)
        box->setStyleSheet(QStringLiteral("QLineEdit { background-color: #FFFF00; color: #000000; }"));
    else
        box->setStyleSheet(QString());
}

} // namespace

// ---------------------------------------------------------------------------
// Generated entries and the module's date
// ---------------------------------------------------------------------------

void TfrmMain::SPPlannerSource1RequestItems(TDateTime startTime, TDateTime endTime)
{
    if (!FPlanner)
        return;
    TPlannerDayIndex& index = plannerDayIndex();
    // Entries made for a new period from unchanged lists leave the generated
    // entries as current as they were (before the first period there are
    // none, which is current too).
    const bool current = !FPlannerGeneratedAny || (FPlannerGeneratedStamp && *FPlannerGeneratedStamp ==
                                                                               PlannerGeneratedStamp(FPlanner, index));
    FPlannerGeneratedAny = true;
    // Making the entries changes only the calendar: the index stays checked.
    const quint64 before = OrganizerChangeCount();
    AddGeneratedPlannerEntries(FPlanner, index, startTime, endTime);
    index.KeepChecked(before, OrganizerChangeCount());
    if (current)
        FPlannerGeneratedStamp = std::make_shared<TPlannerGeneratedStamp>(PlannerGeneratedStamp(FPlanner, index));
}

std::shared_ptr<void> TfrmMain::holdPlannerIndexFresh()
{
    plannerDayIndex();
    ++FPlannerIndexFresh;
    return std::shared_ptr<void>(nullptr, [this](void*) { --FPlannerIndexFresh; });
}

TPlannerDayIndex& TfrmMain::plannerDayIndex()
{
    if (!FPlannerDayIndex)
        FPlannerDayIndex = std::make_shared<TPlannerDayIndex>();
    if (FPlannerIndexFresh == 0)
        FPlannerDayIndex->Update(FTodoList, FAdrList, OrganizerChangeCount());
    return *FPlannerDayIndex;
}

void TfrmMain::RequestPlannerItems()
{
    if (!SPPlannerSource1)
        return;
    const TDateTime date = qvdt::FromDate(RzCalendarLeft->selectedDate());
    // One check of the index for all the periods the request splits into.
    const auto fresh = holdPlannerIndexFresh();
    SPPlannerSource1->RequestItems(date - 60, date + 60);
    UpdatePlannerDayFormats(RzCalendarLeft);
    UpdatePlannerDayFormats(RzDateTimeEditPlanner->calendarWidget());
}

void TfrmMain::GotoPlannerDate(TDateTime date, bool sync)
{
    const auto fresh = holdPlannerIndexFresh();
    const QDate day = qvdt::ToDate(date);
    {
        FPlannerDateSync = false;
        const auto restore = qScopeGuard([this] { FPlannerDateSync = true; });
        if (RzDateTimeEditPlanner->date() != day)
            RzDateTimeEditPlanner->setDate(day);
        RzCalendarLeft->setSelectedDate(day);
    }
    RequestPlannerItems();
    if (sync)
        SyncPlannerViews();
}

void TfrmMain::SyncPlannerViews()
{
    // The views each ask for their own period.
    const auto fresh = holdPlannerIndexFresh();
    if (RzDateTimeEditPlanner->date() != RzCalendarLeft->selectedDate())
        RzDateTimeEditPlanner->setDate(RzCalendarLeft->selectedDate());
    RequestPlannerItems();
    if (!FPlannerView)
        return;
    const TDateTime date = qvdt::FromDate(RzCalendarLeft->selectedDate());
    TDateTime cellStart = 0;
    TDateTime cellEnd = 0;
    FPlannerView->CellToTime(FPlannerView->CurrentCell().Col, FPlannerView->CurrentCell().Row, cellStart,
                             cellEnd);
    TDateTime time = cellStart > 0 ? qvdt::TimeOf(cellStart) : 0;
    if (time == 0)
        time = qvdt::TimeOf(qvdt::Now());
    FPlannerView->ClearSelection();
    if (FPlannerView == SPDayPlanner1 || FPlannerView == SPWeekPlanner1)
        static_cast<TSPDayPlanner*>(FPlannerView)->SetDate(date);
    else if (FPlannerView == SPMonthPlanner1)
        SPMonthPlanner1->SetDate(date);
    else if (FPlannerView == SPYearPlanner1)
        // The year view shows the years 1900 to 2100 only; a date outside
        // them (the date box and the side calendar take any) shows the
        // nearest of those years.
        SPYearPlanner1->SetYear(std::clamp(qvdt::ToDate(date).year(), 1900, 2100));
    FPlannerView->SelectDate(date + qvdt::ToTime(time).hour() / 24.0);
    scrollPlannerViewToFocus();
    UpdatePlannerHeaders();
}

void TfrmMain::UpdatePlannerHeaders()
{
    const QLocale locale;
    NxPanelPlannerDay->setText(SPLongDate(SPDayPlanner1->Date()));
    const QDate firstDay = qvdt::ToDate(SPWeekPlanner1->Date());
    NxPanelPlannerWeek->setText(locale.toString(firstDay, QLocale::ShortFormat) + QStringLiteral("  -  ") +
                                locale.toString(firstDay.addDays(6), QLocale::ShortFormat) +
                                QStringLiteral("   (") + GetText(2474) + QLatin1Char(' ') +
                                QString::number(firstDay.addDays(3).weekNumber()) + QLatin1Char(')'));
    NxPanelPlannerMonth->setText(
        locale.toString(qvdt::ToDate(SPMonthPlanner1->FirstDayOfMonth()), QStringLiteral("MMMM yyyy")));
    NxPanelPlannerYear->setText(QString::number(SPYearPlanner1->Year()));
}

void TfrmMain::UpdatePlannerDayFormats(QCalendarWidget* calendar)
{
    if (!calendar || !SPPlannerSource1)
        return;
    const quint64 changes = SPPlannerSource1->ChangeCount();
    const auto made = std::find_if(FPlannerDayFormatsMade.begin(), FPlannerDayFormatsMade.end(),
                                   [calendar](const PlannerDayFormatsStamp& stamp) { return stamp.Calendar == calendar; });
    if (made != FPlannerDayFormatsMade.end() && made->Year == calendar->yearShown() &&
        made->Month == calendar->monthShown() && made->Changes == changes)
        return;

    // Saturdays and Sundays in red, also without entries.
    QTextCharFormat weekend = calendar->weekdayTextFormat(Qt::Saturday);
    weekend.setForeground(QColor(0xFF, 0x00, 0x00));
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);

    // The days the page shows, with those of the neighbouring months.
    const QDate first = QDate(calendar->yearShown(), calendar->monthShown(), 1).addDays(-7);
    const QDate last = first.addDays(7 + 31 + 14);
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    const TDateTime firstDay = qvdt::FromDate(first);
    const TDateTime lastDay = qvdt::FromDate(last);
    QTextCharFormat busy;
    busy.setBackground(QColor(0xFF, 0xFF, 0x00));
    busy.setFontWeight(QFont::Bold);
    QTextCharFormat busyWeekend = busy;
    busyWeekend.setForeground(QColor(0xFF, 0x00, 0x00));
    // The days with entries first, then one format per day: a busy month
    // has thousands of entries on its few dozen days. The side calendar and
    // the date box's calendar mostly show the same page: its days are found
    // once.
    const int days = int(lastDay - firstDay) + 1;
    if (FPlannerBusyFirst != first || FPlannerBusyChanges != changes || FPlannerBusyDays.size() != days) {
        QList<bool> busyDays(std::max(days, 0), false);
        // Once every day is busy, the entries left cannot change anything.
        int busyCount = 0;
        SPPlannerSource1->ForEachItemInPeriod(firstDay, lastDay + 1, [&](const TSPPlanItem* entry) {
            const TDateTime from = std::max(firstDay, dayOf(entry->StartTime()));
            const TDateTime to = std::min(lastDay, dayOf(entry->EndTime()));
            for (TDateTime day = from; day <= to; day += 1) {
                bool& busy = busyDays[qsizetype(day - firstDay)];
                busyCount += busy ? 0 : 1;
                busy = true;
            }
            return busyCount < days;
        });
        FPlannerBusyFirst = first;
        FPlannerBusyChanges = changes;
        FPlannerBusyDays = std::move(busyDays);
    }
    for (int i = 0; i < days; ++i) {
        if (!FPlannerBusyDays.at(i))
            continue;
        const QDate date = first.addDays(i);
        calendar->setDateTextFormat(date, date.dayOfWeek() >= Qt::Saturday ? busyWeekend : busy);
    }

    const PlannerDayFormatsStamp stamp{calendar, calendar->yearShown(), calendar->monthShown(), changes};
    if (made != FPlannerDayFormatsMade.end())
        *made = stamp;
    else
        FPlannerDayFormatsMade.append(stamp);
}

void TfrmMain::schedulePlannerDayFormats()
{
    if (FPlannerDayFormatsPending)
        return;
    FPlannerDayFormatsPending = true;
    QTimer::singleShot(0, this, [this] {
        FPlannerDayFormatsPending = false;
        UpdatePlannerDayFormats(RzCalendarLeft);
        UpdatePlannerDayFormats(RzDateTimeEditPlanner->calendarWidget());
    });
}

void TfrmMain::scrollPlannerViewToFocus()
{
    QScrollArea* box = FPlannerView == SPMonthPlanner1  ? ScrollBox1
                       : FPlannerView == SPYearPlanner1 ? ScrollBox2
                                                        : nullptr;
    if (!box)
        return;
    const int row = FPlannerView->CurrentCell().Row;
    if (row < 0 || row >= FPlannerView->RowCount())
        return;
    const int top = FPlannerView->viewport()->mapTo(FPlannerView, QPoint(0, FPlannerView->RowTops(row))).y();
    const int height = FPlannerView->RowHeights(row);
    box->ensureVisible(0, top + height / 2, 0, height / 2 + 1);
}

void TfrmMain::RzCalendarLeftChange()
{
    if (FPlannerDateSync)
        SyncPlannerViews();
}

void TfrmMain::RzDateTimeEditPlannerDateTimeChange()
{
    if (FPlannerDateSync)
        GotoPlannerDate(qvdt::FromDate(RzDateTimeEditPlanner->date()), true);
}

void TfrmMain::pbPlannerTodayClick()
{
    GotoPlannerDate(qvdt::Today(), true);
}

void TfrmMain::pbPlannerPrevClick()
{
    const QDate date = RzCalendarLeft->selectedDate();
    QWidget* page = PageControlPlanner->currentWidget();
    if (page == tsPlannerDay)
        GotoPlannerDate(qvdt::FromDate(date.addDays(-1)), true);
    else if (page == tsPlannerWeek)
        GotoPlannerDate(qvdt::FromDate(date.addDays(-7)), true);
    else if (page == tsPlannerMonth)
        GotoPlannerDate(qvdt::FromDate(date.addMonths(-1)), true);
    else if (page == tsPlannerYear)
        GotoPlannerDate(qvdt::FromDate(date.addMonths(-12)), true);
}

void TfrmMain::pbPlannerNextClick()
{
    const QDate date = RzCalendarLeft->selectedDate();
    QWidget* page = PageControlPlanner->currentWidget();
    if (page == tsPlannerDay)
        GotoPlannerDate(qvdt::FromDate(date.addDays(1)), true);
    else if (page == tsPlannerWeek)
        GotoPlannerDate(qvdt::FromDate(date.addDays(7)), true);
    else if (page == tsPlannerMonth)
        GotoPlannerDate(qvdt::FromDate(date.addMonths(1)), true);
    else if (page == tsPlannerYear)
        GotoPlannerDate(qvdt::FromDate(date.addMonths(12)), true);
}

// ---------------------------------------------------------------------------
// Pages
// ---------------------------------------------------------------------------

void TfrmMain::PageControlPlannerChange()
{
    QWidget* page = PageControlPlanner->currentWidget();
    // The setting is known from the first show on.
    SPMonthPlanner1->SetAutoGrow(AutoSizeMonthYearCalendar);
    SPYearPlanner1->SetAutoGrow(AutoSizeMonthYearCalendar);
    const bool table = page == tsPlannerTable;
    for (QAction* item : TBXToolbarPlanner->actions()) {
        const QString name = item->objectName();
        if (item == pbPlannerPrev || item == pbPlannerToday || item == pbPlannerNext ||
            name == QLatin1String("RzDateTimeEditPlannerItem"))
            item->setVisible(!table);
        else if (name == QLatin1String("LabelPlannerFindItem") || name == QLatin1String("dfPlannerFindItem"))
            item->setVisible(table);
    }

    const QList<QPair<QWidget*, QWidget*>> docks = {{tsPlannerDay, TBXPlannerDockDay},
                                                    {tsPlannerWeek, TBXPlannerDockWeek},
                                                    {tsPlannerMonth, TBXPlannerDockMonth},
                                                    {tsPlannerYear, TBXPlannerDockYear},
                                                    {tsPlannerTable, TBXPlannerDockTable}};
    for (const auto& [sheet, dock] : docks) {
        if (sheet == page && TBXToolbarPlanner->parentWidget() != dock) {
            dock->layout()->addWidget(TBXToolbarPlanner);
            TBXToolbarPlanner->show();
        }
    }

    if (table) {
        // The rows stay while no entry has changed since they were filled.
        // A fill deletes the outdated entries itself; kept rows are checked
        // again once they are gone.
        const auto tableCurrent = [this] {
            return FPlannerTableFilled && FPlannerTableChanges == SPPlannerSource1->ChangeCount() &&
                   FPlannerTableFind == dfPlannerFind->text();
        };
        if (FPlanner && tableCurrent())
            FPlanner->DeleteOldItems();
        if (!tableCurrent())
            FillPlannerTable();
        FPlannerView = nullptr;
        FocusPlannerView();
    } else {
        FPlannerView = page == tsPlannerDay     ? static_cast<TSPBasePlanner*>(SPDayPlanner1)
                       : page == tsPlannerWeek  ? static_cast<TSPBasePlanner*>(SPWeekPlanner1)
                       : page == tsPlannerMonth ? static_cast<TSPBasePlanner*>(SPMonthPlanner1)
                                                : static_cast<TSPBasePlanner*>(SPYearPlanner1);
        FocusPlannerView();
    }
    SyncPlannerViews();
}

void TfrmMain::FocusPlannerView()
{
    ignoringFailure([this] {
        QWidget* target = PageControlPlanner->currentWidget() == tsPlannerTable
                              ? static_cast<QWidget*>(dfPlannerFind)
                              : static_cast<QWidget*>(FPlannerView);
        if (target && target->isVisible() && target->isEnabled() && target->focusPolicy() != Qt::NoFocus)
            target->setFocus();
    });
}

void TfrmMain::selectPlannerPage(QWidget* page)
{
    if (!IsCalendarModule() || PageControlPlanner->currentWidget() == page)
        return;
    PageControlPlanner->setCurrentWidget(page);
}

void TfrmMain::ActionSelectDayExecute()
{
    selectPlannerPage(tsPlannerDay);
}

void TfrmMain::ActionSelectWeekExecute()
{
    selectPlannerPage(tsPlannerWeek);
}

void TfrmMain::ActionSelectMonthExecute()
{
    selectPlannerPage(tsPlannerMonth);
}

void TfrmMain::ActionSelectYearExecute()
{
    selectPlannerPage(tsPlannerYear);
}

void TfrmMain::ActionSelectTableExecute()
{
    selectPlannerPage(tsPlannerTable);
}

// ---------------------------------------------------------------------------
// The views' own events
// ---------------------------------------------------------------------------

void TfrmMain::followPlannerViewDate(TSPBasePlanner* view)
{
    if (view != SPWeekPlanner1 && view != SPMonthPlanner1 && view != SPYearPlanner1)
        return;
    TDateTime start = 0;
    TDateTime end = 0;
    view->CellToTime(view->CurrentCell().Col, view->CurrentCell().Row, start, end);
    if (start > 0 && qvdt::ToDate(start) != RzCalendarLeft->selectedDate())
        GotoPlannerDate(start, false);
}

void TfrmMain::SPPlannerViewMouseUp(TSPBasePlanner* view)
{
    followPlannerViewDate(view);
}

void TfrmMain::SPPlannerViewKeyDown(TSPBasePlanner* view, QKeyEvent* event)
{
    followPlannerViewDate(view);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ActionPlannerEdit->trigger();
    else if (event->key() == Qt::Key_Delete)
        ActionPlannerDelete->trigger();
}

void TfrmMain::SPPlannerViewEndDrag()
{
    const auto fresh = holdPlannerIndexFresh();
    if (FPlanner)
        FPlanner->RemoveGeneratedItems();
}

void TfrmMain::SPPlannerSource1ItemSave(TSPPlanItem* item)
{
    if (const TPlannerItem* data = PlannerItemOf(item); data && data->Generated) {
        // A birthday, yearly entry or due to-do is made from its list, not
        // kept: one resized or moved in a view stands on its day again once
        // the view is done with it.
        QTimer::singleShot(0, this, [this] {
            const auto fresh = holdPlannerIndexFresh();
            if (FPlanner)
                FPlanner->RemoveGeneratedItems();
        });
        return;
    }
    const TOrganizerChangeMark changeMark;
    if (TPlannerItem* data = PlannerItemOf(item)) {
        data->RemindMinutesBeforeDone = false;
        data->RemindAtEventStartDone = false;
    }
    FillPlannerList();
    RequestPlannerItems();
}

void TfrmMain::SPPlannerSource1ItemDelete(TSPPlanItem* item)
{
    // The entry owns its TPlannerItem; it goes with the entry.
    Q_UNUSED(item);
}

// ---------------------------------------------------------------------------
// The side list and the table
// ---------------------------------------------------------------------------

void TfrmMain::FillPlannerList()
{
    qvtPlanner->BeginUpdate();
    qvtPlanner->Clear();
    const TDateTime now = qvdt::Now();
    FPlannerListDay = dayOf(now);
    const QList<TPlannerListGroup> groups = PlannerListGroups(FPlanner, plannerDayIndex(), now);
    for (const TPlannerListGroup& group : groups) {
        TQVVTreeItem* header = qvtPlanner->AddItem();
        header->SetCellText(0, group.Header);
        header->SetBold(true);
        header->SetTextColor(PlannerListHeaderColor);
        header->SetBottomLine(true);
        for (const TPlannerListLine& line : group.Lines) {
            TQVVTreeItem* child = qvtPlanner->AddChildItem(header);
            child->SetCellText(0, line.Text);
            child->SetTextColor(line.Color);
            child->Data = line.Entry;
        }
        qvtPlanner->Expand(header, true);
    }
    qvtPlanner->EndUpdate();
    // The side list is filled after every change of the entries: the table,
    // when it is the page shown, follows them too (a new entry, one edited
    // from the side list or the reminder window).
    refreshShownPlannerTable();
}

void TfrmMain::plannerListDayCheck()
{
    // The today and tomorrow groups move on with the day, also while the
    // window stays open over midnight or a sleep. Not while a dialog is
    // open (an entry being edited or deleted): looked at again shortly.
    if (FPlannerListDay != 0 && FPlannerListDay != qvdt::Today() && !QApplication::activeModalWidget())
        FillPlannerList();
    TimerPlannerDay->start(SPMsToNextDayLook());
}

void TfrmMain::refreshShownPlannerTable()
{
    if (FPlannerTableEditing || PageControlPlanner->currentWidget() != tsPlannerTable || !SPPlannerSource1)
        return;
    if (FPlannerTableFilled && FPlannerTableChanges == SPPlannerSource1->ChangeCount() &&
        FPlannerTableFind == dfPlannerFind->text())
        return;
    TQVNextGrid* grid = NextGridPlanner1;
    const int current = grid->GetValidSelectedRow();
    const TItemId currentId = current >= 0 ? grid->RowItemId(current) : 0;
    QSet<TItemId> selected;
    for (const int row : grid->SelectedRows())
        selected.insert(grid->RowItemId(row));
    FillPlannerTable();
    if (selected.isEmpty())
        return;
    grid->ClearSelection();
    for (int row = 0; row < grid->RowCount(); ++row) {
        const TItemId id = grid->RowItemId(row);
        if (id == currentId)
            grid->SelectSingleRow(row);
    }
    // The rows again, in one selection of their runs of adjacent rows.
    QItemSelection rows;
    const int last = grid->ColumnCount() - 1;
    for (int row = 0; row < grid->RowCount(); ++row) {
        if (!selected.contains(grid->RowItemId(row)))
            continue;
        int end = row;
        while (end + 1 < grid->RowCount() && selected.contains(grid->RowItemId(end + 1)))
            ++end;
        rows.select(grid->model()->index(row, 0), grid->model()->index(end, last));
        row = end;
    }
    if (!rows.isEmpty() && last >= 0)
        grid->selectionModel()->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

TSPPlanItem* TfrmMain::plannerRowItem(int row) const
{
    if (row < 0 || row >= NextGridPlanner1->RowCount())
        return nullptr;
    return SPPlannerSource1->FindById(NextGridPlanner1->RowItemId(row));
}

void TfrmMain::fillPlannerRow(int row, const TSPPlanItem* item)
{
    fillPlannerRow(row, item, PlannerTableColumns(NextGridPlanner1));
}

TfrmMain::PlannerTableColumns::PlannerTableColumns(const TQVNextGrid* grid)
    : Image(grid->ColumnIndex(QStringLiteral("colPlannerImage"))),
      Subject(grid->ColumnIndex(QStringLiteral("colPlannerSubject"))),
      StartDate(grid->ColumnIndex(QStringLiteral("colPlannerStartDate"))),
      EndDate(grid->ColumnIndex(QStringLiteral("colPlannerEndDate"))),
      StartTime(grid->ColumnIndex(QStringLiteral("colPlannerStartTime"))),
      EndTime(grid->ColumnIndex(QStringLiteral("colPlannerEndTime")))
{
}

void TfrmMain::fillPlannerRow(int row, const TSPPlanItem* item, const PlannerTableColumns& columns)
{
    const TPlannerItem* data = PlannerItemOf(item);
    if (!data)
        return;
    const TPlannerTableRow values = PlannerTableRowOf(item, data);
    for (const int column : {columns.Image, columns.Subject, columns.StartDate, columns.EndDate, columns.StartTime,
                             columns.EndTime})
        NextGridPlanner1->SetCellValue(column, row, plannerTableCell(values, columns, column));
}

void TfrmMain::FillPlannerTable()
{
    loadOrganizerImages();
    if (FPlanner)
        FPlanner->DeleteOldItems();
    NextGridPlanner1->BeginUpdate();
    NextGridPlanner1->ClearRows();
    auto rows = std::make_shared<const std::vector<TPlannerTableRow>>(
        PlannerTableRows(SPPlannerSource1, dfPlannerFind->text()));
    if (!rows->empty()) {
        // The rows are added at once with the values they show; the grid
        // makes a cell's value from them only when it reads the cell (the
        // rows shown, the sort column), not every cell of every entry up
        // front.
        QVector<quint64> ids;
        ids.reserve(qsizetype(rows->size()));
        for (const TPlannerTableRow& row : *rows)
            ids.append(row.Id);
        NextGridPlanner1->AddSourceRows(
            ids, [rows, columns = PlannerTableColumns(NextGridPlanner1)](int column, int index) {
                return plannerTableCell((*rows)[size_t(index)], columns, column);
            });
    }
    NextGridPlanner1->Resort();
    NextGridPlanner1->EndUpdate();
    FPlannerTableFilled = true;
    FPlannerTableChanges = SPPlannerSource1->ChangeCount();
    FPlannerTableFind = dfPlannerFind->text();
}

void TfrmMain::dfPlannerFindChange()
{
    FillPlannerTable();
    setHighlighted(dfPlannerFind, !dfPlannerFind->text().isEmpty());
    NextGridPlanner1->SelectSingleRow(0);
}

void TfrmMain::dfPlannerFindKeyDown(int key)
{
    if (key == Qt::Key_Escape) {
        dfPlannerFind->clear();
        dfPlannerFind->update();
    }
}

void TfrmMain::qvtPlanneraaa_OnDblClick(TQVVTreeItem* item)
{
    if (!item || item->Data == 0)
        return;
    if (TSPPlanItem* entry = SPPlannerSource1->FindById(item->Data))
        EditPlannerItem(entry);
}

void TfrmMain::NextGridPlanner1CellDblClick(int, int)
{
    ActionPlannerEditExecute();
}

void TfrmMain::NextGridPlanner1KeyDown(int& key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        ActionPlannerEdit->trigger();
    else if (key == Qt::Key_Delete)
        ActionPlannerDelete->trigger();
}

void TfrmMain::NextGridPlanner1ColumnResize(int)
{
    if (FStartupPosted)
        NextGridPlanner1->viewport()->update();
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

void TfrmMain::ActionPlannerNewExecute()
{
    if (!IsCalendarModule())
        return;
    NewPlannerItem(FPlannerView);
}

void TfrmMain::ActionPlannerEditExecute()
{
    if (!IsCalendarModule())
        return;
    if (PageControlPlanner->currentWidget() == tsPlannerTable) {
        const int row = NextGridPlanner1->GetValidSelectedRow();
        TSPPlanItem* entry = plannerRowItem(row);
        if (!entry)
            return;
        const TItemId id = entry->Id();
        {
            FPlannerTableEditing = true;
            const auto done = qScopeGuard([this] { FPlannerTableEditing = false; });
            EditPlannerItem(entry);
        }
        // The rows of the entry and of the rest of its series show the new
        // subject and times.
        entry = SPPlannerSource1->FindById(id);
        const TPlannerItem* data = PlannerItemOf(entry);
        if (!data)
            return FillPlannerTable();
        for (int other = 0; other < NextGridPlanner1->RowCount(); ++other) {
            const TSPPlanItem* rowEntry = plannerRowItem(other);
            const TPlannerItem* rowData = PlannerItemOf(rowEntry);
            if (rowEntry == entry ||
                (rowData && !data->RepeatID.isEmpty() && rowData->RepeatID == data->RepeatID))
                fillPlannerRow(other, rowEntry);
        }
        return;
    }
    if (!FPlannerView)
        return;
    if (FPlannerView->SelectedCount() > 0)
        EditPlannerItem(FPlannerView->SelectedItems(0));
    else
        NewPlannerItem(FPlannerView);
}

int TfrmMain::AskDeleteSeries(const QString& subject)
{
    return TaskChoice(GetText(2495), QLatin1Char('"') + EscapeMarkup(subject) + QLatin1Char('"'),
                      {GetText(2496), GetText(2497)}, 0);
}

void TfrmMain::ActionPlannerDeleteExecute()
{
    if (!IsCalendarModule())
        return;
    QList<TItemId> entries;
    if (PageControlPlanner->currentWidget() == tsPlannerTable) {
        for (const int row : NextGridPlanner1->SelectedRows()) {
            if (plannerRowItem(row))
                entries.append(NextGridPlanner1->RowItemId(row));
        }
    } else {
        if (!FPlannerView)
            return;
        FPlannerView->EndEdit(true);
        for (const TSPPlanItem* entry : FPlannerView->SelectedItemList())
            entries.append(entry->Id());
    }
    if (entries.isEmpty() || AskYesNo(GetText(2494)) != IDYES)
        return;

    NextGridPlanner1->BeginUpdate();
    const TPlannerDeleteResult result = DeletePlannerEntries(
        SPPlannerSource1, entries, [this](const QString& subject) { return AskDeleteSeries(subject); });
    Q_UNUSED(result);
    // Whatever was deleted, also when the series question was cancelled:
    // no line of the side list or the table may show a deleted entry.
    FillPlannerTable();
    NextGridPlanner1->EndUpdate();
    FillPlannerList();
    RequestPlannerItems();
}

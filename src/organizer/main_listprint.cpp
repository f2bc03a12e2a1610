// The main window's HTML prints of the to-do list, the calendar table and
// the contacts: the rows each grid shows at this moment, in its order, go
// into the list's template of the program folder; the page is written to
// the temporary folder and shown in the HTML preview, which prints it.
//
// With no printer installed the preview still prints to a PDF file, so the
// prints never refuse for want of a printer.
#include "main.h"

#include <QFileInfo>
#include <QTableView>
#include <QTime>

#include "QVNextGrid.h"
#include "SPSource.h"
#include "dlg_Preview.h"
#include "dlg_PreviewHtml.h"
#include "main_listprint.h"
#include "myWebBrowser.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytranstext.h"
#include "uAdr.h"
#include "uTodo.h"

namespace {

// The rows of a grid that are shown, first to last.
template <class Visit> void forEachShownRow(QTableView* view, Visit visit)
{
    auto* grid = qobject_cast<TQVNextGrid*>(view);
    if (!grid)
        return;
    for (int row = 0; row < grid->RowCount(); ++row)
        if (grid->RowVisible(row))
            visit(*grid, row);
}

// The time a time cell of the calendar table shows ("hh:mm", also with
// seconds); 0 for an empty cell.
TDateTime timeOfCell(TQVNextGrid& grid, const char* column, int row)
{
    const QString text = grid.CellText(grid.ColumnIndex(QLatin1String(column)), row).trimmed();
    QTime time = QTime::fromString(text, QStringLiteral("h:mm"));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("h:mm:ss"));
    return time.isValid() ? qvdt::FromTime(time) : 0;
}

bool printListPage(TfrmMain& form, ListPrintKind kind, const QList<ListPrintFields>& rows)
{
    const ListPrintFiles files = ListPrintFilesOf(kind);
    const QString templatePath = IncludeTrailingBackslash(AAA.ProgramDir) + files.Template;
    QString templateText;
    QString page;
    if (!QFileInfo(templatePath).isFile() || !LoadHtmlTextFile(templatePath, templateText) ||
        !BuildListPrintPage(templateText, kind, rows, page)) {
        ShowInfoMessage(GetText(2950) + QStringLiteral("\r\n\r\n") + templatePath);
        return false;
    }
    ForceDirectoriesLocked(AAA.TempDir);
    const QString output = IncludeTrailingBackslash(AAA.TempDir) + files.Output;
    if (!SaveTextFile(output, page, false)) {
        ShowInfoMessage(GetText(2951) + QStringLiteral("\r\n\r\n") + output);
        return false;
    }
    form.ShowHtmlPreview(output);
    return true;
}

} // namespace

bool TfrmMain::PrintTodoList(bool /*Preview*/)
{
    // What is typed into an open cell goes into its entry first: the print
    // shows the rows as the person sees them.
    if (FTodoQuickEdit)
        EndTodoQuickEdit();
    else
        NextGridTodo1->EndEditing();
    QList<ListPrintFields> rows;
    forEachShownRow(NextGridTodo1, [&](TQVNextGrid& grid, int row) {
        const TTodoListItem* item = FTodoList ? FTodoList->FindById(grid.RowItemId(row)) : nullptr;
        if (item)
            rows.append(TodoPrintFields(*item));
    });
    return printListPage(*this, ListPrintKind::Todo, rows);
}

bool TfrmMain::PrintPlanner(bool /*Preview*/)
{
    QList<ListPrintFields> rows;
    forEachShownRow(NextGridPlanner1, [&](TQVNextGrid& grid, int row) {
        const TSPPlanItem* item =
            SPPlannerSource1 ? SPPlannerSource1->FindById(grid.RowItemId(row)) : nullptr;
        if (!item)
            return;
        PlannerPrintRow printRow;
        printRow.Subject = item->Subject();
        printRow.AllDay = item->AllDay();
        printRow.StartDateText = grid.CellText(grid.ColumnIndex(QStringLiteral("colPlannerStartDate")), row);
        printRow.EndDateText = grid.CellText(grid.ColumnIndex(QStringLiteral("colPlannerEndDate")), row);
        printRow.StartTime = timeOfCell(grid, "colPlannerStartTime", row);
        printRow.EndTime = timeOfCell(grid, "colPlannerEndTime", row);
        rows.append(PlannerPrintFields(printRow));
    });
    return printListPage(*this, ListPrintKind::Planner, rows);
}

bool TfrmMain::PrintAddresses(bool /*Preview*/)
{
    EnsureAdrGridFilled();
    QList<ListPrintFields> rows;
    forEachShownRow(NextGridAdr1, [&](TQVNextGrid& grid, int row) {
        const TAdrItem* item = FAdrList ? FAdrList->FindById(grid.RowItemId(row)) : nullptr;
        if (item)
            rows.append(ContactPrintFields(*item));
    });
    return printListPage(*this, ListPrintKind::Contacts, rows);
}

void TfrmMain::ShowHtmlPreview(const QString& FileName)
{
    TdlgPreviewHtml preview(this);
    preview.wbPreview->NavigateEx(FileName);
    ExecPreviewWindow(preview);
}

/*
 * Fills a grid from the planner's yearly list and applies New, Edit and Delete to that list and to
 * the matching row. A command goes from the selected row to an id and from the id to the entry, so
 * no entry pointer has to outlive a modal dialog. New and Edit run an editor first and write its
 * values into an entry only after OK; the row is then filled from the entry, not from the editor.
 * FPlanner may be null: the grid then stays empty and the commands return without effect.
 */
#include "dlg_PlannerYearly.h"

#include "uChangeCount.h"

#include "QVIconImage.h"
#include "QVNextGrid.h"
#include "dlg_PlannerYearlyEdit.h"
#include "dlg_wecker_edit.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "uPlanner.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback)
{
    // The style's standard icon is used when the icon theme has none of this name.
    return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
}

// A small calendar sheet: the image of every yearly entry.
QIcon yearlyEntryIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int top = size / 8;
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so the
    // rectangle is kept small. With size 16 it is 13 by 12 at (1, 2) and the outline reaches x 14
    // and y 14, still inside the pixmap.
    const QRect sheet(1, top, size - 3, size - top - 2);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.setBrush(QColor(Qt::white));
    painter.drawRect(sheet);
    painter.fillRect(QRect(sheet.left() + 1, sheet.top() + 1, sheet.width() - 1, sheet.height() / 3),
                     QColor(0xC0, 0x30, 0x30));
    painter.setPen(QColor(0x40, 0x40, 0x40));
    // At least 1, because a step of 0 would keep the loops below from ending. With size 16 the
    // step is 2, which gives dots at y 8 and 10 and at x 3, 5, 7, 9 and 11.
    const int cell = std::max(1, (sheet.width() - 2) / 4);
    for (int y = sheet.top() + sheet.height() / 3 + cell; y < sheet.bottom() - 1; y += cell) {
        for (int x = sheet.left() + cell / 2 + 1; x < sheet.right() - 1; x += cell)
            painter.drawPoint(x, y);
    }
    return QIcon(pixmap);
}

// The date a row shows for an entry: its day in the current year; none for
// an entry without a date.
TDateTime shownDate(TDateTime date)
{
    return date == 0 ? 0 : MoveDateIntoCurrentYear(date);
}

} // namespace

TdlgPlannerYearly::TdlgPlannerYearly(QWidget* owner, TPlanner* planner) : QDialog(owner), FPlanner(planner)
{
    // Builds the controls only; the rows come with the first show.
    FormCreate();
}

void TdlgPlannerYearly::FormCreate()
{
    setObjectName(QStringLiteral("dlgPlannerYearly"));

    const int iconSize = ScaledIconSize(16);
    FImages = new TQVImageList(iconSize, iconSize, this);
    // The only image in the list; setRow gives every row image number 0.
    FImages->Add(yearlyEntryIcon(iconSize));

    TBYearly = new QToolBar(this);
    TBYearly->setObjectName(QStringLiteral("TBYearly"));
    TBYearly->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TBYearly->setIconSize(QSize(iconSize, iconSize));
    // The actions start without text; their captions are set after PrepareForm below.
    auto addItem = [this](const char* name, const QIcon& icon, void (TdlgPlannerYearly::*handler)()) {
        QAction* item = TBYearly->addAction(icon, QString());
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    mnuNew =
        addItem("mnuNew", themeIcon("document-new", QStyle::SP_FileIcon), &TdlgPlannerYearly::mnuNewClick);
    mnuEdit = addItem("mnuEdit", themeIcon("document-properties", QStyle::SP_FileDialogDetailedView),
                      &TdlgPlannerYearly::mnuEditClick);
    mnuDelete = addItem("mnuDelete", themeIcon("edit-delete", QStyle::SP_TrashIcon),
                        &TdlgPlannerYearly::mnuDeleteClick);
    TBYearly->addSeparator();
    mnuClose = addItem("mnuClose", themeIcon("window-close", QStyle::SP_DialogCloseButton),
                       &TdlgPlannerYearly::mnuCloseClick);

    ngPlanner1 = new TQVNextGrid(this);
    ngPlanner1->setObjectName(QStringLiteral("ngPlanner1"));
    ngPlanner1->SetAccessibleName(QStringLiteral("Calendar"));
    ngPlanner1->SetOptions(goGrid | goHeader | goSelectFullRow);
    ngPlanner1->SetHeaderSize(22);
    ngPlanner1->SetRowSize(19);
    ngPlanner1->Setaaa_Hottrack(true);
    ngPlanner1->Setaaa_GlobalCellPadding(3);
    // setRow and mnuEditClick find the cells by these column names, so a name changed here must be
    // changed there too.
    TNxColumn* image = ngPlanner1->AddColumn(nckImage, QStringLiteral("colYearlyImage"), QString(), 22);
    image->SetOptions(coCanSort | coFixedSize);
    image->SetSortType(stNumeric);
    image->SetImages(FImages);
    TNxColumn* subject =
        ngPlanner1->AddColumn(nckText, QStringLiteral("colYearlySubject"), GetText(2424), 417);
    subject->SetOptions(coCanSort | coAutoSize);
    subject->SetSortType(stCaseInsensitive);
    // Wide enough for a date with a month name ("21 Dec 2026").
    TNxColumn* date = ngPlanner1->AddColumn(nckDate, QStringLiteral("colYearlyDate"), GetText(2021), 100);
    date->SetSortType(stDate);
    // The grid starts out sorted by date; Resort in FormShow brings the filled rows into that
    // order.
    date->SetSorted(true);
    ngPlanner1->Loaded();
    ngPlanner1->OnCellDblClick = [this](int, int) { mnuEditClick(); };
    // In the grid Enter edits the selected entry as a double-click does and
    // Delete deletes it as the toolbar's button does.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        new QShortcut(QKeySequence(key), ngPlanner1, this, &TdlgPlannerYearly::mnuEditClick,
                      Qt::WidgetShortcut);
    // The widget context limits the key to the time when the grid itself has the focus.
    new QShortcut(QKeySequence(Qt::Key_Delete), ngPlanner1, this, &TdlgPlannerYearly::mnuDeleteClick,
                  Qt::WidgetShortcut);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TBYearly);
    layout->addWidget(ngPlanner1, 1);

    PrepareForm(this);
    setWindowTitle(GetText(2538));
    mnuNew->setText(GetText(1002));
    mnuEdit->setText(GetText(1008));
    mnuDelete->setText(GetText(1009));
    mnuClose->setText(GetText(1010));
    resize(ScaleToDpi(521), ScaleToDpi(395));
    MakeToolbarButtonsTabStops(TBYearly);
    ngPlanner1->setFocus();
}

void TdlgPlannerYearly::showEvent(QShowEvent* event)
{
    // Fills the grid once. Showing the dialog again after it was hidden keeps the rows and the
    // selection.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

// Fills a whole row from an entry, which must not be null. The id has to be set, as SelectedEntry
// and FindRowByItemId depend on it.
void TdlgPlannerYearly::setRow(int row, const TPlannerItemYearly* entry)
{
    ngPlanner1->SetRowItemId(row, entry->Id());
    ngPlanner1->Cell(QStringLiteral("colYearlyImage"), row).SetAsInteger(0);
    ngPlanner1->Cell(QStringLiteral("colYearlySubject"), row).SetAsString(entry->Subject);
    ngPlanner1->Cell(QStringLiteral("colYearlyDate"), row).SetAsDateTime(shownDate(entry->Date));
}

void TdlgPlannerYearly::FormShow()
{
    // Stays in scope to the end of the method and so spans the date changes in the loop.
    const TOrganizerChangeMark changeMark;
    ngPlanner1->BeginUpdate();
    // Without this a second call would list every entry twice.
    ngPlanner1->ClearRows();
    if (FPlanner) {
        for (TPlannerItemYearly* entry : FPlanner->Yearly()) {
            // The entry itself is changed here, before its row is filled. In 2026 an entry of 10
            // May 2019 becomes 10 May 2026, while one of 29 Feb 2024 keeps its date and only its
            // row shows a day of 2026.
            entry->Date = YearlyDateToKeep(entry->Date);
            setRow(ngPlanner1->AddRow(), entry);
        }
    }
    ngPlanner1->Resort();
    ngPlanner1->EndUpdate();
}

TPlannerItemYearly* TdlgPlannerYearly::SelectedEntry() const
{
    const int row = ngPlanner1->GetValidSelectedRow();
    if (row < 0 || !FPlanner)
        return nullptr;
    // The entry stays the planner's own; callers keep its id, not this pointer, across a dialog.
    return FPlanner->FindYearlyById(ngPlanner1->RowItemId(row));
}

void TdlgPlannerYearly::mnuNewClick()
{
    if (!FPlanner)
        return;
    TdlgPlannerYearlyEdit editor(this);
    if (RunOrganizerDialog(editor) != QDialog::Accepted)
        return;
    // Added only after OK, so cancelling leaves no empty entry in the list.
    TPlannerItemYearly* entry = FPlanner->AddYearly();
    editor.StoreTo(*entry);
    const int row = ngPlanner1->AddRow();
    setRow(row, entry);
    ngPlanner1->SelectSingleRow(row);
}

void TdlgPlannerYearly::mnuEditClick()
{
    const TPlannerItemYearly* selected = SelectedEntry();
    if (!selected)
        return;
    // Copied now, because the pointer may no longer be valid once the editor has closed.
    const TItemId id = selected->Id();
    TdlgPlannerYearlyEdit editor(this);
    editor.LoadFrom(*selected);
    if (RunOrganizerDialog(editor) != QDialog::Accepted)
        return;
    // The entry may have gone while the editor was open.
    TPlannerItemYearly* entry = FPlanner->FindYearlyById(id);
    const int row = ngPlanner1->FindRowByItemId(id);
    if (!entry || row < 0)
        return;
    editor.StoreTo(*entry);
    // Id and image stay the same in an edit, so only the subject and date cells are set.
    ngPlanner1->Cell(QStringLiteral("colYearlySubject"), row).SetAsString(entry->Subject);
    ngPlanner1->Cell(QStringLiteral("colYearlyDate"), row).SetAsDateTime(shownDate(entry->Date));
    ngPlanner1->RefreshRow(row);
}

void TdlgPlannerYearly::mnuDeleteClick()
{
    const TOrganizerChangeMark changeMark;
    const TPlannerItemYearly* entry = SelectedEntry();
    if (!entry)
        return;
    const TItemId id = entry->Id();
    if (AskYesNo(GetText(2494)) != IDYES)
        return;
    const int row = ngPlanner1->FindRowByItemId(id);
    if (row >= 0)
        ngPlanner1->DeleteRow(row);
    // FPlanner is not null here, since SelectedEntry found an entry in it. The entry is removed
    // even when its row was not found.
    FPlanner->Yearly().RemoveById(id);
}

void TdlgPlannerYearly::mnuCloseClick()
{
    close();
}

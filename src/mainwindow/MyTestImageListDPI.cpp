/*
 * Shows three image lists side by side, one per grid column, so that the images with the same
 * index can be compared. The constructor builds the grid without rows, and the first activation of
 * the window fills it through FillGrid. The lists are kept as plain pointers and must live until
 * the grid is no longer used.
 */
#include "MyTestImageListDPI.h"

#include <QAction>
#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "QVIconImage.h"
#include "QVNextGrid.h"
#include "mytool.h"
#include "mytool_forms.h"

TdlgDebugTestImageListDPI::TdlgDebugTestImageListDPI(TQVImageList* list1, TQVImageList* list2,
                                                     TQVImageList* list3, QWidget* parent)
    : QDialog(parent), FLists{list1, list2, list3}
{
    setObjectName(QStringLiteral("dlgDebugTestImageListDPI"));
    ngImg = new TQVNextGrid(this);
    ngImg->setObjectName(QStringLiteral("ngImg"));
    col16 = ngImg->AddColumn(nckImage, QStringLiteral("col16"), QStringLiteral("16"), 20);
    col24 = ngImg->AddColumn(nckImage, QStringLiteral("col24"), QStringLiteral("24"), 28);
    col32 = ngImg->AddColumn(nckImage, QStringLiteral("col32"), QStringLiteral("32"), 36);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ngImg);
    ActionEsc = new QAction(this);
    ActionEsc->setObjectName(QStringLiteral("ActionEsc"));
    ActionEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(ActionEsc, &QAction::triggered, this, &QDialog::close);
    // Adding the action to the dialog lets Esc work while the grid has the focus.
    addAction(ActionEsc);
    PrepareForm(this);
}

bool TdlgDebugTestImageListDPI::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FillGrid();
    return QDialog::event(event);
}

void TdlgDebugTestImageListDPI::FillGrid()
{
    if (FFilled)
        return;
    // Set before the messages below: closing one can activate the dialog again and lead back here.
    FFilled = true;
    TNxColumn* columns[3] = {col16, col24, col32};
    for (int i = 0; i < 3; ++i)
        columns[i]->SetImages(FLists[i]);
    const auto count = [](const TQVImageList* list) { return list ? list->Count() : 0; };
    if (count(FLists[0]) != count(FLists[1]))
        ShowInfoMessage(QStringLiteral("col16.Images.Count <> col24.Images.Count"));
    if (count(FLists[0]) != count(FLists[2]))
        ShowInfoMessage(QStringLiteral("col16.Images.Count <> col32.Images.Count"));
    // The widest column sets one size for all: widths 20, 28 and 36 give 36 + 4 = 40 for columns
    // and rows.
    const int size = std::max({col16->Width(), col24->Width(), col32->Width()}) + 4;
    for (TNxColumn* column : columns)
        column->SetWidth(size);
    ngImg->SetRowSize(size);
    ngImg->ClearRows();
    // The first list decides the number of rows; further images of a longer second or third list
    // get none.
    for (int i = 0; i < count(FLists[0]); ++i) {
        const int row = ngImg->AddRow();
        for (int column = 0; column < 3; ++column)
            ngImg->Cell(column, row).SetAsInteger(i);
    }
}

void ShowImageListDebugWindow(TQVImageList* list1, TQVImageList* list2, TQVImageList* list3, QWidget* parent)
{
    TdlgDebugTestImageListDPI window(list1, list2, list3, parent);
    window.exec();
}

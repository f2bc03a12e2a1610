#pragma once
// The image-list check window of the hidden debug menu: one grid with the
// pictures of three image lists side by side (the 96-DPI list and its two
// larger sizes), one row per picture of the first list.
#include <QDialog>

class QAction;
class TQVImageList;
class TQVNextGrid;
class TNxColumn;

class TdlgDebugTestImageListDPI : public QDialog
{
    Q_OBJECT
public:
    TdlgDebugTestImageListDPI(TQVImageList* list1, TQVImageList* list2, TQVImageList* list3,
                              QWidget* parent = nullptr);

    TQVNextGrid* ngImg = nullptr;
    TNxColumn* col16 = nullptr;
    TNxColumn* col24 = nullptr;
    TNxColumn* col32 = nullptr;
    QAction* ActionEsc = nullptr;

    // Fills the grid once (at the first activation): the columns show the
    // three lists; a list whose count differs from the first list's is
    // reported; every column and the row height take the widest column's
    // width + 4; row i shows picture i in each column.
    void FillGrid();

protected:
    bool event(QEvent* event) override;

private:
    TQVImageList* FLists[3];
    bool FFilled = false;
};

// Creates the window over the three lists, shows it modally and frees it.
void ShowImageListDebugWindow(TQVImageList* list1, TQVImageList* list2, TQVImageList* list3,
                              QWidget* parent = nullptr);

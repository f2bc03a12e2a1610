#pragma once
// The list of yearly entries (dates that come back every year) with New,
// Edit and Delete. It works directly on the planner's yearly list: every
// change is in effect at once and reaches "planner.xml" with the planner's
// next save. Showing the list moves every entry's date into the current
// year (the entries themselves change).
//
// Grid rows name their entries by id; an entry is looked up in the list each
// time a command needs it.
#include <QDialog>

class QAction;
class QToolBar;
class TPlanner;
class TPlannerItemYearly;
class TQVImageList;
class TQVNextGrid;

class TdlgPlannerYearly : public QDialog
{
    Q_OBJECT
public:
    TdlgPlannerYearly(QWidget* owner, TPlanner* planner);

    void FormCreate();
    // Fills the grid (the dialog's first show does it).
    void FormShow();
    void mnuNewClick();
    void mnuEditClick();
    void mnuDeleteClick();
    void mnuCloseClick();

    // The entry of the grid's valid selected row; null when none.
    TPlannerItemYearly* SelectedEntry() const;

    QToolBar* TBYearly = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuEdit = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuClose = nullptr;
    TQVNextGrid* ngPlanner1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TPlanner* FPlanner;
    TQVImageList* FImages = nullptr;
    bool FShown = false;

    void setRow(int row, const TPlannerItemYearly* entry);
};

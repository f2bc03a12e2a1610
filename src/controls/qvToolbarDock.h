#pragma once
// TToolbarDock: a strip of toolbars in rows, which the user may rearrange
// by dragging the toolbars' handles (unless dragging is off).
//
// It is a QMainWindow used as a plain child widget: its top toolbar area
// holds the toolbars, one line of the area per row (rows are separated by
// toolbar breaks). Each toolbar carries its place as two properties, as
// the layout file keeps them:
//   "DockRow"  the row, counted from 0 at the top;
//   "DockPos"  the position in its row in pixels from the row's start.
// PlaceToolbars builds the lines from these values (rows in their order,
// toolbars of a row by position, packed against each other from the row's
// start); SyncFromLayout reads them back from the lines of the layout after
// the user moved toolbars. A hidden toolbar keeps its place among the others
// of its line (the layout keeps it there) and comes back there when it is
// shown again, also after a restart.
#include <QList>
#include <QMainWindow>

class QToolBar;

int ToolbarDockRow(const QToolBar* toolbar);
void SetToolbarDockRow(QToolBar* toolbar, int row);
int ToolbarDockPos(const QToolBar* toolbar);
void SetToolbarDockPos(QToolBar* toolbar, int position);

class TToolbarDock : public QMainWindow
{
    Q_OBJECT
public:
    explicit TToolbarDock(QWidget* parent = nullptr);

    // Adds a toolbar at the end of the dock's order with its design place.
    void AddToolbar(QToolBar* toolbar, int row, int position);
    // The toolbars in the dock's order (the order they were added).
    const QList<QToolBar*>& Toolbars() const { return FToolbars; }

    // Whether the user may drag the toolbars.
    bool AllowDrag() const { return FAllowDrag; }
    void SetAllowDrag(bool allow);

    // Builds the rows from DockRow and DockPos: the rows are renumbered
    // 0, 1, ... in their order, the toolbars of a row are packed from its
    // start in the order of their positions (ties keep the dock's order)
    // and DockPos becomes the packed position.
    void PlaceToolbars();
    // Reads DockRow and DockPos from the lines of the layout: the rows are
    // its lines from the top (a line of hidden toolbars only counts too),
    // a shown toolbar's position is where it stands, a hidden one's puts it
    // between the same neighbours. Only while the dock is visible;
    // otherwise nothing changes.
    void SyncFromLayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Gives the hidden toolbars among these (one row's toolbars in their
    // order) positions that keep them between their shown neighbours.
    void KeepHiddenInPlace(const QList<QToolBar*>& order);

    QList<QToolBar*> FToolbars;
    bool FAllowDrag = true;
    bool FPlacing = false;
    bool FSyncQueued = false;
};

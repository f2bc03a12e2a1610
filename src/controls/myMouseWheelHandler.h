#pragma once
// Mouse-wheel routing of the main window: the wheel acts on the grid, tree,
// memo, spin edit or track bar under the pointer even when another control
// has the keyboard focus (Qt already delivers the wheel to the widget under
// the pointer, and the focus stays where it is). Over any other control
// that does not have the focus the wheel does nothing, so it never changes
// a combo box (the font-name and font-size boxes among them) or scrolls a
// panel by accident. The focused control always gets the wheel as usual.
// Only the window that installs the routing is affected; dialogs keep Qt's
// behaviour.
//
// The routed controls are those of a fixed list of classes, compared by
// exact class (a subclass is not routed): the own grid TQVNextGrid and the
// plain QTableView (the grid pack), the tree views QTreeView, QTreeWidget and
// TQVVTree, the track bar QSlider, the memos QPlainTextEdit and TUrlMemo,
// and the spin edits QSpinBox and QDoubleSpinBox. So the spreadsheet grid,
// the rich-text editor, the planner views, list widgets, combo boxes and
// the inner views of a calendar or of a combo box are not routed. A picture
// view sets the dynamic property "qvWheelRouted" to true to be routed
// (false keeps a widget of a listed class out).
#include <QMainWindow>
#include <QObject>
#include <QPointer>

class QWidget;

// True for a control that gets the wheel without the focus (see above).
bool IsWheelRoutedControl(const QWidget* widget);

// The control a widget under the pointer belongs to: a scroll area's
// viewport, scroll bars and headers belong to the scroll area, the line
// edit and buttons of a spin box or combo box to that box; any other widget
// is its own control.
const QWidget* WheelControlOf(const QWidget* widget);

// Whether the window drops a wheel turned over target: never when the
// control under the pointer is the focused widget, holds it or lies inside
// it, never for a routed control; always for anything else in the window.
bool ShouldDropMouseWheel(const QWidget* window, const QWidget* target);

// The event filter; lives as a child of its window.
class TMouseWheelRouter : public QObject
{
    Q_OBJECT
public:
    explicit TMouseWheelRouter(QWidget* window);
    ~TMouseWheelRouter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> FWindow;
};

// Installs the routing for a window once (further calls do nothing).
void InstallMouseWheelRouting(QWidget* window);

// The main window's base class: a QMainWindow with the routing installed.
class TForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
};

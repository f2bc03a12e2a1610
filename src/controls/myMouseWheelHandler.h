#pragma once
// Mouse-wheel routing of the main window: the wheel acts on the grid,
// tree, list, memo, spin edit, track bar or picture view under the pointer
// even when another control has the keyboard focus (Qt already delivers
// the wheel to the widget under the pointer, and the focus stays where it
// is). Over any other control that does not have the focus the wheel does
// nothing, so it never changes a combo box or scrolls a panel by accident.
// The focused control always gets the wheel as usual. Only the window that
// installs the routing is affected; dialogs keep Qt's behaviour.
//
// Picture views and other own controls that should receive the wheel set
// the dynamic property "qvWheelRouted" to true (false keeps a widget of a
// routed kind out).
#include <QMainWindow>
#include <QObject>
#include <QPointer>

class QWidget;

// True for the kinds of control that get the wheel without the focus:
// item views (grids, trees, lists; not the inner views of a calendar or of
// a combo box), plain-text memos, spin boxes, sliders, and widgets marked
// with "qvWheelRouted".
bool IsWheelRoutedControl(const QWidget* widget);

// Whether the window drops a wheel turned over target: never for the
// focused control or a control inside it, never for a routed control or a
// widget inside one; always for anything else in the window.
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

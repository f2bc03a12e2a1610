#include "myMouseWheelHandler.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const char* const RoutedProperty = "qvWheelRouted";

// Our counterparts of the controls that take the wheel without the focus,
// by exact class name: the own grid and the grid pack, the tree controls
// and the tree pack, the own tree, the track bar, the memo (plain and with
// links), the spin edits.
const char* const RoutedClassNames[] = {
    "TQVNextGrid", "QTableView", "QTreeView", "QTreeWidget", "TQVVTree", "QSlider",
    "QPlainTextEdit", "TUrlMemo", "QSpinBox", "QDoubleSpinBox",
};

// True when the widget lies inside a control of type T (itself excluded)
// before its window.
template <typename T> bool insideA(const QWidget* widget)
{
    for (const QWidget* at = widget->parentWidget(); at && !at->isWindow(); at = at->parentWidget())
        if (qobject_cast<const T*>(at))
            return true;
    return false;
}

// True when the widget is a part of the control it lies in, not a control
// of its own.
bool isPartOfParent(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (!parent || widget->isWindow())
        return false;
    if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent))
        return true;
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent)) {
        // The viewport, the headers of an item view and the containers of
        // the scroll bars (named by Qt) are direct children of the area.
        if (widget == area->viewport() || qobject_cast<const QHeaderView*>(widget))
            return true;
        const QString name = widget->objectName();
        if (name == QLatin1String("qt_scrollarea_vcontainer") || name == QLatin1String("qt_scrollarea_hcontainer"))
            return true;
        if (qobject_cast<const QScrollBar*>(widget))
            return true;
    }
    // A scroll bar inside its container.
    if (qobject_cast<const QScrollBar*>(widget) && parent->parentWidget() &&
        qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))
        return true;
    return false;
}

} // namespace

bool IsWheelRoutedControl(const QWidget* widget)
{
    if (!widget)
        return false;
    const QVariant marked = widget->property(RoutedProperty);
    if (marked.isValid())
        return marked.toBool();
    // The inner views of a calendar or of a combo box's list are no grids
    // of their own, whatever class Qt gives them.
    if (insideA<QCalendarWidget>(widget) || insideA<QComboBox>(widget))
        return false;
    const char* className = widget->metaObject()->className();
    for (const char* routed : RoutedClassNames)
        if (qstrcmp(className, routed) == 0)
            return true;
    return false;
}

const QWidget* WheelControlOf(const QWidget* widget)
{
    while (widget && isPartOfParent(widget))
        widget = widget->parentWidget();
    return widget;
}

bool ShouldDropMouseWheel(const QWidget* window, const QWidget* target)
{
    if (!window || !target)
        return false;
    const QWidget* control = WheelControlOf(target);
    const QWidget* focus = window->focusWidget();
    if (focus && (focus == control || control->isAncestorOf(focus) || focus->isAncestorOf(control)))
        return false;
    return !IsWheelRoutedControl(control);
}

TMouseWheelRouter::TMouseWheelRouter(QWidget* window) : QObject(window), FWindow(window)
{
    qApp->installEventFilter(this);
}

TMouseWheelRouter::~TMouseWheelRouter()
{
    qApp->removeEventFilter(this);
}

bool TMouseWheelRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !FWindow || !watched->isWidgetType())
        return false;
    const auto* receiver = static_cast<QWidget*>(watched);
    if (receiver->window() != FWindow)
        return false;
    // The decision depends on the widget under the pointer, not on the
    // widget the event has propagated to, so it is the same all the way up.
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const QWidget* target = receiver->childAt(receiver->mapFromGlobal(wheel->globalPosition().toPoint()));
    if (!target)
        target = receiver;
    if (!ShouldDropMouseWheel(FWindow, target))
        return false;
    event->accept();
    return true;
}

void InstallMouseWheelRouting(QWidget* window)
{
    if (!window || window->findChild<TMouseWheelRouter*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new TMouseWheelRouter(window);
}

TForm::TForm(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    InstallMouseWheelRouting(this);
}

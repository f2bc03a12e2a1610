#include "myMouseWheelHandler.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const char* const RoutedProperty = "qvWheelRouted";

// True when the widget lies inside a control of type T (itself excluded)
// before its window.
template <typename T> bool insideA(const QWidget* widget)
{
    for (const QWidget* at = widget->parentWidget(); at && !at->isWindow(); at = at->parentWidget())
        if (qobject_cast<const T*>(at))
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
    if (qobject_cast<const QAbstractItemView*>(widget))
        return !insideA<QCalendarWidget>(widget) && !insideA<QComboBox>(widget);
    if (qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    // A scroll bar belongs to the control it scrolls; a slider is a track bar.
    if (qobject_cast<const QAbstractSlider*>(widget))
        return !qobject_cast<const QScrollBar*>(widget);
    return false;
}

bool ShouldDropMouseWheel(const QWidget* window, const QWidget* target)
{
    if (!window || !target)
        return false;
    const QWidget* focus = window->focusWidget();
    if (focus && (focus == target || focus->isAncestorOf(target)))
        return false;
    for (const QWidget* at = target; at; at = at->parentWidget()) {
        if (IsWheelRoutedControl(at))
            return false;
        if (at == window || at->isWindow())
            break;
    }
    return true;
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

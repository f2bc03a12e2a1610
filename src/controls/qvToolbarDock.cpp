#include "qvToolbarDock.h"

#include <QEvent>
#include <QLayout>
#include <QMap>
#include <QSet>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

int ToolbarDockRow(const QToolBar* toolbar)
{
    return toolbar->property("DockRow").toInt();
}

void SetToolbarDockRow(QToolBar* toolbar, int row)
{
    toolbar->setProperty("DockRow", row);
}

int ToolbarDockPos(const QToolBar* toolbar)
{
    return toolbar->property("DockPos").toInt();
}

void SetToolbarDockPos(QToolBar* toolbar, int position)
{
    toolbar->setProperty("DockPos", position);
}

TToolbarDock::TToolbarDock(QWidget* parent) : QMainWindow(parent)
{
    // A main window used as a child widget.
    setWindowFlags(Qt::Widget);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setDockOptions(QMainWindow::AnimatedDocks);
}

void TToolbarDock::AddToolbar(QToolBar* toolbar, int row, int position)
{
    toolbar->setParent(this);
    toolbar->setFloatable(false);
    toolbar->setAllowedAreas(Qt::TopToolBarArea);
    toolbar->setMovable(FAllowDrag);
    SetToolbarDockRow(toolbar, row);
    SetToolbarDockPos(toolbar, position);
    FToolbars.append(toolbar);
    toolbar->installEventFilter(this);
    addToolBar(Qt::TopToolBarArea, toolbar);
}

void TToolbarDock::SetAllowDrag(bool allow)
{
    FAllowDrag = allow;
    for (QToolBar* toolbar : FToolbars)
        toolbar->setMovable(allow);
}

void TToolbarDock::PlaceToolbars()
{
    FPlacing = true;
    // Rows in their order; within a row by position, ties in dock order.
    QMap<int, QList<QToolBar*>> rows;
    for (QToolBar* toolbar : FToolbars)
        rows[ToolbarDockRow(toolbar)].append(toolbar);

    int rowNumber = 0;
    for (auto row = rows.begin(); row != rows.end(); ++row, ++rowNumber) {
        QList<QToolBar*>& toolbars = row.value();
        std::stable_sort(toolbars.begin(), toolbars.end(), [](const QToolBar* a, const QToolBar* b) {
            return ToolbarDockPos(a) < ToolbarDockPos(b);
        });
        if (rowNumber > 0)
            addToolBarBreak(Qt::TopToolBarArea);
        int position = 0;
        for (QToolBar* toolbar : toolbars) {
            // Appending a toolbar takes it out of its old line first, so
            // appending all of them in order rebuilds the lines.
            const bool hidden = toolbar->isHidden();
            addToolBar(Qt::TopToolBarArea, toolbar);
            toolbar->setHidden(hidden);
            SetToolbarDockRow(toolbar, rowNumber);
            SetToolbarDockPos(toolbar, position);
            if (!hidden)
                position += toolbar->sizeHint().width();
        }
        KeepHiddenInPlace(toolbars);
    }
    FPlacing = false;
}

void TToolbarDock::KeepHiddenInPlace(const QList<QToolBar*>& order)
{
    // A hidden toolbar takes no room, so the shown toolbar after it sits at
    // its position; with equal positions the dock's order would decide and
    // could put it behind that neighbour. It goes just in front of the next
    // shown toolbar of its row instead, or after the row's last one.
    for (int i = 0; i < order.size(); ++i) {
        QToolBar* toolbar = order.at(i);
        if (!toolbar->isHidden())
            continue;
        const int row = ToolbarDockRow(toolbar);
        int ahead = 1;
        QToolBar* next = nullptr;
        for (int j = i + 1; j < order.size() && !next; ++j) {
            if (order.at(j)->isHidden())
                ++ahead;
            else if (ToolbarDockRow(order.at(j)) == row)
                next = order.at(j);
        }
        if (next) {
            SetToolbarDockPos(toolbar, ToolbarDockPos(next) - ahead);
            continue;
        }
        int behind = 0;
        for (int j = i - 1; j >= 0 && order.at(j)->isHidden(); --j)
            ++behind;
        int end = 0;
        for (QToolBar* shown : FToolbars)
            if (!shown->isHidden() && ToolbarDockRow(shown) == row)
                end = std::max(end, ToolbarDockPos(shown) + shown->sizeHint().width());
        SetToolbarDockPos(toolbar, end + behind);
    }
}

void TToolbarDock::SyncFromLayout()
{
    if (!isVisible() || !layout())
        return;
    layout()->activate();
    // The lines as the layout keeps them, from top to bottom: its items come
    // line by line, each line from its start, and a toolbar that begins a
    // line after the first has a break in front of it. Hidden toolbars are
    // among them in the places they will take when shown again, also in a
    // line of hidden toolbars only.
    QList<QList<QToolBar*>> lines;
    QSet<QToolBar*> seen;
    for (int i = 0; i < layout()->count(); ++i) {
        QLayoutItem* item = layout()->itemAt(i);
        auto* toolbar = item ? qobject_cast<QToolBar*>(item->widget()) : nullptr;
        if (!toolbar || !FToolbars.contains(toolbar) || seen.contains(toolbar))
            continue;
        seen.insert(toolbar);
        if (lines.isEmpty() || toolBarBreak(toolbar))
            lines.append(QList<QToolBar*>());
        lines.last().append(toolbar);
    }
    for (int row = 0; row < lines.size(); ++row) {
        for (QToolBar* toolbar : lines.at(row)) {
            SetToolbarDockRow(toolbar, row);
            if (!toolbar->isHidden())
                SetToolbarDockPos(toolbar, toolbar->x());
        }
    }
    // Once every row is known, the hidden toolbars between their neighbours.
    for (const QList<QToolBar*>& line : std::as_const(lines))
        KeepHiddenInPlace(line);
}

bool TToolbarDock::eventFilter(QObject* watched, QEvent* event)
{
    // A toolbar the user moved: read the lines once the moves are done.
    if (event->type() == QEvent::Move && !FPlacing && !FSyncQueued && isVisible() &&
        FToolbars.contains(static_cast<QToolBar*>(watched))) {
        FSyncQueued = true;
        QTimer::singleShot(0, this, [this] {
            FSyncQueued = false;
            SyncFromLayout();
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

#include "qvToolbarDock.h"

#include <QEvent>
#include <QLayout>
#include <QMap>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <climits>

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
    if (!isVisible())
        return;
    if (layout())
        layout()->activate();
    // The rows as they were, to keep the hidden toolbars where they stood.
    QMap<int, QList<QToolBar*>> rowsBefore;
    for (QToolBar* toolbar : FToolbars)
        rowsBefore[ToolbarDockRow(toolbar)].append(toolbar);
    for (QList<QToolBar*>& row : rowsBefore)
        std::stable_sort(row.begin(), row.end(), [](const QToolBar* a, const QToolBar* b) {
            return ToolbarDockPos(a) < ToolbarDockPos(b);
        });
    QList<QToolBar*> shown;
    for (QToolBar* toolbar : FToolbars)
        if (!toolbar->isHidden() && toolbar->width() > 0 && toolbar->height() > 0)
            shown.append(toolbar);
    if (shown.isEmpty())
        return;
    std::stable_sort(shown.begin(), shown.end(), [](const QToolBar* a, const QToolBar* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });

    // Lines from top to bottom: a toolbar below the bottom of the current
    // line starts the next one.
    QList<QList<QToolBar*>> lines;
    int lineBottom = INT_MIN;
    for (QToolBar* toolbar : shown) {
        if (lines.isEmpty() || toolbar->y() >= lineBottom) {
            lines.append(QList<QToolBar*>());
            lineBottom = toolbar->y() + toolbar->height();
        }
        lines.last().append(toolbar);
        lineBottom = std::max(lineBottom, toolbar->y() + toolbar->height());
    }

    // Each line keeps the lowest row its toolbars had, but stays below the
    // line above it, so hidden toolbars keep a meaningful row.
    int previous = -1;
    for (QList<QToolBar*>& line : lines) {
        std::stable_sort(line.begin(), line.end(), [](const QToolBar* a, const QToolBar* b) { return a->x() < b->x(); });
        int row = INT_MAX;
        for (QToolBar* toolbar : line)
            row = std::min(row, ToolbarDockRow(toolbar));
        row = std::max(previous + 1, row);
        for (QToolBar* toolbar : line) {
            SetToolbarDockRow(toolbar, row);
            SetToolbarDockPos(toolbar, toolbar->x());
        }
        previous = row;
    }
    for (const QList<QToolBar*>& row : rowsBefore)
        KeepHiddenInPlace(row);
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

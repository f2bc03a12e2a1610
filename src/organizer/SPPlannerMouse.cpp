// TSPBasePlanner: selecting entries and cells with the mouse, resizing an
// entry by its edges, moving or copying entries by drag and drop (also
// between views), typing a new entry and editing a subject in place.
//
// Dragging runs through a small controller of our own instead of QDrag:
// the source planner keeps the mouse while the button is held, the
// controller finds the planner under the mouse and hands it the drag-over
// states, so each view can rebuild its display items with the drop
// position and show the entries where they would land.
#include "SPPlanners.h"

#include "SPViewSupport.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>
#include <exception>

// ---- The drag in progress ---------------------------------------------------

class TSPDragController
{
public:
    static TSPDragController& instance()
    {
        static TSPDragController controller;
        return controller;
    }

    TSPBasePlanner::DropTargetLocator Locator;

    bool IsActive() const { return !FSource.isNull(); }
    TSPBasePlanner* Source() const { return FSource.data(); }

    void Begin(TSPBasePlanner* source)
    {
        if (IsActive())
            Finish(QCursor::pos(), false);
        FSource = source;
        FTarget = nullptr;
        FAccepted = false;
        source->FDragActive = true;
        QToolTip::hideText();
        QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    }

    void Move(const QPoint& globalPos)
    {
        if (!IsActive())
            return;
        TSPBasePlanner* target = Locate(globalPos);
        if (target != FTarget.data()) {
            if (TSPBasePlanner* old = FTarget.data())
                SendOver(old, globalPos, dsDragLeave);
            FTarget = target;
            if (target)
                SendOver(target, globalPos, dsDragEnter);
        }
        FAccepted = false;
        if (TSPBasePlanner* current = FTarget.data())
            FAccepted = SendOver(current, globalPos, dsDragMove);
        QApplication::changeOverrideCursor(FAccepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    }

    // Ends the drag: with drop, the target that accepted the last move
    // receives the drop. The source gets its end-of-drag event either way.
    void Finish(const QPoint& globalPos, bool drop)
    {
        QPointer<TSPBasePlanner> source = FSource;
        QPointer<TSPBasePlanner> target = FTarget;
        const bool accepted = FAccepted;
        FSource = nullptr;
        FTarget = nullptr;
        FAccepted = false;
        QApplication::restoreOverrideCursor();
        if (source)
            source->FDragActive = false;

        QPoint local;
        QObject* dropTarget = nullptr;
        if (target) {
            local = target->viewport()->mapFromGlobal(globalPos);
            SendOver(target.data(), globalPos, dsDragLeave, source.data());
            if (drop && accepted && source) {
                dropTarget = target.data();
                target->Guarded([&] { target->DragDrop(source.data(), local.x(), local.y()); });
            }
        }
        if (source && source->OnEndDrag)
            source->OnEndDrag(source.data(), dropTarget, local.x(), local.y());
    }

private:
    QPointer<TSPBasePlanner> FSource;
    QPointer<TSPBasePlanner> FTarget;
    bool FAccepted = false;

    TSPBasePlanner* Locate(const QPoint& globalPos) const
    {
        if (Locator)
            return Locator(globalPos);
        for (QWidget* widget = QApplication::widgetAt(globalPos); widget; widget = widget->parentWidget()) {
            if (auto* planner = qobject_cast<TSPBasePlanner*>(widget))
                return planner;
        }
        return nullptr;
    }

    bool SendOver(TSPBasePlanner* target, const QPoint& globalPos, TSPDragState state,
                  TSPBasePlanner* source = nullptr)
    {
        const QPoint local = target->viewport()->mapFromGlobal(globalPos);
        bool accept = false;
        QObject* from = source ? source : FSource.data();
        target->Guarded([&] { target->DragOver(from, local.x(), local.y(), state, accept); });
        return accept;
    }
};

void TSPBasePlanner::SetDropTargetLocator(DropTargetLocator locator)
{
    TSPDragController::instance().Locator = std::move(locator);
}

void TSPBasePlanner::BeginDragging()
{
    FDragPending = false;
    FPendingEditItem = 0;
    TSPDragController::instance().Begin(this);
}

void TSPBasePlanner::FollowDragAfterScroll(const QPoint& globalPos)
{
    TSPDragController& controller = TSPDragController::instance();
    if (controller.IsActive())
        controller.Move(globalPos);
}

void TSPBasePlanner::CancelDragging()
{
    TSPDragController& controller = TSPDragController::instance();
    const bool wasDragging = FDragActive || controller.Source() == this;
    if (controller.Source() == this)
        controller.Finish(QCursor::pos(), false);
    FDragActive = false;
    // The button is still down: moving on over the entry must not start
    // the drag again, and letting go is no click.
    if (wasDragging) {
        FIgnoreUntilRelease = true;
        FDragPending = false;
        FClicked = false;
    }
}

// ---- Qt mouse events --------------------------------------------------------

void TSPBasePlanner::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (FDragActive)
        return;
    if (FResizeMode != 0 && event->button() != Qt::LeftButton) {
        // Another button during a resize ends it as Esc does: the entry
        // goes back to what was saved, and the rest of the press is
        // ignored; a resize left half done would stay unsaved.
        Guarded([this] { EndResize(true); });
        return;
    }
    FIgnoreUntilRelease = false;
    if (event->button() == Qt::LeftButton)
        FClicked = true;
    const QPoint pos = event->position().toPoint();
    Guarded([&] { MouseDown(event->button(), event->modifiers(), pos.x(), pos.y(), false); });
}

void TSPBasePlanner::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (FDragActive)
        return;
    FClicked = false;
    const QPoint pos = event->position().toPoint();
    const bool handled = event->button() == Qt::LeftButton && OnDblClick;
    if (event->button() == Qt::LeftButton)
        Guarded([&] { DblClick(); });
    Guarded([&] { MouseDown(event->button(), event->modifiers(), pos.x(), pos.y(), true); });
    // The double click opened the entry: the dialog of the handler took the
    // release, so this press begins no resize. One left standing would be
    // undone by the next Esc, page change or other button, and with it
    // what the dialog changed.
    if (handled)
        FResizeMode = 0;
}

void TSPBasePlanner::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (FDragActive) {
        TSPDragController::instance().Move(event->globalPosition().toPoint());
        return;
    }
    if (FIgnoreUntilRelease && event->buttons() != Qt::NoButton)
        return;
    const QPoint pos = event->position().toPoint();
    Guarded([&] { MouseMove(event->buttons(), event->modifiers(), pos.x(), pos.y()); });
}

void TSPBasePlanner::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (FDragActive) {
        if (event->button() == Qt::LeftButton)
            TSPDragController::instance().Finish(event->globalPosition().toPoint(), true);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (FIgnoreUntilRelease) {
        if (event->buttons() == Qt::NoButton)
            FIgnoreUntilRelease = false;
        FClicked = false;
        return;
    }
    if (event->button() == Qt::LeftButton)
        FDragPending = false;
    const bool click = FClicked && event->button() == Qt::LeftButton && viewport()->rect().contains(pos);
    if (event->button() == Qt::LeftButton)
        FClicked = false;
    if (click)
        Guarded([&] { Click(); });
    Guarded([&] { MouseUp(event->button(), event->modifiers(), pos.x(), pos.y()); });
}

void TSPBasePlanner::hideEvent(QHideEvent* event)
{
    if (FDragActive)
        CancelDragging();
    // The release that would end a resize does not come to a hidden view.
    if (FResizeMode != 0)
        Guarded([this] { EndResize(true); });
    FScrollTimer.stop();
    QAbstractScrollArea::hideEvent(event);
}

// ---- Mouse behaviour --------------------------------------------------------

void TSPBasePlanner::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y,
                               bool doubleClick)
{
    if (!doubleClick && isVisible())
        setFocus(Qt::MouseFocusReason);
    int col = -1;
    int row = -2;
    CellAt(x, y, col, row);
    FMouseCell = {col, row};
    FPressPos = QPoint(x, y);
    TSPPlanItem* hot = ItemAt(x, y);
    FHotItem = hot ? hot->Id() : 0;
    if (hot != EditItem())
        EndEdit(true);
    hot = HotItem();

    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    if (hot) {
        FHitPart = HitTestItemPart(hot, QPoint(x, y));
        const int resizeMode = FAllowResize ? SPResizeModeForPart(FHitPart, IsRightToLeft()) : 0;
        const bool resizing = resizeMode != 0;
        // Only the left button resizes. The popup menu of the right button
        // takes its release, and a resize left standing would be undone
        // by the next Esc or page change, with what the menu's edit did.
        FResizeMode = button == Qt::LeftButton ? resizeMode : 0;
        FResizeFromStart = hot->StartTime();
        FResizeFromEnd = hot->EndTime();
        if (control && !resizing) {
            if (!IsSelected(hot))
                SelectItem(hot);
            else if (button != Qt::RightButton)
                UnselectItem(hot);
        } else if (button == Qt::RightButton && !resizing) {
            if (!IsSelected(hot)) {
                FSelectedItems.clear();
                SelectItem(hot);
            }
            EndEdit(true);
        } else {
            if (resizing || !shift)
                FSelectedItems.clear();
            if (!IsSelected(hot))
                SelectItem(hot);
            EndEdit(true);
        }
        FAnchorCell = FMouseCell;
        FCurrentCell = FMouseCell;
        SetSelection(TSPCellRect::FromCells(FMouseCell, FMouseCell));
        InvalidateSelection();
    } else if (button == Qt::LeftButton) {
        FHitPart = hpNone;
        FResizeMode = 0;
        if (!FSelectedItems.isEmpty()) {
            InvalidateSelection();
            FSelectedItems.clear();
        }
        if (IsValidCell(col, row)) {
            FCurrentCell = FMouseCell;
            if (shift) {
                SetSelection(TSPCellRect::FromCells(FAnchorCell, FCurrentCell));
            } else {
                FAnchorCell = FMouseCell;
                SetSelection(TSPCellRect::FromCells(FMouseCell, FMouseCell));
            }
        } else {
            InvalidateSelection();
        }
    }
    if (OnMouseDown)
        OnMouseDown(this, button, modifiers, x, y);
}

void TSPBasePlanner::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y)
{
    const QPoint point(x, y);
    if (!buttons.testFlag(Qt::LeftButton)) {
        TSPPlanItem* hot = ItemAt(x, y);
        const TItemId id = hot ? hot->Id() : 0;
        if (id != FHotItem) {
            FHotItem = id;
            QToolTip::hideText();
            InvalidateSelection();
        }
        UpdateCursorShape(point);
    } else if (SelectedCount() == 0) {
        int col = -1;
        int row = -2;
        CellAt(x, y, col, row);
        if (IsValidCell(col, row)) {
            FCurrentCell = {col, row};
            SetSelection(TSPCellRect::FromCells(FAnchorCell, FCurrentCell));
        }
    } else if (CanModify()) {
        int col = -1;
        int row = -2;
        CellAt(x, y, col, row);
        TSPPlanItem* hot = HotItem();
        if (FResizeMode == 0) {
            if (FDragPending) {
                // The drag starts once the mouse has moved past the
                // threshold, wherever it is by then.
                if ((point - FDragPendingPos).manhattanLength() >= QApplication::startDragDistance()) {
                    BeginDragging();
                    TSPDragController::instance().Move(viewport()->mapToGlobal(point));
                }
            } else if (IsValidCell(col, row)) {
                EndEdit(false);
                // The press on the entry counts: a quick move leaves a thin
                // bar before the first move arrives, and the threshold runs
                // from where the button went down. An entry that Ctrl+click
                // has just taken out of the selection drags nothing: the
                // drag would carry off the other entries, not the one
                // pressed.
                const bool onEntry =
                    hot && IsSelected(hot) && (FHitPart != hpNone || HitTestItemPart(hot, point) != hpNone);
                if (onEntry && CanDrag()) {
                    TDateTime anchorEnd = -1;
                    CellToTime(FAnchorCell.Col, FAnchorCell.Row, FDragOriginTime, anchorEnd);
                    FDragPending = true;
                    FDragPendingPos = FPressPos;
                    if ((point - FDragPendingPos).manhattanLength() >= QApplication::startDragDistance()) {
                        BeginDragging();
                        TSPDragController::instance().Move(viewport()->mapToGlobal(point));
                    }
                }
            }
        } else if (hot) {
            FMouseCell = {col, row};
            TDateTime cellStart = -1;
            TDateTime cellEnd = -1;
            CellToTime(col, row, cellStart, cellEnd);
            bool allowed = !hot->Locked();
            // With an all-day band, a timed entry is resized over the time
            // cells and an all-day entry over the band: a day cell would
            // stretch a timed entry to the day's end, a time cell would cut
            // an all-day entry within its day.
            if (allowed && FAllDayLines > 0 && (row == -1) != hot->AllDay())
                allowed = false;
            if (allowed && FGroupBy != grNone) {
                const TSPPlannerResource* resource = ResourceAtCell(col, row);
                allowed = resource && resource->Name() == hot->Resource();
            }
            TDateTime anchorStart = -1;
            TDateTime anchorEnd = -1;
            if (allowed)
                CellToTime(FAnchorCell.Col, FAnchorCell.Row, anchorStart, anchorEnd);
            TDateTime newStart = 0;
            TDateTime newEnd = 0;
            if (allowed && SPResizeStep(FResizeMode, hot->StartTime(), hot->EndTime(), cellStart, cellEnd,
                                        anchorStart, anchorEnd, newStart, newEnd)) {
                // The rule keeps the start before the end, so neither setter
                // moves or refuses the other time.
                if (FResizeMode == 1)
                    hot->SetStartTime(newStart);
                else
                    hot->SetEndTime(newEnd);
                SelectCell(FMouseCell);
            }
        }
    }
    if (OnMouseMove)
        OnMouseMove(this, buttons, modifiers, x, y);
}

void TSPBasePlanner::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y)
{
    std::exception_ptr failure;
    if (FResizeMode != 0) {
        FResizeMode = 0;
        // A click on an edge changes nothing and saves nothing: a save
        // tells the owner the entry was changed (its reminders ring again).
        TSPPlanItem* hot = HotItem();
        if (hot && (hot->StartTime() != FResizeFromStart || hot->EndTime() != FResizeFromEnd)) {
            try {
                hot->Save();
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    if (OnMouseUp)
        OnMouseUp(this, button, modifiers, x, y);
    if (failure)
        std::rethrow_exception(failure);
}

void TSPBasePlanner::Click()
{
    if (OnClick)
        OnClick(this);
    FPendingEditItem = 0;
    TSPPlanItem* hot = HotItem();
    if (CanModify() && hot && SelectedCount() == 1 && SelectedItems(0) == hot && FHitPart != hpNone &&
        FHitPart != hpGrip && !hot->Locked()) {
        FPendingEditItem = hot->Id();
        FEditTimer.start(QApplication::doubleClickInterval());
    }
}

void TSPBasePlanner::DblClick()
{
    FPendingEditItem = 0;
    if (OnDblClick)
        OnDblClick(this);
}

void TSPBasePlanner::EditTimerFired()
{
    FEditTimer.stop();
    TSPPlanItem* pending = PendingEditItem();
    FPendingEditItem = 0;
    if (pending && !FDragActive)
        Guarded([&] { StartEdit(pending); });
}

void TSPBasePlanner::EndResize(bool restore)
{
    TSPPlanItem* hot = HotItem();
    if (restore && hot)
        hot->RestoreBackup();
    FResizeMode = 0;
    // The button is still down: the rest of this press is ignored.
    FIgnoreUntilRelease = true;
    FDragPending = false;
}

void TSPBasePlanner::UpdateCursorShape(const QPoint& pos)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    const TSPPlanItem* hot = HotItem();
    if (hot && !hot->Locked() && FAllowResize && CanModify()) {
        switch (HitTestItemPart(hot, pos)) {
        case hpLeftEdge:
        case hpRightEdge:
            shape = Qt::SizeHorCursor;
            break;
        case hpTopEdge:
        case hpBottomEdge:
            shape = Qt::SizeVerCursor;
            break;
        case hpGrip:
            shape = Qt::SizeAllCursor;
            break;
        default:
            break;
        }
    }
    if (shape == Qt::ArrowCursor)
        viewport()->unsetCursor();
    else
        viewport()->setCursor(shape);
}

bool TSPBasePlanner::CanDrag() const
{
    const QList<TSPPlanItem*> items = SelectedItemList();
    if (items.isEmpty())
        return false;
    for (const TSPPlanItem* item : items) {
        if (item->Locked())
            return false;
    }
    return true;
}

// ---- In-place editing -------------------------------------------------------

TSPInplaceEdit::TSPInplaceEdit(TSPBasePlanner* planner, QWidget* parent) : QPlainTextEdit(parent), FPlanner(planner)
{
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(2, 0, 2, 0);
    setTabChangesFocus(true);
    hide();
}

void TSPInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers().testFlag(Qt::ShiftModifier))
            insertPlainText(QStringLiteral("\n"));
        else
            FPlanner->Guarded([this] { FPlanner->EndEdit(true); });
        event->accept();
        return;
    case Qt::Key_Escape:
        FPlanner->Guarded([this] { FPlanner->EndEdit(false); });
        event->accept();
        return;
    default:
        QPlainTextEdit::keyPressEvent(event);
    }
}

void TSPInplaceEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || FPlanner->FEndingEdit || !isVisible())
        return;
    FPlanner->Guarded([this] { FPlanner->EndEdit(true); });
}

TSPPlanItem* TSPBasePlanner::EditItem() const
{
    return ItemById(FEditItem);
}

TSPPlanItem* TSPBasePlanner::PendingEditItem() const
{
    return ItemById(FPendingEditItem);
}

bool TSPBasePlanner::IsEditing() const
{
    return FEditor && FEditor->isVisible() && EditItem();
}

void TSPBasePlanner::StartEdit(TSPPlanItem* item)
{
    if (item != EditItem())
        EndEdit(true);
    FPendingEditItem = 0;
    if (!item || !CanModify() || !FAllowInplaceEdit || item->Locked() || !isVisible())
        return;
    TSPRect rect;
    GetEditRect(item, FMouseCell.Col, FMouseCell.Row, rect);
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    FEditItem = item->Id();
    if (!FEditor)
        FEditor = new TSPInplaceEdit(this, viewport());
    FEditor->setGeometry(rect.ToQRect());
    QString text = item->Subject();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FEditor->setPlainText(text);
    FEditor->moveCursor(QTextCursor::End);
    FEditor->show();
    FEditor->setFocus(Qt::OtherFocusReason);
}

void TSPBasePlanner::EndEdit(bool commit)
{
    if (FEndingEdit)
        return;
    TSPPlanItem* item = EditItem();
    if (!FEditor || !FEditor->isVisible() || !item) {
        FEditItem = 0;
        return;
    }
    FEndingEdit = true;
    const bool wasNew = FNewItemEditing;
    std::exception_ptr failure;
    if (commit) {
        const TItemId id = item->Id();
        try {
            QString text = FEditor->toPlainText();
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            item->SetSubject(text);
            if (item->Modified() || wasNew)
                item->Save();
        } catch (...) {
            failure = std::current_exception();
            if (wasNew)
                delete ItemById(id);
        }
    } else if (wasNew) {
        delete item;
    }
    FNewItemEditing = false;
    FEditItem = 0;
    if (FEditor->hasFocus() && isVisible())
        setFocus(Qt::OtherFocusReason);
    FEditor->hide();
    FEndingEdit = false;
    if (failure)
        std::rethrow_exception(failure);
}

bool TSPBasePlanner::KeyPress(const QString& text)
{
    if (text.isEmpty() || text.at(0).unicode() < 32)
        return false;
    if (!FAllowInplaceEdit || SelectedCount() > 0)
        return false;
    QString resource;
    TDateTime startTime = 0;
    TDateTime endTime = 0;
    if (!GetSelectionTimes(resource, startTime, endTime))
        return false;
    TSPCustomSource* source = Source();
    TItemId id = 0;
    source->BeginUpdate();
    try {
        TSPPlanItem* item =
            source->AddItem(resource, QString(), startTime, endTime, FSelection.FirstRow == -1, false, clNone, 2);
        id = item->Id();
        SelectItem(item);
        DoInsertItem(item);
    } catch (...) {
        source->EndUpdate();
        throw;
    }
    source->EndUpdate();
    TSPPlanItem* item = ItemById(id);
    if (!item)
        return true;
    if (!IsItemVisible(item)) {
        delete item;
        return true;
    }
    FNewItemEditing = true;
    FMouseCell = FSelection.First();
    StartEdit(item);
    if (IsEditing())
        FEditor->insertPlainText(text);
    else
        FNewItemEditing = false;
    return true;
}

// ---- Drop target ------------------------------------------------------------

void TSPBasePlanner::ClearDropFeedback()
{
    FDropTimeDelta = 0;
    FDropDayDelta = 0;
    FDropResource.clear();
    FDragSourcePlanner = nullptr;
}

void TSPBasePlanner::DragOver(QObject* source, int x, int y, TSPDragState state, bool& accept)
{
    const TDateTime oldTimeDelta = FDropTimeDelta;
    const TDateTime oldDayDelta = FDropDayDelta;
    const QString oldResource = FDropResource;
    const TSPBasePlanner* oldPlanner = FDragSourcePlanner.data();
    FDropTimeDelta = 0;
    FDropDayDelta = 0;
    FDropResource.clear();
    auto* sourcePlanner = qobject_cast<TSPBasePlanner*>(source);
    // While the drag is over this control it shows the dragged entries at
    // their drop place; once it leaves, nothing of it.
    FDragSourcePlanner = state == dsDragLeave ? nullptr : sourcePlanner;

    if (state == dsDragMove && sourcePlanner) {
        accept = false;
        int col = -1;
        int row = -2;
        CellAt(x, y, col, row);
        const QList<TSPPlanItem*> dragged = sourcePlanner->SelectedItemList();
        if (!dragged.isEmpty() && IsValidCell(col, row)) {
            accept = true;
            if (FGroupBy != grNone && FResources.Count() > 0) {
                for (const TSPPlanItem* item : dragged) {
                    if (item->Resource() != dragged.first()->Resource())
                        accept = false;
                }
                if (const TSPPlannerResource* resource = ResourceAtCell(col, row))
                    FDropResource = resource->Name();
            }
            if (accept) {
                TDateTime cellStart = -1;
                TDateTime cellEnd = -1;
                CellToTime(col, row, cellStart, cellEnd);
                const TDateTime origin = sourcePlanner->DragOriginTime();
                FDropTimeDelta = cellStart - origin;
                FDropDayDelta = std::trunc(cellStart) - std::trunc(origin);
            }
        }
    }
    if (state == dsDragEnter)
        FScrollTimer.start();
    else if (state == dsDragLeave)
        FScrollTimer.stop();
    if (OnDragOver) {
        accept = true;
        OnDragOver(this, source, x, y, state, accept);
    }
    if (!accept) {
        FDropTimeDelta = 0;
        FDropDayDelta = 0;
    }
    if (oldTimeDelta == FDropTimeDelta && oldDayDelta == FDropDayDelta && oldResource == FDropResource &&
        oldPlanner == FDragSourcePlanner.data())
        return;
    SourceChanged();
}

void TSPBasePlanner::DragDrop(QObject* source, int x, int y)
{
    const bool hadFeedback = !FDragSourcePlanner.isNull() || FDropTimeDelta != 0 || FDropDayDelta != 0;
    ClearDropFeedback();
    FScrollTimer.stop();
    auto* sourcePlanner = qobject_cast<TSPBasePlanner*>(source);
    TSPCustomSource* target = Source();
    std::exception_ptr failure;
    if (OnDragDrop) {
        OnDragDrop(this, source, x, y);
    } else if (sourcePlanner && target && sourcePlanner->Source() && sourcePlanner->SelectedCount() > 0) {
        int col = -1;
        int row = -2;
        CellAt(x, y, col, row);
        if (IsValidCell(col, row)) {
            const TSPPlannerResource* resource = ResourceAtCell(col, row);
            const QString resourceName = resource ? resource->Name() : QString();
            TDateTime cellStart = -1;
            TDateTime cellEnd = -1;
            CellToTime(col, row, cellStart, cellEnd);
            const TDateTime origin = sourcePlanner->DragOriginTime();
            const TDateTime timeDelta = cellStart - origin;
            const TDateTime dayDelta = std::trunc(cellStart) - std::trunc(origin);
            const QList<TSPPlanItem*> dragged = sourcePlanner->SelectedItemList();
            TSPCustomSource* from = sourcePlanner->Source();
            const bool copy = SPDropCopies(from == target, FCopyOnDrop, FGroupBy != grNone,
                                           dragged.first()->Resource(), resourceName);
            const bool setResource = FGroupBy != grNone && FResources.Count() > 0;
            // Ids, not pointers: a save handler may change the source.
            QList<TItemId> ids;
            for (const TSPPlanItem* item : dragged)
                ids.append(item->Id());
            target->BeginUpdate();
            try {
                for (const TItemId id : ids) {
                    TSPPlanItem* entry = from->FindById(id);
                    if (!entry)
                        continue;
                    const TDateTime delta = FMoveAllDayByDays && entry->AllDay() ? dayDelta : timeDelta;
                    // Dropped where it was: nothing changes and nothing is
                    // saved (a save would ring its reminders again).
                    if (!copy && delta == 0 && (!setResource || entry->Resource() == resourceName))
                        continue;
                    TSPPlanItem* moved = entry;
                    if (copy) {
                        moved = target->NewItem();
                        moved->Assign(*entry);
                    }
                    moved->MoveBy(delta);
                    if (setResource)
                        moved->SetResource(resourceName);
                    moved->Save();
                }
            } catch (...) {
                failure = std::current_exception();
            }
            target->EndUpdate();
        }
    }
    FPendingEditItem = 0;
    if (hadFeedback)
        SourceChanged();
    if (failure)
        std::rethrow_exception(failure);
}

void TSPBasePlanner::ScrollTimerFired()
{
    AutoScrollStep(viewport()->mapFromGlobal(QCursor::pos()));
}

void TSPBasePlanner::AutoScrollStep(const QPoint& pos)
{
    if (IsEditing())
        return;
    TSPRect cells = CellsRect();
    // A month or year view grown past the scroll area it lives in: the
    // strips lie at the edges of the part in sight, and the area scrolls,
    // so that every week can be reached while dragging.
    QScrollArea* owner = SPOwningScrollArea(this);
    QScrollBar* ownerBar = owner ? owner->verticalScrollBar() : nullptr;
    if (ownerBar && ownerBar->maximum() <= ownerBar->minimum())
        ownerBar = nullptr;
    if (ownerBar) {
        const QRect shown(viewport()->mapFrom(owner->viewport(), QPoint(0, 0)), owner->viewport()->size());
        cells.Top = std::max(cells.Top, shown.top());
        cells.Bottom = std::min(cells.Bottom, shown.bottom() + 1);
    }
    int margin = 10;
    if (cells.Height() < 30)
        margin = cells.Height() / 3;
    if (margin < 1)
        return;
    const int x = pos.x();
    const int y = pos.y();
    // Where the mouse is on the screen: the owner's scroll moves the view
    // under it.
    const QPoint globalPos = viewport()->mapToGlobal(pos);
    const int oldTopRow = TopRow();
    const int oldOwnerValue = ownerBar ? ownerBar->value() : 0;
    const int ownerStep = ownerBar ? std::max(ownerBar->singleStep(), ownerBar->pageStep() / 8) : 0;
    if (TSPRect(cells.Left, cells.Top, cells.Right, cells.Top + margin).Contains(x, y)) {
        if (ownerBar)
            ownerBar->setValue(oldOwnerValue - ownerStep);
        else
            SetTopRow(TopRow() - 1);
    } else if (TSPRect(cells.Left, cells.Bottom - margin, cells.Right, cells.Bottom).Contains(x, y)) {
        if (ownerBar)
            ownerBar->setValue(oldOwnerValue + ownerStep);
        else
            SetTopRow(TopRow() + 1);
    }
    int horizontal = 0;
    if (TSPRect(cells.Left, cells.Top, cells.Left + margin, cells.Bottom).Contains(x, y))
        horizontal = -1;
    else if (TSPRect(cells.Right - margin, cells.Top, cells.Right, cells.Bottom).Contains(x, y))
        horizontal = 1;
    if (horizontal != 0)
        ScrollHorizontally(horizontal);
    // The drag feedback follows the content that moved under the mouse.
    const bool ownerScrolled = ownerBar && ownerBar->value() != oldOwnerValue;
    if (horizontal != 0 || TopRow() != oldTopRow || ownerScrolled)
        FollowDragAfterScroll(globalPos);
}

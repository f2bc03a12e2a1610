/*
 * Shows a diagram scene and turns mouse, wheel and key input into changes of its elements. A press
 * decides what the drag will be and stores it in drag_; the moves that follow act on that value,
 * and the release or abandonDrag closes it. Edits made by dragging an existing element run between
 * beginChange and endChange of the scene, so the two calls must stay paired along every way out of
 * a drag. An insert tool chosen beforehand takes the press before handles and elements do. Text is
 * edited in a temporary scene item, which commands such as copy, delete and print take in first.
 */
#include "qvdiagramview.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>

#include "qvdiagramgeometry.h"
#include "qvdiagramitems.h"
#include "qvdiagramscene.h"

// The one key under which copySelection stores the stream text and by which canPaste and
// pasteFromClipboard find it again. Changing it cuts off exchange with windows that still use the
// old key.
const QString DiagramView::kClipboardMimeType = QStringLiteral("application/x-quorvane-diagram");

// The in-place editor: plain text over the element's text area. Escape
// cancels; Ctrl+Enter or leaving it takes the text.
class DiagramTextEditor : public QGraphicsTextItem
{
    Q_OBJECT
public:
    using QGraphicsTextItem::QGraphicsTextItem;

signals:
    // Can come twice for one edit: Escape asks to cancel, and removing the editor may then take
    // its focus and ask to commit. The second call finds editor_ already empty in finishTextEdit
    // and does nothing.
    void finished(bool commit);

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            emit finished(false);
            return;
        }
        // Return and the keypad's Enter are different keys in Qt, so both are tested. Without Ctrl
        // they reach the base class and break the line.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && (event->modifiers() & Qt::ControlModifier)) {
            emit finished(true);
            return;
        }
        QGraphicsTextItem::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QGraphicsTextItem::focusOutEvent(event);
        emit finished(true);
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        // The white ground goes down before the base class paints, otherwise it would cover the
        // text and the caret. The cosmetic pen keeps the frame equally thin at every zoom.
        painter->fillRect(boundingRect(), Qt::white);
        QPen frame(QColor(0, 90, 200));
        frame.setCosmetic(true);
        painter->setPen(frame);
        painter->drawRect(boundingRect());
        QGraphicsTextItem::paint(painter, option, widget);
    }
};

namespace {

constexpr double kDefaultBlockWidth = 120;
constexpr double kDefaultBlockHeight = 60;
// In scene units, not pixels. An insert drag shorter than this counts as a plain click and gives
// an element of default size.
constexpr double kMinimumDragSize = 5;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;

double Distance(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

} // namespace

DiagramView::DiagramView(QWidget* parent) : QGraphicsView(parent), scene_(new DiagramScene(this))
{
    setScene(scene_);
    // A scene smaller than the window sits in its top left corner; Qt would centre it by default.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The rubber band is the view's own (see selectInBand).
    setDragMode(QGraphicsView::NoDrag);
    setRenderHint(QPainter::Antialiasing);
    setRenderHint(QPainter::TextAntialiasing);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held, and updateCursor would not
    // run as the pointer passes over handles and elements.
    setMouseTracking(true);
    setBackgroundColor(clWhite);
}

DiagramView::~DiagramView()
{
    // With finishing_ set, finishTextEdit returns at once, so a focus change during the delete
    // cannot write into the scene. Text still being typed is dropped here, not committed.
    if (editor_) {
        finishing_ = true;
        delete editor_.data();
    }
}

// ---- helpers ---------------------------------------------------------------

QPointF DiagramView::snap(const QPointF& p) const
{
    // A grid size of zero would divide by zero below, so it counts as no grid. With a grid of 10,
    // 14 becomes 10 and 15 becomes 20; halves go away from zero, so -15 becomes -20.
    if (!settings_.snapToGrid || settings_.gridSize <= 0)
        return p;
    const double g = settings_.gridSize;
    return QPointF(std::round(p.x() / g) * g, std::round(p.y() / g) * g);
}

// Five screen pixels expressed in scene units, so handles are equally easy to hit at every zoom:
// 2.5 units at zoom 2, 10 units at zoom 0.5.
double DiagramView::handleRadius() const { return 5.0 / zoom_; }

int DiagramView::elementAt(const QPointF& scenePos) const
{
    // Hits come topmost first. A block or line wins over a group even when the group lies above
    // it, but the answer is the outermost group around the hit, so a click takes hold of the group
    // as a whole. If that one is not selectable, the search goes on to what lies below. Zero means
    // nothing was hit.
    const QList<QGraphicsItem*> hits = scene_->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder);
    int groupHit = 0;
    for (QGraphicsItem* hit : hits) {
        // The open text editor is an item of the same scene. Only this test makes the static_cast
        // below valid.
        if (hit->type() != DiagramElementItem::Type)
            continue;
        const auto* item = static_cast<DiagramElementItem*>(hit);
        if (item->record().isGroup()) {
            if (!groupHit)
                groupHit = item->id();
            continue;
        }
        const int top = scene_->outermostGroup(item->id());
        if (scene_->isSelectable(top))
            return top;
    }
    // Reached when no block or line gave a result: the topmost group hit is tried by its own area.
    if (groupHit) {
        const int top = scene_->outermostGroup(groupHit);
        if (scene_->isSelectable(top))
            return top;
    }
    return 0;
}

int DiagramView::blockAt(const QPointF& scenePos, int ignoreLine) const
{
    // Unlike elementAt, this gives the block itself and not the group around it, and does not ask
    // whether it is selectable, because a line is linked to a single block.
    const QList<QGraphicsItem*> hits = scene_->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem* hit : hits) {
        if (hit->type() != DiagramElementItem::Type)
            continue;
        const auto* item = static_cast<DiagramElementItem*>(hit);
        if (item->id() != ignoreLine && item->record().isBlock())
            return item->id();
    }
    return 0;
}

DiagramView::Handle DiagramView::handleAt(const QPointF& scenePos) const
{
    // Only selected elements have handles to grab. For a line, handle 0 is the source end, 1 the
    // target end, and the rest are its corner points, so handle 3 is corner point 1. A block that
    // must not be resized gives no handle, so a press there falls through to moving it.
    const double radius = handleRadius();
    for (int id : scene_->selectedIds()) {
        const DiagramElementItem* item = scene_->item(id);
        if (!item)
            continue;
        const DiagramElementData& e = item->record();
        const QList<QPointF> points = item->handlePoints();
        for (int i = 0; i < points.size(); ++i) {
            if (Distance(points[i], scenePos) > radius)
                continue;
            if (e.isBlock() && !e.has(crNoResize))
                return {id, Drag::Resize, i};
            if (e.isLine() && i < 2)
                return {id, Drag::LineEnd, i};
            if (e.isLine())
                return {id, Drag::LinePoint, i - 2};
        }
        // Tested after the real handles, so an end or corner point close to a segment's middle
        // wins. The index is that of the segment: with one corner point, segment 0 runs from the
        // source to it and segment 1 from it to the target.
        if (e.isLine() && e.lineKind == DiagramLineKind::Straight) {
            // The middle of each segment: dragging it adds a corner point.
            QList<QPointF> nodes{item->lineGeometry().source};
            nodes.append(e.points);
            nodes.append(item->lineGeometry().target);
            for (int i = 0; i + 1 < nodes.size(); ++i)
                if (Distance((nodes[i] + nodes[i + 1]) / 2.0, scenePos) <= radius)
                    return {id, Drag::NewLinePoint, i};
        }
    }
    return {};
}

void DiagramView::setInsert(Insert insert)
{
    // Read before insert_ is overwritten. The signal tells only of entering or leaving insert
    // mode; going from the block tool straight to the line tool emits nothing.
    const bool was = insert_ != Insert::None;
    insert_ = insert;
    setCursor(insert == Insert::None ? Qt::ArrowCursor : Qt::CrossCursor);
    const bool now = insert_ != Insert::None;
    if (was != now)
        emit insertModeChanged(now);
}

void DiagramView::updateCursor(const QPointF& scenePos)
{
    if (insert_ != Insert::None) {
        setCursor(Qt::CrossCursor);
        return;
    }
    if (readOnly_) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    const Handle h = handleAt(scenePos);
    if (h.drag == Drag::Resize) {
        // Indexed by the number of the resize handle. Handles four apart lie opposite each other
        // and share a shape, such as 0 and 4; the mask keeps the index inside the eight entries.
        static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                 Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                 Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        setCursor(shapes[h.index & 7]);
    } else if (h.drag != Drag::None) {
        setCursor(Qt::CrossCursor);
    } else if (elementAt(scenePos)) {
        setCursor(Qt::SizeAllCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

// ---- insert tools ----------------------------------------------------------

void DiagramView::startInsertBlock(DiagramBlockShape shape)
{
    if (readOnly_)
        return;
    // Takes in text being edited before the tool is set, so that the next press inside the old
    // editor's area starts the insert instead of placing the caret.
    finishTextEdit(true);
    insertShape_ = shape;
    setInsert(Insert::Block);
}

void DiagramView::startInsertLine(DiagramLineKind kind)
{
    if (readOnly_)
        return;
    finishTextEdit(true);
    insertLineKind_ = kind;
    setInsert(Insert::Line);
}

bool DiagramView::startInsertByClassName(const QString& className)
{
    // Two names may lead to the same shape. A row uses either its shape or its line kind, as the
    // line flag says; the other column is only filled in.
    static const struct
    {
        const char* name;
        bool line;
        DiagramBlockShape shape;
        DiagramLineKind lineKind;
    } classes[] = {
        {"TFlowActionBlock", false, DiagramBlockShape::Rectangle, DiagramLineKind::Straight},
        {"TRectangleBlock", false, DiagramBlockShape::Rectangle, DiagramLineKind::Straight},
        {"TRoundRectBlock", false, DiagramBlockShape::RoundRect, DiagramLineKind::Straight},
        {"TEllipseBlock", false, DiagramBlockShape::Ellipse, DiagramLineKind::Straight},
        {"TDiamondBlock", false, DiagramBlockShape::Diamond, DiagramLineKind::Straight},
        {"TParallelogramBlock", false, DiagramBlockShape::Parallelogram, DiagramLineKind::Straight},
        {"THexagonBlock", false, DiagramBlockShape::Hexagon, DiagramLineKind::Straight},
        {"TTriangleBlock", false, DiagramBlockShape::Triangle, DiagramLineKind::Straight},
        {"TDiagramLine", true, DiagramBlockShape::Rectangle, DiagramLineKind::Straight},
        {"TDiagramSideLine", true, DiagramBlockShape::Rectangle, DiagramLineKind::SideLine},
        {"TDiagramArc", true, DiagramBlockShape::Rectangle, DiagramLineKind::Arc},
    };
    // The result tells whether the name is known. In a read-only view a known name still gives
    // true, though no tool is started.
    for (const auto& c : classes) {
        if (className != QLatin1String(c.name))
            continue;
        if (c.line)
            startInsertLine(c.lineKind);
        else
            startInsertBlock(c.shape);
        return true;
    }
    return false;
}

void DiagramView::cancelInsert()
{
    // Only a drag that belongs to an insert tool is dropped. A move or resize has a change open in
    // the scene, which must be closed through endDrag.
    if (drag_ == Drag::InsertBlock || drag_ == Drag::InsertLine)
        drag_ = Drag::None;
    setInsert(Insert::None);
    viewport()->update();
}

bool DiagramView::isInserting() const { return insert_ != Insert::None; }

// Press is left out: the button is down on an element, but the pointer has not moved far enough to
// start a move.
bool DiagramView::isDragging() const { return drag_ != Drag::None && drag_ != Drag::Press; }

void DiagramView::finishInsert(const QPointF& scenePos)
{
    const QPointF end = snap(scenePos);
    // Read before setInsert clears the mode. The tool serves for one element, and listeners hear
    // that insert mode has ended before the element exists.
    const bool block = insert_ == Insert::Block;
    setInsert(Insert::None);
    drag_ = Drag::None;
    viewport()->update();

    int id = 0;
    scene_->beginChange(QStringLiteral("insert"));
    if (block) {
        QRectF rect = QRectF(pressPos_, end).normalized();
        // One short side is enough: a drag of 200 by 3 also gives the default block, with its top
        // left corner at the point of the press.
        if (rect.width() < kMinimumDragSize || rect.height() < kMinimumDragSize)
            rect = QRectF(pressPos_, QSizeF(kDefaultBlockWidth, kDefaultBlockHeight));
        id = scene_->addElement(qvdiagram::NewBlock(insertShape_, rect));
        emit elementInserted(id);
    } else {
        QPointF to = end;
        // A click without a drag gives a horizontal line, 100 units long, to the right of the
        // press.
        if (Distance(pressPos_, to) < kMinimumDragSize)
            to = pressPos_ + QPointF(100, 0);
        DiagramElementData line = qvdiagram::NewLine(insertLineKind_, pressPos_, to);
        line.sourceBlock = insertSourceBlock_;
        // Looked up at the real pointer position, since the snapped end may lie beside the block
        // that was pointed at. A line that begins and ends on the same block keeps only its source
        // link.
        const int target = blockAt(scenePos, 0);
        if (target != insertSourceBlock_)
            line.targetBlock = target;
        id = scene_->addElement(line);
        emit elementInserted(id);
        // Read back from the scene, so the signal reports the links the stored element really has.
        const DiagramElementData* added = scene_->element(id);
        if (added && (added->sourceBlock || added->targetBlock))
            emit linkAdded(id);
    }
    scene_->endChange();
    // Checked once more, because listeners to the signals above may have changed the scene in the
    // meantime.
    if (scene_->element(id))
        scene_->selectElement(id);
}

// ---- mouse -----------------------------------------------------------------

void DiagramView::mousePressEvent(QMouseEvent* event)
{
    // The order of the tests below matters: an unfinished drag and an open editor come first, then
    // read-only and the right button, then the insert tool, handles, elements, and last the empty
    // area that starts a rubber band.
    const QPointF pos = mapToScene(event->position().toPoint());
    // A drag whose release never came (a window took the mouse meanwhile)
    // ends here, so its change is closed as its own undo step.
    if (event->button() == Qt::LeftButton)
        abandonDrag();
    if (editor_) {
        // A right click opens the diagram's popup menu, which acts on the
        // element: the text is taken in first, the element stays selected.
        if (event->button() != Qt::RightButton && editor_->sceneBoundingRect().contains(pos)) {
            // A press inside the editor belongs to it, for placing the caret or selecting text.
            QGraphicsView::mousePressEvent(event);
            return;
        }
        finishTextEdit(true);
    }
    setFocus(Qt::MouseFocusReason);
    if (readOnly_) {
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        const int hit = elementAt(pos);
        // A right click on an element that is already selected keeps the whole selection, so the
        // menu can act on all of it. On an empty spot the selection stays too.
        if (hit && !scene_->selectedIds().contains(hit))
            scene_->selectElement(hit);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    // Snapped for inserting and dragging. The rubber band below replaces pressPos_ and currentPos_
    // with the exact position.
    pressPos_ = snap(pos);
    lastPos_ = pressPos_;
    currentPos_ = pressPos_;
    if (insert_ == Insert::Block) {
        drag_ = Drag::InsertBlock;
        return;
    }
    if (insert_ == Insert::Line) {
        drag_ = Drag::InsertLine;
        insertSourceBlock_ = blockAt(pos, 0);
        return;
    }
    // Handles come before elements, because they may lie over a neighbouring element, which would
    // otherwise be selected instead.
    const Handle h = handleAt(pos);
    if (h.drag != Drag::None) {
        handle_ = h;
        drag_ = h.drag;
        // The rectangle at the start of the drag. Each move computes the new size from it and not
        // from the last size, so neither rounding nor a minimum size adds up along the way.
        if (const DiagramElementData* e = scene_->element(h.id))
            originalRect_ = e->rect;
        scene_->beginChange(QStringLiteral("edit"));
        return;
    }
    const int hit = elementAt(pos);
    if (hit) {
        // Ctrl or Shift toggles the element in the selection. No drag starts, so such a click
        // cannot move anything.
        if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
            if (scene_->selectedIds().contains(hit))
                scene_->deselectElement(hit);
            else
                scene_->selectElement(hit, true);
            drag_ = Drag::None;
            return;
        }
        // An element that is already selected leaves the selection alone, so several elements can
        // be moved by dragging one of them. No change is open yet; that waits until the pointer
        // has really moved.
        if (!scene_->selectedIds().contains(hit))
            scene_->selectElement(hit);
        drag_ = Drag::Press;
        return;
    }
    // With Ctrl held, the old selection stays and becomes the base to which the band adds.
    if (!(event->modifiers() & Qt::ControlModifier))
        scene_->clearElementSelection();
    const QList<int> before = scene_->selectedIds();
    bandBase_ = QSet<int>(before.cbegin(), before.cend());
    // The band starts where the button went down, not on the grid.
    pressPos_ = pos;
    currentPos_ = pos;
    drag_ = Drag::RubberBand;
}

void DiagramView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF raw = mapToScene(event->position().toPoint());
    const QPointF pos = snap(raw);
    // While a band is open, currentPos_ must keep the old corner until updateBand has used it to
    // work out the area to repaint.
    if (drag_ != Drag::RubberBand)
        currentPos_ = pos;
    // The button is up, but no release came: the drag ends where it was
    // instead of the elements following the pointer.
    if (!(event->buttons() & Qt::LeftButton))
        abandonDrag();
    switch (drag_) {
    case Drag::None:
        updateCursor(raw);
        QGraphicsView::mouseMoveEvent(event);
        return;
    case Drag::RubberBand:
        updateBand(raw);
        return;
    case Drag::Press:
        // The start distance is in pixels, so the scene distance is scaled first: at zoom 0.5, 20
        // scene units count as 10 pixels.
        if (Distance(raw, pressPos_) * zoom_ < QApplication::startDragDistance())
            return;
        scene_->beginChange(QStringLiteral("move"));
        drag_ = Drag::Move;
        [[fallthrough]];
    case Drag::Move: {
        // Both positions are snapped, so the elements move in whole grid steps and keep their own
        // offset: with a grid of 10, an element at 13 goes to 23, not to 20.
        const QPointF delta = pos - lastPos_;
        scene_->moveElements(scene_->selectedIds(), delta);
        lastPos_ = pos;
        return;
    }
    case Drag::Resize: {
        const DiagramElementData* e = scene_->element(handle_.id);
        if (e)
            scene_->setBlockRect(handle_.id, qvdiagram::ResizeByHandle(originalRect_, handle_.index, pos, e->minWidth,
                                                                       e->minHeight, e->has(crKeepRatio)));
        return;
    }
    case Drag::LineEnd:
        // While the end is dragged it is linked to no block. The block under the pointer is only
        // remembered for the highlight; the link is made on release.
        scene_->setLineEnd(handle_.id, handle_.index == 0, pos, 0);
        hoverBlock_ = blockAt(raw, handle_.id);
        viewport()->update();
        return;
    case Drag::NewLinePoint:
        // The new corner point takes the number of the segment it splits. With one corner point,
        // dragging segment 1 inserts corner point 1, so the unchanged index is right for the moves
        // that follow. The drag type must change here, or each move would insert another point.
        scene_->insertLinePoint(handle_.id, handle_.index, pos);
        drag_ = Drag::LinePoint;
        return;
    case Drag::LinePoint:
        scene_->setLinePoint(handle_.id, handle_.index, pos);
        return;
    case Drag::InsertBlock:
    case Drag::InsertLine:
        viewport()->update();
        return;
    }
}

void DiagramView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF raw = mapToScene(event->position().toPoint());
    // Releasing another button must not end a drag made with the left one.
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    switch (drag_) {
    case Drag::InsertBlock:
    case Drag::InsertLine:
        finishInsert(raw);
        return;
    case Drag::RubberBand:
        updateBand(raw);
        drag_ = Drag::None;
        viewport()->update();
        return;
    case Drag::LineEnd: {
        // The link is made before endDrag closes the change, so it belongs to the same change as
        // the movement of the end. A block that already holds the other end is refused, and
        // without keepLinks the end stays free.
        const DiagramElementData* e = scene_->element(handle_.id);
        const int block = blockAt(raw, handle_.id);
        if (e && block && e->keepLinks) {
            const int other = handle_.index == 0 ? e->targetBlock : e->sourceBlock;
            if (block != other)
                scene_->setLineEnd(handle_.id, handle_.index == 0, snap(raw), block);
        }
        hoverBlock_ = 0;
        endDrag();
        viewport()->update();
        return;
    }
    default:
        // Covers moves, resizes and corner points, and also None and Press, for which endDrag has
        // no change to close.
        endDrag();
        return;
    }
}

void DiagramView::abandonDrag()
{
    switch (drag_) {
    case Drag::None:
        return;
    case Drag::RubberBand:
        // The selection stays as the band made it.
        drag_ = Drag::None;
        viewport()->update();
        return;
    case Drag::InsertBlock:
    case Drag::InsertLine:
        // Nothing placed; the tool stays chosen for the next press.
        drag_ = Drag::None;
        viewport()->update();
        return;
    default:
        hoverBlock_ = 0;
        endDrag();
        viewport()->update();
        return;
    }
}

void DiagramView::endDrag()
{
    // drag_ is cleared first, so whatever reacts to endChange no longer sees a drag. The list must
    // name exactly those drags that called beginChange; Press and the insert drags did not.
    const Drag was = drag_;
    drag_ = Drag::None;
    if (was == Drag::Move || was == Drag::Resize || was == Drag::LineEnd || was == Drag::LinePoint
        || was == Drag::NewLinePoint)
        scene_->endChange();
}

void DiagramView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPointF pos = mapToScene(event->position().toPoint());
    if (editor_ && editor_->sceneBoundingRect().contains(pos)) {
        QGraphicsView::mouseDoubleClickEvent(event);
        return;
    }
    // Qt sends the second press of a double click here and not to mousePressEvent, so it starts no
    // drag.
    if (event->button() != Qt::LeftButton || insert_ != Insert::None)
        return;
    // Also sent in a read-only view; the listener decides what a double click does.
    if (const int hit = elementAt(pos))
        emit elementDoubleClicked(hit);
}

// ---- keys and wheel ----------------------------------------------------------

void DiagramView::keyPressEvent(QKeyEvent* event)
{
    // While text is edited, arrows, Delete and the like belong to the editor, and keyDown is not
    // emitted.
    if (editor_) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    emit keyDown(event->key(), event->modifiers());
    QPointF nudge;
    // One grid step when snapping is on, otherwise one scene unit.
    const double step = settings_.snapToGrid && settings_.gridSize > 0 ? settings_.gridSize : 1.0;
    switch (event->key()) {
    case Qt::Key_Left: nudge = QPointF(-step, 0); break;
    case Qt::Key_Right: nudge = QPointF(step, 0); break;
    case Qt::Key_Up: nudge = QPointF(0, -step); break;
    case Qt::Key_Down: nudge = QPointF(0, step); break;
    case Qt::Key_Escape:
        if (isInserting())
            cancelInsert();
        event->accept();
        return;
    default:
        // Left unaccepted, so the parent widget can still handle the key.
        event->ignore();
        return;
    }
    // With nothing to move, the arrow keys go to the base class below and scroll the view.
    if (!readOnly_ && !scene_->selectedIds().isEmpty() && !isDragging()) {
        scene_->nudgeElements(scene_->selectedIds(), nudge);
        followSelection();
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void DiagramView::selectInBand()
{
    // Every element that lies wholly inside the band, by its own outline
    // (the graphics view's band would also ask for room for the selection
    // handles, the shadow and the arrow heads around each element, so a band
    // drawn closely around shapes would miss them). A straight line has no
    // width or height of its own, so the sides are compared one by one.
    const QRectF band = QRectF(pressPos_, currentPos_).normalized();
    // Built anew from the base each time, so an element drops out again when the band shrinks away
    // from it, while what was selected before the band stays.
    QSet<int> chosen = bandBase_;
    for (const QGraphicsItem* hit : scene_->items()) {
        if (hit->type() != DiagramElementItem::Type)
            continue;
        const auto* item = static_cast<const DiagramElementItem*>(hit);
        if (!scene_->isSelectable(item->id()))
            continue;
        const QRectF extent = item->extent();
        if (item->record().isGroup() && extent.isNull())
            continue; // a group without members has no place
        if (extent.left() >= band.left() && extent.right() <= band.right() && extent.top() >= band.top() &&
            extent.bottom() <= band.bottom())
            chosen.insert(item->id());
    }
    scene_->setSelectedElements(chosen);
}

void DiagramView::updateBand(const QPointF& to)
{
    // Only where the band was and is now is painted again.
    const auto shown = [this](const QPointF& corner) {
        // The margin of two pixels covers the outline, which reaches slightly beyond the exact
        // rectangle.
        return mapFromScene(QRectF(pressPos_, corner).normalized()).boundingRect().adjusted(-2, -2, 2, 2);
    };
    // The old area has to be taken before currentPos_ changes, and selectInBand needs the new
    // corner, so these steps cannot be swapped.
    const QRect was = shown(currentPos_);
    currentPos_ = to;
    selectInBand();
    viewport()->update(was.united(shown(currentPos_)));
}

void DiagramView::followSelection()
{
    // The elements moved by the arrow keys or pasted stay in sight, also
    // past the edge of what was shown: the selection as a whole when it
    // fits, else the element selected first.
    const QList<int> ids = scene_->selectedIds();
    if (ids.isEmpty())
        return;
    QRectF moved;
    for (int id : ids)
        moved = moved.united(scene_->elementExtent(id));
    const QRectF shown = mapToScene(viewport()->rect()).boundingRect();
    // Too large to show in full, so only the first element is brought into sight.
    if (moved.width() > shown.width() || moved.height() > shown.height())
        moved = scene_->elementExtent(ids.first());
    ensureVisible(moved, 10, 10);
}

void DiagramView::wheelEvent(QWheelEvent* event)
{
    // Ctrl reverses the setting: the plain wheel zooms when wheelZooms is on and Ctrl makes it
    // scroll, and the other way round when it is off.
    const bool zoomWheel = settings_.wheelZooms != bool(event->modifiers() & Qt::ControlModifier);
    if (!zoomWheel) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    // The point under the pointer stays there (as far as the scroll bars
    // reach): zooming about the middle of the window would push a shape
    // near its edge out of sight.
    const QPoint pointer = event->position().toPoint();
    const QPointF under = mapToScene(pointer);
    setZoom(zoom_ * (delta > 0 ? 1.15 : 1.0 / 1.15));
    // How far the point has drifted from the pointer. Going from zoom 1 to 1.15 with no scrolling,
    // a point at 100 lands at 115, so the view scrolls 15 further.
    const QPoint shift = mapFromScene(under) - pointer;
    // (A window laid out from the right runs its scroll bar the other way.)
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    (isRightToLeft() ? -shift.x() : shift.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + shift.y());
    event->accept();
}

// ---- painting --------------------------------------------------------------

void DiagramView::drawBackground(QPainter* painter, const QRectF& rect)
{
    QGraphicsView::drawBackground(painter, rect);
    // Dots less than 4 pixels apart would run into a grey area: a grid of 10 at zoom 0.3 is not
    // drawn. This also stops a grid size of zero before the divisions and the endless loops below.
    if (!settings_.showGrid || settings_.gridSize * zoom_ < 4)
        return;
    const double g = settings_.gridSize;
    QPen pen(QColor(190, 190, 190));
    pen.setCosmetic(true);
    painter->setPen(pen);
    QList<QPointF> dots;
    // Starts on the grid line at or before the exposed area, so the dots keep their places
    // whichever part is repainted: with a left edge of 37 and a grid of 10 it begins at 30.
    for (double x = std::floor(rect.left() / g) * g; x <= rect.right(); x += g)
        for (double y = std::floor(rect.top() / g) * g; y <= rect.bottom(); y += g)
            dots.append(QPointF(x, y));
    painter->drawPoints(dots.constData(), static_cast<int>(dots.size()));
}

void DiagramView::drawForeground(QPainter* painter, const QRectF&)
{
    QPen pen(QColor(0, 90, 200));
    pen.setCosmetic(true);
    pen.setStyle(Qt::DashLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    if (drag_ == Drag::RubberBand) {
        QColor fill = palette().color(QPalette::Highlight);
        // The pen takes the colour before it is made translucent, so the band has a solid outline
        // around a light fill.
        QPen band(fill);
        band.setCosmetic(true);
        fill.setAlpha(50);
        painter->setPen(band);
        painter->setBrush(fill);
        painter->drawRect(QRectF(pressPos_, currentPos_).normalized());
        painter->setBrush(Qt::NoBrush);
    } else if (drag_ == Drag::InsertBlock) {
        painter->drawPath(qvdiagram::BlockOutline(insertShape_, QRectF(pressPos_, currentPos_).normalized()));
    } else if (drag_ == Drag::InsertLine) {
        painter->drawLine(pressPos_, currentPos_);
    }
    // A new line looks up its target while painting; a dragged end uses the block that
    // mouseMoveEvent remembered.
    const int highlight = drag_ == Drag::InsertLine ? blockAt(currentPos_, 0) : hoverBlock_;
    if (highlight && (drag_ == Drag::InsertLine || drag_ == Drag::LineEnd)) {
        if (const DiagramElementData* block = scene_->element(highlight)) {
            QPen mark(QColor(60, 200, 90));
            mark.setCosmetic(true);
            mark.setWidth(2);
            painter->setPen(mark);
            painter->drawRect(block->rect.adjusted(-2, -2, 2, 2));
        }
    }
}

// ---- text editing ------------------------------------------------------------

bool DiagramView::startTextEdit()
{
    if (isBusy())
        return false;
    const int first = scene_->firstSelectedId();
    if (!first)
        return false;
    // A click selects the outermost group, so the text edited is that of the same element.
    return startTextEdit(scene_->outermostGroup(first));
}

bool DiagramView::startTextEdit(int id)
{
    DiagramElementItem* item = scene_->item(id);
    // Tested before the open editor is finished, so a refused call leaves the current edit as it
    // is.
    if (!item || readOnly_ || item->record().has(crNoEdit))
        return false;
    finishTextEdit(true);
    const DiagramElementData& e = item->record();
    const QRectF area = item->textRect();
    editingId_ = id;
    auto* editor = new DiagramTextEditor;
    editor_ = editor;
    editor->setFont(qvdiagram::ToQFont(e.font));
    const QColor color = qvcolor::ToQColor(e.font.color);
    editor->setDefaultTextColor(color.isValid() ? color : QColor(Qt::black));
    editor->setPlainText(e.textCells.isEmpty() ? QString() : e.textCells.first().text);
    editor->setTextWidth(std::max(40.0, area.width()));
    // Left and right are the sides of the element, as the text is drawn,
    // also for Hebrew or Arabic, which the editor would lay out mirrored.
    QTextOption option = editor->document()->defaultTextOption();
    option.setAlignment(qvdiagram::ToQtAlignment(e.textCells.isEmpty() ? DiagramTextAlignment::Center
                                                                       : e.textCells.first().alignment) |
                        Qt::AlignAbsolute);
    editor->document()->setDefaultTextOption(option);
    // Centred vertically on the text area. The height depends on font, text and width, so all
    // three must be set before this.
    editor->setPos(area.left(), area.center().y() - editor->boundingRect().height() / 2.0);
    editor->setZValue(1e9);
    editor->setTextInteractionFlags(Qt::TextEditorInteraction);
    scene_->addItem(editor);
    item->setTextHidden(true);
    // Finished from inside the editor's own key or focus handling: handled
    // after that returns, and only for this editor (a later one may be open
    // by then).
    const int generation = ++editGeneration_;
    connect(
        editor, &DiagramTextEditor::finished, this,
        [this, generation](bool commit) {
            if (generation == editGeneration_)
                finishTextEdit(commit);
        },
        Qt::QueuedConnection);
    // An item receives keys only while its view has the keyboard focus, so the view takes it
    // first.
    setFocus(Qt::OtherFocusReason);
    editor->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor(editor->document());
    // Everything starts out selected, so typing replaces the old text.
    cursor.select(QTextCursor::Document);
    editor->setTextCursor(cursor);
    return true;
}

void DiagramView::finishTextEdit(bool commit)
{
    if (!editor_ || finishing_)
        return;
    // Blocks a nested call while the scene reacts to the steps below.
    finishing_ = true;
    // Must be read before editor_ and editingId_ are cleared, because editedText depends on both.
    const QString text = editedText();
    DiagramTextEditor* editor = editor_.data();
    editor_.clear();
    scene_->removeItem(editor);
    // removeItem hands the editor back to the caller, so it has to be deleted here. Doing so later
    // keeps it alive for any of its handlers still running.
    editor->deleteLater();
    const int id = editingId_;
    editingId_ = 0;
    // The element may have been deleted during the edit; then the text is dropped.
    if (DiagramElementItem* item = scene_->item(id)) {
        item->setTextHidden(false);
        const DiagramElementData& e = item->record();
        const QString old = e.textCells.isEmpty() ? QString() : e.textCells.first().text;
        if (commit && text != old)
            scene_->setElementText(id, 0, text);
    }
    finishing_ = false;
}

bool DiagramView::isEditingText() const { return !editor_.isNull(); }

int DiagramView::editingElement() const
{
    return editor_ ? editingId_ : 0;
}

namespace {

// The text as a plain text of the element: every line break a line feed (the
// editor keeps CR LF, CR, line and paragraph separators and the bounds of
// pasted tables as breaks of its own), without the marks that stand for
// pasted pictures.
QString PlainEditorText(QString text)
{
    // Pairs go first. Otherwise the loop below would turn the CR of "a\r\nb" into a second line
    // feed and leave an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.removeIf([](QChar c) { return c == QChar::ObjectReplacementCharacter; });
    for (QChar& c : text)
        if (c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1)
            c = QLatin1Char('\n');
    return text;
}

} // namespace

QString DiagramView::editedText() const
{
    if (!editor_)
        return QString();
    // The text as typed, no-break spaces included (the document's plain text
    // would turn them into blanks).
    const QString text = PlainEditorText(editor_->document()->toRawText());
    // A text left as it was shown keeps the line breaks it had.
    const DiagramElementData* e = scene_->element(editingId_);
    // A stored "a\r\nb" is shown with a single line feed. If nothing was typed, the stored form is
    // returned, and finishTextEdit sees no difference and changes nothing.
    const QString stored = e && !e->textCells.isEmpty() ? e->textCells.first().text : QString();
    return text == PlainEditorText(stored) ? stored : text;
}

// ---- selection commands --------------------------------------------------------

void DiagramView::copySelection()
{
    // Takes in the typed text first, so the copy contains it.
    finishTextEdit(true);
    const QString text = scene_->selectionStreamText();
    if (text.isEmpty())
        return;
    auto* data = new QMimeData;
    // Narrowing to Latin-1 loses nothing, because the stream text is pure ASCII; pasting widens it
    // the same way.
    data->setData(kClipboardMimeType, text.toLatin1());
    // Other programs (and the text notes) take the elements as a picture.
    const QImage picture = scene_->renderSelectionImage();
    if (!picture.isNull())
        data->setImageData(picture);
    QApplication::clipboard()->setMimeData(data);
    // A new copy starts the row of paste offsets again.
    pasteCount_ = 0;
}

bool DiagramView::canPaste() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Only looks for the format. Whether the content can be read shows when it is pasted.
    return !readOnly_ && data && data->hasFormat(kClipboardMimeType);
}

bool DiagramView::pasteFromClipboard()
{
    if (!canPaste() || isBusy())
        return false;
    finishTextEdit(true);
    const QByteArray bytes = QApplication::clipboard()->mimeData()->data(kClipboardMimeType);
    ++pasteCount_;
    // Repeated pastes step away from each other: the first lies 10 units right and down of the
    // original, the third 30.
    const double offset = 10.0 * pasteCount_;
    if (scene_->pasteStreamText(QString::fromLatin1(bytes), QPointF(offset, offset)) <= 0)
        return false;
    // The pasted elements stay where they were copied from, which may be
    // far from the part of this diagram that is shown: the view goes there.
    followSelection();
    return true;
}

void DiagramView::cutSelection()
{
    if (readOnly_)
        return;
    copySelection();
    deleteSelection();
}

bool DiagramView::deleteSelection()
{
    if (readOnly_ || isBusy())
        return false;
    finishTextEdit(true);
    return scene_->deleteSelection();
}

void DiagramView::selectAll()
{
    if (readOnly_)
        return;
    scene_->selectAllElements();
}

// ---- settings ------------------------------------------------------------------

void DiagramView::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (readOnly) {
        // finishTextEdit does not look at readOnly_, so text typed up to now is still stored. The
        // selection goes as well, since its handles offer nothing to do here.
        finishTextEdit(true);
        cancelInsert();
        scene_->clearElementSelection();
    }
}

void DiagramView::setBackgroundColor(TColor color)
{
    // Keeps the colour as given, even when it has no valid QColor and white is painted in its
    // place.
    background_ = color;
    const QColor c = qvcolor::ToQColor(color);
    setBackgroundBrush(c.isValid() ? c : QColor(Qt::white));
}

void DiagramView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // Also reached at the limits: another zoom step at 8.0 is clamped back to 8.0 and sends no
    // signal.
    if (std::abs(zoom - zoom_) < 1e-9)
        return;
    zoom_ = zoom;
    setTransform(QTransform::fromScale(zoom_, zoom_));
    // Counted against the zoom, so handles stay 7 pixels on screen; at zoom 2 they are 3.5 scene
    // units.
    scene_->setHandleSize(7.0 / zoom_);
    emit zoomChanged(zoom_);
}

void DiagramView::applySettings(const DiagramViewSettings& settings)
{
    settings_ = settings;
    setRenderHint(QPainter::Antialiasing, settings.antialiasing);
    // The other settings are read whenever they are used, so a repaint is enough to show a changed
    // grid.
    viewport()->update();
}

bool DiagramView::printDiagram(QPrinter* printer)
{
    // Stores the typed text and removes the editor from the scene, so the print shows the element
    // with its current text.
    finishTextEdit(true);
    return scene_->printDiagram(printer);
}

void DiagramView::scrollToOrigin()
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void DiagramView::showEvent(QShowEvent* event)
{
    QGraphicsView::showEvent(event);
    // Only the first showing goes to the origin; when the view is hidden and shown again, it keeps
    // its scroll position.
    if (!shownOnce_) {
        shownOnce_ = true;
        scrollToOrigin();
    }
}

#include "qvdiagramview.moc"

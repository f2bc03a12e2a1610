/*
 * Computes the shapes and points of a diagram in scene coordinates, without painting or changing
 * an element. Block outlines serve both as paths to draw and as the edge at which linked lines
 * stop. ComputeLineGeometry joins these parts: it finds reference points for the ends, clips them
 * to the blocks, builds the path and derives the outward directions, which have the form ArrowPath
 * expects. The handle functions share one numbering, so BlockHandlePoints and ResizeByHandle must
 * change together.
 */
#include "qvdiagramgeometry.h"

#include <QLineF>
#include <QtMath>

#include <cmath>

namespace qvdiagram {

namespace {

// A vector shorter than 1e-9 has no usable direction; the fallback avoids a division by zero and
// keeps the result at length 1 as long as the fallback has that length.
QPointF Unit(const QPointF& v, const QPointF& fallback)
{
    const double length = std::hypot(v.x(), v.y());
    if (length < 1e-9)
        return fallback;
    return v / length;
}

QPointF Center(const DiagramElementData& block) { return block.rect.center(); }

} // namespace

QPainterPath BlockOutline(DiagramBlockShape shape, const QRectF& r)
{
    QPainterPath path;
    const double w = r.width();
    const double h = r.height();
    switch (shape) {
    case DiagramBlockShape::Rectangle:
        path.addRect(r);
        break;
    case DiagramBlockShape::RoundRect: {
        // The radius follows the shorter side but stops at 10: a 100 by 60 block gets 10, a 20 by
        // 12 block gets 3.
        const double radius = std::min({w, h, 40.0}) / 4.0;
        path.addRoundedRect(r, radius, radius);
        break;
    }
    case DiagramBlockShape::Ellipse:
        path.addEllipse(r);
        break;
    case DiagramBlockShape::Diamond:
        path.addPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                   QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
        // addPolygon leaves the figure open; without closing it, the last side would be missing
        // when the outline is stroked.
        path.closeSubpath();
        break;
    case DiagramBlockShape::Parallelogram: {
        // The slant takes at most a quarter of the width, so the top and bottom edges keep at
        // least three quarters of it. A block of 80 by 20 gets min(20, 10) = 10.
        const double slant = std::min(w / 4.0, h / 2.0);
        path.addPolygon(QPolygonF({QPointF(r.left() + slant, r.top()), r.topRight(),
                                   QPointF(r.right() - slant, r.bottom()), r.bottomLeft()}));
        path.closeSubpath();
        break;
    }
    case DiagramBlockShape::Hexagon: {
        // With at most a quarter of the width cut at each end, the flat top and bottom keep at
        // least half the width.
        const double inset = std::min(w / 4.0, h / 2.0);
        path.addPolygon(QPolygonF({QPointF(r.left() + inset, r.top()), QPointF(r.right() - inset, r.top()),
                                   QPointF(r.right(), r.center().y()), QPointF(r.right() - inset, r.bottom()),
                                   QPointF(r.left() + inset, r.bottom()), QPointF(r.left(), r.center().y())}));
        path.closeSubpath();
        break;
    }
    case DiagramBlockShape::Triangle:
        path.addPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
        path.closeSubpath();
        break;
    }
    return path;
}

// Finds where a line from the block's centre towards a point leaves the outline. It returns the
// centre itself when the point coincides with it and no direction exists, or when no edge is hit.
QPointF BoundaryPoint(const DiagramElementData& block, const QPointF& toward)
{
    const QPointF c = Center(block);
    const QPointF d = toward - c;
    if (std::hypot(d.x(), d.y()) < 1e-9)
        return c;
    // A segment from the centre reaching well past the block; every shape is
    // convex, so it crosses the outline once.
    const double reach = block.rect.width() + block.rect.height() + 1.0;
    // For a 40 by 20 block centred on (0, 0) and a point at (100, 0), the segment is 61 long and
    // meets the right side at (20, 0). The distance of the point does not matter, so one inside
    // the block works too.
    const QLineF ray(c, c + Unit(d, QPointF(1, 0)) * reach);
    // Flattening turns curves into short straight pieces, so ellipses and rounded corners go
    // through the same edge test as polygons.
    const QPolygonF outline = BlockOutline(block.shape, block.rect).toFillPolygon();
    QPointF best = c;
    double bestDistance = -1;
    for (qsizetype i = 0; i + 1 < outline.size(); ++i) {
        QPointF hit;
        if (ray.intersects(QLineF(outline[i], outline[i + 1]), &hit) == QLineF::BoundedIntersection) {
            const double distance = QLineF(c, hit).length();
            // Starting from -1 lets a hit at distance 0 count. Where the ray passes through a
            // corner, two edges may report the same point, and either gives the same result.
            if (distance > bestDistance) {
                bestDistance = distance;
                best = hit;
            }
        }
    }
    return best;
}

// Moves the middle sideways by a quarter of the distance between the ends: from (0, 0) to (100, 0)
// gives (50, -25), which is above the line as y grows downwards. Swapping the ends puts the bend
// on the other side.
QPointF DefaultArcControl(const QPointF& from, const QPointF& to)
{
    const QPointF mid = (from + to) / 2.0;
    const QPointF d = to - from;
    return mid + QPointF(d.y(), -d.x()) * 0.25;
}

// A null block means a free end, which uses the point stored in the line. The ids in the line are
// not looked up here, so the caller has to pass the blocks that belong to them.
LineGeometry ComputeLineGeometry(const DiagramElementData& line, const DiagramElementData* sourceBlock,
                                 const DiagramElementData* targetBlock)
{
    LineGeometry g;
    // The reference points of the ends: a linked end aims from its block's centre.
    const QPointF sourceRef = sourceBlock ? Center(*sourceBlock) : line.sourcePoint;
    const QPointF targetRef = targetBlock ? Center(*targetBlock) : line.targetPoint;

    QList<QPointF> nodes;
    switch (line.lineKind) {
    case DiagramLineKind::Straight: {
        // With corner points, each end aims at the corner next to it rather than at the far end,
        // so the line meets the block's edge in the direction of its own first or last segment.
        const QPointF firstAim = line.points.isEmpty() ? targetRef : line.points.first();
        const QPointF lastAim = line.points.isEmpty() ? sourceRef : line.points.last();
        g.source = sourceBlock ? BoundaryPoint(*sourceBlock, firstAim) : sourceRef;
        g.target = targetBlock ? BoundaryPoint(*targetBlock, lastAim) : targetRef;
        nodes.append(g.source);
        nodes.append(line.points);
        nodes.append(g.target);
        g.path.moveTo(nodes.first());
        for (qsizetype i = 1; i < nodes.size(); ++i)
            g.path.lineTo(nodes[i]);
        break;
    }
    case DiagramLineKind::SideLine: {
        // Leaves and enters horizontally when the ends lie more side by side
        // than above each other; the middle segment sits at the first corner
        // point when there is one.
        const QPointF delta = targetRef - sourceRef;
        const bool horizontal = std::abs(delta.x()) >= std::abs(delta.y());
        // A linked end attaches to the middle of the side that faces the other end; a free end
        // stays where it is.
        auto sidePoint = [horizontal](const DiagramElementData* block, const QPointF& ref, const QPointF& other) {
            if (!block)
                return ref;
            const QRectF& r = block->rect;
            if (horizontal)
                return QPointF(other.x() >= ref.x() ? r.right() : r.left(), r.center().y());
            return QPointF(r.center().x(), other.y() >= ref.y() ? r.bottom() : r.top());
        };
        g.source = sidePoint(sourceBlock, sourceRef, targetRef);
        g.target = sidePoint(targetBlock, targetRef, sourceRef);
        nodes.append(g.source);
        if (horizontal) {
            // Ends at (40, 10) and (100, 50) put the middle segment at x = 70, giving the corners
            // (70, 10) and (70, 50) and the bend handle (70, 30). Of a stored corner point, only
            // the x counts here, and only the y in the vertical case.
            const double x = line.points.isEmpty() ? (g.source.x() + g.target.x()) / 2.0 : line.points.first().x();
            nodes.append(QPointF(x, g.source.y()));
            nodes.append(QPointF(x, g.target.y()));
        } else {
            const double y = line.points.isEmpty() ? (g.source.y() + g.target.y()) / 2.0 : line.points.first().y();
            nodes.append(QPointF(g.source.x(), y));
            nodes.append(QPointF(g.target.x(), y));
        }
        nodes.append(g.target);
        g.bendHandle = (nodes[1] + nodes[2]) / 2.0;
        g.path.moveTo(nodes.first());
        for (qsizetype i = 1; i < nodes.size(); ++i)
            g.path.lineTo(nodes[i]);
        break;
    }
    case DiagramLineKind::Arc: {
        // The default control is computed from the reference points, not the clipped ends, because
        // the clipping below needs the control to aim at.
        const QPointF control = line.points.isEmpty() ? DefaultArcControl(sourceRef, targetRef) : line.points.first();
        g.source = sourceBlock ? BoundaryPoint(*sourceBlock, control) : sourceRef;
        g.target = targetBlock ? BoundaryPoint(*targetBlock, control) : targetRef;
        g.path.moveTo(g.source);
        g.path.quadTo(control, g.target);
        nodes = {g.source, control, g.target};
        g.bendHandle = control;
        break;
    }
    }

    // Directions at the ends, from the nearest node that differs from the end.
    auto outward = [](const QPointF& end, const QList<QPointF>& ordered) {
        // Nodes lying on the end are skipped, since they give no direction; this happens when a
        // side line's middle segment sits right at an end. If all nodes coincide, the direction is
        // (1, 0).
        for (const QPointF& p : ordered)
            if (std::hypot(end.x() - p.x(), end.y() - p.y()) > 1e-6)
                return Unit(end - p, QPointF(1, 0));
        return QPointF(1, 0);
    };
    // Both lists leave out their own end and run away from it, so the first usable node belongs to
    // the segment that touches the end.
    QList<QPointF> fromSource = nodes.mid(1);
    QList<QPointF> fromTarget;
    for (qsizetype i = nodes.size() - 2; i >= 0; --i)
        fromTarget.append(nodes[i]);
    g.sourceDirection = outward(g.source, fromSource);
    g.targetDirection = outward(g.target, fromTarget);
    // Halfway along the path, not between the ends: the side line above is 30 + 40 + 30 long, so
    // its label sits at 50, which is (70, 30).
    g.labelPoint = g.path.elementCount() > 0 ? g.path.pointAtPercent(0.5) : g.source;
    return g;
}

bool ArrowIsFilled(TArrowShape shape) { return shape != asLineArrow && shape != asNone; }

// The direction must have length 1 and point out of the line's end, otherwise the head is scaled
// or turned round. With tip (100, 0), direction (1, 0) and size 10, the solid arrow has the
// corners (100, 0), (90, 5) and (90, -5), so it lies back over the line and does not reach past
// the tip.
QPainterPath ArrowPath(TArrowShape shape, double size, const QPointF& tip, const QPointF& direction)
{
    QPainterPath path;
    const QPointF back = -direction * size; // from the tip back along the line
    const QPointF side = QPointF(-direction.y(), direction.x()) * (size / 2.0);
    switch (shape) {
    case asNone:
        break;
    case asSolidArrow:
        path.addPolygon(QPolygonF({tip, tip + back + side, tip + back - side}));
        path.closeSubpath();
        break;
    case asLineArrow:
        // Stays an open path of two strokes, which is why ArrowIsFilled excludes this shape.
        path.moveTo(tip + back + side);
        path.lineTo(tip);
        path.lineTo(tip + back - side);
        break;
    case asDiamond:
        path.addPolygon(QPolygonF({tip, tip + back / 2.0 + side, tip + back, tip + back / 2.0 - side}));
        path.closeSubpath();
        break;
    case asRectangle:
        path.addPolygon(QPolygonF({tip + side, tip - side, tip + back - side, tip + back + side}));
        path.closeSubpath();
        break;
    case asEllipse: {
        const QPointF centre = tip + back / 2.0;
        path.addEllipse(centre, size / 2.0, size / 2.0);
        break;
    }
    }
    return path;
}

// Runs clockwise from the top left corner, 0 to 7, so corners are even and side middles odd.
// ResizeByHandle reads its handle argument by these positions.
QList<QPointF> BlockHandlePoints(const QRectF& r)
{
    const QPointF c = r.center();
    return {r.topLeft(),     QPointF(c.x(), r.top()),    r.topRight(),   QPointF(r.right(), c.y()),
            r.bottomRight(), QPointF(c.x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), c.y())};
}

QRectF ResizeByHandle(const QRectF& rect, int handle, const QPointF& to, double minWidth, double minHeight,
                      bool keepRatio)
{
    // At least one unit remains in each direction, even if the element sets no minimum, so
    // dragging a handle cannot collapse the block or turn it inside out.
    const double minW = std::max(minWidth, 1.0);
    const double minH = std::max(minHeight, 1.0);
    double left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
    const bool movesLeft = handle == 0 || handle == 6 || handle == 7;
    const bool movesRight = handle == 2 || handle == 3 || handle == 4;
    const bool movesTop = handle == 0 || handle == 1 || handle == 2;
    const bool movesBottom = handle == 4 || handle == 5 || handle == 6;
    // The dragged edge stops short of the opposite one: with a right edge at 100 and a minimum
    // width of 20, dragging the left edge to 95 leaves it at 80.
    if (movesLeft)
        left = std::min(to.x(), right - minW);
    if (movesRight)
        right = std::max(to.x(), left + minW);
    if (movesTop)
        top = std::min(to.y(), bottom - minH);
    if (movesBottom)
        bottom = std::max(to.y(), top + minH);
    QRectF result(QPointF(left, top), QPointF(right, bottom));
    // A rectangle without width or height has no usable ratio, and dividing by it must be avoided;
    // such a block is resized freely.
    if (keepRatio && rect.width() > 0 && rect.height() > 0) {
        const double ratio = rect.width() / rect.height();
        const bool horizontalOnly = handle == 3 || handle == 7;
        const bool verticalOnly = handle == 1 || handle == 5;
        double w = result.width();
        double h = result.height();
        // A side handle sets its own dimension and the other follows. A corner enlarges whichever
        // dimension is too small: a 100 by 50 block dragged to 160 by 60 becomes 160 by 80.
        if (horizontalOnly)
            h = w / ratio;
        else if (verticalOnly)
            w = h * ratio;
        else if (w / h > ratio)
            h = w / ratio;
        else
            w = h * ratio;
        // The minimums are applied after the ratio and win over it: 40 by 20 with a minimum height
        // of 30 ends as 40 by 30.
        w = std::max(w, minW);
        h = std::max(h, minH);
        // Keep the side opposite the dragged handle in place.
        const double x = movesLeft ? rect.right() - w : rect.left();
        const double y = movesTop ? rect.bottom() - h : rect.top();
        // A handle in the middle of a side also changes the other dimension here: left and right
        // handles keep the top edge in place, top and bottom handles the left edge.
        result = QRectF(x, y, w, h);
    }
    return result;
}

// Stacks the cells from top to bottom in equal heights inside a small margin. A block of 100 by 64
// at the origin with 3 cells gives rows 94 wide and 20 high, starting at y = 2, 22 and 42. A count
// of zero or less gives an empty list, which also avoids dividing by zero.
QList<QRectF> TextCellRects(const QRectF& rect, int cellCount)
{
    QList<QRectF> rects;
    if (cellCount <= 0)
        return rects;
    const QRectF inner = rect.adjusted(3, 2, -3, -2);
    const double h = inner.height() / cellCount;
    for (int i = 0; i < cellCount; ++i)
        rects.append(QRectF(inner.left(), inner.top() + i * h, inner.width(), h));
    return rects;
}

} // namespace qvdiagram

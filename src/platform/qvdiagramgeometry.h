#pragma once
// Geometry of diagram elements: block outlines, the routes of lines between
// their ends, arrow heads and handles. Pure functions over records.
#include <QList>
#include <QPainterPath>
#include <QPolygonF>

#include "qvdiagramdata.h"

namespace qvdiagram {

// The outline of a block's shape inside its rectangle.
QPainterPath BlockOutline(DiagramBlockShape shape, const QRectF& rect);

// Where a ray from the block's centre towards a point leaves the block's
// outline; the centre itself when the point is the centre.
QPointF BoundaryPoint(const DiagramElementData& block, const QPointF& toward);

struct LineGeometry
{
    QPointF source; // the two ends as drawn
    QPointF target;
    QPainterPath path; // the route from source to target
    QPointF sourceDirection; // unit vectors pointing out of the line at its ends
    QPointF targetDirection;
    QPointF labelPoint; // where the line's text is drawn
    // The handle that bends the line: an arc's control point, the middle of
    // a side line's middle segment (unused for straight lines).
    QPointF bendHandle;
};

// The route of a line; a linked end is placed on its block's outline (the
// blocks are given when the ends are linked, else null).
LineGeometry ComputeLineGeometry(const DiagramElementData& line, const DiagramElementData* sourceBlock,
                                 const DiagramElementData* targetBlock);

// The default control point of an arc between two points: off the middle, to
// the left of the direction of travel.
QPointF DefaultArcControl(const QPointF& from, const QPointF& to);

// The outline of an arrow head whose tip is at `tip`, pointing along
// `direction` (a unit vector), and whether it is filled.
QPainterPath ArrowPath(TArrowShape shape, double size, const QPointF& tip, const QPointF& direction);
bool ArrowIsFilled(TArrowShape shape);

// Handles of a selected block, clockwise from the top-left corner: 0 top-left,
// 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left.
QList<QPointF> BlockHandlePoints(const QRectF& rect);

// The rectangle after dragging handle `handle` to `to`, kept at least
// minWidth x minHeight, and with the original aspect ratio when keepRatio.
QRectF ResizeByHandle(const QRectF& rect, int handle, const QPointF& to, double minWidth, double minHeight,
                      bool keepRatio);

// The rectangles of a block's text cells (stacked from top to bottom).
QList<QRectF> TextCellRects(const QRectF& rect, int cellCount);

} // namespace qvdiagram

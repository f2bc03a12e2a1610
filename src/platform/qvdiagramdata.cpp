/*
 * Fills in new element records with the defaults of their kind and checks that the ids in a whole
 * document fit together. The check runs in passes that build on each other: ids first, then the
 * links and parents that use them, then the nesting depth.
 */
#include "qvdiagramdata.h"

#include <QHash>
#include <QSet>

// Changes one bit and leaves the others as they are: crNoEdit is 3, so turning it on adds 8 to the
// mask.
void DiagramElementData::set(TControlRestriction r, bool on)
{
    if (on)
        restrictions |= RestrictionBit(r);
    else
        restrictions &= ~RestrictionBit(r);
}

namespace qvdiagram {

DiagramElementData NewBlock(DiagramBlockShape shape, const QRectF& rect)
{
    DiagramElementData e;
    e.kind = DiagramElementKind::Block;
    e.shape = shape;
    // A rectangle dragged leftwards or upwards has a negative size: x 10 with width -4 becomes x 6
    // with width 4.
    e.rect = rect.normalized();
    e.textCells.append(DiagramTextCell{});
    return e;
}

DiagramElementData NewLine(DiagramLineKind kind, const QPointF& from, const QPointF& to)
{
    DiagramElementData e;
    e.kind = DiagramElementKind::Line;
    e.lineKind = kind;
    e.sourcePoint = from;
    e.targetPoint = to;
    e.fillColor = clNone;
    return e;
}

DiagramElementData NewGroup()
{
    DiagramElementData e;
    e.kind = DiagramElementKind::Group;
    e.fillColor = clNone;
    return e;
}

bool ValidateDocument(const DiagramDocument& document, QString* reason)
{
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (document.elements.size() > kMaxElements)
        return fail(QStringLiteral("too many elements"));

    // The map points into the document's own list, which stays unchanged for the whole call. It is
    // filled before links are checked, so a child may stand ahead of its group.
    QHash<int, const DiagramElementData*> byId;
    byId.reserve(document.elements.size());
    for (const DiagramElementData& e : document.elements) {
        if (e.id < 1)
            return fail(QStringLiteral("element without a valid id"));
        if (byId.contains(e.id))
            return fail(QStringLiteral("duplicate element id %1").arg(e.id));
        byId.insert(e.id, &e);
    }
    for (const DiagramElementData& e : document.elements) {
        if (e.parentGroup != 0) {
            const DiagramElementData* parent = byId.value(e.parentGroup);
            if (!parent || !parent->isGroup())
                return fail(QStringLiteral("element %1 names a missing group").arg(e.id));
        }
        if (e.isLine()) {
            for (int linked : {e.sourceBlock, e.targetBlock}) {
                if (linked == 0)
                    continue;
                const DiagramElementData* block = byId.value(linked);
                if (!block || !block->isBlock())
                    return fail(QStringLiteral("line %1 links a missing block").arg(e.id));
            }
        }
    }
    // Walk up from every element: a chain longer than the depth limit is a
    // cycle or too deep a nesting.
    for (const DiagramElementData& e : document.elements) {
        int parent = e.parentGroup;
        int depth = 0;
        while (parent != 0) {
            if (++depth > kMaxGroupDepth)
                return fail(QStringLiteral("groups nested too deeply or in a cycle"));
            // The lookup cannot give null here, since the pass above has shown that each nonzero
            // parent names an existing group. A chain of 64 groups passes and the 65th step fails,
            // which also ends the walk in a cycle.
            parent = byId.value(parent)->parentGroup;
        }
    }
    return true;
}

} // namespace qvdiagram

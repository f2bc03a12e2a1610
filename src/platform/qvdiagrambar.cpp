/*
 * Shows a row of tool buttons with icons painted in code and turns clicks on them into insert
 * calls on the bound diagram view. Control runs both ways: a click reaches toolTriggered, which
 * starts or cancels an insert, and the view's insertModeChanged signal returns the check mark to
 * the pointer when inserting ends. Buttons are stored in the order of the Tool values, so a tool
 * serves directly as an index into actions_.
 */
#include "qvdiagrambar.h"

#include <QActionGroup>
#include <QPainter>
#include <QPainterPath>

#include "qvdiagramgeometry.h"
#include "qvdiagramview.h"

namespace {

constexpr int kIconSize = 24;

// Block icons come from the same BlockOutline that BoundaryPoint clips lines against, so a changed
// shape shows on its button as well.
QIcon DrawIcon(DiagramElementBar::Tool tool)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(QColor(235, 242, 255));
    // Leaves 3 pixels free at the left and right and 6 above and below in the 24-pixel square, so
    // the 1.2-wide outline is not cut off.
    const QRectF box(3, 6, 18, 12);
    auto block = [&](DiagramBlockShape shape) { p.drawPath(qvdiagram::BlockOutline(shape, box)); };
    switch (tool) {
    case DiagramElementBar::Pointer: {
        QPainterPath arrow;
        arrow.moveTo(7, 3);
        arrow.lineTo(7, 19);
        arrow.lineTo(11, 15);
        arrow.lineTo(14, 21);
        arrow.lineTo(16, 20);
        arrow.lineTo(13, 14);
        arrow.lineTo(18, 14);
        arrow.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(arrow);
        break;
    }
    case DiagramElementBar::Rectangle: block(DiagramBlockShape::Rectangle); break;
    case DiagramElementBar::RoundRect: block(DiagramBlockShape::RoundRect); break;
    case DiagramElementBar::Ellipse: block(DiagramBlockShape::Ellipse); break;
    case DiagramElementBar::Diamond: p.drawPath(qvdiagram::BlockOutline(DiagramBlockShape::Diamond, QRectF(3, 3, 18, 18))); break;
    case DiagramElementBar::Parallelogram: block(DiagramBlockShape::Parallelogram); break;
    case DiagramElementBar::Hexagon: block(DiagramBlockShape::Hexagon); break;
    case DiagramElementBar::Triangle: p.drawPath(qvdiagram::BlockOutline(DiagramBlockShape::Triangle, QRectF(3, 3, 18, 18))); break;
    case DiagramElementBar::Line:
        p.drawLine(QPointF(4, 20), QPointF(20, 4));
        break;
    case DiagramElementBar::SideLine: {
        QPainterPath path;
        path.moveTo(4, 20);
        path.lineTo(12, 20);
        path.lineTo(12, 4);
        path.lineTo(20, 4);
        // drawPath fills an open path as if it were closed, so the brush set above would tint the
        // area beside the line.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        break;
    }
    case DiagramElementBar::Arc: {
        QPainterPath path;
        path.moveTo(4, 20);
        path.quadTo(4, 4, 20, 4);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        break;
    }
    case DiagramElementBar::ToolCount: break;
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace

DiagramElementBar::DiagramElementBar(QWidget* parent) : QToolBar(parent), group_(new QActionGroup(this))
{
    setIconSize(QSize(kIconSize, kIconSize));
    group_->setExclusive(true);
    for (int i = 0; i < ToolCount; ++i) {
        const Tool tool = static_cast<Tool>(i);
        QAction* action = addAction(DrawIcon(tool), QString());
        action->setCheckable(true);
        group_->addAction(action);
        // triggered comes from the user's click and not from setChecked, so moving the check mark
        // back to the pointer in code does not call cancelInsert.
        connect(action, &QAction::triggered, this, [this, tool] { toolTriggered(tool); });
        actions_.append(action);
        // Splits the bar into pointer, block shapes and lines; this relies on Triangle being the
        // last shape in the enum.
        if (tool == Pointer || tool == Triangle)
            addSeparator();
    }
    actions_[Pointer]->setChecked(true);
    setDiagram(nullptr);
}

QAction* DiagramElementBar::toolAction(Tool tool) const
{
    return tool >= 0 && tool < ToolCount ? actions_[tool] : nullptr;
}

// The old connection is dropped first, so a view that is no longer bound cannot move the check
// mark, and binding the same view twice does not connect it twice.
void DiagramElementBar::setDiagram(DiagramView* diagram)
{
    if (diagram_)
        disconnect(modeConnection_);
    diagram_ = diagram;
    for (QAction* action : std::as_const(actions_))
        action->setEnabled(diagram != nullptr);
    if (diagram)
        modeConnection_ = connect(diagram, &DiagramView::insertModeChanged, this, &DiagramElementBar::insertModeChanged);
    insertModeChanged(diagram && diagram->isInserting());
}

// The start of an insert needs no action here, because the click that caused it has already
// checked its button.
void DiagramElementBar::insertModeChanged(bool inserting)
{
    if (!inserting)
        actions_[Pointer]->setChecked(true);
}

void DiagramElementBar::toolTriggered(Tool tool)
{
    // diagram_ is a QPointer and turns null when the view is destroyed, so a click can arrive
    // without a view even after binding.
    if (!diagram_)
        return;
    switch (tool) {
    case Pointer: diagram_->cancelInsert(); break;
    case Rectangle: diagram_->startInsertBlock(DiagramBlockShape::Rectangle); break;
    case RoundRect: diagram_->startInsertBlock(DiagramBlockShape::RoundRect); break;
    case Ellipse: diagram_->startInsertBlock(DiagramBlockShape::Ellipse); break;
    case Diamond: diagram_->startInsertBlock(DiagramBlockShape::Diamond); break;
    case Parallelogram: diagram_->startInsertBlock(DiagramBlockShape::Parallelogram); break;
    case Hexagon: diagram_->startInsertBlock(DiagramBlockShape::Hexagon); break;
    case Triangle: diagram_->startInsertBlock(DiagramBlockShape::Triangle); break;
    case Line: diagram_->startInsertLine(DiagramLineKind::Straight); break;
    case SideLine: diagram_->startInsertLine(DiagramLineKind::SideLine); break;
    case Arc: diagram_->startInsertLine(DiagramLineKind::Arc); break;
    case ToolCount: break;
    }
    // A read-only diagram refuses the tool: the pointer stays checked.
    if (!diagram_->isInserting())
        actions_[Pointer]->setChecked(true);
}

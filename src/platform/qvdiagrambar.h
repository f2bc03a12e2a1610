#pragma once
// The element-button bar: one checkable button per insert tool (block
// shapes and line kinds) and one for the idle pointer, bound to one diagram
// view at a time. The buttons carry drawn icons; their tool tips are set by
// the owner (language texts) through toolAction().
#include <QPointer>
#include <QToolBar>

#include "qvdiagramdata.h"

class DiagramView;
class QActionGroup;

class DiagramElementBar : public QToolBar
{
    Q_OBJECT
public:
    // The tools in button order.
    enum Tool {
        Pointer,
        Rectangle,
        RoundRect,
        Ellipse,
        Diamond,
        Parallelogram,
        Hexagon,
        Triangle,
        Line,
        SideLine,
        Arc,
        ToolCount
    };

    explicit DiagramElementBar(QWidget* parent = nullptr);

    // Binds the buttons to a diagram (null unbinds them; they are then
    // disabled).
    void setDiagram(DiagramView* diagram);
    DiagramView* diagram() const { return diagram_; }
    QAction* toolAction(Tool tool) const;

private:
    void toolTriggered(Tool tool);
    void insertModeChanged(bool inserting);

    QPointer<DiagramView> diagram_;
    QActionGroup* group_;
    QList<QAction*> actions_;
    QMetaObject::Connection modeConnection_;
};

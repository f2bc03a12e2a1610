#pragma once
// The diagram actions and selectors of the main window's diagram toolbar
// TBGraph: each is bound to one diagram at a time (TfrmMain::
// BindDiagramActions) and changes the selected elements of that diagram as
// one undo step.
//
//  - TDiagramAction: bring to front, send to back, align and same size,
//    arrow heads, and the picture of the selected blocks.
//  - TDgrColorSelector: the fill, text and pen colour of the selection.
//  - TDgrListSelector: pen width, pen style, gradient direction, shadow.
//
// The selectors change the diagram only when the user picks an entry;
// showing a value (SetSelectedColor, setCurrentIndex) changes nothing.
#include <QByteArray>
#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QToolButton>

#include "qvDiagram.h"
#include "qvdiagramdata.h"

class QMenu;

class TDiagramAction : public QObject
{
    Q_OBJECT
public:
    enum class Kind { SendToBack, BringToFront, Align, ArrowShape, BlockPicture };

    TDiagramAction(Kind kind, QObject* parent = nullptr);

    Kind ActionKind() const { return kind_; }
    void SetDiagram(TQVDiagram* diagram) { diagram_ = diagram; }
    TQVDiagram* Diagram() const { return diagram_; }

    // Align: the mode of the next Execute.
    TBlockAlignment BlockAlignment = baLeft;
    // ArrowShape: the head, and which end (0 the end arrow, 1 the start).
    TArrowShape Shape = asNone;
    int Source = 0;
    // BlockPicture: the picture file to take; empty asks for one.
    QString PictureFile;

    // Changes the bound diagram's selection as one undo step. False when
    // nothing changed: no diagram, a read-only diagram, nothing fitting
    // selected, or (picture) no readable picture.
    bool Execute();

private:
    Kind kind_;
    QPointer<TQVDiagram> diagram_;
};

class TDgrColorSelector : public QToolButton
{
    Q_OBJECT
public:
    enum class Target { Fill, Text, Pen };

    TDgrColorSelector(Target target, QWidget* parent = nullptr);

    Target ColorTarget() const { return target_; }
    void SetDiagram(TQVDiagram* diagram) { diagram_ = diagram; }
    TQVDiagram* Diagram() const { return diagram_; }

    // The colour shown (clNone: no colour); the diagram is not changed.
    TColor SelectedColor() const { return color_; }
    void SetSelectedColor(TColor color);
    // Gives the bound diagram's selection the colour (one undo step) and
    // shows it; false when nothing changed.
    bool ApplyColor(TColor color);

    // The colours offered in the menu, in their order.
    static const QList<TColor>& PaletteColors();

private:
    void buildMenu();
    void chooseOther();

    Target target_;
    QPointer<TQVDiagram> diagram_;
    TColor color_ = clNone;
    QMenu* menu_ = nullptr;
};

class TDgrListSelector : public QComboBox
{
    Q_OBJECT
public:
    enum class Kind { PenWidth, PenStyle, Gradient, Shadow };

    TDgrListSelector(Kind kind, QWidget* parent = nullptr);

    Kind SelectorKind() const { return kind_; }
    void SetDiagram(TQVDiagram* diagram) { diagram_ = diagram; }
    TQVDiagram* Diagram() const { return diagram_; }

    // Applies the entry at index to the bound diagram's selection (one
    // undo step); false when nothing changed. Runs when the user picks one.
    bool ApplyIndex(int index);

    // The entries: pen widths in pixels, pen styles, gradients and shadow
    // offsets (0 no shadow) in their order.
    static const QList<double>& PenWidths();
    static const QList<DiagramPenStyle>& PenStyles();
    static const QList<DiagramGradient>& Gradients();
    static const QList<double>& ShadowOffsets();

private:
    Kind kind_;
    QPointer<TQVDiagram> diagram_;
};

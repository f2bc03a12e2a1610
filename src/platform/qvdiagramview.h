#pragma once
// The diagram editor widget: a graphics view over a DiagramScene with mouse
// editing (select, move, resize, link and bend lines, insert tools), in-place
// text editing, zoom, clipboard and printing.
//
// The keys the main window dispatches (Delete, Ctrl+C, Ctrl+X, Ctrl+V, F2)
// are not handled here: the view reports every key through keyDown() and the
// main window calls deleteSelection(), copySelection(), cutSelection(),
// pasteFromClipboard() or startTextEdit(). The view itself handles only the
// arrow keys (nudging the selection) and Escape (leaving an insert tool).
// A double click on an element is likewise only reported.
#include <QGraphicsView>
#include <QPageLayout>
#include <QPointer>
#include <QSet>

#include "qvdiagramdata.h"

class DiagramScene;
class DiagramTextEditor;
class QPrinter;

struct DiagramViewSettings
{
    bool antialiasing = true;
    bool snapToGrid = false;
    double gridSize = 8;
    bool showGrid = false;
    bool wheelZooms = false; // the wheel zooms without Ctrl
    QPageLayout pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter);
};

class DiagramView : public QGraphicsView
{
    Q_OBJECT
public:
    // The clipboard format of copied elements (their stream text).
    static const QString kClipboardMimeType;

    explicit DiagramView(QWidget* parent = nullptr);
    ~DiagramView() override;

    DiagramScene* diagram() const { return scene_; }

    // ---- insert tools: each places one element, then the view is idle ------
    void startInsertBlock(DiagramBlockShape shape);
    void startInsertLine(DiagramLineKind kind);
    // By the registered element class names "TFlowActionBlock" (rectangle
    // block), "TDiagramLine", "TDiagramSideLine" and "TDiagramArc", and the
    // block shape names "TRectangleBlock", "TRoundRectBlock", "TEllipseBlock",
    // "TDiamondBlock", "TParallelogramBlock", "THexagonBlock",
    // "TTriangleBlock"; false for an unknown name.
    bool startInsertByClassName(const QString& className);
    void cancelInsert();
    bool isInserting() const;
    // Inside a mouse drag (move, resize, link, insert, rubber band).
    bool isDragging() const;
    bool isBusy() const { return isInserting() || isDragging(); }

    // ---- in-place text editing of an element's first text cell --------------
    // Edits the first selected element (its outermost group when it is in
    // a group); false when nothing can be edited.
    bool startTextEdit();
    bool startTextEdit(int id);
    void finishTextEdit(bool commit);
    bool isEditingText() const;
    // The element whose text is being edited (0 for none) and the text typed
    // so far, not yet taken into the diagram.
    int editingElement() const;
    QString editedText() const;

    // ---- selection commands --------------------------------------------------
    // The selection to the clipboard: as elements for diagrams, and as a
    // picture of them for other programs.
    void copySelection();
    bool canPaste() const;
    bool pasteFromClipboard();
    // Copy, then delete the selection.
    void cutSelection();
    bool deleteSelection();
    void selectAll();

    // ---- settings ------------------------------------------------------------
    // No editing and no selection while read-only.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    void setBackgroundColor(TColor color);
    TColor backgroundColor() const { return background_; }
    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    DiagramViewSettings settings() const { return settings_; }
    void applySettings(const DiagramViewSettings& settings);

    // Text being typed into an element is taken in first, so that it prints.
    bool printDiagram(QPrinter* printer);
    // Scrolls to the top-left corner of the diagram (after loading).
    void scrollToOrigin();

signals:
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    // A new element was placed by an insert tool. Emitted while its insert
    // step is still open, so changes made by a handler join that undo step.
    void elementInserted(int id);
    // A new line was linked to a block (emitted after elementInserted).
    void linkAdded(int id);
    void elementDoubleClicked(int id);
    void insertModeChanged(bool inserting);
    void zoomChanged(double zoom);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Drag {
        None,
        Press,
        Move,
        Resize,
        LineEnd,
        LinePoint,
        NewLinePoint,
        InsertBlock,
        InsertLine,
        RubberBand,
    };
    enum class Insert { None, Block, Line };
    struct Handle
    {
        int id = 0;
        Drag drag = Drag::None;
        int index = 0; // block handle, line end (0 source, 1 target) or point index
    };

    QPointF snap(const QPointF& p) const;
    int elementAt(const QPointF& scenePos) const;
    int blockAt(const QPointF& scenePos, int ignoreLine) const;
    Handle handleAt(const QPointF& scenePos) const;
    void endDrag();
    // Ends a drag that lost its mouse release.
    void abandonDrag();
    void finishInsert(const QPointF& scenePos);
    void setInsert(Insert insert);
    void updateCursor(const QPointF& scenePos);
    void followSelection();
    // The selection while a rubber band is drawn: what was selected before
    // (with Ctrl) and every element that lies wholly inside the band.
    void selectInBand();
    // Moves the far corner of the rubber band.
    void updateBand(const QPointF& to);
    double handleRadius() const;

    DiagramScene* scene_;
    bool readOnly_ = false;
    TColor background_ = clWhite;
    double zoom_ = 1.0;
    DiagramViewSettings settings_;

    Insert insert_ = Insert::None;
    DiagramBlockShape insertShape_ = DiagramBlockShape::Rectangle;
    DiagramLineKind insertLineKind_ = DiagramLineKind::Straight;

    Drag drag_ = Drag::None;
    Handle handle_;
    QPointF pressPos_;
    QPointF lastPos_;
    QPointF currentPos_;
    QRectF originalRect_;
    QSet<int> bandBase_;
    int insertSourceBlock_ = 0;
    int hoverBlock_ = 0;

    QPointer<DiagramTextEditor> editor_;
    int editingId_ = 0;
    bool finishing_ = false;
    int editGeneration_ = 0;
    int pasteCount_ = 0;
    bool shownOnce_ = false;
};

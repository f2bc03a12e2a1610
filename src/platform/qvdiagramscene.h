#pragma once
// A diagram as a graphics scene: the element items, their links and groups,
// selection, z-order, the editing operations of the diagram commands, undo
// and redo, and painting of the whole diagram into a picture or onto pages.
//
// Every change runs inside a change scope (beginChange/endChange, nestable);
// when the outermost scope ends, the records before and after are compared
// and the difference becomes one undo step. Undo and redo put the recorded
// records back.
#include <QGraphicsScene>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QUndoStack>

#include <functional>
#include <optional>

#include "qvdiagramdata.h"

class DiagramElementItem;
class QPrinter;

class DiagramScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit DiagramScene(QObject* parent = nullptr);
    ~DiagramScene() override;

    // ---- content -----------------------------------------------------------
    // The elements back to front.
    DiagramDocument document() const;
    // Replaces the whole diagram; no undo step (the caller clears the undo
    // history when it loads).
    void setDocument(const DiagramDocument& document);
    void clearDiagram();
    QString streamText() const;
    // Replaces the diagram with a parsed stream text; on failure the diagram
    // is left empty and false is returned.
    bool loadStreamText(const QString& text, QString* reason = nullptr);

    // Grows with every change of any element (also inside a change scope and
    // for quiet adjustments), so derived values can be cached per revision.
    quint64 revision() const { return revision_; }

    int elementCount() const { return static_cast<int>(items_.size()); }
    QList<int> elementIds() const; // back to front
    const DiagramElementData* element(int id) const;
    DiagramElementItem* item(int id) const;
    // The drawn ends and route of a line (after its links are resolved).
    QPointF lineSourcePoint(int id) const;
    QPointF lineTargetPoint(int id) const;
    // An element's extent (block rectangle, line bounds, group frame).
    QRectF elementExtent(int id) const;
    // The outermost group holding an element (the element itself when it
    // is in no group).
    int outermostGroup(int id) const;
    // The element and, for a group, everything inside it.
    QList<int> withDescendants(const QList<int>& ids) const;

    // ---- changes -----------------------------------------------------------
    void beginChange(const QString& undoName);
    void endChange();
    bool inChange() const { return changeDepth_ > 0; }

    // Primitive edits (each opens its own change scope when none is open).
    // A new element gets the next free id and is put in front.
    int addElement(DiagramElementData element);
    void replaceElement(const DiagramElementData& element);
    // Removes elements (a group with all it holds). Elements with crNoDelete
    // stay; lines linked to a removed block keep their drawn end as a free end.
    void removeElements(const QList<int>& ids);
    // Moves elements; crNoMove elements stay. A moved line that keeps its
    // links stays linked to blocks that do not move; otherwise such a link
    // becomes a free end where the line was drawn.
    void moveElements(const QList<int>& ids, const QPointF& delta);
    // Moves as moveElements, by a step of the arrow keys: a run of such
    // steps of the same elements is one undo step (a held key would
    // otherwise fill the undo stack with copies of all of them).
    void nudgeElements(const QList<int>& ids, const QPointF& delta);
    void setBlockRect(int id, const QRectF& rect);
    // Sets a line end: linked to `block` (non-zero) or free at `point`.
    void setLineEnd(int id, bool source, const QPointF& point, int block);
    void setLinePoint(int id, int index, const QPointF& point);
    void insertLinePoint(int id, int index, const QPointF& point);
    void setElementText(int id, int cell, const QString& text);
    // Applies `change` to every record of `ids`, as one undo step named
    // `undoName`; false when `ids` is empty.
    bool modifyElements(const QList<int>& ids, const QString& undoName,
                        const std::function<void(DiagramElementData&)>& change);

    // Adjusts records without an undo step and without the modified
    // notification (rules applied to every element after loading). The
    // records kept for undo and redo get the same adjustment.
    void adjustElementsQuietly(const std::function<void(DiagramElementData&)>& change);

    // ---- selection ---------------------------------------------------------
    // Selected elements in the order they were selected.
    QList<int> selectedIds() const { return selectionOrder_; }
    int firstSelectedId() const { return selectionOrder_.isEmpty() ? 0 : selectionOrder_.first(); }
    bool isSelectable(int id) const;
    void selectElement(int id, bool addToSelection = false);
    void deselectElement(int id);
    void selectElements(const QList<int>& ids);
    void selectAllElements();
    // Makes exactly these elements (those that can be selected) the
    // selection; only the elements whose state changes are reported, those
    // newly selected back to front.
    void setSelectedElements(const QSet<int>& ids);
    void clearElementSelection();
    // Elements locked against selection (read-only); groups included. The
    // elements' own restrictions stay as they are.
    void setElementsLocked(bool locked);
    bool elementsLocked() const { return locked_; }

    // ---- commands on the selection (one undo step each) ---------------------
    // Alignment needs two or more selected elements; same-size modes use the
    // first selected block as the measure.
    bool alignSelection(TBlockAlignment mode);
    bool setSelectionArrow(bool sourceEnd, TArrowShape shape);
    bool bringSelectionToFront();
    bool sendSelectionToBack();
    bool setSelectionFillColor(TColor color);
    bool setSelectionGradient(DiagramGradient gradient, TColor endColor);
    bool setSelectionShadow(bool visible, TColor color, double offset);
    bool setSelectionPenColor(TColor color);
    bool setSelectionPenWidth(double width);
    bool setSelectionPenStyle(DiagramPenStyle style);
    // The picture of the selected blocks (the bytes of a picture file); false
    // when the bytes are no readable picture, nothing is selected, or the
    // pictures of the diagram would outgrow kMaxDiagramPictureBytes.
    bool setSelectionPicture(const QByteArray& pictureBytes);
    // The bytes of all pictures of the diagram.
    qsizetype pictureBytes() const;
    bool deleteSelection();
    bool groupSelection();
    bool ungroupSelection();
    // The selection as stream text (for the clipboard), and pasting such a
    // text moved by `offset`; the pasted elements become the selection.
    // Nothing is pasted past the limits of elements and pictures.
    QString selectionStreamText() const;
    int pasteStreamText(const QString& text, const QPointF& offset);

    // ---- undo --------------------------------------------------------------
    QUndoStack* undoStack() { return &undoStack_; }
    void undo();
    void redo();
    void clearUndo();

    // ---- painting ----------------------------------------------------------
    // The area of the whole diagram: from the origin (or further up and left
    // when elements lie there) to the right and bottom edge of the elements.
    QRectF contentRect() const;
    // The whole diagram on white, one scene unit per pixel; very large
    // diagrams are scaled down to at most kMaxImageSide pixels a side and
    // kMaxImagePixels pixels in all.
    static constexpr int kMaxImageSide = 8000;
    static constexpr qint64 kMaxImagePixels = 32 * 1000 * 1000;
    QImage renderImage() const;
    // The selected elements (what selectionStreamText holds) on white, cut to
    // what they cover, for other programs; null when nothing is selected.
    QImage renderSelectionImage() const;
    // Prints the diagram on one page, scaled down to fit when larger.
    bool printDiagram(QPrinter* printer) const;
    bool isRendering() const { return rendering_; }
    // Whether an element is painted (while a picture of some elements only
    // is made, the others are not).
    bool paintsElement(int id) const { return !paintedOnly_ || paintedOnly_->contains(id); }

    // Size of selection handles in scene units (the view sets it at zoom).
    double handleSize() const { return handleSize_; }
    void setHandleSize(double size);

signals:
    // After every change, undo and redo, and after a new diagram was set.
    void diagramModified();
    void elementSelected(int id);
    void elementUnselected(int id);

private:
    friend class DiagramStateCommand;
    using RecordMap = QHash<int, DiagramElementData>;

    bool setDocumentChecked(const DiagramDocument& document);
    RecordMap snapshot() const;
    void applyRecords(const QList<QPair<int, std::optional<DiagramElementData>>>& records);
    void refreshGeometry();
    void refreshFlags();
    void updateSceneRect();
    void onSelectionChanged();
    // Takes over Qt's selection: ids no longer selected leave selectionOrder_,
    // new ones are appended (those in order first, in that order).
    void syncSelection(const QList<int>& order);
    int nextId() const;
    QList<int> freeIds(int count) const;
    int maxZ() const;
    int minZ() const;
    void renderContent(QPainter* painter, const QRectF& target, const QRectF& source) const;
    QImage renderArea(const QRectF& source) const;
    QRectF paintedRect() const;
    // The selected elements with everything inside the selected groups,
    // without those that refuse the clipboard.
    QSet<int> copiedIds() const;
    using GroupMembers = QHash<int, QList<const DiagramElementItem*>>;
    QRectF groupRect(int id, const GroupMembers& members, QHash<int, QRectF>& cache, int depth) const;
    void setRecordDirect(const DiagramElementData& record);
    QList<int> selectedNonGroups() const;
    QList<int> selectedOfKind(DiagramElementKind kind) const;

    QHash<int, DiagramElementItem*> items_;
    QUndoStack undoStack_;
    int changeDepth_ = 0;
    QString changeName_;
    RecordMap changeBefore_;
    QList<int> selectionOrder_;
    bool selectingMany_ = false; // a batch of selection changes is under way
    bool locked_ = false;
    mutable bool rendering_ = false;
    mutable const QSet<int>* paintedOnly_ = nullptr;
    bool applying_ = false;
    bool nudging_ = false;
    double handleSize_ = 7.0;
    quint64 revision_ = 0;
};

// RAII change scope.
class DiagramChange
{
public:
    DiagramChange(DiagramScene* scene, const QString& undoName) : scene_(scene) { scene_->beginChange(undoName); }
    ~DiagramChange() { scene_->endChange(); }
    DiagramChange(const DiagramChange&) = delete;
    DiagramChange& operator=(const DiagramChange&) = delete;

private:
    DiagramScene* scene_;
};

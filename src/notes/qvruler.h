#pragma once
// The ruler above a note's rich-text editor.
//
// It shows a scale in centimetres or inches whose zero is the leading edge
// of the text area holding the caret (the page's text, or the table cell the
// caret stands in), that area in the editor's background colour, and the
// indents of the caret's paragraph: the first line (the mark at the top),
// the other lines (the mark at the bottom on the leading side, with the box
// under it that moves both) and the trailing indent (the mark at the bottom
// on the other side). Dragging a mark changes the indents of the selected
// paragraphs in one undo step; marks do not move while the note is
// read-only. A right-to-left paragraph is measured from the right.
//
// The ruler follows the editor by itself: caret moves, edits, zoom,
// horizontal scrolling and resizes.
#include <QPointer>
#include <QWidget>

class QVRichEdit;

class QVRuler : public QWidget
{
    Q_OBJECT
public:
    explicit QVRuler(QWidget* parent = nullptr);

    // The editor the ruler measures and changes (nullptr: none).
    void setEditor(QVRichEdit* editor);
    QVRichEdit* editor() const;

    void setInches(bool inches);
    bool inches() const { return inches_; }

    enum class Mark { None, FirstLine, Leading, Both, Trailing };

    // Where the caret's text area and its paragraph's marks lie, in the
    // ruler's own coordinates; valid is false when the editor has no laid
    // out paragraph at the caret.
    struct Geometry
    {
        bool valid = false;
        bool rightToLeft = false;
        qreal areaLeft = 0;
        qreal areaRight = 0;
        qreal firstLine = 0;
        qreal leading = 0;
        qreal trailing = 0;
        // The indent of the paragraph's level (and list), which its
        // leading mark cannot pass.
        qreal levelWidth = 0;
        // The editor's zoom: screen pixels of the scale per format pixel.
        qreal scale = 1;
    };
    Geometry geometry() const;
    // The x of a mark's handle and the point to press to drag it.
    QPoint markPoint(Mark mark) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Mark markAt(const QPoint& point, const Geometry& geometry) const;
    qreal snapped(qreal x, const Geometry& geometry, bool free) const;
    void applyDrag(const Geometry& geometry);
    qreal unitPixels() const;

    QPointer<QVRichEdit> editor_;
    bool inches_ = false;
    Mark dragged_ = Mark::None;
    qreal dragX_ = 0;
    bool moved_ = false;
    Geometry dragStart_;
};

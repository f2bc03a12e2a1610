/*
 * Draws a ruler over the text area that holds the caret and turns drags of its marks into
 * paragraph indents. Everything drawn or hit-tested comes from geometry(), which measures the
 * editor's current layout afresh on each call and caches nothing. A press stores that measurement
 * in dragStart_, moves change only dragX_ and moved_, and the release hands both to applyDrag(),
 * so the document is written once per drag. Signals and filtered events of the editor merely ask
 * for a repaint, which measures again.
 */
#include "qvruler.h"

#include "qvrichedit.h"
#include "richtextcommands.h"
#include "richtextcommands_p.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

#include <cmath>

namespace {

// Format pixels are 1/96 inch.
constexpr qreal PixelsPerInch = 96.0;
// 96 / 2.54 gives about 37.8 format pixels per centimetre.
constexpr qreal PixelsPerCentimetre = PixelsPerInch / 2.54;
// Half the width of a mark, and the height of its triangle.
constexpr int MarkHalf = 5;
constexpr int MarkHeight = 6;
// The narrowest text a paragraph keeps between its marks, in format pixels.
constexpr qreal NarrowestText = 20;

} // namespace

QVRuler::QVRuler(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ruler"));
    setAccessibleName(QStringLiteral("Ruler"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over a mark.
    setMouseTracking(true);
}

void QVRuler::setEditor(QVRichEdit* editor)
{
    // Setting the same editor again must not connect the signals a second time.
    if (editor_ == editor)
        return;
    if (editor_) {
        // This covers only signals the editor itself sends; the scroll bar and the layout are
        // senders of their own and are disconnected separately below.
        editor_->disconnect(this);
        editor_->removeEventFilter(this);
        editor_->viewport()->removeEventFilter(this);
        editor_->horizontalScrollBar()->disconnect(this);
        if (QAbstractTextDocumentLayout* layout = editor_->document()->documentLayout())
            layout->disconnect(this);
    }
    editor_ = editor;
    // A drag in progress holds positions measured on the previous editor, so it is dropped.
    dragged_ = Mark::None;
    if (editor_) {
        // Each connection names the ruler as its context, which is what lets the disconnect(this)
        // calls above find these lambdas again.
        const auto repaint = [this] { update(); };
        connect(editor_, &QVRichEdit::caretMoved, this, repaint);
        connect(editor_, &QVRichEdit::contentChanged, this, repaint);
        connect(editor_->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
        // In a right-to-left editor geometry() derives the scroll offset from the bar's maximum,
        // so a new range shifts the ruler even when the value stays.
        connect(editor_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, repaint);
        // A zoom or a new line width lays the document out again.
        connect(editor_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                this, repaint);
        editor_->installEventFilter(this);
        editor_->viewport()->installEventFilter(this);
    }
    update();
}

QVRichEdit* QVRuler::editor() const
{
    return editor_.data();
}

void QVRuler::setInches(bool inches)
{
    if (inches_ == inches)
        return;
    inches_ = inches;
    update();
}

qreal QVRuler::unitPixels() const
{
    return inches_ ? PixelsPerInch : PixelsPerCentimetre;
}

QSize QVRuler::sizeHint() const
{
    // The band that paintEvent() draws is the height less 13, so this leaves it the font's height
    // plus one pixel for the numbers.
    return {200, fontMetrics().height() + 2 * MarkHeight + 2};
}

QSize QVRuler::minimumSizeHint() const
{
    // A width of 0 lets a layout shrink the ruler freely; only the height is insisted on.
    return {0, sizeHint().height()};
}

QVRuler::Geometry QVRuler::geometry() const
{
    Geometry result;
    if (!editor_)
        return result;
    QTextDocument* doc = editor_->document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // With a selection that ends at the very start of a paragraph this is the paragraph before,
    // the last one the formatting commands would change.
    const QTextBlock block = richedit::detail::CaretParagraphBlock(editor_->textCursor());
    const QTextLayout* textLayout = block.isValid() ? block.layout() : nullptr;
    // A paragraph without laid-out lines has no positions to measure; valid stays false, and then
    // no marks are drawn or hit.
    if (!textLayout || textLayout->lineCount() == 0)
        return result;
    const QTextLine first = textLayout->lineAt(0);
    const QTextBlockFormat format = block.blockFormat();
    // The zoom is the layout's device: Qt scales the text, the document's
    // margin and the indent of levels and lists to it, but lays out a
    // paragraph's own margins and first-line indent as they are stored.
    const QPaintDevice* device = layout->paintDevice();
    // A device at 144 dpi gives a scale of 1.5.
    const qreal scale = device ? device->logicalDpiY() / PixelsPerInch : 1.0;
    // A list item stands in by its own indent plus that of its list.
    qreal level = format.indent();
    if (const QTextList* list = block.textList())
        level += list->format().indent();
    const qreal levelWidth = level * doc->indentWidth() * scale;
    const qreal textIndent = format.textIndent();
    const qreal leftMargin = format.leftMargin();
    const qreal rightMargin = format.rightMargin();
    const bool rightToLeft = block.textDirection() == Qt::RightToLeft;

    // The first line's room, in the layout's coordinates.
    const qreal origin = layout->blockBoundingRect(block).left();
    const qreal lineLeft = origin + first.x();
    const qreal lineRight = lineLeft + first.width();
    qreal areaLeft = 0;
    qreal areaRight = 0;
    if (!rightToLeft) {
        // The area's edge is found backwards, by taking every indent off the first line's start: a
        // line at 74 with a text indent of 20, a level width of 40 and a left margin of 10 gives
        // 4.
        areaLeft = lineLeft - textIndent - levelWidth - leftMargin;
        areaRight = lineRight + rightMargin;
    } else {
        areaLeft = lineLeft - leftMargin;
        areaRight = lineRight + textIndent + levelWidth + rightMargin;
    }
    // Without line breaks each line is as long as its text: the area is the
    // document's width, at least the viewport's.
    if (editor_->lineWrapMode() == QTextEdit::NoWrap || !std::isfinite(areaRight)) {
        const qreal width = qMax<qreal>(layout->documentSize().width(), editor_->viewport()->width());
        // The area stays at least one pixel wide, so its right edge never falls on or before its
        // left one.
        areaRight = qMax(areaLeft + 1, width - doc->documentMargin() * scale);
    }

    // Layout coordinates to the ruler's: the viewport's place in the ruler,
    // less the horizontal scrolling.
    const QScrollBar* bar = editor_->horizontalScrollBar();
    const int offset = editor_->isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
    // Going through global coordinates works wherever the ruler and the viewport sit in the
    // window, without a common parent.
    const qreal shift = mapFromGlobal(editor_->viewport()->mapToGlobal(QPoint(0, 0))).x() - offset;

    result.valid = true;
    result.rightToLeft = rightToLeft;
    result.scale = scale;
    result.levelWidth = levelWidth;
    result.areaLeft = areaLeft + shift;
    result.areaRight = areaRight + shift;
    if (!rightToLeft) {
        // Continuing the example without a shift: 4 + 10 + 40 puts the leading mark at 54 and the
        // first line at 74. A negative text indent puts the first line's mark before the leading
        // one.
        result.leading = result.areaLeft + leftMargin + levelWidth;
        result.firstLine = result.leading + textIndent;
        result.trailing = result.areaRight - rightMargin;
    } else {
        result.leading = result.areaRight - rightMargin - levelWidth;
        result.firstLine = result.leading - textIndent;
        result.trailing = result.areaLeft + leftMargin;
    }
    return result;
}

// The heights returned here must fall into the zones markAt() tests: h - 7 is the triangle, h - 2
// the box. Without valid geometry the x is 0.
QPoint QVRuler::markPoint(Mark mark) const
{
    const Geometry g = geometry();
    const int h = height();
    switch (mark) {
    case Mark::FirstLine:
        return {qRound(g.firstLine), MarkHeight / 2};
    case Mark::Leading:
        return {qRound(g.leading), h - MarkHeight - 1};
    case Mark::Both:
        return {qRound(g.leading), h - 2};
    case Mark::Trailing:
        return {qRound(g.trailing), h - MarkHeight / 2 - 1};
    case Mark::None:
        break;
    }
    return {};
}

QVRuler::Mark QVRuler::markAt(const QPoint& point, const Geometry& g) const
{
    if (!g.valid)
        return Mark::None;
    const int h = height();
    // A mark can be caught up to 6 pixels to either side of its position.
    const auto near = [&point](qreal x) { return std::abs(point.x() - x) <= MarkHalf + 1; };
    if (point.y() <= MarkHeight + 1 && near(g.firstLine))
        return Mark::FirstLine;
    // The leading mark is tested before the trailing one and wins where they overlap. From h - 9
    // to h - 6 the triangle is hit, from h - 5 downwards the box that moves both.
    if (point.y() >= h - MarkHeight - 3 && near(g.leading))
        return point.y() >= h - MarkHeight / 2 - 2 ? Mark::Both : Mark::Leading;
    if (point.y() >= h - MarkHeight - 3 && near(g.trailing))
        return Mark::Trailing;
    return Mark::None;
}

// Rounds a ruler position to the nearest sixteenth of an inch or quarter of a centimetre; free
// skips the rounding. In inches at scale 1.5, a point 100 pixels from zero is 66.67 format pixels,
// rounds to 11 steps of 6 = 66, and comes back as 99 pixels.
qreal QVRuler::snapped(qreal x, const Geometry& g, bool free) const
{
    // Distances count from the leading edge of the text area.
    const qreal zero = g.rightToLeft ? g.areaRight : g.areaLeft;
    const qreal direction = g.rightToLeft ? -1 : 1;
    qreal distance = (x - zero) * direction / g.scale;
    if (!free) {
        const qreal step = unitPixels() / (inches_ ? 16 : 4);
        distance = std::round(distance / step) * step;
    }
    return zero + distance * g.scale * direction;
}

void QVRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette pal = palette();
    const int h = height();
    painter.fillRect(rect(), pal.window());
    // During a drag the measurement taken at the press is drawn, the same one the drag's limits
    // are reckoned from.
    const Geometry g = dragged_ != Mark::None ? dragStart_ : geometry();
    const QRectF band(0, MarkHeight, width(), h - 2 * MarkHeight - 1);
    painter.fillRect(band, pal.button().color().darker(108));
    if (!g.valid)
        return;
    const QRectF area(g.areaLeft, band.top(), g.areaRight - g.areaLeft, band.height());
    painter.fillRect(area, editor_ ? editor_->viewport()->palette().base() : pal.base());
    painter.setPen(pal.mid().color());
    painter.drawRect(area.adjusted(0, 0, -1, -1));

    // The scale, in both directions from the leading edge of the area.
    const qreal zero = g.rightToLeft ? g.areaRight : g.areaLeft;
    const qreal direction = g.rightToLeft ? -1 : 1;
    const int parts = inches_ ? 8 : 4;
    const qreal step = unitPixels() * g.scale / parts;
    painter.setPen(pal.windowText().color());
    QFont small = font();
    small.setPointSizeF(qMax(6.0, font().pointSizeF() * 0.8));
    painter.setFont(small);
    const qreal middle = band.center().y();
    // Steps narrower than a pixel would run into one another, and a step of 0 would divide by zero
    // below.
    if (step >= 1) {
        // Steps needed to reach the left and right ends of the ruler, with one to spare. For zero
        // at 100, a width of 400 and a step of 12 they are 10 and 26. Right to left, positive
        // steps run leftwards, so the loop swaps the two.
        const int below = int(std::ceil(zero / step)) + 1;
        const int above = int(std::ceil((width() - zero) / step)) + 1;
        for (int i = -(g.rightToLeft ? above : below); i <= (g.rightToLeft ? below : above); ++i) {
            const qreal x = zero + i * step * direction;
            if (x < -1 || x > width() + 1 || i == 0)
                continue;
            if (i % parts == 0) {
                // Numbers count upwards on both sides of zero, so step -8 in inches is labelled 1.
                const QString label = QString::number(std::abs(i / parts));
                const QRectF box(x - 20, band.top(), 40, band.height());
                painter.drawText(box, Qt::AlignCenter, label);
            } else {
                // The tick halfway between two numbers is twice as long as the others.
                const qreal length = (i % (parts / 2) == 0 ? band.height() * 0.5 : band.height() * 0.25);
                painter.drawLine(QPointF(x, middle - length / 2), QPointF(x, middle + length / 2));
            }
        }
    }

    // The marks; the one being dragged at its new place.
    qreal firstLine = g.firstLine;
    qreal leading = g.leading;
    qreal trailing = g.trailing;
    switch (dragged_) {
    case Mark::FirstLine:
        firstLine = dragX_;
        break;
    case Mark::Leading:
        leading = dragX_;
        break;
    case Mark::Both:
        // This needs the old leading position, so it must come before leading is overwritten:
        // marks at 74 and 54 dragged to 60 give a first line at 80.
        firstLine += dragX_ - leading;
        leading = dragX_;
        break;
    case Mark::Trailing:
        trailing = dragX_;
        break;
    case Mark::None:
        break;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pal.shadow().color());
    painter.setBrush(pal.button());
    const auto down = [&](qreal x) {
        painter.drawPolygon(QPolygonF(
            {QPointF(x - MarkHalf, 0.5), QPointF(x + MarkHalf, 0.5), QPointF(x, MarkHeight + 0.5)}));
    };
    const auto up = [&](qreal x, qreal base) {
        painter.drawPolygon(QPolygonF(
            {QPointF(x - MarkHalf, base), QPointF(x + MarkHalf, base), QPointF(x, base - MarkHeight)}));
    };
    down(firstLine);
    up(leading, h - MarkHeight / 2.0 - 1.5);
    painter.drawRect(QRectF(leading - MarkHalf, h - MarkHeight / 2.0 - 1.5, 2 * MarkHalf, MarkHeight / 2.0));
    up(trailing, h - 1.5);
    if (dragged_ != Mark::None && moved_) {
        painter.setPen(QPen(pal.windowText().color(), 1, Qt::DotLine));
        painter.drawLine(QPointF(dragX_, 0), QPointF(dragX_, h));
    }
}

void QVRuler::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !editor_ || editor_->isReadOnly()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const Geometry g = geometry();
    const Mark mark = markAt(event->position().toPoint(), g);
    if (mark == Mark::None)
        return;
    dragged_ = mark;
    // The limits and the final change are worked out from this snapshot, not from a layout that
    // may change meanwhile.
    dragStart_ = g;
    moved_ = false;
    switch (mark) {
    case Mark::FirstLine:
        dragX_ = g.firstLine;
        break;
    case Mark::Trailing:
        dragX_ = g.trailing;
        break;
    default:
        // The triangle and the box both follow the leading position.
        dragX_ = g.leading;
        break;
    }
    update();
}

void QVRuler::mouseMoveEvent(QMouseEvent* event)
{
    if (dragged_ == Mark::None) {
        // With no drag under way a move only updates the cursor, which shows the resize shape just
        // where a press would catch a mark.
        const Mark mark =
            editor_ && !editor_->isReadOnly() ? markAt(event->position().toPoint(), geometry()) : Mark::None;
        setCursor(mark == Mark::None ? Qt::ArrowCursor : Qt::SizeHorCursor);
        return;
    }
    const Geometry& g = dragStart_;
    qreal x = snapped(event->position().x(), g, event->modifiers() & Qt::AltModifier);
    // Each mark stays within the area and leaves the text some room.
    const qreal room = NarrowestText;
    const qreal direction = g.rightToLeft ? -1 : 1;
    const qreal zero = g.rightToLeft ? g.areaRight : g.areaLeft;
    const qreal end = g.rightToLeft ? g.areaLeft : g.areaRight;
    // Measured as distances from the leading edge, the limits below read the same for both text
    // directions; at() turns the result back into a ruler position.
    const auto along = [&](qreal value) { return (value - zero) * direction; };
    const auto at = [&](qreal distance) { return zero + distance * direction; };
    qreal distance = along(x);
    const qreal width = along(end);
    switch (dragged_) {
    case Mark::Trailing:
        // The trailing mark stops short of whichever of the other two marks reaches further in:
        // with those at 50 and 70 it gets no closer than 90.
        distance = qBound(qMax(along(g.leading), along(g.firstLine)) + room, distance, width);
        break;
    case Mark::FirstLine:
        // The lower limit is the area's edge, not the leading mark, so a hanging first line is
        // possible.
        distance = qBound<qreal>(0, distance, along(g.trailing) - room);
        break;
    case Mark::Leading:
        // In a narrow area the upper limit could drop below the level's width; qMax keeps the two
        // bounds in order for qBound.
        distance = qBound<qreal>(g.levelWidth, distance, qMax(g.levelWidth, along(g.trailing) - room));
        break;
    case Mark::Both: {
        // The first line moves along: neither may leave the area.
        const qreal firstOffset = along(g.firstLine) - along(g.leading);
        // A first line hanging 20 before the leading mark keeps that mark at 20 or more; one
        // indented by 30 lowers the upper limit by 30 instead.
        const qreal lowest = qMax<qreal>(g.levelWidth, -firstOffset);
        const qreal highest = along(g.trailing) - room - qMax<qreal>(0, firstOffset);
        distance = qBound(lowest, distance, qMax(lowest, highest));
        break;
    }
    case Mark::None:
        break;
    }
    x = at(distance);
    // qFuzzyCompare is unreliable near 0, hence the added 1. Once set, moved_ stays set until the
    // release, even if the mark returns to its start.
    if (!qFuzzyCompare(1 + x, 1 + dragX_))
        moved_ = true;
    dragX_ = x;
    update();
}

void QVRuler::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragged_ == Mark::None || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A click without movement changes nothing. applyDrag() still reads dragged_ and dragX_, so
    // the drag is cleared only afterwards.
    if (moved_)
        applyDrag(dragStart_);
    dragged_ = Mark::None;
    moved_ = false;
    update();
}

void QVRuler::applyDrag(const Geometry& g)
{
    if (!editor_ || editor_->isReadOnly())
        return;
    const qreal direction = g.rightToLeft ? -1 : 1;
    // Format pixels (the layout's for a paragraph's margins), rounded to
    // hundredths.
    const auto pixels = [](qreal length) { return std::round(length * 100) / 100; };
    const richedit::ParagraphSettings shown = richedit::CaretParagraph(editor_);
    // Only the dragged indents are changed in this copy. ApplyParagraph() compares it with shown
    // and writes just the differences, so other selected paragraphs keep their own alignment,
    // spacing and remaining indents.
    richedit::ParagraphSettings settings = shown;
    // The leading margin is the left one of a left-to-right paragraph.
    double& leadingMargin = g.rightToLeft ? settings.rightIndent : settings.leftIndent;
    double& trailingMargin = g.rightToLeft ? settings.leftIndent : settings.rightIndent;
    // Positive when the mark went towards the trailing side, in either text direction.
    const qreal moved = (dragX_ - (dragged_ == Mark::FirstLine  ? g.firstLine
                                   : dragged_ == Mark::Trailing ? g.trailing
                                                                : g.leading)) *
                        direction;
    switch (dragged_) {
    case Mark::FirstLine:
        // The indent counts from the leading mark: dropped at 34 with that mark at 54, it is -20,
        // a hanging first line.
        settings.firstLineIndent = pixels((dragX_ - g.leading) * direction);
        break;
    case Mark::Leading:
        // The first line stays where it stands.
        leadingMargin = qMax(0.0, leadingMargin + pixels(moved));
        // Moving the leading mark from 54 to 60 with the first line at 74 adds 6 to the margin and
        // leaves a text indent of 14.
        settings.firstLineIndent = pixels((g.firstLine - dragX_) * direction);
        break;
    case Mark::Both:
        // The text indent is relative to the margin, so the first line follows without being
        // changed.
        leadingMargin = qMax(0.0, leadingMargin + pixels(moved));
        break;
    case Mark::Trailing:
        // The trailing margin grows as its mark moves inwards: a move of -10 adds 10.
        trailingMargin = qMax(0.0, trailingMargin - pixels(moved));
        break;
    case Mark::None:
        return;
    }
    richedit::ApplyParagraph(editor_, settings, &shown);
}

bool QVRuler::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport is watched as well as the editor because its place and width set the positions
    // and its palette colours the area.
    if (editor_ && (watched == editor_ || watched == editor_->viewport())) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::PaletteChange:
        case QEvent::LayoutDirectionChange:
            update();
            break;
        default:
            break;
        }
    }
    // The event is only observed; the base class does not consume it, so the editor still handles
    // it.
    return QWidget::eventFilter(watched, event);
}

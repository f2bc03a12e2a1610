/*
 * Paints a grid of small blocks and moves one highlighted block through it on a timer. Each tick
 * calls Step, which changes FActiveBlock and schedules a repaint of just the block left and the
 * block entered; paintEvent then draws the grid, taking positions from BlockRect. Block sizes are
 * cached by CalcBlockSize, so whatever changes the widget's size, the padding or the border must
 * call it again before painting. The appearance object reports changes through its Changed signal,
 * which the gauge answers with a recalculation and a repaint. The timer starts and stops only
 * through UpdateTimer.
 */
#include "qvGauge.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

#include "mytool_forms.h"

namespace {

constexpr quint32 GaugeVersion = 0x01000100;

// Delphi's Round: halves go to the even neighbour.
int roundEven(double value)
{
    // nearbyint follows the current floating-point rounding mode, which by default sends ties to
    // even: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

// Left, top, right and bottom (right and bottom exclusive) as a QRect.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// QRect::right() is the last column inside the rectangle; this is the one after it. For left 0 and
// width 26 it gives 26, where right() gives 25.
int exclusiveRight(const QRect& rect)
{
    return rect.left() + rect.width();
}

int exclusiveBottom(const QRect& rect)
{
    return rect.top() + rect.height();
}

QColor rgbOf(TColor color)
{
    return qvcolor::ToQColor(color);
}

} // namespace

// ---------------------------------------------------------------------------
// TQVGaugeBlockAppearance
// ---------------------------------------------------------------------------

TQVGaugeBlockAppearance::TQVGaugeBlockAppearance(QObject* owner) : QObject(owner) {}

// Changed is emitted once, after the last field is copied, so a listener sees the complete new
// set. It is emitted even when the source holds the same values.
void TQVGaugeBlockAppearance::Assign(const TQVGaugeBlockAppearance& source)
{
    FSteps = source.FSteps;
    FDirection = source.FDirection;
    FBorderColor = source.FBorderColor;
    FBackGroundColor = source.FBackGroundColor;
    FBlockColor = source.FBlockColor;
    FBlockColorTo = source.FBlockColorTo;
    FBlockColorActive = source.FBlockColorActive;
    FBlockColorActiveTo = source.FBlockColorActiveTo;
    FBlockBorderColor = source.FBlockBorderColor;
    FBlockBorderColorActive = source.FBlockBorderColorActive;
    emit Changed();
}

// The colour setters pass their own member by reference, so comparison and notification stay in
// one place. An equal value returns early and causes no repaint.
void TQVGaugeBlockAppearance::setColor(TColor& field, TColor value)
{
    if (field == value)
        return;
    field = value;
    emit Changed();
}

void TQVGaugeBlockAppearance::SetDirection(TGradientDirection value)
{
    if (FDirection == value)
        return;
    FDirection = value;
    emit Changed();
}

void TQVGaugeBlockAppearance::SetBorderColor(TColor value) { setColor(FBorderColor, value); }
void TQVGaugeBlockAppearance::SetBackGroundColor(TColor value) { setColor(FBackGroundColor, value); }
void TQVGaugeBlockAppearance::SetBlockColor(TColor value) { setColor(FBlockColor, value); }
void TQVGaugeBlockAppearance::SetBlockColorTo(TColor value) { setColor(FBlockColorTo, value); }
void TQVGaugeBlockAppearance::SetBlockColorActive(TColor value) { setColor(FBlockColorActive, value); }
void TQVGaugeBlockAppearance::SetBlockColorActiveTo(TColor value) { setColor(FBlockColorActiveTo, value); }
void TQVGaugeBlockAppearance::SetBlockBorderColor(TColor value) { setColor(FBlockBorderColor, value); }
void TQVGaugeBlockAppearance::SetBlockBorderColorActive(TColor value) { setColor(FBlockBorderColorActive, value); }

// ---------------------------------------------------------------------------
// Gradient fill
// ---------------------------------------------------------------------------

QList<TGradientBand> GradientBands(TColor color1, TColor color2, bool alongX, const QRect& rect, int steps)
{
    QList<TGradientBand> bands;
    const QColor from = rgbOf(color1);
    const QColor to = rgbOf(color2);
    // A colour that does not convert to a valid QColor gives an empty list, and FillGradientRect
    // then paints nothing.
    if (!from.isValid() || !to.isValid())
        return bands;
    if (steps <= 0)
        steps = 1;
    const double redStep = double(to.red() - from.red()) / steps;
    const double greenStep = double(to.green() - from.green()) / steps;
    const double blueStep = double(to.blue() - from.blue()) / steps;
    // The extent is one less than the width or height, because each band gets its extra pixel back
    // below. For a 6-pixel block and 64 steps the extent is 5 and bandSize about 0.08, so
    // bandLength is 0, every band is 1 pixel wide and the last starts at offset 5, the block's
    // last pixel.
    const int extent = alongX ? exclusiveRight(rect) - 1 - rect.left() : exclusiveBottom(rect) - 1 - rect.top();
    const double bandSize = double(extent) / steps;
    const int bandLength = roundEven(bandSize);
    for (int i = 0; i < steps; ++i) {
        const int start = roundEven(i * bandSize);
        // The first band has exactly the first colour, but the last stops one step short of the
        // second: red from 0 to 64 in 4 steps gives 0, 16, 32 and 48.
        const QColor color(from.red() + roundEven(i * redStep), from.green() + roundEven(i * greenStep),
                           from.blue() + roundEven(i * blueStep));
        TGradientBand band;
        band.Color = qvcolor::FromQColor(color);
        if (alongX)
            band.Rect = edges(rect.left() + start, rect.top(), rect.left() + start + bandLength + 1,
                              exclusiveBottom(rect));
        else
            band.Rect = edges(rect.left(), rect.top() + start, exclusiveRight(rect),
                              rect.top() + start + bandLength + 1);
        bands.append(band);
    }
    return bands;
}

void FillGradientRect(QPainter& painter, TColor color1, TColor color2, bool alongX, const QRect& rect, int steps)
{
    for (const TGradientBand& band : GradientBands(color1, color2, alongX, rect, steps))
        painter.fillRect(band.Rect, rgbOf(band.Color));
}

// ---------------------------------------------------------------------------
// TQVGauge
// ---------------------------------------------------------------------------

TQVGauge::TQVGauge(QWidget* parent) : QWidget(parent)
{
    FAppearance = new TQVGaugeBlockAppearance(this);
    // A border colour going from or to clNone changes InnerRect, so the block size is recalculated
    // before the repaint is requested.
    connect(FAppearance, &TQVGaugeBlockAppearance::Changed, this, [this] {
        CalcBlockSize();
        update();
    });
    FTimer = new QTimer(this);
    FTimer->setInterval(120);
    connect(FTimer, &QTimer::timeout, this, &TQVGauge::Step);
    resize(26, 26);
    // Qt delays the resize event of a widget that is not yet shown, so the sizes are calculated
    // here to make BlockRect usable at once. The timer is configured but not started.
    CalcBlockSize();
}

QString TQVGauge::Version()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((GaugeVersion >> 24) & 0xFF)
        .arg((GaugeVersion >> 16) & 0xFF)
        .arg((GaugeVersion >> 8) & 0xFF)
        .arg(GaugeVersion & 0xFF);
}

// Copies the values into the gauge's own object, so pointers from Appearance() and the Changed
// connection stay valid; the repaint follows from that signal.
void TQVGauge::SetAppearance(const TQVGaugeBlockAppearance& appearance)
{
    FAppearance->Assign(appearance);
}

void TQVGauge::SetPadding(int value)
{
    if (value < 1 || value == FPadding)
        return;
    FPadding = value;
    CalcBlockSize();
    update();
}

int TQVGauge::Interval() const
{
    return FTimer->interval();
}

void TQVGauge::SetInterval(int value)
{
    // Negative values become 0, which UpdateTimer takes as the request to stop. A positive value
    // starts the run on an enabled gauge even before Loaded.
    FTimer->setInterval(qMax(0, value));
    UpdateTimer();
}

void TQVGauge::Loaded()
{
    FActiveBlock = QPoint(BlockCount - 1, BlockCount - 1);
    CalcBlockSize();
    UpdateTimer();
}

bool TQVGauge::Animating() const
{
    return FTimer->isActive();
}

// Starting a timer that already runs restarts its current interval, so a call here can delay the
// next step but never doubles the ticks.
void TQVGauge::UpdateTimer()
{
    if (isEnabled() && FTimer->interval() > 0)
        FTimer->start();
    else
        FTimer->stop();
}

QRect TQVGauge::InnerRect() const
{
    int shrink = 2;
    if (FAppearance->BorderColor() != clNone)
        ++shrink;
    return rect().adjusted(shrink, shrink, -shrink, -shrink);
}

// Integer division drops the remainder. At 26 pixels wide with no border and a scaled padding of
// 1, the inner width is 22, the gaps take 2 and each block gets 20 / 3 = 6, leaving 2 pixels over.
void TQVGauge::CalcBlockSize()
{
    const QRect inner = InnerRect();
    const int gaps = ScaleToDpi(FPadding) * (BlockCount - 1);
    FBlockWidth = (inner.width() - gaps) / BlockCount;
    FBlockHeight = (inner.height() - gaps) / BlockCount;
}

QRect TQVGauge::BlockRect(int column, int row) const
{
    // The result starts at -1, which RepaintBlock recognises by its left edge and skips.
    if (column < 0 || row < 0 || column >= BlockCount || row >= BlockCount)
        return edges(-1, -1, -1, -1);
    const QRect inner = InnerRect();
    const int padding = ScaleToDpi(FPadding);
    // Counting from the right leaves the spare pixels at the left. In the 26-pixel example the
    // inner right edge is 24, so columns 0, 1 and 2 start at 18, 11 and 4, although the inner area
    // begins at 2.
    const int left = exclusiveRight(inner) - padding * column - (column + 1) * FBlockWidth;
    const int top = exclusiveBottom(inner) - padding * row - (row + 1) * FBlockHeight;
    return edges(left, top, left + FBlockWidth, top + FBlockHeight);
}

void TQVGauge::Step()
{
    constexpr int last = BlockCount - 1;
    const QPoint old = FActiveBlock;
    int column = old.x();
    int row = old.y();
    // Each branch follows one side of the square and its else turns the corner. From (2, 2) the
    // run is (1, 2), (0, 2), (0, 1), (0, 0), (1, 0), (2, 0), (2, 1) and back to (2, 2). The centre
    // (1, 1) matches no branch and would stay put, but no step leads there.
    if (row == last) {
        if (column > 0)
            --column;
        else
            --row;
    } else if (column == 0) {
        if (row > 0)
            --row;
        else
            ++column;
    } else if (row == 0) {
        if (column < last)
            ++column;
        else
            ++row;
    } else if (column == last) {
        if (row < last)
            ++row;
        else
            --column;
    }
    FActiveBlock = QPoint(column, row);
    // The old block needs repainting too, or it would keep its highlight. FActiveBlock is already
    // set, so both paint in their new state.
    RepaintBlock(old.x(), old.y());
    RepaintBlock(column, row);
}

void TQVGauge::RepaintBlock(int column, int row)
{
    const QRect block = BlockRect(column, row);
    if (block.left() >= 0)
        update(block.adjusted(0, 0, 1, 1));
}

void TQVGauge::PaintBlock(QPainter& painter, int column, int row)
{
    const bool active = QPoint(column, row) == FActiveBlock;
    const TColor color = active ? FAppearance->BlockColorActive() : FAppearance->BlockColor();
    const TColor colorTo = active ? FAppearance->BlockColorActiveTo() : FAppearance->BlockColorTo();
    const TColor border = active ? FAppearance->BlockBorderColorActive() : FAppearance->BlockBorderColor();
    const QRect block = BlockRect(column, row);
    // Two set colours give a gradient and the first alone a flat fill. If the first is clNone
    // nothing is filled, even when the second is set.
    if (colorTo != clNone && color != clNone)
        FillGradientRect(painter, color, colorTo, FAppearance->Direction() == TGradientDirection::gdHorizontal, block,
                         FAppearance->GradientSteps());
    else if (color != clNone)
        painter.fillRect(block, rgbOf(color));
    if (border != clNone) {
        painter.setPen(rgbOf(border));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline drawn by drawRect is one pixel wider and taller than its rectangle,
        // so the rectangle is reduced to keep the line inside the block.
        painter.drawRect(block.adjusted(0, 0, -1, -1));
    }
}

void TQVGauge::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The loop below visits the whole grid on every paint; the clip limits the drawing to the area
    // that was invalidated, after a step just two blocks.
    painter.setClipRegion(event->region());
    if (FAppearance->BackGroundColor() != clNone)
        painter.fillRect(rect(), rgbOf(FAppearance->BackGroundColor()));
    if (FAppearance->BorderColor() != clNone) {
        painter.setPen(rgbOf(FAppearance->BorderColor()));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    for (int column = 0; column < BlockCount; ++column)
        for (int row = 0; row < BlockCount; ++row)
            PaintBlock(painter, column, row);
}

void TQVGauge::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    CalcBlockSize();
}

void TQVGauge::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // The highlight returns to the start both on disabling and on enabling, so a disabled
        // gauge rests with the top-left block lit and a new run begins there.
        FActiveBlock = QPoint(BlockCount - 1, BlockCount - 1);
        UpdateTimer();
        update();
    }
}

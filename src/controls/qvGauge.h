#pragma once
// TQVGauge: a small animated busy indicator. A square of 3 × 3 blocks in
// which one lit block runs clockwise around the eight border blocks while
// the control is enabled; the centre block is never lit.
//
// Blocks are addressed as (column, row), counted from the right and the
// bottom edge: (2, 2) is the top-left block on screen, where the run
// starts. Lengths given at 96 DPI (Padding) go through ScaleToDpi.
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include "qvcolor.h"

class QPainter;
class QTimer;

enum class TGradientDirection { gdHorizontal, gdVertical };

// The colours of the blocks. clNone leaves that part unpainted.
class TQVGaugeBlockAppearance : public QObject
{
    Q_OBJECT
public:
    explicit TQVGaugeBlockAppearance(QObject* owner = nullptr);

    // Copies every colour, the direction and the gradient steps (not the
    // owner or its change notification).
    void Assign(const TQVGaugeBlockAppearance& source);

    int GradientSteps() const { return FSteps; }
    TGradientDirection Direction() const { return FDirection; }
    void SetDirection(TGradientDirection value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    TColor BackGroundColor() const { return FBackGroundColor; }
    void SetBackGroundColor(TColor value);
    TColor BlockColor() const { return FBlockColor; }
    void SetBlockColor(TColor value);
    TColor BlockColorTo() const { return FBlockColorTo; }
    void SetBlockColorTo(TColor value);
    TColor BlockColorActive() const { return FBlockColorActive; }
    void SetBlockColorActive(TColor value);
    TColor BlockColorActiveTo() const { return FBlockColorActiveTo; }
    void SetBlockColorActiveTo(TColor value);
    TColor BlockBorderColor() const { return FBlockBorderColor; }
    void SetBlockBorderColor(TColor value);
    TColor BlockBorderColorActive() const { return FBlockBorderColorActive; }
    void SetBlockBorderColorActive(TColor value);

signals:
    // A published value changed (the gauge repaints).
    void Changed();

private:
    void setColor(TColor& field, TColor value);

    int FSteps = 64;
    TGradientDirection FDirection = TGradientDirection::gdHorizontal;
    TColor FBorderColor = clNone;
    TColor FBackGroundColor = clNone;
    TColor FBlockColor = TColor(0xDDC7B3);
    TColor FBlockColorTo = clNone;
    TColor FBlockColorActive = TColor(0xC7A383);
    TColor FBlockColorActiveTo = clNone;
    TColor FBlockBorderColor = clNone;
    TColor FBlockBorderColorActive = clNone;
};

// One band of a gradient fill: its rectangle and colour.
struct TGradientBand
{
    QRect Rect;
    TColor Color = clNone;
};

// The bands FillGradientRect paints: Steps bands (0 counts as 1) from
// color1 towards color2 along x (alongX) or y; each band is one pixel longer
// than the rounded band size, so that neighbours overlap and no gap shows.
QList<TGradientBand> GradientBands(TColor color1, TColor color2, bool alongX, const QRect& rect, int steps);
void FillGradientRect(QPainter& painter, TColor color1, TColor color2, bool alongX, const QRect& rect, int steps);

class TQVGauge : public QWidget
{
    Q_OBJECT
public:
    // The number of blocks per side.
    static constexpr int BlockCount = 3;

    explicit TQVGauge(QWidget* parent = nullptr);

    // "1.0.1.0", from the version constant $01000100.
    static QString Version();

    TQVGaugeBlockAppearance* Appearance() const { return FAppearance; }
    void SetAppearance(const TQVGaugeBlockAppearance& appearance);
    // Gap between the blocks in 96-DPI pixels; values below 1 are ignored.
    int Padding() const { return FPadding; }
    void SetPadding(int value);
    // Timer interval in ms (0: no animation).
    int Interval() const;
    void SetInterval(int value);

    // Called by the owner once the properties are set: the run starts at the
    // top-left block and animates while the control is enabled.
    void Loaded();

    // The client rectangle shrunk by 2 pixels on each side, and by 1 more
    // when a border colour is set.
    QRect InnerRect() const;
    int BlockWidth() const { return FBlockWidth; }
    int BlockHeight() const { return FBlockHeight; }
    // The rectangle of a block; (-1, -1, -1, -1) as left, top, right,
    // bottom for a block outside the square.
    QRect BlockRect(int column, int row) const;
    QPoint ActiveBlock() const { return FActiveBlock; }
    // One step of the run (the timer's tick).
    void Step();
    bool Animating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CalcBlockSize();
    void PaintBlock(QPainter& painter, int column, int row);
    void RepaintBlock(int column, int row);
    void UpdateTimer();

    TQVGaugeBlockAppearance* FAppearance = nullptr;
    int FPadding = 1;
    QTimer* FTimer = nullptr;
    int FBlockHeight = 0;
    int FBlockWidth = 0;
    QPoint FActiveBlock{2, 2};
};

#pragma once
// The data of a diagram, apart from any widget: blocks (shapes with text),
// lines (connectors that may link two blocks) and groups. Every element is
// one record; the scene items paint records, the undo stack keeps copies of
// them and the stream text is written from them.
#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "qvcolor.h"

// Restrictions of an element, in their stored order; a set is a bit mask of
// (1 << restriction).
enum TControlRestriction {
    crNoMove,
    crNoResize,
    crNoRotation,
    crNoEdit,
    crNoDelete,
    crKeepRatio,
    crNoClipboard,
    crNoSelect,
};
using TControlRestrictions = quint32;
constexpr TControlRestrictions RestrictionBit(TControlRestriction r) { return 1u << r; }
constexpr TControlRestrictions kAllRestrictions = (1u << (crNoSelect + 1)) - 1;

// Arrow heads at the ends of a line.
enum TArrowShape { asNone, asSolidArrow, asLineArrow, asDiamond, asRectangle, asEllipse };

// Alignment and same-size modes for selected blocks.
enum TBlockAlignment {
    baLeft,
    baRight,
    baTop,
    baBottom,
    baHorzCenter,
    baVertCenter,
    baSameWidth,
    baSameHeight,
    baSameSize,
};

// Alignment of a text cell (0 left, 1 right, 2 centre).
enum class DiagramTextAlignment { Left, Right, Center };

// Font style bits of an element's font.
enum DiagramFontStyle : quint8 {
    DiagramBold = 1,
    DiagramItalic = 2,
    DiagramUnderline = 4,
    DiagramStrikeOut = 8,
};
constexpr quint8 kAllFontStyles = DiagramBold | DiagramItalic | DiagramUnderline | DiagramStrikeOut;

enum class DiagramElementKind { Block, Line, Group };

enum class DiagramBlockShape {
    Rectangle,
    RoundRect,
    Ellipse,
    Diamond,
    Parallelogram,
    Hexagon,
    Triangle,
};

// Straight lines run through their corner points; side lines bend at right
// angles; arcs curve through one control point.
enum class DiagramLineKind { Straight, SideLine, Arc };

enum class DiagramPenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };

enum class DiagramGradient { None, Horizontal, Vertical, ForwardDiagonal, BackwardDiagonal, Radial };

struct DiagramTextCell
{
    QString text;
    DiagramTextAlignment alignment = DiagramTextAlignment::Center;
    bool operator==(const DiagramTextCell&) const = default;
};

struct DiagramFont
{
    QString name = QStringLiteral("Sans Serif");
    int size = 10; // points
    quint8 style = 0; // DiagramFontStyle bits
    TColor color = clBlack;
    bool operator==(const DiagramFont&) const = default;
};

struct DiagramPen
{
    TColor color = clBlack;
    double width = 1.0;
    DiagramPenStyle style = DiagramPenStyle::Solid;
    bool operator==(const DiagramPen&) const = default;
};

struct DiagramArrow
{
    TArrowShape shape = asNone;
    double size = 10.0;
    bool operator==(const DiagramArrow&) const = default;
};

struct DiagramElementData
{
    int id = 0; // unique within a diagram, at least 1
    DiagramElementKind kind = DiagramElementKind::Block;
    int z = 0; // stacking order; higher is in front
    int parentGroup = 0; // id of the group holding this element, 0 for none
    TControlRestrictions restrictions = 0;
    DiagramFont font;
    DiagramPen pen;
    QList<DiagramTextCell> textCells;

    // Blocks.
    DiagramBlockShape shape = DiagramBlockShape::Rectangle;
    QRectF rect; // scene coordinates
    double minWidth = 0;
    double minHeight = 0;
    TColor fillColor = clWhite; // clNone: not filled
    DiagramGradient gradient = DiagramGradient::None;
    TColor gradientColor = clWhite; // the gradient's end colour
    bool shadow = false;
    TColor shadowColor = clGray;
    double shadowOffset = 4;
    QByteArray picture; // the picture file's bytes (PNG, JPEG, ...), empty for none

    // Lines. An end linked to a block follows the block; its point is only
    // kept for a free end.
    DiagramLineKind lineKind = DiagramLineKind::Straight;
    QPointF sourcePoint;
    QPointF targetPoint;
    int sourceBlock = 0;
    int targetBlock = 0;
    QList<QPointF> points; // corner points (straight), or the control point (arc)
    DiagramArrow sourceArrow;
    DiagramArrow targetArrow;
    // A line moved without the blocks it links keeps its links, and a line end
    // released over a block links to it.
    bool keepLinks = false;

    bool isBlock() const { return kind == DiagramElementKind::Block; }
    bool isLine() const { return kind == DiagramElementKind::Line; }
    bool isGroup() const { return kind == DiagramElementKind::Group; }
    bool has(TControlRestriction r) const { return (restrictions & RestrictionBit(r)) != 0; }
    void set(TControlRestriction r, bool on);

    bool operator==(const DiagramElementData&) const = default;
};

// The whole diagram: its elements in stacking order (back to front).
struct DiagramDocument
{
    QList<DiagramElementData> elements;
    bool operator==(const DiagramDocument&) const = default;
};

namespace qvdiagram {

// Limits that keep a hostile or damaged diagram from exhausting memory.
constexpr qsizetype kMaxStreamTextLength = 256 * 1024 * 1024;
constexpr int kMaxElements = 100000;
constexpr int kMaxTextCells = 64;
constexpr qsizetype kMaxCellTextLength = 1024 * 1024;
constexpr int kMaxLinePoints = 4096;
constexpr qsizetype kMaxPictureBytes = 32 * 1024 * 1024;
// The pictures of all blocks together: written as base64 they stay well
// inside the stream text the reader takes, with room for everything else.
constexpr qsizetype kMaxDiagramPictureBytes = 160 * 1024 * 1024;
static_assert(kMaxDiagramPictureBytes / 3 * 4 + 32 * 1024 * 1024 < kMaxStreamTextLength);
constexpr int kMaxGroupDepth = 64;
constexpr double kMaxCoordinate = 1.0e7;
constexpr double kMaxPenWidth = 100;
constexpr int kMaxFontSize = 1000;
constexpr qsizetype kMaxFontNameLength = 256;
constexpr double kMaxArrowSize = 1000;
constexpr double kMaxShadowOffset = 1000;

// A new element's record with the defaults of its kind (a block has one empty
// text cell; a line has none).
DiagramElementData NewBlock(DiagramBlockShape shape, const QRectF& rect);
DiagramElementData NewLine(DiagramLineKind kind, const QPointF& from, const QPointF& to);
DiagramElementData NewGroup();

// Checks the links of a document: unique ids, links that name blocks, group
// parents that name groups, no cycles and no deeper nesting than allowed.
// On failure gives a short reason.
bool ValidateDocument(const DiagramDocument& document, QString* reason);

} // namespace qvdiagram

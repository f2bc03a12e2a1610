// Painting and printing of TSPBasePlanner, and the drawing helpers the
// views share.
#include "SPPlanners.h"
#include "SPViewSupport.h"
#include "qvcolor.h"
#include "qvdatetime.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cmath>

// One title shared by all planners of the process. PrintHeader writes it in bold into the strip of
// two text heights that it keeps free above the header cells, so it has to be set before Print is
// called.
QString PrintTitle;

// The pictures are built into the library; a static library needs its
// resources registered by hand.
static void initPlannerResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays at file scope and
    // out of the anonymous namespaces below.
    Q_INIT_RESOURCE(SPPlanners);
}

// ---- Image list -------------------------------------------------------------

TSPImageList::TSPImageList(QSize imageSize, QObject* parent) : QObject(parent), FSize(imageSize) {}

int TSPImageList::Add(const QPixmap& image)
{
    // Stored pictures all have the size FSize, which lets Draw work out clips without looking at
    // the single picture. The aspect ratio is given up for that: a 32 x 16 picture in a 16 x 16
    // list is squeezed to half its width.
    FImages.append(image.size() == FSize ? image
                                         : image.scaled(FSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    emit Changed();
    return Count() - 1;
}

void TSPImageList::Clear()
{
    // Clearing an empty list emits no Changed, so listeners are not made to repaint for nothing.
    if (FImages.isEmpty())
        return;
    FImages.clear();
    emit Changed();
}

void TSPImageList::Draw(QPainter& canvas, int x, int y, int index, const TSPRect& clip) const
{
    if (index < 0 || index >= Count())
        return;
    // An empty clip means no clipping at all: the picture is drawn whole, not skipped.
    if (clip.IsEmpty()) {
        canvas.drawPixmap(x, y, FImages[index]);
        return;
    }
    const TSPRect target = TSPRect(x, y, x + Width(), y + Height()).Intersected(clip);
    if (target.IsEmpty())
        return;
    // The source part is shifted by what the clip cuts off at the left and top. A picture at x =
    // 10 with a clip starting at 14 is drawn from its own column 4 onwards, so it is cut and not
    // squeezed.
    canvas.drawPixmap(target.ToQRect(), FImages[index],
                      QRect(target.Left - x, target.Top - y, target.Width(), target.Height()));
}

const TSPImageList* SPImageListOf(const QObject* images)
{
    // The cast gives null for a null pointer and for an object of another class, so callers need
    // only the one null check before they draw.
    return qobject_cast<const TSPImageList*>(images);
}

// ---- Colours ----------------------------------------------------------------

TColor SPColorToRGB(TColor color)
{
    // Both special values end as white here, before the system colour test. Code for which clNone
    // means "paint nothing" has to test for it before converting, as DrawCells does with a
    // column's back colour.
    if (color == clNone || color == clDefault)
        return clWhite;
    // System colours are looked up on every call, so a colour resolved here follows the present
    // palette and should not be kept for long.
    if (qvcolor::IsSystemColor(color))
        return qvcolor::FromQColor(qvcolor::ToQColor(color));
    return color & 0xFFFFFF;
}

QColor SPQColor(TColor color)
{
    const quint32 rgb = static_cast<quint32>(SPColorToRGB(color));
    // A TColor holds red in its lowest byte and blue in the third: 0x0000FF is pure red and
    // becomes QColor(255, 0, 0). Reading it as 0xRRGGBB would swap red and blue.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor BlendColors(TColor c1, TColor c2)
{
    const quint32 a = static_cast<quint32>(SPColorToRGB(c1));
    const quint32 b = static_cast<quint32>(SPColorToRGB(c2));
    // Each channel is halved before the sum, so no carry runs into the next one, and the mask
    // removes the bit that the shift brings in from the neighbouring channel. The halves are
    // rounded down: white blended with white gives 0xFEFEFE, not 0xFFFFFF.
    return static_cast<TColor>(((a >> 1) & 0x7F7F7F7Fu) + ((b >> 1) & 0x7F7F7F7Fu));
}

namespace {

// The text up to the last boundary between two characters as seen at or
// before limit, looked for in a slice a little longer than the limit.
QString cutBetweenCharacters(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // The 32 extra units let the finder see how a character goes on beyond the limit, without
    // searching a very long text to its end.
    const QString slice = text.left(limit + 32);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, slice);
    finder.setPosition(int(limit));
    // With limit 16 and a surrogate pair at positions 15 and 16, position 16 lies inside a
    // character, and the cut moves back to 15.
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    // The finder reports -1 when it has no position, and left() with a negative count would return
    // the whole text, so the value is kept at 0 or more.
    return text.left(std::max<qsizetype>(0, finder.position()));
}

qsizetype lineLimit(int width)
{
    // A generous bound of two characters per pixel plus 16, so 100 pixels allow 216 characters. It
    // spares the layout of very long texts and needs no font; a negative width counts as 0 and
    // still allows 16.
    return 2 * qsizetype(std::max(0, width)) + 16;
}

} // namespace

QString SPTextForWidth(const QString& text, int width)
{
    // Nothing is measured and no ellipsis is added: the result may still be wider than width, and
    // the caller has to clip it.
    return cutBetweenCharacters(text, lineLimit(width));
}

QString SPTextForBox(const QString& text, int width, int height, int lineHeight)
{
    // One line is added for the last line that is only partly in sight: a height of 50 with lines
    // of 16 gives 3 + 1 = 4. A line height of 0 is taken as 1 to avoid dividing by zero.
    const qsizetype lines = std::max(0, height) / std::max(1, lineHeight) + 1;
    qsizetype limit = lines * lineLimit(width);
    // Every line break starts a new line of the box.
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < std::min(limit, text.size()); ++i) {
        // The break that would open a line below the box ends the text. With 4 lines the fourth
        // line break is the cut, which leaves four lines; the counter goes up only at a line
        // break, because of the order of the two tests.
        if (text.at(i) == QLatin1Char('\n') && ++breaks >= lines) {
            limit = i;
            break;
        }
    }
    return cutBetweenCharacters(text, limit);
}

// ---- Today ------------------------------------------------------------------

SPTodayWatch::SPTodayWatch(QWidget* view) : FView(view), FToday(qvdt::Today())
{
    // The timer fires once and Check starts it again, so each wait is worked out from the time at
    // that moment.
    FTimer.setSingleShot(true);
    // The view is the context object of the connection, so no call reaches Check once the view is
    // destroyed.
    QObject::connect(&FTimer, &QTimer::timeout, view, [this] { Check(); });
    Arm();
}

void SPTodayWatch::Check()
{
    const TDateTime today = qvdt::Today();
    // Any difference counts, not only a later day, so a clock that is set back is noticed too.
    if (today != FToday) {
        FToday = today;
        FView->update();
        // A scroll area shows its contents in its viewport, a widget of its own, which update() on
        // the area itself does not repaint.
        if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(FView))
            scrolled->viewport()->update();
    }
    // Armed again whether or not the day has changed; without this the watch would stop after its
    // first look.
    Arm();
}

int SPMsToNextDayLook()
{
    // A TDateTime counts days, so the difference is a fraction of a day and is multiplied by the
    // 86400000 milliseconds of a day.
    const double toMidnight = (qvdt::Today() + 1 - qvdt::Now()) * 86400000.0;
    // At noon the result is 60000, at 23:59:30 it is 30050. The upper limit makes a changed clock
    // or a wake from sleep show within about a minute; the extra 50 ms put the look just after
    // midnight, and the lower limit prevents a run of zero waits.
    return static_cast<int>(std::clamp(toMidnight + 50, 50.0, 60000.0));
}

void SPTodayWatch::Arm()
{
    FTimer.start(SPMsToNextDayLook());
}

// ---- Fills ------------------------------------------------------------------

void GradientFill(QPainter& canvas, const TSPRect& rect, TColor fromColor, TColor toColor, bool horizontal)
{
    if (rect.IsEmpty())
        return;
    QLinearGradient gradient;
    // The colours run from edge to edge of rect. The coordinate across the direction is the same
    // at both ends, so its value does not matter.
    if (horizontal) {
        gradient.setStart(rect.Left, 0);
        gradient.setFinalStop(rect.Right, 0);
    } else {
        gradient.setStart(0, rect.Top);
        gradient.setFinalStop(0, rect.Bottom);
    }
    gradient.setColorAt(0, SPQColor(fromColor));
    gradient.setColorAt(1, SPQColor(toColor));
    canvas.fillRect(rect.ToQRect(), QBrush(gradient));
}

QColor LightCellColor(TColor color, bool lighter)
{
    // Two blends with white leave a quarter of the colour, and the lighter form an eighth. A
    // channel of 0 becomes 127, then 190, and 222 when lighter.
    TColor mixed = BlendColors(BlendColors(color, clWhite), clWhite);
    if (lighter)
        mixed = BlendColors(mixed, clWhite);
    return SPQColor(mixed);
}

void DrawLightCell(QPainter& canvas, const TSPRect& rect, TColor color, bool lighter)
{
    // The fill comes from LightCellColor, so code that needs the cell's colour, for instance to
    // choose a text colour on it, gets the same value there.
    canvas.fillRect(rect.ToQRect(), LightCellColor(color, lighter));
}

QColor SPTextColorOn(const QColor& background)
{
    return qvcolor::LegibleOn(SPQColor(clWindowText), background);
}

void DrawGreyCell(QPainter& canvas, const TSPRect& rect, TColor color, bool darker)
{
    TColor mixed = BlendColors(BlendColors(color, clWhite), clWhite);
    // This blends the full colour back in, which raises its share from a quarter to five eighths
    // before the silver is added.
    if (darker)
        mixed = BlendColors(mixed, color);
    // Silver makes up half of the result. The other half holds an eighth of the colour, or five
    // sixteenths in the darker form, and white for the rest.
    mixed = BlendColors(mixed, clSilver);
    canvas.fillRect(rect.ToQRect(), SPQColor(mixed));
}

void DrawKindBar(QPainter& canvas, const TSPRect& rect, int kind)
{
    if (rect.IsEmpty())
        return;
    // Kinds 0, 1 and 3 have their own look. Kind 2 and every unknown number share the blue of the
    // default branch, so a new kind shows as blue until it gets a case.
    switch (kind) {
    case 0:
        canvas.fillRect(rect.ToQRect(), Qt::white);
        break;
    case 1:
        // The picture serves as a texture and is repeated from the painter's brush origin, not
        // from the corner of rect, so the pattern does not start afresh with each bar.
        canvas.fillRect(rect.ToQRect(), QBrush(SPBitmap(QStringLiteral("SPOUTOFOFFICE"))));
        break;
    case 3:
        canvas.fillRect(rect.ToQRect(), SPQColor(clPurple));
        break;
    default:
        canvas.fillRect(rect.ToQRect(), SPQColor(clBlue));
        break;
    }
}

// ---- Pictures ---------------------------------------------------------------

QImage SPBitmap(const QString& name)
{
    // The cache grows by one entry per name and is never emptied. It has no lock, so calls have to
    // stay on one thread.
    static QHash<QString, QImage> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return found.value();
    static bool registered = false;
    // Registration has to come before the first picture is loaded, since the resource paths cannot
    // be found until then.
    if (!registered) {
        initPlannerResources();
        registered = true;
    }
    QImage image(QStringLiteral(":/planner/%1.png").arg(name));
    // A picture that failed to load is kept as a null image too: the name is not tried again, and
    // callers have to cope with a null result.
    cache.insert(name, image);
    return image;
}

void DrawScrollArrows(QPainter& canvas, const TSPRect& rect, bool up, bool down, bool leftSide)
{
    // The right-hand arrows start 20 pixels inside the right edge. On the left side the pictures
    // with RIGHT in their names are used, and on the right side those with LEFT.
    const int x = leftSide ? rect.Left : rect.Right - 20;
    if (up)
        canvas.drawImage(x, rect.Top, SPBitmap(leftSide ? QStringLiteral("SPBARUPRIGHT") : QStringLiteral("SPBARUPLEFT")));
    // Only the top 8 pixel rows of this picture fall within rect; anything taller would reach
    // below it.
    if (down)
        canvas.drawImage(x, rect.Bottom - 8,
                         SPBitmap(leftSide ? QStringLiteral("SPBARDOWNRIGHT") : QStringLiteral("SPBARDOWNLEFT")));
}

void DrawGlow(QPainter& canvas, const TSPRect& rect)
{
    const QImage glow = SPBitmap(QStringLiteral("SPGLOW"));
    // A missing picture has height 0 and would pass the height test, so it is caught first. In a
    // rect lower than the picture the glow is left out, not squashed.
    if (glow.isNull() || glow.height() > rect.Height() || rect.Width() <= 0)
        return;
    // The picture is stretched to the full width but keeps its height, and it sits on the bottom
    // edge.
    canvas.drawImage(QRect(rect.Left, rect.Bottom - glow.height(), rect.Width(), glow.height()), glow);
}

QImage GetMoreBitmap(const QWidget* target)
{
    // Without a widget the left-to-right picture is used.
    const bool mirrored = target && target->layoutDirection() == Qt::RightToLeft;
    return SPBitmap(mirrored ? QStringLiteral("SPMORERTL") : QStringLiteral("SPMORELTR"));
}

// Stacks the icons in columns from the top, starting at the left edge or, with rightAligned, at
// the right, and then takes the room they used off rect. The caller can write its text into what
// is left.
void DrawItemIcons(QPainter& canvas, TSPRect& rect, const TSPImageList* images, const TSPPlanIcons* icons,
                   bool rightAligned)
{
    // In this case rect stays as it was, without even the gap taken off further down.
    if (!images || !icons || images->Count() == 0)
        return;
    const int width = images->Width();
    const int height = images->Height();
    int columnLeft = rightAligned ? rect.Right - width : rect.Left;
    int y = rect.Top;
    bool first = true;
    bool drawn = false;
    int lastColumnLeft = columnLeft;
    for (int i = 0; i < icons->Count(); ++i) {
        const int index = icons->Items(i);
        // An index without a picture is passed over before any position moves, so it leaves no
        // hole in the column.
        if (index < 0 || index >= images->Count())
            continue;
        // A picture that would reach the bottom edge starts a new column: with 16 pixel pictures
        // in a height of 40, the third one moves on. The first picture is exempt, so a low rect
        // still shows it, cut off at the bottom.
        if (!first && y + height >= rect.Bottom) {
            y = rect.Top;
            columnLeft += rightAligned ? -width : width;
        }
        first = false;
        // Columns move one way only, so once one lies outside rect the later ones do too, and
        // their icons are dropped. lastColumnLeft keeps the last column really drawn, which the
        // text has to clear.
        const bool columnInside = columnLeft >= rect.Left && columnLeft + width <= rect.Right;
        if (columnInside) {
            images->Draw(canvas, columnLeft, y, index, TSPRect(columnLeft, y, columnLeft + width, rect.Bottom));
            drawn = true;
            lastColumnLeft = columnLeft;
        }
        y += height;
    }
    if (rightAligned) {
        const int edge = drawn ? lastColumnLeft : rect.Right;
        // With Right = 100 and one column of 16 pixels the column starts at 84 and the new right
        // edge is 83. The limit keeps a narrow rect from turning inside out; the one pixel goes
        // even when no icon was drawn.
        rect.Right = std::max(rect.Left, edge - 1);
    } else {
        const int edge = drawn ? lastColumnLeft + width : rect.Left;
        // With Left = 10 and one column of 16 pixels the text begins at 28. As on the other side,
        // the gap is taken off even when nothing was drawn.
        rect.Left = std::min(rect.Right, edge + 2);
    }
}

namespace {

// The 4 x 4 shadow tiles: black with these alpha values, rows top to
// bottom.
using ShadowAlpha = std::array<std::array<int, 4>, 4>;

QImage shadowTile(const ShadowAlpha& alpha)
{
    // Black has colour channels of 0 whatever its alpha, so the plain qRgba values are valid
    // premultiplied pixels as they stand.
    QImage tile(4, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            tile.setPixel(x, y, qRgba(0, 0, 0, alpha[size_t(y)][size_t(x)]));
    }
    return tile;
}

// DrawShadow stretches RightEdge downwards and BottomEdge sideways, so the rows of the first and
// the columns of the second have to stay alike; the corner tiles are drawn at their own size.
struct ShadowTiles
{
    QImage UpperCorner = shadowTile(
        {{{0x0a, 0x07, 0x04, 0x01}, {0x1e, 0x16, 0x0b, 0x04}, {0x3c, 0x2d, 0x16, 0x07}, {0x50, 0x3c, 0x1e, 0x0a}}});
    QImage RightEdge = shadowTile(
        {{{0x5a, 0x44, 0x22, 0x0b}, {0x5a, 0x44, 0x22, 0x0b}, {0x5a, 0x44, 0x22, 0x0b}, {0x5a, 0x44, 0x22, 0x0b}}});
    QImage LowerRightCorner = shadowTile(
        {{{0x50, 0x3c, 0x1e, 0x0a}, {0x3c, 0x2d, 0x16, 0x07}, {0x1e, 0x16, 0x0b, 0x04}, {0x0a, 0x07, 0x04, 0x01}}});
    QImage BottomEdge = shadowTile(
        {{{0x5a, 0x5a, 0x5a, 0x5a}, {0x44, 0x44, 0x44, 0x44}, {0x22, 0x22, 0x22, 0x22}, {0x0b, 0x0b, 0x0b, 0x0b}}});
    QImage LowerLeftCorner = shadowTile(
        {{{0x0a, 0x1e, 0x3c, 0x50}, {0x07, 0x16, 0x2d, 0x3c}, {0x04, 0x0b, 0x16, 0x1e}, {0x01, 0x04, 0x07, 0x0a}}});
};

} // namespace

void DrawShadow(QPainter& canvas, const TSPRect& rect)
{
    // The tiles are built on the first call and shared by all later ones.
    static const ShadowTiles tiles;
    canvas.save();
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Right and Bottom are the first coordinates outside rect, so the shadow lies in the 4 pixels
    // beyond the right and lower edges. The caller has to leave that room free and unclipped.
    canvas.drawImage(rect.Right, rect.Top, tiles.UpperCorner);
    // The corner above takes the first 4 pixels, and the edge tile fills only what is left. At a
    // height of 4 or less nothing is left, and the stretched part is skipped.
    if (rect.Height() > 4)
        canvas.drawImage(QRect(rect.Right, rect.Top + 4, 4, rect.Height() - 4), tiles.RightEdge);
    canvas.drawImage(rect.Right, rect.Bottom, tiles.LowerRightCorner);
    if (rect.Width() > 4)
        canvas.drawImage(QRect(rect.Left + 4, rect.Bottom, rect.Width() - 4, 4), tiles.BottomEdge);
    canvas.drawImage(rect.Left, rect.Bottom, tiles.LowerLeftCorner);
    canvas.restore();
}

// ---- Edges ------------------------------------------------------------------

namespace {

void edgeLines(QPainter& canvas, const TSPRect& r, int sides, const QColor& topLeft, const QColor& bottomRight)
{
    if (r.IsEmpty())
        return;
    if (sides & esLeft)
        canvas.fillRect(QRect(r.Left, r.Top, 1, r.Height()), topLeft);
    if (sides & esTop)
        canvas.fillRect(QRect(r.Left, r.Top, r.Width(), 1), topLeft);
    // The right and bottom lines come after the left and top ones, so they own the corners they
    // share: the pixel at the top right gets bottomRight.
    if (sides & esRight)
        canvas.fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), bottomRight);
    if (sides & esBottom)
        canvas.fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), bottomRight);
}

} // namespace

void SPDrawEdge(QPainter& canvas, const TSPRect& rect, TSPEdge edge, int sides)
{
    const QColor light = SPQColor(clBtnHighlight);
    const QColor shadow = SPQColor(clBtnShadow);
    switch (edge) {
    case edRaisedInner:
        edgeLines(canvas, rect, sides, light, shadow);
        break;
    case edSunkenOuter:
        edgeLines(canvas, rect, sides, shadow, light);
        break;
    case edEtched: {
        edgeLines(canvas, rect, sides, shadow, light);
        // The second line moves in only on the sides that are drawn; on the others it runs on to
        // the edge. DrawHeader's strip of height 2 with esTop thus gets a dark line at its top and
        // a light one just below.
        TSPRect inner = rect;
        if (sides & esLeft)
            ++inner.Left;
        if (sides & esTop)
            ++inner.Top;
        if (sides & esRight)
            --inner.Right;
        if (sides & esBottom)
            --inner.Bottom;
        edgeLines(canvas, inner, sides, light, shadow);
        break;
    }
    }
}

void SPCanvasRectangle(QPainter& canvas, const TSPRect& rect)
{
    if (rect.IsEmpty())
        return;
    // With Qt::NoBrush this paints nothing, which callers use to draw an outline over a surface
    // that is already filled.
    canvas.fillRect(rect.ToQRect(), canvas.brush());
    const QPen pen = canvas.pen();
    if (pen.style() == Qt::NoPen)
        return;
    // A pen of width 0 is drawn as 1, so the outline has a real width to be moved in by.
    const double width = std::max(1.0, pen.widthF());
    const double half = width / 2.0;
    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    QPen outline = pen;
    outline.setWidthF(width);
    outline.setJoinStyle(Qt::MiterJoin);
    canvas.setPen(outline);
    // A pen covers half its width on each side of its path, so the path is moved in by that half.
    // With a width of 4 and a rect from 0 to 100 it runs from 2 to 98, and the line stays inside.
    canvas.drawRect(QRectF(rect.Left + half, rect.Top + half, std::max(0.0, rect.Width() - width),
                           std::max(0.0, rect.Height() - width)));
    canvas.restore();
}

// ---- Themed backgrounds -----------------------------------------------------

namespace {

// One switch for all planners. Changing it repaints nothing by itself; FillBackground reads it at
// the next painting.
bool useVisualStyles = true;

// Element classes of the themed backgrounds.
enum ThemeClass { tcRebar = 1, tcEdit, tcTab, tcTreeView, tcTrackBar, tcWindow, tcTaskBand };
enum ThemePart { tpRoot = 0, tpPane = 9, tpBody = 10, tpThumb = 3, tpCaption = 1, tpFlashButton = 2 };
// Normal and active share the value 1, hot and inactive the value 2, so a state means something
// only together with its class.
enum ThemeState { tsNormalState = 1, tsHotState = 2, tsActiveState = 1, tsInactiveState = 2 };

// The two colours of an element's surface (top and bottom).
std::pair<QColor, QColor> elementColors(const TSPBasePlanner::ThemeElement& element, const QPalette& palette)
{
    // Only Class and State choose the colours. Part matters where two elements are compared, as in
    // BackgroundSurface.
    switch (element.Class) {
    case tcRebar:
        return {palette.color(QPalette::Button).lighter(108), palette.color(QPalette::Button)};
    case tcTab:
        return {palette.color(QPalette::Window).lighter(104), palette.color(QPalette::Window)};
    case tcTrackBar:
        if (element.State == tsHotState)
            return {palette.color(QPalette::Highlight).lighter(170), palette.color(QPalette::Highlight).lighter(135)};
        return {palette.color(QPalette::Button).lighter(115), palette.color(QPalette::Button).darker(105)};
    case tcWindow:
        if (element.State == tsActiveState)
            return {palette.color(QPalette::Highlight).lighter(120), palette.color(QPalette::Highlight)};
        return {palette.color(QPalette::Mid).lighter(130), palette.color(QPalette::Mid)};
    case tcTaskBand:
        // These two colours are fixed and not taken from the palette, so the flash caption looks
        // the same under every colour scheme.
        return {QColor(255, 205, 130), QColor(240, 160, 60)};
    case tcEdit:
    case tcTreeView:
    default:
        // The same colour at top and bottom makes the gradient a flat surface.
        return {palette.color(QPalette::Base), palette.color(QPalette::Base)};
    }
}

} // namespace

bool TSPBasePlanner::UseVisualStyles()
{
    return useVisualStyles;
}

void TSPBasePlanner::SetUseVisualStyles(bool value)
{
    useVisualStyles = value;
}

TSPBasePlanner::ThemeElement TSPBasePlanner::GetThemeElement() const
{
    switch (FThemeStyle) {
    case tsRebar:
        return {tcRebar, tpRoot, 0};
    case tsTabSheet:
        // With a single border this is the same element GetThemeFrameElement returns for a tab
        // sheet, so background and frame count as one surface; without it they differ.
        return {tcTab, FBorderStyle == bsSingle ? tpPane : tpBody, 0};
    case tsTreeView:
        return {tcTreeView, tpRoot, 0};
    case tsTrackThumb:
        return {tcTrackBar, tpThumb, tsNormalState};
    case tsTrackThumbHot:
        return {tcTrackBar, tpThumb, tsHotState};
    case tsActiveCaption:
        return {tcWindow, tpCaption, tsActiveState};
    case tsInactiveCaption:
        return {tcWindow, tpCaption, tsInactiveState};
    case tsFlashCaption:
        return {tcTaskBand, tpFlashButton, 0};
    }
    // Reached only for a style value outside the list above, which is then treated like tsRebar.
    return {tcRebar, tpRoot, 0};
}

TSPBasePlanner::ThemeElement TSPBasePlanner::GetThemeFrameElement() const
{
    switch (FThemeStyle) {
    case tsRebar:
        return {tcEdit, tpRoot, 0};
    case tsTabSheet:
        return {tcTab, tpPane, 0};
    default:
        return GetThemeElement();
    }
}

TSPRect TSPBasePlanner::BackgroundSurface() const
{
    // tsRebar, and tsTabSheet without a single border, have a frame element of their own, so their
    // surface is the client area alone. In the other styles the frame continues the background and
    // the gradient spans the whole widget.
    if (GetThemeElement() == GetThemeFrameElement()) {
        // The whole window, in client coordinates: one continuous surface
        // under all bands.
        const QPoint origin = viewport()->mapFrom(this, QPoint(0, 0));
        // The origin is usually negative: with the viewport 2 pixels inside the frame it is (-2,
        // -2), because the widget's corner lies outside the viewport's own coordinates.
        return {origin.x(), origin.y(), origin.x() + width(), origin.y() + height()};
    }
    return ClientRect();
}

void TSPBasePlanner::FillBackground(QPainter& canvas, const TSPRect& rect)
{
    if (rect.IsEmpty())
        return;
    if (!UseVisualStyles()) {
        canvas.fillRect(rect.ToQRect(), SPQColor(FColor));
        return;
    }
    const TSPRect surface = BackgroundSurface();
    const auto [top, bottom] = elementColors(GetThemeElement(), palette());
    // The gradient spans the whole surface and not rect, so bands filled one by one join without a
    // seam. Its end is kept at least 1 pixel below its start, because a gradient of no length
    // cannot blend.
    QLinearGradient gradient(0, surface.Top, 0, std::max(surface.Top + 1, surface.Bottom));
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    canvas.fillRect(rect.ToQRect(), QBrush(gradient));
}

// ---- The painting frame -----------------------------------------------------

void TSPBasePlanner::paintEvent(QPaintEvent* /*event*/)
{
    CheckSourceAlive();
    QPainter canvas(viewport());
    // The region of the event is not handed on: Paint goes through all the bands, and Qt clips the
    // output.
    Paint(canvas);
}

void TSPBasePlanner::Paint(QPainter& canvas)
{
    const QColor text = SPQColor(clWindowText);
    const QBrush brush(SPQColor(FColor));
    // Each band starts with the same font, brush and pen, and the painter is put back afterwards,
    // so a drawing method may change its state without harm to the next band.
    const auto band = [&](void (TSPBasePlanner::*draw)(QPainter&, const TSPRect&), const TSPRect& rect) {
        canvas.save();
        canvas.setFont(font());
        canvas.setBrush(brush);
        canvas.setPen(text);
        (this->*draw)(canvas, rect);
        canvas.restore();
    };
    band(&TSPBasePlanner::DrawHeader, HeaderRect());
    band(&TSPBasePlanner::DrawAllDayBand, AllDayRect());
    band(&TSPBasePlanner::DrawCorner, CornerRect());
    band(&TSPBasePlanner::DrawRuler, RulerRect());
    band(&TSPBasePlanner::DrawFooter, FooterRect());
    // The cells come last, so whatever they draw across the edge of a band stays on top.
    band(&TSPBasePlanner::DrawCells, CellsRect());
}

void TSPBasePlanner::DrawHeader(QPainter& canvas, const TSPRect& rect)
{
    if (rect.IsEmpty())
        return;
    FillBackground(canvas, rect);
    SPDrawEdge(canvas, rect, edRaisedInner, esBottom);
    int cellsTop = rect.Top;
    if (FGroupBy != grNone && FResources.Count() > 0 && FHeaderLines > 1) {
        // The captions get the lowest row, and the part above stays free for the grouping. The 6
        // pixels are the margins of 3 above and below the text: a text height of 14 makes a row of
        // 20.
        cellsTop = rect.Bottom - (FTextHeight + 6);
        SPDrawEdge(canvas, TSPRect(rect.Left, cellsTop, rect.Right, cellsTop + 2), edEtched, esTop);
    }
    const TSPImageList* images = SPImageListOf(Source() ? Source()->Images() : nullptr);
    const bool mirrored = IsRightToLeft();
    canvas.setBrush(Qt::NoBrush);
    for (int i = 0; i < FColumns.Count(); ++i) {
        const TSPPlannerColumn* column = FColumns[i];
        // The cell takes in one pixel more on the side of its dividing line, which is the left one
        // when mirrored.
        const TSPRect cell = mirrored ? TSPRect(column->Left() - 1, cellsTop, column->Right(), rect.Bottom)
                                      : TSPRect(column->Left(), cellsTop, column->Right() + 1, rect.Bottom);
        if (images && column->ImageIndex() >= 0 && column->ImageIndex() < images->Count()) {
            const TSPRect inner = cell.Inflated(-2, -2);
            // The icon stands where reading starts: at the right edge of the cell when mirrored,
            // otherwise at the left.
            const int x = mirrored ? inner.Right - images->Width() : inner.Left;
            const int height = std::min(images->Height(), inner.Height());
            images->Draw(canvas, x, inner.Top, column->ImageIndex(),
                         TSPRect(x, inner.Top, x + images->Width(), inner.Top + height));
        }
        const TSPRect textRect(cell.Left + 2, cell.Top + 3, cell.Right - 2, cell.Bottom - 3);
        // A caption wider than its narrow column is written smaller (down to
        // 6 pixels), so neighbouring captions never run into each other.
        const QFont headerFont = canvas.font();
        canvas.setFont(SPFitTextFont(headerFont, column->Header(), textRect.Width()));
        canvas.drawText(textRect.ToQRect(), Qt::AlignCenter | Qt::TextSingleLine, column->Header());
        // Each caption is fitted from the full header font. Without this line one shrunken caption
        // would make the next ones start from the smaller size.
        canvas.setFont(headerFont);
        if (i < FColumns.Count() - 1)
            SPDrawEdge(canvas, TSPRect(cell.Left, cell.Top + 3, cell.Right, cell.Bottom - 3), edEtched,
                       mirrored ? esLeft : esRight);
    }
    canvas.setBrush(QBrush(SPQColor(FColor)));
}

void TSPBasePlanner::DrawAllDayBand(QPainter& canvas, const TSPRect& rect)
{
    if (rect.IsEmpty())
        return;
    canvas.setPen(SPQColor(clGray));
    GradientFill(canvas, rect, clBtnFace, clBtnShadow, true);
    // Row -1 is the all-day band. A press on an entry selects the cell under it as well, so the
    // cell highlight is held back as long as any entry is selected.
    if (SelectedCount() == 0 && FSelection.FirstRow == -1) {
        for (int i = 0; i < FColumns.Count(); ++i) {
            if (IsCellSelected(i, -1))
                canvas.fillRect(TSPRect(FColumns[i]->Left(), rect.Top, FColumns[i]->Right(), rect.Bottom).ToQRect(),
                                Qt::white);
        }
    }
    const bool mirrored = IsRightToLeft();
    // Lines are drawn between columns only: seven columns get six, and an empty list gets none,
    // since i + 1 is compared instead of subtracting from the count.
    for (int i = 0; i + 1 < FColumns.Count(); ++i) {
        const int x = mirrored ? FColumns[i]->Left() : FColumns[i]->Right();
        canvas.drawLine(x, rect.Top, x, rect.Bottom - 1);
    }
}

void TSPBasePlanner::DrawCorner(QPainter& canvas, const TSPRect& rect)
{
    if (rect.IsEmpty())
        return;
    FillBackground(canvas, rect);
    SPDrawEdge(canvas, rect, edRaisedInner, esBottom);
    // The line has to face the cells, which lie to the left when mirrored. The two edge styles
    // differ, but both draw this side in clBtnShadow: a raised edge has its shadow at the right, a
    // sunken one at the left.
    if (IsRightToLeft())
        SPDrawEdge(canvas, rect, edSunkenOuter, esLeft);
    else
        SPDrawEdge(canvas, rect, edRaisedInner, esRight);
}

void TSPBasePlanner::DrawRuler(QPainter& canvas, const TSPRect& rect)
{
    if (rect.IsEmpty())
        return;
    FillBackground(canvas, rect);
    // As in DrawCorner, the two styles give the same shadow line on the side facing the cells, so
    // the line runs on from the corner down the ruler.
    if (IsRightToLeft())
        SPDrawEdge(canvas, rect, edSunkenOuter, esLeft);
    else
        SPDrawEdge(canvas, rect, edRaisedInner, esRight);
}

void TSPBasePlanner::DrawCells(QPainter& canvas, const TSPRect& rect)
{
    if (rect.IsEmpty())
        return;
    FillBackground(canvas, rect);
    for (int i = 0; i < FColumns.Count(); ++i) {
        const TSPPlannerColumn* column = FColumns[i];
        const TSPRect cell(column->Left() + 1, rect.Top, column->Right(), rect.Bottom);
        // clNone lets the background filled above show through. The test is needed here because
        // SPQColor would turn clNone into white.
        if (column->BackColor() != clNone)
            canvas.fillRect(cell.ToQRect(), SPQColor(column->BackColor()));
        SPDrawEdge(canvas, cell, edEtched, esRight);
    }
}

void TSPBasePlanner::DrawFooter(QPainter& canvas, const TSPRect& rect)
{
    if (rect.IsEmpty())
        return;
    FillBackground(canvas, rect);
    SPDrawEdge(canvas, rect, edEtched, esTop);
}

// ---- Printing ---------------------------------------------------------------

namespace {

// Puts the painter's font, brush and pen and the print font back when the
// print ends, also after an exception.
class PrintStateGuard
{
public:
    // Copies are taken at once, so the guard has to be created before anything touches the painter
    // or the print font, and both must outlive it. Only these four values are put back, not a clip
    // or a transformation.
    PrintStateGuard(QPainter& canvas, QFont& printFont)
        : FCanvas(canvas), FFont(canvas.font()), FBrush(canvas.brush()), FPen(canvas.pen()), FPrintFont(printFont),
          FSavedPrintFont(printFont)
    {
    }
    ~PrintStateGuard()
    {
        FCanvas.setFont(FFont);
        FCanvas.setBrush(FBrush);
        FCanvas.setPen(FPen);
        FPrintFont = FSavedPrintFont;
    }
    PrintStateGuard(const PrintStateGuard&) = delete;
    PrintStateGuard& operator=(const PrintStateGuard&) = delete;

private:
    QPainter& FCanvas;
    QFont FFont;
    QBrush FBrush;
    QPen FPen;
    QFont& FPrintFont;
    QFont FSavedPrintFont;
};

int deviceDpiX(const QPainter& canvas)
{
    // A painter without a device, such as one that was not begun, is taken as 96 dpi.
    return canvas.device() ? canvas.device()->logicalDpiX() : 96;
}

} // namespace

void TSPBasePlanner::CalcPrintLayout(QPainter& canvas, const TSPRect& pageRect, bool fitRows)
{
    // The painter keeps the print font when this returns. PageCount puts the old font back itself,
    // and Print leaves that to its guard.
    canvas.setFont(FPrintFont);
    // The metrics are taken for the device printed on, so on a printer the text height and the
    // digit width are in the printer's own units.
    const QFontMetrics metrics(FPrintFont, canvas.device());
    TSPPrintInput input;
    input.PageRect = pageRect;
    input.TextHeight = metrics.height();
    input.ZeroWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    input.DpiX = deviceDpiX(canvas);
    input.HeaderLines = FHeaderLines;
    input.AllDayLines = PrintAllDayLines();
    input.FooterLines = FFooterLines;
    input.RulerChars = FRulerChars;
    input.RowCount = FRowCount;
    input.ColumnCount = FColumns.Count();
    input.LinesPerRow = FLinesPerRow;
    input.ControlFitRows = FFitRows;
    input.FitRows = fitRows;
    input.Mirrored = IsRightToLeft();
    // The printing methods take their rectangles, spacing and column width from FPrint, so this
    // has to run before any of them.
    FPrint = SPCalcPrintLayout(input);
    // Dozens of all-day lines on one day would push the time rows off the
    // page: the band takes at most half of the room between the header and
    // the footer, and the lines beyond it are left out.
    const int lineHeight = FPrint.TextHeight + 4 * FPrint.Spacing;
    const int room = pageRect.Bottom - FPrint.AllDay.Top - FPrint.Footer.Height();
    if (input.AllDayLines > 1 && FPrint.AllDay.Height() > room / 2) {
        // With room 1000, text height 30 and spacing 5 a line takes 50, and (500 - 20) / 50 leaves
        // 9 lines. At least one line stays, however small the page.
        input.AllDayLines = std::max(1, (room / 2 - 4 * FPrint.Spacing) / std::max(1, lineHeight));
        // The whole layout is worked out again, because a lower band also moves what lies below
        // it.
        FPrint = SPCalcPrintLayout(input);
    }
}

int TSPBasePlanner::PageCount(QPainter* canvas, const TSPRect& pageRect)
{
    // Fitted rows need a single page whatever the layout, so this answer comes before the check of
    // the canvas, which may be null here.
    if (FFitRows)
        return 1;
    if (!canvas)
        throw ESPPlannerError("A Canvas is required for printing");
    const QFont font = canvas->font();
    // This overwrites FPrint with a layout that is not fitted to the page, so a caller in the
    // middle of a print has to work out its own layout again afterwards.
    CalcPrintLayout(*canvas, pageRect, false);
    canvas->setFont(font);
    return SPPrintPageCount(FRowCount, FFitRows, FPrint);
}

void TSPBasePlanner::Print(QPainter* canvas, const TSPRect& pageRect, TColor backColor, TColor headerBackColor,
                           TColor textColor, TColor lineColor, int page, bool invertHeader, bool fitOnPage)
{
    if (!canvas)
        throw ESPPlannerError("A Canvas is required for printing");
    if (pageRect.Right <= pageRect.Left || pageRect.Bottom <= pageRect.Top)
        throw ESPPlannerError("An invalid printing area has been specified");
    if (page < 1)
        throw ESPPlannerError("The requested page is out of range");

    // The arguments above are checked first, so a bad call leaves the painter untouched. From here
    // on the guard also covers PrepareFitPrint and the page check, which may throw.
    PrintStateGuard guard(*canvas, FPrintFont);
    if (fitOnPage)
        PrepareFitPrint(*canvas, pageRect);
    // A print fitted on one page has only page 1, so page 2 is refused without counting. Page 1
    // needs no count in either case.
    if (page > 1 && (fitOnPage || page > PageCount(canvas, pageRect)))
        throw ESPPlannerError("The requested page is out of range");
    // Needed even when PageCount has just run, because that call does not take fitOnPage into
    // account.
    CalcPrintLayout(*canvas, pageRect, fitOnPage);

    // Called before each part, since the parts may leave the font, brush or pen changed.
    // FPrintFontColor hands the text colour on separately, as the pen holds the line colour.
    const auto prepare = [&](TColor brushColor, TColor fontColor) {
        canvas->setFont(FPrintFont);
        canvas->setBrush(QBrush(SPQColor(brushColor)));
        QPen pen(SPQColor(lineColor));
        pen.setWidth(FPrint.PenWidth);
        canvas->setPen(pen);
        FPrintFontColor = fontColor;
    };
    // The cells are printed first and the bands after them, so a band covers whatever the cells
    // print into its area.
    prepare(backColor, clBlack);
    PrintCells(*canvas, backColor, headerBackColor, textColor, lineColor, page);
    // The all-day band gets a colour halfway between the cells and the header, so it stands apart
    // from both.
    const TColor allDayBack = BlendColors(backColor, headerBackColor);
    prepare(allDayBack, textColor);
    PrintAllDayBand(*canvas, backColor, headerBackColor, textColor, lineColor, page);
    prepare(headerBackColor, textColor);
    PrintRuler(*canvas, backColor, headerBackColor, textColor, lineColor, page);

    // Inverting swaps the two colours for the header, corner and footer alike. The swapped pair
    // also goes in as arguments, so the captions, drawn in the textColor argument, stay readable
    // on the new background.
    const TColor bandBack = invertHeader ? textColor : headerBackColor;
    const TColor bandText = invertHeader ? headerBackColor : textColor;
    prepare(bandBack, bandText);
    PrintHeader(*canvas, backColor, bandBack, bandText, lineColor, page);
    prepare(bandBack, bandText);
    PrintCorner(*canvas, backColor, bandBack, bandText, lineColor, page);
    prepare(bandBack, bandText);
    PrintFooter(*canvas, backColor, bandBack, bandText, lineColor, page);
}

void TSPBasePlanner::PrintHeader(QPainter& canvas, TColor /*backColor*/, TColor /*headerBackColor*/,
                                 TColor textColor, TColor /*lineColor*/, int /*page*/)
{
    const TSPRect& band = FPrint.Header;
    if (band.IsEmpty())
        return;
    const int th = FPrint.TextHeight;
    const int p = FPrint.Spacing;
    const bool mirrored = IsRightToLeft();

    // The title, bold and black, above the column cells.
    {
        const QBrush brush = canvas.brush();
        const QPen pen = canvas.pen();
        QFont bold = canvas.font();
        const QFont font = bold;
        bold.setBold(true);
        canvas.setFont(bold);
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(Qt::black);
        // The title starts half a text height down: with a text height of 30 it runs from about 15
        // to 45, and the frame of the header begins at 60.
        const TSPRect titleRect(band.Left, band.Top + th / 2, band.Right, band.Bottom);
        // The views print with the painter in their reading direction, which
        // would mirror the side once more.
        canvas.drawText(titleRect.ToQRect(),
                        (mirrored ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop |
                            Qt::TextSingleLine,
                        PrintTitle);
        canvas.setFont(font);
        canvas.setBrush(brush);
        canvas.setPen(pen);
    }

    SPCanvasRectangle(canvas, TSPRect(band.Left, band.Top + 2 * th, band.Right, band.Bottom));
    TSPRect cells(band.Left, band.Top + 2 * th, band.Right, band.Bottom);
    if (FGroupBy != grNone && FResources.Count() > 0 && FHeaderLines > 1) {
        // The caption row is one text height plus a spacing above and below. The captions are
        // drawn moved in by that spacing, which leaves them exactly the text height.
        cells.Top = band.Bottom - (th + 2 * p);
        SPCanvasRectangle(canvas, cells);
    }
    if (FColumns.Count() == 0)
        return;
    const QBrush brush = canvas.brush();
    // The surface is filled already, so the column cells are drawn as outlines only.
    canvas.setBrush(Qt::NoBrush);
    const int width = FPrint.ColumnWidth;
    for (int i = 0; i < FColumns.Count(); ++i) {
        // Page columns are equally wide and counted from the reading side: with Right = 700 and a
        // width of 100, column 0 runs from 600 to 700 when mirrored. Left() and Right() of a
        // column belong to the screen and do not fit here.
        const TSPRect cell = mirrored ? TSPRect(cells.Right - (i + 1) * width, cells.Top, cells.Right - i * width, cells.Bottom)
                                      : TSPRect(cells.Left + i * width, cells.Top, cells.Left + (i + 1) * width, cells.Bottom);
        SPCanvasRectangle(canvas, cell);
        const QPen pen = canvas.pen();
        // Text is drawn with the pen, so the pen takes the text colour for the caption and goes
        // back to the line colour for the next outline.
        canvas.setPen(SPQColor(textColor));
        canvas.drawText(cell.Inflated(-p, -p).ToQRect(), Qt::AlignCenter | Qt::TextSingleLine, FColumns[i]->Header());
        canvas.setPen(pen);
    }
    canvas.setBrush(brush);
}

void TSPBasePlanner::PrintAllDayBand(QPainter& canvas, TColor, TColor, TColor, TColor, int)
{
    const TSPRect& band = FPrint.AllDay;
    if (band.IsEmpty())
        return;
    SPCanvasRectangle(canvas, band);
    const bool mirrored = IsRightToLeft();
    for (int i = 0; i + 1 < FColumns.Count(); ++i) {
        // The step is the ColumnWidth that PrintHeader uses too, counted from the same side, so
        // these lines continue those between the captions.
        const int x = mirrored ? band.Right - (i + 1) * FPrint.ColumnWidth : band.Left + (i + 1) * FPrint.ColumnWidth;
        canvas.drawLine(x, band.Top, x, band.Bottom - 1);
    }
}

void TSPBasePlanner::PrintCorner(QPainter& canvas, TColor, TColor, TColor, TColor, int)
{
    const TSPRect& band = FPrint.Corner;
    // The corner starts two text heights down, as the header frame does, so their top edges line
    // up and the title strip stays clear.
    SPCanvasRectangle(canvas, TSPRect(band.Left, band.Top + 2 * FPrint.TextHeight, band.Right, band.Bottom));
}

void TSPBasePlanner::PrintRuler(QPainter& canvas, TColor, TColor, TColor, TColor, int)
{
    SPCanvasRectangle(canvas, FPrint.Ruler);
}

void TSPBasePlanner::PrintCells(QPainter& canvas, TColor, TColor, TColor, TColor, int)
{
    SPCanvasRectangle(canvas, FPrint.Cells);
}

void TSPBasePlanner::PrintFooter(QPainter& canvas, TColor, TColor, TColor, TColor, int)
{
    SPCanvasRectangle(canvas, FPrint.Footer);
}

void TSPBasePlanner::DrawPrintIcons(QPainter& canvas, TSPRect& rect, const TSPImageList* images,
                                    const TSPPlanIcons* icons, TColor backColor)
{
    if (!images || !icons)
        return;
    // Icons are scaled to squares of the text height, because at a printer's resolution their own
    // pixel size would come out tiny.
    const int side = FPrint.TextHeight;
    const int p = FPrint.Spacing;
    const bool mirrored = IsRightToLeft();
    for (int i = 0; i < icons->Count(); ++i) {
        const int index = icons->Items(i);
        if (index < 0 || index >= images->Count())
            continue;
        const TSPRect square = mirrored ? TSPRect(rect.Right - side, rect.Top, rect.Right, rect.Top + side)
                                        : TSPRect(rect.Left, rect.Top, rect.Left + side, rect.Top + side);
        // All squares are the same size, so once one does not fit no later one can, and the rest
        // are left out. Unlike DrawItemIcons, this starts no second column.
        if (square.Left < rect.Left || square.Right > rect.Right)
            break;
        // The tile has no alpha channel and is filled with the background first, so transparent
        // parts of the icon reach the printer as plain colour and need no blending there.
        QImage tile(images->ImageSize(), QImage::Format_RGB888);
        tile.fill(SPQColor(backColor));
        {
            // The block ends this painter before the tile is used as a source; an image should not
            // be read while a painter is still active on it.
            QPainter tilePainter(&tile);
            images->Draw(tilePainter, 0, 0, index);
        }
        canvas.drawImage(square.ToQRect(), tile);
        // The rect shrinks by the icon and one spacing, which places the next icon and in the end
        // leaves the room for the text: from Left = 100 with a side of 30 and a spacing of 5 it
        // goes to 135.
        if (mirrored)
            rect.Right = square.Left - p;
        else
            rect.Left = square.Right + p;
    }
}

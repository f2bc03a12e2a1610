#include "qvrichtext.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

namespace qvrichtext {

namespace {

// Hands everything painted on it to the painter of the real page, except
// text whose base line lies outside the page's text area. The text layout
// also draws the last line of a paragraph (or table cell) that ends above
// the clip when the paragraph goes on below it: clipped away on paper, but
// written into a PDF, whose text would then hold that line twice (once
// hidden at the top of the next page).
class PageTextEngine : public QPaintEngine
{
public:
    PageTextEngine(QPainter& target, const QRectF& band)
        : QPaintEngine(AllFeatures), FTarget(target), FBase(target.transform()), FBand(band)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& state) override
    {
        const DirtyFlags flags = state.state();
        // The transform first: clips are given in the coordinates of the
        // transform that is current with them.
        if (flags & DirtyTransform) {
            FTransform = state.transform();
            FTarget.setTransform(FTransform * FBase);
        }
        if (flags & DirtyPen)
            FTarget.setPen(state.pen());
        if (flags & DirtyBrush)
            FTarget.setBrush(state.brush());
        if (flags & DirtyBrushOrigin)
            FTarget.setBrushOrigin(state.brushOrigin());
        if (flags & DirtyBackground)
            FTarget.setBackground(state.backgroundBrush());
        if (flags & DirtyBackgroundMode)
            FTarget.setBackgroundMode(state.backgroundMode());
        if (flags & DirtyFont)
            FTarget.setFont(state.font());
        if (flags & DirtyClipRegion)
            FTarget.setClipRegion(state.clipRegion(), state.clipOperation());
        if (flags & DirtyClipPath)
            FTarget.setClipPath(state.clipPath(), state.clipOperation());
        if (flags & DirtyClipEnabled)
            FTarget.setClipping(state.isClipEnabled());
        if (flags & DirtyHints)
            FTarget.setRenderHints(state.renderHints());
        if (flags & DirtyCompositionMode)
            FTarget.setCompositionMode(state.compositionMode());
        if (flags & DirtyOpacity)
            FTarget.setOpacity(state.opacity());
    }

    void drawTextItem(const QPointF& p, const QTextItem& textItem) override
    {
        const qreal baseLine = FTransform.map(p).y();
        if (baseLine < FBand.top() || baseLine > FBand.bottom())
            return;
        FTarget.drawTextItem(p, textItem);
    }

    void drawRects(const QRectF* rects, int rectCount) override { FTarget.drawRects(rects, rectCount); }
    void drawLines(const QLineF* lines, int lineCount) override { FTarget.drawLines(lines, lineCount); }
    void drawEllipse(const QRectF& rect) override { FTarget.drawEllipse(rect); }
    void drawPath(const QPainterPath& path) override { FTarget.drawPath(path); }
    void drawPoints(const QPointF* points, int pointCount) override
    {
        FTarget.drawPoints(points, pointCount);
    }
    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override
    {
        switch (mode) {
        case PolylineMode:
            FTarget.drawPolyline(points, pointCount);
            break;
        case OddEvenMode:
            FTarget.drawPolygon(points, pointCount, Qt::OddEvenFill);
            break;
        case ConvexMode:
            FTarget.drawConvexPolygon(points, pointCount);
            break;
        default:
            FTarget.drawPolygon(points, pointCount, Qt::WindingFill);
            break;
        }
    }
    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override
    {
        FTarget.drawPixmap(rect, pixmap, source);
    }
    void drawTiledPixmap(const QRectF& rect, const QPixmap& pixmap, const QPointF& offset) override
    {
        FTarget.drawTiledPixmap(rect, pixmap, offset);
    }
    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override
    {
        FTarget.drawImage(rect, image, source, flags);
    }

private:
    QPainter& FTarget;
    const QTransform FBase;
    QTransform FTransform;
    // Where base lines of this page lie, before FBase.
    const QRectF FBand;
};

// A page with the measures of the painter's device, painted through
// PageTextEngine.
class PageTextDevice : public QPaintDevice
{
public:
    PageTextDevice(QPainter& target, const QRectF& band) : FDevice(*target.device()), FEngine(target, band) {}
    ~PageTextDevice() override = default;

    QPaintEngine* paintEngine() const override { return &FEngine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return FDevice.width();
        case PdmHeight:
            return FDevice.height();
        case PdmWidthMM:
            return FDevice.widthMM();
        case PdmHeightMM:
            return FDevice.heightMM();
        case PdmNumColors:
            return FDevice.colorCount();
        case PdmDepth:
            return FDevice.depth();
        case PdmDpiX:
            return FDevice.logicalDpiX();
        case PdmDpiY:
            return FDevice.logicalDpiY();
        case PdmPhysicalDpiX:
            return FDevice.physicalDpiX();
        case PdmPhysicalDpiY:
            return FDevice.physicalDpiY();
        case PdmDevicePixelRatio:
            return qRound(FDevice.devicePixelRatio());
        case PdmDevicePixelRatioScaled:
            return qRound(FDevice.devicePixelRatio() * devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    const QPaintDevice& FDevice;
    mutable PageTextEngine FEngine;
};

} // namespace

void DrawDocumentPage(QPainter& painter, const QTextDocument& document, const QRectF& body, int page)
{
    painter.save();
    {
        PageTextDevice device(painter, body);
        QPainter pagePainter(&device);
        pagePainter.translate(body.left(), body.top() - page * body.height());
        const QRectF view(0, page * body.height(), body.width(), body.height());
        pagePainter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        // The layout also draws lines that only touch the clip; a line that
        // starts right at the page's end would be written (hidden by the
        // clip) into this page as well, and a PDF would hold its text twice.
        context.clip = view.adjusted(0, 0.5, 0, -0.5);
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&pagePainter, context);
        pagePainter.end();
    }
    painter.restore();
}

} // namespace qvrichtext

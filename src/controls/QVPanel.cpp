/*
 * Draws a flat panel whose look comes from a table of theme colours, together with the
 * colour-mixing and gradient helpers it paints with. The setters store a value and request a
 * repaint; paintEvent looks up the current theme's row, settles band height and caption offset,
 * and draws from back to front. Choosing a theme also acts outside painting, because it writes the
 * panel colour into the widget palette. The band height used is stored during painting, so what
 * callers read back describes the last paint and not a setting changed since.
 */
#include "QVPanel.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

#include "mySkin.h"
#include "mytool_forms.h"

namespace {

// An RRGGBB value as written in the theme table.
constexpr TColor rgb(quint32 value)
{
    // Swaps the red and blue bytes, because a TColor keeps red in the low byte: 0x2F4575 becomes
    // 0x75452F.
    return TColor(((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16));
}

QColor qcolor(TColor color)
{
    return qvcolor::ToQColor(color);
}

} // namespace

TColor GetThemedFaceColor()
{
    // Qt always draws with a style, so the themed face applies.
    return rgb(0xF8F8F8);
}

TColor MixColors(TColor a, TColor b, double t)
{
    const QColor x = qcolor(a);
    const QColor y = qcolor(b);
    // Halves go to the even neighbour: 0 and 255 at t = 0.5 give 127.5, stored as 128, while 0 and
    // 5 give 2.5, stored as 2. The clamping below matters when t lies outside 0..1, where a result
    // under 0 or over 255 would spill into the neighbouring channel's byte.
    auto mix = [t](int p, int q) { return int(std::nearbyint(q * t + p * (1 - t))); };
    return TColor(qBound(0, mix(x.red(), y.red()), 255) | (qBound(0, mix(x.green(), y.green()), 255) << 8) |
                  (qBound(0, mix(x.blue(), y.blue()), 255) << 16));
}

void DrawHorizontalGradient(QPainter& painter, const QRect& rect, TColor start, TColor end, bool linear)
{
    const int left = rect.left();
    // One past the last column. QRect::right() would give left + width - 1, so the edge is built
    // from the width.
    const int right = rect.left() + rect.width();
    const int span = right - left;
    // An empty rectangle must leave here, since span is the divisor below.
    if (span <= 0)
        return;
    for (int x = left; x < right; ++x) {
        double t = double(x - left) / span;
        // Cubing holds the start colour longer: halfway across, t is 0.125 instead of 0.5. The end
        // colour itself is never quite reached; with 10 columns the last t is 0.9, or 0.729 when
        // cubed.
        if (!linear)
            t = t * t * t;
        painter.setPen(qcolor(MixColors(start, end, t)));
        painter.drawLine(x, rect.top(), x, rect.top() + rect.height() - 1);
    }
}

void DrawVerticalGradient(QPainter& painter, const QRect& rect, TColor top, TColor bottom)
{
    const int span = rect.height();
    if (span <= 0)
        return;
    for (int y = rect.top(); y < rect.top() + span; ++y) {
        painter.setPen(qcolor(MixColors(top, bottom, double(y - rect.top()) / span)));
        painter.drawLine(rect.left(), y, rect.left() + rect.width() - 1, y);
    }
}

TQVPanelThemeColors QVPanelThemeColors(TQVPanelTheme theme)
{
    // The rows below fill the struct by position, so a new or moved field in TQVPanelThemeColors
    // means changing every row. Rows with neither header line nor frame carry 0 as the line
    // colour, which paintEvent then doesn't read.
    const TColor face = GetThemedFaceColor();
    const TColor d50 = DarkenColor(clBtnFace, 50);
    const TColor d30 = DarkenColor(clBtnFace, 30);
    //  band top, bottom, cubic, header line?, frame?, line, caption, bold, colour?, panel, lines
    switch (theme) {
    // Only the band and caption entries of this row are used in painting: a panel without a theme
    // still gets a header band once it has a caption, but no theme edge lines and no change of
    // panel colour.
    case ptNone:
        return {clWhite, clBtnShadow, false, false, false, 0, rgb(0x2F4575), true, false, clBtnFace, clBtnShadow};
    case ptWizard:
        return {rgb(0xF1F8FD), rgb(0xB9D0E9), false, true, false, d50, rgb(0x2B5FB3), true, true, clBtnFace, d50};
    case ptWizard2:
        return {rgb(0xF1F8FD), rgb(0xB9D0E9), false, true, false, d50, rgb(0x2B5FB3), true, true, clWhite, d50};
    case ptWizardHeader:
        return {rgb(0xF1F8FD), rgb(0xB9D0E9), false, true, false, d50, rgb(0x2F4575), true, true, clBtnFace, d50};
    case ptWizardHeader2:
        return {rgb(0xF1F8FD), rgb(0xB9D0E9), false, false, false, 0, rgb(0x2F4575), true, true, clBtnFace, d50};
    case ptHeader:
        return {clBtnFace, clBtnFace, false, true, false, d30, rgb(0x3E5C9B), true, true, clBtnFace, d50};
    // Equal top and bottom colours turn the gradient into a flat band.
    case ptHeaderXP:
        return {face, face, false, true, false, d30, rgb(0x3E5C9B), true, true, face, d50};
    case ptGroupBox:
        return {clBtnFace, clBtnFace, false, false, true, d30, rgb(0x3E5C9B), false, true, clBtnFace, d50};
    case ptGroupBoxXP:
        return {face, face, false, false, true, d30, rgb(0x3E5C9B), false, true, face, d50};
    case ptBlue:
        return {rgb(0xEEF4FD), rgb(0xB8CFE9), false, false, false, 0, rgb(0x2F4575), true, true, rgb(0xDEE4ED),
                rgb(0xB7CBFA)};
    case ptBlue2010:
        return {rgb(0xEEF4FD), rgb(0xB8CFE9), false, false, false, 0, rgb(0x2F4575), true, true, rgb(0xEEF4FD),
                rgb(0xC7DBFA)};
    case ptSilver:
        return {rgb(0xF5F8FA), rgb(0xBCC5D3), false, false, false, 0, rgb(0x2F4575), true, true, rgb(0xEBEDF1),
                rgb(0xBCC5D3)};
    case ptSpTbx:
        return {rgb(0xEEF4FD), rgb(0xB8CFE9), false, false, false, 0, rgb(0x2F4575), true, true, clBtnFace,
                clBtnShadow};
    case ptPixiBack:
        return {rgb(0xF5F5F5), rgb(0xDFE4EA), false, false, false, 0, rgb(0x2F4575), true, true, rgb(0xEBEDF1),
                rgb(0xBCC5D3)};
    case ptPixi:
        return {clWhite, rgb(0xDFE4EA), false, true, false, rgb(0xBCC5D3), rgb(0x2F4575), true, true, rgb(0xF5F5F5),
                rgb(0xBCC5D3)};
    case ptXPTabsheet:
        return {face, clBtnShadow, false, false, false, 0, rgb(0x2F4575), true, true, face, clBtnShadow};
    case ptRaizeGroupbox:
        return {face, rgb(0xC8D4F7), true, false, false, 0, rgb(0x003CA5), true, true, rgb(0xEEF4FD),
                rgb(0xC7DBFA)};
    case ptInfo:
        return {rgb(0xFFFFE8), rgb(0xFFFFE8), false, false, false, 0, rgb(0x2F4575), true, true, rgb(0xFFFFE8),
                clBtnShadow};
    case ptWindows:
        return {clWhite, clBtnShadow, false, true, false, d50, rgb(0x2F4575), true, true, clBtnFace, clBtnShadow};
    }
    // Reached only for a value that matches no case. The nested call returns from the ptNone case,
    // so it goes one level deep.
    return QVPanelThemeColors(ptNone);
}

TQVPanel::TQVPanel(QWidget* parent) : QFrame(parent)
{
    // No bevels.
    setFrameShape(QFrame::NoFrame);
}

void TQVPanel::SetMyLineUpper(bool value)
{
    if (value == FLineUpper)
        return;
    FLineUpper = value;
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(1, 1, 1, 1);
    update();
}

void TQVPanel::SetMyLineSeparator(bool value)
{
    if (value != FLineSeparator) {
        FLineSeparator = value;
        update();
    }
}

void TQVPanel::SetMyColorSeparator(TColor value)
{
    if (value != FColorSeparator) {
        FColorSeparator = value;
        update();
    }
}

void TQVPanel::SetMyTheme(TQVPanelTheme value)
{
    if (value == FTheme)
        return;
    FTheme = value;
    applyThemeColor();
    update();
}

void TQVPanel::applyThemeColor()
{
    const TQVPanelThemeColors colors = QVPanelThemeColors(FTheme);
    // Going back to ptNone restores nothing: the panel keeps the palette and background filling
    // that an earlier theme gave it.
    if (FTheme == ptNone || !colors.changesColor)
        return;
    // A themed panel paints its own background.
    setAutoFillBackground(true);
    QPalette p = palette();
    // Skips setPalette when the colour is already right, which spares the panel and its children a
    // needless palette update.
    if (p.color(QPalette::Window) != qcolor(colors.panelColor)) {
        p.setColor(QPalette::Window, qcolor(colors.panelColor));
        setPalette(p);
    }
}

void TQVPanel::SetMyThemeLineUpper(bool value)
{
    if (value != FThemeLineUpper) {
        FThemeLineUpper = value;
        update();
    }
}

void TQVPanel::SetMyThemeLineLeft(bool value)
{
    if (value != FThemeLineLeft) {
        FThemeLineLeft = value;
        update();
    }
}

void TQVPanel::SetMyThemeLineRight(bool value)
{
    if (value != FThemeLineRight) {
        FThemeLineRight = value;
        update();
    }
}

void TQVPanel::SetMyThemeLineBottom(bool value)
{
    if (value != FThemeLineBottom) {
        FThemeLineBottom = value;
        update();
    }
}

void TQVPanel::SetMyHeaderCaption(const QString& value)
{
    if (value != FHeaderCaption) {
        FHeaderCaption = value;
        update();
    }
}

void TQVPanel::SetMyHeaderIncFontSize(int value)
{
    if (value != FHeaderIncFontSize) {
        FHeaderIncFontSize = value;
        update();
    }
}

void TQVPanel::SetMyHeaderCaptionLeft(int value)
{
    FHeaderCaptionLeft = value;
    update();
}

int TQVPanel::MyHeaderHeight()
{
    if (FHeaderHeight == 0)
        FHeaderHeight = 28;
    return FHeaderHeight;
}

void TQVPanel::SetMyHeaderHeight(int value)
{
    if (value == FHeaderHeight)
        return;
    // Both limits are accepted: 16 and 200 are stored as given, 15 and 201 become 28.
    FHeaderHeight = value < 16 || value > 200 ? 28 : value;
    // These two themes tie the panel's height to the band. ptWizardHeader needs one row more
    // because its header line is drawn just below the band; ptWizardHeader2 has no such line.
    if (FTheme == ptWizardHeader)
        resize(width(), FHeaderHeight + 1);
    else if (FTheme == ptWizardHeader2)
        resize(width(), FHeaderHeight);
    update();
}

void TQVPanel::SetMyHeaderFontSize(int value)
{
    FHeaderFontSize = value;
    update();
}

QFont TQVPanel::headerFont(const TQVPanelThemeColors& colors) const
{
    QFont font = this->font();
    font.setFamily(GetUIFontName());
    // An explicit size wins over the increment. Otherwise the sum is held at 1 or more, as Qt
    // rejects point sizes of zero and below: a UI size of 9 with an increment of -10 gives 1.
    font.setPointSize(FHeaderFontSize > 0 ? FHeaderFontSize : qMax(1, GetUIFontSize() + FHeaderIncFontSize));
    // The group-box themes keep the panel font's own style.
    if (FTheme != ptGroupBox && FTheme != ptGroupBoxXP)
        font.setBold(colors.captionBold);
    return font;
}

int TQVPanel::HeaderTextBandHeight() const
{
    // Measures with the same font that paintEvent draws with, so the two agree. The extra 2 is
    // split by the caption's centring: at 96 DPI a text 15 pixels high gives a band of 17 with the
    // caption starting at row 1.
    return QFontMetrics(headerFont(QVPanelThemeColors(FTheme))).height() + ScaleToDpi(2);
}

void TQVPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const TQVPanelThemeColors colors = QVPanelThemeColors(FTheme);
    const QFont font = headerFont(colors);
    const QFontMetrics metrics(font);
    const bool groupBox = FTheme == ptGroupBox || FTheme == ptGroupBoxXP;

    // The band's height in pixels. The measured heights are pixels already
    // and are not scaled again; the designed ones are 96-DPI values.
    int bandHeight = qMin(ScaleToDpi(MyHeaderHeight()), height());
    int captionLeft = ScaleToDpi(FHeaderCaptionLeft);
    // In ptWizardHeader2 the band is the whole panel. The header and group-box themes measure
    // their band instead, so MyHeaderHeight and MyHeaderCaptionLeft have no effect on them.
    if (FTheme == ptWizardHeader2) {
        bandHeight = height();
    } else if (FTheme == ptHeader || FTheme == ptHeaderXP || groupBox) {
        bandHeight = HeaderTextBandHeight();
        captionLeft = ScaleToDpi(groupBox ? 10 : 2);
    }
    // Without a caption no band is drawn, so 0 is reported.
    FPaintedHeaderHeight = FHeaderCaption.isEmpty() ? 0 : bandHeight;

    QPainter painter(this);
    const int w = width();
    const int h = height();
    if (FLineUpper) {
        painter.setPen(qcolor(clBtnShadow));
        painter.drawLine(0, 0, w, 0);
    }
    if (FLineSeparator)
        DrawHorizontalGradient(painter, QRect(0, h / 2, w - ScaleToDpi(5), 1),
                               FColorSeparator, clWhite, true);

    // The caption switches the whole header on: when it is empty, the band, the header line and
    // even the group-box frame are left out.
    if (!FHeaderCaption.isEmpty()) {
        const QRect band(0, 0, w, bandHeight);
        if (colors.bandCubicLeftToRight)
            DrawHorizontalGradient(painter, band, colors.bandTop, colors.bandBottom, false);
        else
            DrawVerticalGradient(painter, band, colors.bandTop, colors.bandBottom);
        const int textWidth = metrics.horizontalAdvance(FHeaderCaption);
        if (colors.headerFrame) {
            // The frame's top edge runs through the middle of the caption. At 96 DPI, with a
            // caption 60 pixels wide starting at 10, the left piece covers 0 to 8 and the polyline
            // starts at 71, then goes right, down, along the bottom and back up to the left piece.
            const int y0 = bandHeight / 2;
            painter.setPen(qcolor(colors.headerLine));
            painter.drawLine(0, y0, captionLeft - ScaleToDpi(2), y0);
            const QPoint frame[] = {QPoint(textWidth + captionLeft + ScaleToDpi(1), y0), QPoint(w - 1, y0),
                                    QPoint(w - 1, h - 1), QPoint(0, h - 1), QPoint(0, y0)};
            painter.drawPolyline(frame, 5);
        } else if (colors.hasHeaderLine) {
            painter.setPen(qcolor(colors.headerLine));
            // Lies on the first row below the band: a band of 28 fills rows 0 to 27 and the line
            // is row 28. If the band takes the panel's full height, the line falls outside and is
            // clipped.
            painter.drawLine(0, bandHeight, w, bandHeight);
        }
        painter.setFont(font);
        // The caption's fixed colour, unless it would vanish in the band (the
        // band follows the desktop's button colour, dark in a dark theme).
        painter.setPen(qvcolor::LegibleOn(qcolor(colors.caption), qcolor(colors.bandBottom)));
        // Negative when the font is taller than the band, so the text is cropped about equally
        // above and below: a band of 16 with a text of 20 starts at -2.
        const int top = (bandHeight - metrics.height()) / 2;
        const QRect textRect(captionLeft, top, w - captionLeft, metrics.height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         metrics.elidedText(FHeaderCaption, Qt::ElideRight, textRect.width()));
    }

    // Drawn last so that the edge lines stay visible over the band. Under ptNone the four line
    // flags keep their values but show nothing.
    if (FTheme != ptNone) {
        painter.setPen(qcolor(colors.lineColor));
        if (FThemeLineUpper)
            painter.drawLine(0, 0, w, 0);
        if (FThemeLineLeft)
            painter.drawLine(0, 0, 0, h);
        if (FThemeLineRight)
            painter.drawLine(w - 1, 0, w - 1, h);
        if (FThemeLineBottom)
            painter.drawLine(0, h - 1, w, h - 1);
    }
}

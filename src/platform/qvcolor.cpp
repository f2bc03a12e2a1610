/*
 * Converts between the stored $00BBGGRR values, QColor and hex text, and picks text colours that
 * can be read on a background. System colours take two separate paths: ToQColor looks them up in
 * the live application palette for painting, while ResolveForData maps them to constants for data.
 * Stored values have red in the low byte, so each conversion to or from RRGGBB order swaps the
 * outer two bytes.
 */
#include "qvcolor.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace qvcolor {

namespace {

QColor systemColor(int index)
{
    // Read afresh on each call, so a changed application palette shows at the next conversion.
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 0: return pal.color(QPalette::Button);
    case 1: return pal.color(QPalette::Window);
    case 2: return pal.color(QPalette::Highlight);
    case 3: return pal.color(QPalette::Mid);
    case 4: return pal.color(QPalette::Window);
    case 5: return pal.color(QPalette::Base);
    case 6: return pal.color(QPalette::Shadow);
    case 7: return pal.color(QPalette::WindowText);
    case 8: return pal.color(QPalette::Text);
    case 9: return pal.color(QPalette::HighlightedText);
    case 10: case 11: return pal.color(QPalette::Mid);
    case 12: return pal.color(QPalette::Dark);
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);
    case 16: return pal.color(QPalette::Dark);
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: return pal.color(QPalette::ButtonText);
    case 19: return pal.color(QPalette::Disabled, QPalette::WindowText);
    case 20: return pal.color(QPalette::Light);
    case 21: return pal.color(QPalette::Shadow);
    case 22: return pal.color(QPalette::Midlight);
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    default: return pal.color(QPalette::Window);
    }
}

} // namespace

QColor ToQColor(TColor c)
{
    if (c == clNone || c == clDefault)
        return {};
    if (IsSystemColor(c))
        return systemColor(c & 0xFF);
    const quint32 v = static_cast<quint32>(c);
    // The lowest byte is red: 0xD77800 gives red 0, green 0x78, blue 0xD7. The top byte is
    // ignored.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

TColor FromQColor(const QColor& c)
{
    // An invalid colour becomes clNone, so clDefault taken through ToQColor and back comes out as
    // clNone.
    if (!c.isValid())
        return clNone;
    return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

TColor ResolveForData(TColor c)
{
    if (!IsSystemColor(c))
        return c;
    // Must not consult the palette, or data would change with the theme. Indexes without a case,
    // such as 3 or 22, become silver.
    switch (c & 0xFF) {
    case 5: case 14: case 20: case 24: return clWhite;      // window, highlight text, light, info back
    case 8: case 7: case 18: case 23: case 6: case 21: return clBlack; // texts and frames
    case 13: case 2: return 0xD77800;                        // highlight
    case 15: case 0: case 4: case 1: return 0xF0F0F0;        // faces
    case 16: case 17: case 12: return clGray;
    default: return clSilver;
    }
}

QString ToHexRGB(TColor c)
{
    // The mask cuts the value to its three colour bytes; clNone, which is not a system colour,
    // therefore reads "FFFFFF". clMaroon, 0x000080, is swapped to 0x800000 and gives "800000".
    const quint32 v = static_cast<quint32>(ResolveForData(c)) & 0xFFFFFF;
    const quint32 rgb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

TColor FromHexRGB(const QString& text, TColor defaultColor)
{
    const QString t = text.trimmed();
    // Exactly six characters after trimming: "#800000" has seven and gives the default.
    if (t.size() != 6)
        return defaultColor;
    bool ok = false;
    const quint32 rgb = t.toUInt(&ok, 16);
    if (!ok)
        return defaultColor;
    return static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

namespace {

// The brightness of a colour as the eye sees it, 0 (black) to 1 (white).
double luma(const QColor& color)
{
    return 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF();
}

} // namespace

QColor LegibleOn(const QColor& text, const QColor& background)
{
    if (!text.isValid() || !background.isValid())
        return text;
    // Half the brightness range between text and background: black and
    // white stay apart from every background by at least that much.
    if (std::abs(luma(text) - luma(background)) >= 0.4)
        return text;
    // The side of the middle decides, so the replacement differs from the background by at least
    // 0.5 and passes the 0.4 test if checked again. Dark blue (0, 0, 128) has brightness 0.06; on
    // a 0.13 grey it becomes white.
    return luma(background) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

void SetBaseKeepingTextLegible(QPalette& palette, const QColor& base)
{
    if (!base.isValid())
        return;
    palette.setColor(QPalette::Base, base);
    // Base was set for all colour groups, but the Disabled group keeps its own text colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Text, LegibleOn(palette.color(group, QPalette::Text), base));
}

} // namespace qvcolor

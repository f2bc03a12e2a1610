// The skin manager of prepared forms and the drawing of skinned menus.
#include "mySkin.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QSplitter>
#include <QStyleOptionMenuItem>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

#include "QVPanel.h"
#include "myRaize.h"
#include "mytool_forms.h"

// ---------------------------------------------------------------------------
// Start
// ---------------------------------------------------------------------------

namespace {

bool skinInstalled = false;

// A fixed-pitch font is taken as a deliberate choice, for text that must line up, and survives the
// change to the UI font.
void applyUnlessFixedPitch(QWidget* widget)
{
    if (!IsFixedPitchFont(widget->font()))
        ApplyUIFont(widget);
}

// The controls layer's step of PrepareForm.
void prepareOwnControls(QWidget* form)
{
    for (QWidget* child : form->findChildren<QWidget*>()) {
        if (qobject_cast<TQVPanel*>(child)) {
            // Only a panel with a font of its own is changed; one without inherits its parent's
            // font and would lose that link if a font were set here.
            if (child->testAttribute(Qt::WA_SetFont))
                applyUnlessFixedPitch(child);
        } else if (auto* group = qobject_cast<TRzGroup*>(child)) {
            applyUnlessFixedPitch(group);
            // The caption font is stored apart from the widget font, so it needs its own step.
            // Family and size are replaced in a copy, which keeps the bold weight and other
            // attributes.
            if (!IsFixedPitchFont(group->CaptionFont())) {
                QFont caption = group->CaptionFont();
                caption.setFamily(GetUIFontName());
                caption.setPointSize(GetUIFontSize());
                group->SetCaptionFont(caption);
            }
        } else if (qobject_cast<TRzGroupBar*>(child)) {
            applyUnlessFixedPitch(child);
        }
    }
    // The form owns the manager as its QObject parent, and the constructor does the skinning, so
    // no pointer is kept.
    new TMySkinMgr(form);
    ApplyToolbarButtonStyle(form);
}

} // namespace

void InitMySkin()
{
    if (skinInstalled)
        return;
    // Set before the registration, so further calls return at once and the extension is registered
    // a single time.
    skinInstalled = true;
    SetFormPreparationExtension(prepareOwnControls);
}

// ---------------------------------------------------------------------------
// Colour functions
// ---------------------------------------------------------------------------

namespace {

struct Rgb
{
    int r;
    int g;
    int b;
};

Rgb rgbOf(TColor color)
{
    const QColor c = qvcolor::ToQColor(color);
    return {c.red(), c.green(), c.blue()};
}

TColor colorOf(int r, int g, int b)
{
    // TColor holds red in the lowest byte, then green, then blue: (255, 128, 0) becomes 255 + 128
    // * 256 = 33023. The bounds keep a value outside 0..255 from spilling into the neighbouring
    // channel.
    return TColor(qBound(0, r, 255) | (qBound(0, g, 255) << 8) | (qBound(0, b, 255) << 16));
}

// Standard HSL on a 0..255 scale for each of the three values.
void rgbToHsl(const Rgb& c, int& h, int& s, int& l)
{
    // Pure blue (0, 0, 255) gives a hue of 4 / 6, a saturation of 1 and a lightness of 0.5,
    // returned as 170, 255 and 128.
    const double r = c.r / 255.0;
    const double g = c.g / 255.0;
    const double b = c.b / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double light = (max + min) / 2;
    double hue = 0;
    double saturation = 0;
    const double delta = max - min;
    // Greys have no spread between the channels and keep hue and saturation 0. The test also
    // guards the divisions below, as delta is zero for black and white, where a divisor would be
    // zero too.
    if (delta > 0) {
        saturation = light < 0.5 ? delta / (max + min) : delta / (2 - max - min);
        // Each branch starts from the sextant of the largest channel. Adding 6 when blue exceeds
        // green keeps a reddish hue from going negative.
        if (max == r)
            hue = (g - b) / delta + (g < b ? 6 : 0);
        else if (max == g)
            hue = (b - r) / delta + 2;
        else
            hue = (r - g) / delta + 4;
        hue /= 6;
    }
    h = int(std::lround(hue * 255));
    s = int(std::lround(saturation * 255));
    l = int(std::lround(light * 255));
}

double hueToChannel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

TColor hslToColor(int h, int s, int l)
{
    const double hue = h / 255.0;
    const double saturation = s / 255.0;
    const double light = l / 255.0;
    // Without saturation the three channels equal the lightness, so the hue does not matter.
    if (saturation <= 0) {
        const int v = int(std::lround(light * 255));
        return colorOf(v, v, v);
    }
    const double q = light < 0.5 ? light * (1 + saturation) : light + saturation - light * saturation;
    const double p = 2 * light - q;
    return colorOf(int(std::lround(hueToChannel(p, q, hue + 1.0 / 3) * 255)),
                   int(std::lround(hueToChannel(p, q, hue) * 255)),
                   int(std::lround(hueToChannel(p, q, hue - 1.0 / 3) * 255)));
}

// Adds n on the 0..255 lightness scale, stopping at black and white. A grey of 200 with n = 15
// becomes 215. The way through whole HSL steps rounds, so even n = 0 can shift a channel slightly:
// pure blue comes back as (1, 1, 255).
TColor changeLightness(TColor color, int n)
{
    int h = 0;
    int s = 0;
    int l = 0;
    rgbToHsl(rgbOf(color), h, s, l);
    return hslToColor(h, s, qBound(0, l + n, 255));
}

QColor qcolor(TColor color)
{
    return qvcolor::ToQColor(color);
}

} // namespace

TColor LightenColor(TColor color, int n)
{
    return changeLightness(color, n);
}

TColor DarkenColor(TColor color, int n)
{
    return changeLightness(color, -n);
}

// The weight is the share of a: 255 gives a, 0 gives b. With weight 77, a channel of 0 in a and
// 255 in b mix to 178.
TColor BlendColorsByWeight(TColor a, TColor b, int weight)
{
    const Rgb x = rgbOf(a);
    const Rgb y = rgbOf(b);
    const double w = qBound(0, weight, 255) / 255.0;
    auto mix = [w](int p, int q) { return int(std::lround(p * w + q * (1 - w))); };
    return colorOf(mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b));
}

// ---------------------------------------------------------------------------
// Menu measuring and the disabled glyph
// ---------------------------------------------------------------------------

void SplitMenuCaption(const QString& text, QString& caption, QString& shortcutText)
{
    // Splits at the first tab: "Open\tCtrl+O" gives "Open" and the shortcut behind five blanks.
    // The blanks reserve a gap when both parts are measured as one string; the drawing trims them
    // off again.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
        caption = text;
        shortcutText.clear();
        return;
    }
    caption = text.left(tab);
    shortcutText = QStringLiteral("     ") + text.mid(tab + 1);
}

// Measuring and drawing share this offset. Unscaled, a 16-pixel image gives 16 + 8 + 6 = 30, and a
// menu without images 24 + 6 = 30. The image width comes in pixels and is not scaled again. The
// bar widths in drawControl and sizeFromContents repeat this formula and must change with it.
int SkinMenuTextStart(bool menuHasImages, int imageWidth)
{
    const int barWidth = menuHasImages ? imageWidth + ScaleToDpi(8) : ScaleToDpi(24);
    return barWidth + ScaleToDpi(6);
}

QSize MeasureSkinMenuItem(const QString& text, bool separator, bool topLevel, const QSize& givenSize,
                          bool menuHasImages, const QSize& imageSize, const QFontMetrics& menuFont)
{
    if (separator)
        return QSize(givenSize.width(), ScaleToDpi(7));
    if (topLevel)
        return givenSize;
    QString caption;
    QString shortcutText;
    SplitMenuCaption(text, caption, shortcutText);
    // The mnemonic marker is not drawn as a character, so it must not add to the width.
    caption.remove(QLatin1Char('&'));
    const int imageWidth = menuHasImages ? imageSize.width() : 0;
    const int textWidth = menuFont.horizontalAdvance(caption + shortcutText);
    // The drawing puts the text past the icon bar (which is wider than the
    // image, and there even in a menu without images) and keeps the shortcut
    // and a submenu's arrow clear of the right edge: the item is at least as
    // wide as that, so no caption is cut.
    const int drawnWidth = SkinMenuTextStart(menuHasImages, imageSize.width()) + textWidth + ScaleToDpi(12);
    // Unscaled, a text of 100 pixels in a menu without images needs 100 + 20 = 120 by the first
    // sum and 30 + 100 + 12 = 142 by the second, so 142 is used.
    const int width = qMax(imageWidth + textWidth + ScaleToDpi(20), drawnWidth);
    // A fixed sample with a tall and a descending letter gives items the same text height whatever
    // their captions contain.
    const int textHeight = menuFont.boundingRect(QStringLiteral("Yy")).height() + ScaleToDpi(7);
    const int height = menuHasImages ? qMax(textHeight, imageSize.height() + ScaleToDpi(7)) : textHeight;
    return QSize(width, height);
}

// Takes the same area without and with the glyph and darkens the background where the two differ.
// Only the size common to both images is processed, so neither is read past its edge.
QImage DrawDisabledGlyph(const QImage& background, const QImage& withGlyph)
{
    const int width = qMin(background.width(), withGlyph.width());
    const int height = qMin(background.height(), withGlyph.height());
    // RGB32 gives one 32-bit value per pixel, which the pointer access below depends on.
    QImage before = background.convertToFormat(QImage::Format_RGB32).copy(0, 0, width, height);
    const QImage after = withGlyph.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* b = reinterpret_cast<quint32*>(before.scanLine(y));
        const auto* p = reinterpret_cast<const quint32*>(after.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // An equal pixel was not touched by the glyph and keeps the background.
            if (b[x] == p[x])
                continue;
            const quint32 glyph = p[x];
            const quint32 lum = (((glyph >> 16) & 255) * 29 + ((glyph >> 8) & 255) * 150 + (glyph & 255) * 76) >> 8;
            // The factor runs from 170 for a black glyph pixel to 254 for a white one, out of 256.
            // A background channel of 240 thus becomes 159 or 238: dark parts of the glyph shade
            // strongly, light parts hardly at all, and its hue is lost.
            const quint32 f = lum / 3 + 170;
            const quint32 back = b[x];
            b[x] = ((((back >> 16) & 255) * f >> 8) << 16) | ((((back >> 8) & 255) * f >> 8) << 8) |
                   (((back & 255) * f) >> 8);
        }
    }
    return before;
}

namespace {

// The application style, with the branch arrows of item views drawn in the
// view's text colour.
class BranchMarksStyle : public QProxyStyle
{
public:
    BranchMarksStyle() { setParent(qApp); }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override
    {
        if (element != PE_IndicatorBranch || !option) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // The caller's option is const, so the changed palette goes into a copy. All three colour
        // groups are set, which covers inactive and disabled views as well.
        QStyleOption textColored(*option);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            textColored.palette.setColor(group, QPalette::WindowText,
                                         option->palette.color(group, QPalette::Text));
        QProxyStyle::drawPrimitive(element, &textColored, painter, widget);
    }
};

} // namespace

void DrawBranchMarksInTextColor(QWidget* view)
{
    if (!view || !qApp)
        return;
    // One style for all such views, alive as long as the application.
    static QPointer<BranchMarksStyle> style;
    // The pointer turns null when the application deletes the style with its other children, so a
    // later call does not use a dead object.
    if (!style)
        style = new BranchMarksStyle;
    // setStyle takes no ownership, which is what allows several views to share one style.
    view->setStyle(style);
}

// ---------------------------------------------------------------------------
// The manager
// ---------------------------------------------------------------------------

TMySkinMgr::TMySkinMgr(QWidget* form) : QObject(form), FForm(form)
{
    setObjectName(QStringLiteral("TMySkinMgr"));
    // Stops before ApplySkinScheme, because ApplySkinColors goes through FForm.
    if (!form)
        return;
    // Menus that draw themselves (their own style) are left alone.
    const QList<QWidget*> children = form->findChildren<QWidget*>();
    for (QWidget* child : children) {
        // WA_SetStyle marks a widget that was given its own style. The manager's style is created
        // at the first menu that needs it and then shared. Menus added to the form after this loop
        // are not reached.
        if ((qobject_cast<QMenu*>(child) || qobject_cast<QMenuBar*>(child)) && !child->testAttribute(Qt::WA_SetStyle)) {
            if (!FMenuStyle)
                FMenuStyle = new TMySkinMenuStyle(this);
            child->setStyle(FMenuStyle);
        }
    }
    // Comes after the menus have their style, because ApplySkinColors recognises the menu bars to
    // repaint by it.
    ApplySkinScheme();
}

TMySkinMgr::~TMySkinMgr()
{
    // Menus that outlive the manager fall back to the application style.
    delete FMenuStyle;
}

QStyle* TMySkinMgr::MenuStyle() const
{
    return FMenuStyle;
}

void TMySkinMgr::ApplySkinScheme()
{
    // About 30 % highlight on the window colour.
    const TColor selection = BlendColorsByWeight(clHighlight, clWindow, 77);
    FMenuBarColor = clMenu;
    MenuColor = clMenu;
    // Both ends get the same colour, so the icon bar looks plain although it is drawn as a
    // gradient. The selection colours below work the same way.
    IconBarColorStart = LightenColor(clBtnFace, 0);
    IconBarColorStop = LightenColor(clBtnFace, 0);
    SelectionColorStart = LightenColor(selection, 15);
    SelectionColorStop = LightenColor(selection, 15);
    SelectionFrameColor = clHighlight;
    // The toolbar fades from a lighter top to the plain button face, and its hot buttons from 17
    // to 3 steps above the selection colour.
    FToolbarStart = LightenColor(clBtnFace, 10);
    FToolbarStop = LightenColor(clBtnFace, 0);
    FButtonSelectionStart = LightenColor(selection, 17);
    FButtonSelectionStop = LightenColor(selection, 3);
    FButtonSelectionFrame = clHighlight;
    FSplitterColor = clBtnFace;
    // Must come last: toolbars and splitters receive copies of the colours, so they show a new
    // scheme only after this call.
    ApplySkinColors();
}

void TMySkinMgr::ApplySkinColors()
{
    GradientColorStyle = TRzGradientColorStyle::gcsCustom;
    // QColor::name gives the "#rrggbb" form that style sheets accept.
    auto hex = [](TColor color) { return qcolor(color).name(); };
    // The normal button already has a transparent one-pixel border, so the visible border of the
    // hover, pressed and checked states does not move its icon.
    const QString toolbarSheet =
        QStringLiteral("QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
                       " border: none; }"
                       " QToolBar QToolButton { border: 1px solid transparent; background: transparent; padding: 2px; }"
                       " QToolBar QToolButton:hover, QToolBar QToolButton:pressed, QToolBar QToolButton:checked"
                       " { border: 1px solid %3;"
                       " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %4, stop:1 %5); }")
            .arg(hex(FToolbarStart), hex(FToolbarStop), hex(FButtonSelectionFrame), hex(FButtonSelectionStart),
                 hex(FButtonSelectionStop));
    for (QWidget* child : FForm->findChildren<QWidget*>()) {
        if (auto* toolbar = qobject_cast<QToolBar*>(child)) {
            // Raize's wrapping and button spacing have no counterpart on a
            // QToolBar; its buttons follow its icon size and style instead
            // (ApplyToolbarButtonStyle).
            toolbar->setStyleSheet(toolbarSheet);
        } else if (auto* splitter = qobject_cast<QSplitter*>(child)) {
            // Handle 0 exists in every non-empty splitter but stays hidden, so including it has no
            // visible effect.
            for (int i = 0; i < splitter->count(); ++i) {
                QSplitterHandle* handle = splitter->handle(i);
                QPalette palette = handle->palette();
                palette.setColor(QPalette::Window, qcolor(FSplitterColor));
                handle->setPalette(palette);
                // The handle's window colour shows only when its background is filled.
                handle->setAutoFillBackground(true);
            }
        }
    }
    // The menu bars are drawn anew with the skinned items.
    for (QMenuBar* bar : FForm->findChildren<QMenuBar*>()) {
        // Bars that kept their own style do not use these colours and need no repaint.
        if (bar->style() == FMenuStyle)
            bar->update();
    }
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

namespace {

void frameAndGradient(QPainter* painter, const QRect& rect, TColor frame, TColor start, TColor stop,
                      Qt::Orientation direction)
{
    // The outline, then the inner rectangle one pixel smaller.
    painter->setPen(qcolor(frame));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws on the right and bottom coordinates as well, so the rectangle is
    // reduced by one. For a 100 by 20 item the outline then covers columns 0 to 99 and rows 0 to
    // 19.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    QLinearGradient gradient(inner.topLeft(),
                             direction == Qt::Horizontal ? inner.topRight() : inner.bottomLeft());
    gradient.setColorAt(0, qcolor(start));
    gradient.setColorAt(1, qcolor(stop));
    painter->fillRect(inner, gradient);
}

} // namespace

// Keeps only a pointer and reads the colours at each drawing, so a repaint is enough after a
// change. The manager must outlive the style; its destructor deletes the style for that reason.
TMySkinMenuStyle::TMySkinMenuStyle(const TMySkinMgr* manager) : QProxyStyle(), manager(manager) {}

QSize TMySkinMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                         const QWidget* widget) const
{
    // The base style's size is needed first: it is the answer for other content types and supplies
    // the width of separators.
    const QSize given = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item)
        return given;
    const int icon = pixelMetric(PM_SmallIconSize, option, widget);
    // The same font class as in drawControl, so that measured and drawn text agree.
    const QFontMetrics font(QApplication::font("QMenu"));
    QSize measured = MeasureSkinMenuItem(item->text, item->menuItemType == QStyleOptionMenuItem::Separator, false,
                                         given, item->maxIconWidth > 0, QSize(icon, icon), font);
    if (item->menuItemType != QStyleOptionMenuItem::Separator) {
        // drawControl puts the text after the image bar: without room for
        // the bar, the end of the widest caption would be cut off.
        const int bar = item->maxIconWidth > 0 ? icon + ScaleToDpi(8) : ScaleToDpi(24);
        QString caption;
        QString shortcutText;
        SplitMenuCaption(item->text, caption, shortcutText);
        caption.remove(QLatin1Char('&'));
        // Unscaled and without images this is 24 + 6 + text + 20, thus 8 more than
        // MeasureSkinMenuItem asks for. The last 20 leaves room for the shortcut's margin and the
        // submenu arrow. Separators are left out, as they draw no text.
        const int drawn = bar + ScaleToDpi(6) + font.horizontalAdvance(caption + shortcutText) + ScaleToDpi(20);
        measured.setWidth(qMax(measured.width(), drawn));
    }
    return measured;
}

void TMySkinMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Anything but the three menu elements, or an option of another type, goes to the base style
    // before the painter is touched.
    if (!item || (element != CE_MenuItem && element != CE_MenuBarItem && element != CE_MenuBarEmptyArea)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Every return below needs its own restore, or the pen, brush and font set here would carry
    // over to the next item.
    painter->save();
    const QRect rect = option->rect;
    const bool enabled = option->state & State_Enabled;
    const bool selected = option->state & State_Selected;
    QFont font = QApplication::font("QMenu");
    if (item->menuItemType == QStyleOptionMenuItem::DefaultItem)
        font.setBold(true);
    painter->setFont(font);
    // The hide flag still removes the "&" from the caption but draws no underline, for styles that
    // do not show mnemonics.
    const int textFlags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic |
                          (styleHint(SH_UnderlineShortcut, option, widget) ? 0 : Qt::TextHideMnemonic);
    const QColor textColor = qcolor(enabled ? clWindowText : clGrayText);

    if (element == CE_MenuBarEmptyArea) {
        painter->fillRect(rect, qcolor(manager->MenuBarColor()));
        painter->restore();
        return;
    }
    if (element == CE_MenuBarItem) {
        // An item whose menu is open may be reported as sunken instead of selected; both get the
        // highlight.
        if (selected || (option->state & State_Sunken))
            frameAndGradient(painter, rect, manager->SelectionFrameColor, manager->SelectionColorStart,
                             manager->SelectionColorStop, Qt::Horizontal);
        else
            painter->fillRect(rect, qcolor(manager->MenuBarColor()));
        painter->setPen(textColor);
        painter->drawText(rect, textFlags | Qt::AlignHCenter, item->text);
        painter->restore();
        return;
    }

    const bool rightToLeft = option->direction == Qt::RightToLeft;
    const bool hasImages = item->maxIconWidth > 0;
    const int imageSize = pixelMetric(PM_SmallIconSize, option, widget);
    const int barWidth = hasImages ? imageSize + ScaleToDpi(8) : ScaleToDpi(24);
    // QRect::right is the last column inside, hence the + 1. In an item of columns 0 to 199 a bar
    // of 24 starts at 176 and ends at 199.
    const QRect bar = rightToLeft ? QRect(rect.right() - barWidth + 1, rect.top(), barWidth, rect.height())
                                  : QRect(rect.left(), rect.top(), barWidth, rect.height());
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    const bool hasGlyph = !item->icon.isNull();

    // Draws the frame of a checked item in the icon bar. With an icon the frame alone shows the
    // state, and the icon is painted over it later; without one a dot or check mark is added.
    auto drawCheckBox = [&](bool selectedForm) {
        QRect box = bar.adjusted(ScaleToDpi(1), ScaleToDpi(1), -ScaleToDpi(1), -ScaleToDpi(1) - ScaleToDpi(2));
        painter->setPen(qcolor(manager->SelectionFrameColor));
        painter->setBrush(qcolor(selectedForm ? manager->SelectionColorStop : manager->SelectionColorStart));
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        if (hasGlyph)
            return;
        const int mark = ScaleToDpi(16);
        QStyleOptionMenuItem markOption = *item;
        markOption.rect = QRect(box.center().x() - mark / 2, rect.top() + (rect.height() - mark) / 2, mark, mark);
        markOption.state |= State_On;
        markOption.palette.setColor(QPalette::ButtonText, qcolor(clWindowText));
        markOption.palette.setColor(QPalette::Text, qcolor(clWindowText));
        // Exclusive items get a dot instead of a check mark; a mark of 16 gives a dot of 5.
        if (item->checkType == QStyleOptionMenuItem::Exclusive) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(qcolor(clWindowText));
            const int dot = qMax(4, mark / 3);
            painter->drawEllipse(QRect(markOption.rect.center().x() - dot / 2, markOption.rect.center().y() - dot / 2,
                                       dot, dot));
        } else {
            // Going through proxy() lets a style wrapped around this one draw the mark in its own
            // way.
            proxy()->drawPrimitive(PE_IndicatorMenuCheckMark, &markOption, painter, widget);
        }
    };

    // A disabled item under the pointer is drawn like an unselected one. The highlight covers the
    // whole row, so the bar and text backgrounds are needed only in the other branch.
    if (selected && enabled && item->menuItemType != QStyleOptionMenuItem::Separator) {
        frameAndGradient(painter, rect, manager->SelectionFrameColor, manager->SelectionColorStart,
                         manager->SelectionColorStop, Qt::Horizontal);
        if (checked)
            drawCheckBox(true);
    } else {
        QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
        gradient.setColorAt(0, qcolor(rightToLeft ? manager->IconBarColorStop : manager->IconBarColorStart));
        gradient.setColorAt(1, qcolor(rightToLeft ? manager->IconBarColorStart : manager->IconBarColorStop));
        painter->fillRect(bar, gradient);
        if (checked)
            drawCheckBox(false);
        // Begins exactly where the bar ends, so the two fills cover the row without a gap or
        // overlap.
        const QRect textPart = rightToLeft ? QRect(rect.left(), rect.top(), rect.width() - barWidth, rect.height())
                                           : QRect(bar.right() + 1, rect.top(), rect.width() - barWidth, rect.height());
        painter->fillRect(textPart, qcolor(manager->MenuColor));
    }

    const int textStart = SkinMenuTextStart(hasImages, imageSize);
    if (hasGlyph) {
        const QPixmap pixmap = item->icon.pixmap(imageSize, imageSize, enabled ? QIcon::Normal : QIcon::Disabled);
        const int x = rightToLeft ? bar.right() - ScaleToDpi(3) - imageSize + 1 : bar.left() + ScaleToDpi(3);
        const int y = rect.top() + (rect.height() - imageSize) / 2;
        // Shading needs the pixels beneath the glyph, which can be read back only from a QImage.
        // On other devices a disabled item shows the icon's own disabled pixmap.
        if (enabled || !painter->device() || painter->device()->devType() != QInternal::Image) {
            painter->drawPixmap(x, y, pixmap);
        } else {
            // A disabled glyph is shaded into the background beneath it.
            QImage* canvas = static_cast<QImage*>(painter->device());
            const QRect target(x, y, imageSize, imageSize);
            const QImage background = canvas->copy(target);
            QImage withGlyph = background;
            QPainter glyphPainter(&withGlyph);
            // The normal pixmap is used here, since DrawDisabledGlyph does the greying itself.
            glyphPainter.drawPixmap(0, 0, item->icon.pixmap(imageSize, imageSize));
            // The painter has to finish before the image it draws on is read.
            glyphPainter.end();
            painter->drawImage(target.topLeft(), DrawDisabledGlyph(background, withGlyph));
        }
    }

    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        // Row 3 of the 7 rows a separator is given, unscaled, which is the middle.
        const int y = rect.top() + ScaleToDpi(3);
        const int blank = QFontMetrics(font).horizontalAdvance(QLatin1Char(' '));
        painter->setPen(qcolor(DarkenColor(clBtnFace, 25)));
        // The line starts where the captions start and stops one blank before the opposite edge,
        // mirrored for right-to-left menus.
        if (rightToLeft)
            painter->drawLine(rect.left() + blank, y, rect.right() - textStart, y);
        else
            painter->drawLine(rect.left() + textStart, y, rect.right() - blank, y);
        painter->restore();
        return;
    }

    QString caption;
    QString shortcutText;
    SplitMenuCaption(item->text, caption, shortcutText);
    painter->setPen(textColor);
    QRect textRect = rightToLeft ? rect.adjusted(0, 0, -textStart, 0) : rect.adjusted(textStart, 0, 0, 0);
    // Right-aligned text would touch the icon bar, so a leading blank keeps it off.
    if (rightToLeft)
        painter->drawText(textRect, textFlags | Qt::AlignRight, QStringLiteral(" ") + caption);
    else
        painter->drawText(textRect, textFlags | Qt::AlignLeft, caption);
    if (!shortcutText.isEmpty()) {
        // The five blanks served the measuring only; here the alignment and the margins place the
        // shortcut at the edge opposite the caption.
        const QString shortcut = shortcutText.trimmed();
        if (rightToLeft)
            painter->drawText(textRect.adjusted(ScaleToDpi(5), 0, 0, 0), textFlags | Qt::AlignLeft,
                              QStringLiteral("  ") + shortcut);
        else
            painter->drawText(textRect.adjusted(0, 0, -ScaleToDpi(10), 0), textFlags | Qt::AlignRight, shortcut);
    }
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        const int arrow = ScaleToDpi(8);
        QStyleOption arrowOption = *option;
        // In an item ending at column 199, with unscaled sizes, the 8-pixel arrow starts at 189,
        // which leaves three columns free at the edge.
        arrowOption.rect = QRect(rightToLeft ? rect.left() + ScaleToDpi(2) : rect.right() - arrow - ScaleToDpi(2),
                                 rect.top() + (rect.height() - arrow) / 2, arrow, arrow);
        proxy()->drawPrimitive(rightToLeft ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight, &arrowOption, painter,
                               widget);
    }
    painter->restore();
}

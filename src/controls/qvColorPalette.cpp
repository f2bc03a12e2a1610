/*
 * Shows colours as checkable swatch buttons and reports the one the user picks. Swatch clicks and
 * the colour dialog both end in PickColor, which updates the recent list, rebuilds its row, marks
 * the chosen colour and then sends the signals. Each swatch carries its colour in the
 * "paletteColor" property, and markChosen finds the swatches by it. The icon functions are static
 * and draw the same colours for buttons and menus elsewhere.
 */
#include "qvColorPalette.h"

#include <QApplication>
#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

constexpr int Columns = 8;

QString colorName(TColor color)
{
    return qvcolor::ToQColor(color).name(QColor::HexRgb).toUpper();
}

} // namespace

TQVColorPalette::TQVColorPalette(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("colorPalette"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    standardGrid_ = new QGridLayout;
    standardGrid_->setSpacing(1);
    const QList<TColor>& colors = StandardColors();
    // The index runs along the rows: colour 10 lands in row 1, column 2. The 40 standard colours
    // fill five rows of eight.
    for (int i = 0; i < colors.size(); ++i)
        standardGrid_->addWidget(swatch(colors[i]), i / Columns, i % Columns);
    layout->addLayout(standardGrid_);
    recentGrid_ = new QGridLayout;
    recentGrid_->setSpacing(1);
    layout->addLayout(recentGrid_);
    more_ = new QPushButton(QStringLiteral("..."), this);
    more_->setObjectName(QStringLiteral("pbMoreColors"));
    more_->setFlat(true);
    connect(more_, &QPushButton::clicked, this, &TQVColorPalette::chooseOther);
    layout->addWidget(more_);
}

const QList<TColor>& TQVColorPalette::StandardColors()
{
    // Five rows from dark to light, each from red round to blue and grey.
    static const QList<TColor> colors = [] {
        // These values are red first (0xRRGGBB), while a TColor keeps red in its lowest byte, so
        // each one goes through QColor instead of a plain cast.
        const QRgb rgb[] = {0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333,
                            0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,
                            0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x999999,
                            0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,
                            0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF};
        QList<TColor> list;
        for (QRgb value : rgb)
            list << qvcolor::FromQColor(QColor(value));
        return list;
    }();
    return colors;
}

QIcon TQVColorPalette::SwatchIcon(TColor color, int size)
{
    // Drawn at the screen's pixel ratio, so it stays sharp when scaled.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The one-pixel outline makes drawRect cover one pixel more than the box each way: at size 16
    // it fills pixels 1 to 14 and leaves a clear margin of one.
    const QRect box(1, 1, size - 3, size - 3);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    if (color == clNone) {
        painter.setBrush(Qt::white);
        painter.drawRect(box);
        painter.setPen(Qt::red);
        painter.drawLine(box.bottomLeft(), box.topRight());
    } else {
        painter.setBrush(qvcolor::ToQColor(color));
        painter.drawRect(box);
    }
    return QIcon(pixmap);
}

QIcon TQVColorPalette::ColorBarIcon(const QIcon& picture, TColor color, int size)
{
    if (picture.isNull())
        return SwatchIcon(color, size);
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Size 16 gives a bar of 3 and a picture area of 16 x 13; size 24 gives a bar of 4.
    const int bar = qMax(3, size / 5);
    picture.paint(&painter, QRect(0, 0, size, size - bar));
    const QRect strip(1, size - bar, size - 2, bar);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(color == clNone ? QColor(Qt::white) : qvcolor::ToQColor(color));
    painter.drawRect(strip.adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

QToolButton* TQVColorPalette::swatch(TColor color)
{
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setCheckable(true);
    button->setIcon(SwatchIcon(color));
    button->setIconSize(QSize(16, 16));
    const QString name = colorName(color);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setProperty("paletteColor", color);
    // The click itself toggles the checkable button; markChosen, reached through PickColor, then
    // sets the right state, so clicking the chosen swatch again leaves it checked.
    connect(button, &QToolButton::clicked, this, [this, color] { PickColor(color); });
    return button;
}

void TQVColorPalette::SetMoreColorsText(const QString& text)
{
    more_->setText(text);
    more_->setAccessibleName(text);
}

void TQVColorPalette::SetColor(TColor color)
{
    color_ = color;
    markChosen();
}

void TQVColorPalette::PickColor(TColor color)
{
    // Removing the colour first keeps the list free of duplicates: picking B from A, B, C gives B,
    // A, C.
    recent_.removeAll(color);
    recent_.prepend(color);
    while (recent_.size() > MaxRecentColors)
        recent_.removeLast();
    // The row is rebuilt before SetColor so that markChosen also reaches the new swatches.
    rebuildRecent();
    SetColor(color);
    // Receivers learn the colour before picked closes the menu around the palette.
    emit colorChanged(color);
    emit picked();
}

void TQVColorPalette::rebuildRecent()
{
    // A recent swatch may be the sender of this pick: it goes later.
    for (QToolButton* button : recentButtons_) {
        recentGrid_->removeWidget(button);
        button->hide();
        button->setObjectName(QString());
        // Until its deferred deletion the old button is still a child of the palette. Without the
        // property markChosen passes over it, and without its name a search for "recentColor0"
        // finds only the new one.
        button->setProperty("paletteColor", QVariant());
        button->deleteLater();
    }
    recentButtons_.clear();
    for (int i = 0; i < recent_.size(); ++i) {
        QToolButton* button = swatch(recent_[i]);
        button->setObjectName(QStringLiteral("recentColor%1").arg(i));
        recentGrid_->addWidget(button, 0, i);
        recentButtons_ << button;
    }
}

void TQVColorPalette::markChosen()
{
    // A colour that is both standard and recent is checked in both places; one without a swatch
    // leaves them all unchecked.
    for (QToolButton* button : findChildren<QToolButton*>()) {
        if (button->property("paletteColor").isValid())
            button->setChecked(button->property("paletteColor").toInt() == color_);
    }
}

void TQVColorPalette::chooseOther()
{
    const QColor initial = color_ == clNone ? QColor(Qt::white) : qvcolor::ToQColor(color_);
    // The palette usually sits in a menu, which closes first: the dialog
    // belongs to the window the menu was opened from.
    QWidget* owner = parentWidget();
    while (owner && qobject_cast<QMenu*>(owner))
        owner = owner->parentWidget();
    if (owner)
        owner = owner->window();
    // Sent before any colour is known, just to close the menu before the modal dialog opens. A
    // cancelled dialog returns an invalid colour and changes nothing.
    emit picked();
    const QColor chosen = QColorDialog::getColor(initial, owner);
    if (chosen.isValid())
        PickColor(qvcolor::FromQColor(chosen));
}

QWidgetAction* TQVColorPalette::AddToMenu(QMenu* menu, TQVColorPalette* palette)
{
    auto* action = new QWidgetAction(menu);
    // The action takes ownership of the palette and itself belongs to the menu, so the palette
    // goes when the menu does.
    action->setDefaultWidget(palette);
    menu->addAction(action);
    // Like a menu item, a pick closes the whole chain of open menus (the
    // palette may sit in a submenu of the menu bar).
    connect(palette, &TQVColorPalette::picked, menu, [menu] {
        menu->close();
        // The limit of 8 ends the loop even if a popup refuses to close.
        for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
            QApplication::activePopupWidget()->close();
    });
    return action;
}

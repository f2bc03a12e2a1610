/*
 * A push button that draws a glyph from an image list and can open a menu after a click. Mouse,
 * keyboard and Click() share one pattern: FClicked is cleared, the base class does its work, the
 * clicked signal sets the flag, and afterClick() then opens the menu. Most setters only store a
 * value and request a repaint, because paintEvent also does the layout: it applies the automatic
 * width and places the next controls.
 */
#include "QVButton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "QVIconImage.h"
#include "mytool_forms.h"

TQVBitBtn::TQVBitBtn(QWidget* parent) : TQVBitBtn(QString(), parent) {}

TQVBitBtn::TQVBitBtn(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    // Connected first, so the flag is set before handlers that are connected later run.
    connect(this, &QPushButton::clicked, this, [this]() { FClicked = true; });
}

void TQVBitBtn::SetCaption(const QString& caption)
{
    setText(caption);
    update();
}

void TQVBitBtn::SetImages(TQVImageList* images)
{
    // The old list must be disconnected, or its changes would go on repainting this button.
    if (FImages)
        disconnect(FImages, nullptr, this, nullptr);
    FImages = images;
    if (images)
        connect(images, &TQVImageList::OnChange, this, qOverload<>(&QWidget::update));
    else
        FImageIndex = -1;
    update();
}

void TQVBitBtn::SetImageIndex(int index)
{
    if (index == FImageIndex)
        return;
    FImageIndex = index;
    // The icon is emptied now, and the flag makes the next paint with a glyph drop an icon set in
    // the meantime.
    FClearNativeGlyph = true;
    setIcon(QIcon());
    update();
}

void TQVBitBtn::SetmyShowDropDown(bool value)
{
    FShowDropDown = value;
    update();
}

void TQVBitBtn::SetmyPopupOnClick(bool value)
{
    FPopupOnClick = value;
    update();
}

void TQVBitBtn::SetmyAutoSize(bool value)
{
    FAutoSize = value;
    update();
}

void TQVBitBtn::SetmyChecked(bool value)
{
    FChecked = value;
    update();
}

void TQVBitBtn::SetmyLeftAlign(bool value)
{
    if (value != FLeftAlign) {
        FLeftAlign = value;
        update();
    }
}

void TQVBitBtn::SetmyPopupOnRight(bool value)
{
    FPopupOnRight = value;
}

void TQVBitBtn::SetPopupMenu(QMenu* menu)
{
    FPopupMenu = menu;
}

bool TQVBitBtn::showsImage() const
{
    return FImages && FImageIndex != -1;
}

int TQVBitBtn::imageWidth() const
{
    return FImages ? FImages->Width() : 0;
}

int TQVBitBtn::imageHeight() const
{
    return FImages ? FImages->Height() : 0;
}

// For a button of 100 by 24, with ScaleToDpi(15) giving 15, the point is (85, 12) on the right and
// (0, 24) otherwise.
QPoint TQVBitBtn::PopupPoint() const
{
    return FPopupOnRight ? QPoint(width() - ScaleToDpi(15), height() / 2) : QPoint(0, height());
}

void TQVBitBtn::Click()
{
    FClicked = false;
    click();
    // A disabled button ignores click(), so the flag stays false and no menu opens.
    if (FClicked)
        afterClick();
}

void TQVBitBtn::afterClick()
{
    FClicked = false;
    if (!FPopupOnClick || !FPopupMenu)
        return;
    const QPoint global = mapToGlobal(PopupPoint());
    // popup() returns at once, so PopupShown is sent while the menu is still open.
    FPopupMenu->popup(global);
    emit PopupShown(global);
}

void TQVBitBtn::mouseReleaseEvent(QMouseEvent* event)
{
    FClicked = false;
    QPushButton::mouseReleaseEvent(event);
    // Releasing the mouse outside the button sends no clicked signal, so the menu stays closed.
    if (FClicked)
        afterClick();
}

void TQVBitBtn::keyReleaseEvent(QKeyEvent* event)
{
    FClicked = false;
    QPushButton::keyReleaseEvent(event);
    if (FClicked)
        afterClick();
}

QPoint TQVBitBtn::GlyphPosition() const
{
    int x = 0;
    if (FLeftAlign && !FAutoSize) {
        x = ScaleToDpi(6);
    } else {
        const QString caption = StripAccelerators(text());
        const int w = caption.isEmpty() ? 0 : fontMetrics().horizontalAdvance(caption);
        // With width 100, a 16-pixel image and a gap of 6, a 40-pixel caption gives 30 - 6 - 16 =
        // 8; without a caption the image is centred at 42.
        x = w < 1 ? (width() - imageWidth()) / 2 : (width() - w) / 2 - ScaleToDpi(6) - imageWidth();
    }
    // An image taller than the button would give a negative y and is held at 1. The inner qMax
    // keeps the upper bound from falling below the lower one.
    const int y = qBound(1, (height() - imageHeight()) / 2, qMax(1, height() / 2));
    return QPoint(x, y);
}

int TQVBitBtn::AutoWidth() const
{
    const int w = fontMetrics().horizontalAdvance(StripAccelerators(text()));
    // With unscaled gaps, a 40-pixel caption gives 72, or 120 with a 16-pixel image: 40 + 32 + 2 *
    // 24.
    int result = showsImage() ? w + 2 * imageWidth() + 2 * (ScaleToDpi(8) + imageWidth()) : w + 2 * ScaleToDpi(16);
    if (FShowDropDown)
        result += ScaleToDpi(12);
    return result;
}

void TQVBitBtn::drawImageGlyph(QPainter& painter)
{
    if (!showsImage())
        return;
    const QPixmap glyph = FImages->Pixmap(FImageIndex, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    if (!glyph.isNull())
        painter.drawPixmap(GlyphPosition(), glyph);
}

void TQVBitBtn::drawDropDownArrow(QPainter& painter)
{
    if (!FShowDropDown)
        return;
    // With s = 3 and height 24, c is 10: the rows run from one pixel at y = 13 up to seven pixels
    // at y = 10.
    const int s = ScaleToDpi(3);
    const int c = (height() - s) / 2;
    const int a = text().isEmpty() ? width() / 2 : width() - ScaleToDpi(10);
    painter.setPen(palette().color(QPalette::ButtonText));
    // A filled triangle pointing down, 2s + 1 pixels wide at the top.
    for (int i = 0; i <= s; ++i)
        painter.drawLine(a - i, c + s - i, a + i, c + s - i);
}

void TQVBitBtn::paintEvent(QPaintEvent* event)
{
    // Automatic width overrules left alignment, and the flag stays off afterwards until it is set
    // again.
    if (FAutoSize)
        FLeftAlign = false;
    if (FClearNativeGlyph && showsImage()) {
        FClearNativeGlyph = false;
        if (!icon().isNull())
            setIcon(QIcon());
    }
    if (!FLeftAlign) {
        // Qt's own drawing centres the caption (and a glyph of its own).
        QPushButton::paintEvent(event);
    } else {
        // This painter must end with the block, because only one painter may be active on the
        // widget when the next one is opened.
        QPainter bevel(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // Without text and icon the style draws only the button's frame and background; the
        // caption follows below, to the right of the glyph.
        option.text.clear();
        option.icon = QIcon();
        style()->drawControl(QStyle::CE_PushButton, &option, &bevel, this);
        int left = ScaleToDpi(6);
        if (showsImage())
            left += imageWidth() + ScaleToDpi(6);
        style()->drawItemText(&bevel, rect().adjusted(left, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter |
                              Qt::TextShowMnemonic, palette(), isEnabled(), text(), QPalette::ButtonText);
    }
    QPainter painter(this);
    drawImageGlyph(painter);
    drawDropDownArrow(painter);
    if (FAutoSize) {
        const int w = AutoWidth();
        // Resizing only on a difference lets the repaint that follows settle instead of resizing
        // again.
        if (w != width())
            resize(w, height());
    }
    if (FChecked) {
        // The frame is inset so that the 3-pixel pen stays inside the button.
        QPen pen(QColor(0x00, 0x78, 0xD7));
        pen.setWidth(3);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(2, 2), QPoint(width() - 3, height() - 3)));
    }
    // Comes after the resize so that the next controls line up with the new width.
    // WA_ForceDisabled tells whether the button itself was disabled, not merely its parent.
    LayoutNextControls(false, !testAttribute(Qt::WA_ForceDisabled), false, x(), y(), width(), height(), false, false,
                       FNextControls);
}

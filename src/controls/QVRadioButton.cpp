/*
 * Paints a radio button whose caption, plain or HTML, is laid out by the qvbuttoncaption
 * functions. The setters only store a value and request a repaint, so a change takes effect in
 * paintEvent, which moves an HTML caption into FHtmlText, lets Qt paint and then calls
 * UpdateLayout. The size hints hand that same FHtmlText and Qt's own hint to CaptionSizeHint.
 */
#include "QVRadioButton.h"

#include <QEvent>
#include <QPainter>

#include "QVCheckBox.h"
#include "mytool.h"
#include "mytool_forms.h"

TQVRadioButton::TQVRadioButton(QWidget* parent) : QRadioButton(parent) {}

TQVRadioButton::TQVRadioButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {}

void TQVRadioButton::SetCaption(const QString& caption)
{
    setText(caption);
    update();
}

void TQVRadioButton::SetMyAutoSize(bool value)
{
    if (value != FAutoSize) {
        FAutoSize = value;
        update();
    }
}

void TQVRadioButton::SetMyAutoSizeBorderRight(int value)
{
    FAutoSizeBorderRight = value;
    update();
}

void TQVRadioButton::SetMyNextAutoEnable(bool value)
{
    FNextAutoEnable = value;
    update();
}

void TQVRadioButton::SetMyIsHtml(bool value)
{
    FIsHtml = value;
    update();
}

void TQVRadioButton::UpdateLayout(QPainter* painter)
{
    qvbuttoncaption::UpdateLayout(this, {FIsHtml, FAutoSize, FNextAutoEnable, FAutoSizeBorderRight}, FHtmlText,
                                  isChecked(), FNextControls, painter);
}

QSize TQVRadioButton::sizeHint() const
{
    return qvbuttoncaption::CaptionSizeHint(this, FHtmlText, QRadioButton::sizeHint());
}

QSize TQVRadioButton::minimumSizeHint() const
{
    return qvbuttoncaption::CaptionSizeHint(this, FHtmlText, QRadioButton::minimumSizeHint());
}

void TQVRadioButton::paintEvent(QPaintEvent* event)
{
    // Qt draws the circle only; the caption is drawn beside it.
    qvbuttoncaption::TakeHtmlCaption(this, FIsHtml, FHtmlText);
    // Must follow TakeHtmlCaption: markup still held in text() would be painted here as it stands.
    QRadioButton::paintEvent(event);
    // Opened only now because the base class paints with its own painter, and a widget takes one
    // active painter at a time.
    QPainter painter(this);
    UpdateLayout(&painter);
}

void TQVRadioButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QRadioButton::changeEvent(event);
}

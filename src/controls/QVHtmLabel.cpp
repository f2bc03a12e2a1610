#include "QVHtmLabel.h"

#include <QMouseEvent>
#include <QPainter>

#include "myDrawHtm.h"
#include "mytool_forms.h"

namespace {

constexpr QRgb InfoBackground = 0xFFFFE1;

} // namespace

TQVHtmLabel::TQVHtmLabel(QWidget* parent) : TQVHtmLabel(QString(), parent) {}

TQVHtmLabel::TQVHtmLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    resize(width(), 17);
    setMouseTracking(true);
}

void TQVHtmLabel::Setaaa_AutoSizeVertical(bool value)
{
    if (value != FAutoSizeVertical) {
        FAutoSizeVertical = value;
        update();
    }
}

void TQVHtmLabel::Setaaa_Border(bool value)
{
    if (value != FBorder) {
        FBorder = value;
        update();
    }
}

void TQVHtmLabel::Setaaa_BorderColor(TColor value)
{
    if (value != FBorderColor) {
        FBorderColor = value;
        update();
    }
}

void TQVHtmLabel::Setaaa_ForceTahomaFont(bool value)
{
    if (value != FForceTahomaFont) {
        FForceTahomaFont = value;
        update();
    }
}

void TQVHtmLabel::Setaaa_WordWrap(bool value)
{
    if (value != FWordWrap) {
        FWordWrap = value;
        update();
    }
}

void TQVHtmLabel::Setaaa_InfoStyle(bool value)
{
    if (value != FInfoStyle) {
        FInfoStyle = value;
        update();
    }
}

void TQVHtmLabel::Setaaa_Indent(int value)
{
    if (value != FIndent) {
        FIndent = value;
        update();
    }
}

QString TQVHtmLabel::GetHtmlText() const
{
    const QString face = FForceTahomaFont ? GetUIFontName() : font().family();
    const int size = FForceTahomaFont ? 8 : font().pointSize();
    return QStringLiteral("<font face=\"%1\" size=\"%2\">").arg(face).arg(size) + text() +
           QStringLiteral("</font>");
}

int TQVHtmLabel::GetMargin() const
{
    if (FIndent > 0)
        return FIndent;
    // A label without a palette of its own takes its colour from its parent.
    if (!FBorder && !FInfoStyle && !testAttribute(Qt::WA_SetPalette))
        return 1;
    return 4;
}

QString TQVHtmLabel::LinkAt(const QPoint& point) const
{
    return MeasureHtml(font(), rect(), GetHtmlText(), FWordWrap, point, GetMargin()).Href;
}

void TQVHtmLabel::paintEvent(QPaintEvent*)
{
    const QString html = GetHtmlText();
    const int margin = GetMargin();
    if (FAutoSizeVertical) {
        const int measured = MeasureHtml(font(), rect(), html, FWordWrap, QPoint(0, 0), margin).Height;
        if (measured != height())
            resize(width(), measured);
    }
    QPainter painter(this);
    // The label is never transparent.
    painter.fillRect(rect(), FInfoStyle ? QColor(InfoBackground) : palette().color(QPalette::Window));
    if (FBorder) {
        painter.setPen(qvcolor::ToQColor(FBorderColor));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    TMyDrawHtmlInfo info;
    DrawHtml(painter, rect(), html, FWordWrap, QPoint(0, 0), margin, true, info);
}

void TQVHtmLabel::showHand(bool hand)
{
    if (hand == FHandShown)
        return;
    if (hand) {
        FOwnCursor = cursor();
        setCursor(Qt::PointingHandCursor);
    } else {
        setCursor(FOwnCursor);
    }
    FHandShown = hand;
}

void TQVHtmLabel::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    showHand(!LinkAt(event->position().toPoint()).isEmpty());
}

void TQVHtmLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    const QString href = LinkAt(event->position().toPoint());
    if (href.isEmpty())
        return;
    showHand(false);
    emit OnLinkClick(this, href);
}

void TQVHtmLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    showHand(false);
}

#include "qvHintWindowU.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QToolTip>

#include "myDrawHtm.h"
#include "mytool_forms.h"

TQVHintWindowU::TQVHintWindowU(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QToolTip::palette().color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, QToolTip::palette().color(QPalette::ToolTipText));
    setPalette(pal);
}

QFont TQVHintWindowU::hintFont() const
{
    QFont font = QToolTip::font();
    font.setFamily(GetUIFontName());
    font.setPointSize(GetUIFontSize());
    return font;
}

void TQVHintWindowU::CalcTextRect(int maxWidth, const QString& text, QRect& rect) const
{
    const int width = ScaleToDpi(maxWidth);
    int textWidth = 0;
    int textHeight = 0;
    if (IsHtml) {
        const TMyDrawHtmlInfo info = MeasureHtml(hintFont(), QRect(0, 0, width, 0), text, true);
        textWidth = info.Width;
        textHeight = info.Height;
    } else {
        const QFontMetrics metrics(hintFont());
        const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, text);
        textWidth = bounds.width();
        textHeight = bounds.height();
    }
    rect = QRect(0, 0, qMin(textWidth, width) + ScaleToDpi(6), textHeight + ScaleToDpi(2));
}

void TQVHintWindowU::ShowAt(int x, int y, const QString& text, int maxWidth)
{
    QRect rect;
    CalcTextRect(maxWidth, text, rect);
    FText = text;
    setGeometry(x, y, rect.width(), rect.height());
    show();
    update();
}

void TQVHintWindowU::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText).darker(150));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect area = rect().adjusted(ScaleToDpi(2), ScaleToDpi(2), 0, 0);
    painter.setFont(hintFont());
    painter.setPen(palette().color(QPalette::WindowText));
    if (IsHtml) {
        TMyDrawHtmlInfo info;
        painter.setBrush(palette().color(QPalette::Window));
        DrawHtml(painter, area, FText, true, QPoint(0, 0), 0, true, info);
    } else {
        painter.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, FText);
    }
}

void HideHintWindow(TQVHintWindowU* window)
{
    if (window)
        window->hide();
}

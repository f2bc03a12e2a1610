/*
 * Measures a hint text, places the window on the right screen and paints it as plain or HTML text.
 * ShowAt drives the sequence: CalcTextRect finds the size, screenAreaAt the work area and
 * HintWindowPlace the final position, after which paintEvent draws the stored text. Measuring and
 * painting must agree on font, wrapping and IsHtml, so IsHtml has to be set before ShowAt.
 */
#include "qvHintWindowU.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QToolTip>

#include "myDrawHtm.h"
#include "mytool_forms.h"

TQVHintWindowU::TQVHintWindowU(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowTransparentForInput)
{
    // The pointer passes through: a hint moved back onto the screen may lie
    // under it, and the control below must keep the pointer (else the hint
    // would hide and come again).
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The tooltip colours are copied into the window's own palette, from which paintEvent takes
    // the background, frame and text colours.
    pal.setColor(QPalette::Window, QToolTip::palette().color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, QToolTip::palette().color(QPalette::ToolTipText));
    setPalette(pal);
}

// Used for both measuring and painting; a different font in either place would cut the text or
// leave spare room.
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
        // The zero height does not limit the result: boundingRect wraps at the width and returns
        // the height needed.
        const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, text);
        textWidth = bounds.width();
        textHeight = bounds.height();
    }
    // A single word too long to wrap can measure wider than the limit, so the width is capped.
    // With no DPI scaling, a text of 150 by 30 under a limit of 200 gives 156 by 32.
    rect = QRect(0, 0, qMin(textWidth, width) + ScaleToDpi(6), textHeight + ScaleToDpi(2));
}

namespace {

// The work area of the screen that holds the point, else of the screen
// nearest to it.
QRect screenAreaAt(const QPoint& point)
{
    const QScreen* best = QGuiApplication::screenAt(point);
    if (!best) {
        qint64 bestDistance = -1;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect area = screen->geometry();
            // Zero while the point lies within the screen's horizontal span, else the distance to
            // the nearer edge: for columns 0 to 1919 and x = 1950 it is 31.
            const qint64 dx = qMax(qMax(area.left() - point.x(), point.x() - area.right()), 0);
            const qint64 dy = qMax(qMax(area.top() - point.y(), point.y() - area.bottom()), 0);
            const qint64 distance = dx * dx + dy * dy;
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = screen;
            }
        }
    }
    // With no screen at all the empty rectangle makes HintWindowPlace keep the wanted position.
    return best ? best->availableGeometry() : QRect();
}

} // namespace

QRect HintWindowPlace(const QRect& wanted, const QRect& area)
{
    if (area.isEmpty())
        return wanted;
    // A hint taller or wider than the screen is cut to it; one that would
    // cross an edge moves back inside, so all of it can be read.
    QRect place(wanted.topLeft(), wanted.size().boundedTo(area.size()));
    // The size already fits the area, so the later left and top corrections cannot push the window
    // out again. In an area 1920 wide, a hint 100 wide wanted at 1900 moves to 1820.
    if (place.right() > area.right())
        place.moveRight(area.right());
    if (place.bottom() > area.bottom())
        place.moveBottom(area.bottom());
    if (place.left() < area.left())
        place.moveLeft(area.left());
    if (place.top() < area.top())
        place.moveTop(area.top());
    return place;
}

void TQVHintWindowU::ShowAt(int x, int y, const QString& text, int maxWidth)
{
    QRect rect;
    CalcTextRect(maxWidth, text, rect);
    FText = text;
    setGeometry(HintWindowPlace(QRect(QPoint(x, y), rect.size()), screenAreaAt(QPoint(x, y))));
    show();
    // A visible window given a new text of the same size and place would otherwise get no repaint.
    update();
}

void TQVHintWindowU::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText).darker(150));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // The text starts 2 scaled pixels in from the left and top, using part of the margin
    // CalcTextRect added.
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

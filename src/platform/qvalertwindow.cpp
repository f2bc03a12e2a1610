/*
 * Builds the notice from three stacked labels and closes it by a single-shot timer or a left
 * click. The constructor sets up look, link and timer once; Popup then fills, sizes, places and
 * shows the window and can be called again on the same object. Both callbacks are looked up when
 * the click comes, so they may be set or replaced after construction.
 */
#include "qvalertwindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// 96-DPI pixels on this screen.
int scaled(const QWidget* widget, int pixels)
{
    // Multiplies first so that the integer division loses less: 50 at 144 DPI gives 75.
    return pixels * widget->logicalDpiX() / 96;
}

} // namespace

QVAlertWindow::QVAlertWindow(QWidget* parent)
    : QFrame(parent,
             Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      header(new QLabel(this)), body(new QLabel(this)), options(new QLabel(this)),
      closeTimer(new QTimer(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Alert"));

    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    body->setWordWrap(true);
    body->setTextFormat(Qt::PlainText);
    header->setTextFormat(Qt::PlainText);
    options->setTextFormat(Qt::RichText);
    options->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(options, &QLabel::linkActivated, this, [this] {
        if (OnOptionsClick)
            OnOptionsClick();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(body, 1);
    layout->addWidget(options, 0, Qt::AlignRight);
    SetTextMarginLeft(50);

    closeTimer->setSingleShot(true);
    connect(closeTimer, &QTimer::timeout, this, &QWidget::close);
}

void QVAlertWindow::SetTextMarginLeft(int pixels)
{
    body->setContentsMargins(scaled(this, pixels), 0, 0, 0);
}

void QVAlertWindow::Popup(const QString& caption, const QString& text, const QString& optionsText)
{
    header->setText(caption);
    // The text arrives with CR LF line ends.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body->setText(plain.trimmed());
    this->optionsText = optionsText;
    options->setVisible(!optionsText.isEmpty());
    // Escaped because this label renders rich text: an ampersand or angle bracket in the wording
    // would be read as markup.
    options->setText(QStringLiteral("<a href=\"options\">%1</a>").arg(optionsText.toHtmlEscaped()));
    // The width is fixed first, so that adjustSize finds the height of the wrapped text; placing
    // comes after both because it counts back from the final size.
    setFixedWidth(scaled(this, 300));
    adjustSize();
    placeOnScreen();
    show();
    raise();
    // Starting a running timer restarts it, so a repeated Popup gets its full delay. SetCloseDelay
    // takes effect here, not on a notice already showing.
    closeTimer->start(closeDelay);
}

QString QVAlertWindow::Caption() const
{
    return header->text();
}

QString QVAlertWindow::Text() const
{
    return body->text();
}

QString QVAlertWindow::OptionsText() const
{
    return optionsText;
}

void QVAlertWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    // Closed before the callback, so that an OnClick that calls Popup again does not have its new
    // notice closed.
    close();
    if (OnClick)
        OnClick();
}

void QVAlertWindow::placeOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int gap = scaled(this, 8);
    move(area.right() - width() - gap, area.bottom() - height() - gap);
}

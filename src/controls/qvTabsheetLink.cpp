#include "qvTabsheetLink.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>

#include "QVPanel.h"
#include "mytool_forms.h"
#include "myRaize.h"
#include "myvtutils.h"
#include "qvcolor.h"

namespace {

constexpr TColor FrameColor = TColor(0x7ABAF3);
constexpr TColor GlowColor = TColor(0x7DE2FF);
constexpr TColor TextColor = TColor(0x440000);
constexpr TColor DisabledTextColor = TColor(0x808080);

// The group a link stands in, when it stands in a group's content area.
TRzGroup* groupOf(QWidget* parent)
{
    if (!parent)
        return nullptr;
    if (auto* group = qobject_cast<TRzGroup*>(parent))
        return group;
    return qobject_cast<TRzGroup*>(parent->parentWidget());
}

TRzGroupBar* groupBarOf(QWidget* group)
{
    for (QWidget* widget = group ? group->parentWidget() : nullptr; widget; widget = widget->parentWidget())
        if (auto* bar = qobject_cast<TRzGroupBar*>(widget))
            return bar;
    return nullptr;
}

QList<TqvTabsheetLink*> directLinks(QWidget* container)
{
    if (!container)
        return {};
    return container->findChildren<TqvTabsheetLink*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

TqvTabsheetLink::TqvTabsheetLink(QWidget* parent) : TqvTabsheetLink(QString(), parent) {}

TqvTabsheetLink::TqvTabsheetLink(const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(18);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover, true);
}

void TqvTabsheetLink::SetImages(const QList<QIcon>& images, const QSize& size)
{
    FImages = images;
    FImageSize = images.isEmpty() ? QSize() : size;
    if (images.isEmpty())
        FImageIndex = -1;
    AdjustHeight();
    update();
}

void TqvTabsheetLink::SetImageIndex(int index)
{
    if (index == FImageIndex)
        return;
    FImageIndex = index;
    update();
}

void TqvTabsheetLink::Loaded()
{
    AdjustHeight();
}

void TqvTabsheetLink::AdjustHeight()
{
    int height = this->height();
    if (!FImages.isEmpty() && height < FImageSize.height() + ScaleToDpi(2))
        height = FImageSize.height() + ScaleToDpi(2);
    if (height < ScaleToDpi(18))
        height = ScaleToDpi(18);
    setFixedHeight(height);
}

bool TqvTabsheetLink::hasImage() const
{
    return !FImages.isEmpty() && FImageIndex >= 0 && FImageIndex < FImages.size();
}

void TqvTabsheetLink::SetActive(bool flag)
{
    DeactivateOthers();
    FActive = flag;
    update();
    if (flag) {
        ShowPage();
        UpdatePanelCaption();
    }
}

void TqvTabsheetLink::DeactivateOthers()
{
    QList<TqvTabsheetLink*> links;
    if (TRzGroup* group = groupOf(parentWidget())) {
        if (TRzGroupBar* bar = groupBarOf(group)) {
            for (TRzGroup* barGroup : bar->Groups())
                links += directLinks(barGroup->Content());
        } else {
            links += directLinks(group->Content());
        }
    } else {
        links += directLinks(parentWidget());
    }
    for (TqvTabsheetLink* link : links)
        if (link != this && link->Active())
            link->SetActive(false);
}

void TqvTabsheetLink::ShowPage()
{
    if (!FPage)
        return;
    for (QWidget* widget = FPage->parentWidget(); widget; widget = widget->parentWidget()) {
        auto* pages = qobject_cast<QTabWidget*>(widget);
        if (!pages || pages->indexOf(FPage) < 0)
            continue;
        if (pages->currentWidget() != FPage)
            pages->setCurrentWidget(FPage);
        return;
    }
}

void TqvTabsheetLink::UpdatePanelCaption()
{
    if (auto* panel = qobject_cast<TQVPanel*>(FPanel.data()))
        panel->SetMyHeaderCaption(text());
    else if (auto* label = qobject_cast<QLabel*>(FPanel.data()))
        label->setText(text());
}

int TqvTabsheetLink::LeftMargin() const
{
    return hasImage() ? ScaleToDpi(1) : ScaleToDpi(6);
}

int TqvTabsheetLink::NeededWidth() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    if (!hasImage())
        return textWidth + LeftMargin();
    return textWidth + LeftMargin() + ScaleToDpi(4) + FImageSize.width();
}

QColor TqvTabsheetLink::ActiveRowColor(int y, int half)
{
    const TColor c1 = BlendColors(GlowColor, clWhite, 0.8);
    const TColor c2 = BlendColors(GlowColor, clWhite, 0.4);
    const double fraction = half > 0 ? double(y) / (2.0 * half) : 0.0;
    TColor color = BlendColors(c1, c2, fraction);
    if (y < half)
        color = BlendColors(color, clWhite, fraction);
    return qvcolor::ToQColor(color);
}

void TqvTabsheetLink::DrawActiveBackground(QPainter& painter)
{
    painter.setPen(qvcolor::ToQColor(FrameColor));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    const int half = inner.height() / 2;
    for (int y = inner.top(); y < inner.top() + inner.height(); ++y) {
        painter.setPen(ActiveRowColor(y, half));
        painter.drawLine(inner.left(), y, inner.left() + inner.width() - 1, y);
    }
}

void TqvTabsheetLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (autoFillBackground())
        painter.fillRect(rect(), palette().color(backgroundRole()));
    if (FActive)
        DrawActiveBackground(painter);

    QFont linkFont = font();
    linkFont.setUnderline(FHot && isEnabled());
    painter.setFont(linkFont);
    painter.setPen(qvcolor::ToQColor(isEnabled() ? TextColor : DisabledTextColor));
    const QFontMetrics metrics(linkFont);
    const int textTop = (height() - metrics.height()) / 2;

    int textLeft = LeftMargin();
    if (hasImage()) {
        const int imageTop = (height() - FImageSize.height()) / 2 - 1;
        const QPixmap image =
            FImages.at(FImageIndex).pixmap(FImageSize, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        painter.drawPixmap(LeftMargin(), imageTop, image);
        textLeft += ScaleToDpi(4) + FImageSize.width();
    }
    const QRect textRect(textLeft, textTop, qMax(0, width() - textLeft), qMax(0, height() - textTop));
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    updateHint();
}

void TqvTabsheetLink::updateHint()
{
    if (NeededWidth() > width()) {
        if (toolTip() != text())
            setToolTip(text());
    } else if (!toolTip().isEmpty()) {
        setToolTip(QString());
    }
}

void TqvTabsheetLink::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateHint();
}

void TqvTabsheetLink::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    DeactivateOthers();
    FActive = true;
    ShowPage();
    UpdatePanelCaption();
    update();
}

void TqvTabsheetLink::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    FHot = true;
    update();
}

void TqvTabsheetLink::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    FHot = false;
    update();
}

// The group bar and the toolbar and group-bar routines.
#include "myRaize.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "mytool_forms.h"
#include "qvcolor.h"

// ---------------------------------------------------------------------------
// Group
// ---------------------------------------------------------------------------

TRzGroup::TRzGroup(const QString& caption, QWidget* parent) : QWidget(parent), FCaption(caption)
{
    // The caption font is a bold copy of the widget's font at this moment. A later setFont on the
    // group does not reach it; that takes SetCaptionFont.
    FCaptionFont = font();
    FCaptionFont.setBold(true);
    FCaptionHeight = ScaleToDpi(FCaptionHeight96);
    FContent = new QWidget(this);
    FContent->setObjectName(QStringLiteral("content"));
    // Without tracking, move events come only while a button is held, and the hot caption colour
    // would not follow plain hovering.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometryOfGroup();
}

void TRzGroup::SetCaption(const QString& caption)
{
    FCaption = caption;
    update();
}

void TRzGroup::SetCaptionFont(const QFont& font)
{
    FCaptionFont = font;
    update();
}

void TRzGroup::SetCaptionHeight96(int height)
{
    FCaptionHeight96 = qMax(0, height);
    SetCaptionHeight(ScaleToDpi(FCaptionHeight96));
}

// Leaves FCaptionHeight96 alone, so the next FitGroupBarGroups replaces a height set directly
// here.
void TRzGroup::SetCaptionHeight(int height)
{
    if (height == FCaptionHeight)
        return;
    FCaptionHeight = qMax(0, height);
    updateGeometryOfGroup();
}

// Also works on a closed group: the hidden content gets the new height, while the group itself
// stays as high as its caption until it opens.
void TRzGroup::SetOpenedHeight(int height)
{
    if (height == FOpenedHeight)
        return;
    FOpenedHeight = qMax(0, height);
    updateGeometryOfGroup();
}

void TRzGroup::SetOpened(bool opened)
{
    if (opened == FOpened)
        return;
    FOpened = opened;
    updateGeometryOfGroup();
    // Emitted after the layout step, so receivers already read the new height. The test above
    // keeps calls that change nothing silent.
    emit OpenedChanged(opened);
}

// Changes of either height or of the open state end here. With a caption of 20 and an opened
// height of 100 the group is 120 high when open and 20 when closed.
void TRzGroup::updateGeometryOfGroup()
{
    FContent->setVisible(FOpened);
    FContent->setGeometry(0, FCaptionHeight, width(), FOpenedHeight);
    setFixedHeight(FCaptionHeight + (FOpened ? FOpenedHeight : 0));
    update();
}

void TRzGroup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout stretches the content inside the group, so a new width has to be passed on by
    // hand.
    FContent->setGeometry(0, FCaptionHeight, width(), FOpenedHeight);
}

void TRzGroup::SetLook(const TRzGroupLook& look)
{
    FLook = look;
    if (FLook.Color != clNone) {
        QPalette colours = FContent->palette();
        colours.setColor(QPalette::Window, qvcolor::ToQColor(FLook.Color));
        FContent->setPalette(colours);
        FContent->setAutoFillBackground(true);
    } else {
        FContent->setAutoFillBackground(false);
    }
    update();
}

void TRzGroup::setCaptionHot(bool hot)
{
    // Runs on each mouse move over the group, so an unchanged state returns before any repaint.
    if (hot == FCaptionHot)
        return;
    FCaptionHot = hot;
    update(0, 0, width(), FCaptionHeight);
}

void TRzGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect band(0, 0, width(), FCaptionHeight);
    QLinearGradient gradient(band.topLeft(), band.bottomLeft());
    gradient.setColorAt(0, qvcolor::ToQColor(FLook.CaptionColorStart));
    gradient.setColorAt(1, qvcolor::ToQColor(FLook.CaptionColorStop));
    painter.fillRect(band, gradient);
    if (FLook.DividerVisible) {
        painter.setPen(qvcolor::ToQColor(FLook.DividerColor));
        painter.drawLine(band.bottomLeft(), band.bottomRight());
    }
    painter.setFont(FCaptionFont);
    // The hot colour wins only when it is set; with clNone a hot caption falls through to
    // CaptionFontColor and then to the palette.
    QColor text = palette().color(QPalette::WindowText);
    if (FCaptionHot && FLook.CaptionHotColor != clNone)
        text = qvcolor::ToQColor(FLook.CaptionHotColor);
    else if (FLook.CaptionFontColor != clNone)
        text = qvcolor::ToQColor(FLook.CaptionFontColor);
    painter.setPen(text);
    const int indent = ScaleToDpi(6);
    // The text stops short of the mark. With an indent of 6 and a caption height of 20 it ends 26
    // pixels before the right edge, and the 6-pixel mark starts 12 before it.
    painter.drawText(band.adjusted(indent, 0, -indent - FCaptionHeight, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     FCaption);
    // The open or closed mark at the right end of the band.
    QStyleOption arrow;
    arrow.initFrom(this);
    const int size = qMax(4, FCaptionHeight / 3);
    arrow.rect = QRect(width() - indent - size, (FCaptionHeight - size) / 2, size, size);
    style()->drawPrimitive(FOpened ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, &painter,
                           this);
}

void TRzGroup::mouseMoveEvent(QMouseEvent* event)
{
    setCaptionHot(event->position().y() < FCaptionHeight);
    QWidget::mouseMoveEvent(event);
}

void TRzGroup::leaveEvent(QEvent* event)
{
    setCaptionHot(false);
    QWidget::leaveEvent(event);
}

void TRzGroup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < FCaptionHeight) {
        SetOpened(!FOpened);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// ---------------------------------------------------------------------------
// Group bar
// ---------------------------------------------------------------------------

TRzGroupBar::TRzGroupBar(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FStack = new QWidget;
    auto* layout = new QVBoxLayout(FStack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ScaleToDpi(4));
    // The stretch takes the spare height below the groups; AddGroup relies on it staying the last
    // layout item.
    layout->addStretch(1);
    setWidget(FStack);
}

void TRzGroupBar::AddGroup(TRzGroup* group)
{
    auto* layout = static_cast<QVBoxLayout*>(FStack->layout());
    // Inserts before the stretch: with two groups the count is 3 and the new one goes in at index
    // 2. FGroups holds plain pointers, so a group must live as long as the list is used.
    layout->insertWidget(layout->count() - 1, group);
    FGroups.append(group);
}

// ---------------------------------------------------------------------------
// Routines
// ---------------------------------------------------------------------------

void FitGroupToChildren(TRzGroup* group, int margin)
{
    if (!group)
        return;
    int bottom = 0;
    for (QObject* object : group->Content()->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // isHidden is true only for a child hidden itself. In a closed group no child is visible,
        // yet they are still measured here, so the height is right when it opens.
        if (child && !child->isHidden())
            bottom = qMax(bottom, child->y() + child->height());
    }
    const int height = bottom + ScaleToDpi(margin);
    // A group with no shown children keeps its height instead of shrinking to the bare margin.
    if (bottom > 0 && group->OpenedHeight() != height)
        group->SetOpenedHeight(height);
}

void FitGroupBarGroups(TRzGroupBar* groupBar, bool small)
{
    if (!groupBar)
        return;
    for (TRzGroup* group : groupBar->Groups()) {
        FitGroupToChildren(group, small ? 3 : 15);
        group->SetCaptionHeight(ScaleToDpi(group->CaptionHeight96()));
    }
}

void ApplyToolbarButtonStyle(QWidget* form)
{
    if (!form)
        return;
    for (QToolBar* toolbar : form->findChildren<QToolBar*>()) {
        for (QToolButton* button : toolbar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            // The toolbar's own overflow button is not one of its buttons.
            if (button->objectName() == QLatin1String("qt_toolbar_ext_button"))
                continue;
            button->setIconSize(toolbar->iconSize());
            button->setToolButtonStyle(toolbar->toolButtonStyle());
            // The unique connection lets this routine run again on the same form without adding a
            // second connection per button.
            QObject::connect(toolbar, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize,
                             Qt::UniqueConnection);
            QObject::connect(toolbar, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle,
                             Qt::UniqueConnection);
        }
    }
}

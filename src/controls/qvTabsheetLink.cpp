/*
 * Paints a one-line caption with an optional image and keeps one link active among those sharing a
 * side bar. Mouse and keyboard go through activate, a screen reader's press through SetActive;
 * both switch off the other links, store the flag, show the page and copy the caption to the
 * panel. The side bar is not stored: SideBarLinks works it out from the parent widgets at each
 * call. Page and panel are held by QPointer, so either may be deleted before the link.
 */
#include "qvTabsheetLink.h"

#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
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
    // One level up covers a link placed in the group's content widget; a link nested deeper counts
    // as standing outside the group.
    return qobject_cast<TRzGroup*>(parent->parentWidget());
}

TRzGroupBar* groupBarOf(QWidget* group)
{
    for (QWidget* widget = group ? group->parentWidget() : nullptr; widget; widget = widget->parentWidget())
        if (auto* bar = qobject_cast<TRzGroupBar*>(widget))
            return bar;
    return nullptr;
}

// Links in a nested panel are left out. The order is that of the parent's child list, which
// raise() and lower() change, and the arrow keys follow it.
QList<TqvTabsheetLink*> directLinks(QWidget* container)
{
    if (!container)
        return {};
    return container->findChildren<TqvTabsheetLink*>(QString(), Qt::FindDirectChildrenOnly);
}

class TabsheetLinkAccessible : public QAccessibleWidget
{
public:
    explicit TabsheetLinkAccessible(TqvTabsheetLink* link) : QAccessibleWidget(link, QAccessible::PageTab) {}

    TqvTabsheetLink* link() const { return static_cast<TqvTabsheetLink*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && link()->accessibleName().isEmpty())
            return link()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = link()->Active();
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& name) override
    {
        if (name == pressAction() && link()->isEnabled())
            link()->SetActive(true);
    }
};

// Returning null lets Qt go on to other factories or to its default interface.
QAccessibleInterface* tabsheetLinkAccessibleFactory(const QString& key, QObject* object)
{
    if (key != QLatin1String("TqvTabsheetLink"))
        return nullptr;
    auto* link = qobject_cast<TqvTabsheetLink*>(object);
    return link ? new TabsheetLinkAccessible(link) : nullptr;
}

} // namespace

TqvTabsheetLink::TqvTabsheetLink(QWidget* parent) : TqvTabsheetLink(QString(), parent) {}

TqvTabsheetLink::TqvTabsheetLink(const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(18);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover, true);
    // Reached with Tab, so the pages of a side bar can be chosen without
    // the mouse; a click does not take the focus from where the user types.
    setFocusPolicy(Qt::TabFocus);
    // The static initialiser runs once in the process, when the first link is built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(tabsheetLinkAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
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

// Starts from the present height and only raises it, so a smaller font later does not shrink the
// link. If ScaleToDpi leaves numbers unchanged, images 24 high make an 18 high link 26 high.
void TqvTabsheetLink::AdjustHeight()
{
    int height = this->height();
    if (!FImages.isEmpty() && height < FImageSize.height() + ScaleToDpi(2))
        height = FImageSize.height() + ScaleToDpi(2);
    if (height < ScaleToDpi(18))
        height = ScaleToDpi(18);
    // A large font: the caption's line and a pixel above and below it, so
    // that the links of a side bar do not run into each other.
    if (height < fontMetrics().height() + ScaleToDpi(2))
        height = fontMetrics().height() + ScaleToDpi(2);
    setFixedHeight(height);
}

void TqvTabsheetLink::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AdjustHeight();
}

// The index is checked here and not in SetImageIndex, so it may be set before the images; while it
// is out of range the link is drawn without one.
bool TqvTabsheetLink::hasImage() const
{
    return !FImages.isEmpty() && FImageIndex >= 0 && FImageIndex < FImages.size();
}

void TqvTabsheetLink::SetActive(bool flag)
{
    DeactivateOthers();
    setActiveFlag(flag);
    update();
    if (flag) {
        ShowPage();
        UpdatePanelCaption();
    }
}

QList<TqvTabsheetLink*> TqvTabsheetLink::SideBarLinks() const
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
    return links;
}

// Each link switched off runs SetActive(false), which calls this method again for that link. The
// nested call ends at once as long as the side bar has at most one active link, so callers clear
// the others before setting their own flag.
void TqvTabsheetLink::DeactivateOthers()
{
    for (TqvTabsheetLink* link : SideBarLinks())
        if (link != this && link->Active())
            link->SetActive(false);
}

// Climbs from the page because a QTabWidget keeps its pages in an inner stack and is not their
// direct parent. A tab widget that holds the page only deeper inside gives -1 from indexOf and is
// passed over.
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

// Must add up the same distances as paintEvent, or the hint would appear at the wrong width.
// Unscaled, a caption 50 wide needs 50 + 6 = 56 alone and 50 + 1 + 4 + 16 = 71 with a 16 wide
// image.
int TqvTabsheetLink::NeededWidth() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    if (!hasImage())
        return textWidth + LeftMargin();
    return textWidth + LeftMargin() + ScaleToDpi(4) + FImageSize.width();
}

// Mixes two base colours by the row's share of the height; rows above the middle are blended with
// white once more. For a link 18 high, half is 8 and y runs from 1 to 16, so fraction goes from
// 1/16 to 1. A half of 0 avoids the division.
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
    // The fixed colours stand on the link's light active background; on the
    // side bar itself they give way where a dark theme would hide them.
    const QColor textColor = qvcolor::ToQColor(isEnabled() ? TextColor : DisabledTextColor);
    painter.setPen(FActive ? textColor : qvcolor::LegibleOn(textColor, palette().color(backgroundRole())));
    const QFontMetrics metrics(linkFont);
    const int textTop = (height() - metrics.height()) / 2;

    int textLeft = LeftMargin();
    if (hasImage()) {
        // One pixel above the centre: an image 16 high in a link 18 high starts at (18 - 16) / 2 -
        // 1 = 0.
        const int imageTop = (height() - FImageSize.height()) / 2 - 1;
        const QPixmap image =
            FImages.at(FImageIndex).pixmap(FImageSize, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        painter.drawPixmap(LeftMargin(), imageTop, image);
        textLeft += ScaleToDpi(4) + FImageSize.width();
    }
    const QRect textRect(textLeft, textTop, qMax(0, width() - textLeft), qMax(0, height() - textTop));
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    // A changed caption can repaint the link without resizing it, so the hint is brought up to
    // date here as well.
    updateHint();
}

// Takes over the tool tip: a text set by a caller is replaced or cleared. The comparisons keep
// repeated paints from setting the same text again.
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
    activate();
}

// The page and caption steps also run when the link is already active, so a click brings its page
// back after the page control was switched in another way.
void TqvTabsheetLink::activate()
{
    DeactivateOthers();
    setActiveFlag(true);
    ShowPage();
    UpdatePanelCaption();
    update();
}

void TqvTabsheetLink::setActiveFlag(bool flag)
{
    if (flag == FActive)
        return;
    FActive = flag;
    QAccessible::State changed;
    // Marks which state changed, not its new value; a screen reader gets that from state(), so
    // FActive must be stored before the event is sent.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TqvTabsheetLink::keyPressEvent(QKeyEvent* event)
{
    // Combinations with Ctrl, Alt or Meta go to the base class and do not activate the link; Shift
    // is not checked.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QLabel::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activate();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The arrow keys step through the links of the side bar and show
        // the page of the link they reach.
        QList<TqvTabsheetLink*> links;
        for (TqvTabsheetLink* link : SideBarLinks())
            if (link->isVisible() && link->isEnabled())
                links.append(link);
        const int at = links.indexOf(this);
        const int next = at + (event->key() == Qt::Key_Down ? 1 : -1);
        // There is no wrap-around: the last of three links has at 2, and Down gives next 3, which
        // is refused. Checking at keeps a link missing from the list (-1) from jumping to the
        // first.
        if (at >= 0 && next >= 0 && next < links.size()) {
            links.at(next)->setFocus(Qt::TabFocusReason);
            links.at(next)->activate();
        }
        return;
    }
    default:
        QLabel::keyPressEvent(event);
    }
}

void TqvTabsheetLink::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    update();
}

void TqvTabsheetLink::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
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

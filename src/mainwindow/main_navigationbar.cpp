/*
 * Keeps one checkable button per item and spreads the buttons over a column of full-width ones and
 * a row of small ones. FButtons and FCaptions run in parallel, and an item's position in them is
 * also its id in FGroup, so the id of a click can be stored in FItemIndex as it is. AddItem and
 * SetDisplayCount both end in layoutButtons, which places the buttons afresh and then has
 * UpdateButtonStyles match their look to their place. The top slot of FLayout holds either the
 * content widget or a stretch, and SetContent and TakeContent swap one for the other.
 */
#include "main_navigationbar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A button of the bar: at least its designed height, and taller when its
// font needs it (a large desktop font), also where the window is as low as
// it can be.
class NavigationButton : public QToolButton
{
public:
    explicit NavigationButton(QWidget* parent) : QToolButton(parent) {}
    void SetLeastHeight(int height)
    {
        // layoutButtons sets the height again on each pass, so an unchanged value must not cause
        // another round of layout.
        if (height == FLeastHeight)
            return;
        FLeastHeight = height;
        updateGeometry();
    }
    QSize sizeHint() const override { return atLeast(QToolButton::sizeHint()); }
    QSize minimumSizeHint() const override { return atLeast(QToolButton::minimumSizeHint()); }

private:
    QSize atLeast(QSize size) const
    {
        // The height is only ever raised: with a least height of 28, a hint of 24 becomes 28 and
        // one of 35 stays 35.
        size.setHeight(qMax(size.height(), FLeastHeight));
        return size;
    }
    int FLeastHeight = 0;
};

} // namespace

TNavigationBar::TNavigationBar(QWidget* parent) : QWidget(parent)
{
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(2);
    FLayout->addStretch(1); // replaced by the content when there is one

    FLargeButtons = new QWidget(this);
    FLargeLayout = new QVBoxLayout(FLargeButtons);
    FLargeLayout->setContentsMargins(0, 0, 0, 0);
    FLargeLayout->setSpacing(1);
    FLayout->addWidget(FLargeButtons);

    FSmallButtons = new QWidget(this);
    FSmallLayout = new QHBoxLayout(FSmallButtons);
    FSmallLayout->setContentsMargins(0, 0, 0, 0);
    FSmallLayout->setSpacing(1);
    FSmallLayout->addStretch(1);
    FLayout->addWidget(FSmallButtons);

    FGroup = new QButtonGroup(this);
    FGroup->setExclusive(true);
    // The group emits idClicked for a click but not for setChecked, which is what keeps
    // SetItemIndex silent. FItemIndex is stored first, so a slot of Select already reads the new
    // item from ItemIndex.
    connect(FGroup, &QButtonGroup::idClicked, this, [this](int id) {
        FItemIndex = id;
        emit Select(id);
    });
}

int TNavigationBar::AddItem(const QString& caption)
{
    const int index = static_cast<int>(FButtons.size());
    auto* button = new NavigationButton(this);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::TabFocus);
    FGroup->addButton(button, index);
    // Both lists need their new entry before SetItemCaption runs, as it checks the index against
    // FButtons and then writes into FCaptions.
    FButtons.append(button);
    FCaptions.append(caption);
    SetItemCaption(index, caption);
    layoutButtons();
    return index;
}

int TNavigationBar::ItemCount() const
{
    return static_cast<int>(FButtons.size());
}

QString TNavigationBar::ItemCaption(int index) const
{
    return index >= 0 && index < FCaptions.size() ? FCaptions.at(index) : QString();
}

void TNavigationBar::SetItemCaption(int index, const QString& caption)
{
    if (index < 0 || index >= FButtons.size())
        return;
    FCaptions[index] = caption;
    QToolButton* button = FButtons.at(index);
    button->setText(caption);
    button->setToolTip(caption);
    button->setAccessibleName(caption);
}

QToolButton* TNavigationBar::ItemButton(int index) const
{
    return index >= 0 && index < FButtons.size() ? FButtons.at(index) : nullptr;
}

void TNavigationBar::SetItemIndex(int index)
{
    // -1 passes this check and clears the selection; other indexes outside the list leave it
    // unchanged.
    if (index < -1 || index >= FButtons.size())
        return;
    FItemIndex = index;
    if (index < 0) {
        // An exclusive group keeps one button checked; drop the check by hand.
        FGroup->setExclusive(false);
        for (QToolButton* button : FButtons)
            button->setChecked(false);
        FGroup->setExclusive(true);
        return;
    }
    FButtons.at(index)->setChecked(true);
}

void TNavigationBar::SetDisplayCount(int count)
{
    FDisplayCount = count;
    layoutButtons();
}

void TNavigationBar::SetContent(QWidget* content)
{
    if (content == FContent)
        return;
    // TakeContent puts the stretch back, so replacing a content goes on exactly like setting the
    // first one.
    if (FContent)
        TakeContent();
    FContent = content;
    if (!content)
        return;
    // The stretch at the top gives way to the content.
    QLayoutItem* first = FLayout->itemAt(0);
    if (first && first->spacerItem())
        delete FLayout->takeAt(0);
    content->setParent(this);
    FLayout->insertWidget(0, content, 1);
    content->show();
}

QWidget* TNavigationBar::TakeContent()
{
    QWidget* content = FContent;
    if (!content)
        return nullptr;
    FLayout->removeWidget(content);
    content->hide();
    content->setParent(nullptr);
    FContent = nullptr;
    // The stretch takes up the freed room again and so holds the buttons at the foot of the bar.
    FLayout->insertStretch(0, 1);
    return content;
}

void TNavigationBar::layoutButtons()
{
    // A button may sit in either layout, and removeWidget ignores one it does not hold. Taking all
    // of them out first lets the loop below add them in index order.
    for (QToolButton* button : FButtons) {
        FLargeLayout->removeWidget(button);
        FSmallLayout->removeWidget(button);
    }
    // A negative count is taken as 0, which puts all buttons into the small row.
    const int large = FDisplayCount < 0 ? 0 : FDisplayCount;
    int smallCount = 0;
    for (int i = 0; i < FButtons.size(); ++i) {
        QToolButton* button = FButtons.at(i);
        if (i < large) {
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // The cast holds because AddItem puts nothing but NavigationButton objects into
            // FButtons.
            static_cast<NavigationButton*>(button)->SetLeastHeight(28);
            FLargeLayout->addWidget(button);
        } else {
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            static_cast<NavigationButton*>(button)->SetLeastHeight(22);
            // Counting the insert position keeps the small buttons ahead of the row's closing
            // stretch. With 11 items and a count of 9, items 0 to 8 fill the column, and items 9
            // and 10 take places 0 and 1 of the row.
            FSmallLayout->insertWidget(smallCount++, button);
        }
    }
    FSmallButtons->setVisible(smallCount > 0);
    UpdateButtonStyles();
}

void TNavigationBar::UpdateButtonStyles()
{
    // This must be the same limit as in layoutButtons, or a button's style would not fit its
    // place.
    const int large = FDisplayCount < 0 ? 0 : FDisplayCount;
    for (int i = 0; i < FButtons.size(); ++i) {
        QToolButton* button = FButtons.at(i);
        // A small button is its picture alone (its caption stays the
        // tooltip); a button without a picture shows its caption.
        if (button->icon().isNull())
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        else
            button->setToolButtonStyle(i < large ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
}

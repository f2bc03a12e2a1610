// The bitmap button's glyph, popup and automatic width, the edit's button
// row and the drop-down list that keeps its pick.
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "QVButton.h"
#include "QVComboBox.h"
#include "QVEdit.h"
#include "QVIconImage.h"
#include "mytool_forms.h"

namespace {

// grab() paints at once, even a widget that is not shown. Tests use it to run the work done while
// painting, such as the automatic width.
void paint(QWidget* widget)
{
    (void)widget->grab();
}

// The owner becomes the list's parent and deletes it, so buttons below the same form need not free
// it.
TQVImageList* redImages(QObject* owner)
{
    auto* list = new TQVImageList(16, 16, owner);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    list->Add(QIcon(red));
    return list;
}

} // namespace

TEST(BitButton, TheGlyphSitsCentredOrLeftOfTheCentredCaption)
{
    QWidget form;
    TQVImageList* images = redImages(&form);
    auto* imageOnly = new TQVBitBtn(&form);
    imageOnly->resize(21, 21);
    imageOnly->SetImages(images);
    imageOnly->SetImageIndex(0);
    // Integer division gives (21 - 16) / 2 = 2, so the glyph covers pixels 2 to 17 and the pixel
    // (10, 10) tested below lies inside it.
    EXPECT_EQ(imageOnly->GlyphPosition(), QPoint((21 - 16) / 2, (21 - 16) / 2));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage drawn = imageOnly->grab().toImage();
    EXPECT_EQ(QColor(drawn.pixel(10, 10)), QColor(Qt::red));

    auto* captioned = new TQVBitBtn("Search", &form);
    captioned->resize(120, 25);
    captioned->SetImages(images);
    captioned->SetImageIndex(0);
    const int w = captioned->fontMetrics().horizontalAdvance("Search");
    // The caption alone is centred, and the glyph stands a gap to its left. With a caption 40 wide
    // and no scaling: (120 - 40) / 2 - 6 - 16 = 18.
    EXPECT_EQ(captioned->GlyphPosition().x(), (120 - w) / 2 - ScaleToDpi(6) - 16);

    // A new index empties the button's own icon.
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    captioned->setIcon(QIcon(blue));
    // The index is 0 already, so it goes to -1 first to make the next call a real change.
    captioned->SetImageIndex(-1);
    captioned->SetImageIndex(0);
    EXPECT_TRUE(captioned->icon().isNull());

    captioned->SetmyAutoSize(true);
    captioned->SetmyShowDropDown(true);
    // The automatic width is set while painting, so the button has to be painted before its width
    // is read.
    paint(captioned);
    // With a caption 40 wide and no scaling: 40 + 32 + 2 * (8 + 16) + 12 = 132. Without the image
    // list below, 40 + 32 + 12 = 84 remain; the last 12 belong to both.
    EXPECT_EQ(captioned->width(), w + 2 * 16 + 2 * (ScaleToDpi(8) + 16) + ScaleToDpi(12));
    captioned->SetImages(nullptr);
    EXPECT_EQ(captioned->ImageIndex(), -1);
    paint(captioned);
    EXPECT_EQ(captioned->width(), w + 2 * ScaleToDpi(16) + ScaleToDpi(12));
}

TEST(BitButton, PopupOnClickOpensAfterTheClickHandlers)
{
    QWidget form;
    auto* button = new TQVBitBtn("Menu", &form);
    button->resize(80, 24);
    form.show();
    QSignalSpy popups(button, &TQVBitBtn::PopupShown);
    int clicks = 0;
    // Each click notes how many popups came before its handler ran. The three clicks must give 0,
    // 0, 1: the third sees the popup of the second but not its own.
    QList<int> popupsSeenByHandler;
    QObject::connect(button, &QPushButton::clicked, [&]() {
        ++clicks;
        popupsSeenByHandler.append(int(popups.count()));
    });
    button->SetmyPopupOnClick(true);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(popups.count(), 0); // no menu: a plain button

    QMenu menu;
    menu.addAction("item");
    button->SetPopupMenu(&menu);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(popups.count(), 1);
    // The menu opens at the button's lower left corner, (0, 24) in a button 24 high.
    EXPECT_EQ(popups[0][0].toPoint(), button->mapToGlobal(QPoint(0, 24)));
    menu.hide();
    button->SetmyPopupOnRight(true);
    button->Click();
    ASSERT_EQ(popups.count(), 2);
    // With the popup on the right it opens near the right edge at half the height: (80 - 15, 12) =
    // (65, 12) without scaling.
    EXPECT_EQ(popups[1][0].toPoint(), button->mapToGlobal(QPoint(80 - ScaleToDpi(15), 12)));
    menu.hide();
    // Each handler ran before its click's popup.
    EXPECT_EQ(popupsSeenByHandler, QList<int>({0, 0, 1}));
}

TEST(EditRow, ButtonsTakeTheEditsHeightAndFollowIt3PixelsApart)
{
    QWidget form;
    auto* edit = new TQVEdit(&form);
    edit->setGeometry(10, 10, 200, 21);
    auto* browse = new QPushButton("...", &form);
    browse->resize(40, 30);
    auto* named = new QPushButton("Browse", &form);
    named->resize(70, 30);
    auto* glyph = new TQVBitBtn(&form);
    glyph->SetImages(redImages(&form));
    glyph->resize(30, 10);
    edit->SetMyNextControl(1, browse);
    edit->SetMyNextControl(2, named);
    edit->SetMyNextControl(3, glyph);
    LayoutEditRow(edit, edit->NextControls());
    // The edit ends at 10 + 200 = 210. Without scaling the first button starts at 213, and the
    // second at 213 + 21 + 3 = 237. The "..." button becomes square, while "Browse" keeps its
    // width of 70.
    EXPECT_EQ(browse->geometry(), QRect(210 + ScaleToDpi(3), 10, 21, 21));
    EXPECT_EQ(named->size(), QSize(70, 21));
    EXPECT_EQ(named->x(), browse->x() + 21 + ScaleToDpi(3));
    // 21 ≥ 5 + 16: the edit's height; square because it has no caption.
    EXPECT_EQ(glyph->size(), QSize(21, 21));

    // The list holds no image; its image size alone decides. 24 + 5 = 29 is more than the edit's
    // 21, so the button grows beyond the edit.
    TQVImageList big(24, 24);
    glyph->SetImages(&big);
    FitEditButton(glyph, 21);
    EXPECT_EQ(glyph->size(), QSize(ScaleToDpi(5) + 24, ScaleToDpi(5) + 24));

    auto* menuButton = new QToolButton(&form);
    menuButton->resize(50, 10);
    FitEditButton(menuButton, 21);
    // A tool button becomes square as well, whatever its width was before.
    EXPECT_EQ(menuButton->size(), QSize(21, 21));

    // The paint of the edit keeps the row in place.
    form.show();
    // Only the edit is moved. Its next paint has to bring the button along, without a call of
    // LayoutEditRow() here.
    edit->move(10, 50);
    paint(edit);
    EXPECT_EQ(browse->y(), 50);
}

TEST(DropDownList, ThePickOfTheOpenListStays)
{
    QWidget form;
    auto* combo = new TQVComboBox(&form);
    combo->addItems({"English", "Deutsch", "Français"});
    form.show();
    combo->setFocus();
    combo->showPopup();
    EXPECT_EQ(combo->RememberedIndex(), -1);
    QAbstractItemView* list = combo->view();
    // The list opens on the first entry, so two steps down reach index 2, and Return picks it and
    // closes the list.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->RememberedIndex(), 2);
    // Opening and closing without a pick keeps the selection.
    combo->showPopup();
    // Closing without a pick must not put back an older index or clear the current one.
    combo->hidePopup();
    EXPECT_EQ(combo->currentIndex(), 2);
}

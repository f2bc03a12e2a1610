// The DPI rule of toolbars and menus, the skin manager's colours and menu
// measuring, the disabled glyph, the toolbar button style and the group
// bar's fitting.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyleOptionMenuItem>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include "MyDpi.h"
#include "myRaize.h"
#include "mySkin.h"
#include "mytool_forms.h"
#include "qvcolor.h"

namespace {

// The DPI override and the main form are global settings that tests of this fixture change. They
// are put back after each test, also when an assertion has ended it early.
class DpiReset : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetScreenDpiOverride(0);
        SetMainFormWidget(nullptr);
    }
};

} // namespace

TEST_F(DpiReset, ScaleByMainFormDpiFollowsTheMainWindowOnly)
{
    SetScreenDpiOverride(144);
    // Without a main form the value is returned unscaled, although the screen DPI is already 144.
    EXPECT_EQ(ScaleByMainFormDpi(20), 20);
    QWidget main;
    SetMainFormWidget(&main);
    EXPECT_EQ(ScaleByMainFormDpi(20), 30);
    // 5 × 144 / 96 is 7.5, and the negative value ends as -7, not -8.
    EXPECT_EQ(ScaleByMainFormDpi(-5), -7);
    SetScreenDpiOverride(96);
    EXPECT_EQ(ScaleByMainFormDpi(-5), -5);
}

TEST(SkinColors, BlendLightenAndDarken)
{
    // The weight is the share of the first colour out of 255: white at 77 over black gives 77, or
    // 0x4D, in each channel.
    EXPECT_EQ(BlendColorsByWeight(clWhite, clBlack, 77), TColor(0x4D4D4D));
    EXPECT_EQ(BlendColorsByWeight(clWhite, clBlack, 255), clWhite);
    EXPECT_EQ(BlendColorsByWeight(clWhite, clBlack, 0), clBlack);
    // For a grey the amount is added to the channels: 0x80 is 128, and 128 + 15 = 143 = 0x8F. The
    // two lines below go past the ends of the range and stop at black and white.
    EXPECT_EQ(LightenColor(TColor(0x808080), 15), TColor(0x8F8F8F));
    EXPECT_EQ(DarkenColor(TColor(0x808080), 200), clBlack);
    EXPECT_EQ(LightenColor(TColor(0x808080), 200), clWhite);
    // n = 0 only turns a system colour into its RGB value.
    EXPECT_EQ(LightenColor(clBtnFace, 0), qvcolor::FromQColor(qvcolor::ToQColor(clBtnFace)));
    // Hue survives a change of lightness: pure red stays red.
    const QColor lighter = qvcolor::ToQColor(LightenColor(clRed, 40));
    // Red is already at its maximum, so more lightness can only raise green and blue, and both by
    // the same amount to keep the hue.
    EXPECT_EQ(lighter.red(), 255);
    EXPECT_EQ(lighter.green(), lighter.blue());
    EXPECT_GT(lighter.green(), 0);
}

TEST(SkinMenus, CaptionsSplitAndItemsMeasure)
{
    QString caption;
    QString shortcut;
    SplitMenuCaption("&Save\tCtrl+S", caption, shortcut);
    EXPECT_EQ(caption, "&Save");
    // The tab is replaced by five blanks in front of the shortcut. They are part of the returned
    // text, so measuring caption and shortcut together includes the gap.
    EXPECT_EQ(shortcut, "     Ctrl+S");
    SplitMenuCaption("Plain", caption, shortcut);
    EXPECT_EQ(caption, "Plain");
    EXPECT_TRUE(shortcut.isEmpty());

    const QFontMetrics metrics(QFont("DejaVu Sans", 10));
    const QSize given(120, 22);
    // A separator keeps the given width and takes a fixed, DPI-scaled height; the image size plays
    // no part.
    EXPECT_EQ(MeasureSkinMenuItem("-", true, false, given, true, QSize(16, 16), metrics), QSize(120, ScaleToDpi(7)));
    EXPECT_EQ(MeasureSkinMenuItem("File", false, true, given, true, QSize(16, 16), metrics), given);
    const int textHeight = metrics.boundingRect("Yy").height() + ScaleToDpi(7);
    const QSize plain = MeasureSkinMenuItem("Open\tCtrl+O", false, false, given, false, QSize(16, 16), metrics);
    EXPECT_EQ(plain.height(), textHeight);
    const QSize withImages = MeasureSkinMenuItem("Open", false, false, given, true, QSize(32, 32), metrics);
    // The taller of text and image decides the height. With 32 pixel images, 32 plus the scaled 7
    // wins unless the font is taller still.
    EXPECT_EQ(withImages.height(), qMax(textHeight, 32 + ScaleToDpi(7)));

    // However wide the icon bar, the item holds the text drawn past it and
    // the right margin, with or without images (a caption such as a column
    // name in a check-item submenu is never cut).
    struct Case
    {
        const char* text;
        bool images;
        int imageWidth;
    };
    for (const Case& c : {Case{"Open\tCtrl+O", false, 16}, Case{"Completion", false, 16}, Case{"Open", true, 32},
                          Case{"Homepage", true, 16}}) {
        SCOPED_TRACE(c.text);
        QString caption;
        QString shortcut;
        SplitMenuCaption(c.text, caption, shortcut);
        const int textWidth = metrics.horizontalAdvance(caption + shortcut);
        const QSize size = MeasureSkinMenuItem(c.text, false, false, given, c.images, QSize(c.imageWidth, c.imageWidth),
                                               metrics);
        // The right-hand side is where the text starts, plus its width, plus a right margin of 12.
        // The start comes from SkinMenuTextStart, so measuring and that function have to change
        // together.
        EXPECT_GE(size.width(), SkinMenuTextStart(c.images, c.imageWidth) + textWidth + ScaleToDpi(12));
        EXPECT_GE(size.width(), (c.images ? c.imageWidth : 0) + textWidth + ScaleToDpi(20));
    }
}

TEST(SkinMenus, AnItemIsWideEnoughForItsTextAfterTheImageBar)
{
    // A list without images or check marks (the style names): the text
    // starts after the image bar, and its last letters must fit too.
    TMySkinMenuStyle style(nullptr);
    // The font for QMenu can differ from the application font, so the expected width has to be
    // measured with the menu's own.
    const QFontMetrics metrics(QApplication::font("QMenu"));
    for (bool images : {false, true}) {
        QStyleOptionMenuItem item;
        item.menuItemType = QStyleOptionMenuItem::Normal;
        item.text = QStringLiteral("Courier New");
        // A maximum icon width of 0 is how the style option says that no item of the menu has an
        // icon.
        item.maxIconWidth = images ? 16 : 0;
        const QSize size = style.sizeFromContents(QStyle::CT_MenuItem, &item, QSize(10, 10), nullptr);
        const int icon = style.pixelMetric(QStyle::PM_SmallIconSize, &item, nullptr);
        // The bar is the icon plus 8, or 24 without images, and the text starts 6 after it. With a
        // 16 pixel icon and no scaling, both come to 30.
        const int textStart = (images ? icon + ScaleToDpi(8) : ScaleToDpi(24)) + ScaleToDpi(6);
        EXPECT_GE(size.width(), textStart + metrics.horizontalAdvance(item.text)) << images;
    }
}

TEST(SkinMenus, DisabledGlyphShadesTheBackgroundUnderTheGlyphOnly)
{
    QImage background(2, 1, QImage::Format_RGB32);
    background.setPixel(0, 0, qRgb(200, 100, 50));
    background.setPixel(1, 0, qRgb(200, 100, 50));
    QImage withGlyph = background;
    withGlyph.setPixel(1, 0, qRgb(0, 0, 255)); // a blue glyph pixel
    // The glyph is found by comparing the two images: a pixel equal in both is background and
    // stays as it is, a differing one is shaded.
    const QImage shaded = DrawDisabledGlyph(background, withGlyph);
    EXPECT_EQ(shaded.pixel(0, 0) & 0xFFFFFF, qRgb(200, 100, 50) & 0xFFFFFF);
    // L = 255 × 76 >> 8 = 75; f = 25 + 170 = 195.
    const QRgb expected = qRgb(200 * 195 >> 8, 100 * 195 >> 8, 50 * 195 >> 8);
    EXPECT_EQ(shaded.pixel(1, 0) & 0xFFFFFF, expected & 0xFFFFFF);
}

TEST(SkinManager, SkinsMenusToolbarsAndSplittersThatExistAtCreation)
{
    QWidget form;
    auto* bar = new QMenuBar(&form);
    auto* fileMenu = bar->addMenu("&File");
    auto* ownDrawn = new QMenu(&form);
    QProxyStyle ownStyle;
    // A menu that already has a style of its own is expected to keep it.
    ownDrawn->setStyle(&ownStyle);
    auto* toolbar = new QToolBar(&form);
    auto* splitter = new QSplitter(&form);
    splitter->addWidget(new QLabel("a"));
    splitter->addWidget(new QLabel("b"));

    // Created after the menus, toolbar and splitter, because the manager skins what it finds on
    // the form at that moment. The form is its parent and deletes it.
    auto* manager = new TMySkinMgr(&form);
    EXPECT_EQ(manager->parent(), &form);
    EXPECT_EQ(manager->GradientColorStyle, TRzGradientColorStyle::gcsCustom);
    ASSERT_NE(manager->MenuStyle(), nullptr);
    EXPECT_EQ(bar->style(), manager->MenuStyle());
    EXPECT_EQ(fileMenu->style(), manager->MenuStyle());
    EXPECT_EQ(ownDrawn->style(), &ownStyle);
    EXPECT_TRUE(toolbar->styleSheet().contains("qlineargradient"));
    // Handle 0 of a QSplitter is hidden; handle 1 is the one between the two labels.
    EXPECT_EQ(splitter->handle(1)->palette().color(QPalette::Window), qvcolor::ToQColor(manager->SplitterColor()));
    // A weight of 77 out of 255 is about 30 percent highlight over the window colour. The
    // selection gradient is made from this blend by lightening it by different amounts.
    const TColor selection = BlendColorsByWeight(clHighlight, clWindow, 77);
    EXPECT_EQ(manager->SelectionColorStart, LightenColor(selection, 15));
    EXPECT_EQ(manager->ToolButtonSelectionStop(), LightenColor(selection, 3));
    EXPECT_EQ(manager->IconBarColorStart, LightenColor(clBtnFace, 0));

    // The skinned menu draws and measures without trouble.
    fileMenu->addAction("Open\tCtrl+O");
    fileMenu->addSeparator();
    fileMenu->addAction("Disabled")->setEnabled(false);
    fileMenu->addAction("Checked")->setCheckable(true);
    // Grabbing renders the menu, so the skin's drawing code runs for normal, separator, disabled
    // and checkable items.
    EXPECT_FALSE(fileMenu->grab().isNull());
    EXPECT_GE(fileMenu->sizeHint().height(), 3 * ScaleToDpi(7));

    // A form with nothing to skin is left as it was.
    QWidget plain;
    auto* label = new QLabel("x", &plain);
    // On the stack and declared after its parent, so it is destroyed first and removes itself from
    // the parent's children. In the other order the parent would delete it.
    TMySkinMgr plainManager(&plain);
    EXPECT_EQ(plainManager.MenuStyle(), nullptr);
    EXPECT_TRUE(label->styleSheet().isEmpty());
    EXPECT_EQ(label->style(), plain.style());
}

TEST(SkinManager, PrepareFormCreatesTheManagerAndTheToolbarButtonStyle)
{
    InitMySkin();
    QWidget form;
    auto* toolbar = new QToolBar(&form);
    toolbar->setIconSize(QSize(24, 24));
    auto* button = new QToolButton;
    button->setIconSize(QSize(16, 16));
    // QToolBar passes its icon size and button style to the buttons it makes for actions. A button
    // added as a widget does not get them by itself, so preparing the form has to make it follow.
    toolbar->addWidget(button);
    auto* edit = new QLineEdit;
    edit->setMaxLength(7);
    toolbar->addWidget(edit);
    PrepareForm(&form);
    EXPECT_EQ(form.findChildren<TMySkinMgr*>().size(), 1);
    EXPECT_EQ(button->iconSize(), QSize(24, 24));
    toolbar->setIconSize(QSize(32, 32));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The toolbar was changed after PrepareForm, so the button must keep following and not just
    // copy the sizes once.
    EXPECT_EQ(button->iconSize(), QSize(32, 32));
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(edit->maxLength(), 7);
}

// A group's opened height is the bottom edge of its lowest child that is not hidden, plus a scaled
// margin: 15 or 3, depending on the second argument of FitGroupBarGroups.
TEST_F(DpiReset, GroupBarFitsGroupsAndScalesCaptionsFromTheir96DpiHeight)
{
    TRzGroupBar bar;
    auto* search = new TRzGroup("Search");
    search->SetCaptionHeight96(20);
    auto* edit = new QLineEdit(search->Content());
    edit->setGeometry(5, 10, 100, 22);
    auto* hidden = new QLineEdit(search->Content());
    hidden->setGeometry(5, 200, 100, 22);
    // The bar is not shown in this test, so no child is visible on screen. The explicit hide is
    // what sets this one apart; if it counted, the height would start from 222 and not 32.
    hidden->hide();
    bar.AddGroup(search);
    auto* empty = new TRzGroup("Empty");
    empty->SetOpenedHeight(77);
    bar.AddGroup(empty);

    SetScreenDpiOverride(144);
    FitGroupBarGroups(&bar, false);
    EXPECT_EQ(search->OpenedHeight(), 32 + ScaleToDpi(15));
    // A group without children has nothing to fit and keeps the height it was given.
    EXPECT_EQ(empty->OpenedHeight(), 77);
    EXPECT_EQ(search->CaptionHeight(), 30);
    // Fitting again (another DPI change) scales from the designed height.
    FitGroupBarGroups(&bar, true);
    // 20 × 144 / 96 = 30 again. Scaling the current height of 30 a second time would give 45.
    EXPECT_EQ(search->CaptionHeight(), 30);
    EXPECT_EQ(search->OpenedHeight(), 32 + ScaleToDpi(3));
    EXPECT_EQ(search->height(), 30 + search->OpenedHeight());
    search->Close();
    EXPECT_EQ(search->height(), 30);
}

// The note tree keeps a fixed light background under a dark desktop theme:
// its branch arrows must stand out on it as its texts do, while its scroll
// bars keep their light arrows on the dark window colours.
TEST(BranchMarks, TheArrowsOfATreeOnAFixedBackgroundCanBeSeenUnderADarkTheme)
{
    QPalette dark = QApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::Window, QColor(0x23, 0x26, 0x29));
        dark.setColor(group, QPalette::Button, QColor(0x31, 0x36, 0x3b));
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            dark.setColor(group, role, QColor(0xef, 0xf0, 0xf1));
    }
    QStandardItemModel model;
    // Thirty folders do not fit into a height of 120, which brings up the vertical scroll bar
    // needed below. The child row gives each folder a branch arrow.
    for (int i = 0; i < 30; ++i) {
        auto* folder = new QStandardItem(QStringLiteral("Folder %1").arg(i));
        folder->appendRow(new QStandardItem(QStringLiteral("Note")));
        model.appendRow(folder);
    }
    QTreeView tree;
    tree.setHeaderHidden(true);
    tree.setModel(&model);
    tree.resize(200, 120);
    QPalette palette = dark;
    // Turns the base white in a copy of the dark palette. The window and button colours have to
    // stay dark, since the scroll bar is drawn with them.
    qvcolor::SetBaseKeepingTextLegible(palette, Qt::white);
    tree.setPalette(palette);
    DrawBranchMarksInTextColor(&tree);
    tree.show();

    // Dark pixels left of the first folder's caption: its arrow.
    const QImage shot = tree.viewport()->grab().toImage();
    const QRect row = tree.visualRect(model.index(0, 0));
    int darkPixels = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = 0; x < row.left(); ++x)
            if (qGray(shot.pixel(x, y)) < 100)
                ++darkPixels;
    EXPECT_GE(darkPixels, 6);

    // Light pixels in the scroll bar's top button: its arrow.
    QScrollBar* bar = tree.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const QImage barShot = bar->grab().toImage();
    int lightPixels = 0;
    // The top button is taken to be a square as wide as the bar. Its dark colour has a grey value
    // near 53 and the light arrow one near 240, so 150 separates them clearly.
    for (int y = 0; y < bar->width(); ++y)
        for (int x = 0; x < bar->width(); ++x)
            if (qGray(barShot.pixel(x, y)) > 150)
                ++lightPixels;
    EXPECT_GE(lightPixels, 6);
}

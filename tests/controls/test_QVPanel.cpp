// The panel's properties, colour mixing and painting, and the icon image.
#include <QPainter>
#include <gtest/gtest.h>

#include "QVIconImage.h"
#include "QVPanel.h"
#include "mytool_forms.h"

// Each case sets up its own panel, icon image or list, changes it through the setters and then
// checks either the stored values or pixels taken from a grabbed image. The cases share no
// objects, so their order does not matter. Within a case the order does matter, because later
// checks build on earlier setters.
TEST(OwnPanel, HeaderHeightIsKeptInRangeAndSizesWizardHeaders)
{
    TQVPanel panel;
    EXPECT_EQ(panel.MyHeaderHeight(), 28);
    for (int bad : {10, 15, 201, 250}) {
        // Storing 40 first shows that an out-of-range value falls back to 28 instead of leaving
        // the previous height in place.
        panel.SetMyHeaderHeight(40);
        panel.SetMyHeaderHeight(bad);
        EXPECT_EQ(panel.MyHeaderHeight(), 28) << bad;
    }
    panel.SetMyTheme(ptWizardHeader);
    panel.SetMyHeaderHeight(50);
    EXPECT_EQ(panel.height(), 51);
    panel.SetMyTheme(ptWizardHeader2);
    panel.SetMyHeaderHeight(60);
    EXPECT_EQ(panel.height(), 60);
}

TEST(OwnPanel, ColoursMixWithTiesToEven)
{
    EXPECT_EQ(MixColors(clBlack, TColor(0x030303), 0.5), TColor(0x020202));
    EXPECT_EQ(MixColors(clBlack, TColor(0x010101), 0.5), TColor(0x000000));
    EXPECT_EQ(MixColors(clBlack, clWhite, 0.0), clBlack);
    EXPECT_EQ(MixColors(clBlack, clWhite, 1.0), clWhite);
    // Colours are $00BBGGRR: red drops to 255 * 0.75 = 191.25, BF, and blue rises to 255 * 0.25 =
    // 63.75, 40.
    EXPECT_EQ(MixColors(clRed, clBlue, 0.25), TColor(0x4000BF));
    EXPECT_EQ(GetThemedFaceColor(), TColor(0xF8F8F8));
}

TEST(OwnPanel, PaintsLinesHeaderAndThemeColour)
{
    TQVPanel panel;
    panel.resize(200, 80);
    panel.SetMyLineUpper(true);
    panel.SetMyTheme(ptBlue);
    panel.SetMyThemeLineBottom(true);
    panel.SetMyHeaderCaption("Header");
    panel.SetMyHeaderHeight(30);
    EXPECT_EQ(panel.contentsMargins(), QMargins(1, 1, 1, 1));
    EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(0xDE, 0xE4, 0xED));
    const QImage image = panel.grab().toImage();
    EXPECT_EQ(panel.HeaderBandHeight(), ScaleToDpi(30));
    // The band's gradient from EEF4FD at the top to B8CFE9 at its bottom
    // (the band is painted over the upper line).
    EXPECT_EQ(QColor(image.pixel(100, 0)), QColor(0xEE, 0xF4, 0xFD));
    // The band's last row is still one gradient step short of the end colour. Red falls by 54 over
    // the band, nearly 2 per row at 30 rows, hence the tolerance of 3.
    const QColor nearBottom(image.pixel(100, ScaleToDpi(30) - 1));
    EXPECT_NEAR(nearBottom.blue(), 0xE9, 3);
    EXPECT_NEAR(nearBottom.red(), 0xB8, 3);
    // The theme's panel colour below the band, its bottom line at the end.
    EXPECT_EQ(QColor(image.pixel(100, 50)), QColor(0xDE, 0xE4, 0xED));
    EXPECT_EQ(QColor(image.pixel(100, 79)), QColor(0xB7, 0xCB, 0xFA));

    // A plain panel draws nothing but its switched-on lines.
    TQVPanel plain;
    plain.resize(50, 20);
    plain.SetMyLineUpper(true);
    const QImage plainImage = plain.grab().toImage();
    EXPECT_EQ(plainImage.pixel(10, 0), qvcolor::ToQColor(clBtnShadow).rgb());
    EXPECT_EQ(plainImage.pixel(10, 10), plainImage.pixel(40, 15));
    EXPECT_EQ(plain.HeaderBandHeight(), 0);
}

TEST(OwnIconImage, ShowsTheListsIconAndGrowsWithTheList)
{
    QPixmap red(64, 64);
    red.fill(Qt::red);
    TQVImageList list(32, 32);
    list.Add(QIcon(red));
    TQVIconImage image;
    EXPECT_EQ(image.size(), QSize(16, 16));
    image.SetImages(&list);
    image.SetImageIndex(0);
    EXPECT_EQ(image.Picture().size(), QSize(32, 32));
    image.SetAutoSize(true);
    (void)image.grab();
    EXPECT_EQ(image.size(), QSize(32, 32));
    // The image keeps using the list it was given, so a new list size must show up in both its
    // picture and its own size.
    list.SetSize(48, 48);
    (void)image.grab();
    EXPECT_EQ(image.size(), QSize(48, 48));
    EXPECT_EQ(image.Picture().size(), QSize(48, 48));
    EXPECT_EQ(QColor(image.grab().toImage().pixel(24, 24)), QColor(Qt::red));

    // Taking the list away also drops the index 0 set above.
    image.SetImages(nullptr);
    EXPECT_EQ(image.ImageIndex(), -1);
}

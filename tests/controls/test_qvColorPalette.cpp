// The colour palette of the drop-down menus: what it reports and the row of
// recent colours.
#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

#include "qvColorPalette.h"

TEST(ColorPalette, ReportsOnlyPicksAndKeepsTheRecentColoursNewestFirst)
{
    TQVColorPalette palette;
    QSignalSpy changed(&palette, &TQVColorPalette::colorChanged);

    // Showing a colour reports nothing.
    palette.SetColor(clRed);
    EXPECT_EQ(palette.Color(), clRed);
    EXPECT_EQ(changed.count(), 0);

    // A click on a swatch is a pick.
    QToolButton* swatch = nullptr;
    for (QToolButton* button : palette.findChildren<QToolButton*>())
        if (button->property("paletteColor").toInt() == clBlue)
            swatch = button;
    ASSERT_TRUE(swatch);
    swatch->click();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), clBlue);
    EXPECT_EQ(palette.Color(), clBlue);
    EXPECT_TRUE(swatch->isChecked());

    // Recent colours: no repeats, the newest first, at most eight.
    for (TColor color : {clRed, clGreen, clBlue})
        palette.PickColor(color);
    EXPECT_EQ(palette.RecentColors(), (QList<TColor>{clBlue, clGreen, clRed}));
    for (int i = 0; i < 12; ++i)
        palette.PickColor(0x010101 * i);
    EXPECT_EQ(palette.RecentColors().size(), TQVColorPalette::MaxRecentColors);
    EXPECT_EQ(palette.RecentColors().first(), 0x010101 * 11);
    EXPECT_EQ(palette.findChildren<QToolButton*>(QStringLiteral("recentColor7")).size(), 1);
}

TEST(ColorPalette, PickingInAMenuClosesIt)
{
    QMenu menu;
    auto* palette = new TQVColorPalette;
    TQVColorPalette::AddToMenu(&menu, palette);
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(menu.isVisible());
    palette->PickColor(clYellow);
    EXPECT_FALSE(menu.isVisible());
}

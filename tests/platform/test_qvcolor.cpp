#include <gtest/gtest.h>

#include "qvcolor.h"

#include <QPalette>

TEST(Colors, ByteOrderAndHexText)
{
    EXPECT_EQ(qvcolor::ToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(qvcolor::FromQColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(qvcolor::ToHexRGB(0x563412), "123456");
    EXPECT_EQ(qvcolor::FromHexRGB("123456", clNone), 0x563412);
    EXPECT_EQ(qvcolor::FromHexRGB("12345", clGreen), clGreen);
    EXPECT_EQ(qvcolor::FromHexRGB("zz3456", clGreen), clGreen);
    EXPECT_EQ(qvcolor::ResolveForData(clWindowText), clBlack);
    EXPECT_FALSE(qvcolor::ToQColor(clNone).isValid());
}

// A fixed background keeps its text legible whatever the desktop theme:
// the theme's text colour stays where it stands out, else black or white.
TEST(Colors, AFixedBackgroundKeepsItsTextLegible)
{
    const struct
    {
        QColor themeText;
        QColor base;
        QColor text;
    } cases[] = {
        {Qt::white, QColor(0xFF, 0xFF, 0xE1), Qt::black},                // dark theme, light note
        {Qt::black, QColor(0xFF, 0xFF, 0xE1), Qt::black},                // light theme, light note
        {QColor(0x20, 0x20, 0x20), QColor(0x30, 0x30, 0x60), Qt::white}, // dark text on dark blue
        {QColor(0xEE, 0xEE, 0xEE), QColor(0x10, 0x10, 0x10), QColor(0xEE, 0xEE, 0xEE)}, // stands out
    };
    for (const auto& c : cases) {
        QPalette palette;
        palette.setColor(QPalette::Text, c.themeText);
        qvcolor::SetBaseKeepingTextLegible(palette, c.base);
        EXPECT_EQ(palette.color(QPalette::Base), c.base);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            EXPECT_EQ(palette.color(group, QPalette::Text), c.text)
                << c.themeText.name().toStdString() << " on " << c.base.name().toStdString();
    }
}

TEST(Colors, AFixedTextColourGivesWayOnlyWhereItWouldVanish)
{
    const QColor caption(0x3E, 0x5C, 0x9B);
    EXPECT_EQ(qvcolor::LegibleOn(caption, QColor(0xF0, 0xF0, 0xF0)), caption);
    EXPECT_EQ(qvcolor::LegibleOn(caption, QColor(0x35, 0x35, 0x35)), QColor(Qt::white));
    EXPECT_EQ(qvcolor::LegibleOn(QColor(0xF0, 0xF0, 0xF0), QColor(0xFF, 0xFF, 0xE1)), QColor(Qt::black));
}

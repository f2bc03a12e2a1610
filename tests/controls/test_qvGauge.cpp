// The busy gauge: geometry, the clockwise run, the gradient bands.
#include <QImage>
#include <gtest/gtest.h>

#include "mytool_forms.h"
#include "qvGauge.h"

namespace {

struct DpiScope
{
    explicit DpiScope(int dpi) { SetScreenDpiOverride(dpi); }
    ~DpiScope() { SetScreenDpiOverride(0); }
};

} // namespace

TEST(Gauge, BlocksOfADefaultGaugeAt96Dpi)
{
    DpiScope dpi(96);
    TQVGauge gauge;
    gauge.Loaded();
    EXPECT_EQ(gauge.size(), QSize(26, 26));
    EXPECT_EQ(gauge.InnerRect(), QRect(2, 2, 22, 22));
    EXPECT_EQ(gauge.BlockWidth(), 6);
    EXPECT_EQ(gauge.BlockHeight(), 6);
    // Columns from the right edge, rows from the bottom edge.
    EXPECT_EQ(gauge.BlockRect(0, 0), QRect(18, 18, 6, 6));
    EXPECT_EQ(gauge.BlockRect(2, 2), QRect(4, 4, 6, 6));
    EXPECT_EQ(gauge.BlockRect(3, 0), QRect(-1, -1, 0, 0));

    // A border colour takes one more pixel on each side.
    gauge.Appearance()->SetBorderColor(clBlack);
    EXPECT_EQ(gauge.InnerRect(), QRect(3, 3, 20, 20));
    EXPECT_EQ(gauge.BlockWidth(), 6);

    // Padding below 1 is ignored; a larger one shrinks the blocks.
    gauge.SetPadding(0);
    EXPECT_EQ(gauge.Padding(), 1);
    gauge.SetPadding(4);
    EXPECT_EQ(gauge.BlockWidth(), (20 - 8) / 3);
    EXPECT_EQ(TQVGauge::Version(), "1.0.1.0");
}

TEST(Gauge, LitBlockRunsClockwiseAroundTheBorderOnlyWhileEnabled)
{
    TQVGauge gauge;
    gauge.setEnabled(false);
    gauge.Loaded();
    EXPECT_FALSE(gauge.Animating());
    EXPECT_EQ(gauge.ActiveBlock(), QPoint(2, 2));

    // On screen: top-middle, top-right, right-middle, bottom-right,
    // bottom-middle, bottom-left, left-middle, back to top-left.
    const QList<QPoint> circuit = {{1, 2}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
    for (const QPoint& expected : circuit) {
        gauge.Step();
        EXPECT_EQ(gauge.ActiveBlock(), expected);
    }

    gauge.setEnabled(true);
    EXPECT_TRUE(gauge.Animating());
    EXPECT_EQ(gauge.ActiveBlock(), QPoint(2, 2));
    gauge.SetInterval(0);
    EXPECT_FALSE(gauge.Animating());
}

TEST(Gauge, GradientBandsOverlapByOnePixelAndEndNearTheSecondColour)
{
    const QList<TGradientBand> bands = GradientBands(clBlack, TColor(0x0000FF), true, QRect(10, 0, 41, 5), 4);
    ASSERT_EQ(bands.size(), 4);
    // Extent 40, band size 10, each band 11 pixels long.
    EXPECT_EQ(bands[0].Rect, QRect(10, 0, 11, 5));
    EXPECT_EQ(bands[3].Rect, QRect(40, 0, 11, 5));
    EXPECT_EQ(bands[0].Color, clBlack);
    EXPECT_EQ(bands[2].Color, TColor(0x000080));
    EXPECT_EQ(GradientBands(clBlack, clWhite, false, QRect(0, 0, 5, 5), 0).size(), 1);

    // The active block is painted in the active colour, the others in the
    // block colour.
    TQVGauge gauge;
    gauge.Loaded();
    QImage image(gauge.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    gauge.render(&image);
    EXPECT_EQ(image.pixelColor(6, 6), qvcolor::ToQColor(gauge.Appearance()->BlockColorActive()));
    EXPECT_EQ(image.pixelColor(20, 20), qvcolor::ToQColor(gauge.Appearance()->BlockColor()));
    EXPECT_EQ(image.pixelColor(13, 13), qvcolor::ToQColor(gauge.Appearance()->BlockColor()));
}

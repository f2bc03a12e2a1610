#include <gtest/gtest.h>

#include "qvcolor.h"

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

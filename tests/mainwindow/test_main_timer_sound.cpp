// The default reminder sound that the program ships beside its language
// files.
#include "testsupport.h"

#include <gtest/gtest.h>

TEST(ReminderSoundFile, DefaultSoundIsAShortPcmWave)
{
    const QByteArray bytes = testsupport::readBytes(testsupport::resourceDir() + "/quorvane.wav");
    ASSERT_GT(bytes.size(), 44);
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    const auto u16 = [&bytes](int at) { return quint8(bytes[at]) | quint8(bytes[at + 1]) << 8; };
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(34), 16); // bits per sample
    EXPECT_LT(bytes.size(), 200 * 1024);
}

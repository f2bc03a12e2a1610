// CRC-32, checksummed payloads, base64 and hex colour text.
#include <gtest/gtest.h>
#include <zlib.h>

#include "mytool.h"
#include "test_printers.h"

// Pins exact results of the checksum, payload, base64, hex, colour and random-number helpers. The
// payload test builds its expected bytes from StrChecksum, whose text the first test fixes, so a
// failure there can explain later ones. Bad input shows in two ways: payload decoding and colour
// reading return an empty value or 0, while the hex number functions throw EConvertError. The
// random test relies on shared state, RandSeed, and sets it before each run of draws.
TEST(MyToolChecksum, Crc32MatchesZlib)
{
    EXPECT_EQ(Crc32(QByteArray("123456789")), 0xCBF43926u); // the standard's check value
    EXPECT_EQ(Crc32(QByteArray()), 0u);
    QByteArray block(100000, Qt::Uninitialized);
    // The shift adds 1 every 32 bytes, which keeps the pattern from repeating every 256 bytes:
    // byte 0 is 0, but byte 256 is 1792 + 8, cut to 8 by char.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 7 + (i >> 5));
    EXPECT_EQ(Crc32(block), quint32(crc32(0, reinterpret_cast<const Bytef*>(block.constData()), uInt(block.size()))));
    // The text is the CRC in unsigned decimal; 0xCBF43926 is beyond a signed 32-bit int and would
    // print as negative there.
    EXPECT_EQ(StrChecksum(QByteArray("123456789")), "3421780262");
    EXPECT_EQ(StrChecksum(QByteArray()), "");
}

TEST(MyToolChecksum, PayloadRoundTripAndDamage)
{
    const QString encoded = EncodeWithChecksum(QByteArray("abc"));
    EXPECT_EQ(QByteArray::fromBase64(encoded.toLatin1()), StrChecksum("abc") + ":abc");
    EXPECT_EQ(DecodeWithChecksum(encoded), "abc");

    QByteArray raw = QByteArray::fromBase64(encoded.toLatin1());
    // Only the payload changes here, so the checksum in front still belongs to abc and no longer
    // matches.
    raw[raw.size() - 1] = 'd';
    EXPECT_EQ(DecodeWithChecksum(QString::fromLatin1(raw.toBase64())), "");

    // Payloads that hold colons and binary bytes survive.
    const QByteArray binary("a:b\0:c\xff", 7);
    // The first colon has to end the checksum; splitting at a later one would pull payload bytes
    // into it.
    EXPECT_EQ(DecodeWithChecksum(EncodeWithChecksum(binary)), binary);

    EXPECT_EQ(DecodeWithChecksum(QStringLiteral("not base64 at all!")), "");
    EXPECT_EQ(DecodeWithChecksum(QString::fromLatin1(QByteArray("no colon").toBase64())), "");
    // A leading zero in the checksum text fails the text comparison.
    EXPECT_EQ(DecodeWithChecksum(QString::fromLatin1(("0" + StrChecksum("abc") + ":abc").toBase64())), "");
    // An empty result thus stands for an empty payload as well as for a damaged one.
    EXPECT_EQ(DecodeWithChecksum(EncodeWithChecksum(QByteArray())), "");
}

TEST(MyToolChecksum, Base64AndHex)
{
    EXPECT_EQ(Base64EncodeText(QByteArray("hello world, this is long enough to wrap elsewhere......")).contains('\n'),
              false);
    EXPECT_EQ(Base64DecodeText(Base64EncodeText(QByteArray("\x00\x01\xfe", 3))), QByteArray("\x00\x01\xfe", 3));
    EXPECT_EQ(Base64DecodeText(QStringLiteral("@@@")), "");
    EXPECT_EQ(HexEncode(QByteArray("\x0a\xff", 2)), "0AFF");
}

TEST(MyToolChecksum, HexTextToInt)
{
    EXPECT_EQ(HexTextToInt(QStringLiteral("$ff")), 255);
    EXPECT_EQ(HexTextToInt(QStringLiteral("0xff")), 255);
    EXPECT_EQ(HexTextToInt(QStringLiteral("0XFF")), 255);
    EXPECT_EQ(HexTextToInt(QStringLiteral("FF")), 255);
    EXPECT_EQ(HexTextToInt(QString()), 0);
    EXPECT_EQ(HexTextToInt(QStringLiteral("$")), 0);
    EXPECT_EQ(HexTextToInt(QStringLiteral("FFFFFFFF")), -1);
    EXPECT_EQ(HexTextToInt(QStringLiteral("100000001")), 1); // 32-bit wrap-around
    EXPECT_THROW(HexTextToInt(QStringLiteral("12G")), EConvertError);
    // Letters outside ASCII are no digits, whatever their capitals are.
    for (const QString& foreign :
         {QStringLiteral("\uFB00"), QStringLiteral("\uFF21"), QStringLiteral("1\u00DF")})
        EXPECT_THROW(HexTextToInt(foreign), EConvertError) << qPrintable(foreign);
    EXPECT_THROW(HexCharValue(QLatin1Char('x')), EConvertError);
    EXPECT_EQ(HexCharValue(QLatin1Char('C')), 12);
    EXPECT_THROW(HexCharValue(QLatin1Char('c')), EConvertError); // callers upper-case first
}

TEST(MyToolChecksum, ColourText)
{
    EXPECT_EQ(ColorToHex(clRed), "FF0000");
    // Red sits in the lowest byte of the number but comes first in the text: 0x56, 0x34, 0x12.
    EXPECT_EQ(ColorToHex(0x00123456), "563412");
    EXPECT_EQ(ColorToHex(clWindow), "050000"); // system colours are not resolved
    EXPECT_EQ(HexToColor(QStringLiteral("0000FF")), clBlue);
    EXPECT_EQ(HexToColor(QStringLiteral("563412")), 0x00123456);
    EXPECT_EQ(HexToColor(QStringLiteral("zzzzzz")), 0);
    // U+FB00 upper-cases to the two letters FF, so capitalising before the digit check would turn
    // this text into six valid digits.
    EXPECT_EQ(HexToColor(QStringLiteral("\uFB00\uFB00\uFB00")), 0);
    // Missing digits count as zero, and the first pair is red.
    EXPECT_EQ(HexToColor(QStringLiteral("FF")), clRed);
    EXPECT_EQ(HexToColor(ColorToHex(0x00ABCDEF)), 0x00ABCDEF);
}

TEST(MyToolChecksum, RandomBelowIsRepeatableFromItsSeed)
{
    RandSeed = 12345;
    QList<int> first;
    for (int i = 0; i < 20; ++i)
        first << RandomBelow(10);
    RandSeed = 12345;
    for (int i = 0; i < 20; ++i) {
        const int value = RandomBelow(10);
        EXPECT_EQ(value, first[i]);
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 10);
    }
    RandSeed = 0;
    // The draw is the upper half of state times range, so 1 * 1000 shifted right by 32 gives 0.
    EXPECT_EQ(RandomBelow(1000), int((quint64(1) * 1000) >> 32)); // state 1 after one step
}

/*
 * Checks a Blowfish cipher and the text functions built on it, from the inside out. The buffer
 * functions are first held against known vectors, since the later tests use them to open or forge
 * the frames of EncryptText and DecryptText. Those text functions stretch or cut the key with
 * BlowfishKeyText, put a length field before the text and fill the frame up to whole blocks. The
 * last test stands apart and covers the writing of a 32-bit number as seven characters of a
 * 32-character alphabet.
 */
#include <gtest/gtest.h>

#include "test_printers.h"

#include "myblowfish.h"

#include <QSet>

namespace {

struct EcbVector
{
    const char* key;
    const char* plain;
    // Must be in upper case, because the test compares it as text with toHex().toUpper().
    const char* cipher;
};

// Eric Young's published electronic-code-book test vectors (8-byte keys).
const EcbVector EcbVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

QByteArray hex(const char* text)
{
    // fromHex skips characters that are not hexadecimal digits, so a mistyped vector gives a
    // shorter buffer instead of an error.
    return QByteArray::fromHex(text);
}

} // namespace

TEST(Blowfish, PublishedEcbVectors)
{
    for (const EcbVector& v : EcbVectors) {
        QByteArray block = hex(v.plain);
        // Both buffer functions work in place: block holds the cipher after this call, and the
        // decryption below starts from it.
        ASSERT_TRUE(BlowfishEncryptBuffer(block, hex(v.key)));
        EXPECT_EQ(block.toHex().toUpper(), QByteArray(v.cipher)) << "key " << v.key;
        ASSERT_TRUE(BlowfishDecryptBuffer(block, hex(v.key)));
        EXPECT_EQ(block.toHex().toUpper(), QByteArray(v.plain)) << "key " << v.key;
    }
}

TEST(Blowfish, PublishedVariableKeyVectors)
{
    // Longer keys, as the text functions use them (16 to 56 bytes).
    const QByteArray longKey = hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    // Each case takes the first keyLength bytes of longKey, so length 1 is the single byte F0.
    const struct
    {
        int keyLength;
        const char* cipher;
    } cases[] = {{1, "F9AD597C49DB005E"}, {16, "93142887EE3BE15C"}, {24, "05044B62FA52D080"}};
    for (const auto& c : cases) {
        QByteArray block = hex("FEDCBA9876543210");
        ASSERT_TRUE(BlowfishEncryptBuffer(block, longKey.left(c.keyLength)));
        EXPECT_EQ(block.toHex().toUpper(), QByteArray(c.cipher)) << c.keyLength;
    }
}

TEST(Blowfish, BufferOfOddLengthAndEmptyKey)
{
    // A buffer that is not a whole number of blocks goes through a zero-padded
    // copy: its first bytes are those of the padded block's cipher.
    const QByteArray key = hex("0123456789ABCDEF");
    QByteArray padded = hex("0011223344556677") + hex("8899AA0000000000");
    // 11 bytes are one whole block and 3 bytes of a second; padded holds the same bytes with 5
    // zeros added.
    QByteArray odd = hex("00112233445566778899AA");
    ASSERT_TRUE(BlowfishEncryptBuffer(padded, key));
    ASSERT_TRUE(BlowfishEncryptBuffer(odd, key));
    // The length stays 11, so the last 5 cipher bytes of the second block are dropped and it
    // cannot be decrypted from odd alone. Text frames avoid this by being filled to a multiple of
    // 8.
    EXPECT_EQ(odd, padded.left(11));

    QByteArray unchanged = "12345678";
    // An empty key is refused before the buffer is touched.
    EXPECT_FALSE(BlowfishEncryptBuffer(unchanged, QByteArray()));
    EXPECT_EQ(unchanged, "12345678");
}

TEST(Blowfish, KeyText)
{
    EXPECT_EQ(BlowfishKeyText("abc"), QByteArray("abc") + QByteArray(13, 'X'));
    EXPECT_EQ(BlowfishKeyText(""), QByteArray(16, 'X'));
    const QByteArray sixteen = "0123456789abcdef";
    EXPECT_EQ(BlowfishKeyText(sixteen), sixteen);
    const QByteArray sixty = QByteArray("k").repeated(30) + QByteArray("z").repeated(30);
    // The 60 bytes are cut to 56, which keeps the 30 k and the first 26 z.
    EXPECT_EQ(BlowfishKeyText(sixty), sixty.left(56));

    // The text functions use that key text: a 3-byte key and its extended
    // form decrypt each other's texts; 60 bytes act as their first 56.
    const QByteArray plain = "secret note";
    EXPECT_EQ(DecryptText(EncryptText(plain, "abc"), QByteArray("abc") + QByteArray(13, 'X')), plain);
    EXPECT_EQ(DecryptText(EncryptText(plain, sixty), sixty.left(56) + "other tail"), plain);
}

TEST(Blowfish, FrameSizes)
{
    const QByteArray key = "password";
    struct Case
    {
        int plainLength;
        int cipherLength;
    };
    // 8 length digits + plain, random bytes up to 64, "X" up to a multiple of 8.
    const Case cases[] = {{0, 64}, {1, 64}, {56, 64}, {57, 72}, {64, 72}, {65, 80}, {1000, 1008}};
    for (const Case& c : cases) {
        QByteArray plain(c.plainLength, '\0');
        // The factor 37 is odd, so 256 steps run through every byte value. Zero bytes and X
        // characters inside the text must survive, which works because the length field, not a
        // terminator, marks its end.
        for (int i = 0; i < c.plainLength; ++i)
            plain[i] = char(i * 37);
        const QByteArray cipher = EncryptText(plain, key);
        EXPECT_EQ(cipher.size(), c.cipherLength) << c.plainLength;
        EXPECT_EQ(DecryptText(cipher, key), plain) << c.plainLength;
    }

    // The inner frame: length field in upper-case hexadecimal, then the
    // text, then "X" fill (57 bytes leave no room for random bytes).
    const QByteArray plain57(57, 'p');
    QByteArray frame = EncryptText(plain57, key);
    // The buffer functions take the key as it is, so the extension done inside EncryptText has to
    // be repeated here.
    ASSERT_TRUE(BlowfishDecryptBuffer(frame, BlowfishKeyText(key)));
    // 57 is 39 in hexadecimal, and 8 + 57 + 7 fill bytes make 72.
    EXPECT_EQ(frame, "00000039" + plain57 + QByteArray(7, 'X'));

    QByteArray longFrame = EncryptText(QByteArray(300, 'q'), key);
    ASSERT_TRUE(BlowfishDecryptBuffer(longFrame, BlowfishKeyText(key)));
    EXPECT_TRUE(longFrame.startsWith("0000012C"));
}

TEST(Blowfish, RandomPaddingDiffersButDecryptsTheSame)
{
    const QByteArray key = "k";
    const QByteArray first = EncryptText("hi", key);
    const QByteArray second = EncryptText("hi", key);
    // The frame of a 2-byte text holds 54 random bytes, so two equal results are practically
    // impossible.
    EXPECT_NE(first, second);
    EXPECT_EQ(DecryptText(first, key), "hi");
    EXPECT_EQ(DecryptText(second, key), "hi");
}

TEST(Blowfish, DecryptFailuresGiveEmptyText)
{
    const QByteArray key = "right key";
    const QByteArray cipher = EncryptText(QByteArray("some text that matters"), key);

    // A wrong key turns the length field into noise, which is almost never
    // eight hexadecimal digits.
    EXPECT_TRUE(DecryptText(cipher, "wrong key").isEmpty());
    EXPECT_TRUE(DecryptText(QByteArray(), key).isEmpty());
    EXPECT_TRUE(DecryptText("short", key).isEmpty());

    // Encrypts a handmade frame, taken by value because the cipher works in place. The frames
    // below are two blocks long, without the random fill up to 64 bytes.
    auto encryptFrame = [&key](QByteArray frame) {
        BlowfishEncryptBuffer(frame, BlowfishKeyText(key));
        return frame;
    };
    // A negative length holds nothing; a length past the end gives what remains.
    EXPECT_TRUE(DecryptText(encryptFrame("FFFFFFFFabcdefgh"), key).isEmpty());
    // The blank is inside the 8-character length field and makes the whole field invalid.
    EXPECT_TRUE(DecryptText(encryptFrame("0000 010abcdefgh"), key).isEmpty());
    // Hexadecimal 10 asks for 16 bytes where only 8 follow.
    EXPECT_EQ(DecryptText(encryptFrame("00000010abcdefgh"), key), "abcdefgh");
    EXPECT_EQ(DecryptText(encryptFrame("00000003abcdefgh"), key), "abc");
}

TEST(Blowfish, CheckText)
{
    const QString alphabet = QString::fromLatin1(CheckTextAlphabet);
    ASSERT_EQ(alphabet.size(), 32);
    // The set drops repeated characters, so a size of 32 proves that all of them differ.
    EXPECT_EQ(QSet<QChar>(alphabet.begin(), alphabet.end()).size(), 32);
    EXPECT_EQ(CheckTextPadding, CheckTextAlphabet[10]);
    for (QChar c : alphabet)
        EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128);

    const QString pad(1, QLatin1Char(CheckTextPadding));
    auto digit = [&alphabet](int d) { return QString(alphabet[d]); };
    struct Case
    {
        quint32 number;
        QString text;
    };
    // Digits are in base 32 with the lowest first, and padding on the left fills up to seven
    // characters. 32 is 0 + 1 * 32, hence digit 0 before digit 1. The seventh digit holds only the
    // top two bits, so it is at most 3.
    const Case cases[] = {
        {0, pad.repeated(6) + digit(0)},
        {31, pad.repeated(6) + digit(31)},
        {32, pad.repeated(5) + digit(0) + digit(1)},
        {(3u << 30) | 2, digit(2) + digit(0).repeated(5) + digit(3)},
        {4294967295u, digit(31).repeated(6) + digit(3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberToCheckText(c.number), c.text) << c.number;
    // 2 to the power of 30 is the smallest number that needs a seventh digit.
    EXPECT_EQ(NumberToCheckText(0x40000000u).size(), 7);
}

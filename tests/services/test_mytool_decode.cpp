// Decoding text files by their bytes: UTF-16 with mark, UTF-8, ANSI.
#include <gtest/gtest.h>

#include "test_printers.h"

#include "mytool.h"

namespace {

QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? hi : lo);
        bytes.append(bigEndian ? lo : hi);
    }
    return bytes;
}

} // namespace

TEST(MyToolDecode, Utf16WithEitherMark)
{
    const QString text = QString::fromUtf8("Grüße, Ж and 𝄞");
    EXPECT_EQ(DecodeTextBytes(QByteArray("\xFF\xFE") + utf16(text, false)), text);
    EXPECT_EQ(DecodeTextBytes(QByteArray("\xFE\xFF") + utf16(text, true)), text);
    // An odd last byte is ignored.
    EXPECT_EQ(DecodeTextBytes(QByteArray("\xFF\xFE") + utf16(QStringLiteral("ab"), false) + 'x'), "ab");
}

TEST(MyToolDecode, Utf8LosesEveryMark)
{
    EXPECT_EQ(DecodeTextBytes(QByteArray("\xEF\xBB\xBFplain")), "plain");
    EXPECT_EQ(DecodeTextBytes(QByteArray("a\xEF\xBB\xBF\xC3\xA4")), QString::fromUtf8("a\xC3\xA4"));
    EXPECT_EQ(DecodeTextBytes(QByteArray("\xEF\xBB\xBF" "one\xEF\xBB\xBF" "two")), "onetwo");
}

TEST(MyToolDecode, AnsiFallback)
{
    EXPECT_EQ(DecodeTextBytes(QByteArray("B\xE4r")), QString::fromUtf8("Bär"));
    EXPECT_EQ(DecodeTextBytes(QByteArray("\x80 \x93q\x94")), QString::fromUtf8("€ “q”"));
    EXPECT_EQ(DecodeTextBytes(QByteArray("ascii only")), "ascii only");
    // An overlong or surrogate form is no UTF-8 here.
    EXPECT_EQ(DecodeTextBytes(QByteArray("\xC0\xAF")), QString::fromUtf8("À¯"));
    EXPECT_FALSE(IsUtf8Bytes(QByteArray("\xED\xA0\x80")));
    // A UTF-32 mark is not taken for UTF-16.
    const QByteArray utf32("\xFF\xFE\x00\x00" "a\x00\x00\x00", 8);
    EXPECT_EQ(DetectByteOrderMark(utf32), TByteOrderMark::Utf32LE);
    EXPECT_FALSE(HasUtf16Bom(utf32));
    EXPECT_EQ(DecodeTextBytes(utf32).left(2), QString::fromUtf8("ÿþ"));
}

TEST(MyToolDecode, Helpers)
{
    EXPECT_FALSE(IsUtf8Bytes(QByteArray("pure ascii")));
    EXPECT_TRUE(IsUtf8Bytes(QByteArray("\xC3\xA4")));
    EXPECT_FALSE(IsUtf8Bytes(QByteArray("\xC3")));
    EXPECT_EQ(StripByteOrderMarks(QByteArray("\xFE\xFFx")), "x");
    EXPECT_EQ(StripByteOrderMarks(QByteArray("\x00\x00\xFE\xFFx", 5)), "x");
    EXPECT_TRUE(HasNonAnsiChars(QString::fromUtf8("/home/Жanna")));
    EXPECT_FALSE(HasNonAnsiChars(QString::fromUtf8("/home/Bär")));
    const QString ansi = QString::fromUtf8("€ Œuvre – ä ÿ");
    EXPECT_EQ(DecodeAnsiBytes(EncodeAnsiText(ansi)), ansi);
    EXPECT_EQ(EncodeAnsiText(QString::fromUtf8("Ж")), "?");
}

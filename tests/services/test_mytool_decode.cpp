// Decoding text files by their bytes: UTF-16 with mark, UTF-8, ANSI.
#include <gtest/gtest.h>

#include "test_printers.h"

#include "mytool.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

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
}

TEST(MyToolDecode, TextsOfOtherProgramsKeepTheirLetters)
{
    const QString text = QString::fromUtf8("Grüße – Жук 𝄞\r\n");
    QStringEncoder le(QStringEncoder::Utf32LE);
    QStringEncoder be(QStringEncoder::Utf32BE);
    const QByteArray utf32le = QByteArray("\xFF\xFE\x00\x00", 4) + QByteArray(le.encode(text));
    const QByteArray utf32be = QByteArray("\x00\x00\xFE\xFF", 4) + QByteArray(be.encode(text));
    EXPECT_EQ(DecodeTextBytes(utf32le), text);
    EXPECT_EQ(DecodeTextBytes(utf32be), text);
    // The same four bytes in front of UTF-16 whose first character is
    // U+0000: no UTF-32, read in the code page.
    EXPECT_EQ(DecodeTextBytes(QByteArray("\xFF\xFE\x00\x00"
                                         "A\x00"
                                         "B\x00",
                                         8)),
              QString::fromUtf8("ÿþ") + QChar(0) + QChar(0) + "A" + QChar(0) + "B" + QChar(0));

    // UTF-8 with a stray byte of the code page: one NBSP in a megabyte of
    // Russian, a line added in Windows-1252 by another tool.
    const QString russian = QString::fromUtf8("Съешь же ещё этих мягких французских булок, да выпей чаю.\n");
    const QByteArray many = russian.repeated(9000).toUtf8();
    const QByteArray damaged = many +
                               "5\xA0"
                               "Euro\n" +
                               many;
    EXPECT_GT(damaged.size(), 1000000);
    EXPECT_EQ(DecodeTextBytes(damaged),
              russian.repeated(9000) + QString::fromUtf8("5\u00A0Euro\n") + russian.repeated(9000));
    EXPECT_EQ(DecodeTextBytes("\xEF\xBB\xBF" + QString::fromUtf8("Grüße\n").toUtf8() +
                              "Gr\xFC\xDF"
                              "e\n" +
                              QString::fromUtf8("Köln").toUtf8()),
              QString::fromUtf8("Grüße\nGrüße\nKöln"));
    // Code-page text in which one pair of letters happens to be a UTF-8
    // sequence stays code-page text.
    EXPECT_EQ(DecodeTextBytes("\xC3\xA9t\xE9 \xE4"), QString::fromUtf8("Ã©té ä"));
    EXPECT_EQ(DecodeTextBytes("na\xEFve caf\xE9"), QString::fromUtf8("naïve café"));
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

namespace {

QByteArray encoded(const char* charset, const QString& text)
{
    QStringEncoder encoder(charset);
    EXPECT_TRUE(encoder.isValid()) << charset;
    return encoder.encode(text);
}

} // namespace

TEST(MyToolDecode, HtmlPagesInTheCharacterSetTheyName)
{
    const QString czech = QString::fromUtf8("Příliš žluťoučký kůň úpěl ďábelské ódy");
    const QString russian = QString::fromUtf8("Съешь же ещё этих мягких французских булок");
    struct Case
    {
        const char* head;     // the page up to its text
        const char* charset;  // the set the text is written in
        const char* declared; // what DeclaredHtmlCharset finds
        bool russianText;
    };
    const Case cases[] = {
        {"<html><head><meta charset=\"windows-1250\"><title>", "windows-1250", "windows-1250", false},
        {"<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=KOI8-R\"><TITLE>",
         "KOI8-R", "koi8-r", true},
        {"<meta\ncontent='text/html;charset = \"iso-8859-2\"'\nhttp-equiv='content-type' />", "ISO-8859-2",
         "iso-8859-2", false},
        {"<!-- <meta charset=\"koi8-r\"> --><meta name=viewport content=\"width=device-width\">"
         "<meta charset = windows-1251>",
         "windows-1251", "windows-1251", true},
        // As a word processor saves it: values without quotes.
        {"<html><head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1250\"><meta "
         "name=Generator "
         "content=\"Microsoft Word 15\"><title>",
         "windows-1250", "windows-1250", false},
        // A content value without http-equiv names nothing.
        {"<meta name=\"description\" content=\"charset=koi8-r\"><meta charset=\"cp1250\">", "windows-1250",
         "cp1250", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        const QString text = c.russianText ? russian : czech;
        const QByteArray page =
            QByteArray(c.head) + encoded(c.charset, text) + "</title></head><body></body></html>";
        EXPECT_EQ(DeclaredHtmlCharset(page), QByteArray(c.declared));
        EXPECT_TRUE(DecodeHtmlTextBytes(page).contains(text));
    }

    // A name after the head, or a meta tag only in the text, counts not.
    const QByteArray late = "<html><head><title>x</title></head><body><meta charset=koi8-r>\xe4";
    EXPECT_EQ(DeclaredHtmlCharset(late), QByteArray());
    EXPECT_EQ(DecodeHtmlTextBytes(late).right(1), QString::fromUtf8("ä"));

    // Latin-1 and ASCII pages read in Windows-1252; unknown sets and pages
    // naming none as any text file.
    EXPECT_EQ(DecodeHtmlTextBytes("<meta charset=iso-8859-1>\x80\xe9").right(2), QString::fromUtf8("€é"));
    EXPECT_EQ(DecodeHtmlTextBytes("<meta charset=us-ascii>\x93q\x94").right(3), QString::fromUtf8("“q”"));
    EXPECT_EQ(DecodeHtmlTextBytes("<meta charset=no-such-set>\xe9").right(1), QString::fromUtf8("é"));
    EXPECT_EQ(DecodeHtmlTextBytes("<p>\xe9</p>"), QString::fromUtf8("<p>é</p>"));

    // Valid UTF-8 and byte-order marks win over what the head names: such a
    // page was converted and its head left as it was.
    const QByteArray converted = "<meta charset=windows-1250>" + czech.toUtf8();
    EXPECT_TRUE(DecodeHtmlTextBytes(converted).endsWith(czech));
    EXPECT_TRUE(DecodeHtmlTextBytes("\xEF\xBB\xBF<meta charset=koi8-r>" + czech.toUtf8()).endsWith(czech));
    EXPECT_EQ(DecodeHtmlTextBytes("\xEF\xBB\xBF<meta charset=koi8-r>\xe9"),
              QString::fromUtf8("<meta charset=koi8-r>é"));
    const QString utf16Page = "<meta charset=windows-1250>" + czech;
    EXPECT_EQ(DecodeHtmlTextBytes("\xFF\xFE" + utf16(utf16Page, false)), utf16Page);

    // Unclosed heads, comments and tags end the search without a name.
    for (const char* broken :
         {"<!-- <meta charset=koi8-r>", "<meta charset=\"koi8-r", "<meta", "<", "<meta charset="})
        EXPECT_NO_FATAL_FAILURE(DecodeHtmlTextBytes(QByteArray(broken) + "\xe9")) << broken;
    EXPECT_EQ(DeclaredHtmlCharset("<!-- <meta charset=koi8-r>"), QByteArray());
}

TEST(MyToolDecode, HtmlFileInItsCharacterSet)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString russian = QString::fromUtf8("Привет, мир");
    const QString fileName = folder.filePath("koi8.htm");
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<meta charset=\"koi8-r\">" + encoded("KOI8-R", russian));
    file.close();
    QString text;
    ASSERT_TRUE(LoadHtmlTextFile(fileName, text));
    EXPECT_EQ(text, "<meta charset=\"koi8-r\">" + russian);
    EXPECT_FALSE(LoadHtmlTextFile(folder.filePath("missing.htm"), text));
    EXPECT_TRUE(text.isEmpty());
}

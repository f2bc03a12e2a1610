/*
 * Checks the HTML text functions against tables of inputs and expected results: decoding entities,
 * repairing conditional comments and closing tags, finding attributes, tag ends and the base
 * address, and the regular expression search. Each test walks its table and prints the input or
 * code with most failures, so a broken row can be told apart. Positions handed back by RegexFind
 * and DecodeNamedEntity count from 1, while FindHtmlTagEnd counts from 0. The tables also pin down
 * odd results on purpose, so a change in one of them is a change in behaviour.
 */
#include <gtest/gtest.h>

#include "test_printers.h"

#include "html.h"
#include "myregex.h"

#include <QElapsedTimer>

namespace {

// UTF-16 literals, so that characters outside ASCII and surrogate pairs can be written directly
// and compared as QString holds them.
struct TextCase
{
    const char16_t* input;
    const char16_t* expected;
};

QString q(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Enough text after a numeric reference for it to be decoded.
const QString Tail = QStringLiteral(" and more text");

} // namespace

TEST(HtmlEntities, DecodeHtmlEntitiesTable)
{
    // Names are case-sensitive here: "&AUML;" stays. References to "<" and "&" stay encoded, since
    // decoding them would create new markup. Numbers from the Windows-1252 range are mapped, 150
    // to U+2013. A lone surrogate (55357 is 0xD83D) and a number above U+10FFFF become U+FFFD,
    // while 128512 becomes a proper surrogate pair. 65279, the byte order mark, vanishes.
    const TextCase cases[] = {
        {u"no references", u"no references"},
        {u"&Auml;&auml;&AUML;", u"Ää&AUML;"},
        {u"a&thinsp;b &sbquo;x&lsquo;", u"a b \u201Ax\u2018"},
        {u"&euro;&hellip;&apos;&Yuml;", u"\u20AC\u2026'\u0178"},
        {u"&nbsp;|&NBSP;", u" |&NBSP;"},
        {u"&#8364; and more text", u"€ and more text"},
        {u"&#8364;", u"&#8364;"},   // too close to the end of the text
        {u"&#x41; and more text", u"A and more text"},
        {u"&#X2013; and more text", u"\u2013 and more text"},
        {u"&#150; and more text", u"\u2013 and more text"},   // Windows-1252 en dash
        {u"&#160; and more text", u"  and more text"},
        {u"&#65279; and more text", u" and more text"},
        {u"&#60; and more text", u"&#60; and more text"},
        {u"&#38; and more text", u"&#38; and more text"},
        {u"&#31; and more text", u"&#31; and more text"},
        {u"&#12a; and more text", u"&#12a; and more text"},
        {u"&#1234567 and more text", u"\uFFFD and more text"},   // seven digits, no ";", above U+10FFFF
        {u"&#128512; and more text", u"\U0001F600 and more text"},
        {u"&#55357; and more text", u"\uFFFD and more text"},
        {u"&amp;lt; &lt; &unknown; & alone", u"&amp;lt; &lt; &unknown; & alone"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(DecodeHtmlEntities(q(c.input), true, true), q(c.expected)) << QString::fromUtf16(c.input).toStdString();

    // Without the flags only named references are decoded.
    EXPECT_EQ(DecodeHtmlEntities(QStringLiteral("&nbsp;&copy;&#65;") + Tail, false, false),
              QStringLiteral("&nbsp;\u00A9&#65;") + Tail);
}

TEST(HtmlEntities, DecodeBasicEntitiesTable)
{
    // Only the markup characters are decoded, with names in any case and leading zeros allowed.
    // The text is decoded once: "&amp;lt;" gives "&lt;" and not "<". A number without ";" counts
    // at the end of the text but not before another character such as "x".
    const TextCase cases[] = {
        {u"&LT;b&Gt; &amp; &quot;x&quot;", u"<b> & \"x\""},
        {u"&#0060;&#62;", u"<>"},
        {u"&#65;", u"&#65;"},
        {u"&amp;lt;", u"&lt;"},
        {u"&#60x", u"&#60x"},
        {u"&#60", u"<"},
        {u"&copy; &nbsp;", u"&copy; &nbsp;"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(DecodeBasicEntities(q(c.input)), q(c.expected)) << QString::fromUtf16(c.input).toStdString();
}

TEST(HtmlEntities, NamedEntityPositionAndCp1252)
{
    // Positions count from 1, so "&" in "ab&eacute;cd" is at 3. The reference is eight characters
    // long, which moves the position to 11, the "c" behind it.
    int position = 3;
    QChar character;
    ASSERT_TRUE(DecodeNamedEntity(QStringLiteral("ab&eacute;cd"), position, character));
    EXPECT_EQ(character, QChar(0xE9));
    EXPECT_EQ(position, 11);
    position = 1;
    EXPECT_FALSE(DecodeNamedEntity(QStringLiteral("&bogus;"), position, character));
    // A failed decode must leave the position alone, so that the caller can go on from the same
    // "&".
    EXPECT_EQ(position, 1);

    // Codes without a mapping come back unchanged, among them 128 and 158 inside the range and 65
    // and 160 outside it.
    struct
    {
        int code;
        int mapped;
    } const cp1252[] = {{128, 128}, {130, 0x201A}, {140, 0x0152}, {141, 141}, {144, 144}, {145, 0x2018},
                        {156, 0x0153}, {157, 157}, {158, 158}, {159, 0x0178}, {65, 65}, {160, 160}};
    for (const auto& c : cp1252)
        EXPECT_EQ(MapCp1252Char(c.code), c.mapped) << c.code;
}

TEST(HtmlRepair, ConditionalCommentsAndClosingTags)
{
    // The end marker gains its missing "!" and loses blanks before "-->", and blanks after "</"
    // go. The last row makes sure that sound HTML passes unchanged.
    const TextCase cases[] = {
        {u"<!--[if IE]>x<[endif]-->", u"<!--[if IE]>x<![endif]-->"},
        {u"<[ENDIF] -->|<![endif] -->", u"<![endif]-->|<![endif]-->"},
        {u"<!--[ if mso]>", u"<!--[if mso]>"},
        {u"<p>a</  p>b</ b>", u"<p>a</p>b</b>"},
        {u"<p>fine</p>", u"<p>fine</p>"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(RepairConditionalComments(q(c.input)), q(c.expected));
}

TEST(HtmlRepair, LongRunsOfBlanksAfterASlashGoInOnePass)
{
    // Outside HTML may hold any number of blanks after "</"; each must not
    // cost another pass over the whole text.
    const QString blanks(100000, QLatin1Char(' '));
    // Holds four runs of 100000 blanks. The two after "</" must go; the one after a lone "/" and
    // the one after a lone "<" must stay.
    const QString html = "<p>a</" + blanks + "p>b</ </" + blanks + "b> / " + blanks + "<" + blanks + "/x";
    QElapsedTimer timer;
    timer.start();
    const QString repaired = RepairConditionalComments(html);
    // A generous limit that tells one pass from repeated passes, not a measure of speed.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(repaired, "<p>a</p>b</</b> / " + blanks + "<" + blanks + "/x");
}

TEST(HtmlAttributes, FindTagAttribute)
{
    struct Case
    {
        const char* tag;
        const char* attribute;
        const char* html;
        const char* value;
    };
    // The tag may be given with or without "<", and "<" alone matches the first tag of whatever
    // name. Line breaks and tabs inside a value are dropped, so "x\ny" gives "xy". An empty result
    // stands for an attribute that was not found.
    const Case cases[] = {
        // The first IMG without SRC is skipped.
        {"IMG", "SRC", "<img alt=x><p>t</p><IMG class=a src=\"b.png\">", "b.png"},
        {"<img", "src", "<img src=pic.png alt=\"x\">", "pic.png"},
        {"img", "alt", "<img alt=\"a picture of\tme\" src=x>", "a picture ofme"},
        {"img", "src", "<img src='single quoted'>", "single quoted"},
        // Written with blanks around "=": found by the regular expression.
        {"img", "src", "<img alt=1 src = \"spaced.png\">", "spaced.png"},
        // A blank + name + "=" inside an earlier value is found there first.
        {"img", "src", "<img alt=\"see src=trap.png\" src=\"real.png\">", "trap.png"},
        // A tag name must be followed by white space; A never matches ABBR.
        {"a", "href", "<abbr href=no><a href=yes>", "yes"},
        {"img", "src", "<img/src=x.png>", ""},
        // ">" inside a quoted value does not end the tag.
        {"img", "src", "<img alt=\"a > b\" src=after.png>", "after.png"},
        {"<", "id", "<div id=\"main\" class=x>", "main"},
        {"img", "src", "<img alt=x>", ""},
        {"img", "src", "no tags at all", ""},
        {"a", "href", "<a href=page.php?>", "page.php?>"},
        {"img", "src", "<img src=\"unclosed.png>", "unclosed.png"},
        {"p", "class", "<p\nclass=\"x\ny\">", "xy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlFindTagAttribute(QString::fromLatin1(c.tag), QString::fromLatin1(c.attribute), QString::fromLatin1(c.html)),
                  QString::fromLatin1(c.value))
            << c.html;
    }
    EXPECT_EQ(HtmlGetAttribute("IMG", "SRC", "<p><img src=\"Ürlaub.jpg\">"), QString("Ürlaub.jpg"));
}

TEST(HtmlAttributes, TagEnd)
{
    struct Case
    {
        const char* html;
        bool quotesCount;
        int end;
    };
    // The result is the index, from 0, of the closing ">". In the first row the ">" at 10 lies
    // inside the quoted value and is passed over for the one at 13; with quotesCount false it ends
    // the tag. Without a ">" the last index is returned, 8 for nine characters.
    const Case cases[] = {
        {"<a href=\"x>y\">", true, 13},
        {"<a href=\"x>y\">", false, 10},
        {"<a title = 'x>y'>", true, 16},
        {"<a b\"c>d\">", true, 6},       // a quote not after "=" opens no value
        {"<a href=\"x>y", true, 10},     // unclosed value: its first ">"
        {"<a href=x", true, 8},          // no ">" at all: the rest of the text
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindHtmlTagEnd(QString::fromLatin1(c.html), 0, c.quotesCount), c.end) << c.html;
}

TEST(HtmlRegex, FindPositionsAndFailures)
{
    int pos = 0;
    int len = 0;
    // The match starts with the line break, the fifth character, and covers "\nSRC =", six
    // characters. Upper and lower case are treated alike.
    EXPECT_TRUE(RegexFind("<img\nSRC = x>", "\\ssrc\\s*=", pos, len));
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(len, 6);
    EXPECT_TRUE(RegexFind("line one\nline two", "^line t.o$", pos, len));   // multi-line
    EXPECT_EQ(pos, 10);
    EXPECT_TRUE(RegexFind("a\nb", "a.b", pos, len));   // dot matches line breaks
    EXPECT_EQ(pos, 1);
    // The return value tells only whether the pattern is valid. No match is still true, with
    // position and length at -1, so callers have to look at the position.
    EXPECT_TRUE(RegexFind("abc", "x", pos, len));
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(len, -1);
    EXPECT_TRUE(RegexFind("abc", "x*", pos, len));   // an empty match counts as none
    EXPECT_EQ(pos, -1);
    EXPECT_TRUE(RegexFind("abc", "", pos, len));
    EXPECT_EQ(pos, -1);
    // An invalid pattern gives false and also resets the position, which therefore never keeps the
    // value of an earlier search.
    EXPECT_FALSE(RegexFind("abc", "(", pos, len));
    EXPECT_EQ(pos, -1);
}

TEST(HtmlAttributes, BaseHref)
{
    struct Case
    {
        const char* html;
        const char* base;
    };
    // The address is cut after its last "/", so "docs/guide/page.html" leaves "docs/guide/", while
    // a bare host gains a "/". Backslashes become slashes and outer blanks go, but the case of the
    // letters is kept. A BASE tag without HREF is passed over for the next one.
    const Case cases[] = {
        {"<head><base href=\"http://Example.com/docs/guide/page.html\"></head>", "http://Example.com/docs/guide/"},
        {"<base href=\"http://example.com/docs/\">", "http://example.com/docs/"},
        {"<base href=\"http://example.com\">", "http://example.com/"},
        {"<BASE HREF=\" http:\\\\example.com\\a\\b.htm \">", "http://example.com/a/"},
        {"<base target=_blank><base href=/>", "/"},
        {"<base target=_blank>", ""},
        {"<html><body>no base</body></html>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBaseHref(QString::fromLatin1(c.html)), QString::fromLatin1(c.base)) << c.html;
}

TEST(HtmlAttributes, OddlyWrittenAttributes)
{
    struct Case
    {
        const char* attribute;
        const char* html;
        const char* value;
    };
    // The name must follow white space, so neither "data-src" nor a "src" glued to a closing quote
    // counts. An empty value is treated as missing and the search goes on to the next tag.
    // Entities in values are returned as written; decoding them is left to the caller.
    const Case cases[] = {
        {"src", "<img SRC=\"Upper.PNG\">", "Upper.PNG"},
        {"SRC", "<img\tsrc\t=\t'tabs.png'>", "tabs.png"},
        {"src", "<img src\r\n=\r\nbroken.png alt=x>", "broken.png"},
        {"src", "<img data-src=lazy.png src =real.png>", "real.png"},
        {"src", "<img data-src = lazy.png>", ""},
        {"src", "<img src=a&amp;b.png>", "a&amp;b.png"},
        {"src", "<img src=\"&quot;q&quot;\">", "&quot;q&quot;"},
        {"src", "<img src= >", ""},
        {"src", "<img src=\"\" alt=x><img src=second.png>", "second.png"},
        {"src", "<img alt=\"x\"src=glued.png>", ""},
        {"src", "<img\nSrC  =   \"mixed case.png\"  >", "mixed case.png"},
        // Letters outside ASCII in the tag: the regular expression decides.
        {"src", "<img alt=\"\xdcrlaub\" src = \"\xfc.png\">", "\xfc.png"},
        {"src", "<img alt=\xe9\nSRC\t=\tx.png>", "x.png"},
        {"src", "<img alt=\xe9 data-src = no.png>", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlGetAttribute("img", QString::fromLatin1(c.attribute), QString::fromLatin1(c.html)),
                  QString::fromLatin1(c.value))
            << c.html;
    }
    // Patterns of different callers take turns without mixing their answers.
    int pos = 0;
    int len = 0;
    // Three patterns alternate over changing texts, and the invalid one has to fail in each round.
    // The length follows the number: 1 for 0 to 9 and 2 for 10 to 39, so an answer left from an
    // earlier text shows up when the digits change.
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 40; ++k) {
            EXPECT_TRUE(RegexFind("a" + QString::number(k) + "b", "\\d+", pos, len));
            EXPECT_EQ(len, QString::number(k).size());
        }
        EXPECT_TRUE(RegexFind("xyz", "y", pos, len));
        EXPECT_EQ(pos, 2);
        EXPECT_FALSE(RegexFind("abc", "[", pos, len));
    }
}

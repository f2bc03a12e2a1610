// The url unit: percent decoding, anchors and queries, splitting,
// classification and normalisation of links.
#include <gtest/gtest.h>

#include "test_printers.h"

#include "mytool.h"
#include "url.h"

#include <QTemporaryDir>

// Up to two characters after "%" are consumed, whether or not they are hex digits. In "%4g!" the 4
// gives code 4, the "g" is swallowed and the "!" stays.
TEST(Url, UrlDecode)
{
    EXPECT_EQ(UrlDecode(QStringLiteral("a%20b%41")), "a bA");
    // Two non-hex characters after "%": code 0, both dropped.
    EXPECT_EQ(UrlDecode(QStringLiteral("x%zzy")), QString(QStringLiteral("x") + QChar(u'\0') + "y"));
    // "%" at the end gives code 0.
    EXPECT_EQ(UrlDecode(QStringLiteral("x%")), QString(QStringLiteral("x") + QChar(u'\0')));
    // A UTF-8 escape pair stays two characters.
    EXPECT_EQ(UrlDecode(QStringLiteral("%C3%A4")), QString(QChar(0xC3)) + QChar(0xA4));
    // One hex digit followed by another character.
    EXPECT_EQ(UrlDecode(QStringLiteral("%4g!")), QString(QChar(4)) + "!");
}

TEST(Url, RemoveAnchorAndQuery)
{
    EXPECT_EQ(RemoveUrlAnchor(QStringLiteral("http://h/p.html#top")), "http://h/p.html");
    // An anchor that follows a query is left in place, and so is "#/" below, which the test treats
    // as part of the address. Only a plain anchor such as "#top" is cut off.
    EXPECT_EQ(RemoveUrlAnchor(QStringLiteral("http://h/p.html?a#top")), "http://h/p.html?a#top");
    EXPECT_EQ(RemoveUrlAnchor(QStringLiteral("http://h/#/route")), "http://h/#/route");
    EXPECT_EQ(RemoveUrlAnchor(QStringLiteral("http://h/p")), "http://h/p");
    // The cut is made at the first question mark, so a second one goes with the query.
    EXPECT_EQ(RemoveUrlQuery(QStringLiteral("http://h/p?a=1?b")), "http://h/p");
    EXPECT_EQ(RemoveUrlQuery(QStringLiteral("http://h/p")), "http://h/p");
}

TEST(Url, CrackUrlParts)
{
    // The expected parts of one split address. A part that is absent is expected as an empty
    // string, and the split parts are checked even where the address is not valid.
    struct Case
    {
        const char* url;
        bool valid;
        const char* protocol;
        const char* hostAndPort;
        const char* path;
        const char* hostName;
        const char* port;
        const char* user;
        const char* password;
    };
    // User and password are separated at the first colon, so "anna:se:cret" keeps "se:cret" as the
    // password. The port holds just the leading digits, while the host-and-port part keeps "8080x"
    // as written. Paths lose their leading slashes. An empty host is accepted for file but not for
    // http, and gopher is split but not reported as valid.
    const Case cases[] = {
        {"Https://anna:se:cret@www.example.com:8080x/a/b.php?x=1", true, "Https", "www.example.com:8080x", "a/b.php?x=1",
         "www.example.com", "8080", "anna", "se:cret"},
        {"http://example.com?q=1", true, "http", "example.com", "?q=1", "example.com", "", "", ""},
        {"ftp://bob@files.example.org//pub/", true, "ftp", "files.example.org", "pub/", "files.example.org", "", "bob", ""},
        {"www.example.com/x", false, "", "w.example.com", "x", "w.example.com", "", "", ""},
        {"file:///home/u/a.htm", true, "file", "", "home/u/a.htm", "", "", "", ""},
        {"file://server/share/a.htm", true, "file", "server", "share/a.htm", "server", "", "", ""},
        {"http://?q=1", false, "http", "", "?q=1", "", "", "", ""},
        {"gopher://example.com/", false, "gopher", "example.com", "", "example.com", "", "", ""},
    };
    for (const Case& c : cases) {
        const RCrackUrl parts = CrackUrl(QString::fromLatin1(c.url));
        EXPECT_EQ(parts.Valid, c.valid) << c.url;
        EXPECT_EQ(parts.Protocol, c.protocol) << c.url;
        EXPECT_EQ(parts.HostAndPort, c.hostAndPort) << c.url;
        EXPECT_EQ(parts.Path, c.path) << c.url;
        EXPECT_EQ(parts.HostName, c.hostName) << c.url;
        EXPECT_EQ(parts.Port, c.port) << c.url;
        EXPECT_EQ(parts.User, c.user) << c.url;
        EXPECT_EQ(parts.Password, c.password) << c.url;
    }
}

TEST(Url, PathsFromLinksHoldNoNul)
{
    // UrlDecode turns a malformed escape into code 0; a path never carries it.
    EXPECT_EQ(FileUrlToPath("file:///home/u/a%zzb.htm"), "");
    // An ordinary escape is decoded on the way to a path. In the case above, "%zz" decodes to code
    // 0, and the whole path is then given up as empty instead of being shortened at that
    // character.
    EXPECT_EQ(FileUrlToPath("file:///home/u/My%20Notes/a.rvf"), "/home/u/My Notes/a.rvf");
}

TEST(Url, Classification)
{
    EXPECT_TRUE(IsHttpUrl("HTTPS://example.com"));
    EXPECT_TRUE(IsHttpUrl("http://"));
    EXPECT_FALSE(IsHttpUrl("ftp://example.com"));
    EXPECT_TRUE(IsFileUrl("FILE:///x"));
    EXPECT_FALSE(IsFileUrl("file:/x"));
    // Only the backslash form counts as a drive path, and a network path needs two leading
    // backslashes.
    EXPECT_TRUE(IsDrivePath("C:\\x"));
    EXPECT_FALSE(IsDrivePath("C:/x"));
    EXPECT_TRUE(IsUncPath("\\\\server\\share"));
    EXPECT_FALSE(IsUncPath("\\x"));

    // The query is ignored when the ending is compared, so ".php" is found before "?x=1". Letter
    // case matters, and a text shorter than the ending simply does not match.
    EXPECT_TRUE(UrlEndsWith("a/index.php?x=1", ".php"));
    EXPECT_TRUE(UrlEndsWith("a/index.php", ".php"));
    EXPECT_FALSE(UrlEndsWith("a/index.PHP", ".php"));
    EXPECT_FALSE(UrlEndsWith("php", ".php"));

    // The result keeps its final slash, so a file name can be appended directly. Without any slash
    // there is no folder and the result is empty.
    EXPECT_EQ(ExtractUrlFolder("http://a/b/c.htm"), "http://a/b/");
    EXPECT_EQ(ExtractUrlFolder("nofolder"), "");
}

TEST(Url, IsLinkToFile)
{
    struct Case
    {
        const char* url;
        bool file;
    };
    // What counts is a dot inside the last part of the path, after at least one character. The
    // dots in a host name, in the folder "v1.2" or at the start of ".hidden" do not make a file,
    // and a query after the name does not hide the extension. The extension need not be a known
    // one, as ".2023" shows.
    const Case cases[] = {
        {"", false},
        {"http://example.com/docs/", false},
        {"http://example.com/docs/page", false},
        {"http://example.com", false},
        {"http://example.com/.hidden", false},
        {"http://example.com/docs/report.2023", true},
        {"http://example.com/docs/INDEX.HTM", true},
        {"http://example.com/view.php?id=3", true},
        {"http://example.com/v1.2/page", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLinkToFile(c.url), c.file) << c.url;

    QTemporaryDir folder;
    // Both checks below build on this path, so the test stops if the folder could not be made.
    ASSERT_TRUE(folder.isValid());
    // An existing folder is not a file, whereas the next case passes without the file being there.
    EXPECT_FALSE(IsLinkToFile("file://" + folder.path()));
    EXPECT_TRUE(IsLinkToFile("file://" + folder.path() + "/missing.htm"));
}

TEST(Url, ResolveRelativeUrl)
{
    struct Case
    {
        const char* url;
        const char* resolved;
    };
    // For http the scheme is lowered but the host keeps its spelling. Dot segments are resolved in
    // the path alone, so "?p=../q" survives, and going above the root stays at the root:
    // "/../../x" becomes "/x". Blanks are escaped in http addresses, while "%20" in file addresses
    // is turned back into a blank. Addresses with other schemes and those without one come back
    // unchanged.
    const Case cases[] = {
        {"HTTP://Example.com/a/./b/../c", "http://Example.com/a/c"},
        {"http://example.com/b/../c", "http://example.com/c"},
        {"http://example.com/../../x", "http://example.com/x"},
        {"http://example.com/./a/././b", "http://example.com/a/b"},
        {"http://example.com", "http://example.com/"},
        {"http://example.com/a/../b?p=../q", "http://example.com/b?p=../q"},
        {"http://example.com/my page.htm?a=1&amp;b=2", "http://example.com/my%20page.htm?a=1&b=2"},
        {"http://anna:pw@example.com/x", "http://anna:pw@example.com/x"},
        {"http://anna@example.com/x", "http://example.com/x"},
        {"file:///home/u/My%20Notes/a.htm", "file:///home/u/My Notes/a.htm"},
        {"file:///home/u/x/../a.htm", "file:///home/u/a.htm"},
        {"mailto:a@example.com", "mailto:a@example.com"},
        {"Tel:123", "Tel:123"},
        {"/root/relative", "/root/relative"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveRelativeUrl(c.url), c.resolved) << c.url;
}

TEST(Url, HexDigits)
{
    EXPECT_TRUE(IsHexDigitChar('f'));
    EXPECT_TRUE(IsHexDigitChar('A'));
    EXPECT_FALSE(IsHexDigitChar('g'));
    EXPECT_EQ(HexDigitValue('7'), 7);
    EXPECT_EQ(HexDigitValue('a'), 10);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // The value is computed without checking the digit: "g" is 0x67, so 7 + 9 = 16, outside the
    // hex range. Callers that cannot be sure of their input have to ask IsHexDigitChar first.
    EXPECT_EQ(HexDigitValue('g'), (u'g' & 15) + 9);

    struct Case
    {
        const char* text;
        int maxLength;
        int value;
    };
    // Reading skips leading blanks, stops at the first character that is not a hex digit and never
    // uses more than the given length. So "1g2" gives 1, "fff" limited to 2 gives 0xFF, and no
    // digits at all give 0.
    const Case cases[] = {{"41", 2, 0x41}, {"4", 2, 4}, {" 4", 2, 4}, {"zz", 2, 0}, {"fff", 2, 0xFF},
                          {"  ab", 4, 0xAB}, {"1g2", 3, 1}, {"", 2, 0}, {"12", 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(HexToIntN(QString::fromLatin1(c.text), c.maxLength), c.value) << c.text;
    EXPECT_EQ(HexToInt2(u"7e!"), 0x7E);
}

TEST(Url, AddressesInRunningTextKeepTheirOwnBrackets)
{
    struct Case
    {
        const char* text;
        const char* address;
    };
    // Punctuation is taken off the end step by step, and a closing bracket goes only while it has
    // no opening partner. "Pi_(film))." first loses the dot, then one bracket, and stops because
    // the remaining pair matches. The same holds for square brackets around IPv6 hosts and for
    // full-width brackets. Characters inside the address are never touched, so "a)b" stays whole,
    // and text made of nothing but punctuation ends up empty.
    const Case cases[] = {
        {"https://en.wikipedia.org/wiki/Pi_(film)", "https://en.wikipedia.org/wiki/Pi_(film)"},
        {"https://en.wikipedia.org/wiki/Pi_(film)).", "https://en.wikipedia.org/wiki/Pi_(film)"},
        {"https://example.org/a),", "https://example.org/a"},
        {"http://[::1]:8080/status", "http://[::1]:8080/status"},
        {"http://[2001:db8::1]", "http://[2001:db8::1]"},
        {"http://[2001:db8::1]].", "http://[2001:db8::1]"},
        {"https://example.org/list[1]?a=b;", "https://example.org/list[1]?a=b"},
        {"https://example.org/x}", "https://example.org/x"},
        {"https://example.org/it's'\"!?", "https://example.org/it's"},
        {"https://example.org/>", "https://example.org/"},
        {"mailto:a@example.org,b@example.org?subject=Hi%20there&cc=c@example.org:",
         "mailto:a@example.org,b@example.org?subject=Hi%20there&cc=c@example.org"},
        {"https://bücher.example/straße?x=1.", "https://bücher.example/straße?x=1"},
        {"https://example.org/a)b", "https://example.org/a)b"},
        {"https://example.org/a\u201C", "https://example.org/a"},
        {"https://example.org/a\u00BB.", "https://example.org/a"},
        {"https://example.org/b\u2019\u201D\u2026", "https://example.org/b"},
        {"https://\u4F8B\u3048.jp/\u30D1\u30B9\u3002", "https://\u4F8B\u3048.jp/\u30D1\u30B9"},
        {"https://example.jp/a\uFF09\u3002", "https://example.jp/a"},
        {"https://example.jp/a\u300D", "https://example.jp/a"},
        {"https://example.jp/\uFF08b\uFF09", "https://example.jp/\uFF08b\uFF09"},
        {"...)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrimUrlInText(QString::fromUtf8(c.text)), QString::fromUtf8(c.address)) << c.text;
}

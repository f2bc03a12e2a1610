// Percent decoding and the anchor and query cuts of the url unit.
#include <gtest/gtest.h>

#include "test_printers.h"

#include "url.h"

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
    EXPECT_EQ(RemoveUrlAnchor(QStringLiteral("http://h/p.html?a#top")), "http://h/p.html?a#top");
    EXPECT_EQ(RemoveUrlAnchor(QStringLiteral("http://h/#/route")), "http://h/#/route");
    EXPECT_EQ(RemoveUrlAnchor(QStringLiteral("http://h/p")), "http://h/p");
    EXPECT_EQ(RemoveUrlQuery(QStringLiteral("http://h/p?a=1?b")), "http://h/p");
    EXPECT_EQ(RemoveUrlQuery(QStringLiteral("http://h/p")), "http://h/p");
}

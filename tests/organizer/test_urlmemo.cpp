// The organizer's memo with links: which texts are links, what a click
// opens (web and mail links only) and the CR LF text towards the lists.
#include "urlmemo.h"

#include "mytool_system.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

TEST(UrlMemo, FindsWebAndMailLinksWithoutSentencePunctuation)
{
    struct Case
    {
        const char* line;
        const char* link;
        const char* url;
        bool mail;
    };
    const Case cases[] = {
        {"see https://example.com/a?b=1.", "https://example.com/a?b=1", "https://example.com/a?b=1", false},
        {"(at http://x.org/wiki_(page))", "http://x.org/wiki_(page)", "http://x.org/wiki_(page)", false},
        {"at www.example.org, then", "www.example.org", "http://www.example.org", false},
        {"mail ann@example.com!", "ann@example.com", "mailto:ann@example.com", true},
        {"write mailto:bob@example.net", "mailto:bob@example.net", "mailto:bob@example.net", true},
        {"siehe \u201Ehttps://example.org/a\u201C.", "https://example.org/a", "https://example.org/a", false},
        {"[at http://[::1]:8080/]", "http://[::1]:8080/", "http://[::1]:8080/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The line is decoded as UTF-8 because of the typographic quotes; Start and Length count
        // in the decoded QString, not in bytes.
        const QString line = QString::fromUtf8(c.line);
        const QList<TUrlMemoLink> links = FindUrlMemoLinks(line);
        ASSERT_EQ(links.size(), 1);
        EXPECT_EQ(line.mid(links[0].Start, links[0].Length), QString::fromLatin1(c.link));
        EXPECT_EQ(links[0].Url.toString(), QString::fromLatin1(c.url));
        EXPECT_EQ(links[0].Mail, c.mail);
    }
    // Other schemes are no links of the memo.
    EXPECT_TRUE(
        FindUrlMemoLinks(QStringLiteral("file:///etc/passwd javascript:alert(1) ftp://x.org")).isEmpty());
    EXPECT_EQ(FindUrlMemoLinks(QStringLiteral("http://a.org and http://b.org")).size(), 2);
}

TEST(UrlMemo, OpensOnlyWebAndMailLinks)
{
    QList<QUrl> opened;
    // The replacement records each address instead of starting a browser or mail program. It
    // refers to the local list, so it is taken out again at the end of the test.
    SetShellUrlOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    EXPECT_TRUE(OpenUrlMemoLink(QUrl(QStringLiteral("https://example.com"))));
    EXPECT_TRUE(OpenUrlMemoLink(QUrl(QStringLiteral("mailto:ann@example.com"))));
    EXPECT_FALSE(OpenUrlMemoLink(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(OpenUrlMemoLink(QUrl(QStringLiteral("smb://server/share"))));
    EXPECT_EQ(opened.size(), 2);

    // A click on a link opens it; a click beside the text does not.
    opened.clear();
    TUrlMemo memo;
    memo.resize(400, 200);
    memo.show();
    memo.SetText(QStringLiteral("go to https://example.com now"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    QTextCursor cursor(memo.document());
    // "go to " takes up six characters, so position 10 lies inside the link. The cursor rectangle
    // marks the gap before a character; two pixels to the right the click lands on the character
    // itself.
    cursor.setPosition(10);
    const QPoint onLink = memo.cursorRect(cursor).center() + QPoint(2, 0);
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, Qt::NoModifier, onLink);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.com")));
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(390, 150));
    EXPECT_EQ(opened.size(), 1);
    SetShellUrlOpener(nullptr);
}

TEST(UrlMemo, TextUsesCrLfLineBreaks)
{
    TUrlMemo memo;
    memo.SetText(QStringLiteral("one\r\ntwo\nthree\rfour"));
    // CR LF counts as one break, not two, so the three kinds of line end give four blocks.
    EXPECT_EQ(memo.document()->blockCount(), 4);
    EXPECT_EQ(memo.Text(), QStringLiteral("one\r\ntwo\r\nthree\r\nfour"));
    EXPECT_EQ(memo.textCursor().position(), 0);
}

TEST(UrlMemo, TextKeepsNoBreakSpacesAndTakesShiftEnterAsALineBreak)
{
    TUrlMemo memo;
    // Qt's own plain text turns no-break spaces into ordinary ones, which would alter an entry
    // merely by showing it.
    const QString text = QStringLiteral("10\u00a0km \u00abVoil\u00e0\u00a0!\u00bb\r\n\tnext");
    memo.SetText(text);
    EXPECT_EQ(memo.Text(), text);
    memo.moveCursor(QTextCursor::End);
    // Qt inserts a line separator (U+2028) for Shift+Enter, not a new paragraph; Text has to give
    // CR LF for it too.
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&memo, QStringLiteral("last"));
    EXPECT_EQ(memo.Text(), text + QStringLiteral("\r\nlast"));
}

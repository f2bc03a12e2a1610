// The caption engine: layout sizes, line breaks, wrapping, styles, colours,
// character references and the link hit test.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "myDrawHtm.h"
#include "mytool_forms.h"
#include "testsupport.h"

namespace {

QFont baseFont()
{
    QFont font("DejaVu Sans");
    font.setPointSize(10);
    return font;
}

QFont styled(bool bold, bool italic, int pointSize = 10)
{
    QFont font = baseFont();
    font.setBold(bold);
    font.setItalic(italic);
    font.setPointSize(pointSize);
    return font;
}

// Widths measured like the engine: on a scratch image.
int advance(const QFont& font, const QString& text)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(font);
    return painter.fontMetrics().horizontalAdvance(text);
}

int lineHeight(const QFont& font)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(font);
    return painter.fontMetrics().height();
}

TMyDrawHtmlInfo measure(const QString& text, int width = 1000, bool wrap = true, QPoint mouse = QPoint(0, 0),
                        int margin = 0)
{
    return MeasureHtml(baseFont(), QRect(0, 0, width, 200), text, wrap, mouse, margin);
}

} // namespace

TEST(DrawHtml, PlainTextIsLaidOutInTheUIFontWordByWord)
{
    const TMyDrawHtmlInfo info = measure("Hello world");
    EXPECT_EQ(info.Width, advance(UIFont(), "Hello ") + advance(UIFont(), "world"));
    // The height ends with one line of the final font: the canvas font, put
    // back by the closing tag of the UI font.
    EXPECT_EQ(info.Height, lineHeight(baseFont()) + 4);
    EXPECT_TRUE(info.Href.isEmpty());
}

TEST(DrawHtml, WidthAndHeightIncludeTheRectangleAndTheMargins)
{
    const int h = lineHeight(baseFont());
    const TMyDrawHtmlInfo atOrigin = measure("<b></b>abc", 1000, true, QPoint(0, 0), 0);
    EXPECT_EQ(atOrigin.Height, h + 4);
    const TMyDrawHtmlInfo withMargin =
        MeasureHtml(baseFont(), QRect(20, 30, 500, 100), "<b></b>abc", true, QPoint(0, 0), 6);
    EXPECT_EQ(withMargin.Width, 20 + 6 + advance(baseFont(), "abc"));
    EXPECT_EQ(withMargin.Height, 6 + h + 6);
}

TEST(DrawHtml, EveryFormOfBrBreaksTheLineButALineFeedDoesNot)
{
    const int h = lineHeight(baseFont());
    for (const char* text : {"<b>a</b><br>b", "<b>a</b></br>b", "<b>a</b><br/>b", "<b>a</b><br />b",
                             "<b>a</b><BR>b"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(measure(text).Height, 2 * h + 4);
    }
    // Two breaks in a row: the empty line is one line of the font high.
    EXPECT_EQ(measure("<b>a</b><br><br>b").Height, 3 * h + 4);
    const TMyDrawHtmlInfo joined = measure("<b></b>a\r\nb");
    EXPECT_EQ(joined.Height, h + 4);
    EXPECT_EQ(joined.Width, advance(baseFont(), "ab"));
}

TEST(DrawHtml, WrappingDropsABlankAtTheLineEndAndKeepsLongWordsWhole)
{
    const int h = lineHeight(baseFont());
    const int lineWidth = advance(baseFont(), "aaa ");
    const TMyDrawHtmlInfo info = measure("<b></b>aaa  bbbbbbbbbbbbbbbb", lineWidth);
    EXPECT_EQ(info.Height, 2 * h + 4);
    // The long word starts the second line at its left edge, not after the
    // dropped blank.
    EXPECT_EQ(info.Width, advance(baseFont(), "bbbbbbbbbbbbbbbb"));
    // Without wrapping everything stays on one line.
    const TMyDrawHtmlInfo oneLine = measure("<b></b>aaa  bbbbbbbbbbbbbbbb", lineWidth, false);
    EXPECT_EQ(oneLine.Height, h + 4);
}

TEST(DrawHtml, StylesNestAndAreRestoredByTheirClosingTags)
{
    const TMyDrawHtmlInfo info = measure("<b>x<i>y</i>z</b>w");
    const int expected = advance(styled(true, false), "x") + advance(styled(true, true), "y") +
                         advance(styled(true, false), "z") + advance(styled(false, false), "w");
    EXPECT_EQ(info.Width, expected);
    // Attributes: size in points, also after other attributes.
    EXPECT_EQ(measure("<font size=\"14\">word</font>").Width, advance(styled(false, false, 14), "word"));
    EXPECT_EQ(measure("<font color=\"#FF0000\" size=12>word</font>").Width, advance(styled(false, false, 12), "word"));
    // A size without digits gives the UI size.
    EXPECT_EQ(measure("<font size=\"big\">word</font>").Width, advance(styled(false, false, GetUIFontSize()), "word"));
}

TEST(DrawHtml, FontAndBackgroundColoursAreDrawn)
{
    auto render = [](const QString& text) {
        QImage image(200, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(styled(true, false, 20));
        painter.setPen(Qt::black);
        TMyDrawHtmlInfo info;
        DrawHtml(painter, image.rect(), text, false, QPoint(0, 0), 2, true, info);
        painter.end();
        return image;
    };
    auto count = [](const QImage& image, QRgb rgb) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
        return n;
    };
    for (const char* text : {"<font color=\"#FF0000\">MMM</font>", "<font color=FF0000>MMM</font>"}) {
        SCOPED_TRACE(text);
        EXPECT_GT(count(render(text), qRgb(255, 0, 0)), 20);
    }
    const QImage background = render("<background color=\"00FF00\">MMM</background> MMM");
    EXPECT_GT(count(background, qRgb(0, 255, 0)), 100);
    EXPECT_EQ(count(render("<b>MMM</b>"), qRgb(0, 255, 0)), 0);
}

TEST(DrawHtml, WordsAreDecodedTwiceAndNbspJoinsWords)
{
    EXPECT_EQ(measure("<b></b>&amp;").Width, advance(baseFont(), "&"));
    const int lineWidth = advance(baseFont(), "aaaa ");
    const TMyDrawHtmlInfo joined = measure("<b></b>aaaa&nbsp;bbbb", lineWidth);
    // One word, shown with a blank, too wide for the line but never broken,
    // and no empty line above it.
    EXPECT_EQ(joined.Width, advance(baseFont(), "aaaa bbbb"));
    EXPECT_EQ(joined.Height, lineHeight(baseFont()) + 4);
    EXPECT_EQ(measure("<b></b>&amp;eacute;").Width, advance(baseFont(), QString::fromUtf8("é")));
}

TEST(DrawHtml, TheLinkUnderTheMouseIsFoundOnEveryLineItCovers)
{
    const QString text = "<b></b>before <a href=\"https://example.org/x\">link</a> after";
    const int h = lineHeight(baseFont());
    const int beforeWidth = advance(baseFont(), "before ");
    const QFont linkFont = [] {
        QFont f = baseFont();
        f.setUnderline(true);
        return f;
    }();
    const int linkWidth = advance(linkFont, "link");
    EXPECT_EQ(measure(text, 1000, true, QPoint(beforeWidth + linkWidth / 2, h / 2)).Href, "https://example.org/x");
    EXPECT_EQ(measure(text, 1000, true, QPoint(beforeWidth, 0)).Href, "https://example.org/x");
    EXPECT_TRUE(measure(text, 1000, true, QPoint(beforeWidth - 1, h / 2)).Href.isEmpty());
    EXPECT_TRUE(measure(text, 1000, true, QPoint(beforeWidth + linkWidth + 5, h / 2)).Href.isEmpty());
    EXPECT_TRUE(measure(text, 1000, true, QPoint(beforeWidth + 2, h + 2)).Href.isEmpty());

    // A link wrapped over two lines.
    const QString wrapped = "<b></b>xx <a href=\"t\">one two</a>";
    const int lineWidth = advance(baseFont(), "xx ") + advance(linkFont, "one ");
    EXPECT_EQ(measure(wrapped, lineWidth, true, QPoint(advance(baseFont(), "xx ") + 2, h / 2)).Href, "t");
    EXPECT_EQ(measure(wrapped, lineWidth, true, QPoint(2, h + h / 2)).Href, "t");
    EXPECT_TRUE(measure(wrapped, lineWidth, true, QPoint(2, h / 2)).Href.isEmpty());
    // Measuring only: drawing mode finds no link.
    QImage image(300, 60, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(baseFont());
    TMyDrawHtmlInfo drawn;
    DrawHtml(painter, image.rect(), text, true, QPoint(beforeWidth + 2, 2), 0, true, drawn);
    EXPECT_TRUE(drawn.Href.isEmpty());
}

TEST(DrawHtml, EscapedTextIsShownAsItStands)
{
    const QString name = "<b>x</b> & <a href=\"evil\">y</a>";
    const QString caption = "<b>Note:</b> " + EscapeMarkup(name);
    EXPECT_EQ(EscapeMarkup("a\x02" "b\x15" "c<"), "abc&lt;");
    // Over the escaped link text there is no link, and the width is that of
    // the literal characters in the plain font after the bold label.
    const TMyDrawHtmlInfo info = measure(caption, 2000, true, QPoint(300, 3));
    EXPECT_TRUE(info.Href.isEmpty());
    const int expected = advance(styled(true, false), "Note:") + advance(baseFont(), " ") +
                         advance(baseFont(), "<b>x</b> ") +
                         advance(baseFont(), "& ") + advance(baseFont(), "<a ") +
                         advance(baseFont(), "href=\"evil\">y</a>");
    EXPECT_EQ(info.Width, expected);
}

TEST(DrawHtml, UnbalancedAndUnterminatedTagsDoNotBreakTheLayout)
{
    EXPECT_EQ(measure("<b></b>abc<fon").Width, advance(baseFont(), "abc"));
    EXPECT_EQ(measure("</b></i>abc").Width, advance(baseFont(), "abc"));
    // Unknown tags push a state like any other and change nothing.
    EXPECT_EQ(measure("<span>abc</span>d").Width, advance(baseFont(), "abc") + advance(baseFont(), "d"));
    // Unbalanced opening tags leave their font on the canvas.
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(baseFont());
    TMyDrawHtmlInfo info;
    DrawHtml(painter, QRect(0, 0, 100, 100), "<b>bold", false, QPoint(), 0, false, info);
    EXPECT_TRUE(painter.font().bold());
    EXPECT_EQ(painter.brush().style(), Qt::SolidPattern);
}

TEST(DrawHtml, ToolTipsShowOutsideTextAsItStands)
{
    // Names and subjects written by people: Qt would take each of them for
    // HTML (bold text, a picture read from the disk, "<" for "&lt;").
    for (const QString& text :
         {QStringLiteral("<b>Plan</b> 2027"), QStringLiteral("A &lt; B &amp; C"),
          QStringLiteral("<img src=\"/no/such/picture.png\"> Tom & Jerry"),
          QStringLiteral("<i>first</i>   line\nsecond  <u>line</u>"), QStringLiteral("  <p>x</p>")}) {
        EXPECT_TRUE(Qt::mightBeRichText(text)) << text.toStdString();
        EXPECT_EQ(testsupport::ShownByQt(PlainToolTip(text)), text) << text.toStdString();
    }
    EXPECT_EQ(testsupport::ShownByQt(PlainToolTip("<b>x</b>\r\ny")), "<b>x</b>\ny");
    // Text Qt shows as it stands is left alone.
    for (const QString& text : {QStringLiteral("Tom & Jerry"), QStringLiteral("x < y > z"), QString(),
                                QStringLiteral("/home/u/notes/Plan.rvf\n<b>second line</b>")})
        EXPECT_EQ(PlainToolTip(text), text) << text.toStdString();
}

#include <gtest/gtest.h>

#include "test_printers.h"

#include "html.h"
#include "testsupport.h"
#include "uHtmlParsCore.h"

#include <QStringList>

namespace {

struct Piece
{
    QString text;
    int code;
};

std::vector<Piece> pieces(const QString& html)
{
    TMyHtmlParserCore parser;
    parser.Html = html;
    parser.Parse();
    std::vector<Piece> result;
    for (const auto& elem : parser.Elements)
        result.push_back({elem->GetText(), elem->Code});
    return result;
}

std::string describe(const std::vector<Piece>& list)
{
    std::string text;
    // Appended piece by piece: GCC 12's optimizer warns falsely about
    // overlapping copies in a chain of string additions here.
    for (const Piece& p : list) {
        text += '[';
        text += std::to_string(p.code);
        text += ':';
        text += p.text.toStdString();
        text += ']';
    }
    return text;
}

QString fixture(const char* name)
{
    return QString::fromUtf8(testsupport::readBytes(testsupport::dataPath(QStringLiteral("html/") + QLatin1String(name))));
}

} // namespace

TEST(HtmlTokenizer, PiecesAndCodes)
{
    struct Case
    {
        const char* html;
        std::vector<Piece> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"just text", {{"just text", 1}}},
        {"<img alt=\"a > b\" src='x>y'>after", {{"<img alt=\"a > b\" src='x>y'>", 30}, {"after", 1}}},
        {"<P>x< / p >", {{"<P>", 3}, {"x", 1}, {"< / p >", 4}}},
        {"<IMG SRC=a><br/><hr>", {{"<IMG SRC=a>", 30}, {"<br/>", 2}, {"<hr>", 23}}},
        {"<!-- note > here -->text", {{"<!-- note > here -->", 121}, {"text", 1}}},
        {"<!--[if IE]><p>x</p><![endif]-->",
         {{"<!--[if IE]>", 121}, {"<p>", 3}, {"x", 1}, {"</p>", 4}, {"<![endif]-->", 0}}},
        {"<!-- open comment", {{"<!-- open comment", 121}}},
        {"<pre>a\r\nb\nc</pre>", {{"<pre>", 83}, {"a\r\n", 1}, {"b\n", 1}, {"c", 1}, {"</pre>", 84}}},
        {"<title>T &amp; U</title>", {{"<title>", 62}, {"T &amp; U", 64}, {"</title>", 63}}},
        {"<v:imagedata src=\"a.wmz\"/>", {{"<v:imagedata src=\"a.wmz\"/>", 126}}},
        {"<blink>x</blink><a=b>", {{"<blink>", 0}, {"x", 1}, {"</blink>", 0}, {"<a=b>", 0}}},
        {"<text>x</text>", {{"<text>", 0}, {"x", 1}, {"</text>", 0}}},   // "text" is a tag only inside SVG
        {"<?xml version=\"1.0\"?><p>", {{"<?xml version=\"1.0\"?>", 0}, {"<p>", 3}}},
        {"<?php x <b>", {{"<?php x ", 0}, {"<b>", 48}}},
        {"<? no end", {{"<? no end", 0}}},
        {"<p class=x", {{"<p class=x", 3}}},
        {"<script>if (a<b) s='</p>';</script>",
         {{"<script>", 114}, {"if (a", 1}, {"<b) s='</p>", 48}, {"';", 1}, {"</script>", 115}}},
    };
    for (const Case& c : cases) {
        const std::vector<Piece> got = pieces(QString::fromUtf8(c.html));
        std::vector<Piece> expected = c.expected;
        EXPECT_EQ(describe(got), describe(expected)) << c.html;
    }
}

TEST(HtmlTokenizer, StyleSheetPieces)
{
    struct Case
    {
        const char* html;
        std::vector<Piece> expected;
    };
    const Case cases[] = {
        {"<style>b{background:url(a.png)} p{}</style>",
         {{"<style>", 118}, {"b{background:url(a.png)", 120}, {"} p{}", 120}, {"</style>", 119}}},
        {"<style>@import \"x.css\";\n@import url(y.css) print;i{}</style>",
         {{"<style>", 118}, {"@import \"x.css\"", 120}, {";\n@import url(y.css)", 120}, {" print;i{}", 120}, {"</style>", 119}}},
        {"<style>@import y.css;q{}</style>", {{"<style>", 118}, {"@import y.css;", 120}, {"q{}", 120}, {"</style>", 119}}},
        // Comments are not recognised inside a style block.
        {"<style><!-- i{} --></style>", {{"<style>", 118}, {"<!-- i{} -->", 121}, {"</style>", 119}}},
        // A style block that is never closed ends at the text: what follows is plain.
        {"<style>i{}", {{"<style>", 118}, {"i{}", 1}}},
        {"<style>i{}<p>x", {{"<style>", 118}, {"i{}", 1}, {"<p>", 3}, {"x", 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(pieces(QString::fromUtf8(c.html))), describe(c.expected)) << c.html;
}

TEST(HtmlTokenizer, SvgBlocks)
{
    TMyHtmlParserCore parser;
    parser.Html = "<svg><text x=\"1\">Hi</text><g>dot</g></svg>tail";
    parser.Parse();
    struct Expected
    {
        const char* text;
        int code;
        bool inSvg;
    };
    const Expected expected[] = {
        {"<svg>", 109, true},     {"<text x=\"1\">", 112, false}, {"Hi ", 1, false},  {"</text>", 113, true},
        {"<g>", 0, true},         {"dot", 111, true},             {"</g>", 0, true},  {"</svg>", 110, true},
        {"tail", 1, false},
    };
    ASSERT_EQ(parser.Elements.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(parser.Elements[i]->Text, QString(expected[i].text)) << i;
        EXPECT_EQ(parser.Elements[i]->Code, expected[i].code) << i;
        EXPECT_EQ(parser.Elements[i]->InSvg, expected[i].inSvg) << i;
    }
    // The text of SVG text elements gains a blank; nothing else changes.
    EXPECT_EQ(parser.GetHtml(), "<svg><text x=\"1\">Hi </text><g>dot</g></svg>tail");
}

TEST(HtmlTokenizer, StyleAndSvgModesEndOnlyThemselves)
{
    // A style block inside SVG keeps the SVG block going after it ...
    auto list = pieces("<svg><style>.a{fill:url(#g)}</style><circle/>label</svg>");
    EXPECT_EQ(describe(list), describe({{"<svg>", 109},
                                        {"<style>", 118},
                                        {".a{fill:url(#g)", 120},
                                        {"}", 120},
                                        {"</style>", 119},
                                        {"<circle/>", 0},
                                        {"label", 111},
                                        {"</svg>", 110}}));
    // ... and an SVG block that is never closed ends at its text.
    list = pieces("<svg><rect/>no end<p>x");
    EXPECT_EQ(describe(list), describe({{"<svg>", 109}, {"<rect/>", 0}, {"no end", 1}, {"<p>", 3}, {"x", 1}}));
}

TEST(HtmlTokenizer, RoundTripOfFixtures)
{
    for (const char* name : {"export.html", "webpage.html", "mail.html"}) {
        const QString html = fixture(name);
        ASSERT_FALSE(html.isEmpty()) << name;
        TMyHtmlParserCore parser;
        parser.Html = html;
        parser.Parse();
        EXPECT_EQ(parser.Html, html) << name;
        EXPECT_EQ(parser.GetHtml(), html) << name;
        for (const auto& elem : parser.Elements)
            EXPECT_FALSE(elem->Text.isEmpty()) << name;
    }
}

TEST(HtmlTokenizer, DocumentFlagsAndAttributes)
{
    TMyHtmlParserCore parser;
    parser.Html = fixture("webpage.html");
    parser.Parse();
    EXPECT_TRUE(parser.HasHtmlTag);
    EXPECT_FALSE(parser.HasTableTag);
    EXPECT_TRUE(parser.HasStyleUrl);
    EXPECT_EQ(parser.BaseHref, "https://www.example.com/blog/2023/");

    const auto find = [&parser](const char* start) -> TMyHtmlElem* {
        for (const auto& elem : parser.Elements)
            if (elem->Text.startsWith(QLatin1String(start)))
                return elem.get();
        return nullptr;
    };
    TMyHtmlElem* body = find("<body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->Code, 58);
    EXPECT_EQ(body->Class, "post page single");
    EXPECT_EQ(body->Id, "top");
    TMyHtmlElem* note = find("<div");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Class, "note");
    // Unpaired tags carry no class or id.
    TMyHtmlElem* input = find("<input");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->Code, 44);
    EXPECT_FALSE(input->Paired);
    EXPECT_TRUE(find("<v:imagedata"));
    EXPECT_EQ(find("<v:imagedata")->Code, 126);

    TMyHtmlParserCore table;
    table.Html = fixture("export.html");
    table.Parse();
    EXPECT_TRUE(table.HasTableTag);
    EXPECT_TRUE(table.BaseHref.isEmpty());
}

TEST(HtmlTokenizer, RepairedBeforeTokenising)
{
    TMyHtmlParserCore parser;
    parser.Html = "<p>a</ p><!--[if IE]>b<[endif]-->";
    parser.Parse();
    EXPECT_EQ(parser.Html, "<p>a</p><!--[if IE]>b<![endif]-->");
    EXPECT_EQ(parser.GetHtml(), parser.Html);
    ASSERT_EQ(parser.Elements.size(), 6u);
    EXPECT_EQ(parser.Elements[2]->Code, 4);
}

TEST(HtmlTokenizer, ChangedAttributesJoinAgain)
{
    TMyHtmlParserCore parser;
    parser.Html = fixture("export.html");
    parser.Parse();
    for (const auto& elem : parser.Elements) {
        if (elem->Code == 3 && elem->Class == "caption")
            elem->SetText(elem->GetText().replace("class=\"caption\"", "class=\"caption wide\""));
        if (elem->Code == 89)
            elem->SetText("<a href=\"https://example.org/\">");
    }
    QString expected = fixture("export.html");
    expected.replace("class=\"caption\"", "class=\"caption wide\"");
    expected.replace("<a href=\"https://example.org/lisboa?lang=en&amp;day=1\">", "<a href=\"https://example.org/\">");
    EXPECT_EQ(parser.GetHtml(), expected);
}

TEST(HtmlTokenizer, PictureRenamingForExport)
{
    // The export step: pictures written without an extension get ".png",
    // their img pieces are rewritten and the document joined again.
    TMyHtmlParserCore parser;
    parser.Html = fixture("export.html");
    parser.Parse();
    QStringList renamed;
    for (const auto& elem : parser.Elements) {
        if (elem->Code != HtmlCodeImg)
            continue;
        const QString source = HtmlGetAttribute("IMG", "SRC", elem->GetText());
        if (source.isEmpty() || source.section('/', -1).contains('.'))
            continue;
        QString text = elem->GetText();
        text.replace(source, source + ".png");
        elem->SetText(text);
        renamed << source;
    }
    EXPECT_EQ(renamed, QStringList({"Trip to Lisbon_files/image001", "Trip to Lisbon_files/image003"}));

    QString expected = fixture("export.html");
    expected.replace("\"Trip to Lisbon_files/image001\"", "\"Trip to Lisbon_files/image001.png\"");
    expected.replace("\"Trip to Lisbon_files/image003\"", "\"Trip to Lisbon_files/image003.png\"");
    EXPECT_EQ(parser.GetHtml(), expected);
}

TEST(HtmlTokenizer, LongBlocksStayFast)
{
    // Many pieces inside a long SVG block, then many references in a long
    // style block: each must be tokenised without rescanning the rest.
    QString html = "<svg>";
    for (int i = 0; i < 40000; ++i)
        html += "<g>t&amp;" + QString::number(i) + "</g>";
    html += "</svg><style>";
    for (int i = 0; i < 40000; ++i)
        html += "i{background:url(p" + QString::number(i) + ".png)}<!-- c -->";
    html += "</style><p>&lt;end";
    TMyHtmlParserCore parser;
    parser.Html = html;
    parser.Parse();
    EXPECT_EQ(parser.GetHtml(), html);
    EXPECT_EQ(parser.Elements[2]->Code, HtmlCodeSvgText);
    EXPECT_EQ(parser.Elements.back()->Code, HtmlCodeText);
    EXPECT_GT(parser.Elements.size(), 200000u);
}

TEST(HtmlTokenizer, LinesOfALongPreBlockStayFast)
{
    // Each line of a pre block is its own piece; a line must not search the
    // whole rest of the block again for the next tag.
    const int lines = 200000;
    const QString tail(5000000, QLatin1Char('x'));
    const QString html = "<pre>" + QString(lines, QLatin1Char('\n')) + tail + "</pre><p>end";
    const testsupport::ThreadCpuTimer timer;
    TMyHtmlParserCore parser;
    parser.Html = html;
    parser.Parse();
    EXPECT_LT(timer.elapsedMs(), 15000);
    ASSERT_EQ(parser.Elements.size(), size_t(lines) + 5);
    EXPECT_EQ(parser.Elements[1]->Text, "\n");
    EXPECT_EQ(parser.Elements[lines + 1]->Text, tail);
    EXPECT_EQ(parser.Elements[lines + 2]->Code, parser.Elements[0]->Code + 1);
    EXPECT_EQ(parser.GetHtml(), html);
}

TEST(HtmlTokenizer, ClassAndIdOfOddlyWrittenTags)
{
    struct Case
    {
        const char* tag;
        const char* classValue;
        const char* idValue;
    };
    const Case cases[] = {
        {"<td width=100 id=\"cell\">", "", "cell"},
        {"<td width=100>", "", ""}, // "id" only inside another name
        {"<div data-id=\"no\" id=yes>", "", "yes"},
        {"<div data-id = \"no\">", "", ""},
        {"<div ID = 'upper' CLASS\t=\n\"a\n  b\">", "a b", "upper"},
        {"<p class=one&amp;two id=x&#65;>", "one&amp;two", "x&#65;"},
        // A tab does not end a value written without quotes.
        {"<span\tclass\r\n=\r\nquiet\tid=\"\">", "quietid=", ""},
        {"<div class= >", "", ""},
        {"<div title=\"a > b\" class=after>", "after", ""},
    };
    for (const Case& c : cases) {
        TMyHtmlParserCore parser;
        parser.Html = QString::fromLatin1(c.tag) + "text";
        parser.Parse();
        ASSERT_EQ(parser.Elements.size(), 2u) << c.tag;
        EXPECT_EQ(parser.Elements[0]->Class, QString::fromLatin1(c.classValue)) << c.tag;
        EXPECT_EQ(parser.Elements[0]->Id, QString::fromLatin1(c.idValue)) << c.tag;
    }
}

TEST(HtmlTokenizer, ManyTagsWithAttributesStayFast)
{
    // A long table whose cells name a width: each tag's look-up of "id"
    // (found in "width") must cost about as much as the tag is long, also
    // when the attribute needs the last-resort search.
    QString html = "<table>";
    const int cells = 200000;
    for (int i = 0; i < cells; ++i)
        html += "<td width=" + QString::number(i % 500) + (i % 2 ? " id =c>" : ">") + "x</td>";
    html += "</table>";
    // The parsing runs on this thread: its processor time tells a slow
    // tokenizer from a loaded machine.
    const testsupport::ThreadCpuTimer timer;
    TMyHtmlParserCore parser;
    parser.Html = html;
    parser.Parse();
    int withId = 0;
    for (const auto& elem : parser.Elements)
        withId += elem->Id == "c";
    // A picture's SRC looked up in each of many img tags that have none, as
    // the export step does after writing a page.
    int sources = 0;
    TMyHtmlParserCore pictures;
    pictures.Html = QString("<img a>").repeated(150000);
    pictures.Parse();
    for (const auto& elem : pictures.Elements)
        sources += !HtmlGetAttribute("IMG", "SRC", elem->GetText()).isEmpty();
    EXPECT_LT(timer.elapsedMs(), 5000);
    EXPECT_EQ(withId, cells / 2);
    EXPECT_EQ(sources, 0);
    EXPECT_EQ(parser.GetHtml(), html);
}

TEST(HtmlTokenizer, OpenReferencesInALongStyleBlockStayFast)
{
    // A style block cut into many pieces at its "<", each holding a url
    // reference whose ")" or quote only comes after the block: each piece
    // ends with its own text and does not search the rest of the page.
    const int count = 80000;
    for (const char* reference : {"a{b:url(x<i>", "a{b:url(\"x<i>"}) {
        SCOPED_TRACE(reference);
        const QString html = "<style>" + QString(reference).repeated(count) + "</style>)\"";
        // About 0.1 s of processor time a case, 4.7 s for a search of the
        // rest of the page from each piece.
        const testsupport::ThreadCpuTimer timer;
        TMyHtmlParserCore parser;
        parser.Html = html;
        parser.Parse();
        EXPECT_LT(timer.elapsedMs(), 2000);
        EXPECT_EQ(parser.GetHtml(), html);
        ASSERT_GT(parser.Elements.size(), 4u);
        EXPECT_EQ(parser.Elements[1]->Text, QString(reference).chopped(3));
        EXPECT_EQ(parser.Elements[1]->Code, HtmlCodeStyleText);
        EXPECT_EQ(parser.Elements.back()->Text, ")\"");
    }
}

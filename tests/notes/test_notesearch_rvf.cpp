// The paragraphs the global search reads straight from a ".rvf" note's HTML
// must be exactly the block texts of a document loaded from the same bytes;
// where the direct reading declines, the document is used instead.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "notesearch.h"
#include "qvrichtext.h"

// Sits in Qt's namespace so that argument-dependent lookup finds it for QString. googletest then
// shows strings, including the items of a QStringList, as quoted text in failure messages.
QT_BEGIN_NAMESPACE
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The blocks are collected even when ReadRvf fails, so the returned list means something only
// together with the flag in read. A QTextDocument keeps at least one block, so an empty or refused
// note still gives a list with one entry, not an empty one.
QStringList documentParagraphs(const QByteArray& bytes, bool* read)
{
    RichTextDocument doc;
    *read = bool(qvrichtext::ReadRvf(bytes, &doc));
    QStringList paragraphs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        paragraphs.append(block.text());
    return paragraphs;
}

// Direct reading either declines or gives the document's paragraphs.
// Returns whether it read the note.
bool expectSameAsDocument(const QByteArray& bytes, const std::string& label)
{
    QStringList direct;
    const bool fast = ExtractRvfParagraphs(bytes, &direct);
    bool read = false;
    const QStringList expected = documentParagraphs(bytes, &read);
    // Nothing is compared when the direct reading declines, so a reader that declined everything
    // would get through here. Callers therefore have to check the returned value against what they
    // expect. When it accepts, the document must have accepted the same bytes too.
    if (fast) {
        EXPECT_TRUE(read) << label;
        EXPECT_EQ(direct, expected) << label;
    }
    return fast;
}

// The HTML passes through a document first, so the bytes hold the writer's own form of it, not the
// tags and entities as typed. Source forms the writer would not produce need handWritten instead.
QByteArray noteOfHtml(const QString& html)
{
    RichTextDocument doc;
    doc.setHtml(html);
    return qvrichtext::WriteRvf(doc);
}

// The written HTML of a simple document with its body replaced.
QByteArray handWritten(const QString& body)
{
    // Keeps the written note up to its first paragraph and from the closing body tag on, so only
    // the body varies between cases. The search for "<p " with a blank relies on the writer giving
    // the paragraph tag an attribute.
    const QByteArray written = noteOfHtml(QStringLiteral("<p>x</p>"));
    const qsizetype start = written.indexOf("<p ");
    const qsizetype end = written.lastIndexOf("</body>");
    return written.left(start) + body.toUtf8() + written.mid(end);
}

} // namespace

TEST(NoteSearchRvf, WrittenNotesReadAsTheDocumentHasThem)
{
    struct Case
    {
        const char* label;
        QString html;
        bool direct; // the direct reading takes this one
    };
    // The flag is checked in both directions: a false row also fails if the note is read directly,
    // even with the right paragraphs, so widening the direct reading means changing rows here. In
    // the entities row, setHtml turns &amp;amp; into the text &amp;, which has to come back with
    // exactly one level decoded.
    const Case cases[] = {
        {"one word", QStringLiteral("<p>quorvanite</p>"), true},
        {"entities", QStringLiteral("<p>a &amp;amp; b &lt;c&gt; &quot;d&quot; 'e' &#38;</p>"), true},
        {"blanks", QStringLiteral("<p>two  spaces\tand tab</p>"), true},
        {"no-break spaces", QStringLiteral("<p>a&nbsp;b&#160;&nbsp;c</p>"), true},
        {"line breaks", QStringLiteral("<p>first<br>second<br></p><p><br></p>"), true},
        {"empty paragraphs", QStringLiteral("<p>a</p><p></p><p></p><p>b</p>"), true},
        {"formats and links",
         QStringLiteral("<p><b>bo<i>ld</i></b> <a href='http://x/?a=1&amp;b=2'>link</a> <a name='m'>mark</a>"
                        "<span style='font-size:20pt; color:#ff0000'>big</span></p>"),
         true},
        {"other letters", QStringLiteral("<p>Köln Straße naïve 日本語 \U0001F600 end</p>"), true},
        {"alignment", QStringLiteral("<p align='center'>mid</p><p dir='rtl'>right</p>"), true},
        {"table", QStringLiteral("<p>before</p><table><tr><td>a</td><td>b</td></tr></table><p>after</p>"), false},
        {"list", QStringLiteral("<ul><li>one</li><li>two</li></ul><p>x</p>"), false},
        {"heading", QStringLiteral("<h1>title</h1><p>x</p>"), false},
        {"picture", QStringLiteral("<p>a<img src='data:image/png;base64,AAAA'>b</p>"), false},
        {"rule", QStringLiteral("<p>a</p><hr><p>b</p>"), false},
        {"preformatted", QStringLiteral("<pre>a\n  b</pre>"), false},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = noteOfHtml(c.html);
        EXPECT_EQ(expectSameAsDocument(bytes, c.label), c.direct) << c.label << "\n" << bytes.toStdString();
    }
    // A note of many lines written from plain text.
    RichTextDocument plain;
    // Covers an empty line, leading and trailing blanks, a tab, markup characters and a final line
    // break. The comparison is with a document loaded from the written bytes, not with this one.
    qvrichtext::SetPlainText(&plain, QStringLiteral("one\n\n  two\tthree  \nfour & <five>\n"));
    EXPECT_TRUE(expectSameAsDocument(qvrichtext::WriteRvf(plain), "plain text"));
}

TEST(NoteSearchRvf, HandWrittenHtmlIsReadOnlyWhereItIsPlain)
{
    // Several rows with a false flag hold more than one odd form, such as zero, a surrogate (55296
    // is 0xD800), a hexadecimal number and a missing semicolon. Such a row proves only that
    // something in it causes declining, not that each form would alone. The control character
    // literal is split because a hexadecimal escape takes in following hex digits: "\x01b" would
    // be the single character 0x1B.
    const struct
    {
        const char* label;
        QString body;
        bool direct;
    } cases[] = {
        {"numeric entities", QStringLiteral("<p>&#65;&#1234;&#8364;&#38;&#160;</p>"), true},
        {"odd numeric entities", QStringLiteral("<p>&#128;&#0;&#55296;&#x41;&#65</p>"), false},
        {"blanks", QStringLiteral("<p>  lead  two \t </p> <p> </p>"), true},
        {"unknown entities", QStringLiteral("<p>&nbsp;&euro;&amp&copy;</p>"), false},
        {"blanks in the source", QStringLiteral("<p>  lead\n next\r\n</p>\n\n<p>\ttab</p>"), false},
        {"breaks in the source", QStringLiteral("<p>a<br/>b<br>c<br />d</p>"), false},
        {"hidden text", QStringLiteral("<p>a<span style=\"display:none\">hidden</span>b</p>"), false},
        {"hidden in capitals", QStringLiteral("<p>a<span style=\"DisPlay: none\">hidden</span>b</p>"), false},
        {"white-space in capitals", QStringLiteral("<p>a<span style=\"WHITE-SPACE:normal\">b   c</span></p>"), false},
        {"white-space", QStringLiteral("<p style=\"white-space:normal\">a   b</p>"), false},
        {"other tags", QStringLiteral("<p>a<b>b</b><font color=red>c</font></p>"), false},
        {"unclosed span", QStringLiteral("<p>a<span>b</p>"), false},
        {"stray end tag", QStringLiteral("<p>a</span>b</p>"), false},
        {"text outside", QStringLiteral("loose<p>a</p>"), false},
        {"upper case", QStringLiteral("<P>a</P>"), false},
        {"comment", QStringLiteral("<!-- c --><p>a</p>"), false},
        {"control characters", QStringLiteral("<p>a\x01" "b\x7f" "c\u2028d\u2060e\uFFFCf\uFDD0g\u3000h</p>"), false},
        {"note marks", QStringLiteral("<p><a name=\"\u2060qv-empty\">\u2060</a></p>"), false},
        {"empty type with text", QStringLiteral("<p style=\"-qt-paragraph-type:empty;\">text</p>"), false},
        {"quoted brackets", QStringLiteral("<p><a href=\"x>y\" title='<'>z</a></p>"), true},
        {"nothing", QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expectSameAsDocument(handWritten(c.body), c.label), c.direct) << c.label;

    // Forms the document refuses or reads otherwise are never read directly.
    QStringList paragraphs;
    const QByteArray good = noteOfHtml(QStringLiteral("<p>a</p>"));
    QByteArray cutShort = good;
    // Only the tail is lost, so the start of the note still looks right.
    cutShort.chop(10);
    QByteArray notUtf8 = good;
    // The byte 0xFF never occurs in UTF-8. If the pattern were not found here or in the
    // replacements below, the bytes would stay good and the expectation would fail instead of
    // passing unnoticed.
    notUtf8.replace("a</p>", "\xff</p>");
    QByteArray withNul = good;
    // The length is given because the constructor would otherwise stop at the NUL: one letter, the
    // NUL and four characters of end tag make 6.
    withNul.replace("a</p>", QByteArray("a\0</p>", 6));
    QByteArray newer = good;
    newer.replace("RVF 1", "RVF 2");
    for (const QByteArray& bytes : {cutShort, notUtf8, withNul, newer, QByteArray("<p>html</p>"), QByteArray()})
        EXPECT_FALSE(ExtractRvfParagraphs(bytes, &paragraphs)) << bytes.toStdString();
}

TEST(NoteSearchRvf, RandomFormattedNotesReadAsTheDocumentHasThem)
{
    // The fixed seed gives the same notes on each run, so the number in a failure label identifies
    // one note. Adding, removing or reordering a draw changes the notes after it.
    QRandomGenerator random(4242);
    // These go in as text, not HTML, so "<b>" is three literal characters. Neighbouring pieces can
    // form "&#38;", which must come back as those five characters and not as a single ampersand.
    // U+2028 breaks the line inside a block without starting a new one.
    const QStringList pieces = {QStringLiteral("a"),      QStringLiteral("Quorvanite"), QStringLiteral(" "),
                                QStringLiteral("  "),     QStringLiteral("\t"),         QStringLiteral("&"),
                                QStringLiteral("<b>"),    QStringLiteral("\""),         QStringLiteral("'"),
                                QStringLiteral("\u00A0"), QStringLiteral("\u2028"),     QStringLiteral("é"),
                                QStringLiteral("\U0001F600"), QStringLiteral(";"),      QStringLiteral("#38")};
    int direct = 0;
    for (int n = 0; n < 200; ++n) {
        RichTextDocument doc;
        QTextCursor cursor(&doc);
        const int blocks = 1 + int(random.bounded(5));
        for (int b = 0; b < blocks; ++b) {
            // A new document already has its first block, so one is inserted only from the second
            // round on.
            if (b) {
                QTextBlockFormat block;
                block.setAlignment(random.bounded(2) ? Qt::AlignLeft : Qt::AlignRight);
                cursor.insertBlock(block);
            }
            // bounded excludes its upper limit, so this gives 0 to 5 runs, and a block with 0
            // stays empty.
            const int runs = int(random.bounded(6));
            for (int r = 0; r < runs; ++r) {
                QTextCharFormat format;
                format.setFontWeight(random.bounded(2) ? QFont::Bold : QFont::Normal);
                format.setFontItalic(random.bounded(3) == 0);
                if (random.bounded(5) == 0) {
                    format.setAnchor(true);
                    format.setAnchorHref(QStringLiteral("http://example.org/%1").arg(r));
                }
                QString text;
                const int length = 1 + int(random.bounded(6));
                for (int k = 0; k < length; ++k)
                    text += pieces.at(int(random.bounded(pieces.size())));
                cursor.insertText(text, format);
            }
        }
        if (expectSameAsDocument(qvrichtext::WriteRvf(doc), "random note " + std::to_string(n)))
            ++direct;
    }
    // Such notes are the plain form: all are read directly.
    EXPECT_EQ(direct, 200);
}

// RTF written by other programs, in the forms their writers use: code pages
// of font character sets and symbol fonts, footnotes, pictures in drawing
// shapes and metafiles, lists, tables inside table cells, deep groups. Each
// case is read, saved as a note and read back, as the start-up conversion,
// the insert-file command and pasting do.
#include <gtest/gtest.h>

#include "qvrichtext.h"
#include "qvrtfreader.h"
#include "qvrtfreader_parser.h"
#include "qvrtfwriter.h"
#include "rtfcorpus.h"
#include "testsupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>

#include <malloc.h>

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The RTF read, saved as a note and read back.
bool importThroughNote(const QByteArray& rtf, RichTextDocument* doc)
{
    RichTextDocument read;
    const auto result = qvrtf::ReadRtf(rtf, &read);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    if (!result.ok)
        return false;
    const auto again = qvrichtext::ReadRvf(qvrichtext::WriteRvf(read), doc);
    EXPECT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(qvrichtext::ToPlainText(*doc), qvrichtext::ToPlainText(read));
    return again.ok;
}

QByteArray pngHex(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toHex();
}

QList<QTextImageFormat> pictures(const QTextDocument& doc)
{
    QList<QTextImageFormat> found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                found.append(it.fragment().charFormat().toImageFormat());
    return found;
}

struct ListItem
{
    QString text;
    QTextListFormat::Style style;
    int indent;
    bool operator==(const ListItem&) const = default;
};

void PrintTo(const ListItem& item, std::ostream* out)
{
    *out << item.text.toStdString() << '/' << int(item.style) << '/' << item.indent;
}

QList<ListItem> listItems(const QTextDocument& doc)
{
    QList<ListItem> items;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (QTextList* list = block.textList())
            items.append({block.text(), list->format().style(), list->format().indent()});
    return items;
}

QTextTable* tableIn(const QTextDocument& doc, int depth)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        int found = 0;
        QTextTable* innermost = nullptr;
        for (QTextFrame* frame = QTextCursor(block).currentFrame(); frame; frame = frame->parentFrame())
            if (auto* table = qobject_cast<QTextTable*>(frame)) {
                ++found;
                if (!innermost)
                    innermost = table;
            }
        if (found == depth)
            return innermost;
    }
    return nullptr;
}

} // namespace

TEST(RtfImport, FontCharacterSetsDecideTheCodePage)
{
    struct Case
    {
        const char* charset;
        QByteArray bytes;
        const char* text;
    };
    // A document made on Japanese Windows; every font names its own set.
    const QList<Case> cases = {
        {"0", "4dfc6e6368656e", "München"}, {"128", "93fa967b", "日本"},
        {"204", "cceef1eae2e0", "Москва"},  {"238", "a3f3649f", "Łódź"},
        {"161", "c1e8deede1", "Αθήνα"},     {"162", "dd7374616e62756c", "İstanbul"},
        {"177", "f9ece5ed", "שלום"},        {"129", "c7d1b1b9", "한국"},
        {"134", "d6d0cec4", "中文"},        {"136", "a4a4a4e5", "中文"},
        {"222", "e4b7c2", "ไทย"},           {"186", "52ee6761", "Rīga"},
        {"178", "dad1c8ed", "عربي"},        {"77", "8a", "ä"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        QByteArray escaped;
        for (const char byte : QByteArray::fromHex(c.bytes))
            escaped += "\\'" + QByteArray(1, byte).toHex();
        const QByteArray rtf =
            "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 MS Mincho;}"
            "{\\f1\\fnil\\fcharset" +
            QByteArray(c.charset) + " Font;}}\\f1 " + escaped + "\\par}";
        RichTextDocument doc;
        ASSERT_TRUE(importThroughNote(rtf, &doc));
        EXPECT_EQ(qvrichtext::ToPlainText(doc), QString::fromUtf8(c.text));
    }
    // A code page named for a font wins over its character set and the
    // document's code page.
    {
        RichTextDocument doc;
        ASSERT_TRUE(
            importThroughNote("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Plain;}{\\f1\\fnil\\cpg1251 Cyr;}"
                              "{\\f2\\fnil\\fcharset0\\cpg1250 CE;}}\\f1\\'c4\\'e0 \\f2\\'a3\\'f3d\\'9f "
                              "\\f0 caf\\'e9\\par}",
                              &doc));
        EXPECT_EQ(qvrichtext::ToPlainText(doc), QString::fromUtf8("Да Łódź café"));
    }
    // Bullets and signs of the symbol fonts, as bytes and as private-use
    // characters; a font without a character set uses the document's.
    RichTextDocument doc;
    ASSERT_TRUE(importThroughNote(
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fnil Plain;}{\\f1\\fnil\\fcharset2 Symbol;}"
        "{\\f2\\fnil\\fcharset2 Wingdings;}}\\f1\\'b7 \\'61\\'62 {\\u-3913 ?} "
        "\\f2\\'a7\\'fc\\'d8 \\f0\\'c4\\'e0\\par}",
        &doc));
    EXPECT_EQ(qvrichtext::ToPlainText(doc), QString::fromUtf8("• αβ • ▪✓➢ Да"));
    // Two "\u" halves of a pair are one character; a half on its own is
    // the replacement character, the same once the note is saved and read.
    ASSERT_TRUE(importThroughNote("{\\rtf1\\ansi a\\u-10179?\\u-8704? b\\u-8364?c\\u-10179?\\par}", &doc));
    EXPECT_EQ(qvrichtext::ToPlainText(doc), QString::fromUtf8("a\U0001F600 b\uFFFDc\uFFFD"));
    // Control characters of a typed list marker stay out, as in all text.
    ASSERT_TRUE(importThroughNote("{\\rtf1\\ansi{\\pntext \\'01a\\'00b\\tab}Item\\par}", &doc));
    EXPECT_EQ(qvrichtext::ToPlainText(doc), "ab\tItem");
    // Nor the object character, which would take its run of text with it
    // when the note is saved; noncharacters (a frame mark) are replaced.
    ASSERT_TRUE(importThroughNote("{\\rtf1\\ansi keep a\\u-4?b\\u-560?c\\u65535?d words\\par}", &doc));
    EXPECT_EQ(qvrichtext::ToPlainText(doc), QString::fromUtf8("keep ab\uFFFDc\uFFFDd words"));
    // Text written both in the code page and in Unicode (Word 97 to 2003)
    // is read once, in Unicode; the code page form stands when alone.
    ASSERT_TRUE(importThroughNote(
        "{\\rtf1\\ansi A {\\upr{\\f0 \\'3f\\'3f}{\\*\\ud{\\f0 \\u26085\\'3f\\u26412\\'3f}}} "
        "B {\\upr{x\\{y}\r\n {\\*\\ud {\\b z}}} C {\\upr{only code page}}"
        " D {\\upr{kept}{\\*\\udx no}} E {\\upr{\\f0 x {\\b y} z}{\\*\\ud{\\f0 X {\\b Y} Z}}}\\par}",
        &doc));
    EXPECT_EQ(qvrichtext::ToPlainText(doc), QString::fromUtf8("A 日本 B z C only code page D kept E X Y Z"));
    // A backslash in a font's name (only a damaged table has one) would be
    // halved on every reading of the note: it is left out.
    ASSERT_TRUE(importThroughNote("{\\rtf1\\ansi{\\fonttbl{\\f0 Odd\\\\\\\\Name;}}\\f0 text\\par}", &doc));
    QTextCursor text(&doc);
    text.setPosition(1);
    EXPECT_EQ(text.charFormat().fontFamilies().toStringList().value(0), "OddName");
    const QByteArray once = qvrichtext::WriteRvf(doc);
    RichTextDocument again;
    ASSERT_TRUE(qvrichtext::ReadRvf(once, &again).ok);
    EXPECT_EQ(qvrichtext::WriteRvf(again), once);
}

// What was deleted while changes were tracked, and characters written twice
// (in Unicode and in the code page, where the code page form is a control
// word or symbol), are not shown, as Word shows the text; hidden text is kept
// as ordinary text, so that no word of it is lost.
TEST(RtfImport, DeletedTextAndTheCodePageFormsOfCharactersAreNotShownHiddenTextIsKept)
{
    struct Case
    {
        const char* name;
        QByteArray body;
        const char* text;
    };
    const QList<Case> cases = {
        {"hidden run", "Seen {\\v kept }and\\v  kept\\v0  too", "Seen kept and kept too"},
        {"hidden paragraph mark", "One {\\v note\\par}Two\\par Three", "One note\r\nTwo\r\nThree"},
        {"tracked changes", "The {\\deleted\\revauthdel1 old}{\\revised\\revauth1 new} text", "The new text"},
        {"deleted paragraph mark", "One {\\deleted\\par}Two {\\deleted gone\\deleted0 kept}", "One Two kept"},
        {"deleted picture",
         "A{\\deleted{\\pict\\pngblip\\picw1\\pich1 " + pngHex(QSize(1, 1), Qt::red) + "}}B", "AB"},
        {"quote words", "\\uc1\\u8220\\ldblquote x\\u8221\\rdblquote  \\u8212\\emdash  \\u8226\\bullet",
         "\u201Cx\u201D \u2014 \u2022"},
        {"symbols", "a\\u160\\~b c\\u8209\\_d", "a\u00A0b c\u2011d"},
        {"direction marks and breaks", "\\u8207\\rtlmark a\\ltrmark b\\zwbo c\\zwnbo d",
         "\u200Fa\u200Eb\u200Bc\u2060d"},
        {"two bytes of a code page", "\\uc2\\u26085\\'93\\'fa\\u26412\\'96\\'7b!", "日本!"},
        {"no code page form", "\\uc0\\u26085\\u26412 !", "日本!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextDocument doc;
        ASSERT_TRUE(importThroughNote("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}"
                                      "\\pard " +
                                          c.body + "\\par}",
                                      &doc));
        EXPECT_EQ(qvrichtext::ToPlainText(doc), QString::fromUtf8(c.text));
        EXPECT_TRUE(pictures(doc).isEmpty());
    }
}

// Letter and form templates hold placeholders: MACROBUTTON fields that show
// the words after the macro name, most often without any result.
TEST(RtfImport, PlaceholderFieldsShowTheirText)
{
    RichTextDocument doc;
    ASSERT_TRUE(importThroughNote(
        "{\\rtf1\\ansi Dear {\\b{\\field{\\*\\fldinst MACROBUTTON  None Recipient's name}}},\\par "
        "{\\field{\\*\\fldinst {MACROBUTTON NoMacro }{[Click here]}}{\\fldrslt }} and "
        "{\\field{\\*\\fldinst MACROBUTTON DoIt Shown}{\\fldrslt kept result}} page "
        "{\\field{\\*\\fldinst PAGE}} {\\field{\\*\\fldinst MACROBUTTON}}end\\par}",
        &doc));
    EXPECT_EQ(qvrichtext::ToPlainText(doc), "Dear Recipient's name,\r\n[Click here] and Shown page  end");
    QTextCursor name(&doc);
    name.setPosition(6);
    EXPECT_EQ(name.charFormat().fontWeight(), QFont::Bold);
}

// Word puts fields inside the instructions of others (IF, formulas, a page
// number in a cross reference); only the outer field's result is text.
TEST(RtfImport, FieldsShowTheResultOfTheOuterFieldOnly)
{
    RichTextDocument doc;
    ASSERT_TRUE(importThroughNote(
        "{\\rtf1\\ansi A {\\field{\\*\\fldinst{ IF {\\field{\\*\\fldinst{ PAGE }}{\\fldrslt 3}} = 3 \"yes\" "
        "\"no\" }}{\\fldrslt yes}} B {\\field{\\*\\fldinst{ = {\\field{\\*\\fldinst{ SEQ x }}{\\fldrslt{ 4}}}"
        " * {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 2}} }}{\\fldrslt 8}} C {\\field{\\fldrslt result only}}"
        " D {\\field{\\*\\fldinst{HYPERLINK \\\\l \"part2\" }}"
        "{\\fldrslt{\\ul see part two}}} E\\par}",
        &doc));
    EXPECT_EQ(qvrichtext::ToPlainText(doc), "A yes B 8 C result only D see part two E");
    const QTextCursor link = doc.find("see part two");
    EXPECT_EQ(link.charFormat().anchorHref(), "#part2");
}

TEST(RtfImport, FootnotesAndEndnotesKeepTheirText)
{
    RichTextDocument doc;
    ASSERT_TRUE(importThroughNote(
        "{\\rtf1\\ansi Main{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} First note.} text"
        "{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Second\\par with two paragraphs.}"
        " and{\\super\\chftn}{\\footnote\\ftnalt\\pard\\plain{\\super\\chftn} An endnote.}.\\par Last.\\par}",
        &doc));
    EXPECT_EQ(
        qvrichtext::ToPlainText(doc),
        "Main1 text2 andi.\r\nLast.\r\n1 First note.\r\n2 Second\r\nwith two paragraphs.\r\ni An endnote.");
    const QTextCursor mark = doc.find("1");
    EXPECT_EQ(mark.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    // The numbering the document asks for: letters for footnotes, numbers
    // for endnotes.
    ASSERT_TRUE(
        importThroughNote("{\\rtf1\\ansi\\ftnnalc\\aftnnar A{\\super\\chftn}{\\footnote{\\super\\chftn} F.}"
                          " B{\\super\\chftn}{\\footnote\\ftnalt{\\super\\chftn} E.}\\par}",
                          &doc));
    EXPECT_EQ(qvrichtext::ToPlainText(doc), "Aa B1\r\na F.\r\n1 E.");
}

TEST(RtfImport, PicturesInShapesAndMetafilesAreKept)
{
    const QByteArray red = pngHex(QSize(6, 4), Qt::red);
    const QByteArray blue = pngHex(QSize(5, 5), Qt::blue);
    RichTextDocument doc;
    ASSERT_TRUE(importThroughNote(
        "{\\rtf1\\ansi Floating {\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 75}}"
        "{\\sp{\\sn pib}{\\sv{\\pict\\pngblip\\picwgoal900\\pichgoal600 " +
            red +
            "}}}"
            "{\\shptxt \\pard Box text\\par}}{\\shprslt{\\pict\\wmetafile8 0100}}}"
            " inline {\\*\\shppict{\\pict\\pngblip " +
            blue +
            "}}{\\nonshppict{\\pict\\wmetafile8 0100}}"
            " metafile {\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 0100090000}.\\par}",
        &doc));
    const QList<QTextImageFormat> found = pictures(doc);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].width(), 60);
    EXPECT_EQ(found[0].height(), 40);
    QByteArray kind;
    EXPECT_EQ(qvrichtext::DecodeImage(qvrichtext::ImageBytes(doc, found[0].name(), &kind)).pixelColor(2, 2),
              QColor(Qt::red));
    EXPECT_EQ(qvrichtext::DecodeImage(qvrichtext::ImageBytes(doc, found[1].name(), &kind)).size(),
              QSize(5, 5));
    // The metafile: a placeholder of its size.
    EXPECT_EQ(found[2].width(), 96);
    EXPECT_EQ(found[2].height(), 48);
    EXPECT_FALSE(qvrichtext::DecodeImage(qvrichtext::ImageBytes(doc, found[2].name(), &kind)).isNull());
    // The text box stands before the paragraph that holds the shape, which
    // stays whole.
    EXPECT_EQ(doc.firstBlock().text(), "Box text");
    EXPECT_TRUE(doc.firstBlock().next().text().startsWith("Floating "));
    EXPECT_TRUE(doc.firstBlock().next().text().endsWith("."));
    EXPECT_FALSE(qvrichtext::ToPlainText(doc).contains("75"));
}

TEST(RtfImport, ShapesOfAGroupAndTheResultsOfObjectsAreKept)
{
    // A picture and a text box grouped in Word, an equation and a linked
    // sheet range: the group holds its shapes inside its own instruction,
    // an object shows its result.
    const QByteArray red = pngHex(QSize(6, 4), Qt::red);
    RichTextDocument doc;
    ASSERT_TRUE(importThroughNote(
        "{\\rtf1\\ansi Grouped {\\shpgrp{\\*\\shpinst\\shpleft0\\shpright3000{\\sp{\\sn groupLeft}{\\sv 0}}"
        "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " +
            red +
            "}}}}}"
            "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard Box in the group\\par}}}}"
            "{\\shprslt{\\*\\do\\dobxcolumn}}} end.\\par "
            "Formula {\\object\\objemb\\objw1200\\objh400{\\*\\objclass Equation.3}{\\*\\objdata 01050000}"
            "{\\result {\\pict\\wmetafile8\\picw1200\\pich400\\picwgoal680\\pichgoal220 0100090000}}} "
            "done.\\par "
            "Linked:\\par {\\object\\objlink\\objautlink\\rsltrtf{\\*\\objclass Excel.Sheet.12}{\\*\\objdata "
            "0105}"
            "{\\result \\trowd\\cellx1000\\cellx2000\\pard\\intbl Q1\\cell 100\\cell\\row}}\\pard "
            "After.\\par}",
        &doc));
    const QList<QTextImageFormat> found = pictures(doc);
    ASSERT_EQ(found.size(), 2);
    QByteArray kind;
    EXPECT_EQ(qvrichtext::DecodeImage(qvrichtext::ImageBytes(doc, found[0].name(), &kind)).pixelColor(2, 2),
              QColor(Qt::red));
    // The equation's metafile: a placeholder of its size.
    EXPECT_EQ(found[1].width(), 45);
    const QString text = qvrichtext::ToPlainText(doc);
    EXPECT_TRUE(text.contains("Box in the group")) << text.toStdString();
    EXPECT_FALSE(text.contains("Equation")) << text.toStdString();
    EXPECT_FALSE(text.contains("Excel")) << text.toStdString();
    QTextTable* sheet = tableIn(doc, 1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->cellAt(0, 0).firstCursorPosition().block().text(), "Q1");
    EXPECT_EQ(sheet->cellAt(0, 1).firstCursorPosition().block().text(), "100");
    EXPECT_EQ(doc.lastBlock().text(), "After.");
}

TEST(RtfImport, PicturesTextEditKeepsBesideTheDocumentLeaveNoTextBehind)
{
    // TextEdit names a picture of its document folder and writes a stand-in
    // character for it.
    RichTextDocument doc;
    ASSERT_TRUE(importThroughNote(
        "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
        "\\pard\\f0\\fs24 \\cf0 Photo: {{\\NeXTGraphic Pasted Graphic.png \\width2400 \\height1600 "
        "\\appleattachmentpadding0 \\appleembedtype0 \\appleaqc\n}\\'ac}\\\nBelow it, \\'ac not.\\\n}",
        &doc));
    EXPECT_EQ(qvrichtext::ToPlainText(doc), QString::fromUtf8("Photo: \r\nBelow it, \u00ac not."));
}

TEST(RtfImport, ListsBecomeLists)
{
    // Word's list table: a bullet list of two levels and a numbered list
    // whose second level uses letters; the typed markers are left out.
    const QByteArray word =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Calibri;}{\\f1\\fcharset2 Symbol;}{\\f2 Courier New;}}"
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u-"
        "3913 ?;}"
        "{\\levelnumbers;}\\f1\\fi-360\\li720}{\\listlevel\\levelnfc23{\\leveltext\\'01o;}{\\levelnumbers;}"
        "\\f2}"
        "\\listid11}{\\list\\listtemplateid2{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{"
        "\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}}{\\listlevel\\levelnfc2"
        "{\\leveltext\\'02\\'02.;}}\\listid22}}{\\*\\listoverridetable{"
        "\\listoverride\\listid11\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid22\\listoverridecount0\\ls2}}"
        "\\pard Intro\\par"
        "{\\listtext\\pard\\plain\\f1\\'b7\\tab}\\pard\\fi-360\\li720\\ls1 Apple\\par"
        "{\\listtext\\pard\\plain\\f2 o\\tab}\\pard\\fi-360\\li1440\\ls1\\ilvl1 Green\\par"
        "{\\listtext 1.\\tab}\\pard\\ls2 One\\par{\\listtext a)\\tab}\\pard\\ls2\\ilvl1 Sub\\par"
        "{\\listtext i.\\tab}\\pard\\ls2\\ilvl2 Deeper\\par{\\listtext 2.\\tab}\\pard\\ls2 Two\\par"
        "{\\listtext 9.\\tab}\\pard\\ls7 Unknown list\\par}";
    RichTextDocument doc;
    ASSERT_TRUE(importThroughNote(word, &doc));
    const QList<ListItem> expected = {
        {"Apple", QTextListFormat::ListDisc, 1},        {"Green", QTextListFormat::ListCircle, 2},
        {"One", QTextListFormat::ListDecimal, 1},       {"Sub", QTextListFormat::ListLowerAlpha, 2},
        {"Deeper", QTextListFormat::ListLowerRoman, 3}, {"Two", QTextListFormat::ListDecimal, 1},
        {"Unknown list", QTextListFormat::ListDecimal, 1}};
    EXPECT_EQ(listItems(doc), expected);
    // The markers keep what stands around their numbers.
    EXPECT_EQ(doc.findBlockByNumber(4).textList()->itemText(doc.findBlockByNumber(4)), "a)");
    EXPECT_EQ(doc.findBlockByNumber(3).textList()->itemText(doc.findBlockByNumber(3)), "1.");
    // "One" and "Two" are items of one list.
    EXPECT_EQ(doc.findBlockByNumber(3).textList(), doc.findBlockByNumber(6).textList());
    EXPECT_EQ(doc.findBlockByNumber(6).textList()->itemNumber(doc.findBlockByNumber(6)), 1);

    // Sub-items under more than one item: those of each item are a list of
    // their own, numbered from the start again as in Word, and the saved
    // note keeps every item in its list with its number.
    const QByteArray steps =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0"
        "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01);}"
        "{\\levelnumbers\\'01;}}\\listid1}}{\\*\\listoverridetable{"
        "\\listoverride\\listid1\\listoverridecount0\\ls1}}"
        "\\pard\\ls1 Step one\\par\\pard\\ls1\\ilvl1 Detail a\\par\\pard\\ls1\\ilvl1 Detail b\\par"
        "\\pard\\ls1 Step two\\par\\pard\\ls1\\ilvl1 Detail c\\par\\pard\\ls1 Step three\\par}";
    ASSERT_TRUE(importThroughNote(steps, &doc));
    QStringList numbered;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.textList())
            numbered << block.textList()->itemText(block) + block.text();
    EXPECT_EQ(numbered, QStringList({"1.Step one", "a)Detail a", "b)Detail b", "2.Step two", "a)Detail c",
                                     "3.Step three"}));

    // Two lists of one level taking turns. Without points under their items
    // a list goes on after the other (3. after the bullet); where the other
    // came between with points of its own, it starts anew: the lists never
    // cross, and after saving every item is still in a list of its kind.
    const QByteArray twoLists =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23"
        "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}}{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01.;}"
        "{\\levelnumbers\\'01;}}\\listid1}{\\list\\listtemplateid2{\\listlevel\\levelnfc0"
        "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid2}}{\\*\\listoverridetable"
        "{\\listoverride\\listid1\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid2\\listoverridecount0\\ls2}}"
        "\\pard\\ls2 One\\par\\pard\\ls2 Two\\par\\pard\\ls1 Bullet\\par\\pard\\ls2 Three\\par"
        "\\pard\\plain Between\\par"
        "\\pard\\ls1 Topic\\par\\pard\\ls1\\ilvl1 point\\par\\pard\\ls2 Action\\par\\pard\\ls1 Topic two\\par"
        "\\pard\\ls2 Action two\\par}";
    ASSERT_TRUE(importThroughNote(twoLists, &doc));
    numbered.clear();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.textList())
            numbered << block.textList()->itemText(block) + block.text();
    EXPECT_EQ(numbered, QStringList({"1.One", "2.Two", ".Bullet", "3.Three", ".Topic", "a.point", "4.Action",
                                     ".Topic two", "5.Action two"}));

    // Legal numbering: the items of the second level show the number of
    // the item above them ("2.1."), as Word typed it.
    const QByteArray legal =
        "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1"
        "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnfc0{\\leveltext\\'04\\'00.\\'01.;}{\\levelnumbers\\'01\\'03;}}"
        "{\\listlevel\\levelnfc4{\\leveltext\\'0b\\'00.\\'01 part \\'02);}{\\levelnumbers\\'01\\'03\\'09;}}"
        "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
        "{\\listtext 1.\\tab}\\pard\\ls1 Scope\\par{\\listtext 1.1.\\tab}\\pard\\ls1\\ilvl1 Parties\\par"
        "{\\listtext 1.2.\\tab}\\pard\\ls1\\ilvl1 Terms\\par{\\listtext 2.\\tab}\\pard\\ls1 Payment\\par"
        "{\\listtext 2.1.\\tab}\\pard\\ls1\\ilvl1 Amount\\par"
        "{\\listtext 2.1 part a)\\tab}\\pard\\ls1\\ilvl2 Cash\\par"
        "\\pard\\ls1\\ilvl1 Untyped\\par}";
    ASSERT_TRUE(importThroughNote(legal, &doc));
    numbered.clear();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.textList())
            numbered << block.textList()->itemText(block) + block.text();
    EXPECT_EQ(numbered, QStringList({"1.Scope", "1.1.Parties", "1.2.Terms", "2.Payment", "2.1.Amount",
                                     "2.1 part a)Cash", "2.2.Untyped"}));

    // The older form of WordPad: paragraph numbering groups; a marker of an
    // unknown kind stays as text.
    const QByteArray wordpad =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
        "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-720\\li720 Dot\\par"
        "{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}Number\\par"
        "{\\pntext\\f0 B.\\tab}{\\*\\pn\\pnlvlbody\\pnucltr{\\pntxta.}}Letter\\par"
        "\\pard{\\pntext\\f0 * \\tab}Typed\\par}";
    ASSERT_TRUE(importThroughNote(wordpad, &doc));
    EXPECT_EQ(listItems(doc), (QList<ListItem>{{"Dot", QTextListFormat::ListDisc, 1},
                                               {"Number", QTextListFormat::ListDecimal, 1},
                                               {"Letter", QTextListFormat::ListUpperAlpha, 1}}));
    EXPECT_EQ(doc.findBlockByNumber(3).text(), "* \tTyped");
}

// Word writes a page break after the paragraph mark of the last paragraph on
// a page, older writers in the middle of a paragraph: either way the next
// paragraph starts the new page and no empty paragraph is added. A column
// break ends its paragraph the same way.
TEST(RtfImport, ListsThatCountFromAnotherNumberShowTheNumbersOfTheDocument)
{
    // A note's lists count from 1: steps 5 to 6 that go on from an earlier
    // part, in the list table and in the older form, keep their typed
    // numbers; a list from 1 and one without typed markers stay lists.
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat5{\\leveltext\\'02\\'00."
        ";}"
        "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}"
        "{\\list\\listtemplateid2{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
        "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid2}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid2\\listoverridecount0\\ls2}"
        // Word's "set numbering value": list 2 from 3, and list 1 from 1.
        "{\\listoverride\\listid2\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat3}\\ls3}"
        "{\\listoverride\\listid1\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat1}\\ls4}}"
        "\\pard{\\listtext 5.\\tab}\\ls1\\fi-360\\li720 Fifth step\\par"
        "{\\listtext 6.\\tab}\\ls1\\fi-360\\li720 Sixth step\\par"
        "\\pard{\\listtext 1.\\tab}\\ls2\\fi-360\\li720 First\\par"
        "\\pard\\ls1 No marker typed\\par"
        "\\pard{\\pntext\\f0 3)\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart3{\\pntxta )}}\\fi-360\\li720 "
        "Third\\par"
        "\\pard{\\listtext 3.\\tab}\\ls3 Set to three\\par"
        "\\pard{\\listtext 1.\\tab}\\ls4 Set to one\\par"
        "\\pard Plain\\par}";
    RichTextDocument doc;
    ASSERT_TRUE(importThroughNote(rtf, &doc));
    QStringList blocks;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        blocks << (block.textList() ? QStringLiteral("[list] ") : QString()) + block.text();
    EXPECT_EQ(blocks,
              QStringList({"5.\tFifth step", "6.\tSixth step", "[list] First", "[list] No marker typed",
                           "3)\tThird", "3.\tSet to three", "[list] Set to one", "Plain"}));
    // They keep the indent of their paragraph.
    EXPECT_EQ(doc.firstBlock().blockFormat().leftMargin(), 48);
    EXPECT_EQ(doc.firstBlock().blockFormat().textIndent(), -24);
}

TEST(RtfImport, PageBreaksStartTheNextParagraphOnANewPage)
{
    struct Case
    {
        QByteArray body;
        QStringList paragraphs; // "^" before one that starts a page
    };
    const QList<Case> cases = {
        {"One\\par\\page Two\\par", {"One", "^Two"}},
        {"One\\par \\page\\pard\\plain Two\\par", {"One", "^Two"}},
        {"One\\page Two\\par", {"One", "^Two"}},
        {"One\\par\\page\\par Two\\par", {"One", "^", "Two"}},
        {"One\\par{\\b\\page}Two\\page\\page Three\\par", {"One", "^Two", "^Three"}},
        {"Left column\\column Right column\\par\\column Next\\par", {"Left column", "Right column", "Next"}},
        // The end of a section, as Word writes it (in place of the
        // paragraph mark) and as LibreOffice does (after it).
        {"One\\sect\\sectd\\sbknone Two\\par", {"One", "Two"}},
        {"One\\par \\sect\\sectd\\cols2\\sbknone\\pard\\plain Two\\par \\sect\\sectd Three\\par",
         {"One", "Two", "Three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        RichTextDocument doc;
        ASSERT_TRUE(importThroughNote("{\\rtf1\\ansi " + c.body + "}", &doc));
        RichTextDocument written;
        ASSERT_TRUE(qvrtf::ReadRtf(qvrtf::WriteRtf(doc), &written).ok);
        for (const QTextDocument* read :
             {static_cast<QTextDocument*>(&doc), static_cast<QTextDocument*>(&written)}) {
            QStringList paragraphs;
            for (QTextBlock block = read->begin(); block.isValid(); block = block.next())
                paragraphs << (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore
                                   ? "^" + block.text()
                                   : block.text());
            EXPECT_EQ(paragraphs, c.paragraphs);
        }
    }
}

TEST(RtfImport, ADropCapBeginsTheWordOfItsParagraph)
{
    // Word puts the large first letter in a framed paragraph of its own.
    RichTextDocument doc;
    ASSERT_TRUE(importThroughNote("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}"
                                  "\\pard\\plain\\keepn\\dropcapli3\\dropcapt1\\pvpara\\phpg\\posx1418\\posy0"
                                  "\\dxfrtext0\\position-3\\fs83 "
                                  "{T\\par }\\pard\\plain\\fs24 here was once a story.\\par "
                                  "Second paragraph.\\par "
                                  "\\pard\\dropcapli2\\dropcapt2\\par\\pard Empty frame before.\\par}",
                                  &doc));
    QStringList paragraphs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        paragraphs << block.text();
    EXPECT_EQ(paragraphs,
              QStringList({"There was once a story.", "Second paragraph.", "", "Empty frame before."}));
    QTextCursor letter(doc.firstBlock());
    letter.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    EXPECT_EQ(letter.charFormat().fontPointSize(), 41.5);
    EXPECT_EQ(doc.firstBlock().blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_Auto);
}

// Word 95 and WordPad number paragraphs with \pn groups, whose texts before
// and after the number make the marker ("(1)", "Step 1:"); paragraphs with
// other texts are another list, and a paragraph that goes on with an item
// has no number.
TEST(RtfImport, OlderParagraphNumbersKeepTheTextAroundThem)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
        "{\\pntext (1)\\tab}{\\*\\pn\\pnlvlbody\\pnstart1\\pndec{\\pntxtb (}{\\pntxta )}}First\\par"
        "{\\pntext (2)\\tab}{\\*\\pn\\pnlvlbody\\pnstart1\\pndec{\\pntxtb (}{\\pntxta )}}Second\\par"
        "{\\*\\pn\\pnlvlcont\\pndec{\\pntxtb (}{\\pntxta )}}More of the second\\par"
        "\\pard{\\pntext Step 1:\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxtb Step }{\\pntxta :}}Go\\par"
        "\\pard{\\pntext a-\\tab}{\\*\\pn\\pnlvlbody\\pnlcltr{\\pntxta -}}Lower\\par"
        "\\pard{\\pntext \\u8470?1\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxtb \\u8470?}}Sign\\par"
        "\\pard{\\pntext 1\\tab}{\\*\\pn\\pnlvlbody\\pndec}Bare\\par"
        "\\pard{\\pntext (3)\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxtb (}{\\pntxta )}}Third\\par}";
    RichTextDocument doc;
    ASSERT_TRUE(importThroughNote(rtf, &doc));
    // The note read back and the RTF written from it show the same markers.
    RichTextDocument written;
    ASSERT_TRUE(qvrtf::ReadRtf(qvrtf::WriteRtf(doc), &written).ok);
    for (const QTextDocument* read :
         {static_cast<QTextDocument*>(&doc), static_cast<QTextDocument*>(&written)}) {
        QStringList numbered;
        for (QTextBlock block = read->begin(); block.isValid(); block = block.next())
            if (block.textList())
                numbered << block.textList()->itemText(block) + QLatin1Char(' ') + block.text();
        EXPECT_EQ(numbered, QStringList({"(1) First", "(2) Second", "Step 1: Go", "a- Lower",
                                         QString::fromUtf8("№1 Sign"), "1 Bare", "(3) Third"}));
        // A paragraph that goes on with an item has no number.
        const QTextBlock more = read->findBlockByNumber(2);
        EXPECT_EQ(more.text(), "More of the second");
        EXPECT_FALSE(more.textList());
    }
}

TEST(RtfImport, TablesInsideTableCellsStayNested)
{
    // Word's form: the inner table's paragraphs at level 2, its cells ended
    // by \nestcell and its row properties in \nesttableprops.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\trowd\\cellx3000\\cellx6000\\pard\\intbl\\itap1 Outer A\\par"
        "\\pard\\intbl\\itap2 In 1\\nestcell In "
        "2\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}"
        "{\\nonesttables\\par}\\pard\\intbl\\itap2 In 3\\nestcell In 4\\nestcell"
        "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}"
        "\\pard\\intbl\\itap1 after inner\\cell Outer B\\cell\\trowd\\cellx3000\\cellx6000\\row"
        "\\pard After.\\par}";
    RichTextDocument doc;
    ASSERT_TRUE(importThroughNote(rtf, &doc));
    QTextTable* outer = tableIn(doc, 1);
    QTextTable* inner = tableIn(doc, 2);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(outer->rows(), 1);
    EXPECT_EQ(outer->columns(), 2);
    EXPECT_EQ(inner->rows(), 2);
    EXPECT_EQ(inner->columns(), 2);
    EXPECT_EQ(outer->cellAt(inner->firstPosition()).column(), 0);
    EXPECT_EQ(qvrichtext::ToPlainText(doc).simplified(),
              "Outer A In 1 In 2 In 3 In 4 after inner Outer B After.");

    // Deeper than a note may nest: the deepest levels share the last table.
    QByteArray deep = "{\\rtf1\\ansi";
    for (int level = 60; level >= 2; --level)
        deep += "\\pard\\intbl\\itap" + QByteArray::number(level) + " L" + QByteArray::number(level) +
                "\\nestcell" + "{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}";
    deep += "\\pard\\intbl x\\cell\\row\\pard End\\par}";
    ASSERT_TRUE(importThroughNote(deep, &doc));
    EXPECT_NE(tableIn(doc, qvrichtext::MaxTableNesting), nullptr);
    EXPECT_TRUE(qvrichtext::ToPlainText(doc).contains("L60"));
    EXPECT_TRUE(qvrichtext::ToPlainText(doc).contains("L2\r\n"));
}

TEST(RtfImport, EmptyParagraphsInCellsAndDeepGroupsKeepTheirText)
{
    struct Case
    {
        const char* name;
        QByteArray rtf;
        QString text;
    };
    const QList<Case> cases = {
        {"a cell that begins with an empty paragraph",
         "{\\rtf1\\ansi \\trowd\\cellx2000\\pard\\intbl \\par A\\cell\\row\\pard After\\par}",
         "\r\n\r\nA\r\nAfter"},
        {"empty paragraphs at the top of every cell",
         "{\\rtf1\\ansi\\trowd\\cellx2000\\cellx4000\\pard\\intbl\\par\\par B\\cell\\par C\\cell\\row"
         "\\trowd\\cellx2000\\cellx4000\\pard\\intbl\\par\\cell D\\cell\\row\\pard After\\par}",
         "\r\n\r\n\r\nB\r\n\r\nC\r\n\r\n\r\nD\r\nAfter"},
        {"text deeper than the group limit",
         "{\\rtf1 before " + QByteArray(400, '{') + "{\\b deep}" + QByteArray(400, '}') + " after}",
         "before deep after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextDocument doc;
        ASSERT_TRUE(importThroughNote(c.rtf, &doc));
        EXPECT_EQ(qvrichtext::ToPlainText(doc), c.text);
        // Saved again, the note stays as it is.
        RichTextDocument again;
        ASSERT_TRUE(qvrichtext::ReadRvf(qvrichtext::WriteRvf(doc), &again).ok);
        EXPECT_EQ(qvrichtext::WriteRvf(again), qvrichtext::WriteRvf(doc));
    }
}

TEST(RtfImport, CorpusKeepsWordsTablesListsPicturesAndLinks)
{
    for (const rtfcorpus::Expectation& e : rtfcorpus::Corpus()) {
        SCOPED_TRACE(e.name);
        RichTextDocument read;
        const auto result =
            qvrichtext::ReadRvf(testsupport::readBytes(rtfcorpus::FilePath(e, ".rtf")), &read);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        RichTextDocument saved;
        ASSERT_TRUE(qvrichtext::ReadRvf(qvrichtext::WriteRvf(read), &saved).ok);
        rtfcorpus::CheckDocument(e, saved);
        // The RTF writer keeps what was read.
        RichTextDocument written;
        ASSERT_TRUE(qvrtf::ReadRtf(qvrtf::WriteRtf(saved), &written).ok);
        rtfcorpus::CheckDocument(e, written);
    }
}

// Long documents whose look changes every few characters (Word marks every
// edit with a group of its own): what is read is held in memory in about
// the size of the text, not hundreds of bytes for every run of it.
TEST(RtfImport, ManySmallRunsAreHeldInLittleMemory)
{
    constexpr int runs = 200000;
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\\pard ";
    for (int i = 0; i < runs / 4; ++i)
        rtf += "{\\b a}{\\i b}{\\cf1 c}{\\ul\\f0 d}";
    rtf += "\\par}";
    // In use: the small blocks and the large ones the allocator maps.
    const auto inUse = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
    const size_t before = inUse();
    qvrtf::detail::RtfReader reader(rtf);
    ASSERT_TRUE(reader.parse().ok);
    const size_t held = inUse() - before;
    EXPECT_LT(held / runs, 250u) << held / runs << " bytes a run";
    RichTextDocument doc;
    ASSERT_TRUE(reader.emitInto(&doc).ok);
    EXPECT_EQ(doc.characterCount(), runs + 1);
}

// Word begins a list of its own each time numbering starts anew; a long
// document may hold tens of thousands. Each item is put into its list
// without looking at every list before it.
TEST(RtfImport, ManyListsAreReadQuickly)
{
    constexpr int lists = 20000;
    QByteArray rtf = "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0{\\leveltext"
                     "\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid1}}{\\*\\listoverridetable";
    for (int i = 1; i <= lists; ++i)
        rtf += "{\\listoverride\\listid1\\listoverridecount0\\ls" + QByteArray::number(i) + '}';
    rtf += '}';
    for (int i = 1; i <= lists; ++i)
        rtf += "\\pard\\ls" + QByteArray::number(i) + " Item\\par\\pard\\ls" + QByteArray::number(i) +
               " More\\par";
    rtf += '}';
    const testsupport::ThreadCpuTimer timer;
    RichTextDocument doc;
    ASSERT_TRUE(qvrtf::ReadRtf(rtf, &doc).ok);
    // About 0.3 s of processor time, which a loaded machine leaves so.
    EXPECT_LT(timer.elapsedMs(), 2000);
    const QTextBlock last = doc.lastBlock();
    ASSERT_TRUE(last.textList());
    EXPECT_EQ(last.textList()->itemText(last), "2.");
    EXPECT_EQ(last.textList()->count(), 2);
}

// A list exported from a database as one long table, longer than a note's
// table takes: its rows come in as tables one under the other, every word
// kept.
TEST(RtfImport, ATableLongerThanANoteTakesIsReadAsSeveralTables)
{
    constexpr int columns = 4;
    constexpr int rows = qvrtf::detail::MaxTableCells / columns + 10;
    QByteArray rtf = "{\\rtf1\\ansi Before\\par";
    for (int r = 0; r < rows; ++r) {
        rtf += "\\trowd";
        for (int c = 1; c <= columns; ++c)
            rtf += (r == rows - 12 && c == 1  ? "\\clvmgf"
                    : r > rows - 12 && c == 1 ? "\\clvmrg"
                                              : "") +
                   QByteArray("\\cellx") + QByteArray::number(c * 1000);
        rtf += "\\pard\\intbl " + QByteArray::number(r) + "\\cell b\\cell c\\cell d\\cell\\row";
    }
    rtf += "\\pard After\\par}";
    RichTextDocument doc;
    ASSERT_TRUE(qvrtf::ReadRtf(rtf, &doc).ok);
    QList<QTextTable*> tables;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (QTextTable* table = QTextCursor(block).currentTable(); table && !tables.contains(table))
            tables.append(table);
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables[0]->rows(), qvrtf::detail::MaxTableCells / columns);
    EXPECT_EQ(tables[1]->rows(), 10);
    EXPECT_EQ(tables[0]->columns(), columns);
    // A cell merged down over the cut: each part of it is merged.
    EXPECT_EQ(tables[0]->cellAt(tables[0]->rows() - 2, 0).rowSpan(), 2);
    EXPECT_EQ(tables[1]->cellAt(0, 0).rowSpan(), 10);
    EXPECT_EQ(QTextCursor(tables[1]->cellAt(9, 1).firstCursorPosition()).block().text(), "b");
    EXPECT_TRUE(doc.toPlainText().startsWith("Before"));
    EXPECT_TRUE(doc.toPlainText().endsWith("After"));
}

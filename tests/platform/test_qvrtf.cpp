// RTF reader and writer: a hand-made fixture with font and colour tables,
// code-page bytes, Unicode escapes, a link, a bookmark and a table; a round
// trip of the writer's output through the reader; malformed input.
#include <gtest/gtest.h>

#include "qvrichtext.h"
#include "qvrtfreader.h"
#include "qvrtfwriter.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

// Readable failure messages for Qt strings.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Numbers count from 0 and include the blocks inside table cells. A number past the end gives an
// invalid block, whose text is empty.
QTextBlock blockNumber(const QTextDocument& doc, int number)
{
    return doc.findBlockByNumber(number);
}

// The format of the first character of `text` in the document.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& text)
{
    // find() ignores case here and gives the first match, so a text looked up must not occur
    // earlier in the document, not even inside another word.
    const QTextCursor found = doc.find(text);
    // A text that is not there gives an empty format, so checks for a property that should be set
    // fail instead of reading at an invalid position.
    if (found.isNull())
        return {};
    // QTextCursor takes only a non-const document; nothing is changed through it.
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    // charFormat() describes the character before the cursor. For a match that starts at 7 the
    // cursor goes to 8, so the character at 7 is the one described.
    cursor.setPosition(found.selectionStart() + 1);
    return cursor.charFormat();
}

// Goes through the blocks from the start and gives the innermost table around the first block that
// lies in one, or null if there is none.
QTextTable* firstTable(const QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (QTextTable* table = QTextCursor(block).currentTable())
            return table;
    return nullptr;
}

// Selects from the first to the last position of the cell. In a cell of several paragraphs,
// selectedText() puts U+2029 between them.
QString cellText(QTextTable* table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

} // namespace

// Checks the reader against a file it did not write itself, so a mistake shared by reader and
// writer cannot hide here. The block numbers and texts below follow the contents of that file.
TEST(RtfReader, HandMadeFixture)
{
    RichTextDocument doc;
    const auto result =
        qvrtf::ReadRtf(testsupport::readBytes(testsupport::dataPath("richtext/sample.rtf")), &doc);
    // Stops here on failure, since everything below looks into the document that was read.
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    const QTextBlock title = blockNumber(doc, 0);
    EXPECT_EQ(title.text(), "Title line");
    // The mask leaves only the horizontal part of the alignment, so vertical flags cannot spoil
    // the comparison.
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat titleFormat = formatOf(doc, "Title");
    EXPECT_EQ(titleFormat.fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_DOUBLE_EQ(titleFormat.fontPointSize(), 16.0);
    EXPECT_EQ(titleFormat.fontWeight(), QFont::Bold);

    EXPECT_EQ(blockNumber(doc, 1).text(), "Plain, bold, italic, underlined, struck and red text.");
    EXPECT_EQ(formatOf(doc, "Plain").fontFamilies().toStringList(), QStringList{"Times New Roman"});
    EXPECT_NE(formatOf(doc, "Plain").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(doc, "bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(doc, "italic").fontItalic());
    EXPECT_TRUE(formatOf(doc, "underlined").fontUnderline());
    EXPECT_TRUE(formatOf(doc, "struck").fontStrikeOut());
    EXPECT_EQ(formatOf(doc, "red").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatOf(doc, "Plain").foreground().style(), Qt::NoBrush); // \cf0 is automatic

    // \'hh bytes in Windows-1252 and in the Cyrillic font's code page, \uN with
    // its fallback character skipped, \line inside the paragraph.
    const QTextBlock accents = blockNumber(doc, 2);
    // The line break is U+2028 inside the same block, not a new paragraph. That is why the next
    // paragraph is block 3.
    EXPECT_EQ(accents.text(), QString::fromUtf8("Café € 10 € and 日本 АБ\u2028second line"));
    // AlignAbsolute lies within the mask and means the right side whatever the direction of the
    // text, so it has to be part of the expected value.
    EXPECT_EQ(accents.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight | Qt::AlignAbsolute);
    EXPECT_DOUBLE_EQ(formatOf(doc, "Caf").fontPointSize(), 10.0);

    const QTextBlock indented = blockNumber(doc, 3);
    EXPECT_EQ(indented.text(), "marked a link X");
    EXPECT_EQ(indented.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_DOUBLE_EQ(indented.blockFormat().leftMargin(), 48.0);
    // A negative indent hangs the first line out to the left: with a margin of 48 it starts at 24.
    EXPECT_DOUBLE_EQ(indented.blockFormat().textIndent(), -24.0);
    EXPECT_EQ(formatOf(doc, "marked").background().color(), QColor(255, 255, 0));
    const QTextCharFormat link = formatOf(doc, "a link");
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), "http://example.org/a?b=1");
    EXPECT_EQ(link.foreground().color(), QColor(0, 0, 255));
    const QList<qvrichtext::Bookmark> bookmarks = qvrichtext::Bookmarks(doc);
    ASSERT_EQ(bookmarks.size(), 1);
    EXPECT_EQ(bookmarks[0].name, "here");
    // The bookmark has to stand directly before the X, given as a position in the document: the
    // start of the block plus the offset inside it.
    EXPECT_EQ(bookmarks[0].position, indented.position() + indented.text().indexOf('X'));

    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(cellText(table, 0, 0), "A1");
    EXPECT_EQ(cellText(table, 0, 1), "B1");
    EXPECT_EQ(cellText(table, 1, 0), "A2");
    EXPECT_EQ(cellText(table, 1, 1), "B2");
    EXPECT_EQ(formatOf(doc, "B2").fontWeight(), QFont::Bold);
    EXPECT_EQ(table->cellAt(0, 1).format().background().color(), QColor(255, 255, 0));
    EXPECT_EQ(table->format().border(), 1);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 133.0);

    // Unknown destinations and control words leave no trace.
    EXPECT_TRUE(doc.find("After the table. end").position() > 0);
    // find() gives a null cursor when the text is nowhere in the document, so these words must not
    // have reached it in any form.
    EXPECT_TRUE(doc.find("skipped").isNull());
    EXPECT_TRUE(doc.find("Somebody").isNull());
    EXPECT_TRUE(doc.find("Normal").isNull());
    // Reading counts as loading, not editing: the document comes back unmodified and with nothing
    // to undo.
    EXPECT_FALSE(doc.isModified());
    EXPECT_FALSE(doc.isUndoAvailable());
}

namespace {

// A document with every feature the writer handles.
void buildRichDocument(QTextDocument* doc)
{
    // The order matters further down: the round trip takes the heading as the first block and the
    // indented paragraph as the one after it, and finds the rest by its text.
    QTextCursor cursor(doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setTopMargin(6);
    cursor.setBlockFormat(centred);
    QTextCharFormat title;
    title.setFontFamilies(QStringList{"DejaVu Serif"});
    title.setFontPointSize(18);
    title.setFontWeight(QFont::Bold);
    // Braces and the backslash are RTF's own syntax, so the writer has to escape them for the
    // heading to come back.
    cursor.insertText("Heading {braces} \\ back", title);

    QTextBlockFormat indented;
    indented.setLeftMargin(30);
    indented.setTextIndent(-10);
    indented.setAlignment(Qt::AlignJustify);
    cursor.insertBlock(indented, QTextCharFormat());
    QTextCharFormat plain;
    plain.setFontPointSize(11);
    cursor.insertText(QString::fromUtf8("Plain é€ 日本 \U0001F600 "), plain);
    QTextCharFormat styled = plain;
    styled.setFontItalic(true);
    styled.setFontUnderline(true);
    styled.setFontStrikeOut(true);
    styled.setForeground(QColor(0x12, 0x34, 0x56));
    styled.setBackground(QColor(255, 255, 0));
    cursor.insertText("styled", styled);
    // The tab and the line separator stay inside one paragraph; neither may come back as a new
    // block.
    cursor.insertText(QString("\ttab") + QChar::LineSeparator + "next line ", plain);
    QTextCharFormat link = plain;
    link.setAnchor(true);
    // The target holds a space and quotes, while a HYPERLINK field puts its target between quotes
    // itself. These inner ones must not end it early.
    link.setAnchorHref("file://sub/My \"note\".rvf");
    link.setFontUnderline(true);
    link.setForeground(QColor(0, 0, 255));
    cursor.insertText("a link", link);
    cursor.insertText(" end", plain);

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cursor.insertBlock(right, plain);
    cursor.insertText("Picture: ", plain);
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The picture has 12x8 pixels but is shown at 24x16, so the round trip can tell the shown size
    // from the stored one.
    qvrichtext::InsertImage(cursor, image, QSizeF(24, 16));

    cursor.insertBlock(QTextBlockFormat(), plain);
    cursor.insertText("Before table", plain);
    QTextTableFormat tableFormat;
    tableFormat.setBorder(1);
    tableFormat.setCellPadding(4);
    tableFormat.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                           QTextLength(QTextLength::FixedLength, 60),
                                           QTextLength(QTextLength::FixedLength, 80)});
    QTextTable* table = cursor.insertTable(3, 3, tableFormat);
    const QStringList texts = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    // The nine letters fill the table row by row: row 1, column 2 takes index 1 * 3 + 2 = 5, the
    // "f".
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(texts[r * 3 + c], plain);
    // One merge across columns and one across rows. A merged cell keeps the texts of both, so the
    // first now holds "a" and "b" as two paragraphs.
    table->mergeCells(0, 0, 1, 2);
    table->mergeCells(1, 2, 2, 1);
    QTextTableCellFormat cellFormat;
    cellFormat.setBackground(QColor(0, 255, 0));
    // Row 2, column 0 lies outside both merged areas, so the colour belongs to a single cell.
    table->cellAt(2, 0).setFormat(cellFormat);
    // Steps out of the last cell into the block behind the table.
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.insertText("After table", plain);
    // The same name is set twice at the same place on purpose; the round trip expects both marks
    // back.
    qvrichtext::AddBookmark(doc, doc->find("After").selectionStart(), "mark one");
    qvrichtext::AddBookmark(doc, doc->find("After").selectionStart(), "mark one");
}

} // namespace

// Writes the document, reads it back and compares feature by feature with what buildRichDocument()
// set, so a failure names the feature that was lost.
TEST(RtfWriter, RoundTripThroughReader)
{
    RichTextDocument source;
    buildRichDocument(&source);
    const QByteArray rtf = qvrtf::WriteRtf(source);
    // The cast is needed where char is signed: there the byte 0xE9 would be -23 and pass as less
    // than 0x80.
    for (const char byte : rtf)
        ASSERT_LT(static_cast<unsigned char>(byte), 0x80) << "RTF output must be 7-bit";

    RichTextDocument doc;
    const auto result = qvrtf::ReadRtf(rtf, &doc);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(qvrichtext::ToPlainText(doc), qvrichtext::ToPlainText(source));

    const QTextBlock heading = doc.begin();
    EXPECT_EQ(heading.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(heading.blockFormat().topMargin(), 6.0);
    const QTextCharFormat title = formatOf(doc, "Heading");
    EXPECT_EQ(title.fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
    EXPECT_DOUBLE_EQ(title.fontPointSize(), 18.0);
    EXPECT_EQ(title.fontWeight(), QFont::Bold);

    const QTextBlock second = heading.next();
    EXPECT_DOUBLE_EQ(second.blockFormat().leftMargin(), 30.0);
    EXPECT_DOUBLE_EQ(second.blockFormat().textIndent(), -10.0);
    EXPECT_EQ(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    const QTextCharFormat styled = formatOf(doc, "styled");
    EXPECT_TRUE(styled.fontItalic());
    EXPECT_TRUE(styled.fontUnderline());
    EXPECT_TRUE(styled.fontStrikeOut());
    EXPECT_EQ(styled.foreground().color(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(styled.background().color(), QColor(255, 255, 0));
    EXPECT_DOUBLE_EQ(formatOf(doc, "Plain").fontPointSize(), 11.0);
    EXPECT_EQ(formatOf(doc, "a link").anchorHref(), "file://sub/My \"note\".rvf");
    // The text after the link must not take over its address.
    EXPECT_FALSE(formatOf(doc, " end").isAnchor());

    const QTextBlock pictureBlock = doc.find("Picture").block();
    // The source set only AlignRight; the reader adds AlignAbsolute, as in the fixture.
    EXPECT_EQ(pictureBlock.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight | Qt::AlignAbsolute);
    bool foundPicture = false;
    // A picture is a single character with an image format, so it is found by going through the
    // fragments of its paragraph.
    for (QTextBlock::iterator it = pictureBlock.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!format.isImageFormat())
            continue;
        foundPicture = true;
        const QTextImageFormat picture = format.toImageFormat();
        EXPECT_DOUBLE_EQ(picture.width(), 24.0);
        EXPECT_DOUBLE_EQ(picture.height(), 16.0);
        QByteArray kind;
        // ImageBytes() also fills in `kind`. The decoded picture must have its own 12x8 pixels,
        // not the 24x16 it is shown at.
        const QImage decoded = qvrichtext::DecodeImage(qvrichtext::ImageBytes(doc, picture.name(), &kind));
        EXPECT_EQ(kind, "png");
        EXPECT_EQ(decoded.size(), QSize(12, 8));
        // The picture was filled with one colour, so one pixel away from the edges is enough.
        EXPECT_EQ(decoded.pixelColor(3, 3), QColor(Qt::red));
    }
    // Without this flag, a picture that went missing would skip every check in the loop unnoticed.
    EXPECT_TRUE(foundPicture);

    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(table->cellAt(1, 2).rowSpan(), 2);
    QTextTable* sourceTable = firstTable(source);
    // Both merged cells, (0,0) and (1,2), and three single ones, each compared with the source and
    // not with fixed texts.
    for (const auto& [row, column] : {std::pair{0, 0}, {0, 2}, {1, 0}, {1, 2}, {2, 1}})
        EXPECT_EQ(cellText(table, row, column), cellText(sourceTable, row, column));
    EXPECT_EQ(table->cellAt(2, 0).format().background().color(), QColor(0, 255, 0));
    EXPECT_EQ(table->format().border(), 1);
    EXPECT_DOUBLE_EQ(table->format().cellPadding(), 4.0);
    ASSERT_EQ(table->format().columnWidthConstraints().size(), 3);
    // RTF stores right edges, not widths. With 15 twips to a pixel, columns of 100, 60 and 80 end
    // at 1500, 2400 and 3600, and (2400 - 1500) / 15 gives back the 60.
    EXPECT_DOUBLE_EQ(table->format().columnWidthConstraints()[1].rawValue(), 60.0);

    const QList<qvrichtext::Bookmark> bookmarks = qvrichtext::Bookmarks(doc);
    ASSERT_EQ(bookmarks.size(), 2);
    EXPECT_EQ(bookmarks[0].name, "mark one");
    EXPECT_EQ(bookmarks[1].name, "mark one");
    EXPECT_EQ(bookmarks[0].position, doc.find("After").selectionStart());

    // Written again, the document read back gives the same RTF.
    RichTextDocument again;
    // Compares two outputs that both come from documents the reader made. The first output is left
    // out, since reading may put a format into another but equal form.
    ASSERT_TRUE(qvrtf::ReadRtf(qvrtf::WriteRtf(doc), &again).ok);
    EXPECT_EQ(qvrtf::WriteRtf(again), qvrtf::WriteRtf(doc));
}

// Covers what buildRichDocument() leaves out: list styles and levels, tables three deep, an empty
// cell and empty paragraphs at the end.
TEST(RtfWriter, ListsNestedTablesAndEmptyParagraphsComeBack)
{
    RichTextDocument source;
    source.setHtml("<ul><li>one</li><li>two<ul><li>inner</li></ul></li></ul><ol><li>first</li></ol>"
                   "<ol type=\"a\"><li>letter</li></ol><ol type=\"I\"><li>roman</li></ol>"
                   "<ol><li>paren</li></ol><p>x</p>"
                   "<table border=\"1\"><tr><td>outer<table><tr><td>in 1</td><td>in 2</td></tr>"
                   "<tr><td>in 3<table><tr><td>deepest</td></tr></table></td><td></td></tr></table>after</td>"
                   "<td>right</td></tr></table>");
    // The text before and after the number is set on the list directly, since this HTML does not
    // give any.
    QTextList* paren = source.find("paren").block().textList();
    QTextListFormat parenFormat = paren->format();
    parenFormat.setNumberPrefix("(");
    parenFormat.setNumberSuffix(")");
    paren->setFormat(parenFormat);
    QTextCursor cursor(&source);
    // Two empty paragraphs at the very end, where a reader could easily drop them.
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertBlock();
    RichTextDocument doc;
    ASSERT_TRUE(qvrtf::ReadRtf(qvrtf::WriteRtf(source), &doc).ok);
    EXPECT_EQ(qvrichtext::ToPlainText(doc), qvrichtext::ToPlainText(source));
    // Gives one line for each list item: its text, style number, indent and the number or bullet
    // as shown.
    const auto lists = [](const QTextDocument& d) {
        QStringList found;
        for (QTextBlock block = d.begin(); block.isValid(); block = block.next())
            if (QTextList* list = block.textList())
                found << block.text() + ':' + QString::number(list->format().style()) + ':' +
                             QString::number(list->format().indent()) + ':' + list->itemText(block);
        return found;
    };
    EXPECT_EQ(lists(doc), lists(source));
    // The items are one, two, inner, first, letter, roman and paren. The count keeps two documents
    // without any lists from passing as equal.
    EXPECT_EQ(lists(doc).size(), 7);
    // ListDecimal is -4, so the line looked for is "paren:-4:1:(1)": decimal style, indent 1 and
    // the number with its brackets.
    EXPECT_TRUE(
        lists(doc).contains(QString::number(QTextListFormat::ListDecimal).prepend("paren:") + ":1:(1)"))
        << lists(doc).join(' ').toStdString();
    // Climbs from the innermost frame of each block to the root and counts the tables on the way.
    // The root frame is no table and adds nothing.
    const auto depths = [](const QTextDocument& d) {
        QStringList found;
        for (QTextBlock block = d.begin(); block.isValid(); block = block.next()) {
            int depth = 0;
            for (QTextFrame* frame = QTextCursor(block).currentFrame(); frame; frame = frame->parentFrame())
                depth += qobject_cast<QTextTable*>(frame) ? 1 : 0;
            // Empty blocks, such as those of empty cells, have no text to tell them apart by and
            // are left out.
            if (!block.text().isEmpty())
                found << block.text() + ':' + QString::number(depth);
        }
        return found;
    };
    EXPECT_EQ(depths(doc), depths(source));
    // Makes sure that the nesting was there at all, and not just equally flat in both documents.
    EXPECT_TRUE(depths(doc).contains("deepest:3"));
    // Written again, the document read back gives the same RTF.
    RichTextDocument again;
    ASSERT_TRUE(qvrtf::ReadRtf(qvrtf::WriteRtf(doc), &again).ok);
    EXPECT_EQ(qvrtf::WriteRtf(again), qvrtf::WriteRtf(doc));
}

// Headings and the larger or smaller sizes of HTML (pasted from web pages)
// keep the size the note shows them in.
TEST(RtfWriter, HeadingsAndHtmlSizesKeepTheSizeTheyAreShownIn)
{
    RichTextDocument source;
    ASSERT_TRUE(bool(
        qvrichtext::ReadHtml(QStringLiteral("<h1>Heading</h1><p>Body <font size=\"5\">Larger</font> "
                                            "<font size=\"1\">Smaller</font> <span style=\"font-size:20pt\">"
                                            "Twenty</span></p>"),
                             &source)));
    RichTextDocument doc;
    ASSERT_TRUE(qvrtf::ReadRtf(qvrtf::WriteRtf(source), &doc).ok);
    const qreal body = formatOf(doc, QStringLiteral("Body")).fontPointSize();
    // With a body size of 0, the comparisons with it below would mean little.
    ASSERT_GT(body, 0);
    for (const char* word : {"Heading", "Body", "Larger", "Smaller", "Twenty"}) {
        // HTML headings and font sizes can be steps relative to the normal size, which
        // fontPointSize() does not give. font() works out the whole format, so this is the size as
        // shown.
        const qreal shown = formatOf(source, QLatin1String(word)).font().pointSizeF();
        // RTF counts font sizes in half points, so a size between two steps has to be rounded; the
        // tolerance allows for that.
        EXPECT_NEAR(formatOf(doc, QLatin1String(word)).fontPointSize(), shown, 0.5) << word;
    }
    // These compare sizes with the body text of the same document, so they hold whatever the
    // default font size is.
    EXPECT_GT(formatOf(doc, QStringLiteral("Heading")).fontPointSize(), body * 1.5);
    EXPECT_GT(formatOf(doc, QStringLiteral("Larger")).fontPointSize(), body);
    EXPECT_LT(formatOf(doc, QStringLiteral("Smaller")).fontPointSize(), body);
    // Twenty points is a whole number of half points, 40, so nothing may be lost to rounding.
    EXPECT_EQ(formatOf(doc, QStringLiteral("Twenty")).fontPointSize(), 20);
}

// A horizontal line of the note is a paragraph with a bottom border in the
// RTF, which word processors draw as a line across the page; the text
// around it has none.
TEST(RtfWriter, HorizontalLinesAreWrittenAsParagraphBorders)
{
    RichTextDocument source;
    ASSERT_TRUE(bool(qvrichtext::ReadHtml(QStringLiteral("<p>Above</p><hr><p>Below</p>"), &source)));
    const QString rtf = QString::fromLatin1(qvrtf::WriteRtf(source));
    QStringList paragraphs;
    // Relies on the writer starting each paragraph on a new line with \pard. The header and other
    // lines are passed over.
    for (const QString& line : rtf.split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String("\\pard")))
            paragraphs << line;
    // The line must be a paragraph of its own between the two texts: neither dropped nor joined to
    // one of them.
    ASSERT_EQ(paragraphs.size(), 3) << rtf.toStdString();
    EXPECT_TRUE(paragraphs[0].contains(QLatin1String("Above")));
    EXPECT_FALSE(paragraphs[0].contains(QLatin1String("\\brdrb")));
    EXPECT_TRUE(paragraphs[1].contains(QLatin1String("\\brdrb\\brdrs"))) << paragraphs[1].toStdString();
    EXPECT_TRUE(paragraphs[2].contains(QLatin1String("Below")));
    EXPECT_FALSE(paragraphs[2].contains(QLatin1String("\\brdrb")));
}

// The line spacing set in the paragraph dialog goes into the RTF: multiples
// of a single line as 240ths, fixed and least heights in twips.
TEST(RtfWriter, LineSpacingOfParagraphsIsWritten)
{
    // One paragraph for each kind of line spacing; the text also serves to find the paragraph in
    // the RTF.
    struct Case
    {
        const char* text;
        qreal height;
        QTextBlockFormat::LineHeightTypes type;
        const char* expected; // empty: no spacing written
    };
    // A single line is 240, so 150 per cent gives 360 and 200 per cent 480, both with \slmult1.
    // Heights are pixels at 15 twips: 30 gives 450, negative because RTF marks an exact height
    // that way, and 20 gives 300, positive for a least height. 100 per cent is the same as single,
    // so nothing is written.
    const Case cases[] = {
        {"Single", 100, QTextBlockFormat::SingleHeight, ""},
        {"Proportional100", 100, QTextBlockFormat::ProportionalHeight, ""},
        {"OneAndHalf", 150, QTextBlockFormat::ProportionalHeight, "\\sl360\\slmult1"},
        {"Double", 200, QTextBlockFormat::ProportionalHeight, "\\sl480\\slmult1"},
        {"Fixed", 30, QTextBlockFormat::FixedHeight, "\\sl-450\\slmult0"},
        {"AtLeast", 20, QTextBlockFormat::MinimumHeight, "\\sl300\\slmult0"},
    };
    RichTextDocument source;
    QTextCursor cursor(&source);
    bool first = true;
    for (const Case& c : cases) {
        // The first case uses the block the empty document already has.
        if (!first)
            cursor.insertBlock();
        first = false;
        QTextBlockFormat format;
        format.setLineHeight(c.height, c.type);
        // Replaces the whole format, so the spacing of the paragraph before, which insertBlock()
        // copies, does not carry over.
        cursor.setBlockFormat(format);
        cursor.insertText(QLatin1String(c.text));
    }
    const QString rtf = QString::fromLatin1(qvrtf::WriteRtf(source));
    for (const Case& c : cases) {
        QString paragraph;
        // The texts must be unique and none may be part of another, or a paragraph would be
        // checked against the wrong case.
        for (const QString& line : rtf.split(QStringLiteral("\r\n")))
            if (line.startsWith(QLatin1String("\\pard")) && line.contains(QLatin1String(c.text)))
                paragraph = line;
        // Without this, a paragraph that was not found would pass the check that no spacing is
        // written.
        ASSERT_FALSE(paragraph.isEmpty()) << c.text;
        if (*c.expected)
            EXPECT_TRUE(paragraph.contains(QLatin1String(c.expected))) << paragraph.toStdString();
        else
            EXPECT_FALSE(paragraph.contains(QLatin1String("\\sl"))) << paragraph.toStdString();
    }
}

// The right edges of the cells of each row definition of the RTF, in order.
static QList<QList<int>> rowEdges(const QString& rtf)
{
    // Gives one list for each \trowd in the order of the text, holding the \cellx numbers up to
    // the end of that line. It therefore needs the writer to keep a row definition on one line.
    // Edges are running positions, so the width of a column is its edge minus the one before.
    QList<QList<int>> rows;
    // Four backslashes in the source make two in the pattern, which match the one backslash in the
    // RTF.
    static const QRegularExpression row(QStringLiteral("\\\\trowd([^\\r\\n]*)"));
    static const QRegularExpression cellx(QStringLiteral("\\\\cellx(\\d+)"));
    for (auto it = row.globalMatch(rtf); it.hasNext();) {
        QList<int> edges;
        for (auto cell = cellx.globalMatch(it.next().captured(1)); cell.hasNext();)
            edges << cell.next().captured(1).toInt();
        // A row definition without cell edges still adds an empty list, so the number of rows
        // stays right.
        rows << edges;
    }
    return rows;
}

// Tables whose fixed column widths together pass the width of the line (as
// pasted from web pages) are narrowed to the line, every column keeping
// some width, so that word processors do not cut them at the page's edge;
// tables that fit keep their widths.
TEST(RtfWriter, TablesWiderThanTheLineAreNarrowedToIt)
{
    RichTextDocument source;
    QTextCursor cursor(&source);
    QTextTableFormat wide;
    // At 15 twips to a pixel the first column alone would be 22500 twips, far beyond the line of
    // 9000. The third has no width of its own.
    wide.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 1500),
                                    QTextLength(QTextLength::FixedLength, 10), QTextLength()});
    cursor.insertTable(1, 3, wide);
    // Goes behind the first table, so that the second is not put inside one of its cells.
    cursor.movePosition(QTextCursor::End);
    QTextTableFormat fitting;
    fitting.setColumnWidthConstraints(
        {QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 200)});
    cursor.insertTable(1, 2, fitting);
    const QList<QList<int>> rows = rowEdges(QString::fromLatin1(qvrtf::WriteRtf(source)));
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(rows[0].size(), 3);
    EXPECT_LE(rows[0].last(), 9000);
    EXPECT_GT(rows[0][0], rows[0].last() / 2); // the wide column stays the widest
    // 10 pixels at 15 twips are 150, so the narrowing is taken from the wide column and not spread
    // over all.
    EXPECT_EQ(rows[0][1] - rows[0][0], 150);   // a narrow one keeps its width
    EXPECT_GE(rows[0][2] - rows[0][1], 300);
    // 100 pixels end at 1500, and 200 more end at 1500 + 3000 = 4500. This is under 9000, so
    // nothing is narrowed.
    EXPECT_EQ(rows[1], QList<int>({1500, 4500}));
}

// A table given a width of its own (in the editor's table dialog, or by a
// pasted page) keeps it: its columns share that width, not the whole line.
TEST(RtfWriter, TablesKeepTheirOwnWidth)
{
    RichTextDocument source;
    QTextCursor cursor(&source);
    QTextTableFormat fixed;
    // 200 pixels are 3000 twips. Neither column has a width, so they share it evenly and end at
    // 1500 and 3000.
    fixed.setWidth(QTextLength(QTextLength::FixedLength, 200));
    cursor.insertTable(1, 2, fixed);
    cursor.movePosition(QTextCursor::End);
    QTextTableFormat half;
    // Half of the 9000 twips of the line is 4500. The column percentages count from the table, not
    // the line: 25 per cent of 4500 is 1125.
    half.setWidth(QTextLength(QTextLength::PercentageLength, 50));
    half.setColumnWidthConstraints(
        {QTextLength(QTextLength::PercentageLength, 25), QTextLength(QTextLength::PercentageLength, 75)});
    cursor.insertTable(1, 2, half);
    cursor.movePosition(QTextCursor::End);
    // With no widths at all, the table takes the full line and its three columns 3000 each.
    QTextTableFormat free;
    cursor.insertTable(1, 3, free);
    const QList<QList<int>> rows = rowEdges(QString::fromLatin1(qvrtf::WriteRtf(source)));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QList<int>({1500, 3000}));
    EXPECT_EQ(rows[1], QList<int>({1125, 4500}));
    EXPECT_EQ(rows[2], QList<int>({3000, 6000, 9000}));
}

// A picture wider than its table cell, or than the line, is written at that
// width with its height in proportion; word processors squeezed only its
// width into the cell.
TEST(RtfWriter, PicturesWiderThanTheirCellKeepTheirProportions)
{
    RichTextDocument source;
    QTextCursor cursor(&source);
    // At 15 twips to a pixel this would be 27000 by 4500. Cut to the line of 9000, a third of its
    // width, its height has to drop to a third as well, 1500.
    QImage picture(1800, 300, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(qvrichtext::InsertImage(cursor, picture));
    cursor.insertBlock();
    // 40 by 30 pixels are 600 by 450 twips, well within the line, so this one must not be scaled.
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(qvrichtext::InsertImage(cursor, small));
    QTextTable* table = cursor.insertTable(1, 3);
    cursor = table->cellAt(0, 1).firstCursorPosition();
    ASSERT_TRUE(qvrichtext::InsertImage(cursor, picture));
    const QString rtf = QString::fromLatin1(qvrtf::WriteRtf(source));
    QList<QSize> goals;
    // Finds a picture only if its height follows directly after its width, as the writer puts
    // them.
    static const QRegularExpression goal(QStringLiteral("\\\\picwgoal(\\d+)\\\\pichgoal(\\d+)"));
    for (auto it = goal.globalMatch(rtf); it.hasNext();) {
        const auto match = it.next();
        goals << QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    // The goals come in the order of the document: the wide picture, the small one, and the wide
    // one again in the table.
    ASSERT_EQ(goals.size(), 3);
    EXPECT_EQ(goals[0], QSize(9000, 1500)); // the line
    EXPECT_EQ(goals[1], QSize(600, 450));   // as shown
    const QList<QList<int>> rows = rowEdges(rtf);
    ASSERT_EQ(rows.size(), 1);
    // The picture stands in the second column, whose width is the second edge minus the first.
    EXPECT_LE(goals[2].width(), rows[0][1] - rows[0][0]);
    // 300 to 1800 is one to six. The tolerance leaves room for rounding to whole twips.
    EXPECT_NEAR(double(goals[2].height()) / goals[2].width(), 300.0 / 1800, 0.01);
}

// The background of paragraphs, the background of a table and the width
// and colour of its border (the editor's paragraph and table dialogs) are
// in the RTF, and LibreOffice shows them.
TEST(RtfWriter, BackgroundsAndTableBordersKeepTheirColours)
{
    RichTextDocument source;
    QTextCursor cursor(&source);
    QTextBlockFormat yellow;
    yellow.setBackground(QColor(0xFF, 0xFF, 0x00));
    cursor.setBlockFormat(yellow);
    cursor.insertText(QStringLiteral("Marked paragraph"));
    // An empty format is passed so that the yellow background is not copied to the new paragraph.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("Plain paragraph"));
    QTextTableFormat tableFormat;
    tableFormat.setBorder(2);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tableFormat.setBorderBrush(QColor(0xFF, 0x00, 0x00));
    tableFormat.setBackground(QColor(0x00, 0x00, 0xFF));
    QTextTable* table = cursor.insertTable(1, 2, tableFormat);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Blue cell"));
    QTextTableCellFormat green;
    green.setBackground(QColor(0x00, 0x80, 0x00));
    // The second cell has a colour of its own, which must win over the blue of the table; the
    // first cell has none and must show the blue.
    table->cellAt(0, 1).setFormat(green);
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("Green cell"));
    const QByteArray rtf = qvrtf::WriteRtf(source);
    const QString text = QString::fromLatin1(rtf);
    // Colour numbers of the colour table, counted from 1.
    const qsizetype table0 = text.indexOf(QLatin1String("{\\colortbl;"));
    ASSERT_GE(table0, 0);
    // The text looked for is 11 characters long and includes the semicolon of the empty entry 0,
    // the automatic colour. The first entry of the list is therefore colour 1.
    const QStringList colours =
        text.mid(table0 + 11, text.indexOf(QLatin1Char('}'), table0) - table0 - 11).split(QLatin1Char(';'));
    // A colour that is missing has index -1 and so becomes number 0, which the loop below rejects.
    const auto number = [&colours](const char* rgb) {
        return QString::number(colours.indexOf(QLatin1String(rgb)) + 1);
    };
    const QString yellowNumber = number("\\red255\\green255\\blue0");
    const QString redNumber = number("\\red255\\green0\\blue0");
    const QString blueNumber = number("\\red0\\green0\\blue255");
    const QString greenNumber = number("\\red0\\green128\\blue0");
    for (const QString& n : {yellowNumber, redNumber, blueNumber, greenNumber})
        ASSERT_NE(n, QStringLiteral("0")) << text.toStdString();
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (line.contains(QLatin1String("Marked paragraph"))) {
            // The backslash behind the number ends it; without it, colour 1 would also be found in
            // \cbpat12.
            EXPECT_TRUE(line.contains("\\cbpat" + yellowNumber + "\\")) << line.toStdString();
        }
        if (line.contains(QLatin1String("Plain paragraph"))) {
            EXPECT_FALSE(line.contains(QLatin1String("\\cbpat"))) << line.toStdString();
        }
        if (line.startsWith(QLatin1String("\\trowd"))) {
            // A border of 2 pixels is 30 twips.
            EXPECT_TRUE(line.contains("\\clbrdrt\\brdrs\\brdrw30\\brdrcf" + redNumber)) << line.toStdString();
            // \cellx closes the properties of a cell, so the colour must stand directly before it.
            // The table has one row, so its definition holds both cells.
            EXPECT_TRUE(line.contains("\\clcbpat" + blueNumber + "\\cellx")) << line.toStdString();
            EXPECT_TRUE(line.contains("\\clcbpat" + greenNumber + "\\cellx")) << line.toStdString();
        }
    }

    // The checks above need no other program and have already run; only the conversion below
    // depends on LibreOffice.
    const QString office = testsupport::officeProgram();
    if (office.isEmpty() || !QFileInfo::exists(QFileInfo(office).canonicalPath() + "/libswlo.so"))
        GTEST_SKIP() << "LibreOffice Writer is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeBytes(dir.filePath("colours.rtf"), rtf));
    QString output;
    ASSERT_TRUE(testsupport::runOffice(
        {"--convert-to", "html", "--outdir", dir.path(), dir.filePath("colours.rtf")}, &output))
        << output.toStdString();
    // Put into lower case, so the colours are found however the office writes the hex digits.
    const QString html = QString::fromUtf8(testsupport::readBytes(dir.filePath("colours.html"))).toLower();
    EXPECT_TRUE(html.contains(QLatin1String("#ffff00"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("#ff0000"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("#0000ff"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("#008000"))) << html.toStdString();
}

// A table inside a table cell is as wide as that cell, so word processors
// show all of its columns (they were laid out for the whole line and cut at
// the cell's edge), and the same for one more level down.
TEST(RtfWriter, NestedTablesFitTheCellAroundThem)
{
    RichTextDocument source;
    // Three tables deep: the middle one is in the second cell of the outer, and the deepest in the
    // second cell of the middle one.
    source.setHtml("<table border=\"1\"><tr><td>left</td><td><table border=\"1\"><tr><td>in 1</td>"
                   "<td>in 2<table border=\"1\"><tr><td>deep 1</td><td>deep 2</td></tr></table></td></tr>"
                   "</table></td><td>right</td></tr></table>");
    const QString rtf = QString::fromLatin1(qvrtf::WriteRtf(source));
    const auto rightEdges = [](const QString& row) {
        QList<int> edges;
        static const QRegularExpression cellx(QStringLiteral("\\\\cellx(\\d+)"));
        for (auto it = cellx.globalMatch(row); it.hasNext();)
            edges << it.next().captured(1).toInt();
        return edges;
    };
    // The row properties of the outer table, then those of each nested row
    // (the deepest first: it ends inside the row around it).
    const qsizetype outerStart = rtf.indexOf(QStringLiteral("\\trowd"));
    ASSERT_GE(outerStart, 0);
    // Takes only the first row definition, up to the end of its line, so edges of nested rows do
    // not mix in.
    const QList<int> outer =
        rightEdges(rtf.mid(outerStart, rtf.indexOf(QLatin1Char('\n'), outerStart) - outerStart));
    ASSERT_EQ(outer.size(), 3);
    QList<QList<int>> nested;
    // The lazy match ends at the nearest \nestrow, so each match holds the properties of a single
    // nested row.
    static const QRegularExpression props(QStringLiteral("\\\\nesttableprops(.*?)\\\\nestrow"));
    for (auto it = props.globalMatch(rtf); it.hasNext();)
        nested << rightEdges(it.next().captured(1));
    ASSERT_EQ(nested.size(), 2) << rtf.toStdString();
    const QList<int>& deepest = nested[0];
    const QList<int>& middle = nested[1];
    ASSERT_EQ(middle.size(), 2);
    ASSERT_EQ(deepest.size(), 2);
    // The middle table lies between the first and second edge of the outer row. Nested edges count
    // from the cell around them, so the last one is the table's width and can be compared with
    // this directly.
    const int middleCell = outer[1] - outer[0];
    EXPECT_LE(middle.last(), middleCell);
    // A table squeezed to almost nothing would also fit, so it must take up more than half of the
    // cell.
    EXPECT_GT(middle.last(), middleCell / 2); // and uses the cell
    // The same rule one level down: the second cell of the middle table holds the deepest one.
    EXPECT_LE(deepest.last(), middle[1] - middle[0]);
    EXPECT_LT(middle[0], middle[1]);
    EXPECT_LT(deepest[0], deepest[1]);
    // Read back, every cell is still there.
    RichTextDocument doc;
    ASSERT_TRUE(qvrtf::ReadRtf(rtf.toLatin1(), &doc).ok);
    EXPECT_EQ(qvrichtext::ToPlainText(doc), qvrichtext::ToPlainText(source));
}

// The reader is lenient: most damage still gives a document, and only input that is no RTF or a
// row with too many cells is refused. Each case fixes which of the two it is.
TEST(RtfReader, MalformedInputFailsOrReadsWithoutCrash)
{
    struct Case
    {
        const char* name;
        QByteArray rtf;
        bool ok;
    };
    // 100000 open groups and no closing brace: a reader that called itself for each group could
    // run out of stack.
    const QByteArray deep = "{\\rtf1 " + QByteArray(100000, '{') + "x";
    // 300 cells in one row, though only one edge is defined, so the limit has to hold for cells as
    // they come and not just for \cellx.
    const QByteArray wideRow =
        "{\\rtf1 \\trowd\\cellx100 \\intbl " + QByteArray("x\\cell ").repeated(300) + "\\row}";
    const QList<Case> cases = {
        {"not rtf", "hello", false},
        {"groups nested very deeply", deep, true},
        {"a row wider than any table", wideRow, false},
        {"unclosed groups", "{\\rtf1 {\\b text", true},
        {"extra closing braces", "{\\rtf1 a}}}}} b", true},
        {"control word at the end", "{\\rtf1 a\\", true},
        {"broken hex byte", "{\\rtf1 a\\'zz b\\'", true},
        {"huge numbers", "{\\rtf1 \\fs99999999999999\\u-99999999999 \\cf123456789 \\f-5 x}", true},
        {"cell edges at the ends of the number range",
         "{\\rtf1 \\trowd\\trleft-99\\cellx2147483647\\cellx-2147483647\\intbl a\\cell b\\cell\\row}", true},
        {"binary beyond the end", "{\\rtf1 {\\*\\objdata \\bin999999999 abc}}", true},
        {"picture with broken data", "{\\rtf1 {\\pict\\pngblip\\picwgoal99999999 zz0102}}", true},
        {"cell words outside a table", "{\\rtf1 \\cell\\row\\cell x\\row\\cellx-5}", true},
        {"field without result", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"}}}", true},
        {"long control word", "{\\rtf1 \\" + QByteArray(5000, 'a') + "1234567890123456 x}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextDocument doc;
        const auto result = qvrtf::ReadRtf(c.rtf, &doc);
        EXPECT_EQ(result.ok, c.ok) << result.error.toStdString();
        // A refusal must come with a message and leave the document empty, not with the part read
        // so far.
        if (!result.ok) {
            EXPECT_FALSE(result.error.isEmpty());
            EXPECT_TRUE(doc.isEmpty());
        }
    }

    // Cut and scrambled versions of the fixture never crash.
    const QByteArray sample = testsupport::readBytes(testsupport::dataPath("richtext/sample.rtf"));
    // The fixed seed makes the same damaged files in each run, so a crash can be repeated.
    QRandomGenerator random(12345);
    for (int i = 0; i < 300; ++i) {
        // Keeps from 0 to size - 1 bytes, so at least the last byte is always gone and the text
        // can even be empty.
        QByteArray damaged = sample.left(random.bounded(int(sample.size())));
        // Overwrites up to seven bytes at random places. An empty text has no byte to change and
        // ends the loop.
        for (int flips = random.bounded(8); flips > 0 && !damaged.isEmpty(); --flips)
            damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
        RichTextDocument doc;
        // The result is not looked at, since damaged text may be readable or not; it only has to
        // return.
        qvrtf::ReadRtf(damaged, &doc);
    }
}

// Lets an independent program read the writer's output, so an error that the writer and our own
// reader share is still found.
TEST(RtfWriter, LibreOfficeConvertsTheOutput)
{
    // canonicalPath() follows links to the directory of the real program, where the library of the
    // word processor is looked for.
    const QString office = testsupport::officeProgram();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // Reading RTF needs LibreOffice's word processor, which a spreadsheet-only
    // installation lacks.
    if (!QFileInfo::exists(QFileInfo(office).canonicalPath() + "/libswlo.so"))
        GTEST_SKIP() << "LibreOffice Writer is not installed";
    RichTextDocument source;
    buildRichDocument(&source);
    // Lists and a table inside a table cell, as the office reads them.
    QTextCursor cursor(&source);
    cursor.movePosition(QTextCursor::End);
    cursor.insertHtml(
        "<ul><li>bullet item</li></ul><ol><li>numbered item</li></ol>"
        "<table><tr><td>outer cell<table><tr><td>inner cell</td></tr></table></td></tr></table>");
    // A number with text before and after it, as Word's "(1)" lists.
    cursor.movePosition(QTextCursor::End);
    QTextListFormat parenthesized;
    parenthesized.setStyle(QTextListFormat::ListLowerAlpha);
    parenthesized.setNumberPrefix("(");
    parenthesized.setNumberSuffix(")");
    cursor.insertBlock();
    // The style counts in small letters, so with the brackets the office should show "(a)".
    cursor.insertList(parenthesized);
    cursor.insertText("lettered item");
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeBytes(dir.filePath("note.rtf"), qvrtf::WriteRtf(source)));
    QString output;
    // The filter name carries the encoding, so the text file can be decoded as UTF-8 below.
    ASSERT_TRUE(testsupport::runOffice({"--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir.path(),
                                        dir.filePath("note.rtf")},
                                       &output))
        << output.toStdString();
    const QString text = QString::fromUtf8(testsupport::readBytes(dir.filePath("note.txt")));
    EXPECT_TRUE(text.contains("Heading {braces} \\ back"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Plain é€ 日本")));
    EXPECT_TRUE(text.contains("After table"));
    // The office numbers the lists itself.
    EXPECT_TRUE(text.contains(QString::fromUtf8("• bullet item"))) << text.toStdString();
    // The number is not in the text of the note. It appears only if the office understood the list
    // definitions in the RTF.
    EXPECT_TRUE(text.contains("1. numbered item")) << text.toStdString();
    EXPECT_TRUE(text.contains("(a) lettered item")) << text.toStdString();
    // The inner table must come after the text of the cell around it, on a line of its own.
    EXPECT_TRUE(text.contains("outer cell\ninner cell")) << text.toStdString();
}

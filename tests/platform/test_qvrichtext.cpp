// The ".rvf" note form, plain text, pictures and bookmarks of the document
// layer, without any widget.
#include <gtest/gtest.h>

#include "qvrichtext.h"
#include "qvrtfreader.h"
#include "qvrtfwriter.h"
#include "testsupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>

// Readable failure messages for Qt strings.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

QTextCharFormat formatOf(const QTextDocument& doc, const QString& text)
{
    const QTextCursor found = doc.find(text);
    if (found.isNull())
        return {};
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    cursor.setPosition(found.selectionStart() + 1);
    return cursor.charFormat();
}

QTextTable* firstTable(const QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (QTextTable* table = QTextCursor(block).currentTable())
            return table;
    return nullptr;
}

QList<QTextImageFormat> pictures(const QTextDocument& doc)
{
    QList<QTextImageFormat> list;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                list.append(it.fragment().charFormat().toImageFormat());
    return list;
}

// A note with formatted text, a list, a table with merged and coloured
// cells, a link, bookmarks (two names on one character, one name twice) and
// a picture.
void buildNote(RichTextDocument* doc)
{
    QTextCursor cursor(doc);
    QTextCharFormat heading;
    heading.setFontFamilies(QStringList{"DejaVu Sans"});
    heading.setFontPointSize(16);
    heading.setFontWeight(QFont::Bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    cursor.insertText("Heading", heading);

    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextCharFormat styled;
    styled.setFontItalic(true);
    styled.setFontUnderline(true);
    styled.setForeground(QColor(0xAA, 0x10, 0x20));
    styled.setBackground(QColor(0xFF, 0xFF, 0xE1));
    cursor.insertText("Plain ", QTextCharFormat());
    cursor.insertText("styled", styled);
    QTextCharFormat struck;
    struck.setFontStrikeOut(true);
    struck.setFontPointSize(7.5);
    cursor.insertText(" struck", struck);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("file://Folder/A & \"B\".rvf");
    link.setFontUnderline(true);
    link.setForeground(QColor(0, 0, 255));
    cursor.insertText(" link", link);
    cursor.insertText(QString::fromUtf8(" Ünïcödé 日本 \U0001F600\tTab"), QTextCharFormat());

    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    cursor.insertList(bullets);
    cursor.insertText("first item");
    cursor.insertBlock();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText("second item", bold);

    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    justified.setLeftMargin(40);
    cursor.insertBlock(justified, QTextCharFormat());
    cursor.insertText("Justified with a picture: ");
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 0));
    qvrichtext::InsertImage(cursor, image, QSizeF(40, 20));

    QTextTableFormat tableFormat;
    tableFormat.setBorder(1);
    tableFormat.setCellPadding(2);
    QTextTable* table = cursor.insertTable(2, 3, tableFormat);
    const QStringList texts = {"a1", "b1", "c1", "a2", "b2", "c2"};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(texts[r * 3 + c]);
    table->mergeCells(0, 1, 1, 2);
    QTextTableCellFormat cellFormat;
    cellFormat.setBackground(QColor(0xC0, 0xC0, 0xFF));
    table->cellAt(1, 0).setFormat(cellFormat);
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.insertText("After the table");
    // A table followed at once by a list item.
    cursor.insertBlock();
    QTextTable* second = cursor.insertTable(1, 1);
    second->cellAt(0, 0).firstCursorPosition().insertText("lone cell");
    cursor = second->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    cursor.createList(numbers);
    cursor.insertText("listed after a table");

    const int plainPosition = doc->find("Plain").selectionStart();
    qvrichtext::AddBookmark(doc, plainPosition, "#8");
    qvrichtext::AddBookmark(doc, plainPosition, "second name");
    qvrichtext::AddBookmark(doc, doc->find("After").selectionStart(), "twice");
    qvrichtext::AddBookmark(doc, doc->find("second item").selectionStart(), "twice");
    qvrichtext::AddBookmark(doc, doc->find("b2").selectionStart(), "in a cell");
}

} // namespace

TEST(RvfForm, RoundTripKeepsFormattingAndIsStable)
{
    RichTextDocument source;
    buildNote(&source);
    const QByteArray first = qvrichtext::WriteRvf(source);
    EXPECT_TRUE(first.startsWith("QV-Quorvane RVF 1\r\n<!DOCTYPE HTML"));

    RichTextDocument doc;
    const auto result = qvrichtext::ReadRvf(first, &doc);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_FALSE(doc.isModified());
    EXPECT_FALSE(doc.isUndoAvailable());
    EXPECT_EQ(qvrichtext::ToPlainText(doc), qvrichtext::ToPlainText(source));

    // Saving what was loaded gives the same bytes, again and again.
    const QByteArray second = qvrichtext::WriteRvf(doc);
    RichTextDocument again;
    ASSERT_TRUE(qvrichtext::ReadRvf(second, &again).ok);
    EXPECT_EQ(qvrichtext::WriteRvf(again), second);

    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat heading = formatOf(doc, "Heading");
    EXPECT_EQ(heading.fontFamilies().toStringList(), QStringList{"DejaVu Sans"});
    EXPECT_DOUBLE_EQ(heading.fontPointSize(), 16.0);
    EXPECT_EQ(heading.fontWeight(), QFont::Bold);
    const QTextCharFormat styled = formatOf(doc, "styled");
    EXPECT_TRUE(styled.fontItalic());
    EXPECT_TRUE(styled.fontUnderline());
    EXPECT_EQ(styled.foreground().color(), QColor(0xAA, 0x10, 0x20));
    EXPECT_EQ(styled.background().color(), QColor(0xFF, 0xFF, 0xE1));
    EXPECT_TRUE(formatOf(doc, "struck").fontStrikeOut());
    EXPECT_DOUBLE_EQ(formatOf(doc, "struck").fontPointSize(), 7.5);
    EXPECT_EQ(formatOf(doc, "link").anchorHref(), "file://Folder/A & \"B\".rvf");

    const QTextBlock item = doc.find("second item").block();
    ASSERT_NE(item.textList(), nullptr);
    EXPECT_EQ(item.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(item.textList()->count(), 2);
    EXPECT_EQ(formatOf(doc, "second item").fontWeight(), QFont::Bold);
    const QTextBlock listed = doc.find("listed after a table").block();
    ASSERT_NE(listed.textList(), nullptr);
    EXPECT_EQ(listed.textList()->format().style(), QTextListFormat::ListDecimal);
    const QTextBlock justified = doc.find("Justified").block();
    EXPECT_EQ(justified.textList(), nullptr);
    EXPECT_EQ(justified.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_DOUBLE_EQ(justified.blockFormat().leftMargin(), 40.0);

    const QList<QTextImageFormat> images = pictures(doc);
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(images[0].name().startsWith("data:image/png;base64,"));
    EXPECT_DOUBLE_EQ(images[0].width(), 40.0);
    const QImage shown = doc.resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>();
    EXPECT_EQ(shown.size(), QSize(20, 10));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(0, 128, 0));

    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->cellAt(0, 1).columnSpan(), 2);
    EXPECT_EQ(table->cellAt(1, 0).format().background().color(), QColor(0xC0, 0xC0, 0xFF));
    EXPECT_EQ(table->format().border(), 1);

    const auto names = [](const QTextDocument& d) {
        QStringList list;
        for (const qvrichtext::Bookmark& bookmark : qvrichtext::Bookmarks(d))
            list << bookmark.name + "@" + QString::number(bookmark.position);
        return list;
    };
    EXPECT_EQ(names(doc), names(source));
    EXPECT_EQ(qvrichtext::Bookmarks(doc).size(), 5);
}

TEST(RvfForm, ParagraphsAroundTablesStayAsTheyAre)
{
    // Pictures (for which Qt's reader adds empty frames of its own) before
    // tables; a table followed by an empty paragraph, one by text, one by
    // another table.
    RichTextDocument source;
    QTextCursor cursor(&source);
    cursor.insertText("picture ");
    qvrichtext::InsertImage(cursor, QImage(3, 3, QImage::Format_RGB32));
    for (int i = 0; i < 3; ++i) {
        QTextTable* table = cursor.insertTable(1, 1);
        table->cellAt(0, 0).firstCursorPosition().insertText("cell " + QString::number(i));
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        if (i == 0)
            cursor.insertBlock();
        if (i < 2)
            cursor.insertText("after " + QString::number(i));
    }
    QByteArray bytes = qvrichtext::WriteRvf(source);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        RichTextDocument doc;
        ASSERT_TRUE(qvrichtext::ReadRvf(bytes, &doc).ok);
        EXPECT_EQ(qvrichtext::ToPlainText(doc), qvrichtext::ToPlainText(source));
        const QByteArray next = qvrichtext::WriteRvf(doc);
        if (round > 0) {
            EXPECT_EQ(next, bytes);
        }
        bytes = next;
    }
}

TEST(RvfForm, LinksKeepTheirDecoration)
{
    // Links with and without underline, one struck through only, one bold,
    // one in a table cell and one long enough for the note to be read in
    // chunks; each comes back as it was, and a link read from outside HTML
    // is still underlined.
    struct Case
    {
        const char* name;
        bool underline;
        bool strikeOut;
        bool bold;
        bool inCell;
    };
    const Case cases[] = {{"plain", false, false, false, false},
                          {"underlined", true, false, false, false},
                          {"struck", false, true, false, false},
                          {"bold", false, false, true, false},
                          {"underlined bold", true, false, true, false},
                          {"in a cell", false, false, false, true},
                          {"underlined in a cell", true, false, false, true}};
    for (bool large : {false, true}) {
        RichTextDocument source;
        QTextCursor cursor(&source);
        for (const Case& c : cases) {
            QTextCharFormat link;
            link.setAnchor(true);
            link.setAnchorHref(QStringLiteral("https://example.org/") + QString::number(&c - cases));
            link.setForeground(QColor(0, 0, 255));
            link.setFontUnderline(c.underline);
            link.setFontStrikeOut(c.strikeOut);
            if (c.bold)
                link.setFontWeight(QFont::Bold);
            if (c.inCell) {
                QTextTable* table = cursor.insertTable(1, 1);
                QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
                cell.insertText(QString::fromLatin1(c.name), link);
                cursor = table->lastCursorPosition();
                cursor.movePosition(QTextCursor::NextBlock);
            } else {
                cursor.insertText(QString::fromLatin1(c.name), link);
            }
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        }
        if (large)
            for (int i = 0; i < 20000; ++i)
                cursor.insertText(QStringLiteral("Paragraph %1 of a long note\n").arg(i));
        QByteArray bytes = qvrichtext::WriteRvf(source);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << "large " << large << ", round " << round);
            RichTextDocument doc;
            ASSERT_TRUE(qvrichtext::ReadRvf(bytes, &doc).ok);
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                const QTextCharFormat format = formatOf(doc, QString::fromLatin1(c.name));
                EXPECT_FALSE(format.anchorHref().isEmpty());
                EXPECT_EQ(format.fontUnderline(), c.underline);
                EXPECT_EQ(format.fontStrikeOut(), c.strikeOut);
                EXPECT_EQ(format.fontWeight(), c.bold ? QFont::Bold : QFont::Normal);
                EXPECT_EQ(format.foreground().color(), QColor(0, 0, 255));
            }
            EXPECT_TRUE(doc.defaultStyleSheet().isEmpty());
            const QByteArray next = qvrichtext::WriteRvf(doc);
            if (round > 0) {
                EXPECT_EQ(next, bytes);
            }
            bytes = next;
        }
    }
    RichTextDocument page;
    ASSERT_TRUE(qvrichtext::ReadRvf(
                    "<html><body><p>a <a href=\"https://example.org\">page</a></p></body></html>", &page)
                    .ok);
    EXPECT_TRUE(formatOf(page, "page").fontUnderline());
}

TEST(RvfForm, CellsKeepTheirOwnBackgroundBesideColouredParagraphs)
{
    // A cell without a colour, one of its own, and one with a first empty
    // paragraph, each holding paragraphs with a background.
    RichTextDocument source;
    QTextCursor cursor(&source);
    cursor.insertText("before");
    QTextTable* table = cursor.insertTable(1, 3);
    QTextTableCellFormat green;
    green.setBackground(QColor(0, 255, 0));
    table->cellAt(0, 1).setFormat(green);
    QTextBlockFormat yellow;
    yellow.setBackground(QColor(255, 255, 0));
    for (int column = 0; column < 3; ++column) {
        QTextCursor cell = table->cellAt(0, column).firstCursorPosition();
        if (column == 2)
            cell.insertBlock();
        cell.setBlockFormat(yellow);
        cell.insertText(QStringLiteral("text %1").arg(column));
    }
    QByteArray bytes = qvrichtext::WriteRvf(source);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        RichTextDocument doc;
        ASSERT_TRUE(qvrichtext::ReadRvf(bytes, &doc).ok);
        QTextTable* read = firstTable(doc);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->cellAt(0, 0).format().background().style(), Qt::NoBrush);
        EXPECT_EQ(read->cellAt(0, 1).format().background().color(), QColor(0, 255, 0));
        EXPECT_EQ(read->cellAt(0, 2).format().background().style(), Qt::NoBrush);
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(
                doc.find(QStringLiteral("text %1").arg(column)).block().blockFormat().background().color(),
                QColor(255, 255, 0));
        const QByteArray next = qvrichtext::WriteRvf(doc);
        if (round > 0) {
            EXPECT_EQ(next, bytes);
        }
        bytes = next;
    }
}

TEST(RvfForm, TextTakesNoBackgroundFromItsParagraph)
{
    // Paragraphs with a background, one with a word highlighted in another
    // colour, one in a table cell: the text has only the backgrounds it
    // had, and the note is written the same after reopening.
    RichTextDocument source;
    QTextCursor cursor(&source);
    QTextBlockFormat yellow;
    yellow.setBackground(QColor(255, 255, 0));
    cursor.setBlockFormat(yellow);
    cursor.insertText("plain, ");
    QTextCharFormat red;
    red.setBackground(QColor(255, 0, 0));
    cursor.insertText("highlighted", red);
    cursor.insertText(", plain again", QTextCharFormat());
    cursor.insertBlock(QTextBlockFormat());
    QTextTableFormat tableFormat;
    tableFormat.setMargin(0);
    tableFormat.setCellPadding(2);
    QTextTable* table = cursor.insertTable(1, 1, tableFormat);
    QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
    cell.setBlockFormat(yellow);
    cell.insertText("in a cell");
    const QByteArray bytes = qvrichtext::WriteRvf(source);

    RichTextDocument doc;
    ASSERT_TRUE(qvrichtext::ReadRvf(bytes, &doc).ok);
    for (const char* text : {"plain, ", "plain again", "in a cell"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(formatOf(doc, QString::fromLatin1(text)).hasProperty(QTextFormat::BackgroundBrush));
        EXPECT_EQ(doc.find(QString::fromLatin1(text)).block().blockFormat().background().color(),
                  QColor(255, 255, 0));
    }
    EXPECT_EQ(formatOf(doc, "highlighted").background().color(), QColor(255, 0, 0));
    EXPECT_EQ(firstTable(doc)->cellAt(0, 0).format().background().style(), Qt::NoBrush);
    EXPECT_EQ(qvrichtext::WriteRvf(doc), bytes);
}

TEST(RvfForm, EmptyLinesBehindTablesAreKept)
{
    // Empty lines between a table and the text after it, in the body and
    // inside a cell; Qt's reader treats a table whose last cell is empty
    // differently from one whose last cell holds text.
    struct Case
    {
        bool lastCellFilled;
        int emptyLines;
        bool inCell;
    };
    const Case cases[] = {{false, 1, false}, {false, 2, false}, {true, 1, false},
                          {true, 2, false},  {false, 1, true},  {true, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filled " << c.lastCellFilled << ", empty lines " << c.emptyLines
                                        << ", in a cell " << c.inCell);
        RichTextDocument source;
        QTextCursor cursor(&source);
        cursor.insertText("before");
        if (c.inCell) {
            QTextTable* outer = cursor.insertTable(1, 1);
            cursor = outer->cellAt(0, 0).firstCursorPosition();
        }
        QTextTable* table = cursor.insertTable(1, 2);
        table->cellAt(0, 0).firstCursorPosition().insertText("a");
        if (c.lastCellFilled)
            table->cellAt(0, 1).firstCursorPosition().insertText("b");
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        QTextCharFormat large;
        large.setFontPointSize(20);
        cursor.setBlockCharFormat(large);
        for (int i = 1; i < c.emptyLines; ++i)
            cursor.insertBlock();
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText("after");

        QByteArray bytes = qvrichtext::WriteRvf(source);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            RichTextDocument doc;
            ASSERT_TRUE(qvrichtext::ReadRvf(bytes, &doc).ok);
            ASSERT_EQ(qvrichtext::ToPlainText(doc), qvrichtext::ToPlainText(source));
            EXPECT_DOUBLE_EQ(doc.find("after").block().previous().charFormat().fontPointSize(), 20.0);
            const QByteArray next = qvrichtext::WriteRvf(doc);
            if (round > 0) {
                EXPECT_EQ(next, bytes);
            }
            bytes = next;
        }
    }
}

TEST(RvfForm, TextAfterNestedTablesKeepsTheTablesOverManySaves)
{
    // A table whose last row holds a table with a table inside, then text.
    // The empty paragraph behind the outer table was once looked for in
    // the last cell, and joining took all tables away on the second save.
    RichTextDocument source;
    ASSERT_TRUE(qvrichtext::ReadRvf("<html><body><p>before</p><table><tr><td>=</td><td><table><tr><td>a</td>"
                                    "<td><p>there</p><table><tr><td>inner</td></tr></table></td></tr>"
                                    "<tr><td></td><td></td></tr></table></td></tr></table><p>after</p>"
                                    "</body></html>",
                                    &source)
                    .ok);
    const QStringList words = {"before", "=", "a", "there", "inner", "after"};
    QByteArray bytes = qvrichtext::WriteRvf(source);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        RichTextDocument doc;
        ASSERT_TRUE(qvrichtext::ReadRvf(bytes, &doc).ok);
        EXPECT_EQ(qvrichtext::ToPlainText(doc).split("\r\n", Qt::SkipEmptyParts), words);
        bytes = qvrichtext::WriteRvf(doc);
    }
}

TEST(RvfForm, TablesInsideListsKeepTheirPlaceOverManySaves)
{
    // Qt writes a table that stands between list items inside the <ul>, and
    // its reader adds the list's indent to the table's left margin: the
    // table moved 40 px to the right on every load. Here a table with the
    // default margins in a list, and one with a margin of its own in a
    // nested list; the items around each stay in their list.
    RichTextDocument source;
    QTextCursor cursor(&source);
    QTextList* outer = cursor.createList(QTextListFormat::ListDecimal);
    cursor.insertText("one");
    QTextTable* plain = cursor.insertTable(1, 2);
    plain->cellAt(0, 0).firstCursorPosition().insertText("plain");
    cursor = plain->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.insertText("two");
    outer->add(cursor.block());
    cursor.insertBlock();
    QTextListFormat nestedFormat;
    nestedFormat.setStyle(QTextListFormat::ListDisc);
    nestedFormat.setIndent(2);
    QTextList* nested = cursor.createList(nestedFormat);
    cursor.insertText("inner one");
    QTextTableFormat marginFormat;
    marginFormat.setLeftMargin(12.5);
    QTextTable* indented = cursor.insertTable(1, 1, marginFormat);
    indented->cellAt(0, 0).firstCursorPosition().insertText("indented");
    cursor = indented->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.insertText("inner two");
    nested->add(cursor.block());

    const auto check = [](const QTextDocument& doc) {
        const QTextTable* first = QTextCursor(doc.find("plain")).currentTable();
        const QTextTable* second = QTextCursor(doc.find("indented")).currentTable();
        ASSERT_TRUE(first && second);
        EXPECT_DOUBLE_EQ(first->format().leftMargin(), 0.0);
        EXPECT_DOUBLE_EQ(second->format().leftMargin(), 12.5);
        const QTextList* list = doc.find("one").block().textList();
        const QTextList* inner = doc.find("inner one").block().textList();
        ASSERT_TRUE(list && inner);
        EXPECT_EQ(doc.find("two").block().textList(), list);
        EXPECT_EQ(doc.find("inner two").block().textList(), inner);
        EXPECT_EQ(inner->format().indent(), 2);
    };
    QByteArray bytes = qvrichtext::WriteRvf(source);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        RichTextDocument doc;
        ASSERT_TRUE(qvrichtext::ReadRvf(bytes, &doc).ok);
        EXPECT_EQ(qvrichtext::ToPlainText(doc), qvrichtext::ToPlainText(source));
        check(doc);
        const QByteArray next = qvrichtext::WriteRvf(doc);
        EXPECT_TRUE(round == 0 || next == bytes) << next.toStdString();
        bytes = next;
    }

    // A note saved by an earlier build, whose table had already moved to
    // 80 px: it opens where it was when saved, and stays there.
    const QByteArray earlier =
        "QV-Quorvane RVF 1\r\n<html><body><ul style=\"margin-left: 0px; -qt-list-indent: 1;\">"
        "<li>item</li><table style=\" margin-top:0px; margin-bottom:0px; margin-left:80px; "
        "margin-right:0px;\"><tr><td>cell</td></tr></table><li>next</li></ul></body></html>";
    RichTextDocument old;
    ASSERT_TRUE(qvrichtext::ReadRvf(earlier, &old).ok);
    ASSERT_NE(firstTable(old), nullptr);
    EXPECT_DOUBLE_EQ(firstTable(old)->format().leftMargin(), 80.0);
    EXPECT_EQ(old.find("next").block().textList(), old.find("item").block().textList());
    RichTextDocument reloaded;
    ASSERT_TRUE(qvrichtext::ReadRvf(qvrichtext::WriteRvf(old), &reloaded).ok);
    EXPECT_DOUBLE_EQ(firstTable(reloaded)->format().leftMargin(), 80.0);
}

TEST(RvfForm, EmptyListItemsBehindTablesStayInTheirList)
{
    // Qt's writer leaves out an empty paragraph right behind a table, and
    // with an empty list item there the tag that opens its list: the items
    // after it fell out of their list, or into another one.
    RichTextDocument source;
    QTextCursor cursor(&source);
    QTextList* steps = cursor.createList(QTextListFormat::ListDecimal);
    cursor.insertText("one");
    QTextTable* table = cursor.insertTable(1, 1);
    table->cellAt(0, 0).firstCursorPosition().insertText("cell");
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    steps->add(cursor.block()); // the empty item "2."
    cursor.insertBlock();
    QTextListFormat pointFormat;
    pointFormat.setStyle(QTextListFormat::ListLowerAlpha);
    pointFormat.setIndent(2);
    cursor.createList(pointFormat);
    cursor.insertText("point");
    cursor.insertBlock();
    steps->add(cursor.block());
    cursor.insertText("three");

    const auto items = [](const QTextDocument& doc) {
        QStringList found;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            if (block.textList())
                found << block.textList()->itemText(block) + block.text();
        return found;
    };
    const QStringList expected = {"1.one", "2.", "a.point", "3.three"};
    ASSERT_EQ(items(source), expected);
    QByteArray bytes = qvrichtext::WriteRvf(source);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        RichTextDocument doc;
        ASSERT_TRUE(qvrichtext::ReadRvf(bytes, &doc).ok);
        EXPECT_EQ(items(doc), expected);
        EXPECT_EQ(doc.blockCount(), source.blockCount());
        bytes = qvrichtext::WriteRvf(doc);
    }
}

TEST(RvfForm, NestedTablesInsideListsSettleAfterOneSave)
{
    // A list holding a table whose cell holds a list and a table of its
    // own, in loose, partly broken HTML: after the first save the bytes
    // stay the same on every later load and save.
    for (const char* name : {"regression-nested-table-in-list", "regression-nested-table-in-list-2"}) {
        SCOPED_TRACE(name);
        const QByteArray input = testsupport::readBytes(QStringLiteral(QV_SOURCE_DIR) +
                                                        QStringLiteral("/tests/fuzz/corpus/rvf/") + QLatin1String(name));
        ASSERT_FALSE(input.isEmpty());
        RichTextDocument first;
        ASSERT_TRUE(qvrichtext::ReadRvf(input, &first).ok);
        const QByteArray settled = qvrichtext::WriteRvf(first);
        QByteArray bytes = settled;
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            RichTextDocument doc;
            ASSERT_TRUE(qvrichtext::ReadRvf(bytes, &doc).ok);
            bytes = qvrichtext::WriteRvf(doc);
            EXPECT_EQ(bytes, settled) << bytes.toStdString();
        }
    }
}

// The tables of a document with the text of each cell, row by row:
// "[a|b][c]" for a table of two cells and one of one cell.
QString tableShape(const QTextDocument& doc)
{
    QString shape;
    QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
    for (QTextFrame* frame : frames) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        shape += QLatin1Char('[');
        for (int row = 0; row < table->rows(); ++row)
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                QTextCursor cursor = cell.firstCursorPosition();
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                if (row + column > 0)
                    shape += QLatin1Char('|');
                shape += cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('/'));
            }
        shape += QLatin1Char(']');
    }
    return shape;
}

TEST(RvfForm, ListsInTableCellsKeepTheTableWhole)
{
    // A list item followed by a list of greater indent in another place (a
    // cell of the table right behind the item, the next cell): Qt's writer
    // took the second list for a sublist of the item and closed the item
    // inside the cell, and on the next load the rest of the table fell out
    // of it.
    struct Case
    {
        const char* body;
        const char* shape;
    };
    const Case cases[] = {
        {"<ol><li>one</li></ol><table border=\"1\"><tr><td><ul style=\"-qt-list-indent:2\"><li>x</li><li>y</li></ul>"
         "<p>cell after</p></td><td>c2</td></tr></table><p>after</p>",
         "[x/y/cell after|c2]"},
        {"<ol><li>one</li><table border=\"1\"><tr><td><ul style=\"-qt-list-indent:2\"><li>x</li></ul><p>c</p></td>"
         "<td>d</td></tr></table><li>two</li></ol>",
         "[x/c|d]"},
        {"<table border=\"1\"><tr><td><ol><li>a</li></ol></td><td><ul style=\"-qt-list-indent:3\"><li>x</li></ul>"
         "</td><td>z</td></tr></table><p>after</p>",
         "[a|x|z]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        RichTextDocument doc;
        ASSERT_TRUE(qvrichtext::ReadRvf(QByteArray("QV-Quorvane RVF 1\r\n<html><body>") + c.body + "</body></html>", &doc).ok);
        ASSERT_EQ(tableShape(doc), QLatin1String(c.shape));
        const QString text = qvrichtext::ToPlainText(doc);
        QByteArray bytes = qvrichtext::WriteRvf(doc);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            RichTextDocument again;
            ASSERT_TRUE(qvrichtext::ReadRvf(bytes, &again).ok);
            EXPECT_EQ(tableShape(again), QLatin1String(c.shape));
            EXPECT_EQ(qvrichtext::ToPlainText(again), text);
            const QByteArray next = qvrichtext::WriteRvf(again);
            EXPECT_EQ(next, bytes);
            bytes = next;
        }
    }
}

TEST(RvfForm, SublistsKeepTheirMarginsOverManySaves)
{
    // Qt writes a sublist inside the item before it, and its reader adds
    // that item's margins to the sublist's items: they moved right by the
    // item's margin on every load, and took on the item's character format
    // (the text of a sublist below a bold item turned bold). Two levels below
    // items with margins, one of them with a character format of its own.
    const QByteArray input =
        "QV-Quorvane RVF 1\r\n<html><body><ol><li style=\"margin-left:10px; margin-right:4px\">one</li>"
        "<li style=\"font-weight:700;\" style=\"margin-left:6px\">two</li>"
        "<ul style=\"-qt-list-indent:2\"><li>sub</li></ul><ul style=\"-qt-list-indent:3\"><li>subsub</li></ul>"
        "<li>three</li></ol><p>after</p></body></html>";
    RichTextDocument doc;
    ASSERT_TRUE(qvrichtext::ReadRvf(input, &doc).ok);
    QByteArray bytes = qvrichtext::WriteRvf(doc);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        RichTextDocument again;
        ASSERT_TRUE(qvrichtext::ReadRvf(bytes, &again).ok);
        const QTextBlockFormat one = again.find("one").blockFormat();
        EXPECT_DOUBLE_EQ(one.leftMargin(), 10.0);
        EXPECT_DOUBLE_EQ(one.rightMargin(), 4.0);
        EXPECT_DOUBLE_EQ(again.find("two").blockFormat().leftMargin(), 6.0);
        for (const char* item : {"sub", "subsub"}) {
            const QTextBlock block = again.find(item).block();
            ASSERT_NE(block.textList(), nullptr);
            EXPECT_DOUBLE_EQ(block.blockFormat().leftMargin(), 0.0) << item;
            EXPECT_DOUBLE_EQ(block.blockFormat().rightMargin(), 0.0) << item;
            EXPECT_NE(block.charFormat().fontWeight(), QFont::Bold) << item;
            EXPECT_NE(QTextCursor(block).charFormat().fontWeight(), QFont::Bold) << item;
        }
        // The list goes on behind its sublists.
        EXPECT_EQ(again.find("three").block().textList(), again.find("one").block().textList());
        const QByteArray next = qvrichtext::WriteRvf(again);
        EXPECT_EQ(next, bytes);
        bytes = next;
    }
}

TEST(RvfForm, OddCharactersNeverTakeTheTextAroundThemOnSave)
{
    // A bare object mark made Qt's writer leave out its whole paragraph; a
    // noncharacter or half a surrogate pair changed on every save.
    const QString odd[] = {QString(QChar(0xFFFC)), QString(QChar(0xFFFF)), QString(QChar(0xFDD0)),
                           QString(QChar(0xD800))};
    for (const QString& c : odd) {
        SCOPED_TRACE(int(c.at(0).unicode()));
        RichTextDocument source;
        qvrichtext::SetPlainText(&source, "before " + c + " after\nnext line");
        QByteArray bytes = qvrichtext::WriteRvf(source);
        for (int round = 0; round < 2; ++round) {
            RichTextDocument doc;
            ASSERT_TRUE(qvrichtext::ReadRvf(bytes, &doc).ok);
            const QString text = qvrichtext::ToPlainText(doc);
            EXPECT_TRUE(text.startsWith("before ")) << text.toStdString();
            EXPECT_TRUE(text.endsWith(" after\r\nnext line")) << text.toStdString();
            const QByteArray next = qvrichtext::WriteRvf(doc);
            EXPECT_EQ(next, bytes);
            bytes = next;
        }
    }

    // An object mark that got past the cleaning (Qt's own paste of plain
    // text, typing) beside a picture: its run keeps its words on saving,
    // the picture stays, the document shown is left as it is.
    RichTextDocument typed;
    QTextCursor cursor(&typed);
    cursor.insertText(QStringLiteral("before \uFFFC after "));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(qvrichtext::InsertImage(cursor, picture));
    cursor.insertText(QStringLiteral(" end"));
    EXPECT_TRUE(qvrichtext::HoldsStrayObjectCharacters(typed));
    EXPECT_FALSE(qvrichtext::HoldsStrayObjectCharacters(typed, 8));
    RichTextDocument saved;
    ASSERT_TRUE(qvrichtext::ReadRvf(qvrichtext::WriteRvf(typed), &saved).ok);
    EXPECT_EQ(qvrichtext::ToPlainText(saved), "before  after  end");
    EXPECT_EQ(pictures(saved).size(), 1);
    EXPECT_FALSE(qvrichtext::HoldsStrayObjectCharacters(saved));
    EXPECT_TRUE(typed.toRawText().contains(QChar::ObjectReplacementCharacter));
}

namespace {

// Text as UTF-16 with its byte-order mark.
QByteArray utf16(const QByteArray& utf8, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : QString::fromUtf8(utf8)) {
        const char16_t u = c.unicode();
        const char high = char(u >> 8);
        const char low = char(u & 0xFF);
        out += littleEndian ? low : high;
        out += littleEndian ? high : low;
    }
    return out;
}

QByteArray utf32(const QByteArray& utf8, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE\x00\x00", 4) : QByteArray("\x00\x00\xFE\xFF", 4);
    for (const char32_t u : QString::fromUtf8(utf8).toUcs4())
        for (int k = 0; k < 4; ++k)
            out += char(u >> (8 * (littleEndian ? k : 3 - k)));
    return out;
}

} // namespace

TEST(RvfForm, WhatAFileMeans)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool ok;
        QString text;
    };
    const QByteArray header = "QV-Quorvane RVF 1\r\n";
    const QByteArray valid = header + "<html><body><p>Note</p></body></html>\n";
    const QList<Case> cases = {
        {"empty file", "", true, ""},
        {"blank file", " \r\n", true, ""},
        {"our form", valid, true, "Note"},
        {"our form with LF only", "QV-Quorvane RVF 1\n<html><body>x</body></html>", true, "x"},
        // Saved again by a text editor: with a byte-order mark, or as UTF-16.
        {"our form after a UTF-8 mark", "\xEF\xBB\xBF" + valid, true, "Note"},
        {"our form in UTF-16 LE", utf16(valid, true), true, "Note"},
        {"our form in UTF-16 BE", utf16(valid, false), true, "Note"},
        {"our form in UTF-16 cut short", utf16(header + "<html><body><p>Note", true), false, ""},
        {"our form in UTF-32 LE", utf32(valid, true), true, "Note"},
        {"our form in UTF-32 BE", utf32(valid, false), true, "Note"},
        {"text in UTF-32 LE", utf32("Жук 𝄞\nzwei", true), true, QString::fromUtf8("Жук 𝄞\r\nzwei")},
        {"text in UTF-32 BE", utf32("Жук 𝄞\nzwei", false), true, QString::fromUtf8("Жук 𝄞\r\nzwei")},
        {"UTF-8 text with a stray byte of the code page",
         QString::fromUtf8("Жук ").toUtf8() + "5\xA0" + QString::fromUtf8("€ Жук").toUtf8(), true,
         QString::fromUtf8("Жук 5\u00A0€ Жук")},
        {"text in UTF-16 that names the form later", utf16("Note on QV-Quorvane RVF 1", true), true,
         "Note on QV-Quorvane RVF 1"},
        {"plain text", "first\r\nsecond\nthird", true, "first\r\nsecond\r\nthird"},
        {"Windows-1252 text", "caf\xe9 \x80", true, QString::fromUtf8("café €")},
        {"UTF-8 text with BOM", "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9", true, QString::fromUtf8("été")},
        {"Windows-1252 text behind a UTF-8 mark",
         "\xEF\xBB\xBF"
         "caf\xe9 \x80",
         true, QString::fromUtf8("café €")},
        {"HTML without header", "<p>one</p><p>two</p>", true, "one\r\ntwo"},
        // "<" that opens no tag is text.
        {"text opening with a date in angle brackets", "<2026> meeting\n  indented\nthird", true,
         "<2026> meeting\r\n  indented\r\nthird"},
        {"UTF-16 text opening with an arrow", utf16("<- see below\nnext", true), true,
         "<- see below\r\nnext"},
        {"RTF without header", "{\\rtf1\\ansi hello\\par world}", true, "hello\r\nworld"},
        // Raw picture bytes, zeros among them, are RTF's own.
        {"RTF with binary data", QByteArray("{\\rtf1\\ansi hello{\\*\\x\\bin4 \0\1\0\2}\\par world}", 44),
         true, "hello\r\nworld"},
        // Pages of other programs in the character set their head names.
        {"HTML in the character set it names",
         "<html><head><meta charset=\"windows-1251\"></head>"
         "<body><p>\xcf\xf0\xe8\xe2\xe5\xf2</p></body></html>",
         true, QString::fromUtf8("Привет")},
        {"HTML naming it the older way",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-2\">"
         "</head><body><p>\xb3\xf3"
         "d\xbc</p></body></html>",
         true, QString::fromUtf8("łódź")},
        {"HTML naming Latin-1 with Windows-1252 characters",
         "<meta charset=\"ISO-8859-1\"><p>caf\xe9 \x80 \x93q\x94</p>", true, QString::fromUtf8("café € “q”")},
        {"HTML in UTF-8 naming another character set",
         "<meta charset=\"windows-1251\"><p>\xc3\xa9t\xc3\xa9</p>", true, QString::fromUtf8("été")},
        {"XHTML naming it in its XML declaration",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
         "<body><p>\xcf\xf0\xe8\xe2\xe5\xf2</p></body></html>",
         true, QString::fromUtf8("Привет")},
        {"XHTML naming it in single quotes",
         "<?xml version='1.0' encoding = 'ISO-8859-2' ?><p>\xb3\xf3"
         "d\xbc</p>",
         true, QString::fromUtf8("łódź")},
        // Browsers take a name that stands beyond the first 1024 bytes of a
        // long head, or on the line after "<meta", as well.
        {"HTML naming its character set after a long head",
         "<html><head><title>t</title><style>" + QByteArray(1200, ' ') +
             "</style><meta "
             "charset=\"windows-1251\"></head><body><p>\xcf\xf0\xe8\xe2\xe5\xf2</p></body></html>",
         true, QString::fromUtf8("Привет")},
        {"HTML naming it on the next line",
         "<html><head><meta\n  http-equiv=\"Content-Type\"\n  content=\"text/html; "
         "charset=windows-1250\"></head>"
         "<body><p>P\xF8\xEDli\x9A</p></body></html>",
         true, QString::fromUtf8("Příliš")},
        {"HTML naming UTF-16 without being it", "<meta charset=\"utf-16\"><p>caf\xe9</p>", true,
         QString::fromUtf8("café")},
        {"HTML naming an unknown character set", "<meta charset=\"x-nothing\"><p>caf\xe9</p>", true,
         QString::fromUtf8("café")},
        {"newer format", "QV-Quorvane RVF 2\r\n<html></html>", false, ""},
        {"damaged header", "QV-Quorvane RVF one\r\n<html></html>", false, ""},
        {"cut short", header + "<html><body><p>Note</p>", false, ""},
        {"only the header", header, false, ""},
        {"not UTF-8", header + "<html><body>\xff\xfe</body></html>", false, ""},
        // Edited in a text editor that wrote the letter typed in its code page.
        {"our form with a letter of the code page",
         header + "<html><body><p>" + QString::fromUtf8("Жук и ёж").toUtf8() + " caf\xe9</p></body></html>",
         true, QString::fromUtf8("Жук и ёж café")},
        {"NUL bytes in the body", header + QByteArray("<html>\0</html>", 14), false, ""},
        {"binary file", QByteArray("\x01\x02\x00\x00garbage", 11), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextDocument doc;
        QTextCursor(&doc).insertText("previous content");
        const auto result = qvrichtext::ReadRvf(c.bytes, &doc);
        EXPECT_EQ(result.ok, c.ok) << result.error.toStdString();
        EXPECT_EQ(qvrichtext::ToPlainText(doc), c.text);
        EXPECT_EQ(result.error.isEmpty(), c.ok);
        EXPECT_FALSE(doc.isModified());
    }
}

TEST(RvfForm, DamagedNotesFailWithoutCrash)
{
    RichTextDocument source;
    buildNote(&source);
    const QByteArray note = qvrichtext::WriteRvf(source);
    const qsizetype bodyStart = note.indexOf('\n') + 1;
    // Every cut inside the body is recognised as damage.
    for (qsizetype cut = bodyStart; cut < note.size() - 10; cut += qMax<qsizetype>(1, note.size() / 97)) {
        RichTextDocument doc;
        EXPECT_FALSE(qvrichtext::ReadRvf(note.left(cut), &doc).ok) << "cut at " << cut;
        EXPECT_TRUE(doc.isEmpty());
    }
    // Scrambled bytes read or fail, but never crash.
    QRandomGenerator random(99);
    for (int i = 0; i < 100; ++i) {
        QByteArray damaged = note;
        for (int flips = 1 + random.bounded(20); flips > 0; --flips)
            damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
        RichTextDocument doc;
        qvrichtext::ReadRvf(damaged, &doc);
        doc.setTextWidth(400);
        doc.size();
    }
}

TEST(RvfForm, HostileNotesAreRefusedQuickly)
{
    const QByteArray header = "QV-Quorvane RVF 1\r\n";
    const QByteArray deepSpans =
        header + "<html><body>" + QByteArray("<span>").repeated(50000) + "x</body></html>";
    const QByteArray deepTables =
        header + "<html><body>" + QByteArray("<table><tr><td>").repeated(30) + "x</body></html>";
    const QByteArray shallowTables = header + "<html><body>" + QByteArray("<table><tr><td>").repeated(10) +
                                     "x" + QByteArray("</td></tr></table>").repeated(10) + "</body></html>";
    QElapsedTimer timer;
    timer.start();
    RichTextDocument doc;
    EXPECT_FALSE(qvrichtext::ReadRvf(deepSpans, &doc).ok);
    EXPECT_FALSE(qvrichtext::ReadRvf(deepTables, &doc).ok);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_TRUE(qvrichtext::ReadRvf(shallowTables, &doc).ok);
    // Closed elements do not add up.
    const QByteArray manySiblings =
        header + "<html><body>" + QByteArray("<b>x</b><div>y</div>").repeated(5000) + "</body></html>";
    EXPECT_TRUE(qvrichtext::ReadRvf(manySiblings, &doc).ok);
    // Names in any case are the same element.
    const QByteArray deepMixedCase =
        header + "<html><body>" + QByteArray("<TABLE><tr><Td>").repeated(30) + "x</body></html>";
    EXPECT_FALSE(qvrichtext::ReadRvf(deepMixedCase, &doc).ok);
    const QByteArray closedMixedCase =
        header + "<html><body>" + QByteArray("<Div><P>x</p></DIV>").repeated(5000) + "</body></html>";
    EXPECT_TRUE(qvrichtext::ReadRvf(closedMixedCase, &doc).ok);
    // Tags in comments and style sheets open nothing; what follows them does.
    const QByteArray deep = QByteArray("<table><tr><td>").repeated(30);
    for (const QByteArray& skipped : {"<!--" + deep + "-->", "<style>" + deep + "</style>"}) {
        SCOPED_TRACE(skipped.left(20).toStdString());
        EXPECT_TRUE(qvrichtext::ReadRvf(header + "<html><body>" + skipped + "x</body></html>", &doc).ok);
        EXPECT_FALSE(
            qvrichtext::ReadRvf(header + "<html><body>" + skipped + deep + "x</body></html>", &doc).ok);
    }
}

// Text typed into the paragraph of a horizontal line (Qt's HTML writer
// writes that paragraph as the line alone) is saved before the line.
TEST(RvfForm, TextInTheParagraphOfAHorizontalLineIsKept)
{
    RichTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText("above");
    QTextBlockFormat ruler;
    ruler.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertBlock(ruler);
    cursor.insertText("typed", bold);
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText("below");
    const QByteArray saved = qvrichtext::WriteRvf(doc);
    RichTextDocument again;
    ASSERT_TRUE(qvrichtext::ReadRvf(saved, &again).ok);
    QStringList paragraphs;
    QList<bool> lines;
    for (QTextBlock block = again.begin(); block.isValid(); block = block.next()) {
        paragraphs << block.text();
        lines << block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    }
    EXPECT_EQ(paragraphs, QStringList({"above", "typed", "", "below"}));
    EXPECT_EQ(lines, QList<bool>({false, false, true, false}));
    EXPECT_EQ(formatOf(again, "typed").fontWeight(), QFont::Bold);
    EXPECT_EQ(qvrichtext::WriteRvf(again), saved);
    EXPECT_EQ(doc.blockCount(), 3) << "the document saved is left as it is";
}

// Outside HTML and content put into notes keep tables within the nesting
// limit: the tables below it become their cells' paragraphs, nothing is
// lost, and the saved note reads back.
TEST(TableNesting, TablesBelowTheLimitBecomeTheirCellsParagraphs)
{
    for (const int depth : {3, qvrichtext::MaxTableNesting, qvrichtext::MaxTableNesting + 1, 30}) {
        SCOPED_TRACE(depth);
        RichTextDocument reference;
        reference.setHtml(testsupport::nestedTablesHtml(depth));
        RichTextDocument doc;
        ASSERT_TRUE(qvrichtext::ReadHtml(testsupport::nestedTablesHtml(depth), &doc).ok);
        EXPECT_EQ(qvrichtext::TableNestingDepth(doc), std::min(depth, qvrichtext::MaxTableNesting));
        EXPECT_EQ(testsupport::documentWords(qvrichtext::ToPlainText(doc)),
                  testsupport::documentWords(qvrichtext::ToPlainText(reference)));
        EXPECT_EQ(doc.lastBlock().text(), "after");
        RichTextDocument again;
        EXPECT_TRUE(qvrichtext::ReadRvf(qvrichtext::WriteRvf(doc), &again).ok);
    }

    // A merged cell gives its text once; text around a table stays in
    // paragraphs of its own; no table at all is left at depth 0.
    RichTextDocument doc;
    doc.setHtml(
        "<p>first</p><table><tr><td colspan=\"2\">wide</td></tr><tr><td><b>bold</b></td><td>b<br/>c</td>"
        "</tr></table><h2>tail</h2><table><tr><td>x</td></tr></table>");
    EXPECT_TRUE(qvrichtext::FlattenTablesBelow(&doc, 0));
    EXPECT_EQ(qvrichtext::TableNestingDepth(doc), 0);
    QStringList paragraphs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        paragraphs << block.text();
    // (Qt's reader puts an empty paragraph between a table and a heading.)
    EXPECT_EQ(paragraphs,
              QStringList({"first", "wide", "bold", QStringLiteral("b\u2028c"), "", "tail", "x", ""}));
    EXPECT_EQ(formatOf(doc, "bold").fontWeight(), QFont::Bold);
    EXPECT_EQ(doc.find("tail").block().blockFormat().headingLevel(), 2);
    EXPECT_FALSE(qvrichtext::FlattenTablesBelow(&doc, 0));

    // Inserted at a place inside tables, content nests at most to the limit.
    RichTextDocument note;
    note.setHtml(testsupport::nestedTablesHtml(7));
    QTextCursor inside = note.find("deepest");
    EXPECT_EQ(qvrichtext::TableDepthAt(inside), 7);
    RichTextDocument content;
    content.setHtml(testsupport::nestedTablesHtml(6));
    qvrichtext::InsertDocumentWithinNesting(inside, &content);
    EXPECT_EQ(qvrichtext::TableNestingDepth(note), qvrichtext::MaxTableNesting);
    EXPECT_TRUE(note.find("side 5").position() >= 0);
    EXPECT_EQ(qvrichtext::TableDepthAt(QTextCursor(&note)), 0);
}

TEST(RvfForm, NothingOutsideTheNoteIsRead)
{
    QTemporaryDir dir;
    const QString local = dir.filePath("secret.png");
    QImage image(7, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(local));
    const QString html = "<html><body background=\"" + local + "\"><p style=\"background-image:url(file://" +
                         local + ")\">x<img src=\"" + local + "\"><img src=\"file://" + local +
                         "\"><img src=\"http://127.0.0.1:9/x.png\"></p></body></html>";
    RichTextDocument doc;
    ASSERT_TRUE(qvrichtext::ReadHtml(html, &doc).ok);
    // Laid out and painted, as the editor and the printer do.
    doc.setTextWidth(300);
    QImage canvas(300, 100, QImage::Format_RGB32);
    QPainter painter(&canvas);
    doc.drawContents(&painter);
    std::unique_ptr<RichTextDocument> copy(doc.cloneDocument());
    EXPECT_EQ(qvrichtext::ToPlainText(*copy), qvrichtext::ToPlainText(doc));
    for (const QTextDocument* d :
         {static_cast<const QTextDocument*>(&doc), static_cast<const QTextDocument*>(copy.get())}) {
        for (const QString& name : {local, "file://" + local, QString("http://127.0.0.1:9/x.png")}) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_NE(d->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>().size(),
                      QSize(7, 3));
        }
    }
    // The names are kept as they are, not replaced by a placeholder.
    EXPECT_TRUE(qvrichtext::WriteRvf(doc).contains(("<img src=\"" + local + "\"").toUtf8()));
}

TEST(RvfForm, PicturesAreDecodedWithinLimits)
{
    // A bitmap header that claims 40000 x 40000 pixels at 32 bits.
    QByteArray huge("BM", 2);
    auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            huge.append(char((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](quint16 v) {
        huge.append(char(v & 0xFF));
        huge.append(char(v >> 8));
    };
    put32(54 + 64);
    put32(0);
    put32(54);
    put32(40);
    put32(40000);
    put32(40000);
    put16(1);
    put16(32);
    put32(0);
    put32(0);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    huge.append(QByteArray(64, '\0'));
    EXPECT_TRUE(qvrichtext::DecodeImage(huge).isNull());

    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>";
    EXPECT_TRUE(qvrichtext::DecodeImage(svg).isNull());

    // In a note, a refused picture shows a small placeholder; its bytes are
    // kept as they were.
    const QString name = qvrichtext::ImageDataUrl(huge, "image/bmp");
    RichTextDocument doc;
    ASSERT_TRUE(qvrichtext::ReadHtml("<html><body><img src=\"" + name + "\"></body></html>", &doc).ok);
    const QImage shown = doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
    EXPECT_EQ(shown.size(), QSize(16, 16));
    EXPECT_TRUE(qvrichtext::WriteRvf(doc).contains(name.toLatin1()));
}

TEST(RvfForm, PicturesAreEmbedded)
{
    RichTextDocument doc;
    QTextCursor cursor(&doc);
    // JPEG bytes stay as they are.
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::yellow);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "JPEG"));
    ASSERT_TRUE(qvrichtext::InsertImageData(cursor, jpeg));
    EXPECT_FALSE(qvrichtext::InsertImageData(cursor, "not a picture"));
    // A picture known only as a resource (as a paste may leave it) is
    // written into the file.
    QImage pasted(3, 5, QImage::Format_RGB32);
    pasted.fill(Qt::cyan);
    doc.addResource(QTextDocument::ImageResource, QUrl("pasted_image_1"), pasted);
    QTextImageFormat format;
    format.setName("pasted_image_1");
    cursor.insertImage(format);

    RichTextDocument loaded;
    ASSERT_TRUE(qvrichtext::ReadRvf(qvrichtext::WriteRvf(doc), &loaded).ok);
    const QList<QTextImageFormat> images = pictures(loaded);
    ASSERT_EQ(images.size(), 2);
    QByteArray kind;
    EXPECT_EQ(qvrichtext::ImageBytes(loaded, images[0].name(), &kind), jpeg);
    EXPECT_EQ(kind, "jpeg");
    EXPECT_TRUE(images[1].name().startsWith("data:image/png;base64,"));
    EXPECT_EQ(qvrichtext::DecodeImage(qvrichtext::ImageBytes(loaded, images[1].name(), &kind)).size(),
              QSize(3, 5));
    EXPECT_EQ(qvrichtext::ImageDisplaySize(loaded, images[1]), QSizeF(3, 5));
}

// A photo taken with the camera held upright is stored lying, with a mark
// that says how to turn it: it is shown, measured and exported turned; the
// note keeps its bytes.
TEST(RvfForm, PhotosAreShownAsTheCameraHeldThem)
{
    struct Case
    {
        int orientation;
        QSize shown;
    };
    for (const Case& c : {Case{1, {40, 20}}, Case{3, {40, 20}}, Case{6, {20, 40}}, Case{8, {20, 40}}}) {
        SCOPED_TRACE(c.orientation);
        const QByteArray jpeg = testsupport::orientedJpeg({40, 20}, c.orientation);
        EXPECT_EQ(qvrichtext::DecodeImage(jpeg).size(), c.shown);
        EXPECT_EQ(qvrichtext::EncodedImageSize(jpeg), c.shown);

        RichTextDocument doc;
        QTextCursor cursor(&doc);
        ASSERT_TRUE(qvrichtext::InsertImageData(cursor, jpeg));
        RichTextDocument loaded;
        ASSERT_TRUE(qvrichtext::ReadRvf(qvrichtext::WriteRvf(doc), &loaded).ok);
        const QList<QTextImageFormat> images = pictures(loaded);
        ASSERT_EQ(images.size(), 1);
        QByteArray kind;
        EXPECT_EQ(qvrichtext::ImageBytes(loaded, images[0].name(), &kind), jpeg);
        EXPECT_EQ(qvrichtext::ImageDisplaySize(loaded, images[0]), QSizeF(c.shown));

        // RTF readers do not all turn a photo: it is written turned.
        RichTextDocument fromRtf;
        ASSERT_TRUE(qvrtf::ReadRtf(qvrtf::WriteRtf(loaded), &fromRtf).ok);
        const QList<QTextImageFormat> rtfImages = pictures(fromRtf);
        ASSERT_EQ(rtfImages.size(), 1);
        const QByteArray written = qvrichtext::ImageBytes(fromRtf, rtfImages[0].name(), &kind);
        EXPECT_EQ(kind, "jpeg");
        EXPECT_EQ(qvrichtext::EncodedImageSize(written), c.shown);
        EXPECT_EQ(written == jpeg, c.orientation == 1);
    }
}

TEST(PlainText, ImportAndExport)
{
    RichTextDocument doc;
    qvrichtext::SetPlainText(&doc, "one\r\ntwo\rthree\n\nfive\x01\tend");
    EXPECT_EQ(doc.blockCount(), 5);
    EXPECT_EQ(qvrichtext::ToPlainText(doc), "one\r\ntwo\r\nthree\r\n\r\nfive\tend");
    // UTF-16 read as 8-bit text has a NUL between CR and LF: still one line end.
    qvrichtext::SetPlainText(&doc, QString("one\r") + QChar(0) + "\n" + QChar(0) + "two");
    EXPECT_EQ(qvrichtext::ToPlainText(doc), "one\r\ntwo");

    // A line of megabytes is shown as paragraphs of a length Qt lays out
    // quickly, broken after a blank where one is near, else where the
    // length ends (never inside a surrogate pair); no character is lost.
    const qsizetype limit = qvrichtext::LongestPlainTextLine;
    const QString words = QStringLiteral("lorem ipsum dolor ").repeated(3 * limit / 18);
    const QString blob = QString(limit - 1, QLatin1Char('x')) + QString::fromUtf8("😀") + QString(limit, 'y');
    for (const QString& line : {words, blob}) {
        qvrichtext::SetPlainText(&doc, QStringLiteral("short\n") + line + QStringLiteral("\nend"));
        EXPECT_GT(doc.blockCount(), 4);
        QString joined;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            EXPECT_LE(block.length() - 1, limit);
            EXPECT_FALSE(block.text().endsWith(QChar(0xD83D)));
            if (block != doc.begin() && block != doc.lastBlock())
                joined += block.text();
        }
        EXPECT_EQ(joined, line);
        EXPECT_EQ(doc.begin().text(), "short");
        EXPECT_EQ(doc.lastBlock().text(), "end");
        const QString firstPiece = doc.begin().next().text();
        EXPECT_TRUE(line == words ? firstPiece.endsWith(QLatin1Char(' ')) : firstPiece.size() == limit - 1);
    }

    // Lines within a paragraph are lines too: their paragraph stays whole.
    const QString brokenLines =
        (QStringLiteral("short line") + QChar(QChar::LineSeparator)).repeated(3 * limit / 11);
    qvrichtext::SetPlainText(&doc, brokenLines);
    EXPECT_EQ(doc.blockCount(), 1);

    qvrichtext::SetPlainText(&doc, "a\r\nb\nc", qvrichtext::LineBreaks::WithinParagraph);
    EXPECT_EQ(doc.blockCount(), 1);
    EXPECT_EQ(doc.begin().text(), QString("a") + QChar::LineSeparator + "b" + QChar::LineSeparator + "c");
    EXPECT_EQ(qvrichtext::ToPlainText(doc), "a\r\nb\r\nc");

    // Pictures are left out; table cells give lines of their own.
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    qvrichtext::InsertImage(cursor, QImage(2, 2, QImage::Format_RGB32));
    QTextTable* table = cursor.insertTable(1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText("x");
    table->cellAt(0, 1).firstCursorPosition().insertText(QString::fromUtf8("y\u00A0z"));
    EXPECT_EQ(qvrichtext::ToPlainText(doc), QString::fromUtf8("a\r\nb\r\nc\r\nx\r\ny\u00A0z\r\n"));
}

TEST(Bookmarks, PlacedOnTextCharactersAndRemovedByName)
{
    RichTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText("ab");
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText("cd");
    qvrichtext::InsertImage(cursor, QImage(2, 2, QImage::Format_RGB32));
    cursor.insertText("e");
    // positions: a0 b1 |2 (empty paragraph 3) c4 d5 picture6 e7
    struct Case
    {
        int position;
        int expected;
    };
    const QList<Case> cases = {{0, 0}, {1, 1}, {2, 1}, {3, 4}, {6, 7}, {99, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        ASSERT_TRUE(qvrichtext::AddBookmark(&doc, c.position, "b"));
        const QList<qvrichtext::Bookmark> list = qvrichtext::Bookmarks(doc);
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].position, c.expected);
        EXPECT_EQ(qvrichtext::RemoveBookmarks(&doc, "b"), 1);
    }
    RichTextDocument empty;
    EXPECT_FALSE(qvrichtext::AddBookmark(&empty, 0, "x"));

    qvrichtext::AddBookmark(&doc, 0, "#8");
    qvrichtext::AddBookmark(&doc, 0, "#9");
    qvrichtext::AddBookmark(&doc, 4, "#8");
    EXPECT_EQ(qvrichtext::Bookmarks(doc).size(), 3);
    EXPECT_EQ(qvrichtext::RemoveBookmarks(&doc, "#8"), 2);
    ASSERT_EQ(qvrichtext::Bookmarks(doc).size(), 1);
    EXPECT_EQ(qvrichtext::Bookmarks(doc)[0].name, "#9");
    doc.undo();
    EXPECT_EQ(qvrichtext::Bookmarks(doc).size(), 3);
    EXPECT_EQ(qvrichtext::RemoveAllBookmarks(&doc), 3);
    EXPECT_TRUE(qvrichtext::Bookmarks(doc).isEmpty());
    EXPECT_FALSE(formatOf(doc, "a").isAnchor());
}

TEST(RvfForm, CharactersNoNoteCanHoldAreMendedWhereverTheyStand)
{
    struct Case
    {
        QString in;
        QString out;
    };
    const QChar replacement = QChar::ReplacementCharacter;
    const QString smiley = QString::fromUtf8("\U0001F600");
    const Case cases[] = {
        {"plain", "plain"},
        {QString("a") + QChar(0x01) + "b", "ab"},
        {QString(QChar(0x1F)) + "start", "start"},
        {QString("a") + QChar(0xFFFC) + "b", "ab"},
        {QString("a") + QChar(0xFFFE) + "b", QString("a") + replacement + "b"},
        {QString("a") + QChar(0xFDEF) + "b", QString("a") + replacement + "b"},
        {smiley + "x" + QChar(0xDC00) + "y", smiley + "x" + replacement + "y"},
        {"x" + smiley + QChar(0xD800), "x" + smiley + replacement},
    };
    // Behind clean text of several lengths, so that what is changed (or a
    // surrogate pair) stands before, on and after the edges of the runs the
    // reader passes over at once.
    for (const Case& c : cases) {
        for (const int clean : {0, 47, 48, 49, 112, 113, 300}) {
            SCOPED_TRACE(c.out.toStdString() + " after " + std::to_string(clean));
            const QString before(clean, QLatin1Char('w'));
            RichTextDocument doc;
            ASSERT_TRUE(
                qvrichtext::ReadHtml("<html><body><p>" + before + c.in + "</p></body></html>", &doc).ok);
            EXPECT_EQ(doc.toPlainText(), before + c.out);
        }
    }
}

// What other programs read of a selection copied from a note.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include "qvrichedit.h"
#include "qvrichtext.h"
#include "richtextcommands.h"

using namespace richedit;

namespace {

QTextCursor blockCursor(QVRichEdit& edit, int number, bool toEnd = false)
{
    QTextCursor cursor(edit.document()->findBlockByNumber(number));
    if (toEnd)
        cursor.movePosition(QTextCursor::EndOfBlock);
    return cursor;
}

void selectBlocks(QVRichEdit& edit, int first, int last)
{
    QTextCursor cursor = blockCursor(edit, first);
    cursor.setPosition(blockCursor(edit, last, true).position(), QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

// The plain text another program is given for the editor's selection.
QString copiedText(QVRichEdit& edit)
{
    if (!Copy(&edit))
        return QStringLiteral("<no copy>");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return QStringLiteral("<no text>");
    // Asked for as bytes (as the clipboard hands it out) and as text alike.
    EXPECT_EQ(QString::fromUtf8(data->data(QStringLiteral("text/plain"))), data->text());
    return data->text();
}

// A note of a heading, a bullet list with a nested item, a numbered list,
// a table with a merged cell and a picture inside a paragraph.
struct Note
{
    QVRichEdit edit;
    Note()
    {
        edit.loadPlainText(QStringLiteral("Shopping\nmilk\nskimmed\nbread\nfirst step\nsecond step\nEnd"));
        selectBlocks(edit, 1, 3);
        ToggleBullets(&edit);
        edit.setTextCursor(blockCursor(edit, 2));
        ChangeIndent(&edit, 1);
        selectBlocks(edit, 4, 5);
        ToggleNumbering(&edit);
        QTextCursor cursor = blockCursor(edit, 6, true);
        cursor.insertText(QStringLiteral(" of list"));
        QTextTable* table = cursor.insertTable(3, 3);
        table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Item"));
        table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("Price"));
        table->cellAt(0, 2).firstCursorPosition().insertText(QStringLiteral("Note"));
        table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("Tea"));
        table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("3.50"));
        QTextCursor inCell = table->cellAt(1, 2).firstCursorPosition();
        inCell.insertText(QStringLiteral("green\nloose"));
        table->mergeCells(2, 0, 1, 2);
        table->cellAt(2, 0).firstCursorPosition().insertText(QStringLiteral("Total"));
        table->cellAt(2, 2).firstCursorPosition().insertText(QStringLiteral("3.50"));
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("Photo "));
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        EXPECT_TRUE(qvrichtext::InsertImage(cursor, picture));
        cursor.insertText(QStringLiteral(" taken") + QChar(QChar::LineSeparator) + QStringLiteral("in May"));
    }
};

} // namespace

TEST(RichTextClipboard, CopiedPlainTextKeepsListMarkersTableRowsAndNoPictureCharacters)
{
    Note note;
    note.edit.selectAll();
    EXPECT_EQ(copiedText(note.edit).toStdString(), "Shopping\n"
                                                   "\u2022 milk\n"
                                                   "  \u2022 skimmed\n"
                                                   "\u2022 bread\n"
                                                   "1. first step\n"
                                                   "2. second step\n"
                                                   "End of list\n"
                                                   "Item\tPrice\tNote\n"
                                                   "Tea\t3.50\tgreen loose\n"
                                                   "Total\t\t3.50\n"
                                                   "Photo  taken\n"
                                                   "in May");

    // Some of the text, some of a list, a picture within one paragraph: the
    // parts Qt and the note's own copy each write.
    QTextDocument* doc = note.edit.document();
    struct Case
    {
        const char* from;
        int fromOffset;
        const char* to;
        int toOffset;
        const char* expected;
    };
    const Case cases[] = {
        {"skimmed", 0, "step", 4, "  \u2022 skimmed\n\u2022 bread\n1. first step"},
        {"Photo", 0, "taken", 5, "Photo  taken"},
        // A selection reaching into a table takes all of it, as in the HTML.
        {"End", 4, "Tea", 3, "of list\nItem\tPrice\tNote\nTea\t3.50\tgreen loose\nTotal\t\t3.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        QTextCursor selection(doc);
        selection.setPosition(doc->find(QString::fromUtf8(c.from)).selectionStart() + c.fromOffset);
        selection.setPosition(doc->find(QString::fromUtf8(c.to)).selectionStart() + c.toOffset,
                              QTextCursor::KeepAnchor);
        note.edit.setTextCursor(selection);
        EXPECT_EQ(copiedText(note.edit).toStdString(), c.expected);
    }

    // Cells selected alone are their rows, without the lines around the
    // table Qt keeps in a copy.
    QTextTable* table = nullptr;
    for (QTextFrame* frame : doc->rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable*>(frame);
    ASSERT_TRUE(table);
    QTextCursor cells = table->cellAt(0, 0).firstCursorPosition();
    cells.setPosition(table->cellAt(1, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    ASSERT_TRUE(cells.hasComplexSelection());
    note.edit.setTextCursor(cells);
    EXPECT_EQ(copiedText(note.edit).toStdString(), "Item\tPrice\nTea\t3.50");
}

// The copy still carries the note's pictures for rich programs; pasted it
// gives the same paragraphs again, and as plain text its table rows.
TEST(RichTextClipboard, ACopyPastesAsTheSameParagraphsOrAsTextRowByRow)
{
    Note note;
    note.edit.selectAll();
    ASSERT_TRUE(Copy(&note.edit));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasHtml());
    EXPECT_TRUE(data->html().contains(QLatin1String("<img src=\"data:image/png;base64,")));

    QVRichEdit formatted;
    ASSERT_TRUE(Paste(&formatted));
    EXPECT_EQ(formatted.plainText().toStdString(), note.edit.plainText().toStdString());

    QVRichEdit asText;
    ASSERT_TRUE(Paste(&asText, PasteForm::PlainText));
    EXPECT_TRUE(asText.plainText().contains(QStringLiteral("\r\nTea\t3.50\tgreen loose\r\n")));
    EXPECT_FALSE(asText.plainText().contains(QChar::ObjectReplacementCharacter));
}

// HTML of mail programs and web pages: the paragraph after a table follows
// it directly, as the browser shows it, in its own form; an empty
// paragraph there stays one.
TEST(RichTextClipboard, PastedHtmlTablesGainNoEmptyLineBehindThem)
{
    const QString table = QStringLiteral("<table border=\"1\"><tr><td>Mon</td><td>Tue</td></tr>"
                                         "<tr><td colspan=\"2\">both</td></tr></table>");
    struct Case
    {
        QString html;
        const char* expected;
    };
    const Case cases[] = {
        {QStringLiteral("<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">"
                        "</head><body><div class=\"moz-text-html\"><p>Hi,</p>") +
             table + QStringLiteral("<p>Regards</p></div></body></html>"),
         "Hi,|Mon|Tue|both|Regards"},
        {QStringLiteral("<meta charset='utf-8'>") + table +
             QStringLiteral("<h2>Next</h2><ul><li>item</li></ul>"),
         "|Mon|Tue|both|Next|item"},
        {table + QStringLiteral("<ul><li>item</li></ul>"), "|Mon|Tue|both|item"},
        {QStringLiteral("<table><tr><td><table><tr><td>in</td></tr></table><p>below</p></td></tr></table>"
                        "<p>after</p>"),
         "||in|below|after"},
        {table + QStringLiteral("<p style=\"-qt-paragraph-type:empty\"><br /></p><p>after</p>"),
         "|Mon|Tue|both||after"},
        {table + QStringLiteral("<span>inline</span>"), "|Mon|Tue|both|inline"},
        {table + table + QStringLiteral("<p>after</p>"), "|Mon|Tue|both||Mon|Tue|both|after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html.toStdString());
        QMimeData data;
        data.setHtml(c.html);
        QVRichEdit e;
        ASSERT_TRUE(InsertMimeData(&e, &data));
        EXPECT_EQ(e.plainText().replace(QLatin1String("\r\n"), QLatin1String("|")).toStdString(), c.expected);
        // What follows the table keeps its own form.
        const QTextBlock last = e.document()->lastBlock();
        if (c.html.contains(QLatin1String("<li>"))) {
            EXPECT_TRUE(last.textList());
        }
        if (c.html.contains(QLatin1String("<h2>"))) {
            EXPECT_EQ(last.previous().blockFormat().headingLevel(), 2);
        }
        // The note is written and read again as it is shown.
        QVRichEdit reopened;
        ASSERT_TRUE(reopened.loadRvf(e.saveRvf()).ok);
        EXPECT_EQ(reopened.plainText(), e.plainText());
    }
}

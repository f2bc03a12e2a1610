// Word, character, paragraph and line counts: the text rules on their own,
// the counts of fixture notes (lines at fixed layout widths), and the
// word-count command of the main window on a note with a selection.
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "mytranstext.h"
#include "notepanels_support.h"
#include "wordcount.h"

namespace {

TEST(WordCountText, WordsAreSeparatedOnlyByTabLineBreaksAndBlanks)
{
    const struct
    {
        QString text;
        int words;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("  \r\n\t \r\n "), 0},
        {QStringLiteral("a,b"), 1},
        {QStringLiteral("a") + QChar(0xA0) + QStringLiteral("b"), 1},
        {QStringLiteral("one  two\tthree\r\nfour\nfive\rsix"), 6},
        {QString::fromUtf8("日本語のメモ") + QStringLiteral(" x"), 2},
        // Control characters at the ends are trimmed; inside they belong to
        // a word.
        {QStringLiteral("\x01word\x02"), 1},
        {QStringLiteral("a\x01b"), 1},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(CountWordsInText(entry.text), entry.words) << entry.text.toStdString();
}

TEST(WordCountText, RunsOfEmptyParagraphsCountAsOneBreak)
{
    const struct
    {
        QString text;
        int breaks;
    } cases[] = {
        {QStringLiteral("one paragraph"), 0},      {QStringLiteral("a\r\nb"), 1},
        {QStringLiteral("a\r\n\r\n\r\n\r\nb"), 1}, {QStringLiteral("a\nb\rc"), 2},
        {QStringLiteral("a\r\n\n\rb\r\nc"), 2},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(CountParagraphsInText(entry.text), entry.breaks) << entry.text.toStdString();
}

TEST(WordCountText, MessageShowsBothBlocksWithGroupedNumbers)
{
    const QString text = WordCountMessage({0, 0, 0, 0}, {1234, 1234567, 3, 12});
    const QString expected = "<u>" + GetText(2574) + "</u>\r\n<b>" + GetText(2575) + "  0</b>\r\n" +
                             GetText(2576) + "  0\r\n" + GetText(2577) + "  0\r\n" + GetText(2578) +
                             " 0\r\n\r\n<u>" + GetText(2579) + "</u>\r\n<b>" + GetText(2575) +
                             "  1.234</b>\r\n" + GetText(2576) + "  1.234.567\r\n" + GetText(2577) +
                             "  3\r\n" + GetText(2578) + " 12\r\n";
    EXPECT_EQ(text, expected);
}

// A fixture note in an editor whose lines break at a fixed width.
class FixtureCount : public ::testing::Test
{
protected:
    QVRichEdit editor;
    void load(const char* name, int width)
    {
        ASSERT_TRUE(
            editor.loadRvfFile(testsupport::dataPath(QStringLiteral("notes/") + QLatin1String(name))));
        editor.setLineBreakAtWidth(width);
    }
    const QTextDocument& document() const { return *editor.document(); }
};

TEST_F(FixtureCount, TextNote)
{
    // Paragraphs with punctuation, empty paragraphs, text beyond Latin-1, a
    // non-breaking space and a line break inside the last paragraph.
    load("wordcount_text.rvf", 10000);
    EXPECT_EQ(CountWords(document()), 18);
    EXPECT_EQ(CountCharacters(document()), 103);
    EXPECT_EQ(CountParagraphs(document()), 3);
    // Six paragraphs on one line each, the last one on two.
    EXPECT_EQ(CountLines(document()), 7);
}

TEST_F(FixtureCount, TableCellsAddTheirLines)
{
    load("wordcount_table.rvf", 10000);
    EXPECT_EQ(CountWords(document()), 9);
    EXPECT_EQ(CountCharacters(document()), 43);
    EXPECT_EQ(CountParagraphs(document()), 4);
    // The paragraphs before and after the table and the three cells.
    EXPECT_EQ(CountLines(document()), 5);
}

TEST_F(FixtureCount, LinesFollowTheLayoutWidth)
{
    load("wordcount_lines.rvf", 10000);
    EXPECT_EQ(CountLines(document()), 2);
    // Room for one word of four letters but not for two: every word on a
    // line of its own.
    const qreal word = QFontMetricsF(document().defaultFont()).horizontalAdvance(QStringLiteral("mmmm"));
    editor.setLineBreakAtWidth(int(word * 1.5 + 2 * document().documentMargin()));
    EXPECT_EQ(CountLines(document()), 6);
    EXPECT_EQ(CountWords(document()), 6);
}

TEST(WordCountDocument, EmptyDocumentCountsNothing)
{
    RichTextDocument empty;
    const WordCountTotals totals = CountAll(empty);
    EXPECT_EQ(totals.Words, 0);
    EXPECT_EQ(totals.Characters, 0);
    EXPECT_EQ(totals.Paragraphs, 0);
    EXPECT_EQ(totals.Lines, 0);
}

TEST(WordCountSelection, CountsWhatIsSelectedAlsoInListsAndTables)
{
    QVRichEdit editor;
    ASSERT_TRUE(editor
                    .loadRvf(QByteArrayLiteral(
                        "<html><body><p>Plain <b>bold</b> end.</p>"
                        "<ul><li>one</li><li>two<ul><li>two-a</li></ul></li><li>three</li></ul>"
                        "<table><tr><td>c11 x</td><td>c12</td></tr><tr><td>c21</td><td>c22</td></tr></table>"
                        "<p>last</p></body></html>"))
                    .ok);
    editor.setLineBreakAtWidth(10000);
    QTextDocument* doc = editor.document();
    const auto at = [doc](const char* text, int offset) {
        return doc->find(QLatin1String(text)).selectionStart() + offset;
    };
    const struct
    {
        const char* name;
        int from;
        int to;
        WordCountTotals counts; // words, characters, paragraphs, lines
    } cases[] = {
        {"inside one list item", at("two-a", 1), at("two-a", 3), {1, 2, 0, 1}},
        {"list items whole", at("one", 0), at("three", 5), {4, 16, 3, 4}},
        {"from a list item into the next", at("one", 1), at("two", 2), {2, 4, 1, 2}},
        {"table cells", at("c11", 1), at("c22", 2), {5, 14, 3, 4}},
        // Out of a table, forwards or backwards, takes the whole table and
        // nothing beside it that was not selected.
        {"from a cell out of the table", at("c21", 1), at("last", 2), {6, 16, 4, 5}},
        {"from a cell back into a list item", at("c12", 1), at("three", 1), {6, 18, 4, 5}},
        {"text into a list", at("Plain", 1), at("one", 2), {4, 16, 1, 2}},
        // The empty rest of the first paragraph is part of the selection.
        {"from the end of a paragraph", at("end.", 4), at("one", 2), {1, 2, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor.setSelection(c.from, c.to);
        const WordCountTotals counts = CountSelection(editor);
        EXPECT_EQ(counts.Words, c.counts.Words);
        EXPECT_EQ(counts.Characters, c.counts.Characters);
        EXPECT_EQ(counts.Paragraphs, c.counts.Paragraphs);
        EXPECT_EQ(counts.Lines, c.counts.Lines);
    }
}

TEST(WordCountSelection, TheWholeOfALongListCountsAtOnce)
{
    // Qt takes seconds to copy a long list as a selection on its own.
    QByteArray html = "<html><body><ul>";
    for (int i = 0; i < 10000; ++i)
        html += "<li>item " + QByteArray::number(i) + " of the list</li>";
    html += "</ul></body></html>";
    QVRichEdit editor;
    ASSERT_TRUE(editor.loadRvf(html).ok);
    editor.setLineBreakAtWidth(10000);
    editor.selectAll();
    QElapsedTimer timer;
    timer.start();
    const WordCountTotals selection = CountSelection(editor);
    EXPECT_LT(timer.elapsed(), 2000);
    const WordCountTotals note = CountAll(*editor.document());
    EXPECT_EQ(selection.Words, 50000);
    EXPECT_EQ(selection.Words, note.Words);
    EXPECT_EQ(selection.Characters, note.Characters);
    EXPECT_EQ(selection.Paragraphs, note.Paragraphs);
    EXPECT_EQ(selection.Lines, note.Lines);
}

class WordCountCommand : public notepanels::WindowTest
{
protected:
    void writeNotes() override
    {
        write(notes("Text.rvf"), testsupport::readBytes(testsupport::dataPath("notes/wordcount_text.rvf")));
        write(notes("Sheet.tbl"), QByteArray());
    }
};

TEST_F(WordCountCommand, SelectionThenWholeNote)
{
    form->OpenNote(notes("Text.rvf"), false);
    TMyNote* note = currentNote();
    ASSERT_TRUE(note && note->IsRichText());
    note->RichEdit->setLineBreakAtWidth(10000);

    // Without a selection the first block counts nothing.
    form->mnuWordCountClick();
    ASSERT_EQ(taskDialogs.requests().size(), 1);
    EXPECT_EQ(taskDialogs.requests().last().text, WordCountMessage({0, 0, 0, 0}, {18, 103, 3, 7}));

    // The first paragraph and the empty ones after it: five words, the line
    // count of the selection laid out at the note's width.
    QTextCursor cursor(note->RichEdit->document());
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 3);
    note->RichEdit->setTextCursor(cursor);
    EXPECT_EQ(form->WordCountText(), WordCountMessage({5, 30, 1, 4}, {18, 103, 3, 7}));
    // At a narrow width the selection breaks as the note does: its three
    // paragraphs, and the empty start of the fourth.
    note->RichEdit->setLineBreakAtWidth(60);
    const QTextDocument& whole = *note->RichEdit->document();
    whole.documentLayout()->documentSize();
    int noteLines = 1;
    for (QTextBlock block = whole.begin(); block.blockNumber() < 3; block = block.next())
        noteLines += block.layout()->lineCount();
    ASSERT_GT(noteLines, 4);
    EXPECT_EQ(form->CountSelection(*note->RichEdit).Lines, noteLines);

    // A table note and the other modules show nothing.
    form->OpenNote(notes("Sheet.tbl"), true);
    ASSERT_TRUE(currentNote()->IsTable());
    form->UpdateWordCountCommand();
    EXPECT_FALSE(form->mnuWordCount->isEnabled());
    form->mnuWordCountClick();
    EXPECT_EQ(taskDialogs.requests().size(), 1);
    form->FindTabByFile(notes("Text.rvf"));
    form->UpdateWordCountCommand();
    EXPECT_TRUE(form->mnuWordCount->isEnabled());
    form->mnuModuleTodoClick();
    form->UpdateWordCountCommand();
    EXPECT_FALSE(form->mnuWordCount->isEnabled());
    form->mnuWordCountClick();
    EXPECT_EQ(taskDialogs.requests().size(), 1);
}

} // namespace

// Reading a note's HTML in chunks on several threads must give exactly the
// document Qt's reader makes of the whole text.
#include <gtest/gtest.h>

#include "qvrichtext.h"
#include "qvrichtext_p.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <functional>
#include <thread>

namespace {

using qvrichtext::detail::ChunkLimits;
using qvrichtext::detail::SetHtmlInChunks;

// Small chunks, so that short test notes are cut in many places.
constexpr ChunkLimits smallChunks{40, 9};

// Every property of a format, with the number of the object it belongs to
// (list, table) replaced by that object's own format: the numbers may differ
// between two equal documents.
QString describeFormat(const QTextDocument& doc, QTextFormat format)
{
    // Takes the format by value, because the object number is removed from this copy before the
    // rest is printed.
    QString out;
    QDebug debug(&out);
    debug.nospace();
    // An index of -1 means the format belongs to no list, table or frame. Otherwise the index is
    // cleared first, so a list that is object 3 in one document and object 7 in the other still
    // gives the same text.
    if (format.objectIndex() != -1) {
        const int index = format.objectIndex();
        format.clearProperty(QTextFormat::ObjectIndex);
        if (QTextObject* object = doc.object(index))
            debug << "object" << object->format().properties() << ' ';
    }
    // properties() is a map sorted by property number, so the order in which properties were set
    // makes no difference to the text.
    debug << format.type() << format.properties();
    return out;
}

// The whole document as text: blocks with their frames, formats, list
// places and fragments.
QString describe(const QTextDocument& doc)
{
    QString out;
    // The root frame comes first, since a background given on the body element is kept there and
    // no block would show it.
    out += describeFormat(doc, doc.rootFrame()->frameFormat()) + '\n';
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // The cursor is needed to ask for the table: currentTable() gives the innermost table
        // around the block, or null outside tables.
        QTextCursor at(block);
        if (QTextTable* table = at.currentTable()) {
            const QTextTableCell cell = table->cellAt(block.position());
            out += QStringLiteral("table %1x%2 at %3 cell %4,%5 span %6x%7 ")
                       .arg(table->rows())
                       .arg(table->columns())
                       .arg(table->firstPosition())
                       .arg(cell.row())
                       .arg(cell.column())
                       .arg(cell.rowSpan())
                       .arg(cell.columnSpan());
            out += describeFormat(doc, table->format()) + describeFormat(doc, cell.format());
        }
        // textList() is null for a block outside any list. Item numbers count from 0, so the first
        // of three items reads "0 of 3".
        if (QTextList* list = block.textList())
            out += QStringLiteral("list item %1 of %2 ").arg(list->itemNumber(block)).arg(list->count());
        out += describeFormat(doc, block.blockFormat()) + describeFormat(doc, block.charFormat()) + '\n';
        // A fragment is a run of characters in one format, so a format that starts one character
        // too early shows up here even when the text is equal.
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            out += QStringLiteral("  [%1] ").arg(fragment.text()) + describeFormat(doc, fragment.charFormat()) + '\n';
        }
    }
    return out;
}

// The HTML a saved note holds, as the reader gets it.
QString savedHtml(const QTextDocument& doc)
{
    // Drops everything up to and including the first newline, which stands before the HTML.
    // Without a newline, indexOf() gives -1 and mid(0) keeps all bytes.
    const QByteArray bytes = qvrichtext::WriteRvf(doc);
    return QStringDecoder(QStringDecoder::Utf8).decode(bytes.mid(bytes.indexOf('\n') + 1));
}

// What both ways of reading made of one text. The strings can be compared in either case, but they
// say something about chunks only when `cut` is true.
struct Outcome
{
    bool cut = false;
    QString chunks;
    QString whole;
};

// Reads the same HTML with setHtml() and with SetHtmlInChunks() into two fresh documents and
// describes both. Callers compare the two strings and check `cut` on its own.
Outcome readBothWays(const QString& html, const ChunkLimits& limits = smallChunks)
{
    RichTextDocument whole;
    whole.setUndoRedoEnabled(false);
    whole.setHtml(html);
    RichTextDocument chunks;
    chunks.setUndoRedoEnabled(false);
    Outcome outcome;
    // False means that nothing was read and the caller has to read the text as a whole.
    outcome.cut = SetHtmlInChunks(&chunks, html, limits);
    if (!outcome.cut) {
        EXPECT_TRUE(chunks.isEmpty()) << "a text read as a whole leaves the document as it was";
    }
    outcome.whole = describe(whole) + whole.toHtml();
    // A text that was not cut has no document of its own to describe, so the description of the
    // whole is copied and the comparison passes by construction.
    outcome.chunks = outcome.cut ? describe(chunks) + chunks.toHtml() : outcome.whole;
    return outcome;
}

// A note of random paragraphs in every form the editor makes.
void randomNote(RichTextDocument* doc, quint32 seed, int paragraphs)
{
    // The seed fixes the whole sequence, so a note that fails can be made again from its number.
    // One draw more or less anywhere below changes everything drawn after it.
    QRandomGenerator random(seed);
    // bounded(100) gives 0 to 99, so chance(20) holds for the 20 values 0 to 19.
    auto chance = [&](int percent) { return int(random.bounded(100)) < percent; };
    // These go in as plain text, so "&amp;" and "<tag>" must be escaped by the writer and come
    // back letter for letter. The others try runs of spaces, a tab, text beyond ASCII and a
    // character that takes two UTF-16 units.
    const QStringList words = {"alpha", "Beta", "gamma &amp;", "<tag>", "\"quoted\"", "  two  spaces",
                               QString::fromUtf8("Ünïcödé"), QString::fromUtf8("日本"),
                               QString::fromUtf8("\U0001F600"), "tab\there", "x", " "};
    QImage picture(12, 8, QImage::Format_RGB32);
    QTextCursor cursor(doc);
    // Each property is drawn on its own, so several can meet in one format, or none at all.
    auto charFormat = [&] {
        QTextCharFormat format;
        if (chance(20))
            format.setFontWeight(QFont::Bold);
        if (chance(15))
            format.setFontItalic(true);
        if (chance(10))
            format.setFontPointSize(8 + random.bounded(12));
        if (chance(10))
            format.setForeground(QColor::fromRgb(random.bounded(0xFFFFFF)));
        if (chance(8))
            format.setBackground(QColor::fromRgb(random.bounded(0xFFFFFF)));
        if (chance(5))
            format.setFontFamilies({"DejaVu Serif"});
        if (chance(5))
            format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        if (chance(8)) {
            format.setAnchor(true);
            // The "&" has to be escaped inside the attribute when the note is saved.
            format.setAnchorHref("https://example.org/?a=1&b=" + QString::number(random.bounded(100)));
            format.setFontUnderline(true);
        }
        return format;
    };
    auto blockFormat = [&] {
        QTextBlockFormat format;
        if (chance(10))
            format.setAlignment(chance(50) ? Qt::AlignHCenter : Qt::AlignJustify);
        if (chance(8))
            format.setTopMargin(random.bounded(12));
        if (chance(8))
            format.setBottomMargin(random.bounded(12));
        if (chance(6))
            format.setLeftMargin(random.bounded(60));
        if (chance(5))
            format.setIndent(1 + random.bounded(2));
        if (chance(4))
            format.setBackground(QColor::fromRgb(random.bounded(0xFFFFFF)));
        if (chance(3))
            format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        if (chance(2))
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        return format;
    };
    auto insertWords = [&] {
        // From 0 to 5 words, so empty paragraphs and empty table cells occur too.
        const int count = int(random.bounded(6));
        for (int w = 0; w < count; ++w) {
            cursor.insertText(words[int(random.bounded(int(words.size())))], charFormat());
            if (chance(5))
                cursor.insertText(QString(QChar::LineSeparator));
            if (chance(3))
                qvrichtext::InsertImage(cursor, picture);
        }
    };
    for (int p = 0; p < paragraphs; ++p) {
        // The first paragraph uses the block that an empty document already has.
        if (p > 0)
            cursor.insertBlock(blockFormat(), charFormat());
        // 0 to 9 makes a list and 10 to 15 a table, so about 10 and 6 in 100 paragraphs; the rest
        // are plain words.
        const int kind = int(random.bounded(100));
        if (kind < 10) {
            QTextListFormat list;
            list.setStyle(chance(50) ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
            list.setIndent(1 + random.bounded(2));
            // insertList() starts a new block and makes it the first item, which is why the loop
            // adds a block only from the second item on.
            cursor.insertList(list);
            const int items = 1 + int(random.bounded(3));
            for (int i = 0; i < items; ++i) {
                if (i > 0)
                    cursor.insertBlock();
                insertWords();
            }
            // A plain insertBlock() would carry on the list. An empty block format names no list,
            // so the text that follows stands outside it.
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            cursor.setBlockFormat(QTextBlockFormat());
        } else if (kind < 16) {
            QTextTableFormat format;
            format.setBorder(random.bounded(3));
            format.setCellPadding(random.bounded(4));
            const int rows = 1 + int(random.bounded(3));
            const int columns = 1 + int(random.bounded(3));
            QTextTable* table = cursor.insertTable(rows, columns, format);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    // insertWords() writes at the shared cursor, so the cursor itself has to move
                    // into the cell.
                    cursor = table->cellAt(r, c).firstCursorPosition();
                    insertWords();
                }
            // Joins the first two cells of the first column, which needs at least two rows.
            if (rows > 1 && chance(50))
                table->mergeCells(0, 0, 2, 1);
            // Leaves the table for the block behind it; otherwise the next paragraph would go into
            // the last cell.
            cursor = table->lastCursorPosition();
            cursor.movePosition(QTextCursor::NextBlock);
        } else {
            insertWords();
        }
        // The mark is set one position before the cursor, at the end of what was just written, and
        // never below 0.
        if (chance(6) && !doc->isEmpty())
            qvrichtext::AddBookmark(doc, cursor.position() > 0 ? cursor.position() - 1 : 0,
                                    "mark " + QString::number(p));
    }
}

} // namespace

TEST(HtmlInChunks, RandomNotesReadTheSameAsAWhole)
{
    // Notes that were not cut compare equal in any case, so this count is what shows that chunks
    // were really compared.
    int cutNotes = 0;
    for (quint32 seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        RichTextDocument note;
        randomNote(&note, seed, 60);
        // Nine chunks on a worker per chunk, on two workers that read
        // several each, or all on this thread.
        const int threads[] = {0, 2, -1};
        // The seed picks the thread setting in turn: seed 1 takes 2, seed 2 takes -1 and seed 3
        // takes 0.
        const Outcome outcome = readBothWays(savedHtml(note), ChunkLimits{40, 9, threads[seed % 3]});
        cutNotes += outcome.cut ? 1 : 0;
        ASSERT_EQ(outcome.chunks.toStdString(), outcome.whole.toStdString());
    }
    EXPECT_GT(cutNotes, 30); // most notes have places to cut
}

// Uses the default limits, which the short notes of the other tests do not reach, and goes through
// ReadRvf() as well as SetHtmlInChunks().
TEST(HtmlInChunks, ALargeNoteReadsAsItDidAsAWhole)
{
    RichTextDocument note;
    randomNote(&note, 77, 4000);
    const QByteArray saved = qvrichtext::WriteRvf(note);
    // A note under this size would say nothing about cutting with the default limits.
    ASSERT_GT(saved.size(), 2 * ChunkLimits{}.minChunkChars);
    // The note reader takes the chunks for a text this large on the
    // application's thread, and reads it as a whole on any other.
    EXPECT_TRUE(readBothWays(savedHtml(note), ChunkLimits{}).cut);
    RichTextDocument read;
    ASSERT_TRUE(qvrichtext::ReadRvf(saved, &read).ok);
    QString wholeDescribed;
    QByteArray wholeSaved;
    // The document is made and used on the thread that owns it. Only its description and saved
    // bytes leave the thread, and join() ends it before they are read.
    std::thread([&] {
        RichTextDocument whole;
        qvrichtext::ReadRvf(saved, &whole);
        wholeDescribed = describe(whole);
        wholeSaved = qvrichtext::WriteRvf(whole);
    }).join();
    EXPECT_EQ(describe(read).toStdString(), wholeDescribed.toStdString());
    EXPECT_EQ(qvrichtext::WriteRvf(read), wholeSaved);
}

// Hand-written HTML: wherever the text is cut, the document is the one Qt
// makes of the whole; where no cut is known to be safe, nothing is cut.
TEST(HtmlInChunks, OnlySafePlacesAreCut)
{
    // The qrichtext meta element marks HTML that Qt wrote itself. The first check below removes it
    // and expects the text to stay whole.
    const QString head = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><meta charset=\"utf-8\" />"
        "<style type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style></head>"
        "<body style=\" font-family:'Sans Serif'; font-size:9pt;\">\n");
    const QString tail = QStringLiteral("</body></html>");
    const QString p = QStringLiteral("<p style=\" margin-top:0px; margin-bottom:0px;\">%1</p>\n");
    // `cut` says whether the body may be divided at all; the document must match Qt's own in both
    // cases.
    struct Case
    {
        const char* name;
        QString body;
        bool cut;
    };
    const QString plain = p.arg("some text") + p.arg("more text") + p.arg("third text");
    const Case cases[] = {
        {"plain paragraphs", plain, true},
        {"bookmark at a paragraph end", p.arg("text<a name=\"m\"></a>") + p.arg("next") + p.arg("last"), true},
        {"bookmark in capitals", p.arg("text<A NaMe=\"m\"></A>") + p.arg("next") + p.arg("last"), true},
        {"empty paragraphs",
         p.arg("a") + "<p style=\"-qt-paragraph-type:empty;\"><br /></p>\n" + p.arg("b") +
             "<p style=\"-qt-paragraph-type:empty;\"><br /></p>\n" + p.arg("c"),
         true},
        {"picture only", p.arg("<img src=\"data:image/png;base64,AAAA\" />") + p.arg("after") + p.arg("end"), true},
        {"spaces and entities only", p.arg("&nbsp;") + p.arg("   ") + p.arg("&#10;") + p.arg("x") + p.arg("y"), true},
        {"page breaks", p.arg("a") + "<p style=\"page-break-after:always;\">b</p>\n" + p.arg("c") + p.arg("d"), true},
        {"lists and tables between",
         p.arg("a") + "<ul><li>one</li>\n<li>two</li></ul>\n" + p.arg("b") +
             "<table border=\"1\"><tr><td><p>cell</p></td></tr></table>\n" + p.arg("c") + p.arg("d"),
         true},
        {"headings and text outside paragraphs",
         p.arg("a") + "<h1>title</h1>\n" + p.arg("b") + "loose text" + p.arg("c") + p.arg("d"), true},
        {"background on the body",
         QStringLiteral("<p>x</p><p>y</p>") + plain, true},
        {"a comment", p.arg("a") + "<!-- note -->" + plain, false},
        {"a stray end tag", p.arg("a") + "</span>" + plain, false},
        {"a paragraph inside a paragraph", "<p>outer <p>inner</p></p>" + plain, false},
        {"a style element in the body", "<style>p { color: red; }</style>" + plain, false},
        {"an unclosed element", "<div>" + plain, false},
        {"a list inside a paragraph", "<p>text<ul><li>item</li></ul></p>\n" + plain, false},
        // Found after the first chunks were handed out to be read.
        {"a comment at the end", plain + plain + plain + "<!-- note -->" + p.arg("e"), false},
        {"an element left open at the end", plain + plain + plain + "<div>" + p.arg("e"), false},
    };
    EXPECT_FALSE(readBothWays(QString(head).remove("<meta name=\"qrichtext\" content=\"1\" />") + plain + tail,
                              ChunkLimits{1, 9})
                     .cut)
        << "HTML from elsewhere";
    // The limits {1, 9} let even these short bodies be cut between neighbouring paragraphs, so a
    // case that is not cut was refused for its markup, not its length.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString html = head + c.body + tail;
        // This case is found by its name, because its change belongs in the head and not in the
        // body. Rename it here and in the table together.
        if (QString(c.name) == "background on the body")
            html.replace("<body style=\"", "<body bgcolor=\"#ffeecc\" style=\"");
        const Outcome outcome = readBothWays(html, ChunkLimits{1, 9});
        EXPECT_EQ(outcome.cut, c.cut);
        EXPECT_EQ(outcome.chunks.toStdString(), outcome.whole.toStdString());
    }
}

// Only whole names count: "spa" is the start of a name and "spans" runs one letter past it, and
// neither may be found.
TEST(HtmlInChunks, ElementNamesAreFoundInAnyCaseOnly)
{
    const qvrichtext::detail::ElementNames names{"span", "p", "colgroup"};
    const struct
    {
        const char* name;
        bool found;
    } cases[] = {{"span", true}, {"SPAN", true}, {"sPaN", true}, {"p", true}, {"P", true}, {"colgroup", true},
                 {"spa", false}, {"spans", false}, {"", false}, {"colgroups", false}, {"b", false}};
    for (const auto& c : cases)
        EXPECT_EQ(names.contains(QString::fromLatin1(c.name)), c.found) << c.name;
    // Characters beyond ASCII never match, also those Unicode folds to
    // ASCII letters (the Kelvin sign, the dotless i).
    EXPECT_FALSE(names.contains(QString::fromUtf8("\u017Fpan")));
    EXPECT_FALSE(names.contains(QString::fromUtf8("span\u0130")));
}

// The same HTML is refused twice for different reasons and then accepted, so each refusal can be
// put down to one cause.
TEST(HtmlInChunks, ShortTextsAndOtherThreadsReadAsAWhole)
{
    RichTextDocument note;
    randomNote(&note, 5, 40);
    const QString html = savedHtml(note);
    RichTextDocument doc;
    // Forty paragraphs are too short for the default limits, and the document must stay empty for
    // the caller to fill.
    EXPECT_FALSE(SetHtmlInChunks(&doc, html, ChunkLimits{}));
    EXPECT_TRUE(doc.isEmpty());
    // Starts as true, so the expected false can only come from the call on the other thread.
    bool cutElsewhere = true;
    std::thread other([&] {
        RichTextDocument there;
        cutElsewhere = SetHtmlInChunks(&there, html, smallChunks);
    });
    other.join();
    EXPECT_FALSE(cutElsewhere);
    // Same text and same limits on this thread: it was the thread, not the text, that stopped the
    // cut above.
    EXPECT_TRUE(SetHtmlInChunks(&doc, html, smallChunks));
}

// Joining and sorting lines: the fast routines give exactly what the plain
// character-by-character routines below gave, on texts and on whole notes
// (text, formats, caret, undo), and a long shown note keeps its view.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCollator>
#include <QImage>
#include <QLocale>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <functional>

#include "mytool.h"
#include "notesearch.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "richtextcommands.h"

using namespace richedit;

namespace {

// ---- The routines as they were written first, one character at a time ----

QString plainJoinLines(const QString& text)
{
    // Each run of line ends becomes one blank, or nothing where a blank or tab already stands on
    // either side: "one \r\n two" keeps its two blanks and gets no third.
    QString out;
    auto isBlankOrTab = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            out += c;
            continue;
        }
        // All line ends that follow are taken together, so empty lines vanish: "a\r\n\r\nb" gives
        // "a b".
        qsizetype next = i + 1;
        while (next < text.size() &&
               (text.at(next) == QLatin1Char('\r') || text.at(next) == QLatin1Char('\n')))
            ++next;
        // Looks at what was written so far, not at the source. At the very start there is nothing
        // before and at the very end nothing after, and neither counts as blank, so "\r\n" alone
        // becomes a single blank.
        const bool lastIsBlank = !out.isEmpty() && isBlankOrTab(out.back());
        const bool nextIsBlank = next < text.size() && isBlankOrTab(text.at(next));
        if (!lastIsBlank && !nextIsBlank)
            out += QLatin1Char(' ');
        // The loop's own increment then lands on the first character behind the run.
        i = next - 1;
    }
    return out;
}

// Splits at each kind of line end, sorts with the collator of the default locale and writes the
// lines back with "\r\n" throughout.
QString plainSortLines(const QString& text, bool ascending)
{
    // Only a closing "\r\n" counts here. A text that ends in a lone "\n" or "\r" is treated like
    // one without a line end and goes through TrimControlChars() below.
    const bool endsWithBreak = text.endsWith(QLatin1String("\r\n"));
    QStringList lines;
    QString current;
    // True while characters stand behind the last line end. It keeps "b\r\na\r\n" at two lines
    // instead of adding an empty third that would sort to the top.
    bool pending = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(current);
            current.clear();
            pending = false;
            // "\r\n" is one line end, but in "\r\r\n" the first "\r" ends a line by itself, which
            // leaves an empty line between.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending)
        lines.append(current);
    QCollator collator{QLocale()};
    // Ascending ignores case, descending does not, so the two orders are not simply each other's
    // reverse.
    collator.setCaseSensitivity(ascending ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // Lines that compare equal keep their order: ascending, "Abc", "abc" and "ABC" stay as they
    // came. Descending swaps the arguments rather than reversing the sorted list, which would turn
    // equal lines around.
    std::stable_sort(lines.begin(), lines.end(), [&](const QString& a, const QString& b) {
        return ascending ? collator.compare(a, b) < 0 : collator.compare(b, a) < 0;
    });
    QString out;
    for (const QString& line : lines)
        out += line + QLatin1String("\r\n");
    // Each line, the last one too, was given a "\r\n" above; a text that had none at its end must
    // not gain one.
    if (!endsWithBreak)
        out = TrimControlChars(out);
    return out;
}

QString plainTextOf(const QString& selected)
{
    QString out;
    // A cursor's selected text uses Qt's own characters: U+2029 between paragraphs, U+2028 for a
    // break within one, U+FDD0 and U+FDD1 around frames and cells. U+FFFC stands for an embedded
    // object such as a picture and is dropped.
    for (const QChar c : selected) {
        // Paragraphs, lines and table cells each start on a line of their own.
        if (c.unicode() == 0x2029 || c.unicode() == 0x2028 || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1)
            out += QLatin1String("\r\n");
        else if (c.unicode() != 0xFFFC)
            out += c;
    }
    return out;
}

QString plainSelectedText(const QVRichEdit& edit)
{
    const QTextCursor cursor = edit.textCursor();
    // Only a selection of table cells is complex; text running through a whole table takes the
    // simple way.
    if (!cursor.hasComplexSelection())
        return plainTextOf(cursor.selectedText());
    int firstRow = 0, rows = 0, firstCol = 0, cols = 0;
    cursor.selectedTableCells(&firstRow, &rows, &firstCol, &cols);
    QStringList cells;
    for (int row = firstRow; row < firstRow + rows; ++row) {
        for (int col = firstCol; col < firstCol + cols; ++col) {
            const QTextTableCell cell = cursor.currentTable()->cellAt(row, col);
            // A merged cell is returned for each position it covers. One that spans columns 0 and
            // 1 still reports column 0 when asked for at column 1, so it is taken once, at its top
            // left position.
            if (cell.row() != row || cell.column() != col)
                continue;
            QTextCursor text = cell.firstCursorPosition();
            // The whole content of the cell is taken, even if anchor or caret stood in the middle
            // of its text.
            text.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cells << plainTextOf(text.selectedText());
        }
    }
    return cells.join(QLatin1String("\r\n"));
}

QString plainCleanText(const QString& text)
{
    // Brings text into the form in which it is inserted: each line end becomes one "\n", tabs
    // stay, and other control characters below 32 as well as 0x7F are left out. "a\r\nb\x01"
    // becomes "a\nb".
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            out += QLatin1Char('\n');
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if ((c == QLatin1Char('\n') || c == QLatin1Char('\t') || c.unicode() >= 32) &&
                   c.unicode() != 0x7F) {
            out += c;
        }
    }
    return out;
}

// The selection replaced by the changed text in the format of its first
// character (without a link), one edit block, the caret after it. A
// selection up to the start of a paragraph keeps the line break before it.
// Within one place, the paragraphs of the text take the paragraph formats
// and lists of the selected paragraphs in their order (the last one's
// beyond them). With `wholeLines` the change sees that line break.
void plainReplaceSelection(QVRichEdit& edit, const std::function<QString(const QString&)>& change,
                           bool wholeLines = true)
{
    QString result;
    QTextCursor cursor = edit.textCursor();
    QTextDocument* doc = edit.document();
    const int start = cursor.selectionStart();
    int end = cursor.selectionEnd();
    // The selection ends at the start of a later paragraph. With "ab" and "cd", selecting 0 to 3
    // ends where "cd" begins; the end moves back to 2, so "cd" is neither joined on nor
    // reformatted. The separator test leaves out the first paragraph of a table cell, where a cell
    // mark stands before it.
    if (doc->findBlock(start) != doc->findBlock(end) && doc->findBlock(end).position() == end &&
        doc->characterAt(end - 1) == QChar::ParagraphSeparator) {
        --end;
        // The anchor is set first and the caret second, so a selection made backwards stays
        // backwards.
        const bool forwards = cursor.position() > cursor.anchor();
        cursor.setPosition(forwards ? start : end);
        cursor.setPosition(forwards ? end : start, QTextCursor::KeepAnchor);
        // plainSelectedText() reads the editor's own cursor, so the shortened selection has to be
        // set there before the text is taken.
        edit.setTextCursor(cursor);
        // The line end left out of the selection is shown to the change and taken off its result
        // again. Sorting then sees complete lines and skips its trimming; joining is called
        // without it, as it would turn the line end into a blank at the end.
        result = change(plainSelectedText(edit) + (wholeLines ? QStringLiteral("\r\n") : QString()));
        if (wholeLines && result.endsWith(QLatin1String("\r\n")))
            result.chop(2);
    } else {
        result = change(plainSelectedText(edit));
    }
    // Remembered before the insertion, which merges the selected paragraphs and loses the formats
    // of all but one.
    QList<std::pair<QTextBlockFormat, QTextList*>> paragraphs;
    bool onePlace = cursor.hasSelection() && !cursor.hasComplexSelection();
    for (QTextBlock block = doc->findBlock(start); onePlace && block.isValid() && block.position() <= end;
         block = block.next()) {
        // A selection that leaves the place it started in, for example into a table cell, ends the
        // loop, and the list is emptied below: formats are then not carried over at all.
        onePlace = qvrichtext::PlaceOf(block) == qvrichtext::PlaceOf(doc->findBlock(start));
        QTextBlockFormat format = block.blockFormat();
        // The object index ties a block format to its list. It is cleared here, as the list is
        // remembered beside the format and joined explicitly later.
        format.setObjectIndex(-1);
        paragraphs.append({format, block.textList()});
    }
    if (!onePlace)
        paragraphs.clear();
    // Everything up to endEditBlock() is one undo step, the formats and lists included.
    cursor.beginEditBlock();
    QTextCharFormat format = cursor.charFormat();
    if (cursor.hasSelection()) {
        // A cursor reports the format of the character before it. Standing one behind the
        // selection's start, it gives the format of the first selected character, not of the one
        // in front of the selection.
        QTextCursor first(cursor.document());
        first.setPosition(cursor.selectionStart());
        first.setPosition(cursor.selectionStart() + 1, QTextCursor::KeepAnchor);
        format = first.charFormat();
    }
    // Only the link is taken away; bold or colour of that first character go on to the whole new
    // text.
    if (format.isAnchor() || format.hasProperty(QTextFormat::AnchorHref)) {
        format.setAnchor(false);
        format.clearProperty(QTextFormat::AnchorHref);
        format.clearProperty(QTextFormat::AnchorName);
    }
    const QString text = plainCleanText(result);
    // Replaces the selection, and each "\n" in the text starts a new paragraph.
    cursor.insertText(text, format);
    QTextBlock block = doc->findBlock(start);
    // A text with n line feeds fills n + 1 paragraphs. Three items joined into one line use only
    // the first format; two paragraphs that become four lines, because of breaks within them, use
    // formats 0, 1, 1, 1.
    for (qsizetype i = 0; !paragraphs.isEmpty() && i <= text.count(QLatin1Char('\n')); ++i) {
        const auto& [blockFormat, list] = paragraphs.at(qMin(i, paragraphs.size() - 1));
        // The order matters. Leaving a list adds that list's indent to the block, which the
        // remembered format then overwrites; setting the format would also take the block out of a
        // list, so joining the list comes last.
        if (block.textList())
            block.textList()->remove(block);
        QTextCursor(block).setBlockFormat(blockFormat);
        if (list)
            list->add(block);
        block = block.next();
    }
    cursor.endEditBlock();
    // The insertion left this cursor without a selection behind the new text, and that becomes the
    // caret.
    edit.setTextCursor(cursor);
}

// ---- Texts ----

// Random lines of letters in both cases, accented and other scripts,
// digits, punctuation, blanks, tabs, control and ignored characters, with
// every kind of line end and empty lines.
QString randomText(QRandomGenerator& random, int lines)
{
    static const QString pieces[] = {
        QStringLiteral("a"),         QStringLiteral("A"),      QStringLiteral("b"),
        QStringLiteral("B"),         QStringLiteral("z"),      QStringLiteral("\u00e4"),
        QStringLiteral("\u00c4"),    QStringLiteral("\u00e9"), QStringLiteral("\u00df"),
        QStringLiteral("\u0436"),    QStringLiteral("\u4e2d"), QStringLiteral("1"),
        QStringLiteral("10"),        QStringLiteral("2"),      QStringLiteral(" "),
        QStringLiteral("\t"),        QStringLiteral("-"),      QStringLiteral("."),
        QStringLiteral("\u00ad"),    QStringLiteral("\u200b"), QStringLiteral("\x01"),
        QStringLiteral("\u00a0"),    QStringLiteral("ab"),     QStringLiteral("Ab"),
        QStringLiteral("\U0001F600")};
    static const QString ends[] = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r"),
                                   QStringLiteral("\r\n\r\n")};
    QString text;
    for (int line = 0; line < lines; ++line) {
        // Up to five pieces; a length of 0 gives an empty line.
        const int length = random.bounded(6);
        for (int i = 0; i < length; ++i)
            text += pieces[random.bounded(int(std::size(pieces)))];
        // The last line gets a line end only about half the time, so texts with and without a
        // closing one both occur.
        if (line + 1 < lines || random.bounded(2) == 0)
            text += ends[random.bounded(int(std::size(ends)))];
    }
    return text;
}

TEST(RichTextLines, FastRoutinesGiveThePlainRoutinesResults)
{
    // Small texts for the borders: empty, only line ends, no line end, blanks beside line ends,
    // and lines that differ only in case or in characters a collator may ignore, where the result
    // hangs on the sort being stable.
    const QString cases[] = {
        QString(),
        QStringLiteral("\r\n"),
        QStringLiteral("\n\n\r"),
        QStringLiteral("one"),
        QStringLiteral("b\r\na\r\n"),
        QStringLiteral("  b \r\n\ta\r\n\r\n"),
        QStringLiteral("Abc\r\nabc\r\nABC\r\nb\r\nB\r\n"),
        QStringLiteral("\r\n\r\nx\r\n\u00ad\r\n\r\n\u200b\r\ny"),
        QStringLiteral("one \r\n two\r\r\n\tthree\n"),
        QStringLiteral("item 10\r\nitem 9\r\nitem 1\r\n\u00c4pfel\r\nApfel\r\nZebra"),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(JoinLines(text), plainJoinLines(text));
        EXPECT_EQ(SortLines(text, true), plainSortLines(text, true));
        EXPECT_EQ(SortLines(text, false), plainSortLines(text, false));
    }
    // A fixed seed gives the same texts in each run, so a failure can be repeated.
    QRandomGenerator random(20261227);
    for (int round = 0; round < 200; ++round) {
        const QString text = randomText(random, 1 + random.bounded(40));
        SCOPED_TRACE(text.toStdString());
        // Stops at the first text that differs; the trace above prints it.
        ASSERT_EQ(JoinLines(text), plainJoinLines(text));
        ASSERT_EQ(SortLines(text, true), plainSortLines(text, true));
        ASSERT_EQ(SortLines(text, false), plainSortLines(text, false));
    }
}

TEST(RichTextLines, SortingInTheCLocaleComparesTheTexts)
{
    // Holds the default locale to put back at the end. The checks between are EXPECT and not
    // ASSERT, since an ASSERT would leave the test early and later tests would run in the C
    // locale.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    const QString text = QStringLiteral("b\r\nB\r\na\r\n\u00e4\r\nA\r\n");
    EXPECT_EQ(SortLines(text, true), plainSortLines(text, true));
    EXPECT_EQ(SortLines(text, false), plainSortLines(text, false));
    QLocale::setDefault(before);
}

// ---- Notes ----

QByteArray pngBytes()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A note with a bold link, a bulleted list, a table, a picture, empty
// paragraphs and a line break within a paragraph.
void fillNote(QVRichEdit& edit)
{
    edit.loadPlainText(QStringLiteral("zulu plain\nalpha"));
    QTextCursor cursor(edit.document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.com/"));
    // Bold beside the link tells the two apart: a command that starts in this text has to drop the
    // link and keep the weight.
    link.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral(" linked"), link);
    // Explicit empty formats, as a plain insertBlock() would carry the link and the bold into the
    // next paragraph.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(QStringLiteral("mike"));
    cursor.insertList(QTextListFormat::ListDisc);
    cursor.insertText(QStringLiteral("Bravo item"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("charlie item"));
    // A block format without a list ends the bullets. This paragraph stays empty, since the next
    // call starts another one straight away.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("echo") + QChar::LineSeparator + QStringLiteral("delta"));
    QTextTable* table = cursor.insertTable(2, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("yankee"));
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("x-ray"));
    cursor.movePosition(QTextCursor::End);
    // The paragraph Qt keeps behind a table is left empty, and the picture goes into a new one.
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("picture "));
    ASSERT_TRUE(qvrichtext::InsertImageData(cursor, pngBytes()));
    cursor.insertText(QStringLiteral(" after"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Golf last"));
    // With the filling forgotten, the command's own step is the only one there is, and canUndo()
    // can tell whether the command changed anything.
    edit.document()->clearUndoRedoStacks();
    edit.setModified(false);
}

TEST(RichTextLines, CommandsRebuildTheNoteAsBeforeAndUndoInOneStep)
{
    QVRichEdit probe;
    fillNote(probe);
    // The character count includes the final paragraph separator, behind which no cursor can
    // stand.
    const int end = probe.document()->characterCount() - 1;
    // toPlainText() exchanges Qt's special characters one for one, so an index in it is also a
    // position in the document.
    const int tableStart = probe.document()->toPlainText().indexOf(QStringLiteral("yankee"));
    QTextCursor cells(probe.document());
    cells.setPosition(tableStart);
    // "yankee" fills six positions; the seventh step crosses into the next cell, which turns the
    // selection into one of whole cells.
    cells.setPosition(tableStart + 7, QTextCursor::KeepAnchor);
    ASSERT_TRUE(cells.hasComplexSelection());
    const struct
    {
        const char* name;
        int anchor;
        int position;
    } selections[] = {
        {"everything", 0, end},
        {"everything, backwards", end, 0},
        {"within a paragraph", 1, 8},
        {"from a link into the list", 14, 40},
        {"across the table", tableStart - 8, tableStart + 12},
        {"the picture and after", end - 20, end},
        {"table cells", tableStart, tableStart + 7},
        {"nothing selected", 5, 5},
    };
    // Each command stands beside the plain text change that plainReplaceSelection() applies for
    // comparison.
    const struct
    {
        const char* name;
        std::function<bool(QVRichEdit*)> command;
        std::function<QString(const QString&)> plain;
    } commands[] = {
        {"join", JoinSelectedLines, plainJoinLines},
        {"sort ascending", [](QVRichEdit* e) { return SortSelectedLines(e, true); },
         [](const QString& t) { return plainSortLines(t, true); }},
        {"sort descending", [](QVRichEdit* e) { return SortSelectedLines(e, false); },
         [](const QString& t) { return plainSortLines(t, false); }},
    };
    for (const auto& command : commands) {
        for (const auto& selection : selections) {
            SCOPED_TRACE(std::string(command.name) + ", " + selection.name);
            // Two equal notes for each combination: one for the command, one for the plain
            // routine.
            QVRichEdit fast;
            QVRichEdit plain;
            fillNote(fast);
            fillNote(plain);
            const QByteArray original = fast.saveRvf();
            const QString originalHtml = fast.document()->toHtml();
            fast.setSelection(selection.anchor, selection.position);
            plain.setSelection(selection.anchor, selection.position);

            ASSERT_TRUE(command.command(&fast));
            // Only sorting works on whole lines; for joining, the line end before the next
            // paragraph would become a blank at the end.
            plainReplaceSelection(plain, command.plain, std::string(command.name) != "join");
            EXPECT_EQ(fast.document()->toHtml(), plain.document()->toHtml());
            EXPECT_EQ(fast.saveRvf(), plain.saveRvf());
            // Anchor and caret are compared separately, so a selection left behind by either side
            // would show.
            EXPECT_EQ(fast.textCursor().anchor(), plain.textCursor().anchor());
            EXPECT_EQ(fast.textCursor().position(), plain.textCursor().position());
            EXPECT_EQ(fast.isModified(), plain.isModified());
            if (!fast.canUndo())
                continue; // nothing selected, nothing changed

            fast.undo();
            EXPECT_EQ(fast.saveRvf(), original) << "one undo step";
            EXPECT_EQ(fast.document()->toHtml(), originalHtml);
            // Nothing may be left to undo after the one step that restored the note.
            EXPECT_FALSE(fast.canUndo());
        }
    }
}

// Three list items, the last with space below the list, then a heading of
// its own paragraph format.
void fillListAndHeading(QVRichEdit& edit)
{
    QTextCursor cursor(edit.document());
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    cursor.insertText(QStringLiteral("Notes item"));
    cursor.createList(bullets);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Alarms item"));
    cursor.insertBlock();
    // Starting from the item's own format keeps it in the list; a fresh format with only the
    // margin would take it out.
    QTextBlockFormat last = cursor.blockFormat();
    last.setBottomMargin(20);
    cursor.setBlockFormat(last);
    cursor.insertText(QStringLiteral("Kinds item"));
    // A fresh format, so the heading takes over neither the list nor the 20 of space from the item
    // before it.
    QTextBlockFormat heading;
    heading.setTopMargin(12);
    heading.setAlignment(Qt::AlignHCenter);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertBlock(heading, bold);
    cursor.insertText(QStringLiteral("Good to know"), bold);
    edit.document()->clearUndoRedoStacks();
    edit.setModified(false);
}

TEST(RichTextLines, ParagraphsSelectedUpToTheNextOneKeepTheirFormatsAndLeaveItAlone)
{
    // The three items as a triple click or Shift+Down selects them, up to the
    // start of the heading; and up to the end of the last item.
    const struct
    {
        const char* name;
        std::function<bool(QVRichEdit*)> command;
        QStringList paragraphs;
        // How many paragraphs, counted from the first, have to be items of the list afterwards.
        int listed;
    } commands[] = {
        {"sort ascending",
         [](QVRichEdit* e) { return SortSelectedLines(e, true); },
         {"Alarms item", "Kinds item", "Notes item", "Good to know"},
         3},
        {"sort descending",
         [](QVRichEdit* e) { return SortSelectedLines(e, false); },
         {"Notes item", "Kinds item", "Alarms item", "Good to know"},
         3},
        {"join", JoinSelectedLines, {"Notes item Alarms item Kinds item", "Good to know"}, 1},
    };
    for (const auto& command : commands) {
        for (const bool toNextStart : {true, false}) {
            for (const bool backwards : {false, true}) {
                SCOPED_TRACE(std::string(command.name) +
                             (toNextStart ? ", to the heading's start" : ", to the item's end") +
                             (backwards ? ", backwards" : ""));
                QVRichEdit edit;
                fillListAndHeading(edit);
                QTextDocument* doc = edit.document();
                const QByteArray original = edit.saveRvf();
                const QTextBlock headingBefore = doc->lastBlock();
                const QTextBlockFormat headingFormat = headingBefore.blockFormat();
                // One position before the heading starts is the end of the last item, so the two
                // selections differ only by the separator between them. Both must give the same
                // note.
                const int end = toNextStart ? headingBefore.position() : headingBefore.position() - 1;
                edit.setSelection(backwards ? end : 0, backwards ? 0 : end);

                ASSERT_TRUE(command.command(&edit));
                QStringList paragraphs;
                for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
                    paragraphs << block.text();
                EXPECT_EQ(paragraphs.join(u'|').toStdString(), command.paragraphs.join(u'|').toStdString());
                const QTextBlock heading = doc->lastBlock();
                EXPECT_EQ(heading.textList(), nullptr) << "the heading became a list item";
                EXPECT_EQ(heading.blockFormat(), headingFormat);
                // The lines stay items of one list, only the last with the
                // space below it; joined, they are the first item.
                QTextList* list = doc->begin().textList();
                // The list is used in the checks below, so a missing one has to end the test here.
                ASSERT_NE(list, nullptr);
                EXPECT_EQ(list->count(), command.listed);
                for (int i = 0; i < command.listed; ++i) {
                    const QTextBlock item = doc->findBlockByNumber(i);
                    EXPECT_EQ(item.textList(), list) << i;
                    // Formats belong to the place and not to the text. Sorted ascending, "Notes
                    // item" comes third and takes the 20 that stood below "Kinds item"; joined,
                    // only item 0 is left, with the first item's margin of 0.
                    EXPECT_EQ(item.blockFormat().bottomMargin(), i == 2 ? 20 : 0) << i;
                    EXPECT_EQ(item.blockFormat().alignment(), Qt::AlignLeft) << i;
                }

                edit.undo();
                EXPECT_EQ(edit.saveRvf(), original) << "one undo step";
            }
        }
    }
}

TEST(RichTextLines, CommandsOnRandomTextGiveThePlainRoutinesResults)
{
    // Blanks, tabs and control characters at the ends and within lines, in
    // a short note and in one long enough to be read as a whole.
    QRandomGenerator random(20261228);
    for (const int minimum : {0, 70 * 1024}) {
        for (int round = 0; round < (minimum > 0 ? 2 : 8); ++round) {
            QString text = QStringLiteral(" \x7f\t");
            while (text.size() <= minimum)
                text += randomText(random, 1 + random.bounded(40)) + QStringLiteral("\n\x7f x\x02\n");
            // The last paragraph is never empty, so selecting everything does not end at the start
            // of a paragraph. The selection is therefore not shortened, and wholeLines can keep
            // its default below even for joining.
            text += QStringLiteral("\n \x01");
            for (const int command : {0, 1, 2}) {
                SCOPED_TRACE(std::to_string(minimum) + " " + std::to_string(round) + " " +
                             std::to_string(command));
                QVRichEdit fast;
                QVRichEdit plain;
                for (QVRichEdit* edit : {&fast, &plain}) {
                    QTextCursor(edit->document()).insertText(text);
                    edit->selectAll();
                }
                ASSERT_TRUE(command == 0 ? JoinSelectedLines(&fast) : SortSelectedLines(&fast, command == 1));
                plainReplaceSelection(plain, [command](const QString& t) {
                    return command == 0 ? plainJoinLines(t) : plainSortLines(t, command == 1);
                });
                // The raw text keeps Qt's own separators and no-break blanks, which toPlainText()
                // would turn into line feeds and ordinary blanks.
                ASSERT_EQ(fast.document()->toRawText(), plain.document()->toRawText());
            }
        }
    }
}

TEST(RichTextLines, CommandsOnAShownLongNoteKeepTheView)
{
    for (const bool sort : {true, false}) {
        SCOPED_TRACE(sort ? "sort" : "join");
        QString text;
        // 7 and 600 have no common divisor, so each number from 0 to 599 comes exactly once, but
        // out of order: 0, 7, 14 and so on. Sorting therefore has real work to do.
        for (int i = 0; i < 600; ++i)
            text += QStringLiteral("line %1 of the note\n").arg((i * 7) % 600);
        QVRichEdit edit;
        edit.loadPlainText(text);
        edit.resize(400, 300);
        edit.show();
        // From block 100 to block 500, the view above them.
        const int from = edit.document()->findBlockByNumber(100).position();
        // The end is the start of block 500, so that paragraph itself is not among the lines.
        const int to = edit.document()->findBlockByNumber(500).position();
        edit.setSelection(from, to);
        // A tenth of the way down lies above block 100, which is a sixth of the way down. A
        // command that scrolled to its caret would move the view.
        edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum() / 10);
        const int scrolled = edit.verticalScrollBar()->value();
        // At 0 a view thrown back to the top would go unnoticed.
        ASSERT_GT(scrolled, 0);
        ASSERT_TRUE(sort ? SortSelectedLines(&edit, true) : JoinSelectedLines(&edit));
        EXPECT_EQ(edit.verticalScrollBar()->value(), scrolled);
        EXPECT_FALSE(edit.hasSelection());
        // The caret has gone behind the new lines although the view did not follow it.
        EXPECT_GT(edit.caretPosition(), from);
    }
}

} // namespace

namespace {

// ---- Replace all as Replace one after the other: find, replace, go on ----

int plainReplaceAll(QVRichEdit& edit, const QString& text, const QString& replacement,
                    const FindOptions& options, bool inSelection)
{
    QTextDocument* doc = edit.document();
    const QTextCursor selection = edit.textCursor();
    QTextCursor block(doc);
    // A cursor of its own keeps the edit block open over all replacements, which makes them one
    // undo step.
    block.beginEditBlock();
    QTextCursor position(doc);
    // A cursor and not a number: it moves along as replacements before it make the text longer or
    // shorter.
    QTextCursor rangeEnd(doc);
    // Asked for the selection when there is none, the whole note is searched.
    if (inSelection && selection.hasSelection()) {
        position.setPosition(selection.selectionStart());
        rangeEnd.setPosition(selection.selectionEnd());
    } else {
        rangeEnd.movePosition(QTextCursor::End);
    }
    int count = 0;
    for (;;) {
        QTextCursor found = FindComposedText(doc, text, position, options.matchCase, options.wholeWords);
        // An occurrence that reaches beyond the end is left alone and ends the search; one that
        // stops exactly at the end still counts.
        if (found.isNull() || found.selectionEnd() > rangeEnd.position())
            break;
        found.insertText(replacement);
        // The search goes on behind the inserted text, so replacing "a" by "aa" comes to an end
        // instead of finding its own result. What was inserted is still there as the neighbour
        // that whole-word matching looks at.
        position = found;
        ++count;
    }
    block.endEditBlock();
    return count;
}

TEST(RichTextLines, ReplaceAllGivesTheResultsOfFindingEachOccurrence)
{
    const QString nbsp(QChar::Nbsp);
    const struct
    {
        const char* name;
        QString text;
        QString replacement;
        bool matchCase;
        bool wholeWords;
    } cases[] = {
        {"plain", QStringLiteral("cat"), QStringLiteral("dog"), false, false},
        {"match case", QStringLiteral("Cat"), QStringLiteral("dog"), true, false},
        {"whole words", QStringLiteral("cat"), QStringLiteral("dog"), false, true},
        {"overlapping runs", QStringLiteral("aa"), QStringLiteral("b"), false, false},
        {"overlapping whole words", QStringLiteral("aa"), QStringLiteral("b"), false, true},
        {"replacement holds the text", QStringLiteral("a"), QStringLiteral("aa"), false, false},
        {"removing", QStringLiteral("cat"), QString(), false, false},
        {"the word before is a new one", QStringLiteral(".a"), QStringLiteral("zz"), false, true},
        {"the word before was a letter", QStringLiteral("x."), QStringLiteral("."), false, true},
        {"no-break space found as blank", QStringLiteral("a b"), QStringLiteral("c"), false, false},
        {"no-break space replaced", QStringLiteral("cat"), QStringLiteral("x") + nbsp + QStringLiteral("y"),
         false, true},
        {"new paragraphs", QStringLiteral("cat"), QStringLiteral("one\ntwo"), false, false},
        {"the picture", QString(QChar::ObjectReplacementCharacter), QStringLiteral("pic"), false, false},
        {"into the link", QStringLiteral("a lin"), QStringLiteral("A LIN"), false, false},
        {"a sign folding to a letter", QStringLiteral("k"), QStringLiteral("K"), false, false},
        {"final sigma", QStringLiteral("\u03a3\u03b1"), QStringLiteral("s"), false, false},
        {"sharp s", QStringLiteral("\u00dfe"), QStringLiteral("ss"), false, true},
        {"a letter beyond the first plane", QStringLiteral("\U00010400x"), QStringLiteral("y"), false, false},
        {"one character, ignoring case", QStringLiteral("A"), QStringLiteral("e"), false, false},
        {"one character, matching case", QStringLiteral("A"), QStringLiteral("e"), true, false},
        {"letters stored with marks", QStringLiteral("m\u00fcller"), QStringLiteral("x"), false, true},
        {"a letter before its mark", QStringLiteral("e"), QStringLiteral("a"), false, false},
    };
    // Occurrences side by side, overlapping, next to punctuation and no-break blanks, in letters
    // whose case changes in unusual ways, and in letters stored both as one character and with a
    // separate mark.
    const QString note = QStringLiteral("cat Cat cats cat. aaa aa aaaa a\n.a.a x.x. x.x.\n") +
                         QStringLiteral("a") + nbsp + QStringLiteral("b and a b, cat") + nbsp +
                         QStringLiteral("cat\n\u212a k K \u03c3\u03b1 \u03c2\u03b1 \u03a3\u0391 "
                                        "\u1e9ee \u00dfE SSe \U00010428X \U00010400x\n") +
                         QStringLiteral("Mu\u0308ller M\u00fcller cafe\u0301 e\u0301e\n");
    auto fill = [&note](QVRichEdit& edit) {
        fillNote(edit);
        QTextCursor cursor(edit.document());
        // The text stands twice at the start, so a selection can end within the second copy and
        // leave occurrences behind it that must stay.
        cursor.insertText(note + note);
        cursor.movePosition(QTextCursor::End);
        // An occurrence that ends at the last position of the note.
        cursor.insertText(QStringLiteral(" cat"));
        edit.document()->clearUndoRedoStacks();
    };
    for (const auto& c : cases) {
        for (const bool inSelection : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inSelection ? ", in the selection" : ""));
            FindOptions options;
            options.matchCase = c.matchCase;
            options.wholeWords = c.wholeWords;
            QVRichEdit fast;
            QVRichEdit plain;
            fill(fast);
            fill(plain);
            const QByteArray original = fast.saveRvf();
            // The selection ends inside an occurrence.
            fast.setSelection(3, int(note.size()) + 20);
            // Position 3 is just behind the first "cat". The end is offset 20 of the second copy,
            // between the second and third letter of "aaa", which stands at 18 to 20.
            plain.setSelection(3, int(note.size()) + 20);
            EXPECT_EQ(ReplaceAll(&fast, c.text, c.replacement, options, inSelection),
                      plainReplaceAll(plain, c.text, c.replacement, options, inSelection));
            EXPECT_EQ(fast.document()->toHtml(), plain.document()->toHtml());
            EXPECT_EQ(fast.saveRvf(), plain.saveRvf());
            // Where nothing was found there must be no undo step either, so there is nothing to
            // take back.
            if (fast.canUndo()) {
                fast.undo();
                EXPECT_EQ(fast.saveRvf(), original) << "one undo step";
                EXPECT_FALSE(fast.canUndo());
            }
        }
    }
}

} // namespace

namespace {

// Counts (and, when asked, swallows) the timer events of an object.
class TimerEvents : public QObject
{
public:
    // Watches the target from outside as an event filter; Qt removes the filter by itself when
    // this object goes.
    TimerEvents(QObject* target, bool swallow) : swallow_(swallow) { target->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Timer)
            return false;
        ++count;
        // True keeps the event from reaching its object, so a swallowed timer still fires and is
        // counted but has no effect.
        return swallow_;
    }

private:
    bool swallow_;
};

TEST(RichTextLines, TheCaretBlinkingBelowTheLaidOutTextLaysNothingOut)
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("line %1 of the note\n").arg((i * 7) % 3000);
    QVRichEdit edit;
    edit.loadPlainText(text);
    edit.resize(400, 300);
    edit.show();
    // The caret blinks only in an editor that has the focus, and that needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&edit] { return edit.hasFocus(); }));
    QObject* control = nullptr;
    // The control that blinks the caret is a private Qt class without a public header, so it is
    // looked up by its class name among the editor's children.
    for (QObject* child : edit.children())
        control = child->inherits("QWidgetTextControl") ? child : control;
    ASSERT_NE(control, nullptr);
    edit.selectAll();
    ASSERT_TRUE(SortSelectedLines(&edit, true));

    // The layout goes on no further by itself; the caret at the end blinks.
    const TimerEvents layoutSteps(edit.document()->documentLayout(), true);
    // The blinks are counted but passed on, as their effect on the layout is what the test looks
    // at.
    const TimerEvents blinks(control, false);
    // The empty paragraph at the end was not part of the lines.
    const QTextBlock last = edit.document()->lastBlock().previous();
    ASSERT_EQ(edit.textCursor().block(), last);
    // No lines yet in the caret's paragraph: without this the check after the blinks would prove
    // nothing.
    EXPECT_EQ(last.layout()->lineCount(), 0);
    // Waits for two timer events, with up to 20 seconds for slow machines.
    ASSERT_TRUE(QTest::qWaitFor([&blinks] { return blinks.count >= 2; }, 20000));
    EXPECT_EQ(last.layout()->lineCount(), 0) << "the blinks laid the note out";
}

} // namespace

TEST(RichTextLines, ALongSelectionGivesTheSameTextAsAShortOne)
{
    QVRichEdit edit;
    QTextCursor cursor(edit.document());
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int i = 0; i < 3000; ++i) {
        cursor.insertText(QStringLiteral("line %1 with some words").arg(i));
        if (i % 7 == 0)
            cursor.insertText(QString(QChar::LineSeparator) + "after a break");
        if (i % 11 == 0)
            qvrichtext::InsertImage(cursor, picture);
        if (i % 13 == 0)
            cursor.insertText(QString::fromUtf8(" \U0001F600 Ünï"));
        cursor.insertBlock();
    }
    // The short selection stays within the first paragraph; the long ones run over thousands, and
    // 1234 starts in the middle of the text.
    for (const auto& [from, to] : {std::pair{5, 90000}, std::pair{0, 40}, std::pair{1234, 70000}}) {
        QTextCursor selection(edit.document());
        selection.setPosition(from);
        // The note comes to about 85000 characters, so the end of 90000 is cut to its last
        // position, while 70000 stays as it is.
        selection.setPosition(std::min(to, edit.document()->characterCount() - 1), QTextCursor::KeepAnchor);
        edit.setTextCursor(selection);
        SCOPED_TRACE(to);
        EXPECT_EQ(edit.selectedPlainText(), plainSelectedText(edit));
    }
}

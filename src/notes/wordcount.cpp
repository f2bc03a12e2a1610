// Word, character, paragraph and line counts of a rich-text document.
#include "wordcount.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "mytool.h"
#include "mytranstext.h"
#include "qvrichedit.h"

#include <QTextDocumentFragment>

#include <algorithm>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The paragraphs of a document from `first` to `last`, both included.
struct Paragraphs
{
    QTextBlock first;
    QTextBlock last;
};

Paragraphs allOf(const QTextDocument& document)
{
    return {document.begin(), document.lastBlock()};
}

// The plain text; with lineBreaks false the line breaks inside a paragraph
// are left out instead of written as LF.
QString plainText(const Paragraphs& paragraphs, bool lineBreaks)
{
    QString text;
    bool first = true;
    for (QTextBlock block = paragraphs.first; block.isValid(); block = block.next()) {
        if (!first)
            text += CrLf;
        first = false;
        const QString blockText = block.text();
        text.reserve(text.size() + blockText.size());
        for (const QChar ch : blockText) {
            if (ch == QChar::LineSeparator) {
                if (lineBreaks)
                    text += QLatin1Char('\n');
            } else if (ch != QChar::ObjectReplacementCharacter && ch != QChar(0xFDD0) &&
                       ch != QChar(0xFDD1)) {
                // Pictures and the frame marks of tables have no text.
                text += ch;
            }
        }
        if (block == paragraphs.last)
            break;
    }
    return text;
}

int countLines(const QTextDocument& document, const Paragraphs& paragraphs)
{
    if (document.characterCount() <= 1)
        return 0;
    // The whole document is laid out before its lines are read.
    document.documentLayout()->documentSize();
    int lines = 0;
    // The blocks of table cells lie in document order between the others,
    // so one walk counts the cells of every table, nested ones too.
    for (QTextBlock block = paragraphs.first; block.isValid(); block = block.next()) {
        if (const QTextLayout* layout = block.layout())
            lines += layout->lineCount();
        if (block == paragraphs.last)
            break;
    }
    return lines;
}

WordCountTotals countAll(const QTextDocument& document, const Paragraphs& paragraphs)
{
    const QString text = plainText(paragraphs, true);
    WordCountTotals totals;
    totals.Words = CountWordsInText(text);
    totals.Characters = int(std::count_if(text.cbegin(), text.cend(), [](QChar ch) {
        return ch != QLatin1Char('\r') && ch != QLatin1Char('\n');
    }));
    totals.Paragraphs = CountParagraphsInText(plainText(paragraphs, false));
    totals.Lines = countLines(document, paragraphs);
    return totals;
}

} // namespace

bool IsWordSeparator(QChar ch)
{
    return ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r') ||
           ch == QLatin1Char(' ');
}

QString RichViewPlainText(const QTextDocument& document)
{
    return plainText(allOf(document), true);
}

QString RichViewPlainText(const QVRichEdit& editor)
{
    return RichViewPlainText(*editor.document());
}

int CountWordsInText(const QString& text)
{
    const QString trimmed = TrimControlChars(text);
    int words = 0;
    bool betweenWords = true;
    for (const QChar ch : trimmed) {
        if (IsWordSeparator(ch)) {
            betweenWords = true;
        } else if (betweenWords) {
            betweenWords = false;
            ++words;
        }
    }
    return words;
}

int CountParagraphsInText(const QString& text)
{
    QString breaks = text;
    breaks.replace(CrLf, QStringLiteral("\r"));
    breaks.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    int count = 0;
    bool previousWasBreak = false;
    for (const QChar ch : breaks) {
        const bool isBreak = ch == QLatin1Char('\r');
        if (isBreak && !previousWasBreak)
            ++count;
        previousWasBreak = isBreak;
    }
    return count;
}

int CountWords(const QTextDocument& document)
{
    return CountWordsInText(RichViewPlainText(document));
}

int CountCharacters(const QTextDocument& document)
{
    const QString text = RichViewPlainText(document);
    int count = 0;
    for (const QChar ch : text) {
        if (ch != QLatin1Char('\r') && ch != QLatin1Char('\n'))
            ++count;
    }
    return count;
}

int CountParagraphs(const QTextDocument& document)
{
    return CountParagraphsInText(plainText(allOf(document), false));
}

int CountLines(const QTextDocument& document)
{
    return countLines(document, allOf(document));
}

WordCountTotals CountAll(const QTextDocument& document)
{
    return countAll(document, allOf(document));
}

WordCountTotals CountSelection(const QVRichEdit& editor)
{
    // The selection is laid out on its own like the note: the same width,
    // font, margins and paint device (the zoom), so that lines break alike.
    const QTextDocument& source = *editor.document();
    RichTextDocument selection;
    selection.setDefaultFont(source.defaultFont());
    selection.setDefaultTextOption(source.defaultTextOption());
    selection.setDocumentMargin(source.documentMargin());
    selection.setIndentWidth(source.indentWidth());
    selection.documentLayout()->setPaintDevice(source.documentLayout()->paintDevice());
    selection.setTextWidth(source.textWidth());
    if (!editor.hasSelection())
        return CountAll(selection);
    // The whole note selected counts as the note: copying a long one first
    // takes Qt much longer than counting it (seconds for a few thousand
    // list items).
    if (editor.selectionStart() == 0 && editor.selectionEnd() == source.characterCount() - 1)
        return CountAll(source);
    QTextCursor cursor(&selection);
    cursor.insertFragment(editor.selectedFragment());
    Paragraphs counted = allOf(selection);
    // A copied list item or table goes into a paragraph of its own below
    // the empty one a document starts with, and a table copied whole is
    // followed by the empty paragraph a document needs after it. Neither
    // was selected: the first counts only when the selection starts at the
    // end of a paragraph (its empty start), the last only when the
    // selection ends outside the table. A selection that runs out of a
    // table is widened by Qt to the whole table, from the end of the
    // paragraph before it or to the start of the one after it; the anchor
    // stays where the person started, in the table.
    const QTextCursor chosen = editor.textCursor();
    const int chosenStart = qMin(chosen.anchor(), chosen.position());
    const int chosenEnd = qMax(chosen.anchor(), chosen.position());
    const QTextBlock start = source.findBlock(chosenStart);
    const bool startsAtParagraphEnd = chosenStart == start.position() + start.length() - 1;
    if (!startsAtParagraphEnd && counted.first.length() == 1 && counted.first != counted.last)
        counted.first = counted.first.next();
    QTextCursor end(editor.document());
    end.setPosition(chosenEnd);
    if (end.currentTable() && counted.last.length() == 1 && counted.last != counted.first &&
        QTextCursor(counted.last.previous()).currentTable())
        counted.last = counted.last.previous();
    return countAll(selection, counted);
}

QString WordCountMessage(const WordCountTotals& selection, const WordCountTotals& note)
{
    const auto number = [](int value) { return FormatThousands(QString::number(value)); };
    const auto block = [&number](const WordCountTotals& totals) {
        return QStringLiteral("<b>") + GetText(2575) + QStringLiteral("  ") + number(totals.Words) +
               QStringLiteral("</b>") + CrLf + GetText(2576) + QStringLiteral("  ") +
               number(totals.Characters) + CrLf + GetText(2577) + QStringLiteral("  ") +
               number(totals.Paragraphs) + CrLf + GetText(2578) + QStringLiteral(" ") + number(totals.Lines) +
               CrLf;
    };
    return QStringLiteral("<u>") + GetText(2574) + QStringLiteral("</u>") + CrLf + block(selection) + CrLf +
           QStringLiteral("<u>") + GetText(2579) + QStringLiteral("</u>") + CrLf + block(note);
}

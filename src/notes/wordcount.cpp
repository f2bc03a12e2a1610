// Word, character, paragraph and line counts of a rich-text document.
#include "wordcount.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "mytool.h"
#include "mytranstext.h"
#include "qvrichedit.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The plain text; with lineBreaks false the line breaks inside a paragraph
// are left out instead of written as LF.
QString plainText(const QTextDocument& document, bool lineBreaks)
{
    QString text;
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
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
    }
    return text;
}

} // namespace

bool IsWordSeparator(QChar ch)
{
    return ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r') ||
           ch == QLatin1Char(' ');
}

QString RichViewPlainText(const QTextDocument& document)
{
    return plainText(document, true);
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
    return CountParagraphsInText(plainText(document, false));
}

int CountLines(const QTextDocument& document)
{
    if (document.characterCount() <= 1)
        return 0;
    // The whole document is laid out before its lines are read.
    document.documentLayout()->documentSize();
    int lines = 0;
    // The blocks of table cells lie in document order between the others,
    // so one walk counts the cells of every table, nested ones too.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (const QTextLayout* layout = block.layout())
            lines += layout->lineCount();
    }
    return lines;
}

WordCountTotals CountAll(const QTextDocument& document)
{
    WordCountTotals totals;
    totals.Words = CountWords(document);
    totals.Characters = CountCharacters(document);
    totals.Paragraphs = CountParagraphs(document);
    totals.Lines = CountLines(document);
    return totals;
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

#pragma once
// Counting words, characters, paragraphs and display lines of a rich-text
// document, for the word-count command of the main window.
//
// The counts work on a document's plain text (RichViewPlainText): the text
// of every paragraph in document order, table cells included, with CR LF
// before every paragraph but the first. A line break inside a paragraph
// (Shift+Enter) is written as a lone LF: it separates words but starts no
// paragraph. Pictures have no text.
//
// Words are separated only by TAB, LF, CR and blank; every other character,
// punctuation, the non-breaking space and every character from code 256 on,
// belongs to a word.
#include <QString>

class QTextDocument;
class QVRichEdit;

// The four characters that separate words.
bool IsWordSeparator(QChar ch);

// The document as plain text (see above).
QString RichViewPlainText(const QTextDocument& document);
QString RichViewPlainText(const QVRichEdit& editor);

// The words of a text: control characters and blanks at both ends are
// trimmed, then every run of non-separators counts one.
int CountWordsInText(const QString& text);
// The paragraph breaks of a text: CR LF and lone LF count as CR, runs of CRs
// as one; one paragraph gives 0, two paragraphs with any number of empty
// ones between them give 1.
int CountParagraphsInText(const QString& text);

int CountWords(const QTextDocument& document);
// The length of the plain text in UTF-16 code units without its CRs and LFs.
int CountCharacters(const QTextDocument& document);
// The paragraph breaks of the plain text (line breaks inside a paragraph do
// not count).
int CountParagraphs(const QTextDocument& document);
// The display lines of the laid-out document: the lines of every paragraph,
// those of table cells (also of tables inside cells) included, at the
// document's text width. A document without any content counts 0.
int CountLines(const QTextDocument& document);

// The counts of the word-count message.
struct WordCountTotals
{
    int Words = 0;
    int Characters = 0;
    int Paragraphs = 0;
    int Lines = 0;
};
WordCountTotals CountAll(const QTextDocument& document);
// The counts of the editor's selection, laid out on its own at the editor's
// width; all 0 without a selection.
WordCountTotals CountSelection(const QVRichEdit& editor);

// The text of the word-count message (task-dialog markup) for the selection
// and the whole note; the numbers grouped in threes with ".".
QString WordCountMessage(const WordCountTotals& selection, const WordCountTotals& note);

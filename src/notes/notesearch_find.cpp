// Finding a search text in a rich-text document on composed letters (the
// find dialog of rich-text notes and the jump from a global search result
// to its hit).
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "notesearch.h"

namespace {

// What a whole word of a rich-text note may not touch: letters and digits,
// as the editor's own search has it.
bool isLetterOrDigit(QChar c)
{
    return c.isLetterOrNumber();
}

QTextCursor selectHit(const QTextDocument* document, const QTextBlock& block, const ComposedSearchText& text,
                      qsizetype at, qsizetype end)
{
    QTextCursor found(const_cast<QTextDocument*>(document));
    found.setPosition(block.position() + int(text.storedStart(at)));
    found.setPosition(block.position() + int(text.storedEnd(end)), QTextCursor::KeepAnchor);
    return found;
}

} // namespace

QString RichTextSearchedParagraph(const QTextBlock& block)
{
    QString text = block.text();
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

ComposedWordSearch RichTextWordSearch(const QString& typed, bool matchCase, bool wholeWords,
                                      bool quickCaseless)
{
    QString word = typed;
    word.replace(QChar::Nbsp, QLatin1Char(' '));
    return ComposedWordSearch(word, matchCase, wholeWords ? &isLetterOrDigit : nullptr, quickCaseless);
}

QTextCursor FindComposedText(const QTextDocument* document, const QString& typed, const QTextCursor& from,
                             bool matchCase, bool wholeWords, bool backwards)
{
    if (!document || typed.isEmpty())
        return QTextCursor();
    const ComposedWordSearch search = RichTextWordSearch(typed, matchCase, wholeWords);
    const qsizetype length = search.word().size();
    if (!backwards) {
        const int startPosition = from.isNull() ? 0 : from.selectionEnd();
        for (QTextBlock block = document->findBlock(startPosition); block.isValid(); block = block.next()) {
            const ComposedSearchText text(RichTextSearchedParagraph(block));
            const qsizetype at = search.next(text, text.indexAtOrAfter(startPosition - block.position()));
            if (at >= 0)
                return selectHit(document, block, text, at, at + length);
        }
        return QTextCursor();
    }
    // Upward: the last hit that begins before the selection.
    const int startPosition = from.isNull() ? document->characterCount() - 1 : from.selectionStart();
    for (QTextBlock block = document->findBlock(startPosition); block.isValid(); block = block.previous()) {
        const ComposedSearchText text(RichTextSearchedParagraph(block));
        const qsizetype limit = startPosition - block.position();
        qsizetype last = -1;
        for (qsizetype at = search.next(text, 0); at >= 0 && text.storedStart(at) < limit;
             at = search.next(text, at + 1))
            last = at;
        if (last >= 0)
            return selectHit(document, block, text, last, last + length);
    }
    return QTextCursor();
}

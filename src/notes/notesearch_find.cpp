// Finding a search text in a rich-text document on composed letters (the
// jump from a global search result to its hit).
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

#include "notesearch.h"

namespace {

// The composed text of one paragraph, with the document range of the
// letter (a base character with its marks) each composed character came from.
struct ComposedBlock
{
    QString text;
    std::vector<int> letterStart; // per composed character, in the block
    std::vector<int> letterEnd;
    std::vector<bool> startsLetter;
    std::vector<bool> endsLetter;
};

ComposedBlock composeBlock(const QString& text)
{
    ComposedBlock block;
    const QString whole = SearchComposed(text);
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
    if (whole == text) {
        // Composed already (all plain text): each character stands for
        // itself; a hit must still begin and end at the edges of letters.
        block.text = text;
        const auto n = size_t(text.size());
        block.letterStart.resize(n);
        block.letterEnd.resize(n);
        block.startsLetter.resize(n);
        block.endsLetter.resize(n);
        for (qsizetype i = 0; i < text.size(); ++i) {
            block.letterStart[size_t(i)] = int(i);
            block.letterEnd[size_t(i)] = int(i + 1);
            letters.setPosition(i);
            block.startsLetter[size_t(i)] = letters.isAtBoundary();
            letters.setPosition(i + 1);
            block.endsLetter[size_t(i)] = letters.isAtBoundary();
        }
        return block;
    }
    block.text.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = letters.toNextBoundary();
        if (end <= start || end > text.size())
            end = text.size();
        const QString letter = SearchComposed(text.mid(start, end - start));
        for (qsizetype i = 0; i < letter.size(); ++i) {
            block.text += letter.at(i);
            block.letterStart.push_back(int(start));
            block.letterEnd.push_back(int(end));
            block.startsLetter.push_back(i == 0);
            block.endsLetter.push_back(i == letter.size() - 1);
        }
        start = end;
    }
    return block;
}

} // namespace

QTextCursor FindComposedText(const QTextDocument* document, const QString& typed, const QTextCursor& from,
                             bool matchCase, bool wholeWords)
{
    if (!document || typed.isEmpty())
        return QTextCursor();
    QString word = typed;
    word.replace(QChar::Nbsp, QLatin1Char(' '));
    word = SearchComposed(word);
    const int startPosition = from.isNull() ? 0 : from.selectionEnd();
    const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (QTextBlock block = document->findBlock(startPosition); block.isValid(); block = block.next()) {
        QString blockText = block.text();
        blockText.replace(QChar::Nbsp, QLatin1Char(' '));
        const ComposedBlock composed = composeBlock(blockText);
        const int minimum = startPosition - block.position(); // in the block
        const QString& text = composed.text;
        qsizetype at = 0;
        while ((at = text.indexOf(word, at, sensitivity)) >= 0) {
            const qsizetype end = at + word.size();
            const bool wholeLetters = composed.startsLetter[at] && composed.endsLetter[end - 1];
            const bool afterStart = composed.letterStart[at] >= minimum;
            const bool touched = wholeWords && ((at > 0 && text.at(at - 1).isLetterOrNumber()) ||
                                                (end < text.size() && text.at(end).isLetterOrNumber()));
            if (wholeLetters && afterStart && !touched) {
                QTextCursor found(const_cast<QTextDocument*>(document));
                found.setPosition(block.position() + composed.letterStart[at]);
                found.setPosition(block.position() + composed.letterEnd[end - 1], QTextCursor::KeepAnchor);
                return found;
            }
            ++at;
        }
    }
    return QTextCursor();
}

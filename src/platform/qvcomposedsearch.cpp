#include "qvcomposedsearch.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

bool isAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Characters that are not seen in the text and only say where a line may
// break or may not: a soft hyphen (web pages and word processors put them
// into long words), a zero-width space, a word joiner, a zero-width
// no-break space. A search passes over them, so that a word holding one is
// found as it is read.
bool isInvisibleBreakHint(QChar c)
{
    switch (c.unicode()) {
    case 0x00AD:
    case 0x200B:
    case 0x2060:
    case 0xFEFF:
        return true;
    default:
        return false;
    }
}

bool holdsBreakHint(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), isInvisibleBreakHint);
}

// The ligatures of Latin letters, which are searched as the letters they
// stand for: text copied from a PDF or a typeset book holds "\ufb01le" for
// "file".
bool isLigature(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0xFB00 && u <= 0xFB06;
}

bool holdsLigature(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), isLigature);
}

// The text with its ligatures written as their letters.
QString withLetters(const QString& text)
{
    if (!holdsLigature(text))
        return text;
    QString plain;
    plain.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (isLigature(c))
            plain += c.decomposition();
        else
            plain += c;
    }
    return plain;
}

constexpr char16_t kDottedCapitalI = 0x0130;
constexpr char16_t kTypographicApostrophe = 0x2019;

// A mark that belongs to the letter before it (an accent, a dot below, a
// circle around it). Spacing vowel signs and joiners are letters of their
// own, as a search that does not compose sees them.
bool isCombiningMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

// The code point that begins at index i (a lone surrogate stands for itself).
char32_t codePointAt(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    return c.unicode();
}

// Which characters of a composed piece begin a letter: every character but
// the second half of a surrogate pair and combining marks.
void markLetterStarts(const QString& piece, std::vector<bool>& starts)
{
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const QChar c = piece.at(i);
        const bool secondHalf = c.isLowSurrogate() && i > 0 && piece.at(i - 1).isHighSurrogate();
        starts.push_back(!secondHalf && !isCombiningMark(codePointAt(piece, i)));
    }
}

} // namespace

QString ComposedLetters(const QString& text)
{
    if (isAscii(text))
        return text;
    QString composed = withLetters(text).normalized(QString::NormalizationForm_C);
    composed.removeIf(isInvisibleBreakHint);
    return composed;
}

QString SearchForm(const QString& composed, bool caseless, bool anyApostrophe)
{
    QString form = composed;
    if (caseless)
        form.replace(QChar(kDottedCapitalI), QLatin1Char('i'));
    if (anyApostrophe)
        form.replace(QChar(kTypographicApostrophe), QLatin1Char('\''));
    return form;
}

bool TakesAnyApostrophe(const QString& word)
{
    return !word.contains(QChar(kTypographicApostrophe));
}

ComposedSearchText::ComposedSearchText(const QString& stored) : storedSize_(stored.size())
{
    if (isAscii(stored)) {
        text_ = stored;
        return;
    }
    oneLetterEach_ = false;
    compose(stored);
    holdsDottedCapitalI_ = text_.contains(QChar(kDottedCapitalI));
    holdsTypographicApostrophe_ = text_.contains(QChar(kTypographicApostrophe));
}

const QString& ComposedSearchText::searchText(bool caseless, bool anyApostrophe) const
{
    caseless = caseless && holdsDottedCapitalI_;
    anyApostrophe = anyApostrophe && holdsTypographicApostrophe_;
    if (!caseless && !anyApostrophe)
        return text_;
    QString& form = forms_[size_t(caseless) * 2 + size_t(anyApostrophe)];
    if (form.isNull())
        form = SearchForm(text_, caseless, anyApostrophe);
    return form;
}

void ComposedSearchText::compose(const QString& stored)
{
    const QString composed = stored.normalized(QString::NormalizationForm_C);
    if (composed == stored && !holdsBreakHint(stored) && !holdsLigature(stored)) {
        // Where letters begin is read from the text when a hit asks.
        text_ = stored;
        return;
    }
    // Composed one cluster of characters at a time, so that each
    // composed character knows where its letter is stored. A cluster
    // that composes to itself keeps its own characters; one that
    // changes stands as a whole for what it composes to.
    sameAsStored_ = false;
    text_.reserve(stored.size());
    letterStart_.reserve(size_t(stored.size()));
    letterEnd_.reserve(size_t(stored.size()));
    startsLetter_.reserve(size_t(stored.size()));
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, stored);
    qsizetype start = 0;
    while (start < stored.size()) {
        qsizetype end = clusters.toNextBoundary();
        if (end <= start || end > stored.size())
            end = stored.size();
        if (end == start + 1 && isInvisibleBreakHint(stored.at(start))) {
            // Left out of the searched text: a hit over it covers it, one
            // beside it does not.
            start = end;
            continue;
        }
        if (end == start + 1 && stored.at(start).unicode() < 0x300) {
            // A character alone below the combining marks is composed.
            text_ += stored.at(start);
            letterStart_.push_back(int(start));
            letterEnd_.push_back(int(end));
            startsLetter_.push_back(true);
            start = end;
            continue;
        }
        const QString cluster = stored.mid(start, end - start);
        const QString piece = withLetters(cluster).normalized(QString::NormalizationForm_C);
        text_ += piece;
        if (piece == cluster) {
            for (qsizetype i = 0; i < piece.size(); ++i) {
                letterStart_.push_back(int(start + i));
                letterEnd_.push_back(int(start + i + 1));
            }
            markLetterStarts(piece, startsLetter_);
        } else {
            for (qsizetype i = 0; i < piece.size(); ++i) {
                letterStart_.push_back(int(start));
                letterEnd_.push_back(int(end));
                startsLetter_.push_back(i == 0);
            }
        }
        start = end;
    }
}

qsizetype ComposedSearchText::storedStart(qsizetype at) const
{
    if (sameAsStored_)
        return at;
    if (at >= qsizetype(letterStart_.size()))
        return storedSize_;
    return letterStart_[size_t(at)];
}

qsizetype ComposedSearchText::storedEnd(qsizetype end) const
{
    if (sameAsStored_)
        return end;
    if (end <= 0)
        return 0;
    return letterEnd_[size_t(end - 1)];
}

bool ComposedSearchText::startsLetterAt(qsizetype i) const
{
    if (i >= text_.size())
        return true;
    if (!sameAsStored_)
        return startsLetter_[size_t(i)];
    const QChar c = text_.at(i);
    if (c.isLowSurrogate() && i > 0 && text_.at(i - 1).isHighSurrogate())
        return false;
    return !isCombiningMark(codePointAt(text_, i));
}

bool ComposedSearchText::coversWholeLetters(qsizetype at, qsizetype end) const
{
    if (oneLetterEach_)
        return true;
    if (at < 0 || end <= at || end > text_.size())
        return false;
    return startsLetterAt(at) && startsLetterAt(end);
}

qsizetype ComposedSearchText::indexAtOrAfter(qsizetype storedPosition) const
{
    if (sameAsStored_)
        return std::clamp<qsizetype>(storedPosition, 0, text_.size());
    const auto it = std::lower_bound(letterStart_.cbegin(), letterStart_.cend(), int(storedPosition));
    return it - letterStart_.cbegin();
}

ComposedWordSearch::ComposedWordSearch(const QString& word, bool matchCase, WordCharacterTest wordCharacter,
                                       bool quickCaseless)
    : word_(ComposedLetters(word)), sensitivity_(matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive),
      wordCharacter_(wordCharacter), anyApostrophe_(TakesAnyApostrophe(word_))
{
    word_ = SearchForm(word_, !matchCase, anyApostrophe_);
    // Only characters that fold to the case of the word's first one can
    // begin a hit; the others are passed over without folding the text
    // there. For a word without surrogates, which all of Qt's ways of
    // searching compare alike.
    if (!quickCaseless || matchCase || word_.isEmpty() ||
        std::any_of(word_.cbegin(), word_.cend(), [](QChar c) { return c.isSurrogate(); }))
        return;
    const char32_t first = QChar::toCaseFolded(char32_t(word_.at(0).unicode()));
    caselessStarts_.resize(0x10000, false);
    for (char32_t c = 0; c < 0x10000; ++c)
        caselessStarts_[c] = QChar::toCaseFolded(c) == first;
}

qsizetype ComposedWordSearch::indexIn(const QString& in, qsizetype from) const
{
    if (caselessStarts_.empty())
        return in.indexOf(word_, from, sensitivity_);
    const qsizetype length = word_.size();
    const QChar* const data = in.constData();
    for (qsizetype at = from; at >= 0 && at + length <= in.size(); ++at) {
        if (caselessStarts_[data[at].unicode()] &&
            QStringView(data + at, length).compare(word_, Qt::CaseInsensitive) == 0)
            return at;
    }
    return -1;
}

qsizetype ComposedWordSearch::next(const ComposedSearchText& text, qsizetype from) const
{
    return next(text, from, Changed());
}

qsizetype ComposedWordSearch::next(const ComposedSearchText& text, qsizetype from,
                                   const Changed& changed) const
{
    if (word_.isEmpty())
        return -1;
    const QString& searched = text.searchText(sensitivity_ == Qt::CaseInsensitive, anyApostrophe_);
    while (from >= 0 && from <= searched.size()) {
        const qsizetype at = indexIn(searched, from);
        if (at < 0)
            return -1;
        const qsizetype end = at + word_.size();
        const QChar before = at == changed.at ? changed.before : at > 0 ? searched.at(at - 1) : QChar();
        const bool touched = wordCharacter_ && ((!before.isNull() && wordCharacter_(before)) ||
                                                (end < searched.size() && wordCharacter_(searched.at(end))));
        if (!touched && text.coversWholeLetters(at, end))
            return at;
        from = at + 1;
    }
    return -1;
}

std::vector<std::pair<qsizetype, qsizetype>> ComposedWordSearch::storedHits(const ComposedSearchText& text,
                                                                            qsizetype storedFrom) const
{
    std::vector<std::pair<qsizetype, qsizetype>> hits;
    qsizetype at = next(text, text.indexAtOrAfter(storedFrom));
    while (at >= 0) {
        const qsizetype end = at + word_.size();
        hits.emplace_back(text.storedStart(at), text.storedEnd(end));
        at = next(text, end);
    }
    return hits;
}

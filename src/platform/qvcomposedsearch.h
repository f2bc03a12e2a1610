#pragma once
// Searching texts on their composed letters. A letter may be stored as a
// base letter with combining marks ("u" + U+0308, as text pasted from
// macOS or from PDFs has it) or as one character ("\u00fc"); both are
// searched alike, and a hit always covers whole letters of the stored text,
// marks included. Invisible line-break hints (soft hyphens, zero-width
// spaces, word joiners) are passed over, so a word holding them is found as
// it reads; the ligatures of Latin letters ("\ufb01" for "fi") are searched
// as the letters they stand for. Used by the searches of rich-text notes and
// of tables.
#include <QString>

#include <array>
#include <vector>

// The text with its letters composed (Unicode form C), its ligatures
// written as their letters and without invisible line-break hints; plain
// ASCII (most text) passes through untouched.
QString ComposedLetters(const QString& text);

// A composed text as a search reads it, each character in its place:
//  - caseless (a search ignoring case): the capital I with a dot above
//    (Turkish "\u0130stanbul"), which case folding leaves apart, is the small
//    i that is its small letter;
//  - anyApostrophe: the typographic apostrophe (U+2019, which word
//    processors put for a typed one: "don\u2019t") is the typed apostrophe.
QString SearchForm(const QString& composed, bool caseless, bool anyApostrophe);
// A search word typed with the typewriter apostrophe (or none) finds the
// typographic one too; a word holding the typographic one finds only that.
bool TakesAnyApostrophe(const QString& word);

// A stored text prepared for searching: its composed form and, for every
// character of that, the stored range of the letter it comes from.
class ComposedSearchText
{
public:
    explicit ComposedSearchText(const QString& stored);

    // The composed text, which the search runs through.
    const QString& text() const { return text_; }
    // The same as a search reads it (SearchForm), made when first asked for
    // (so one object is not for several threads at once).
    const QString& searchText(bool caseless, bool anyApostrophe) const;
    // The stored range of the letters a composed range [at, end) covers.
    qsizetype storedStart(qsizetype at) const;
    qsizetype storedEnd(qsizetype end) const;
    // The composed range [at, end) begins and ends on the edges of letters.
    bool coversWholeLetters(qsizetype at, qsizetype end) const;
    // The first composed character whose letter begins at or after the
    // stored position (the size of the text when none does).
    qsizetype indexAtOrAfter(qsizetype storedPosition) const;

private:
    // Fills text_ and, where it differs from the stored text, the stored
    // ranges of its letters.
    void compose(const QString& stored);
    // A letter begins at composed index i (or the text ends there).
    bool startsLetterAt(qsizetype i) const;

    QString text_;
    bool holdsDottedCapitalI_ = false;
    bool holdsTypographicApostrophe_ = false;
    mutable std::array<QString, 4> forms_; // by the two choices of SearchForm
    qsizetype storedSize_ = 0;
    // Each composed character is a stored character of its own (the text
    // was composed already).
    bool sameAsStored_ = true;
    // Every character is a letter of its own (plain ASCII).
    bool oneLetterEach_ = true;
    std::vector<int> letterStart_; // per composed character, when not sameAsStored_
    std::vector<int> letterEnd_;
    std::vector<bool> startsLetter_; // per composed character, when not sameAsStored_
};

// What a whole word may not touch on either side.
using WordCharacterTest = bool (*)(QChar);

// A search word, composed, with its options.
class ComposedWordSearch
{
public:
    // wordCharacter: null when the hit need not be a whole word. quickCaseless
    // prepares a table that makes searches ignoring case much quicker on long
    // texts (worth it for many texts or a long one; it takes about a
    // millisecond to build).
    ComposedWordSearch(const QString& word, bool matchCase, WordCharacterTest wordCharacter,
                       bool quickCaseless = false);

    const QString& word() const { return word_; }
    // The composed index of the next hit at or after the composed index
    // from, or -1. A hit covers whole letters; for a whole word, the
    // composed characters beside it are no word characters.
    qsizetype next(const ComposedSearchText& text, qsizetype from) const;
    // The same, where the text before the composed index `at` has become
    // another one (replaced): `before` is its last character, null for none
    // (for the whole-word test of a hit that begins there).
    struct Changed
    {
        qsizetype at = -1;
        QChar before;
    };
    qsizetype next(const ComposedSearchText& text, qsizetype from, const Changed& changed) const;
    // The stored ranges of the hits one after the other (each search going
    // on after the hit before), from the stored position on.
    std::vector<std::pair<qsizetype, qsizetype>> storedHits(const ComposedSearchText& text,
                                                            qsizetype storedFrom = 0) const;

private:
    qsizetype indexIn(const QString& in, qsizetype from) const;

    QString word_;
    Qt::CaseSensitivity sensitivity_;
    WordCharacterTest wordCharacter_;
    bool anyApostrophe_ = true;
    // Characters that fold to the case of the word's first one.
    std::vector<bool> caselessStarts_;
};

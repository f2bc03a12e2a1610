/*
 * Finds the notes in a folder that hold the typed words, by reducing each file to plain text and
 * testing that text and the file name. GlobalSearchRunner starts a worker that calls
 * RunGlobalSearch, which shares the listed files among several threads. Each thread takes a file's
 * text from the cache or from ReadNoteSearchText and hands it to NoteSearchMatches. The threads
 * share the cache, guarded by its mutex, and a cancel flag that is looked at between files.
 * Results return through the event loop of the runner's thread, and a cancelled or replaced search
 * sends none.
 */
#include "notesearch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QTextBlock>
#include <QThread>

#include <algorithm>
#include <array>
#include <optional>

#include "QVGrid.h"
#include "qvDiagram.h"
#include "qvdiagramstream.h"
#include "qvformula.h"
#include "qvrichtext.h"
#include "qvsheet.h"

namespace {

// ---- the words ----------------------------------------------------------------

bool isSeparator(QChar c)
{
    // A no-break space (U+00A0) lies above this range, so it does not split words and stays part
    // of the typed word.
    return c.unicode() <= 32;
}

// ---- reading the files ----------------------------------------------------------

bool readWholeFile(const QString& path, QByteArray& bytes)
{
    // Only a regular file (or a link to one): opening a pipe waits for a
    // writer, and a device may never end.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Refused before readAll, so a file over the limit is never loaded into memory.
    if (file.size() > qvrichtext::MaxNoteFileBytes)
        return false;
    bytes = file.readAll();
    // readAll returns whatever it got before an error, so only the error state tells a complete
    // read from a partial one.
    return file.error() == QFileDevice::NoError;
}

// Tries the direct HTML extraction first and builds a document only when that declines the note.
// If neither succeeds, contentRead stays false and NoteSearchMatches falls back to the file name.
void readRichText(const QString& path, NoteSearchText& text)
{
    QByteArray bytes;
    if (!readWholeFile(path, bytes))
        return;
    if (ExtractRvfParagraphs(bytes, &text.paragraphs)) {
        text.contentRead = true;
        for (QString& paragraph : text.paragraphs)
            paragraph.replace(QChar::Nbsp, QLatin1Char(' '));
        return;
    }
    RichTextDocument doc;
    if (!qvrichtext::ReadRvf(bytes, &doc))
        return;
    text.contentRead = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QString paragraph = block.text();
        paragraph.replace(QChar::Nbsp, QLatin1Char(' '));
        text.paragraphs.append(paragraph);
    }
}

void readTable(const QString& path, NoteSearchText& text)
{
    QByteArray bytes;
    readWholeFile(path, bytes); // a missing file is an empty table
    // The older form must be recognised before the XML reader sees the bytes. Such a table gets no
    // text here, only the mark that passes it on to the caller.
    if (IsLegacyTableText(bytes)) {
        text.needsTableEditor = true;
        return;
    }
    if (bytes.trimmed().isEmpty())
        return;
    const TableXmlReading reading = ReadTableXml(bytes);
    if (!reading.HasRoot)
        return;
    // Taken before the sheet is checked, so a table whose sheet cannot be loaded can still be
    // found by its title.
    text.title = reading.Content.TitleText;
    if (!reading.SheetValid)
        return;
    SheetModel sheet;
    if (!sheet.loadPropertyText(reading.Content.Sheet))
        return;
    // Only the cells are taken from the result, so the title passed in is left empty; the real one
    // was set above.
    text.cells = TableSearchText(QString(), sheet).cells;
}

void readDiagram(const QString& path, NoteSearchText& text)
{
    QByteArray bytes;
    if (!readWholeFile(path, bytes))
        return;
    const DiagramFileContent content = ReadDiagramXml(bytes);
    if (!content.hasRoot || content.streamText.isEmpty())
        return;
    DiagramDocument document;
    if (!qvdiagram::ParseStreamText(content.streamText, document))
        return;
    for (const DiagramElementData& element : document.elements) {
        if (element.isGroup())
            continue;
        for (const DiagramTextCell& cell : element.textCells)
            text.diagramTexts.append(cell.text);
    }
}

// ---- matching ------------------------------------------------------------------------

// The ASCII characters some other character folds to (the Kelvin sign to
// "k", the long s to "s"): a search ignoring case must look at more than
// their two cases.
const std::array<bool, 128>& asciiFoldTargets()
{
    // Built on first use and then kept, because the loop passes over more than a million code
    // points. Initialisation of a local static is thread-safe, which the search threads rely on
    // when they arrive here together.
    static const std::array<bool, 128> targets = [] {
        std::array<bool, 128> found{};
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            const char32_t f = QChar::toCaseFolded(c);
            // For example U+212A folds to "k", so the entry for "k" becomes true and words
            // starting with "k" or "K" take the plain indexOf path.
            if (f < 0x80)
                found[f] = true;
        }
        return found;
    }();
    return targets;
}

// QStringView::indexOf(word, from, Qt::CaseInsensitive), found faster: where
// the word starts with an ASCII character that only its own two cases fold
// to, the places of those two are looked up directly and only there is the
// word compared, the way indexOf compares it.
qsizetype indexIgnoringCase(QStringView text, QStringView word, qsizetype from)
{
    // The word must not be empty, or front() would read past it; ParagraphContains and
    // CellContains both turn empty words away first.
    const char16_t first = word.front().unicode();
    if (from < 0 || first >= 0x80)
        return text.indexOf(word, from, Qt::CaseInsensitive);
    const char16_t lower = first >= 'A' && first <= 'Z' ? char16_t(first + 32) : first;
    // The table is indexed by the folded, lower-case form, so the first letter has to be lowered
    // before this test.
    if (asciiFoldTargets()[lower])
        return text.indexOf(word, from, Qt::CaseInsensitive);
    const char16_t upper = lower >= 'a' && lower <= 'z' ? char16_t(lower - 32) : lower;
    // The last place where the word still fits: a text of 5 and a word of 3 characters give 2. It
    // is negative when the word is longer than the text, and then the first candidate ends the
    // search.
    const qsizetype last = text.size() - word.size();
    qsizetype nextLower = text.indexOf(QChar(lower), from);
    // A digit or sign has no second case; its upper place stays -1 so that the same position is
    // not tried twice.
    qsizetype nextUpper = upper == lower ? -1 : text.indexOf(QChar(upper), from);
    while (nextLower >= 0 || nextUpper >= 0) {
        // The nearer of the two candidates comes first, so the leftmost match is returned as
        // indexOf would; -1 means that case has no places left.
        const qsizetype at = nextLower < 0 ? nextUpper : nextUpper < 0 ? nextLower : std::min(nextLower, nextUpper);
        // Candidates only move to the right, so once one lies too far none of the later ones can
        // fit. The check also keeps sliced() inside the text.
        if (at > last)
            return -1;
        if (text.sliced(at, word.size()).compare(word, Qt::CaseInsensitive) == 0)
            return at;
        // Only the candidate just tried moves on; the other is still ahead and needs no new
        // lookup.
        if (at == nextLower)
            nextLower = text.indexOf(QChar(lower), at + 1);
        else
            nextUpper = text.indexOf(QChar(upper), at + 1);
    }
    return -1;
}

// Unlike the test in ParagraphContains, "_" counts here: as a whole word, "id" is refused in the
// cell "my_id" but accepted in such a paragraph.
bool isGridWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Ignores case even when the options ask for matching case, which then applies to the note's
// content alone.
bool fileNameContains(const QString& fileName, const QString& word)
{
    return fileName.contains(word, Qt::CaseInsensitive);
}

// Stops at the first word that decides the result: a hit when one word is enough, a miss when all
// are needed. No words match nothing, although "all of none" would otherwise come out true.
template <class Found> bool wordsMatch(const GlobalSearchOptions& options, Found found)
{
    if (options.words.isEmpty())
        return false;
    for (const QString& word : options.words) {
        const bool hit = found(word);
        if (hit && !options.allWords)
            return true;
        if (!hit && options.allWords)
            return false;
    }
    // Reaching the end means no word was missed when all were needed, or none was hit when one
    // would do.
    return options.allWords;
}

// A phrase has to lie within one paragraph; it is not found across a paragraph break.
bool richTextContains(const NoteSearchText& text, const QString& typed, const GlobalSearchOptions& options)
{
    // The paragraphs hold no-break spaces as blanks; so does the word.
    QString word = typed;
    word.replace(QChar::Nbsp, QLatin1Char(' '));
    for (const QString& paragraph : text.paragraphs)
        if (ParagraphContains(paragraph, word, options.matchCase, options.wholeWords))
            return true;
    return false;
}

bool tableContains(const NoteSearchText& text, const QString& word, const GlobalSearchOptions& options)
{
    // The whole-word option does not apply to the title: "art" is found in the title "Party" even
    // when the cells are searched for whole words.
    const bool inTitle = options.matchCase ? text.title.contains(word, Qt::CaseSensitive)
                                           : text.title.toLower().contains(word.toLower(), Qt::CaseSensitive);
    if (inTitle)
        return true;
    for (const QString& cell : text.cells)
        if (CellContains(cell, word, options.matchCase, options.wholeWords))
            return true;
    return false;
}

void composeTexts(NoteSearchText& text)
{
    text.title = SearchComposed(text.title);
    for (QStringList* list : {&text.paragraphs, &text.cells, &text.diagramTexts})
        for (QString& s : *list)
            s = SearchComposed(s);
}

qint64 fileModified(const QFileInfo& info)
{
    return info.lastModified().toMSecsSinceEpoch();
}

// Size and time are taken before the read and compared again after it, so that text read during a
// change is not stored under a key that later looks valid. Tables marked for the table editor are
// not stored either, so each search looks at those files again.
NoteSearchText searchTextOf(const QString& path, NoteSearchCache* cache)
{
    if (!cache)
        return ReadNoteSearchText(path);
    const QFileInfo info(path);
    const qint64 size = info.size();
    const qint64 modified = fileModified(info);
    NoteSearchText text;
    if (cache->lookup(path, size, modified, text))
        return text;
    text = ReadNoteSearchText(path);
    // A file that changed while it was read is not kept.
    const QFileInfo after(path);
    if (after.exists() && after.size() == size && fileModified(after) == modified && !text.needsTableEditor)
        cache->store(path, size, modified, text);
    return text;
}

// The note's texts as a search reads them (SearchForm); the note's own
// texts when that changes none of them.
class NoteSearchForms
{
public:
    // Keeps a reference to the note's text, not a copy, so the text must outlive this object and
    // the references forWord returns.
    NoteSearchForms(const NoteSearchText& text, bool caseless) : text_(text), caseless_(caseless) {}

    // Depends on the word only through its apostrophes, so at most two forms of a note are made,
    // each when first needed. A search for ten words therefore does not convert the note ten
    // times.
    const NoteSearchText& forWord(const QString& word)
    {
        const bool anyApostrophe = TakesAnyApostrophe(word);
        std::optional<NoteSearchText>& form = forms_[anyApostrophe ? 1 : 0];
        bool& same = same_[anyApostrophe ? 1 : 0];
        if (same)
            return text_;
        if (!form) {
            // Looks for the characters that make a converted copy necessary: U+0130 when case is
            // ignored, U+2019 when the word takes any apostrophe. If SearchForm comes to change
            // other characters, this test has to follow, or such texts would be searched
            // unconverted.
            const auto changes = [&](const QString& s) {
                return (caseless_ && s.contains(QChar(0x0130))) ||
                       (anyApostrophe && s.contains(QChar(0x2019)));
            };
            bool changed = changes(text_.title);
            for (const QStringList* list : {&text_.paragraphs, &text_.cells, &text_.diagramTexts})
                changed = changed || std::any_of(list->cbegin(), list->cend(), changes);
            if (!changed) {
                // Remembered so that later words of the same sort skip the scan as well as the
                // copy.
                same = true;
                return text_;
            }
            form = text_;
            form->title = SearchForm(form->title, caseless_, anyApostrophe);
            for (QStringList* list : {&form->paragraphs, &form->cells, &form->diagramTexts})
                for (QString& s : *list)
                    s = SearchForm(s, caseless_, anyApostrophe);
        }
        return *form;
    }

private:
    const NoteSearchText& text_;
    bool caseless_;
    // Index 1 is for words that take any apostrophe, index 0 for the others; same_ uses the same
    // order.
    std::optional<NoteSearchText> forms_[2];
    bool same_[2] = {false, false};
};

} // namespace

// ---- kinds, words ---------------------------------------------------------------------

SearchNoteKind SearchNoteKindOf(const QString& fileName)
{
    // Only the last four characters count, so a whole path works as well as a name. "A.RVF" gives
    // ".rvf", while "a.rvfenc" gives "fenc" and is no note.
    const QString ending = fileName.right(4).toLower();
    if (ending == QLatin1String(".rvf"))
        return SearchNoteKind::RichText;
    if (ending == QLatin1String(".tbl"))
        return SearchNoteKind::Table;
    if (ending == QLatin1String(".dgr"))
        return SearchNoteKind::Diagram;
    return SearchNoteKind::None;
}

// A quote opens a phrase only at the start of a part: ab"c d" gives the two words ab"c and d".
// Text right after a closing quote begins a new word, and a phrase without a closing quote runs to
// the end of the text.
QStringList GlobalSearchWords(const QString& text)
{
    QStringList words;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipSeparators = [&] {
        while (i < n && isSeparator(text.at(i)))
            ++i;
    };
    skipSeparators();
    while (i < n) {
        QString word;
        if (text.at(i) == QLatin1Char('"')) {
            // A quoted phrase up to the closing quote; "" stands for ".
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    // The pair must be tested before the closing quote. In "say ""hi""" the first
                    // two pairs become quote characters and the last single quote closes the
                    // phrase, giving say "hi".
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        word += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                word += text.at(i);
                ++i;
            }
            // Blanks and control characters inside the phrase count as one
            // blank each run, like the blanks between words.
            QString phrase;
            bool blank = false;
            for (QChar c : word) {
                if (isSeparator(c)) {
                    blank = true;
                    continue;
                }
                // The blank is written only when another character follows, so runs at either end
                // of the phrase vanish: "  a   b " becomes "a b".
                if (blank && !phrase.isEmpty())
                    phrase += QLatin1Char(' ');
                blank = false;
                phrase += c;
            }
            word = phrase;
        } else {
            const qsizetype start = i;
            while (i < n && !isSeparator(text.at(i)))
                ++i;
            word = text.mid(start, i - start);
        }
        // A pair of quotes with nothing or only blanks between them gives an empty word, which
        // must not reach the matchers.
        if (!word.isEmpty())
            words.append(word);
        skipSeparators();
    }
    return words;
}

QString GlobalSearchFindText(const QString& text)
{
    return GlobalSearchWords(text).join(QLatin1Char(' '));
}

// ---- the text of a note -----------------------------------------------------------------

qint64 NoteSearchText::characterCount() const
{
    // The extra one for each list entry gives empty paragraphs a cost too: a title of 3 characters
    // with the paragraphs "ab" and "" counts 3 + 3 + 1 = 7. The cache measures its limit with this
    // number.
    qint64 count = title.size();
    for (const QStringList* list : {&paragraphs, &cells, &diagramTexts})
        for (const QString& s : *list)
            count += s.size() + 1;
    return count;
}

NoteSearchText ReadNoteSearchText(const QString& path)
{
    NoteSearchText text;
    text.kind = SearchNoteKindOf(path);
    switch (text.kind) {
    case SearchNoteKind::RichText:
        readRichText(path, text);
        break;
    case SearchNoteKind::Table:
        readTable(path, text);
        break;
    case SearchNoteKind::Diagram:
        readDiagram(path, text);
        break;
    case SearchNoteKind::None:
        break;
    }
    // Done for all kinds in one place, because NoteSearchMatches composes the words but expects
    // the note's texts to be composed already.
    composeTexts(text);
    return text;
}

QString SearchComposed(const QString& text)
{
    return ComposedLetters(text);
}

NoteSearchText TableSearchText(const QString& title, const SheetModel& sheet)
{
    NoteSearchText text;
    text.kind = SearchNoteKind::Table;
    text.title = title;
    // Both loops start at 1, so row 0 and column 0 are left out of the search.
    for (int row = 1; row < sheet.rowCount(); ++row) {
        for (int col = 1; col < sheet.colCount(); ++col) {
            // A cell hidden under a merged area is not shown, and the
            // table's own search passes over it: a hit there alone would
            // list a table in which nothing can be found.
            if (sheet.cell(col, row).value.isEmpty() || sheet.isHiddenUnderMerge(col, row))
                continue;
            // The stored value decides whether a cell counts as empty, but the text searched is
            // the one shown.
            text.cells.append(sheet.displayText(col, row));
        }
    }
    composeTexts(text);
    return text;
}

// For the whole word "cat" in "concat cat", the match at 3 is touched by "n" and refused; the
// search goes on at 7 and accepts the second one. The word is expected with its no-break spaces
// already turned into blanks, as richTextContains does.
bool ParagraphContains(QStringView paragraph, QStringView word, bool matchCase, bool wholeWords)
{
    if (word.isEmpty())
        return false;
    qsizetype from = 0;
    // After a refused match at the very end, from is one past the size, and the loop must stop
    // there.
    while (from >= 0 && from <= paragraph.size()) {
        const qsizetype at =
            matchCase ? paragraph.indexOf(word, from, Qt::CaseSensitive) : indexIgnoringCase(paragraph, word, from);
        if (at < 0)
            return false;
        if (!wholeWords)
            return true;
        const qsizetype end = at + word.size();
        const bool touchedBefore = at > 0 && paragraph.at(at - 1).isLetterOrNumber();
        const bool touchedAfter = end < paragraph.size() && paragraph.at(end).isLetterOrNumber();
        if (!touchedBefore && !touchedAfter)
            return true;
        // The document's search goes on after the character that follows
        // the refused match.
        from = end + 1;
    }
    return false;
}

bool CellContains(QStringView cell, QStringView word, bool matchCase, bool wholeWords)
{
    if (word.isEmpty())
        return false;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = matchCase ? cell.indexOf(word, from, Qt::CaseSensitive) : indexIgnoringCase(cell, word, from);
        if (at < 0)
            return false;
        if (!wholeWords)
            return true;
        const qsizetype end = at + word.size();
        if (!(at > 0 && isGridWordChar(cell.at(at - 1))) && !(end < cell.size() && isGridWordChar(cell.at(end))))
            return true;
        // Goes on one character after the start of the refused match, not after its end as in
        // ParagraphContains. For the whole word "a-" in "xa-a-", the match at 1 is refused and the
        // one at 3 is found here, while ParagraphContains would go on at 4 and miss it.
        from = at + 1;
    }
}

bool DiagramTextContains(const QStringList& texts, const QString& word, bool matchCase)
{
    // The default locale lowers both sides; lowering only one by other rules could make equal
    // letters differ, as with the dotted and dotless i in Turkish.
    const QLocale locale;
    const QString wanted = matchCase ? word : locale.toLower(word);
    for (const QString& text : texts) {
        if ((matchCase ? text : locale.toLower(text)).contains(wanted, Qt::CaseSensitive))
            return true;
    }
    return false;
}

bool NoteSearchMatches(const NoteSearchText& text, const QString& name, const GlobalSearchOptions& typed)
{
    // The note's texts are composed when read; so are the words and the name.
    // Each word is then looked for in the texts as its search reads them.
    GlobalSearchOptions options = typed;
    const bool caseless = !options.matchCase;
    for (QString& word : options.words)
        word = SearchComposed(word);
    const QString fileName = SearchComposed(name);
    NoteSearchForms forms(text, caseless);
    // The word is formed without the apostrophe option; the choice that TakesAnyApostrophe makes
    // for it is applied to the text side, in forms and in nameHolds.
    const auto wordForm = [&](const QString& word) { return SearchForm(word, caseless, false); };
    const auto nameHolds = [&](const QString& word) {
        return fileNameContains(SearchForm(fileName, caseless, TakesAnyApostrophe(word)), wordForm(word));
    };
    switch (text.kind) {
    case SearchNoteKind::RichText:
        // Content and name are tested apart here. With all words needed, a rich-text note holding
        // "red" in its text and "blue" in its name does not match, whereas a table or diagram
        // does, since there each word may be found in either place.
        if (text.contentRead && wordsMatch(options, [&](const QString& word) {
                return richTextContains(forms.forWord(word), wordForm(word), options);
            }))
            return true;
        return wordsMatch(options, nameHolds);
    case SearchNoteKind::Table:
        return wordsMatch(options, [&](const QString& word) {
            return tableContains(forms.forWord(word), wordForm(word), options) || nameHolds(word);
        });
    case SearchNoteKind::Diagram:
        return wordsMatch(options, [&](const QString& word) {
            return DiagramTextContains(forms.forWord(word).diagramTexts, wordForm(word), options.matchCase) ||
                   nameHolds(word);
        });
    case SearchNoteKind::None:
        break;
    }
    return false;
}

// ---- files and captions -----------------------------------------------------------------

QStringList GlobalSearchFiles(const QString& folder, bool subfolders)
{
    QStringList files;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QString trimmed = name.trimmed();
        // The trimmed name is compared, so a folder called "." or ".." with blanks around it is
        // passed over together with its contents.
        if (trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
            continue;
        if (entry.isDir()) {
            // Not entering linked folders keeps the recursion from running in a circle through a
            // link to a parent folder.
            if (subfolders && !entry.isSymLink())
                files += GlobalSearchFiles(entry.filePath(), true);
            // Also reached when subfolders are not wanted, so a folder named "x.rvf" is never
            // listed as a note.
            continue;
        }
        // As in the note tree, only regular files (or links to them) are
        // notes: no pipe, socket or device.
        if (entry.isFile() && SearchNoteKindOf(name) != SearchNoteKind::None)
            files.append(entry.filePath());
    }
    return files;
}

QString GlobalSearchCaption(const QString& path, const QString& notesFolder)
{
    QString folder = notesFolder;
    // A single "/" is left alone. Otherwise "/notes/" becomes "/notes", so that the slash added
    // below is not doubled.
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    QString caption = path;
    // The slash in the comparison keeps "/notesold/x.rvf" from counting as lying in "/notes". The
    // caption keeps its leading slash: "/notes/sub/x.RVF" gives "/sub/x.RVF" at this point.
    if (!folder.isEmpty() && path.startsWith(folder + QLatin1Char('/')))
        caption = path.mid(folder.size());
    // Directly in the notes folder: only the file name.
    if (caption.startsWith(QLatin1Char('/')) && caption.indexOf(QLatin1Char('/'), 1) < 0 && caption != path)
        caption = caption.mid(1);
    const qsizetype dot = caption.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder name and must not start the lowering.
    if (dot > caption.lastIndexOf(QLatin1Char('/')))
        caption = caption.left(dot) + caption.mid(dot).toLower();
    return caption;
}

// ---- the cache ------------------------------------------------------------------------------

NoteSearchCache::NoteSearchCache(qint64 characterLimit) : limit_(characterLimit) {}

// Size and time must both be equal, not merely newer, so a file replaced by an older copy is read
// again. On a miss the caller's text is left untouched.
bool NoteSearchCache::lookup(const QString& path, qint64 size, qint64 modified, NoteSearchText& text) const
{
    QMutexLocker locker(&mutex_);
    const auto it = entries_.constFind(path);
    if (it == entries_.constEnd() || it->size != size || it->modified != modified)
        return false;
    text = *it->text;
    return true;
}

void NoteSearchCache::store(const QString& path, qint64 size, qint64 modified, const NoteSearchText& text)
{
    // Counted before the lock is taken, so that other threads do not wait while a long note is
    // measured.
    const qint64 characters = text.characterCount();
    QMutexLocker locker(&mutex_);
    const auto it = entries_.find(path);
    if (it != entries_.end()) {
        // The old entry's count must come off before the entry is erased. The old text goes even
        // if the new one then does not fit.
        characters_ -= it->text->characterCount();
        entries_.erase(it);
    }
    // Nothing is evicted to make room. With a limit of 100 and 90 held, a text of 10 is kept and
    // one of 20 is not; that file is then read again by the next search.
    if (characters_ + characters > limit_)
        return;
    characters_ += characters;
    entries_.insert(path, Entry{size, modified, std::make_shared<const NoteSearchText>(text)});
}

void NoteSearchCache::clear()
{
    QMutexLocker locker(&mutex_);
    entries_.clear();
    // Has to be reset together with the entries, or the cache would go on refusing texts as if it
    // were full.
    characters_ = 0;
}

int NoteSearchCache::count() const
{
    QMutexLocker locker(&mutex_);
    return int(entries_.size());
}

// ---- the search ------------------------------------------------------------------------------

QList<GlobalSearchHit> RunGlobalSearch(const QString& startFolder, GlobalSearchScope scope,
                                       const GlobalSearchOptions& options, NoteSearchCache* cache,
                                       const std::atomic<bool>* cancel, int threads)
{
    QList<GlobalSearchHit> hits;
    if (options.words.isEmpty() || startFolder.isEmpty())
        return hits;
    const QStringList files = GlobalSearchFiles(startFolder, scope != GlobalSearchScope::FolderAlone);
    if (files.isEmpty())
        return hits;

    // 0 not matched, 1 matched, 2 for the table editor.
    std::vector<unsigned char> outcome(size_t(files.size()), 0);
    // Hands each index to exactly one thread, so the threads write to separate elements of outcome
    // and need no lock there.
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        // The flag is looked at between files only, so a cancelled search still finishes the file
        // each thread is working on.
        while (!(cancel && cancel->load())) {
            const qsizetype index = next.fetch_add(1);
            if (index >= files.size())
                return;
            const QString& path = files.at(index);
            const NoteSearchText text = searchTextOf(path, cache);
            if (text.needsTableEditor)
                outcome[size_t(index)] = 2;
            else if (NoteSearchMatches(text, QFileInfo(path).fileName(), options))
                outcome[size_t(index)] = 1;
        }
    };
    if (threads <= 0)
        threads = std::max(1, QThread::idealThreadCount());
    // No more threads than files; the list is not empty here, so at least one remains.
    threads = int(std::min<qsizetype>(threads, files.size()));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does its share through work() below; with one thread
    // the pool stays empty.
    for (int i = 1; i < threads; ++i)
        pool.emplace_back(work);
    work();
    // The threads use local variables by reference, so all must have ended before outcome is read
    // or the function returns.
    for (std::thread& t : pool)
        t.join();

    // Walks the files by index, so the hits keep the listing order whichever thread finished
    // first.
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (outcome[size_t(i)] == 0)
            continue;
        GlobalSearchHit hit;
        hit.path = files.at(i);
        hit.kind = SearchNoteKindOf(hit.path);
        hit.needsTableEditor = outcome[size_t(i)] == 2;
        hits.append(hit);
    }
    return hits;
}

// ---- the runner --------------------------------------------------------------------------------

GlobalSearchRunner::GlobalSearchRunner(QObject* parent) : QObject(parent) {}

// The worker uses cache_ and this, and destroying a joinable std::thread ends the program, so it
// must be stopped before the members go.
GlobalSearchRunner::~GlobalSearchRunner()
{
    stopWorker();
}

// The flag is set before the join, which would otherwise wait for the whole search. The caller is
// blocked until the files in hand are done.
void GlobalSearchRunner::stopWorker()
{
    if (cancel_)
        cancel_->store(true);
    if (worker_.joinable())
        worker_.join();
    running_ = false;
}

void GlobalSearchRunner::cancel()
{
    stopWorker();
}

quint64 GlobalSearchRunner::start(const QString& startFolder, GlobalSearchScope scope,
                                  const GlobalSearchOptions& options)
{
    NoteSearchCache* cache = &cache_;
    // The old worker must be gone before number_, cancel_ and worker_ change; assigning to a
    // std::thread that is still joinable would end the program.
    stopWorker();
    // The sheet support is installed once, here on the owner's thread,
    // before any worker reads a table.
    InstallSheetSupport();
    const quint64 number = ++number_;
    // Each search gets its own flag. Reusing one would clear the cancelled state that a result
    // still waiting in the event queue has to see.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    running_ = true;
    std::shared_ptr<std::atomic<bool>> cancelled = cancel_;
    // The arguments are captured by value, as the caller's may be gone before the worker reads
    // them; the shared pointer keeps the flag alive for the worker and the queued call.
    worker_ = std::thread([this, startFolder, scope, options, cache, cancelled, number] {
        const QList<GlobalSearchHit> hits = RunGlobalSearch(startFolder, scope, options, cache, cancelled.get());
        if (cancelled->load())
            return;
        // Queued to the runner's thread, so running_ and number_ are not touched by the worker and
        // need no lock. Qt drops the call if the runner is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, hits, number, cancelled] {
                // Checked a second time because the search may be cancelled or replaced after the
                // result was posted but before it is delivered.
                if (cancelled->load() || number != number_)
                    return;
                // Cleared before the signal, so that a slot sees the runner as idle and a search
                // started from that slot is not marked as finished afterwards.
                running_ = false;
                emit finished(number, hits);
            },
            Qt::QueuedConnection);
    });
    return number;
}

// Must run on the runner's thread, since the result is delivered by the events processed here;
// slots may therefore run during the wait. It also returns true when nothing is running or the
// search was cancelled, so true does not prove that finished was sent. A time of -1 waits without
// limit.
bool GlobalSearchRunner::waitForFinished(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (running_) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A short sleep keeps the loop from using a whole core while no events are pending.
        if (running_)
            QThread::msleep(1);
    }
    return true;
}

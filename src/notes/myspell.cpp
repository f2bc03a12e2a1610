/*
 * Finds the words of a text, judges them against a Hunspell dictionary and the user's own words,
 * and offers the result as red underlines, as a walk through the document with a dialog, and as a
 * lookup at one position. SpellWords cuts the text and MisspeltWords passes the pieces to
 * IsCorrect; the underlines, the lookup and the walk all build on MisspeltWords. SpellChecker()
 * hands out one shared checker, loaded at its first use. Its revision counters tell the
 * highlighters that their marks may be out of date, but marks follow a change only once
 * RefreshLiveSpelling is called.
 */
#include "myspell.h"

#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "qvrichedit.h"

#include <hunspell.hxx>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// ---------------------------------------------------------------------------
// Words
// ---------------------------------------------------------------------------

namespace {

constexpr QChar TypographicApostrophe(0x2019);
// The modifier letter apostrophe, which some keyboards and fonts give for
// the apostrophe; a letter by its category, but it stands where the
// apostrophe stands.
constexpr QChar LetterApostrophe(0x02BC);

bool isApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == TypographicApostrophe || c == LetterApostrophe;
}

bool isWordChar(QChar c)
{
    // Combining marks count, so a letter followed by a separate accent stays in one word. The
    // apostrophe test is needed because LetterApostrophe would pass as a letter and could then
    // start or end a word.
    return (c.isLetterOrNumber() || c.isMark()) && !isApostrophe(c);
}

constexpr QChar SoftHyphen(0x00AD);

// Characters that belong to a word only between two of its letters: the
// apostrophe ("it's"), the hyphen of a compound ("E-Mail") and the soft
// hyphen, which marks where a word may break.
bool isInnerWordChar(QChar c)
{
    return isApostrophe(c) || c == QLatin1Char('-') || c == SoftHyphen;
}

bool looksLikeAddress(QStringView chunk)
{
    // "www." also after an opening bracket or quote.
    qsizetype first = 0;
    while (first < chunk.size() && !chunk.at(first).isLetterOrNumber())
        ++first;
    // "://" and "@" are looked for anywhere in the chunk, so a hit takes the whole chunk out of
    // checking, with any ordinary words joined to it.
    return chunk.contains(QLatin1String("://")) || chunk.contains(QLatin1Char('@')) ||
           chunk.mid(first).startsWith(QLatin1String("www."), Qt::CaseInsensitive);
}

// The other apostrophes as the straight one, for dictionaries that know
// only that one (or whose encoding cannot write the others).
QString withStraightApostrophes(QString word)
{
    return word.replace(TypographicApostrophe, QLatin1Char('\''))
        .replace(LetterApostrophe, QLatin1Char('\''));
}

bool hasOtherApostrophes(const QString& word)
{
    return word.contains(TypographicApostrophe) || word.contains(LetterApostrophe);
}

} // namespace

// Returns start and length in QChar units of the given text, in rising order and without overlap.
// For "it's (E-Mail)" the chunks start at 0 and 5, and the result is {0, 4} and {6, 6}: the
// bracket is left out, the hyphen is kept.
QList<SpellWord> SpellWords(const QString& text)
{
    QList<SpellWord> words;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        // One chunk between blanks.
        while (i < n && text.at(i).isSpace())
            ++i;
        const int chunkStart = i;
        while (i < n && !text.at(i).isSpace())
            ++i;
        const QStringView chunk = QStringView(text).mid(chunkStart, i - chunkStart);
        // An empty chunk comes from blanks at the end of the text.
        if (chunk.isEmpty() || looksLikeAddress(chunk))
            continue;
        int j = 0;
        const int m = int(chunk.size());
        while (j < m) {
            while (j < m && !isWordChar(chunk.at(j)))
                ++j;
            const int start = j;
            // An inner character is taken only with a word character after it and at least one
            // character of the word before it. So "dogs'" gives "dogs", and "a--b" gives "a" and
            // "b". The bound j + 1 < m keeps the look ahead inside the chunk.
            while (j < m && (isWordChar(chunk.at(j)) || (isInnerWordChar(chunk.at(j)) && j + 1 < m &&
                                                         isWordChar(chunk.at(j + 1)) && j > start)))
                ++j;
            // j equals start only when the chunk ran out in punctuation.
            if (j > start)
                words.append({chunkStart + start, j - start});
        }
    }
    return words;
}

// ---------------------------------------------------------------------------
// Checker
// ---------------------------------------------------------------------------

namespace {

QString dictionaryBase(const QString& folder, const QString& name)
{
    return IncludeTrailingSlash(folder) + name;
}

// Hunspell names some encodings differently from the converters.
QByteArray converterName(QByteArray encoding)
{
    // Capitals make the prefix tests below work for any spelling, and encode and decode compare
    // the result with "UTF-8" exactly.
    encoding = encoding.trimmed().toUpper();
    // "ISO8859-15" becomes "ISO-8859-15": the eight characters of the prefix are exchanged and the
    // number is kept.
    if (encoding.startsWith("ISO8859-"))
        encoding = "ISO-8859-" + encoding.mid(8);
    // "microsoft-cp1251" arrives here in capitals and becomes "windows-1251".
    if (encoding.startsWith("MICROSOFT-CP"))
        encoding = "windows-" + encoding.mid(12);
    // A dictionary that names no encoding is in ISO-8859-1, which is Hunspell's default.
    if (encoding.isEmpty())
        encoding = "ISO-8859-1";
    return encoding;
}

// Hunspell refuses a word list whose first line is not its word count (an
// empty or truncated file): with it every word would be wrong.
bool hasWordCount(const QString& dicFile)
{
    QFile file(dicFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The count stands at the start of the first line, so a short read is enough even if the file
    // is one endless line.
    QByteArray line = file.readLine(256);
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    line = line.trimmed();
    qsizetype digits = 0;
    while (digits < line.size() && line.at(digits) >= '0' && line.at(digits) <= '9')
        ++digits;
    // Only the leading digits count: "62118 words" gives 62118. A line starting with a letter
    // gives an empty string, which converts to 0 and is refused; so is a number too large for the
    // type.
    return line.left(digits).toLongLong() > 0;
}

// The user's word file, one word a line. Each line is read as UTF-8 when it
// is UTF-8, else in the ANSI code page: a word written into the file by an
// editor of another encoding neither garbles the other words nor has them
// written back garbled. A file with a UTF-16 mark is decoded whole. False
// when the file is missing or cannot be read.
bool loadUserWordLines(const QString& fileName, QStringList& lines)
{
    lines.clear();
    QByteArray bytes;
    if (!LoadFileBytes(fileName, bytes))
        return false;
    const TByteOrderMark mark = DetectByteOrderMark(bytes);
    if (mark == TByteOrderMark::Utf16LE || mark == TByteOrderMark::Utf16BE) {
        const QString text = DecodeTextBytes(bytes);
        // The pair is replaced before the single CR; the other way round each CR LF would turn
        // into two line ends.
        lines = QString(text)
                    .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                    .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                    .split(QLatin1Char('\n'));
        return true;
    }
    // The mark is cut off here so that it cannot become part of the first word.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        // Lines are cut on the raw bytes, before decoding, so that each can be decoded by itself.
        // In UTF-8 the bytes of CR and LF do not occur inside a longer character.
        if (c != '\r' && c != '\n')
            continue;
        lines << DecodeTextBytes(bytes.mid(start, i - start));
        // CR LF is one line end: in "a\r\nb" the CR at 1 ends the line "a", i steps to 2 and the
        // next line starts at 3.
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    // The last line may have no line end.
    if (start < n)
        lines << DecodeTextBytes(bytes.mid(start));
    return true;
}

} // namespace

TSpellChecker::TSpellChecker() = default;
// Defined here because deleting the Hunspell object needs its full type, which hunspell.hxx brings
// in.
TSpellChecker::~TSpellChecker() = default;

// Takes the first folder that holds a usable pair of .aff and .dic files. Everything of the
// previous load goes first, ignored words included, so after a failed load there is no dictionary
// and IsCorrect accepts every word.
bool TSpellChecker::Load(const QStringList& dictionaryFolders, const TSpellOptions& options,
                         const QString& userDictionary)
{
    hunspell_.reset();
    cache_.clear();
    ignored_.clear();
    userWords_.clear();
    userForms_.clear();
    dictionaryFile_.clear();
    options_ = options;
    userDictionary_ = userDictionary;
    // Both counters rise even when the load fails below, so the highlighters mark their documents
    // anew and old marks go away.
    ++revision_;
    ++loadRevision_;
    const QString name = options.MainDictionary;
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QString& folder : dictionaryFolders) {
        if (folder.isEmpty())
            continue;
        const QString base = dictionaryBase(folder, name);
        // An unusable pair does not end the search: the same name is tried in the next folder.
        if (!QFileInfo(base + QStringLiteral(".aff")).isFile() ||
            !QFileInfo(base + QStringLiteral(".dic")).isFile() ||
            !hasWordCount(base + QStringLiteral(".dic")))
            continue;
        hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(base + QStringLiteral(".aff")).constData(),
                                               QFile::encodeName(base + QStringLiteral(".dic")).constData());
        // Must be set before the first learn(), which encodes the user's words for Hunspell.
        encoding_ = converterName(QByteArray(hunspell_->get_dict_encoding().c_str()));
        dictionaryFile_ = base + QStringLiteral(".dic");
        break;
    }
    // Without a dictionary the user's words are not read either.
    if (!hunspell_)
        return false;
    QStringList lines;
    if (!userDictionary.isEmpty() && loadUserWordLines(userDictionary, lines))
        userWords_ = userWordsOf(lines);
    for (const QString& word : userWords_)
        learn(word);
    return true;
}

// Words are compared in their checked form but with their case, so "Haus" and "haus" both stay.
// The order of first appearance is kept because AddWord writes this list back to the file.
QStringList TSpellChecker::userWordsOf(const QStringList& lines)
{
    // One word a line; blank lines and repeated words (a file edited by
    // hand) are passed over.
    QStringList words;
    QSet<QString> seen;
    for (const QString& line : lines) {
        const QString word = CheckedForm(line.trimmed());
        if (word.isEmpty() || seen.contains(word))
            continue;
        seen.insert(word);
        words.append(word);
    }
    return words;
}

// The form under which words are compared and stored: user words, ignored words, cache entries and
// the "change all" table use it. It can differ in length from the text it came from, so positions
// must be taken from the original text.
QString TSpellChecker::CheckedForm(const QString& word)
{
    QString form = word;
    form.remove(SoftHyphen);
    // The ligatures of Latin letters (text copied from a PDF or a typeset
    // book: "ﬁle", "ﬂower") are checked as the letters they stand for.
    for (qsizetype i = form.size() - 1; i >= 0; --i) {
        // The loop runs from the end because a replacement can be longer than one character: only
        // the part already handled shifts. "ﬁle" with three characters becomes "file" with four.
        const char16_t c = form.at(i).unicode();
        if (c >= 0xFB00 && c <= 0xFB06)
            form.replace(i, 1, form.at(i).decomposition());
    }
    // Composition makes "e" followed by a separate acute accent the same as the single character
    // "é".
    return form.normalized(QString::NormalizationForm_C);
}

// Tests by a round trip: a character the encoding lacks does not come back as itself. A Cyrillic
// word fails this way with an ISO-8859-1 dictionary.
bool TSpellChecker::encodable(const QString& word) const
{
    return decode(encode(word).toStdString()) == word;
}

// Needs a loaded dictionary, as hunspell_ is used without a test; IsCorrect returns before this
// when there is none.
bool TSpellChecker::spells(const QString& word)
{
    // A word the dictionary's encoding cannot write is not in it.
    return encodable(word) && hunspell_->spell(encode(word).toStdString());
}

void TSpellChecker::learn(const QString& word)
{
    // The user's words count in the forms the dictionary would accept for
    // them: as written, in capitals, and capitalized when written in small
    // letters (at the start of a sentence). The dictionary learns them too
    // when its encoding can write them, for its suggestions.
    // A word with a typographic apostrophe counts with the straight one as
    // well, as the dictionary's words do (and the other way round, see
    // IsCorrect).
    QStringList spellings = {word};
    if (hasOtherApostrophes(word))
        spellings << withStraightApostrophes(word);
    // "haus" is stored as "haus", "HAUS" and "Haus". "eBook" is stored as "eBook" and "EBOOK"
    // only, since it is not all in small letters.
    for (const QString& spelling : std::as_const(spellings)) {
        userForms_.insert(spelling);
        userForms_.insert(spelling.toUpper());
        if (spelling == spelling.toLower() && !spelling.isEmpty())
            userForms_.insert(spelling.left(1).toUpper() + spelling.mid(1));
        // This add reaches only the dictionary in memory, not the .dic file. The forms above work
        // without it, so learn() may run with no dictionary loaded.
        if (hunspell_ && encodable(spelling))
            hunspell_->add(encode(spelling).toStdString());
    }
}

QByteArray TSpellChecker::encode(const QString& word) const
{
    if (encoding_ == "UTF-8")
        return word.toUtf8();
    QStringEncoder encoder(encoding_.constData());
    // An encoding the converters do not know falls back to Latin-1. decode must make the same
    // choices, as the round trip in encodable rests on the two matching.
    if (!encoder.isValid())
        return word.toLatin1();
    return encoder.encode(word);
}

QString TSpellChecker::decode(const std::string& bytes) const
{
    const QByteArray data = QByteArray::fromStdString(bytes);
    if (encoding_ == "UTF-8")
        return QString::fromUtf8(data);
    QStringDecoder decoder(encoding_.constData());
    if (!decoder.isValid())
        return QString::fromLatin1(data);
    return decoder.decode(data);
}

// The order matters: ignored words, the user's words and the exemptions by option come before the
// cache and Hunspell. Their results are not cached; only a real lookup is.
bool TSpellChecker::IsCorrect(const QString& text)
{
    if (!hunspell_)
        return true;
    const QString word = CheckedForm(text);
    // Words ignored count in any case: the one ignored in the middle of a
    // sentence also at the start of the next, or in capitals.
    if (word.isEmpty() || ignored_.contains(word.toCaseFolded()) || userForms_.contains(word))
        return true;
    // Covers a word ignored or added with the straight apostrophe and met in the text with another
    // one. The opposite case was settled when the word was stored, under both spellings.
    if (hasOtherApostrophes(word)) {
        const QString straight = withStraightApostrophes(word);
        if (ignored_.contains(straight.toCaseFolded()) || userForms_.contains(straight))
            return true;
    }
    if (options_.IgnoreWithDigits &&
        std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); }))
        return true;
    // The comparison with the small letters leaves out text without case, such as "2024", where
    // both conversions change nothing. A single capital letter is still looked up.
    if (options_.IgnoreUpperCase && word.size() > 1 && word == word.toUpper() && word != word.toLower())
        return true;
    // Very long runs of letters count as right rather than being handed to Hunspell; Suggestions
    // has the same limit.
    if (word.size() > 100)
        return true;
    // The cached result holds only for the present dictionary, options and word lists, so whatever
    // changes one of them must clear the cache, as Load, AddWord and IgnoreAll do.
    auto cached = cache_.constFind(word);
    if (cached != cache_.constEnd())
        return cached.value();
    bool correct = spells(word);
    if (!correct && hasOtherApostrophes(word))
        correct = spells(withStraightApostrophes(word));
    // A compound with hyphens the dictionary does not know as a whole is
    // right when each of its parts is.
    if (!correct && word.contains(QLatin1Char('-'))) {
        // The parts hold no hyphen, so the recursion goes one level deep. Each part passes all the
        // rules above, the user's and the ignored words included. The calls insert into cache_, so
        // the iterator found above must not be used after this point.
        const QStringList parts = word.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        correct = !parts.isEmpty() && std::all_of(parts.begin(), parts.end(),
                                                  [this](const QString& part) { return IsCorrect(part); });
    }
    // Keeps memory bounded in long sessions: the cache is emptied as a whole and fills again as
    // words are met.
    if (cache_.size() > 200000)
        cache_.clear();
    cache_.insert(word, correct);
    return correct;
}

// A wrong compound is reported by its wrong parts, not as a whole, so that marks and suggestions
// concern only the part at fault.
QList<SpellWord> TSpellChecker::MisspeltWords(const QString& text)
{
    QList<SpellWord> misspelt;
    for (const SpellWord& word : SpellWords(text)) {
        const QString found = text.mid(word.start, word.length);
        if (IsCorrect(found))
            continue;
        if (!found.contains(QLatin1Char('-'))) {
            misspelt.append(word);
            continue;
        }
        int partStart = 0;
        // Runs one step past the last character so that the end closes the last part as a hyphen
        // would. In "good-wrod" i = 4 closes "good", which is right, and i = 9 closes "wrod",
        // reported at word.start + 5 with length 4.
        for (int i = 0; i <= found.size(); ++i) {
            if (i < found.size() && found.at(i) != QLatin1Char('-'))
                continue;
            // The first test passes over empty parts.
            if (i > partStart && !IsCorrect(found.mid(partStart, i - partStart)))
                misspelt.append({word.start + partStart, i - partStart});
            partStart = i + 1;
        }
    }
    return misspelt;
}

QStringList TSpellChecker::Suggestions(const QString& text, int max)
{
    QStringList result;
    QString word = CheckedForm(text);
    // A second try for dictionaries whose encoding lacks only the typographic apostrophe; a word
    // that still cannot be written gets no suggestions.
    if (!encodable(word))
        word = withStraightApostrophes(word);
    if (!hunspell_ || word.isEmpty() || word.size() > 100 || !encodable(word))
        return result;
    // A word written with typographic apostrophes gets its suggestions with
    // them too (the dictionary may give the straight one).
    QChar apostrophe;
    // A text with a straight apostrophe, or with none at all, leaves this null, and the
    // suggestions stay as the dictionary gives them.
    if (!text.contains(QLatin1Char('\'')))
        apostrophe = text.contains(TypographicApostrophe) ? TypographicApostrophe
                     : text.contains(LetterApostrophe)    ? LetterApostrophe
                                                          : QChar();
    for (const std::string& suggestion : hunspell_->suggest(encode(word).toStdString())) {
        if (result.size() >= max)
            break;
        QString decoded = decode(suggestion);
        if (!apostrophe.isNull())
            decoded.replace(QLatin1Char('\''), apostrophe);
        // Compared after the exchange, because two suggestions that differ only in their
        // apostrophe have become equal by now.
        if (!result.contains(decoded))
            result.append(decoded);
    }
    return result;
}

// True means that the user's file holds the word, whether it was there before or has just been
// written. After the first test the word is learnt in any case, so it counts as right for this
// session even when false is returned.
bool TSpellChecker::AddWord(const QString& word)
{
    const QString trimmed = CheckedForm(word.trimmed());
    // A line break inside the word would split it into two entries of the file.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('\n')) || trimmed.contains(QLatin1Char('\r')))
        return false;
    // Only the general revision rises, not the load revision: a highlighter then knows that marks
    // can only disappear.
    ++revision_;
    // A compound's result may rest on this word.
    cache_.clear();
    learn(trimmed);
    // With no user file the word lives in memory until the next Load.
    if (userDictionary_.isEmpty()) {
        if (!userWords_.contains(trimmed))
            userWords_.append(trimmed);
        return false;
    }
    // The file may have been edited by hand since it was read: the words it
    // holds now are kept (and known from now on), the new one is added.
    QStringList lines;
    // A file that is there but cannot be read must not be written over, or its words would be
    // lost. A missing file is no error: lines stays empty and the file is created below.
    if (!loadUserWordLines(userDictionary_, lines) && QFileInfo::exists(userDictionary_))
        return false;
    userWords_ = userWordsOf(lines);
    // Words deleted from the file by hand stay accepted until the next Load, since nothing is
    // taken out of userForms_ here.
    for (const QString& known : std::as_const(userWords_))
        if (!userForms_.contains(known))
            learn(known);
    if (userWords_.contains(trimmed))
        return true;
    userWords_.append(trimmed);
    // The file is written as a whole from the cleaned list, so blank and repeated lines disappear
    // from it.
    return SaveTextFile(userDictionary_, userWords_.join(QLatin1String("\r\n")) + QLatin1String("\r\n"),
                        false);
}

// Ignored words are kept case-folded and only in memory. Load forgets them; ReloadSpellChecker can
// carry them over.
void TSpellChecker::IgnoreAll(const QString& word)
{
    const QString form = CheckedForm(word).toCaseFolded();
    if (form.isEmpty())
        return;
    ++revision_;
    cache_.clear();
    ignored_.insert(form);
    if (hasOtherApostrophes(form))
        ignored_.insert(withStraightApostrophes(form));
}

QStringList TSpellChecker::AvailableDictionaries(const QStringList& dictionaryFolders)
{
    QStringList names;
    for (const QString& folder : dictionaryFolders) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        const QStringList affixes = dir.entryList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable);
        for (const QString& affix : affixes) {
            // The complete base name cuts off only the last suffix, so "de.old.aff" is paired with
            // "de.old.dic".
            const QString name = QFileInfo(affix).completeBaseName();
            // The same word-count test as in Load, so an empty or truncated word list is not
            // offered. A name found in several folders is listed once; Load then uses the first
            // usable one.
            if (!names.contains(name) && dir.exists(name + QStringLiteral(".dic")) &&
                hasWordCount(dir.filePath(name + QStringLiteral(".dic"))))
                names.append(name);
        }
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

// ---------------------------------------------------------------------------
// Options and the program's checker
// ---------------------------------------------------------------------------

TSpellOptions ReadSpellOptions()
{
    // Values come in layers: the defaults of TSpellOptions, then the dictionary from the program's
    // settings or "en_US", then the lines of the options file. Without a readable file the first
    // two stand.
    TSpellOptions options;
    options.MainDictionary = SpellCheckerSettings.MainDictionary.isEmpty()
                                 ? QStringLiteral("en_US")
                                 : SpellCheckerSettings.MainDictionary;
    QStringList lines;
    if (SpellCheckerSettings.ConfigFileName.isEmpty() ||
        !LoadTextFileToStrings(SpellCheckerSettings.ConfigFileName, lines))
        return options;
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Passes over lines without "=" and lines with nothing before it.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // An empty dictionary name keeps the value set above. For the two switches anything but
        // "0" means on, an empty value too. When a key is repeated, the last line wins.
        if (key.compare(QLatin1String("MainDictionary"), Qt::CaseInsensitive) == 0 && !value.isEmpty())
            options.MainDictionary = value;
        else if (key.compare(QLatin1String("IgnoreUpperCase"), Qt::CaseInsensitive) == 0)
            options.IgnoreUpperCase = value != QLatin1String("0");
        else if (key.compare(QLatin1String("IgnoreWithDigits"), Qt::CaseInsensitive) == 0)
            options.IgnoreWithDigits = value != QLatin1String("0");
    }
    return options;
}

bool WriteSpellOptions(const TSpellOptions& options)
{
    if (SpellCheckerSettings.ConfigFileName.isEmpty())
        return false;
    // The arguments go in with one arg call, which fills all the places in a single pass; a "%2"
    // inside a dictionary name is therefore not taken for a place. The file is replaced as a
    // whole, so other lines in it are not kept.
    const QString text = QStringLiteral("MainDictionary=%1\r\nIgnoreUpperCase=%2\r\nIgnoreWithDigits=%3\r\n")
                             .arg(options.MainDictionary, BoolToStr01(options.IgnoreUpperCase),
                                  BoolToStr01(options.IgnoreWithDigits));
    return SaveTextFile(SpellCheckerSettings.ConfigFileName, text, false);
}

namespace {

// Kept outside SpellChecker() so that ReloadSpellChecker can ask for a new load.
bool checkerLoaded = false;

} // namespace

// The checker is the same object across reloads, so the pointers that highlighters hold to it stay
// valid.
TSpellChecker& SpellChecker()
{
    static TSpellChecker checker;
    if (!checkerLoaded) {
        // Set before the load and whatever its result: a missing dictionary is not searched for
        // again at each call, but only after ReloadSpellChecker.
        checkerLoaded = true;
        checker.Load(SpellCheckerSettings.DictionaryFolders, ReadSpellOptions(),
                     SpellCheckerSettings.UserDictionary);
    }
    return checker;
}

void ReloadSpellChecker(bool keepIgnoredWords)
{
    // The ignored words must be fetched before the reload, because Load clears them.
    const QList<QString> ignored = keepIgnoredWords ? SpellChecker().IgnoredWords() : QList<QString>();
    checkerLoaded = false;
    TSpellChecker& checker = SpellChecker();
    for (const QString& word : ignored)
        checker.IgnoreAll(word);
    // Comes last so that the documents are marked once, with the ignored words already back in
    // place.
    RefreshLiveSpelling();
}

// ---------------------------------------------------------------------------
// Live spelling
// ---------------------------------------------------------------------------

namespace {

// The entries are guarded pointers because a highlighter belongs to its document and is deleted
// with it; the entry then turns null and RefreshLiveSpelling removes it.
QList<QPointer<SpellHighlighter>>& liveHighlighters()
{
    static QList<QPointer<SpellHighlighter>> highlighters;
    return highlighters;
}

SpellHighlighter* highlighterOf(const QVRichEdit* editor)
{
    if (!editor)
        return nullptr;
    for (const QPointer<SpellHighlighter>& highlighter : liveHighlighters())
        if (highlighter && highlighter->document() == editor->document())
            return highlighter;
    return nullptr;
}

} // namespace

SpellHighlighter::SpellHighlighter(QTextDocument* document, TSpellChecker* checker)
    : QSyntaxHighlighter(document), checker_(checker)
{
    misspelt_.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    misspelt_.setUnderlineColor(Qt::red);
    // Starting from the present counters, RefreshIfChanged does nothing until the checker changes
    // again.
    revision_ = checker_->Revision();
    loadRevision_ = checker_->LoadRevision();
}

namespace {

// Marking every paragraph makes an editor's layout walk the document once
// per marked paragraph. While the document has no page size its layout
// ignores the changes; the size put back lays it out once.
struct PageSizeKeeper
{
    QPointer<QTextDocument> document;
    QSizeF size;
    bool held = false;
    void hold()
    {
        // A second hold would store the empty size as the one to put back.
        if (!document || held)
            return;
        size = document->pageSize();
        held = true;
        document->setPageSize(QSizeF(0, 0));
    }
    void release()
    {
        // A release without a hold does nothing, as the size was never taken.
        if (!document || !held)
            return;
        held = false;
        document->setPageSize(size);
    }
};

} // namespace

// Cheap when nothing has changed, as two numbers are compared. The general revision tells that
// something changed, the load revision whether the whole dictionary or its options did; then marks
// may also appear, and the whole document is marked again.
void SpellHighlighter::RefreshIfChanged()
{
    if (revision_ == checker_->Revision())
        return;
    revision_ = checker_->Revision();
    PageSizeKeeper keeper;
    keeper.document = document();
    if (loadRevision_ != checker_->LoadRevision()) {
        loadRevision_ = checker_->LoadRevision();
        keeper.hold();
        rehighlight();
        keeper.release();
        return;
    }
    // Only words were added or ignored since the last marking: marks can
    // only go away. Only the paragraphs with a mark whose word is right now
    // are marked again, not the whole note (a mark on a part of a compound
    // with hyphens: the compound may be right as a whole).
    QList<QTextBlock> stale;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        const QList<QTextLayout::FormatRange> ranges = layout->formats();
        if (ranges.isEmpty())
            continue;
        const QString text = block.text();
        const bool changed =
            std::any_of(ranges.begin(), ranges.end(), [&](const QTextLayout::FormatRange& range) {
                // A layout can carry formats that are not spelling marks; they say nothing about a
                // word.
                if (range.format.underlineStyle() != QTextCharFormat::SpellCheckUnderline)
                    return false;
                const int end = range.start + range.length;
                // A mark next to a hyphen may be one part of a compound, as "wrod" in "good-wrod".
                // Asking about the part alone would miss that the whole compound was added, so the
                // paragraph is marked again without asking.
                if ((range.start > 0 && text.at(range.start - 1) == QLatin1Char('-')) ||
                    (end < text.size() && text.at(end) == QLatin1Char('-')))
                    return true;
                return checker_->IsCorrect(text.mid(range.start, range.length));
            });
        // Paragraphs are collected first and marked after the loop, so the formats do not change
        // while they are being read.
        if (changed)
            stale.append(block);
    }
    if (stale.isEmpty())
        return;
    // The note is laid out once for all of them (PageSizeKeeper); when they
    // are many, the whole note is marked again.
    keeper.hold();
    if (stale.size() > 1000)
        rehighlight();
    else
        for (const QTextBlock& block : std::as_const(stale))
            rehighlightBlock(block);
    keeper.release();
}

// Qt calls this for one paragraph at a time, and word positions count from its start, as setFormat
// expects. No state passes from one paragraph to the next, which is why single paragraphs can be
// marked again.
void SpellHighlighter::highlightBlock(const QString& text)
{
    for (const SpellWord& word : checker_->MisspeltWords(text))
        setFormat(word.start, word.length, misspelt_);
}

void StartLiveSpelling(QVRichEdit* editor)
{
    // A second highlighter on the same document would check everything twice.
    if (!editor || highlighterOf(editor))
        return;
    // The marks change the layout only: the modified flag stays.
    const bool modified = editor->isModified();
    // The highlighter marks the whole document at the next idle moment (a
    // queued call); the page size is held around that call.
    auto keeper = std::make_shared<PageSizeKeeper>();
    keeper->document = editor->document();
    // Tied to the document, the queued calls are dropped if it is deleted first. The shared
    // pointer keeps the keeper alive after this function has returned.
    QMetaObject::invokeMethod(
        editor->document(), [keeper] { keeper->hold(); }, Qt::QueuedConnection);
    // Must stay between the two queued calls: they run in the order posted, so the size is held,
    // the highlighter's own queued marking runs, and the size is put back.
    auto* highlighter = new SpellHighlighter(editor->document(), &SpellChecker());
    QMetaObject::invokeMethod(
        editor->document(), [keeper] { keeper->release(); }, Qt::QueuedConnection);
    highlighter->setObjectName(QStringLiteral("liveSpelling"));
    liveHighlighters().append(highlighter);
    editor->setModified(modified);
}

// Deleting the highlighter takes its marks off the document, which changes the layout of the
// marked paragraphs; hence the page size is held and the modified flag put back here too.
void StopLiveSpelling(QVRichEdit* editor)
{
    SpellHighlighter* highlighter = highlighterOf(editor);
    if (!highlighter)
        return;
    const bool modified = editor->isModified();
    liveHighlighters().removeAll(highlighter);
    PageSizeKeeper keeper;
    keeper.document = editor->document();
    keeper.hold();
    delete highlighter;
    keeper.release();
    editor->setModified(modified);
}

bool IsLiveSpelling(const QVRichEdit* editor)
{
    return highlighterOf(editor) != nullptr;
}

// Has to be called after words were added or ignored, as the checker itself does not notify the
// highlighters.
void RefreshLiveSpelling()
{
    liveHighlighters().removeAll(nullptr);
    for (const QPointer<SpellHighlighter>& highlighter : liveHighlighters())
        if (highlighter)
            highlighter->RefreshIfChanged();
}

namespace {

constexpr char MenuPositionProperty[] = "qvSpellingMenuPosition";

// What the menu position was given for: the caret, the selection's other
// end and the text as they were.
QList<QVariant> menuPositionState(const QVRichEdit* editor)
{
    const QTextCursor cursor = editor->textCursor();
    // The document's revision stands for its text, as it changes with each edit.
    return {cursor.position(), cursor.anchor(), editor->document()->revision()};
}

} // namespace

void SetSpellingMenuPosition(QVRichEdit* editor, int position)
{
    // Stored as four values: the position, then the three of menuPositionState.
    if (editor)
        editor->setProperty(MenuPositionProperty, QList<QVariant>{position} + menuPositionState(editor));
}

int SpellingMenuPosition(const QVRichEdit* editor)
{
    if (!editor)
        return 0;
    const QList<QVariant> stored = editor->property(MenuPositionProperty).toList();
    // Once the caret, the selection or the text has changed, the stored position no longer applies
    // and the caret counts. A property never set gives an empty list and fails the size test.
    if (stored.size() == 4 && stored.mid(1) == menuPositionState(editor))
        return stored.at(0).toInt();
    return editor->caretPosition();
}

// Position and *start count from the start of the document. start and length may be null and are
// written only when a word is found; the word is returned as it stands in the text.
QString MisspeltWordAt(const QVRichEdit* editor, int position, int* start, int* length)
{
    if (!editor)
        return {};
    const QTextBlock block = editor->document()->findBlock(position);
    if (!block.isValid())
        return {};
    const QString text = block.text();
    const int inBlock = position - block.position();
    for (const SpellWord& word : SpellChecker().MisspeltWords(text)) {
        // Both ends belong to the word, so a caret right behind the last letter still finds it: a
        // word at 4 with length 5 answers to 4 up to 9.
        if (inBlock < word.start || inBlock > word.start + word.length)
            continue;
        const QString found = text.mid(word.start, word.length);
        if (start)
            *start = block.position() + word.start;
        if (length)
            *length = word.length;
        return found;
    }
    return {};
}

// ---------------------------------------------------------------------------
// The walk
// ---------------------------------------------------------------------------

SpellCheckRun::SpellCheckRun(QTextDocument* document, TSpellChecker* checker, bool allowChanges)
    : document_(document), checker_(checker), allowChanges_(allowChanges)
{
}

// Stops at the next word the user must decide on. Words with a stored replacement are changed
// without stopping, unless changes are not allowed; then they are shown like the others.
bool SpellCheckRun::Next()
{
    for (;;) {
        if (!findNext())
            return false;
        // Looked up in checked form, so the same word with a soft hyphen or a ligature in it gets
        // the same replacement.
        auto change = changeAll_->constFind(TSpellChecker::CheckedForm(word_));
        if (change == changeAll_->constEnd() || !allowChanges_)
            return true;
        // A word chosen with "change all" before: changed on the way.
        replaceCurrent(change.value());
    }
}

bool SpellCheckRun::findNext()
{
    // Cleared first, so that after the end of the text there is no current word and replaceCurrent
    // refuses to act.
    word_.clear();
    start_ = -1;
    for (QTextBlock block = document_->findBlock(position_); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (const SpellWord& word : checker_->MisspeltWords(text)) {
            const int start = block.position() + word.start;
            // The paragraph is read anew at each step, because a replacement may have shifted its
            // words; those before position_ have been dealt with.
            if (start < position_)
                continue;
            const QString found = text.mid(word.start, word.length);
            start_ = start;
            word_ = found;
            position_ = start;
            return true;
        }
        position_ = block.position() + block.length();
    }
    // characterCount includes the final paragraph end, so one less is the last valid cursor
    // position. A further call from there finds nothing.
    position_ = qMax(0, document_->characterCount() - 1);
    return false;
}

QStringList SpellCheckRun::Suggestions() const
{
    return checker_->Suggestions(word_);
}

void SpellCheckRun::Ignore()
{
    position_ = start_ + Length();
}

void SpellCheckRun::IgnoreAll()
{
    // The word goes into the checker itself, so it is accepted beyond this walk as well.
    checker_->IgnoreAll(word_);
    Ignore();
}

bool SpellCheckRun::Add()
{
    const bool ok = checker_->AddWord(word_);
    // The walk goes on even when the word could not be saved; the result only tells whether the
    // user's file holds it.
    Ignore();
    return ok;
}

bool SpellCheckRun::replaceCurrent(const QString& replacement)
{
    if (!allowChanges_ || start_ < 0)
        return false;
    QTextCursor cursor(document_);
    cursor.setPosition(start_);
    cursor.setPosition(start_ + Length(), QTextCursor::KeepAnchor);
    // The text may have been changed since the word was found; something else at this place must
    // not be overwritten.
    if (cursor.selectedText() != word_)
        return false;
    cursor.insertText(replacement);
    // Continues behind the replacement, so it is not checked itself, and a misspelt replacement
    // cannot hold the walk in place.
    position_ = start_ + int(replacement.size());
    changed_ = true;
    return true;
}

bool SpellCheckRun::Change(const QString& replacement)
{
    if (replaceCurrent(replacement))
        return true;
    // Skipping the word keeps the walk moving; otherwise Next would find it again.
    Ignore();
    return false;
}

bool SpellCheckRun::ChangeAll(const QString& replacement)
{
    if (!allowChanges_) {
        Ignore();
        return false;
    }
    // Stored for the later finds in Next. The key keeps its case, so a choice made for "teh" does
    // not touch "Teh".
    changeAll_->insert(TSpellChecker::CheckedForm(word_), replacement);
    return replaceCurrent(replacement);
}

// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------

TdlgSpelling::TdlgSpelling(SpellCheckRun* run, std::function<void(int, int)> showWord, QWidget* parent)
    : QDialog(parent), run_(run), showWord_(std::move(showWord))
{
    setObjectName(QStringLiteral("dlgSpelling"));
    setWindowTitle(GetText(3200));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(GetText(3201), this), 0, 0);
    lblWord_ = new QLabel(this);
    QFont bold = lblWord_->font();
    bold.setBold(true);
    lblWord_->setFont(bold);
    lblWord_->setTextFormat(Qt::PlainText);
    layout->addWidget(lblWord_, 0, 1);
    layout->addWidget(new QLabel(GetText(3202), this), 1, 0);
    dfChangeTo = new QLineEdit(this);
    dfChangeTo->setObjectName(QStringLiteral("dfChangeTo"));
    layout->addWidget(dfChangeTo, 1, 1);
    layout->addWidget(new QLabel(GetText(3203), this), 2, 0, Qt::AlignTop);
    lbSuggestions = new QListWidget(this);
    lbSuggestions->setObjectName(QStringLiteral("lbSuggestions"));
    layout->addWidget(lbSuggestions, 2, 1);
    // Connected before the dialog is filled, so moving through the list also overwrites what was
    // typed in the field.
    connect(lbSuggestions, &QListWidget::currentTextChanged, dfChangeTo, &QLineEdit::setText);
    connect(lbSuggestions, &QListWidget::itemDoubleClicked, this, [this] { ChangeClick(); });

    auto* buttons = new QVBoxLayout;
    auto addButton = [this, buttons](int text, void (TdlgSpelling::*slot)()) {
        auto* button = new QPushButton(GetText(text), this);
        // Without this the Enter key could trigger whichever button has the focus; Change is the
        // only default button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
        return button;
    };
    addButton(3204, &TdlgSpelling::IgnoreClick);
    addButton(3205, &TdlgSpelling::IgnoreAllClick);
    addButton(3206, &TdlgSpelling::AddClick);
    pbChange_ = addButton(3207, &TdlgSpelling::ChangeClick);
    pbChange_->setDefault(true);
    pbChangeAll_ = addButton(3208, &TdlgSpelling::ChangeAllClick);
    buttons->addStretch();
    auto* cancel = new QPushButton(GetText(1004), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 0, 2, 3, 1);
    if (!run_->AllowsChanges()) {
        pbChange_->setEnabled(false);
        pbChangeAll_->setEnabled(false);
        dfChangeTo->setReadOnly(true);
    }
    PrepareForm(this);
}

// To be called before the dialog is shown. False means that no misspelt word was found and there
// is nothing to show.
bool TdlgSpelling::Start()
{
    if (!run_->Next())
        return false;
    showCurrent();
    return true;
}

void TdlgSpelling::showCurrent()
{
    lblWord_->setText(run_->Word());
    // Clearing the list can empty dfChangeTo through the connected signal, so the field is filled
    // only afterwards.
    lbSuggestions->clear();
    const QStringList suggestions = run_->Suggestions();
    lbSuggestions->addItems(suggestions);
    // Without suggestions the word itself is offered for editing; left as it is, Change just
    // passes over it.
    dfChangeTo->setText(suggestions.isEmpty() ? run_->Word() : suggestions.first());
    if (!suggestions.isEmpty())
        lbSuggestions->setCurrentRow(0);
    if (showWord_)
        showWord_(run_->Start(), run_->Length());
}

void TdlgSpelling::advance()
{
    // At the end of the text the dialog closes as accepted, which RunSpellingDialog reports as a
    // finished walk.
    if (run_->Next())
        showCurrent();
    else
        accept();
}

void TdlgSpelling::IgnoreClick()
{
    run_->Ignore();
    advance();
}

void TdlgSpelling::IgnoreAllClick()
{
    run_->IgnoreAll();
    // Takes the underlines of this word away in the open editors before the walk moves on.
    RefreshLiveSpelling();
    advance();
}

void TdlgSpelling::AddClick()
{
    run_->Add();
    RefreshLiveSpelling();
    advance();
}

void TdlgSpelling::ChangeClick()
{
    // A double-click on a suggestion gets here too, even when the Change button is disabled;
    // Change then alters nothing and skips the word.
    const QString replacement = dfChangeTo->text();
    // An unchanged word is passed over, so the document is not touched and does not count as
    // changed.
    if (replacement == run_->Word())
        run_->Ignore();
    else
        run_->Change(replacement);
    advance();
}

void TdlgSpelling::ChangeAllClick()
{
    const QString replacement = dfChangeTo->text();
    // Leaving the word as it is for all places amounts to ignoring it everywhere.
    if (replacement == run_->Word())
        run_->IgnoreAll();
    else
        run_->ChangeAll(replacement);
    advance();
}

// True when the walk reached the end, or when there was nothing to correct; false when the user
// cancelled. Changes made before cancelling stay in the document.
bool RunSpellingDialog(SpellCheckRun& run, const std::function<void(int, int)>& showWord, QWidget* parent)
{
    TdlgSpelling dialog(&run, showWord, parent);
    if (!dialog.Start())
        return true;
    return dialog.exec() == QDialog::Accepted;
}

TdlgSpellOptions::TdlgSpellOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSpellOptions"));
    setWindowTitle(GetText(3211));
    const TSpellOptions options = ReadSpellOptions();
    auto* layout = new QFormLayout(this);
    cbDictionary = new QComboBox(this);
    cbDictionary->addItems(TSpellChecker::AvailableDictionaries(SpellCheckerSettings.DictionaryFolders));
    // A configured dictionary that is not among those found is listed all the same; otherwise
    // confirming the dialog would silently choose another one.
    if (cbDictionary->findText(options.MainDictionary) < 0)
        cbDictionary->addItem(options.MainDictionary);
    cbDictionary->setCurrentText(options.MainDictionary);
    layout->addRow(GetText(3212), cbDictionary);
    cbIgnoreUpperCase = new QCheckBox(GetText(3213), this);
    cbIgnoreUpperCase->setChecked(options.IgnoreUpperCase);
    layout->addRow(cbIgnoreUpperCase);
    cbIgnoreWithDigits = new QCheckBox(GetText(3214), this);
    cbIgnoreWithDigits->setChecked(options.IgnoreWithDigits);
    layout->addRow(cbIgnoreWithDigits);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(GetText(1003), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(GetText(1004), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
    PrepareForm(this);
}

TSpellOptions TdlgSpellOptions::Options() const
{
    TSpellOptions options;
    options.MainDictionary = cbDictionary->currentText();
    options.IgnoreUpperCase = cbIgnoreUpperCase->isChecked();
    options.IgnoreWithDigits = cbIgnoreWithDigits->isChecked();
    return options;
}

void TdlgSpellOptions::accept()
{
    if (!WriteSpellOptions(Options()))
        ShowInfoMessage(GetText(3215));
    // Has to follow the writing, as the reload takes its options from the file and not from the
    // dialog. It runs after a failed save too, and the words ignored so far are kept.
    ReloadSpellChecker(true);
    QDialog::accept();
}

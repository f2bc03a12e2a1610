/*
 * Reads and repairs HTML as plain text, without building a document tree. One group of functions
 * decodes character references, split so that DecodeHtmlEntities leaves the escaped markup
 * characters alone and DecodeBasicEntities turns them into real ones. The other group finds a tag,
 * uses FindHtmlTagEnd to get its extent and extracts an attribute value; GetBaseHref builds on
 * that. Searches run on a copy with changed ASCII case while results are cut from the original
 * text, which works because both have the same length. No state is kept between calls.
 */
#include "html.h"

#include "myregex.h"
#include "url.h"

#include <QRegularExpression>

#include <array>

namespace {

// One row of the table: the name without "&" and ";", and the single UTF-16 unit it stands for. A
// character beyond 0xFFFF does not fit.
struct NamedEntity
{
    const char* name;
    char16_t character;
};

// The named references decoded for display. thinsp is a plain blank on
// purpose: the narrow space draws as nothing in most fonts.
constexpr NamedEntity NamedEntities[] = {
    {"apos", 0x0027},   {"bull", 0x2022},   {"euro", 0x20AC},   {"bdquo", 0x201E},  {"ldquo", 0x201C},
    {"rdquo", 0x201D},  {"ge", 0x2265},     {"le", 0x2264},     {"ndash", 0x2013},  {"mdash", 0x2014},
    {"OElig", 0x0152},  {"oelig", 0x0153},  {"Yuml", 0x0178},   {"iexcl", 0x00A1},  {"cent", 0x00A2},
    {"pound", 0x00A3},  {"curren", 0x00A4}, {"yen", 0x00A5},    {"brvbar", 0x00A6}, {"trade", 0x2122},
    {"sect", 0x00A7},   {"uml", 0x00A8},    {"copy", 0x00A9},   {"ordf", 0x00AA},   {"laquo", 0x00AB},
    {"not", 0x00AC},    {"shy", 0x00AD},    {"reg", 0x00AE},    {"macr", 0x00AF},   {"deg", 0x00B0},
    {"plusmn", 0x00B1}, {"sup2", 0x00B2},   {"sup3", 0x00B3},   {"acute", 0x00B4},  {"micro", 0x00B5},
    {"para", 0x00B6},   {"middot", 0x00B7}, {"cedil", 0x00B8},  {"sup1", 0x00B9},   {"ordm", 0x00BA},
    {"raquo", 0x00BB},  {"frac14", 0x00BC}, {"frac12", 0x00BD}, {"frac34", 0x00BE}, {"thinsp", 0x0020},
    {"iquest", 0x00BF}, {"Agrave", 0x00C0}, {"Aacute", 0x00C1}, {"Acirc", 0x00C2},  {"Atilde", 0x00C3},
    {"Auml", 0x00C4},   {"Aring", 0x00C5},  {"AElig", 0x00C6},  {"Ccedil", 0x00C7}, {"Egrave", 0x00C8},
    {"Eacute", 0x00C9}, {"Ecirc", 0x00CA},  {"Euml", 0x00CB},   {"Igrave", 0x00CC}, {"Iacute", 0x00CD},
    {"Icirc", 0x00CE},  {"Iuml", 0x00CF},   {"ETH", 0x00D0},    {"Ntilde", 0x00D1}, {"Ograve", 0x00D2},
    {"Oacute", 0x00D3}, {"Ocirc", 0x00D4},  {"Otilde", 0x00D5}, {"Ouml", 0x00D6},   {"times", 0x00D7},
    {"Oslash", 0x00D8}, {"Ugrave", 0x00D9}, {"Uacute", 0x00DA}, {"Ucirc", 0x00DB},  {"Uuml", 0x00DC},
    {"Yacute", 0x00DD}, {"THORN", 0x00DE},  {"szlig", 0x00DF},  {"agrave", 0x00E0}, {"aacute", 0x00E1},
    {"acirc", 0x00E2},  {"atilde", 0x00E3}, {"auml", 0x00E4},   {"aring", 0x00E5},  {"aelig", 0x00E6},
    {"ccedil", 0x00E7}, {"egrave", 0x00E8}, {"eacute", 0x00E9}, {"ecirc", 0x00EA},  {"euml", 0x00EB},
    {"igrave", 0x00EC}, {"iacute", 0x00ED}, {"icirc", 0x00EE},  {"iuml", 0x00EF},   {"eth", 0x00F0},
    {"ntilde", 0x00F1}, {"ograve", 0x00F2}, {"oacute", 0x00F3}, {"ocirc", 0x00F4},  {"otilde", 0x00F5},
    {"ouml", 0x00F6},   {"divide", 0x00F7}, {"oslash", 0x00F8}, {"hellip", 0x2026}, {"ugrave", 0x00F9},
    {"uacute", 0x00FA}, {"ucirc", 0x00FB},  {"uuml", 0x00FC},   {"yacute", 0x00FD}, {"lsaquo", 0x2039},
    {"rsaquo", 0x203A}, {"thorn", 0x00FE},  {"yuml", 0x00FF},   {"rsquo", 0x2019},  {"lsquo", 0x2018},
    {"sbquo", 0x201A},
};
// Catches a row lost or added by accident; a deliberate change of the table has to change the
// number too.
static_assert(std::size(NamedEntities) == 116);
// Limits how far DecodeNamedEntity looks for the ";". A longer name added to the table without
// raising this would never be found.
constexpr int LongestEntityName = 6;

// Windows-1252 characters of the bytes 128..159 (0 where the code page
// leaves a byte unassigned or the byte is not mapped here).
constexpr std::array<char16_t, 32> Cp1252High = {
    0,      0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0,      0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178,
};

bool isDecimalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHexDigit(QChar c)
{
    return isDecimalDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Expects a character that passed isHexDigit. The low four bits of a letter count from 1 in either
// case: "A" is 0x41 and "a" is 0x61, both give 1, and adding 9 makes 10.
int hexDigitValue(QChar c)
{
    if (isDecimalDigit(c))
        return c.unicode() - '0';
    return (c.unicode() & 15) + 9;
}

// The blanks accepted inside tags here; vertical tab and form feed are not among them, unlike in
// findBlankNameEquals.
bool isTagWhiteSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Tells whether the ASCII case functions cover the whole text, so that a plain scan can replace
// the regular expression.
bool isAsciiOnly(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The first place of name (upper case, in upper-cased text) with separator
// right before it and "=" right after it; -1 when none.
qsizetype findNameBetween(QStringView text, QStringView name, QChar separator)
{
    // The search starts at 1 because a separator must fit in front. In "<A HREF=X" the name is
    // found at 3, with the blank at 2 and the "=" at 7.
    for (qsizetype at = text.indexOf(name, 1); at > 0; at = text.indexOf(name, at + 1)) {
        const qsizetype after = at + name.size();
        if (text[at - 1] == separator && after < text.size() && text[after] == QLatin1Char('='))
            return at;
    }
    return -1;
}

// Where the value starts after the leftmost white space + name + any white
// space + "=" in upper-cased ASCII text, white space being what "\s" of the
// regular expression takes: blank, tab, line feed, vertical tab, form feed,
// carriage return. -1 when there is none.
qsizetype findBlankNameEquals(QStringView text, QStringView name)
{
    const auto isBlank = [](QChar c) {
        return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
    };
    for (qsizetype at = text.indexOf(name, 1); at > 0; at = text.indexOf(name, at + 1)) {
        // A hit inside a longer word, such as HREF in DATAHREF, is passed over and the search goes
        // on one character further.
        if (!isBlank(text[at - 1]))
            continue;
        qsizetype k = at + name.size();
        while (k < text.size() && isBlank(text[k]))
            ++k;
        // In "<A HREF = X" the name ends before 7, the blank there is skipped, "=" is at 8 and the
        // result is 9. The result can equal the text's length when "=" comes last, so the caller
        // checks it before reading.
        if (k < text.size() && text[k] == QLatin1Char('='))
            return k + 1;
    }
    return -1;
}

// Appends the character of a numeric reference. Values outside the 16-bit
// range become their surrogate pair; values that are no character become the
// replacement character rather than broken text.
void appendCodePoint(QString& out, qint64 value)
{
    // The first range lies above the last Unicode code point, the second holds the surrogates,
    // which are no characters by themselves.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        out.append(QChar(QChar::ReplacementCharacter));
    } else if (value > 0xFFFF) {
        // For example, 128512 (0x1F600) is stored as the two units 0xD83D and 0xDE00.
        const char32_t code = char32_t(value);
        out.append(QString::fromUcs4(&code, 1));
    } else {
        out.append(QChar(char16_t(value)));
    }
}

} // namespace

// Changes only A to Z, so every character keeps its index. Full Unicode case mapping can change
// the length, as when a sharp s becomes "SS", and positions found in the copy would then no longer
// fit the original.
QString AsciiLower(const QString& Text)
{
    QString result = Text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return result;
}

QString AsciiUpper(const QString& Text)
{
    QString result = Text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return result;
}

// Pages often give Windows-1252 byte values as numeric references. Code 146 reads entry 18 and
// becomes 0x2019, the right single quote; codes outside 128 to 159 come back unchanged.
int MapCp1252Char(int Code)
{
    if (Code >= 128 && Code <= 159) {
        // 128 (the euro sign's byte) is deliberately left alone, as are the
        // bytes the code page does not assign.
        const char16_t mapped = Cp1252High[size_t(Code - 128)];
        if (mapped != 0)
            return mapped;
    }
    return Code;
}

// Decodes "<", ">", "&" and the double quote, in named form in any letter case or as a decimal
// number; everything else is copied. The text is read once and output is not read again, so
// "&amp;lt;" becomes "&lt;" and not "<".
QString DecodeBasicEntities(const QString& Text)
{
    if (!Text.contains(QLatin1Char('&')))
        return Text;
    // Only compared against; copied characters come from Text, so their letter case survives.
    const QString lower = AsciiLower(Text);
    const qsizetype n = lower.size();
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        if (lower[i] != QLatin1Char('&')) {
            out.append(Text[i]);
            ++i;
            continue;
        }
        const QStringView rest = QStringView(lower).mid(i);
        if (rest.startsWith(u"&lt;")) {
            out.append(QLatin1Char('<'));
            i += 4;
        } else if (rest.startsWith(u"&gt;")) {
            out.append(QLatin1Char('>'));
            i += 4;
        } else if (rest.startsWith(u"&amp;")) {
            out.append(QLatin1Char('&'));
            i += 5;
        } else if (rest.startsWith(u"&quot;")) {
            out.append(QLatin1Char('"'));
            i += 6;
        } else if (rest.startsWith(u"&#")) {
            // Up to five digits or ";"; a ";" ends the reference.
            qsizetype j = i + 2;
            // Five digits at most keep the value below 100000, far from overflow.
            int value = 0;
            bool interrupted = false;
            int read = 0;
            while (j < n && read < 5) {
                const QChar c = lower[j];
                if (c == QLatin1Char(';'))
                    break;
                if (!isDecimalDigit(c)) {
                    interrupted = true;
                    break;
                }
                value = value * 10 + (c.unicode() - '0');
                ++j;
                ++read;
            }
            // "&#60;" and "&#00060;" both give "<", and so does "&#60" at the end of the text.
            // "&#60x" is interrupted by the "x" and stays as written, as does any other number.
            if (!interrupted && (value == 60 || value == 62 || value == 38 || value == 34)) {
                out.append(QChar(char16_t(value)));
                i = (j < n && lower[j] == QLatin1Char(';')) ? j + 1 : j;
            } else {
                // Only the "&" is copied; the rest of the reference follows as ordinary text in
                // the next rounds.
                out.append(Text[i]);
                ++i;
            }
        } else {
            out.append(Text[i]);
            ++i;
        }
    }
    return out;
}

// Position counts from 1 and must point at the "&". On success it moves behind the ";" and
// Character is set; on failure both stay untouched. Names are compared with their letter case,
// since "Agrave" and "agrave" are different characters.
bool DecodeNamedEntity(const QString& Text, int& Position, QChar& Character)
{
    const qsizetype at = qsizetype(Position) - 1;
    if (at < 0 || at >= Text.size() || Text[at] != QLatin1Char('&'))
        return false;
    // Only a short name can follow: look no further for its ";".
    const qsizetype semicolon = QStringView(Text).mid(at + 1, LongestEntityName + 1).indexOf(QLatin1Char(';')) + at + 1;
    // Covers two cases: without a ";" in reach, indexOf gives -1 and semicolon equals at; with
    // "&;" it equals at + 1 and the name would be empty.
    if (semicolon <= at + 1)
        return false;
    const QStringView name = QStringView(Text).mid(at + 1, semicolon - at - 1);
    for (const NamedEntity& entity : NamedEntities) {
        if (name == QLatin1StringView(entity.name)) {
            Character = QChar(entity.character);
            // One step passes the ";" and one converts to counting from 1: for "&euro;" at
            // Position 1 the ";" has index 5 and Position becomes 7.
            Position = int(semicolon) + 2;
            return true;
        }
    }
    return false;
}

// Tries the named table first, then the non-breaking space, then numeric references, and copies
// the "&" when none fits. The references for "<", ">", "&" and the double quote stay escaped in
// named and numeric form, so decoded text cannot be mistaken for markup; DecodeBasicEntities
// resolves them.
QString DecodeHtmlEntities(const QString& Text, bool DecodeNbsp, bool DecodeNumeric)
{
    if (!Text.contains(QLatin1Char('&')))
        return Text;
    // Twenty blanks behind the text let every look-ahead read safely.
    const QString work = Text + QString(20, QLatin1Char(' '));
    // The length without the added blanks, which are looked at but never copied to the result.
    const qsizetype n = Text.size();
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const QChar c = work[i];
        if (c != QLatin1Char('&')) {
            out.append(c);
            ++i;
            continue;
        }
        // DecodeNamedEntity counts from 1, this loop from 0, hence the step up here and the step
        // down after a hit.
        int position = int(i) + 1;
        QChar decoded;
        if (DecodeNamedEntity(work, position, decoded)) {
            out.append(decoded);
            i = position - 1;
            continue;
        }
        if (DecodeNbsp && QStringView(work).mid(i, 6) == u"&nbsp;") {
            out.append(QLatin1Char(' '));
            i += 6;
            continue;
        }
        // i + 8 <= N counted from 1: at least eight characters follow the "&".
        if (DecodeNumeric && work[i + 1] == QLatin1Char('#') && i + 1 + 8 <= n) {
            const bool hex = work[i + 2] == QLatin1Char('x') || work[i + 2] == QLatin1Char('X');
            const qsizetype first = hex ? i + 3 : i + 2;
            // The limits keep the value small: seven decimal digits reach 9999999 and six
            // hexadecimal ones 0xFFFFFF. Both exceed the Unicode range, which appendCodePoint
            // handles.
            const int maxCount = hex ? 6 : 7;
            qint64 value = 0;
            bool error = false;
            qsizetype stop = first;
            for (int count = 0; count < maxCount; ++count, ++stop) {
                const QChar d = work[stop];
                if (d == QLatin1Char(';'))
                    break;
                if (hex ? !isHexDigit(d) : !isDecimalDigit(d)) {
                    error = true;
                    break;
                }
                value = value * (hex ? 16 : 10) + hexDigitValue(d);
            }
            // After the full count without ";" the reference ends with its last digit.
            if (stop == first + maxCount)
                --stop;
            // Control codes below 32 and the four markup characters fall through to the plain
            // copy. So does "&#;", whose value is 0.
            if (!error && value >= 32 && value != 60 && value != 62 && value != 38 && value != 34) {
                // A non-breaking space given as a number becomes a blank whatever DecodeNbsp says.
                if (value == 160)
                    value = 32;
                value = MapCp1252Char(int(value));
                // The byte order mark is swallowed: its reference is consumed and nothing is
                // written.
                if (value != 0xFEFF)
                    appendCodePoint(out, value);
                i = stop + 1;
                continue;
            }
        }
        out.append(c);
        ++i;
    }
    return out;
}

// Brings misspelt conditional comment marks into the form with "<![endif]-->" and "<!--[if", and
// removes blanks between "</" and the tag name. Apart from these places the text is unchanged.
QString RepairConditionalComments(const QString& Html)
{
    const QString lower = AsciiLower(Html);
    QString result = Html;
    const auto replaceIfPresent = [&](const QString& wrong, const QString& right) {
        // The lower-cased copy is made once from the input and serves as a quick test, sparing the
        // case-insensitive replacement when the mark does not occur. None of the corrected forms
        // contains another wrong one, so the copy need not be renewed.
        if (lower.contains(wrong))
            result.replace(wrong, right, Qt::CaseInsensitive);
    };
    replaceIfPresent(QStringLiteral("<[endif]-->"), QStringLiteral("<![endif]-->"));
    replaceIfPresent(QStringLiteral("<[endif] -->"), QStringLiteral("<![endif]-->"));
    replaceIfPresent(QStringLiteral("<![endif] -->"), QStringLiteral("<![endif]-->"));
    replaceIfPresent(QStringLiteral("<!--[ if"), QStringLiteral("<!--[if"));
    // Every blank right after "</" goes, in one pass however many there are.
    if (!result.contains(QLatin1String("</ ")))
        return result;
    QString closed;
    closed.reserve(result.size());
    const qsizetype n = result.size();
    for (qsizetype i = 0; i < n; ++i) {
        closed.append(result[i]);
        if (result[i] == QLatin1Char('/') && i > 0 && result[i - 1] == QLatin1Char('<')) {
            // "</  b>" becomes "</b>". Only blanks go, not tabs or line breaks, and a "/" without
            // "<" before it keeps what follows.
            while (i + 1 < n && result[i + 1] == QLatin1Char(' '))
                ++i;
        }
    }
    return closed;
}

// Start is the index of the "<". The result is the index of the closing ">", or the last index of
// the text when the tag is never closed, so a caller cannot take the result as proof of a ">".
// With QuotesCount, a ">" inside a quoted value does not end the tag.
qsizetype FindHtmlTagEnd(const QString& Text, qsizetype Start, bool QuotesCount)
{
    const qsizetype n = Text.size();
    // A quote opens a value only after "=", with or without white space between them. A stray
    // apostrophe, as in "<p don't>", therefore does not swallow the text behind it.
    const auto opensValue = [&Text](qsizetype quote) {
        qsizetype k = quote - 1;
        if (k >= 0 && Text[k] == QLatin1Char('='))
            return true;
        if (k < 0 || !isTagWhiteSpace(Text[k]))
            return false;
        while (k >= 0 && isTagWhiteSpace(Text[k]))
            --k;
        return k >= 0 && Text[k] == QLatin1Char('=');
    };
    qsizetype j = Start + 1;
    while (j < n) {
        const QChar c = Text[j];
        if (c == QLatin1Char('>'))
            return j;
        if (QuotesCount && (c == QLatin1Char('"') || c == QLatin1Char('\'')) && opensValue(j)) {
            const qsizetype close = Text.indexOf(c, j + 1);
            // In "<a title="a>b">" the value runs from 9 to 13 and the search resumes at 14, the
            // real end; without quotes counting the result would be 11. A closing quote that is
            // the text's last character is treated like a missing one, since no ">" can follow.
            if (close >= 0 && close != n - 1) {
                j = close + 1;
                continue;
            }
            // An unclosed value: its first ">" ends the tag after all.
            const qsizetype greater = Text.indexOf(QLatin1Char('>'), j + 1);
            if (greater >= 0 && (close < 0 || greater < close))
                return greater;
            return n - 1;
        }
        ++j;
    }
    return n - 1;
}

// Returns the first non-empty value of the attribute among the matching tags, or an empty string.
// TagName may come with or without its "<"; an empty one matches every tag. The letter case of
// both names is ignored and that of the value is kept.
QString HtmlFindTagAttribute(const QString& TagName, const QString& AttrName, const QString& Html)
{
    if (Html.isEmpty() || AttrName.isEmpty())
        return {};
    const QString tag = AsciiUpper(TagName.startsWith(QLatin1Char('<')) ? TagName : QLatin1Char('<') + TagName);
    const QString name = AsciiUpper(AttrName);
    const bool asciiName = isAsciiOnly(AttrName);
    const QString upper = AsciiUpper(Html);
    const qsizetype n = Html.size();
    QString regexPattern;

    qsizetype from = 0;
    while (from < n) {
        // Find the next tag of that name followed by white space.
        qsizetype start = -1;
        if (tag == QLatin1String("<")) {
            // A bare "<" accepts any tag, with no check of what follows it.
            start = upper.indexOf(QLatin1Char('<'), from);
        } else {
            qsizetype at = from;
            while ((at = upper.indexOf(tag, at)) >= 0) {
                const qsizetype after = at + tag.size();
                // The white space keeps "<A" from matching "<AREA". A tag without attributes, such
                // as "<A>", is passed over as well.
                if (after < n && isTagWhiteSpace(upper[after])) {
                    start = at;
                    break;
                }
                ++at;
            }
        }
        if (start < 0)
            return {};
        // Quotes count here, so a ">" in an attribute value does not cut the tag short.
        const qsizetype end = FindHtmlTagEnd(Html, start, true);
        const QStringView tagText = QStringView(Html).mid(start, end - start + 1);
        const QStringView tagUpper = QStringView(upper).mid(start, end - start + 1);

        // Blank, tab, line feed or carriage return + name + "=", in that
        // order of preference.
        qsizetype valueAt = -1;
        // The separator decides before the position does: with a tab before the first HREF and a
        // blank before the second, the second one is taken.
        for (const QChar separator :
             {QLatin1Char(' '), QLatin1Char('\t'), QLatin1Char('\n'), QLatin1Char('\r')}) {
            const qsizetype p = findNameBetween(tagUpper, name, separator);
            if (p >= 0) {
                // Behind the "=": in "<A HREF=X" the name at 3 has four letters, so the value
                // starts at 8.
                valueAt = p + name.size() + 1;
                break;
            }
        }
        // The last resort: white space, the name in any case, any white
        // space and "=". It needs an "=" in the tag, so most tags without
        // the attribute are passed over at once. In plain ASCII text the
        // search is a scan; other text goes to the regular expression,
        // whose case folding reaches beyond ASCII.
        if (valueAt < 0 && tagText.contains(QLatin1Char('='))) {
            if (asciiName && isAsciiOnly(tagText)) {
                valueAt = findBlankNameEquals(tagUpper, name);
            } else {
                // Built at most once per call, and only when a tag needs it. The name is escaped
                // so that its characters are taken literally.
                if (regexPattern.isEmpty())
                    regexPattern = QStringLiteral("\\s") + QRegularExpression::escape(AttrName) +
                                   QStringLiteral("\\s*=");
                int matchPos = -1;
                int matchLen = -1;
                if (RegexFind(tagText.toString(), regexPattern, matchPos, matchLen) && matchPos > 0)
                    valueAt = matchPos - 1 + matchLen;
            }
        }
        if (valueAt >= 0) {
            const qsizetype tagLength = tagText.size();
            // Allows white space between "=" and the value, as in HREF = "x".
            while (valueAt < tagLength && isTagWhiteSpace(tagText[valueAt]))
                ++valueAt;
            QString value;
            if (valueAt < tagLength) {
                const QChar first = tagText[valueAt];
                if (first == QLatin1Char('"') || first == QLatin1Char('\'')) {
                    qsizetype close = tagText.indexOf(first, valueAt + 1);
                    // With no closing quote the value takes the rest of the tag, less its final
                    // ">" if there is one.
                    if (close < 0)
                        close = tagText.endsWith(QLatin1Char('>')) ? tagLength - 1 : tagLength;
                    value = tagText.mid(valueAt + 1, close - valueAt - 1).toString();
                } else {
                    qsizetype k = valueAt;
                    while (k < tagLength) {
                        const QChar c = tagText[k];
                        // An unquoted value has no end mark of its own. A tab is not in this list;
                        // it is removed further down.
                        if (c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
                            || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QChar(0))
                            break;
                        if (c == QLatin1Char('>') && !(k > valueAt && tagText[k - 1] == QLatin1Char('?')))
                            break;
                        ++k;
                    }
                    value = tagText.mid(valueAt, k - valueAt).toString();
                }
            }
            // A value wrapped over several lines is joined again; blanks inside it stay.
            value.remove(QLatin1Char('\t'));
            value.remove(QLatin1Char('\n'));
            value.remove(QLatin1Char('\r'));
            // An attribute that is present but empty does not end the search: a later tag may
            // still supply a value.
            if (!value.isEmpty())
                return value;
        }
        // Continues behind the whole tag, so a "<" inside a quoted value is not taken for a tag.
        from = end + 1;
    }
    return {};
}

QString HtmlGetAttribute(const QString& TagName, const QString& AttrName, const QString& Html)
{
    return HtmlFindTagAttribute(TagName, AttrName, Html);
}

// Gives the address from the page's BASE tag, with backslashes turned into slashes and outer white
// space removed; empty when there is none. A lone "/" is returned as it is.
QString GetBaseHref(const QString& Html)
{
    QString value = HtmlFindTagAttribute(QStringLiteral("<BASE"), QStringLiteral("HREF"), Html);
    if (value.isEmpty())
        return value;
    value = value.replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed();
    if (!value.isEmpty() && value != QLatin1String("/")) {
        value = ResolveRelativeUrl(value);
        // Relative links count from a folder, so an address that names a file is reduced to its
        // folder.
        if (IsLinkToFile(value))
            value = ExtractUrlFolder(value);
    }
    return value;
}

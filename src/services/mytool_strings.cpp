// Strings, numbers and generated names.
#include "mytool.h"
#include "myglobal.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <climits>
#include <limits>

namespace {

constexpr QChar kCR = QLatin1Char('\r');
constexpr QChar kLF = QLatin1Char('\n');
constexpr QChar kTab = QLatin1Char('\t');
constexpr QChar kBlank = QLatin1Char(' ');

char16_t asciiLower(char16_t c)
{
    // Upper and lower case lie 32 apart in ASCII: 'A' (65) becomes 'a' (97). Letters such as Ä
    // come back unchanged, so a folded comparison still tells Ä from ä.
    return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// Position of needle in haystack at or after from, letters compared with
// ASCII folding only when ignoreCase; -1 when absent.
template <typename Text>
qsizetype findFrom(const Text& haystack, const Text& needle, qsizetype from, bool ignoreCase)
{
    const qsizetype n = needle.size();
    // Negative when the needle is longer than the haystack; the loop then never runs and the
    // answer is -1.
    const qsizetype last = haystack.size() - n;
    for (qsizetype i = from; i <= last; ++i) {
        qsizetype k = 0;
        for (; k < n; ++k) {
            auto a = haystack.at(i + k);
            auto b = needle.at(k);
            // A QString yields QChar, whose code must be taken out for folding; a QByteArray
            // yields plain char.
            if constexpr (std::is_same_v<Text, QString>) {
                if (ignoreCase ? asciiLower(a.unicode()) != asciiLower(b.unicode()) : a != b)
                    break;
            } else {
                if (ignoreCase ? asciiLower(a) != asciiLower(b) : a != b)
                    break;
            }
        }
        if (k == n)
            return i;
    }
    return -1;
}

template <typename Text>
Text replaceEvery(const Text& s, const Text& oldText, const Text& newText, bool ignoreCase)
{
    // An empty oldText would match at every position without moving start forward, and the loop
    // below would not end.
    if (s.isEmpty() || oldText.isEmpty())
        return s;
    Text result;
    qsizetype start = 0;
    for (;;) {
        const qsizetype p = findFrom(s, oldText, start, ignoreCase);
        if (p < 0)
            break;
        result.append(s.mid(start, p - start));
        result.append(newText);
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: "a" replaced by "aa" in "aba" gives "aabaa".
        start = p + oldText.size();
    }
    result.append(s.mid(start));
    return result;
}

// Cuts the first line off s and returns it without its break. With oneBreak a single CR LF, CR or
// LF is removed, otherwise the whole run of break characters, so empty lines vanish: "a\n\nb"
// leaves "\nb" in the first case and "b" in the second.
template <typename Text>
Text extractLine(Text& s, bool oneBreak)
{
    qsizetype p = 0;
    while (p < s.size() && s.at(p) != '\r' && s.at(p) != '\n')
        ++p;
    // Without a break the whole text is the last line, and s is emptied so that a caller looping
    // until s is empty comes to an end.
    if (p == s.size()) {
        Text all = s;
        s.clear();
        return all;
    }
    Text line = s.left(p);
    qsizetype end = p;
    if (oneBreak) {
        if (s.at(end) == '\r' && end + 1 < s.size() && s.at(end + 1) == '\n')
            end += 2;
        else
            end += 1;
    } else {
        while (end < s.size() && (s.at(end) == '\r' || s.at(end) == '\n'))
            ++end;
    }
    s.remove(0, end);
    return line;
}

// True when the character at i, taken with its low surrogate when it starts
// a pair, is a combining mark (variation selectors included).
bool isMarkAt(const QString& s, qsizetype i)
{
    char32_t code = s.at(i).unicode();
    if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
        code = QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
    return QChar::isMark(code);
}

} // namespace

QString IfThenStr(bool condition, const QString& a, const QString& b)
{
    return condition ? a : b;
}

int IfThenInt(bool condition, int a, int b)
{
    return condition ? a : b;
}

double IfThenFloat(bool condition, double a, double b)
{
    return condition ? a : b;
}

QString LeftStr(const QString& s, int n)
{
    return n < 1 ? QString() : s.left(n);
}

QString RightStr(const QString& s, int n)
{
    return n < 1 ? QString() : s.right(n);
}

QString RemoveChar(const QString& s, QChar ch)
{
    QString result = s;
    result.remove(ch);
    return result;
}

QString ReplaceChar(const QString& s, QChar oldChar, QChar newChar)
{
    QString result = s;
    result.replace(oldChar, newChar);
    return result;
}

int CountChar(const QString& s, QChar ch)
{
    return static_cast<int>(s.count(ch));
}

QString RepeatString(const QString& s, int n)
{
    return n < 1 ? QString() : s.repeated(n);
}

QString PadLeftZeros(const QString& s, int width)
{
    if (width < 1)
        return QString();
    // Puts width zeros in front and keeps the last width characters. A longer text therefore loses
    // its beginning: "12345" with width 3 gives "345".
    return (QString(width, QLatin1Char('0')) + s).right(width);
}

QString PadLeftZeros(qint64 value, int width)
{
    // The minus sign is padded like any other character: -5 with width 4 gives "00-5".
    return PadLeftZeros(QString::number(value), width);
}

void FillChars(QString& s, QChar ch, int start, int count)
{
    const qsizetype from = qMax(1, start) - 1;
    // Positions count from 1. The end is reckoned from the start as given, so a start below 1
    // spends part of count in front of the text: start -1 with count 4 fills only the first two
    // characters.
    const qsizetype to = qMin<qsizetype>(s.size(), qsizetype(start) - 1 + count);
    for (qsizetype i = from; i < to; ++i)
        s[i] = ch;
}

QString MenuTextAsTyped(const QString& text)
{
    // A single ampersand marks the shortcut letter in a menu text; a doubled one is shown as one
    // ampersand.
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Cuts everything up to code 32 from both ends, control characters included. A no-break space
// (160) stays, unlike with QString::trimmed.
QString TrimControlChars(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 32)
        --end;
    return s.mid(begin, end - begin);
}

QString CollapseSpaces(const QString& s)
{
    QString result;
    result.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Looks back into the source and not into the result, so a run of blanks of any length
        // leaves just its first one.
        if (s.at(i) == kBlank && i > 0 && s.at(i - 1) == kBlank)
            continue;
        result.append(s.at(i));
    }
    return result;
}

// Overwrites tags with blanks, one for each character: "a<b>c" becomes "a", three blanks and "c",
// or "a c" with collapse. A '<' that is never closed blanks the rest of the text, and a lone '>'
// becomes a blank too.
QString StripHtmlTags(const QString& s, bool collapse)
{
    QString result = s;
    bool inTag = false;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c == QLatin1Char('<'))
            inTag = true;
        else if (c == QLatin1Char('>')) {
            inTag = false;
            result[i] = kBlank;
        }
        if (inTag)
            result[i] = kBlank;
    }
    return collapse ? CollapseSpaces(result) : result;
}

QString RemoveTabsAndBreaks(const QString& s)
{
    QString result;
    result.reserve(s.size());
    for (const QChar c : s)
        if (c != kTab && c != kLF && c != kCR)
            result.append(c);
    return result;
}

QString RemoveQuotes(const QString& s)
{
    if (s.isEmpty())
        return s;
    const QChar first = s.front();
    // A lone quote character is its own first and last one and gives an empty text. Quotes that do
    // not match stay.
    if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && s.back() == first)
        return s.size() < 2 ? QString() : s.mid(1, s.size() - 2);
    return s;
}

QString ExtractDigits(const QString& s)
{
    QString result;
    // Only the ASCII digits count; QChar::isDigit would also let through the digits of other
    // scripts.
    for (const QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            result.append(c);
    return result;
}

QByteArray ExtractDigitsA(const QByteArray& s)
{
    QByteArray result;
    for (const char c : s)
        if (c >= '0' && c <= '9')
            result.append(c);
    return result;
}

bool StartsWithStr(const QString& s, const QString& prefix)
{
    // An empty prefix answers false here, while QString::startsWith would answer true.
    if (prefix.isEmpty() || prefix.size() > s.size())
        return false;
    return s.startsWith(prefix, Qt::CaseSensitive);
}

int LastPos(const QString& sub, const QString& s)
{
    if (sub.isEmpty())
        return 0;
    // Positions count from 1 and 0 means absent, so the -1 of lastIndexOf turns into 0.
    return static_cast<int>(s.lastIndexOf(sub) + 1);
}

int PosFrom(const QString& sub, const QString& s, int offset)
{
    if (sub.isEmpty() || s.isEmpty())
        return 0;
    // An offset below 1 is taken as 1, and the result still counts from the start of s, not from
    // offset.
    const qsizetype from = qMax(1, offset) - 1;
    if (from >= s.size())
        return 0;
    return static_cast<int>(s.indexOf(sub, from) + 1);
}

QString BoolToStr01(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

bool IsEmptyTrimmed(const QString& s)
{
    return TrimControlChars(s).isEmpty();
}

// Cuts off the text up to the first tab, LF or CR and removes just that one separator. Two in a
// row therefore enclose an empty field, and CR LF counts as two: "a\r\nb" yields "a", "" and "b".
QString ExtractFirstField(QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == kTab || c == kLF || c == kCR) {
            const QString field = s.left(i);
            s.remove(0, i + 1);
            return field;
        }
    }
    const QString all = s;
    s.clear();
    return all;
}

QString ExtractFirstLine(QString& s, bool oneBreak)
{
    return extractLine(s, oneBreak);
}

QByteArray ExtractFirstLineA(QByteArray& s, bool oneBreak)
{
    return extractLine(s, oneBreak);
}

QString StringReplaceEx(const QString& s, const QString& oldText, const QString& newText, bool ignoreCase)
{
    return replaceEvery(s, oldText, newText, ignoreCase);
}

QByteArray AnsiStringReplaceEx(const QByteArray& s, const QByteArray& oldText, const QByteArray& newText,
                               bool ignoreCase)
{
    return replaceEvery(s, oldText, newText, ignoreCase);
}

QString StringReplaceAllIgnoreCase(const QString& s, const QString& oldText, const QString& newText)
{
    return replaceEvery(s, oldText, newText, true);
}

QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText)
{
    if (oldText.isEmpty() || !s.contains(oldText, Qt::CaseInsensitive))
        return s;
    QString result = s;
    // Qt folds the case of all letters here, so Ä also matches ä, which StringReplaceAllIgnoreCase
    // with its ASCII folding does not do.
    result.replace(oldText, newText, Qt::CaseInsensitive);
    return result;
}

QByteArray ReplaceAllA(const QByteArray& s, const QByteArray& oldText, const QByteArray& newText)
{
    // Folds ASCII letters only, so the bytes of a multi-byte character must match exactly.
    return replaceEvery(s, oldText, newText, true);
}

// Puts in CR LF breaks: a blank with more than minWidth characters before it on the line turns
// into a break, and a line without such a blank is cut by force. The forced break comes after the
// character that finds column above maxWidth, so with both widths 3 "abcdefg" becomes "abcde" and
// "fg".
QString WrapText(const QString& s, int minWidth, int maxWidth, bool skipTags)
{
    minWidth = qMax(0, minWidth);
    maxWidth = qMax(minWidth, maxWidth);
    QString result;
    result.reserve(s.size() * 2);
    int column = 0;
    bool inTag = false;
    const QString lineBreak = QStringLiteral("\r\n");
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // With skipTags no break is put inside a tag, since one there could split a name or value.
        // Its characters still count towards the column, so the line may be broken soon after the
        // '>'.
        if (skipTags && (c == QLatin1Char('<') || c == QLatin1Char('>'))) {
            inTag = c == QLatin1Char('<');
            result.append(c);
            ++column;
            continue;
        }
        if (!inTag) {
            // CR LF is taken as one break; read one by one the two characters would give two. A
            // lone CR or LF is also written as CR LF.
            if (c == kCR && i + 1 < s.size() && s.at(i + 1) == kLF) {
                result.append(lineBreak);
                column = 0;
                ++i;
                continue;
            }
            if (c == kCR || c == kLF) {
                result.append(lineBreak);
                column = 0;
                continue;
            }
            // The blank itself is dropped, so the next line does not begin with it.
            if (c == kBlank && column > minWidth) {
                result.append(lineBreak);
                column = 0;
                continue;
            }
        }
        result.append(c);
        if (inTag || column <= maxWidth) {
            ++column;
        } else {
            // The forced break never parts a character written as a
            // surrogate pair (emoji, rarer CJK) nor a letter from the marks
            // that follow it.
            if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
                result.append(s.at(++i));
            while (i + 1 < s.size() && isMarkAt(s, i + 1)) {
                result.append(s.at(++i));
                // A mark written as a surrogate pair needs its second half copied as well, or the
                // break would fall between the halves.
                if (s.at(i).isHighSurrogate() && i + 1 < s.size())
                    result.append(s.at(++i));
            }
            result.append(lineBreak);
            column = 0;
        }
    }
    return result;
}

// Reads the digits of s as one number wherever they stand, so "1.234 km" gives 1234. No digit at
// all, or a value outside int, gives def.
int StrToIntDefEx(const QString& s, int def)
{
    qint64 value = 0;
    bool anyDigit = false;
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        anyDigit = true;
        value = value * 10 + (c.unicode() - '0');
        // One above the largest int is let through because the smallest int, -2147483648, has
        // these digits. Testing after each digit also keeps value far from overflowing, however
        // long s is.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return def;
    }
    if (!anyDigit)
        return def;
    // A minus counts only in front of everything but white space; in "5-3" it is skipped and the
    // result is 53.
    if (s.trimmed().startsWith(QLatin1Char('-')))
        value = -value;
    // Catches 2147483648 without a minus, which passed the test in the loop.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return def;
    return static_cast<int>(value);
}

QString FormatThousands(const QString& digits)
{
    const QString plain = RemoveChar(digits, QLatin1Char('.'));
    QString result;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // A dot goes in where the number of characters left divides by three: "1234567" gets one
        // with 6 left and one with 3 left, giving "1.234.567". Old dots were removed before, so a
        // formatted number can be passed in again.
        if (i > 0 && (plain.size() - i) % 3 == 0)
            result.append(QLatin1Char('.'));
        result.append(plain.at(i));
    }
    return result;
}

int EnsureRange(int v, int low, int high)
{
    if (v < low)
        v = low;
    // Tested last, so high wins when low is above it: a range of 0 to -1, as for the index in an
    // empty list, gives -1.
    if (v > high)
        v = high;
    return v;
}

qint64 EnsureRange(qint64 v, qint64 low, qint64 high)
{
    if (v < low)
        v = low;
    if (v > high)
        v = high;
    return v;
}

// NaN fails both comparisons and comes back unchanged.
double EnsureRange(double v, double low, double high)
{
    if (v < low)
        v = low;
    if (v > high)
        v = high;
    return v;
}

int MaxInt2(int a, int b)
{
    return a > b ? a : b;
}

bool IsDebugMode()
{
    return DebugMode;
}

namespace {

// Read and changed only under GlobalFileLock.
int uniqueCounter = 1;

} // namespace

void ResetUniqueTimeStampCounter()
{
    QMutexLocker locker(&GlobalFileLock);
    uniqueCounter = 1;
}

QString UniqueTimeStamp(const QString& prefix)
{
    QMutexLocker locker(&GlobalFileLock);
    // Raised before use, so the first stamp after a reset ends in 2; past 999999 it starts again
    // at 1. It tells apart stamps made within the same millisecond.
    ++uniqueCounter;
    if (uniqueCounter > 999999)
        uniqueCounter = 1;
    // The counter is not padded, so within one millisecond a stamp ending in 10 sorts before one
    // ending in 9.
    return prefix + qvdt::CurrentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"))
        + QString::number(uniqueCounter);
}

// Returns the name itself when it is free, else the first free numbered one. A number already at
// the end is replaced instead of extended: a taken "note-007.txt" leads to "note-001.txt", then
// "note-002.txt". The file is only looked for, not created.
QString UniqueFileName(const QString& fileName)
{
    if (!FileExistsEx(fileName))
        return fileName;
    // Without a slash the position is -1, which leaves folder empty and name whole.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QString folder = fileName.left(slash + 1);
    const QString name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Keeps its dot, so it can be put straight behind the number.
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    QString base = dot < 0 ? name : name.left(dot);
    const qsizetype dash = base.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0) {
        const QString tail = base.mid(dash + 1);
        // True when the tail holds nothing but digits. An empty tail passes too, so "note-.txt"
        // also loses its dash.
        if (ExtractDigits(tail) == tail)
            base.truncate(dash);
    }
    for (int n = 1;; ++n) {
        const QString suffix =
            QLatin1Char('-') + (n <= 999 ? PadLeftZeros(n, 3) : QString::number(n)) + extension;
        // A name longer than the file system takes (255 bytes) does not
        // exist, but cannot be created either: the base name gives up its
        // last characters (whole ones) for the number to fit.
        QString fitted = base;
        // Measured in encoded bytes, not characters, because that is what the limit counts: an
        // umlaut takes two bytes in UTF-8.
        while (!fitted.isEmpty() && QFile::encodeName(fitted + suffix).size() > NAME_MAX) {
            fitted.chop(1);
            // chop removes one UTF-16 unit; the first half of a pair left at the end must go as
            // well.
            if (!fitted.isEmpty() && fitted.back().isHighSurrogate())
                fitted.chop(1);
        }
        const QString candidate = folder + fitted + suffix;
        if (!FileExistsEx(candidate))
            return candidate;
    }
}

QString FilterFileNameChars(const QString& s)
{
    // The slash is among the replaced characters, so pass a bare name here; a path would be joined
    // into one name.
    QString result = s;
    for (QChar& c : result)
        if (QStringView(u"\"*/:<>?\\|").contains(c))
            c = QLatin1Char('-');
    return result;
}

// Refuses the characters that FilterFileNameChars replaces, and control characters as well. A
// filtered name can therefore still fail here, for example when it holds a tab or only blanks.
bool IsValidFileName(const QString& name)
{
    bool onlyBlanksAndDots = true;
    for (const QChar c : name) {
        if (QStringView(u"\"*/:<>?\\|").contains(c))
            return false;
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
        if (c != kBlank && c != QLatin1Char('.'))
            onlyBlanksAndDots = false;
    }
    return !onlyBlanksAndDots; // also refuses "", "." and ".."
}

/*
 * Takes links apart as plain strings: decoding escapes, splitting, classifying, normalising, and
 * cutting an address out of running text. CrackUrl is the common splitter; the HTTP test, the file
 * test and the normaliser read the parts it returns and do not look at its Valid flag. No state is
 * carried from call to call, so the functions can be called in any order. Just the file test
 * reaches outside the text, asking the disk about file URLs and drive paths. The hexadecimal
 * routines at the end work on their own and are not used by the decoder.
 */
#include "url.h"

#include "mytool.h"

#include <QFileInfo>

namespace {

// Gives -1 for anything but an ASCII hex digit, which is how twoCharHexValue knows where to stop;
// HexDigitValue below has no such signal.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The value of the hex digits at position from, looking at two characters
// at most: leading blanks are skipped, digits accumulate until a non-digit.
int twoCharHexValue(const QString& s, qsizetype from)
{
    // A "%" that ends the text leaves from equal to the size, so neither loop runs and the value
    // is 0.
    const qsizetype end = qMin(from + 2, s.size());
    qsizetype i = from;
    // A skipped blank uses up one of the two characters: for "% 41" only " 4" is seen, giving 4,
    // and the "1" stays in the text.
    while (i < end && s.at(i) == QLatin1Char(' '))
        ++i;
    int value = 0;
    for (; i < end; ++i) {
        const int d = hexDigit(s.at(i));
        if (d < 0)
            break;
        value = value * 16 + d;
    }
    return value;
}

} // namespace

QString UrlDecode(const QString& s)
{
    QString result;
    result.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('%')) {
            result.append(QChar(char16_t(twoCharHexValue(s, i + 1))));
            // Together with the loop's own ++i this passes three characters, so "%41" becomes "A"
            // (4 * 16 + 1 = 65). After a cut-off escape i may run past the size, which simply ends
            // the loop.
            i += 2;
        } else {
            result.append(s.at(i));
        }
    }
    return result;
}

QString RemoveUrlAnchor(const QString& url)
{
    // The last "#" counts, so "a#b#c" becomes "a#b".
    const qsizetype p = url.lastIndexOf(QLatin1Char('#'));
    if (p < 0)
        return url;
    const QString anchor = url.mid(p + 1);
    // A name with one of these marks may be a route inside a page rather than a position in it:
    // "page#!/inbox" stays whole.
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('!')})
        if (anchor.contains(c))
            return url;
    for (const QChar c : {QLatin1Char('?'), QLatin1Char('&'), QLatin1Char(';'), QLatin1Char('=')})
        if (url.contains(c))
            return url;
    return url.left(p);
}

QString RemoveUrlQuery(const QString& url)
{
    const qsizetype q = url.indexOf(QLatin1Char('?'));
    return q < 0 ? url : url.left(q);
}

// ---------------------------------------------------------------------------
// Splitting, classifying and normalising links
// ---------------------------------------------------------------------------

namespace {

const QLatin1String kSchemeSeparator("://");

// The comparison is exact, so the caller must pass the protocol in upper case.
bool isKnownProtocol(const QString& upper)
{
    for (const char* known : {"HTTP", "HTTPS", "FTP", "FTPS", "FILE", "NEWS"})
        if (upper == QLatin1String(known))
            return true;
    return false;
}

QString withoutLeadingSlashes(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char('/'))
        ++i;
    return s.mid(i);
}

// Endings of paths that name a page or a file, checked in this order.
const char* const kFileEndings[] = {
    ".htm", ".html", ".shtml", ".shtm", ".stm", ".jhtml", ".jhtm", ".ihtml", ".ihtm", ".phtml", ".phtm", ".xml",
    ".json", ".hts", ".php", ".php3", ".php4", ".mv", ".pl", ".cgi", ".asp", ".aspx", ".gsp", ".jsp", ".cfm",
    ".tpl", ".htt", ".txt", ".dat", ".sht", ".swf", ".css", ".zip", ".gz", ".7zip", ".7z", ".rar", ".exe", ".ace",
    ".tz", ".gif", ".jpg", ".jpeg", ".svg", ".pdf", ".doc", ".docx", ".xls", ".xlsx", ".mp3", ".mid", ".mpg",
    ".mpeg", ".dll", ".chm", ".hlp", ".rtf", ".avi", ".ppt", ".pptx",
};

} // namespace

RCrackUrl CrackUrl(const QString& url)
{
    RCrackUrl parts;
    parts.Valid = true;

    QString rest;
    const qsizetype separator = url.indexOf(kSchemeSeparator);
    if (separator >= 0) {
        parts.Protocol = url.left(separator);
        rest = url.mid(separator + kSchemeSeparator.size());
    } else {
        rest = url.mid(2);
    }
    const bool isFile = parts.Protocol.toUpper() == QLatin1String("FILE");
    if (isFile && rest.startsWith(QLatin1Char('/'))) {
        // "file:///home/u/a.htm": the host is empty and the path absolute.
        parts.Path = withoutLeadingSlashes(rest);
    } else {
        rest = withoutLeadingSlashes(rest);
        qsizetype slash = rest.indexOf(QLatin1Char('/'));
        const qsizetype query = rest.indexOf(QLatin1Char('?'));
        // The host ends at whichever comes first. In "example.org?x=/1" the "?" at 11 precedes the
        // "/" at 14, so the path becomes "?x=/1".
        if (query >= 0 && (slash < 0 || slash > query))
            slash = query;
        if (slash < 0) {
            parts.HostAndPort = rest;
        } else {
            parts.HostAndPort = rest.left(slash);
            parts.Path = withoutLeadingSlashes(rest.mid(slash));
        }
    }

    const qsizetype at = parts.HostAndPort.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        parts.User = parts.HostAndPort.left(at);
        parts.HostAndPort.remove(0, at + 1);
        // The first colon divides, so a password may itself contain colons.
        const qsizetype colon = parts.User.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            parts.Password = parts.User.mid(colon + 1);
            parts.User.truncate(colon);
        }
    }

    parts.HostName = parts.HostAndPort;
    const qsizetype colon = parts.HostAndPort.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        parts.HostName = parts.HostAndPort.left(colon);
        for (const QChar c : QStringView(parts.HostAndPort).mid(colon + 1))
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                parts.Port.append(c);
    }

    // An invalid result still keeps the parts found so far.
    if (!isKnownProtocol(parts.Protocol.toUpper()) || (parts.HostAndPort.isEmpty() && !isFile))
        parts.Valid = false;
    return parts;
}

bool IsHttpUrl(const QString& url)
{
    const QString protocol = CrackUrl(url).Protocol.toUpper();
    return protocol == QLatin1String("HTTP") || protocol == QLatin1String("HTTPS");
}

bool IsFileUrl(const QString& s)
{
    return s.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
}

bool IsDrivePath(const QString& s)
{
    return QStringView(s).mid(1, 2) == u":\\";
}

bool IsUncPath(const QString& s)
{
    return s.startsWith(QLatin1String("\\\\"));
}

bool UrlEndsWith(const QString& s, const QString& ending)
{
    if (ending.size() > s.size())
        return false;
    return s.endsWith(ending) || s.contains(ending + QLatin1Char('?'));
}

bool IsLinkToFile(const QString& url)
{
    if (url.isEmpty() || url.endsWith(QLatin1Char('/')))
        return false;
    // A path that does not exist counts as a file, because isDir is false for it. This check
    // precedes the lower-casing below, as letter case can matter on disk.
    if (IsFileUrl(url) || IsDrivePath(url))
        return !QFileInfo(FileUrlToPath(url)).isDir();

    // Lower case because kFileEndings is lower case and UrlEndsWith compares exactly. The path
    // still carries its query: "A.HTM?x=1" matches through ".htm?". A bare site has an empty path,
    // so the dots of its host name never count.
    const QString path = CrackUrl(url.toLower()).Path;
    if (path.isEmpty() || path == QLatin1String("/"))
        return false;
    for (const char* ending : kFileEndings)
        if (UrlEndsWith(path, QLatin1String(ending)))
            return true;
    if (!path.contains(QLatin1Char('.')))
        return false;
    // Without a "/" the index is -1 + 1 = 0 and the whole path is the segment. "docs/v1.2" names a
    // file, "docs.old/readme" does not.
    const QString segment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // A dot that is not the segment's first character: "a.b" but not ".b".
    return segment.indexOf(QLatin1Char('.')) > 0;
}

QString ExtractUrlFolder(const QString& url)
{
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : url.left(slash + 1);
}

QString ResolveRelativeUrl(const QString& url)
{
    if (url.isEmpty() || url.startsWith(QLatin1Char('/')) || url.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        return url;

    const RCrackUrl parts = CrackUrl(url);
    QString path = parts.Path;
    QString query;
    // The query is set aside so that dots and slashes inside it are not treated as path segments;
    // it is put back when the result is built.
    const qsizetype question = path.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        query = path.mid(question);
        path.truncate(question);
    }

    // "a/b/../c" -> "a/c": each "/../" takes the segment before it along.
    const QLatin1String up("/../");
    qsizetype p;
    while ((p = path.indexOf(up)) >= 0) {
        // For "a/b/../c", p is 3 and k is 1, so five characters from index 2 ("b/../") go. With p
        // at 0 there is no segment before, and searching from -1 would start at the end of the
        // string, hence the test. Each pass removes at least four characters, so the loop ends.
        const qsizetype k = p > 0 ? path.lastIndexOf(QLatin1Char('/'), p - 1) : -1;
        path.remove(k + 1, p + up.size() - (k + 1));
    }
    if (path.startsWith(QLatin1String("./")))
        path.remove(0, 2);
    // One replace does not see overlapping matches: "a/././b" first becomes "a/./b" and needs a
    // second pass.
    while (path.contains(QLatin1String("/./")))
        path.replace(QLatin1String("/./"), QLatin1String("/"));
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    // Catches a leading "../" that the loop above could not match before the slash was prepended:
    // "/../a" loses three characters and becomes "/a".
    while (path.startsWith(up))
        path.remove(0, up.size() - 1);

    QString result = parts.Protocol.toLower() + kSchemeSeparator;
    if (!parts.User.isEmpty() && !parts.Password.isEmpty())
        result += parts.User + QLatin1Char(':') + parts.Password + QLatin1Char('@');
    // mid(1) drops the leading slash that the steps above guarantee.
    result += IncludeTrailingSlash(parts.HostAndPort) + path.mid(1) + query;

    result.replace(QLatin1String("&amp;"), QLatin1String("&"), Qt::CaseInsensitive);
    // This view points into result, so it must be taken after the "&amp;" replacement and not be
    // used after the replacements below.
    const QStringView driveMark = QStringView(result).mid(1, 2);
    if (result.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) || driveMark == u":\\" || driveMark == u":/")
        result.replace(QLatin1String("%20"), QLatin1String(" "));
    else
        result.replace(QLatin1Char(' '), QLatin1String("%20"));
    return result;
}

QString TrimUrlInText(const QString& url)
{
    // Besides the ASCII marks: typographic quotes and guillemets of any
    // language, the ellipsis, and the full-width marks of CJK text.
    static const QString punctuation =
        QStringLiteral(".,;:!?'\">\u2018\u2019\u201A\u201C\u201D\u201E\u00AB\u00BB"
                       "\u2039\u203A\u2026\u3001\u3002\uFF01\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F");
    // Must stay in step with opening: the index of a bracket here picks its partner there.
    static const QString closing = QStringLiteral(")]}\uFF09\u300D");
    static const QString opening = QStringLiteral("([{\uFF08\u300C");
    qsizetype end = url.size();
    while (end > 0) {
        const QChar last = url.at(end - 1);
        if (punctuation.contains(last)) {
            --end;
            continue;
        }
        const qsizetype kind = closing.indexOf(last);
        if (kind < 0)
            break;
        // A closing bracket belongs to the address only when the address
        // opens as many of its kind as it closes.
        const QStringView address = QStringView(url).left(end);
        if (address.count(closing.at(kind)) <= address.count(opening.at(kind)))
            break;
        --end;
    }
    return url.left(end);
}

// ---------------------------------------------------------------------------
// Hexadecimal digits
// ---------------------------------------------------------------------------

bool IsHexDigitChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    // The low four bits of "a" and "A" are both 1, so either case gives 10, and "f" gives 6 + 9 =
    // 15. Callers that need a true digit must test with IsHexDigitChar first, as HexToIntN does.
    return (u & 15) + 9;
}

int HexToIntN(QStringView text, int maxLength)
{
    // A negative maxLength is treated as 0 and gives 0. Skipped blanks count towards the limit, so
    // " 1F" with a limit of 2 gives 1.
    const qsizetype end = qMin<qsizetype>(qMax(maxLength, 0), text.size());
    qsizetype i = 0;
    while (i < end && text.at(i) == QLatin1Char(' '))
        ++i;
    quint32 value = 0;   // wraps rather than overflowing on very long digit runs
    for (; i < end && IsHexDigitChar(text.at(i)); ++i)
        value = value * 16 + quint32(HexDigitValue(text.at(i)));
    // Values from 80000000 hexadecimal up come out negative: "FFFFFFFF" gives -1.
    return int(value);
}

int HexToInt2(QStringView text)
{
    return HexToIntN(text, 2);
}

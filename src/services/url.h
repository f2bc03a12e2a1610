#pragma once
// url: small routines for links. All text is UTF-16; nothing here has side
// effects.
#include <QString>

// Decodes %XX escapes: each "%" and the (up to) two characters after it
// become the one character whose code is their hex value (0..255; UTF-8
// sequences are not combined). A "%" without hex digits after it gives the
// character with code 0; the two characters after it are skipped anyway.
// So the result of a malformed link may hold a NUL character: callers that
// turn it into a file path must refuse such a path (FileUrlToPath does).
QString UrlDecode(const QString& s);
// Removes an anchor "#name" when the name holds none of "/", "\", "!" and
// the link holds none of "?", "&", ";", "=".
QString RemoveUrlAnchor(const QString& url);
// Removes everything from the first "?" on.
QString RemoveUrlQuery(const QString& url);

// The parts of a URL as CrackUrl splits it.
struct RCrackUrl
{
    // False when the protocol is not one of HTTP, HTTPS, FTP, FTPS, FILE and
    // NEWS, or when a URL other than a file URL has no host.
    bool Valid = false;
    QString Protocol;      // the text before "://", as written
    QString HostAndPort;   // between "://" and the first "/" or "?", without user information
    QString Path;          // the rest without its leading "/"; starts with "?" when the query follows the host
    QString HostName;      // HostAndPort without its port
    QString Port;          // the digits after the last ":" of HostAndPort
    QString User;          // user name of the user information ending in "@"
    QString Password;      // password of that user information (after its first ":")
};

// Splits a URL. A file URL written "file:///home/u/a.htm" keeps its empty
// host, its Path being "home/u/a.htm". Without "://" the protocol is empty,
// the first two characters are dropped and the result is not valid.
RCrackUrl CrackUrl(const QString& url);

// The protocol (as CrackUrl finds it) is HTTP or HTTPS, in any case.
bool IsHttpUrl(const QString& url);
// The text starts with "file://" in any case.
bool IsFileUrl(const QString& s);
// A Windows drive path: characters 2 and 3 are ":\".
bool IsDrivePath(const QString& s);
// A Windows network path: starts with two backslashes.
bool IsUncPath(const QString& s);

// False when ending is longer than s; true when s ends with ending (exact
// case) or holds ending directly followed by "?".
bool UrlEndsWith(const QString& s, const QString& ending);
// Whether a link names a file rather than a folder or a site: file URLs are
// checked on disk (not an existing folder), web links by the ending of their
// path (a known page or file type, or a last segment with a dot after its
// first character).
bool IsLinkToFile(const QString& url);
// The text up to and including its last "/"; empty when it has none.
QString ExtractUrlFolder(const QString& url);
// Normalises a link: removes "." and ".." segments, rebuilds it with a
// lower-case protocol (a user name is kept only with its password), turns
// "&amp;" into "&", and writes blanks as "%20" in web links but "%20" as
// blanks in file links and drive paths. Links starting with "/", "mailto:"
// or "tel:" are returned unchanged.
QString ResolveRelativeUrl(const QString& url);

// A web address as it stands in running text, without the sentence around
// it: closing punctuation after it (". , ; : ! ? ' \" >", typographic
// quotes and guillemets, the ellipsis, full-width CJK marks) is no part of
// it, nor a closing bracket (also the full-width and corner brackets of CJK
// text) that no bracket inside the address opens
// ("(see https://example.org/a)"); brackets that pair up inside the address
// stay ("https://en.wikipedia.org/wiki/Pi_(film)", "http://[::1]/").
QString TrimUrlInText(const QString& url);

// "0".."9", "a".."f", "A".."F".
bool IsHexDigitChar(QChar c);
// 0..15 for hexadecimal digits; any other character c gives (c and 15) + 9.
int HexDigitValue(QChar c);
// Within the first maxLength characters of text: leading blanks skipped,
// then hexadecimal digits accumulated up to the first other character; 0
// when there are none.
int HexToIntN(QStringView text, int maxLength);
int HexToInt2(QStringView text);

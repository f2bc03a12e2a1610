// Text in the encodings that other programs leave behind besides plain
// UTF-8 and UTF-16: UTF-32 with its mark, and UTF-8 with a few stray bytes
// of an 8-bit code page in it.
#include "qvrichtext.h"

#include <QStringDecoder>

namespace qvrichtext {

qsizetype Utf8SequenceLength(QByteArrayView bytes, qsizetype at)
{
    const auto b = static_cast<unsigned char>(bytes[at]);
    int follow;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        follow = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        follow = 2;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        follow = 3;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + follow >= bytes.size())
        return 0;
    for (int k = 1; k <= follow; ++k) {
        const auto c = static_cast<unsigned char>(bytes[at + k]);
        if (k == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80)
            return 0;
    }
    return follow + 1;
}

QString DecodeUtf8WithStrayBytes(QByteArrayView bytes)
{
    // First count: more well-formed sequences than stray bytes make a UTF-8
    // text. Text in a code page rarely holds even one well-formed sequence
    // (an accented letter followed by an ASCII one is none).
    qsizetype sequences = 0;
    qsizetype strays = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = Utf8SequenceLength(bytes, i);
        if (length > 0) {
            ++sequences;
            i += length;
        } else {
            ++strays;
            ++i;
        }
    }
    if (strays == 0 || sequences <= strays)
        return {};
    QStringDecoder ansi("windows-1252");
    QString text;
    text.reserve(n);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n;) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = Utf8SequenceLength(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        text.append(QString::fromUtf8(bytes.sliced(runStart, i - runStart)));
        const QByteArrayView stray = bytes.sliced(i, 1);
        text.append(ansi.isValid() ? QString(ansi.decode(stray)) : QString::fromLatin1(stray));
        runStart = ++i;
    }
    text.append(QString::fromUtf8(bytes.sliced(runStart)));
    return text;
}

bool DecodeUtf32WithMark(QByteArrayView bytes, QString* text)
{
    const bool littleEndian = bytes.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4));
    if (!littleEndian && !bytes.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return false;
    // Only text that is UTF-32 throughout: a UTF-16 text whose first
    // character is U+0000 carries the same four bytes in front.
    if (bytes.size() % 4 != 0)
        return false;
    QString decoded;
    decoded.reserve(bytes.size() / 4);
    for (qsizetype at = 4; at < bytes.size(); at += 4) {
        char32_t code = 0;
        for (int k = 0; k < 4; ++k)
            code |= char32_t(static_cast<unsigned char>(bytes[at + k])) << (8 * (littleEndian ? k : 3 - k));
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (QChar::requiresSurrogates(code)) {
            decoded.append(QChar(QChar::highSurrogate(code)));
            decoded.append(QChar(QChar::lowSurrogate(code)));
        } else {
            decoded.append(QChar(char16_t(code)));
        }
    }
    if (text)
        *text = std::move(decoded);
    return true;
}

namespace {

bool isHtmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

bool startsWithNoCase(const QByteArray& bytes, qsizetype at, const char* word)
{
    for (qsizetype k = 0; word[k]; ++k)
        if (at + k >= bytes.size() || asciiLower(bytes.at(at + k)) != word[k])
            return false;
    return true;
}

// One attribute of a tag from position at; at moves past it. False at the
// tag's end.
bool nextAttribute(const QByteArray& bytes, qsizetype& at, QByteArray& name, QByteArray& value)
{
    const qsizetype n = bytes.size();
    name.clear();
    value.clear();
    while (at < n && (isHtmlBlank(bytes.at(at)) || bytes.at(at) == '/'))
        ++at;
    if (at >= n || bytes.at(at) == '>')
        return false;
    while (at < n && !isHtmlBlank(bytes.at(at)) && bytes.at(at) != '/' && bytes.at(at) != '>' &&
           (bytes.at(at) != '=' || name.isEmpty()))
        name.append(asciiLower(bytes.at(at++)));
    while (at < n && isHtmlBlank(bytes.at(at)))
        ++at;
    if (at >= n || bytes.at(at) != '=')
        return true;
    ++at;
    while (at < n && isHtmlBlank(bytes.at(at)))
        ++at;
    if (at < n && (bytes.at(at) == '"' || bytes.at(at) == '\'')) {
        const char quote = bytes.at(at++);
        while (at < n && bytes.at(at) != quote)
            value.append(asciiLower(bytes.at(at++)));
        if (at < n)
            ++at;
    } else {
        while (at < n && !isHtmlBlank(bytes.at(at)) && bytes.at(at) != '>')
            value.append(asciiLower(bytes.at(at++)));
    }
    return true;
}

// The character set named in a content value such as
// "text/html; charset=windows-1250".
QByteArray charsetOfContent(const QByteArray& content)
{
    qsizetype at = 0;
    while ((at = content.indexOf("charset", at)) >= 0) {
        at += 7;
        while (at < content.size() && isHtmlBlank(content.at(at)))
            ++at;
        if (at >= content.size() || content.at(at) != '=')
            continue;
        ++at;
        while (at < content.size() && isHtmlBlank(content.at(at)))
            ++at;
        if (at < content.size() && (content.at(at) == '"' || content.at(at) == '\'')) {
            const char quote = content.at(at++);
            const qsizetype close = content.indexOf(quote, at);
            return close < 0 ? QByteArray() : content.mid(at, close - at);
        }
        qsizetype end = at;
        while (end < content.size() && !isHtmlBlank(content.at(end)) && content.at(end) != ';')
            ++end;
        return content.mid(at, end - at);
    }
    return {};
}

} // namespace

QByteArray DeclaredHtmlCharset(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    qsizetype at = 0;
    while ((at = bytes.indexOf('<', at)) >= 0) {
        if (startsWithNoCase(bytes, at, "<!--")) {
            const qsizetype close = bytes.indexOf("-->", at + 2);
            if (close < 0)
                return {};
            at = close + 3;
            continue;
        }
        if (startsWithNoCase(bytes, at, "<body") || startsWithNoCase(bytes, at, "</head"))
            return {};
        if (startsWithNoCase(bytes, at, "<meta") && at + 5 < n &&
            (isHtmlBlank(bytes.at(at + 5)) || bytes.at(at + 5) == '/')) {
            at += 5;
            QByteArray name;
            QByteArray value;
            QByteArray charset;
            QByteArray content;
            bool contentType = false;
            while (nextAttribute(bytes, at, name, value)) {
                if (name == "charset" && charset.isEmpty())
                    charset = value.trimmed();
                else if (name == "content" && content.isEmpty())
                    content = value;
                else if (name == "http-equiv")
                    contentType = value.trimmed() == "content-type";
            }
            if (charset.isEmpty() && contentType)
                charset = charsetOfContent(content).trimmed();
            if (!charset.isEmpty())
                return charset;
            at = at < n ? at + 1 : n; // past the ">" that ended the tag
            continue;
        }
        // Any other tag: on after its end.
        const qsizetype close = bytes.indexOf('>', at + 1);
        if (close < 0)
            return {};
        at = close + 1;
    }
    return {};
}

} // namespace qvrichtext

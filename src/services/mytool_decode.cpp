// Text decoding by looking at the bytes alone: UTF-16 or UTF-32 with its
// mark, UTF-8 (also with a few stray bytes), or the ANSI code page
// (Windows-1252).
#include "mytool.h"

#include <QStringDecoder>

#include "qvrichtext.h"

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned bytes, which
// decode to the control character of the same code as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (const unsigned char b : mark)
        if (static_cast<unsigned char>(bytes.at(i++)) != b)
            return false;
    return true;
}

} // namespace

TByteOrderMark DetectByteOrderMark(const QByteArray& bytes)
{
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return TByteOrderMark::Utf8;
    if (startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF}))
        return TByteOrderMark::Utf32BE;
    if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}))
        return TByteOrderMark::Utf32LE;
    if (startsWith(bytes, {0xFE, 0xFF}))
        return TByteOrderMark::Utf16BE;
    if (startsWith(bytes, {0xFF, 0xFE}))
        return TByteOrderMark::Utf16LE;
    return TByteOrderMark::None;
}

bool HasUtf16Bom(const QByteArray& bytes)
{
    const TByteOrderMark mark = DetectByteOrderMark(bytes);
    return mark == TByteOrderMark::Utf16BE || mark == TByteOrderMark::Utf16LE;
}

bool IsUtf8Bytes(const QByteArray& bytes)
{
    bool anyHigh = false;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(bytes.at(i));
        if (b < 0x80) {
            ++i;
            continue;
        }
        anyHigh = true;
        // Well-formed sequences only (no overlong forms, no surrogates, no
        // code beyond U+10FFFF), so decoding never needs a replacement.
        const qsizetype length = qvrichtext::Utf8SequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return anyHigh;
}

QByteArray StripByteOrderMarks(const QByteArray& bytes)
{
    QByteArray result = bytes;
    result.replace(QByteArray("\xEF\xBB\xBF", 3), QByteArray());
    switch (DetectByteOrderMark(result)) {
    case TByteOrderMark::Utf8:
        result.remove(0, 3);
        break;
    case TByteOrderMark::Utf32BE:
    case TByteOrderMark::Utf32LE:
        result.remove(0, 4);
        break;
    case TByteOrderMark::Utf16BE:
    case TByteOrderMark::Utf16LE:
        result.remove(0, 2);
        break;
    case TByteOrderMark::None:
        break;
    }
    return result;
}

QString DecodeUtf16Bytes(const QByteArray& bytes)
{
    QString text;
    const qsizetype units = bytes.size() / 2;
    text.resize(units);
    for (qsizetype i = 0; i < units; ++i) {
        const auto lo = static_cast<unsigned char>(bytes.at(2 * i));
        const auto hi = static_cast<unsigned char>(bytes.at(2 * i + 1));
        text[i] = QChar(char16_t(lo | (hi << 8)));
    }
    return text;
}

QString DecodeAnsiBytes(const QByteArray& bytes)
{
    QString text;
    text.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        char16_t c = b;
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            c = kCp1252High[b - 0x80];
        text[i] = QChar(c);
    }
    return text;
}

QByteArray EncodeAnsiText(const QString& text)
{
    QByteArray bytes;
    bytes.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = static_cast<char>(c);
        } else if (c >= 0x80 && c <= 0x9F) {
            // A control code of this range stands for itself only where the
            // code page leaves the byte unassigned.
            if (kCp1252High[c - 0x80] == 0)
                b = static_cast<char>(c);
        } else {
            for (int k = 0; k < 32; ++k)
                if (kCp1252High[k] == c)
                    b = static_cast<char>(0x80 + k);
        }
        bytes[i] = b;
    }
    return bytes;
}

QString DecodeTextBytes(const QByteArray& bytes)
{
    switch (DetectByteOrderMark(bytes)) {
    case TByteOrderMark::Utf16LE:
        return DecodeUtf16Bytes(bytes.mid(2));
    case TByteOrderMark::Utf16BE: {
        QByteArray swapped = bytes.mid(2);
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        return DecodeUtf16Bytes(swapped);
    }
    case TByteOrderMark::Utf32BE:
    case TByteOrderMark::Utf32LE: {
        // Read in the code page, every letter would come with three control
        // characters, and those beyond U+00FF would be lost.
        QString text;
        if (qvrichtext::DecodeUtf32WithMark(bytes, &text))
            return text;
        break;
    }
    default:
        break;
    }
    if (IsUtf8Bytes(bytes))
        return QString::fromUtf8(StripByteOrderMarks(bytes));
    // UTF-8 with a few bytes of the code page in it keeps its letters.
    const QByteArray withoutMarks = StripByteOrderMarks(bytes);
    QString mostlyUtf8 = qvrichtext::DecodeUtf8WithStrayBytes(withoutMarks);
    if (!mostlyUtf8.isNull())
        return mostlyUtf8;
    return DecodeAnsiBytes(bytes);
}

bool HasNonAnsiChars(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 256)
            return true;
    return false;
}

QByteArray DeclaredHtmlCharset(const QByteArray& bytes)
{
    return qvrichtext::DeclaredHtmlCharset(bytes);
}

QString DecodeHtmlTextBytes(const QByteArray& bytes)
{
    // A byte-order mark, or text that is valid UTF-8, decides as for any
    // text file: a page converted to UTF-8 often keeps its old head.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return DecodeTextBytes(bytes.mid(3));
    if (DetectByteOrderMark(bytes) != TByteOrderMark::None || IsUtf8Bytes(bytes))
        return DecodeTextBytes(bytes);
    QByteArray charset = DeclaredHtmlCharset(bytes);
    // As browsers do: Latin-1 and ASCII pages are read in Windows-1252, which
    // only adds letters where those have control codes; a page cannot name
    // UTF-16 for itself without a mark.
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "l1" || charset == "us-ascii" ||
        charset == "ascii" || charset == "iso8859-1" || charset == "windows-1252" || charset == "cp1252" ||
        charset == "x-user-defined")
        return DecodeAnsiBytes(bytes);
    if (!charset.isEmpty() && !charset.startsWith("utf-16") && !charset.startsWith("utf-8") &&
        charset != "utf8") {
        QStringDecoder decoder(charset.constData());
        // A byte the character set leaves unassigned shows as a
        // replacement character, the way a browser shows it.
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return DecodeTextBytes(bytes);
}

bool LoadHtmlTextFile(const QString& fileName, QString& text)
{
    text.clear();
    QByteArray bytes;
    if (!LoadFileBytes(fileName, bytes))
        return false;
    text = DecodeHtmlTextBytes(bytes);
    return true;
}

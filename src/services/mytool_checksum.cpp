// CRC-32, checksummed base64 payloads, hex text and the small random
// generator of the backup routines.
#include "mytool.h"

#include <zlib.h>

#include <algorithm>

// Turns bytes into checksummed Base64, hex or colour text and back, and keeps one global random
// state. EncodeWithChecksum puts the decimal CRC-32 and a colon before the data;
// DecodeWithChecksum recomputes that number over the payload and hands the payload back only on a
// match. Malformed hex digits raise EConvertError in HexCharValue, which HexToColor catches and
// turns into 0.
quint32 Crc32(const void* data, qint64 length)
{
    if (length < 1 || !data)
        return 0;
    // zlib's table-driven CRC-32 (the standard polynomial), fed in chunks that
    // fit its 32-bit length argument.
    const auto* bytes = static_cast<const Bytef*>(data);
    uLong crc = crc32(0L, Z_NULL, 0);
    while (length > 0) {
        const uInt chunk = static_cast<uInt>(std::min<qint64>(length, 1 << 30));
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        length -= chunk;
    }
    return static_cast<quint32>(crc);
}

quint32 Crc32(const QByteArray& data)
{
    return Crc32(data.constData(), data.size());
}

QByteArray StrChecksum(const QByteArray& data)
{
    if (data.isEmpty())
        return QByteArray();
    return QByteArray::number(Crc32(data));
}

QString EncodeWithChecksum(const QByteArray& data)
{
    return Base64EncodeText(StrChecksum(data) + ':' + data);
}

// An empty result means either a failed check or an empty payload, which callers cannot tell
// apart. The split is at the first colon, so the payload may hold colons itself.
QByteArray DecodeWithChecksum(const QString& encoded)
{
    const QByteArray decoded = Base64DecodeText(encoded);
    const qsizetype colon = decoded.indexOf(':');
    const QByteArray checksum = colon < 0 ? QByteArray() : decoded.left(colon);
    const QByteArray payload = colon < 0 ? decoded : decoded.mid(colon + 1);
    if (StrChecksum(payload) != checksum)
        return QByteArray();
    return payload;
}

QString Base64EncodeText(const QByteArray& data)
{
    return QString::fromLatin1(data.toBase64());
}

QByteArray Base64DecodeText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 127)
            return QByteArray();
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return result ? *result : QByteArray();
}

QString HexEncode(const QByteArray& data)
{
    return QString::fromLatin1(data.toHex().toUpper());
}

int HexCharValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw EConvertError("'" + QString(ch).toStdString() + "' is not a hexadecimal digit");
}

int HexTextToInt(const QString& text)
{
    // Only a to z are upper-cased: the full Unicode rules would make digits
    // of letters that are none (the ligature U+FB00 "ff" becomes "FF").
    QString s = text;
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    if (s.startsWith(QLatin1Char('$')))
        s.remove(0, 1);
    if (text.size() >= 2 && s.size() >= 2 && s.at(1) == QLatin1Char('X'))
        s.remove(0, 2);
    // Unsigned arithmetic wraps, so "FFFFFFFF" becomes -1 and digits beyond eight push the leading
    // ones out. No digits at all give 0.
    quint32 value = 0;
    for (const QChar c : s)
        value = value * 16 + quint32(HexCharValue(c));
    return static_cast<int>(value);
}

QString ColorToHex(TColor color)
{
    const quint32 value = static_cast<quint32>(color);
    // Red sits in the lowest byte, so the pairs are reversed: 0x00FF8000 is cut to "FF8000" and
    // returned as "0080FF".
    const QString bgr = QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper().right(6);
    return bgr.mid(4, 2) + bgr.mid(2, 2) + bgr.mid(0, 2);
}

TColor HexToColor(const QString& text)
{
    const QString hex = QStringLiteral("$00") + text.mid(4, 2) + text.mid(2, 2) + text.mid(0, 2);
    try {
        return HexTextToInt(hex);
    } catch (const EConvertError&) {
        return 0;
    }
}

quint32 RandSeed = 0;

int RandomBelow(int range)
{
    RandSeed = RandSeed * 134775813u + 1u;
    // The high half of the 64-bit product scales the seed to 0..range-1 without a division. From
    // seed 134775814 and range 100 the result is 3.
    return static_cast<int>((quint64(RandSeed) * quint64(quint32(range))) >> 32);
}

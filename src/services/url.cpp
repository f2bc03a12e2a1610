#include "url.h"

namespace {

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
    const qsizetype end = qMin(from + 2, s.size());
    qsizetype i = from;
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
            i += 2;
        } else {
            result.append(s.at(i));
        }
    }
    return result;
}

QString RemoveUrlAnchor(const QString& url)
{
    const qsizetype p = url.lastIndexOf(QLatin1Char('#'));
    if (p < 0)
        return url;
    const QString anchor = url.mid(p + 1);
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

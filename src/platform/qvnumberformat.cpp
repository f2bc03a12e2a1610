// Number-format codes: sections, number patterns, dates and times.
#include "qvnumberformat.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

// The sections of a code, split at ";" outside quotes and escapes.
QStringList sections(const QString& code)
{
    QStringList out;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('\\') && !quoted && i + 1 < code.size()) {
            current += c;
            current += code.at(++i);
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) {
            out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    out << current;
    return out;
}

// The characters of a section outside quotes and escapes, upper-cased
// (for the tests on the kind of code).
QString bareLetters(const QString& section)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('\\') && !quoted) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted)
            out += c.toUpper();
    }
    return out;
}

bool isDateSection(const QString& section)
{
    const QString bare = bareLetters(section);
    if (bare.contains(QLatin1Char('0')) || bare.contains(QLatin1Char('#')))
        return false;
    for (QChar c : bare) {
        if (c == QLatin1Char('D') || c == QLatin1Char('M') || c == QLatin1Char('Y') || c == QLatin1Char('H') ||
            c == QLatin1Char('S'))
            return true;
    }
    return false;
}

QString groupDigits(const QString& digits, const QString& separator)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

QString formatNumberSection(double value, const QString& section, const QLocale& locale, bool withSign)
{
    QString prefix;
    QString suffix;
    QString intPattern;
    QString fracPattern;
    QString expPattern;
    QChar expSign;
    bool grouping = false;
    bool percent = false;
    bool seenDigits = false;
    bool inFraction = false;
    bool inExponent = false;

    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        QString literal;
        if (c == QLatin1Char('"')) {
            const qsizetype end = section.indexOf(QLatin1Char('"'), i + 1);
            literal = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            i = end < 0 ? section.size() : end;
        } else if (c == QLatin1Char('\\') && i + 1 < section.size()) {
            literal = section.at(++i);
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?')) {
            seenDigits = true;
            if (inExponent)
                expPattern += c;
            else if (inFraction)
                fracPattern += c;
            else
                intPattern += c;
            continue;
        } else if (c == QLatin1Char('.') && !inFraction && !inExponent && (seenDigits || i + 1 < section.size())) {
            seenDigits = true;
            inFraction = true;
            continue;
        } else if (c == QLatin1Char(',') && seenDigits && !inFraction && !inExponent) {
            grouping = true;
            continue;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && seenDigits && i + 1 < section.size() &&
                   (section.at(i + 1) == QLatin1Char('+') || section.at(i + 1) == QLatin1Char('-'))) {
            inExponent = true;
            expSign = section.at(++i);
            continue;
        } else if (c == QLatin1Char('%')) {
            percent = true;
            literal = c;
        } else if (c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // spacing and fill characters take no room here
            continue;
        } else {
            literal = c;
        }
        if (seenDigits)
            suffix += literal;
        else
            prefix += literal;
    }

    double v = std::fabs(value);
    if (percent)
        v *= 100;
    const bool negative = value < 0;
    QString number;
    if (!expPattern.isEmpty()) {
        int exponent = 0;
        if (v != 0) {
            exponent = int(std::floor(std::log10(v)));
            const qsizetype intDigits = std::max<qsizetype>(1, intPattern.count(QLatin1Char('0')));
            exponent -= int(intDigits) - 1;
        }
        double mantissa = v / std::pow(10.0, exponent);
        QString m = QString::number(mantissa, 'f', int(fracPattern.size()));
        // Rounding may carry into another digit (9.996 -> 10.00).
        const qsizetype intDigits = std::max<qsizetype>(1, intPattern.count(QLatin1Char('0')));
        if (m.indexOf(QLatin1Char('.')) > intDigits || (m.indexOf(QLatin1Char('.')) < 0 && m.size() > intDigits)) {
            ++exponent;
            mantissa = v / std::pow(10.0, exponent);
            m = QString::number(mantissa, 'f', int(fracPattern.size()));
        }
        m.replace(QLatin1Char('.'), locale.decimalPoint());
        QString e = QString::number(std::abs(exponent)).rightJustified(expPattern.count(QLatin1Char('0')),
                                                                      QLatin1Char('0'));
        const QString sign = exponent < 0 ? QStringLiteral("-")
                                          : (expSign == QLatin1Char('+') ? QStringLiteral("+") : QString());
        number = m + QStringLiteral("E") + sign + e;
    } else {
        const QString fixed = QString::number(v, 'f', int(fracPattern.size()));
        const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
        QString intPart = dot < 0 ? fixed : fixed.left(dot);
        QString fracPart = dot < 0 ? QString() : fixed.mid(dot + 1);
        // Optional decimals ("#") drop their trailing zeros.
        const qsizetype requiredDecimals = fracPattern.count(QLatin1Char('0'));
        while (fracPart.size() > requiredDecimals && fracPart.endsWith(QLatin1Char('0')))
            fracPart.chop(1);
        const qsizetype minDigits = intPattern.count(QLatin1Char('0'));
        if (intPart == QLatin1String("0") && minDigits == 0)
            intPart.clear();
        intPart = intPart.rightJustified(minDigits, QLatin1Char('0'));
        if (grouping)
            intPart = groupDigits(intPart, locale.groupSeparator());
        number = intPart;
        if (!fracPart.isEmpty())
            number += locale.decimalPoint() + fracPart;
    }
    const bool showMinus = withSign && negative && number.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (showMinus ? locale.negativeSign() : QString()) + prefix + number + suffix;
}

QString formatDateSection(double value, const QString& section, const QLocale& locale)
{
    const double days = std::floor(value);
    qint64 ms = qint64(std::llround((value - days) * 86400000.0));
    QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    if (ms >= 86400000) {
        ms -= 86400000;
        date = date.addDays(1);
    }
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
    const bool twelveHour = bareLetters(section).contains(QLatin1String("AM/PM"));

    // Tokens first, so that M after an hour or before seconds means minutes.
    struct Token
    {
        QChar letter; // upper case; 0 for literal text
        int count = 0;
        QString text;
    };
    std::vector<Token> tokens;
    for (qsizetype i = 0; i < section.size();) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype end = section.indexOf(QLatin1Char('"'), i + 1);
            tokens.push_back({QChar(), 0, section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1)});
            i = end < 0 ? section.size() : end + 1;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < section.size()) {
            tokens.push_back({QChar(), 0, section.at(i + 1)});
            i += 2;
            continue;
        }
        if (section.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            tokens.push_back({QLatin1Char('A'), 1, {}});
            i += 5;
            continue;
        }
        const QChar u = c.toUpper();
        if (u == QLatin1Char('D') || u == QLatin1Char('M') || u == QLatin1Char('Y') || u == QLatin1Char('H') ||
            u == QLatin1Char('S')) {
            qsizetype j = i;
            while (j < section.size() && section.at(j).toUpper() == u)
                ++j;
            tokens.push_back({u, int(j - i), {}});
            i = j;
            continue;
        }
        tokens.push_back({QChar(), 0, c});
        ++i;
    }
    auto neighbour = [&](size_t from, int step) -> QChar {
        for (qsizetype k = qsizetype(from) + step; k >= 0 && k < qsizetype(tokens.size()); k += step) {
            if (!tokens[size_t(k)].letter.isNull())
                return tokens[size_t(k)].letter;
        }
        return QChar();
    };

    QString out;
    for (size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        const int n = token.count;
        switch (token.letter.unicode()) {
        case 0: out += token.text; break;
        case 'D':
            if (n >= 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += QString::number(date.day()).rightJustified(n, QLatin1Char('0'));
            break;
        case 'M': {
            const bool minutes = n <= 2 && (neighbour(t, -1) == QLatin1Char('H') || neighbour(t, 1) == QLatin1Char('S'));
            if (minutes)
                out += QString::number(time.minute()).rightJustified(n, QLatin1Char('0'));
            else if (n >= 5)
                out += locale.monthName(date.month(), QLocale::LongFormat).left(1);
            else if (n == 4)
                out += locale.monthName(date.month(), QLocale::LongFormat);
            else if (n == 3)
                out += locale.monthName(date.month(), QLocale::ShortFormat);
            else
                out += QString::number(date.month()).rightJustified(n, QLatin1Char('0'));
            break;
        }
        case 'Y':
            if (n >= 3)
                out += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            else
                out += QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0'));
            break;
        case 'H': {
            int hour = time.hour();
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += QString::number(hour).rightJustified(std::min(n, 2), QLatin1Char('0'));
            break;
        }
        case 'S': out += QString::number(time.second()).rightJustified(std::min(n, 2), QLatin1Char('0')); break;
        case 'A': out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); break;
        default: break;
        }
    }
    return out;
}

} // namespace

bool IsDateTimeFormatCode(const QString& code)
{
    return isDateSection(sections(code).value(0));
}

QString FormatNumberWithCode(double value, const QString& code, const QLocale& locale)
{
    const QString trimmed = code.trimmed();
    if (!std::isfinite(value) || trimmed.isEmpty() || trimmed.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ||
        trimmed.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0) {
        if (!std::isfinite(value)) {
            QLocale plain = locale;
            return plain.toString(value, 'g', QLocale::FloatingPointShortest);
        }
        return FormatGeneralNumber(value, locale);
    }
    const QStringList parts = sections(code);
    QString section = parts.at(0);
    bool withSign = true;
    if (value < 0 && parts.size() >= 2 && !parts.at(1).isEmpty()) {
        section = parts.at(1);
        withSign = false; // the negative section writes its own sign
    } else if (value == 0 && parts.size() >= 3) {
        section = parts.at(2);
    }
    if (bareLetters(section) == QLatin1String("@"))
        return FormatNumberWithCode(value, QString(), locale);
    if (isDateSection(section)) {
        // Dates before day 0 or beyond year 9999 cannot be shown as dates.
        if (value < -693593 || value > 2958465)
            return QStringLiteral("#####");
        return formatDateSection(value, section, locale);
    }
    return formatNumberSection(withSign ? value : std::fabs(value), section, locale, withSign);
}

QString FormatGeneralNumber(double value, const QLocale& locale)
{
    if (!std::isfinite(value)) {
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(value, 'g', QLocale::FloatingPointShortest);
    }
    if (value == 0)
        return QStringLiteral("0");
    // The digits and exponent of the shortest form that reads back as the
    // number; when that needs more than 15 digits, of the number rounded to
    // 15 (whose exponent may be one higher: 9.9999999999999999 is 10).
    char buffer[64];
    const double magnitude = std::fabs(value);
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    std::string_view scientific(buffer, size_t(result.ptr - buffer));
    if (scientific.find('e') > 16) {
        result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
        scientific = std::string_view(buffer, size_t(result.ptr - buffer));
    }
    const size_t e = scientific.find('e');
    int exponent = 0;
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0), scientific.data() + scientific.size(),
                    exponent);
    QString digits;
    for (size_t i = 0; i < e; ++i) {
        if (scientific[i] != '.')
            digits += QLatin1Char(scientific[i]);
    }
    const QString point = locale.decimalPoint();
    const QString minus = value < 0 ? locale.negativeSign() : QString();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (exponent >= 15 || exponent < -9) {
        QString out = minus + digits.left(1);
        if (digits.size() > 1)
            out += point + digits.mid(1);
        out += QString(QLatin1Char('E')) + QLatin1Char(exponent < 0 ? '-' : '+') +
               QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
        return out;
    }
    QString whole;
    QString fraction;
    if (exponent >= 0) {
        whole = digits.left(exponent + 1).leftJustified(exponent + 1, QLatin1Char('0'));
        fraction = digits.mid(exponent + 1);
    } else {
        whole = QStringLiteral("0");
        fraction = QString(-exponent - 1, QLatin1Char('0')) + digits;
    }
    QString out = minus + whole;
    if (!fraction.isEmpty())
        out += point + fraction;
    return out;
}

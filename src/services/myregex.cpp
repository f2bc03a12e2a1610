#include "myregex.h"

#include <QRegularExpression>

bool RegexFind(const QString& Text, const QString& Pattern, int& MatchPos, int& MatchLen)
{
    MatchPos = -1;
    MatchLen = -1;
    if (Pattern.isEmpty())
        return true;

    const QRegularExpression expression(Pattern,
                                        QRegularExpression::CaseInsensitiveOption
                                            | QRegularExpression::DotMatchesEverythingOption
                                            | QRegularExpression::MultilineOption);
    if (!expression.isValid())
        return false;
    // A pattern that runs out of the engine's match limits simply does not
    // match; QRegularExpression reports that as no match, never as a crash.
    const QRegularExpressionMatch match = expression.match(Text);
    if (match.hasMatch() && match.capturedStart() >= 0 && match.capturedLength() > 0) {
        MatchPos = int(match.capturedStart()) + 1;
        MatchLen = int(match.capturedLength());
    }
    return true;
}

#include "myregex.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Callers search many short texts with the same few patterns (one tag after
// another of a long page); compiling a pattern costs far more than matching
// it there, so the compiled forms of the latest patterns are kept.
constexpr qsizetype CachedPatternCount = 32;

QRegularExpression compiledPattern(const QString& Pattern)
{
    thread_local QHash<QString, QRegularExpression> cache;
    const auto found = cache.constFind(Pattern);
    if (found != cache.constEnd())
        return *found;
    if (cache.size() >= CachedPatternCount)
        cache.clear();
    QRegularExpression expression(Pattern, QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption |
                                               QRegularExpression::MultilineOption);
    expression.optimize();
    cache.insert(Pattern, expression);
    return expression;
}

} // namespace

bool RegexFind(const QString& Text, const QString& Pattern, int& MatchPos, int& MatchLen)
{
    MatchPos = -1;
    MatchLen = -1;
    if (Pattern.isEmpty())
        return true;

    const QRegularExpression expression = compiledPattern(Pattern);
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

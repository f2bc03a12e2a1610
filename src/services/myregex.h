#pragma once
// A single regular-expression search, used where plain text searches give up.
#include <QString>

// Searches Text for the first match of Pattern, case-insensitive, with "."
// matching line breaks and "^"/"$" matching at every line. On a match of at
// least one character MatchPos is its 1-based position and MatchLen its
// length; otherwise both are -1. The result is False only when the pattern
// cannot be used (for instance it does not compile); an empty pattern, no
// match and an empty match all give True with MatchPos -1.
bool RegexFind(const QString& Text, const QString& Pattern, int& MatchPos, int& MatchLen);

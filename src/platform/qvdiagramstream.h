#pragma once
// The stream text of a diagram: our own line-based text form of a whole
// diagram. It is pure ASCII (other characters are written as \uXXXX escapes),
// so widening or narrowing it through any 8-bit code page changes nothing,
// and the same diagram always gives the same text. An empty diagram still
// gives a non-empty text (its header and trailer).
//
//   QVDIAGRAM 1
//   block 1
//     rect 10 20 120 60
//     cell center "Start"
//     ...
//   end
//   line 2
//     source 1 0 0
//     ...
//   end
//   enddiagram
//
// Elements are written back to front; their order is their stacking order.
// Unknown keys inside an element are skipped, so later versions may add
// keys; a damaged text (bad header, value out of range, missing end, broken
// links) is refused as a whole.
#include <QString>

#include "qvdiagramdata.h"

namespace qvdiagram {

constexpr int kStreamVersion = 1;

QString WriteStreamText(const DiagramDocument& document);

// Parses a stream text. On success the document holds the elements with
// their stacking order in z (0 = back); on failure it is left empty and the
// reason says what was wrong (for logs and tests, not for users).
bool ParseStreamText(const QString& text, DiagramDocument& document, QString* reason = nullptr);

// The escaped, quoted form of a text as the stream text writes it.
QString QuoteText(const QString& text);

} // namespace qvdiagram

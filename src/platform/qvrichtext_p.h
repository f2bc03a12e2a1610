// Internal parts of the rich-text document layer, shared by its source
// files and its tests.
#pragma once

#include <QString>

class QTextDocument;

namespace qvrichtext::detail {

// Limits for reading a large note's HTML in chunks: a chunk holds at least
// minChunkChars characters of the body, and there are at most maxChunks.
struct ChunkLimits
{
    qsizetype minChunkChars = 128 * 1024;
    int maxChunks = 0; // 0: one per processor, at most 16
};

// Reads HTML as Qt writes it (QTextDocument::toHtml) into doc, giving the
// same document as doc->setHtml(html): the body is cut between top-level
// paragraphs, the chunks are read on several threads, and their documents
// are joined in order. Returns false, with doc untouched, where the text is
// too short to gain from it or has no place where a cut is known to give
// the same document; the caller then reads it as a whole.
bool SetHtmlInChunks(QTextDocument* doc, const QString& html, const ChunkLimits& limits = {});

} // namespace qvrichtext::detail

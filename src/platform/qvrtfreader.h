#pragma once
// Reader of RTF documents into a QTextDocument: old ".rtf" notes converted by
// the note-tree scan, encrypted payloads that begin with "{\rtf", and files
// written by qvrtf::WriteRtf.
//
// Read: text; paragraphs with alignment, indents and spacing; bold, italic,
// underline, strike-out, super- and subscript; fonts (font table with
// character sets), sizes, text and background colours (colour table);
// \uN escapes and \'hh bytes in the document's or the font's code page
// (Windows-1252 by default); line breaks, tabs and the usual special
// characters; tables (rows, cells, widths, merges, cell colours, borders);
// PNG and JPEG pictures; HYPERLINK fields; bookmarks. Everything else
// (unknown control words and destinations, headers, footnotes, style sheets,
// metafiles, objects) is skipped. List markers written as \listtext or
// \pntext stay as text.
//
// Malformed input never crashes: groups nested deeper than MaxRtfGroupDepth
// fail, unbalanced braces are tolerated, numbers are clamped.
#include "qvrichtext.h"

#include <QByteArray>

namespace qvrtf {

inline constexpr int MaxRtfGroupDepth = 200;

// True when the bytes begin, after blanks, with "{\rtf" (any case).
bool LooksLikeRtf(const QByteArray& bytes);

// Replaces the content of `doc` with the RTF document, clears its undo
// history and its modified flag. On failure the document is left empty.
qvrichtext::LoadResult ReadRtf(const QByteArray& rtf, QTextDocument* doc);

} // namespace qvrtf

#pragma once
// Reader of RTF documents into a QTextDocument: old ".rtf" notes converted by
// the note-tree scan, encrypted payloads that begin with "{\rtf", and files
// written by qvrtf::WriteRtf.
//
// Read: text; paragraphs with alignment, indents and spacing (a drop cap,
// which Word frames as a paragraph of its own, begins its paragraph's text);
// bold, italic, underline, strike-out, super- and subscript; fonts (font
// table with character sets: each font's code page, or else its set, decides
// the code page of its bytes, the Symbol and Wingdings fonts give their
// signs), sizes, text and background colours (colour table); \uN escapes and
// \'hh bytes in the font's or the document's code page (Windows-1252 by
// default); line breaks, tabs and the usual special characters; lists (list
// table with \ls and \ilvl, and the older \pn paragraphs with the text
// around their numbers) as lists; tables (rows, cells, widths, merges, cell
// colours, borders), also tables inside table cells (\itap, \nestcell,
// \nestrow), nested at most MaxTableNesting deep; PNG, JPEG and bitmap
// pictures, also those of drawing shapes and of the shapes of a group, and a
// grey placeholder for a metafile; text boxes of shapes; embedded and linked
// objects by their result; footnotes and endnotes (their number stays in the
// text, their text goes to the end of the document); HYPERLINK fields (of
// fields inside an instruction only the outer result); bookmarks. Text
// deleted while changes were tracked (\deleted) is left out, as the text as
// it stands no longer holds it; hidden text (\v) is read as ordinary text,
// as a note cannot hide text and leaving it out would lose it.
// Everything else (unknown control words and destinations, headers, style
// sheets, the data of objects, the names of pictures a macOS document keeps
// in its folder) is skipped. The marker of a list paragraph (\listtext,
// \pntext) stays as text only when its list is not known or counts from
// another number than 1 (which a note's lists cannot).
//
// Malformed input never crashes: groups nested deeper than MaxRtfGroupDepth
// are read flattened, unbalanced braces are tolerated, numbers are clamped;
// a table wider than the limits fails, a longer one is read as several
// tables one under the other.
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

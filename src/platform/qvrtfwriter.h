#pragma once
// Writer of a QTextDocument as RTF, for the export of rich-text notes.
//
// Written: paragraphs with alignment, indents, spacing and page breaks; text
// with font, size, bold, italic, underline, strike-out, super- and
// subscript, text and background colour; line breaks and tabs; tables with
// column widths, borders, cell colours and merged cells (a table inside a
// table cell is written as paragraphs of that cell); pictures as PNG or JPEG;
// links as HYPERLINK fields; bookmarks; list items with their marker as
// text. Characters outside Windows-1252 are written as \uN escapes. The
// output is 7-bit ASCII with CR LF line ends; qvrtf::ReadRtf and common
// word processors read it.
#include <QByteArray>

class QTextDocument;

namespace qvrtf {

QByteArray WriteRtf(const QTextDocument& doc);

} // namespace qvrtf

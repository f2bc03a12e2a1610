// Alignments of HTML from other programs as the sides of the page, and the
// directions of the paragraphs of a note.
#include "qvrichtext_p.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace qvrichtext::detail {

void AlignToPageSides(QTextDocument* doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // Qt gives a paragraph without an alignment of its own the left
        // one too, and lays it out from where its text begins.
        if (!block.blockFormat().hasProperty(QTextFormat::BlockAlignment))
            continue;
        const Qt::Alignment a = block.blockFormat().alignment();
        if (!(a & (Qt::AlignLeft | Qt::AlignRight)) || (a & (Qt::AlignAbsolute | Qt::AlignHCenter)))
            continue;
        QTextBlockFormat format;
        format.setAlignment(a | Qt::AlignAbsolute);
        QTextCursor(block).mergeBlockFormat(format);
    }
}

namespace {

// The direction a paragraph takes from its text, as Qt lays out one without
// a direction of its own: that of its first letter of a script with a
// direction, left to right without one.
Qt::LayoutDirection directionOfText(const QTextBlock& block)
{
    const QString text = block.text();
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return Qt::LeftToRight;
}

} // namespace

void TakeDirectionsFromText(QTextDocument* doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat stated = block.blockFormat();
        if (!stated.hasProperty(QTextFormat::LayoutDirection) ||
            stated.layoutDirection() != directionOfText(block))
            continue;
        QTextBlockFormat format = stated;
        format.clearProperty(QTextFormat::LayoutDirection);
        QTextCursor cursor(block);
        cursor.setBlockFormat(format);
        // Where Qt reads the text's direction otherwise (marks that embed
        // text of the other direction), the stated one stays.
        if (block.textDirection() != stated.layoutDirection())
            cursor.setBlockFormat(stated);
    }
}

} // namespace qvrichtext::detail

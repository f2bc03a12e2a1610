// Alignments of HTML from other programs as the sides of the page.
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

} // namespace qvrichtext::detail

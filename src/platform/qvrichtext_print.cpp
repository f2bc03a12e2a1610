#include "qvrichtext.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>

namespace qvrichtext {

void DrawDocumentPage(QPainter& painter, const QTextDocument& document, const QRectF& body, int page)
{
    painter.save();
    painter.translate(body.left(), body.top() - page * body.height());
    const QRectF view(0, page * body.height(), body.width(), body.height());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    // The layout also draws lines that only touch the clip; a line that
    // starts right at the page's end would be written (hidden by the clip)
    // into this page as well, and a PDF would hold its text twice.
    context.clip = view.adjusted(0, 0.5, 0, -0.5);
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace qvrichtext

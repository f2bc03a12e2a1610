// Rich-text pages on a printer (main_print.h): the settings of the print,
// the header and footer of each page and the page loop over a copy of the
// note's document laid out for the printer.
#include "main_print.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextObjectInterface>
#include <QTextTable>

#include <cmath>
#include <memory>

#include "myglobal.h"
#include "mytool.h"
#include "mytranstext.h"
#include "qvrichtext.h"

namespace {

bool matchesAt(const QString& text, qsizetype position, QLatin1String key, Qt::CaseSensitivity sensitivity)
{
    return QStringView(text).mid(position, key.size()).compare(key, sensitivity) == 0;
}

// The path of the note below the notes folder ("Sub/Note.rvf"); the whole
// path when the note lies elsewhere.
QString pathBelowNotes(const QString& fileName, const QString& notesDir)
{
    if (notesDir.isEmpty())
        return fileName;
    const QString prefix = IncludeTrailingBackslash(QDir::cleanPath(notesDir));
    return fileName.startsWith(prefix) ? fileName.mid(prefix.size()) : fileName;
}

// A copy of the document to lay out for the printer; with a selection
// (start < end) only the selected part of it, pictures and formats kept.
// The selection is taken as the editor takes it: within one table cell
// just that text, across cells the block of cells it spans, from outside
// into a table the whole table.
std::unique_ptr<QTextDocument> printCopy(const QTextDocument& doc, int start, int end)
{
    std::unique_ptr<QTextDocument> copy;
    if (const auto* rich = qobject_cast<const RichTextDocument*>(&doc))
        copy.reset(rich->cloneDocument());
    else
        copy.reset(doc.clone(const_cast<QTextDocument*>(&doc)));
    if (start >= 0 && start < end) {
        QTextCursor cursor(copy.get());
        cursor.movePosition(QTextCursor::End);
        const int last = cursor.position();
        cursor.setPosition(qMin(start, last));
        cursor.setPosition(qMin(end, last), QTextCursor::KeepAnchor);
        const QTextDocumentFragment selected = cursor.selection();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.insertFragment(selected);
    }
    return copy;
}

bool hasPictures(const QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return true;
    return false;
}

// Pictures wider than the room their paragraph has on the page are printed
// at that width, their height in proportion, so that none is cut at the
// right margin. The document is laid out for the printer already.
void fitPicturesToPage(QTextDocument& doc, qreal pageWidth)
{
    QTextObjectInterface* handler = doc.documentLayout()->handlerForObject(QTextFormat::ImageObject);
    if (!handler)
        return;
    struct Picture
    {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Picture> tooWide;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat blockFormat = block.blockFormat();
        const int indent = qMax(0, blockFormat.indent()) +
                           (block.textList() ? qMax(0, block.textList()->format().indent()) : 0);
        const qreal room = pageWidth - qMax<qreal>(0, blockFormat.leftMargin()) -
                           qMax<qreal>(0, blockFormat.rightMargin()) - indent * doc.indentWidth();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QSizeF printed = handler->intrinsicSize(&doc, fragment.position(), format);
            const QSizeF shown = qvrichtext::ImageDisplaySize(doc, format);
            if (printed.width() <= qMax<qreal>(1, room) || shown.isEmpty())
                continue;
            const qreal factor = qMax<qreal>(1, room) / printed.width();
            format.setWidth(shown.width() * factor);
            format.setHeight(shown.height() * factor);
            tooWide.append({fragment.position(), fragment.length(), format});
        }
    }
    for (const Picture& picture : tooWide) {
        QTextCursor cursor(&doc);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
}

bool hasUnbreakableLines(const QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().nonBreakableLines())
            return true;
    return false;
}

// Preformatted paragraphs (text pasted as code or from a terminal) break
// their lines at the page's margin like the rest of the note: one long line
// would otherwise make the whole note print smaller to fit it.
void breakLinesAtPageMargin(QTextDocument& doc)
{
    QList<int> positions;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().nonBreakableLines())
            positions.append(block.position());
    QTextBlockFormat breakable;
    breakable.setNonBreakableLines(false);
    for (int position : positions) {
        QTextCursor cursor(&doc);
        cursor.setPosition(position);
        cursor.mergeBlockFormat(breakable);
    }
}

void collectTables(QTextFrame* frame, QList<QTextTable*>& tables)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables.append(table);
        collectTables(child, tables);
    }
}

// Makes the tables that are wider than the page narrower, on a document
// laid out for the page: fixed widths of the table and of its columns (as
// pasted from web pages) become shares of the page's width in the same
// proportions; a table without such widths, wide from its pictures, gets
// its pictures smaller in proportion. Only such a table changes, so a wide
// table no longer makes all the rest of the note print smaller. False when
// no table was wide or nothing of it could be narrowed.
bool fitTablesToPage(QTextDocument& doc, qreal pageWidth)
{
    QList<QTextTable*> tables;
    collectTables(doc.rootFrame(), tables);
    struct Picture
    {
        int position;
        QTextImageFormat format;
    };
    QList<Picture> pictures;
    QList<std::pair<QTextTable*, QTextTableFormat>> relaxed;
    for (QTextTable* table : tables) {
        const qreal width = doc.documentLayout()->frameBoundingRect(table).width();
        if (width <= pageWidth + 0.5)
            continue;
        QTextTableFormat format = table->format();
        bool narrowed = false;
        if (format.width().type() == QTextLength::FixedLength) {
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            narrowed = true;
        }
        QList<QTextLength> columns = format.columnWidthConstraints();
        qreal fixedSum = 0;
        int fixedCount = 0;
        for (const QTextLength& column : columns)
            if (column.type() == QTextLength::FixedLength && column.rawValue() > 0) {
                fixedSum += column.rawValue();
                ++fixedCount;
            }
        if (fixedCount > 0) {
            // The columns of fixed width share the page as they shared the
            // table; columns without a width keep their part of the room.
            const qreal share = 100.0 * fixedCount / qMax<qsizetype>(table->columns(), columns.size());
            for (QTextLength& column : columns)
                if (column.type() == QTextLength::FixedLength && column.rawValue() > 0)
                    column = QTextLength(QTextLength::PercentageLength, column.rawValue() / fixedSum * share);
            format.setColumnWidthConstraints(columns);
            narrowed = true;
        }
        if (narrowed) {
            relaxed.append({table, format});
            continue;
        }
        const qreal factor = pageWidth / width * 0.98;
        for (QTextBlock block = doc.findBlock(table->firstPosition());
             block.isValid() && block.position() <= table->lastPosition(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                    continue;
                QTextImageFormat picture = fragment.charFormat().toImageFormat();
                const QSizeF shown = qvrichtext::ImageDisplaySize(doc, picture);
                if (shown.isEmpty())
                    continue;
                picture.setWidth(shown.width() * factor);
                picture.setHeight(shown.height() * factor);
                for (int i = 0; i < fragment.length(); ++i)
                    pictures.append({fragment.position() + i, picture});
            }
    }
    for (const auto& [table, format] : relaxed)
        table->setFormat(format);
    for (const Picture& picture : pictures) {
        QTextCursor cursor(&doc);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
    return !relaxed.isEmpty() || !pictures.isEmpty();
}

// The document laid out afresh for the printer: an empty document is given
// the printer and the page size first, and then the content. Laying out a
// copy that was laid out before (for the screen, or before its pictures
// were fitted) again for the pages can leave a line across a page end,
// printed half at the foot of one page and again on the next.
std::unique_ptr<QTextDocument> laidOutForPages(const QTextDocument& doc, QPrinter& printer,
                                               const QSizeF& page)
{
    auto pages = std::make_unique<RichTextDocument>();
    pages->setDefaultFont(doc.defaultFont());
    pages->setDefaultStyleSheet(doc.defaultStyleSheet());
    // The print breaks its lines at the page's margin also when the editor
    // shows the note without word wrap.
    QTextOption option = doc.defaultTextOption();
    if (option.wrapMode() == QTextOption::NoWrap || option.wrapMode() == QTextOption::ManualWrap)
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    pages->setDefaultTextOption(option);
    pages->setIndentWidth(doc.indentWidth());
    pages->setUseDesignMetrics(doc.useDesignMetrics());
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QUrl name(format.toImageFormat().name());
            const QVariant picture = doc.resource(QTextDocument::ImageResource, name);
            if (picture.isValid())
                pages->addResource(QTextDocument::ImageResource, name, picture);
        }
    pages->documentLayout()->setPaintDevice(&printer);
    pages->setDocumentMargin(0);
    pages->setPageSize(page);
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setMargin(0); // the page margins are the print's own
    pages->rootFrame()->setFrameFormat(root);
    if (!doc.isEmpty())
        QTextCursor(pages.get()).insertFragment(QTextDocumentFragment(&doc));
    return pages;
}

} // namespace

Qt::Alignment PrintAlignmentFromSetting(const QString& setting)
{
    const QString lower = setting.toLower();
    if (lower == QLatin1String("right"))
        return Qt::AlignRight;
    if (lower == QLatin1String("center"))
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

QString PrintAlignmentSetting(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

TRichTextPrintSetup RichTextPrintSetupFromSettings(const AAA_STRUCT& settings)
{
    TRichTextPrintSetup setup;
    setup.Header = settings.RtfPrintHeader;
    setup.Footer = settings.RtfPrintFooter;
    setup.HeaderAlignment = PrintAlignmentFromSetting(settings.RtfPrintAlignHeader);
    setup.FooterAlignment = PrintAlignmentFromSetting(settings.RtfPrintAlignFooter);
    setup.MarginLeft = settings.RtfPrintMarginLeft;
    setup.MarginTop = settings.RtfPrintMarginTop;
    setup.MarginRight = settings.RtfPrintMarginRight;
    setup.MarginBottom = settings.RtfPrintMarginBottom;
    return setup;
}

void StoreRichTextPrintSetup(const TRichTextPrintSetup& setup, AAA_STRUCT& settings)
{
    settings.RtfPrintHeader = setup.Header;
    settings.RtfPrintFooter = setup.Footer;
    settings.RtfPrintAlignHeader = PrintAlignmentSetting(setup.HeaderAlignment);
    settings.RtfPrintAlignFooter = PrintAlignmentSetting(setup.FooterAlignment);
    settings.RtfPrintMarginLeft = setup.MarginLeft;
    settings.RtfPrintMarginTop = setup.MarginTop;
    settings.RtfPrintMarginRight = setup.MarginRight;
    settings.RtfPrintMarginBottom = setup.MarginBottom;
}

QString ExpandPrintHeaderFooter(const QString& text, bool header, const QString& noteFileName,
                                const QString& notesDir, int page, int pageCount)
{
    QString out;
    out.reserve(text.size() + 64);
    qsizetype position = 0;
    while (position < text.size()) {
        if (text.at(position) != QLatin1Char('&')) {
            out += text.at(position++);
            continue;
        }
        if (!header && matchesAt(text, position, QLatin1String("&fn"), Qt::CaseInsensitive)) {
            out += pathBelowNotes(noteFileName, notesDir);
            position += 3;
        } else if (header && matchesAt(text, position, QLatin1String("&n"), Qt::CaseInsensitive)) {
            out += QFileInfo(noteFileName).fileName();
            position += 2;
        } else if (matchesAt(text, position, QLatin1String("&p"), Qt::CaseSensitive)) {
            out += QString::number(page);
            position += 2;
        } else if (matchesAt(text, position, QLatin1String("&P"), Qt::CaseSensitive)) {
            out += QString::number(pageCount);
            position += 2;
        } else {
            out += text.at(position++);
        }
    }
    return out;
}

int PrintRichTextDocument(const QTextDocument& doc, QPrinter& printer, const TRichTextPrintSetup& setup,
                          const QString& noteFileName, const QString& notesDir, int selectionStart,
                          int selectionEnd)
{
    printer.setFullPage(true);
    const qreal dpiX = printer.logicalDpiX();
    const qreal dpiY = printer.logicalDpiY();
    auto horizontal = [dpiX](int mm) { return qMax(0, mm) * dpiX / 25.4; };
    auto vertical = [dpiY](int mm) { return qMax(0, mm) * dpiY / 25.4; };
    const QRectF paper(0, 0, printer.width(), printer.height());
    // The margins count from the paper's edge, but nothing is drawn on the
    // border the printer cannot print on: a smaller margin is that border.
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    const QMarginsF border = layout.minimumMargins();
    QRectF printable = paper.adjusted(border.left() * dpiX / 72, border.top() * dpiY / 72,
                                      -border.right() * dpiX / 72, -border.bottom() * dpiY / 72);
    if (printable.width() < dpiX || printable.height() < dpiY)
        printable = paper; // a border that leaves no page is not one
    QRectF body = paper
                      .adjusted(horizontal(setup.MarginLeft), vertical(setup.MarginTop),
                                -horizontal(setup.MarginRight), -vertical(setup.MarginBottom))
                      .intersected(printable);
    // Margins that leave no room for the text are not usable: 1 cm each.
    if (body.width() < dpiX || body.height() < dpiY)
        body = paper.adjusted(dpiX / 2.54, dpiY / 2.54, -dpiX / 2.54, -dpiY / 2.54).intersected(printable);

    QFont bandFont = QGuiApplication::font();
    bandFont.setPointSizeF(9);
    bandFont = QFont(bandFont, &printer);
    const QFontMetricsF bandMetrics(bandFont, &printer);
    const qreal lineHeight = bandMetrics.height();
    // A margin too small for the header or footer line is widened to hold
    // it, so that the line is never drawn over the text.
    if (!setup.Header.isEmpty())
        body.setTop(qMax(body.top(), printable.top() + 1.5 * lineHeight));
    if (!setup.Footer.isEmpty())
        body.setBottom(qMin(body.bottom(), printable.bottom() - 1.5 * lineHeight));

    // Pages of whole device units: the layout keeps page heights in
    // fixed point, and a fraction lost there on every page would move the
    // page ends away from those drawn here over a long note.
    body.setHeight(std::floor(body.height()));

    // The copy is laid out in the printer's own units, page by page.
    // A note without pictures and printed whole goes to the pages as it
    // is; otherwise a copy holds the selection and the fitted pictures.
    const bool selectionOnly =
        printer.printRange() == QPrinter::Selection && selectionStart >= 0 && selectionStart < selectionEnd;
    std::unique_ptr<QTextDocument> selected;
    if (selectionOnly || hasPictures(doc) || hasUnbreakableLines(doc)) {
        selected = printCopy(doc, selectionOnly ? selectionStart : -1, selectionOnly ? selectionEnd : -1);
        breakLinesAtPageMargin(*selected);
        selected->documentLayout()->setPaintDevice(&printer);
        fitPicturesToPage(*selected, body.width());
    }
    std::unique_ptr<QTextDocument> copy = laidOutForPages(selected ? *selected : doc, printer, body.size());
    // Tables wider than the page (of many fixed columns, with a picture in
    // a cell) are made narrower first, each by itself.
    std::unique_ptr<QTextDocument> narrowed;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (copy->documentLayout()->documentSize().width() <= body.width() + 0.5 ||
            !fitTablesToPage(*copy, body.width()))
            break;
        narrowed = std::move(copy);
        copy = laidOutForPages(*narrowed, printer, body.size());
    }
    const QTextDocument& source = narrowed ? *narrowed : selected ? *selected : doc;
    // Content still wider than the page (a table in a table, a long word)
    // would be cut at the right margin: the page is then laid out wider and
    // drawn smaller, so that all of it is printed.
    qreal scale = 1;
    QSizeF pageSize = body.size();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const qreal width = copy->documentLayout()->documentSize().width();
        if (width <= pageSize.width() + 0.5)
            break;
        scale = body.width() / width;
        pageSize = QSizeF(width, std::floor(body.height() / scale));
        copy = laidOutForPages(source, printer, pageSize);
    }
    selected.reset();
    narrowed.reset();
    const int pageCount = qMax(1, copy->pageCount());

    // The pages the print dialog asked for (all of them unless a range was
    // chosen), and the copies when the printer does not make them itself.
    int firstPage = 1;
    int lastPage = pageCount;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        firstPage = printer.fromPage();
        lastPage = qMin(pageCount, printer.toPage() > 0 ? printer.toPage() : pageCount);
    }
    // A range after the last page prints nothing: the printer is not even
    // started, which would give an empty sheet (or an empty PDF page). The
    // person learns why nothing came out.
    if (firstPage > lastPage) {
        ShowInfoMessage(GetText(3405) + QLatin1Char(' ') + QString::number(pageCount));
        return 0;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    const bool collate = printer.collateCopies();
    const int outer = collate ? copies : 1;
    const int inner = collate ? 1 : copies;

    auto printPage = [&](int page) {
        painter.save();
        painter.translate(body.topLeft());
        painter.scale(scale, scale);
        qvrichtext::DrawDocumentPage(painter, *copy, QRectF(QPointF(0, 0), pageSize), page);
        painter.restore();

        painter.save();
        painter.setFont(bandFont);
        painter.setPen(Qt::black);
        // A line wider than the text is shortened in its middle, so that
        // both its ends stay on the page (the start of a long path and the
        // page number), instead of being cut at the margin.
        auto fitted = [&](const QString& text) {
            return bandMetrics.horizontalAdvance(text) <= body.width()
                       ? text
                       : bandMetrics.elidedText(text, Qt::ElideMiddle, body.width());
        };
        const QString header =
            fitted(ExpandPrintHeaderFooter(setup.Header, true, noteFileName, notesDir, page + 1, pageCount));
        const QString footer =
            fitted(ExpandPrintHeaderFooter(setup.Footer, false, noteFileName, notesDir, page + 1, pageCount));
        const QRectF headerRect(body.left(), qMax(printable.top(), body.top() - 2 * lineHeight), body.width(),
                                lineHeight);
        const QRectF footerRect(body.left(),
                                qMin(printable.bottom() - lineHeight, body.bottom() + lineHeight),
                                body.width(), lineHeight);
        if (!header.isEmpty())
            painter.drawText(headerRect, int(setup.HeaderAlignment | Qt::AlignVCenter), header);
        if (!footer.isEmpty())
            painter.drawText(footerRect, int(setup.FooterAlignment | Qt::AlignVCenter), footer);
        painter.restore();
    };

    // The print dialog's reverse order: the printer leaves the order of the
    // pages to the program.
    const bool lastPageFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    int printed = 0;
    for (int round = 0; round < outer; ++round) {
        for (int step = 0; step <= lastPage - firstPage; ++step) {
            const int page = lastPageFirst ? lastPage - step : firstPage + step;
            for (int copyOfPage = 0; copyOfPage < inner; ++copyOfPage) {
                if (printed > 0 && !printer.newPage()) {
                    painter.end();
                    return printed;
                }
                printPage(page - 1);
                ++printed;
            }
        }
    }
    painter.end();
    return printed;
}

void PreparePrintJob(QPrinter& printer, const QString& jobTitle, const QString& pdfName)
{
    printer.setDocName(jobTitle);
    if (QPrinterInfo::availablePrinters().isEmpty())
        SetPdfOutput(printer, pdfName);
}

void SetPdfOutput(QPrinter& printer, const QString& pdfName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(IncludeTrailingBackslash(folder) + FilterFileNameChars(pdfName) +
                              QStringLiteral(".pdf"));
}

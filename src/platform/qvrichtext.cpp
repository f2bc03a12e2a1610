#include "qvrichtext.h"
#include "qvrichtext_p.h"

#include "qvrtfreader.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>
#include <system_error>
#include <utility>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

// Qt's writer leaves out an empty block right behind the start or end of a
// frame; such a block has no tag in the file.
bool qvrichtext::detail::WriterLeavesOut(const QTextBlock& block)
{
    if (!block.begin().atEnd())
        return false;
    const QChar before = block.document()->characterAt(std::max(0, block.position() - 1));
    return before == QChar(0xFDD0) || before == QChar(0xFDD1);
}

namespace {

using qvrichtext::LoadResult;

// Raster formats a note may hold. Vector formats are refused: an SVG may
// refer to other files.
bool isAllowedImageFormat(const QByteArray& format)
{
    return format == "png" || format == "jpeg" || format == "jpg" || format == "gif" || format == "bmp" ||
           format == "ico";
}

QByteArray mimeTypeOf(const QByteArray& format)
{
    if (format == "ico")
        return "image/x-icon";
    return "image/" + format;
}

// Shown in place of an embedded picture that cannot be decoded; kept as the
// picture's resource so a damaged picture is not decoded again on every
// paint.
const QImage& brokenPicture()
{
    static const QImage image = [] {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(QColor(0xE0, 0xE0, 0xE0));
        QPainter painter(&picture);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawRect(0, 0, 15, 15);
        painter.setPen(QColor(0xC0, 0x00, 0x00));
        painter.drawLine(4, 4, 11, 11);
        painter.drawLine(11, 4, 4, 11);
        return picture;
    }();
    return image;
}

// The answer for every picture name that is not embedded (a file, a web
// address): one transparent pixel. It must not be empty: Qt's picture
// handler would then read the name from the file system itself.
const QImage& missingPicture()
{
    static const QImage image = [] {
        QImage picture(1, 1, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        return picture;
    }();
    return image;
}

bool isPlaceholder(const QImage& image)
{
    return image.cacheKey() == brokenPicture().cacheKey() || image.cacheKey() == missingPicture().cacheKey();
}

QByteArray encodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

template <class Visit> void forEachFragment(const QTextDocument& doc, Visit visit)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                visit(fragment);
        }
    }
}

// Image names used by the document, each once, in document order.
QStringList imageNames(const QTextDocument& doc)
{
    QStringList names;
    QSet<QString> seen;
    forEachFragment(doc, [&](const QTextFragment& fragment) {
        const QTextCharFormat format = fragment.charFormat();
        if (!format.isImageFormat())
            return;
        const QString name = format.toImageFormat().name();
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    });
    return names;
}

bool isDataUrl(const QString& name)
{
    return name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// Qt's exporter writes one "<a name>" per fragment, only for the first of
// its names. Writes the others after it so every bookmark survives.
void writeAllAnchorNames(const QTextDocument& doc, QString& html)
{
    qsizetype from = 0;
    forEachFragment(doc, [&](const QTextFragment& fragment) {
        const QTextCharFormat format = fragment.charFormat();
        if (!format.isAnchor())
            return;
        const QStringList names = format.anchorNames();
        if (names.isEmpty())
            return;
        const QString tag =
            QLatin1String("<a name=\"") + names.first().toHtmlEscaped() + QLatin1String("\"></a>");
        const qsizetype at = html.indexOf(tag, from);
        if (at < 0)
            return;
        if (names.size() == 1) {
            from = at + tag.size();
            return;
        }
        QString all;
        for (const QString& name : names)
            all += QLatin1String("<a name=\"") + name.toHtmlEscaped() + QLatin1String("\"></a>");
        html.replace(at, tag.size(), all);
        from = at + all.size();
    });
}

// Pictures known only as resources of the document get their data: URL in
// the file, so the note holds them.
void embedResourceImages(const QTextDocument& doc, QString& html)
{
    for (const QString& name : imageNames(doc)) {
        if (isDataUrl(name))
            continue;
        QByteArray format;
        const QByteArray bytes = qvrichtext::ImageBytes(doc, name, &format);
        if (bytes.isEmpty())
            continue;
        const QString url = qvrichtext::ImageDataUrl(bytes, mimeTypeOf(format));
        html.replace(QLatin1String("<img src=\"") + name.toHtmlEscaped() + QLatin1Char('"'),
                     QLatin1String("<img src=\"") + url + QLatin1Char('"'));
    }
}

// Qt's HTML reader puts a paragraph that directly follows a table (or
// another frame) into a new block, leaving an empty one behind the table.
// The writer marks such paragraphs with an anchor of this name and the
// reader joins them back, so a note does not gain an empty line after each
// table whenever it is loaded.
const QString afterFrameMarker = QStringLiteral("\u2060qv-after-table");

// Whether any character format of doc, used or not, names the bookmark: the
// passes that look for a marker walk the whole note only where one can be.
bool mayHoldAnchorName(const QTextDocument& doc, const QString& name)
{
    const QList<QTextFormat> formats = doc.allFormats();
    return std::any_of(formats.cbegin(), formats.cend(), [&name](const QTextFormat& format) {
        return format.isCharFormat() && format.toCharFormat().anchorNames().contains(name);
    });
}

// A paragraph of one character, the one that marks it.
bool holdsOnlyMarkerCharacter(const QTextBlock& block)
{
    return block.length() == 2 && block.text() == QStringLiteral("\u2060");
}

// The frames Qt's writer closes with "</table>", in the order it does. The
// reader makes an empty frame of its own for every picture; those hold no
// block and are not written.
void framesInClosingOrder(QTextFrame* frame, QList<QTextFrame*>& frames)
{
    const QList<QTextFrame*> children = frame->childFrames();
    for (QTextFrame* child : children) {
        framesInClosingOrder(child, frames);
        if (child->lastPosition() >= child->firstPosition())
            frames.append(child);
    }
}

bool isWrittenInBehindFrame(const QTextBlock& block);
QString markedEmptyParagraphHtml(const QTextDocument& doc, const QTextBlock& block);

void markParagraphsAfterFrames(const QTextDocument& doc, QString& html)
{
    QList<QTextFrame*> frames;
    framesInClosingOrder(doc.rootFrame(), frames);
    // Marks only where every frame is matched with its end tag.
    if (html.count(QLatin1String("</table>")) != frames.size())
        return;
    static const QRegularExpression blockTag(QStringLiteral("<(p|li|pre|h[1-6])[ >]"));
    const QString marker = QLatin1String("<a name=\"") + afterFrameMarker + QLatin1String("\"></a>");
    qsizetype from = 0;
    for (QTextFrame* frame : frames) {
        const qsizetype end = html.indexOf(QLatin1String("</table>"), from);
        if (end < 0)
            return;
        from = end + 8;
        const QTextBlock next = doc.findBlock(frame->lastPosition() + 1);
        if (next.isValid() && isWrittenInBehindFrame(next)) {
            // The empty paragraph the writer left out, marked as one and as
            // the paragraph behind the table.
            QString paragraph = markedEmptyParagraphHtml(doc, next);
            const qsizetype tagEnd = paragraph.indexOf(QLatin1Char('>'));
            if (tagEnd < 0)
                return;
            paragraph.insert(tagEnd + 1, marker);
            html.insert(from, paragraph);
            from += paragraph.size();
            continue;
        }
        if (!next.isValid() || next.length() <= 1)
            continue; // an empty paragraph takes the block behind the table
        const QRegularExpressionMatch match = blockTag.match(html, from);
        if (!match.hasMatch())
            return;
        const qsizetype tagEnd = html.indexOf(QLatin1Char('>'), match.capturedStart());
        if (tagEnd < 0)
            return;
        html.insert(tagEnd + 1, marker);
        from = tagEnd + 1 + marker.size();
    }
}

// Qt's reader gives the text of a paragraph with a background that
// background as its own, where the note's HTML states it for the paragraph
// only: the note was written otherwise once it had been reopened. Text of
// the paragraph's own background shows nothing of its own, and loses it.
void dropParagraphBackgroundsFromText(QTextDocument* doc)
{
    struct Part
    {
        int from;
        int length;
        QTextCharFormat format;
    };
    QList<Part> parts;
    QList<QTextBlock> blocks;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat blockFormat = block.blockFormat();
        if (!blockFormat.hasProperty(QTextFormat::BackgroundBrush))
            continue;
        const QBrush background = blockFormat.background();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(QTextFormat::BackgroundBrush) || format.background() != background)
                continue;
            format.clearBackground();
            parts.append({fragment.position(), fragment.length(), format});
        }
        const QTextCharFormat own = block.charFormat();
        if (own.hasProperty(QTextFormat::BackgroundBrush) && own.background() == background &&
            !own.isTableCellFormat())
            blocks.append(block);
    }
    QTextCursor cursor(doc);
    for (const Part& part : parts) {
        cursor.setPosition(part.from);
        cursor.setPosition(part.from + part.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(part.format);
    }
    for (const QTextBlock& block : blocks) {
        QTextCharFormat format = block.charFormat();
        format.clearBackground();
        QTextCursor(block).setBlockCharFormat(format);
    }
}

// Loose HTML can leave one list with items in different places: some in
// the body, some inside a table's cell (an item tag inside a cell that
// continues a list opened outside the table). Qt's writer then opens the
// list outside the table and closes it inside the cell, and its reader
// builds another shape from that HTML on every load. The items of each cell
// (and of the body or any other frame) that share a list are given a list
// of their own, with the same format, so each list lies within one place.
using Place = qvrichtext::TextPlace;

void keepListsWithinOnePlace(QTextDocument* doc)
{
    struct ListPlaces
    {
        QTextList* list = nullptr;
        QList<Place> places;           // places[0] keeps the list itself
        QList<QTextList*> replacement; // the list of each further place
    };
    QList<ListPlaces> seen;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QTextList* list = block.textList();
        if (!list)
            continue;
        auto entry = std::find_if(seen.begin(), seen.end(), [list](const ListPlaces& e) { return e.list == list; });
        if (entry == seen.end()) {
            seen.append(ListPlaces{list, {qvrichtext::PlaceOf(block)}, {nullptr}});
            continue;
        }
        const Place place = qvrichtext::PlaceOf(block);
        const qsizetype index = entry->places.indexOf(place);
        if (index == 0)
            continue;
        if (index > 0) {
            entry->replacement[index]->add(block);
            continue;
        }
        const QTextListFormat format = list->format();
        QTextCursor cursor(block);
        QTextList* fresh = cursor.createList(format);
        entry = std::find_if(seen.begin(), seen.end(), [list](const ListPlaces& e) { return e.list == list; });
        entry->places.append(place);
        entry->replacement.append(fresh);
    }
}

bool writerLeavesOut(const QTextBlock& block)
{
    return qvrichtext::detail::WriterLeavesOut(block);
}

// Qt's writer leaves a left alignment out, and its reader lays a paragraph
// without one out at its own start, which is the right side for Hebrew or
// Arabic: such a paragraph set to the left came back at the right. Its tag
// gets align="left", which the reader takes as the left side of the page.
bool standsLeftAgainstItsDirection(const QTextBlock& block)
{
    const Qt::Alignment a = block.blockFormat().alignment();
    return (a & Qt::AlignAbsolute) && (a & Qt::AlignLeft) &&
           !(a & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) &&
           block.textDirection() == Qt::RightToLeft;
}

void writeLeftAlignments(const QTextDocument& doc, QString& html)
{
    QList<bool> left;
    bool any = false;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (writerLeavesOut(block))
            continue;
        left.append(standsLeftAgainstItsDirection(block));
        any = any || left.last();
    }
    if (!any)
        return;
    // Every paragraph the writer writes opens one of these tags.
    static const QRegularExpression blockTag(QStringLiteral("<(?:p|li|pre|h[1-6]|hr)(?=[ >/])"));
    QList<qsizetype> tagNameEnds;
    for (const QRegularExpressionMatch& match : blockTag.globalMatch(html))
        tagNameEnds.append(match.capturedEnd());
    // Only where every paragraph is matched with its tag.
    if (tagNameEnds.size() != left.size())
        return;
    for (qsizetype i = left.size() - 1; i >= 0; --i) {
        if (left[i])
            html.insert(tagNameEnds[i], QLatin1String(" align=\"left\""));
    }
}

// Qt's writer leaves out an empty paragraph at the start of a frame or right
// behind one, so an empty line at the top of a table cell that has more
// paragraphs, or behind a table whose last cell is empty, was lost on every
// save. Such a paragraph is written holding one marked invisible
// character; the reader takes the character out again.
const QString emptyParagraphMarker = QStringLiteral("\u2060qv-empty");

bool needsEmptyParagraphMark(const QTextBlock& block)
{
    if (!writerLeavesOut(block))
        return false;
    // An empty list item right behind a table: the writer leaves out its
    // list tag too, and the list's later items lost their list on reading.
    if (block.textList())
        return true;
    // An empty paragraph at the start of a frame, or right behind a table
    // with more paragraphs after it: Qt's reader gives the paragraph after
    // a table whose last cell is empty the block behind the table, so that
    // empty line was lost on reading.
    const QTextBlock next = block.next();
    return next.isValid() && qvrichtext::PlaceOf(next) == qvrichtext::PlaceOf(block);
}

void markEmptyParagraphs(QTextDocument* doc)
{
    QList<int> positions;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        if (needsEmptyParagraphMark(block))
            positions.append(block.position());
    QTextCursor cursor(doc);
    for (qsizetype i = positions.size() - 1; i >= 0; --i) {
        cursor.setPosition(positions[i]);
        QTextCharFormat marker = cursor.block().charFormat();
        marker.setAnchor(true);
        marker.setAnchorNames({emptyParagraphMarker});
        cursor.insertText(QStringLiteral("\u2060"), marker);
    }
}

// An empty paragraph right behind a frame that gets its mark: the writer
// of a note puts it in behind the frame's end tag, which spares the copy of
// the whole note that marking it in the document takes. An empty list item
// there still goes through the copy, for its list's sake.
bool isWrittenInBehindFrame(const QTextBlock& block)
{
    return !block.textList() && block.position() > 0 &&
           block.document()->characterAt(block.position() - 1) == QChar(0xFDD1) &&
           needsEmptyParagraphMark(block);
}

// The HTML of `block` as the writer gives it once the block holds its
// marker character: its paragraph tag and what is in it.
QString markedEmptyParagraphHtml(const QTextDocument& doc, const QTextBlock& block)
{
    RichTextDocument single;
    single.setUndoRedoEnabled(false);
    single.setDefaultFont(doc.defaultFont());
    single.setDefaultStyleSheet(doc.defaultStyleSheet());
    single.setDefaultTextOption(doc.defaultTextOption());
    single.setIndentWidth(doc.indentWidth());
    single.setUseDesignMetrics(doc.useDesignMetrics());
    QTextCursor cursor(&single);
    cursor.setBlockFormat(block.blockFormat());
    cursor.setBlockCharFormat(block.charFormat());
    QTextCharFormat marker = block.charFormat();
    marker.setAnchor(true);
    marker.setAnchorNames({emptyParagraphMarker});
    cursor.insertText(QStringLiteral("\u2060"), marker);
    const QString html = single.toHtml();
    const qsizetype bodyTag = html.indexOf(QLatin1String("<body"));
    const qsizetype start = bodyTag < 0 ? -1 : html.indexOf(QLatin1Char('>'), bodyTag);
    const qsizetype end = html.lastIndexOf(QLatin1String("</body>"));
    if (start < 0 || end < start)
        return QString();
    QString paragraph = html.mid(start + 1, end - start - 1);
    while (!paragraph.isEmpty() && paragraph.front().isSpace())
        paragraph.remove(0, 1);
    return paragraph;
}

void unmarkEmptyParagraphs(QTextDocument* doc)
{
    if (!mayHoldAnchorName(*doc, emptyParagraphMarker))
        return;
    QList<int> marked;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (!holdsOnlyMarkerCharacter(block))
            continue;
        const QTextBlock::iterator first = block.begin();
        if (!first.atEnd() && first.fragment().charFormat().anchorNames().contains(emptyParagraphMarker))
            marked.append(block.position());
    }
    QTextCursor cursor(doc);
    for (qsizetype i = marked.size() - 1; i >= 0; --i) {
        cursor.setPosition(marked[i]);
        cursor.setPosition(marked[i] + 1, QTextCursor::KeepAnchor);
        // The paragraph keeps the character format the marker was given.
        QTextCharFormat format = cursor.charFormat();
        format.clearProperty(QTextFormat::AnchorName);
        format.clearProperty(QTextFormat::IsAnchor);
        cursor.removeSelectedText();
        cursor.setBlockCharFormat(format);
    }
}

// Qt's writer leaves a list item open when the next block is an item of a
// list with a greater indent and writes that list inside the item's "<li>",
// even when the next block lies in another place (the first cell of a table
// right behind the item, the next cell, the body behind a table). Its
// reader then gives the sublist's items the item's margins and character
// format (they moved right and took on its bold on every load), and where
// the places differ the item's end tags come out inside the other place, so
// cells fell out of their table. Such an item is written with a marked
// paragraph behind it, in its own place, and the sublist stands on its own;
// the reader removes the paragraph again.
const QString listBreakMarker = QStringLiteral("\u2060qv-list-break");
const QString listBreakText = QStringLiteral("\u2060");

bool needsListBreak(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    const QTextBlock next = block.next();
    // An item the writer leaves out has no tag to leave open.
    if (!list || !next.isValid() || !next.textList() || writerLeavesOut(block))
        return false;
    return next.textList()->format().indent() > list->format().indent();
}

void insertListBreaks(QTextDocument* doc)
{
    QList<int> ends;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        if (needsListBreak(block))
            ends.append(block.position() + block.length() - 1);
    QTextCharFormat marker;
    marker.setAnchor(true);
    marker.setAnchorNames({listBreakMarker});
    QTextCursor cursor(doc);
    for (qsizetype i = ends.size() - 1; i >= 0; --i) {
        cursor.setPosition(ends[i]);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(listBreakText, marker);
    }
}

bool isListBreak(const QTextBlock& block)
{
    if (!holdsOnlyMarkerCharacter(block))
        return false;
    const QTextBlock::iterator first = block.begin();
    return !first.atEnd() && first.fragment().charFormat().anchorNames().contains(listBreakMarker);
}

void removeListBreaks(QTextDocument* doc)
{
    if (!mayHoldAnchorName(*doc, listBreakMarker))
        return;
    QList<int> marked;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (!isListBreak(block))
            continue;
        const QTextBlock item = block.previous();
        // Only where the writer puts them: right behind a list item, in the
        // same place. Any other stays as it is and is written again as it is.
        if (item.isValid() && item.textList() && qvrichtext::PlaceOf(item) == qvrichtext::PlaceOf(block))
            marked.append(block.position());
    }
    QTextCursor cursor(doc);
    for (qsizetype i = marked.size() - 1; i >= 0; --i) {
        const QTextBlock block = doc->findBlock(marked[i]);
        const QTextBlock item = block.previous();
        const QTextBlockFormat blockFormat = item.blockFormat();
        const QTextCharFormat blockCharFormat = item.charFormat();
        QPointer<QTextList> list = item.textList();
        const QTextListFormat listFormat = list->format();
        cursor.setPosition(item.position() + item.length() - 1);
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.setBlockFormat(blockFormat);
        cursor.setBlockCharFormat(blockCharFormat);
        if (list) {
            if (cursor.block().textList() != list)
                list->add(cursor.block());
        } else {
            cursor.createList(listFormat);
        }
    }
}

// Removes the empty paragraph right before block when it stands right
// behind a table, block taking its place with its own formats.
void joinEmptyParagraphBefore(QTextDocument* doc, QTextCursor& cursor, const QTextBlock& block)
{
    const QTextBlock empty = block.previous();
    if (!empty.isValid() || empty.length() != 1 || doc->characterAt(empty.position() - 1) != QChar(0xFDD1))
        return;
    // Only the empty paragraph right behind the table, in the same
    // frame as block: when the block before is the last cell
    // of a table, the character between is the table's own end, and
    // removing it would take the whole table with it.
    if (doc->characterAt(empty.position()) != QChar(QChar::ParagraphSeparator) ||
        QTextCursor(empty).currentFrame() != QTextCursor(block).currentFrame())
        return;
    const QTextBlockFormat blockFormat = block.blockFormat();
    const QTextCharFormat blockCharFormat = block.charFormat();
    QPointer<QTextList> list = block.textList();
    const bool inList = list;
    const QTextListFormat listFormat = inList ? list->format() : QTextListFormat();
    cursor.setPosition(empty.position());
    cursor.setPosition(block.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setBlockFormat(blockFormat);
    cursor.setBlockCharFormat(blockCharFormat);
    if (list)
        list->add(cursor.block());
    else if (inList)
        cursor.createList(listFormat);
}

void joinParagraphsAfterFrames(QTextDocument* doc)
{
    if (!mayHoldAnchorName(*doc, afterFrameMarker))
        return;
    QList<int> marked;
    forEachFragment(*doc, [&](const QTextFragment& fragment) {
        const QTextCharFormat format = fragment.charFormat();
        if (format.isAnchor() && format.anchorNames().contains(afterFrameMarker))
            marked.append(fragment.position());
    });
    QTextCursor cursor(doc);
    for (qsizetype i = marked.size() - 1; i >= 0; --i) {
        const int position = marked[i];
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        QTextCharFormat format = cursor.charFormat();
        QStringList names = format.anchorNames();
        names.removeAll(afterFrameMarker);
        if (names.isEmpty()) {
            format.clearProperty(QTextFormat::AnchorName);
            if (format.anchorHref().isEmpty())
                format.setAnchor(false);
        } else {
            format.setAnchorNames(names);
        }
        cursor.setCharFormat(format);

        joinEmptyParagraphBefore(doc, cursor, doc->findBlock(position));
    }
}

void tablesOf(QTextFrame* frame, QList<QTextTable*>& tables)
{
    const QList<QTextFrame*> children = frame->childFrames();
    for (QTextFrame* child : children) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables.append(table);
        tablesOf(child, tables);
    }
}

// Qt's reader leaves an empty paragraph behind every table that a
// paragraph, heading or list follows in the HTML (an empty HTML paragraph
// it leaves out altogether): a pasted page gained an empty line after each
// of its tables. HTML of other programs has no marks for them as a note's
// own has.
void joinParagraphsAfterTables(QTextDocument* doc)
{
    QList<QTextTable*> tables;
    tablesOf(doc->rootFrame(), tables);
    QList<int> following;
    for (const QTextTable* table : std::as_const(tables)) {
        const QTextBlock empty = doc->findBlock(table->lastPosition() + 1);
        const QTextBlock next = empty.next();
        if (empty.isValid() && empty.length() == 1 && next.isValid() &&
            qvrichtext::PlaceOf(next) == qvrichtext::PlaceOf(empty))
            following.append(next.position());
    }
    std::sort(following.begin(), following.end());
    QTextCursor cursor(doc);
    for (qsizetype i = following.size() - 1; i >= 0; --i)
        joinEmptyParagraphBefore(doc, cursor, doc->findBlock(following[i]));
}

// Whether a run of characters may hold one that removeControlCharacters
// changes: a control character other than TAB (and line ends where kept),
// or anything from U+D800 on. Bitwise and without an early exit, so the
// compiler checks many characters at once.
bool mayHoldCharacterToRemove(const QChar* run, qsizetype size, bool keepLineEnds)
{
    const char16_t lineFeed = keepLineEnds ? u'\n' : u'\t';
    const char16_t carriageReturn = keepLineEnds ? u'\r' : u'\t';
    const char16_t* units = reinterpret_cast<const char16_t*>(run);
    unsigned found = 0;
    for (qsizetype k = 0; k < size; ++k) {
        const char16_t u = units[k];
        found |= unsigned(u < 0x20) & unsigned(u != u'\t') & unsigned(u != lineFeed) &
                 unsigned(u != carriageReturn);
        found |= unsigned(u >= 0xD800);
    }
    return found != 0;
}

// Leaves out control characters (tabs kept, line ends on request) and
// replaces noncharacters and unpaired surrogates, which no note can hold.
void removeControlCharacters(QString& text, bool keepLineEnds)
{
    // Most texts hold nothing to take out: find the first place that
    // changes before making the text writable, passing over clean runs
    // as a whole.
    constexpr qsizetype run = 64;
    qsizetype first = 0;
    {
        const QChar* read = text.constData();
        const qsizetype size = text.size();
        for (; first < size; ++first) {
            if (first % run == 0) {
                while (first + run <= size && !mayHoldCharacterToRemove(read + first, run, keepLineEnds))
                    first += run;
                if (first >= size)
                    break;
            }
            const char16_t u = read[first].unicode();
            if (u < 0x20) {
                if (u != '\t' && !(keepLineEnds && (u == '\n' || u == '\r')))
                    break;
            } else if (u >= 0xD800) {
                if (u == 0xFFFC || qvrichtext::IsNoncharacter(u))
                    break;
                if (QChar::isSurrogate(u)) {
                    if (!(QChar::isHighSurrogate(u) && first + 1 < size && read[first + 1].isLowSurrogate()))
                        break;
                    ++first;
                }
            }
        }
        if (first >= size)
            return;
    }
    qsizetype out = first;
    QChar* data = text.data();
    for (qsizetype i = first; i < text.size(); ++i) {
        const QChar c = data[i];
        const bool control = c.unicode() < 0x20 && c != QLatin1Char('\t') &&
                             !(keepLineEnds && (c == QLatin1Char('\n') || c == QLatin1Char('\r')));
        if (control)
            continue;
        const char16_t u = c.unicode();
        // A bare object mark stands for no picture here, and Qt's writer
        // leaves out the whole run of text around one: it goes.
        if (u == 0xFFFC)
            continue;
        if (qvrichtext::IsNoncharacter(u)) {
            // Qt's reader ends a note at U+FFFF and takes U+FDD0.. as its
            // own table marks, so none reaches a document.
            data[out++] = QChar(QChar::ReplacementCharacter);
            continue;
        }
        if (c.isSurrogate()) {
            // A half of a surrogate pair on its own is no character: UTF-8
            // would store it as "?", so it becomes the replacement
            // character here, the same on every load and save.
            if (c.isHighSurrogate() && i + 1 < text.size() && data[i + 1].isLowSurrogate()) {
                data[out++] = c;
                data[out++] = data[++i];
            } else {
                data[out++] = QChar(QChar::ReplacementCharacter);
            }
            continue;
        }
        data[out++] = c;
    }
    text.truncate(out);
}

// The names of the elements Qt's HTML reader opens inside each other, with
// the void elements and those whose end tag may be left out taken away, so
// loose HTML is not counted as deep.
bool isCountedElement(QStringView name)
{
    static const qvrichtext::detail::ElementNames notCounted{
        "area",  "base",   "br",    "col",   "embed", "hr",       "img",  "input", "link", "meta",
        "param", "source", "track", "wbr",   "p",     "li",       "td",   "th",    "tr",   "dt",
        "dd",    "option", "thead", "tbody", "tfoot", "colgroup", "html", "head",  "body"};
    return !notCounted.contains(name);
}

// Qt's HTML reader takes time growing with the square of the nesting depth,
// and its layout of tables inside tables doubles with every level: refuse
// input that nests beyond the limits before handing it over (tables only
// when asked to: outside HTML gets its deep tables flattened once read).
LoadResult checkHtmlNesting(const QString& html, bool refuseDeepTables)
{
    // Element names are compared without regard to case (they are ASCII).
    QList<QStringView> open;
    int tables = 0;
    const qsizetype size = html.size();
    const QChar* s = html.constData();
    auto isNameChar = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    };
    // The text between tags is passed over at once.
    const QStringView all(html);
    for (qsizetype i = all.indexOf(QLatin1Char('<')); i >= 0 && i + 1 < size;
         i = all.indexOf(QLatin1Char('<'), i + 1)) {
        if (s[i + 1] == QLatin1Char('!')) {
            const bool comment = QStringView(html).mid(i, 4) == QLatin1String("<!--");
            const qsizetype end =
                comment ? html.indexOf(QLatin1String("-->"), i + 4) : html.indexOf(QLatin1Char('>'), i);
            if (end < 0)
                break;
            i = end;
            continue;
        }
        const bool closing = s[i + 1] == QLatin1Char('/');
        qsizetype j = i + (closing ? 2 : 1);
        const qsizetype nameStart = j;
        while (j < size && isNameChar(s[j]))
            ++j;
        if (j == nameStart)
            continue;
        const QStringView name(s + nameStart, j - nameStart);
        auto is = [&name](const char* other) {
            const QLatin1String text(other);
            return name.size() == text.size() && name.compare(text, Qt::CaseInsensitive) == 0;
        };
        j = qvrichtext::detail::TagEnd(s, j, size, false);
        if (j >= size)
            break;
        const bool selfClosing = s[j - 1] == QLatin1Char('/');
        i = j;
        if (!closing && (is("style") || is("script"))) {
            const qsizetype end = html.indexOf(QLatin1String("</") + name.toString(), i, Qt::CaseInsensitive);
            if (end < 0)
                break;
            i = end - 1;
            continue;
        }
        if (!isCountedElement(name))
            continue;
        if (closing) {
            qsizetype k = open.size() - 1;
            while (k >= 0 && open[k].compare(name, Qt::CaseInsensitive) != 0)
                --k;
            if (k >= 0) {
                for (qsizetype m = k; m < open.size(); ++m)
                    if (open[m].compare(QLatin1String("table"), Qt::CaseInsensitive) == 0)
                        --tables;
                open.resize(k);
            }
        } else if (!selfClosing) {
            open.append(name);
            if (is("table") && ++tables > qvrichtext::MaxTableNesting && refuseDeepTables)
                return LoadResult::Failure(QStringLiteral("tables are nested too deeply"));
            if (open.size() > qvrichtext::MaxHtmlNesting)
                return LoadResult::Failure(QStringLiteral("elements are nested too deeply"));
        }
    }
    return LoadResult::Success();
}

void resetHistory(QTextDocument* doc)
{
    doc->clearUndoRedoStacks();
    doc->setModified(false);
}

// Reads the header line "QV-Quorvane RVF <version>"; the body starts after it.
LoadResult readRvfHeader(const QByteArray& bytes, qsizetype* bodyStart)
{
    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd < 0 || lineEnd > 200)
        return LoadResult::Failure(QStringLiteral("damaged header line"));
    QByteArray line = bytes.left(lineEnd);
    if (line.endsWith('\r'))
        line.chop(1);
    const QByteArray prefix = QByteArray(qvrichtext::RvfHeaderName) + ' ';
    if (!line.startsWith(prefix))
        return LoadResult::Failure(QStringLiteral("damaged header line"));
    bool numeric = false;
    const int version = line.mid(prefix.size()).toInt(&numeric);
    if (!numeric || version < 1)
        return LoadResult::Failure(QStringLiteral("damaged header line"));
    if (version > qvrichtext::RvfVersion)
        return LoadResult::Failure(
            QStringLiteral("written by a newer version of the program (format %1)").arg(version));
    *bodyStart = lineEnd + 1;
    return LoadResult::Success();
}

// Where HTML comes from: a note of this program (".rvf"), whose tables keep
// the margins their tags state, or anything else (read as Qt reads it).
enum class HtmlSource { Note, Foreign };

LoadResult readHtml(const QString& html, RichTextDocument* doc, HtmlSource source)
{
    if (!doc)
        return LoadResult::Failure(QStringLiteral("no document"));
    doc->clear();
    LoadResult result = checkHtmlNesting(html, source == HtmlSource::Note);
    if (result) {
        // Control characters are left out as the writer leaves them out,
        // so what is shown is what the next save keeps.
        QString text = html;
        removeControlCharacters(text, true);
        qvrichtext::detail::NoteTagMargins tags(text, source == HtmlSource::Note &&
                                                          qvrichtext::detail::MayReadInChunks(text));
        const bool undo = doc->isUndoRedoEnabled();
        doc->setUndoRedoEnabled(false);
        // Qt's reader underlines every link, and its writer states an
        // underline only where there is one: a link whose underline was
        // taken off was underlined again on every load. In a note's own
        // HTML a link is underlined only where its text says so.
        const QString styleSheet = doc->defaultStyleSheet();
        if (source == HtmlSource::Note)
            doc->setDefaultStyleSheet(styleSheet + QLatin1String("\na { text-decoration: none; }"));
        // A note's own HTML is read on several threads where it is large.
        if (source != HtmlSource::Note || !qvrichtext::detail::SetHtmlInChunks(doc, text))
            doc->setHtml(text);
        doc->setDefaultStyleSheet(styleSheet);
        if (source == HtmlSource::Note) {
            tags.RestoreTableMargins(doc);
            tags.RestoreListItemMargins(doc);
            qvrichtext::detail::RestoreCellSidesSwitchedOff(doc, text);
            removeListBreaks(doc);
        }
        // Paragraphs whose stated direction is that of their text take it
        // from their text (see TakeDirectionsFromText); HTML that states no
        // direction is read as before, at no cost.
        if (text.contains(QLatin1String(" dir=")))
            qvrichtext::detail::TakeDirectionsFromText(doc);
        // Before the empty paragraphs lose their marks: one right behind a
        // table carries the table's mark on the same character.
        joinParagraphsAfterFrames(doc);
        if (source == HtmlSource::Foreign)
            joinParagraphsAfterTables(doc);
        if (source == HtmlSource::Note) {
            unmarkEmptyParagraphs(doc);
            if (text.contains(QLatin1String("background-color")))
                dropParagraphBackgroundsFromText(doc);
            qvrichtext::detail::RestoreCellBackgrounds(doc, text);
        }
        keepListsWithinOnePlace(doc);
        if (source == HtmlSource::Foreign) {
            qvrichtext::FlattenTablesBelow(doc, qvrichtext::MaxTableNesting);
            qvrichtext::detail::AlignToPageSides(doc);
        }
        doc->setUndoRedoEnabled(undo);
        // Loose HTML can nest tables deeper than the count above sees (a
        // stray end tag closes nothing in Qt's reader): the document itself
        // decides, so a note that was read can always be read again.
        if (qvrichtext::TableNestingDepth(*doc) > qvrichtext::MaxTableNesting) {
            doc->clear();
            result = LoadResult::Failure(QStringLiteral("tables are nested too deeply"));
        }
    }
    resetHistory(doc);
    return result;
}

LoadResult readRvfBody(const QByteArray& body, RichTextDocument* doc)
{
    if (body.contains('\0'))
        return LoadResult::Failure(QStringLiteral("damaged: the file holds NUL bytes"));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString html = decoder.decode(body);
    if (decoder.hasError()) {
        // A note edited in a text editor that took it for code-page text:
        // the letters typed there are bytes of the code page among the
        // note's UTF-8.
        html = qvrichtext::DecodeUtf8WithStrayBytes(body);
        if (html.isNull())
            return LoadResult::Failure(QStringLiteral("damaged: the text is not UTF-8"));
    }
    // Trimmed in place: no second copy of a long note.
    html = std::move(html).trimmed();
    if (!html.endsWith(QLatin1String("</html>"), Qt::CaseInsensitive))
        return LoadResult::Failure(QStringLiteral("damaged: the file is cut short"));
    return readHtml(html, doc, HtmlSource::Note);
}

qsizetype firstContentByte(const QByteArray& bytes)
{
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i;
}

int bookmarkCharacter(const QTextDocument& doc, int position)
{
    const int last = doc.characterCount() - 1; // the final paragraph separator
    if (last <= 0)
        return -1;
    position = qBound(0, position, last);
    const QTextBlock block = doc.findBlock(position);
    if (!block.isValid())
        return -1;
    const QString text = block.text();
    const QChar picture = QChar::ObjectReplacementCharacter;
    if (!text.isEmpty()) {
        const int offset = qMin(position - block.position(), int(text.size()) - 1);
        for (int k = offset; k < text.size(); ++k)
            if (text[k] != picture)
                return block.position() + k;
        for (int k = offset - 1; k >= 0; --k)
            if (text[k] != picture)
                return block.position() + k;
        return block.position() + offset;
    }
    for (QTextBlock b = block.next(); b.isValid(); b = b.next())
        if (b.length() > 1)
            return b.position();
    for (QTextBlock b = block.previous(); b.isValid(); b = b.previous())
        if (b.length() > 1)
            return b.position() + b.length() - 2;
    return -1;
}

// Removes names from the anchors of the document: every name for which
// `drop` says so. Returns the number removed.
template <class Drop> int removeAnchorNames(QTextDocument* doc, Drop drop)
{
    struct Change
    {
        int position;
        int length;
        QTextCharFormat format;
    };
    QList<Change> changes;
    int removed = 0;
    forEachFragment(*doc, [&](const QTextFragment& fragment) {
        QTextCharFormat format = fragment.charFormat();
        if (!format.isAnchor() || format.anchorNames().isEmpty())
            return;
        QStringList kept;
        const QStringList names = format.anchorNames();
        for (const QString& name : names)
            if (!drop(name))
                kept.append(name);
        if (kept.size() == names.size())
            return;
        removed += int(names.size() - kept.size());
        if (kept.isEmpty()) {
            format.clearProperty(QTextFormat::AnchorName);
            if (format.anchorHref().isEmpty())
                format.setAnchor(false);
        } else {
            format.setAnchorNames(kept);
        }
        changes.append({fragment.position(), fragment.length(), format});
    });
    if (changes.isEmpty())
        return 0;
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (const Change& change : changes) {
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
    cursor.endEditBlock();
    return removed;
}

// The HTML of a note's body: Qt's, with every picture and bookmark kept and
// the paragraphs behind tables marked.
QString rvfHtml(const QTextDocument& doc)
{
    QString html = doc.toHtml();
    writeLeftAlignments(doc, html);
    embedResourceImages(doc, html);
    writeAllAnchorNames(doc, html);
    markParagraphsAfterFrames(doc, html);
    return html;
}

// The text, formats, settings and pictures of one document in another.
void copyDocument(const QTextDocument& from, QTextDocument* copy)
{
    copy->setDefaultFont(from.defaultFont());
    copy->setDefaultStyleSheet(from.defaultStyleSheet());
    copy->setDefaultTextOption(from.defaultTextOption());
    copy->setDocumentMargin(from.documentMargin());
    copy->setIndentWidth(from.indentWidth());
    copy->setUseDesignMetrics(from.useDesignMetrics());
    copy->setPageSize(from.pageSize());
    copy->setBaseUrl(from.baseUrl());
    copy->setMetaInformation(QTextDocument::DocumentTitle, from.metaInformation(QTextDocument::DocumentTitle));
    copy->setMetaInformation(QTextDocument::DocumentUrl, from.metaInformation(QTextDocument::DocumentUrl));
    if (!from.isEmpty()) {
        QTextCursor cursor(copy);
        cursor.insertFragment(QTextDocumentFragment(&from));
    }
    copy->rootFrame()->setFrameFormat(from.rootFrame()->frameFormat());
    for (const QString& name : imageNames(from)) {
        const QVariant picture = from.resource(QTextDocument::ImageResource, QUrl(name));
        if (picture.isValid())
            copy->addResource(QTextDocument::ImageResource, QUrl(name), picture);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// RichTextDocument

RichTextDocument::RichTextDocument(QObject* parent) : QTextDocument(parent) {}

RichTextDocument* RichTextDocument::cloneDocument(QObject* parent) const
{
    auto* copy = new RichTextDocument(parent);
    copyDocument(*this, copy);
    copy->setUndoRedoEnabled(isUndoRedoEnabled());
    resetHistory(copy);
    return copy;
}

QVariant RichTextDocument::loadResource(int type, const QUrl& name)
{
    // Only pictures embedded in the note itself; never a file or the network.
    if (type != ImageResource)
        return {};
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
        return missingPicture();
    QByteArray encoded;
    QImage image;
    if (qvrichtext::ParseImageDataUrl(name.toString(QUrl::FullyEncoded), &encoded, nullptr))
        image = qvrichtext::DecodeImage(encoded);
    if (image.isNull())
        image = brokenPicture();
    addResource(ImageResource, name, image);
    return image;
}

namespace qvrichtext {

// ---------------------------------------------------------------------------
// The ".rvf" form

namespace {

// Whether a text opens with a tag: "<" followed by what begins one in HTML
// (a letter, "/", "!" or "?"). A text such as "<2026> meeting" or "<- see
// below" is no markup: read as HTML, it would lose its lines.
bool opensWithTag(QStringView text)
{
    if (text.size() < 2 || text[0] != QLatin1Char('<'))
        return false;
    const char16_t next = text[1].unicode();
    return (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '/' || next == '!' ||
           next == '?';
}

} // namespace

SourceFormat DetectFormat(const QByteArray& bytes)
{
    if (bytes.startsWith(RvfHeaderName))
        return SourceFormat::Rvf;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || DecodeUtf32WithMark(bytes, nullptr)) {
        const QString text = DecodeText(bytes).trimmed();
        if (text.isEmpty())
            return SourceFormat::Empty;
        return opensWithTag(text) ? SourceFormat::Html : SourceFormat::PlainText;
    }
    const qsizetype start = firstContentByte(bytes);
    if (start >= bytes.size())
        return SourceFormat::Empty;
    // RTF first: its \bin data holds raw bytes, zeros among them.
    if (bytes.mid(start, 5).toLower() == "{\\rtf")
        return SourceFormat::Rtf;
    if (bytes.contains('\0'))
        return SourceFormat::Binary;
    if (opensWithTag(QString::fromLatin1(bytes.mid(start, 2))))
        return SourceFormat::Html;
    return SourceFormat::PlainText;
}

TextPlace PlaceOf(const QTextBlock& block)
{
    TextPlace place;
    place.frame = QTextCursor(block).currentFrame();
    if (auto* table = qobject_cast<QTextTable*>(place.frame)) {
        const QTextTableCell cell = table->cellAt(block.position());
        place.row = cell.row();
        place.column = cell.column();
    }
    return place;
}

bool StandsLeftAgainstItsDirection(const QTextBlock& block)
{
    return standsLeftAgainstItsDirection(block);
}

void WriteLeftAlignments(const QTextDocument& doc, QString& html)
{
    writeLeftAlignments(doc, html);
}

bool HoldsTextBesideRuler(const QTextBlock& block)
{
    return block.length() > 1 &&
           block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

void SeparateRulerText(QTextDocument* doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (!HoldsTextBesideRuler(block))
            continue;
        QTextBlockFormat format = block.blockFormat();
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertBlock(format, block.charFormat());
        format.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        QTextCursor(block).setBlockFormat(format);
        block = cursor.block();
    }
}

namespace {

// The document positions of object characters that stand for no picture.
QList<int> strayObjectCharacters(const QTextDocument& doc, int from = 0, int to = -1)
{
    QList<int> found;
    const QString raw = doc.toRawText();
    const qsizetype end = to < 0 ? raw.size() : std::min<qsizetype>(to, raw.size());
    for (qsizetype at = raw.indexOf(QChar::ObjectReplacementCharacter, std::max(0, from));
         at >= 0 && at < end; at = raw.indexOf(QChar::ObjectReplacementCharacter, at + 1)) {
        // The fragment that holds it, looked up in its block: a cursor
        // would ask the editor's layout for its place, laying out all the
        // text before it.
        const QTextBlock block = doc.findBlock(int(at));
        bool picture = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.contains(int(at))) {
                picture = fragment.charFormat().isImageFormat();
                break;
            }
        }
        if (!picture)
            found.append(int(at));
    }
    return found;
}

} // namespace

bool HoldsStrayObjectCharacters(const QTextDocument& doc, int from, int to)
{
    return !strayObjectCharacters(doc, from, to).isEmpty();
}

void RemoveStrayObjectCharacters(QTextDocument* doc)
{
    const QList<int> found = strayObjectCharacters(*doc);
    if (found.isEmpty())
        return;
    QTextCursor cursor(doc);
    // Within an edit block the cursor does not lay the text out.
    cursor.beginEditBlock();
    for (qsizetype i = found.size() - 1; i >= 0; --i) {
        cursor.setPosition(found[i]);
        cursor.setPosition(found[i] + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
}

void KeepPageBreakOnFirstPart(QTextDocument* doc, int first, int last)
{
    const auto breaksBefore = [](const QTextBlock& block) {
        return (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) != 0;
    };
    const QTextBlock split = doc->findBlockByNumber(first);
    if (!split.isValid() || last <= first || !breaksBefore(split))
        return;
    QTextCursor cursor(doc);
    cursor.joinPreviousEditBlock();
    for (QTextBlock block = split.next(); block.isValid() && block.blockNumber() <= last;
         block = block.next()) {
        if (!breaksBefore(block))
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(format.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        if (format.pageBreakPolicy() == QTextFormat::PageBreak_Auto)
            format.clearProperty(QTextFormat::PageBreakPolicy);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

QByteArray WriteRvf(const QTextDocument& doc)
{
    QString html;
    bool needsCopy = false;
    for (QTextBlock block = doc.begin(); block.isValid() && !needsCopy; block = block.next())
        needsCopy = needsListBreak(block) ||
                    (needsEmptyParagraphMark(block) && !isWrittenInBehindFrame(block)) ||
                    HoldsTextBesideRuler(block);
    needsCopy = needsCopy || HoldsStrayObjectCharacters(doc);
    if (needsCopy) {
        RichTextDocument copy;
        copy.setUndoRedoEnabled(false);
        copyDocument(doc, &copy);
        RemoveStrayObjectCharacters(&copy);
        SeparateRulerText(&copy);
        markEmptyParagraphs(&copy);
        insertListBreaks(&copy);
        html = rvfHtml(copy);
    } else {
        html = rvfHtml(doc);
    }
    removeControlCharacters(html, true);
    QByteArray out = QByteArray(RvfHeaderName) + ' ' + QByteArray::number(RvfVersion) + "\r\n";
    out += html.toUtf8();
    return out;
}

namespace {

// A note of this program that a text editor saved again with a byte-order
// mark in front of it, or as UTF-16 or UTF-32: the note's own bytes (UTF-8
// without the mark). Empty for any other bytes.
QByteArray noteBehindByteOrderMark(const QByteArray& bytes)
{
    const QByteArray header = QByteArray(RvfHeaderName) + ' ';
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.mid(3, header.size()) == header ? bytes.mid(3) : QByteArray();
    QString utf32;
    if (DecodeUtf32WithMark(bytes, &utf32))
        return utf32.startsWith(QLatin1String(header)) ? utf32.toUtf8() : QByteArray();
    const bool littleEndian = bytes.startsWith("\xFF\xFE");
    if (!littleEndian && !bytes.startsWith("\xFE\xFF"))
        return {};
    const QStringDecoder::Encoding encoding =
        littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
    // The header is compared before the whole file is decoded.
    QStringDecoder head(encoding, QStringDecoder::Flag::Stateless);
    if (QString(head.decode(bytes.mid(2, 2 * header.size()))) != QLatin1String(header))
        return {};
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes.mid(2));
    return decoder.hasError() ? QByteArray() : text.toUtf8();
}

} // namespace

LoadResult ReadRvf(const QByteArray& rawBytes, RichTextDocument* doc)
{
    if (!doc)
        return LoadResult::Failure(QStringLiteral("no document"));
    // Taken for its text otherwise, the note would show its own HTML code
    // and keep it as its text at the next save.
    const QByteArray converted = noteBehindByteOrderMark(rawBytes);
    const QByteArray& bytes = converted.isEmpty() ? rawBytes : converted;
    LoadResult result;
    switch (DetectFormat(bytes)) {
    case SourceFormat::Empty:
        doc->clear();
        break;
    case SourceFormat::Rvf: {
        qsizetype bodyStart = 0;
        result = readRvfHeader(bytes, &bodyStart);
        if (result)
            result = readRvfBody(bytes.mid(bodyStart), doc);
        break;
    }
    case SourceFormat::Html:
        result = ReadHtml(DecodeHtml(bytes), doc);
        break;
    case SourceFormat::Rtf:
        result = qvrtf::ReadRtf(bytes, doc);
        break;
    case SourceFormat::PlainText:
        SetPlainText(doc, DecodeText(bytes));
        break;
    case SourceFormat::Binary:
        result = LoadResult::Failure(QStringLiteral("not a note file"));
        break;
    }
    if (!result)
        doc->clear();
    resetHistory(doc);
    return result;
}

LoadResult ReadRvfFile(const QString& path, RichTextDocument* doc)
{
    if (!doc)
        return LoadResult::Failure(QStringLiteral("no document"));
    // Only a regular file (or a link to one): opening a pipe waits for a
    // writer, and a device may never end.
    if (!QFileInfo(path).isFile()) {
        doc->clear();
        resetHistory(doc);
        return LoadResult::Failure(QStringLiteral("no regular file"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        doc->clear();
        resetHistory(doc);
        return LoadResult::Failure(QStringLiteral("cannot open the file: %1").arg(file.errorString()));
    }
    if (file.size() > MaxNoteFileBytes) {
        doc->clear();
        resetHistory(doc);
        return LoadResult::Failure(QStringLiteral("the file is too large"));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        doc->clear();
        resetHistory(doc);
        return LoadResult::Failure(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    }
    return ReadRvf(bytes, doc);
}

LoadResult ReadHtml(const QString& html, RichTextDocument* doc)
{
    return readHtml(html, doc, HtmlSource::Foreign);
}

// ---------------------------------------------------------------------------
// Plain text

namespace {

// Breaks every line longer than LongestPlainTextLine (see SetPlainText).
void breakLongLines(QString& text)
{
    const qsizetype limit = LongestPlainTextLine;
    // A line ends at a paragraph end or a line break within a paragraph.
    const auto lineEnd = [&text](qsizetype from) {
        const QChar* units = text.constData();
        const qsizetype size = text.size();
        while (from < size && units[from] != QLatin1Char('\n') && units[from] != QChar::LineSeparator)
            ++from;
        return from;
    };
    bool any = false;
    for (qsizetype start = 0; start <= text.size() && !any; start = lineEnd(start) + 1)
        any = lineEnd(start) - start > limit;
    if (!any)
        return;
    QString out;
    out.reserve(text.size() + text.size() / (limit / 2) + 1);
    const QStringView all(text);
    for (qsizetype start = 0; start <= text.size();) {
        const qsizetype end = lineEnd(start);
        qsizetype at = start;
        while (end - at > limit) {
            qsizetype cut = at + limit;
            qsizetype blank = cut - 1;
            while (blank >= at + limit / 2 && all[blank] != QLatin1Char(' ') &&
                   all[blank] != QLatin1Char('\t'))
                --blank;
            if (blank >= at + limit / 2)
                cut = blank + 1;
            else if (all[cut - 1].isHighSurrogate())
                --cut;
            out.append(all.sliced(at, cut - at)).append(QLatin1Char('\n'));
            at = cut;
        }
        out.append(all.sliced(at, end - at));
        if (end < text.size())
            out.append(all[end]);
        start = end + 1;
    }
    text = std::move(out);
}

} // namespace

void SetPlainText(QTextDocument* doc, const QString& text, LineBreaks mode)
{
    if (!doc)
        return;
    QString normalized = text;
    // First the characters no note holds, so that a CR and LF with a NUL
    // between them (UTF-16 read as 8-bit text) still end one line.
    removeControlCharacters(normalized, true);
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (mode == LineBreaks::WithinParagraph)
        normalized.replace(QLatin1Char('\n'), QChar::LineSeparator);
    else
        breakLongLines(normalized);
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    QTextCursor cursor(doc);
    cursor.insertText(normalized);
    doc->setUndoRedoEnabled(undo);
    resetHistory(doc);
}

QString WithLongLinesBroken(QString text)
{
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    breakLongLines(text);
    return text;
}

QString ToPlainText(const QTextDocument& doc)
{
    QString out;
    out.reserve(doc.characterCount() + doc.blockCount());
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (!first)
            out += QLatin1String("\r\n");
        first = false;
        const QString text = block.text();
        for (const QChar c : text) {
            if (c == QChar::LineSeparator)
                out += QLatin1String("\r\n");
            else if (c != QChar::ObjectReplacementCharacter)
                out += c;
        }
    }
    return out;
}

QString DecodeText(const QByteArray& bytes)
{
    QString utf32;
    if (DecodeUtf32WithMark(bytes, &utf32))
        return utf32;
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    // Behind a UTF-8 mark may stand text that is no UTF-8 (an editor's file
    // to which another tool added lines in its own code page): it is read
    // in Windows-1252 like any such text, rather than losing each accented
    // letter to a replacement character.
    const QByteArrayView text =
        bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(text);
    if (!utf8.hasError())
        return decoded;
    QString mostlyUtf8 = DecodeUtf8WithStrayBytes(text);
    if (!mostlyUtf8.isNull())
        return mostlyUtf8;
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid())
        return ansi.decode(text);
    return QString::fromLatin1(text);
}

namespace {

// The character set that an XML declaration at the start of a page names
// (<?xml version="1.0" encoding="windows-1251"?>); empty when none.
QByteArray xmlDeclaredEncoding(const QByteArray& bytes)
{
    const qsizetype start = firstContentByte(bytes);
    if (!QByteArrayView(bytes).sliced(start).startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>", start);
    if (end < 0 || end - start > 512)
        return {};
    const QByteArray declaration = bytes.mid(start, end - start);
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    at += 8;
    const auto skipBlanks = [&declaration, &at] {
        while (at < declaration.size() && QChar::isSpace(uchar(declaration[at])))
            ++at;
    };
    skipBlanks();
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    ++at;
    skipBlanks();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const qsizetype close = declaration.indexOf(declaration[at], at + 1);
    if (close < 0)
        return {};
    return declaration.mid(at + 1, close - at - 1).trimmed();
}

} // namespace

QString DecodeHtml(const QByteArray& bytes)
{
    const bool byteOrderMark =
        bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!byteOrderMark) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        // A page that is valid UTF-8 is read as UTF-8 whatever its head
        // names: it was most likely converted and its <meta> left as it was.
        if (!utf8.hasError())
            return text;
        // A page saved in an older character set names it in its head. As
        // browsers do, Latin-1 and ASCII stand for Windows-1252 (which only
        // adds characters where they have control codes), the fallback below.
        // Qt's own look covers the first 1024 bytes only and wants a blank
        // after "<meta": pages with long heads and word processors' pages
        // name their set later or on the next line.
        QByteArray name = DeclaredHtmlCharset(bytes);
        // A page read this far is no UTF-16 or UTF-32, whatever it names.
        if (name.startsWith("utf-16") || name.startsWith("utf-32") || name.startsWith("ucs") ||
            name == "unicode")
            name.clear();
        QStringDecoder declared(name.constData());
        if (declared.isValid())
            name = QByteArray(declared.name()).toLower();
        else
            name.clear();
        // An XHTML page may name its character set in its XML declaration
        // instead.
        if (name.isEmpty() || name.startsWith("utf-8")) {
            const QByteArray xmlName = xmlDeclaredEncoding(bytes);
            QStringDecoder xml(xmlName.constData());
            if (!xmlName.isEmpty() && xml.isValid()) {
                name = QByteArray(xml.name()).toLower();
                declared = std::move(xml);
            }
        }
        if (!name.isEmpty() && !name.startsWith("utf-8") && name != "iso-8859-1" && name != "us-ascii" &&
            name != "latin1")
            return declared.decode(bytes);
    }
    return DecodeText(bytes);
}

// ---------------------------------------------------------------------------
// Pictures

QString ImageDataUrl(const QByteArray& encoded, const QByteArray& mimeType)
{
    return QLatin1String("data:") + QString::fromLatin1(mimeType) + QLatin1String(";base64,") +
           QString::fromLatin1(encoded.toBase64());
}

bool ParseImageDataUrl(const QString& url, QByteArray* encoded, QByteArray* format)
{
    if (!isDataUrl(url))
        return false;
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    const QString meta = url.mid(5, comma - 5);
    const bool base64 = meta.split(QLatin1Char(';')).contains(QLatin1String("base64"), Qt::CaseInsensitive);
    const QByteArray payload = QByteArray::fromPercentEncoding(QStringView(url).mid(comma + 1).toLatin1());
    const QByteArray bytes = base64 ? QByteArray::fromBase64(payload) : payload;
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QByteArray detected = QImageReader::imageFormat(&buffer).toLower();
    if (detected == "jpg")
        detected = "jpeg";
    if (!isAllowedImageFormat(detected))
        return false;
    if (encoded)
        *encoded = bytes;
    if (format)
        *format = detected;
    return true;
}

QImage DecodeImage(const QByteArray& encoded, QByteArray* format)
{
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(ImageAllocationLimitMB);
    reader.setAutoTransform(true);
    QByteArray detected = reader.format().toLower();
    if (detected == "jpg")
        detected = "jpeg";
    if (!isAllowedImageFormat(detected))
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    if (format)
        *format = detected;
    return image;
}

QSize EncodedImageSize(const QByteArray& encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QSize size = reader.size();
    // The header gives the size before the turn.
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

namespace {

bool insertNamedImage(QTextCursor& cursor, const QString& name, const QImage& image, QSizeF displaySize)
{
    QTextDocument* doc = cursor.document();
    if (!doc)
        return false;
    doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    if (displaySize.width() > 0 && displaySize.height() > 0) {
        format.setWidth(displaySize.width());
        format.setHeight(displaySize.height());
    }
    cursor.insertImage(format);
    return true;
}

} // namespace

bool InsertImage(QTextCursor& cursor, const QImage& image, QSizeF displaySize)
{
    if (image.isNull())
        return false;
    const QByteArray png = encodePng(image);
    if (png.isEmpty())
        return false;
    return insertNamedImage(cursor, ImageDataUrl(png, "image/png"), image, displaySize);
}

bool InsertImageData(QTextCursor& cursor, const QByteArray& encoded, QSizeF displaySize)
{
    QByteArray format;
    const QImage image = DecodeImage(encoded, &format);
    if (image.isNull())
        return false;
    return insertNamedImage(cursor, ImageDataUrl(encoded, mimeTypeOf(format)), image, displaySize);
}

QByteArray ImageBytes(const QTextDocument& doc, const QString& imageName, QByteArray* format)
{
    QByteArray encoded;
    QByteArray detected;
    if (ParseImageDataUrl(imageName, &encoded, &detected)) {
        if (format)
            *format = detected;
        return encoded;
    }
    if (isDataUrl(imageName))
        return {};
    // Only a RichTextDocument is asked for other names: a plain
    // QTextDocument would read them from the file system.
    const auto* rich = qobject_cast<const RichTextDocument*>(&doc);
    if (!rich)
        return {};
    const QVariant resource = rich->resource(QTextDocument::ImageResource, QUrl(imageName));
    QImage image;
    if (resource.typeId() == QMetaType::QImage) {
        image = resource.value<QImage>();
    } else if (resource.typeId() == QMetaType::QPixmap) {
        image = resource.value<QPixmap>().toImage();
    } else if (resource.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = resource.toByteArray();
        image = DecodeImage(bytes, &detected);
        if (!image.isNull()) {
            if (format)
                *format = detected;
            return bytes;
        }
    }
    if (image.isNull() || isPlaceholder(image))
        return {};
    encoded = encodePng(image);
    if (format && !encoded.isEmpty())
        *format = "png";
    return encoded;
}

QSizeF ImageDisplaySize(const QTextDocument& doc, const QTextImageFormat& format)
{
    qreal width = format.width();
    qreal height = format.height();
    if (width > 0 && height > 0)
        return {width, height};
    QSize natural;
    QByteArray encoded;
    if (ParseImageDataUrl(format.name(), &encoded, nullptr)) {
        natural = EncodedImageSize(encoded);
    } else if (const auto* rich = qobject_cast<const RichTextDocument*>(&doc)) {
        const QVariant resource = rich->resource(QTextDocument::ImageResource, QUrl(format.name()));
        if (resource.typeId() == QMetaType::QImage)
            natural = resource.value<QImage>().size();
        else if (resource.typeId() == QMetaType::QPixmap)
            natural = resource.value<QPixmap>().size();
    }
    if (natural.isEmpty())
        return {};
    if (width > 0)
        return {width, width * natural.height() / natural.width()};
    if (height > 0)
        return {height * natural.width() / natural.height(), height};
    return QSizeF(natural);
}

// ---------------------------------------------------------------------------
// Bookmarks

QList<Bookmark> Bookmarks(const QTextDocument& doc)
{
    QList<Bookmark> list;
    forEachFragment(doc, [&](const QTextFragment& fragment) {
        const QTextCharFormat format = fragment.charFormat();
        if (!format.isAnchor())
            return;
        const QStringList names = format.anchorNames();
        for (const QString& name : names)
            list.append({name, fragment.position()});
    });
    return list;
}

bool AddBookmark(QTextDocument* doc, int position, const QString& name)
{
    if (!doc || name.isEmpty())
        return false;
    const int at = bookmarkCharacter(*doc, position);
    if (at < 0)
        return false;
    QTextCursor cursor(doc);
    cursor.setPosition(at);
    cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
    QTextCharFormat format = cursor.charFormat();
    QStringList names = format.isAnchor() ? format.anchorNames() : QStringList();
    names.append(name);
    format.setAnchor(true);
    format.setAnchorNames(names);
    cursor.beginEditBlock();
    cursor.setCharFormat(format);
    cursor.endEditBlock();
    return true;
}

int RemoveBookmarks(QTextDocument* doc, const QString& name)
{
    if (!doc)
        return 0;
    return removeAnchorNames(doc, [&](const QString& candidate) { return candidate == name; });
}

int RemoveAllBookmarks(QTextDocument* doc)
{
    if (!doc)
        return 0;
    return removeAnchorNames(doc, [](const QString&) { return true; });
}

} // namespace qvrichtext

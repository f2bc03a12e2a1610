// The RTF reader's building of the document: pictures, paragraphs, tables
// inside table cells, lists, footnotes.
#include "qvrtfreader_parser.h"

#include <QBuffer>

namespace qvrtf::detail {

namespace {

QByteArray bmpFile(const QByteArray& dib)
{
    if (dib.size() < 40)
        return {};
    const auto le = [&dib](int at, int size) {
        quint32 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | uchar(dib[at + i]);
        return value;
    };
    const quint32 headerSize = le(0, 4);
    if (headerSize < 40 || headerSize > quint32(dib.size()))
        return {};
    const quint32 bitCount = le(14, 2);
    const quint32 compression = le(16, 4);
    quint32 colors = le(32, 4);
    if (colors == 0 && bitCount <= 8)
        colors = 1u << bitCount;
    quint32 offset = 14 + headerSize + qMin<quint32>(colors, 256) * 4;
    if (compression == 3 && headerSize == 40)
        offset += 12;
    QByteArray file("BM");
    const quint32 total = quint32(dib.size()) + 14;
    for (const quint32 value : {total, quint32(0), offset})
        for (int i = 0; i < 4; ++i)
            file += char((value >> (8 * i)) & 0xFF);
    return file + dib;
}

// Shown for a picture kind that cannot be drawn here (Windows and Mac
// metafiles): a grey frame of the picture's size.
QImage picturePlaceholder(QSize size)
{
    QImage image(size.boundedTo(QSize(400, 400)).expandedTo(QSize(8, 8)), QImage::Format_RGB32);
    image.fill(QColor(0xE4, 0xE4, 0xE4));
    const QColor edge(0x9A, 0x9A, 0x9A);
    for (int x = 0; x < image.width(); ++x) {
        image.setPixelColor(x, 0, edge);
        image.setPixelColor(x, image.height() - 1, edge);
    }
    for (int y = 0; y < image.height(); ++y) {
        image.setPixelColor(0, y, edge);
        image.setPixelColor(image.width() - 1, y, edge);
    }
    return image;
}

} // namespace

void RtfReader::appendPicture()
{
    Picture picture = std::move(picture_);
    picture_ = Picture();
    // A deleted picture is left out as deleted text is.
    if (state_.destination != Destination::Picture || state_.chars.deleted)
        return;
    QByteArray bytes = picture.binary.isEmpty() ? QByteArray::fromHex(picture.hex) : picture.binary;
    QByteArray format;
    QImage image;
    const bool metafile = picture.type.isEmpty() || picture.type == "meta";
    if (picture.type == "dib") {
        image = qvrichtext::DecodeImage(bmpFile(bytes), &format);
        bytes.clear();
    } else if (!metafile) {
        image = qvrichtext::DecodeImage(bytes, &format);
    }
    // The size it is shown with: the goal size in twips, else the picture's
    // own (a metafile's in hundredths of a millimetre).
    qreal width = picture.widthGoal > 0 ? picture.widthGoal / 15.0
                  : metafile            ? picture.width * 96.0 / 2540.0
                                        : image.width();
    qreal height = picture.heightGoal > 0 ? picture.heightGoal / 15.0
                   : metafile             ? picture.height * 96.0 / 2540.0
                                          : image.height();
    if (metafile) {
        if (width < 1 || height < 1)
            width = height = 32;
        image = picturePlaceholder(
            QSize(qRound(qBound(1.0, width, 4000.0)), qRound(qBound(1.0, height, 4000.0))));
        bytes.clear();
    }
    if (image.isNull())
        return;
    if (bytes.isEmpty()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return;
        format = "png";
    }
    width = qBound(1.0, width * qBound(1, picture.scaleX, 10000) / 100.0, 100000.0);
    height = qBound(1.0, height * qBound(1, picture.scaleY, 10000) / 100.0, 100000.0);
    auto shown = std::make_shared<RunPicture>();
    shown->image = image;
    shown->format.setName(qvrichtext::ImageDataUrl(bytes, "image/" + format));
    shown->format.setWidth(qRound(width));
    shown->format.setHeight(qRound(height));
    // The picture's own format carries no bookmark: those go to text.
    paragraph_.runs.append({QString(), QTextCharFormat(), std::move(shown)});
    newRun_ = true;
}

QTextBlockFormat RtfReader::blockFormat()
{
    QTextBlockFormat f;
    const ParaState& p = state_.para;
    // Left and right are the sides of the page, also in a right-to-left
    // paragraph. A paragraph that names its direction and no alignment
    // stands on the left, as RTF's default alignment; one that names
    // neither is laid out from where its text begins.
    switch (p.align) {
    case 0:
        f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case 1:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case 2:
        f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case 3:
        f.setAlignment(Qt::AlignJustify);
        break;
    default:
        if (p.direction != 0)
            f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    }
    if (p.direction == 1)
        f.setLayoutDirection(Qt::LeftToRight);
    else if (p.direction == 2)
        f.setLayoutDirection(Qt::RightToLeft);
    if (p.leftIndent)
        f.setLeftMargin(TwipsToPixels(p.leftIndent));
    if (p.rightIndent)
        f.setRightMargin(TwipsToPixels(p.rightIndent));
    if (p.firstIndent)
        f.setTextIndent(TwipsToPixels(p.firstIndent));
    if (p.spaceBefore)
        f.setTopMargin(TwipsToPixels(p.spaceBefore));
    if (p.spaceAfter)
        f.setBottomMargin(TwipsToPixels(p.spaceAfter));
    if (p.pageBreakBefore || pageBreakPending_)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return f;
}

// The table level of the paragraph being read: 0 outside tables.
int RtfReader::paragraphLevel() const
{
    const ParaState& p = state_.para;
    if (!p.inTable)
        return 0;
    return qBound(1, p.tableLevel, qvrichtext::MaxTableNesting);
}

RowProperties& RtfReader::rowProperties()
{
    const int level =
        state_.nestedRowProps ? qBound(2, state_.para.tableLevel, qvrichtext::MaxTableNesting) : 1;
    return rowProperties_[level - 1];
}

void RtfReader::appendItem(int level, Item item)
{
    if (level <= 0)
        items_.append(std::move(item));
    else
        levels_[level - 1].cell.items.append(std::move(item));
}

void RtfReader::openLevels(int level)
{
    while (int(levels_.size()) < level)
        levels_.emplace_back();
}

// Ends the tables deeper than level: each goes, as it stands, into the cell
// of the table around it (or into the document).
void RtfReader::closeLevelsAbove(int level)
{
    while (int(levels_.size()) > level) {
        TableBuilder& builder = levels_.back();
        if (!builder.cell.items.isEmpty())
            builder.row.cells.append(std::move(builder.cell));
        if (!builder.row.cells.isEmpty()) {
            const RowProperties& properties = rowProperties_[levels_.size() - 1];
            builder.row.definitions = properties.definitions;
            builder.row.gap = properties.gap;
            builder.row.left = properties.left;
            builder.row.align = properties.align;
            builder.row.borders = properties.borders;
            builder.table.rows.append(std::move(builder.row));
        }
        auto table = std::make_shared<Table>(std::move(builder.table));
        levels_.pop_back();
        if (!table->rows.isEmpty())
            appendItem(int(levels_.size()), std::move(table));
    }
}

// A note's lists count from 1. The items of a list that counts from another
// number (a list that goes on from an earlier one: 5, 6, 7) keep the marker
// typed before them as their text instead, so that they show the numbers of
// the document.
bool RtfReader::numberedFromTypedMarker(QTextListFormat::Style style, int start) const
{
    return style != QTextListFormat::ListDisc && style != QTextListFormat::ListCircle &&
           style != QTextListFormat::ListSquare && start != 1 && !DocumentText(listText_).trimmed().isEmpty();
}

ListPlace RtfReader::listPlace() const
{
    ListPlace place;
    const ParaState& p = state_.para;
    if (p.list > 0) {
        const auto definition = listDefinitions_.constFind(listOverrides_.value(p.list, -1));
        ListLevelDefinition level;
        if (definition != listDefinitions_.constEnd() && p.listLevel < definition->size()) {
            level = definition->at(p.listLevel);
        } else {
            // No definition: the typed marker tells numbers from bullets.
            const QString marker = listText_.trimmed();
            const QChar c = marker.isEmpty() ? QChar() : marker.front();
            level.style = c.isDigit()                        ? QTextListFormat::ListDecimal
                          : c.isLower() && marker.size() > 1 ? QTextListFormat::ListLowerAlpha
                          : c.isUpper() && marker.size() > 1 ? QTextListFormat::ListUpperAlpha
                                                             : QTextListFormat::ListDisc;
        }
        const auto starts = listOverrideStarts_.constFind(p.list);
        if (starts != listOverrideStarts_.constEnd() && starts->at(p.listLevel) >= 0)
            level.start = starts->at(p.listLevel);
        if (level.none || numberedFromTypedMarker(level.style, level.start))
            return place;
        place.key = p.list;
        place.level = p.listLevel;
        place.style = level.style;
        place.start = level.start;
        // The level text: its length, then the marker, where the characters
        // 0 to 8 stand for the numbers of the levels.
        const QString text =
            level.text.isEmpty() ? QString() : level.text.mid(1, level.text.front().unicode());
        qsizetype first = -1;
        qsizetype last = -1;
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i].unicode() < 9) {
                if (first < 0)
                    first = i;
                last = i;
            }
        if (level.style != QTextListFormat::ListDisc && first >= 0) {
            place.prefix = text.left(first);
            place.suffix = text.mid(last + 1);
            if (last != first) {
                // The numbers of the levels above come first ("3.2."): the
                // marker Word typed shows them, and all of it before the
                // item's own number is its list's prefix.
                QString typed = DocumentText(listText_).trimmed();
                if (typed.endsWith(place.suffix)) {
                    typed.chop(place.suffix.size());
                    qsizetype own = typed.size();
                    while (own > 0 && typed[own - 1].isLetterOrNumber())
                        --own;
                    if (own > 0 && own < typed.size())
                        place.prefix = typed.left(own);
                }
            }
        }
        if (level.style == QTextListFormat::ListDisc) {
            // The marker character tells the kind of bullet.
            const QString marker = level.text.mid(1).remove(QLatin1Char(';')).trimmed();
            const QChar c = marker.isEmpty() ? QChar() : marker.front();
            if (c == QLatin1Char('o') || c == QChar(0x25CB) || c == QChar(0x25E6))
                place.style = QTextListFormat::ListCircle;
            else if (c == QChar(0x25AA) || c == QChar(0x25A0) || c == QChar(0x00A7))
                place.style = QTextListFormat::ListSquare;
        }
        return place;
    }
    if (p.oldListStyle < 0 &&
        !numberedFromTypedMarker(QTextListFormat::Style(p.oldListStyle), p.oldListStart)) {
        // The older list form: one list per level, kind and text around the
        // number, in the whole text.
        place.key = p.oldListKey;
        place.level = p.oldListLevel >= 10 ? 0 : qBound(0, p.oldListLevel - 1, 8);
        place.style = QTextListFormat::Style(p.oldListStyle);
        place.start = p.oldListStart;
        if (place.style != QTextListFormat::ListDisc) {
            place.prefix = DocumentText(p.oldListBefore);
            place.suffix = DocumentText(p.oldListAfter);
        }
    }
    return place;
}

void RtfReader::endParagraph(int level)
{
    flushText();
    paragraph_.list = listPlace();
    if (paragraph_.list.key == 0) {
        const QString marker = DocumentText(listText_);
        if (!marker.isEmpty()) {
            // A marker typed as text, for a list this reader does not know.
            const QTextCharFormat format =
                paragraph_.runs.isEmpty() ? charFormat() : paragraph_.runs.first().format;
            paragraph_.runs.prepend({marker, format, {}});
        }
        paragraph_.format = blockFormat();
    } else {
        // A list item takes its indent from its list's level, on the side
        // where the paragraph begins.
        paragraph_.format = blockFormat();
        paragraph_.format.clearProperty(state_.para.direction == 2 ? QTextFormat::BlockRightMargin
                                                                   : QTextFormat::BlockLeftMargin);
        paragraph_.format.clearProperty(QTextFormat::TextIndent);
    }
    listText_.clear();
    pageBreakPending_ = false;
    dropCapHeld_ = false;
    QTextCharFormat mark = charFormat();
    mark.setAnchor(false);
    mark.clearProperty(QTextFormat::AnchorHref);
    mark.clearProperty(QTextFormat::AnchorName);
    paragraph_.markFormat = mark;
    closeLevelsAbove(level);
    openLevels(level);
    appendItem(level, std::move(paragraph_));
    paragraph_ = Paragraph();
    newRun_ = true;
}

void RtfReader::endCell(int level)
{
    endParagraph(level);
    TableBuilder& builder = levels_[level - 1];
    builder.row.cells.append(std::move(builder.cell));
    builder.cell = Cell();
}

void RtfReader::endRow(int level)
{
    flushText();
    closeLevelsAbove(level);
    openLevels(level);
    if (!paragraph_.runs.isEmpty() || !levels_[level - 1].cell.items.isEmpty())
        endCell(level);
    TableBuilder& builder = levels_[level - 1];
    const RowProperties& properties = rowProperties_[level - 1];
    builder.row.definitions = properties.definitions;
    builder.row.gap = properties.gap;
    builder.row.left = properties.left;
    builder.row.align = properties.align;
    builder.row.borders = properties.borders;
    builder.table.rows.append(std::move(builder.row));
    builder.row = Row();
}

// A footnote's or endnote's text is read on its own and put at the end of
// the document; the text around it continues after it.
void RtfReader::stashText(NoteContext& context)
{
    context.items = std::move(items_);
    context.paragraph = std::move(paragraph_);
    context.levels = std::move(levels_);
    context.listText = std::move(listText_);
    items_.clear();
    paragraph_ = Paragraph();
    levels_.clear();
    listText_.clear();
}

void RtfReader::restoreText(NoteContext& context)
{
    items_ = std::move(context.items);
    paragraph_ = std::move(context.paragraph);
    levels_ = std::move(context.levels);
    listText_ = std::move(context.listText);
    context = NoteContext();
}

// Ends the last paragraph and the tables of a note's or text box's text.
void RtfReader::finishNestedText()
{
    flushText();
    if (!paragraph_.runs.isEmpty())
        endParagraph(paragraphLevel());
    closeLevelsAbove(0);
}

void RtfReader::beginNote()
{
    flushText();
    stashText(noteContext_);
    state_.inNote = true;
    state_.para = ParaState();
    noteIsEndnote_ = false;
    ++footnoteCount_;
    newRun_ = true;
}

void RtfReader::endNote()
{
    finishNestedText();
    (noteIsEndnote_ ? endnotes_ : footnotes_).append(items_);
    restoreText(noteContext_);
    markRun_ = -1;
    newRun_ = true;
}

void RtfReader::beginBox()
{
    flushText();
    boxLevel_ = paragraphLevel();
    stashText(boxContext_);
    state_.inBox = true;
    state_.para = ParaState();
    newRun_ = true;
}

void RtfReader::endBox()
{
    finishNestedText();
    QList<Item> box = std::move(items_);
    restoreText(boxContext_);
    closeLevelsAbove(boxLevel_);
    openLevels(boxLevel_);
    for (Item& item : box)
        appendItem(boxLevel_, std::move(item));
    newRun_ = true;
}

// The automatic number of a note: in the text, the number of the note that
// follows it; in the note, its own.
void RtfReader::appendNoteMark()
{
    if (state_.destination != Destination::Normal)
        return;
    QString number;
    if (state_.inNote)
        number = noteIsEndnote_ ? noteNumber(endnoteCount_, endnoteNumbering_)
                                : noteNumber(footnoteCount_, footnoteNumbering_);
    else
        number = noteNumber(footnoteCount_ + 1, footnoteNumbering_);
    appendText(number);
    if (!state_.inNote && !paragraph_.runs.isEmpty()) {
        markRun_ = int(paragraph_.runs.size()) - 1;
        markLength_ = number.size();
        markOffset_ = paragraph_.runs.last().text.size() - markLength_;
    }
}

void RtfReader::finish()
{
    flushText();
    // A document cut short inside a text box or a note.
    while (!stack_.isEmpty() && (state_.inBox || state_.inNote)) {
        const GroupState parent = stack_.takeLast();
        if (state_.inNote && !parent.inNote)
            endNote();
        if (state_.inBox && !parent.inBox)
            endBox();
        state_ = parent;
    }
    if (!paragraph_.runs.isEmpty())
        endParagraph(paragraphLevel());
    closeLevelsAbove(0);
    items_.append(footnotes_);
    items_.append(endnotes_);
}

} // namespace qvrtf::detail

#include "qvrtfwriter.h"

#include "qvrichtext.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImageReader>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace {

// Whether encoded picture bytes carry an orientation mark that turns them.
bool carriesTurn(const QByteArray& encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).transformation() != QImageIOHandler::TransformationNone;
}

// Unicode code points of the bytes 0x80..0x9F of Windows-1252 (0 where the
// byte is unassigned). 0xA0..0xFF are the Latin-1 code points themselves.
constexpr char16_t windows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int windows1252Byte(char16_t c)
{
    if (c >= 0xA0 && c <= 0xFF)
        return c;
    for (int i = 0; i < 32; ++i)
        if (windows1252High[i] == c)
            return 0x80 + i;
    return -1;
}

void appendEscaped(QByteArray& out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case '\\':
            out += "\\\\";
            continue;
        case '{':
            out += "\\{";
            continue;
        case '}':
            out += "\\}";
            continue;
        case '\t':
            out += "\\tab ";
            continue;
        case 0x2028:
            out += "\\line ";
            continue;
        case 0x00A0:
            out += "\\~";
            continue;
        case 0x00AD:
            out += "\\-";
            continue;
        case 0x2011:
            out += "\\_";
            continue;
        case 0xFFFC:
            continue; // a picture, written on its own
        default:
            break;
        }
        if (c < 0x20)
            continue;
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        const int byte = windows1252Byte(c);
        if (byte >= 0) {
            out += "\\'";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += "\\u" + QByteArray::number(int(qint16(c))) + '?';
        }
    }
}

QByteArray twips(qreal pixels)
{
    return QByteArray::number(qRound(pixels * 15));
}

// The width of the text on an A4 or Letter page with margins of about
// 2.5 cm, in twips.
constexpr int textWidthTwips = 9000;

class RtfWriter
{
public:
    explicit RtfWriter(const QTextDocument& doc) : doc_(doc)
    {
        defaultFamily_ = doc.defaultFont().family();
        const QFont font = doc.defaultFont();
        defaultPointSize_ = font.pointSizeF() > 0  ? font.pointSizeF()
                            : font.pixelSize() > 0 ? font.pixelSize() * 0.75
                                                   : 12.0;
        fontIndex(defaultFamily_);
    }

    QByteArray write();

private:
    int fontIndex(const QString& family);
    int colorIndex(const QColor& color);
    QByteArray charProperties(const QTextCharFormat& format);
    void writeFrame(QTextFrame* frame);
    void writeTable(QTextTable* table, int depth, int lineTwips);
    void writeCellContent(QTextFrame::iterator it, bool& first, int depth, int lineTwips);
    void writeParagraph(const QTextBlock& block, int depth);
    void writePicture(const QTextImageFormat& format);
    int listNumber(QTextList* list);
    QByteArray listTables() const;

    const QTextDocument& doc_;
    QString defaultFamily_;
    qreal defaultPointSize_ = 12;
    QStringList fonts_;
    QHash<QString, int> fontIndex_;
    QList<QColor> colors_;
    QHash<QRgb, int> colorIndex_;
    QList<QTextListFormat> lists_; // the format of list \ls N at N - 1
    QHash<QTextList*, int> listNumbers_;
    QByteArray body_;
    // The width pictures have where they stand: the line's or their cell's.
    int pictureRoomTwips_ = textWidthTwips;
};

int RtfWriter::listNumber(QTextList* list)
{
    const auto found = listNumbers_.constFind(list);
    if (found != listNumbers_.constEnd())
        return *found;
    lists_.append(list->format());
    const int number = int(lists_.size());
    listNumbers_.insert(list, number);
    return number;
}

// Word's list table: for each list of the document one list of nine levels
// in its style, and the override that gives it its \ls number.
QByteArray RtfWriter::listTables() const
{
    if (lists_.isEmpty())
        return {};
    QByteArray out = "{\\*\\listtable";
    for (int i = 0; i < lists_.size(); ++i) {
        const QTextListFormat::Style style = lists_[i].style();
        const QByteArray id = QByteArray::number(i + 1);
        out += "\r\n{\\list\\listtemplateid" + id + "\\listsimple0";
        for (int level = 0; level < 9; ++level) {
            int nfc = 23;
            QByteArray text;
            QByteArray numbers = ";";
            switch (style) {
            case QTextListFormat::ListDecimal:
                nfc = 0;
                break;
            case QTextListFormat::ListUpperRoman:
                nfc = 1;
                break;
            case QTextListFormat::ListLowerRoman:
                nfc = 2;
                break;
            case QTextListFormat::ListUpperAlpha:
                nfc = 3;
                break;
            case QTextListFormat::ListLowerAlpha:
                nfc = 4;
                break;
            case QTextListFormat::ListCircle:
                text = "\\'01\\u9702 ?;";
                break;
            case QTextListFormat::ListSquare:
                text = "\\'01\\u9642 ?;";
                break;
            default:
                text = "\\'01\\u8226 ?;";
                break;
            }
            if (nfc != 23) {
                // The number between its prefix and suffix.
                QString prefix = lists_[i].numberPrefix();
                QString suffix = lists_[i].hasProperty(QTextFormat::ListNumberSuffix)
                                     ? lists_[i].numberSuffix()
                                     : QStringLiteral(".");
                prefix.remove(QLatin1Char(';'));
                suffix.remove(QLatin1Char(';'));
                const int length = qMin(255, int(prefix.size() + 1 + suffix.size()));
                text = "\\'" + QByteArray::number(length + 256, 16).right(2);
                appendEscaped(text, prefix);
                text += "\\'0" + QByteArray::number(level);
                appendEscaped(text, suffix);
                text += ';';
                // Where the number stands in the level text, counted from 1.
                numbers =
                    "\\'" + QByteArray::number(qMin(255, int(prefix.size()) + 1) + 256, 16).right(2) + ';';
            }
            out += "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\levelnfcn" +
                   QByteArray::number(nfc) + "\\leveljc0\\levelfollow0\\levelstartat1{\\leveltext" + text +
                   "}{\\levelnumbers" + numbers + "}\\fi-360\\li" + QByteArray::number(720 * (level + 1)) +
                   "}";
        }
        out += "\\listid" + id + "}";
    }
    out += "}\r\n{\\*\\listoverridetable";
    for (int i = 0; i < lists_.size(); ++i) {
        const QByteArray id = QByteArray::number(i + 1);
        out += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + "}";
    }
    out += "}\r\n";
    return out;
}

int RtfWriter::fontIndex(const QString& family)
{
    const auto found = fontIndex_.constFind(family);
    if (found != fontIndex_.constEnd())
        return *found;
    const int index = int(fonts_.size());
    fonts_.append(family);
    fontIndex_.insert(family, index);
    return index;
}

int RtfWriter::colorIndex(const QColor& color)
{
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    const auto found = colorIndex_.constFind(rgb);
    if (found != colorIndex_.constEnd())
        return *found;
    colors_.append(QColor(rgb));
    const int index = int(colors_.size()); // 0 is the automatic colour
    colorIndex_.insert(rgb, index);
    return index;
}

QByteArray RtfWriter::charProperties(const QTextCharFormat& format)
{
    QString family;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        family = families.first();
    else if (format.hasProperty(QTextFormat::FontFamily))
        family = format.stringProperty(QTextFormat::FontFamily);
    if (family.isEmpty())
        family = defaultFamily_;
    qreal points = defaultPointSize_;
    // The size the text is shown in: that of its font, which a size step
    // of HTML (a heading, "x-large", <font size=5>) makes larger than the
    // size it was given.
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        points = format.font().pointSizeF() > 0 ? format.font().pointSizeF() : format.fontPointSize();
    else if (format.hasProperty(QTextFormat::FontPixelSize) &&
             format.intProperty(QTextFormat::FontPixelSize) > 0)
        points = format.intProperty(QTextFormat::FontPixelSize) * 0.75;
    else if (format.hasProperty(QTextFormat::FontSizeAdjustment)) {
        QTextCharFormat unadjusted = format;
        unadjusted.clearProperty(QTextFormat::FontSizeAdjustment);
        if (format.font().pointSizeF() > 0 && unadjusted.font().pointSizeF() > 0)
            points *= format.font().pointSizeF() / unadjusted.font().pointSizeF();
    }
    const QByteArray font = QByteArray::number(fontIndex(family));
    const QByteArray halfPoints = QByteArray::number(qMax(1, qRound(points * 2)));
    const bool bold = format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= QFont::DemiBold;
    // Word processors give Hebrew, Arabic and other complex-script text the
    // font, size, weight and slant of a right-to-left run: the same ones
    // are written there, as Word writes them, then those of other text.
    QByteArray out = "\\rtlch\\af" + font + "\\afs" + halfPoints;
    if (bold)
        out += "\\ab";
    if (format.fontItalic())
        out += "\\ai";
    out += "\\ltrch\\f" + font + "\\fs" + halfPoints;
    if (bold)
        out += "\\b";
    if (format.fontItalic())
        out += "\\i";
    if (format.fontUnderline())
        out += "\\ul";
    if (format.fontStrikeOut())
        out += "\\strike";
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        out += "\\super";
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        out += "\\sub";
    if (format.foreground().style() != Qt::NoBrush && format.foreground().color().isValid())
        out += "\\cf" + QByteArray::number(colorIndex(format.foreground().color()));
    if (format.background().style() != Qt::NoBrush && format.background().color().isValid())
        out += "\\highlight" + QByteArray::number(colorIndex(format.background().color()));
    return out;
}

QByteArray RtfWriter::write()
{
    writeFrame(doc_.rootFrame());
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
    for (int i = 0; i < fonts_.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        QString name = fonts_[i];
        name.replace(QLatin1Char(';'), QLatin1Char(' '));
        appendEscaped(out, name);
        out += ";}";
    }
    out += "}\r\n{\\colortbl;";
    for (const QColor& color : colors_)
        out += "\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green()) +
               "\\blue" + QByteArray::number(color.blue()) + ';';
    out += "}\r\n";
    out += listTables();
    out += "\\viewkind4\\uc1\r\n";
    out += body_;
    out += "}\r\n";
    return out;
}

void RtfWriter::writeFrame(QTextFrame* frame)
{
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                writeTable(table, 1, textWidthTwips);
            else
                writeFrame(child);
        } else if (it.currentBlock().isValid()) {
            writeParagraph(it.currentBlock(), 0);
            body_ += "\\par\r\n";
        }
    }
}

// The paragraphs of a cell and the tables inside it. Paragraphs are
// separated by \par; the caller ends the last one with the cell's end.
void RtfWriter::writeCellContent(QTextFrame::iterator it, bool& first, int depth, int lineTwips)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            auto* table = qobject_cast<QTextTable*>(child);
            if (table && depth < qvrichtext::MaxTableNesting) {
                if (!first)
                    body_ += "\\par\r\n";
                writeTable(table, depth + 1, lineTwips);
                first = true;
            } else {
                // Deeper than a note may nest: the paragraphs stand in this cell.
                writeCellContent(child->begin(), first, depth, lineTwips);
            }
        } else if (it.currentBlock().isValid()) {
            if (!first)
                body_ += "\\par\r\n";
            first = false;
            writeParagraph(it.currentBlock(), depth);
        }
    }
}

// A table at depth 1 stands in the text; deeper ones stand in a cell of the
// table around them: their paragraphs carry \itap, their cells end with
// \nestcell and their rows with \nestrow, whose row properties follow the
// cells. lineTwips is the width the table stands in: the text's, or that
// of the cell around it.
void RtfWriter::writeTable(QTextTable* table, int depth, int lineTwips)
{
    const QTextTableFormat format = table->format();
    const int rows = table->rows();
    const int columns = table->columns();
    if (rows <= 0 || columns <= 0)
        return;
    // The table's own width, when it has one: fixed, or a part of the line.
    int tableTwips = lineTwips;
    const QTextLength tableWidth = format.width();
    if (tableWidth.type() == QTextLength::FixedLength && tableWidth.rawValue() > 0)
        tableTwips = qBound(300, qRound(tableWidth.rawValue() * 15), lineTwips);
    else if (tableWidth.type() == QTextLength::PercentageLength && tableWidth.rawValue() > 0)
        tableTwips = qMax(300, qRound(lineTwips * qMin<qreal>(100, tableWidth.rawValue()) / 100));
    // Column widths in twips: fixed ones as given, percentages of the
    // table's width, the rest share what is left.
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    QList<int> widths(columns, 0);
    int used = 0;
    int variable = 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength length = c < constraints.size() ? constraints[c] : QTextLength();
        if (length.type() == QTextLength::FixedLength)
            widths[c] = qMax(15, qRound(length.rawValue() * 15));
        else if (length.type() == QTextLength::PercentageLength)
            widths[c] = qMax(15, qRound(length.rawValue() * tableTwips / 100));
        else
            ++variable;
        used += widths[c];
    }
    const int share = variable ? qMax(300, (tableTwips - used) / variable) : 0;
    qint64 total = 0;
    for (int& width : widths) {
        if (!width)
            width = share;
        total += width;
    }
    // Columns wider together than the line (fixed widths of a page from the
    // web) would run off the page in word processors: they are narrowed to
    // the line, each keeping a least width and the rest in proportion.
    if (total > lineTwips) {
        const int least = qMax(15, qMin(300, lineTwips / columns));
        qint64 above = 0;
        qint64 kept = 0;
        for (const int width : widths) {
            above += qMax(0, width - least);
            kept += qMin(width, least);
        }
        const qint64 room = qMax<qint64>(0, lineTwips - kept);
        for (int& width : widths)
            if (width > least && above > 0)
                width = least + int((width - least) * room / above);
    }
    QList<int> right(columns, 0);
    int edge = 0;
    for (int c = 0; c < columns; ++c) {
        edge += widths[c];
        right[c] = edge;
    }
    // The table's border in its width (RTF takes up to 75 twips for a
    // single line) and colour, and its background behind cells without
    // one of their own.
    const bool borders = format.border() > 0 && format.borderStyle() != QTextFrameFormat::BorderStyle_None;
    QByteArray border = "\\brdrs\\brdrw" + QByteArray::number(qBound(1, qRound(format.border() * 15), 75));
    if (format.borderBrush().style() != Qt::NoBrush && format.borderBrush().color().isValid())
        border += "\\brdrcf" + QByteArray::number(colorIndex(format.borderBrush().color()));
    const QBrush tableBackground = format.background();
    const QByteArray level = depth > 1 ? "\\itap" + QByteArray::number(depth) : QByteArray();
    const QByteArray cellEnd = depth > 1 ? "\\nestcell\r\n" : "\\cell\r\n";
    for (int r = 0; r < rows; ++r) {
        QByteArray definition = "\\trowd\\trgaph" + twips(format.cellPadding()) + "\\trleft0";
        if (format.alignment() & Qt::AlignHCenter)
            definition += "\\trqc";
        else if (format.alignment() & Qt::AlignRight)
            definition += "\\trqr";
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.rowSpan() > 1 || cell.row() != r)
                definition += cell.row() == r ? "\\clvmgf" : "\\clvmrg";
            if (cell.columnSpan() > 1 || cell.column() != c)
                definition += cell.column() == c ? "\\clmgf" : "\\clmrg";
            if (borders)
                definition +=
                    "\\clbrdrt" + border + "\\clbrdrl" + border + "\\clbrdrb" + border + "\\clbrdrr" + border;
            QBrush background = cell.format().background();
            if (background.style() == Qt::NoBrush)
                background = tableBackground;
            if (background.style() != Qt::NoBrush && background.color().isValid())
                definition += "\\clcbpat" + QByteArray::number(colorIndex(background.color()));
            definition += "\\cellx" + QByteArray::number(right[c]);
        }
        if (depth == 1)
            body_ += definition + "\r\n";
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            bool first = true;
            if (cell.row() == r && cell.column() == c) {
                // A table inside the cell gets the cell's width, less the
                // room left beside the text on both sides.
                const int left = c > 0 ? right[c - 1] : 0;
                const int last = qMin(columns, c + cell.columnSpan()) - 1;
                const int inner = qMax(300, right[last] - left - 2 * qRound(format.cellPadding() * 15));
                const int outerRoom = pictureRoomTwips_;
                pictureRoomTwips_ = inner;
                writeCellContent(cell.begin(), first, depth, inner);
                pictureRoomTwips_ = outerRoom;
            }
            if (first)
                body_ += "\\pard\\intbl" + level + ' ';
            body_ += cellEnd;
        }
        if (depth == 1)
            body_ += "\\row\r\n";
        else
            body_ += "{\\*\\nesttableprops" + definition + "\\nestrow}{\\nonesttables\\par}\r\n";
    }
}

QString listMarker(QTextList* list, const QTextBlock& block)
{
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
        return QString(QChar(0x2022));
    case QTextListFormat::ListCircle:
        return QString(QChar(0x25E6));
    case QTextListFormat::ListSquare:
        return QString(QChar(0x25AA));
    default:
        return list->itemText(block);
    }
}

void RtfWriter::writeParagraph(const QTextBlock& block, int depth)
{
    const QTextBlockFormat format = block.blockFormat();
    body_ += "\\pard";
    if (depth > 0)
        body_ += "\\intbl";
    if (depth > 1)
        body_ += "\\itap" + QByteArray::number(depth);
    // The paragraph's direction, and its alignment as the side of the page
    // it is shown on: a right-to-left paragraph without AlignAbsolute is
    // laid out mirrored.
    const bool rightToLeft = block.textDirection() == Qt::RightToLeft;
    body_ += rightToLeft ? "\\rtlpar" : "\\ltrpar";
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter) {
        body_ += "\\qc";
    } else if (align & Qt::AlignJustify) {
        body_ += "\\qj";
    } else {
        bool right = (align & (Qt::AlignRight | Qt::AlignTrailing)) != 0;
        if (rightToLeft && !(format.alignment() & Qt::AlignAbsolute))
            right = !right;
        body_ += right ? "\\qr" : "\\ql";
    }
    // Margins are sides of the page; indents (also a list's) lie on the
    // side where the paragraph begins.
    QTextList* list = block.textList();
    qreal indent = format.indent() * doc_.indentWidth();
    if (list)
        indent += list->format().indent() * doc_.indentWidth();
    const qreal left = format.leftMargin() + (rightToLeft ? 0 : indent);
    const qreal right = format.rightMargin() + (rightToLeft ? indent : 0);
    if (left != 0)
        body_ += "\\li" + twips(left);
    if (right != 0)
        body_ += "\\ri" + twips(right);
    if (format.textIndent() != 0)
        body_ += "\\fi" + twips(format.textIndent());
    if (format.topMargin() != 0)
        body_ += "\\sb" + twips(format.topMargin());
    if (format.bottomMargin() != 0)
        body_ += "\\sa" + twips(format.bottomMargin());
    // Line spacing: a multiple of single lines (240 for one), or an exact
    // or least height in twips.
    if (format.hasProperty(QTextFormat::LineHeight) && format.lineHeight() > 0) {
        switch (format.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            if (qRound(format.lineHeight()) != 100)
                body_ += "\\sl" + QByteArray::number(qRound(format.lineHeight() * 2.4)) + "\\slmult1";
            break;
        case QTextBlockFormat::FixedHeight:
            body_ += "\\sl-" + twips(format.lineHeight()) + "\\slmult0";
            break;
        case QTextBlockFormat::MinimumHeight:
            body_ += "\\sl" + twips(format.lineHeight()) + "\\slmult0";
            break;
        default:
            break;
        }
    }
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        body_ += "\\pagebb";
    // The paragraph's background colour.
    if (format.background().style() != Qt::NoBrush && format.background().color().isValid())
        body_ += "\\cbpat" + QByteArray::number(colorIndex(format.background().color()));
    // A horizontal line: the paragraph's bottom border, as word processors
    // write one.
    if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
        body_ += "\\brdrb\\brdrs\\brdrw10\\brsp20";
    // The paragraph mark takes the block's own character format.
    body_ += "\\plain" + charProperties(block.charFormat()) + ' ';
    if (list) {
        // The list, and its marker as text for readers without lists.
        body_ += "\\ls" + QByteArray::number(listNumber(list)) + "\\ilvl" +
                 QByteArray::number(qBound(0, list->format().indent() - 1, 8));
        body_ += "{\\listtext" + charProperties(block.charFormat()) + ' ';
        appendEscaped(body_, listMarker(list, block));
        body_ += "\\tab}";
    }
    QString openLink;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat charFormat = fragment.charFormat();
        const QString link = charFormat.isAnchor() ? charFormat.anchorHref() : QString();
        if (link != openLink) {
            if (!openLink.isEmpty())
                body_ += "}}}";
            if (!link.isEmpty()) {
                QString target = link;
                target.replace(QLatin1String("\\"), QLatin1String("\\\\"));
                target.replace(QLatin1String("\""), QLatin1String("\\\""));
                body_ += "{\\field{\\*\\fldinst{HYPERLINK \"";
                appendEscaped(body_, target);
                body_ += "\"}}{\\fldrslt{";
            }
            openLink = link;
        }
        if (charFormat.isAnchor()) {
            const QStringList names = charFormat.anchorNames();
            for (const QString& name : names) {
                body_ += "{\\*\\bkmkstart ";
                appendEscaped(body_, name);
                body_ += "}{\\*\\bkmkend ";
                appendEscaped(body_, name);
                body_ += '}';
            }
        }
        if (charFormat.isImageFormat()) {
            const QString text = fragment.text();
            for (const QChar c : text)
                if (c == QChar::ObjectReplacementCharacter)
                    writePicture(charFormat.toImageFormat());
            continue;
        }
        body_ += '{' + charProperties(charFormat) + ' ';
        appendEscaped(body_, fragment.text());
        body_ += '}';
    }
    if (!openLink.isEmpty())
        body_ += "}}}";
}

void RtfWriter::writePicture(const QTextImageFormat& format)
{
    QByteArray kind;
    QByteArray bytes = qvrichtext::ImageBytes(doc_, format.name(), &kind);
    if (bytes.isEmpty())
        return;
    // A photo with an orientation mark is written turned as it is shown:
    // RTF readers do not all turn it themselves.
    if ((kind != "png" && kind != "jpeg") || carriesTurn(bytes)) {
        const QImage image = qvrichtext::DecodeImage(bytes);
        if (image.isNull())
            return;
        if (kind != "jpeg")
            kind = "png";
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, kind == "png" ? "PNG" : "JPEG", kind == "png" ? -1 : 95))
            return;
    }
    QBuffer reading(&bytes);
    reading.open(QIODevice::ReadOnly);
    const QSize natural = QImageReader(&reading).size();
    QSizeF shown = qvrichtext::ImageDisplaySize(doc_, format);
    if (shown.isEmpty())
        shown = QSizeF(natural);
    // A picture wider than its line or cell is written at that width, its
    // height in proportion: word processors would squeeze only its width.
    if (shown.width() * 15 > pictureRoomTwips_ && shown.width() > 0)
        shown *= pictureRoomTwips_ / (shown.width() * 15);
    body_ += "{\\pict" + QByteArray(kind == "png" ? "\\pngblip" : "\\jpegblip") + "\\picw" +
             QByteArray::number(natural.width()) + "\\pich" + QByteArray::number(natural.height()) +
             "\\picwgoal" + twips(shown.width()) + "\\pichgoal" + twips(shown.height()) + "\r\n";
    const QByteArray hex = bytes.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        body_ += hex.mid(i, 128);
        body_ += "\r\n";
    }
    body_ += '}';
}

} // namespace

namespace qvrtf {

QByteArray WriteRtf(const QTextDocument& doc)
{
    return RtfWriter(doc).write();
}

} // namespace qvrtf

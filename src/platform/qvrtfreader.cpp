#include "qvrtfreader.h"

#include "qvrtfreader_p.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <map>
#include <variant>

namespace {

using qvrichtext::LoadResult;
using namespace qvrtf::detail;

enum class Destination { Normal, Skip, FontTable, ColorTable, Picture, FieldInstruction, BookmarkName };

struct CharState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int vertical = 0; // 1 superscript, -1 subscript
    int font = -1;    // -1: the default font (\deff)
    int halfPoints = 24;
    int foreground = 0; // colour table index, 0 automatic
    int background = 0;
};

struct ParaState
{
    int align = 0;      // 0 left, 1 centre, 2 right, 3 justified
    int leftIndent = 0; // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    bool inTable = false;
    bool pageBreakBefore = false;
};

struct GroupState
{
    Destination destination = Destination::Normal;
    CharState chars;
    ParaState para;
    int unicodeSkip = 1;
    int field = -1; // the field whose group this is inside
    QString linkHref;
};

struct Run
{
    QString text;
    QTextCharFormat format;
    bool isPicture = false;
    QTextImageFormat picture;
    QImage image;
};

struct Paragraph
{
    QTextBlockFormat format;
    QTextCharFormat markFormat; // the paragraph mark's own format (height of an empty line)
    QList<Run> runs;
};

struct CellDefinition
{
    int right = 0; // twips from the row's left edge
    bool mergeFirst = false;
    bool mergeNext = false;
    bool verticalFirst = false;
    bool verticalNext = false;
    int background = 0;
};

struct Cell
{
    QList<Paragraph> paragraphs;
};

struct Row
{
    QList<Cell> cells;
    QList<CellDefinition> definitions;
    int gap = 108;
    int left = 0;
    int align = 0;
    bool borders = false;
};

struct Table
{
    QList<Row> rows;
};

using Item = std::variant<Paragraph, Table>;

struct Font
{
    QString name;
    int charset = 0;
};

struct Picture
{
    QByteArray hex;
    QByteArray binary;
    QByteArray type; // "png", "jpeg", or empty for a kind not read
    int width = 0;
    int height = 0;
    int widthGoal = 0; // twips
    int heightGoal = 0;
    int scaleX = 100;
    int scaleY = 100;
};

constexpr int MaxTableColumns = 256;
constexpr int MaxTableCells = 200000;

qreal twipsToPixels(int twips)
{
    return qRound(qBound(-150000, twips, 150000) / 15.0);
}

class RtfReader
{
public:
    explicit RtfReader(const QByteArray& data) : data_(data) {}

    LoadResult parse();
    LoadResult emitInto(QTextDocument* doc);

private:
    void openGroup();
    void closeGroup();
    void skipGroup();
    void controlWord();
    void controlSymbol();
    void handleWord(const QByteArray& word, bool hasParameter, int parameter);
    void textByte(char byte);
    void appendUnicode(char16_t value);
    void flushText();
    void appendText(const QString& text);
    void appendPicture();
    void endParagraph(bool intoCell);
    void endCell();
    void endRow();
    void closeTable();
    void finish();
    QTextCharFormat charFormat();
    QTextBlockFormat blockFormat();
    QString decode(const QByteArray& bytes);
    int currentCodePage() const;

    const QByteArray& data_;
    qsizetype pos_ = 0;
    bool done_ = false;
    LoadResult failure_;

    QList<GroupState> stack_;
    GroupState state_;
    bool starred_ = false;
    int skipCount_ = 0;
    QByteArray pendingBytes_;
    std::map<int, QStringDecoder> decoders_;

    QMap<int, Font> fonts_;
    int defaultFont_ = 0;
    int codePage_ = 1252;
    int fontNumber_ = -1;
    int fontCharset_ = 0;
    QString fontName_;
    QList<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorHasValue_ = false;

    QList<QString> fieldInstructions_;
    QString bookmarkName_;
    QStringList pendingAnchors_;
    Picture picture_;

    bool formatDirty_ = true;
    bool newRun_ = true;
    QTextCharFormat format_;

    QList<Item> items_;
    Paragraph paragraph_;
    Table table_;
    Row row_;
    Cell cell_;
    QList<CellDefinition> definitions_;
    CellDefinition definition_;
    int rowGap_ = 108;
    int rowLeft_ = 0;
    int rowAlign_ = 0;
    bool rowBorders_ = false;
    bool pageBreakPending_ = false;
};

LoadResult RtfReader::parse()
{
    const qsizetype size = data_.size();
    const char* d = data_.constData();
    while (pos_ < size && !done_) {
        const char c = d[pos_];
        switch (c) {
        case '{':
            ++pos_;
            openGroup();
            if (!failure_)
                return failure_;
            break;
        case '}':
            ++pos_;
            closeGroup();
            break;
        case '\\':
            ++pos_;
            if (pos_ < size && ((d[pos_] >= 'a' && d[pos_] <= 'z') || (d[pos_] >= 'A' && d[pos_] <= 'Z')))
                controlWord();
            else
                controlSymbol();
            if (!failure_)
                return failure_;
            break;
        case '\r':
        case '\n':
            ++pos_;
            break;
        default: {
            starred_ = false;
            if (state_.destination == Destination::Normal && skipCount_ == 0) {
                // A run of plain text bytes at once.
                qsizetype end = pos_;
                while (end < size && d[end] != '{' && d[end] != '}' && d[end] != '\\' && d[end] != '\r' &&
                       d[end] != '\n')
                    ++end;
                pendingBytes_.append(d + pos_, end - pos_);
                pos_ = end;
            } else {
                textByte(c);
                ++pos_;
            }
            break;
        }
        }
    }
    finish();
    return failure_;
}

void RtfReader::openGroup()
{
    flushText();
    skipCount_ = 0;
    starred_ = false;
    if (stack_.size() >= qvrtf::MaxRtfGroupDepth) {
        failure_ = LoadResult::Failure(QStringLiteral("RTF groups are nested too deeply"));
        return;
    }
    stack_.append(state_);
}

void RtfReader::closeGroup()
{
    flushText();
    skipCount_ = 0;
    starred_ = false;
    if (stack_.isEmpty()) {
        done_ = true;
        return;
    }
    const GroupState& parent = stack_.last();
    if (state_.destination == Destination::Picture && parent.destination != Destination::Picture)
        appendPicture();
    if (state_.destination == Destination::BookmarkName && parent.destination != Destination::BookmarkName) {
        const QString name = bookmarkName_.trimmed();
        if (!name.isEmpty())
            pendingAnchors_.append(name);
        bookmarkName_.clear();
    }
    if (state_.destination == Destination::FontTable && parent.destination != Destination::FontTable &&
        !fontName_.trimmed().isEmpty()) {
        fonts_.insert(fontNumber_, {fontName_.trimmed(), fontCharset_});
        fontName_.clear();
    }
    state_ = stack_.takeLast();
    formatDirty_ = true;
    if (stack_.isEmpty())
        done_ = true;
}

// Passes over the rest of the current group without reading it, and closes it.
void RtfReader::skipGroup()
{
    const qsizetype size = data_.size();
    const char* d = data_.constData();
    int depth = 0;
    while (pos_ < size) {
        const char c = d[pos_++];
        if (c == '\\') {
            if (pos_ >= size)
                break;
            if (d[pos_] == 'b' && pos_ + 2 < size && d[pos_ + 1] == 'i' && d[pos_ + 2] == 'n') {
                qsizetype p = pos_ + 3;
                qint64 count = 0;
                while (p < size && d[p] >= '0' && d[p] <= '9' && count < (qint64(1) << 40))
                    count = count * 10 + (d[p++] - '0');
                if (p < size && d[p] == ' ')
                    ++p;
                pos_ = qMin<qint64>(size, p + count);
            } else {
                ++pos_; // an escaped brace or backslash is no group edge
            }
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 0) {
                closeGroup();
                return;
            }
            --depth;
        }
    }
    pos_ = size;
}

void RtfReader::controlWord()
{
    const qsizetype size = data_.size();
    const char* d = data_.constData();
    const qsizetype start = pos_;
    while (pos_ < size && ((d[pos_] >= 'a' && d[pos_] <= 'z') || (d[pos_] >= 'A' && d[pos_] <= 'Z')))
        ++pos_;
    const QByteArray word(d + start, qMin<qsizetype>(pos_ - start, 32));
    bool hasParameter = false;
    bool negative = false;
    qint64 value = 0;
    if (pos_ < size && d[pos_] == '-' && pos_ + 1 < size && d[pos_ + 1] >= '0' && d[pos_ + 1] <= '9') {
        negative = true;
        ++pos_;
    }
    int digits = 0;
    while (pos_ < size && d[pos_] >= '0' && d[pos_] <= '9') {
        if (digits++ < 10)
            value = value * 10 + (d[pos_] - '0');
        hasParameter = true;
        ++pos_;
    }
    if (pos_ < size && d[pos_] == ' ')
        ++pos_;
    value = qBound(qint64(-2147483647), negative ? -value : value, qint64(2147483647));
    handleWord(word, hasParameter, int(value));
}

void RtfReader::controlSymbol()
{
    const qsizetype size = data_.size();
    if (pos_ >= size)
        return;
    const char c = data_[pos_++];
    switch (c) {
    case '\'': {
        starred_ = false;
        auto hexValue = [](char h) -> int {
            if (h >= '0' && h <= '9')
                return h - '0';
            if (h >= 'a' && h <= 'f')
                return h - 'a' + 10;
            if (h >= 'A' && h <= 'F')
                return h - 'A' + 10;
            return -1;
        };
        const int high = pos_ < size ? hexValue(data_[pos_]) : -1;
        const int low = pos_ + 1 < size ? hexValue(data_[pos_ + 1]) : -1;
        if (high < 0 || low < 0)
            return;
        pos_ += 2;
        textByte(char(high * 16 + low));
        return;
    }
    case '*':
        starred_ = true;
        return;
    case '\\':
    case '{':
    case '}':
        starred_ = false;
        textByte(c);
        return;
    case '\r':
    case '\n':
        handleWord("par", false, 0);
        return;
    default:
        break;
    }
    starred_ = false;
    if (state_.destination != Destination::Normal)
        return;
    switch (c) {
    case '~':
        appendUnicode(0x00A0);
        break;
    case '-':
        appendUnicode(0x00AD);
        break;
    case '_':
        appendUnicode(0x2011);
        break;
    case '\t':
        appendUnicode('\t');
        break;
    default:
        break; // \: \| and unknown symbols
    }
}

void RtfReader::textByte(char byte)
{
    starred_ = false;
    if (skipCount_ > 0) {
        --skipCount_;
        return;
    }
    switch (state_.destination) {
    case Destination::Skip:
        return;
    case Destination::ColorTable:
        if (byte == ';') {
            colors_.append(colorHasValue_ ? QColor(red_, green_, blue_) : QColor());
            red_ = green_ = blue_ = 0;
            colorHasValue_ = false;
        }
        return;
    case Destination::Picture: {
        const bool hex =
            (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
        if (hex)
            picture_.hex.append(byte);
        return;
    }
    case Destination::FontTable:
        if (byte == ';') {
            flushText();
            fonts_.insert(fontNumber_, {fontName_.trimmed(), fontCharset_});
            fontName_.clear();
            return;
        }
        pendingBytes_.append(byte);
        return;
    default:
        pendingBytes_.append(byte);
        return;
    }
}

int RtfReader::currentCodePage() const
{
    int charset = 0;
    if (state_.destination == Destination::FontTable) {
        charset = fontCharset_;
    } else {
        const int font = state_.chars.font >= 0 ? state_.chars.font : defaultFont_;
        charset = fonts_.value(font).charset;
    }
    const int codePage = CodePageOfCharset(charset);
    return codePage ? codePage : codePage_;
}

QString RtfReader::decode(const QByteArray& bytes)
{
    const int codePage = currentCodePage();
    auto it = decoders_.find(codePage);
    if (it == decoders_.end()) {
        QStringDecoder decoder(CodecName(codePage).constData(), QStringDecoder::Flag::Stateless);
        if (!decoder.isValid())
            decoder = QStringDecoder("windows-1252", QStringDecoder::Flag::Stateless);
        it = decoders_.emplace(codePage, std::move(decoder)).first;
    }
    if (!it->second.isValid())
        return QString::fromLatin1(bytes);
    return it->second.decode(bytes);
}

void RtfReader::flushText()
{
    if (pendingBytes_.isEmpty())
        return;
    const QString text = decode(pendingBytes_);
    pendingBytes_.clear();
    switch (state_.destination) {
    case Destination::Normal:
        appendText(text);
        break;
    case Destination::FontTable:
        fontName_ += text;
        break;
    case Destination::FieldInstruction:
        if (state_.field >= 0 && state_.field < fieldInstructions_.size())
            fieldInstructions_[state_.field] += text;
        break;
    case Destination::BookmarkName:
        bookmarkName_ += text;
        break;
    default:
        break;
    }
}

void RtfReader::appendUnicode(char16_t value)
{
    flushText();
    switch (state_.destination) {
    case Destination::Normal:
        appendText(QString(QChar(value)));
        break;
    case Destination::FontTable:
        fontName_ += QChar(value);
        break;
    case Destination::FieldInstruction:
        if (state_.field >= 0 && state_.field < fieldInstructions_.size())
            fieldInstructions_[state_.field] += QChar(value);
        break;
    case Destination::BookmarkName:
        bookmarkName_ += QChar(value);
        break;
    default:
        break;
    }
}

QTextCharFormat RtfReader::charFormat()
{
    if (!formatDirty_)
        return format_;
    QTextCharFormat f;
    const CharState& c = state_.chars;
    const int font = c.font >= 0 ? c.font : defaultFont_;
    const QString family = fonts_.value(font).name;
    if (!family.isEmpty())
        f.setFontFamilies(QStringList{family});
    f.setFontPointSize(qBound(1, c.halfPoints, 3276) / 2.0);
    if (c.bold)
        f.setFontWeight(QFont::Bold);
    if (c.italic)
        f.setFontItalic(true);
    if (c.underline)
        f.setFontUnderline(true);
    if (c.strike)
        f.setFontStrikeOut(true);
    if (c.vertical > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (c.vertical < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (c.foreground > 0 && c.foreground < colors_.size() && colors_[c.foreground].isValid())
        f.setForeground(colors_[c.foreground]);
    if (c.background > 0 && c.background < colors_.size() && colors_[c.background].isValid())
        f.setBackground(colors_[c.background]);
    if (!state_.linkHref.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(state_.linkHref);
    }
    format_ = f;
    formatDirty_ = false;
    newRun_ = true;
    return format_;
}

void RtfReader::appendText(const QString& input)
{
    QString text;
    text.reserve(input.size());
    for (const QChar c : input)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t'))
            text += c;
    if (text.isEmpty())
        return;
    const QTextCharFormat format = charFormat();
    if (!pendingAnchors_.isEmpty()) {
        // A bookmark sits on the first character that follows it.
        QTextCharFormat anchored = format;
        anchored.setAnchor(true);
        anchored.setAnchorNames(pendingAnchors_);
        pendingAnchors_.clear();
        paragraph_.runs.append({text.left(1), anchored, false, {}, {}});
        text.remove(0, 1);
        newRun_ = true;
        if (text.isEmpty())
            return;
    }
    QList<Run>& runs = paragraph_.runs;
    if (!runs.isEmpty() && !runs.last().isPicture && (!newRun_ || runs.last().format == format)) {
        runs.last().text += text;
    } else {
        runs.append({text, format, false, {}, {}});
    }
    newRun_ = false;
}

void RtfReader::appendPicture()
{
    Picture picture = std::move(picture_);
    picture_ = Picture();
    if (state_.destination != Destination::Picture || picture.type.isEmpty())
        return;
    const QByteArray bytes = picture.binary.isEmpty() ? QByteArray::fromHex(picture.hex) : picture.binary;
    QByteArray format;
    const QImage image = qvrichtext::DecodeImage(bytes, &format);
    if (image.isNull())
        return;
    qreal width = picture.widthGoal > 0 ? picture.widthGoal / 15.0 : image.width();
    qreal height = picture.heightGoal > 0 ? picture.heightGoal / 15.0 : image.height();
    width = qBound(1.0, width * qBound(1, picture.scaleX, 10000) / 100.0, 100000.0);
    height = qBound(1.0, height * qBound(1, picture.scaleY, 10000) / 100.0, 100000.0);
    Run run;
    run.isPicture = true;
    run.image = image;
    run.picture.setName(qvrichtext::ImageDataUrl(bytes, "image/" + format));
    run.picture.setWidth(qRound(width));
    run.picture.setHeight(qRound(height));
    // The picture's own format carries no bookmark: those go to text.
    paragraph_.runs.append(run);
    newRun_ = true;
}

QTextBlockFormat RtfReader::blockFormat()
{
    QTextBlockFormat f;
    const ParaState& p = state_.para;
    switch (p.align) {
    case 1:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case 2:
        f.setAlignment(Qt::AlignRight);
        break;
    case 3:
        f.setAlignment(Qt::AlignJustify);
        break;
    default:
        break;
    }
    if (p.leftIndent)
        f.setLeftMargin(twipsToPixels(p.leftIndent));
    if (p.rightIndent)
        f.setRightMargin(twipsToPixels(p.rightIndent));
    if (p.firstIndent)
        f.setTextIndent(twipsToPixels(p.firstIndent));
    if (p.spaceBefore)
        f.setTopMargin(twipsToPixels(p.spaceBefore));
    if (p.spaceAfter)
        f.setBottomMargin(twipsToPixels(p.spaceAfter));
    if (p.pageBreakBefore || pageBreakPending_)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return f;
}

void RtfReader::endParagraph(bool intoCell)
{
    flushText();
    paragraph_.format = blockFormat();
    pageBreakPending_ = false;
    QTextCharFormat mark = charFormat();
    mark.setAnchor(false);
    mark.clearProperty(QTextFormat::AnchorHref);
    mark.clearProperty(QTextFormat::AnchorName);
    paragraph_.markFormat = mark;
    if (intoCell || state_.para.inTable) {
        cell_.paragraphs.append(std::move(paragraph_));
    } else {
        closeTable();
        items_.append(std::move(paragraph_));
    }
    paragraph_ = Paragraph();
    newRun_ = true;
}

void RtfReader::endCell()
{
    endParagraph(true);
    row_.cells.append(std::move(cell_));
    cell_ = Cell();
}

void RtfReader::endRow()
{
    flushText();
    if (!paragraph_.runs.isEmpty() || !cell_.paragraphs.isEmpty())
        endCell();
    row_.definitions = definitions_;
    row_.gap = rowGap_;
    row_.left = rowLeft_;
    row_.align = rowAlign_;
    row_.borders = rowBorders_;
    table_.rows.append(std::move(row_));
    row_ = Row();
}

void RtfReader::closeTable()
{
    if (!cell_.paragraphs.isEmpty()) {
        row_.cells.append(std::move(cell_));
        cell_ = Cell();
    }
    if (!row_.cells.isEmpty())
        endRow();
    if (!table_.rows.isEmpty()) {
        items_.append(std::move(table_));
        table_ = Table();
    }
}

void RtfReader::finish()
{
    flushText();
    if (!paragraph_.runs.isEmpty())
        endParagraph(false);
    closeTable();
}

void RtfReader::handleWord(const QByteArray& word, bool hasParameter, int parameter)
{
    const bool starred = starred_;
    starred_ = false;
    const auto found = WordTable().constFind(word);
    if (found == WordTable().constEnd()) {
        // An unknown destination marked with \* is skipped with its group.
        if (starred && state_.destination != Destination::Skip) {
            state_.destination = Destination::Skip;
            skipGroup();
        }
        return;
    }
    const Word w = *found;
    if (w != Word::Unicode && w != Word::Bin)
        skipCount_ = 0;
    if (state_.destination == Destination::Skip)
        return;
    flushText();
    const bool on = !hasParameter || parameter != 0;
    auto setDestination = [&](Destination destination) {
        state_.destination = destination;
        if (destination == Destination::Skip)
            skipGroup();
    };

    // Words that make or read a table of their own destination.
    switch (w) {
    case Word::FontTable:
        setDestination(Destination::FontTable);
        return;
    case Word::ColorTable:
        colors_.clear();
        setDestination(Destination::ColorTable);
        return;
    case Word::Pict:
        picture_ = Picture();
        setDestination(Destination::Picture);
        return;
    case Word::Field:
        fieldInstructions_.append(QString());
        state_.field = int(fieldInstructions_.size()) - 1;
        return;
    case Word::FieldInstruction:
        setDestination(state_.field >= 0 ? Destination::FieldInstruction : Destination::Skip);
        return;
    case Word::FieldResult:
        state_.destination = Destination::Normal;
        if (state_.field >= 0 && state_.field < fieldInstructions_.size()) {
            const QString target = HyperlinkTarget(fieldInstructions_[state_.field]);
            if (!target.isEmpty()) {
                state_.linkHref = target;
                formatDirty_ = true;
            }
        }
        return;
    case Word::BookmarkStart:
        bookmarkName_.clear();
        setDestination(Destination::BookmarkName);
        return;
    case Word::ShapePicture:
        return; // its picture is read where it stands
    case Word::Skip:
        setDestination(Destination::Skip);
        return;
    default:
        break;
    }
    if (starred) {
        // A known word marked as an optional destination: not ours.
        setDestination(Destination::Skip);
        return;
    }

    switch (state_.destination) {
    case Destination::FontTable:
        if (w == Word::Font) {
            if (!fontName_.trimmed().isEmpty())
                fonts_.insert(fontNumber_, {fontName_.trimmed(), fontCharset_});
            fontNumber_ = parameter;
            fontCharset_ = 0;
            fontName_.clear();
        } else if (w == Word::FontCharset) {
            fontCharset_ = parameter;
        } else if (w == Word::Unicode) {
            appendUnicode(char16_t(parameter < 0 ? parameter + 65536 : parameter));
            skipCount_ = state_.unicodeSkip;
        }
        return;
    case Destination::ColorTable:
        if (w == Word::Red || w == Word::Green || w == Word::Blue) {
            const int component = qBound(0, parameter, 255);
            (w == Word::Red ? red_ : w == Word::Green ? green_ : blue_) = component;
            colorHasValue_ = true;
        }
        return;
    case Destination::Picture:
        switch (w) {
        case Word::PngBlip:
            picture_.type = "png";
            break;
        case Word::JpegBlip:
            picture_.type = "jpeg";
            break;
        case Word::OtherBlip:
            picture_.type.clear();
            break;
        case Word::PicWidth:
            picture_.width = parameter;
            break;
        case Word::PicHeight:
            picture_.height = parameter;
            break;
        case Word::PicWidthGoal:
            picture_.widthGoal = parameter;
            break;
        case Word::PicHeightGoal:
            picture_.heightGoal = parameter;
            break;
        case Word::PicScaleX:
            picture_.scaleX = parameter;
            break;
        case Word::PicScaleY:
            picture_.scaleY = parameter;
            break;
        case Word::Bin: {
            const qsizetype count = qBound(qsizetype(0), qsizetype(parameter), data_.size() - pos_);
            picture_.binary.append(data_.constData() + pos_, count);
            pos_ += count;
            break;
        }
        default:
            break;
        }
        return;
    case Destination::FieldInstruction:
    case Destination::BookmarkName:
        if (w == Word::Unicode) {
            appendUnicode(char16_t(parameter < 0 ? parameter + 65536 : parameter));
            skipCount_ = state_.unicodeSkip;
        } else if (w == Word::Bin) {
            pos_ += qBound(qsizetype(0), qsizetype(parameter), data_.size() - pos_);
        }
        return;
    default:
        break;
    }

    CharState& c = state_.chars;
    ParaState& p = state_.para;
    switch (w) {
    case Word::Ansi:
        codePage_ = 1252;
        break;
    case Word::Mac:
        codePage_ = 10000;
        break;
    case Word::Pc:
        codePage_ = 437;
        break;
    case Word::Pca:
        codePage_ = 850;
        break;
    case Word::AnsiCodePage:
        codePage_ = parameter > 0 ? parameter : 1252;
        break;
    case Word::DefaultFont:
        defaultFont_ = parameter;
        break;
    case Word::Bin:
        pos_ += qBound(qsizetype(0), qsizetype(parameter), data_.size() - pos_);
        break;
    case Word::Unicode: {
        const int value = parameter < 0 ? parameter + 65536 : parameter;
        if (value > 0 && value <= 0xFFFF)
            appendUnicode(char16_t(value));
        skipCount_ = state_.unicodeSkip;
        break;
    }
    case Word::UnicodeSkip:
        state_.unicodeSkip = qBound(0, parameter, 16);
        break;
    case Word::Plain:
        c = CharState();
        formatDirty_ = true;
        break;
    case Word::Bold:
        c.bold = on;
        formatDirty_ = true;
        break;
    case Word::Italic:
        c.italic = on;
        formatDirty_ = true;
        break;
    case Word::Underline:
        c.underline = on;
        formatDirty_ = true;
        break;
    case Word::UnderlineNone:
        c.underline = false;
        formatDirty_ = true;
        break;
    case Word::Strike:
        c.strike = on;
        formatDirty_ = true;
        break;
    case Word::Font:
        c.font = parameter;
        formatDirty_ = true;
        break;
    case Word::FontSize:
        c.halfPoints = hasParameter && parameter > 0 ? parameter : 24;
        formatDirty_ = true;
        break;
    case Word::Foreground:
        c.foreground = parameter;
        formatDirty_ = true;
        break;
    case Word::Background:
        c.background = parameter;
        formatDirty_ = true;
        break;
    case Word::Superscript:
        c.vertical = on ? 1 : 0;
        formatDirty_ = true;
        break;
    case Word::Subscript:
        c.vertical = on ? -1 : 0;
        formatDirty_ = true;
        break;
    case Word::NoSuperSub:
        c.vertical = 0;
        formatDirty_ = true;
        break;
    case Word::Par:
        endParagraph(false);
        break;
    case Word::Section:
        endParagraph(false);
        break;
    case Word::Page:
        endParagraph(false);
        pageBreakPending_ = true;
        break;
    case Word::Pard:
        p = ParaState();
        break;
    case Word::AlignLeft:
        p.align = 0;
        break;
    case Word::AlignCenter:
        p.align = 1;
        break;
    case Word::AlignRight:
        p.align = 2;
        break;
    case Word::AlignJustify:
        p.align = 3;
        break;
    case Word::LeftIndent:
        p.leftIndent = parameter;
        break;
    case Word::RightIndent:
        p.rightIndent = parameter;
        break;
    case Word::FirstIndent:
        p.firstIndent = parameter;
        break;
    case Word::SpaceBefore:
        p.spaceBefore = parameter;
        break;
    case Word::SpaceAfter:
        p.spaceAfter = parameter;
        break;
    case Word::PageBreakBefore:
        p.pageBreakBefore = on;
        break;
    case Word::InTable:
        p.inTable = true;
        break;
    case Word::Cell:
        endCell();
        break;
    case Word::NestCell:
        endParagraph(true);
        break;
    case Word::NestRow:
        break;
    case Word::Row:
        endRow();
        break;
    case Word::RowDefaults:
        definitions_.clear();
        definition_ = CellDefinition();
        rowGap_ = 108;
        rowLeft_ = 0;
        rowAlign_ = 0;
        rowBorders_ = false;
        break;
    case Word::CellX:
        definition_.right = parameter;
        definitions_.append(definition_);
        definition_ = CellDefinition();
        break;
    case Word::MergeFirst:
        definition_.mergeFirst = true;
        break;
    case Word::MergeNext:
        definition_.mergeNext = true;
        break;
    case Word::VerticalFirst:
        definition_.verticalFirst = true;
        break;
    case Word::VerticalNext:
        definition_.verticalNext = true;
        break;
    case Word::CellBackground:
        definition_.background = parameter;
        break;
    case Word::CellBorder:
        rowBorders_ = true;
        break;
    case Word::RowGap:
        rowGap_ = parameter;
        break;
    case Word::RowLeft:
        rowLeft_ = parameter;
        break;
    case Word::RowCenter:
        rowAlign_ = 1;
        break;
    case Word::RowRight:
        rowAlign_ = 2;
        break;
    case Word::Line:
        appendUnicode(QChar::LineSeparator);
        break;
    case Word::Tab:
        appendUnicode('\t');
        break;
    case Word::EmDash:
        appendUnicode(0x2014);
        break;
    case Word::EnDash:
        appendUnicode(0x2013);
        break;
    case Word::Bullet:
        appendUnicode(0x2022);
        break;
    case Word::LeftQuote:
        appendUnicode(0x2018);
        break;
    case Word::RightQuote:
        appendUnicode(0x2019);
        break;
    case Word::LeftDoubleQuote:
        appendUnicode(0x201C);
        break;
    case Word::RightDoubleQuote:
        appendUnicode(0x201D);
        break;
    case Word::EmSpace:
        appendUnicode(0x2003);
        break;
    case Word::EnSpace:
        appendUnicode(0x2002);
        break;
    case Word::QuarterSpace:
        appendUnicode(0x2005);
        break;
    case Word::ZeroWidthJoiner:
        appendUnicode(0x200D);
        break;
    case Word::ZeroWidthNonJoiner:
        appendUnicode(0x200C);
        break;
    default:
        break;
    }
}

void insertRuns(QTextCursor& cursor, QTextDocument* doc, const QList<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.isPicture) {
            doc->addResource(QTextDocument::ImageResource, QUrl(run.picture.name()), run.image);
            cursor.insertImage(run.picture);
        } else {
            cursor.insertText(run.text, run.format);
        }
    }
}

void insertParagraphs(QTextCursor& cursor, QTextDocument* doc, const QList<Paragraph>& paragraphs,
                      bool blockUsed)
{
    for (const Paragraph& paragraph : paragraphs) {
        if (blockUsed) {
            cursor.insertBlock(paragraph.format, paragraph.markFormat);
        } else {
            cursor.setBlockFormat(paragraph.format);
            cursor.setBlockCharFormat(paragraph.markFormat);
        }
        insertRuns(cursor, doc, paragraph.runs);
        blockUsed = true;
    }
}

LoadResult RtfReader::emitInto(QTextDocument* doc)
{
    for (const Item& item : items_) {
        if (const Table* table = std::get_if<Table>(&item)) {
            qsizetype columns = 1;
            for (const Row& row : table->rows)
                columns = qMax(columns, row.cells.size());
            if (columns > MaxTableColumns || columns * table->rows.size() > MaxTableCells)
                return LoadResult::Failure(QStringLiteral("an RTF table is too large"));
        }
    }
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    bool blockUsed = false;
    for (const Item& item : items_) {
        if (const Paragraph* paragraph = std::get_if<Paragraph>(&item)) {
            insertParagraphs(cursor, doc, {*paragraph}, blockUsed);
            blockUsed = true;
            continue;
        }
        const Table& table = std::get<Table>(item);
        const int rows = int(table.rows.size());
        int columns = 1;
        for (const Row& row : table.rows)
            columns = qMax(columns, int(row.cells.size()));
        const Row& first = table.rows.first();
        QTextTableFormat tableFormat;
        tableFormat.setBorder(first.borders ? 1 : 0);
        tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tableFormat.setBorderCollapse(true);
        tableFormat.setCellSpacing(0);
        tableFormat.setCellPadding(qBound(0.0, twipsToPixels(first.gap), 30.0));
        if (first.align == 1)
            tableFormat.setAlignment(Qt::AlignHCenter);
        else if (first.align == 2)
            tableFormat.setAlignment(Qt::AlignRight);
        if (first.definitions.size() == columns) {
            QList<QTextLength> widths;
            int left = first.left;
            for (const CellDefinition& definition : first.definitions) {
                widths.append(
                    QTextLength(QTextLength::FixedLength, qMax(1.0, twipsToPixels(definition.right - left))));
                left = definition.right;
            }
            tableFormat.setColumnWidthConstraints(widths);
        }
        QTextTable* textTable = cursor.insertTable(rows, columns, tableFormat);
        for (int r = 0; r < rows; ++r) {
            const Row& row = table.rows[r];
            for (int c = 0; c < row.cells.size(); ++c) {
                QTextTableCell cell = textTable->cellAt(r, c);
                QTextCursor cellCursor = cell.firstCursorPosition();
                insertParagraphs(cellCursor, doc, row.cells[c].paragraphs, false);
                const int background = c < row.definitions.size() ? row.definitions[c].background : 0;
                if (background > 0 && background < colors_.size() && colors_[background].isValid()) {
                    QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                    cellFormat.setBackground(colors_[background]);
                    cell.setFormat(cellFormat);
                }
            }
        }
        // Merged cells, where they do not overlap one another.
        QList<QList<bool>> covered(rows, QList<bool>(columns, false));
        auto definitionAt = [&](int r, int c) -> const CellDefinition* {
            const QList<CellDefinition>& definitions = table.rows[r].definitions;
            return c < definitions.size() ? &definitions[c] : nullptr;
        };
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const CellDefinition* definition = definitionAt(r, c);
                if (!definition || covered[r][c])
                    continue;
                int columnSpan = 1;
                if (definition->mergeFirst)
                    while (c + columnSpan < columns && definitionAt(r, c + columnSpan) &&
                           definitionAt(r, c + columnSpan)->mergeNext)
                        ++columnSpan;
                int rowSpan = 1;
                if (definition->verticalFirst)
                    while (r + rowSpan < rows && definitionAt(r + rowSpan, c) &&
                           definitionAt(r + rowSpan, c)->verticalNext)
                        ++rowSpan;
                if (rowSpan == 1 && columnSpan == 1)
                    continue;
                bool free = true;
                for (int rr = r; rr < r + rowSpan; ++rr)
                    for (int cc = c; cc < c + columnSpan; ++cc)
                        free = free && !covered[rr][cc];
                if (!free)
                    continue;
                for (int rr = r; rr < r + rowSpan; ++rr)
                    for (int cc = c; cc < c + columnSpan; ++cc)
                        covered[rr][cc] = true;
                textTable->mergeCells(r, c, rowSpan, columnSpan);
            }
        }
        cursor = textTable->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        blockUsed = false;
    }
    cursor.endEditBlock();
    return LoadResult::Success();
}

} // namespace

namespace qvrtf {

bool LooksLikeRtf(const QByteArray& bytes)
{
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.mid(i, 5).toLower() == "{\\rtf";
}

LoadResult ReadRtf(const QByteArray& rtf, QTextDocument* doc)
{
    if (!doc)
        return LoadResult::Failure(QStringLiteral("no document"));
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    LoadResult result;
    if (!LooksLikeRtf(rtf)) {
        result = LoadResult::Failure(QStringLiteral("not an RTF document"));
    } else {
        const qsizetype start = rtf.indexOf('{');
        const QByteArray body = rtf.mid(start);
        RtfReader reader(body);
        result = reader.parse();
        if (result)
            result = reader.emitInto(doc);
    }
    if (!result)
        doc->clear();
    doc->setUndoRedoEnabled(undo);
    doc->clearUndoRedoStacks();
    doc->setModified(false);
    return result;
}

} // namespace qvrtf

#include "qvrtfreader.h"

#include "qvrtfreader_p.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QMap>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <map>
#include <vector>

namespace {

using qvrichtext::LoadResult;
using namespace qvrtf::detail;

enum class Destination {
    Normal,
    Skip,
    FontTable,
    ColorTable,
    Picture,
    FieldInstruction,
    BookmarkName,
    ShapeInstruction, // a drawing shape: only its pictures and text boxes are read
    ListText,         // the typed marker of a list paragraph
    ListTable,
    ListDefinition,
    LevelText,
    ListOverrideTable,
    OldList, // the list properties of an older writer (\pn)
};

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
    int tableLevel = 0; // \itap: 1 a table, 2 a table inside its cell ...
    bool pageBreakBefore = false;
    int list = 0;      // \ls
    int listLevel = 0; // \ilvl
    int oldListStyle = 0; // \pn: a QTextListFormat::Style (all below 0), 0 none
    int oldListLevel = 0;
    int oldListStart = 1;
};

struct GroupState
{
    Destination destination = Destination::Normal;
    CharState chars;
    ParaState para;
    int unicodeSkip = 1;
    int field = -1; // the field whose group this is inside
    QString linkHref;
    bool inNote = false;       // inside a footnote or endnote
    bool nestedRowProps = false; // inside the row properties of a table in a cell
};

struct Font
{
    QString name;
    int charset = -1; // -1: none given
    SymbolFont symbol = SymbolFont::None;
};

struct ListLevelDefinition
{
    QTextListFormat::Style style = QTextListFormat::ListDecimal;
    bool none = false; // a level without marker
    int start = 1;
    QString text; // \leveltext: its length, the marker's characters
};

// One table being built, for each level of tables inside table cells.
struct TableBuilder
{
    Table table;
    Row row;
    Cell cell;
};

// The row properties last given for the tables of one level.
struct RowProperties
{
    QList<CellDefinition> definitions;
    CellDefinition definition;
    int gap = 108;
    int left = 0;
    int align = 0;
    bool borders = false;
};

// What a footnote's text interrupts: the text around its reference.
struct NoteContext
{
    QList<Item> items;
    Paragraph paragraph;
    std::vector<TableBuilder> levels;
    QString listText;
};

QString lowerRoman(int number)
{
    static const std::pair<int, const char*> digits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                         {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                         {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                         {1, "i"}};
    QString text;
    number = qBound(1, number, 3999);
    for (const auto& [value, letters] : digits)
        for (; number >= value; number -= value)
            text += QLatin1String(letters);
    return text;
}

struct Picture
{
    QByteArray hex;
    QByteArray binary;
    QByteArray type; // "png", "jpeg", "dib", "meta" (a metafile), empty when not named
    int width = 0;
    int height = 0;
    int widthGoal = 0; // twips
    int heightGoal = 0;
    int scaleX = 100;
    int scaleY = 100;
};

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
    void endParagraph(int level);
    void endCell(int level);
    void endRow(int level);
    int paragraphLevel() const;
    void closeLevelsAbove(int level);
    void openLevels(int level);
    void appendItem(int level, Item item);
    RowProperties& rowProperties();
    ListPlace listPlace() const;
    void beginNote();
    void endNote();
    void appendNoteMark();
    void finish();
    QTextCharFormat charFormat();
    QTextBlockFormat blockFormat();
    QString decode(const QByteArray& bytes);
    int currentCodePage() const;
    SymbolFont currentSymbolFont() const;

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
    int fontCharset_ = -1;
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
    QString listText_;
    std::vector<TableBuilder> levels_; // [0] the outermost table being built
    RowProperties rowProperties_[qvrichtext::MaxTableNesting];
    bool pageBreakPending_ = false;

    // Groups deeper than MaxRtfGroupDepth: their text is read in the
    // formatting of the deepest group kept; only their destinations are
    // remembered.
    QList<Destination> overflow_;

    // Lists: definitions by \listid, \ls numbers to list ids, the list
    // and level being read, the properties of an older list group.
    QHash<int, QList<ListLevelDefinition>> listDefinitions_;
    QHash<int, int> listOverrides_;
    QList<ListLevelDefinition> readingList_;
    int readingListId_ = 0;
    int overrideListId_ = 0;
    ParaState oldList_;

    // Footnotes and endnotes: their text goes to the end of the document.
    NoteContext noteContext_;
    QList<Item> footnotes_;
    QList<Item> endnotes_;
    int footnoteCount_ = 0;
    int endnoteCount_ = 0;
    bool noteIsEndnote_ = false;
    int markRun_ = -1; // the reference mark in the text, as run and position
    qsizetype markOffset_ = 0;
    qsizetype markLength_ = 0;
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
    if (stack_.size() >= qvrtf::MaxRtfGroupDepth || !overflow_.isEmpty()) {
        overflow_.append(state_.destination);
        return;
    }
    stack_.append(state_);
}

void RtfReader::closeGroup()
{
    flushText();
    skipCount_ = 0;
    starred_ = false;
    if (!overflow_.isEmpty()) {
        const Destination parent = overflow_.takeLast();
        if (state_.destination == Destination::Picture && parent != Destination::Picture)
            appendPicture();
        state_.destination = parent;
        formatDirty_ = true;
        return;
    }
    if (stack_.isEmpty()) {
        done_ = true;
        return;
    }
    const GroupState& parent = stack_.last();
    if (state_.destination == Destination::Picture && parent.destination != Destination::Picture)
        appendPicture();
    if (state_.inNote && !parent.inNote)
        endNote();
    if (state_.destination == Destination::ListDefinition && parent.destination != Destination::ListDefinition) {
        listDefinitions_.insert(readingListId_, readingList_);
        readingList_.clear();
        readingListId_ = 0;
    }
    if (state_.destination == Destination::OldList && parent.destination != Destination::OldList) {
        const ParaState properties = oldList_;
        state_ = stack_.takeLast();
        state_.para.oldListStyle = properties.oldListStyle;
        state_.para.oldListLevel = properties.oldListLevel;
        state_.para.oldListStart = properties.oldListStart;
        formatDirty_ = true;
        if (stack_.isEmpty())
            done_ = true;
        return;
    }
    if (state_.destination == Destination::BookmarkName && parent.destination != Destination::BookmarkName) {
        const QString name = bookmarkName_.trimmed();
        if (!name.isEmpty())
            pendingAnchors_.append(name);
        bookmarkName_.clear();
    }
    if (state_.destination == Destination::FontTable && parent.destination != Destination::FontTable &&
        !fontName_.trimmed().isEmpty()) {
        fonts_.insert(fontNumber_, {fontName_.trimmed(), fontCharset_, SymbolFontOf(fontName_.trimmed(), fontCharset_)});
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
            fonts_.insert(fontNumber_,
                          {fontName_.trimmed(), fontCharset_, SymbolFontOf(fontName_.trimmed(), fontCharset_)});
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
    int charset = -1;
    if (state_.destination == Destination::FontTable) {
        charset = fontCharset_;
    } else {
        const int font = state_.chars.font >= 0 ? state_.chars.font : defaultFont_;
        const auto found = fonts_.constFind(font);
        if (found != fonts_.constEnd()) {
            if (found->symbol != SymbolFont::None)
                return SymbolCodePage;
            charset = found->charset;
        }
    }
    const int codePage = CodePageOfCharset(charset);
    return codePage ? codePage : codePage_;
}

SymbolFont RtfReader::currentSymbolFont() const
{
    if (state_.destination == Destination::FontTable)
        return SymbolFont::None;
    const int font = state_.chars.font >= 0 ? state_.chars.font : defaultFont_;
    return fonts_.value(font).symbol;
}

QString RtfReader::decode(const QByteArray& bytes)
{
    const int codePage = currentCodePage();
    if (codePage == SymbolCodePage) {
        const SymbolFont symbol = currentSymbolFont();
        QString text;
        text.reserve(bytes.size());
        for (const char byte : bytes)
            text += QChar(symbol == SymbolFont::None ? char16_t(uchar(byte)) : SymbolCharacter(symbol, uchar(byte)));
        return text;
    }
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
    case Destination::ListText:
        listText_ += text;
        break;
    case Destination::LevelText:
        if (!readingList_.isEmpty())
            readingList_.last().text += text;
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
    // Symbol fonts write their characters in the private-use area.
    if (value >= 0xF020 && value <= 0xF0FF && state_.destination != Destination::FontTable) {
        const SymbolFont symbol = currentSymbolFont();
        if (symbol != SymbolFont::None)
            value = SymbolCharacter(symbol, uchar(value - 0xF000));
    }
    switch (state_.destination) {
    case Destination::Normal:
        appendText(QString(QChar(value)));
        break;
    case Destination::ListText:
        listText_ += QChar(value);
        break;
    case Destination::LevelText:
        if (!readingList_.isEmpty())
            readingList_.last().text += QChar(value);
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

// A device-independent bitmap (the bitmap header and pixels, without the
// file header) as the bytes of a BMP file.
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

void RtfReader::appendPicture()
{
    Picture picture = std::move(picture_);
    picture_ = Picture();
    if (state_.destination != Destination::Picture)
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
        image = picturePlaceholder(QSize(qRound(qBound(1.0, width, 4000.0)), qRound(qBound(1.0, height, 4000.0))));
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
    const int level = state_.nestedRowProps ? qBound(2, state_.para.tableLevel, qvrichtext::MaxTableNesting) : 1;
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
            level.style = QTextListFormat::ListDisc;
        }
        if (level.none)
            return place;
        place.key = p.list;
        place.level = p.listLevel;
        place.style = level.style;
        place.start = level.start;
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
    if (p.oldListStyle < 0) {
        // The older list form: one list per level and kind, in the whole text.
        place.key = -(1 + p.oldListLevel * 16 - p.oldListStyle);
        place.level = p.oldListLevel >= 10 ? 0 : qBound(0, p.oldListLevel - 1, 8);
        place.style = QTextListFormat::Style(p.oldListStyle);
        place.start = p.oldListStart;
    }
    return place;
}

void RtfReader::endParagraph(int level)
{
    flushText();
    paragraph_.list = listPlace();
    if (paragraph_.list.key == 0) {
        if (!listText_.isEmpty()) {
            // A marker typed as text, for a list this reader does not know.
            const QTextCharFormat format = paragraph_.runs.isEmpty() ? charFormat() : paragraph_.runs.first().format;
            paragraph_.runs.prepend({listText_, format, false, {}, {}});
        }
        paragraph_.format = blockFormat();
    } else {
        // A list item takes its indent from its list's level.
        paragraph_.format = blockFormat();
        paragraph_.format.clearProperty(QTextFormat::BlockLeftMargin);
        paragraph_.format.clearProperty(QTextFormat::TextIndent);
    }
    listText_.clear();
    pageBreakPending_ = false;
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
void RtfReader::beginNote()
{
    flushText();
    noteContext_.items = std::move(items_);
    noteContext_.paragraph = std::move(paragraph_);
    noteContext_.levels = std::move(levels_);
    noteContext_.listText = std::move(listText_);
    items_.clear();
    paragraph_ = Paragraph();
    levels_.clear();
    listText_.clear();
    state_.inNote = true;
    state_.para = ParaState();
    noteIsEndnote_ = false;
    ++footnoteCount_;
    newRun_ = true;
}

void RtfReader::endNote()
{
    flushText();
    if (!paragraph_.runs.isEmpty())
        endParagraph(paragraphLevel());
    closeLevelsAbove(0);
    (noteIsEndnote_ ? endnotes_ : footnotes_).append(items_);
    items_ = std::move(noteContext_.items);
    paragraph_ = std::move(noteContext_.paragraph);
    levels_ = std::move(noteContext_.levels);
    listText_ = std::move(noteContext_.listText);
    noteContext_ = NoteContext();
    markRun_ = -1;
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
        number = noteIsEndnote_ ? lowerRoman(endnoteCount_) : QString::number(footnoteCount_);
    else
        number = QString::number(footnoteCount_ + 1);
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
    while (!stack_.isEmpty() && state_.inNote && !stack_.last().inNote) {
        endNote();
        state_ = stack_.takeLast();
    }
    if (!paragraph_.runs.isEmpty())
        endParagraph(paragraphLevel());
    closeLevelsAbove(0);
    items_.append(footnotes_);
    items_.append(endnotes_);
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
    case Word::ShapeInstruction:
        // A drawing shape: its pictures and text boxes; the rest of the
        // shape (and its result for older readers) is passed over.
        setDestination(state_.destination == Destination::Normal ? Destination::ShapeInstruction
                                                                 : Destination::Skip);
        return;
    case Word::ShapeProperty:
    case Word::ShapeValue:
        if (state_.destination != Destination::ShapeInstruction)
            setDestination(Destination::Skip);
        return;
    case Word::ShapeName:
        setDestination(Destination::Skip);
        return;
    case Word::ShapeText:
        if (state_.destination == Destination::ShapeInstruction)
            state_.destination = Destination::Normal;
        else if (state_.destination != Destination::Normal)
            setDestination(Destination::Skip);
        return;
    case Word::Footnote:
        if (state_.destination != Destination::Normal || state_.inNote)
            setDestination(Destination::Skip);
        else if (overflow_.isEmpty())
            beginNote();
        return; // deeper than the group limit: read where it stands
    case Word::Endnote:
        if (state_.inNote && !noteIsEndnote_) {
            noteIsEndnote_ = true;
            --footnoteCount_;
            ++endnoteCount_;
            QList<Run>& runs = noteContext_.paragraph.runs;
            if (markRun_ >= 0 && markRun_ < runs.size() && markOffset_ >= 0
                && markOffset_ + markLength_ <= runs[markRun_].text.size())
                runs[markRun_].text.replace(markOffset_, markLength_, lowerRoman(endnoteCount_));
        }
        return;
    case Word::ListText:
        if (state_.destination != Destination::Normal) {
            setDestination(Destination::Skip);
        } else {
            listText_.clear();
            state_.destination = Destination::ListText;
        }
        return;
    case Word::ListTable:
        setDestination(Destination::ListTable);
        return;
    case Word::ListDefinition:
        if (state_.destination != Destination::ListTable) {
            setDestination(Destination::Skip);
        } else {
            readingList_.clear();
            readingListId_ = 0;
            state_.destination = Destination::ListDefinition;
        }
        return;
    case Word::LevelText:
        setDestination(state_.destination == Destination::ListDefinition ? Destination::LevelText
                                                                         : Destination::Skip);
        return;
    case Word::ListOverrideTable:
        overrideListId_ = 0;
        setDestination(Destination::ListOverrideTable);
        return;
    case Word::OldList:
        if (state_.destination != Destination::Normal) {
            setDestination(Destination::Skip);
        } else {
            oldList_ = ParaState();
            oldList_.oldListStyle = QTextListFormat::ListDecimal;
            oldList_.oldListLevel = 1;
            state_.destination = Destination::OldList;
        }
        return;
    case Word::NestTableProperties:
        state_.nestedRowProps = true;
        return;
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
    case Destination::ShapeInstruction:
    case Destination::ListTable:
        return;
    case Destination::ListDefinition:
        switch (w) {
        case Word::ListLevel:
            if (readingList_.size() < 9)
                readingList_.append(ListLevelDefinition());
            break;
        case Word::LevelFormat:
            if (!readingList_.isEmpty()) {
                ListLevelDefinition& level = readingList_.last();
                level.none = parameter == 255;
                switch (parameter) {
                case 1:
                    level.style = QTextListFormat::ListUpperRoman;
                    break;
                case 2:
                    level.style = QTextListFormat::ListLowerRoman;
                    break;
                case 3:
                    level.style = QTextListFormat::ListUpperAlpha;
                    break;
                case 4:
                    level.style = QTextListFormat::ListLowerAlpha;
                    break;
                case 23:
                    level.style = QTextListFormat::ListDisc;
                    break;
                default:
                    level.style = QTextListFormat::ListDecimal;
                    break;
                }
            }
            break;
        case Word::LevelStart:
            if (!readingList_.isEmpty())
                readingList_.last().start = qBound(0, parameter, 32767);
            break;
        case Word::ListId:
            readingListId_ = parameter;
            break;
        default:
            break;
        }
        return;
    case Destination::ListOverrideTable:
        if (w == Word::ListId)
            overrideListId_ = parameter;
        else if (w == Word::ListNumber && listOverrides_.size() < 100000)
            listOverrides_.insert(parameter, overrideListId_);
        return;
    case Destination::OldList:
        switch (w) {
        case Word::OldListBullet:
            oldList_.oldListStyle = QTextListFormat::ListDisc;
            oldList_.oldListLevel = 11;
            break;
        case Word::OldListBody:
            oldList_.oldListLevel = 10;
            break;
        case Word::OldListLevel:
            oldList_.oldListLevel = qBound(1, parameter, 9);
            break;
        case Word::OldListDecimal:
            oldList_.oldListStyle = QTextListFormat::ListDecimal;
            break;
        case Word::OldListUpperLetter:
            oldList_.oldListStyle = QTextListFormat::ListUpperAlpha;
            break;
        case Word::OldListLowerLetter:
            oldList_.oldListStyle = QTextListFormat::ListLowerAlpha;
            break;
        case Word::OldListUpperRoman:
            oldList_.oldListStyle = QTextListFormat::ListUpperRoman;
            break;
        case Word::OldListLowerRoman:
            oldList_.oldListStyle = QTextListFormat::ListLowerRoman;
            break;
        case Word::OldListStart:
            oldList_.oldListStart = qBound(0, parameter, 32767);
            break;
        default:
            break;
        }
        return;
    case Destination::FontTable:
        if (w == Word::Font) {
            if (!fontName_.trimmed().isEmpty())
                fonts_.insert(fontNumber_,
                              {fontName_.trimmed(), fontCharset_, SymbolFontOf(fontName_.trimmed(), fontCharset_)});
            fontNumber_ = parameter;
            fontCharset_ = -1;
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
        case Word::BitmapBlip:
            picture_.type = "dib";
            break;
        case Word::OtherBlip:
            picture_.type = "meta";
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
    case Word::Section:
        endParagraph(paragraphLevel());
        break;
    case Word::Page:
        endParagraph(paragraphLevel());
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
    case Word::TableLevel:
        p.tableLevel = qBound(0, parameter, qvrichtext::MaxTableNesting);
        if (p.tableLevel > 0)
            p.inTable = true;
        break;
    case Word::ListNumber:
        p.list = parameter;
        break;
    case Word::ListLevelNumber:
        p.listLevel = qBound(0, parameter, 8);
        break;
    case Word::Cell:
        endCell(qMax(1, paragraphLevel()));
        break;
    case Word::NestCell:
        endCell(qMax(2, paragraphLevel()));
        break;
    case Word::Row:
        endRow(1);
        break;
    case Word::NestRow:
        endRow(qMax(2, paragraphLevel()));
        break;
    case Word::RowDefaults:
        rowProperties() = RowProperties();
        break;
    case Word::CellX: {
        RowProperties& row = rowProperties();
        row.definition.right = parameter;
        if (row.definitions.size() < MaxTableColumns * 4)
            row.definitions.append(row.definition);
        row.definition = CellDefinition();
        break;
    }
    case Word::MergeFirst:
        rowProperties().definition.mergeFirst = true;
        break;
    case Word::MergeNext:
        rowProperties().definition.mergeNext = true;
        break;
    case Word::VerticalFirst:
        rowProperties().definition.verticalFirst = true;
        break;
    case Word::VerticalNext:
        rowProperties().definition.verticalNext = true;
        break;
    case Word::CellBackground:
        rowProperties().definition.background = parameter;
        break;
    case Word::CellBorder:
        rowProperties().borders = true;
        break;
    case Word::RowGap:
        rowProperties().gap = parameter;
        break;
    case Word::RowLeft:
        rowProperties().left = parameter;
        break;
    case Word::RowCenter:
        rowProperties().align = 1;
        break;
    case Word::RowRight:
        rowProperties().align = 2;
        break;
    case Word::FootnoteMark:
        appendNoteMark();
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

LoadResult RtfReader::emitInto(QTextDocument* doc)
{
    return EmitDocument(items_, colors_, doc);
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

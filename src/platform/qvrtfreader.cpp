/*
 * Turns RTF bytes into the content of a QTextDocument. ReadRtf checks the signature, has an
 * RtfReader parse the bytes into items, and emits those items once parsing has succeeded. While
 * parsing, a brace saves or restores state_ on stack_, and the destination in that state decides
 * where text goes: into paragraphs, font names, field instructions, list texts and so on. Plain
 * bytes wait in pendingBytes_ and are decoded with the font and destination current at that time,
 * so flushText() has to run before either of these changes.
 */
#include "qvrtfreader.h"

#include "qvrtfreader_parser.h"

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

namespace qvrtf::detail {

// Walks the data from pos_ until the bytes run out or done_ is set, which closeGroup() does at the
// outermost closing brace; bytes after that brace are not read. The handlers move pos_ on
// themselves, so the loop relies on them to consume what they read.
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
            // A LoadResult counts as true while all is well, as ReadRtf also uses it, so the
            // negation here means that a failure was recorded and reading has to stop.
            if (!failure_)
                return failure_;
            break;
        case '}':
            ++pos_;
            closeGroup();
            break;
        case '\\':
            ++pos_;
            // A letter after the backslash starts a word such as \par, anything else is a
            // one-character symbol such as \'. A backslash as the very last byte goes to
            // controlSymbol(), which returns without reading.
            if (pos_ < size && ((d[pos_] >= 'a' && d[pos_] <= 'z') || (d[pos_] >= 'A' && d[pos_] <= 'Z')))
                controlWord();
            else
                controlSymbol();
            if (!failure_)
                return failure_;
            break;
        case '\r':
        case '\n':
            // Line breaks in the source are layout of the file and no text. The gathered bytes are
            // not flushed here, so a character of several bytes that is split by a line break is
            // still decoded whole.
            ++pos_;
            break;
        default: {
            starred_ = false;
            // The short way gives the same as textByte() for each byte, which for normal text
            // without characters to skip just adds it to pendingBytes_. Other destinations and a
            // running skipCount_ need the byte-by-byte way.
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
    // Beyond the depth limit just the destination is kept, not the whole state, so other changes
    // made in such a group remain after its closing brace. Once overflow_ holds an entry, further
    // groups go there too; closeGroup() empties it before it touches stack_, which keeps the two
    // in the right order.
    if (stack_.size() >= qvrtf::MaxRtfGroupDepth || !overflow_.isEmpty()) {
        overflow_.append(state_.destination);
        return;
    }
    stack_.append(state_);
}

// Restores the enclosing state and finishes what ends with this group. Nested groups inherit their
// destination, so comparing state_ with the parent tells whether the brace closes the outermost
// group of a picture, list or note, or just a group inside it. The pending text is flushed first,
// while the inner font and destination still hold.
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
    // A closing brace without an opening one ends the reading, like the brace that closes the
    // document.
    if (stack_.isEmpty()) {
        done_ = true;
        return;
    }
    // A reference into stack_: it may be used only until takeLast(), so the comparisons with the
    // parent stand before the state is popped.
    const GroupState& parent = stack_.last();
    if (state_.destination == Destination::Picture && parent.destination != Destination::Picture)
        appendPicture();
    // A placeholder field written without a result (as templates write
    // them) shows its text where the field ends.
    if (state_.field >= 0 && state_.field != parent.field && state_.field < fieldInstructions_.size() &&
        !fieldHasResult_[state_.field] && state_.destination == Destination::Normal) {
        // Set before the text is appended, so that the placeholder is not shown again for the same
        // field. The field number differs from the parent's just in the group that began the
        // field, which keeps groups inside it from triggering this.
        fieldHasResult_[state_.field] = true;
        const QString shown = MacroButtonText(fieldInstructions_[state_.field]);
        if (!shown.isEmpty())
            appendText(shown);
    }
    if (state_.inNote && !parent.inNote)
        endNote();
    if (state_.inBox && !parent.inBox)
        endBox();
    // The id may stand after the levels in the group, so the definition is stored when its group
    // ends and both are known. The buffers are then emptied for the next definition.
    if (state_.destination == Destination::ListDefinition &&
        parent.destination != Destination::ListDefinition) {
        listDefinitions_.insert(readingListId_, readingList_);
        readingList_.clear();
        readingListId_ = 0;
    }
    // The numbering described inside this group belongs to the paragraph outside it. The state is
    // therefore popped first and the properties are written into the restored paragraph state.
    // This branch pops by itself, so it also has to set done_ by itself.
    if (state_.destination == Destination::OldList && parent.destination != Destination::OldList) {
        const ParaState properties = oldList_;
        state_ = stack_.takeLast();
        formatDirty_ = true;
        if (properties.oldListContinue) {
            state_.para.oldListStyle = 0;
            if (stack_.isEmpty())
                done_ = true;
            return;
        }
        state_.para.oldListStyle = properties.oldListStyle;
        state_.para.oldListLevel = properties.oldListLevel;
        state_.para.oldListStart = properties.oldListStart;
        // Paragraphs of one level, kind and texts around the number form
        // one list in the whole text.
        const QString shape = QString::number(properties.oldListLevel) + QLatin1Char('/') +
                              QString::number(properties.oldListStyle) + QLatin1Char('/') +
                              properties.oldListBefore + QChar(0) + properties.oldListAfter;
        // A shape not seen before gets the next negative key: the first -1, the second -2. A later
        // paragraph with the first shape finds -1 again and so joins the same list. The null
        // character between the two texts keeps "(" with ")" apart from "()" with nothing after
        // it.
        auto key = oldListKeys_.constFind(shape);
        if (key == oldListKeys_.constEnd())
            key = oldListKeys_.insert(shape, -1 - int(oldListKeys_.size()));
        state_.para.oldListKey = *key;
        state_.para.oldListBefore = properties.oldListBefore;
        state_.para.oldListAfter = properties.oldListAfter;
        if (stack_.isEmpty())
            done_ = true;
        return;
    }
    // The name waits in pendingAnchors_ until appendText() has a character to put it on. Names
    // made of blanks alone are dropped.
    if (state_.destination == Destination::BookmarkName && parent.destination != Destination::BookmarkName) {
        const QString name = bookmarkName_.trimmed();
        if (!name.isEmpty())
            pendingAnchors_.append(name);
        bookmarkName_.clear();
    }
    // Stores a last font whose entry lacks the closing semicolon. With the semicolon storeFont()
    // has already emptied fontName_, and nothing is stored twice.
    if (state_.destination == Destination::FontTable && parent.destination != Destination::FontTable &&
        !fontName_.trimmed().isEmpty()) {
        storeFont();
    }
    state_ = stack_.takeLast();
    formatDirty_ = true;
    if (stack_.isEmpty())
        done_ = true;
}

// Passes over the rest of the current group without reading it, and closes it.
void RtfReader::skipGroup()
{
    // Starts with pos_ inside the group to skip, so the closing brace met at depth 0 is the
    // group's own. It goes through closeGroup(), and the caller afterwards finds the state of the
    // enclosing group in state_. If the data ends first, pos_ is put at the end and the group
    // stays open.
    const qsizetype size = data_.size();
    const char* d = data_.constData();
    int depth = 0;
    while (pos_ < size) {
        const char c = d[pos_++];
        if (c == '\\') {
            if (pos_ >= size)
                break;
            // The bytes after \bin are raw and may hold braces, so they are jumped over by their
            // count. For "\bin3 }}}" the digits give 3, the one blank is passed and pos_ moves
            // three bytes on. The limit in the digit loop keeps count from overflowing, and qMin
            // keeps pos_ inside the data.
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

// Text written twice, for older readers in the code page and for newer ones
// in Unicode: {\upr{code page text}{\*\ud{Unicode text}}}. The code page
// form (question marks where it has no character), groups inside it too, is
// passed over with the blanks after it when the Unicode form follows; that
// is read as any text.
void RtfReader::passOverAnsiAlternative()
{
    const qsizetype size = data_.size();
    const char* d = data_.constData();
    auto blanksFrom = [&](qsizetype p) {
        while (p < size && (d[p] == ' ' || d[p] == '\r' || d[p] == '\n'))
            ++p;
        return p;
    };
    const qsizetype ansi = blanksFrom(pos_);
    if (ansi >= size || d[ansi] != '{')
        return;
    // The code page form is a short run of text and words: the look ahead
    // gives up after a few thousand bytes, and all look aheads together
    // pass over no more bytes than the document has (beyond that, one
    // gives up at a group inside the form), so that nested or unclosed
    // pairs never make the reading slow.
    constexpr qsizetype longestAnsiForm = 16384;
    qsizetype afterAnsi = -1;
    int depth = 0;
    qsizetype p = ansi + 1;
    for (; p < size && p - ansi < longestAnsiForm; ++p) {
        if (d[p] == '{') {
            // Just an inner group can end the scan for lack of budget; a form without groups is
            // still read up to the length limit. The distance from the start is what this scan has
            // used so far.
            if (lookAheadBudget_ <= p - ansi)
                break;
            ++depth;
        } else if (d[p] == '\\') {
            ++p; // an escaped brace or backslash is no group edge
        } else if (d[p] == '}' && depth-- == 0) {
            afterAnsi = p + 1;
            break;
        }
    }
    // Charges the bytes passed over even when no end was found, since failed scans cost as much as
    // successful ones. The inner qMin keeps the budget from going below zero.
    lookAheadBudget_ -= qMin(lookAheadBudget_, p - ansi);
    if (afterAnsi < 0)
        return;
    const qsizetype unicode = blanksFrom(afterAnsi);
    const QByteArrayView rest(d + unicode, size - unicode);
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // The prefix is six bytes long, so the seventh decides whether the word ends there: a longer
    // word that merely begins with "ud" is not taken for the Unicode form.
    if (rest.startsWith("{\\*\\ud") && (rest.size() == 6 || !letter(rest[6])))
        pos_ = unicode;
}

// Reads the letters, an optional number and one blank that belongs to the word. "\li-720 x" gives
// the word "li" with -720, and "x" is the next text; a second blank would be text as well. Letters
// beyond 32 are passed over but not kept.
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
    // A minus sign belongs to the word only when a digit follows; otherwise it stays in the data
    // and is read as text.
    if (pos_ < size && d[pos_] == '-' && pos_ + 1 < size && d[pos_ + 1] >= '0' && d[pos_ + 1] <= '9') {
        negative = true;
        ++pos_;
    }
    int digits = 0;
    while (pos_ < size && d[pos_] >= '0' && d[pos_] <= '9') {
        // Ten digits fit easily into 64 bits, further ones are passed over without being added.
        // The bound below then brings the value into the range of int, at the low end one short of
        // the smallest int so that its negation fits too.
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

// Handles a backslash followed by something other than a letter. The symbols for special spaces
// and hyphens become text only in the normal destination; escaped braces and \'hh go through
// textByte() and so reach whatever destination is current.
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
        // Without two hex digits just the \' is dropped, and what follows is read as ordinary
        // data. With them, "\'e4" gives 14 * 16 + 4 = 228 as one byte in the current code page.
        if (high < 0 || low < 0)
            return;
        pos_ += 2;
        textByte(char(high * 16 + low));
        return;
    }
    case '*':
        // Remembered until the next word, where handleWord() uses it to decide whether the group
        // may be skipped. Text or another symbol in between clears it.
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
        // A backslash at the end of a source line means the same as \par.
        handleWord("par", false, 0);
        return;
    default:
        break;
    }
    starred_ = false;
    if (skipCount_ > 0) {
        --skipCount_; // a symbol as the code-page form of a \u character
        return;
    }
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
        // The semicolon ends an entry, also one without components. In "\colortbl;\red255;" entry
        // 0 is an invalid QColor, which charFormat() leaves unset, and entry 1 is red. The
        // components start again at 0 for the next entry.
        if (byte == ';') {
            colors_.append(colorHasValue_ ? QColor(red_, green_, blue_) : QColor());
            red_ = green_ = blue_ = 0;
            colorHasValue_ = false;
        }
        return;
    case Destination::Picture: {
        const bool hex =
            (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
        // Blanks and other bytes between the hex digits are dropped, so the digits form one
        // unbroken string.
        if (hex)
            picture_.hex.append(byte);
        return;
    }
    case Destination::FontTable:
        if (byte == ';') {
            // The name still waits as bytes; it has to be decoded into fontName_ before
            // storeFont() reads it.
            flushText();
            storeFont();
            return;
        }
        pendingBytes_.append(byte);
        return;
    default:
        pendingBytes_.append(byte);
        return;
    }
}

// Stores the entry under its number, replacing an earlier one of the same number. Clearing the
// name marks the entry as done for the later checks that store a font left without a semicolon.
void RtfReader::storeFont()
{
    const QString name = fontName_.trimmed();
    fonts_.insert(fontNumber_, {name, fontCharset_, SymbolFontOf(name, fontCharset_), fontCodePage_});
    fontName_.clear();
}

// Chooses how bytes are decoded, from the most specific source to the most general: a symbol font,
// the font's own code page, the page of its charset, and last the page of the document. Inside the
// font table the entry being read counts, since it is not yet in fonts_.
int RtfReader::currentCodePage() const
{
    int charset = -1;
    if (state_.destination == Destination::FontTable) {
        if (fontCodePage_ > 0)
            return fontCodePage_;
        charset = fontCharset_;
    } else {
        const int font = state_.chars.font >= 0 ? state_.chars.font : defaultFont_;
        const auto found = fonts_.constFind(font);
        if (found != fonts_.constEnd()) {
            if (found->symbol != SymbolFont::None)
                return SymbolCodePage;
            if (found->codePage > 0)
                return found->codePage;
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

// Decodes bytes with the font that is current now. Symbol fonts map each byte to one character;
// for the rest, one decoder per code page is made on first use and kept.
QString RtfReader::decode(const QByteArray& bytes)
{
    const int codePage = currentCodePage();
    if (codePage == SymbolCodePage) {
        const SymbolFont symbol = currentSymbolFont();
        QString text;
        text.reserve(bytes.size());
        for (const char byte : bytes)
            text += QChar(symbol == SymbolFont::None ? char16_t(uchar(byte))
                                                     : SymbolCharacter(symbol, uchar(byte)));
        return text;
    }
    auto it = decoders_.find(codePage);
    if (it == decoders_.end()) {
        // Stateless decoding carries nothing over from one call to the next, so a character of
        // several bytes has to lie in one call. That is why parse() and textByte() gather bytes
        // instead of decoding them singly.
        QStringDecoder decoder(CodecName(codePage).constData(), QStringDecoder::Flag::Stateless);
        // An unsupported code page falls back to windows-1252, and the fallback is kept under the
        // same number so that the lookup is not repeated for each run of text.
        if (!decoder.isValid())
            decoder = QStringDecoder("windows-1252", QStringDecoder::Flag::Stateless);
        it = decoders_.emplace(codePage, std::move(decoder)).first;
    }
    if (!it->second.isValid())
        return QString::fromLatin1(bytes);
    return it->second.decode(bytes);
}

// Decodes the gathered bytes and hands them to the current destination; those without a case here,
// such as a shape's instruction, drop their text. Call it before a change of font, code page or
// destination, or the bytes are read with the wrong one.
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
        // No font's name holds a backslash; Qt's writer would put it into
        // the note's style text unescaped, where each reading halves them.
        for (const QChar c : text)
            if (c != QLatin1Char('\\'))
                fontName_ += c;
        break;
    case Destination::FieldInstruction:
        if (state_.field >= 0 && state_.field < fieldInstructions_.size())
            fieldInstructions_[state_.field] += text;
        break;
    case Destination::BookmarkName:
        bookmarkName_ += text;
        break;
    case Destination::OldListTextBefore:
        oldList_.oldListBefore += text;
        break;
    case Destination::OldListTextAfter:
        oldList_.oldListAfter += text;
        break;
    default:
        break;
    }
}

// Adds one UTF-16 unit. Bytes that came before it are flushed first, which keeps the order of the
// text. A character outside the basic plane arrives as two calls, and its halves meet again in the
// run; halves that stay alone are replaced at the end of ReadRtf.
void RtfReader::appendUnicode(char16_t value)
{
    flushText();
    // Symbol fonts write their characters in the private-use area.
    if (value >= 0xF020 && value <= 0xF0FF && state_.destination != Destination::FontTable) {
        const SymbolFont symbol = currentSymbolFont();
        // The low byte is the character's code in the font: U+F0B7 gives 0xB7, which is mapped
        // like the same byte written as \'b7.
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
        if (value != u'\\')
            fontName_ += QChar(value);
        break;
    case Destination::FieldInstruction:
        if (state_.field >= 0 && state_.field < fieldInstructions_.size())
            fieldInstructions_[state_.field] += QChar(value);
        break;
    case Destination::BookmarkName:
        bookmarkName_ += QChar(value);
        break;
    case Destination::OldListTextBefore:
        oldList_.oldListBefore += QChar(value);
        break;
    case Destination::OldListTextAfter:
        oldList_.oldListAfter += QChar(value);
        break;
    default:
        break;
    }
}

// Builds the format for the current character state, or returns the last one while formatDirty_ is
// unset. Code that changes something used here, such as the font, a colour or the link, has to set
// formatDirty_, or following text keeps the old look.
QTextCharFormat RtfReader::charFormat()
{
    if (!formatDirty_)
        return format_;
    // Works on a copy, so the values for right-to-left runs replace the ordinary ones just for
    // this format and both sets stay in state_. Only those that were stated replace anything; -1,
    // or 0 for the size, means not stated.
    CharState c = state_.chars;
    if (c.rightToLeftRun) {
        if (c.runFont >= 0)
            c.font = c.runFont;
        if (c.runHalfPoints > 0)
            c.halfPoints = c.runHalfPoints;
        if (c.runBold >= 0)
            c.bold = c.runBold;
        if (c.runItalic >= 0)
            c.italic = c.runItalic;
    }
    const int font = c.font >= 0 ? c.font : defaultFont_;
    const QString family = fonts_.value(font).name;
    // 0 stands for no colour. It cannot be mistaken for black, since the colours of the table are
    // opaque and black there is 0xFF000000.
    const auto color = [this](int index) {
        return index > 0 && index < colors_.size() && colors_[index].isValid() ? colors_[index].rgba() : 0u;
    };
    // Runs of one look share one format: a document whose formatting
    // changes every few characters keeps one copy of each look, not one a
    // run.
    const FormatKey key{int(c.bold) | int(c.italic) << 1 | int(c.underline) << 2 | int(c.strike) << 3 |
                            (c.vertical + 1) << 4,
                        qBound(1, c.halfPoints, 3276),
                        family,
                        color(c.foreground),
                        color(c.background),
                        state_.linkHref};
    // The flags are packed into one number, with the vertical position moved from -1..1 to 0..2
    // above the four style bits: bold superscript is 1 + (2 << 4) = 33. On a hit newRun_ is still
    // set, because the look may differ from that of the last run.
    const auto cached = formatCache_.find(key);
    if (cached != formatCache_.end()) {
        format_ = cached->second;
        formatDirty_ = false;
        newRun_ = true;
        return format_;
    }
    QTextCharFormat f;
    if (!family.isEmpty())
        f.setFontFamilies(QStringList{family});
    // Sizes are counted in half points: 24 gives 12 points. The bounds keep the size between 0.5
    // and 1638 points.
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
    // Emptying the whole cache bounds its memory. It costs no more than building some formats
    // again, since format_ holds its own copy.
    if (formatCache_.size() >= 4096)
        formatCache_.clear();
    formatCache_.emplace(key, f);
    format_ = f;
    formatDirty_ = false;
    newRun_ = true;
    return format_;
}

// Removes what may not stand in a run: control characters other than the tab, and the object
// character. The line separator written for \line lies above this range and is kept.
QString DocumentText(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Nor the object character (a picture's place); noncharacters are
        // replaced, as the note reader replaces them.
        if (u == 0xFFFC || (u < 0x20 && c != QLatin1Char('\t')))
            continue;
        kept += qvrichtext::IsNoncharacter(u) ? QChar(QChar::ReplacementCharacter) : c;
    }
    return kept;
}

// Adds text to the current paragraph, joining it to the last run where the look is the same.
// Deleted or empty text returns before the anchors are used, so a bookmark then waits for the next
// text that is kept.
void RtfReader::appendText(const QString& input)
{
    // Text deleted while changes were tracked is no longer part of the
    // text as it stands.
    if (state_.chars.deleted)
        return;
    QString text = DocumentText(input);
    if (text.isEmpty())
        return;
    const QTextCharFormat format = charFormat();
    if (!pendingAnchors_.isEmpty()) {
        // A bookmark sits on the first character that follows it.
        QTextCharFormat anchored = format;
        anchored.setAnchor(true);
        anchored.setAnchorNames(pendingAnchors_);
        pendingAnchors_.clear();
        // With one pending name and the text "Word", "W" becomes a run of its own that carries the
        // name, and "ord" goes on in the plain format. newRun_ makes the rest compare formats, so
        // it is not added to the anchored run.
        paragraph_.runs.append({text.left(1), anchored, {}});
        text.remove(0, 1);
        newRun_ = true;
        if (text.isEmpty())
            return;
    }
    QList<Run>& runs = paragraph_.runs;
    // While newRun_ is unset the format has not changed since the last run, and the costlier
    // comparison of formats is left out. Text is not added to a picture's run in either case.
    if (!runs.isEmpty() && !runs.last().picture && (!newRun_ || runs.last().format == format)) {
        runs.last().text += text;
    } else {
        runs.append({text, format, {}});
    }
    newRun_ = false;
}

// A device-independent bitmap (the bitmap header and pixels, without the
// file header) as the bytes of a BMP file.
void RtfReader::handleWord(const QByteArray& word, bool hasParameter, int parameter)
{
    const bool starred = starred_;
    starred_ = false;
    const auto found = WordTable().constFind(word);
    if (found == WordTable().constEnd()) {
        // An unknown destination marked with \* is skipped with its group.
        if (starred && state_.destination != Destination::Skip) {
            // Set before skipGroup(), because that ends in closeGroup(), which would otherwise
            // take the skipped group for the end of a picture or list whose destination it had
            // inherited.
            state_.destination = Destination::Skip;
            skipGroup();
        }
        return;
    }
    const Word w = *found;
    if (skipCount_ > 0 && w >= Word::EmDash && w <= Word::ZeroWidthNoBreak) {
        // A special character written as the code-page form of a \u
        // character (\u8220\ldblquote): it counts as one skipped character.
        --skipCount_;
        return;
    }
    if (w != Word::Unicode && w != Word::Bin)
        skipCount_ = 0;
    if (state_.destination == Destination::Skip)
        return;
    // From here on the word may change the font, the code page or the destination, so the text
    // before it is decoded now.
    flushText();
    const bool on = !hasParameter || parameter != 0;
    // With Skip the group is passed over and closed at once, so state_ is then that of the
    // enclosing group and pos_ stands behind the brace. Callers have to return without changing
    // state_ for the old group.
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
        fieldHasResult_.append(false);
        // A field that starts inside another field's instruction remembers that outer field, so
        // that its result can be added to the outer instruction. -1 marks a field that stands
        // anywhere else. The number in state_ falls back to the outer field when the group closes.
        fieldOuter_.append(state_.destination == Destination::FieldInstruction ? state_.field : -1);
        state_.field = int(fieldInstructions_.size()) - 1;
        return;
    case Word::FieldInstruction:
        setDestination(state_.field >= 0 ? Destination::FieldInstruction : Destination::Skip);
        return;
    case Word::FieldResult:
        state_.destination = Destination::Normal;
        if (state_.field >= 0 && state_.field < fieldInstructions_.size()) {
            fieldHasResult_[state_.field] = true;
            if (fieldOuter_[state_.field] >= 0) {
                // The result of a field inside an instruction belongs to
                // that instruction; it is no text of the document.
                state_.field = fieldOuter_[state_.field];
                state_.destination = Destination::FieldInstruction;
                return;
            }
            // A placeholder shows its own text, whatever result was kept.
            const QString shown = MacroButtonText(fieldInstructions_[state_.field]);
            if (!shown.isEmpty()) {
                appendText(shown);
                setDestination(Destination::Skip);
                return;
            }
            const QString target = HyperlinkTarget(fieldInstructions_[state_.field]);
            if (!target.isEmpty()) {
                // The link is part of the group's state, so it ends with the result's closing
                // brace. The instruction has been read by then if it stands before the result,
                // which this needs to find the target.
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
    case Word::UnicodePair:
        passOverAnsiAlternative();
        return;
    case Word::UnicodeDestination:
        return; // read where it stands
    case Word::ShapeInstruction:
        // A drawing shape: its pictures and text boxes; the rest of the
        // shape (and its result for older readers) is passed over. The
        // shapes of a group stand inside the group's own instruction.
        setDestination(state_.destination == Destination::Normal ||
                               state_.destination == Destination::ShapeInstruction
                           ? Destination::ShapeInstruction
                           : Destination::Skip);
        return;
    case Word::ShapeProperty:
    case Word::ShapeValue:
        // Inside a shape the property groups are entered, since a value may hold a picture. Their
        // plain text does not reach the document, because flushText() drops text of this
        // destination.
        if (state_.destination != Destination::ShapeInstruction)
            setDestination(Destination::Skip);
        return;
    case Word::ShapeName:
        setDestination(Destination::Skip);
        return;
    case Word::AttachmentName:
        // {{\NeXTGraphic file \width \height}\'ac}: the name of a picture
        // kept in the folder of a macOS document, not in this file, and the
        // character that stands for it. Neither is text of the document.
        setDestination(Destination::Skip);
        // The group has already been passed over, so pos_ stands right behind its closing brace,
        // where the placeholder character is expected. The view is cut to the bytes left, and near
        // the end of the data the comparison simply fails.
        if (QByteArrayView(data_)
                .sliced(pos_)
                .first(qMin<qsizetype>(4, data_.size() - pos_))
                .compare("\\'ac", Qt::CaseInsensitive) == 0)
            pos_ += 4;
        return;
    case Word::ShapeText:
        if (state_.destination != Destination::ShapeInstruction) {
            if (state_.destination != Destination::Normal)
                setDestination(Destination::Skip);
            return;
        }
        state_.destination = Destination::Normal;
        // Deeper than the group limit, or a box in a box or a note: read
        // where it stands.
        if (overflow_.isEmpty() && !state_.inBox && !state_.inNote)
            beginBox();
        return;
    case Word::Footnote:
        if (state_.destination != Destination::Normal || state_.inNote)
            setDestination(Destination::Skip);
        else if (overflow_.isEmpty() && !state_.inBox)
            beginNote();
        return; // deeper than the group limit: read where it stands
    case Word::Endnote:
        // The word comes inside a note that was begun as a footnote, so the counts are corrected
        // afterwards: with three footnotes and no endnotes counted, they become two and one. The
        // mark already written in the text around the note is then replaced by the endnote's
        // number, provided its range still lies within the run.
        if (state_.inNote && !noteIsEndnote_) {
            noteIsEndnote_ = true;
            --footnoteCount_;
            ++endnoteCount_;
            QList<Run>& runs = noteContext_.paragraph.runs;
            if (markRun_ >= 0 && markRun_ < runs.size() && markOffset_ >= 0 &&
                markOffset_ + markLength_ <= runs[markRun_].text.size())
                runs[markRun_].text.replace(markOffset_, markLength_,
                                            noteNumber(endnoteCount_, endnoteNumbering_));
        }
        return;
    case Word::ListText:
        // The number text written for a list item is gathered apart from the paragraph's runs, so
        // it does not become part of the paragraph's own text.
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
        overrideStarts_.fill(-1);
        overrideLevel_ = -1;
        setDestination(Destination::ListOverrideTable);
        return;
    case Word::OldList:
        if (state_.destination != Destination::Normal) {
            setDestination(Destination::Skip);
        } else {
            // Starts from decimal numbers at level 1, which hold if the group states nothing else.
            // The values are collected in oldList_ and reach the paragraph when closeGroup() ends
            // the group.
            oldList_ = ParaState();
            oldList_.oldListStyle = QTextListFormat::ListDecimal;
            oldList_.oldListLevel = 1;
            state_.destination = Destination::OldList;
        }
        return;
    case Word::OldListTextBefore:
    case Word::OldListTextAfter:
        if (state_.destination != Destination::OldList)
            setDestination(Destination::Skip);
        else
            state_.destination =
                w == Word::OldListTextBefore ? Destination::OldListTextBefore : Destination::OldListTextAfter;
        return;
    case Word::NestTableProperties:
        // Kept in the group's state, so it is undone by the closing brace.
        state_.nestedRowProps = true;
        return;
    case Word::Skip:
        setDestination(Destination::Skip);
        return;
    default:
        break;
    }
    // The words handled above have returned by now, so they are read with or without \*. The mark
    // matters just for words left over for the steps below.
    if (starred) {
        // A known word marked as an optional destination: not ours.
        setDestination(Destination::Skip);
        return;
    }

    // Destinations with a case here return from it, so a word inside a table or picture cannot
    // change the document's text. \f, for example, begins a new entry in the font table but
    // chooses a font in the text. Other destinations go on to the general words below.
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
                // 255 means a level without a number. It still gets the decimal style from the
                // default case, so none has to be looked at before style.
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
        switch (w) {
        case Word::ListId:
            // Starts a new override; -1 in the starts means that the level keeps the start of its
            // list. For "\listid7 \lfolevel\listoverridestartat\levelstartat5 \ls3" the level goes
            // from -1 to 0, its start becomes 5, and \ls3 stores list 7 together with these starts
            // under 3.
            overrideListId_ = parameter;
            overrideStarts_.fill(-1);
            overrideLevel_ = -1;
            break;
        case Word::ListOverrideLevel:
            ++overrideLevel_;
            overrideStartAt_ = false;
            break;
        case Word::ListOverrideStartAt:
            overrideStartAt_ = true;
            break;
        case Word::LevelStart:
            // A start counts only after the word that announces it for this level. The level may
            // run past the array when a file has too many of them, which the bounds check catches.
            if (overrideStartAt_ && overrideLevel_ >= 0 && overrideLevel_ < int(overrideStarts_.size()))
                overrideStarts_[overrideLevel_] = qBound(0, parameter, 32767);
            break;
        case Word::ListNumber:
            // Limits the memory that a document full of overrides can claim; further ones are
            // passed over.
            if (listOverrides_.size() < 100000) {
                listOverrides_.insert(parameter, overrideListId_);
                if (overrideLevel_ >= 0)
                    listOverrideStarts_.insert(parameter, overrideStarts_);
            }
            break;
        default:
            break;
        }
        return;
    case Destination::OldList:
        switch (w) {
        // Levels 11 and 10, for bullets and for numbered body text, lie above the 1 to 9 that
        // OldListLevel allows, so the key made in closeGroup() keeps them apart from those levels.
        case Word::OldListBullet:
            oldList_.oldListStyle = QTextListFormat::ListDisc;
            oldList_.oldListLevel = 11;
            break;
        case Word::OldListBody:
            oldList_.oldListLevel = 10;
            break;
        case Word::OldListContinue:
            oldList_.oldListContinue = true;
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
        // The word begins the next entry. A name left over from the one before, written without a
        // semicolon, is stored first under the old number; then charset and code page are reset so
        // that they do not carry over to the new font.
        if (w == Word::Font) {
            if (!fontName_.trimmed().isEmpty())
                storeFont();
            fontNumber_ = parameter;
            fontCharset_ = -1;
            fontCodePage_ = 0;
            fontName_.clear();
        } else if (w == Word::FontCharset) {
            fontCharset_ = parameter;
        } else if (w == Word::FontCodePage) {
            fontCodePage_ = qMax(0, parameter);
        } else if (w == Word::Unicode) {
            appendUnicode(char16_t(parameter < 0 ? parameter + 65536 : parameter));
            skipCount_ = state_.unicodeSkip;
        }
        return;
    case Destination::ColorTable:
        if (w == Word::Red || w == Word::Green || w == Word::Blue) {
            const int component = qBound(0, parameter, 255);
            (w == Word::Red ? red_ : w == Word::Green ? green_ : blue_) = component;
            // Tells a stated black, with all components 0, from an entry that states nothing and
            // means the default colour.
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
            // Raw picture bytes are taken straight from the data, past parse(), as they may hold
            // braces and backslashes. The count is cut to the bytes left, and a negative one takes
            // none.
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
    case Destination::OldListTextBefore:
    case Destination::OldListTextAfter:
        // Of the words inside these texts just two matter: a Unicode character belongs to the
        // text, and the raw bytes of \bin have to be jumped over so that they are not read as RTF.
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

    // References into state_, so what is changed through them lasts until the closing brace of the
    // current group restores the saved state.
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
        // RTF numbers are signed 16-bit values, so higher characters come as negative ones: -3913
        // + 65536 = 61623, which is U+F0B7.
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
    case Word::Deleted:
        c.deleted = on;
        break;
    case Word::Font:
        c.font = parameter;
        formatDirty_ = true;
        break;
    case Word::FontSize:
        // A missing, zero or negative size means 24 half points, that is 12 points.
        c.halfPoints = hasParameter && parameter > 0 ? parameter : 24;
        formatDirty_ = true;
        break;
    case Word::LeftToRightRun:
    case Word::RightToLeftRun:
        c.rightToLeftRun = w == Word::RightToLeftRun;
        formatDirty_ = true;
        break;
    case Word::RunFont:
        c.runFont = qMax(0, parameter);
        formatDirty_ = true;
        break;
    case Word::RunFontSize:
        c.runHalfPoints = hasParameter && parameter > 0 ? parameter : 24;
        formatDirty_ = true;
        break;
    case Word::RunBold:
        c.runBold = on ? 1 : 0;
        formatDirty_ = true;
        break;
    case Word::RunItalic:
        c.runItalic = on ? 1 : 0;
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
        // A deleted paragraph mark joins its paragraph with the next one.
        if (c.deleted)
            break;
        flushText();
        // The runs stay in paragraph_ and the next paragraph's text is added to them. With
        // dropCapHeld_ already set the mark ends the paragraph as usual, so letters are not held
        // over a second mark.
        if (p.dropCap && !dropCapHeld_ && !paragraph_.runs.isEmpty()) {
            // Word writes a drop cap as a paragraph of its own: its letters
            // begin the word that the next paragraph goes on with.
            dropCapHeld_ = true;
            newRun_ = true;
            break;
        }
        endParagraph(paragraphLevel());
        break;
    case Word::Section:
    case Word::Page:
    case Word::Column:
        // The break ends the text before it in its section, on its page or
        // in its column; at the start of a paragraph (LibreOffice writes a
        // paragraph mark before each section's end) it is no paragraph of
        // its own.
        flushText();
        if (!paragraph_.runs.isEmpty() || !listText_.isEmpty())
            endParagraph(paragraphLevel());
        // Set after the text before the break has been ended, so that endParagraph() does not find
        // this break pending for that text.
        if (w == Word::Page)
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
    case Word::LeftToRightParagraph:
        p.direction = 1;
        break;
    case Word::RightToLeftParagraph:
        p.direction = 2;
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
    case Word::DropCap:
        p.dropCap = parameter > 0;
        break;
    case Word::InTable:
        p.inTable = true;
        break;
    case Word::TableLevel:
        p.tableLevel = qBound(0, parameter, qvrichtext::MaxTableNesting);
        // A level above 0 implies a table, but level 0 does not take back an earlier \intbl; \pard
        // does that by resetting the paragraph.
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
        // A cell mark ends a cell at level 1 or deeper even if its paragraph was not marked as
        // lying in a table. Nested marks count from level 2 in the same way, while \row ends a row
        // of the outermost table whatever the paragraph's level.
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
        // The words for a cell stand before its right edge, so \cellx completes the definition
        // gathered so far and a fresh one starts for the next cell.
        // "\clmgf\cellx2000\clmrg\cellx4000" gives two cells, the first beginning a merge and the
        // second continuing it.
        row.definition.right = qBound(-MaxTableTwips, parameter, MaxTableTwips);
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
        rowProperties().left = qBound(-MaxTableTwips, parameter, MaxTableTwips);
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
    case Word::FootnoteNumbering:
    case Word::EndnoteNumbering: {
        int kind = 0;
        // The kind is the position of the matching ending: a word ending in "nar" gives 0, one in
        // "nalc" gives 3, and one that matches none gives 5. The order of the endings therefore
        // has to agree with what noteNumber() is given as its numbering.
        for (const char* ending : {"nar", "nrlc", "nruc", "nalc", "nauc"}) {
            if (word.endsWith(ending))
                break;
            ++kind;
        }
        (w == Word::FootnoteNumbering ? footnoteNumbering_ : endnoteNumbering_) = kind;
        break;
    }
    case Word::Line:
        // A line break within the paragraph: the separator is kept as a character of the run, so
        // no new paragraph starts.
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
    case Word::LeftToRightMark:
        appendUnicode(0x200E);
        break;
    case Word::RightToLeftMark:
        appendUnicode(0x200F);
        break;
    case Word::ZeroWidthBreak:
        appendUnicode(0x200B);
        break;
    case Word::ZeroWidthNoBreak:
        appendUnicode(0x2060);
        break;
    default:
        break;
    }
}

// Hands the parsed items over by moving them, so it is meant to be called once, after parse() has
// succeeded.
LoadResult RtfReader::emitInto(QTextDocument* doc)
{
    return EmitDocument(std::move(items_), colors_, doc);
}

} // namespace qvrtf::detail

namespace qvrtf {

using qvrichtext::LoadResult;

// Accepts a UTF-8 byte order mark and blanks before the signature, which is compared without
// regard to case. With fewer than five bytes left the comparison fails, so short or empty input is
// no RTF.
bool LooksLikeRtf(const QByteArray& bytes)
{
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.mid(i, 5).toLower() == "{\\rtf";
}

namespace {

// Half of a surrogate pair on its own (a "\u" of a damaged file) is no
// character: it becomes the replacement character, as in every note that
// is saved and read again, so what is shown is what the note keeps.
void replaceLoneSurrogates(QTextDocument* doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!text[i].isSurrogate())
                continue;
            // A high half directly followed by a low one is a whole character, and both are passed
            // over.
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            QTextCursor lone(doc);
            lone.setPosition(block.position() + int(i));
            lone.setPosition(block.position() + int(i) + 1, QTextCursor::KeepAnchor);
            // One unit replaces one unit, so the positions in the block and the copy of its text
            // stay in step while the loop goes on. The format is handed over so that the new
            // character keeps the look of the old one.
            lone.insertText(QString(QChar(QChar::ReplacementCharacter)), lone.charFormat());
        }
    }
}

} // namespace

// Replaces the document's content with the RTF text. On failure the document is left empty, not
// half filled. In both cases the undo setting is put back, the undo history is emptied and the
// document counts as unmodified; a null document fails before anything is touched.
LoadResult ReadRtf(const QByteArray& rtf, QTextDocument* doc)
{
    if (!doc)
        return LoadResult::Failure(QStringLiteral("no document"));
    const bool undo = doc->isUndoRedoEnabled();
    // Switched off while the content is built, so that the many insertions are not recorded as
    // undo steps.
    doc->setUndoRedoEnabled(false);
    doc->clear();
    LoadResult result;
    if (!LooksLikeRtf(rtf)) {
        result = LoadResult::Failure(QStringLiteral("not an RTF document"));
    } else {
        // Starts at the first brace, because a byte order mark or blanks before it would otherwise
        // be read as text. LooksLikeRtf() has made sure that there is one.
        const qsizetype start = rtf.indexOf('{');
        const QByteArray body = rtf.mid(start);
        detail::RtfReader reader(body);
        result = reader.parse();
        if (result)
            result = reader.emitInto(doc);
        if (result)
            replaceLoneSurrogates(doc);
    }
    if (!result)
        doc->clear();
    doc->setUndoRedoEnabled(undo);
    doc->clearUndoRedoStacks();
    doc->setModified(false);
    return result;
}

} // namespace qvrtf

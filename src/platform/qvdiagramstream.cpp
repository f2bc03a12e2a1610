/*
 * Turns a diagram document into a line-based ASCII text and reads such a text back. Writing goes
 * element by element through WriteElement, which cuts numbers to the ranges that reading checks.
 * Reading splits each line into tokens, wraps them in a Reader that checks type and range, and
 * lets ReadProperty fill the element that is open at that point. Errors on the way travel as a
 * ParseError up to ParseStreamText, which hands over a document only when the whole text was
 * accepted. The name tables serve both directions, so a word added there can be written and read
 * at once.
 */
#include "qvdiagramstream.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qvdiagram {

namespace {

const QLatin1String kHeaderWord("QVDIAGRAM");
// Closes the text, so that one cut off after a complete element is noticed instead of being taken
// as a smaller diagram.
const QLatin1String kTrailer("enddiagram");
// Written after each line; the reader also takes a bare line feed.
const QLatin1String kLineEnd("\r\n");

// ---- names of enumerations -------------------------------------------------

template <typename Enum>
struct NamedValue
{
    Enum value;
    const char* name;
};

// The words in these tables are part of the stored format: renaming one makes texts that hold the
// old word unreadable. The first entry of a table also serves as the fallback of NameOf, so the
// order of the first entry matters too.
const NamedValue<DiagramBlockShape> kShapeNames[] = {
    {DiagramBlockShape::Rectangle, "rectangle"},
    {DiagramBlockShape::RoundRect, "roundrect"},
    {DiagramBlockShape::Ellipse, "ellipse"},
    {DiagramBlockShape::Diamond, "diamond"},
    {DiagramBlockShape::Parallelogram, "parallelogram"},
    {DiagramBlockShape::Hexagon, "hexagon"},
    {DiagramBlockShape::Triangle, "triangle"},
};
const NamedValue<DiagramLineKind> kLineKindNames[] = {
    {DiagramLineKind::Straight, "straight"},
    {DiagramLineKind::SideLine, "sideline"},
    {DiagramLineKind::Arc, "arc"},
};
const NamedValue<DiagramPenStyle> kPenStyleNames[] = {
    {DiagramPenStyle::Solid, "solid"},
    {DiagramPenStyle::Dash, "dash"},
    {DiagramPenStyle::Dot, "dot"},
    {DiagramPenStyle::DashDot, "dashdot"},
    {DiagramPenStyle::DashDotDot, "dashdotdot"},
    {DiagramPenStyle::Clear, "clear"},
};
const NamedValue<DiagramGradient> kGradientNames[] = {
    {DiagramGradient::None, "none"},
    {DiagramGradient::Horizontal, "horizontal"},
    {DiagramGradient::Vertical, "vertical"},
    {DiagramGradient::ForwardDiagonal, "forwarddiagonal"},
    {DiagramGradient::BackwardDiagonal, "backwarddiagonal"},
    {DiagramGradient::Radial, "radial"},
};
const NamedValue<TArrowShape> kArrowNames[] = {
    {asNone, "none"},
    {asSolidArrow, "solid"},
    {asLineArrow, "linearrow"},
    {asDiamond, "diamond"},
    {asRectangle, "rectangle"},
    {asEllipse, "ellipse"},
};
const NamedValue<DiagramTextAlignment> kAlignmentNames[] = {
    {DiagramTextAlignment::Left, "left"},
    {DiagramTextAlignment::Right, "right"},
    {DiagramTextAlignment::Center, "center"},
};
// These words open an element. ParseStreamText also looks for them inside an element to notice a
// missing "end", so a property key must not have the same name as a kind.
const NamedValue<DiagramElementKind> kKindNames[] = {
    {DiagramElementKind::Block, "block"},
    {DiagramElementKind::Line, "line"},
    {DiagramElementKind::Group, "group"},
};

// The array is taken by reference so that its length N comes from the table itself and no end
// marker is needed.
template <typename Enum, size_t N>
QLatin1String NameOf(const NamedValue<Enum> (&table)[N], Enum value)
{
    for (const auto& entry : table)
        if (entry.value == value)
            return QLatin1String(entry.name);
    // A value that is in no entry gets the first name of the table, so the word written is one
    // that ValueOf finds again.
    return QLatin1String(table[0].name);
}

// The comparison is exact and case-sensitive: "Block" does not match "block". The caller decides
// whether an unknown name is an error (Reader::named) or just an answer (the kind lookups in
// ParseStreamText).
template <typename Enum, size_t N>
std::optional<Enum> ValueOf(const NamedValue<Enum> (&table)[N], const QString& name)
{
    for (const auto& entry : table)
        if (name == QLatin1String(entry.name))
            return entry.value;
    return std::nullopt;
}

// ---- writing ---------------------------------------------------------------

// Coordinates and sizes with at most two decimals, without trailing zeros,
// so that a value read back writes the same text again.
QString Number(double value)
{
    // Reader::number refuses NaN and infinity. An infinite value has already been cut to a bound
    // by the callers below, while a NaN becomes 0 here.
    if (!std::isfinite(value))
        value = 0;
    // Rounding comes before formatting so that the test for zero sees the value that will be
    // written: -0.001 becomes -0 here and is then replaced by plain 0.
    double rounded = std::round(value * 100.0) / 100.0;
    if (rounded == 0)
        rounded = 0; // no "-0"
    // There are always two decimals at this point, and the decimal point stops the loop from
    // eating zeros of the whole part: 100 gives "100.00", then "100.", then "100", and 12.5 gives
    // "12.50", then "12.5".
    QString text = QString::number(rounded, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Values are written inside the ranges the reader takes, so that whatever
// is written reads back: an element pushed past the edge of the drawing area
// (or given an oversized value some other way) is kept at the edge rather
// than making the whole diagram unreadable.
QString Coordinate(double value)
{
    return Number(std::clamp(value, -kMaxCoordinate, kMaxCoordinate));
}
QString Extent(double value)
{
    // Sizes start at 0, so a negative width or height is written as 0, the least the reader takes.
    return Number(std::clamp(value, 0.0, kMaxCoordinate));
}
QString Bounded(double value, double minimum, double maximum)
{
    return Number(std::clamp(value, minimum, maximum));
}

// The cast to an unsigned type keeps the bit pattern, so a negative colour value becomes eight hex
// digits rather than a minus sign; Reader::color takes up to eight digits and casts back. Small
// values are not padded: 255 is written as "FF".
QString Color(TColor color) { return QString::number(static_cast<quint32>(color), 16).toUpper(); }

class Writer
{
public:
    void line(int indent, const QString& text)
    {
        // Two spaces per level. Indentation is for human readers only, as Tokenize skips leading
        // blanks.
        out.append(QString(indent * 2, QLatin1Char(' ')));
        out.append(text);
        out.append(kLineEnd);
    }
    QString out;
};

void WriteElement(Writer& w, const DiagramElementData& e)
{
    // The kind line must come first and "end" last. The lines between them may be read in any
    // order, except that the order of the cell lines and of the point lines is itself the order of
    // the cells and points.
    w.line(0, NameOf(kKindNames, e.kind) + QLatin1Char(' ') + QString::number(e.id));
    w.line(1, QStringLiteral("parent ") + QString::number(e.parentGroup));
    // Bits outside the mask are dropped, since the reader takes no value above kAllRestrictions.
    w.line(1, QStringLiteral("restrictions ") + QString::number(e.restrictions & kAllRestrictions));
    w.line(1, QStringLiteral("font ") + QuoteText(e.font.name.left(kMaxFontNameLength)) + QLatin1Char(' ') +
                  QString::number(std::clamp(e.font.size, 1, kMaxFontSize)) + QLatin1Char(' ') +
                  QString::number(e.font.style & kAllFontStyles) + QLatin1Char(' ') + Color(e.font.color));
    w.line(1, QStringLiteral("pen ") + Color(e.pen.color) + QLatin1Char(' ') +
                  Bounded(e.pen.width, 0, kMaxPenWidth) + QLatin1Char(' ') +
                  NameOf(kPenStyleNames, e.pen.style));
    // One line per cell is enough even for text with line breaks, because QuoteText turns these
    // into escapes.
    for (const DiagramTextCell& cell : e.textCells)
        w.line(1, QStringLiteral("cell ") + NameOf(kAlignmentNames, cell.alignment) + QLatin1Char(' ')
                      + QuoteText(cell.text));

    if (e.isBlock()) {
        w.line(1, QStringLiteral("shape ") + NameOf(kShapeNames, e.shape));
        w.line(1, QStringLiteral("rect ") + Coordinate(e.rect.x()) + QLatin1Char(' ') +
                      Coordinate(e.rect.y()) + QLatin1Char(' ') + Extent(e.rect.width()) + QLatin1Char(' ') +
                      Extent(e.rect.height()));
        w.line(1, QStringLiteral("minsize ") + Extent(e.minWidth) + QLatin1Char(' ') + Extent(e.minHeight));
        w.line(1, QStringLiteral("fill ") + Color(e.fillColor));
        w.line(1, QStringLiteral("gradient ") + NameOf(kGradientNames, e.gradient) + QLatin1Char(' ')
                      + Color(e.gradientColor));
        w.line(1, QStringLiteral("shadow ") + QString::number(e.shadow ? 1 : 0) + QLatin1Char(' ') +
                      Color(e.shadowColor) + QLatin1Char(' ') +
                      Bounded(e.shadowOffset, -kMaxShadowOffset, kMaxShadowOffset));
        // Base64 has no quotes or backslashes, so the data goes between plain quotes without a
        // pass through QuoteText. A block without a picture gets no line at all.
        if (!e.picture.isEmpty())
            w.line(1, QStringLiteral("picture \"") + QString::fromLatin1(e.picture.toBase64()) + QLatin1Char('"'));
    } else if (e.isLine()) {
        w.line(1, QStringLiteral("linekind ") + NameOf(kLineKindNames, e.lineKind));
        // A linked end's point follows its block and is not part of the text.
        auto end = [](int block, const QPointF& p) {
            // The number of values tells the two forms apart on reading: block 7 gives "source 7",
            // a free end at 10, 20.5 gives "source 0 10 20.5".
            if (block != 0)
                return QString::number(block);
            return QStringLiteral("0 ") + Coordinate(p.x()) + QLatin1Char(' ') + Coordinate(p.y());
        };
        w.line(1, QStringLiteral("source ") + end(e.sourceBlock, e.sourcePoint));
        w.line(1, QStringLiteral("target ") + end(e.targetBlock, e.targetPoint));
        for (const QPointF& p : e.points)
            w.line(1, QStringLiteral("point ") + Coordinate(p.x()) + QLatin1Char(' ') + Coordinate(p.y()));
        w.line(1, QStringLiteral("sourcearrow ") + NameOf(kArrowNames, e.sourceArrow.shape) +
                      QLatin1Char(' ') + Bounded(e.sourceArrow.size, 1, kMaxArrowSize));
        w.line(1, QStringLiteral("targetarrow ") + NameOf(kArrowNames, e.targetArrow.shape) +
                      QLatin1Char(' ') + Bounded(e.targetArrow.size, 1, kMaxArrowSize));
        w.line(1, QStringLiteral("keeplinks ") + QString::number(e.keepLinks ? 1 : 0));
    }
    w.line(0, QStringLiteral("end"));
}

// ---- reading ---------------------------------------------------------------

struct ParseError
{
    QString reason;
};

// Ends the parse from any depth; ParseStreamText catches the error and turns it into its false
// result.
[[noreturn]] void Fail(int lineNumber, const QString& why)
{
    // The reason is filled in last, so a percent sign in it, say from an unknown name quoted out
    // of the text, is not taken for a place marker.
    throw ParseError{QStringLiteral("line %1: %2").arg(lineNumber).arg(why)};
}

int HexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The quoted flag is kept because the word end and the text "end" have the same characters but
// must not be confused: Reader::word and Reader::text each refuse the other sort.
struct Token
{
    QString text;
    bool quoted = false;
};

// Splits one line into words and quoted texts.
QList<Token> Tokenize(QStringView line, int lineNumber)
{
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        const QChar c = line[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            ++i;
            continue;
        }
        Token token;
        // A quote opens a text only where a token begins; inside a word it is an ordinary
        // character. An empty pair of quotes still gives a token, with empty text, so an empty
        // cell keeps its place among the values.
        if (c == QLatin1Char('"')) {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar d = line[i++];
                if (d == QLatin1Char('"')) {
                    closed = true;
                    break;
                }
                if (d != QLatin1Char('\\')) {
                    token.text.append(d);
                    continue;
                }
                // The character after the backslash is read without a further test, so a backslash
                // that ends the line has to be caught here.
                if (i >= n)
                    Fail(lineNumber, QStringLiteral("escape at the end of a line"));
                const QChar e = line[i++];
                switch (e.unicode()) {
                case '\\': token.text.append(QLatin1Char('\\')); break;
                case '"': token.text.append(QLatin1Char('"')); break;
                case 'n': token.text.append(QLatin1Char('\n')); break;
                case 'r': token.text.append(QLatin1Char('\r')); break;
                case 't': token.text.append(QLatin1Char('\t')); break;
                case 'u': {
                    // At this point i is just past the letter u, so the four digits are at i to i
                    // + 3.
                    if (i + 4 > n)
                        Fail(lineNumber, QStringLiteral("short \\u escape"));
                    int code = 0;
                    for (int k = 0; k < 4; ++k) {
                        const int digit = HexDigit(line[i + k]);
                        if (digit < 0)
                            Fail(lineNumber, QStringLiteral("bad \\u escape"));
                        // Builds the value digit by digit: for 0041 it goes 0, 0, 4, 65, the
                        // letter A.
                        code = code * 16 + digit;
                    }
                    i += 4;
                    // Each escape is one UTF-16 unit. A character beyond that range arrives as two
                    // escapes in a row, whose units form the surrogate pair again once both are
                    // appended.
                    token.text.append(QChar(static_cast<char16_t>(code)));
                    break;
                }
                default:
                    Fail(lineNumber, QStringLiteral("unknown escape"));
                }
                if (token.text.size() > kMaxPictureBytes * 2)
                    Fail(lineNumber, QStringLiteral("text too long"));
            }
            if (!closed)
                Fail(lineNumber, QStringLiteral("unclosed text"));
        } else {
            const qsizetype start = i;
            while (i < n && line[i] != QLatin1Char(' ') && line[i] != QLatin1Char('\t'))
                ++i;
            token.text = line.mid(start, i - start).toString();
        }
        tokens.append(std::move(token));
    }
    return tokens;
}

// Checked access to the tokens of one line. Index 0 is the keyword and the values start at 1. The
// accessors do not check the index themselves, so the number of tokens has to be confirmed before
// values are asked for.
class Reader
{
public:
    Reader(const QList<Token>& tokens, int lineNumber) : tokens_(tokens), line_(lineNumber) {}

    void expectCount(qsizetype count) const
    {
        // The keyword is not part of count, hence the one added.
        if (tokens_.size() != count + 1)
            Fail(line_, QStringLiteral("wrong number of values for ") + tokens_[0].text);
    }
    const QString& word(int index) const
    {
        if (tokens_[index].quoted)
            Fail(line_, QStringLiteral("a word was expected"));
        return tokens_[index].text;
    }
    const QString& text(int index) const
    {
        if (!tokens_[index].quoted)
            Fail(line_, QStringLiteral("a quoted text was expected"));
        return tokens_[index].text;
    }
    qint64 integer(int index, qint64 minimum, qint64 maximum) const
    {
        bool ok = false;
        const qint64 v = word(index).toLongLong(&ok, 10);
        if (!ok || v < minimum || v > maximum)
            Fail(line_, QStringLiteral("integer out of range"));
        return v;
    }
    double number(int index, double minimum, double maximum) const
    {
        bool ok = false;
        const double v = word(index).toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < minimum || v > maximum)
            Fail(line_, QStringLiteral("number out of range"));
        return v;
    }
    double coordinate(int index) const { return number(index, -kMaxCoordinate, kMaxCoordinate); }
    TColor color(int index) const
    {
        const QString& w = word(index);
        // Eight hex digits fill the 32 bits of a colour.
        if (w.isEmpty() || w.size() > 8)
            Fail(line_, QStringLiteral("bad colour"));
        bool ok = false;
        const quint32 v = w.toUInt(&ok, 16);
        if (!ok)
            Fail(line_, QStringLiteral("bad colour"));
        return static_cast<TColor>(v);
    }
    template <typename Enum, size_t N>
    Enum named(int index, const NamedValue<Enum> (&table)[N]) const
    {
        const std::optional<Enum> v = ValueOf(table, word(index));
        if (!v)
            Fail(line_, QStringLiteral("unknown name ") + word(index));
        return *v;
    }
    int lineNumber() const { return line_; }

private:
    // A reference, not a copy: the token list must outlive the reader. In ParseStreamText both
    // live for one pass of the loop.
    const QList<Token>& tokens_;
    int line_;
};

// Here count includes the keyword, unlike in expectCount, because the callers pass the size of the
// token list.
void ReadEndPoint(const Reader& r, qsizetype count, int& block, QPointF& point)
{
    // "source <block>" for a linked end, "source 0 <x> <y>" for a free one.
    if (count == 2) {
        // A linked end needs a block number of at least 1, so "source 0" without a point is
        // refused.
        block = static_cast<int>(r.integer(1, 1, INT_MAX));
        point = QPointF();
    } else if (count == 4) {
        // The range 0 to 0 refuses a block number together with a point, as in "source 5 10 20".
        block = static_cast<int>(r.integer(1, 0, 0));
        point = QPointF(r.coordinate(2), r.coordinate(3));
    } else {
        Fail(r.lineNumber(), QStringLiteral("bad line end"));
    }
}

// Sets the field or fields of one property line. In each branch the number of values is checked
// before they are read. A key that is repeated replaces the earlier value, except for cell and
// point, which append.
void ReadProperty(DiagramElementData& e, const QList<Token>& tokens, int lineNumber)
{
    const Reader r(tokens, lineNumber);
    const QString& key = r.word(0);
    if (key == QLatin1String("parent")) {
        r.expectCount(1);
        e.parentGroup = static_cast<int>(r.integer(1, 0, INT_MAX));
    } else if (key == QLatin1String("restrictions")) {
        r.expectCount(1);
        e.restrictions = static_cast<TControlRestrictions>(r.integer(1, 0, kAllRestrictions));
    } else if (key == QLatin1String("font")) {
        r.expectCount(4);
        if (r.text(1).size() > kMaxFontNameLength)
            Fail(lineNumber, QStringLiteral("font name too long"));
        e.font.name = r.text(1);
        e.font.size = static_cast<int>(r.integer(2, 1, kMaxFontSize));
        e.font.style = static_cast<quint8>(r.integer(3, 0, kAllFontStyles));
        e.font.color = r.color(4);
    } else if (key == QLatin1String("pen")) {
        r.expectCount(3);
        e.pen.color = r.color(1);
        e.pen.width = r.number(2, 0, kMaxPenWidth);
        e.pen.style = r.named(3, kPenStyleNames);
    } else if (key == QLatin1String("cell")) {
        r.expectCount(2);
        // Checked before appending, so the list never grows past its limit; the points below
        // follow the same pattern.
        if (e.textCells.size() >= kMaxTextCells)
            Fail(lineNumber, QStringLiteral("too many text cells"));
        if (r.text(2).size() > kMaxCellTextLength)
            Fail(lineNumber, QStringLiteral("cell text too long"));
        e.textCells.append(DiagramTextCell{r.text(2), r.named(1, kAlignmentNames)});
    } else if (key == QLatin1String("shape")) {
        r.expectCount(1);
        e.shape = r.named(1, kShapeNames);
    } else if (key == QLatin1String("rect")) {
        r.expectCount(4);
        e.rect = QRectF(r.coordinate(1), r.coordinate(2), r.number(3, 0, kMaxCoordinate),
                        r.number(4, 0, kMaxCoordinate));
    } else if (key == QLatin1String("minsize")) {
        r.expectCount(2);
        e.minWidth = r.number(1, 0, kMaxCoordinate);
        e.minHeight = r.number(2, 0, kMaxCoordinate);
    } else if (key == QLatin1String("fill")) {
        r.expectCount(1);
        e.fillColor = r.color(1);
    } else if (key == QLatin1String("gradient")) {
        r.expectCount(2);
        e.gradient = r.named(1, kGradientNames);
        e.gradientColor = r.color(2);
    } else if (key == QLatin1String("shadow")) {
        r.expectCount(3);
        e.shadow = r.integer(1, 0, 1) == 1;
        e.shadowColor = r.color(2);
        e.shadowOffset = r.number(3, -kMaxShadowOffset, kMaxShadowOffset);
    } else if (key == QLatin1String("picture")) {
        r.expectCount(1);
        const QString& text = r.text(1);
        // Refuses oversized data before memory is spent on decoding. Base64 uses 4 characters for
        // 3 bytes, and the 8 extra make up for the integer division and the padding: a limit of 10
        // bytes would need 16 characters, and 10 / 3 * 4 + 8 allows 20.
        if (text.size() > kMaxPictureBytes / 3 * 4 + 8)
            Fail(lineNumber, QStringLiteral("picture too large"));
        // With this option a wrong character makes the result false; by default the decoder would
        // skip it and return altered bytes.
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            Fail(lineNumber, QStringLiteral("bad picture data"));
        e.picture = decoded.decoded;
    } else if (key == QLatin1String("linekind")) {
        r.expectCount(1);
        e.lineKind = r.named(1, kLineKindNames);
    } else if (key == QLatin1String("source")) {
        ReadEndPoint(r, tokens.size(), e.sourceBlock, e.sourcePoint);
    } else if (key == QLatin1String("target")) {
        ReadEndPoint(r, tokens.size(), e.targetBlock, e.targetPoint);
    } else if (key == QLatin1String("point")) {
        r.expectCount(2);
        if (e.points.size() >= kMaxLinePoints)
            Fail(lineNumber, QStringLiteral("too many line points"));
        e.points.append(QPointF(r.coordinate(1), r.coordinate(2)));
    } else if (key == QLatin1String("sourcearrow") || key == QLatin1String("targetarrow")) {
        r.expectCount(2);
        DiagramArrow& arrow = key == QLatin1String("sourcearrow") ? e.sourceArrow : e.targetArrow;
        arrow.shape = r.named(1, kArrowNames);
        arrow.size = r.number(2, 1, kMaxArrowSize);
    } else if (key == QLatin1String("keeplinks")) {
        r.expectCount(1);
        e.keepLinks = r.integer(1, 0, 1) == 1;
    }
    // Other keys belong to later versions and are skipped.
}

} // namespace

// The counterpart of the quoted branch in Tokenize: each escape written here must be known there.
// The result is plain printable ASCII on a single line, whatever the text holds.
QString QuoteText(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size() + 2);
    out.append(QLatin1Char('"'));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        // The continue goes on with the next character of the loop, past the general handling
        // below the switch.
        case '\\': out.append(QLatin1String("\\\\")); continue;
        case '"': out.append(QLatin1String("\\\"")); continue;
        case '\n': out.append(QLatin1String("\\n")); continue;
        case '\r': out.append(QLatin1String("\\r")); continue;
        case '\t': out.append(QLatin1String("\\t")); continue;
        default: break;
        }
        // The upper bound matches the check in ParseStreamText, which refuses 0x7F and above in
        // the raw text.
        if (u >= 0x20 && u < 0x7F) {
            out.append(c);
        } else {
            out.append(QLatin1String("\\u"));
            out.append(QLatin1Char(hex[(u >> 12) & 15]));
            out.append(QLatin1Char(hex[(u >> 8) & 15]));
            out.append(QLatin1Char(hex[(u >> 4) & 15]));
            out.append(QLatin1Char(hex[u & 15]));
        }
    }
    out.append(QLatin1Char('"'));
    return out;
}

// The z value of an element is not written. Its place in the list stands for it, so the elements
// have to be passed back to front.
QString WriteStreamText(const DiagramDocument& document)
{
    Writer w;
    w.line(0, QString(kHeaderWord) + QLatin1Char(' ') + QString::number(kStreamVersion));
    for (const DiagramElementData& e : document.elements)
        WriteElement(w, e);
    w.line(0, QString(kTrailer));
    return w.out;
}

bool ParseStreamText(const QString& text, DiagramDocument& document, QString* reason)
{
    // Emptied before anything can fail, so the caller never keeps old content after a false
    // result. The parse fills a separate document that is moved over at the very end.
    document = DiagramDocument();
    DiagramDocument parsed;
    try {
        if (text.size() > kMaxStreamTextLength)
            throw ParseError{QStringLiteral("stream text too long")};
        // QuoteText escapes everything outside this range, so a raw character beyond it did not
        // come from WriteStreamText. Line breaks and tabs are allowed because they separate lines
        // and tokens.
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x7F || (u < 0x20 && u != '\r' && u != '\n' && u != '\t'))
                throw ParseError{QStringLiteral("character outside printable ASCII")};
        }

        const QStringView all(text);
        qsizetype position = 0;
        int lineNumber = 0;
        bool headerSeen = false;
        bool trailerSeen = false;
        // Holds the element being read and doubles as the state of the loop: empty between
        // elements, set from the kind line until "end".
        std::optional<DiagramElementData> current;

        while (position < all.size()) {
            qsizetype end = all.indexOf(QLatin1Char('\n'), position);
            if (end < 0)
                end = all.size();
            QStringView line = all.mid(position, end - position);
            // Steps over the line feed. For a last line without one this lands past the end of the
            // text, which ends the loop.
            position = end + 1;
            ++lineNumber;
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QList<Token> tokens = Tokenize(line, lineNumber);
            // Blank lines are skipped anywhere, even after the trailer, but they are counted, so
            // the line numbers in error messages match the text.
            if (tokens.isEmpty())
                continue;
            if (trailerSeen)
                Fail(lineNumber, QStringLiteral("text after the end of the diagram"));
            const Reader r(tokens, lineNumber);

            if (!headerSeen) {
                if (tokens[0].quoted || tokens[0].text != kHeaderWord)
                    Fail(lineNumber, QStringLiteral("not a diagram stream text"));
                r.expectCount(1);
                const qint64 version = r.integer(1, 1, INT_MAX);
                // Older versions are read with the same code; a newer one is refused outright.
                if (version > kStreamVersion)
                    Fail(lineNumber, QStringLiteral("written by a newer version"));
                headerSeen = true;
                continue;
            }

            const QString& key = r.word(0);
            if (!current) {
                if (key == kTrailer) {
                    r.expectCount(0);
                    trailerSeen = true;
                    continue;
                }
                const std::optional<DiagramElementKind> kind = ValueOf(kKindNames, key);
                if (!kind)
                    Fail(lineNumber, QStringLiteral("an element was expected"));
                r.expectCount(1);
                if (parsed.elements.size() >= kMaxElements)
                    Fail(lineNumber, QStringLiteral("too many elements"));
                DiagramElementData e;
                e.kind = *kind;
                e.id = static_cast<int>(r.integer(1, 1, INT_MAX));
                // WriteElement writes a fill line for blocks only, so lines and groups get their
                // lack of fill here, before their properties are read.
                if (!e.isBlock())
                    e.fillColor = clNone;
                current = std::move(e);
                continue;
            }
            if (key == QLatin1String("end")) {
                r.expectCount(0);
                // Taken before the append, so the first element gets 0 and each later one lies one
                // step further in front.
                current->z = static_cast<int>(parsed.elements.size());
                parsed.elements.append(std::move(*current));
                // Needed after the move: a moved-from optional still counts as set, and the next
                // kind line would be reported as an element without end.
                current.reset();
                continue;
            }
            // ReadProperty would skip these words as unknown keys, and the properties of the next
            // element would then overwrite those of this one.
            if (key == kTrailer || ValueOf(kKindNames, key))
                Fail(lineNumber, QStringLiteral("element without end"));
            ReadProperty(*current, tokens, lineNumber);
        }
        if (!headerSeen)
            throw ParseError{QStringLiteral("empty stream text")};
        // Tested before the trailer, which is missing in this case as well, so that the message
        // names the nearer cause.
        if (current)
            throw ParseError{QStringLiteral("last element has no end")};
        if (!trailerSeen)
            throw ParseError{QStringLiteral("the diagram has no end")};
        QString why;
        // Parents and linked blocks may be named before their own elements appear in the text, so
        // ids are not compared while lines are read; only the finished document is handed on for
        // validation.
        if (!ValidateDocument(parsed, &why))
            throw ParseError{why};
    } catch (const ParseError& error) {
        if (reason)
            *reason = error.reason;
        // The caller's document is still the empty one set at the start.
        return false;
    } catch (const std::bad_alloc&) {
        if (reason)
            *reason = QStringLiteral("out of memory");
        return false;
    }
    document = std::move(parsed);
    return true;
}

} // namespace qvdiagram

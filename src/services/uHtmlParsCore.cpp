/*
 * Cuts an HTML document into a flat list of pieces (comments, tags, text runs, parts of style
 * sheets), each with a code for its kind. Parse repairs the conditional comments, fills the
 * document-wide fields and runs a Tokenizer, which walks the text from front to back and appends
 * its pieces through AddElement. Tags switch modes that decide how the following tags and texts
 * are cut. The pieces follow one another without gaps, so GetHtml gets the document back by
 * joining them, apart from a blank added after text in SVG text elements.
 */
#include "uHtmlParsCore.h"

#include "html.h"

#include <QStringView>

#include <utility>

namespace {

// Names must be in lower case: findTagKind compares them with names cut from the lowered document,
// so a capital letter here would never match.
struct TagKind
{
    const char* name;
    quint8 openCode;
    quint8 closeCode;   // equal to openCode for tags with one code for both forms
};

// Known tags in the order they are tried.
constexpr TagKind TagKinds[] = {
    {"script", 114, 115}, {"svg", 109, 110},       {"text", 112, 113},      {"applet", 107, 108},
    {"iframe", 93, 94},   {"noscript", 116, 117},  {"style", 118, 119},     {"qvframeurl", 122, 123},
    {"qvmobilechange", 124, 125}, {"!--", 121, 121}, {"pre", 83, 84},        {"base", 67, 67},
    {"br", 2, 2},         {"p", 3, 4},             {"h1", 11, 12},          {"h2", 13, 14},
    {"h3", 15, 16},       {"h4", 17, 18},          {"h5", 19, 20},          {"h6", 21, 22},
    {"hr", 23, 24},       {"abbr", 25, 26},        {"ul", 5, 6},            {"ol", 7, 8},
    {"li", 9, 10},        {"picture", 34, 35},     {"source", 32, 33},      {"img", 30, 31},
    {"image", 36, 37},    {"v:imagedata", 126, 127}, {"input", 44, 44},     {"form", 39, 40},
    {"marquee", 38, 38},  {"button", 41, 41},      {"select", 43, 43},      {"textarea", 42, 42},
    {"link", 45, 45},     {"html", 56, 57},        {"body", 58, 59},        {"area", 91, 92},
    {"a", 89, 90},        {"table", 95, 96},       {"tr", 97, 98},          {"th", 99, 100},
    {"td", 101, 102},     {"dd", 103, 104},        {"font", 105, 106},      {"frameset", 28, 29},
    {"frame", 27, 27},    {"meta", 68, 68},        {"embed", 69, 70},       {"param", 71, 71},
    {"class", 72, 72},    {"time", 73, 74},        {"article", 77, 78},     {"header", 75, 76},
    {"section", 79, 80},  {"blockquote", 81, 82},  {"div", 85, 86},         {"span", 87, 88},
    {"strong", 46, 47},   {"b", 48, 49},           {"em", 50, 51},          {"i", 52, 53},
    {"u", 54, 55},        {"head", 60, 61},        {"title", 62, 63},       {"object", 65, 66},
};

// The same numbers as in the "style" row of TagKinds. The tag step assigns them without a lookup
// when a closing style tag turns up inside another piece, so the row and these constants have to
// change together.
constexpr quint8 StyleOpenCode = 118;
constexpr quint8 StyleCloseCode = 119;
// How far after the start of a style-sheet reference its target is looked for.
constexpr qsizetype StyleTargetWindow = 100;

// Expects a lower-case name and matches it whole; null for an unknown one. "text" counts only
// inside an SVG block; elsewhere such a tag keeps the unknown code and does not switch the svgText
// mode.
const TagKind* findTagKind(QStringView name, bool inSvg)
{
    for (const TagKind& kind : TagKinds) {
        if (name == QLatin1StringView(kind.name)) {
            if (name == u"text" && !inSvg)
                return nullptr;
            return &kind;
        }
    }
    return nullptr;
}

bool isWhiteSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// "!" and "-" let the start of a comment be read as the name "!--", and ":" does the same for
// "v:imagedata"; without them these rows of TagKinds could not match.
bool isTagNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '!' || u == '-'
           || u == ':';
}

// Whether text holds more than count of c; stops reading once it does.
bool holdsMoreThan(QStringView text, QChar c, int count)
{
    // With a count of 3 the first three hits bring it down to 0 and the fourth to -1, which
    // answers true.
    for (QChar x : text)
        if (x == c && --count < 0)
            return true;
    return false;
}

// A class or id value as one line: breaks and tabs become blanks, runs of
// blanks become one, no blanks around it.
QString normalisedAttribute(const QString& piece, const QString& name)
{
    // A cheap test that spares the attribute search for pieces without the word, such as plain
    // closing tags. The name has to be in lower case.
    if (!AsciiLower(piece).contains(name))
        return {};
    QString value = HtmlGetAttribute(QStringLiteral("<"), name, piece);
    for (QChar& c : value) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    QString collapsed;
    collapsed.reserve(value.size());
    for (QChar c : value) {
        // A CR, LF and blank in a row have become three blanks by now; the first is kept and the
        // other two are skipped.
        if (c == QLatin1Char(' ') && collapsed.endsWith(QLatin1Char(' ')))
            continue;
        collapsed.append(c);
    }
    return collapsed.trimmed();
}

// The next occurrence of a fixed marker at or after a position. Positions
// only grow while a document is tokenised, so the last answer is reused as
// long as it lies ahead; this keeps long SVG or style blocks linear.
class NextMarker
{
public:
    NextMarker(const QString& text, QString marker) : text_(text), marker_(std::move(marker)) {}

    // Must not be called with a smaller position than before: a marker between the two could be
    // missed, and after one failed search the answer stays -1. With a marker at 50, a call from 10
    // searches, calls from 11 to 50 reuse the answer, and one from 51 searches again.
    qsizetype next(qsizetype from)
    {
        if (exhausted_)
            return -1;
        if (found_ < from) {
            found_ = text_.indexOf(marker_, from);
            exhausted_ = found_ < 0;
        }
        return found_;
    }

private:
    const QString& text_;
    const QString marker_;
    qsizetype found_ = -1;
    bool exhausted_ = false;
};

// What the tags read so far have switched on. These are flags, not depths: the first closing tag
// ends a mode even when the opening tag was nested.
struct ParserModes
{
    // Set by noscript as well; it only decides whether quotes count when the end of a tag is
    // looked for.
    bool script = false;
    bool svg = false;
    bool svgText = false;
    bool style = false;
    bool pre = false;
    // True from an opening title tag to the next tag of whatever kind; text in between gets the
    // title code.
    bool titlePending = false;
};

// Names and markers are found in the lowered copy, while the pieces are cut from the original
// text. Positions are shared between the two, so lowering must not change the length. The original
// is held by reference: the parser's Html has to stay as it is until run has ended.
class Tokenizer
{
public:
    Tokenizer(TMyHtmlParserCore& parser)
        : parser_(parser), text_(parser.Html), lower_(AsciiLower(parser.Html)), n_(text_.size())
    {
    }

    void run()
    {
        qsizetype i = 0;
        // Each step may reach the end of the text, hence the repeated test of i. A pass always
        // moves on, because the character at i is either "<", taken by the tag step, or something
        // else, taken by the text step. Comments are not looked for in a style block, where their
        // markers belong to the sheet's text.
        while (i < n_) {
            if (!modes_.style)
                i = comments(i);
            if (i < n_ && QStringView(text_).mid(i).startsWith(u"<?"))
                i = processingInstruction(i);
            if (i < n_ && text_[i] == QLatin1Char('<'))
                i = tag(i);
            if (i < n_ && text_[i] != QLatin1Char('<'))
                i = textRun(i);
        }
    }

private:
    TMyHtmlElem* add(qsizetype from, qsizetype length, quint8 code)
    {
        TMyHtmlElem* elem = parser_.AddElement();
        elem->Text = text_.mid(from, length);
        elem->Code = code;
        elem->OpenCode = code;
        return elem;
    }

    // Whole comments; the markers of conditional sections ("<![", "<!--[")
    // are left to the tag step.
    qsizetype comments(qsizetype i)
    {
        while (i < n_) {
            const QStringView at = QStringView(lower_).mid(i);
            if (!at.startsWith(u"<!--") || at.startsWith(u"<!--["))
                break;
            // Searched from i itself, so the five characters "<!-->" are a whole comment: the end
            // marker is found at i + 2 and overlaps the start.
            const qsizetype close = commentEnd_.next(i);
            // A comment that is never closed is left to the tag step as well.
            if (close < 0)
                break;
            add(i, close + 3 - i, HtmlCodeComment);
            i = close + 3;
        }
        return i;
    }

    // "<?" up to "?>", or up to the next "<" when that comes first; without
    // either the rest of the document.
    qsizetype processingInstruction(qsizetype i)
    {
        // Starting behind "<?" keeps its question mark from serving as part of the end marker, as
        // it would in "<?>".
        const qsizetype close = instructionEnd_.next(i + 2);
        const qsizetype nextTag = text_.indexOf(QLatin1Char('<'), i + 1);
        qsizetype end = n_;
        if (close >= 0 && (nextTag < 0 || close < nextTag))
            end = close + 2;
        else if (nextTag >= 0)
            end = nextTag;
        add(i, end - i, HtmlCodeUnknown);
        return end;
    }

    // Reads one tag from its "<" and returns the position after it. The order matters: the name
    // switches the modes first, and the modes then decide how the end of this same tag is found
    // and whether it counts as SVG.
    qsizetype tag(qsizetype i)
    {
        modes_.titlePending = false;
        qsizetype j = i + 1;
        while (j < n_ && isWhiteSpace(text_[j]))
            ++j;
        bool closing = false;
        if (j < n_ && text_[j] == QLatin1Char('/')) {
            closing = true;
            ++j;
            while (j < n_ && isWhiteSpace(text_[j]))
                ++j;
        }
        const qsizetype nameStart = j;
        while (j < n_ && isTagNameChar(text_[j]))
            ++j;
        const QStringView name = QStringView(lower_).mid(nameStart, j - nameStart);

        const TagKind* kind = nullptr;
        // A name directly followed by "=" is taken for something other than a tag, such as a
        // comparison in a script: it keeps the unknown code and switches no mode.
        if (!(j < n_ && text_[j] == QLatin1Char('=')))
            kind = findTagKind(name, modes_.svg);
        bool isSvgTag = false;
        if (kind) {
            const bool opening = !closing;
            if (name == u"script" || name == u"noscript")
                modes_.script = opening;
            else if (name == u"svg") {
                modes_.svg = opening;
                isSvgTag = true;
            } else if (name == u"text")
                modes_.svgText = opening;
            else if (name == u"style")
                modes_.style = opening;
            else if (name == u"pre")
                modes_.pre = opening;
            else if (opening && name == u"html")
                parser_.HasHtmlTag = true;
            else if (opening && name == u"table")
                parser_.HasTableTag = true;
            else if (opening && name == u"title")
                modes_.titlePending = true;
        }

        // The modes already include this tag, so quotes do not count for an opening script, svg or
        // style tag, but do again for the closing one, unless another of these modes is still on.
        const bool quotesCount = !(modes_.script || modes_.svg || modes_.style);
        // j - 1 is a valid position even when the name runs up to the end of the document and j
        // equals n_.
        const qsizetype end = FindHtmlTagEnd(text_, j - 1, quotesCount);
        TMyHtmlElem* elem = add(i, end - i + 1, HtmlCodeUnknown);
        elem->Closing = closing;
        if (kind) {
            elem->Paired = kind->openCode != kind->closeCode;
            elem->OpenCode = kind->openCode;
            elem->Code = closing ? kind->closeCode : kind->openCode;
        }
        // An ordinary closing style tag has ended the mode above. This is for a stray "<" in the
        // sheet whose piece ran on over the closing tag: the piece then takes the closing code, or
        // the mode would outlast the block.
        if (modes_.style && AsciiLower(elem->Text).contains(QLatin1String("</style"))) {
            elem->Code = StyleCloseCode;
            elem->OpenCode = StyleOpenCode;
            elem->Paired = true;
            modes_.style = false;
        }
        // The svg tag is named separately because its closing form has just switched the mode off.
        // An opening text tag is not marked, since it has already set svgText.
        elem->InSvg = isSvgTag || (modes_.svg && !modes_.svgText);
        // Tags with a single code, such as input or meta, get no Class and Id.
        if (elem->Paired) {
            elem->Class = normalisedAttribute(elem->Text, QStringLiteral("class"));
            elem->Id = normalisedAttribute(elem->Text, QStringLiteral("id"));
        }
        return end + 1;
    }

    // Adds the text from i, where no "<" stands, and returns where it ended. A closed style block
    // ends at its closing tag, other text at the next "<" or, in a pre block, after the next line
    // break.
    qsizetype textRun(qsizetype i)
    {
        qsizetype end = -1;
        if (modes_.style) {
            const qsizetype close = styleEnd_.next(i);
            if (close >= 0) {
                end = close;
                const QStringView run = QStringView(text_).mid(i, close - i);
                // More than three of both brackets suggest markup rather than a sheet, so the run
                // stops at the first "<" and the tag step goes on from there.
                if (holdsMoreThan(run, QLatin1Char('<'), 3) && holdsMoreThan(run, QLatin1Char('>'), 3))
                    end = text_.indexOf(QLatin1Char('<'), i);
            } else {
                // A style block that is never closed: the rest is plain text.
                modes_.style = false;
            }
        }
        // Without a closing svg tag ahead the mode would last to the end of the page and mark all
        // its text as SVG text.
        if (modes_.svg && svgEnd_.next(i) < 0)
            modes_.svg = false;
        if (end < 0) {
            end = nextTag_.next(i);
            if (end < 0)
                end = n_;
            if (modes_.pre) {
                for (qsizetype k = i; k < end; ++k) {
                    if (text_[k] == QLatin1Char('\r') || text_[k] == QLatin1Char('\n')) {
                        // CR and LF together count as one break and stay at the end of the piece,
                        // so that no piece begins with a lone LF.
                        end = (text_[k] == QLatin1Char('\r') && k + 1 < n_ && text_[k + 1] == QLatin1Char('\n')) ? k + 2
                                                                                                              : k + 1;
                        break;
                    }
                }
            }
        }

        if (modes_.style) {
            styleSheet(i, end);
        } else if (!modes_.svg) {
            add(i, end - i, modes_.titlePending ? HtmlCodeTitleText : HtmlCodeText);
        } else if (modes_.svgText) {
            // Text of an SVG text element gets a blank so that the words of
            // neighbouring text elements stay apart when the tags are dropped.
            TMyHtmlElem* elem = add(i, end - i, HtmlCodeText);
            elem->Text.append(QLatin1Char(' '));
        } else {
            add(i, end - i, HtmlCodeSvgText)->InSvg = true;
        }
        return end;
    }

    // Style-sheet text is cut so that each "@import" or "url" reference ends
    // a piece.
    void styleSheet(qsizetype from, qsizetype end)
    {
        // Cut from the front of the document, not from the start of the run, so that positions in
        // it are document positions.
        const QStringView sheet = QStringView(lower_).left(end);
        // Next occurrences of both markers, searched again only once passed.
        qsizetype import = -2;
        // -2 means not searched yet, -1 none left; only the latter stops further searches.
        qsizetype url = -2;
        qsizetype pos = from;
        while (pos < end) {
            if (import != -1 && import < pos)
                import = sheet.indexOf(u"@import", pos);
            if (url != -1 && url < pos)
                url = sheet.indexOf(u"url", pos);
            qsizetype reference = import;
            if (url >= 0 && (reference < 0 || url < reference))
                reference = url;
            if (reference < 0) {
                add(pos, end - pos, HtmlCodeStyleText);
                return;
            }
            // A target is looked for within this sheet only: one left open
            // ends with the sheet either way, and looking on would cost a
            // pass over the rest of the page for every piece.
            qsizetype targetEnd = -1;
            // Stays apart from targetEnd, since a quote or bracket may be found open with no
            // closing partner.
            bool targetFound = false;
            // With a reference at 10 and a sheet ending at 500, positions 11 to 110 are looked at.
            // Starting one further on keeps a "url" from matching itself; the "url" after an
            // "@import" is still seen.
            const qsizetype windowEnd = qMin(reference + StyleTargetWindow, end - 1);
            for (qsizetype k = reference + 1; k <= windowEnd && !targetFound; ++k) {
                const QChar c = lower_[k];
                if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                    targetEnd = sheet.indexOf(c, k + 1);
                    targetFound = true;
                } else if (c == QLatin1Char('(') || QStringView(lower_).mid(k, 3) == u"url") {
                    targetEnd = sheet.indexOf(QLatin1Char(')'), k + 1);
                    targetFound = true;
                }
            }
            // No quote or bracket nearby: the reference ends at the next semicolon, line break or
            // tab.
            if (!targetFound) {
                for (qsizetype k = reference + 1; k < end; ++k) {
                    const QChar c = lower_[k];
                    if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
                        targetEnd = k;
                        break;
                    }
                }
            }
            if (targetEnd < 0 || targetEnd >= end)
                targetEnd = end - 1;
            // In "a{b:url(x)}c" the reference is at 4 and its bracket closes at 9, so the pieces
            // are "a{b:url(x)" and "}c".
            add(pos, targetEnd - pos + 1, HtmlCodeStyleText);
            pos = targetEnd + 1;
        }
    }

    TMyHtmlParserCore& parser_;
    const QString& text_;
    const QString lower_;
    const qsizetype n_;
    ParserModes modes_;
    // The markers refer to lower_, which therefore has to be declared before them.
    NextMarker commentEnd_{lower_, QStringLiteral("-->")};
    NextMarker instructionEnd_{lower_, QStringLiteral("?>")};
    NextMarker styleEnd_{lower_, QStringLiteral("</style")};
    NextMarker svgEnd_{lower_, QStringLiteral("</svg")};
    // A pre block is cut at every line break: each of its lines looks for the
    // same next "<".
    NextMarker nextTag_{lower_, QStringLiteral("<")};
};

} // namespace

// Elements owns the new piece. The pointer stays valid while the list grows, because each piece is
// allocated on its own.
TMyHtmlElem* TMyHtmlParserCore::AddElement()
{
    Elements.push_back(std::make_unique<TMyHtmlElem>());
    return Elements.back().get();
}

void TMyHtmlParserCore::Parse()
{
    // Has to come first: the base address, the style test and the pieces all rest on the repaired
    // text. The pieces are added behind those Elements already holds.
    Html = RepairConditionalComments(Html);
    BaseHref = GetBaseHref(Html);
    const QString lower = AsciiLower(Html);
    // A rough test: both words may stand anywhere in the document, not necessarily in a style
    // sheet.
    HasStyleUrl = lower.contains(QLatin1String("style")) && lower.contains(QLatin1String("url"));
    Tokenizer(*this).run();
}

// Gives the text as repaired by Parse, with whatever has been changed in the pieces since. The
// lengths are added up first so that the result is allocated once.
QString TMyHtmlParserCore::GetHtml() const
{
    qsizetype total = 0;
    for (const auto& elem : Elements)
        total += elem->Text.size();
    QString joined;
    joined.reserve(total);
    for (const auto& elem : Elements)
        joined.append(elem->Text);
    return joined;
}

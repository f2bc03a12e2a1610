// Margins of tables and list items that Qt's reader changes on the way in,
// set back from the tags of a note's HTML.
#include "qvrichtext_p.h"

#include <QList>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>
#include <system_error>
#include <utility>

namespace qvrichtext::detail {

namespace {

// Qt's writer puts a table that stands between the items of a list inside
// the <ul>/<ol>, and Qt's reader adds the list's indent (and the margins of
// the list element) to the table's own margins, so such a table moved 40 px
// to the right on every load. In a note the margins in the table's tag are
// the ones the table had when it was saved: the reader sets them back.
struct TagMargins
{
    bool known = false; // false: the tag states them in a form not read here
    qreal left = 0;
    qreal right = 0;
};

// One margin of a style text: 0 when it is not stated; false when its value
// is no plain finite number of pixels.
// A CSS length in pixels; false for any other unit or no plain finite number.
bool pixelValue(QString text, qreal* value)
{
    text = text.trimmed();
    *value = 0;
    if (!text.endsWith(QLatin1String("px"), Qt::CaseInsensitive))
        return false;
    text.chop(2);
    bool numeric = false;
    *value = text.toDouble(&numeric);
    return numeric && std::isfinite(*value) && std::abs(*value) <= 1e6;
}

bool styleMargin(const QString& style, const QRegularExpression& declaration, qreal* value)
{
    const QRegularExpressionMatch match = declaration.match(style);
    *value = 0;
    if (!match.hasMatch())
        return true;
    return pixelValue(match.captured(1), value);
}

// A style attribute of a tag; its text is in the first or second capture.
const QRegularExpression& styleAttribute()
{
    static const QRegularExpression pattern(QStringLiteral("\\sstyle\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The horizontal margins each "<table>" tag of the HTML states, in the order
// of the tags. The tag Qt's writer puts around the whole body for a root
// frame of its own format is left out; it makes no table.
QList<TagMargins> tableTagMargins(const QString& html)
{
    static const QRegularExpression tableTag(QStringLiteral("<table(?=[\\s>/])[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rootType(QStringLiteral("-qt-table-type\\s*:\\s*root"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression leftMargin(QStringLiteral("(?:^|[;\\s])margin-left\\s*:\\s*([^;]*)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rightMargin(QStringLiteral("(?:^|[;\\s])margin-right\\s*:\\s*([^;]*)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression shorthand(QStringLiteral("(?:^|[;\\s])margin\\s*:"),
                                              QRegularExpression::CaseInsensitiveOption);
    QList<TagMargins> tags;
    for (const QRegularExpressionMatch& tag : tableTag.globalMatch(html)) {
        const QString text = tag.captured(0);
        const QRegularExpressionMatch styleMatch = styleAttribute().match(text);
        const QString style =
            styleMatch.hasMatch() ? styleMatch.captured(1) + styleMatch.captured(2) : QString();
        if (rootType.match(style).hasMatch())
            continue;
        TagMargins margins;
        margins.known = !shorthand.match(style).hasMatch() && styleMargin(style, leftMargin, &margins.left) &&
                        styleMargin(style, rightMargin, &margins.right);
        tags.append(margins);
    }
    return tags;
}

// The frames Qt's reader made for "<table>" tags, in the order of the tags
// (the empty frames it makes for pictures left out).
void framesInOpeningOrder(QTextFrame* frame, QList<QTextFrame*>& frames)
{
    const QList<QTextFrame*> children = frame->childFrames();
    for (QTextFrame* child : children) {
        if (child->lastPosition() >= child->firstPosition())
            frames.append(child);
        framesInOpeningOrder(child, frames);
    }
}

QList<TagMargins> listItemTagMargins(const QString& html);

// The margins the "<table>" and "<li>" tags of a note's HTML state. Those
// of a long note are looked up on another thread while the note itself is
// read; the HTML must stay as it is while the lookup lives.
class TagMarginLookup
{
public:
    TagMarginLookup(const QString& html, bool beside) : html_(html)
    {
        if (!beside)
            return;
        try {
            beside_ = std::async(std::launch::async, [this] {
                return std::make_pair(tableTagMargins(html_), listItemTagMargins(html_));
            });
        } catch (const std::system_error&) {
            // No thread to be had: looked up when asked for.
        }
    }

    QList<TagMargins> tables() { return found() ? found()->first : tableTagMargins(html_); }
    QList<TagMargins> items() { return found() ? found()->second : listItemTagMargins(html_); }

private:
    using Tags = std::pair<QList<TagMargins>, QList<TagMargins>>;

    const Tags* found()
    {
        if (beside_.valid())
            result_ = beside_.get();
        return result_ ? &*result_ : nullptr;
    }

    const QString& html_;
    std::future<Tags> beside_;
    std::optional<Tags> result_;
};

void restoreTableMargins(QTextDocument* doc, TagMarginLookup& lookup)
{
    QList<QTextFrame*> frames;
    framesInOpeningOrder(doc->rootFrame(), frames);
    if (frames.isEmpty())
        return;
    const QList<TagMargins> tags = lookup.tables();
    // Only where every table is matched with its tag.
    if (tags.size() != frames.size())
        return;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (!tags[i].known)
            continue;
        QTextFrameFormat format = frames[i]->frameFormat();
        if (format.leftMargin() == tags[i].left && format.rightMargin() == tags[i].right)
            continue;
        format.setLeftMargin(tags[i].left);
        format.setRightMargin(tags[i].right);
        frames[i]->setFrameFormat(format);
    }
}

// Notes written by earlier builds hold sublists inside the "<li>" of the
// item before them (see listBreakMarker), and Qt's reader adds that item's
// left and right margins to every item of the sublist. Every item gets back
// the margins its own tag states, so such a sublist stays where it was last
// saved.
// Where a tag states a property twice (Qt writes a second style attribute
// for an item with a character format), the last one counts, as in Qt.
QList<TagMargins> listItemTagMargins(const QString& html)
{
    static const QRegularExpression itemTag(QStringLiteral("<li(?=[\\s>/])[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression margin(
        QStringLiteral("(?:^|[;\\s])margin(-left|-right|)\\s*:\\s*([^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<TagMargins> tags;
    for (const QRegularExpressionMatch& tag : itemTag.globalMatch(html)) {
        TagMargins margins;
        margins.known = true;
        const QString text = tag.captured(0);
        for (const QRegularExpressionMatch& style : styleAttribute().globalMatch(text)) {
            const QString declarations = style.captured(1) + style.captured(2);
            for (const QRegularExpressionMatch& declaration : margin.globalMatch(declarations)) {
                const QString side = declaration.captured(1).toLower();
                qreal value = 0;
                // The shorthand or a value in another unit: left as Qt read it.
                if (side.isEmpty() || !pixelValue(declaration.captured(2), &value))
                    margins.known = false;
                else if (side == QLatin1String("-left"))
                    margins.left = value;
                else
                    margins.right = value;
            }
        }
        tags.append(margins);
    }
    return tags;
}

void restoreListItemMargins(QTextDocument* doc, TagMarginLookup& lookup)
{
    const QList<QTextFormat> formats = doc->allFormats();
    if (std::none_of(formats.cbegin(), formats.cend(), [](const QTextFormat& f) { return f.isListFormat(); }))
        return; // no list item to mend
    QList<QTextBlock> items;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        if (block.textList() && !WriterLeavesOut(block))
            items.append(block);
    if (items.isEmpty())
        return;
    const QList<TagMargins> tags = lookup.items();
    // Only where every item is matched with its tag.
    if (tags.size() != items.size())
        return;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QTextBlockFormat format = items[i].blockFormat();
        if (!tags[i].known || (format.leftMargin() == tags[i].left && format.rightMargin() == tags[i].right))
            continue;
        format.setLeftMargin(tags[i].left);
        format.setRightMargin(tags[i].right);
        QTextCursor(items[i]).setBlockFormat(format);
    }
}

} // namespace

struct NoteTagMargins::Lookup
{
    TagMarginLookup tags;
    Lookup(const QString& html, bool beside) : tags(html, beside) {}
};

NoteTagMargins::NoteTagMargins(const QString& html, bool beside)
    : lookup_(std::make_unique<Lookup>(html, beside))
{
}

NoteTagMargins::~NoteTagMargins() = default;

void NoteTagMargins::RestoreTableMargins(QTextDocument* doc)
{
    restoreTableMargins(doc, lookup_->tags);
}

void NoteTagMargins::RestoreListItemMargins(QTextDocument* doc)
{
    restoreListItemMargins(doc, lookup_->tags);
}

} // namespace qvrichtext::detail

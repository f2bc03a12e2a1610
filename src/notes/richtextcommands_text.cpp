// Inserting texts, dates, lines, page breaks and pictures; joining and
// sorting lines; the clipboard; links typed as text.
#include "richtextcommands.h"
#include "richtextcommands_p.h"

#include "mytool.h"
#include "mytool_system.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "qvrtfreader.h"
#include "url.h"

#include <QBuffer>
#include <QClipboard>
#include <QCollator>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <map>

namespace richedit {

using namespace detail;

// ---------------------------------------------------------------------------
// Inserting text
// ---------------------------------------------------------------------------

namespace {

// A character inserted as it is: no control character but TAB and LF, nor
// the object character (a picture's place, which no text may hold).
bool isCleanInsertChar(QChar c)
{
    return (c.unicode() >= 32 && c.unicode() != 0x7F && c != QChar::ObjectReplacementCharacter) ||
           c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// Line ends become "\n" (a new paragraph for QTextCursor::insertText);
// control characters other than TAB go.
QString cleanInsertText(const QString& text)
{
    // A long text most often has nothing to change: it is then kept as it
    // is, not copied.
    if (std::all_of(text.cbegin(), text.cend(), isCleanInsertChar))
        return text;
    QString out(text.size(), Qt::Uninitialized);
    QChar* to = out.data();
    const QChar* from = text.constData();
    const QChar* const end = from + text.size();
    while (from < end) {
        const QChar c = *from++;
        if (c == QLatin1Char('\r')) {
            *to++ = QLatin1Char('\n');
            if (from < end && *from == QLatin1Char('\n'))
                ++from;
        } else if (isCleanInsertChar(c)) {
            *to++ = c;
        }
    }
    out.truncate(to - out.constData());
    return out;
}

// The look of a link typed or dropped as an address.
QTextCharFormat linkFormat(const QString& target)
{
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(target);
    link.setFontUnderline(true);
    link.setForeground(QColor(0, 0, 255));
    return link;
}

// The format of text (never a picture's) without a link.
QTextCharFormat withoutLink(QTextCharFormat format)
{
    format = TextFormat(format);
    if (format.isAnchor() || format.hasProperty(QTextFormat::AnchorHref)) {
        format.setAnchor(false);
        format.clearProperty(QTextFormat::AnchorHref);
        format.clearProperty(QTextFormat::AnchorName);
    }
    return format;
}

} // namespace

bool InsertText(QVRichEdit* editor, const QString& text)
{
    if (!Editable(editor))
        return false;
    QTextCursor cursor = editor->textCursor();
    const int split = editor->document()->findBlock(cursor.selectionStart()).blockNumber();
    cursor.insertText(cleanInsertText(text), withoutLink(cursor.charFormat()));
    qvrichtext::KeepPageBreakOnFirstPart(editor->document(), split, cursor.blockNumber());
    editor->setTextCursor(cursor);
    return true;
}

namespace {

QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

bool startsWithIgnoreCase(const QString& text, qsizetype at, QLatin1String what)
{
    return text.mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// The letter of the next format token after position `from` (quoted texts
// and other characters skipped); 0 at the end.
QChar nextTokenLetter(const QString& format, qsizetype from)
{
    for (qsizetype i = from; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = format.indexOf(c, i + 1);
            if (close < 0)
                return QChar();
            i = close;
            continue;
        }
        if (c.isLetter())
            return c.toUpper();
    }
    return QChar();
}

// "am"/"pm" written in the case the format gave.
QString mirrorCase(const QString& pattern, const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size() && i < pattern.size(); ++i)
        out[i] = pattern.at(i).isUpper() ? out.at(i).toUpper() : out.at(i).toLower();
    return out;
}

} // namespace

QString FormatDateTimeText(const QString& format, TDateTime value)
{
    const QDate date = qvdt::ToDate(value);
    const QTime time = qvdt::ToTime(value);
    const QLocale locale;
    const bool twelveHour = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                            format.contains(QLatin1String("a/p"), Qt::CaseInsensitive) ||
                            format.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    QString out;
    QChar lastToken;
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype close = format.indexOf(c, i + 1);
            if (close < 0)
                close = n;
            out += format.mid(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        const QChar up = c.toUpper();
        qsizetype j = i;
        while (j < n && format.at(j).toUpper() == up)
            ++j;
        const int count = int(j - i);
        QChar token = up;
        switch (up.unicode()) {
        case 'Y':
            out += count <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            break;
        case 'M': {
            const bool minute = count <= 2 && (lastToken == QLatin1Char('H') ||
                                               nextTokenLetter(format, j) == QLatin1Char('S'));
            if (minute) {
                out += padded(time.minute(), count);
                token = QLatin1Char('N');
            } else if (count <= 2) {
                out += padded(date.month(), count);
            } else {
                out +=
                    locale.monthName(date.month(), count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            }
            break;
        }
        case 'D':
            if (count <= 2)
                out += padded(date.day(), count);
            else if (count <= 4)
                out +=
                    locale.dayName(date.dayOfWeek(), count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            else
                out += locale.toString(date, count == 5 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case 'H': {
            int hour = time.hour();
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += padded(hour, qMin(count, 2));
            break;
        }
        case 'N':
            out += padded(time.minute(), qMin(count, 2));
            break;
        case 'S':
            out += padded(time.second(), qMin(count, 2));
            break;
        case 'Z':
            out += count >= 3 ? padded(time.msec(), 3) : QString::number(time.msec());
            break;
        case 'T':
            out += locale.toString(time, count == 1 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case 'C':
            out += locale.toString(date, QLocale::ShortFormat);
            if (time.msecsSinceStartOfDay() != 0)
                out += QLatin1Char(' ') + locale.toString(time, QLocale::LongFormat);
            break;
        case 'A':
            if (startsWithIgnoreCase(format, i, QLatin1String("am/pm"))) {
                out += mirrorCase(format.mid(i, 2),
                                  time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
                j = i + 5;
            } else if (startsWithIgnoreCase(format, i, QLatin1String("a/p"))) {
                out += mirrorCase(format.mid(i, 1),
                                  time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p"));
                j = i + 3;
            } else if (startsWithIgnoreCase(format, i, QLatin1String("ampm"))) {
                out += time.hour() < 12 ? locale.amText() : locale.pmText();
                j = i + 4;
            } else {
                out += format.mid(i, count);
                token = QChar();
            }
            break;
        default:
            out += format.mid(i, count);
            token = QChar();
            break;
        }
        if (!token.isNull())
            lastToken = token;
        i = j;
    }
    return out;
}

QString ExpandUserText(const QString& text, TDateTime now, const QString& dateFormat,
                       const QString& timeFormat, bool richText)
{
    QString s = text;
    if (richText)
        s = StringReplaceEx(s, QStringLiteral("\\n"), QStringLiteral("\r\n"), true);
    s = StringReplaceEx(s, QStringLiteral("%DATE%"), FormatDateTimeText(dateFormat, now), true);
    s = StringReplaceEx(s, QStringLiteral("%TIME%"), FormatDateTimeText(timeFormat, now), true);
    return s;
}

QString JoinLines(const QString& text)
{
    // The result is never longer than the text: a run of line breaks gives
    // at most one blank.
    QString out(text.size(), Qt::Uninitialized);
    QChar* const begin = out.data();
    QChar* to = begin;
    const QChar* from = text.constData();
    const QChar* const end = from + text.size();
    auto isBreak = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    auto isBlankOrTab = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < end) {
        if (!isBreak(*from)) {
            *to++ = *from++;
            continue;
        }
        // A run of line breaks counts as one; the character after the run
        // decides with the one before it.
        while (from < end && isBreak(*from))
            ++from;
        const bool lastIsBlank = to > begin && isBlankOrTab(to[-1]);
        const bool nextIsBlank = from < end && isBlankOrTab(*from);
        if (!lastIsBlank && !nextIsBlank)
            *to++ = QLatin1Char(' ');
    }
    out.truncate(to - begin);
    return out;
}

namespace {

// The lines of a text: CR LF, CR or LF end a line; a final line end starts
// no further line.
QList<QStringView> splitLines(const QString& text)
{
    QList<QStringView> lines;
    const QChar* const data = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = data[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(QStringView(data + start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < size && data[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(QStringView(data + start, size - start));
    return lines;
}

// Orders the different lines of a text once: the rank of a line is the
// number of groups of equal lines sorting before it. ICU's sort keys order
// texts as its comparison does, except that QCollator puts an empty text
// before everything, also before a text of ignored characters only.
class LineRanks
{
public:
    LineRanks(const QList<QStringView>& lines, bool ascending)
    {
        QHash<QStringView, qsizetype> distinct;
        distinct.reserve(lines.size());
        lineToDistinct_.reserve(lines.size());
        for (const QStringView line : lines) {
            auto it = distinct.constFind(line);
            if (it == distinct.constEnd()) {
                it = distinct.insert(line, texts_.size());
                texts_.append(line);
            }
            lineToDistinct_.append(*it);
        }

        // Ascending ignores case; descending tells lines apart by case.
        QCollator collator{QLocale()};
        collator.setCaseSensitivity(ascending ? Qt::CaseInsensitive : Qt::CaseSensitive);
        // The C locale compares the texts themselves (its sort keys would
        // not ignore case); without a working collator all keys are equal.
        const bool useKeys =
            collator.locale().language() != QLocale::C &&
            collator.sortKey(QStringLiteral("a")).compare(collator.sortKey(QStringLiteral("b"))) != 0;
        if (useKeys) {
            keys_.reserve(texts_.size());
            for (const QStringView text : texts_)
                keys_.append(collator.sortKey(text.toString()));
        }
        auto compare = [&](qsizetype a, qsizetype b) {
            if (!useKeys)
                return collator.compare(texts_.at(a), texts_.at(b));
            if (texts_.at(a).isEmpty())
                return texts_.at(b).isEmpty() ? 0 : -1;
            if (texts_.at(b).isEmpty())
                return 1;
            return keys_.at(a).compare(keys_.at(b));
        };
        auto less = [&](qsizetype a, qsizetype b) {
            return ascending ? compare(a, b) < 0 : compare(b, a) < 0;
        };

        QList<qsizetype> order(texts_.size());
        for (qsizetype i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), less);
        ranks_.resize(texts_.size());
        qsizetype rank = 0;
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (i > 0 && less(order.at(i - 1), order.at(i)))
                ++rank;
            ranks_[order.at(i)] = rank;
        }
    }

    qsizetype rankOfLine(qsizetype line) const { return ranks_.at(lineToDistinct_.at(line)); }

private:
    QList<QStringView> texts_;
    QList<qsizetype> lineToDistinct_;
    QList<QCollatorSortKey> keys_;
    QList<qsizetype> ranks_;
};

} // namespace

namespace {

// The lines of text sorted, each followed by lineEnd; when the text did not
// end with a line break, leading and trailing blanks and line breaks of the
// result are left out.
QString sortLines(const QString& text, bool ascending, QLatin1String lineEnd)
{
    const bool endsWithBreak = text.endsWith(QLatin1String("\r\n"));
    const QList<QStringView> lines = splitLines(text);
    const LineRanks ranks(lines, ascending);
    // Equal lines keep their order.
    QList<qsizetype> order(lines.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&ranks](qsizetype a, qsizetype b) {
        return ranks.rankOfLine(a) < ranks.rankOfLine(b);
    });

    qsizetype length = 0;
    for (const QStringView line : lines)
        length += line.size() + lineEnd.size();
    QString out;
    out.reserve(length);
    for (const qsizetype line : order) {
        out += lines.at(line);
        out += lineEnd;
    }
    if (!endsWithBreak) {
        // Trimmed in place: a long result is not copied once more.
        qsizetype end = out.size();
        while (end > 0 && out.at(end - 1).unicode() <= 32)
            --end;
        out.truncate(end);
        qsizetype begin = 0;
        while (begin < out.size() && out.at(begin).unicode() <= 32)
            ++begin;
        out.remove(0, begin);
    }
    return out;
}

} // namespace

QString SortLines(const QString& text, bool ascending)
{
    return sortLines(text, ascending, QLatin1String("\r\n"));
}

namespace {

// The paragraph format of each paragraph of a selection, with the list it
// belongs to, to give the paragraphs of a text put in its place.
struct ParagraphShape
{
    int formatIndex = -1;
    QTextBlockFormat format; // the list's object index included
    int listIndex = -1;
};

struct ParagraphShapes
{
    QList<ParagraphShape> paragraphs;
    std::map<int, QTextListFormat> listFormats;
};

// True when no frame or table stands between the first and the last
// paragraph, so that all of them share the first one's frame or cell.
bool shareOnePlace(const QTextBlock& first, const QTextBlock& last)
{
    const qvrichtext::TextPlace place = qvrichtext::PlaceOf(first);
    if (!(qvrichtext::PlaceOf(last) == place))
        return false;
    const int from = first.position();
    const int to = last.position();
    for (const QTextFrame* child : place.frame->childFrames()) {
        if (child->firstPosition() <= to && child->lastPosition() >= from)
            return false;
    }
    return true;
}

ParagraphShapes paragraphShapes(const QTextCursor& cursor)
{
    ParagraphShapes shapes;
    const QList<QTextBlock> blocks = SelectedParagraphs(cursor);
    // Paragraphs of table cells or frames besides the text keep to what Qt
    // makes of them.
    if (cursor.hasComplexSelection() || blocks.isEmpty() || !shareOnePlace(blocks.first(), blocks.last()))
        return shapes;
    shapes.paragraphs.reserve(blocks.size());
    for (const QTextBlock& block : blocks) {
        ParagraphShape shape;
        shape.formatIndex = block.blockFormatIndex();
        shape.format = block.blockFormat();
        if (const QTextList* list = block.textList()) {
            shape.listIndex = list->objectIndex();
            if (!shapes.listFormats.count(shape.listIndex))
                shapes.listFormats.emplace(shape.listIndex, list->format());
        } else if (shape.format.objectIndex() != -1) {
            shape.format.setObjectIndex(-1);
        }
        shapes.paragraphs.append(shape);
    }
    return shapes;
}

// Gives the paragraphs from `block` on, one after the other, the shapes of
// the paragraphs that stood there; those beyond the last shape take it.
// A list left without paragraphs meanwhile (Qt drops it then) is made
// again.
void restoreParagraphShapes(QTextDocument* doc, QTextBlock block, int count, const ParagraphShapes& shapes)
{
    if (shapes.paragraphs.isEmpty())
        return;
    std::map<int, QPointer<QTextList>> lists;
    for (const auto& [listIndex, listFormat] : shapes.listFormats)
        lists.emplace(listIndex, qobject_cast<QTextList*>(doc->object(listIndex)));
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) {
        const ParagraphShape& shape = shapes.paragraphs.at(qMin<qsizetype>(i, shapes.paragraphs.size() - 1));
        QTextList* wanted = shape.listIndex >= 0 ? lists[shape.listIndex].data() : nullptr;
        // Most paragraphs of a long text already are as they were: the same
        // format in the document's table of formats, the list included.
        if (block.blockFormatIndex() == shape.formatIndex &&
            (shape.listIndex < 0 || (wanted && wanted->objectIndex() == shape.listIndex)))
            continue;
        QTextBlockFormat format = shape.format;
        format.setObjectIndex(wanted ? wanted->objectIndex() : -1);
        if (block.blockFormat() == format && (shape.listIndex < 0 || wanted))
            continue;
        QTextCursor blockCursor(block);
        if (wanted) {
            if (block.textList() != wanted)
                wanted->add(block);
            blockCursor.setBlockFormat(format);
            continue;
        }
        if (QTextList* list = block.textList())
            list->remove(block);
        blockCursor.setBlockFormat(format);
        if (shape.listIndex >= 0)
            lists[shape.listIndex] = blockCursor.createList(shapes.listFormats.at(shape.listIndex));
    }
}

// With `wholeLines` the change gets the line break that ends a selection
// up to the start of a paragraph, and the break it gives back for it stays
// where it was; otherwise the text ends before that break.
bool replaceSelectionText(QVRichEdit* editor, const std::function<QString(const QString&)>& change,
                          bool wholeLines)
{
    if (!Editable(editor))
        return false;
    // The whole selection is rebuilt in one edit; on a long note it is laid
    // out afterwards from the top as far as the view needs it, not down to
    // the caret, and the view stays where it was.
    const ViewKeepingLayoutPause pause(editor);
    QString result;
    if (wholeLines)
        result = change(editor->selectedPlainText());
    QTextCursor cursor = editor->textCursor();
    QTextDocument* doc = cursor.document();
    // A selection up to the start of a paragraph (a triple click, Shift+Down
    // from a paragraph's start) holds nothing of that paragraph: its line
    // break before it stays, and so does the paragraph with its own format.
    const QList<QTextBlock> touched = SelectedBlocks(cursor);
    if (touched.size() > 1 && touched.last().position() == cursor.selectionEnd() &&
        doc->characterAt(cursor.selectionEnd() - 1) == QChar::ParagraphSeparator) {
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd() - 1;
        const bool forwards = cursor.position() > cursor.anchor();
        cursor.setPosition(forwards ? start : end);
        cursor.setPosition(forwards ? end : start, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        if (wholeLines && result.endsWith(QLatin1Char('\n')))
            result.chop(result.endsWith(QLatin1String("\r\n")) ? 2 : 1);
    }
    if (!wholeLines)
        result = change(editor->selectedPlainText());
    result = cleanInsertText(result);
    // The paragraphs of the text take the formats and lists of the ones
    // they replace, in their order, instead of all taking that of the last
    // one, which Qt leaves when the selection is removed.
    const ParagraphShapes shapes = paragraphShapes(cursor);
    const int firstParagraph = doc->findBlock(cursor.selectionStart()).blockNumber();
    cursor.beginEditBlock();
    // The result takes the format of the first selected character.
    QTextCharFormat format = cursor.charFormat();
    if (cursor.hasSelection()) {
        QTextCursor first(cursor.document());
        first.setPosition(cursor.selectionStart());
        first.setPosition(cursor.selectionStart() + 1, QTextCursor::KeepAnchor);
        format = first.charFormat();
    }
    format = withoutLink(format);
    cursor.insertText(result, format);
    restoreParagraphShapes(doc, doc->findBlockByNumber(firstParagraph),
                           int(result.count(QLatin1Char('\n'))) + 1, shapes);
    cursor.endEditBlock();
    editor->setTextCursor(cursor);
    return true;
}

} // namespace

bool JoinSelectedLines(QVRichEdit* editor)
{
    return replaceSelectionText(editor, JoinLines, false);
}

bool SortSelectedLines(QVRichEdit* editor, bool ascending)
{
    // The lines are made to end as the editor makes paragraphs: the same
    // text as SortLines gives, without turning each line end back.
    return replaceSelectionText(
        editor, [ascending](const QString& text) { return sortLines(text, ascending, QLatin1String("\n")); },
        true);
}

namespace {

// Splits the paragraph at the caret unless the caret stands at its start,
// so the caret ends at the start of a paragraph.
void startParagraphAtCaret(QTextCursor& cursor)
{
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    if (!cursor.atBlockStart())
        cursor.insertBlock();
}

} // namespace

bool InsertHorizontalLine(QVRichEdit* editor)
{
    if (!Editable(editor))
        return false;
    QTextCursor cursor = editor->textCursor();
    cursor.beginEditBlock();
    startParagraphAtCaret(cursor);
    // An empty paragraph of its own carries the line; the caret goes on in
    // the paragraph after it.
    cursor.insertBlock();
    QTextCursor line = cursor;
    line.movePosition(QTextCursor::PreviousBlock);
    QTextBlockFormat format;
    format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                       QTextLength(QTextLength::PercentageLength, 100));
    line.setBlockFormat(format);
    cursor.endEditBlock();
    editor->setTextCursor(cursor);
    return true;
}

bool InsertPageBreak(QVRichEdit* editor)
{
    if (!Editable(editor))
        return false;
    QTextCursor cursor = editor->textCursor();
    cursor.beginEditBlock();
    startParagraphAtCaret(cursor);
    if (cursor.block().previous().isValid() || cursor.block().length() > 1) {
        QTextBlockFormat format;
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.mergeBlockFormat(format);
    }
    cursor.endEditBlock();
    editor->setTextCursor(cursor);
    return true;
}

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

namespace {

PictureFetcher& pictureFetcher()
{
    static PictureFetcher fetcher;
    return fetcher;
}

bool fetchPicture(const QString& url, QByteArray& data)
{
    if (pictureFetcher())
        return pictureFetcher()(url, data);
    TDownloadLimits limits;
    limits.maxBytes = MaxPictureBytes;
    return DownloadUrl(url, data, true, limits);
}

bool hasPictureExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    static const QStringList accepted = {QStringLiteral("gif"), QStringLiteral("jpg"), QStringLiteral("png"),
                                         QStringLiteral("bmp"), QStringLiteral("ico")};
    return accepted.contains(suffix);
}

// A file's bytes when it is an existing regular file of a picture's size.
QByteArray readPictureFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isAbsolute() || !info.exists() || !info.isFile() ||
        info.size() > MaxPictureBytes)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(MaxPictureBytes + 1);
}

QByteArray decodable(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > MaxPictureBytes)
        return {};
    return qvrichtext::DecodeImage(bytes).isNull() ? QByteArray() : bytes;
}

QByteArray mimeOfFormat(const QByteArray& format)
{
    if (format == "ico")
        return "image/x-icon";
    return "image/" + (format.isEmpty() ? QByteArray("png") : format);
}

// The location as a local path when it names one (a file URL or an
// absolute path); empty otherwise.
QString localPathOf(const QString& location)
{
    if (IsFileUrl(location))
        return FileUrlToPath(location);
    if (location.startsWith(QLatin1Char('/')))
        return location;
    return {};
}

// A relative location of an HTML file names a file beside it, as a browser
// reads it (percent escapes or plain blanks, "..", a query or fragment
// dropped); it comes back as a file URL. Other locations are returned as
// they are.
QString locationBeside(const QString& folder, const QString& location)
{
    const QUrl url(location);
    if (folder.isEmpty() || location.isEmpty() || location.startsWith(QLatin1Char('/')) || !url.isValid() ||
        !url.isRelative())
        return location;
    const QUrl resolved = QUrl::fromLocalFile(IncludeTrailingSlash(folder))
                              .resolved(url)
                              .adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (!resolved.isLocalFile() || !resolved.host().isEmpty())
        return location;
    return resolved.toString(QUrl::FullyEncoded);
}

} // namespace

void SetPictureFetcher(PictureFetcher fetcher)
{
    pictureFetcher() = std::move(fetcher);
}

QByteArray LoadPictureBytes(const QString& location)
{
    const QString trimmed = location.trimmed();
    if (IsHttpUrl(trimmed)) {
        if (!hasPictureExtension(QUrl(trimmed).path()))
            return {};
        QByteArray data;
        if (!fetchPicture(trimmed, data))
            return {};
        return decodable(data);
    }
    const QString path = localPathOf(trimmed);
    if (path.isEmpty() || !hasPictureExtension(path))
        return {};
    return decodable(readPictureFile(path));
}

bool InsertPictureFile(QVRichEdit* editor, const QString& fileName)
{
    if (!Editable(editor))
        return false;
    const QByteArray bytes = decodable(readPictureFile(fileName));
    if (bytes.isEmpty())
        return false;
    QTextCursor cursor = editor->textCursor();
    if (!qvrichtext::InsertImageData(cursor, bytes))
        return false;
    editor->setTextCursor(cursor);
    return true;
}

QSizeF SelectedPictureSize(const QVRichEdit* editor)
{
    const QTextImageFormat format = editor->selectedImage();
    if (!format.isValid())
        return {};
    return qvrichtext::ImageDisplaySize(*editor->document(), format);
}

QSizeF SelectedPictureNaturalSize(const QVRichEdit* editor)
{
    QTextImageFormat format = editor->selectedImage();
    if (!format.isValid())
        return {};
    format.clearProperty(QTextFormat::ImageWidth);
    format.clearProperty(QTextFormat::ImageHeight);
    return qvrichtext::ImageDisplaySize(*editor->document(), format);
}

bool ResizeSelectedPicture(QVRichEdit* editor, QSizeF size)
{
    if (!Editable(editor))
        return false;
    QTextImageFormat format = editor->selectedImage();
    if (!format.isValid())
        return false;
    if (size.width() <= 0 || size.height() <= 0) {
        format.clearProperty(QTextFormat::ImageWidth);
        format.clearProperty(QTextFormat::ImageHeight);
    } else {
        format.setWidth(qMin(size.width(), 20000.0));
        format.setHeight(qMin(size.height(), 20000.0));
    }
    QTextCursor cursor = editor->textCursor();
    cursor.setCharFormat(format);
    return true;
}

namespace {

// EmbedHtmlPictures; standIn, when given, is the data URL of the picture
// that takes the place of the HTML's picture when the HTML names exactly
// one and it cannot be loaded.
QString embedHtmlPictures(const QString& html, const QString& baseFolder, const QString& standIn)
{
    static const QRegularExpression image(
        QStringLiteral("(<img\\b[^>]*?\\bsrc\\s*=\\s*)(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    // A paste must not hang on a page full of unreachable pictures: the
    // downloads of one paste get one minute together.
    QDeadlineTimer deadline(60000);
    QHash<QString, QString> embedded; // location -> data URL (empty: refused)
    QString out;
    qsizetype last = 0;
    QList<QRegularExpressionMatch> matches;
    for (auto it = image.globalMatch(html); it.hasNext();)
        matches.append(it.next());
    for (const QRegularExpressionMatch& match : matches) {
        QString location = match.captured(3);
        if (location.isEmpty())
            location = match.captured(4);
        if (location.isEmpty())
            location = match.captured(5);
        location.replace(QLatin1String("&amp;"), QLatin1String("&"));
        if (location.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
            continue;
        auto found = embedded.find(location);
        if (found == embedded.end()) {
            QString dataUrl;
            if (!IsHttpUrl(location) || !deadline.hasExpired()) {
                const QByteArray bytes = LoadPictureBytes(locationBeside(baseFolder, location));
                if (!bytes.isEmpty()) {
                    QByteArray format;
                    qvrichtext::DecodeImage(bytes, &format);
                    dataUrl = qvrichtext::ImageDataUrl(bytes, mimeOfFormat(format));
                }
            }
            if (dataUrl.isEmpty() && matches.size() == 1)
                dataUrl = standIn;
            found = embedded.insert(location, dataUrl);
        }
        if (found.value().isEmpty())
            continue;
        out += QStringView(html).mid(last, match.capturedStart(2) - last);
        out += QLatin1Char('"') + found.value() + QLatin1Char('"');
        last = match.capturedEnd(2);
    }
    if (last == 0)
        return html;
    out += QStringView(html).mid(last);
    return out;
}

} // namespace

QString EmbedHtmlPictures(const QString& html, const QString& baseFolder)
{
    return embedHtmlPictures(html, baseFolder, QString());
}

// ---------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------

bool Copy(QVRichEdit* editor)
{
    if (!editor || !editor->hasSelection())
        return false;
    editor->copy();
    return true;
}

bool Cut(QVRichEdit* editor)
{
    if (!Editable(editor) || !editor->hasSelection())
        return false;
    editor->cut();
    return true;
}

bool SelectAll(QVRichEdit* editor)
{
    if (!editor)
        return false;
    editor->selectAll();
    return true;
}

namespace {

const char* const rtfTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

QByteArray rtfOf(const QMimeData* data)
{
    for (const char* type : rtfTypes)
        if (data->hasFormat(QLatin1String(type)))
            return data->data(QLatin1String(type));
    return {};
}

// Without fetching it: the menus ask at every opening, and a document with
// photos can make megabytes of RTF.
bool hasRtf(const QMimeData* data)
{
    return std::any_of(std::begin(rtfTypes), std::end(rtfTypes),
                       [data](const char* type) { return data->hasFormat(QLatin1String(type)); });
}

bool insertDocument(QVRichEdit* editor, QTextDocument& content)
{
    QTextCursor cursor = editor->textCursor();
    if (content.blockCount() != 1) {
        qvrichtext::InsertDocumentWithinNesting(cursor, &content);
        editor->setTextCursor(cursor);
        editor->ensureCursorVisible();
        return true;
    }
    // Letters of one paragraph go in among the letters at the caret, and
    // the paragraph there keeps its list and its form: at a paragraph's
    // start Qt gave it those of the pasted paragraph.
    QTextDocument* doc = editor->document();
    const int at = cursor.selectionStart();
    QTextCursor place(doc);
    place.setPosition(at);
    const QTextBlockFormat before = place.blockFormat();
    const QPointer<QTextList> list = place.currentList();
    const bool listed = list != nullptr;
    const QTextListFormat listFormat = listed ? list->format() : QTextListFormat();
    cursor.beginEditBlock();
    qvrichtext::InsertDocumentWithinNesting(cursor, &content);
    place.setPosition(at);
    if (place.blockFormat() != before || (place.currentList() != nullptr) != listed) {
        QTextBlockFormat restored = before;
        restored.setObjectIndex(list ? list->objectIndex() : -1);
        place.setBlockFormat(restored);
        if (listed && !list)
            place.createList(listFormat);
    }
    cursor.endEditBlock();
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    return true;
}

// HTML at the caret in the editor's font, with its pictures embedded
// (relative ones from baseFolder when given).
bool insertHtml(QVRichEdit* editor, const QString& html, const QString& baseFolder = QString(),
                const QString& standIn = QString())
{
    RichTextDocument content;
    content.setDefaultFont(editor->document()->defaultFont());
    if (!qvrichtext::ReadHtml(embedHtmlPictures(html, baseFolder, standIn), &content))
        return false;
    return insertDocument(editor, content);
}

QString textOfUrl(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

// Files dropped or copied in a file manager, each where the one before
// ended, in paragraphs of their own: a picture as a picture, a note, RTF,
// HTML or text file with its content; what cannot be inserted so (a folder,
// a file gone meanwhile, a binary file) as its path. A web address comes in
// as a link to it.
bool insertFiles(QVRichEdit* editor, const QList<QUrl>& urls)
{
    QTextCursor step(editor->document());
    step.beginEditBlock();
    for (qsizetype i = 0; i < urls.size(); ++i) {
        if (i > 0)
            InsertText(editor, QStringLiteral("\n"));
        if (!urls.at(i).isLocalFile()) {
            const QString address = urls.at(i).toString();
            QTextCursor cursor = editor->textCursor();
            cursor.insertText(address, linkFormat(urls.at(i).toString(QUrl::FullyEncoded)));
            editor->setTextCursor(cursor);
            EndLinkAtCaret(editor);
            continue;
        }
        const QString path = urls.at(i).toLocalFile();
        if (InsertPictureFile(editor, path) || InsertFile(editor, path))
            continue;
        InsertText(editor, path);
    }
    step.endEditBlock();
    return true;
}

bool insertMimeForm(QVRichEdit* editor, const QMimeData* data, PasteForm form)
{
    switch (form) {
    case PasteForm::Formatted: {
        // A picture copied in a browser comes as HTML that names it (a web
        // address that may need the browser's login, a "blob:" address
        // only the page knows) and as the picture itself: that picture
        // takes the place of one the HTML names but that cannot be loaded.
        QString standIn;
        if (data->hasImage()) {
            const QImage picture = qvariant_cast<QImage>(data->imageData());
            QByteArray png;
            QBuffer buffer(&png);
            if (!picture.isNull() && buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"))
                standIn = qvrichtext::ImageDataUrl(png, "image/png");
        }
        return insertHtml(editor, data->html(), QString(), standIn);
    }
    case PasteForm::Rtf: {
        RichTextDocument content;
        if (!qvrtf::ReadRtf(rtfOf(data), &content))
            return false;
        return insertDocument(editor, content);
    }
    case PasteForm::Picture: {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QTextCursor cursor = editor->textCursor();
        if (!qvrichtext::InsertImage(cursor, image))
            return false;
        editor->setTextCursor(cursor);
        return true;
    }
    case PasteForm::PlainText: {
        // A list of files alone (Qt would give it as escaped URLs) is
        // their paths.
        if (data->hasUrls() && !data->hasFormat(QStringLiteral("text/plain"))) {
            QStringList urls;
            for (const QUrl& url : data->urls())
                urls << textOfUrl(url);
            return InsertText(editor, urls.join(QLatin1String("\r\n")));
        }
        // A line of megabytes (a log or data file copied whole) as
        // paragraphs Qt lays out quickly.
        return InsertText(editor, qvrichtext::WithLongLinesBroken(data->text()));
    }
    case PasteForm::Best:
        break;
    }
    return false;
}

// A file's content at the caret, by what its bytes hold.
bool insertFileBytes(QVRichEdit* editor, const QByteArray& bytes, const QString& folder)
{
    switch (qvrichtext::DetectFormat(bytes)) {
    case qvrichtext::SourceFormat::Empty:
        return true;
    case qvrichtext::SourceFormat::Binary:
        return false;
    case qvrichtext::SourceFormat::PlainText:
        return InsertText(editor, qvrichtext::WithLongLinesBroken(qvrichtext::DecodeText(bytes)));
    case qvrichtext::SourceFormat::Html:
        // The pictures of an HTML file come with it, also those beside it.
        return insertHtml(editor, qvrichtext::DecodeHtml(bytes), folder);
    case qvrichtext::SourceFormat::Rvf:
    case qvrichtext::SourceFormat::Rtf: {
        RichTextDocument content;
        content.setDefaultFont(editor->document()->defaultFont());
        if (!qvrichtext::ReadRvf(bytes, &content))
            return false;
        return insertDocument(editor, content);
    }
    }
    return false;
}

} // namespace

QList<PasteForm> PasteForms(const QMimeData* data)
{
    QList<PasteForm> forms;
    if (!data)
        return forms;
    // Programs that offer both (LibreOffice, AbiWord, WPS) write their
    // documents more faithfully as RTF: their HTML leaves out indents, cell
    // backgrounds, strike-out and paragraph spacing, and adds blanks at the
    // ends of cells and list items. Browsers and Qt offer HTML only.
    if (hasRtf(data))
        forms << PasteForm::Rtf;
    if (data->hasHtml())
        forms << PasteForm::Formatted;
    if (data->hasImage())
        forms << PasteForm::Picture;
    if (data->hasText() || data->hasUrls())
        forms << PasteForm::PlainText;
    return forms;
}

bool InsertMimeData(QVRichEdit* editor, const QMimeData* data, PasteForm form)
{
    if (!Editable(editor) || !data)
        return false;
    QList<PasteForm> forms = PasteForms(data);
    if (form == PasteForm::Best && !forms.isEmpty() && forms.first() == PasteForm::PlainText &&
        data->hasUrls()) {
        bool inserted = false;
        editor->insertKeepingLayout(QVRichEdit::insertedSize(data),
                                    [&] { inserted = insertFiles(editor, data->urls()); });
        return inserted;
    }
    if (form != PasteForm::Best) {
        if (!forms.contains(form))
            return false;
        forms = {form};
    }
    // The richest form first; one that cannot be read (a damaged picture,
    // HTML nested too deeply) gives way to the next, down to the text.
    bool inserted = false;
    editor->insertKeepingLayout(QVRichEdit::insertedSize(data), [&] {
        for (qsizetype i = 0; i < forms.size() && !inserted; ++i)
            inserted = insertMimeForm(editor, data, forms.at(i));
    });
    return inserted;
}

bool Paste(QVRichEdit* editor, PasteForm form)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && InsertMimeData(editor, clipboard->mimeData(), form);
}

bool InsertFile(QVRichEdit* editor, const QString& fileName)
{
    if (!Editable(editor) || fileName.isEmpty())
        return false;
    // Only a regular file: a pipe or device would block the reading.
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() > qvrichtext::MaxNoteFileBytes)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A binary file (a film dropped by mistake) is told by its beginning,
    // before all of it is read.
    if (qvrichtext::DetectFormat(file.peek(64 * 1024)) == qvrichtext::SourceFormat::Binary)
        return false;
    const QByteArray bytes = file.read(qvrichtext::MaxNoteFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > qvrichtext::MaxNoteFileBytes)
        return false;
    bool inserted = false;
    editor->insertKeepingLayout(bytes.size(),
                                [&] { inserted = insertFileBytes(editor, bytes, info.absolutePath()); });
    return inserted;
}

bool CanPaste(const QVRichEdit* editor)
{
    if (!Editable(editor))
        return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && !PasteForms(clipboard->mimeData()).isEmpty();
}

// ---------------------------------------------------------------------------
// Links typed as text
// ---------------------------------------------------------------------------

QString UrlBeforeCaret(const QVRichEdit* editor, int* start)
{
    const QTextCursor cursor = editor->textCursor();
    if (cursor.hasSelection())
        return {};
    const QTextBlock block = cursor.block();
    const QString before = block.text().left(cursor.positionInBlock());
    qsizetype wordStart = before.size();
    while (wordStart > 0 && !before.at(wordStart - 1).isSpace() && before.at(wordStart - 1) != QChar::Nbsp &&
           before.at(wordStart - 1) != QChar::ObjectReplacementCharacter)
        --wordStart;
    QString word = before.mid(wordStart);
    // Opening punctuation before the address and closing after it are no
    // part of it.
    qsizetype lead = 0;
    while (lead < word.size() &&
           QStringLiteral("(<[\"'\u2018\u201A\u201C\u201E\u00AB\u00BB\u2039\u203A\uFF08\u300C")
               .contains(word.at(lead)))
        ++lead;
    word = TrimUrlInText(word.mid(lead));
    static const QLatin1String prefixes[] = {QLatin1String("http://"), QLatin1String("https://"),
                                             QLatin1String("ftp://"),  QLatin1String("file://"),
                                             QLatin1String("mailto:"), QLatin1String("www.")};
    for (const QLatin1String prefix : prefixes) {
        if (word.size() > prefix.size() && word.startsWith(prefix, Qt::CaseInsensitive)) {
            if (start)
                *start = block.position() + int(wordStart + lead);
            return word;
        }
    }
    return {};
}

bool LinkUrlBeforeCaret(QVRichEdit* editor)
{
    if (!Editable(editor))
        return false;
    int start = 0;
    const QString url = UrlBeforeCaret(editor, &start);
    if (url.isEmpty())
        return false;
    QTextCursor range(editor->document());
    range.setPosition(start);
    range.setPosition(start + int(url.size()), QTextCursor::KeepAnchor);
    bool alreadyLink = true;
    for (int position = start; position < start + int(url.size()) && alreadyLink; ++position) {
        QTextCursor one(editor->document());
        one.setPosition(position);
        one.setPosition(position + 1, QTextCursor::KeepAnchor);
        alreadyLink = one.charFormat().isAnchor() && !one.charFormat().anchorHref().isEmpty();
    }
    if (alreadyLink)
        return false;
    range.mergeCharFormat(linkFormat(
        url.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + url : url));
    EndLinkAtCaret(editor);
    return true;
}

void EndLinkAtCaret(QVRichEdit* editor)
{
    if (!editor || editor->hasSelection())
        return;
    QTextCharFormat format = editor->currentCharFormat();
    if (!format.isAnchor() && !format.hasProperty(QTextFormat::AnchorHref))
        return;
    format = withoutLink(format);
    format.setFontUnderline(false);
    format.clearForeground();
    editor->setCurrentCharFormat(format);
}

} // namespace richedit

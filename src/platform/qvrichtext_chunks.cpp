// Reading a large note's HTML on several threads.
//
// Qt's HTML reader is the slow part of opening a large note (about 1 s for
// 5 MB). The reader itself cannot be split, but the HTML Qt writes can: it
// is a flat run of top-level paragraphs, tables and lists. Between two
// top-level paragraphs Qt's reader carries no state from one to the next
// (the first one has put text into its block, no bookmark name waits for
// the next character, no list or table is open), so reading each run of
// paragraphs as a document of its own, with the same head and body tag, and
// joining the documents in order gives the same document as reading the
// whole text at once. Only such places are cut; a text with anything the
// scan below does not know is read as a whole.
#include "qvrichtext_p.h"

#include "qvrichtext.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QCoreApplication>
#include <QThread>

namespace qvrichtext::detail {

ElementNames::ElementNames(std::initializer_list<std::string_view> names) : names_(names)
{
    for (const std::string_view name : names_)
        longest_ = std::max(longest_, qsizetype(name.size()));
    std::sort(names_.begin(), names_.end());
}

bool ElementNames::contains(QStringView name) const
{
    char lower[32];
    if (name.isEmpty() || name.size() > longest_ || name.size() > qsizetype(sizeof lower))
        return false;
    for (qsizetype k = 0; k < name.size(); ++k) {
        const char16_t u = name[k].unicode();
        if (u >= 0x80)
            return false;
        lower[k] = char(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
    }
    return std::binary_search(names_.begin(), names_.end(), std::string_view(lower, size_t(name.size())));
}

qsizetype TagEnd(const QChar* s, qsizetype from, qsizetype to, bool lessThanEnds)
{
    char16_t quote = 0;
    for (qsizetype j = from; j < to; ++j) {
        const char16_t ch = s[j].unicode();
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (ch == '>' || (lessThanEnds && ch == '<')) {
            return j;
        }
    }
    return to;
}

namespace {

bool isNameChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t');
}

// Elements that never hold content and have no end tag.
bool isVoidElement(QStringView name)
{
    static const ElementNames names{"br",  "img",  "hr",   "meta", "link",  "input",
                                    "col", "area", "base", "wbr",  "param", "source"};
    return names.contains(name);
}

// Elements whose content is not HTML; the scan does not follow them.
bool isRawTextElement(QStringView name)
{
    static const ElementNames names{"style", "script", "textarea", "title", "xmp", "plaintext"};
    return names.contains(name);
}

// Elements that stay within a paragraph; anything else inside one may make
// Qt's reader end the paragraph early.
bool isInlineElement(QStringView name)
{
    static const ElementNames names{"span", "a",   "img",   "br",     "b",    "i",       "u",
                                    "s",    "sub", "sup",   "font",   "em",   "strong",  "code",
                                    "tt",   "big", "small", "strike", "del",  "ins",     "q",
                                    "cite", "kbd", "samp",  "var",    "abbr", "acronym", "nobr"};
    return names.contains(name);
}

// Whether "name" stands anywhere in text, in any case: a bookmark name
// may be among the attributes.
bool containsName(QStringView text)
{
    // Setting the 0x20 bit makes an ASCII capital small; no other
    // character becomes one of these letters.
    auto is = [](QChar c, char16_t small) { return (c.unicode() | 0x20) == small; };
    for (qsizetype k = 0; k + 3 < text.size(); ++k)
        if (is(text[k], 'n') && is(text[k + 1], 'a') && is(text[k + 2], 'm') && is(text[k + 3], 'e'))
            return true;
    return false;
}

bool isParagraph(QStringView name)
{
    return name.size() == 1 && (name[0] == QLatin1Char('p') || name[0] == QLatin1Char('P'));
}

// Finds, in order, the places in [from, to) where a top-level "<p" starts
// right after a top-level paragraph that holds text and no bookmark name.
// The scan fails when the body holds anything it does not follow (comments,
// raw text, end tags that close something else, paragraphs inside
// paragraphs, elements left open); then no cut of it may be used.
class SafeCutScan
{
public:
    SafeCutScan(const QString& html, qsizetype from, qsizetype to) : s_(html.constData()), i_(from), to_(to)
    {
    }

    // The first safe place at or after `at`, scanning on only as far as
    // that; -1 when the body has none or the scan failed.
    qsizetype nextCut(qsizetype at)
    {
        qsizetype cut = -1;
        while (step(&cut))
            if (cut >= at)
                return cut;
        return -1;
    }

    // Scans the rest of the body: whether the scan followed all of it.
    bool finish()
    {
        qsizetype cut = -1;
        while (step(&cut)) {
        }
        return !failed_ && open_.empty();
    }

private:
    bool fail()
    {
        failed_ = true;
        return false;
    }

    // Reads one character or one tag; false at the end of the body or where
    // the scan failed. *cut is set where a safe place starts.
    bool step(qsizetype* cut)
    {
        *cut = -1;
        if (failed_ || i_ >= to_)
            return false;
        if (s_[i_] != QLatin1Char('<')) {
            // The run of text up to the next tag.
            for (; i_ < to_; ++i_) {
                const QChar c = s_[i_];
                if (c == QLatin1Char('<'))
                    break;
                if (c == QLatin1Char('>'))
                    return fail();
                if (inEntity_) {
                    if (c == QLatin1Char(';') || !(isNameChar(c) || c == QLatin1Char('#')))
                        inEntity_ = false;
                } else if (c == QLatin1Char('&')) {
                    inEntity_ = true;
                } else if (!isBlank(c)) {
                    if (open_.empty())
                        lastWasSafeParagraph_ = false; // text outside any paragraph
                    else
                        paragraphHasText_ = true;
                }
            }
            return true;
        }
        inEntity_ = false;
        const qsizetype i = i_;
        if (i + 1 >= to_)
            return fail();
        const bool closing = s_[i + 1] == QLatin1Char('/');
        qsizetype j = i + (closing ? 2 : 1);
        const qsizetype nameStart = j;
        while (j < to_ && isNameChar(s_[j]))
            ++j;
        if (j == nameStart)
            return fail(); // a comment, a declaration or a stray "<"
        const QStringView name(s_ + nameStart, j - nameStart);
        j = TagEnd(s_, j, to_, true);
        if (j >= to_ || s_[j] == QLatin1Char('<'))
            return fail();
        const QStringView tag(s_ + i, j + 1 - i);
        const bool selfClosing = s_[j - 1] == QLatin1Char('/');
        if (isRawTextElement(name))
            return fail();
        if (closing) {
            if (open_.empty() || open_.back().compare(name, Qt::CaseInsensitive) != 0)
                return fail();
            open_.pop_back();
            if (open_.empty())
                lastWasSafeParagraph_ = isParagraph(name) && paragraphHasText_ && !paragraphHasName_;
        } else {
            if (open_.empty()) {
                if (isParagraph(name) && lastWasSafeParagraph_)
                    *cut = i;
                lastWasSafeParagraph_ = false;
                paragraphHasText_ = false;
                paragraphHasName_ = false;
            } else if (!isInlineElement(name) && std::any_of(open_.begin(), open_.end(), isParagraph)) {
                return fail(); // Qt's reader may close the paragraph first
            }
            if (containsName(tag))
                paragraphHasName_ = true;
            if (!selfClosing && !isVoidElement(name))
                open_.push_back(name);
        }
        i_ = j + 1;
        return true;
    }

    const QChar* s_;
    qsizetype i_;
    const qsizetype to_;
    std::vector<QStringView> open_;
    bool lastWasSafeParagraph_ = false;
    bool paragraphHasText_ = false;
    bool paragraphHasName_ = false;
    bool inEntity_ = false;
    bool failed_ = false;
};

struct Chunk
{
    QString html;
    QTextBlockFormat firstBlockFormat;
    QTextCharFormat firstCharFormat;
    QTextDocumentFragment content;
    std::atomic<bool> read{false};
};

// The settings of doc that can change what its HTML reader makes.
struct ReaderSettings
{
    QFont font;
    QString styleSheet;
    QUrl baseUrl;
    qreal indentWidth = 40;

    void apply(QTextDocument* doc) const
    {
        doc->setDefaultFont(font);
        doc->setDefaultStyleSheet(styleSheet);
        doc->setBaseUrl(baseUrl);
        doc->setIndentWidth(indentWidth);
    }
};

void readChunk(Chunk* chunk, const ReaderSettings& settings)
{
    RichTextDocument doc;
    doc.setUndoRedoEnabled(false);
    settings.apply(&doc);
    doc.setHtml(chunk->html);
    chunk->html.clear();
    const QTextBlock first = doc.begin();
    chunk->firstBlockFormat = first.blockFormat();
    chunk->firstCharFormat = first.charFormat();
    chunk->content = QTextDocumentFragment(&doc);
    // The fragment's own document makes its lists and tables as objects
    // when they are first asked for, as children of that document, which
    // belongs to this thread: copy it once here so they exist before the
    // application's thread copies it into the note.
    QTextDocument scratch;
    scratch.setUndoRedoEnabled(false);
    QTextCursor(&scratch).insertFragment(chunk->content);
}

} // namespace

bool MayReadInChunks(const QString& html, const ChunkLimits& limits)
{
    // A reader that already runs beside others (the global search) keeps
    // to its own thread.
    return html.size() >= 2 * limits.minChunkChars && QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool SetHtmlInChunks(QTextDocument* doc, const QString& html, const ChunkLimits& limits)
{
    if (!doc || !MayReadInChunks(html, limits))
        return false;
    const qsizetype bodyTag = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (bodyTag < 0)
        return false;
    // Only what Qt wrote itself: its mark makes its reader keep white space
    // as the editor does, the same in every chunk.
    if (!QStringView(html).left(bodyTag).contains(QLatin1String("<meta name=\"qrichtext\" content=\"1\"")))
        return false;
    const qsizetype bodyStart = html.indexOf(QLatin1Char('>'), bodyTag) + 1;
    const qsizetype bodyEnd = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    if (bodyStart <= 0 || bodyEnd < bodyStart)
        return false;

    // More chunks than threads: the first chunks are joined while later
    // ones are still read, and a slow chunk holds up less. One processor is
    // left to this thread, which scans the body and joins the chunks.
    const int threads = limits.threads != 0 ? std::max(limits.threads, 0)
                                            : std::clamp(QThread::idealThreadCount() - 1, 1, 16);
    int wanted = limits.maxChunks > 0 ? limits.maxChunks : 8 * std::max(threads, 1);
    wanted = int(std::min<qsizetype>(wanted, (bodyEnd - bodyStart) / std::max<qsizetype>(1, limits.minChunkChars)));
    if (wanted < 2)
        return false;

    const QStringView head = QStringView(html).left(bodyStart);
    const QStringView tail = QStringView(html).mid(bodyEnd);
    ReaderSettings settings;
    settings.font = doc->defaultFont();
    settings.styleSheet = doc->defaultStyleSheet();
    settings.baseUrl = doc->baseUrl();
    settings.indentWidth = doc->indentWidth();

    // Chunks below `published` are ready to be read (the first is this
    // thread's own); the closed bit says no more will come. Whichever worker
    // is free reads the next chunk in order, as soon as it is published:
    // the reading starts while the rest of the body is still scanned.
    std::vector<Chunk> chunks(static_cast<size_t>(wanted));
    constexpr size_t closedBit = size_t(1) << (sizeof(size_t) * 8 - 1);
    std::atomic<size_t> published{1};
    std::atomic<size_t> nextChunk{1};
    auto readNext = [&]() {
        const size_t k = nextChunk.fetch_add(1);
        for (size_t state = published.load(std::memory_order_acquire); k >= (state & ~closedBit);
             state = published.load(std::memory_order_acquire)) {
            if (state & closedBit)
                return false;
            published.wait(state, std::memory_order_acquire);
        }
        readChunk(&chunks[k], settings);
        chunks[k].read.store(true, std::memory_order_release);
        chunks[k].read.notify_one();
        return true;
    };
    std::vector<std::thread> workers;
    const size_t wantedWorkers = std::min<size_t>(chunks.size() - 1, size_t(threads));
    workers.reserve(wantedWorkers);
    try {
        while (workers.size() < wantedWorkers)
            workers.emplace_back([&readNext]() {
                while (readNext()) {
                }
            });
    } catch (const std::system_error&) {
        // No more threads to be had: those started read everything.
    }
    auto publish = [&](size_t count, bool last) {
        published.store(count | (last ? closedBit : 0), std::memory_order_release);
        published.notify_all();
    };
    auto stopWorkers = [&](size_t count) {
        publish(count, true);
        for (std::thread& worker : workers)
            worker.join();
    };

    // Cut at the first safe place after each even share of the body; the
    // first chunk, which this thread reads before it can join any other,
    // gets a quarter share only.
    SafeCutScan scan(html, bodyStart, bodyEnd);
    std::vector<qsizetype> bounds{bodyStart};
    const qsizetype firstShare = (bodyEnd - bodyStart) / wanted / 4;
    const qsizetype share = (bodyEnd - bodyStart - firstShare) / (wanted - 1);
    auto makeChunk = [&](size_t k) {
        const QStringView body = QStringView(html).mid(bounds[k], bounds[k + 1] - bounds[k]);
        chunks[k].html.reserve(head.size() + body.size() + tail.size());
        chunks[k].html.append(head).append(body).append(tail);
    };
    for (int k = 1; k < wanted; ++k) {
        const qsizetype target = bodyStart + firstShare + (k - 1) * share;
        const qsizetype cut = scan.nextCut(std::max(target, bounds.back() + 1));
        if (cut < 0)
            break;
        bounds.push_back(cut);
        if (k >= 2) {
            makeChunk(size_t(k - 1));
            publish(size_t(k), false);
        }
    }
    bounds.push_back(bodyEnd);
    const size_t count = bounds.size() - 1;
    if (count >= 2) {
        makeChunk(count - 1);
        publish(count, false);
    }
    // What is read so far is of no use unless the scan follows the whole
    // body.
    if (count < 2 || !scan.finish()) {
        stopWorkers(count);
        return false;
    }
    publish(count, true);
    makeChunk(0);
    doc->setHtml(chunks[0].html);
    chunks[0].html.clear();

    // Each chunk starts with a paragraph of its own: a new block with the
    // formats that paragraph got, then the rest as it was read. A chunk is
    // joined as soon as it and those before it are read.
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (size_t k = 1; k < count; ++k) {
        // Without a worker this thread reads every chunk itself.
        while (!chunks[k].read.load(std::memory_order_acquire)) {
            if (!workers.empty() || !readNext())
                chunks[k].read.wait(false, std::memory_order_acquire);
        }
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock(chunks[k].firstBlockFormat, chunks[k].firstCharFormat);
        cursor.insertFragment(chunks[k].content);
        chunks[k].content = QTextDocumentFragment();
    }
    for (std::thread& worker : workers)
        worker.join();
    cursor.endEditBlock();
    return true;
}

} // namespace qvrichtext::detail

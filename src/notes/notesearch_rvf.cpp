// The paragraphs of a ".rvf" note taken straight from its HTML, for the
// global search: building a QTextDocument costs many times more than reading
// the text. Only the plain form QTextDocument::toHtml() writes for a document
// of formatted paragraphs is read here (the standard head, then paragraphs
// holding text, spans, links and line breaks); anything else (tables, lists,
// pictures, headings, other entities, unusual characters or styles) is left
// to the document, so what comes out is always exactly its block texts.
#include "notesearch.h"

#include <QStringDecoder>

#include "qvrichtext.h"

namespace {

// What Qt's writer puts before "<body": the same for every document.
const QString& standardHead()
{
    static const QString head = [] {
        RichTextDocument doc;
        const QString html = doc.toHtml();
        return html.left(html.indexOf(QLatin1String("<body")));
    }();
    return head;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t');
}

// A character that stands in a paragraph as it is, with no special
// treatment by the HTML reader or the note reader.
bool isPlainCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0xA0)
        return (u >= 0x20 && u < 0x7F) || u == '\t';
    if (u == QChar::Nbsp)
        return true;
    if (c.isSpace())
        return false;
    return u != 0x2060 && u != 0xFEFF && u != 0xFFFC && !qvrichtext::IsNoncharacter(u);
}

// A character folded as Qt's case-insensitive comparisons fold it, the
// common ASCII ones without a table look-up.
char16_t folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u;
    return c.toCaseFolded().unicode();
}

// Whether the lower-case ASCII needle stands at `at`, ignoring case.
bool foldedAt(QStringView text, qsizetype at, QStringView needle)
{
    if (at + needle.size() > text.size())
        return false;
    for (qsizetype k = 0; k < needle.size(); ++k)
        if (folded(text[at + k]) != needle[k].unicode())
            return false;
    return true;
}

class RvfReader
{
public:
    explicit RvfReader(QStringView html) : s_(html) {}

    bool read(QStringList* paragraphs)
    {
        const QString& head = standardHead();
        if (head.isEmpty() || !s_.startsWith(head))
            return false;
        i_ = head.size();
        QStringView attributes;
        if (!readTag(u"body", &attributes) || !plainStyle(attributes))
            return false;
        QStringList out;
        while (true) {
            skipBlanks();
            if (s_.mid(i_).startsWith(u"</body>")) {
                i_ += 7;
                skipBlanks();
                if (s_.mid(i_) != u"</html>")
                    return false;
                break;
            }
            // Paragraphs mostly repeat the attributes of the one before:
            // those were checked already.
            bool empty = lastEmpty_;
            if (!lastP_.isEmpty() && s_.sliced(i_).startsWith(lastP_)) {
                i_ += lastP_.size();
            } else {
                const qsizetype tagStart = i_;
                if (!readTag(u"p", &attributes) || !plainStyle(attributes, &empty))
                    return false;
                lastP_ = s_.sliced(tagStart, i_ - tagStart);
                lastEmpty_ = empty;
            }
            QString paragraph;
            if (empty) {
                if (!s_.mid(i_).startsWith(u"<br /></p>"))
                    return false;
                i_ += 10;
            } else if (!readParagraph(paragraph)) {
                return false;
            }
            out.append(paragraph);
        }
        if (out.isEmpty())
            return false;
        *paragraphs = out;
        return true;
    }

private:
    void skipBlanks()
    {
        while (i_ < s_.size() && isBlank(s_[i_]))
            ++i_;
    }

    // An opening tag of the name at the current place, its attributes (the
    // text between the name and ">") given back.
    bool readTag(QStringView name, QStringView* attributes)
    {
        if (i_ >= s_.size() || s_[i_] != QLatin1Char('<') || !s_.mid(i_ + 1).startsWith(name))
            return false;
        qsizetype j = i_ + 1 + name.size();
        if (j >= s_.size() || (s_[j] != QLatin1Char(' ') && s_[j] != QLatin1Char('>')))
            return false;
        const qsizetype start = j;
        char16_t quote = 0;
        for (; j < s_.size(); ++j) {
            const char16_t c = s_[j].unicode();
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '<') {
                return false;
            } else if (c == '>') {
                break;
            }
        }
        if (j >= s_.size())
            return false;
        *attributes = s_.mid(start, j - start);
        i_ = j + 1;
        return true;
    }

    // Attributes that cannot hide text, change how blanks are read or carry
    // the note reader's own marks (one pass; names of properties in any
    // case). `empty` tells whether they mark an empty paragraph.
    static bool plainStyle(QStringView attributes, bool* empty = nullptr)
    {
        if (attributes.endsWith(QLatin1Char('/')))
            return false;
        bool emptyType = false;
        for (qsizetype i = 0; i < attributes.size(); ++i) {
            const char16_t u = attributes[i].unicode();
            if (u == 0x2060 || (u == '&' && i + 1 < attributes.size() && attributes[i + 1] == QLatin1Char('#')))
                return false;
            const char16_t f = folded(attributes[i]);
            if ((f == 'd' && foldedAt(attributes, i, u"display"))
                || (f == 'w' && foldedAt(attributes, i, u"white-space")))
                return false;
            if (u == '-' && attributes.mid(i).startsWith(u"-qt-paragraph-type:empty"))
                emptyType = true;
        }
        if (empty)
            *empty = emptyType;
        return true;
    }

    bool readEntity(QString& paragraph)
    {
        static const struct
        {
            const char16_t* name;
            char16_t c;
        } named[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}};
        const QStringView rest = s_.mid(i_);
        for (const auto& entity : named) {
            const QStringView text(entity.name);
            if (rest.startsWith(text)) {
                paragraph += QChar(entity.c);
                i_ += text.size();
                return true;
            }
        }
        // &#NNN; of a plain character of the first plane.
        if (!rest.startsWith(u"&#"))
            return false;
        qsizetype j = 2;
        uint value = 0;
        while (j < rest.size() && j < 8 && rest[j] >= QLatin1Char('0') && rest[j] <= QLatin1Char('9'))
            value = value * 10 + uint(rest[j++].unicode() - '0');
        if (j == 2 || j >= rest.size() || rest[j] != QLatin1Char(';') || value > 0xFFFF)
            return false;
        const QChar c{char16_t(value)};
        if (c.isSurrogate() || !isPlainCharacter(c) || (value >= 0x80 && value < 0xA0))
            return false;
        paragraph += c;
        i_ += j + 1;
        return true;
    }

    // The content of a paragraph up to and with its "</p>".
    bool readParagraph(QString& paragraph)
    {
        int depth = 0;
        QStringView attributes;
        while (i_ < s_.size()) {
            const QChar c = s_[i_];
            if (c == QLatin1Char('&')) {
                if (!readEntity(paragraph))
                    return false;
                continue;
            }
            if (c != QLatin1Char('<')) {
                if (!isPlainCharacter(c) && !(c.isHighSurrogate() && i_ + 1 < s_.size() && s_[i_ + 1].isLowSurrogate()))
                    return false;
                const qsizetype start = i_;
                const QChar* data = s_.data();
                const qsizetype size = s_.size();
                qsizetype j = i_;
                while (j < size) {
                    const char16_t u = data[j].unicode();
                    if (u >= 0x20 && u < 0x7F && u != '<' && u != '&') {
                        ++j;
                        continue;
                    }
                    if (u == '<' || u == '&' || !(isPlainCharacter(data[j]) || data[j].isSurrogate()))
                        break;
                    ++j;
                }
                i_ = j;
                // Surrogates come in pairs from valid UTF-8 and numeric
                // entities stop short of them.
                paragraph += s_.mid(start, i_ - start);
                continue;
            }
            const QStringView rest = s_.mid(i_);
            if (rest.startsWith(u"</p>")) {
                i_ += 4;
                return depth == 0;
            }
            if (rest.startsWith(u"<br />")) {
                paragraph += QChar(QChar::LineSeparator);
                i_ += 6;
                continue;
            }
            if (rest.startsWith(u"</span>") || rest.startsWith(u"</a>")) {
                if (--depth < 0)
                    return false;
                i_ += rest[2] == QLatin1Char('s') ? 7 : 4;
                continue;
            }
            if (!readTag(u"span", &attributes) && !readTag(u"a", &attributes))
                return false;
            if (!plainStyle(attributes) || ++depth > 64)
                return false;
        }
        return false;
    }

    QStringView s_;
    qsizetype i_ = 0;
    // The whole opening tag of the last paragraph read, and whether it
    // marks an empty one.
    QStringView lastP_;
    bool lastEmpty_ = false;
};

} // namespace

bool ExtractRvfParagraphs(const QByteArray& bytes, QStringList* paragraphs)
{
    const QByteArray header = QByteArray(qvrichtext::RvfHeaderName) + " 1\r\n";
    if (!bytes.startsWith(header))
        return false;
    const QByteArrayView body = QByteArrayView(bytes).sliced(header.size());
    if (body.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString html = decoder.decode(body);
    if (decoder.hasError())
        return false;
    return RvfReader(QStringView(html).trimmed()).read(paragraphs);
}

// The small HTML engine of the own controls' captions.
#include "myDrawHtm.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <functional>
#include <vector>

#include "html.h"
#include "mytool.h"
#include "mytool_forms.h"

namespace {

// One saved font state; the stack lives for one call.
struct TStyle
{
    QColor brushColor;
    QString fontName;
    int fontSize = 0;
    QColor fontColor;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// One leading and one trailing double quote removed.
QString unquoted(QString value)
{
    if (value.startsWith(QLatin1Char('"')))
        value.remove(0, 1);
    if (value.endsWith(QLatin1Char('"')))
        value.chop(1);
    return value;
}

TColor colorValue(const QString& value)
{
    return HexToColor(QString(value).remove(QLatin1Char('#')));
}

class HtmlLayout
{
public:
    HtmlLayout(QPainter& canvas, const QRect& rect, bool wordWrap, const QPoint& mouse, int margin, bool draw,
               TMyDrawHtmlInfo& info)
        : canvas(canvas), left(rect.left()), top(rect.top()), right(rect.left() + rect.width()), wordWrap(wordWrap),
          mouse(mouse), margin(margin), draw(draw), info(info)
    {
    }

    void run(const QString& source);

private:
    enum class Reading { TagName, AttributeName, AttributeValue };

    QPainter& canvas;
    const int left;
    const int top;
    const int right;
    const bool wordWrap;
    const QPoint mouse;
    const int margin;
    const bool draw;
    TMyDrawHtmlInfo& info;

    std::vector<TStyle> styles;
    QColor brushColor;
    bool brushSolid = false;
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int greatestWordHeight = 0;

    bool inLink = false;
    QString linkTarget;
    QPoint pieceStart;

    // The tag being read.
    QString tagName;
    QString attributeName;
    QString attributeValue;
    Reading reading = Reading::TagName;
    bool valueRead = false;
    bool inQuotes = false;
    bool closing = false;
    // The tag was opened or closed already: later blanks and its ">" only
    // apply attributes.
    bool tagHandled = false;

    QFontMetrics metrics() const { return canvas.fontMetrics(); }
    QColor fontColor() const { return canvas.pen().color(); }
    void setFontColor(const QColor& color) { canvas.setPen(color); }
    void changeFont(const std::function<void(QFont&)>& change)
    {
        QFont font = canvas.font();
        change(font);
        canvas.setFont(font);
    }

    void layoutWord(const QString& word);
    void endTagPart(bool atTagEnd);
    void openOrClose(int code);
    void applyAttribute(int code);
    void lineBreak();
    void testLinkPiece();
};

void HtmlLayout::run(const QString& source)
{
    info.Href.clear();
    info.Width = 0;
    brushColor = canvas.brush().color();
    brushSolid = false;
    canvas.setBrush(Qt::NoBrush);
    x = left + margin;
    y = top + margin;

    QString word;
    bool inTag = false;
    for (const QChar c : source) {
        if (!inTag) {
            if (c == QLatin1Char(' ')) {
                word.append(c);
                layoutWord(word);
                word.clear();
            } else if (c == QLatin1Char('<')) {
                layoutWord(word);
                word.clear();
                inTag = true;
                tagName.clear();
                attributeName.clear();
                attributeValue.clear();
                reading = Reading::TagName;
                valueRead = false;
                inQuotes = false;
                closing = false;
                tagHandled = false;
            } else {
                word.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('>')) {
            endTagPart(true);
            inTag = false;
            continue;
        }
        if (!inQuotes) {
            if (c == QLatin1Char(' ')) {
                endTagPart(false);
                continue;
            }
            if (c == QLatin1Char('=')) {
                reading = Reading::AttributeValue;
                attributeValue.clear();
                valueRead = true;
                continue;
            }
            if (c == QLatin1Char('/')) {
                closing = true;
                continue;
            }
        }
        if (c == QLatin1Char('"'))
            inQuotes = !inQuotes;
        switch (reading) {
        case Reading::TagName:
            tagName.append(c);
            break;
        case Reading::AttributeName:
            attributeName.append(c);
            break;
        case Reading::AttributeValue:
            attributeValue.append(c);
            break;
        }
    }
    // A tag still open at the end is dropped.
    if (!inTag)
        layoutWord(word);

    canvas.setBrush(QBrush(brushColor, Qt::SolidPattern));
    info.Height = (y - top) + metrics().height() + qMax(4, margin);
}

void HtmlLayout::endTagPart(bool atTagEnd)
{
    const int code = HtmlTagCode(tagName);
    if (valueRead) {
        applyAttribute(code);
    } else if (!tagHandled) {
        openOrClose(code);
        tagHandled = true;
    }
    if (atTagEnd) {
        if (code == 1 && closing) {
            if (!draw && inLink)
                testLinkPiece();
            inLink = false;
        }
        reading = Reading::TagName;
        closing = false;
        inQuotes = false;
    } else {
        attributeName.clear();
        attributeValue.clear();
        valueRead = false;
        reading = Reading::AttributeName;
    }
}

void HtmlLayout::openOrClose(int code)
{
    if (code == 3) {
        lineBreak();
        return;
    }
    if (!closing) {
        const QFont font = canvas.font();
        styles.push_back(TStyle{brushColor, font.family(), font.pointSize(), fontColor(), font.bold(), font.italic(),
                                font.underline(), font.strikeOut()});
        switch (code) {
        case 1:
            changeFont([](QFont& f) { f.setUnderline(true); });
            setFontColor(qvcolor::ToQColor(clBlue));
            inLink = true;
            linkTarget.clear();
            pieceStart = QPoint(x - left, y - top);
            break;
        case 2:
            changeFont([](QFont& f) { f.setBold(true); });
            break;
        case 5:
            changeFont([](QFont& f) { f.setItalic(true); });
            break;
        case 6:
            changeFont([](QFont& f) { f.setUnderline(true); });
            break;
        default:
            break;
        }
        return;
    }
    if (styles.empty())
        return;
    const TStyle saved = styles.back();
    styles.pop_back();
    setFontColor(saved.fontColor);
    changeFont([&saved](QFont& f) {
        f.setFamily(saved.fontName);
        if (saved.fontSize > 0)
            f.setPointSize(saved.fontSize);
        f.setBold(saved.bold);
        f.setItalic(saved.italic);
        f.setUnderline(saved.underline);
        f.setStrikeOut(saved.strikeOut);
    });
    if (code == 7) {
        brushColor = saved.brushColor;
        brushSolid = false;
    }
}

void HtmlLayout::applyAttribute(int code)
{
    const int attribute = HtmlAttributeCode(attributeName);
    const QString value = unquoted(attributeValue);
    if (code == 4) {
        if (attribute == 1) {
            setFontColor(qvcolor::ToQColor(colorValue(value)));
        } else if (attribute == 4) {
            const int size = StrToIntDefEx(value, GetUIFontSize());
            if (size > 0)
                changeFont([size](QFont& f) { f.setPointSize(size); });
        } else if (attribute == 5) {
            changeFont([&value](QFont& f) { f.setFamily(value); });
        }
    } else if (code == 7 && attribute == 1) {
        brushColor = qvcolor::ToQColor(colorValue(value));
        brushSolid = true;
    } else if (code == 1 && attribute == 3) {
        linkTarget = value;
    }
}

void HtmlLayout::lineBreak()
{
    x = left + margin;
    // An empty line is as high as a line of the current font ("Pp").
    y += lineHeight > 0 ? lineHeight : metrics().height();
    lineHeight = 0;
}

void HtmlLayout::testLinkPiece()
{
    const int pieceRight = x - left;
    const int pieceBottom = y + greatestWordHeight - top;
    // Left and top edges inside, right and bottom edges outside.
    if (mouse.x() >= pieceStart.x() && mouse.y() >= pieceStart.y() && mouse.x() < pieceRight &&
        mouse.y() < pieceBottom)
        info.Href = linkTarget;
}

void HtmlLayout::layoutWord(const QString& word)
{
    const QString text = DecodeHtmlEntities(DecodeBasicEntities(word), true, true);
    const QFontMetrics fm = metrics();
    const int h = fm.height();
    const int w = fm.horizontalAdvance(text);
    // A word wider than the whole line stays at the start of its line: a
    // break before it would only leave an empty line above it.
    if (wordWrap && right - margin < x + w && x > left + margin) {
        if (!draw && inLink)
            testLinkPiece();
        x = left + margin;
        y += lineHeight;
        lineHeight = 0;
        if (inLink)
            pieceStart = QPoint(x - left, y - top);
        // A blank never starts a line.
        if (text.trimmed().isEmpty())
            return;
    }
    if (draw && !text.isEmpty()) {
        const int wordTop = y + qMax(0, lineHeight - h);
        if (brushSolid)
            canvas.fillRect(QRect(x, wordTop, w, h), brushColor);
        canvas.drawText(x, wordTop + fm.ascent(), text);
    }
    x += w;
    info.Width = qMax(info.Width, x);
    greatestWordHeight = qMax(greatestWordHeight, h);
    lineHeight = qMax(lineHeight, h);
}

} // namespace

int HtmlTagCode(const QString& name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("a"))
        return 1;
    if (n == QLatin1String("b"))
        return 2;
    if (n == QLatin1String("br"))
        return 3;
    if (n == QLatin1String("font"))
        return 4;
    if (n == QLatin1String("i"))
        return 5;
    if (n == QLatin1String("u"))
        return 6;
    if (n == QLatin1String("background"))
        return 7;
    return 0;
}

int HtmlAttributeCode(const QString& name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("color"))
        return 1;
    if (n == QLatin1String("name"))
        return 2;
    if (n == QLatin1String("href"))
        return 3;
    if (n == QLatin1String("size"))
        return 4;
    if (n == QLatin1String("face"))
        return 5;
    return 0;
}

void DrawHtml(QPainter& Canvas, const QRect& Rect, const QString& Text, bool WordWrap, const QPoint& MousePoint,
              int Margin, bool Draw, TMyDrawHtmlInfo& Info)
{
    QString source = Text;
    source.remove(QLatin1Char('\r'));
    source.remove(QLatin1Char('\n'));
    if (!source.startsWith(QLatin1Char('<')))
        source = QStringLiteral("<font face=\"%1\" size=\"%2\">").arg(GetUIFontName()).arg(GetUIFontSize()) + source +
                 QStringLiteral("</font>");
    HtmlLayout layout(Canvas, Rect, WordWrap, MousePoint, Margin, Draw, Info);
    layout.run(source);
}

TMyDrawHtmlInfo MeasureHtml(const QFont& font, const QRect& rect, const QString& text, bool wordWrap,
                            const QPoint& mousePoint, int margin)
{
    // A scratch image has the screen's logical resolution, so point sizes
    // measure as they will on a widget.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.setFont(font);
    TMyDrawHtmlInfo info;
    DrawHtml(painter, rect, text, wordWrap, mousePoint, margin, false, info);
    return info;
}

QString EscapeMarkup(const QString& text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case 1:
        case 2:
        case 3:
        case 21:
            break;
        default:
            result += c;
        }
    }
    return result;
}

QString PlainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return QStringLiteral("<p style=\"white-space:pre\">") + escaped + QStringLiteral("</p>");
}

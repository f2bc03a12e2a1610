/*
 * Finds web and mail links in lines of text, colours them in a plain-text editor and opens the one
 * that is clicked. The highlighter and LinkAt both take their links from FindUrlMemoLinks, so what
 * is coloured and what reacts to the mouse agree. A click needs two handlers: the press stores
 * link and point, and the release compares them with its own before OpenUrlMemoLink passes the URL
 * to the shell.
 */
#include "urlmemo.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>

#include "mytool_system.h"
#include "url.h"

namespace {

const QRegularExpression& linkPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?<web>(?:https?://|www\\.)[^\\s<>\"]+)"
                       "|(?<mailto>mailto:[^\\s<>\"]+)"
                       "|(?<mail>[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)+)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Drops the characters that end a sentence rather than a link.
int trimmedLinkLength(const QString& link)
{
    // Only the length is returned and the caller cuts with left(), so this relies on TrimUrlInText
    // shortening the text at its end alone.
    return int(TrimUrlInText(link).size());
}

bool isOpenableScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

class UrlMemoHighlighter : public QSyntaxHighlighter
{
public:
    explicit UrlMemoHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

protected:
    void highlightBlock(const QString& text) override
    {
        // The pattern stops at white space, so no link crosses a line break and each block can be
        // coloured without state from the one before.
        for (const TUrlMemoLink& link : FindUrlMemoLinks(text)) {
            QTextCharFormat format;
            format.setForeground(link.Mail ? QColor(0x00, 0x80, 0x00) : QColor(0x00, 0x00, 0xFF));
            format.setFontUnderline(true);
            setFormat(link.Start, link.Length, format);
        }
    }
};

} // namespace

QList<TUrlMemoLink> FindUrlMemoLinks(const QString& line)
{
    QList<TUrlMemoLink> links;
    QRegularExpressionMatchIterator it = linkPattern().globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        TUrlMemoLink link;
        link.Start = int(match.capturedStart());
        const QString found = match.captured(0);
        link.Length = trimmedLinkLength(found);
        if (link.Length <= 0)
            continue;
        const QString text = found.left(link.Length);
        if (!match.captured(QStringLiteral("web")).isEmpty()) {
            const bool bare = text.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
            link.Url = QUrl(bare ? QStringLiteral("http://") + text : text, QUrl::TolerantMode);
        } else if (!match.captured(QStringLiteral("mailto")).isEmpty()) {
            link.Mail = true;
            link.Url = QUrl(text, QUrl::TolerantMode);
        } else {
            link.Mail = true;
            link.Url = QUrl(QStringLiteral("mailto:") + text, QUrl::TolerantMode);
        }
        if (link.Url.isValid() && isOpenableScheme(link.Url))
            links.append(link);
    }
    return links;
}

bool OpenUrlMemoLink(const QUrl& url)
{
    if (!url.isValid() || !isOpenableScheme(url))
        return false;
    return ShellOpenUrl(url);
}

TUrlMemo::TUrlMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    FHighlighter = new UrlMemoHighlighter(document());
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent sets the
    // cursor shape only when none is.
    viewport()->setMouseTracking(true);
}

QString TUrlMemo::Text() const
{
    // The raw text keeps no-break spaces, which the plain text turns into
    // blanks; paragraphs and the line breaks of Shift+Enter become CR LF.
    QString text = document()->toRawText();
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1String("\r\n"));
    text.replace(QChar(QChar::LineSeparator), QLatin1String("\r\n"));
    return text;
}

void TUrlMemo::SetText(const QString& text)
{
    QString plain = text;
    // The pairs must go first: replacing single CRs first would turn "a\r\nb" into "a\n\nb", with
    // an extra empty line.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(plain);
    moveCursor(QTextCursor::Start);
    ensureCursorVisible();
}

QUrl TUrlMemo::LinkAt(const QPoint& viewportPosition) const
{
    const QTextCursor cursor = cursorForPosition(viewportPosition);
    const QTextBlock block = cursor.block();
    if (!block.isValid())
        return QUrl();
    // cursorForPosition gives the nearest caret place; the point must lie on
    // the text itself, not beside the end of a short line.
    const QRect caret = cursorRect(cursor);
    // With an average width of 7 pixels, a point 14 pixels from the caret place still counts and
    // one 15 away does not.
    if (qAbs(viewportPosition.x() - caret.x()) > fontMetrics().averageCharWidth() * 2)
        return QUrl();
    const int position = cursor.positionInBlock();
    // For Start 4 and Length 11, places 4 to 14 lie on the link, and place 15 only if the point is
    // left of it.
    for (const TUrlMemoLink& link : FindUrlMemoLinks(block.text())) {
        if (position >= link.Start && position < link.Start + link.Length)
            return link.Url;
        // The caret place right after the last character still lies on it
        // when the point is left of that place.
        if (position == link.Start + link.Length && viewportPosition.x() < caret.x())
            return link.Url;
    }
    return QUrl();
}

void TUrlMemo::mousePressEvent(QMouseEvent* event)
{
    // Another button or a held modifier stores an empty URL, which also wipes the link of an
    // earlier press.
    FPressedLink = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier
                       ? LinkAt(event->position().toPoint())
                       : QUrl();
    FPressPosition = event->position().toPoint();
    QPlainTextEdit::mousePressEvent(event);
}

void TUrlMemo::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    const QUrl pressed = FPressedLink;
    // Cleared before the checks below can return, so one press serves one release at most.
    FPressedLink = QUrl();
    if (event->button() != Qt::LeftButton || pressed.isEmpty())
        return;
    // A drag that selects text is no click on the link.
    if ((event->position().toPoint() - FPressPosition).manhattanLength() > 4 || textCursor().hasSelection())
        return;
    // The pointer has moved at most 4 pixels here, across and down added together: 2 and 2 pass, 3
    // and 2 count as a drag.
    if (LinkAt(event->position().toPoint()) == pressed)
        OpenUrlMemoLink(pressed);
}

void TUrlMemo::mouseMoveEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    if (event->buttons() == Qt::NoButton)
        viewport()->setCursor(LinkAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor
                                                                            : Qt::PointingHandCursor);
}

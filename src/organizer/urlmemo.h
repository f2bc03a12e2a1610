#pragma once
// TUrlMemo: the plain-text memo of the organizer (the note of a to-do, of a
// calendar entry, of a contact). Links in the text are highlighted (web
// links blue and underlined, mail links green and underlined) and a single
// click on one opens it. Only web links (http, https, and "www." taken as
// http) and mail links (mailto, and bare mail addresses) are ever opened,
// always through the shell's URL handler (ShellOpenUrl); any other scheme
// that looks like a link is neither highlighted nor opened.
//
// The text is kept with CR LF line breaks towards the lists (Text and
// SetText); inside the editor the lines are plain paragraphs.
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QUrl>

class QSyntaxHighlighter;

// One link found in a line of text.
struct TUrlMemoLink
{
    int Start = 0; // 0-based position in the line
    int Length = 0;
    bool Mail = false;
    QUrl Url; // what a click opens
};

// The links of one line, in text order. Trailing punctuation that ends a
// sentence (".", ",", ";", ":", "!", "?", quotes, an unbalanced ")") is not
// part of a link.
QList<TUrlMemoLink> FindUrlMemoLinks(const QString& line);

// Opens a link found by FindUrlMemoLinks; false for any scheme other than
// http, https and mailto, and when the shell could not open it.
bool OpenUrlMemoLink(const QUrl& url);

class TUrlMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TUrlMemo(QWidget* parent = nullptr);

    // The text with CR LF line breaks.
    QString Text() const;
    // Replaces the text (any of CR LF, LF or CR breaks a line) and puts the
    // caret at the start, scrolled to the top.
    void SetText(const QString& text);

    // The link under a point of the viewport; none (an empty URL) when the
    // point is not on a link.
    QUrl LinkAt(const QPoint& viewportPosition) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QSyntaxHighlighter* FHighlighter = nullptr;
    QUrl FPressedLink;
    QPoint FPressPosition;
};

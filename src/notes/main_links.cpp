// TfrmMain: links in rich-text notes. Following a link (notes of the notes
// folder in a new tab, other files and web links through the desktop's
// handler), inserting, editing and removing links, note references, and the
// conversion of typed web addresses into links. The commands of this area
// and of the bookmarks and the search are created here.
#include "main.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QUrl>

#include "QVGrid.h"
#include "dlg_bookmark.h"
#include "dlg_insert_link.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytool_system.h"
#include "mytranstext.h"
#include "qvcolor.h"
#include "qvdialogs.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "richtextcommands.h"
#include "url.h"

namespace {

const char kLinkEventsBound[] = "qvLinkEventsBound";

TMyNote* currentMyNote(const TfrmMain* window)
{
    return dynamic_cast<TMyNote*>(window->CurrentNote());
}

// The rich-text editor of the current note when it can be changed.
QVRichEdit* editableRichEdit(const TfrmMain* window)
{
    TMyNote* note = currentMyNote(window);
    if (!window->IsNotesModule() || !note || !note->IsRichText() || note->ReadOnly || !note->RichEdit
        || note->RichEdit->isReadOnly())
        return nullptr;
    return note->RichEdit;
}

// A double click in a note editor, handed on after the editor's own
// handling (which places the caret).
class DoubleClickFilter : public QObject
{
public:
    DoubleClickFilter(QObject* parent, std::function<void()> handler) : QObject(parent), handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            handler_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

// ---- link ranges ------------------------------------------------------------

QTextCharFormat formatAt(const QTextDocument* document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument*>(document));
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

bool isLinkFormat(const QTextCharFormat& format)
{
    return format.isAnchor() && !format.anchorHref().isEmpty();
}

// The stretch of the link at the caret (same rule as linkAtCaret: the
// character before the caret, else the one after it), within its paragraph.
bool linkRangeAtCaret(const QVRichEdit* editor, int& start, int& end)
{
    const QTextDocument* document = editor->document();
    const int caret = editor->textCursor().position();
    const QTextBlock block = document->findBlock(caret);
    if (!block.isValid())
        return false;
    const int first = block.position();
    const int last = block.position() + block.length() - 1; // the paragraph end
    int at = -1;
    if (caret > first && isLinkFormat(formatAt(document, caret - 1)))
        at = caret - 1;
    else if (caret < last && isLinkFormat(formatAt(document, caret)))
        at = caret;
    if (at < 0)
        return false;
    const QString href = formatAt(document, at).anchorHref();
    start = at;
    while (start > first && formatAt(document, start - 1).anchorHref() == href
           && isLinkFormat(formatAt(document, start - 1)))
        --start;
    end = at + 1;
    while (end < last && formatAt(document, end).anchorHref() == href && isLinkFormat(formatAt(document, end)))
        ++end;
    return true;
}

// A stretch of a document that a conversion changes, with the link target
// it is given (when any).
struct LinkRange
{
    int start;
    int end;
    QString target;
};

// Runs convert on every stretch of one format inside the ranges (in
// document order, not overlapping), in one pass over the paragraphs they
// touch, as one undo step of the cursor's edit block. (A paragraph full of
// links is walked once, not once per link.)
void convertRanges(QTextDocument* document, const QList<LinkRange>& ranges,
                   const std::function<QTextCharFormat(const QTextCharFormat&, const LinkRange&)>& convert)
{
    struct Piece
    {
        int position;
        int length;
        QTextCharFormat format;
        qsizetype range;
    };
    QList<Piece> pieces;
    qsizetype next = 0; // the first range not yet passed
    QTextBlock block;
    while (next < ranges.size()) {
        // The paragraph of the next range, unless the walk is in it already.
        if (!block.isValid() || block.position() + block.length() <= ranges[next].start)
            block = document->findBlock(ranges[next].start);
        if (!block.isValid())
            break;
        for (auto it = block.begin(); !it.atEnd() && next < ranges.size(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int fragmentEnd = fragment.position() + fragment.length();
            while (next < ranges.size() && ranges[next].end <= fragment.position())
                ++next;
            for (qsizetype r = next; r < ranges.size() && ranges[r].start < fragmentEnd; ++r) {
                const int from = std::max(ranges[r].start, fragment.position());
                const int to = std::min(ranges[r].end, fragmentEnd);
                if (from < to)
                    pieces.append({from, to - from, fragment.charFormat(), r});
            }
        }
        // Ranges that end in this paragraph are done; a range that goes on
        // continues in the next one.
        const int blockEnd = block.position() + block.length();
        while (next < ranges.size() && ranges[next].end <= blockEnd)
            ++next;
        if (next < ranges.size() && ranges[next].start < blockEnd) {
            block = block.next();
            if (!block.isValid())
                break;
        }
    }
    QTextCursor cursor(document);
    for (const Piece& piece : pieces) {
        cursor.setPosition(piece.position);
        cursor.setPosition(piece.position + piece.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(convert(piece.format, ranges[piece.range]));
    }
}

void convertRange(QTextDocument* document, int start, int end,
                  const std::function<QTextCharFormat(const QTextCharFormat&)>& convert)
{
    convertRanges(document, {LinkRange{start, end, QString()}},
                  [&](const QTextCharFormat& format, const LinkRange&) { return convert(format); });
}

// The format for text typed or inserted: without bookmark names, which
// belong to one character only.
QTextCharFormat withoutBookmarks(QTextCharFormat format)
{
    format.clearProperty(QTextFormat::AnchorName);
    if (format.anchorHref().isEmpty())
        format.setAnchor(false);
    return format;
}

// Text typed next at the caret is no part of a link.
void endLinkAtCaret(QVRichEdit* editor)
{
    QTextCursor cursor = editor->textCursor();
    if (cursor.hasSelection())
        return;
    QTextCharFormat format = withoutBookmarks(cursor.charFormat());
    if (!isLinkFormat(format))
        return;
    format = TfrmMain::LinkStyleConversion(format, false);
    cursor.setCharFormat(format);
    editor->setTextCursor(cursor);
}

// Makes the selection a link to target, or puts text there as a link.
// Keeps the selection's own formatting when the text is the selected one.
void putLink(QVRichEdit* editor, const QString& text, const QString& target, bool keepSelectedText)
{
    QTextCursor cursor = editor->textCursor();
    cursor.beginEditBlock();
    if (cursor.hasSelection() && keepSelectedText) {
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        convertRange(editor->document(), start, end, [&](const QTextCharFormat& format) {
            return target.isEmpty() ? TfrmMain::LinkStyleConversion(format, false)
                                    : TfrmMain::LinkStyleConversion(format, true, target);
        });
        cursor.setPosition(end);
    } else if (!target.isEmpty()) {
        // The link text takes the style at the caret (of the selection's
        // first character when there is one).
        QTextCursor styleCursor = cursor;
        if (styleCursor.hasSelection())
            styleCursor.setPosition(std::min(cursor.position(), cursor.anchor()) + 1);
        const QTextCharFormat base = withoutBookmarks(richedit::TextFormat(styleCursor.charFormat()));
        QString plain = text;
        plain.replace(QLatin1String("\r\n"), QLatin1String(" "));
        plain.replace(QLatin1Char('\n'), QLatin1Char(' '));
        plain.replace(QLatin1Char('\r'), QLatin1Char(' '));
        cursor.insertText(plain, TfrmMain::LinkStyleConversion(base, true, target));
    }
    cursor.endEditBlock();
    editor->setTextCursor(cursor);
    endLinkAtCaret(editor);
}

// The web addresses written as text: a scheme or "www." (captured) at a
// word start, up to the next blank; the sentence's punctuation is cut off
// by TrimUrlInText.
const QRegularExpression& urlPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?<![\\w@/.])((?:https?|ftp)://|mailto:|file://|www\\.)[^\\s<>\"]+"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool hasNoteExtension(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = name.mid(dot).toLower();
    static const QStringList noteExtensions = {QStringLiteral(".rvf"), QStringLiteral(".rvfenc"),
                                               QStringLiteral(".tbl"), QStringLiteral(".tblenc"),
                                               QStringLiteral(".dgr")};
    return noteExtensions.contains(ext);
}

// "http:" ... : a scheme of two or more characters (one letter before ":"
// is a drive).
QString linkScheme(const QString& link)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch match = scheme.match(link);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

// A "file://" link: an absolute path after "file://" ("file:///home/u",
// "file://localhost/home/u", also "file:/home/u"), else a path below the
// notes folder ("file://sub/x.rvf"); escapes decoded the same way. Other
// texts as they stand.
QString fileLinkToPath(const QString& link)
{
    // "file:/home/u/x.rvf": the short form of a local file URL, as other
    // programs write it.
    if (!IsFileUrl(link) && link.startsWith(QLatin1String("file:/"), Qt::CaseInsensitive))
        return FileUrlToPath(QStringLiteral("file://") + link.mid(5));
    if (!IsFileUrl(link))
        return link;
    const QString rest = link.mid(7);
    if (rest.startsWith(QLatin1Char('/')))
        return FileUrlToPath(link);
    // "file://localhost/home/u": this machine named as the host.
    static const QLatin1String localHost("localhost/");
    if (rest.startsWith(localHost, Qt::CaseInsensitive))
        return FileUrlToPath(QStringLiteral("file://") + rest.mid(localHost.size() - 1));
    const QString decoded = FileUrlToPath(QStringLiteral("file:///") + rest);
    return decoded.isEmpty() ? QString() : decoded.mid(1);
}

// A path from a link made whole: portable paths on the program's drive,
// relative ones in the notes folder.
QString resolveLinkPath(const QString& path, const QString& notesFolder)
{
    if (path.isEmpty())
        return QString();
    QString resolved = PathFromPortable(path);
    if (!QDir::isAbsolutePath(resolved))
        resolved = IncludeTrailingBackslash(notesFolder) + resolved;
    return QDir::cleanPath(resolved);
}

// The same link path with its escapes decoded and without anchor or query
// ("my%20file.pdf#intro"), as links of imported pages write names; empty
// when that changes nothing.
QString decodedLinkPath(const QString& link)
{
    if (IsFileUrl(link) || !(link.contains(QLatin1Char('%')) || link.contains(QLatin1Char('#')) ||
                             link.contains(QLatin1Char('?'))))
        return QString();
    const QString decoded = fileLinkToPath(QStringLiteral("file://") + link);
    return decoded == link ? QString() : decoded;
}

// Files that start a program when opened.
bool isProgramFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    if (info.isExecutable())
        return true;
    static const QStringList programTypes = {
        QStringLiteral("desktop"), QStringLiteral("sh"),  QStringLiteral("bash"),  QStringLiteral("run"),
        QStringLiteral("appimage"), QStringLiteral("exe"), QStringLiteral("com"),  QStringLiteral("bat"),
        QStringLiteral("cmd"),     QStringLiteral("msi"), QStringLiteral("jar"),  QStringLiteral("py"),
        QStringLiteral("pl"),      QStringLiteral("vbs"), QStringLiteral("ps1"),  QStringLiteral("bin")};
    if (programTypes.contains(info.suffix().toLower()))
        return true;
    // The desktop picks the handler by the file's type, which it also reads
    // from the content: a launcher or a script without such a name starts a
    // program just the same.
    static const QStringList programMimeTypes = {
        QStringLiteral("application/x-desktop"),          QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-shellscript"),      QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),       QStringLiteral("application/x-msi"),
        QStringLiteral("application/java-archive"),       QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-iso9660-appimage"), QStringLiteral("application/x-ms-shortcut")};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    for (const QString& name : programMimeTypes)
        if (type.inherits(name))
            return true;
    return false;
}

// A link as a message shows it: a very long one (a data: URL, a pasted
// page address) with its middle left out, so the message stays readable
// and quick to lay out; its start and end are what tell the person where
// it leads.
//
// A password written into the link ("https://user:password@host/") is not
// shown: the link is opened with it, but a question on the screen does not
// give it away. Characters that turn the direction of the text around are
// shown by their code ("<U+202E>"): in a name such as "photo_<U+202E>gpj.exe"
// they would make a program look like "photo_exe.jpg".
QString shownLink(const QString& link)
{
    static const QRegularExpression password(
        QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://[^/?#@:]*:)[^/?#@]+@"));
    QString shown;
    shown.reserve(link.size());
    for (const QChar c : link) {
        const char16_t u = c.unicode();
        if (u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
            (u >= 0x2066 && u <= 0x2069))
            shown += QStringLiteral("<U+%1>").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    const QRegularExpressionMatch match = password.match(shown);
    if (match.hasMatch())
        shown.replace(0, match.capturedLength(),
                      match.captured(1) + QStringLiteral("\u2022\u2022\u2022\u2022@"));
    constexpr qsizetype head = 400;
    constexpr qsizetype tail = 200;
    if (shown.size() <= head + tail + 1)
        return shown;
    return shown.left(head) + QChar(0x2026) + shown.right(tail);
}

bool askToOpen(const QString& shown)
{
    return AskYesNoCancel(shownLink(shown) + QStringLiteral("\r\n\r\n") + GetText(2145)) == IDYES;
}

// The place in the document that a link "#name" leads to: the bookmark of
// that name, as written or with its escapes decoded ("#Caf%C3%A9"). As in
// a browser, "#" and "#top" lead to the start when no bookmark has the
// name. -1 when there is no such place.
int placeOfFragment(const QTextDocument& document, const QString& fragment)
{
    const QList<qvrichtext::Bookmark> bookmarks = qvrichtext::Bookmarks(document);
    for (const QString& name : {fragment, QUrl::fromPercentEncoding(fragment.toUtf8())})
        for (const qvrichtext::Bookmark& bookmark : bookmarks)
            if (bookmark.name == name)
                return bookmark.position;
    if (fragment.isEmpty() || fragment.compare(QLatin1String("top"), Qt::CaseInsensitive) == 0)
        return 0;
    return -1;
}

} // namespace

// ---- link helpers --------------------------------------------------------------------

QTextCharFormat TfrmMain::LinkStyleConversion(const QTextCharFormat& style, bool makeLink, const QString& target)
{
    QTextCharFormat format = style;
    if (makeLink) {
        format.setAnchor(true);
        format.setAnchorHref(target);
        format.setFontUnderline(true);
        format.setForeground(qvcolor::ToQColor(TColor(0xFF0000)));
    } else {
        format.clearProperty(QTextFormat::AnchorHref);
        format.setAnchor(!format.anchorNames().isEmpty());
        if (!format.isAnchor())
            format.clearProperty(QTextFormat::IsAnchor);
        format.setFontUnderline(false);
        format.clearForeground();
    }
    return format;
}

int TfrmMain::RemoveAllLinksFrom(QTextDocument* document)
{
    if (!document)
        return 0;
    QList<LinkRange> links;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (isLinkFormat(it.fragment().charFormat()))
                links.append(
                    {it.fragment().position(), it.fragment().position() + it.fragment().length(), QString()});
    if (links.isEmpty())
        return 0;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    convertRanges(document, links, [](const QTextCharFormat& format, const LinkRange&) {
        return LinkStyleConversion(format, false);
    });
    cursor.endEditBlock();
    return int(links.size());
}

int TfrmMain::HighlightUrlsIn(QTextDocument* document)
{
    if (!document)
        return 0;
    QList<LinkRange> found;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (auto it = urlPattern().globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const QString url = TrimUrlInText(match.captured());
            if (url.size() <= match.capturedLength(1))
                continue; // a scheme alone
            const int start = block.position() + int(match.capturedStart());
            const int end = start + int(url.size());
            bool linked = false;
            for (int position = start; position < end && !linked; ++position)
                linked = isLinkFormat(formatAt(document, position));
            if (linked)
                continue;
            const QString target =
                url.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + url : url;
            found.append({start, end, target});
        }
    }
    if (found.isEmpty())
        return 0;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    convertRanges(document, found, [](const QTextCharFormat& format, const LinkRange& range) {
        return LinkStyleConversion(format, true, range.target);
    });
    cursor.endEditBlock();
    return int(found.size());
}

QString TfrmMain::NoteReferenceTarget(const QString& path, const QString& notesFolder)
{
    const QString folder = IncludeTrailingBackslash(notesFolder);
    QString relative = path;
    if (!notesFolder.isEmpty() && relative.startsWith(folder))
        relative = relative.mid(folder.size());
    return QStringLiteral("file://") + PathToPortable(relative);
}

bool TfrmMain::IsNoteLink(const QString& link)
{
    // A note's own name may hold "#" or "?" ("Plan #2.rvf"): the name as
    // written counts as well as the one without anchor and query.
    if (!hasNoteExtension(RemoveUrlQuery(RemoveUrlAnchor(link))) && !hasNoteExtension(link))
        return false;
    const QString scheme = linkScheme(link);
    return scheme.isEmpty() || scheme == QLatin1String("file");
}

QString TfrmMain::NoteLinkPath(const QString& link, const QString& notesFolder)
{
    if (!IsNoteLink(link))
        return QString();
    return resolveLinkPath(fileLinkToPath(link), notesFolder);
}

// ---- following links ------------------------------------------------------------------

void TfrmMain::OpenLink(const QString& target, bool interactive)
{
    // Blanks around a target (as pages write href=" x ") are no part of it,
    // as browsers read it.
    const QString link = target.trimmed();
    if (link.isEmpty())
        return;

    // A place in the note itself ("#Kapitel_2", as the tables of contents
    // of documents from word processors and of pages link their headings),
    // unless a note or a file of the notes folder has the name.
    if (link.startsWith(QLatin1Char('#'))) {
        TMyNote* note = currentMyNote(this);
        const bool richText = note && note->RichEdit && (note->IsRichText() || note->IsRichTextReadOnly());
        const int place = richText ? placeOfFragment(*note->RichEdit->document(), link.mid(1)) : -1;
        if (place >= 0) {
            ShowBookmarkPosition(note->RichEdit, place);
            return;
        }
        if (!IsNoteLink(link) && !QFileInfo::exists(resolveLinkPath(link, AAA.NotesDir))) {
            if (interactive)
                ShowInfoMessage(GetText(2987) + QStringLiteral("\r\n\r\n") + shownLink(link.mid(1)));
            return;
        }
    }

    // Notes of the notes folder (and note files elsewhere) open in a tab.
    if (IsNoteLink(link)) {
        QString path = NoteLinkPath(link, AAA.NotesDir);
        if (!FileExistsEx(path)) {
            // A name with "%" written as it stands, or escapes in a link
            // without "file://".
            for (const QString& candidate : {IsFileUrl(link) ? link.mid(7) : link, decodedLinkPath(link)}) {
                const QString other = resolveLinkPath(candidate, AAA.NotesDir);
                if (!candidate.isEmpty() && FileExistsEx(other)) {
                    path = other;
                    break;
                }
            }
        }
        if (!FileExistsEx(path)) {
            if (interactive)
                ShowInfoMessage(GetText(2182));
            return;
        }
        if (interactive && AAA.AskBeforeOpeningAnUrl && !askToOpen(link))
            return;
        // A note shown in a tab already: that tab comes to the front, no
        // new tab is left empty beside it.
        if (FindTabByFile(path))
            return;
        if (OpenNewTab())
            LoadNoteIntoActiveTab(path);
        return;
    }

    const QString scheme = linkScheme(link);
    // A link without a scheme that names a file of the notes folder (as
    // written or with its escapes decoded) is that file.
    QString relativeFile;
    if (scheme.isEmpty() && !link.startsWith(QLatin1Char('/'))) {
        for (const QString& candidate : {link, decodedLinkPath(link)}) {
            const QString resolved = resolveLinkPath(candidate, AAA.NotesDir);
            if (!candidate.isEmpty() && QFileInfo::exists(resolved)) {
                relativeFile = resolved;
                break;
            }
        }
    }
    const bool fileLink = IsFileUrl(link) || link.startsWith(QLatin1Char('/')) || !relativeFile.isEmpty() ||
                          (link.size() > 1 && link.at(1) == QLatin1Char(':') && scheme.isEmpty());
    QString path;
    if (!relativeFile.isEmpty()) {
        path = relativeFile;
    } else if (fileLink) {
        path = resolveLinkPath(fileLinkToPath(link), AAA.NotesDir);
        if (!QFileInfo::exists(path)) {
            // A name with "#" or "%" written as it stands, or escapes in a
            // path without "file://".
            for (const QString& candidate :
                 {IsFileUrl(link) ? link.mid(7) : QString(), decodedLinkPath(link)}) {
                const QString other = resolveLinkPath(candidate, AAA.NotesDir);
                if (!candidate.isEmpty() && QFileInfo::exists(other)) {
                    path = other;
                    break;
                }
            }
        }
    } else {
        // Web links and other URLs; a text without a scheme is a file of the
        // notes folder when one exists, else a web address.
        const QUrl url = scheme.isEmpty() ? QUrl::fromUserInput(link, AAA.NotesDir) : QUrl(link, QUrl::TolerantMode);
        if (!url.isValid() || url.isEmpty()) {
            // A link no program can take ("http://[::1", a blank in the
            // host name) is said to be one, not left without a word.
            if (interactive)
                ShowInfoMessage(GetText(2986) + QStringLiteral("\r\n\r\n") + shownLink(link));
            return;
        }
        if (!url.isLocalFile()) {
            const QString urlScheme = url.scheme().toLower();
            const bool plainWebLink = urlScheme == QLatin1String("http") || urlScheme == QLatin1String("https")
                                      || urlScheme == QLatin1String("mailto");
            // Other schemes can start programs: always asked, also on the
            // double-click path.
            if ((!plainWebLink || (interactive && AAA.AskBeforeOpeningAnUrl)) && !askToOpen(link))
                return;
            if (!ShellOpenUrl(url) && interactive)
                ShowInfoMessage(GetText(2986) + QStringLiteral("\r\n\r\n") + shownLink(link));
            return;
        }
        path = QDir::cleanPath(url.toLocalFile());
    }

    if (interactive && AAA.AskBeforeOpeningAnUrl && !askToOpen(path))
        return;
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.isFile() && !info.isDir())) {
        if (interactive)
            ShowInfoMessage(QStringLiteral("File not found"));
        return;
    }
    // A program is never started without the person's word.
    if (isProgramFile(path) && !(interactive && AAA.AskBeforeOpeningAnUrl) && !askToOpen(path))
        return;
    // No desktop program to hand it to (no xdg-open): said, not left silent.
    if (!ShellOpenUrl(QUrl::fromLocalFile(path)) && interactive)
        ShowInfoMessage(GetText(2986) + QStringLiteral("\r\n\r\n") + shownLink(path));
}

void TfrmMain::RichViewEdit1Jump(const QString& target)
{
    OpenLink(target, true);
}

QString TfrmMain::LinkTargetAtCaret() const
{
    TMyNote* note = currentMyNote(this);
    if (!note || !note->RichEdit || !(note->IsRichText() || note->IsRichTextReadOnly()))
        return QString();
    return note->RichEdit->linkAtCaret();
}

void TfrmMain::mnuRightOpenLinkClick()
{
    const QString target = LinkTargetAtCaret();
    if (!target.isEmpty())
        OpenLink(target, true);
}

void TfrmMain::RichViewEdit1DblClick()
{
    if (AAA.DblClickOpensNote)
        PostMainMessage(WM_USER_OpenLinkAtCaret);
}

void TfrmMain::WMOpenLinkAtCaret()
{
    OpenLinkAtCaretMessage();
}

void TfrmMain::OpenLinkAtCaretMessage()
{
    if (!AAA.DblClickOpensNote)
        return;
    const QString target = LinkTargetAtCaret();
    if (!target.isEmpty())
        OpenLink(target, false);
}

void TfrmMain::BindLinkEvents(QVRichEdit* editor)
{
    if (!editor || editor->property(kLinkEventsBound).toBool())
        return;
    editor->setProperty(kLinkEventsBound, true);
    // The quick bookmarks are kept once per note, also when text holding
    // one is pasted or dropped.
    editor->setSingleBookmarkNames({QStringLiteral("#0"), QStringLiteral("#8"), QStringLiteral("#9")});
    connect(editor, &QVRichEdit::linkActivated, this, &TfrmMain::RichViewEdit1Jump);
    editor->viewport()->installEventFilter(new DoubleClickFilter(editor, [this] { RichViewEdit1DblClick(); }));
}

// ---- inserting and editing links -------------------------------------------------------

void TfrmMain::ActionInsertHyperlinkExecute()
{
    QVRichEdit* editor = editableRichEdit(this);
    if (!editor)
        return;
    int start = 0;
    int end = 0;
    QString offeredTarget;
    const QTextCursor caret = editor->textCursor();
    if (linkRangeAtCaret(editor, start, end)) {
        offeredTarget = formatAt(editor->document(), start).anchorHref();
        // The caret inside a link: the dialog works on that whole link, so
        // a text typed into it takes the link's place instead of being put
        // into its middle, splitting it in two.
        if (!caret.hasSelection() && start < caret.position() && caret.position() < end)
            editor->setSelection(start, end);
    }
    const QString offeredText = editor->selectedPlainText();
    TdlgInsertLink dialog(this);
    dialog.dfText->setText(offeredText);
    dialog.dfUrl->setText(offeredTarget);
    if (dialog.exec() != QDialog::Accepted) {
        editor->setTextCursor(caret);
        return;
    }
    const QString text = dialog.dfText->text();
    const QString target = dialog.dfUrl->text();
    if (target.isEmpty() && !editor->hasSelection()) {
        // The delete button on the link at the caret.
        if (linkRangeAtCaret(editor, start, end))
            editor->setSelection(start, end);
    }
    putLink(editor, text, target, editor->hasSelection() && (text == offeredText || target.isEmpty()));
}

void TfrmMain::mnuEditLinkClick()
{
    QVRichEdit* editor = editableRichEdit(this);
    int start = 0;
    int end = 0;
    if (!editor || !linkRangeAtCaret(editor, start, end))
        return;
    editor->setSelection(start, end);
    TdlgInsertLink dialog(this);
    dialog.dfText->setText(editor->selectedPlainText());
    dialog.dfText->setEnabled(false);
    dialog.dfUrl->setText(formatAt(editor->document(), start).anchorHref());
    if (dialog.exec() != QDialog::Accepted)
        return;
    putLink(editor, QString(), dialog.dfUrl->text(), true);
}

void TfrmMain::ActionAddReferenceToNoteExecute()
{
    AddReferenceToNote();
}

void TfrmMain::AddReferenceToNote()
{
    TMyNote* note = currentMyNote(this);
    if (!IsNotesModule() || !note || note->ReadOnly)
        return;
    const bool table = note->IsTable() && note->Grid && !note->Grid->MyReadOnly();
    QVRichEdit* editor = editableRichEdit(this);
    if (!table && !editor)
        return;
    QString fileName;
    if (!OpenFileDialog(this, AAA.NotesDir, QStringLiteral("Notes|*.rvf;*.rvfenc;*.tbl;*.dgr|*.*|*.*"), fileName))
        return;
    const QString target = NoteReferenceTarget(fileName, AAA.NotesDir);
    if (table) {
        note->Grid->SetCurrentCellText(target);
        return;
    }
    const QString selected = editor->selectedPlainText();
    const QString text = selected.isEmpty() ? ExtractFileNameWithoutExt(fileName) : selected;
    putLink(editor, text, target, !selected.isEmpty());
}

void TfrmMain::mnuRemoveAllLinksClick()
{
    RemoveAllLinks();
}

void TfrmMain::mnuHighlightAllUrlsClick()
{
    HighlightAllUrls();
}

namespace {

// Runs a change over the whole document with the view kept where it is.
void changeWholeDocument(QVRichEdit* editor, const std::function<int(QTextDocument*)>& change)
{
    const QTextCursor kept = editor->textCursor();
    QScrollBar* bar = editor->verticalScrollBar();
    const int scroll = bar ? bar->value() : 0;
    editor->setUpdatesEnabled(false);
    if (change(editor->document()) > 0)
        editor->setModified(true);
    if (editor->focusPolicy() != Qt::NoFocus && editor->isVisible())
        editor->setFocus();
    QTextCursor restored(editor->document());
    restored.setPosition(std::min(kept.anchor(), editor->document()->characterCount() - 1));
    restored.setPosition(std::min(kept.position(), editor->document()->characterCount() - 1), QTextCursor::KeepAnchor);
    editor->setTextCursor(restored);
    if (bar)
        bar->setValue(scroll);
    editor->setUpdatesEnabled(true);
}

} // namespace

void TfrmMain::RemoveAllLinks()
{
    if (QVRichEdit* editor = editableRichEdit(this))
        changeWholeDocument(editor, &TfrmMain::RemoveAllLinksFrom);
}

void TfrmMain::HighlightAllUrls()
{
    if (QVRichEdit* editor = editableRichEdit(this))
        changeWholeDocument(editor, &TfrmMain::HighlightUrlsIn);
}

// ---- the commands -----------------------------------------------------------------------

void TfrmMain::mnuRightLinkPopup()
{
    const bool onLink = !LinkTargetAtCaret().isEmpty();
    const bool editable = editableRichEdit(this) != nullptr;
    for (const char* name : {"mnuRightEditLink", "mnuRightOpenLink"})
        if (QAction* item = findChild<QAction*>(QLatin1String(name)))
            item->setVisible(onLink);
    if (QAction* item = findChild<QAction*>(QStringLiteral("mnuRightEditLink")))
        item->setEnabled(editable);
    if (mnuRightBookmarks)
        mnuRightBookmarks->menuAction()->setVisible(true);
}

void TfrmMain::createLinkAndSearchCommands()
{
    auto command = [this](const char* name, const QKeySequence& shortcut, auto handler) {
        auto* action = new QAction(ActionList1);
        action->setObjectName(QLatin1String(name));
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // A menu item that runs a command (the command keeps the shortcut).
    auto bound = [](QMenu* menu, const char* name, QAction* action) {
        QAction* item = menu->addAction(QString());
        item->setObjectName(QLatin1String(name));
        QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
        return item;
    };
    auto item = [this](QMenu* menu, const char* name, auto handler) {
        QAction* action = menu->addAction(QString());
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    auto subMenu = [this](QMenu* parent, const char* name) {
        auto* menu = new QMenu(parent ? static_cast<QWidget*>(parent) : this);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        if (parent)
            parent->addMenu(menu);
        return menu;
    };

    ActionInsertHyperlink = command("ActionInsertHyperlink", QKeySequence(QStringLiteral("Ctrl+Shift+F7")),
                                    &TfrmMain::ActionInsertHyperlinkExecute);
    ActionAddReferenceToNote = command("ActionAddReferenceToNote", QKeySequence(QStringLiteral("Ctrl+F7")),
                                       &TfrmMain::ActionAddReferenceToNoteExecute);
    ActionHighlightAllUrls = command("ActionHighlightAllUrls", QKeySequence(QStringLiteral("Ctrl+Shift+H")),
                                     &TfrmMain::mnuHighlightAllUrlsClick);
    ActionBookmarkSet =
        command("ActionBookmarkSet", QKeySequence(QStringLiteral("Ctrl+Shift+M")), &TfrmMain::ActionBookmarkSetExecute);
    ActionBookmarkGoto =
        command("ActionBookmarkGoto", QKeySequence(QStringLiteral("Ctrl+M")), &TfrmMain::ActionBookmarkGotoExecute);
    QAction* setBookmark0 = command("ActionSetBookmark0", QKeySequence(QStringLiteral("Ctrl+Shift+0")),
                                    &TfrmMain::mnuSetBookmark0Click);
    QAction* setBookmark8 = command("ActionSetBookmark8", QKeySequence(QStringLiteral("Ctrl+Shift+8")),
                                    &TfrmMain::mnuSetBookmark8Click);
    QAction* setBookmark9 = command("ActionSetBookmark9", QKeySequence(QStringLiteral("Ctrl+Shift+9")),
                                    &TfrmMain::mnuSetBookmark9Click);
    QAction* gotoBookmark0 =
        command("ActionGotoBookmark0", QKeySequence(QStringLiteral("Ctrl+0")), &TfrmMain::mnuGotoBookmark0Click);
    QAction* gotoBookmark8 =
        command("ActionGotoBookmark8", QKeySequence(QStringLiteral("Ctrl+8")), &TfrmMain::mnuGotoBookmark8Click);
    QAction* gotoBookmark9 =
        command("ActionGotoBookmark9", QKeySequence(QStringLiteral("Ctrl+9")), &TfrmMain::mnuGotoBookmark9Click);

    // Edit menu: the link and the bookmarks.
    if (mnuEdit) {
        mnuEdit->addSeparator();
        item(mnuEdit, "mnuEditLink", &TfrmMain::mnuEditLinkClick);
        mnuBookmarks = subMenu(mnuEdit, "mnuBookmarks");
        bound(mnuBookmarks, "mnuBookmarkAdd", ActionBookmarkSet);
        bound(mnuBookmarks, "mnuSetBookmark0", setBookmark0);
        bound(mnuBookmarks, "mnuSetBookmark8", setBookmark8);
        bound(mnuBookmarks, "mnuSetBookmark9", setBookmark9);
        mnuBookmarks->addSeparator();
        bound(mnuBookmarks, "mnuBookmarkGoto", ActionBookmarkGoto);
        bound(mnuBookmarks, "mnuGotoBookmark0", gotoBookmark0);
        bound(mnuBookmarks, "mnuGotoBookmark8", gotoBookmark8);
        bound(mnuBookmarks, "mnuGotoBookmark9", gotoBookmark9);
        mnuBookmarks->addSeparator();
        item(mnuBookmarks, "mnuBookmarkDeleteAll", &TfrmMain::mnuBookmarkDeleteAllClick);
    }
    if (mnuInsert) {
        mnuInsert->addSeparator();
        bound(mnuInsert, "mnuInsertHyperlink", ActionInsertHyperlink);
        bound(mnuInsert, "mnuAddReferenceToNote", ActionAddReferenceToNote);
    }
    if (mnuStyle) {
        mnuStyle->addSeparator();
        bound(mnuStyle, "mnuHighlightAllUrls", ActionHighlightAllUrls);
        item(mnuStyle, "mnuRemoveAllLinks", &TfrmMain::mnuRemoveAllLinksClick);
    }
    if (mnuRight) {
        connect(mnuRight, &QMenu::aboutToShow, this, &TfrmMain::mnuRightLinkPopup);
        mnuRight->addSeparator();
        item(mnuRight, "mnuRightOpenLink", &TfrmMain::mnuRightOpenLinkClick);
        item(mnuRight, "mnuRightEditLink", &TfrmMain::mnuEditLinkClick);
        bound(mnuRight, "mnuRightAddReferenceToNote", ActionAddReferenceToNote);
        bound(mnuRight, "mnuRightHighlightAllUrls", ActionHighlightAllUrls);
        mnuRightBookmarks = subMenu(mnuRight, "mnuRightBookmarks");
        bound(mnuRightBookmarks, "mnuRightBookmarkAdd", ActionBookmarkSet);
        bound(mnuRightBookmarks, "mnuRightSetBookmark0", setBookmark0);
        bound(mnuRightBookmarks, "mnuRightSetBookmark8", setBookmark8);
        bound(mnuRightBookmarks, "mnuRightSetBookmark9", setBookmark9);
        mnuRightBookmarks->addSeparator();
        bound(mnuRightBookmarks, "mnuRightBookmarkGoto", ActionBookmarkGoto);
        bound(mnuRightBookmarks, "mnuRightGotoBookmark0", gotoBookmark0);
        bound(mnuRightBookmarks, "mnuRightGotoBookmark8", gotoBookmark8);
        bound(mnuRightBookmarks, "mnuRightGotoBookmark9", gotoBookmark9);
        mnuRightBookmarks->addSeparator();
        item(mnuRightBookmarks, "mnuRightBookmarkDeleteAll", &TfrmMain::mnuBookmarkDeleteAllClick);
    }
    if (TBEdit) {
        QAction* button = TBEdit->addAction(QString());
        button->setObjectName(QStringLiteral("pbGotoBookmark"));
        connect(button, &QAction::triggered, ActionBookmarkGoto, &QAction::trigger);
        TBEdit->setVisible(true);
    }

    createSearchPage();
}

void TfrmMain::ApplyLinkAndSearchCaptions()
{
    auto set = [this](const char* name, const QString& text) {
        for (QAction* action : findChildren<QAction*>(QLatin1String(name)))
            action->setText(text);
        for (QMenu* menu : findChildren<QMenu*>(QLatin1String(name)))
            menu->setTitle(text);
    };
    auto withKey = [](const QString& text, const char* key) { return text + QLatin1Char('\t') + QLatin1String(key); };
    const QString dots = QStringLiteral("...");
    set("mnuEditLink", GetText(2249) + dots);
    set("mnuRightEditLink", GetText(2249) + dots);
    set("mnuRightOpenLink", withKey(GetText(2292), "Ctrl+Click"));
    set("mnuInsertHyperlink", withKey(GetText(2269) + dots, "Ctrl+Shift+F7"));
    set("mnuAddReferenceToNote", withKey(GetText(2185), "Ctrl+F7"));
    set("mnuRightAddReferenceToNote", withKey(GetText(2185), "Ctrl+F7"));
    set("mnuHighlightAllUrls", withKey(GetText(2265), "Ctrl+Shift+H"));
    set("mnuRightHighlightAllUrls", withKey(GetText(2265), "Ctrl+Shift+H"));
    set("mnuRemoveAllLinks", GetText(2299));
    for (const char* prefix : {"mnu", "mnuRight"}) {
        const QString p = QLatin1String(prefix);
        auto named = [&](const char* rest) { return (p + QLatin1String(rest)).toLatin1(); };
        set(named("Bookmarks").constData(), GetText(2250));
        set(named("BookmarkAdd").constData(), withKey(GetText(2251) + dots, "Ctrl+Shift+M"));
        set(named("SetBookmark0").constData(), withKey(GetText(2251) + QStringLiteral(" #0"), "Ctrl+Shift+0"));
        set(named("SetBookmark8").constData(), withKey(GetText(2251) + QStringLiteral(" #8"), "Ctrl+Shift+8"));
        set(named("SetBookmark9").constData(), withKey(GetText(2251) + QStringLiteral(" #9"), "Ctrl+Shift+9"));
        set(named("GotoBookmark0").constData(), withKey(GetText(2217) + QStringLiteral(" #0"), "Ctrl+0"));
        set(named("GotoBookmark8").constData(), withKey(GetText(2217) + QStringLiteral(" #8"), "Ctrl+8"));
        set(named("GotoBookmark9").constData(), withKey(GetText(2217) + QStringLiteral(" #9"), "Ctrl+9"));
        set(named("BookmarkGoto").constData(), withKey(GetText(2217) + dots, "Ctrl+M"));
        set(named("BookmarkDeleteAll").constData(), GetText(2252));
    }
    set("pbGotoBookmark", GetText(2217));
    applySearchCaptions();
}

// The widget-free part of the note export (main_export.h): folder rules,
// target names, the HTML, RTF and text writers and the picture
// post-processing of HTML pages.
#include "main_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <memory>

#include "html.h"
#include "mytool.h"
#include "mytool_system.h"
#include "qvrichtext.h"
#include "qvrtfwriter.h"
#include "uHtmlParsCore.h"

namespace {

QString cleanAbsolute(const QString& path)
{
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The path with symbolic links resolved as far as it exists: the deepest
// existing folder above it in its canonical form, then the rest.
QString resolvedPath(const QString& cleaned)
{
    QString existing = cleaned;
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return cleaned;
        rest.prepend(existing.mid(slash));
        existing = existing.left(slash);
    }
    const QString canonical =
        QFileInfo(existing.isEmpty() ? QStringLiteral("/") : existing).canonicalFilePath();
    if (canonical.isEmpty())
        return cleaned;
    return QDir::cleanPath(canonical + rest);
}

bool insideCleaned(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    if (path == folder)
        return true;
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

bool sameFolder(const QString& a, const QString& b)
{
    const QString cleanA = cleanAbsolute(a);
    const QString cleanB = cleanAbsolute(b);
    if (cleanA.isEmpty() || cleanB.isEmpty())
        return false;
    return cleanA == cleanB || resolvedPath(cleanA) == resolvedPath(cleanB);
}

ExportResult failure(const QString& error)
{
    ExportResult result;
    result.Ok = false;
    result.Error = error;
    return result;
}

// A page that could not be written whole leaves none of its pictures
// behind (they were all written new, beside it).
ExportResult failureRemoving(const QStringList& written, const QString& error)
{
    for (const QString& file : written)
        QFile::remove(file);
    return failure(error);
}

// The longest file name the file systems take, in bytes.
constexpr qsizetype maxFileNameBytes = 255;

// prefix + number + extension, the prefix shortened (never inside a
// character) where a page's long name leaves no room for the rest.
QString pictureFileName(const QString& prefix, int number, const QString& extension)
{
    const QString tail = QString::number(number) + extension;
    QString head = prefix;
    while (!head.isEmpty() && QFile::encodeName(head + tail).size() > maxFileNameBytes) {
        head.chop(1);
        if (!head.isEmpty() && head.back().isHighSurrogate())
            head.chop(1);
    }
    return head + tail;
}

QString pictureExtension(const QByteArray& format, const QByteArray& bytes)
{
    const QByteArray lower = format.toLower();
    if (lower == "png" || lower == "gif" || lower == "bmp" || lower == "ico")
        return QLatin1Char('.') + QString::fromLatin1(lower);
    if (lower == "jpeg" || lower == "jpg")
        return QStringLiteral(".jpg");
    const QString detected = DetectImageType(bytes);
    return detected.isEmpty() ? QStringLiteral(".png") : detected;
}

// A file name as a relative link: the characters that would end or change
// a relative URL are percent-encoded, everything else stays as it is (the
// page is UTF-8). A colon would make the name before it a scheme, browsers
// read a backslash as a slash and drop tabs and line breaks.
QString relativeLink(const QString& fileName)
{
    QString link;
    for (const QChar ch : fileName) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c == 0x7F || c == '%' || c == ' ' || c == '#' || c == '?' || c == ':' || c == '\\')
            link += QLatin1Char('%') + QString::number(c, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            link += ch;
    }
    return link;
}

std::unique_ptr<QTextDocument> copyOf(const QTextDocument& doc)
{
    if (const auto* rich = qobject_cast<const RichTextDocument*>(&doc))
        return std::unique_ptr<QTextDocument>(rich->cloneDocument());
    // A plain document's copy asks the original for its resources.
    return std::unique_ptr<QTextDocument>(doc.clone(const_cast<QTextDocument*>(&doc)));
}

struct ImageRun
{
    int position = 0;
    int length = 0;
    QTextImageFormat format;
};

QList<ImageRun> imageRuns(const QTextDocument& doc)
{
    QList<ImageRun> runs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                runs.append({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    }
    return runs;
}

// The marker of a list item as text: its number or letter with the list's
// prefix and suffix ("1.", "b)"), or a bullet sign.
QString listMarker(const QTextBlock& block)
{
    QTextList* list = block.textList();
    if (!list)
        return QString();
    const QTextListFormat::Style style = list->format().style();
    switch (style) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        return list->itemText(block);
    default:
        break;
    }
    switch (style) {
    case QTextListFormat::ListCircle:
        return QString(QChar(0x25E6));
    case QTextListFormat::ListSquare:
        return QString(QChar(0x25AA));
    default:
        return QString(QChar(0x2022));
    }
}

// The text of the document as qvrichtext::ToPlainText gives it, with the
// markers of list items before them (four blanks more per list level), so
// that numbered steps keep their numbers, and the direction of a paragraph
// set against its text.
QString plainTextWithListMarkers(const QTextDocument& doc)
{
    QString out;
    out.reserve(doc.characterCount() + doc.blockCount() * 4);
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (!first)
            out += QLatin1String("\r\n");
        first = false;
        // A paragraph set to run against its text (English set right to
        // left, Hebrew set left to right) starts with the mark of its
        // direction, which text editors read the line's direction from.
        const QTextBlockFormat format = block.blockFormat();
        if (format.hasProperty(QTextFormat::LayoutDirection) &&
            format.layoutDirection() != Qt::LayoutDirectionAuto &&
            (format.layoutDirection() == Qt::RightToLeft) != block.text().isRightToLeft())
            out += QChar(format.layoutDirection() == Qt::RightToLeft ? 0x200F : 0x200E);
        const QString marker = listMarker(block);
        if (!marker.isEmpty()) {
            const int level = std::max(1, block.textList()->format().indent());
            out += QString(4 * (level - 1), QLatin1Char(' ')) + marker + QLatin1Char(' ');
        }
        for (const QChar c : block.text()) {
            if (c == QChar::LineSeparator)
                out += QLatin1String("\r\n");
            else if (c != QChar::ObjectReplacementCharacter)
                out += c;
        }
    }
    return out;
}

// The place at or before `at` where a line may be cut inside a word: never
// between the two halves of a character outside the basic plane (an emoji,
// rarer CJK), nor before a combining accent or other part of what shows as
// one character. Only the text near the place is looked at.
qsizetype characterBoundaryAtOrBefore(QStringView line, qsizetype at)
{
    const qsizetype from = std::max<qsizetype>(0, at - 64);
    const QStringView near = line.sliced(from, std::min<qsizetype>(line.size(), at + 64) - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, near.constData(), int(near.size()));
    finder.setPosition(int(at - from));
    if (finder.isAtBoundary())
        return at;
    const qsizetype before = finder.toPreviousBoundary();
    // A single character longer than the whole line width is cut where it is.
    return before >= 0 && from + before > 0 ? from + before : at;
}

} // namespace

bool IsPathInsideFolder(const QString& path, const QString& folder)
{
    const QString cleanPath = cleanAbsolute(path);
    const QString cleanFolder = cleanAbsolute(folder);
    if (cleanPath.isEmpty() || cleanFolder.isEmpty())
        return false;
    return insideCleaned(cleanPath, cleanFolder) ||
           insideCleaned(resolvedPath(cleanPath), resolvedPath(cleanFolder));
}

QString SingleExportRefusal(const QString& target, const QString& configDir, const QString& notesDir,
                            const QString& notesRootDir)
{
    if (IsPathInsideFolder(target, configDir))
        return QStringLiteral("Cannot export into config directory!");
    if (IsPathInsideFolder(target, notesDir) || IsPathInsideFolder(target, notesRootDir))
        return QStringLiteral("Cannot export into notes directory!");
    return QString();
}

bool ExportAllFolderRefused(const QString& folder, const QString& notesDir, const QString& notesRootDir,
                            const QString& programDir, const QString& configDir)
{
    return IsPathInsideFolder(folder, notesDir) || IsPathInsideFolder(folder, notesRootDir) ||
           sameFolder(folder, programDir) || IsPathInsideFolder(folder, configDir);
}

QString ExportAllTargetPath(const QString& source, const QString& notesDir, const QString& exportDir,
                            const QString& newExtension)
{
    const QString notes = cleanAbsolute(notesDir);
    const QString file = cleanAbsolute(source);
    if (notes.isEmpty() || !insideCleaned(file, notes) || file == notes)
        return QString();
    QString relative = file.mid(notes.size() + (notes.endsWith(QLatin1Char('/')) ? 0 : 1));
    const qsizetype dot = relative.lastIndexOf(QLatin1Char('.'));
    if (dot > relative.lastIndexOf(QLatin1Char('/')))
        relative.truncate(dot);
    return IncludeTrailingBackslash(cleanAbsolute(exportDir)) + relative + newExtension;
}

ExportResult WriteRichTextHtml(const QTextDocument& doc, const QString& htmlFile, const QString& title,
                               const QString& picturePrefix)
{
    ExportResult result;
    const QString folder = QFileInfo(htmlFile).absolutePath();
    std::unique_ptr<QTextDocument> copy = copyOf(doc);
    qvrichtext::RemoveStrayObjectCharacters(copy.get());
    qvrichtext::SeparateRulerText(copy.get());

    // Every picture of the copy is written as a file and renamed to it.
    QHash<QString, QString> fileOfPicture;
    QSet<QString> namesUsed;
    int number = 0;
    QStringList pictures;
    const QList<ImageRun> runs = imageRuns(*copy);
    for (const ImageRun& run : runs) {
        const QString name = run.format.name();
        QString link = fileOfPicture.value(name);
        if (link.isEmpty()) {
            QByteArray format;
            const QByteArray bytes = qvrichtext::ImageBytes(*copy, name, &format);
            if (bytes.isEmpty())
                continue; // a picture the note does not hold keeps its name
            const QString extension = pictureExtension(format, bytes);
            QString fileName;
            do {
                fileName = pictureFileName(picturePrefix, ++number, extension);
            } while (namesUsed.contains(fileName) || QFileInfo::exists(folder + QLatin1Char('/') + fileName));
            const QString path = folder + QLatin1Char('/') + fileName;
            if (!SaveFileBytes(path, bytes))
                return failureRemoving(pictures, path);
            namesUsed.insert(fileName);
            pictures.append(path);
            link = relativeLink(fileName);
            fileOfPicture.insert(name, link);
        }
        QTextCursor cursor(copy.get());
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        QTextImageFormat format = run.format;
        format.setName(link);
        cursor.setCharFormat(format);
    }

    // Qt writes the title as it stands.
    copy->setMetaInformation(QTextDocument::DocumentTitle, title.toHtmlEscaped());
    // Qt ends its lines with LF alone; text line breaks are <br /> tags.
    QString html = copy->toHtml();
    // A Hebrew or Arabic paragraph set to the left stays on the left in the
    // browser (Qt's writer leaves a left alignment out).
    qvrichtext::WriteLeftAlignments(*copy, html);
    html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    html.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!SaveTextFile(htmlFile, html, false))
        return failureRemoving(pictures, htmlFile);
    result.Files.append(htmlFile);
    result.Files.append(pictures);
    return result;
}

ExportResult WriteRichTextRtf(const QTextDocument& doc, const QString& rtfFile)
{
    if (!SaveFileBytes(rtfFile, qvrtf::WriteRtf(doc)))
        return failure(rtfFile);
    ExportResult result;
    result.Files.append(rtfFile);
    return result;
}

QString WrapPlainTextLines(const QString& text, int lineWidth)
{
    if (lineWidth < 1)
        return text;
    QStringList out;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (const QString& whole : lines) {
        QStringView line(whole);
        while (line.size() > lineWidth) {
            const qsizetype cut = line.left(lineWidth + 1).lastIndexOf(QLatin1Char(' '));
            if (cut <= 0) {
                const qsizetype end = characterBoundaryAtOrBefore(line, lineWidth);
                out.append(line.left(end).toString());
                line = line.sliced(end);
            } else {
                out.append(line.left(cut).toString());
                line = line.sliced(cut + 1);
            }
        }
        out.append(line.toString());
    }
    return out.join(QStringLiteral("\r\n"));
}

ExportResult WriteRichTextPlain(const QTextDocument& doc, const QString& textFile, int lineWidth)
{
    if (!SaveTextFile(textFile, WrapPlainTextLines(plainTextWithListMarkers(doc), lineWidth), false))
        return failure(textFile);
    ExportResult result;
    result.Files.append(textFile);
    return result;
}

bool FixExportedImageExtensions(const QString& HtmlFile)
{
    QString html;
    if (!LoadTextFile(HtmlFile, html))
        return false;
    TMyHtmlParserCore parser;
    parser.Html = html;
    parser.Parse();
    const QString folder = QFileInfo(HtmlFile).absolutePath();
    bool changed = false;
    for (const auto& element : parser.Elements) {
        if (element->Code != HtmlCodeImg)
            continue;
        const QString source = HtmlGetAttribute(QStringLiteral("IMG"), QStringLiteral("SRC"), element->Text);
        if (source.size() < 2 || !source.endsWith(QLatin1Char('.')))
            continue;
        // Only pictures written beside the page: a relative name without a
        // scheme that stays inside the page's folder.
        if (source.contains(QLatin1Char(':')) || source.startsWith(QLatin1Char('/')) ||
            source.contains(QLatin1Char('\\')))
            continue;
        const QString picture =
            QDir::cleanPath(folder + QLatin1Char('/') + QUrl::fromPercentEncoding(source.toUtf8()));
        if (!insideCleaned(picture, folder) || picture == folder)
            continue;
        QByteArray bytes;
        if (!LoadFileBytes(picture, bytes))
            continue;
        const QString extension = DetectImageType(bytes);
        if (extension.isEmpty())
            continue;
        const QString renamed = picture.chopped(1) + extension;
        if (QFileInfo::exists(renamed) || !MoveFileLocked(picture, renamed))
            continue;
        element->Text = StringReplaceEx(element->Text, source, source.chopped(1) + extension, true);
        changed = true;
    }
    if (changed && !SaveTextFile(HtmlFile, parser.GetHtml(), false))
        return false;
    return changed;
}

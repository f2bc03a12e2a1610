#pragma once
// The rich-text document layer of the notes, on QTextDocument.
//
// - RichTextDocument: a QTextDocument that never reads a file or the network
//   while a note is loaded, laid out or painted. Pictures live inside the
//   document as data: URLs (the image's name is the URL), so a note is one
//   self-contained file.
// - The ".rvf" note form: a header line naming the format and its version,
//   then the UTF-8 HTML of QTextDocument::toHtml(). See WriteRvf/ReadRvf.
// - Plain-text import and export, picture helpers and bookmarks (named
//   anchors kept in the character formats).
//
// Nothing here writes files: callers put the bytes of WriteRvf through the
// safe-write unit. Reading is robust against damaged and hostile input: every
// reader returns a LoadResult and leaves the document empty on failure.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QTextDocument>
#include <QTextFormat>

class QPainter;
class QRectF;
class QTextBlock;
class QTextCursor;
class QTextFrame;

// A QTextDocument whose resources come only from pictures embedded as data:
// URLs (decoded with an allocation limit, raster formats only; a damaged one
// shows a small placeholder) and from resources added with addResource().
// Any other picture name (file paths, file:, http:, qrc:) resolves to one
// transparent pixel and keeps its name; other kinds of resource (style
// sheets) resolve to nothing.
class RichTextDocument : public QTextDocument
{
    Q_OBJECT
public:
    explicit RichTextDocument(QObject* parent = nullptr);

    // A copy of the content, settings and picture resources, as a
    // RichTextDocument. Use it instead of QTextDocument::clone(), which makes
    // a plain QTextDocument; such a copy without a parent would read picture
    // names from the file system. (QTextDocument::print parents its copy to
    // the original, whose loadResource then answers.)
    RichTextDocument* cloneDocument(QObject* parent = nullptr) const;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

namespace qvrichtext {

// Outcome of a reader. `error` is an English reason for logs and for the
// caller's own message; it is empty on success.
struct LoadResult
{
    bool ok = true;
    QString error;
    explicit operator bool() const { return ok; }
    static LoadResult Success() { return {}; }
    static LoadResult Failure(const QString& reason) { return {false, reason}; }
};

// ".rvf" form: the first line is RvfHeaderName, a blank and the version
// number, ended by CR LF; the UTF-8 HTML of the document follows.
inline constexpr char RvfHeaderName[] = "QV-Quorvane RVF";
inline constexpr int RvfVersion = 1;

// Limits that keep hostile input from exhausting memory or time.
inline constexpr qint64 MaxNoteFileBytes = qint64(1) << 30; // 1 GiB
inline constexpr int MaxHtmlNesting = 256;                  // open elements inside each other
inline constexpr int MaxTableNesting = 10;                  // tables inside table cells
inline constexpr int ImageAllocationLimitMB = 256;          // one decoded picture

// What a byte stream holds, judged by its beginning.
enum class SourceFormat { Empty, Rvf, Html, Rtf, PlainText, Binary };
SourceFormat DetectFormat(const QByteArray& bytes);

// Where a block lies: the frame that holds it and, in a table, its cell. A
// note keeps each list within one such place.
struct TextPlace
{
    QTextFrame* frame = nullptr;
    int row = -1;
    int column = -1;
    bool operator==(const TextPlace&) const = default;
};
TextPlace PlaceOf(const QTextBlock& block);

// The ".rvf" bytes of a document: header line, then the HTML. Pictures that
// are not yet data: URLs but have a resource are embedded as data: URLs;
// every bookmark name of a character is kept (QTextDocument::toHtml writes
// only the first); a paragraph that directly follows a table is marked so
// ReadRvf puts it back there (Qt's HTML reader would add an empty paragraph
// between them). Control characters other than TAB and line breaks are left
// out so the file always reads back; a paragraph that holds text beside a
// horizontal line is written as the text, then the line (see
// SeparateRulerText). Loading what was saved and saving again gives the
// same bytes.
QByteArray WriteRvf(const QTextDocument& doc);
// Qt's HTML writer writes a paragraph that carries a horizontal line as the
// line alone, leaving out any text typed or pasted into it. This splits
// each such paragraph as it shows: its text in a paragraph of its own, the
// line in an empty one after it. For the copies that go to HTML.
void SeparateRulerText(QTextDocument* doc);
// Whether a paragraph carries a horizontal line and text beside it.
bool HoldsTextBesideRuler(const QTextBlock& block);
// Qt's HTML writer leaves a left alignment out, so a right-to-left paragraph
// (Hebrew, Arabic) set to the left came back at the right. Whether a
// paragraph is one, and align="left" written into the tags of such
// paragraphs in Qt's HTML of doc (for the copies that go to HTML).
bool StandsLeftAgainstItsDirection(const QTextBlock& block);
void WriteLeftAlignments(const QTextDocument& doc, QString& html);
// Qt's HTML writer leaves out a whole run of text that holds the object
// character U+FFFC (the place of a picture) without being a picture: text
// pasted or typed with one lost its run on saving. These find such
// characters (between two positions, -1: the end) and take them out (for
// the copies that go to HTML).
bool HoldsStrayObjectCharacters(const QTextDocument& doc, int from = 0, int to = -1);
void RemoveStrayObjectCharacters(QTextDocument* doc);

// Qt gives each paragraph that a split makes (Enter, text with line ends
// put into a paragraph) the format of the paragraph split, so a page break
// before it came before every part, each on a page of its own. This takes
// a page break before a paragraph off the paragraphs after `first` up to
// `last` (block numbers) when `first` has one, as part of the last undo
// step.
void KeepPageBreakOnFirstPart(QTextDocument* doc, int first, int last);

// Replaces the content of `doc` with a note's bytes, clears its undo history
// and its modified flag.
//   - With the ".rvf" header: the HTML after it; each table keeps the margins
//     its tag states (Qt's reader alone would add the indent of a list the
//     table stands in, moving it further on every load). A newer version, a
//     body that is not UTF-8 (but for a few stray bytes, read as in
//     DecodeUtf8WithStrayBytes), holds NUL bytes, is cut short (does not end with
//     "</html>"), or nests elements or tables beyond the limits, fails.
//   - Without the header (a file put into the notes folder by hand or by an
//     older tool): an empty file is an empty note; "{\rtf" is read as RTF;
//     a text that opens with a tag ("<" and a letter, "/", "!" or "?") as
//     HTML; other text as plain text (UTF-8 when valid, else Windows-1252),
//     each line a paragraph. Bytes with NUL in them are no note and fail.
// On failure the document is left empty.
LoadResult ReadRvf(const QByteArray& bytes, RichTextDocument* doc);
// ReadRvf of a whole file; a file that cannot be read or is larger than
// MaxNoteFileBytes fails.
LoadResult ReadRvfFile(const QString& path, RichTextDocument* doc);
// HTML into the document (setHtml) after the element nesting check of
// ReadRvf, as Qt reads it (a table inside a list is indented like the list's
// items); tables nested deeper than MaxTableNesting are flattened.
LoadResult ReadHtml(const QString& html, RichTextDocument* doc);

// Plain text. SetPlainText replaces the content: with NewParagraph each line
// becomes a paragraph, with WithinParagraph the whole text is one paragraph
// whose lines are separated by line breaks (U+2028). CR LF, CR and LF all
// count as line ends; other control characters except TAB are dropped.
// With NewParagraph a line (up to a line end or a U+2028 line break) longer
// than LongestPlainTextLine characters is shown as several paragraphs of at
// most that length, each ending after a blank where one lies in its second
// half: Qt lays out a paragraph as a whole on every key and every blink of
// the caret, and a line of some megabytes (a log or data file without line
// ends) kept the window busy for ever.
inline constexpr qsizetype LongestPlainTextLine = 16 * 1024;
enum class LineBreaks { NewParagraph, WithinParagraph };
void SetPlainText(QTextDocument* doc, const QString& text, LineBreaks mode = LineBreaks::NewParagraph);
// Text to be put into a note as it is (a text file dropped on it, text
// pasted): CR LF and CR become LF, and lines longer than
// LongestPlainTextLine are broken as SetPlainText breaks them.
QString WithLongLinesBroken(QString text);
// The document as plain text: paragraphs (also those of table cells, in
// order) separated by CR LF, line breaks inside a paragraph as CR LF,
// pictures left out, no line end after the last paragraph.
QString ToPlainText(const QTextDocument& doc);
// The noncharacters no note keeps as they are: U+FDD0..U+FDEF (Qt marks
// frames with two of them) and U+FFFE, U+FFFF (Qt's reader ends a note at
// U+FFFF). Text that goes into a note has U+FFFD in their place.
constexpr bool IsNoncharacter(char16_t u)
{
    return u == 0xFFFE || u == 0xFFFF || (u >= 0xFDD0 && u <= 0xFDEF);
}

// A byte text as a string: UTF-16 or UTF-32 with its BOM, UTF-8 (with or
// without BOM) when valid or when only a few stray bytes break it (see
// DecodeUtf8WithStrayBytes), else Windows-1252 (without the UTF-8 BOM).
QString DecodeText(const QByteArray& bytes);
// The length of the well-formed UTF-8 sequence at `at` (no overlong forms,
// no surrogates, nothing beyond U+10FFFF), 0 when none starts there; for
// bytes of 0x80 and above.
qsizetype Utf8SequenceLength(QByteArrayView bytes, qsizetype at);
// UTF-8 text into which a few bytes of another encoding came (a line that a
// tool added in its code page, one damaged byte): every well-formed UTF-8
// sequence as UTF-8 and each stray byte as Windows-1252, when the
// well-formed sequences outnumber the stray bytes. Null when the bytes hold
// no stray byte or are no such text. Read whole in Windows-1252 instead,
// every other letter of a long text would turn into two or three others.
QString DecodeUtf8WithStrayBytes(QByteArrayView bytes);
// The character set an HTML page names for itself before its body, lower
// case: <meta charset=...> or <meta http-equiv="Content-Type"
// content="...; charset=...">, outside comments, however far into the head
// it stands (browsers take a late one too). Empty when none.
QByteArray DeclaredHtmlCharset(const QByteArray& bytes);
// Bytes that begin with a UTF-32 mark (FF FE 00 00 or 00 00 FE FF) and are
// UTF-32 throughout: True with their text (without the mark).
bool DecodeUtf32WithMark(QByteArrayView bytes, QString* text);
// An HTML file as a string: as DecodeText, except that a page which is not
// valid UTF-8 is read in the character set its <meta> names, or else its
// XML declaration, when known.
QString DecodeHtml(const QByteArray& bytes);

// Tables inside tables. Qt lays out a nested table anew for every pass over
// the table around it, so each level doubles the time to show a note, and
// ReadRvf refuses a note nested deeper than MaxTableNesting. Whatever brings
// content into a note keeps within that limit through these.
// How many tables hold the cursor (the deeper of its selection's ends).
int TableDepthAt(const QTextCursor& cursor);
// How many tables lie inside each other at the deepest point.
int TableNestingDepth(const QTextDocument& doc);
// Every table that lies deeper than `depth` tables becomes the paragraphs of
// its cells and of the tables inside them, in reading order, with their
// text, formats and lists; the rest stays as it is. Returns whether any
// table was undone.
bool FlattenTablesBelow(QTextDocument* doc, int depth);
// Inserts the whole of `content` at the cursor (as insertFragment), its
// tables first flattened so that none lies deeper than MaxTableNesting there.
void InsertDocumentWithinNesting(QTextCursor& cursor, QTextDocument* content);

// Pictures. The document's picture formats name their picture by a data:
// URL; these helpers make and read such names.
// "data:<mime>;base64,<payload>".
QString ImageDataUrl(const QByteArray& encoded, const QByteArray& mimeType);
// The encoded bytes and lower-case format ("png", "jpeg", "gif", "bmp",
// "ico") of a data: URL name; false when it is not a picture data: URL.
bool ParseImageDataUrl(const QString& url, QByteArray* encoded, QByteArray* format);
// Decodes a picture with the allocation limit; only raster formats (PNG,
// JPEG, GIF, BMP, ICO). A null image when refused or damaged. A photo is
// turned as its orientation mark says (a camera held upright), as every
// viewer shows it.
QImage DecodeImage(const QByteArray& encoded, QByteArray* format = nullptr);
// The size of encoded picture bytes as DecodeImage gives them, read from
// their header; empty when unknown.
QSize EncodedImageSize(const QByteArray& encoded);
// Inserts a picture at the cursor, encoded as PNG. A display size of zero
// means the picture's own size (in pixels).
bool InsertImage(QTextCursor& cursor, const QImage& image, QSizeF displaySize = {});
// Inserts encoded picture bytes as they are (PNG, JPEG, GIF, BMP, ICO); false
// when they do not decode.
bool InsertImageData(QTextCursor& cursor, const QByteArray& encoded, QSizeF displaySize = {});
// The encoded bytes and format of a picture of the document, by its name:
// the payload of a data: URL, or a resource of the document encoded as PNG.
// Empty when the document has no such picture.
QByteArray ImageBytes(const QTextDocument& doc, const QString& imageName, QByteArray* format);
// The pixel size a picture of the document is shown with: the format's width
// and height when set, else the picture's own size (a missing one side is
// scaled by the aspect ratio). Empty when the picture is unknown.
QSizeF ImageDisplaySize(const QTextDocument& doc, const QTextImageFormat& format);

// Bookmarks: named positions, kept as anchor names of one text character
// (the character after the position). Names may repeat.
struct Bookmark
{
    QString name;
    int position = 0; // of the character carrying the name, from 0
};
// Every bookmark in document order (names of one character in their order).
QList<Bookmark> Bookmarks(const QTextDocument& doc);
// Adds a bookmark at a position: on the character after it; at the end of a
// paragraph on the character before it; in an empty paragraph on the first
// character of the next paragraph that has text (else the last one of an
// earlier paragraph). Pictures are passed over for text characters of the
// same paragraph. False when the document has no character at all. An
// existing bookmark of the same name stays. One undo step.
bool AddBookmark(QTextDocument* doc, int position, const QString& name);
// Removes every bookmark with this name (exact, case-sensitive); the number
// removed. One undo step.
int RemoveBookmarks(QTextDocument* doc, const QString& name);
// Removes every bookmark; the number removed. One undo step.
int RemoveAllBookmarks(QTextDocument* doc);

// Draws page Page (from 0) of a document laid out in pages of Body's height
// into Body of the painter's page: black text on white paper, whatever the
// desktop's text colour, each line on one page only. The painter's state is
// as before afterwards.
void DrawDocumentPage(QPainter& painter, const QTextDocument& document, const QRectF& body, int page);

} // namespace qvrichtext

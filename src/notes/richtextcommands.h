#pragma once
// The editing operations of the rich-text note editor: character and
// paragraph formatting, lists and indents, text styles, insertion of texts,
// dates, symbols, lines, page breaks and pictures, joining and sorting lines,
// the clipboard, links typed as text, tables inside the text, find and
// replace, and the queries the menus and toolbars follow.
//
// Every operation works on a QVRichEdit (or its document) and needs no
// window on the screen, so the commands of the main window and the tests
// call the same code. An operation that changes the document does nothing
// and returns false while the editor is read-only; every change is one undo
// step. Dialogs that ask for the values live in richtextdialogs.h.
#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextListFormat>
#include <QTextTableFormat>

#include <functional>
#include <optional>

#include "qvcolor.h"
#include "qvdatetime.h"

class QMimeData;
class QTextCursor;
class QTextDocument;
class QTextTable;
class QVRichEdit;

namespace richedit {

// ---------------------------------------------------------------------------
// Character formatting
// ---------------------------------------------------------------------------

// Each toggle switches the attribute off when the whole selection (without
// a selection: the typing format at the caret) has it, else on.
bool ToggleBold(QVRichEdit* editor);
bool ToggleItalic(QVRichEdit* editor);
bool ToggleUnderline(QVRichEdit* editor);
bool ToggleStrikeOut(QVRichEdit* editor);

// The parts of a font to apply; parts left empty stay as they are.
struct FontChange
{
    std::optional<QString> family;
    std::optional<double> pointSize; // above 0
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikeOut;
    std::optional<TColor> color;
    // clNone removes the background.
    std::optional<TColor> backColor;
    // Superscript and subscript (QTextCharFormat::VerticalAlignment).
    std::optional<int> verticalAlignment;
};
// Applies to the selection, without a selection to the text typed next.
bool ApplyFont(QVRichEdit* editor, const FontChange& change);
// A font and its colour as one change: name, size, bold, italic, underline,
// strike-out and colour (background, letter spacing and underline colour of
// the text stay). A font without a family name gives an empty change.
FontChange FontChangeOf(const QFont& font, TColor color);
// The nine styles: applies the style's font and colour; false (nothing
// changed) for a font without a family name.
bool ApplyStyleFont(QVRichEdit* editor, const QFont& font, TColor color);
bool SetTextColor(QVRichEdit* editor, TColor color);
// A character format for text: without the parts that make a picture.
// QTextCursor::charFormat() right behind a picture is the picture's format;
// text inserted in it would be written as part of the picture (and lost)
// in the note file, RTF and the clipboard.
QTextCharFormat TextFormat(QTextCharFormat format);
bool SetTextBackColor(QVRichEdit* editor, TColor color);

// ---------------------------------------------------------------------------
// Paragraphs, lists and indents
// ---------------------------------------------------------------------------

// Qt::AlignLeft, AlignRight, AlignHCenter or AlignJustify for the
// paragraphs of the selection.
bool SetAlignment(QVRichEdit* editor, Qt::Alignment alignment);

enum class ListKind { None, Bullets, Numbers };
// The list kind of the caret's paragraph.
ListKind CaretListKind(const QVRichEdit* editor);
// Bullets and numbering: the paragraphs of the selection leave their list
// when the caret's paragraph already is in a list of that kind; otherwise
// they become one list of that kind.
bool ToggleBullets(QVRichEdit* editor);
bool ToggleNumbering(QVRichEdit* editor);
// A list of a chosen style for the paragraphs of the selection (ListDisc,
// ListDecimal, ListUpperRoman ...). ListStyleUndefined removes the
// paragraphs from their lists.
bool ApplyList(QVRichEdit* editor, QTextListFormat::Style style);
// One indent step more (delta 1) or less (delta -1) for the paragraphs of
// the selection; list paragraphs move one list level.
bool ChangeIndent(QVRichEdit* editor, int delta);

// The paragraph dialog's values, lengths in pixels.
struct ParagraphSettings
{
    enum class Spacing { Single, OneAndHalf, Double, Percent, Fixed };
    Qt::Alignment alignment = Qt::AlignLeft;
    double leftIndent = 0;
    double rightIndent = 0;
    double firstLineIndent = 0;
    double spaceBefore = 0;
    double spaceAfter = 0;
    Spacing spacing = Spacing::Single;
    double spacingValue = 100; // percent for Percent, pixels for Fixed
};
ParagraphSettings CaretParagraph(const QVRichEdit* editor);
// Sets the values on the paragraphs of the selection. With `shown` (the
// values a dialog showed before it was changed) only the values that differ
// from it are set, so that paragraphs of a selection keep what the person
// did not change (the alignment of a centred heading, the indents of list
// items).
bool ApplyParagraph(QVRichEdit* editor, const ParagraphSettings& settings,
                    const ParagraphSettings* shown = nullptr);

// Border and background of paragraphs. A border puts the paragraphs of the
// selection into a one-cell table drawn as a frame (the note file keeps it
// that way); when the caret already stands in such a frame, its border and
// background change instead.
struct ParagraphBorder
{
    TColor background = clNone; // of the paragraphs (clNone: none)
    double borderWidth = 0;     // 0: no frame
    TColor borderColor = clBlack;
    double padding = 4;
};
ParagraphBorder CaretParagraphBorder(const QVRichEdit* editor);
bool ApplyParagraphBorder(QVRichEdit* editor, const ParagraphBorder& border);

// ---------------------------------------------------------------------------
// State at the caret (for the menus and toolbars)
// ---------------------------------------------------------------------------

struct CaretTextState
{
    QString fontFamily;
    int fontSize = 0; // points, rounded
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    TColor color = clBlack;
};
CaretTextState CaretText(const QVRichEdit* editor);
// Qt::AlignLeft, AlignRight, AlignHCenter or AlignJustify.
Qt::Alignment CaretAlignment(const QVRichEdit* editor);
// The selection is exactly one picture.
bool IsPictureSelected(const QVRichEdit* editor);
// The character at the caret belongs to a link (QVRichEdit::linkAtCaret).
bool IsCaretOnLink(const QVRichEdit* editor);
bool IsCaretInTable(const QVRichEdit* editor);
bool CanPaste(const QVRichEdit* editor);

// ---------------------------------------------------------------------------
// Inserting text
// ---------------------------------------------------------------------------

// Inserts at the caret, replacing the selection. CR LF, CR and LF start new
// paragraphs; other control characters except TAB are left out. The text
// takes the typing format at the caret without a link.
bool InsertText(QVRichEdit* editor, const QString& text);
// A date-time written with a format of the settings ("yyyy-mm-dd", "hh:nn",
// "dd.mm.yyyy", "mmmm d, yyyy", "hh:mm:ss am/pm" ...): d dd ddd dddd day,
// m mm mmm mmmm month (minutes right after an hour or before seconds), yy
// yyyy year, h hh hour, n nn minute, s ss second, z zzz milliseconds,
// am/pm a/p ampm for 12-hour times, "/" and ":" separators; text in single
// or double quotes stands as it is.
QString FormatDateTimeText(const QString& format, TDateTime value);
// A user text ready to insert: with richText "\n" (any case) becomes CR LF;
// then "%DATE%" and "%TIME%" (any case) become the moment in the date and
// time formats.
QString ExpandUserText(const QString& text, TDateTime now, const QString& dateFormat,
                       const QString& timeFormat, bool richText);

// Joining lines: a line break is dropped; a blank takes its place unless the
// text before it ends with a blank or TAB or the character after it is one.
QString JoinLines(const QString& text);
// Sorting lines. Ascending compares ignoring case, descending with case,
// both by the user's locale. Each line ends with CR LF; when the text did
// not end with a line break, the result loses its leading and trailing
// blanks and line breaks.
QString SortLines(const QString& text, bool ascending);
// The selection replaced by JoinLines or SortLines of its plain text.
bool JoinSelectedLines(QVRichEdit* editor);
bool SortSelectedLines(QVRichEdit* editor, bool ascending);

// Inserts the content of a file at the caret, replacing the selection: a
// note file, RTF or HTML with its formatting (the pictures of HTML embedded
// as EmbedHtmlPictures takes them, relative to the file), other text
// (UTF-8, UTF-16 with its mark, else Windows-1252) in the typing format at
// the caret. An empty
// file inserts nothing. False, with the editor unchanged, when the editor is
// read-only or the file is missing, no regular file, unreadable, larger
// than a note may be, or holds no text (NUL bytes).
bool InsertFile(QVRichEdit* editor, const QString& fileName);

bool InsertHorizontalLine(QVRichEdit* editor);
bool InsertPageBreak(QVRichEdit* editor);

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

// Fetches the bytes of an http or https picture; the default goes through
// DownloadUrl. Tests install their own (an empty function restores it).
using PictureFetcher = std::function<bool(const QString& url, QByteArray& data)>;
void SetPictureFetcher(PictureFetcher fetcher);
// Pictures larger than this are refused (files, downloads).
inline constexpr qint64 MaxPictureBytes = 64 * 1024 * 1024;

// The encoded bytes of a picture named by a location: an http or https URL
// through the fetcher, a file URL or path only when it is an existing
// regular file. Only the extensions .gif .jpg .jpeg .png .bmp .ico are
// taken, and only bytes that decode (with the allocation limit) as a
// raster picture. Empty when refused or unreadable.
QByteArray LoadPictureBytes(const QString& location);
// Inserts a picture file at the caret (LoadPictureBytes); false when it is
// refused or the editor is read-only.
bool InsertPictureFile(QVRichEdit* editor, const QString& fileName);
// The shown size of the selected picture (empty when none is selected) and
// its change; a size of zero goes back to the picture's own size.
QSizeF SelectedPictureSize(const QVRichEdit* editor);
QSizeF SelectedPictureNaturalSize(const QVRichEdit* editor);
bool ResizeSelectedPicture(QVRichEdit* editor, QSizeF size);
// An HTML text with every picture whose location LoadPictureBytes accepts
// embedded as a data: URL; other pictures keep their names (the document
// shows a placeholder for them). Each location is fetched once. With a base
// folder (that of an HTML file), relative locations name files in it.
QString EmbedHtmlPictures(const QString& html, const QString& baseFolder = QString());

// ---------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------

bool Copy(QVRichEdit* editor);
bool Cut(QVRichEdit* editor);
bool SelectAll(QVRichEdit* editor);
// How a paste inserts: the richest form the data holds, or one form.
enum class PasteForm { Best, Formatted, Rtf, PlainText, Picture };
// The forms a mime data offers, richest first (RTF before HTML, as the
// programs that offer both write RTF more faithfully), for the
// paste-special choice.
QList<PasteForm> PasteForms(const QMimeData* data);
// Inserts mime data at the caret. HTML is read with the nesting limits of
// the note reader and its pictures embedded (EmbedHtmlPictures); RTF with
// the RTF reader; a picture as PNG; text as paragraphs. Best takes the
// first form of PasteForms that can be read; a list of files alone (a copy
// in a file manager) brings each file as InsertPictureFile or InsertFile
// does, its path where neither can, and web addresses as links. False when
// nothing could be inserted or the editor is read-only.
bool InsertMimeData(QVRichEdit* editor, const QMimeData* data, PasteForm form = PasteForm::Best);
// InsertMimeData with the clipboard's data.
bool Paste(QVRichEdit* editor, PasteForm form = PasteForm::Best);

// ---------------------------------------------------------------------------
// Links typed as text
// ---------------------------------------------------------------------------

// The URL that ends right before the caret in its paragraph ("http://",
// "https://", "ftp://", "mailto:", "file://" or "www." at the start of the
// word) without closing punctuation; its start position in *start.
QString UrlBeforeCaret(const QVRichEdit* editor, int* start = nullptr);
// Turns the URL just typed before the caret into a link (www. gets
// "http://"); false when there is none or it already is a link.
bool LinkUrlBeforeCaret(QVRichEdit* editor);
// The text typed next at the caret is no part of a link.
void EndLinkAtCaret(QVRichEdit* editor);

// ---------------------------------------------------------------------------
// Tables inside the text
// ---------------------------------------------------------------------------

struct TableSettings
{
    int rows = 2;
    int cols = 2;
    // Above 0: the width in pixels; below 0: minus the width in percent of
    // the page; 0: the table fits its text.
    int bestWidth = 0;
    double borderWidth = 1;
    TColor borderColor = clBlack;
    double cellSpacing = 0;
    double cellPadding = 2;
    TColor background = clNone;
    Qt::Alignment alignment = Qt::AlignLeft;
};
// A new table at the caret; none where it would lie inside more tables
// than may nest (MayInsertTableAt false).
QTextTable* InsertTable(QVRichEdit* editor, const TableSettings& settings);
// Whether a table may go at the cursor: it would lie inside fewer tables
// than qvrichtext::MaxTableNesting.
bool MayInsertTableAt(const QTextCursor& cursor);
// The format a new table gets from the settings (rows and cols aside).
QTextTableFormat TableFormat(const TableSettings& settings);
// The settings of the table at the caret (rows and cols its size).
TableSettings CaretTableSettings(const QVRichEdit* editor);
bool ApplyTableSettings(QVRichEdit* editor, const TableSettings& settings);
// Rows and columns at the caret's cell or the cell selection. New cells are
// empty and take the caret's text and paragraph format of before.
bool InsertTableRows(QVRichEdit* editor, bool below);
bool InsertTableColumns(QVRichEdit* editor, bool right);
// Removes the rows (or columns) from `first` on; merged cells that reach
// into them keep their text and what is left of them stays merged. All of
// them removes the table. One undo step.
void RemoveTableLines(QTextTable* table, bool rows, int first, int count);
bool DeleteTableRows(QVRichEdit* editor);
bool DeleteTableColumns(QVRichEdit* editor);
bool DeleteTable(QVRichEdit* editor);
// Selects the whole table at the caret (also while read-only).
bool SelectTable(QVRichEdit* editor);
bool MergeTableCells(QVRichEdit* editor);
bool SplitTableCells(QVRichEdit* editor);
// Cell borders of the cell selection (or the caret's cell).
enum class CellBorder { Left, Right, Top, Bottom, None, All };
bool SetTableCellBorders(QVRichEdit* editor, CellBorder border);

// ---------------------------------------------------------------------------
// Find and replace
// ---------------------------------------------------------------------------

struct FindOptions
{
    bool matchCase = false;
    bool wholeWords = false;
    bool backwards = false;
};
// Finds the next occurrence after the selection (before it when backwards),
// going round the document end once, and selects it. False when none.
bool FindText(QVRichEdit* editor, const QString& text, const FindOptions& options);
// Replaces the selection when it is an occurrence of text, then finds the
// next one; false when there is no next one.
bool ReplaceAndFind(QVRichEdit* editor, const QString& text, const QString& replacement,
                    const FindOptions& options);
// Every occurrence in the document (only inside the selection when
// inSelection); the number replaced, as one undo step.
int ReplaceAll(QVRichEdit* editor, const QString& text, const QString& replacement,
               const FindOptions& options, bool inSelection = false);

// ---------------------------------------------------------------------------
// Printer-margin line breaks
// ---------------------------------------------------------------------------

// What the printer reports (printer pixels) and the page margins (mm).
struct PrinterPage
{
    int printableWidth = 0;
    int printableHeight = 0;
    int resolutionX = 0;
    int resolutionY = 0;
    int offsetX = 0;
    int offsetY = 0;
    int physicalWidth = 0;
    int physicalHeight = 0;
    int marginLeftMm = 0;
    int marginTopMm = 0;
    int marginRightMm = 0;
    int marginBottomMm = 0;
};
// The width and height of the text area of a printed page in screen pixels
// (screenDpiX/Y): margins turned into printer pixels, reduced by the
// unprintable border, taken from the printable area, then scaled.
QSize PrintableTextSize(const PrinterPage& page, int screenDpiX, int screenDpiY);

} // namespace richedit

#pragma once
// Inside the RTF reader: the control words it knows, code pages of font
// character sets, symbol fonts, the target of a HYPERLINK field, and the
// document read, before it goes into a QTextDocument.
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextFormat>
#include <QTextListFormat>

#include <memory>
#include <variant>

#include "qvrichtext.h"

namespace qvrtf::detail {

enum class Word {
    // destinations
    FontTable,
    ColorTable,
    Pict,
    Field,
    FieldInstruction,
    FieldResult,
    BookmarkStart,
    ShapePicture,
    UnicodePair,
    UnicodeDestination,
    ShapeInstruction,
    ShapeProperty,
    ShapeName,
    AttachmentName, // a picture attached beside the document (macOS)
    ShapeValue,
    ShapeText,
    Footnote,
    FootnoteMark,
    Endnote,
    FootnoteNumbering, // parameter: 0 arabic, 1 lower and 2 upper roman, 3 lower and 4 upper letters
    EndnoteNumbering,
    ListText,
    ListTable,
    ListDefinition,
    ListLevel,
    LevelText,
    LevelFormat,
    LevelStart,
    ListId,
    ListOverrideTable,
    ListOverrideLevel,
    ListOverrideStartAt,
    ListNumber,
    ListLevelNumber,
    OldList,
    OldListBullet,
    OldListBody,
    OldListContinue,
    OldListLevel,
    OldListDecimal,
    OldListUpperLetter,
    OldListLowerLetter,
    OldListUpperRoman,
    OldListLowerRoman,
    OldListStart,
    OldListTextBefore,
    OldListTextAfter,
    NestTableProperties,
    TableLevel,
    Skip,
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCodePage,
    DefaultFont,
    Bin,
    Unicode,
    UnicodeSkip,
    // font and colour tables
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
    // characters
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Deleted,
    Font,
    FontSize,
    Foreground,
    Background,
    Superscript,
    Subscript,
    NoSuperSub,
    // paragraphs
    Par,
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftToRightParagraph,
    RightToLeftParagraph,
    LeftToRightRun,
    RightToLeftRun,
    RunFont,
    RunFontSize,
    RunBold,
    RunItalic,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    InTable,
    Cell,
    Row,
    RowDefaults,
    CellX,
    MergeFirst,
    MergeNext,
    VerticalFirst,
    VerticalNext,
    CellBackground,
    CellBorder,
    RowGap,
    RowLeft,
    RowCenter,
    RowRight,
    NestCell,
    NestRow,
    Line,
    Tab,
    Page,
    Column,
    PageBreakBefore,
    DropCap,
    Section,
    // special characters
    EmDash,
    EnDash,
    Bullet,
    LeftQuote,
    RightQuote,
    LeftDoubleQuote,
    RightDoubleQuote,
    EmSpace,
    EnSpace,
    QuarterSpace,
    ZeroWidthJoiner,
    ZeroWidthNonJoiner,
    LeftToRightMark,
    RightToLeftMark,
    ZeroWidthBreak,
    ZeroWidthNoBreak,
    // pictures
    PngBlip,
    JpegBlip,
    BitmapBlip,
    OtherBlip,
    PicWidth,
    PicHeight,
    PicWidthGoal,
    PicHeightGoal,
    PicScaleX,
    PicScaleY,
};

// The control words by name.
const QHash<QByteArray, Word>& WordTable();
// Code page 42 stands for a symbol font, whose bytes are no characters of
// any code page.
inline constexpr int SymbolCodePage = 42;
// The code page of a font character set (\fcharset); 0 means the
// document's code page (a font without a character set, or the default
// character set 1).
int CodePageOfCharset(int charset);
// The codec name of a Windows code page number.
QByteArray CodecName(int codePage);
// Symbol fonts whose characters are known.
enum class SymbolFont { None, Symbol, Wingdings };
SymbolFont SymbolFontOf(const QString& family, int charset);
// The character a byte (or its private-use form U+F0xx) of a symbol font
// shows.
char16_t SymbolCharacter(SymbolFont font, uchar byte);
// The target of a HYPERLINK field instruction; a "\l" part becomes "#part".
QString HyperlinkTarget(const QString& instruction);
// The text a MACROBUTTON field shows (the words after its macro name): the
// placeholders of letter and form templates. Empty for any other field.
QString MacroButtonText(const QString& instruction);

// ---- the document as read ------------------------------------------------------

// A paragraph's place in a list: key 0 is no list; paragraphs of one key
// and level form one list of the document (in one table cell, or outside
// tables).
struct ListPlace
{
    int key = 0;
    int level = 0; // 0..8
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    int start = 1;
    QString prefix; // around a number: "(" and ")" of "(1)"
    QString suffix = QStringLiteral(".");
};

struct RunPicture
{
    QTextImageFormat format;
    QImage image;
};

// A run of text in one format, or a picture. (Long documents hold millions
// of runs, so a text run carries no room for a picture.)
struct Run
{
    QString text;
    QTextCharFormat format;
    std::shared_ptr<const RunPicture> picture;
};

struct Paragraph
{
    QTextBlockFormat format;
    QTextCharFormat markFormat; // the paragraph mark's own format (height of an empty line)
    QList<Run> runs;
    ListPlace list;
};

struct Table;
using Item = std::variant<Paragraph, std::shared_ptr<Table>>;

struct CellDefinition
{
    int right = 0; // twips from the row's left edge
    bool mergeFirst = false;
    bool mergeNext = false;
    bool verticalFirst = false;
    bool verticalNext = false;
    int background = 0;
};

struct Cell
{
    QList<Item> items;
};

struct Row
{
    QList<Cell> cells;
    QList<CellDefinition> definitions;
    int gap = 108;
    int left = 0;
    int align = 0;
    bool borders = false;
};

struct Table
{
    QList<Row> rows;
};

inline constexpr int MaxTableColumns = 256;
// Cell edges lie within this many twips of the row's start (about 17 m), so
// that the distances between them are numbers, whatever a file says.
inline constexpr int MaxTableTwips = 1000000;
inline constexpr int MaxTableCells = 200000;

qreal TwipsToPixels(int twips);

// Text as it goes into the document: control characters other than TAB
// and the object character left out, noncharacters replaced.
QString DocumentText(const QString& text);

// Puts what was read into the document (at its start); fails when a table
// is wider than the limits above (a longer one goes in as several tables).
qvrichtext::LoadResult EmitDocument(QList<Item> items, const QList<QColor>& colors, QTextDocument* doc);

} // namespace qvrtf::detail

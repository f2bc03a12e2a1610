#pragma once
// Inside the RTF reader: the control words it knows, code pages of font
// character sets, and the target of a HYPERLINK field.
#include <QByteArray>
#include <QHash>
#include <QString>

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
    PageBreakBefore,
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
    // pictures
    PngBlip,
    JpegBlip,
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
// The code page of a font character set (\fcharset); 0 means the
// document's code page.
int CodePageOfCharset(int charset);
// The codec name of a Windows code page number.
QByteArray CodecName(int codePage);
// The target of a HYPERLINK field instruction; a "\l" part becomes "#part".
QString HyperlinkTarget(const QString& instruction);

} // namespace qvrtf::detail

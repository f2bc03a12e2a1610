#pragma once
// Inside the RTF reader: the reader's state while it passes over the bytes
// (groups, destinations, fonts, lists, tables being built, footnotes).
#include "qvrtfreader_p.h"

#include <QList>
#include <QMap>
#include <QStringDecoder>
#include <QTextCharFormat>

#include <array>
#include <map>
#include <tuple>
#include <vector>

namespace qvrtf::detail {

using qvrichtext::LoadResult;

enum class Destination {
    Normal,
    Skip,
    FontTable,
    ColorTable,
    Picture,
    FieldInstruction,
    BookmarkName,
    ShapeInstruction, // a drawing shape: only its pictures and text boxes are read
    ListText,         // the typed marker of a list paragraph
    ListTable,
    ListDefinition,
    LevelText,
    ListOverrideTable,
    OldList,           // the list properties of an older writer (\pn)
    OldListTextBefore, // the text before and after its number
    OldListTextAfter,
};

struct CharState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool deleted = false; // a tracked deletion: gone from the text as it stands
    int vertical = 0; // 1 superscript, -1 subscript
    int font = -1;    // -1: the default font (\deff)
    int halfPoints = 24;
    int foreground = 0; // colour table index, 0 automatic
    int background = 0;
    // A run marked right-to-left (\rtlch) takes the properties given for
    // right-to-left and complex-script text (\af, \afs, \ab, \ai) where
    // they are set; -1 where not.
    bool rightToLeftRun = false;
    int runFont = -1;
    int runHalfPoints = -1;
    int runBold = -1;
    int runItalic = -1;
};

struct ParaState
{
    int align = -1;     // -1 not given, 0 left, 1 centre, 2 right, 3 justified
    int direction = 0;  // 0 not given, 1 left to right (\ltrpar), 2 right to left (\rtlpar)
    int leftIndent = 0; // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    bool inTable = false;
    int tableLevel = 0; // \itap: 1 a table, 2 a table inside its cell ...
    bool pageBreakBefore = false;
    bool dropCap = false; // the large first letters of the paragraph that follows, in a frame
    int list = 0;         // \ls
    int listLevel = 0;    // \ilvl
    int oldListStyle = 0; // \pn: a QTextListFormat::Style (all below 0), 0 none
    int oldListLevel = 0;
    int oldListStart = 1;
    QString oldListBefore; // the text around the number (\pntxtb, \pntxta)
    QString oldListAfter;
    int oldListKey = 0;           // the list of this level, kind and texts
    bool oldListContinue = false; // a paragraph that goes on with an item, without a number
};

struct GroupState
{
    Destination destination = Destination::Normal;
    CharState chars;
    ParaState para;
    int unicodeSkip = 1;
    int field = -1; // the field whose group this is inside
    QString linkHref;
    bool inNote = false;         // inside a footnote or endnote
    bool inBox = false;          // inside the text box of a drawing shape
    bool nestedRowProps = false; // inside the row properties of a table in a cell
};

struct Font
{
    QString name;
    int charset = -1; // -1: none given
    SymbolFont symbol = SymbolFont::None;
    int codePage = 0; // \cpg: a code page named for the font, before its character set
};

struct ListLevelDefinition
{
    QTextListFormat::Style style = QTextListFormat::ListDecimal;
    bool none = false; // a level without marker
    int start = 1;
    QString text; // \leveltext: its length, the marker's characters
};

// One table being built, for each level of tables inside table cells.
struct TableBuilder
{
    Table table;
    Row row;
    Cell cell;
};

// The row properties last given for the tables of one level.
struct RowProperties
{
    QList<CellDefinition> definitions;
    CellDefinition definition;
    int gap = 108;
    int left = 0;
    int align = 0;
    bool borders = false;
};

// What a footnote's text interrupts: the text around its reference.
struct NoteContext
{
    QList<Item> items;
    Paragraph paragraph;
    std::vector<TableBuilder> levels;
    QString listText;
};

inline QString lowerRoman(int number);

// The number of a note in one of the kinds of \ftnnar ... \ftnnauc: 0
// arabic, 1 lower and 2 upper roman, 3 lower and 4 upper letters (a ... z,
// aa ...).
inline QString noteNumber(int number, int kind)
{
    switch (kind) {
    case 1:
        return lowerRoman(number);
    case 2:
        return lowerRoman(number).toUpper();
    case 3:
    case 4: {
        number = qBound(1, number, 2600);
        const QChar letter = QChar(char16_t((kind == 3 ? 'a' : 'A') + (number - 1) % 26));
        return QString((number - 1) / 26 + 1, letter);
    }
    default:
        return QString::number(number);
    }
}

inline QString lowerRoman(int number)
{
    static const std::pair<int, const char*> digits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString text;
    number = qBound(1, number, 3999);
    for (const auto& [value, letters] : digits)
        for (; number >= value; number -= value)
            text += QLatin1String(letters);
    return text;
}

struct Picture
{
    QByteArray hex;
    QByteArray binary;
    QByteArray type; // "png", "jpeg", "dib", "meta" (a metafile), empty when not named
    int width = 0;
    int height = 0;
    int widthGoal = 0; // twips
    int heightGoal = 0;
    int scaleX = 100;
    int scaleY = 100;
};

class RtfReader
{
public:
    explicit RtfReader(const QByteArray& data) : data_(data), lookAheadBudget_(data.size() + 65536) {}

    LoadResult parse();
    LoadResult emitInto(QTextDocument* doc);

private:
    void openGroup();
    void closeGroup();
    void skipGroup();
    void passOverAnsiAlternative();
    void controlWord();
    void controlSymbol();
    void handleWord(const QByteArray& word, bool hasParameter, int parameter);
    void textByte(char byte);
    void appendUnicode(char16_t value);
    void flushText();
    void appendText(const QString& text);
    void appendPicture();
    void endParagraph(int level);
    void endCell(int level);
    void endRow(int level);
    int paragraphLevel() const;
    void closeLevelsAbove(int level);
    void openLevels(int level);
    void appendItem(int level, Item item);
    RowProperties& rowProperties();
    ListPlace listPlace() const;
    bool numberedFromTypedMarker(QTextListFormat::Style style, int start) const;
    // Sets the text being built aside for a note or a text box, and takes
    // it back afterwards.
    void stashText(NoteContext& context);
    void restoreText(NoteContext& context);
    void finishNestedText();
    void beginNote();
    void beginBox();
    void endBox();
    void endNote();
    void appendNoteMark();
    void finish();
    QTextCharFormat charFormat();
    QTextBlockFormat blockFormat();
    QString decode(const QByteArray& bytes);
    void storeFont(); // the font of the font table just read
    int currentCodePage() const;
    SymbolFont currentSymbolFont() const;

    const QByteArray& data_;
    qsizetype pos_ = 0;
    qsizetype lookAheadBudget_; // bytes the look aheads over code page forms may still pass
    bool done_ = false;
    LoadResult failure_;

    QList<GroupState> stack_;
    GroupState state_;
    bool starred_ = false;
    int skipCount_ = 0;
    QByteArray pendingBytes_;
    std::map<int, QStringDecoder> decoders_;

    QMap<int, Font> fonts_;
    int defaultFont_ = 0;
    int codePage_ = 1252;
    int fontNumber_ = -1;
    int fontCharset_ = -1;
    int fontCodePage_ = 0;
    QString fontName_;
    QList<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorHasValue_ = false;

    QList<QString> fieldInstructions_;
    QList<bool> fieldHasResult_;
    // For a field inside another's instruction (IF, formulas): that field;
    // its result is part of the instruction. -1 for all others.
    QList<int> fieldOuter_;
    QString bookmarkName_;
    QStringList pendingAnchors_;
    Picture picture_;

    bool formatDirty_ = true;
    bool newRun_ = true;
    QTextCharFormat format_;
    // The formats made so far, by what they are made of: the flags and the
    // vertical place, the size, the font, the colours and the link.
    using FormatKey = std::tuple<int, int, QString, QRgb, QRgb, QString>;
    std::map<FormatKey, QTextCharFormat> formatCache_;

    QList<Item> items_;
    Paragraph paragraph_;
    QString listText_;
    std::vector<TableBuilder> levels_; // [0] the outermost table being built
    RowProperties rowProperties_[qvrichtext::MaxTableNesting];
    bool pageBreakPending_ = false;
    bool dropCapHeld_ = false; // the paragraph being read begins with a drop cap

    // Groups deeper than MaxRtfGroupDepth: their text is read in the
    // formatting of the deepest group kept; only their destinations are
    // remembered.
    QList<Destination> overflow_;

    // Lists: definitions by \listid, \ls numbers to list ids, the list
    // and level being read, the properties of an older list group.
    QHash<int, QList<ListLevelDefinition>> listDefinitions_;
    QHash<int, int> listOverrides_;
    QList<ListLevelDefinition> readingList_;
    int readingListId_ = 0;
    int overrideListId_ = 0;
    // The numbers that the levels of one \ls start from in place of its
    // list's (\lfolevel\listoverridestartat\levelstartat); -1 where the
    // list's own hold.
    using LevelStarts = std::array<int, 9>;
    QHash<int, LevelStarts> listOverrideStarts_;
    LevelStarts overrideStarts_ = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int overrideLevel_ = -1;
    bool overrideStartAt_ = false;
    ParaState oldList_;
    QHash<QString, int> oldListKeys_;

    // Footnotes and endnotes: their text goes to the end of the document.
    NoteContext noteContext_;
    // A text box: its paragraphs go before the paragraph that holds it.
    NoteContext boxContext_;
    int boxLevel_ = 0;
    QList<Item> footnotes_;
    QList<Item> endnotes_;
    int footnoteCount_ = 0;
    int footnoteNumbering_ = 0; // a kind of noteNumber
    int endnoteNumbering_ = 1;
    int endnoteCount_ = 0;
    bool noteIsEndnote_ = false;
    int markRun_ = -1; // the reference mark in the text, as run and position
    qsizetype markOffset_ = 0;
    qsizetype markLength_ = 0;
};

} // namespace qvrtf::detail

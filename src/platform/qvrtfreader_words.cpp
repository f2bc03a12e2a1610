// The control words of the RTF reader, code pages and field targets.
#include "qvrtfreader_p.h"

namespace qvrtf::detail {

// Maps a control word, written without its backslash and matched with regard to case, to the value
// that stands for it. Different spellings may share a value where they are to be treated alike.
// QHash::insert replaces the value of a key that is already there, so a word entered at two places
// with different values silently keeps the later one; search the whole table before adding a word.
const QHash<QByteArray, Word>& WordTable()
{
    // The lambda runs once, on the first call, and the language makes that first run safe against
    // other threads. The table lives until the program ends, so a caller may keep the reference,
    // and being const it can be searched without being copied.
    static const QHash<QByteArray, Word> table = [] {
        QHash<QByteArray, Word> t;
        t.insert("fonttbl", Word::FontTable);
        t.insert("colortbl", Word::ColorTable);
        t.insert("pict", Word::Pict);
        t.insert("field", Word::Field);
        t.insert("fldinst", Word::FieldInstruction);
        t.insert("fldrslt", Word::FieldResult);
        t.insert("bkmkstart", Word::BookmarkStart);
        // Some content is written twice, once for newer and once for older readers: shppict beside
        // nonshppict, shpinst beside shprslt, nesttableprops beside nonesttables. The first of
        // each pair has a value of its own and the second is among the words skipped below. Taking
        // the second out of that list would risk reading the same picture or text twice.
        t.insert("shppict", Word::ShapePicture);
        t.insert("upr", Word::UnicodePair);
        t.insert("ud", Word::UnicodeDestination);
        t.insert("shpinst", Word::ShapeInstruction);
        t.insert("sp", Word::ShapeProperty);
        t.insert("sn", Word::ShapeName);
        t.insert("sv", Word::ShapeValue);
        t.insert("shptxt", Word::ShapeText);
        t.insert("NeXTGraphic", Word::AttachmentName);
        t.insert("footnote", Word::Footnote);
        t.insert("chftn", Word::FootnoteMark);
        t.insert("ftnalt", Word::Endnote);
        // How notes are numbered, for the document and for a section; the
        // parameter given to the word is the kind of number.
        for (const char* prefix : {"", "s"}) {
            // The names are put together from prefix, note type and kind: an empty prefix with
            // nrlc gives ftnnrlc and aftnnrlc, the prefix s with nar gives sftnnar and saftnnar.
            // The order of the kinds agrees with the numbers 0 to 4 that noteNumber takes.
            const QByteArray kinds[] = {"nar", "nrlc", "nruc", "nalc", "nauc"};
            for (const QByteArray& kind : kinds) {
                // The value tells footnotes from endnotes but not the kind of number, which
                // remains readable from the spelling of the word alone.
                t.insert(QByteArray(prefix) + "ftn" + kind, Word::FootnoteNumbering);
                t.insert(QByteArray(prefix) + "aftn" + kind, Word::EndnoteNumbering);
            }
        }
        // The typed marker has one name in newer lists and another in the older \pn lists. One
        // value for both sends them the same way, so that the marker can be kept apart from the
        // paragraph's own text.
        t.insert("listtext", Word::ListText);
        t.insert("pntext", Word::ListText);
        t.insert("listtable", Word::ListTable);
        t.insert("list", Word::ListDefinition);
        t.insert("listlevel", Word::ListLevel);
        t.insert("leveltext", Word::LevelText);
        t.insert("levelnfc", Word::LevelFormat);
        t.insert("levelnfcn", Word::LevelFormat);
        t.insert("levelstartat", Word::LevelStart);
        t.insert("listid", Word::ListId);
        t.insert("listoverridetable", Word::ListOverrideTable);
        t.insert("lfolevel", Word::ListOverrideLevel);
        t.insert("listoverridestartat", Word::ListOverrideStartAt);
        t.insert("ls", Word::ListNumber);
        t.insert("ilvl", Word::ListLevelNumber);
        t.insert("pn", Word::OldList);
        t.insert("pnlvlblt", Word::OldListBullet);
        t.insert("pnlvlbody", Word::OldListBody);
        t.insert("pnlvlcont", Word::OldListContinue);
        t.insert("pnlvl", Word::OldListLevel);
        t.insert("pndec", Word::OldListDecimal);
        t.insert("pnucltr", Word::OldListUpperLetter);
        t.insert("pnlcltr", Word::OldListLowerLetter);
        t.insert("pnucrm", Word::OldListUpperRoman);
        t.insert("pnlcrm", Word::OldListLowerRoman);
        t.insert("pnstart", Word::OldListStart);
        t.insert("pntxtb", Word::OldListTextBefore);
        t.insert("pntxta", Word::OldListTextAfter);
        t.insert("nesttableprops", Word::NestTableProperties);
        t.insert("itap", Word::TableLevel);
        // An embedded or linked object is read by its result, the picture or
        // text it shows; its class, name and data are left out.
        for (const char* skipped : {"stylesheet",
                                    "info",
                                    "header",
                                    "headerl",
                                    "headerr",
                                    "headerf",
                                    "footer",
                                    "footerl",
                                    "footerr",
                                    "footerf",
                                    "annotation",
                                    "atnid",
                                    "atnauthor",
                                    "atndate",
                                    "atnref",
                                    "objclass",
                                    "objname",
                                    "objtime",
                                    "objdata",
                                    "themedata",
                                    "colorschememapping",
                                    "latentstyles",
                                    "datastore",
                                    "revtbl",
                                    "rsidtbl",
                                    "generator",
                                    "xmlnstbl",
                                    "mmathPr",
                                    "pgdsctbl",
                                    "filetbl",
                                    "private",
                                    "txe",
                                    "xe",
                                    "tc",
                                    "rxe",
                                    "bkmkend",
                                    "userprops",
                                    "docvar",
                                    "listpicture",
                                    "nonshppict",
                                    "falt",
                                    "panose",
                                    "fontemb",
                                    "fontfile",
                                    "template",
                                    "comment",
                                    "fldtype",
                                    "blipuid",
                                    "picprop",
                                    "do",
                                    "ftnsep",
                                    "ftnsepc",
                                    "ftncn",
                                    "aftnsep",
                                    "aftnsepc",
                                    "aftncn",
                                    "mhtmltag",
                                    "htmltag",
                                    "wgrffmtfilter",
                                    "pgptbl",
                                    "shprslt",
                                    "nonesttables",
                                    "levelnumbers",
                                    "listname",
                                    "listpicture",
                                    "pnseclvl"})
            t.insert(skipped, Word::Skip);
        t.insert("ansi", Word::Ansi);
        t.insert("mac", Word::Mac);
        t.insert("pc", Word::Pc);
        t.insert("pca", Word::Pca);
        t.insert("ansicpg", Word::AnsiCodePage);
        t.insert("deff", Word::DefaultFont);
        t.insert("bin", Word::Bin);
        t.insert("u", Word::Unicode);
        t.insert("uc", Word::UnicodeSkip);
        t.insert("fcharset", Word::FontCharset);
        t.insert("cpg", Word::FontCodePage);
        t.insert("red", Word::Red);
        t.insert("green", Word::Green);
        t.insert("blue", Word::Blue);
        t.insert("plain", Word::Plain);
        t.insert("b", Word::Bold);
        t.insert("i", Word::Italic);
        t.insert("ul", Word::Underline);
        t.insert("ulnone", Word::UnderlineNone);
        // The line styles of underlining fall together here because CharState has a single
        // underline flag: a wavy, dashed or double line is read as a plain underline.
        for (const char* variant :
             {"uld", "uldb", "uldash", "uldashd", "uldashdd", "ulth", "ulw", "ulwave", "ulhwave",
              "ululdbwave", "ulldash", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash"})
            t.insert(variant, Word::Underline);
        t.insert("strike", Word::Strike);
        t.insert("striked", Word::Strike);
        t.insert("deleted", Word::Deleted);
        t.insert("f", Word::Font);
        t.insert("fs", Word::FontSize);
        t.insert("cf", Word::Foreground);
        // The three words for a colour behind the text share one value, as CharState has room for
        // one background index. Like the foreground, it is a place in the colour table and not a
        // colour.
        t.insert("cb", Word::Background);
        t.insert("highlight", Word::Background);
        t.insert("chcbpat", Word::Background);
        t.insert("super", Word::Superscript);
        t.insert("sub", Word::Subscript);
        t.insert("nosupersub", Word::NoSuperSub);
        t.insert("par", Word::Par);
        t.insert("pard", Word::Pard);
        t.insert("ql", Word::AlignLeft);
        t.insert("qc", Word::AlignCenter);
        t.insert("qr", Word::AlignRight);
        t.insert("qj", Word::AlignJustify);
        // Distributed, kashida (Arabic) and Thai distributed justification.
        t.insert("qd", Word::AlignJustify);
        t.insert("qk", Word::AlignJustify);
        t.insert("qt", Word::AlignJustify);
        t.insert("ltrpar", Word::LeftToRightParagraph);
        t.insert("rtlpar", Word::RightToLeftParagraph);
        t.insert("ltrch", Word::LeftToRightRun);
        t.insert("rtlch", Word::RightToLeftRun);
        t.insert("af", Word::RunFont);
        t.insert("afs", Word::RunFontSize);
        t.insert("ab", Word::RunBold);
        t.insert("ai", Word::RunItalic);
        t.insert("li", Word::LeftIndent);
        t.insert("ri", Word::RightIndent);
        t.insert("fi", Word::FirstIndent);
        t.insert("sb", Word::SpaceBefore);
        t.insert("sa", Word::SpaceAfter);
        t.insert("intbl", Word::InTable);
        t.insert("cell", Word::Cell);
        t.insert("row", Word::Row);
        t.insert("trowd", Word::RowDefaults);
        t.insert("cellx", Word::CellX);
        t.insert("clmgf", Word::MergeFirst);
        t.insert("clmrg", Word::MergeNext);
        t.insert("clvmgf", Word::VerticalFirst);
        t.insert("clvmrg", Word::VerticalNext);
        t.insert("clcbpat", Word::CellBackground);
        // Neither the side nor the difference between cell and row borders is in the value.
        // RowProperties likewise keeps a single borders flag for the whole row.
        for (const char* border : {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr", "trbrdrt", "trbrdrl",
                                   "trbrdrb", "trbrdrr", "trbrdrh", "trbrdrv"})
            t.insert(border, Word::CellBorder);
        t.insert("trgaph", Word::RowGap);
        t.insert("trleft", Word::RowLeft);
        t.insert("trqc", Word::RowCenter);
        t.insert("trqr", Word::RowRight);
        t.insert("nestcell", Word::NestCell);
        t.insert("nestrow", Word::NestRow);
        t.insert("line", Word::Line);
        t.insert("lbr", Word::Line);
        t.insert("tab", Word::Tab);
        t.insert("page", Word::Page);
        t.insert("column", Word::Column);
        t.insert("pagebb", Word::PageBreakBefore);
        t.insert("dropcapt", Word::DropCap);
        t.insert("sect", Word::Section);
        t.insert("emdash", Word::EmDash);
        t.insert("endash", Word::EnDash);
        t.insert("bullet", Word::Bullet);
        t.insert("lquote", Word::LeftQuote);
        t.insert("rquote", Word::RightQuote);
        t.insert("ldblquote", Word::LeftDoubleQuote);
        t.insert("rdblquote", Word::RightDoubleQuote);
        t.insert("emspace", Word::EmSpace);
        t.insert("enspace", Word::EnSpace);
        t.insert("qmspace", Word::QuarterSpace);
        t.insert("zwj", Word::ZeroWidthJoiner);
        t.insert("zwnj", Word::ZeroWidthNonJoiner);
        t.insert("ltrmark", Word::LeftToRightMark);
        t.insert("rtlmark", Word::RightToLeftMark);
        t.insert("zwbo", Word::ZeroWidthBreak);
        t.insert("zwnbo", Word::ZeroWidthNoBreak);
        t.insert("pngblip", Word::PngBlip);
        t.insert("jpegblip", Word::JpegBlip);
        t.insert("dibitmap", Word::BitmapBlip);
        // Picture formats that share one value, apart from PNG, JPEG and the device-independent
        // bitmap above. A format that is to be read in its own way needs a value of its own and
        // must leave this list.
        for (const char* other : {"wmetafile", "emfblip", "macpict", "wbitmap", "pmmetafile"})
            t.insert(other, Word::OtherBlip);
        t.insert("picw", Word::PicWidth);
        t.insert("pich", Word::PicHeight);
        t.insert("picwgoal", Word::PicWidthGoal);
        t.insert("pichgoal", Word::PicHeightGoal);
        t.insert("picscalex", Word::PicScaleX);
        t.insert("picscaley", Word::PicScaleY);
        return t;
    }();
    return table;
}

// The code page of a font character set; 0 means the document's code page.
int CodePageOfCharset(int charset)
{
    // A font without a character set arrives as -1 and, like an unknown number, ends in the
    // default branch with 0. Character set 0 is a different case: it names Windows Latin text and
    // gives 1252 even where the document has another code page.
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        // SymbolFontOf tests for the same number 2, so a change to how symbol fonts are recognised
        // concerns both functions.
        return SymbolCodePage;
    case 77:
        // A code page given here must also have a usable name in CodecName. This one has a case of
        // its own there, while 1250 for character set 238 gets its name from the default branch,
        // as windows-1250.
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return 0;
    }
}

SymbolFont SymbolFontOf(const QString& family, int charset)
{
    // The family name is tested before the character set, because a Wingdings font that also
    // carries character set 2 would otherwise be read with the Symbol table. Symbol must match as
    // a whole, apart from case; for Wingdings the beginning is enough, so a name with a number
    // after it matches too.
    if (family.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return SymbolFont::Symbol;
    if (family.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive))
        return SymbolFont::Wingdings;
    // Another font of the symbol character set shows its bytes as they are.
    return charset == 2 ? SymbolFont::Symbol : SymbolFont::None;
}

char16_t SymbolCharacter(SymbolFont font, uchar byte)
{
    // Whatever is not Wingdings goes on to the Symbol tables, SymbolFont::None included. A caller
    // therefore has to sort out ordinary fonts before asking for a character.
    if (font == SymbolFont::Wingdings) {
        struct Pair
        {
            uchar byte;
            char16_t character;
        };
        static constexpr Pair wingdings[] = {
            {0x21, 0x270F}, {0x22, 0x2702}, {0x28, 0x260E}, {0x36, 0x231B}, {0x3F, 0x270D}, {0x46, 0x261E},
            {0x4A, 0x263A}, {0x4B, 0x2610}, {0x4C, 0x2639}, {0x6C, 0x25CF}, {0x6D, 0x274D}, {0x6E, 0x25A0},
            {0x6F, 0x25A1}, {0x70, 0x25FB}, {0x71, 0x2751}, {0x72, 0x2752}, {0x73, 0x2B27}, {0x74, 0x29EB},
            {0x75, 0x25C6}, {0x76, 0x2756}, {0x77, 0x2B25}, {0x9E, 0x00B7}, {0x9F, 0x2022}, {0xA0, 0x25AA},
            {0xA1, 0x25CB}, {0xA7, 0x25AA}, {0xA8, 0x25FB}, {0xD8, 0x27A2}, {0xE0, 0x2192}, {0xE8, 0x2794},
            {0xEF, 0x21E6}, {0xF0, 0x21E8}, {0xFB, 0x2717}, {0xFC, 0x2713}, {0xFD, 0x2612}, {0xFE, 0x2611}};
        // The pairs are searched one after the other and the first match counts, so a byte should
        // stand in the table once. Their order has no other meaning.
        for (const Pair& pair : wingdings)
            if (pair.byte == byte)
                return pair.character;
        // A byte without an entry becomes the character of the same number, 0x41 for example
        // U+0041, so that it still leaves something in the text.
        return byte;
    }
    // The Symbol font: Greek letters in the places of the Latin ones,
    // mathematical signs and arrows above.
    static constexpr char16_t upper[26] = {0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
                                           0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D,
                                           0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5,
                                           0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
    // The entries follow the Latin alphabet and not the Greek one, since the index is the distance
    // from the letter a: c has index 2 and gives 0x03C7. Sorting the values would break the
    // mapping.
    static constexpr char16_t lower[26] = {0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
                                           0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD,
                                           0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5,
                                           0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};
    // Covers the bytes 0xA0 to 0xE5, one entry for each. The size is written out, so a removed
    // entry would not stop the build: the later ones would move down a place and the last would
    // become 0.
    static constexpr char16_t high[70] = {
        0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
        0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
        0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118,
        0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
        0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
        0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211};
    if (byte >= 'A' && byte <= 'Z')
        return upper[byte - 'A'];
    if (byte >= 'a' && byte <= 'z')
        return lower[byte - 'a'];
    // The byte is unsigned, which this comparison needs; as a signed char, values from 0x80 up
    // would be negative and miss the range. Byte 0xB0 has index 16 and gives 0x00B0, and 0xE5 has
    // index 69, the last entry.
    if (byte >= 0xA0 && byte < 0xA0 + 70)
        return high[byte - 0xA0];
    // Single places outside the three ranges. Digits and the remaining punctuation fall through to
    // the default and keep their own number, as do the bytes above 0xE5 other than 0xF1 and 0xF2.
    switch (byte) {
    case 0x22:
        return 0x2200;
    case 0x24:
        return 0x2203;
    case 0x27:
        return 0x220B;
    case 0x2A:
        return 0x2217;
    case 0x2D:
        return 0x2212;
    case 0x40:
        return 0x2245;
    case 0x5E:
        return 0x22A5;
    case 0x7E:
        return 0x223C;
    case 0xF1:
        return 0x232A;
    case 0xF2:
        return 0x222B;
    default:
        return byte;
    }
}

QByteArray CodecName(int codePage)
{
    // Gives the name under which a text decoder is looked up. The cases are the code pages whose
    // names do not follow the windows-number pattern, and 949, which does and is merely spelled
    // out.
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1361:
        return "johab";
    case 10000:
        return "macintosh";
    default:
        // A name is made for whatever number comes, even 0, which gives windows-0. A result that
        // is not empty is thus no proof that a decoder of that name exists.
        return "windows-" + QByteArray::number(codePage);
    }
}

// Returns the text that a MACROBUTTON field shows, which stands in its instruction after the
// macro's name. The result is empty both for another kind of field and for a button without text,
// so a caller cannot tell these apart.
QString MacroButtonText(const QString& instruction)
{
    const QString text = instruction.trimmed();
    constexpr QLatin1String keyword("MACROBUTTON");
    // The size is compared before the character after the keyword is read, which keeps at() inside
    // the string. Asking for a space there refuses a longer word that merely begins with the
    // keyword.
    if (!text.startsWith(keyword, Qt::CaseInsensitive) || text.size() == keyword.size() ||
        !text.at(keyword.size()).isSpace())
        return {};
    qsizetype i = keyword.size();
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    while (i < text.size() && !text.at(i).isSpace())
        ++i; // the macro's name
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    // For "MACROBUTTON Go Click me" the index goes from 11 to 12 over the space, to 14 over the
    // name and to 15 over the next space, which leaves "Click me". Without a text it stops at the
    // end of the string and the rest is empty.
    return text.mid(i);
}

// Splits the field's instruction into values and switches and joins address and place to one
// target: HYPERLINK "page.htm" \l "top" gives page.htm#top. Another kind of field, or a link
// without either value, gives an empty string.
QString HyperlinkTarget(const QString& instruction)
{
    const QString text = instruction.trimmed();
    if (!text.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString url;
    QString location;
    // Set by the switch \l and used up by the next value, which is then the place inside the
    // target and not its address.
    bool nextIsLocation = false;
    // The length of HYPERLINK, whose presence has just been tested. No space is asked for after
    // it, so a quote directly behind the keyword begins the first value.
    qsizetype i = 9;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        QString token;
        if (c == QLatin1Char('"')) {
            ++i;
            while (i < text.size() && text[i] != QLatin1Char('"')) {
                // A backslash inside quotes is dropped and the character after it is taken as it
                // is: two backslashes give one, and an escaped quote does not end the value. A
                // backslash that is the very last character has nothing to escape and stays.
                if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
                    ++i;
                token += text[i++];
            }
            // Steps over the closing quote. Where that is missing, the index ends one past the
            // size, which the loop's comparison still catches.
            ++i;
        } else {
            while (i < text.size() && !text[i].isSpace())
                token += text[i++];
            // Switches are looked for among unquoted words alone, so a quoted path that begins
            // with backslashes remains a value.
            if (token.startsWith(QLatin1Char('\\'))) {
                // Assigned for each switch and not merely set, so another switch between \l and
                // its value cancels the wait, and the value then counts as an address.
                nextIsLocation = token == QLatin1String("\\l");
                // The value of these switches must not reach the code below, where it would become
                // the address if none had been read yet: in \o "Tip" "page.htm" the link is
                // page.htm. A value without quotes is not passed over here.
                if (token == QLatin1String("\\o") || token == QLatin1String("\\t")) {
                    // an option with its own quoted value: skip the value
                    while (i < text.size() && text[i].isSpace())
                        ++i;
                    if (i < text.size() && text[i] == QLatin1Char('"')) {
                        ++i;
                        // An escaped character is passed together with its backslash, so a quote
                        // inside the value does not end it early. The test against the size keeps
                        // a backslash at the end to a single step.
                        while (i < text.size() && text[i] != QLatin1Char('"'))
                            i += (text[i] == QLatin1Char('\\') && i + 1 < text.size()) ? 2 : 1;
                        ++i;
                    }
                }
                // Leaves out the assignments below, so that a switch, known or unknown, is not
                // itself taken for an address.
                continue;
            }
        }
        // The last place given counts, but for the address the first value that is not empty does;
        // later ones are dropped.
        if (nextIsLocation) {
            location = token;
            nextIsLocation = false;
        } else if (url.isEmpty()) {
            url = token;
        }
    }
    // A link with a place but no address gives the place behind the sign alone, as #top. An empty
    // place adds nothing, and the address is returned as read.
    if (!location.isEmpty())
        return url + QLatin1Char('#') + location;
    return url;
}

} // namespace qvrtf::detail

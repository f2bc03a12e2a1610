// The control words of the RTF reader, code pages and field targets.
#include "qvrtfreader_p.h"

namespace qvrtf::detail {

const QHash<QByteArray, Word>& WordTable()
{
    static const QHash<QByteArray, Word> table = [] {
        QHash<QByteArray, Word> t;
        t.insert("fonttbl", Word::FontTable);
        t.insert("colortbl", Word::ColorTable);
        t.insert("pict", Word::Pict);
        t.insert("field", Word::Field);
        t.insert("fldinst", Word::FieldInstruction);
        t.insert("fldrslt", Word::FieldResult);
        t.insert("bkmkstart", Word::BookmarkStart);
        t.insert("shppict", Word::ShapePicture);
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
                                    "footnote",
                                    "annotation",
                                    "atnid",
                                    "atnauthor",
                                    "atndate",
                                    "atnref",
                                    "object",
                                    "objdata",
                                    "themedata",
                                    "colorschememapping",
                                    "latentstyles",
                                    "datastore",
                                    "listtable",
                                    "listoverridetable",
                                    "revtbl",
                                    "rsidtbl",
                                    "generator",
                                    "xmlnstbl",
                                    "mmathPr",
                                    "pgdsctbl",
                                    "filetbl",
                                    "private",
                                    "pn",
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
                                    "pntxta",
                                    "pntxtb",
                                    "fldtype",
                                    "blipuid",
                                    "picprop",
                                    "shpinst",
                                    "sp",
                                    "sn",
                                    "sv",
                                    "do",
                                    "nesttableprops",
                                    "ftnsep",
                                    "ftnsepc",
                                    "ftncn",
                                    "aftnsep",
                                    "aftnsepc",
                                    "aftncn",
                                    "mhtmltag",
                                    "htmltag",
                                    "wgrffmtfilter",
                                    "pgptbl"})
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
        t.insert("red", Word::Red);
        t.insert("green", Word::Green);
        t.insert("blue", Word::Blue);
        t.insert("plain", Word::Plain);
        t.insert("b", Word::Bold);
        t.insert("i", Word::Italic);
        t.insert("ul", Word::Underline);
        t.insert("ulnone", Word::UnderlineNone);
        for (const char* variant :
             {"uld", "uldb", "uldash", "uldashd", "uldashdd", "ulth", "ulw", "ulwave", "ulhwave",
              "ululdbwave", "ulldash", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash"})
            t.insert(variant, Word::Underline);
        t.insert("strike", Word::Strike);
        t.insert("striked", Word::Strike);
        t.insert("f", Word::Font);
        t.insert("fs", Word::FontSize);
        t.insert("cf", Word::Foreground);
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
        t.insert("pagebb", Word::PageBreakBefore);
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
        t.insert("pngblip", Word::PngBlip);
        t.insert("jpegblip", Word::JpegBlip);
        for (const char* other : {"wmetafile", "emfblip", "macpict", "dibitmap", "wbitmap", "pmmetafile"})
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
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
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

QByteArray CodecName(int codePage)
{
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
    case 10000:
        return "macintosh";
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}

QString HyperlinkTarget(const QString& instruction)
{
    const QString text = instruction.trimmed();
    if (!text.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString url;
    QString location;
    bool nextIsLocation = false;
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
                if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
                    ++i;
                token += text[i++];
            }
            ++i;
        } else {
            while (i < text.size() && !text[i].isSpace())
                token += text[i++];
            if (token.startsWith(QLatin1Char('\\'))) {
                nextIsLocation = token == QLatin1String("\\l");
                if (token == QLatin1String("\\o") || token == QLatin1String("\\t")) {
                    // an option with its own quoted value: skip the value
                    while (i < text.size() && text[i].isSpace())
                        ++i;
                    if (i < text.size() && text[i] == QLatin1Char('"')) {
                        ++i;
                        while (i < text.size() && text[i] != QLatin1Char('"'))
                            i += (text[i] == QLatin1Char('\\') && i + 1 < text.size()) ? 2 : 1;
                        ++i;
                    }
                }
                continue;
            }
        }
        if (nextIsLocation) {
            location = token;
            nextIsLocation = false;
        } else if (url.isEmpty()) {
            url = token;
        }
    }
    if (!location.isEmpty())
        return url + QLatin1Char('#') + location;
    return url;
}

} // namespace qvrtf::detail

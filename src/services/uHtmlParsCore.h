#pragma once
// A flat HTML tokenizer: the document becomes a list of pieces (tags,
// comments, processing instructions, runs of text) that keep their exact
// source text, so a caller can change single pieces and join them again.
#include <QString>

#include <memory>
#include <vector>

// Kind codes of pieces that are not tags.
enum : quint8 {
    HtmlCodeUnknown = 0,       // unknown tag, tag name followed by "=", "<?...?>"
    HtmlCodeText = 1,          // plain text
    HtmlCodeImg = 30,          // opening img tag (its closing variant is 31)
    HtmlCodeTitleText = 64,    // the text inside "title"
    HtmlCodeSvgText = 111,     // text inside an SVG block
    HtmlCodeStyleText = 120,   // a piece of style-sheet text
    HtmlCodeComment = 121,     // "<!--" .. "-->" (and the "<!--[if" marker)
};

class TMyHtmlElem
{
public:
    QString GetText() const { return Text; }
    void SetText(const QString& text) { Text = text; }

    QString Text;            // exact source text of the piece
    quint8 Code = 0;         // kind code; the closing variant for a closing tag
    quint8 OpenCode = 0;     // kind code of the opening variant
    bool Paired = false;     // the tag has separate opening and closing codes
    bool Closing = false;    // written with "/" before the name
    bool InSvg = false;      // part of an SVG block
    QString Class;           // "class" attribute of a paired tag
    QString Id;              // "id" attribute of a paired tag
};

class TMyHtmlParserCore
{
public:
    TMyHtmlParserCore() = default;
    TMyHtmlParserCore(const TMyHtmlParserCore&) = delete;
    TMyHtmlParserCore& operator=(const TMyHtmlParserCore&) = delete;

    // Tokenises Html, first replacing it by its repaired form (mended
    // conditional comments and closing tags). The pieces are appended to
    // Elements, which is not emptied first.
    void Parse();
    // The Text of all pieces joined in list order.
    QString GetHtml() const;

    void ClearElements() { Elements.clear(); }
    TMyHtmlElem* AddElement();

    QString Html;
    QString BaseHref;
    std::vector<std::unique_ptr<TMyHtmlElem>> Elements;
    bool HasStyleUrl = false;   // the document mentions both "style" and "url"
    bool HasHtmlTag = false;    // an opening html tag was seen
    bool HasTableTag = false;   // an opening table tag was seen
};

// HTML of other programs: its character set, the tokenizer, attribute
// look-ups and the decoding of character references.
#include "fuzz_support.h"

#include "html.h"
#include "mytool.h"
#include "uHtmlParsCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzsupport::InputBytes(data, size);
    DeclaredHtmlCharset(bytes);
    const QString html = DecodeHtmlTextBytes(bytes);
    // Valid UTF-8 is read as UTF-8 whatever the head names.
    if (IsUtf8Bytes(bytes) && !HasUtf16Bom(bytes))
        FUZZ_CHECK(html == DecodeTextBytes(bytes), bytes.toHex());

    TMyHtmlParserCore parser;
    parser.Html = html;
    parser.Parse();
    // The pieces join to the repaired page; only text of an SVG text
    // element gains a blank.
    if (!AsciiLower(parser.Html).contains(QLatin1String("<svg")))
        FUZZ_CHECK(parser.GetHtml() == parser.Html, bytes.toHex());
    for (const auto& elem : parser.Elements) {
        if (elem->Code == HtmlCodeImg)
            HtmlGetAttribute(QStringLiteral("IMG"), QStringLiteral("SRC"), elem->GetText());
        if (elem->Code == HtmlCodeText)
            DecodeHtmlEntities(DecodeBasicEntities(elem->GetText()), true, true);
    }
    HtmlGetAttribute(QStringLiteral("<"), QStringLiteral("id"), html);
    return 0;
}

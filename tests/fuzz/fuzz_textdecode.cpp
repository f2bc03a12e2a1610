// Text decoding of outside bytes: byte-order marks, UTF-8 and UTF-16
// detection, the ANSI code page both ways.
#include "fuzz_support.h"

#include "mytool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzsupport::InputBytes(data, size);
    const QString text = DecodeTextBytes(bytes);
    DetectByteOrderMark(bytes);
    HasUtf16Bom(bytes);
    StripByteOrderMarks(bytes);
    DecodeUtf16Bytes(bytes);
    HasNonAnsiChars(text);
    DecodeAnsiBytes(EncodeAnsiText(text));
    // Valid UTF-8 with a byte of 128 or above decodes as UTF-8, and the
    // text's own UTF-8 form decodes back to the same text.
    if (IsUtf8Bytes(bytes) && !HasUtf16Bom(bytes)) {
        const QString expected = QString::fromUtf8(bytes).remove(QChar(0xFEFF));
        FUZZ_CHECK(text == expected, bytes.toHex());
    }
    const QByteArray utf8 = text.toUtf8();
    if (!text.isEmpty() && QString::fromUtf8(utf8) == text && IsUtf8Bytes(utf8) && !text.contains(QChar(0xFEFF))
        && !HasUtf16Bom(utf8))
        FUZZ_CHECK(DecodeTextBytes(utf8) == text, bytes.toHex());
    return 0;
}

// The ".rvf" note reader (and the header-less forms it accepts: HTML, RTF,
// plain text). A note that was read is written and must read back; writing
// what was read back gives the same bytes.
#include "fuzz_support.h"

#include "qvrichtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::FuzzSetUp();
    const QByteArray bytes = fuzzsupport::InputBytes(data, size);
    qvrichtext::DetectFormat(bytes);
    RichTextDocument doc;
    if (!qvrichtext::ReadRvf(bytes, &doc)) {
        FUZZ_CHECK(doc.isEmpty(), bytes);
        return 0;
    }
    const QByteArray saved = qvrichtext::WriteRvf(doc);
    RichTextDocument again;
    FUZZ_CHECK(bool(qvrichtext::ReadRvf(saved, &again)), saved);
    FUZZ_CHECK(qvrichtext::WriteRvf(again) == saved, saved);
    return 0;
}

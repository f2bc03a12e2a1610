// The RTF reader (pasted and imported RTF, encrypted notes of older
// versions). What it read is a note that saves and reads back.
#include "fuzz_support.h"

#include "qvrichtext.h"
#include "qvrtfreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::FuzzSetUp();
    const QByteArray bytes = fuzzsupport::InputBytes(data, size);
    qvrtf::LooksLikeRtf(bytes);
    RichTextDocument doc;
    if (!qvrtf::ReadRtf(bytes, &doc))
        return 0;
    const QByteArray saved = qvrichtext::WriteRvf(doc);
    RichTextDocument again;
    FUZZ_CHECK(bool(qvrichtext::ReadRvf(saved, &again)), saved);
    return 0;
}

// The RTF reader (pasted and imported RTF, encrypted notes of older
// versions). What it read is a note that saves and reads back with the
// same text.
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
    FUZZ_CHECK(fuzzsupport::NonEmptyLines(again) == fuzzsupport::NonEmptyLines(doc),
               saved + "\n----- text before:\n" + qvrichtext::ToPlainText(doc).toUtf8() + "\n----- after:\n" +
                   qvrichtext::ToPlainText(again).toUtf8());
    return 0;
}

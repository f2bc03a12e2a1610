// The ".rvf" note reader (and the header-less forms it accepts: HTML, RTF,
// plain text). A note that was read is written and must read back with the
// same text; loading and saving again soon gives the same bytes every time.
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
    // The text survives the save and the next load.
    FUZZ_CHECK(fuzzsupport::NonEmptyLines(again) == fuzzsupport::NonEmptyLines(doc),
               saved + "\n----- text before:\n" + qvrichtext::ToPlainText(doc).toUtf8() + "\n----- after:\n"
                   + qvrichtext::ToPlainText(again).toUtf8());
    // Saving and loading again settles within a few rounds (an empty
    // paragraph between nested tables may take a round more to go), and
    // every round keeps the text.
    QByteArray previous = saved;
    bool settled = false;
    for (int round = 0; round < 4 && !settled; ++round) {
        RichTextDocument next;
        FUZZ_CHECK(bool(qvrichtext::ReadRvf(previous, &next)), previous);
        FUZZ_CHECK(fuzzsupport::NonEmptyLines(next) == fuzzsupport::NonEmptyLines(doc),
                   previous + "\n----- text at first:\n" + qvrichtext::ToPlainText(doc).toUtf8() + "\n----- now:\n"
                       + qvrichtext::ToPlainText(next).toUtf8());
        const QByteArray written = qvrichtext::WriteRvf(next);
        settled = written == previous;
        previous = written;
    }
    FUZZ_CHECK(settled, previous);
    return 0;
}

// Encrypted notes (".rvfenc"): the header and checksums of any file, the
// round trip of any document through the cipher, and damaged copies of a
// sound file, which must never open as something else.
#include "fuzz_support.h"

#include "encryptednote.h"
#include "qvrichtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::FuzzSetUp();
    const QByteArray bytes = fuzzsupport::InputBytes(data, size);
    const QString password = QStringLiteral("p\u00e4ss");
    const int mode = size > 0 ? data[0] % 3 : 0;
    const QByteArray rest = bytes.mid(1);
    if (mode == 0) {
        // The input is a whole file.
        IsEncryptedNoteData(bytes);
        SplitEncryptedNote(bytes);
        const TDecryptedNote note = DecryptEncryptedNote(bytes, password);
        if (note.Status == TEncryptedNoteStatus::Ok) {
            RichTextDocument doc;
            ReadDecryptedNote(note.Plain, &doc);
        }
        return 0;
    }
    // The input is the document: it comes back whole.
    const QByteArray file = BuildEncryptedNote(rest, password);
    FUZZ_CHECK(!file.isEmpty(), rest);
    FUZZ_CHECK(IsEncryptedNoteData(file), file);
    const TDecryptedNote opened = DecryptEncryptedNote(file, password);
    FUZZ_CHECK(opened.Status == TEncryptedNoteStatus::Ok && opened.Plain == rest, file);
    // (An empty document has the same checksum under every password.)
    if (!rest.isEmpty())
        FUZZ_CHECK(DecryptEncryptedNote(file, QStringLiteral("other")).Status != TEncryptedNoteStatus::Ok, file);
    if (mode == 2 && !rest.isEmpty()) {
        // One byte of the file changed (where and how taken from the
        // input): either it is refused, or it opens as the same document.
        QByteArray damaged = file;
        const qsizetype at = qsizetype(quint8(rest.at(0)) * 257u + quint8(rest.at(rest.size() - 1))) % damaged.size();
        damaged[at] = char(damaged.at(at) ^ (rest.at(0) | 1));
        const TDecryptedNote broken = DecryptEncryptedNote(damaged, password);
        if (broken.Status == TEncryptedNoteStatus::Ok)
            FUZZ_CHECK(broken.Plain == rest, damaged);
    }
    RichTextDocument doc;
    ReadDecryptedNote(opened.Plain, &doc);
    return 0;
}

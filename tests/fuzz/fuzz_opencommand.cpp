// The open command that other programs send over the local socket: the
// frame of a message, the key=value block, the file name it names and the
// check of that name, and the activation token of a restore request.
#include "fuzz_support.h"

#include "instancesocket.h"
#include "mysinglestart.h"
#include "windowactivation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::FuzzSetUp();
    const QByteArray bytes = fuzzsupport::InputBytes(data, size);
    // The input as it arrives on a connection, and as the body of an open
    // command in a well-formed frame.
    char kind = 0;
    QByteArray body;
    const auto state = instancesocket::DecodeMessage(bytes, kind, body);
    if (state == instancesocket::FrameState::Complete) {
        FUZZ_CHECK(body.size() < instancesocket::MaxMessageSize, bytes.left(64).toHex());
        FUZZ_CHECK(instancesocket::EncodeMessage(kind, body) == bytes.left(body.size() + 5), bytes.left(64).toHex());
        if (kind == instancesocket::KindRestore)
            CheckedActivationToken(body);
    }
    for (const QByteArray& text : {body, bytes}) {
        const QString fileName = OpenCommandFileName(text);
        if (IsOpenableNoteFile(fileName)) {
            FUZZ_CHECK(fileName.startsWith(QLatin1Char('/')), fileName.toUtf8());
            for (QChar c : fileName)
                FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7F, fileName.toUtf8());
        }
    }
    const QByteArray framed = instancesocket::EncodeMessage(instancesocket::KindOpenCommand, bytes);
    if (!framed.isEmpty()) {
        FUZZ_CHECK(instancesocket::DecodeMessage(framed, kind, body) == instancesocket::FrameState::Complete
                       && kind == instancesocket::KindOpenCommand && body == bytes,
                   bytes.left(64).toHex());
    }
    return 0;
}

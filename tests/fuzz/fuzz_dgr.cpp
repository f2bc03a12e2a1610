// Diagram notes (".dgr"): the XML file and the stream text inside it. A
// stream text that parses is written and parses back to the same diagram;
// the diagram editor loads the file without harm.
#include "fuzz_support.h"

#include "qvDiagram.h"
#include "qvdiagramstream.h"

namespace {

void roundTrip(const QString& text)
{
    DiagramDocument document;
    if (!qvdiagram::ParseStreamText(text, document))
        return;
    const QString written = qvdiagram::WriteStreamText(document);
    DiagramDocument again;
    QString reason;
    FUZZ_CHECK(qvdiagram::ParseStreamText(written, again, &reason), (reason + QStringLiteral("\n") + written).toUtf8());
    FUZZ_CHECK(again == document, written.toUtf8());
    FUZZ_CHECK(qvdiagram::WriteStreamText(again) == written, written.toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::FuzzSetUp();
    const QByteArray bytes = fuzzsupport::InputBytes(data, size);
    const DiagramFileContent content = ReadDiagramXml(bytes);
    roundTrip(content.streamText);
    roundTrip(QString::fromUtf8(bytes));

    const QString path = fuzzsupport::ScratchFolder() + QStringLiteral("/fuzz.dgr");
    fuzzsupport::WriteScratchFile(path, bytes);
    static TQVDiagram* diagram = new TQVDiagram;
    if (diagram->LoadDiagramFile(path) == TDiagramLoadResult::Loaded)
        roundTrip(diagram->GetStreamText());
    return 0;
}

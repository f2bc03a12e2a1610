// Table notes (".tbl"): the XML file, the older text form, and the grid's
// property text inside. A table that loads is written; the written file
// loads again into the same table and writes the same bytes.
#include "fuzz_support.h"

#include "QVGrid.h"
#include "qvsheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::FuzzSetUp();
    const QByteArray bytes = fuzzsupport::InputBytes(data, size);
    ReadTableXml(bytes);
    IsLegacyTableText(bytes);

    // The property text alone, straight into the model.
    {
        SheetModel model;
        const QString text = QString::fromUtf8(bytes);
        SheetModel::looksLikePropertyText(text);
        if (model.loadPropertyText(text)) {
            const QString written = model.propertyText();
            SheetModel again;
            FUZZ_CHECK(again.loadPropertyText(written), written.toUtf8());
            FUZZ_CHECK(again.propertyText() == written, written.toUtf8());
        }
    }

    // The whole file through the table editor.
    const QString path = fuzzsupport::ScratchFolder() + QStringLiteral("/fuzz.tbl");
    fuzzsupport::WriteScratchFile(path, bytes);
    static TQVGrid* grid = new TQVGrid;
    static TQVGrid* second = new TQVGrid;
    if (grid->LoadFromFile(path) != TableLoadResult::Loaded)
        return 0;
    const QByteArray xml = grid->GetXml();
    FUZZ_CHECK(second->LoadFromXml(xml) == TableLoadResult::Loaded, xml);
    FUZZ_CHECK(second->GetXml() == xml, xml);
    return 0;
}

// Language files: a chosen language file (with "english.lng" filling the
// texts it lacks) and "english.lng" itself.
#include "fuzz_support.h"

#include <QDir>
#include <QFile>

#include "myglobal.h"
#include "mytool_start.h"
#include "mytranstext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::FuzzSetUp();
    // The first byte chooses the file, the rest is its content.
    const QByteArray bytes = fuzzsupport::InputBytes(data, size).mid(1);
    const QString programDir = fuzzsupport::ScratchFolder();
    static const QByteArray english = [] {
        QFile file(QStringLiteral(QV_RESOURCE_DIR "/lang/english.lng"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The lowest bit: the chosen file, or "english.lng" itself.
    const bool asEnglish = size > 0 && (data[0] & 1);
    fuzzsupport::WriteScratchFile(programDir + QStringLiteral("/lang/english.lng"), asEnglish ? bytes : english);
    if (!asEnglish)
        fuzzsupport::WriteScratchFile(programDir + QStringLiteral("/lang/fuzz.lng"), bytes);
    const QString savedProgramDir = AAA.ProgramDir;
    AAA.ProgramDir = programDir;
    try {
        LoadLanguageFile(asEnglish ? QStringLiteral("english.lng") : QStringLiteral("fuzz.lng"));
    } catch (const HardExitRequest&) {
    }
    AAA.ProgramDir = savedProgramDir;
    for (int id : {0, 1, 1000, 1154, 2345, 9999, -1})
        GetText(id);
    // The table stays usable: each record's number answers with some text.
    for (const TransTextStruct& record : LanguageTextTable())
        FUZZ_CHECK(GetText(record.Id) != QLatin1String("TextNotFound"), bytes.toHex());
    return 0;
}

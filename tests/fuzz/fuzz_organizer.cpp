// The organizer list files ("todo.xml", "planner.xml", "contacts.xml",
// "alarm.xml") and the older contact and alarm files they replace. A list
// that loads is written, read and written again: the second file is the same
// as the first. A damaged list ends in the recovery dialog (answered with
// "Exit", which throws here) and is never written.
#include "fuzz_support.h"

#include <QFile>

#include <functional>
#include <memory>
#include <vector>

#include "SPSource.h"
#include "mytool.h"
#include "mytool_start.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uOrganizerXml.h"
#include "uPlanner.h"
#include "uTodo.h"

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Loads with a fresh list, saves; true when it loaded (false after the
// recovery dialog ended the load).
template <typename List>
bool loadAndSave(List& list)
{
    const QByteArray before = fileBytes(list.FileName());
    try {
        list.LoadFromFile();
    } catch (const HardExitRequest&) {
        // The recovery dialog ended the run (its answers keep the file).
        FUZZ_CHECK(fileBytes(list.FileName()) == before, QByteArray("a damaged list file was changed"));
        return false;
    }
    FUZZ_CHECK(list.SaveToFile(), QByteArray("saving a loaded list failed"));
    return true;
}

template <typename List>
void roundTrip(const QByteArray& input, const QString& xmlName, std::function<void(List&)> prepare = {})
{
    const QString path = OrganizerFileName(xmlName);
    fuzzsupport::WriteScratchFile(path, input);
    QByteArray first;
    {
        List list;
        if (prepare)
            prepare(list);
        if (!loadAndSave(list))
            return;
        first = fileBytes(path);
    }
    List again;
    if (prepare)
        prepare(again);
    FUZZ_CHECK(loadAndSave(again), first);
    FUZZ_CHECK(fileBytes(path) == first, first + "\n----- written again:\n" + fileBytes(path));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::FuzzSetUp();
    // The first byte chooses the file, the rest is its content.
    const QByteArray bytes = fuzzsupport::InputBytes(data, size).mid(1);
    fuzzsupport::ScratchFolder();
    // Every list file of the last run goes, then the input becomes one of
    // them, or one of the older files beside an empty list.
    for (const char* name : {"todo.xml", "planner.xml", "contacts.xml", "alarm.xml", "quorvane.adr",
                             "quorvane.clo"}) {
        const QString path = OrganizerFileName(QString::fromLatin1(name));
        for (const QString& suffix : {QString(), QStringLiteral("_bak"), QStringLiteral("_bak2"),
                                      QStringLiteral("_bak3"), QStringLiteral(".converted")})
            QFile::remove(path + suffix);
    }
    const int choice = size > 0 ? data[0] % 6 : 0;
    switch (choice) {
    case 0:
        roundTrip<TTodoList>(bytes, QStringLiteral("todo.xml"));
        break;
    case 1: {
        std::vector<std::unique_ptr<TSPPlannerSource>> sources;
        roundTrip<TPlanner>(bytes, QStringLiteral("planner.xml"), [&sources](TPlanner& planner) {
            sources.push_back(std::make_unique<TSPPlannerSource>());
            planner.Source = sources.back().get();
        });
        break;
    }
    case 2:
        roundTrip<TAdrList>(bytes, QStringLiteral("contacts.xml"));
        break;
    case 3:
        roundTrip<TAlarmList>(bytes, QStringLiteral("alarm.xml"));
        break;
    case 4:
        fuzzsupport::WriteScratchFile(OrganizerFileName(QStringLiteral("quorvane.adr")), bytes);
        roundTrip<TAdrList>(NewOrganizerDocument().ToBytes(), QStringLiteral("contacts.xml"));
        break;
    default:
        fuzzsupport::WriteScratchFile(OrganizerFileName(QStringLiteral("quorvane.clo")), bytes);
        roundTrip<TAlarmList>(NewOrganizerDocument().ToBytes(), QStringLiteral("alarm.xml"));
        break;
    }
    return 0;
}

#include "uAlarm.h"

#include "uChangeCount.h"
#include "uOrganizerXml.h"

#include "mytool.h"
#include "qvxml.h"

namespace {

struct Flag
{
    const char* element;
    bool TAlarmItem::*field;
};

// In file order; also the order of the flag characters in "quorvane.clo".
const Flag kFlags[] = {
    {"Mon", &TAlarmItem::Mon}, {"Tue", &TAlarmItem::Tue}, {"Wed", &TAlarmItem::Wed},
    {"Thu", &TAlarmItem::Thu}, {"Fri", &TAlarmItem::Fri}, {"Sat", &TAlarmItem::Sat},
    {"Sun", &TAlarmItem::Sun}, {"Month", &TAlarmItem::Month}, {"Year", &TAlarmItem::Year},
};

bool allDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The date field of an old alarm line: eight digits yyyymmdd. A field of
// another length or one that gives no date falls back to 1 January 2001.
TDateTime legacyDate(const QString& field)
{
    if (field.size() == 8 && allDigits(field)) {
        const TDateTime date = CompactToDate(field);
        if (date != 0)
            return date;
    }
    return qvdt::Encode(2001, 1, 1);
}

} // namespace

void TAlarmList::Clear()
{
    const TOrganizerChangeMark changeMark;
    FItems.Clear();
}

TAlarmItem* TAlarmList::Add()
{
    const TOrganizerChangeMark changeMark;
    return FItems.Append(std::make_unique<TAlarmItem>());
}

void TAlarmList::Delete(const TAlarmItem* item)
{
    const TOrganizerChangeMark changeMark;
    FItems.Remove(item);
}

QString TAlarmList::FileName() const
{
    return OrganizerFileName(QStringLiteral("alarm.xml"));
}

void TAlarmList::writeContent(TOrganizerWriter& out) const
{
    out.BeginBody("body");
    for (const TAlarmItem* item : FItems) {
        out.BeginEntry("alarm");
        out.Text("Info", item->Info);
        out.DateTime("RemindTime", item->RemindTime);
        for (const Flag& f : kFlags) {
            if (item->*f.field)
                out.Word(f.element, "True");
        }
        if (item->LastAlarm != 0)
            out.DateTime("LastAlarm", item->LastAlarm);
    }
}

bool TAlarmList::SaveToFile()
{
    if (!SaveOrganizerList([this](TOrganizerWriter& out) { writeContent(out); }, FileName(), FFileStamp))
        return false;
    // The converted alarms are in "alarm.xml" now: the older file goes, as
    // after the conversion's own save. Left there, it would be converted
    // again at the next start and replace this file, with the alarms added
    // or changed since.
    if (FLegacyPending) {
        FLegacyPending = false;
        RetireConvertedLegacyFile(OrganizerFileName(QStringLiteral("quorvane.clo")), false);
    }
    return true;
}

bool TAlarmList::LoadFromFile()
{
    const TOrganizerChangeMark changeMark;
    // An older alarm file replaces "alarm.xml": that file is not read in
    // this run, and the save of the conversion writes over it.
    const QString legacy = OrganizerFileName(QStringLiteral("quorvane.clo"));
    if (FileExistsEx(legacy) && ImportLegacyFile()) {
        // The first save of the converted list that succeeds, now or later
        // in the run, deletes the old file; until then it stays and is
        // converted again at the next start.
        FLegacyPending = true;
        return SaveToFile();
    }

    qvxml::Document document;
    switch (LoadOrganizerDocument(document, FileName(), &FFileStamp)) {
    case TOrganizerFileState::Missing:
        return false;
    case TOrganizerFileState::Damaged:
        ShowDamagedFileDialog(FileName(), AlarmFileDescription());
    case TOrganizerFileState::Unreadable:
        EndStartOnUnreadableFile(FileName());
    case TOrganizerFileState::Loaded:
        // The nine flags first, in their order, then the other values.
        static const qvxml::ChildNames names({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun", "Month", "Year",
                                              "Info", "RemindTime", "LastAlarm"});
        enum { Info = 9, RemindTime, LastAlarm };
        // The alarms are made and their values read on several threads at
        // once, in file order.
        const std::vector<qvxml::Node> nodes = document.Root().ChildElementsOfEvery("body");
        FItems.AppendMadeInParallel(static_cast<int>(nodes.size()), 2048, [&nodes](TReservedItemId id, int i) {
            auto item = std::make_unique<TAlarmItem>(id);
            const qvxml::NamedChildren values(nodes[static_cast<size_t>(i)], names);
            item->Info = values.ReadString(Info);
            item->RemindTime = values.ReadDateTime(RemindTime, 0);
            for (int flag = 0; flag < 9; ++flag)
                item.get()->*kFlags[flag].field = values.ReadBool(flag, false);
            item->LastAlarm = qvdt::DateOf(values.ReadDateTime(LastAlarm, 0));
            return item;
        });
        return true;
    }
    return false;
}

bool TAlarmList::ImportLegacyFile()
{
    const TOrganizerChangeMark changeMark;
    QStringList lines;
    if (!LoadTextFileToStrings(OrganizerFileName(QStringLiteral("quorvane.clo")), lines))
        return false;
    for (const QString& line : std::as_const(lines)) {
        if (line.isEmpty())
            continue;
        // Date, time, text, flags and last alarm, separated by TABs.
        QString rest = line;
        const QString date = ExtractFirstField(rest);
        QString time = ExtractFirstField(rest);
        const QString info = ExtractFirstField(rest);
        const QString flags = ExtractFirstField(rest);
        const QString last = ExtractFirstField(rest);
        if (time.size() != 6)
            time = QStringLiteral("010101");

        TAlarmItem* item = Add();
        item->RemindTime = legacyDate(date) + TimeTextToTime(time);
        item->Info = info;
        for (int i = 0; i < 9; ++i)
            item->*kFlags[i].field = i < flags.size() && flags[i] == QLatin1Char('1');
        if (!last.isEmpty())
            item->LastAlarm = qvdt::DateOf(CompactToDate(last));
    }
    return true;
}

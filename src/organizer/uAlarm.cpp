#include "uAlarm.h"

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
    FItems.Clear();
}

TAlarmItem* TAlarmList::Add()
{
    return FItems.Append(std::make_unique<TAlarmItem>());
}

void TAlarmList::Delete(const TAlarmItem* item)
{
    FItems.Remove(item);
}

QString TAlarmList::FileName() const
{
    return OrganizerFileName(QStringLiteral("alarm.xml"));
}

bool TAlarmList::SaveToFile()
{
    if (FLoadFailed)
        return false;
    qvxml::Document document = NewOrganizerDocument();
    qvxml::Node body = document.Root().AddChild("body");
    for (const TAlarmItem* item : FItems) {
        qvxml::Node node = body.AddChild("alarm");
        node.AddChild("Info").SetText(item->Info);
        node.AddChild("RemindTime").SetText(qvxml::FormatDateTime(item->RemindTime));
        for (const Flag& f : kFlags) {
            if (item->*f.field)
                node.AddChild(f.element).SetTextBytes("True");
        }
        if (item->LastAlarm != 0)
            node.AddChild("LastAlarm").SetText(qvxml::FormatDateTime(item->LastAlarm));
    }
    return SaveOrganizerDocument(document, FileName(), &FFileStamp);
}

bool TAlarmList::LoadFromFile()
{
    FLoadFailed = false;
    bool read = false;
    qvxml::Document document;
    switch (LoadOrganizerDocument(document, FileName(), &FFileStamp)) {
    case TOrganizerFileState::Missing:
        break;
    case TOrganizerFileState::Damaged:
        FLoadFailed = true;
        ShowDamagedFileDialog(FileName(), AlarmFileDescription());
    case TOrganizerFileState::Loaded:
        for (const qvxml::Node node : document.Root().Child("body").Children()) {
            TAlarmItem* item = Add();
            item->Info = node.ReadString("Info");
            item->RemindTime = node.ReadDateTime("RemindTime", 0);
            for (const Flag& f : kFlags)
                item->*f.field = node.ReadBool(f.element, false);
            item->LastAlarm = qvdt::DateOf(node.ReadDateTime("LastAlarm", 0));
        }
        read = true;
        break;
    }

    const QString legacy = OrganizerFileName(QStringLiteral("quorvane.clo"));
    if (!FileExistsEx(legacy))
        return read;
    const int before = FItems.Count();
    if (!ImportLegacyFile())
        return read; // unreadable now: left for the next start
    if (!SaveToFile()) {
        // Not converted after all: the old file stays and is converted at
        // the next start, so its alarms must not be saved from here too.
        while (FItems.Count() > before)
            FItems.RemoveAt(FItems.Count() - 1);
        return read;
    }
    RetireConvertedLegacyFile(legacy);
    return true;
}

bool TAlarmList::ImportLegacyFile()
{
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

#include "uPlanner.h"

#include <typeinfo>

#include "uOrganizerXml.h"

#include "myglobal.h"
#include "qvxml.h"

#include <QScopeGuard>

namespace {

const QString kResource = QStringLiteral("resource1");
constexpr TColor kDefaultEntryColor = 0xBFD7BF; // light green
qint64 dayNumber(TDateTime value)
{
    return static_cast<qint64>(qvdt::DateOf(value));
}

} // namespace

TPlannerItem* PlannerItemOf(const TSPPlanItem* item)
{
    if (!item)
        return nullptr;
    TSPItemData* data = item->Data();
    // Nearly every entry carries exactly a TPlannerItem: a type check is
    // much cheaper than the cast, which the calendar asks for every entry.
    if (data && typeid(*data) == typeid(TPlannerItem))
        return static_cast<TPlannerItem*>(data);
    return dynamic_cast<TPlannerItem*>(data);
}

QString JoinSubjectAndMemo(const QString& subject, const QString& memo)
{
    if (memo.trimmed().isEmpty())
        return subject;
    return subject + QStringLiteral("\r\n") + memo;
}

TDateTime AllDayStart(TDateTime firstDay)
{
    return qvdt::DateOf(firstDay) + qvdt::FromTime(QTime(0, 0, 0, 1));
}

TDateTime AllDayEnd(TDateTime lastDay)
{
    return qvdt::DateOf(lastDay) + qvdt::FromTime(QTime(23, 59, 59, 1));
}

TPlannerItemYearly* TPlanner::AddYearly()
{
    return FYearly.Append(std::make_unique<TPlannerItemYearly>());
}

void TPlanner::FreeItemData()
{
    if (!Source)
        return;
    for (int i = Source->Count() - 1; i >= 0; --i)
        Source->Items(i)->SetData(nullptr);
    FGenerated.clear();
}

void TPlanner::ClearYearly()
{
    FYearly.Clear();
}

QString TPlanner::FileName() const
{
    return OrganizerFileName(QStringLiteral("planner.xml"));
}

bool TPlanner::SaveToFile()
{
    if (!Source || FLoadFailed)
        return false;
    qvxml::Document document = NewOrganizerDocument();
    qvxml::Node body = document.Root().AddChild("body");
    qvxml::Node yearly = document.Root().AddChild("yearly");

    for (int i = 0; i < Source->Count(); ++i) {
        const TSPPlanItem* entry = Source->Items(i);
        const TPlannerItem* data = PlannerItemOf(entry);
        if (!data || data->Generated)
            continue;
        qvxml::Node node = body.AddChild("item");
        node.AddChild("subject").SetText(data->Subject);
        node.AddChild("StartTime").SetText(qvxml::FormatDateTime(entry->StartTime()));
        node.AddChild("EndTime").SetText(qvxml::FormatDateTime(entry->EndTime()));
        node.AddChild("AddDayEvent").SetTextBytes(entry->AllDay() ? "True" : "False");
        node.AddChild("Color").SetText(qvxml::FormatColor(entry->Color()));
        if (data->RemindMinutesBefore != 0)
            node.AddChild("RemindMinutesBefore").SetTextBytes(QByteArray::number(data->RemindMinutesBefore));
        if (data->RemindMinutesBeforeEH != QLatin1String("mm"))
            node.AddChild("RemindMinutesBeforeEH").SetText(data->RemindMinutesBeforeEH);
        node.AddChild("RemindAtEventStart").SetTextBytes(data->RemindAtEventStart ? "True" : "False");
        if (data->WarnAgainIn != 0)
            node.AddChild("WarnAgainIn").SetText(qvxml::FormatDateTime(data->WarnAgainIn));
        if (!data->RepeatID.isEmpty())
            node.AddChild("RepeatID").SetText(data->RepeatID);
        if (data->RemindMinutesBeforeDone)
            node.AddChild("RemindMinutesBeforeDone").SetTextBytes("True");
        if (data->RemindAtEventStartDone)
            node.AddChild("RemindAtEventStartDone").SetTextBytes("True");
        if (!data->Memo.isEmpty())
            node.AddChild("Memo").SetText(data->Memo);
    }

    for (const TPlannerItemYearly* entry : FYearly) {
        qvxml::Node node = yearly.AddChild("item");
        node.AddChild("subject").SetText(entry->Subject);
        node.AddChild("date").SetText(qvxml::FormatDateTime(entry->Date));
        node.AddChild("Color").SetText(qvxml::FormatColor(entry->Color));
        node.AddChild("RemindAtEventStart").SetTextBytes(entry->RemindAtEventStart ? "True" : "False");
        node.AddChild("RemindDaysBefore").SetTextBytes(QByteArray::number(entry->RemindDaysBefore));
        node.AddChild("LastRemindDate").SetText(qvxml::FormatDateTime(entry->LastRemindDate));
        if (entry->WarnAgainIn != 0)
            node.AddChild("WarnAgainIn").SetText(qvxml::FormatDateTime(entry->WarnAgainIn));
    }
    return SaveOrganizerDocument(document, FileName(), &FFileStamp);
}

bool TPlanner::LoadFromFile()
{
    FreeItemData();
    FLoadFailed = false;
    if (!Source)
        return false;
    qvxml::Document document;
    switch (LoadOrganizerDocument(document, FileName(), &FFileStamp)) {
    case TOrganizerFileState::Missing:
        return false;
    case TOrganizerFileState::Damaged:
        FLoadFailed = true;
        ShowDamagedFileDialog(FileName(), CalendarFileDescription());
    case TOrganizerFileState::Loaded:
        break;
    }

    // One notification for the whole file instead of one per entry.
    Source->BeginUpdate();
    for (const qvxml::Node node : document.Root().Child("body").Children()) {
        const QString subject = node.ReadString("subject");
        const QString memo = node.ReadString("Memo");
        TDateTime start = node.ReadDateTime("StartTime", 0);
        TDateTime end = node.ReadDateTime("EndTime", 0);
        const bool allDay = node.ReadBool("AddDayEvent", false);
        if (allDay) {
            start = AllDayStart(start);
            end = AllDayEnd(end);
        }
        const TColor color = node.ReadColor("Color", kDefaultEntryColor);
        TSPPlanItem* entry
            = Source->AddItem(kResource, JoinSubjectAndMemo(subject, memo), start, end, allDay, false, color, 2);

        auto data = std::make_unique<TPlannerItem>();
        data->RemindMinutesBefore = node.ReadInteger("RemindMinutesBefore", 0);
        data->RemindMinutesBeforeEH = node.ReadString("RemindMinutesBeforeEH", QStringLiteral("mm"));
        if (data->RemindMinutesBeforeEH.isEmpty() || !QStringLiteral("mmhhdd").contains(data->RemindMinutesBeforeEH))
            data->RemindMinutesBeforeEH = QStringLiteral("mm");
        data->RemindAtEventStart = node.ReadBool("RemindAtEventStart", false);
        data->WarnAgainIn = node.ReadDateTime("WarnAgainIn", 0);
        data->RepeatID = node.ReadString("RepeatID");
        data->RemindMinutesBeforeDone = node.ReadBool("RemindMinutesBeforeDone", false);
        data->RemindAtEventStartDone = node.ReadBool("RemindAtEventStartDone", false);
        data->Subject = subject;
        data->Memo = memo;
        entry->SetData(std::move(data));
    }
    Source->EndUpdate();

    for (const qvxml::Node node : document.Root().Child("yearly").Children()) {
        TPlannerItemYearly* entry = AddYearly();
        entry->Subject = node.ReadString("subject");
        entry->Date = node.ReadDateTime("date", 0);
        entry->Color = node.ReadColor("Color", clRed);
        entry->RemindAtEventStart = node.ReadBool("RemindAtEventStart", false);
        entry->RemindDaysBefore = node.ReadInteger("RemindDaysBefore", 0);
        entry->LastRemindDate = node.ReadDateTime("LastRemindDate", 0);
        entry->WarnAgainIn = node.ReadDateTime("WarnAgainIn", 0);
    }
    return true;
}

void TPlanner::DeleteOldItems()
{
    DeleteOldItems(AAA.DeleteTasksAfterDays);
}

void TPlanner::DeleteOldItems(int deleteAfterDays)
{
    if (!Source)
        return;
    const TDateTime now = qvdt::Now();
    Source->DeleteWhere([now, deleteAfterDays](const TSPPlanItem* entry) {
        return PlannerItemOf(entry) && entry->EndTime() + deleteAfterDays < now;
    });
}

TSPPlanItem* TPlanner::AddGeneratedItem(const QString& text, TColor color, TDateTime firstDay, TDateTime lastDay)
{
    if (!Source)
        return nullptr;
    TSPPlanItem* entry = Source->AddItem(kResource, JoinSubjectAndMemo(text, QString()), AllDayStart(firstDay),
                                         AllDayEnd(lastDay), true, false, color, 2);
    auto data = std::make_unique<TPlannerItem>();
    data->Subject = text;
    data->Generated = true;
    entry->SetData(std::move(data));
    FGenerated.insert(qMakePair(text, dayNumber(entry->StartTime())), entry->Id());
    return entry;
}

bool TPlanner::HasGeneratedItem(const QString& text, TDateTime day) const
{
    if (!Source)
        return false;
    const auto key = qMakePair(text, dayNumber(day));
    for (auto it = FGenerated.find(key); it != FGenerated.end() && it.key() == key;) {
        const TSPPlanItem* entry = Source->FindById(it.value());
        const TPlannerItem* data = PlannerItemOf(entry);
        // While RemoveGeneratedItems runs, the entries nothing has claimed
        // yet count as deleted already.
        if (entry && FClaiming && FUnclaimed.contains(entry->Id())) {
            ++it;
            continue;
        }
        if (data && data->Generated && data->Subject == text && dayNumber(entry->StartTime()) == key.second)
            return true;
        // Gone or changed since: forget it.
        it = FGenerated.erase(it);
    }
    return false;
}

void TPlanner::RemoveGeneratedItems()
{
    if (!Source)
        return;
    Source->BeginUpdate();
    const auto finish = qScopeGuard([this] {
        FClaiming = false;
        Source->DeleteWhere([this](const TSPPlanItem* entry) { return FUnclaimed.contains(entry->Id()); });
        FUnclaimed.clear();
        Source->EndUpdate();
    });
    FUnclaimed.clear();
    for (int i = 0; i < Source->Count(); ++i) {
        const TSPPlanItem* entry = Source->Items(i);
        const TPlannerItem* data = PlannerItemOf(entry);
        if (data && data->Generated)
            FUnclaimed.insert(entry->Id());
    }
    FClaiming = true;
    Source->ReRequest();
}

void TPlanner::EnsureGeneratedItem(const QString& text, TColor color, TDateTime day)
{
    if (FClaiming ? claimGenerated(text, color, day) : HasGeneratedItem(text, day))
        return;
    AddGeneratedItem(text, color, day, day);
}

bool TPlanner::claimGenerated(const QString& text, TColor color, TDateTime day)
{
    if (!Source)
        return false;
    static const TPlannerItem fresh;
    const QString subject = JoinSubjectAndMemo(text, QString());
    const TDateTime start = AllDayStart(day);
    const TDateTime end = AllDayEnd(day);
    const auto key = qMakePair(text, dayNumber(day));
    for (auto it = FGenerated.find(key); it != FGenerated.end() && it.key() == key; ++it) {
        const TSPPlanItem* entry = Source->FindById(it.value());
        const TPlannerItem* data = PlannerItemOf(entry);
        if (!data || !data->Generated)
            continue;
        // Anything that differs from a new entry (moved, recoloured, a
        // reminder noted) has the entry made anew, as before.
        const bool asMade = entry->Subject() == subject && entry->StartTime() == start &&
                            entry->EndTime() == end && entry->AllDay() && !entry->Private() &&
                            entry->Color() == color && entry->Resource() == kResource && entry->Kind() == 2 &&
                            !entry->Locked() && entry->Icons().Count() == 0 && data->Subject == text &&
                            data->Memo == fresh.Memo && data->RemindMinutesBefore == fresh.RemindMinutesBefore &&
                            data->RemindMinutesBeforeEH == fresh.RemindMinutesBeforeEH &&
                            data->WarnAgainIn == fresh.WarnAgainIn &&
                            data->RemindAtEventStart == fresh.RemindAtEventStart &&
                            data->RepeatID == fresh.RepeatID &&
                            data->RemindMinutesBeforeDone == fresh.RemindMinutesBeforeDone &&
                            data->RemindAtEventStartDone == fresh.RemindAtEventStartDone;
        // Kept (claimed) or made during this update: present. A second copy
        // that nothing claims goes at the end.
        if (asMade) {
            FUnclaimed.remove(entry->Id());
            return true;
        }
    }
    return false;
}

int TPlanner::CountRepeatID(const QString& repeatId) const
{
    if (!Source)
        return 0;
    int count = 0;
    for (int i = 0; i < Source->Count(); ++i) {
        const TPlannerItem* data = PlannerItemOf(Source->Items(i));
        if (data && data->RepeatID == repeatId)
            ++count;
    }
    return count;
}

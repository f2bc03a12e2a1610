#include "uPlannerSeries.h"

#include "uChangeCount.h"

#include "uPlanner.h"

#include "mytool.h"

#include <QSet>

#include <cmath>

namespace {

const QString kResource = QStringLiteral("resource1");

// Milliseconds of the time of day of a value (rounded to the millisecond).
qint64 msOfDay(TDateTime value)
{
    return qvdt::ToTime(value).msecsSinceStartOfDay();
}

TDateTime moveByMonths(TDateTime value, int months)
{
    const QDate day = qvdt::ToDate(value).addMonths(months);
    return qvdt::FromDate(day) + qvdt::TimeOf(value);
}

// The reminder-relevant state of an entry, compared before and after an
// edit.
struct ReminderState
{
    TDateTime StartDay = 0;
    qint64 StartMs = 0;
    TDateTime EndDay = 0;
    qint64 EndMs = 0;
    bool AllDay = false;
    bool RemindAtEventStart = false;
    int RemindMinutesBefore = 0;
    QString Unit;

    bool operator==(const ReminderState& other) const = default;
};

ReminderState reminderState(const TSPPlanItem* entry, const TPlannerItem* data)
{
    return ReminderState{qvdt::DateOf(entry->StartTime()),
                         msOfDay(entry->StartTime()),
                         qvdt::DateOf(entry->EndTime()),
                         msOfDay(entry->EndTime()),
                         entry->AllDay(),
                         data->RemindAtEventStart,
                         data->RemindMinutesBefore,
                         data->RemindMinutesBeforeEH};
}

} // namespace

TDateTime TimeWithoutMilliseconds(TDateTime value)
{
    const QTime time = qvdt::ToTime(value);
    return qvdt::FromTime(QTime(time.hour(), time.minute(), time.second()));
}

TDateTime CombineDayAndTime(TDateTime day, TDateTime time)
{
    return qvdt::DateOf(day) + TimeWithoutMilliseconds(time);
}

TDateTime PlannerEntryStart(bool allDay, TDateTime start)
{
    return allDay ? AllDayStart(start) : start;
}

TDateTime PlannerEntryEnd(bool allDay, TDateTime end)
{
    return allDay ? AllDayEnd(end) : end;
}

TSPPlanItem* AddPlannerEntry(TSPCustomSource* source, const TPlannerEntryValues& values,
                             const QString& repeatId)
{
    const TOrganizerChangeMark changeMark;
    if (!source)
        return nullptr;
    const TDateTime start = PlannerEntryStart(values.AllDay, values.Start);
    const TDateTime end = std::max(start, PlannerEntryEnd(values.AllDay, values.End));
    TSPPlanItem* entry = source->AddItem(kResource, JoinSubjectAndMemo(values.Subject, values.Memo), start,
                                         end, values.AllDay, false, values.Color, 2);
    auto data = std::make_unique<TPlannerItem>();
    data->Subject = values.Subject;
    data->Memo = values.Memo;
    data->RemindAtEventStart = values.RemindAtEventStart;
    data->RemindMinutesBefore = values.RemindBefore ? values.RemindMinutesBefore : 0;
    data->RemindMinutesBeforeEH = values.RemindMinutesBeforeEH;
    data->RepeatID = repeatId;
    data->RemindMinutesBeforeDone = false;
    data->RemindAtEventStartDone = false;
    data->Generated = false;
    entry->SetData(std::move(data));
    return entry;
}

QList<TRepeatOccurrence> RepeatOccurrences(TDateTime start, TDateTime end, const TRepeatRule& rule, int limit)
{
    QList<TRepeatOccurrence> result;
    const TDateTime lastDay = qvdt::DateOf(rule.EndDate);
    // The end of a moved occurrence lies as many days after its start as
    // the first one's, at the same time of day. Moving the end by months on
    // its own would stretch or squeeze entries over a month end: 28
    // February 23:00 to 1 March 01:00 would run to 1 April in March, and a
    // day that the shorter month lacks would end before it starts.
    const qint64 endDays =
        std::max<qint64>(0, qvdt::ToDate(end).toJulianDay() - qvdt::ToDate(start).toJulianDay());
    const TDateTime endTime = qvdt::TimeOf(end);
    const auto endOf = [endDays, endTime](TDateTime movedStart) {
        return std::max(movedStart, qvdt::FromDate(qvdt::ToDate(movedStart).addDays(endDays)) + endTime);
    };
    TRepeatOccurrence current{start, end};
    for (int i = 0; result.size() < limit; ++i) {
        if (i > 0) {
            switch (rule.Pattern) {
            case rpDaily:
                current = {current.Start + 1, current.End + 1};
                break;
            case rpWeekly:
                current = {current.Start + 7, current.End + 7};
                break;
            case rpMonthly:
                current.Start = moveByMonths(start, i);
                current.End = endOf(current.Start);
                break;
            case rpYearly:
                current.Start = moveByMonths(current.Start, 12);
                current.End = endOf(current.Start);
                break;
            }
        }
        if (rule.End == reAfterCount) {
            if (i >= rule.Count)
                break;
        } else if (qvdt::DateOf(current.Start) > lastDay) {
            break;
        }
        // Past the last day a date can have (a moved date that does not
        // exist comes back as 0).
        if (current.Start < start || current.Start >= qvdt::Encode(9999, 12, 31) + 1)
            break;
        result.append(current);
    }
    return result;
}

QString NewRepeatID()
{
    return UniqueTimeStamp(QString());
}

int AddPlannerSeries(TSPCustomSource* source, const TPlannerEntryValues& values,
                     const QList<TRepeatOccurrence>& occurrences, const QString& repeatId)
{
    const TOrganizerChangeMark changeMark;
    if (!source)
        return 0;
    const TDateTime now = qvdt::Now();
    source->BeginUpdate();
    int added = 0;
    for (const TRepeatOccurrence& occurrence : occurrences) {
        TPlannerEntryValues one = values;
        one.Start = occurrence.Start;
        one.End = occurrence.End;
        TSPPlanItem* entry = AddPlannerEntry(source, one, repeatId);
        if (!entry)
            continue;
        // A series that began in the past: the first occurrence reminds as
        // a new single entry does, the later ones that have begun already
        // stay quiet instead of bringing up a row for every day since.
        if (added > 0 && entry->StartTime() < now) {
            TPlannerItem* data = PlannerItemOf(entry);
            data->RemindMinutesBeforeDone = data->RemindMinutesBefore != 0;
            data->RemindAtEventStartDone = data->RemindAtEventStart;
        }
        ++added;
    }
    source->EndUpdate();
    return added;
}

void ApplyPlannerEntryValues(TSPPlanItem* entry, const TPlannerEntryValues& values)
{
    const TOrganizerChangeMark changeMark;
    TPlannerItem* data = PlannerItemOf(entry);
    if (!entry || !data)
        return;
    const ReminderState before = reminderState(entry, data);

    entry->SetSubject(JoinSubjectAndMemo(values.Subject, values.Memo));
    entry->SetResource(kResource);
    entry->SetPrivate(false);
    entry->SetKind(2);
    data->Subject = values.Subject;
    data->Memo = values.Memo;
    // The start first, then the end (the start moves an earlier end along).
    const TDateTime start = PlannerEntryStart(values.AllDay, values.Start);
    entry->SetStartTime(start);
    entry->SetEndTime(std::max(start, PlannerEntryEnd(values.AllDay, values.End)));
    entry->SetAllDay(values.AllDay);
    entry->SetColor(values.Color);
    data->RemindAtEventStart = values.RemindAtEventStart;
    if (values.RemindBefore) {
        data->RemindMinutesBefore = values.RemindMinutesBefore;
        data->RemindMinutesBeforeEH = values.RemindMinutesBeforeEH;
    } else {
        data->RemindMinutesBefore = 0;
    }

    if (!(reminderState(entry, data) == before)) {
        data->RemindMinutesBeforeDone = false;
        data->RemindAtEventStartDone = false;
    }
    // The data changed without a setter of the entry: tell the views.
    entry->Changed();
}

int ApplyPlannerEdit(TSPCustomSource* source, TSPPlanItem* entry, const TPlannerEntryValues& values)
{
    const TPlannerItem* data = PlannerItemOf(entry);
    if (!source || !data)
        return 0;
    const QString repeatId = data->RepeatID;
    if (repeatId.isEmpty()) {
        source->BeginUpdate();
        ApplyPlannerEntryValues(entry, values);
        source->EndUpdate();
        return 1;
    }

    // Ids first: every change sorts the source again.
    QList<TItemId> series;
    for (int i = 0; i < source->Count(); ++i) {
        const TPlannerItem* other = PlannerItemOf(source->Items(i));
        if (other && other->RepeatID == repeatId)
            series.append(source->Items(i)->Id());
    }
    const TDateTime startTime = qvdt::TimeOf(values.Start);
    const TDateTime endTime = qvdt::TimeOf(values.End);
    const TDateTime spanDays = std::max<TDateTime>(0, qvdt::DateOf(values.End) - qvdt::DateOf(values.Start));
    // An occurrence moved on its own in a view keeps its times while the
    // person leaves the times and the all-day box of the dialog as they
    // were (the dialog shows the opened occurrence to the second): a new
    // subject must not move every occurrence to the times of the one
    // opened, nor the moved one back.
    const auto toTheSecond = [](TDateTime value) { return TimeWithoutMilliseconds(value); };
    const bool timesChanged = values.AllDay != entry->AllDay() ||
                              toTheSecond(values.Start) != toTheSecond(entry->StartTime()) ||
                              toTheSecond(values.End) != toTheSecond(entry->EndTime());
    const TDateTime now = qvdt::Now();
    source->BeginUpdate();
    int changed = 0;
    for (const TItemId id : series) {
        TSPPlanItem* occurrence = source->FindById(id);
        if (!occurrence)
            continue;
        TPlannerEntryValues own = values;
        if (timesChanged) {
            own.Start = qvdt::DateOf(occurrence->StartTime()) + startTime;
            own.End = qvdt::DateOf(occurrence->EndTime()) + endTime;
            // An occurrence moved on its own over or back from midnight
            // would end before it starts (and be cut to an instant): it
            // ends as many days after its start as the opened one.
            if (!values.AllDay && own.End <= own.Start)
                own.End = qvdt::DateOf(occurrence->StartTime()) + spanDays + endTime;
        } else {
            own.AllDay = occurrence->AllDay();
            own.Start = occurrence->StartTime();
            own.End = occurrence->EndTime();
        }
        ApplyPlannerEntryValues(occurrence, own);
        // The other occurrences that have begun already ring no more: a new
        // time or reminder for the series would otherwise bring up a row
        // for every meeting since the series began.
        if (occurrence != entry && occurrence->StartTime() < now) {
            TPlannerItem* reminded = PlannerItemOf(occurrence);
            reminded->RemindMinutesBeforeDone = reminded->RemindMinutesBefore != 0;
            reminded->RemindAtEventStartDone = reminded->RemindAtEventStart;
        }
        ++changed;
    }
    source->EndUpdate();
    return changed;
}

TPlannerDeleteResult DeletePlannerEntries(TSPCustomSource* source, const QList<TItemId>& entries,
                                          const AskDeleteSeriesFunction& ask)
{
    TPlannerDeleteResult result;
    if (!source)
        return result;
    QSet<QString> answered;
    QStringList wholeSeries;
    for (qsizetype i = entries.size(); i-- > 0;) {
        TSPPlanItem* entry = source->FindById(entries[i]);
        const TPlannerItem* data = PlannerItemOf(entry);
        if (!entry || (data && data->Generated))
            continue;
        if (data && !data->RepeatID.isEmpty() && !answered.contains(data->RepeatID)) {
            const int answer = ask ? ask(data->Subject) : 2;
            if (answer < 1) {
                result.Completed = false;
                return result;
            }
            answered.insert(data->RepeatID);
            if (answer == 1)
                wholeSeries.append(data->RepeatID);
        }
        source->DeleteItem(entry);
        ++result.Deleted;
    }
    for (const QString& repeatId : wholeSeries) {
        result.Deleted += source->DeleteWhere([&repeatId](const TSPPlanItem* entry) {
            const TPlannerItem* data = PlannerItemOf(entry);
            return data && data->RepeatID == repeatId;
        });
    }
    return result;
}

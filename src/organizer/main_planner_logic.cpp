#include "main_planner_logic.h"

#include "main_timer_logic.h"
#include "uAdr.h"
#include "uPlanner.h"
#include "uTodo.h"

#include "mytool.h"
#include "mytranstext.h"

#include <QLocale>

namespace {

TDateTime dayOf(TDateTime value)
{
    return qvdt::DateOf(value);
}

bool isOpenTodo(const TTodoListItem* todo)
{
    return !todo->Deleted && todo->Completion != 100 && todo->DueDate != 0;
}

QString todoText(const TTodoListItem* todo)
{
    return GetText(2409) + QStringLiteral(": ") + todo->Subject;
}

// The day a recurring date (yearly entry, birthday) falls on in a year; 0
// when it does not occur there or was never set.
TDateTime recurringDay(int year, TDateTime date)
{
    if (date == 0)
        return 0;
    return DateInYear(year, date);
}

void addIfNew(TPlanner* planner, const QString& text, TColor color, TDateTime day)
{
    planner->EnsureGeneratedItem(text, color, day);
}

QString shortDate(TDateTime value)
{
    return QLocale().toString(qvdt::ToDate(value), QLocale::ShortFormat);
}

// The lines of one day of the today and tomorrow groups, in their order:
// to-dos, birthdays, yearly entries, all-day entries, timed entries.
QList<TPlannerListLine> dayLines(const TPlanner* planner, const TTodoList* todos, const TAdrList* contacts,
                                 TDateTime day)
{
    QList<TPlannerListLine> lines;
    if (todos) {
        for (const TTodoListItem* todo : todos->Items()) {
            if (isOpenTodo(todo) && dayOf(todo->DueDate) == day)
                lines.append({todoText(todo), PlannerListTodoColor, 0});
        }
    }
    if (contacts) {
        for (TAdrItem* contact : contacts->Items()) {
            for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
                const TAdrBirthdaySlot birthday = contact->Birthday(slot);
                if (!birthday.Name.isEmpty() && birthday.Date != 0 && SameDayAndMonth(birthday.Date, day))
                    lines.append(
                        {GetText(2387) + QStringLiteral(": ") + birthday.Name, PlannerListBirthdayColor, 0});
            }
        }
    }
    if (!planner)
        return lines;
    for (const TPlannerItemYearly* yearly : planner->Yearly()) {
        if (dayOf(yearly->Date) == day)
            lines.append({yearly->Subject, PlannerListYearlyColor, 0});
    }
    const TSPCustomSource* source = planner->Source;
    if (!source)
        return lines;
    QList<TPlannerListLine> timed;
    for (int i = 0; i < source->Count(); ++i) {
        const TSPPlanItem* entry = source->Items(i);
        const TPlannerItem* data = PlannerItemOf(entry);
        if (!data || data->Generated || dayOf(entry->StartTime()) != day)
            continue;
        if (entry->AllDay())
            lines.append({data->Subject, PlannerListEntryColor, entry->Id()});
        else
            timed.append({qvdt::ToTime(entry->StartTime()).toString(QStringLiteral("HH:mm")) +
                              QLatin1Char(' ') + data->Subject,
                          clWindowText, entry->Id()});
    }
    return lines + timed;
}

QString countedHeader(const QString& text, qsizetype count)
{
    if (count <= 0)
        return text;
    return text + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

} // namespace

QString BirthdayEntrySubject(const QString& name, TDateTime date)
{
    return GetText(2387) + QStringLiteral(": ") + name + QStringLiteral("\r\n") +
           DateTimeToEnglishText(false, date);
}

void AddGeneratedPlannerEntries(TPlanner* planner, const TTodoList* todos, const TAdrList* contacts,
                                TDateTime startTime, TDateTime endTime)
{
    if (!planner || !planner->Source)
        return;
    const TDateTime firstDay = dayOf(startTime);
    const TDateTime lastDay = dayOf(endTime);
    const int firstYear = qvdt::ToDate(startTime).year();
    const int lastYear = qvdt::ToDate(endTime).year();
    const auto inPeriod = [firstDay, lastDay](TDateTime day) {
        return day != 0 && firstDay <= day && day <= lastDay;
    };

    TSPCustomSource* source = planner->Source;
    source->BeginUpdate();
    for (int year = firstYear; year <= lastYear; ++year) {
        for (const TPlannerItemYearly* yearly : planner->Yearly()) {
            const TDateTime day = recurringDay(year, yearly->Date);
            if (inPeriod(day))
                addIfNew(planner, yearly->Subject, yearly->Color, day);
        }
    }
    if (todos) {
        for (const TTodoListItem* todo : todos->Items()) {
            if (isOpenTodo(todo) && startTime <= todo->DueDate && todo->DueDate <= endTime)
                addIfNew(planner, todoText(todo), PlannerTodoEntryColor, dayOf(todo->DueDate));
        }
    }
    if (contacts) {
        for (int year = firstYear; year <= lastYear; ++year) {
            for (TAdrItem* contact : contacts->Items()) {
                for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
                    const TAdrBirthdaySlot birthday = contact->Birthday(slot);
                    if (birthday.Name.isEmpty())
                        continue;
                    const TDateTime day = recurringDay(year, birthday.Date);
                    if (inPeriod(day))
                        addIfNew(planner, BirthdayEntrySubject(birthday.Name, birthday.Date),
                                 PlannerBirthdayEntryColor, day);
                }
            }
        }
    }
    source->EndUpdate();
}

QList<TPlannerListGroup> PlannerListGroups(const TPlanner* planner, const TTodoList* todos,
                                           const TAdrList* contacts, TDateTime now)
{
    const TDateTime today = dayOf(now);
    QList<TPlannerListGroup> groups;

    TPlannerListGroup todayGroup;
    todayGroup.Lines = dayLines(planner, todos, contacts, today);
    todayGroup.Header = countedHeader(GetText(2357), todayGroup.Lines.size());
    groups.append(todayGroup);

    TPlannerListGroup running;
    if (planner && planner->Source) {
        const TSPCustomSource* source = planner->Source;
        for (int i = 0; i < source->Count(); ++i) {
            const TSPPlanItem* entry = source->Items(i);
            const TPlannerItem* data = PlannerItemOf(entry);
            if (!data || data->Generated)
                continue;
            if (dayOf(entry->StartTime()) < today && dayOf(entry->EndTime()) >= today &&
                qvdt::ToTime(entry->EndTime()).msecsSinceStartOfDay() != 0)
                running.Lines.append({data->Subject + QStringLiteral(" (") + shortDate(entry->StartTime()) +
                                          QLatin1Char('-') + shortDate(entry->EndTime()) + QLatin1Char(')'),
                                      PlannerListEntryColor, entry->Id()});
        }
    }
    if (!running.Lines.isEmpty()) {
        running.Header = countedHeader(GetText(2493), running.Lines.size());
        groups.append(running);
    }

    TPlannerListGroup tomorrow;
    tomorrow.Lines = dayLines(planner, todos, contacts, today + 1);
    if (!tomorrow.Lines.isEmpty()) {
        tomorrow.Header = countedHeader(GetText(2475), tomorrow.Lines.size());
        groups.append(tomorrow);
    }
    return groups;
}

QList<TSPPlanItem*> PlannerTableEntries(const TSPCustomSource* source, const QString& findText)
{
    QList<TSPPlanItem*> result;
    if (!source)
        return result;
    const QString find = findText.toLower();
    const bool filtered = !IsEmptyTrimmed(findText);
    for (int i = 0; i < source->Count(); ++i) {
        TSPPlanItem* entry = source->Items(i);
        const TPlannerItem* data = PlannerItemOf(entry);
        if (!data || data->Generated)
            continue;
        if (filtered && !entry->Subject().toLower().contains(find))
            continue;
        result.append(entry);
    }
    return result;
}

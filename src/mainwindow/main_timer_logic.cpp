#include "main_timer_logic.h"

#include "SPSource.h"
#include "myglobal.h"
#include "mytranstext.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uChangeCount.h"
#include "uPlanner.h"
#include "uTodo.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr double kMsPerDay = 86400000.0;

// The whole day of a day number, rounded to the millisecond first like
// qvdt::DateOf, without building a QDate (the passes call this for every
// item of every list on every tick).
TDateTime dayOf(TDateTime value)
{
    const double totalMs = std::round(value * kMsPerDay);
    return std::floor(totalMs / kMsPerDay);
}

// The time of day of a day number, to the millisecond like qvdt::TimeOf.
TDateTime timeOf(TDateTime value)
{
    const double totalMs = std::round(value * kMsPerDay);
    return (totalMs - std::floor(totalMs / kMsPerDay) * kMsPerDay) / kMsPerDay;
}

// Month and day of a day number as one comparable key (month × 32 + day).
// Pure integer arithmetic on the proleptic Gregorian calendar (the days
// since 1 March of year 0, split into 400-year eras), since the passes ask
// this for every dated item on every tick.
int monthDayKey(TDateTime value)
{
    // Days since 1 March 0000: day 0 (30 December 1899) is day 693899.
    const qint64 days = static_cast<qint64>(dayOf(value)) + 693899;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    return month * 32 + day;
}

QString timeText(TDateTime value)
{
    const QTime time = qvdt::ToTime(value);
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

// The state of one run of the passes.
class ReminderPasses
{
public:
    ReminderPasses(const TReminderLists& lists, TReminderRows& rows, TClockTimerHost& host, TDateTime now,
                   TDateTime lastTodayPage, TReminderCounters& counters)
        : lists(lists), rows(rows), host(host), now(now), today(dayOf(now)), todayKey(monthDayKey(now)),
          todayWeekday(qvdt::ToDate(today).dayOfWeek()),
          todayInLeapYear(QDate::isLeapYear(qvdt::ToDate(today).year())),
          todayPageSeenToday(dayOf(lastTodayPage) == today), counters(counters),
          until(today + 1 - 1 / kMsPerDay)
    {
    }

    // The first time after now at which a run could find something else:
    // the last millisecond of today, or earlier a time limit() was given.
    TDateTime Until() const { return until; }

    bool Run()
    {
        alarms();
        todos();
        calendar();
        yearly();
        contacts();
        contactsWarnAgain();
        return raised;
    }

private:
    const TReminderLists& lists;
    TReminderRows& rows;
    TClockTimerHost& host;
    const TDateTime now;
    const TDateTime today;
    const int todayKey;
    const int todayWeekday;
    const bool todayInLeapYear;
    const bool todayPageSeenToday;
    TReminderCounters& counters;
    TDateTime until;
    bool raised = false;
    QString birthdayWord;

    // A test of the form "now > time" or "now < time" that gives another
    // answer once the clock reaches time: a run before then finds the same.
    void limit(TDateTime time)
    {
        if (time >= now && time < until)
            until = time;
    }

    // The row procedure: one row at the end, the window shown (unless the
    // caller shows it itself after a further step), the tick marked.
    void addRow(int image, const QString& text, TDateTime dayValue, const TDateTime* time, TDateTime sortDate,
                const QString& kind, TItemId itemId, bool show = true)
    {
        TReminderRow row;
        row.ImageIndex = image;
        row.Text = text;
        row.DayText = ReminderDayText(dayValue);
        row.DayValue = dayValue;
        if (time)
            row.TimeText = timeText(*time);
        row.SortDate = sortDate;
        row.Kind = kind;
        row.ItemId = itemId;
        rows.AddRow(std::move(row));
        if (show)
            host.ShowReminderWindow();
        raised = true;
    }

    // The mark of a reminder given last on a later day than today: the
    // clock was put back across midnight. A change of time zone (a flight
    // west) puts it back by at most 26 hours, over two midnights: the later
    // days were reminded of already, so today counts as done too when its
    // time has passed (todayDone), and the coming days remind again as
    // usual. A clock put back further had run ahead: what it did then is
    // forgotten. Other marks are returned as they are.
    TDateTime markAfterClockPutBack(TDateTime mark, bool todayDone) const
    {
        const TDateTime day = dayOf(mark);
        if (day <= today)
            return mark;
        return day <= today + 2 && todayDone ? today : 0;
    }

    bool weekdayFlag(const TAlarmItem* alarm) const
    {
        switch (todayWeekday) {
        case Qt::Monday:
            return alarm->Mon;
        case Qt::Tuesday:
            return alarm->Tue;
        case Qt::Wednesday:
            return alarm->Wed;
        case Qt::Thursday:
            return alarm->Thu;
        case Qt::Friday:
            return alarm->Fri;
        case Qt::Saturday:
            return alarm->Sat;
        default:
            return alarm->Sun;
        }
    }

    void alarms()
    {
        if (!lists.Alarms)
            return;
        const int todayDay = todayKey % 32;
        for (int i = lists.Alarms->Items().Count() - 1; i >= 0; --i) {
            TAlarmItem* alarm = lists.Alarms->Items()[i];
            if (alarm->IsRepeating()) {
                const int key = monthDayKey(alarm->RemindTime);
                const bool matchesToday = weekdayFlag(alarm) || (alarm->Month && key % 32 == todayDay) ||
                                          (alarm->Year && key == todayKey);
                const TDateTime ringTime = today + timeOf(alarm->RemindTime);
                alarm->LastAlarm = markAfterClockPutBack(alarm->LastAlarm, matchesToday && now > ringTime);
                if (!matchesToday || dayOf(alarm->LastAlarm) == today)
                    continue;
                limit(ringTime);
                if (now > ringTime) {
                    alarm->LastAlarm = today;
                    addRow(ReminderImageAlarm, alarm->Info, now, &alarm->RemindTime, ringTime,
                           QStringLiteral("alarm"), 0);
                }
                continue;
            }
            limit(alarm->RemindTime);
            if (now > alarm->RemindTime) {
                // Rings once: the row, then the alarm goes, then the window.
                const TDateTime remindTime = alarm->RemindTime;
                addRow(ReminderImageAlarm, alarm->Info, remindTime, &remindTime, remindTime,
                       QStringLiteral("alarm"), 0, false);
                lists.Alarms->Delete(alarm);
                host.ShowReminderWindow();
            }
        }
    }

    void todos()
    {
        if (!lists.Todos)
            return;
        for (int i = lists.Todos->Items().Count() - 1; i >= 0; --i) {
            TTodoListItem* todo = lists.Todos->Items()[i];
            if (todo->Done || todo->Deleted)
                continue;
            if (todo->DueDate != 0) {
                limit(todo->DueDate);
                if (now > todo->DueDate)
                    ++counters.OverdueTodos;
            }
            if (todo->ReminderDate != 0)
                limit(todo->ReminderDate);
            if (todo->ReminderDate != 0 && now > todo->ReminderDate) {
                const TDateTime reminder = todo->ReminderDate;
                addRow(ReminderImageTodo, todo->Subject, reminder, &reminder, reminder,
                       QStringLiteral("todo"), todo->Id());
                // Fires once; postponing sets a new date.
                todo->ReminderDate = 0;
                host.UpdateTodoRow(todo);
            }
        }
    }

    void calendar()
    {
        const TSPCustomSource* source = lists.PlannerSource;
        if (!source)
            return;
        for (int i = source->GetCount() - 1; i >= 0; --i) {
            TSPPlanItem* entry = source->GetItems(i);
            TPlannerItem* data = PlannerItemOf(entry);
            if (!data || data->Generated)
                continue;
            const TDateTime start = entry->StartTime();
            const TDateTime startDay = dayOf(start);
            if (!entry->AllDay()) {
                if (startDay == today)
                    limit(start);
                if (startDay == today && now < start)
                    ++counters.TodayEntries;
            } else if (!todayPageSeenToday && startDay <= today && today <= dayOf(entry->EndTime())) {
                ++counters.TodayEntries;
            }

            const bool beforeStart = data->RemindMinutesBefore != 0 && !data->RemindMinutesBeforeDone &&
                                     now > start - data->RemindMinutesBefore * 60.0 / 86400.0;
            const bool atStart = data->RemindAtEventStart && !data->RemindAtEventStartDone && now > start;
            const bool warnAgain = data->WarnAgainIn != 0 && now > data->WarnAgainIn;
            if (data->RemindMinutesBefore != 0 && !data->RemindMinutesBeforeDone)
                limit(start - data->RemindMinutesBefore * 60.0 / 86400.0);
            if (data->RemindAtEventStart && !data->RemindAtEventStartDone)
                limit(start);
            if (data->WarnAgainIn != 0)
                limit(data->WarnAgainIn);
            if (!beforeStart && !atStart && !warnAgain)
                continue;
            addRow(ReminderImageCalendar, data->Subject, start, &start, start, QStringLiteral("calendar"),
                   entry->Id());
            if (beforeStart)
                data->RemindMinutesBeforeDone = true;
            if (atStart)
                data->RemindAtEventStartDone = true;
            if (warnAgain)
                data->WarnAgainIn = 0;
        }
    }

    // Whether the day some days before a date, counted in the date's own
    // year, is today. Counted back from a date in March of a leap year it
    // can be 29 February: in other years that reminder comes on 28
    // February, the day before 1 March, instead of never.
    bool daysBeforeIsToday(TDateTime date, int days) const { return isTodaysDay(monthDayKey(date - days)); }

    // Whether a day of the year (monthDayKey) is today's. 29 February is
    // 28 February in a common year, so that a birthday or yearly entry on
    // that day reminds every year, not only in leap years.
    bool isTodaysDay(int key) const
    {
        if (key == 2 * 32 + 29 && !todayInLeapYear)
            key = 2 * 32 + 28;
        return key == todayKey;
    }

    void yearly()
    {
        if (!lists.Planner)
            return;
        for (TPlannerItemYearly* entry : lists.Planner->Yearly()) {
            if (dayOf(entry->Date) == today)
                ++counters.TodayEntries;
            entry->LastRemindDate = markAfterClockPutBack(entry->LastRemindDate, true);
            const bool notYetToday = dayOf(entry->LastRemindDate) != today;
            // A yearly entry without a date has no day to come back on.
            const bool hasDate = entry->Date != 0;
            const bool onTheDay =
                entry->RemindAtEventStart && notYetToday && hasDate && isTodaysDay(monthDayKey(entry->Date));
            // The days are taken off in the entry's own year.
            const bool daysBefore = entry->RemindDaysBefore != 0 && notYetToday && hasDate &&
                                    daysBeforeIsToday(entry->Date, entry->RemindDaysBefore);
            const bool warnAgain = entry->WarnAgainIn != 0 && now > entry->WarnAgainIn;
            if (entry->WarnAgainIn != 0)
                limit(entry->WarnAgainIn);
            if (!onTheDay && !daysBefore && !warnAgain)
                continue;
            addRow(ReminderImageCalendar, entry->Subject, entry->Date, nullptr, entry->Date,
                   QStringLiteral("yearly"), entry->Id());
            entry->LastRemindDate = today;
            if (warnAgain)
                entry->WarnAgainIn = 0;
        }
    }

    // The day with the month and day of date (29 February as 28 February
    // in a common year) nearest to today: this year's, or across the turn
    // of the year the coming one (a reminder days before a birthday early
    // in January) or the last one (a birthday of 31 December put off into
    // January).
    TDateTime nearestOccurrence(TDateTime date) const
    {
        const QDate source = qvdt::ToDate(date);
        const int year = qvdt::ToDate(today).year();
        TDateTime best = 0;
        for (const int candidateYear : {year, year + 1, year - 1}) {
            QDate day(candidateYear, source.month(), source.day());
            if (!day.isValid())
                day = QDate(candidateYear, source.month(), 1).addMonths(1).addDays(-1);
            const TDateTime candidate = qvdt::FromDate(day);
            if (best == 0 || std::fabs(candidate - today) < std::fabs(best - today))
                best = candidate;
        }
        return best;
    }

    const QString& birthdayText()
    {
        if (birthdayWord.isNull())
            birthdayWord = GetText(2387) + QStringLiteral(": ");
        return birthdayWord;
    }

    void addContactRow(TAdrItem* contact, int slot, const QString& name, TDateTime date)
    {
        const TDateTime shown = nearestOccurrence(date);
        addRow(ReminderImageContact, birthdayText() + name, shown, nullptr, dayOf(shown),
               QStringLiteral("contacts") + QString::number(slot), contact->Id());
    }

    void contacts()
    {
        if (!lists.Contacts)
            return;
        for (TAdrItem* contact : lists.Contacts->Items()) {
            // The key of each slot that is in use and dated; -1 otherwise.
            int dayKey[TAdrItem::BirthdaySlotCount];
            bool anyDate = false;
            for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
                const TAdrBirthdaySlot birthday = contact->Birthday(slot);
                const bool used = !birthday.Name.isEmpty() && birthday.Date != 0;
                dayKey[slot - 1] = used ? monthDayKey(birthday.Date) : -1;
                anyDate = anyDate || used;
            }
            if (!anyDate)
                continue;
            if (!todayPageSeenToday) {
                for (int key : dayKey) {
                    if (key >= 0 && isTodaysDay(key))
                        ++counters.TodayContactDates;
                }
            }
            contact->LastRemindDate = markAfterClockPutBack(contact->LastRemindDate, true);
            if (dayOf(contact->LastRemindDate) == today)
                continue;
            const int daysBeforeCount = contact->BirthdayReminderDaysBefore;
            if (!contact->BirthdayReminder && daysBeforeCount == 0)
                continue;

            bool fireOnTheDay[TAdrItem::BirthdaySlotCount] = {};
            bool fireBefore[TAdrItem::BirthdaySlotCount] = {};
            bool onTheDay = false;
            bool daysBefore = false;
            for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
                if (dayKey[slot - 1] < 0)
                    continue;
                fireOnTheDay[slot - 1] = isTodaysDay(dayKey[slot - 1]);
                onTheDay = onTheDay || (contact->BirthdayReminder && fireOnTheDay[slot - 1]);
                if (daysBeforeCount != 0) {
                    fireBefore[slot - 1] = daysBeforeIsToday(contact->Birthday(slot).Date, daysBeforeCount);
                    daysBefore = daysBefore || fireBefore[slot - 1];
                }
            }
            if (!onTheDay && !daysBefore)
                continue;
            for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
                if (dayKey[slot - 1] < 0)
                    continue;
                if (!((onTheDay && fireOnTheDay[slot - 1]) || (daysBefore && fireBefore[slot - 1])))
                    continue;
                const TAdrBirthdaySlot birthday = contact->Birthday(slot);
                addContactRow(contact, slot, birthday.Name, birthday.Date);
                contact->LastRemindDate = today;
            }
        }
    }

    void contactsWarnAgain()
    {
        if (!lists.Contacts)
            return;
        for (TAdrItem* contact : lists.Contacts->Items()) {
            for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
                TAdrBirthdaySlot birthday = contact->Birthday(slot);
                if (birthday.NameWarnAgainIn.isEmpty())
                    continue;
                // A date taken out of the contact since it was put off has
                // nothing left to remind of.
                if (birthday.Name.isEmpty()) {
                    birthday.NameWarnAgainIn.clear();
                    continue;
                }
                limit(birthday.DateWarnAgainIn);
                if (!(now > birthday.DateWarnAgainIn))
                    continue;
                addContactRow(contact, slot, birthday.Name, birthday.Date);
                birthday.NameWarnAgainIn.clear();
            }
        }
    }
};

// Clears the running mark however the tick ends.
class RunningMark
{
public:
    explicit RunningMark(bool& flag) : flag(flag) { flag = true; }
    ~RunningMark() { flag = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    bool& flag;
};

} // namespace

QString ReminderDayText(TDateTime value)
{
    const TDateTime day = dayOf(value);
    const TDateTime today = qvdt::Today();
    if (day == today)
        return GetText(2357);
    if (day == today + 1)
        return GetText(2475);
    return QLocale().toString(qvdt::ToDate(value), QLocale::ShortFormat);
}

bool SameDayAndMonth(TDateTime date1, TDateTime date2)
{
    return monthDayKey(date1) == monthDayKey(date2);
}

TDateTime ThisYearsDate(TDateTime date)
{
    const int year = qvdt::ToDate(qvdt::Today()).year();
    const QDate source = qvdt::ToDate(date);
    QDate result(year, source.month(), source.day());
    if (!result.isValid())
        result = QDate(year, source.month(), 1).addMonths(1).addDays(-1);
    return qvdt::FromDate(result);
}

TDateTime DateInYear(int year, TDateTime date)
{
    const QDate source = qvdt::ToDate(date);
    return qvdt::FromDate(QDate(year, source.month(), source.day()));
}

QString SmartAlertText(const TReminderCounters& counters)
{
    QString text;
    const auto line = [&text](int count, int textNumber) {
        if (count > 0)
            text += QString::number(count) + QLatin1Char(' ') + GetText(textNumber) + QStringLiteral("\r\n");
    };
    line(counters.OverdueTodos, 2405);
    line(counters.TodayEntries, 2488);
    line(counters.TodayContactDates, 2489);
    return text;
}

bool SmartAlertIsDue(bool enabled, int minutes, const TReminderCounters& counters, TDateTime lastAlert,
                     TDateTime now)
{
    if (!enabled || !counters.Any())
        return false;
    const qint64 wholeSeconds = std::llround(std::fabs(now - lastAlert) * kMsPerDay) / 1000;
    return wholeSeconds > static_cast<qint64>(minutes) * 60;
}

bool RunReminderPasses(const TReminderLists& lists, TReminderRows& rows, TClockTimerHost& host, TDateTime now,
                       TDateTime lastTodayPage, TReminderCounters& counters, TDateTime* until)
{
    ReminderPasses passes(lists, rows, host, now, lastTodayPage, counters);
    const bool anyRaised = passes.Run();
    if (until && !anyRaised)
        *until = passes.Until();
    return anyRaised;
}

bool TReminderScanCache::Holds(const TReminderLists& lists, quint64 changeCount, TDateTime lastTodayPage,
                               TDateTime now) const
{
    return Valid && ChangeCount == changeCount && Lists.Alarms == lists.Alarms && Lists.Todos == lists.Todos &&
           Lists.PlannerSource == lists.PlannerSource && Lists.Planner == lists.Planner &&
           Lists.Contacts == lists.Contacts && LastTodayPage == lastTodayPage && From <= now && now < Until;
}

bool ClockTimerTick(bool& inClockTimer, TDateTime& lastSmartAlert, TDateTime lastTodayPage,
                    const AAA_STRUCT& settings, const TReminderLists& lists, TReminderRows& rows,
                    TClockTimerHost& host, TReminderCounters* counters, bool* raised, TReminderScanCache* cache)
{
    if (!settings.StartupComplete || inClockTimer)
        return false;
    const RunningMark running(inClockTimer);

    host.AutoBackup();

    TReminderCounters found;
    if (counters)
        *counters = found;
    if (raised)
        *raised = false;
    const TDateTime now = qvdt::Now();
    // Rows shown since an earlier day say "today" and "tomorrow" of that day.
    rows.RefreshDayTexts(dayOf(now), &ReminderDayText);
    bool anyRaised = false;
    const quint64 changeCount = OrganizerChangeCount();
    if (cache && cache->Holds(lists, changeCount, lastTodayPage, now)) {
        found = cache->Counters;
    } else {
        TDateTime until = now;
        if (cache)
            cache->Valid = false;
        anyRaised = RunReminderPasses(lists, rows, host, now, lastTodayPage, found, &until);
        // A run that raised nothing changed nothing that a further run would
        // see otherwise (a mark it moved after the clock was put back stays).
        if (cache && !anyRaised) {
            cache->Valid = true;
            cache->ChangeCount = changeCount;
            cache->Lists = lists;
            cache->LastTodayPage = lastTodayPage;
            cache->From = now;
            cache->Until = until;
            cache->Counters = found;
        }
    }
    if (counters)
        *counters = found;
    if (raised)
        *raised = anyRaised;

    if (anyRaised) {
        rows.SortByDayAndTime();
        host.ReminderRowsSorted();
        host.PlaySoundFile(settings.ReminderWAV);
        host.SaveAll();
    }

    if (SmartAlertIsDue(settings.SmartAlert, settings.SmartAlertMinutes, found, lastSmartAlert, now)) {
        lastSmartAlert = now;
        host.ShowSmartAlert(QStringLiteral("QV-Quorvane ") + GetText(2357), SmartAlertText(found),
                            GetText(2490) + QStringLiteral("..."));
        if (!settings.SmartAlertSound.isEmpty())
            host.PlaySoundFile(settings.SmartAlertSound);
    }

    host.DailyCleanup();
    return true;
}

bool TClockTimerLogic::TimerClockTimer(const AAA_STRUCT& settings, const TReminderLists& lists,
                                       TReminderRows& rows, TClockTimerHost& host)
{
    return ClockTimerTick(FInClockTimer, FLastSmartAlert, FLastTodayPage, settings, lists, rows, host,
                          &LastCounters, &LastRaised, &ScanCache);
}

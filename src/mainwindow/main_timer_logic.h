#pragma once
// The clock tick of the main window and the reminder rules, without
// widgets.
//
// Every ten seconds the main window calls TClockTimerLogic::TimerClockTimer.
// The tick decides what is due from the organizer lists and the settings,
// hands each due reminder to the reminder rows, and asks its host for
// everything that touches the rest of the program (backup, sound, save,
// the reminder window, the smart alert, the clean-up). The current time
// comes from qvdt::Now(), which tests replace with qvdt::SetClock, so a
// whole day can run in milliseconds.
#include "dlg_reminder_rows.h"

#include "qvdatetime.h"

#include <QString>

struct AAA_STRUCT;

// ---------------------------------------------------------------------------
// Date rules shared with the calendar
// ---------------------------------------------------------------------------

// Language text 2357 when the day of value is today, 2475 when it is
// tomorrow, else the date in the locale's short format.
QString ReminderDayText(TDateTime value);
// True when both dates have the same month and day of month (years
// ignored).
bool SameDayAndMonth(TDateTime date1, TDateTime date2);
// The date with the month and day of date in the current year. 29 February
// in a year without it gives 28 February, the last day of that month.
TDateTime ThisYearsDate(TDateTime date);
// The date with the month and day of date in year; 0 when that day does not
// exist in that year (29 February of a common year).
TDateTime DateInYear(int year, TDateTime date);

// ---------------------------------------------------------------------------
// The tick
// ---------------------------------------------------------------------------

// The counts of one tick that the smart alert reads.
struct TReminderCounters
{
    int OverdueTodos = 0;
    int TodayEntries = 0;
    int TodayContactDates = 0;

    bool Any() const { return OverdueTodos > 0 || TodayEntries > 0 || TodayContactDates > 0; }
};

// What a full run of the passes that raised nothing found, and until when
// that holds: while no organizer list changed (OrganizerChangeCount), the
// lists and the last opening of the today page are the same, and the time
// lies in [From, Until), a run of the passes would again raise nothing and
// count the same, so the tick takes these counters without running them.
// Until is the earliest of the end of the day and every time at which a
// reminder of an item falls due or a count changes.
struct TReminderScanCache
{
    bool Valid = false;
    quint64 ChangeCount = 0;
    TReminderLists Lists;
    TDateTime LastTodayPage = 0;
    TDateTime From = 0;
    TDateTime Until = 0;
    TReminderCounters Counters;

    bool Holds(const TReminderLists& lists, quint64 changeCount, TDateTime lastTodayPage, TDateTime now) const;
};

// The smart alert's text: one line per count above 0 (count, a blank, the
// language text, CR LF), in the order overdue to-dos (2405), today's
// entries (2488), today's contact dates (2489).
QString SmartAlertText(const TReminderCounters& counters);
// Whether the smart alert shows now: it is switched on, a count is above 0,
// and strictly more than minutes × 60 whole seconds lie between now and the
// last alert (in either direction).
bool SmartAlertIsDue(bool enabled, int minutes, const TReminderCounters& counters, TDateTime lastAlert,
                     TDateTime now);

// What the tick asks of the main window beyond the reminder window's needs.
class TClockTimerHost : public TReminderHost
{
public:
    // The automatic backup (runs its own checks; may show a dialog).
    virtual void AutoBackup() = 0;
    // The daily clean-up without force.
    virtual void DailyCleanup() = 0;
    // The reminder window's MyShow: shows it on top without activating it.
    virtual void ShowReminderWindow() = 0;
    // The rows were sorted: lay the grid out again, refresh it and scroll
    // to its first row.
    virtual void ReminderRowsSorted() = 0;
    // Plays a WAV file without waiting; a missing file is silent.
    virtual void PlaySoundFile(const QString& fileName) = 0;
    // Pops up the smart alert.
    virtual void ShowSmartAlert(const QString& caption, const QString& text, const QString& linkText) = 0;
};

// The passes over the lists, in the tick's order: alarms, to-dos, calendar
// entries, yearly entries, contacts, contact warn-again. Each due item
// becomes one row, gets its mark, and the reminder window is shown; the
// counters grow as the passes find overdue to-dos and today's dates. A
// mark of a day later than today (LastAlarm, LastRemindDate: the clock was
// put back across midnight) counts for today when it is at most two days
// ahead and today's time has passed, and is forgotten otherwise, so that
// nothing comes twice on the day the clock went back to. A birthday or
// yearly entry on 29 February reminds on 28 February in a common year.
// Returns true when a row was added. Exposed for tests and benchmarks.
// With until: when nothing was raised, it receives the first time after
// now at which a run of the passes could find something else (see
// TReminderScanCache).
bool RunReminderPasses(const TReminderLists& lists, TReminderRows& rows, TClockTimerHost& host, TDateTime now,
                       TDateTime lastTodayPage, TReminderCounters& counters, TDateTime* until = nullptr);

// The tick (the body of TfrmMain::TimerClockTimer) on the main window's
// fields: nothing before start-up is complete or while a tick runs
// (inClockTimer); else the automatic backup, the day texts of the rows
// shown (on a new day), the reminder passes, the sort,
// sound and full save when anything was raised, the smart alert (which
// updates lastSmartAlert) and the daily clean-up. lastTodayPage is when the
// today page was last opened. An exception ends the tick where it happened
// (inClockTimer is cleared) and passes on. counters, when given, receives
// what the passes counted. Returns false when the tick did nothing. With
// cache: the passes are skipped while the cache holds, and a run that
// raised nothing renews it.
bool ClockTimerTick(bool& inClockTimer, TDateTime& lastSmartAlert, TDateTime lastTodayPage,
                    const AAA_STRUCT& settings, const TReminderLists& lists, TReminderRows& rows,
                    TClockTimerHost& host, TReminderCounters* counters = nullptr, bool* raised = nullptr,
                    TReminderScanCache* cache = nullptr);

// The tick's state in one object (tests, and callers without fields of
// their own).
class TClockTimerLogic
{
public:
    // A tick is running (a second one that arrives meanwhile returns).
    bool FInClockTimer = false;
    // When the smart alert was last shown; 0 after the start.
    TDateTime FLastSmartAlert = 0;
    // When the today page was last opened (set by its command); 0 after the
    // start.
    TDateTime FLastTodayPage = 0;

    // What the last tick that ran found.
    TReminderCounters LastCounters;
    bool LastRaised = false;
    // The last full run of the passes that raised nothing.
    TReminderScanCache ScanCache;

    // ClockTimerTick on these fields.
    bool TimerClockTimer(const AAA_STRUCT& settings, const TReminderLists& lists, TReminderRows& rows,
                         TClockTimerHost& host);
};

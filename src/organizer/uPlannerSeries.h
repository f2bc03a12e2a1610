#pragma once
// Calendar entries as the entry dialog makes and changes them, without the
// dialog: the values of one entry, repeated series (a set of independent
// entries that share one RepeatID), the edit of one entry or of a whole
// series with its reminder state, and the delete of entries with the
// series question.
#include "SPSource.h"

#include "qvcolor.h"
#include "qvdatetime.h"

#include <QList>
#include <QString>

#include <functional>

class TPlannerItem;

// The colour of a new entry (a light green).
constexpr TColor PlannerDefaultEntryColor = 0xBFD7BF;

// What the entry dialog holds for one entry.
struct TPlannerEntryValues
{
    QString Subject;
    QString Memo;
    bool AllDay = false;
    TDateTime Start = 0;
    TDateTime End = 0;
    TColor Color = PlannerDefaultEntryColor;
    bool RemindAtEventStart = false;
    // Whether the remind-before box is checked; the minutes and the unit
    // count only then.
    bool RemindBefore = false;
    int RemindMinutesBefore = 0;
    QString RemindMinutesBeforeEH = QStringLiteral("mm");
};

// The time of day of value with the milliseconds set to 0 (date dropped).
TDateTime TimeWithoutMilliseconds(TDateTime value);
// Day plus the time of day of time, to the second.
TDateTime CombineDayAndTime(TDateTime day, TDateTime time);

// The start and end an entry gets: an all-day entry runs from 00:00:00.001
// of its first day to 23:59:59.001 of its last day; other entries keep
// their times.
TDateTime PlannerEntryStart(bool allDay, TDateTime start);
TDateTime PlannerEntryEnd(bool allDay, TDateTime end);

// Adds one entry to source with its TPlannerItem: resource "resource1",
// the subject and memo joined as its text, not private, kind 2, the
// reminder-done flags cleared, not generated. The reminder minutes are
// those of the values when RemindBefore is set, else 0; the unit is always
// taken.
TSPPlanItem* AddPlannerEntry(TSPCustomSource* source, const TPlannerEntryValues& values,
                             const QString& repeatId);

// ---------------------------------------------------------------------------
// Repeated series
// ---------------------------------------------------------------------------

enum TRepeatPattern { rpDaily, rpWeekly, rpMonthly, rpYearly };
enum TRepeatEnd { reAfterCount, reAtDate };

struct TRepeatRule
{
    TRepeatPattern Pattern = rpDaily;
    TRepeatEnd End = reAfterCount;
    // The number of occurrences (reAfterCount).
    int Count = 10;
    // The last day on which an occurrence may start, itself included
    // (reAtDate).
    TDateTime EndDate = 0;
};

struct TRepeatOccurrence
{
    TDateTime Start = 0;
    TDateTime End = 0;
};

// The most occurrences one series may have.
constexpr int MaxRepeatOccurrences = 36600;

// The occurrences of a series whose first one runs from start to end:
//   daily    each the previous one plus 1 day;
//   weekly   each the previous one plus 7 days (same weekday);
//   monthly  the first start moved by i months, a day the month lacks
//            becoming its last day, the time of day kept;
//   yearly   each the previous start moved by 12 months (29 February
//            continues on 28 February and stays on the 28th);
// the end of a monthly or yearly occurrence lies as many days after its
// start as the first one's, at the same time of day, so that every
// occurrence keeps its length. The list stops at the end rule, and after
// limit occurrences (so a caller can tell "more than limit" by asking for
// limit + 1).
QList<TRepeatOccurrence> RepeatOccurrences(TDateTime start, TDateTime end, const TRepeatRule& rule,
                                           int limit = MaxRepeatOccurrences);

// A new series id: UniqueTimeStamp without prefix.
QString NewRepeatID();

// Adds the occurrences as entries sharing repeatId (one source update);
// returns how many were added. The occurrences after the first that have
// begun already count as reminded.
int AddPlannerSeries(TSPCustomSource* source, const TPlannerEntryValues& values,
                     const QList<TRepeatOccurrence>& occurrences, const QString& repeatId);

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

// Writes the values into one entry: text, resource "resource1", not
// private, kind 2, all-day flag, colour, subject, memo, reminders. The
// start and end are the values' own (made all-day when AllDay). With
// RemindBefore the minutes and unit are taken, else the minutes become 0
// and the unit stays. The reminder-done flags are cleared when a day, a
// time of day, the all-day flag or a reminder setting changed.
void ApplyPlannerEntryValues(TSPPlanItem* entry, const TPlannerEntryValues& values);

// The edit of the dialog's OK: for an entry of a series (its RepeatID not
// empty) every entry of source with that RepeatID gets the values, each
// keeping its own days with the times of day of the values; when the
// values hold the edited entry's own times and all-day flag, every
// occurrence keeps its own times and flag instead. An occurrence that its
// own days would let end before it starts (one moved on its own across
// midnight) ends as many days after its start as the edited one. A single
// entry gets the values as they are. Returns the number of entries changed.
int ApplyPlannerEdit(TSPCustomSource* source, TSPPlanItem* entry, const TPlannerEntryValues& values);

// ---------------------------------------------------------------------------
// Deleting
// ---------------------------------------------------------------------------

// The answer of the series question: 1 the whole series, 2 only this entry,
// below 1 cancel.
using AskDeleteSeriesFunction = std::function<int(const QString& subject)>;

struct TPlannerDeleteResult
{
    // False when the series question was cancelled (what was deleted before
    // stays deleted).
    bool Completed = true;
    int Deleted = 0;
};

// Deletes the entries (by id) from the last to the first. Generated entries
// and ids the source no longer holds are skipped. For an entry of a series
// whose RepeatID was not answered yet, ask is asked once per RepeatID;
// after the loop every entry of each series answered with 1 is deleted.
TPlannerDeleteResult DeletePlannerEntries(TSPCustomSource* source, const QList<TItemId>& entries,
                                          const AskDeleteSeriesFunction& ask);

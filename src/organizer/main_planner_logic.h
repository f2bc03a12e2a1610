#pragma once
// What the main window's calendar view shows, without its widgets: the
// read-only entries it generates for yearly entries, due to-dos and
// birthdays, the groups of its side list (today, running, tomorrow), and
// which entries its table lists. The view (main_planner*.cpp) fills its
// widgets from these.
#include "uItemList.h"

#include "qvcolor.h"
#include "qvdatetime.h"

#include <QList>
#include <QString>

#include <array>
#include <vector>

class TAdrList;
class TPlanner;
class TPlannerItem;
class TSPCustomSource;
class TSPPlanItem;
class TTodoList;

// The open to-dos by due date and the named birthday slots of the contacts
// by month and day, so that generating the entries of a period and filling
// the side list look up the days they need instead of walking both lists
// for every period and year. Update compares the lists with what the index
// holds (no text is made on the way) and builds it again only when a to-do
// or a birthday that counts has changed, come or gone; the texts of the
// generated entries are made once, on first use.
class TPlannerDayIndex
{
public:
    // Brings the index up to date with the lists (either may be null).
    void Update(const TTodoList* todos, const TAdrList* contacts);
    // The same, with the organizer change count (OrganizerChangeCount) read
    // before: every edit of an organizer list raises that count, so while it
    // is the count of the last check of the same lists, the lists are
    // unchanged and are not walked again.
    void Update(const TTodoList* todos, const TAdrList* contacts, quint64 changeCount);
    // The changes that raised the count from before to after touched
    // neither the to-dos nor the contacts (the calendar's own entries were
    // made or deleted): an index checked at before counts as checked at
    // after.
    void KeepChecked(quint64 before, quint64 after);
    // The next Update by count walks the lists whatever the count.
    void ForgetCheck() { FChecked = false; }
    // Raised each time a part of the index was built again.
    int BuildCount() const { return FBuildCount; }

    struct Todo
    {
        TDateTime DueDate = 0;
        QString Subject;
        // Text 2409 + ": " + subject, made on first use.
        QString Text;
    };
    struct Birthday
    {
        QString Name;
        TDateTime Date = 0;
        // BirthdayEntrySubject, made on first use.
        QString Subject;
    };

    // The open to-dos due from startTime to endTime (both included), in
    // list order.
    QList<Todo*> TodosDue(TDateTime startTime, TDateTime endTime);
    // The birthdays on the month and day of day, in contact and slot order.
    QList<Birthday*> BirthdaysOn(TDateTime day);

    const QString& TodoText(Todo& todo);
    const QString& BirthdaySubject(Birthday& birthday);
    // Makes the texts not made yet of these to-dos and birthdays (one may
    // come more than once), on several threads when there are many: a month
    // of a long contact list has thousands.
    void MakeTexts(const QList<Todo*>& todos, const std::vector<Birthday*>& birthdays);

private:
    // Open to-dos in list order, and their indexes sorted by due date (ties
    // in list order).
    std::vector<Todo> FTodos;
    std::vector<int> FTodosByDue;
    // Named birthday slots in contact and slot order, and per month * 32 +
    // day the indexes of those on that day.
    std::vector<Birthday> FBirthdays;
    std::array<std::vector<int>, 13 * 32> FBirthdaysByDay;
    QString FTodoWord;
    QString FBirthdayWord;
    bool FBuilt = false;
    int FBuildCount = 0;
    // The change count and the lists of the last check by count.
    bool FChecked = false;
    quint64 FCheckedCount = 0;
    const TTodoList* FCheckedTodos = nullptr;
    const TAdrList* FCheckedContacts = nullptr;

    bool todosMatch(const TTodoList* todos, const QString& word) const;
    bool birthdaysMatch(const TAdrList* contacts, const QString& word) const;
    void buildTodos(const TTodoList* todos);
    void buildBirthdays(const TAdrList* contacts);
};

// Colours of the generated entries (Windows colour values, $00BBGGRR).
constexpr TColor PlannerTodoEntryColor = 0x8080FF;     // RGB FF8080
constexpr TColor PlannerBirthdayEntryColor = 0x4080FF; // RGB FF8040

// Adds the generated all-day entries of the days from startTime to endTime
// (whole days) in three passes: yearly entries (their subject, their
// colour), to-dos that are not in the trash, not complete and due in the
// period (text 2409 + ": " + subject), and the named birthday slots of the
// contacts (text 2387 + ": " + name + CR LF + the stored date as English
// text). An entry is not added twice on one day. Yearly entries and
// birthdays recur on their month and day; on 29 February only in leap
// years. Dates that were never set (0) generate nothing.
void AddGeneratedPlannerEntries(TPlanner* planner, const TTodoList* todos, const TAdrList* contacts,
                                TDateTime startTime, TDateTime endTime);
// The same from an index that is up to date with the to-dos and contacts.
void AddGeneratedPlannerEntries(TPlanner* planner, TPlannerDayIndex& index, TDateTime startTime,
                                TDateTime endTime);

// What the generated entries were last made from: the build of the day
// index, the source's change count and the yearly entries. While it stays
// equal, asking again for every period (TPlanner::RemoveGeneratedItems)
// would change nothing.
struct TPlannerGeneratedStamp
{
    int IndexBuild = -1;
    quint64 SourceChanges = 0;
    QList<QString> YearlySubjects;
    QList<TDateTime> YearlyDates;
    QList<TColor> YearlyColors;
    bool operator==(const TPlannerGeneratedStamp& other) const = default;
};
TPlannerGeneratedStamp PlannerGeneratedStamp(const TPlanner* planner, const TPlannerDayIndex& index);

// The subject of the generated birthday entry of a slot.
QString BirthdayEntrySubject(const QString& name, TDateTime date);

// ---------------------------------------------------------------------------
// The side list
// ---------------------------------------------------------------------------

// Colours of the side list (Windows colour values).
constexpr TColor PlannerListHeaderColor = 0xDE8A6B;   // RGB 6B8ADE
constexpr TColor PlannerListTodoColor = 0x0000FF;     // RGB FF0000
constexpr TColor PlannerListBirthdayColor = 0x0061C1; // RGB C16100
constexpr TColor PlannerListYearlyColor = 0xFF0000;   // RGB 0000FF
constexpr TColor PlannerListEntryColor = 0x008000;    // RGB 008000

struct TPlannerListLine
{
    QString Text;
    // clWindowText for the default colour.
    TColor Color = clWindowText;
    // The calendar entry the line shows (0 for to-dos, birthdays and yearly
    // entries).
    TItemId Entry = 0;
};

struct TPlannerListGroup
{
    // The header with the count appended when there are lines.
    QString Header;
    QList<TPlannerListLine> Lines;
};

// The groups of the side list for the day of now: today (always), the
// entries running through today (only when there are any) and tomorrow
// (only when there is anything).
QList<TPlannerListGroup> PlannerListGroups(const TPlanner* planner, const TTodoList* todos,
                                           const TAdrList* contacts, TDateTime now);
// The same from an index that is up to date with the to-dos and contacts.
QList<TPlannerListGroup> PlannerListGroups(const TPlanner* planner, TPlannerDayIndex& index, TDateTime now);

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

// A text as the find boxes of the organizer views compare it: case-folded
// and in composed form, so that a letter stored decomposed (a base letter and a
// combining mark, as some other programs write names) matches the same
// letter typed in the box.
QString OrganizerFindKey(const QString& text);
// Whether text holds findText as the find boxes compare them, that is
// OrganizerFindKey(text).contains(OrganizerFindKey(findText)), without
// copying the text where that gives the same answer (most Latin script).
bool OrganizerTextContains(const QString& text, const QString& findText);

// The entries the table lists, in source order: every entry with organizer
// data that is not generated, and, when findText holds more than blanks,
// whose displayed text contains it (letter case ignored).
QList<TSPPlanItem*> PlannerTableEntries(const TSPCustomSource* source, const QString& findText);

// What a row of the table shows of an entry, taken when the table is filled:
// the rows keep these values, not the entry.
struct TPlannerTableRow
{
    TItemId Id = 0;
    bool Repeated = false; // one of a series
    bool Timed = false;    // not all-day: the row shows the times
    TDateTime Start = 0;
    TDateTime End = 0;
    QString Subject;
};
// The row of an entry with its organizer data.
TPlannerTableRow PlannerTableRowOf(const TSPPlanItem* entry, const TPlannerItem* data);
// The rows of the entries PlannerTableEntries lists, in the same order, taken
// in the same single walk over the source.
std::vector<TPlannerTableRow> PlannerTableRows(const TSPCustomSource* source, const QString& findText);

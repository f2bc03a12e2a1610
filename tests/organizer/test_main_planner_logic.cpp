// What the calendar view shows without its widgets: the generated yearly,
// to-do and birthday entries of a requested period (29 February only in
// leap years, never-set dates nowhere), the groups of the side list, and the
// entries of the table with its find text.
#include "main_planner_logic.h"

#include "uAdr.h"
#include "uPlanner.h"
#include "uPlannerSeries.h"
#include "uChangeCount.h"
#include "uTodo.h"

#include "myglobal.h"
#include "mytranstext.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Leaving out the time gives midnight, so the same helper makes whole days and moments. The tests
// pass a plain 0 instead where a date was never set.
TDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return qvdt::Encode(y, m, d, h, min);
}

// GoogleTest builds a new fixture for each test, so lists and entries start empty every time. The
// source is declared before the planner that points to it, so it is still alive while the planner
// is destroyed.
class PlannerViewLogicTest : public ::testing::Test
{
protected:
    testsupport::LanguageTextsForTest texts;
    TSPPlannerSource source;
    TPlanner planner;
    TTodoList todos;
    TAdrList contacts;

    void SetUp() override
    {
        // The directory is set before loading because the language file is named without a path.
        // The expected texts below, such as "Birthday: " and "Today (5)", are English, so a failed
        // load ends the setup and the test body does not run.
        AAA.ProgramDir = testsupport::resourceDir();
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral("english.lng")));
        planner.Source = &source;
    }

    void TearDown() override
    {
        // AAA is global and outlives the fixture, so the directory set for this test is taken
        // back.
        AAA.ProgramDir.clear();
    }

    // The generated entries as "yyyy-MM-dd text" lines, sorted.
    QStringList generated() const
    {
        QStringList result;
        for (int i = 0; i < source.Count(); ++i) {
            const TSPPlanItem* entry = source.Items(i);
            const TPlannerItem* data = PlannerItemOf(entry);
            // Entries made by addEntry are passed over here, so a test can mix them with generated
            // ones and still compare only the latter.
            if (!data || !data->Generated)
                continue;
            // These are EXPECT checks because ASSERT returns without a value and cannot stand in a
            // function that returns a list. Each test that calls generated() thereby also checks
            // that generated entries are all-day and stay within one day.
            EXPECT_TRUE(entry->AllDay());
            EXPECT_EQ(qvdt::DateOf(entry->StartTime()), qvdt::DateOf(entry->EndTime()));
            // The ISO date comes first so that sorting the texts also sorts by day. A birthday's
            // subject has two lines, and the break becomes " / ": "Birthday: Ann", break,
            // "29-Feb-1988" gives "2024-02-29 Birthday: Ann / 29-Feb-1988". The subject is copied
            // first because replace changes the string it is called on.
            result << qvdt::ToDate(entry->StartTime()).toString(Qt::ISODate) + QLatin1Char(' ') +
                          QString(data->Subject).replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
        }
        result.sort();
        return result;
    }

    // The item belongs to the list; the pointer is returned so that a test can go on changing it.
    // A completion of 100 means done, and such a to-do is expected in no generated entry.
    TTodoListItem* addTodo(const QString& subject, TDateTime due, int completion = 0, bool deleted = false)
    {
        TTodoListItem* todo = todos.Add();
        todo->Subject = subject;
        todo->DueDate = due;
        todo->Completion = completion;
        todo->Deleted = deleted;
        return todo;
    }

    // Slots count from 1: slot 1 is the one also reached as Birthday1Name. The name goes into the
    // contact and into the slot, and the slot's name is the one the birthday texts show.
    TAdrItem* addContact(const QString& name, int slot, TDateTime date)
    {
        TAdrItem* contact = contacts.Add();
        contact->Name = name;
        contact->Birthday(slot).Name = name;
        contact->Birthday(slot).Date = date;
        return contact;
    }

    void addYearly(const QString& subject, TDateTime date)
    {
        TPlannerItemYearly* yearly = planner.AddYearly();
        yearly->Subject = subject;
        yearly->Date = date;
    }

    TSPPlanItem* addEntry(const QString& subject, TDateTime start, TDateTime end, bool allDay = false)
    {
        TPlannerEntryValues values;
        values.Subject = subject;
        values.Start = start;
        values.End = end;
        values.AllDay = allDay;
        return AddPlannerEntry(&source, values, QString());
    }
};

TEST_F(PlannerViewLogicTest, GeneratedEntriesOfAPeriod)
{
    // The period below runs over two years but holds each surviving entry once: 30 June 2025 lies
    // after its end, and 2025 has no 29 February, so neither the party nor Ann's birthday comes a
    // second time.
    addYearly(QStringLiteral("Wedding day"), at(2001, 6, 30));
    addYearly(QStringLiteral("Leap day party"), at(2020, 2, 29));
    addYearly(QStringLiteral("Never set"), 0);
    addTodo(QStringLiteral("Tax return"), at(2024, 3, 1, 17));
    addTodo(QStringLiteral("Done already"), at(2024, 3, 2), 100);
    addTodo(QStringLiteral("In the trash"), at(2024, 3, 3), 0, true);
    addTodo(QStringLiteral("No due date"), 0);
    addTodo(QStringLiteral("Later"), at(2025, 7, 1));
    addContact(QStringLiteral("Ann"), 2, at(1988, 2, 29));
    TAdrItem* noDate = addContact(QStringLiteral("Bob"), 1, 0);
    noDate->Birthday(3).Name = QString(); // a date without a name counts neither
    noDate->Birthday(3).Date = at(1970, 3, 1);

    // From 1 February 2024 to 31 March 2025.
    AddGeneratedPlannerEntries(&planner, &todos, &contacts, at(2024, 2, 1, 13), at(2025, 3, 31, 8));
    EXPECT_EQ(generated().join(QLatin1Char('\n')).toStdString(), "2024-02-29 Birthday: Ann / 29-Feb-1988\n"
                                                                 "2024-02-29 Leap day party\n"
                                                                 "2024-03-01 To-do list: Tax return\n"
                                                                 "2024-06-30 Wedding day");

    // Asking again adds nothing twice.
    const int count = source.Count();
    // This period differs from the first but holds the same four days, so a higher count could
    // only come from an entry made twice.
    AddGeneratedPlannerEntries(&planner, &todos, &contacts, at(2024, 1, 1), at(2024, 12, 31));
    EXPECT_EQ(source.Count(), count);

    // The entries never reach the file.
    planner.RemoveGeneratedItems();
    EXPECT_TRUE(generated().isEmpty());
}

TEST_F(PlannerViewLogicTest, ToDosCountByTheirMomentYearlyAndBirthdaysByTheirDay)
{
    addTodo(QStringLiteral("Evening call"), at(2024, 5, 10, 20));
    addContact(QStringLiteral("Cleo"), 5, at(1990, 5, 10));
    // The period ends at 12:00 of 10 May: the to-do at 20:00 lies after it,
    // the birthday's day is inside.
    AddGeneratedPlannerEntries(&planner, &todos, &contacts, at(2024, 5, 1), at(2024, 5, 10, 12));
    EXPECT_EQ(generated(), QStringList{QStringLiteral("2024-05-10 Birthday: Cleo / 10-May-1990")});
    const TSPPlanItem* birthday = source.Items(0);
    // Items(0) is the birthday because the to-do was left out and nothing else was added to the
    // source.
    EXPECT_EQ(birthday->Color(), PlannerBirthdayEntryColor);
}

TEST_F(PlannerViewLogicTest, SideListGroups)
{
    const TDateTime now = at(2024, 3, 4, 9, 30);
    addTodo(QStringLiteral("Pay rent"), at(2024, 3, 4, 18));
    addTodo(QStringLiteral("Finished"), at(2024, 3, 4), 100);
    addTodo(QStringLiteral("Buy flowers"), at(2024, 3, 5));
    addContact(QStringLiteral("Dora"), 1, at(1975, 3, 4));
    addContact(QStringLiteral("Unset"), 1, 0);
    addYearly(QStringLiteral("Stored this year"), at(2024, 3, 4));
    addYearly(QStringLiteral("Stored last year"), at(2023, 3, 4));
    TSPPlanItem* meeting = addEntry(QStringLiteral("Meeting"), at(2024, 3, 4, 14, 5), at(2024, 3, 4, 15));
    TSPPlanItem* allDay = addEntry(QStringLiteral("Fair"), at(2024, 3, 4), at(2024, 3, 4), true);
    TSPPlanItem* running = addEntry(QStringLiteral("Trip"), at(2024, 3, 3, 10), at(2024, 3, 5, 18));
    // Its end is 00:00 on 5 March. It is expected in none of the groups: the second holds "Trip"
    // alone, and the third only the flowers and the breakfast.
    addEntry(QStringLiteral("Ends at midnight"), at(2024, 3, 3, 10), at(2024, 3, 5));
    TSPPlanItem* tomorrow = addEntry(QStringLiteral("Breakfast"), at(2024, 3, 5, 8), at(2024, 3, 5, 9));
    // An entry the calendar generated for today must not appear in the list, which takes to-dos,
    // birthdays and yearly entries from their own lists and would otherwise show them twice.
    planner.AddGeneratedItem(QStringLiteral("Generated"), clRed, at(2024, 3, 4), at(2024, 3, 4));

    const QList<TPlannerListGroup> groups = PlannerListGroups(&planner, &todos, &contacts, now);
    ASSERT_EQ(groups.size(), 3);

    EXPECT_EQ(groups[0].Header, QStringLiteral("Today (5)"));
    // Text and id are compared together, as standard strings, so that a failure prints them
    // readably.
    std::vector<std::pair<std::string, TItemId>> today;
    for (const TPlannerListLine& line : groups[0].Lines)
        today.emplace_back(line.Text.toStdString(), line.Entry);
    // To-dos come first, then birthdays, yearly entries and calendar entries. "Fair" stands before
    // "Meeting" although it was added later, since it starts at midnight and not at 14:05. Only
    // lines of calendar entries carry an id; the others have 0. Of the two yearly entries, the one
    // stored with the date 4 March 2024 itself is expected.
    const std::vector<std::pair<std::string, TItemId>> expectedToday = {{"To-do list: Pay rent", 0},
                                                                        {"Birthday: Dora", 0},
                                                                        {"Stored this year", 0},
                                                                        {"Fair", allDay->Id()},
                                                                        {"14:05 Meeting", meeting->Id()}};
    EXPECT_EQ(today, expectedToday);
    EXPECT_EQ(groups[0].Lines[0].Color, PlannerListTodoColor);
    EXPECT_EQ(groups[0].Lines[4].Color, clWindowText);

    EXPECT_EQ(groups[1].Header.toStdString(), GetText(2493).toStdString() + " (1)");
    ASSERT_EQ(groups[1].Lines.size(), 1);
    // Only the start is compared; what the brackets hold is left open by this test.
    EXPECT_TRUE(groups[1].Lines[0].Text.startsWith(QStringLiteral("Trip (")));
    EXPECT_EQ(groups[1].Lines[0].Entry, running->Id());

    EXPECT_EQ(groups[2].Header, QStringLiteral("Tomorrow (2)"));
    ASSERT_EQ(groups[2].Lines.size(), 2);
    EXPECT_EQ(groups[2].Lines[0].Text, QStringLiteral("To-do list: Buy flowers"));
    EXPECT_EQ(groups[2].Lines[1].Text, QStringLiteral("08:00 Breakfast"));
    EXPECT_EQ(groups[2].Lines[1].Entry, tomorrow->Id());
}

// With nothing to show, the header loses its count ("Today", not "Today (0)"), and the other two
// groups are left out altogether instead of being shown empty.
TEST_F(PlannerViewLogicTest, AnEmptyDayKeepsOnlyTheTodayGroup)
{
    const QList<TPlannerListGroup> groups = PlannerListGroups(&planner, &todos, &contacts, at(2024, 3, 4, 9));
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].Header, QStringLiteral("Today"));
    EXPECT_TRUE(groups[0].Lines.isEmpty());
}

TEST_F(PlannerViewLogicTest, TableEntriesAndTheFindText)
{
    TSPPlanItem* lunch = addEntry(QStringLiteral("Lunch"), at(2024, 3, 4, 12), at(2024, 3, 4, 13));
    TPlannerEntryValues withNote;
    withNote.Subject = QStringLiteral("Call");
    withNote.Memo = QStringLiteral("Ask about the LUNCH menu");
    withNote.Start = at(2024, 3, 5, 9);
    withNote.End = at(2024, 3, 5, 9, 30);
    TSPPlanItem* call = AddPlannerEntry(&source, withNote, QString());
    // This subject would match "lunch", so the checks below also show that generated entries are
    // kept out of the table, with or without a find text.
    planner.AddGeneratedItem(QStringLiteral("Lunch with Ann"), clRed, at(2024, 3, 6), at(2024, 3, 6));

    // A find text of blanks alone filters nothing.
    EXPECT_EQ(PlannerTableEntries(&source, QStringLiteral("   ")), (QList<TSPPlanItem*>{lunch, call}));
    EXPECT_EQ(PlannerTableEntries(&source, QStringLiteral("lunch")), (QList<TSPPlanItem*>{lunch, call}));
    // The word stands only in the memo and in other case, so this match needs the memo to be
    // searched and the case to be ignored.
    EXPECT_EQ(PlannerTableEntries(&source, QStringLiteral("MENU")), QList<TSPPlanItem*>{call});
    EXPECT_TRUE(PlannerTableEntries(&source, QStringLiteral("dinner")).isEmpty());
    // A letter stored as base letter and combining mark is found by the same
    // letter typed as one character, and the other way round.
    TSPPlanItem* cafe =
        addEntry(QStringLiteral("Cafe\u0301 Mu\u0308ller"), at(2024, 3, 7, 8), at(2024, 3, 7, 9));
    TSPPlanItem* bar = addEntry(QStringLiteral("Bar \u00DCBERALL"), at(2024, 3, 7, 10), at(2024, 3, 7, 11));
    EXPECT_EQ(PlannerTableEntries(&source, QStringLiteral("CAF\u00C9 M\u00FCL")), QList<TSPPlanItem*>{cafe});
    EXPECT_EQ(PlannerTableEntries(&source, QStringLiteral("u\u0308ber")), QList<TSPPlanItem*>{bar});
    source.DeleteItem(cafe);
    source.DeleteItem(bar);

    // The rows of the same entries, with what each shows.
    const std::vector<TPlannerTableRow> rows = PlannerTableRows(&source, QStringLiteral("lunch"));
    // The size must be right before rows[0] and rows[1] are read, so this check ends the test when
    // it fails.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Id, lunch->Id());
    EXPECT_EQ(rows[0].Subject, QStringLiteral("Lunch"));
    EXPECT_EQ(rows[0].Start, at(2024, 3, 4, 12));
    EXPECT_EQ(rows[0].End, at(2024, 3, 4, 13));
    EXPECT_TRUE(rows[0].Timed);
    EXPECT_FALSE(rows[0].Repeated);
    EXPECT_EQ(rows[1].Id, call->Id());
    EXPECT_EQ(rows[1].Subject, QStringLiteral("Call"));
    EXPECT_TRUE(PlannerTableRows(&source, QStringLiteral("dinner")).empty());
    // A missing source gives no rows; callers need not test for it first.
    EXPECT_TRUE(PlannerTableRows(nullptr, QString()).empty());
}

} // namespace

namespace {

// A to-do list and a contact list of their own for each case.
struct TPlannerViewLogicLongList
{
    TTodoList Todos;
    TAdrList Contacts;
};

TEST_F(PlannerViewLogicTest, TheDayIndexFollowsChangesOfTheListsAndIsKeptOtherwise)
{
    addTodo(QStringLiteral("Dentist"), at(2024, 12, 30, 9));
    addContact(QStringLiteral("Dora"), 1, at(1980, 1, 2));
    TPlannerDayIndex index;
    index.Update(&todos, &contacts);
    // Over the turn of the year, day by day.
    AddGeneratedPlannerEntries(&planner, index, at(2024, 12, 28), at(2025, 1, 3));
    EXPECT_EQ(generated(), (QStringList{QStringLiteral("2024-12-30 To-do list: Dentist"),
                                        QStringLiteral("2025-01-02 Birthday: Dora / 02-Jan-1980")}));
    index.Update(&todos, &contacts);
    // BuildCount goes up only when an update really rebuilds the index. The first call built it,
    // the second compared the lists, found them equal and kept it.
    EXPECT_EQ(index.BuildCount(), 1);

    // A birthday added, a to-do moved, a name changed in place and a to-do
    // completed after the index was built: the next update sees each.
    addContact(QStringLiteral("Emil"), 4, at(1975, 12, 29));
    todos.Items()[0]->DueDate = at(2025, 1, 1, 8);
    // It is added with 50 and finished afterwards, so the item as the index must see it is done,
    // and no line for 31 December is expected.
    addTodo(QStringLiteral("Finished"), at(2024, 12, 31), 50)->Completion = 100;
    // "Dora" becomes "Tora" in the same string with the same length, so comparing the number of
    // contacts or the length of names would not notice it.
    contacts.Items()[0]->Birthday1Name[0] = QLatin1Char('T');
    index.Update(&todos, &contacts);
    EXPECT_EQ(index.BuildCount(), 2);
    // The entries made from the old index are still in the source; they are cleared so that the
    // expected lines come from the new one alone.
    planner.RemoveGeneratedItems();
    AddGeneratedPlannerEntries(&planner, index, at(2024, 12, 28), at(2025, 1, 3));
    EXPECT_EQ(generated(), (QStringList{QStringLiteral("2024-12-29 Birthday: Emil / 29-Dec-1975"),
                                        QStringLiteral("2025-01-01 To-do list: Dentist"),
                                        QStringLiteral("2025-01-02 Birthday: Tora / 02-Jan-1980")}));
    // The dentist at 08:00 is already past at 10:00 but still listed, since the side list goes by
    // the day. "Tora" on 2 January is in the last group, the one for tomorrow.
    const QList<TPlannerListGroup> groups = PlannerListGroups(&planner, index, at(2025, 1, 1, 10));
    ASSERT_GE(groups.size(), 2);
    ASSERT_EQ(groups.at(0).Lines.size(), 1);
    EXPECT_EQ(groups.at(0).Lines.at(0).Text, QStringLiteral("To-do list: Dentist"));
    EXPECT_EQ(groups.constLast().Lines.at(0).Text, QStringLiteral("Birthday: Tora"));
}

TEST_F(PlannerViewLogicTest, ALongContactListIsCheckedAsWellAsAShortOne)
{
    // Enough contacts that their birthdays are compared beside the to-dos.
    struct Case
    {
        const char* what;
        // An empty function means no change; the index must then keep its first build.
        std::function<void(TPlannerViewLogicLongList&)> change;
        QStringList onFirstOfMay;
    };
    const std::vector<Case> cases = {
        {"nothing", nullptr, {QStringLiteral("2025-05-01 Birthday: Last / 01-May-1970")}},
        {"a name changed in place",
         [](TPlannerViewLogicLongList& lists) { lists.Contacts.Items()[5999]->Birthday(2).Name[0] = QLatin1Char('F'); },
         {QStringLiteral("2025-05-01 Birthday: Fast / 01-May-1970")}},
        {"a date moved",
         [](TPlannerViewLogicLongList& lists) { lists.Contacts.Items()[5999]->Birthday(2).Date = at(1970, 5, 2); },
         {}},
        {"a birthday added in front",
         [](TPlannerViewLogicLongList& lists) {
             // Here the first contact gains a birthday in a slot that was empty, so the change
             // lies at the other end of the list.
             lists.Contacts.Items()[0]->Birthday(5).Name = QStringLiteral("First");
             lists.Contacts.Items()[0]->Birthday(5).Date = at(1999, 5, 1);
         },
         {QStringLiteral("2025-05-01 Birthday: First / 01-May-1999"),
          QStringLiteral("2025-05-01 Birthday: Last / 01-May-1970")}},
        {"only a to-do changed",
         [](TPlannerViewLogicLongList& lists) { lists.Todos.Items()[0]->Subject = QStringLiteral("Other"); },
         {QStringLiteral("2025-05-01 Birthday: Last / 01-May-1970")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPlannerViewLogicLongList lists;
        for (int i = 0; i < 6000; ++i) {
            TAdrItem* contact = lists.Contacts.Add();
            contact->Name = QStringLiteral("C%1").arg(i);
            contact->Birthday(1).Name = contact->Name;
            // The months run from 1 to 4 and the days from 1 to 28, so each date is valid and none
            // falls in May. On 1 May only the birthdays set by hand can appear.
            contact->Birthday(1).Date = at(1980, 1 + i % 4, 1 + i % 28);
        }
        lists.Contacts.Items()[5999]->Birthday(2).Name = QStringLiteral("Last");
        lists.Contacts.Items()[5999]->Birthday(2).Date = at(1970, 5, 1);
        lists.Todos.Add()->Subject = QStringLiteral("Call");
        // The to-do is due outside the day asked for below, so changing its subject must rebuild
        // the index without altering the expected entries.
        lists.Todos.Items()[0]->DueDate = at(2025, 6, 1);
        TPlannerDayIndex index;
        index.Update(&lists.Todos, &lists.Contacts);
        index.Update(&lists.Todos, &lists.Contacts);
        EXPECT_EQ(index.BuildCount(), 1);
        if (c.change)
            c.change(lists);
        index.Update(&lists.Todos, &lists.Contacts);
        EXPECT_EQ(index.BuildCount(), c.change ? 2 : 1);

        // The planner belongs to the fixture and is shared by the cases, unlike the lists, so the
        // entries of the case before must go first.
        planner.RemoveGeneratedItems();
        // Start and end are the same midnight; such a period still covers the birthdays of that
        // day.
        AddGeneratedPlannerEntries(&planner, index, at(2025, 5, 1), at(2025, 5, 1));
        EXPECT_EQ(generated(), c.onFirstOfMay);
    }
}

} // namespace

namespace {

TEST_F(PlannerViewLogicTest, TheDayIndexByChangeCountWalksTheListsOnlyWhenTheyMayHaveChanged)
{
    addTodo(QStringLiteral("Dentist"), at(2024, 12, 30, 9));
    addContact(QStringLiteral("Dora"), 1, at(1980, 1, 2));
    TPlannerDayIndex index;
    // With a count as third argument, the index remembers at which count it was checked and skips
    // comparing the lists while that count stays the same.
    index.Update(&todos, &contacts, OrganizerChangeCount());
    EXPECT_EQ(index.BuildCount(), 1);

    // A field set without any edit path: an equal count means the lists
    // were not walked, and the index still holds the old due date.
    todos.Items()[0]->DueDate = at(2025, 1, 7);
    index.Update(&todos, &contacts, OrganizerChangeCount());
    EXPECT_EQ(index.BuildCount(), 1);
    EXPECT_EQ(index.TodosDue(at(2025, 1, 7), at(2025, 1, 8)).size(), 0);

    // Calendar entries made in between leave the index checked when told.
    quint64 before = OrganizerChangeCount();
    planner.AddGeneratedItem(QStringLiteral("Made"), clRed, at(2025, 1, 1), at(2025, 1, 1));
    ASSERT_NE(OrganizerChangeCount(), before);
    // This moves the check from the count before the entry to the one after it. The due date set
    // above still differs from the indexed one, so a walk would raise BuildCount to 2; staying at
    // 1 proves that none took place.
    index.KeepChecked(before, OrganizerChangeCount());
    index.Update(&todos, &contacts, OrganizerChangeCount());
    EXPECT_EQ(index.BuildCount(), 1);

    // Any other change of the count, other lists or a forgotten check: the
    // lists are walked and the change is seen.
    MarkOrganizerChanged();
    index.Update(&todos, &contacts, OrganizerChangeCount());
    EXPECT_EQ(index.BuildCount(), 2);
    EXPECT_EQ(index.TodosDue(at(2025, 1, 7), at(2025, 1, 8)).size(), 1);

    contacts.Items()[0]->Birthday(1).Name = QStringLiteral("Tora");
    // Setting the name directly leaves the count as it was, so without this call the next update
    // would skip the lists and keep "Dora".
    index.ForgetCheck();
    index.Update(&todos, &contacts, OrganizerChangeCount());
    EXPECT_EQ(index.BuildCount(), 3);
    ASSERT_EQ(index.BirthdaysOn(at(2025, 1, 2)).size(), 1);
    EXPECT_EQ(index.BirthdaysOn(at(2025, 1, 2)).at(0)->Name, QStringLiteral("Tora"));

    TTodoList otherTodos;
    before = OrganizerChangeCount();
    // The count is unchanged here, but another list is passed. The check holds only for the lists
    // it was made with, so the index is built again.
    index.Update(&otherTodos, &contacts, before);
    EXPECT_EQ(index.BuildCount(), 4);
    EXPECT_EQ(index.TodosDue(at(2025, 1, 7), at(2025, 1, 8)).size(), 0);

    // Checked at another count than the one before the change: not kept.
    index.KeepChecked(before - 1, before + 5);
    index.Update(&otherTodos, &contacts, before + 5);
    EXPECT_EQ(index.BuildCount(), 4) << "the lists are the same as at the last build";
}

// The generated entries of the shown months, made the way the calendar
// makes them while it stays open (one index checked by change count, the
// periods asked for one after the other, everything asked again after an
// edit), equal those made anew from the edited lists: the same entries,
// texts and colours in the same order.
struct TGeneratedRun
{
    TSPPlannerSource Source;
    TPlanner Planner;
    TPlannerDayIndex Index;
    // Both lists stay with the caller and must outlive the run; its handler reads them at every
    // request.
    const TTodoList* Todos = nullptr;
    const TAdrList* Contacts = nullptr;

    TGeneratedRun(const TTodoList* todos, const TAdrList* contacts) : Todos(todos), Contacts(contacts)
    {
        Planner.Source = &Source;
        // The handler holds this object's address, so a run must stay where it was built and not
        // be copied.
        Source.OnRequestItems = [this](TSPCustomSource*, TDateTime start, TDateTime end) {
            Index.Update(Todos, Contacts, OrganizerChangeCount());
            // The count is read after the update and before entries are added, because adding them
            // changes it. KeepChecked then carries the check over those changes, so the next
            // request need not walk the lists unless an edit came in between.
            const quint64 before = OrganizerChangeCount();
            AddGeneratedPlannerEntries(&Planner, Index, start, end);
            Index.KeepChecked(before, OrganizerChangeCount());
        };
    }
    void requestMonths(int fromMonth, int toMonth)
    {
        // Each period reaches 60 days to both sides, so neighbours overlap: March asks for 1
        // January to 30 April, April for 1 February to 31 May. Entries in the overlap are asked
        // for again and must not be doubled.
        for (int month = fromMonth; month <= toMonth; ++month)
            Source.RequestItems(at(2024, month, 1) - 60, at(2024, month, 1) + 60);
    }
    // Nothing is sorted or left out, unlike in generated(), since order and the user's own entries
    // are part of the comparison. Both subjects go in with one arg call, so a percent sign in the
    // first is not taken for a placeholder.
    QStringList entries() const
    {
        QStringList result;
        for (int i = 0; i < Source.Count(); ++i) {
            const TSPPlanItem* entry = Source.Items(i);
            const TPlannerItem* data = PlannerItemOf(entry);
            result << QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(qvdt::ToDateTime(entry->StartTime()).toString(Qt::ISODateWithMs),
                               qvdt::ToDateTime(entry->EndTime()).toString(Qt::ISODateWithMs))
                          .arg(entry->Color())
                          .arg(data && data->Generated ? 1 : 0)
                          .arg(entry->Subject(), data ? data->Subject : QString());
        }
        return result;
    }
};

TEST_F(PlannerViewLogicTest, GeneratedMonthsKeptOpenThroughEditsEqualThoseMadeAnew)
{
    // Many birthdays on a few days (the same names on one day among them),
    // enough that their texts are made on several threads; to-dos on those
    // days, yearly entries, and an entry of the user's own with the text of
    // a generated one.
    for (int i = 0; i < 3000; ++i)
        addContact(QStringLiteral("Person %1").arg(i % 2880), 1 + i % 5, at(1950 + i % 60, 1 + i % 6, 1 + i % 3));
    // Month and day above depend on i % 6 and i % 3, so the 3000 birthdays fall on only six days,
    // 500 on each. From i = 2880 on, name, slot and date all repeat: contact 2880 equals contact
    // 0, which gives 120 exact pairs.
    addContact(QStringLiteral("Leap"), 3, at(1988, 2, 29));
    for (int i = 0; i < 30; ++i)
        addTodo(QStringLiteral("Task %1").arg(i % 10), at(2024, 1 + i % 6, 1 + i % 3, i % 24), i % 7 == 0 ? 100 : 0);
    addYearly(QStringLiteral("Anniversary"), at(2001, 3, 2));
    // The contact "Person 3" also has a birthday on 1 April, so two entries with nearly the same
    // text meet on that day.
    addYearly(QStringLiteral("Person 3"), at(2001, 4, 1));
    const auto prepare = [this](TGeneratedRun& run) {
        // To-dos and contacts are shared by pointer, but yearly entries live inside each run's
        // planner and must be copied. Clearing first lets the function run again after an edit
        // without doubling them.
        run.Planner.ClearYearly();
        for (const TPlannerItemYearly* yearly : planner.Yearly()) {
            TPlannerItemYearly* copy = run.Planner.AddYearly();
            copy->Subject = yearly->Subject;
            copy->Date = yearly->Date;
        }
    };
    const auto addOwnEntry = [](TGeneratedRun& run) {
        TPlannerEntryValues values;
        // To-do 1 is "Task 1", due on 2 February at 01:00, so its generated entry has this very
        // text and day. The user's entry is added once per run and has to outlast
        // RemoveGeneratedItems.
        values.Subject = QStringLiteral("To-do list: Task 1");
        values.Start = at(2024, 2, 2);
        values.End = at(2024, 2, 2);
        values.AllDay = true;
        AddPlannerEntry(&run.Source, values, QString());
    };

    struct Case
    {
        const char* what;
        std::function<void()> edit;
    };
    // Each edit as its edit path makes it: with a change of the count.
    const std::vector<Case> cases = {
        {"nothing", nullptr},
        {"a to-do added", [this] { addTodo(QStringLiteral("New task"), at(2024, 3, 2)); }},
        {"a to-do completed",
         [this] {
             todos.Items()[1]->Completion = 100;
             MarkOrganizerChanged();
         }},
        {"a to-do moved",
         [this] {
             todos.Items()[2]->DueDate = at(2024, 4, 3);
             MarkOrganizerChanged();
         }},
        {"a birthday renamed",
         [this] {
             // Contact 7 was filled in slot 1 + 7 % 5 = 3, so the rename meets a birthday that is
             // set.
             contacts.Items()[7]->Birthday(3).Name = QStringLiteral("Renamed");
             MarkOrganizerChanged();
         }},
        {"a contact deleted", [this] { contacts.Delete(contacts.Items()[41]); }},
        {"a yearly entry added", [this] { addYearly(QStringLiteral("Feast"), at(1999, 3, 3)); }},
    };
    // The lists are not reset between cases, so the edits add up. The comparison still holds
    // because both runs of a case read the same lists.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGeneratedRun open(&todos, &contacts);
        prepare(open);
        addOwnEntry(open);
        // The index and entries must exist before the edit; otherwise the case would not test how
        // an open calendar takes in a change.
        open.requestMonths(2, 4);
        if (c.edit)
            c.edit();
        // What the calendar does after an edit: every period asked again,
        // then new months.
        prepare(open);
        open.Planner.RemoveGeneratedItems();
        // The other run asks for months 2 to 6. These two periods begin on 2 March, so the runs
        // are equal only if the entries of January and February, removed just above, come back as
        // well.
        open.requestMonths(5, 6);

        TGeneratedRun anew(&todos, &contacts);
        prepare(anew);
        addOwnEntry(anew);
        anew.requestMonths(2, 6);
        const QStringList made = anew.entries();
        // Without a lower bound, two empty lists would also count as equal.
        EXPECT_GT(made.size(), 2500);
        EXPECT_EQ(open.entries(), made);
    }
}

} // namespace

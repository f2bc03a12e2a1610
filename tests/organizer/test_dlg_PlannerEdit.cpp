// The calendar entry dialog: its checks on OK (each refusal keeps it open),
// the all-day and repeat boxes, the presets of a new entry from a view's
// selection, a new series through the dialog, the edit of an occurrence,
// a former series' last entry and a generated entry, and the names of the
// date and time edits.
#include "dlg_PlannerEdit.h"

#include "QVCheckBox.h"
#include "QVRadioButton.h"
#include "SPDay.h"
#include "SPMonth.h"
#include "dlg_PlannerYearlyEdit.h"
#include "dlg_wecker_edit.h"
#include "uPlanner.h"

#include "myglobal.h"
#include "mytranstext.h"
#include "qvdialogs.h"
#include "testsupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A TDateTime counts days, with the time as a fraction. The tests rely on this when they add 7 * i
// for weeks or 33 / 86400.0 for 33 seconds.
TDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return qvdt::Encode(y, m, d, h, min);
}

// Comparing text to the millisecond hides rounding in the day fraction and makes failures
// readable. The date and its blank take 11 characters, so substr(11) leaves the time alone.
std::string stamp(TDateTime value)
{
    return qvdt::ToDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
}

// Drives the modal dialog without a person. The runner installed in SetUp shows the dialog, calls
// inDialog and hands back the result left there, while message boxes go to a scripted provider
// that records their text and gives queued answers. Most tests set inDialog, call NewPlannerItemIn
// or EditPlannerItemIn and then check the source; some work on a dialog of their own and call
// OKBtnClick directly.
class PlannerDialogTest : public ::testing::Test
{
protected:
    testsupport::LanguageTextsForTest texts;
    ScriptedDialogProvider dialogs;
    // Holds the address of the provider above, so it must stay declared after it: members are
    // destroyed in reverse order and this one has to go first.
    ScopedDialogProvider installedDialogs{&dialogs};
    // Declared before the planner, which keeps a pointer to it and is therefore destroyed earlier.
    TSPPlannerSource source;
    TPlanner planner;
    // What the test does in the dialog; the dialog's result is returned.
    std::function<void(TdlgPlannerEdit&)> inDialog;
    // Counts the dialogs opened, so a test can tell that its checks inside the dialog ran at all.
    int runs = 0;

    void SetUp() override
    {
        // Set before the language file is loaded, as that call gets a bare file name.
        AAA.ProgramDir = testsupport::resourceDir();
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral("english.lng")));
        // A Monday. The odd 27.3 seconds are there to show up if the current time reaches a new
        // entry unrounded.
        qvdt::SetClock([] { return QDateTime(QDate(2024, 6, 3), QTime(9, 41, 27, 300)); });
        planner.Source = &source;
        SetOrganizerDialogRunner([this](QDialog& dialog) {
            ++runs;
            auto* editor = qobject_cast<TdlgPlannerEdit*>(&dialog);
            // A non-fatal check, because a fatal one returns without a value and this lambda has
            // to return the result. The null case is handled below.
            EXPECT_NE(editor, nullptr);
            dialog.show();
            // Without an action the dialog is shown and hidden again, and its result stays at
            // rejected.
            if (editor && inDialog)
                inDialog(*editor);
            dialog.hide();
            return dialog.result();
        });
    }

    void TearDown() override
    {
        // The runner captures this fixture, so it must be gone before the fixture is destroyed.
        SetOrganizerDialogRunner(nullptr);
        qvdt::ResetClock();
        AAA.ProgramDir.clear();
    }

    // Leaves the all-day box as it is. A new entry made without a view starts ticked, so a test
    // that wants a timed one has to untick it as well.
    static void fill(TdlgPlannerEdit& dialog, const QString& subject, TDateTime start, TDateTime end)
    {
        dialog.TitleEdit->setText(subject);
        dialog.StartDateEdit->setDate(qvdt::ToDate(start));
        dialog.EndDateEdit->setDate(qvdt::ToDate(end));
        dialog.SetTimes(start, end);
    }

    // Weekly evenings from Tuesday 4 June 2024, 18:00 to 19:00; occurrence i falls on 4 June + 7 *
    // i days. Items come in order of their start, so the result is the first occurrence as long as
    // the source holds nothing earlier.
    TSPPlanItem* addSeries(int count)
    {
        TPlannerEntryValues values;
        values.Subject = QStringLiteral("Yoga");
        values.Start = at(2024, 6, 4, 18);
        values.End = at(2024, 6, 4, 19);
        TRepeatRule rule;
        rule.Pattern = rpWeekly;
        rule.Count = count;
        AddPlannerSeries(&source, values, RepeatOccurrences(values.Start, values.End, rule), NewRepeatID());
        return source.Items(0);
    }
};

TEST_F(PlannerDialogTest, OkRefusesIncompleteInputAndStaysOpen)
{
    struct Case
    {
        const char* name;
        std::function<void(TdlgPlannerEdit&)> change;
        int message; // 0: accepted
    };
    // Every case changes one thing in a valid meeting on 3 June from 10:00 to 11:00, so a refusal
    // can be traced to that change.
    const std::vector<Case> cases = {
        {"blank subject", [](TdlgPlannerEdit& d) { d.TitleEdit->setText(QStringLiteral("   ")); }, 2441},
        {"remind before without minutes",
         [](TdlgPlannerEdit& d) {
             d.cbRemindBefore->SetChecked(true);
             d.dfReminderBefore->setValue(0);
         },
         2391},
        {"end equal to start", [](TdlgPlannerEdit& d) { d.SetTimes(at(2024, 6, 3, 10), at(2024, 6, 3, 10)); },
         2442},
        {"end before start", [](TdlgPlannerEdit& d) { d.EndDateEdit->setDate(QDate(2024, 6, 2)); }, 2442},
        {"all-day entry of one day",
         [](TdlgPlannerEdit& d) {
             d.cbAllDayEvent->SetChecked(true);
             // Equal start and end are refused for a timed entry, as two cases above, but are a
             // whole day for an all-day one.
             d.SetTimes(at(2024, 6, 3, 0), at(2024, 6, 3, 0));
         },
         0},
        {"repeat ending before the first start",
         [](TdlgPlannerEdit& d) {
             d.cbRepeatTask->setChecked(true);
             d.rbEndDate->setChecked(true);
             d.dfRepeatEndDate->setDate(QDate(2024, 6, 2));
         },
         2900},
        {"repeat ending on the first start",
         [](TdlgPlannerEdit& d) {
             d.cbRepeatTask->setChecked(true);
             d.rbEndDate->setChecked(true);
             // The end date of a series is inclusive: the day of the first start is accepted, the
             // day before it is not.
             d.dfRepeatEndDate->setDate(QDate(2024, 6, 3));
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The provider is shared by all cases; messages of the previous one would spoil the count
        // below.
        dialogs.clear();
        TdlgPlannerEdit dialog;
        fill(dialog, QStringLiteral("Meeting"), at(2024, 6, 3, 10), at(2024, 6, 3, 11));
        c.change(dialog);
        dialog.OKBtnClick();
        if (c.message == 0) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(dialogs.messages().isEmpty());
        } else {
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            // Exactly one message: the checks stop at the first refusal. The count is fatal
            // because the next line reads the first element.
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_EQ(dialogs.messages()[0].text, GetText(c.message));
        }
    }
}

TEST_F(PlannerDialogTest, VeryLongSeriesAreConfirmedFirst)
{
    TdlgPlannerEdit dialog;
    fill(dialog, QStringLiteral("Walk"), at(2024, 6, 3, 7), at(2024, 6, 3, 8));
    dialog.cbRepeatTask->setChecked(true);
    dialog.rbEndDate->setChecked(true);
    // Both ends count: 3 June 2024 to 2 June 2027 is three times 365 days, as the leap day of 2024
    // is already over. No pattern is chosen, so the number also shows that the default is daily.
    dialog.dfRepeatEndDate->setDate(QDate(2027, 6, 2)); // 1095 days
    // Queued before the click, since the question is asked inside that call.
    dialogs.queueAnswer(IDNO);
    dialog.OKBtnClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].text.contains(QStringLiteral("1095")));
    // After No the dialog must remain usable, and a second OK asks again.
    dialogs.queueAnswer(IDYES);
    dialog.OKBtnClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(PlannerDialogTest, AllDayAndRepeatBoxes)
{
    TdlgPlannerEdit dialog;
    fill(dialog, QStringLiteral("Fair"), at(2024, 6, 3, 10, 15), at(2024, 6, 5, 16, 45));
    // Differs from the clock's day, so that the change made by ticking repeat can be seen further
    // down.
    dialog.dfRepeatEndDate->setDate(QDate(2024, 6, 5));
    dialog.show();

    dialog.cbAllDayEvent->click();
    EXPECT_FALSE(dialog.StartTimeEdit->isEnabled());
    // An all-day entry runs from a millisecond past midnight to 23:59:59.001, and the pickers show
    // these times while they are locked.
    EXPECT_EQ(dialog.StartTimeEdit->time(), QTime(0, 0, 0, 1));
    EXPECT_EQ(dialog.EndTimeEdit->time(), QTime(23, 59, 59, 1));
    dialog.cbAllDayEvent->click();
    EXPECT_TRUE(dialog.EndTimeEdit->isEnabled());
    // The dialog has to remember the times from before the first click; they cannot be worked out
    // from the all-day values.
    EXPECT_EQ(dialog.StartTimeEdit->time(), QTime(10, 15));
    EXPECT_EQ(dialog.EndTimeEdit->time(), QTime(16, 45));

    // Ticking repeat enables its controls and sets the end date to today
    // (the clock's 3 June); unticking leaves the date alone.
    EXPECT_FALSE(dialog.dfRepeatEndDate->isEnabled());
    dialog.cbRepeatTask->click();
    EXPECT_TRUE(dialog.dfRepeatEndDate->isEnabled());
    EXPECT_TRUE(dialog.rbRepeatWeekly->isEnabled());
    EXPECT_EQ(dialog.dfRepeatEndDate->date(), QDate(2024, 6, 3));
    dialog.dfRepeatEndDate->setDate(QDate(2024, 6, 9));
    dialog.cbRepeatTask->click();
    EXPECT_FALSE(dialog.dfRepeatEndDate->isEnabled());
    EXPECT_EQ(dialog.dfRepeatEndDate->date(), QDate(2024, 6, 9));
    dialog.cbRepeatTask->click();
    // Ticking again overwrites the 9 June chosen before, so the date does not survive switching
    // repeat off and on.
    EXPECT_EQ(dialog.dfRepeatEndDate->date(), QDate(2024, 6, 3));

    // Index 2 stands for days: 2 x 24 x 60 = 2880 minutes, with dd as the stored unit.
    dialog.cmbReminderBeforeEH->setCurrentIndex(2);
    dialog.dfReminderBefore->setValue(2);
    EXPECT_EQ(dialog.GetReminderMinutes(), 2880);
    EXPECT_EQ(dialog.GetReminderUnit(), QStringLiteral("dd"));
}

TEST_F(PlannerDialogTest, NewEntryPresetsFromTheViewSelection)
{
    TSPDayPlanner week;
    week.SetViewMode(vmWeek);
    week.SetTimeScale(ts30Minutes);
    week.Resources().Add(QStringLiteral("resource1"));
    week.SetSource(&source);
    week.SetDate(at(2024, 6, 3));
    // Tuesday 10:00 to 11:30 (rows 20 to 22 of half an hour).
    week.SetSelection(TSPCellRect{1, 20, 1, 22});

    // The row numbers include the last one: row 20 starts at 20 x 30 minutes, 10:00, and row 22
    // ends at 23 x 30 minutes, 11:30.
    inDialog = [](TdlgPlannerEdit& dialog) {
        EXPECT_FALSE(dialog.cbAllDayEvent->Checked());
        EXPECT_EQ(dialog.StartDateEdit->date(), QDate(2024, 6, 4));
        EXPECT_EQ(dialog.StartTimeEdit->time(), QTime(10, 0));
        EXPECT_EQ(dialog.EndTimeEdit->time(), QTime(11, 30));
        EXPECT_EQ(dialog.rzColor1->SelectedColor(), PlannerDefaultEntryColor);
        dialog.TitleEdit->setText(QStringLiteral("Review"));
        dialog.cbRemindBefore->SetChecked(true);
        dialog.dfReminderBefore->setValue(15);
        dialog.OKBtnClick();
    };
    EXPECT_TRUE(NewPlannerItemIn(&source, &week, nullptr));
    ASSERT_EQ(source.Count(), 1);
    EXPECT_EQ(stamp(source.Items(0)->StartTime()), "2024-06-04 10:00:00.000");
    EXPECT_EQ(stamp(source.Items(0)->EndTime()), "2024-06-04 11:30:00.000");
    EXPECT_EQ(PlannerItemOf(source.Items(0))->RemindMinutesBefore, 15);

    // Days 3 and 4 of the month view: an all-day entry ending on the 4th.
    TSPMonthPlanner month;
    month.Resources().Add(QStringLiteral("resource1"));
    month.SetSource(&source);
    month.SetDate(at(2024, 6, 1));
    month.SelectDate(at(2024, 6, 3));
    // The cell is read from the view, so the test need not know where the month grid begins. 3
    // June is a Monday, hence the next column is the 4th in the same row.
    const TSPCell first = month.CurrentCell();
    month.SetSelection(TSPCellRect{first.Col, first.Row, first.Col + 1, first.Row});
    inDialog = [](TdlgPlannerEdit& dialog) {
        EXPECT_TRUE(dialog.cbAllDayEvent->Checked());
        EXPECT_EQ(dialog.StartDateEdit->date(), QDate(2024, 6, 3));
        EXPECT_EQ(dialog.EndDateEdit->date(), QDate(2024, 6, 4));
        // The picker holds the full second here, while the saved entry below ends at .001: OK
        // replaces the picker times of an all-day entry by the standard ones.
        EXPECT_EQ(dialog.EndTimeEdit->time(), QTime(23, 59, 59));
        EXPECT_EQ(dialog.dfRepeatEndDate->date(), QDate(2024, 6, 4));
        dialog.TitleEdit->setText(QStringLiteral("Trade fair"));
        dialog.OKBtnClick();
    };
    EXPECT_TRUE(NewPlannerItemIn(&source, &month, nullptr));
    ASSERT_EQ(source.Count(), 2);
    // Added last, yet first in the source, because items are ordered by start and 3 June comes
    // before the review on the 4th.
    const TSPPlanItem* fair = source.Items(0);
    EXPECT_TRUE(fair->AllDay());
    // The all-day times at once, not only after a reload.
    EXPECT_EQ(stamp(fair->StartTime()), "2024-06-03 00:00:00.001");
    EXPECT_EQ(stamp(fair->EndTime()), "2024-06-04 23:59:59.001");
}

TEST_F(PlannerDialogTest, NewEntryWithoutAViewIsAnAllDayEntryOfToday)
{
    inDialog = [](TdlgPlannerEdit& dialog) {
        EXPECT_TRUE(dialog.cbAllDayEvent->Checked());
        EXPECT_EQ(dialog.StartDateEdit->date(), QDate(2024, 6, 3));
        EXPECT_EQ(dialog.EndDateEdit->date(), QDate(2024, 6, 3));
        // A weekly series of three, by the dialog.
        dialog.TitleEdit->setText(QStringLiteral("Market"));
        dialog.cbRepeatTask->click();
        dialog.rbRepeatWeekly->setChecked(true);
        dialog.dfRepeatEndAfter->setValue(3);
        dialog.OKBtnClick();
    };
    EXPECT_TRUE(NewPlannerItemIn(&source, nullptr, nullptr));
    ASSERT_EQ(source.Count(), 3);
    // The three entries are tied together by this shared id alone, so it must not be empty.
    const QString repeatId = PlannerItemOf(source.Items(0))->RepeatID;
    EXPECT_FALSE(repeatId.isEmpty());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PlannerItemOf(source.Items(i))->RepeatID, repeatId);
        // The starts are 3, 10 and 17 June, each with the all-day millisecond.
        EXPECT_EQ(stamp(source.Items(i)->StartTime()),
                  qvdt::ToDate(at(2024, 6, 3) + 7 * i).toString(Qt::ISODate).toStdString() + " 00:00:00.001");
    }

    // Cancel adds nothing.
    inDialog = [](TdlgPlannerEdit& dialog) {
        dialog.TitleEdit->setText(QStringLiteral("Never"));
        // Rejecting after typing shows that the entry is made from an accepted dialog and not
        // while the person types.
        dialog.reject();
    };
    EXPECT_FALSE(NewPlannerItemIn(&source, nullptr, nullptr));
    EXPECT_EQ(source.Count(), 3);
}

TEST_F(PlannerDialogTest, EditingAnOccurrenceChangesTheSeriesButNotItsDates)
{
    TSPPlanItem* first = addSeries(5);
    PlannerItemOf(first)->RemindMinutesBefore = 90;
    PlannerItemOf(first)->RemindMinutesBeforeEH = QStringLiteral("hh");
    TSPPlanItem* third = source.Items(2);
    // The edit may touch every item of the series, so the check afterwards finds this one by id
    // and not by position.
    const TItemId thirdId = third->Id();

    inDialog = [](TdlgPlannerEdit& dialog) {
        // isVisible is true only while the dialog itself is shown, which the runner takes care of.
        // The days and the repeat page are closed because one edit goes to all occurrences.
        EXPECT_TRUE(dialog.PanelEditMultiple->isVisible());
        EXPECT_TRUE(dialog.LabelEditMultipleTasks->text().contains(QStringLiteral("5")));
        EXPECT_FALSE(dialog.StartDateEdit->isEnabled());
        EXPECT_FALSE(dialog.EndDateEdit->isEnabled());
        EXPECT_FALSE(dialog.PageControl1->isTabVisible(dialog.PageControl1->indexOf(dialog.tsRepeatTask)));
        dialog.SetTimes(at(2024, 6, 18, 19), at(2024, 6, 18, 20, 30));
        dialog.OKBtnClick();
    };
    EXPECT_TRUE(EditPlannerItemIn(&planner, third, nullptr));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Only the time of day is carried over from the edited 18 June: occurrence i keeps its own
        // day, 4 June + 7 * i, and runs from 19:00 to 20:30.
        EXPECT_EQ(source.Items(i)->StartTime(), at(2024, 6, 4, 19) + 7 * i);
        EXPECT_EQ(source.Items(i)->EndTime(), at(2024, 6, 4, 20, 30) + 7 * i);
    }
    EXPECT_EQ(source.FindById(thirdId)->StartTime(), at(2024, 6, 18, 19));

    // 90 minutes stored in hours show as 1 hour and come back as 60.
    TSPPlanItem* entry = source.Items(0);
    PlannerItemOf(entry)->RemindMinutesBefore = 90;
    PlannerItemOf(entry)->RemindMinutesBeforeEH = QStringLiteral("hh");
    inDialog = [](TdlgPlannerEdit& dialog) {
        EXPECT_TRUE(dialog.cbRemindBefore->Checked());
        EXPECT_EQ(dialog.dfReminderBefore->value(), 1);
        EXPECT_EQ(dialog.cmbReminderBeforeEH->currentIndex(), 1);
        dialog.OKBtnClick();
    };
    EXPECT_TRUE(EditPlannerItemIn(&planner, entry, nullptr));
    // The shown 1 is a valid number, so OK writes 1 x 60 back and the odd half hour is gone.
    // Numbers the field cannot show, below 1 or above 999, are kept instead.
    EXPECT_EQ(PlannerItemOf(source.Items(0))->RemindMinutesBefore, 60);
}

TEST_F(PlannerDialogTest, ANewSubjectForASeriesLeavesAnOccurrenceMovedInAViewWhereItIs)
{
    addSeries(4);
    // The third evening was dragged to 20:00-21:30; the all-day first one
    // to the all-day row.
    TSPPlanItem* moved = source.Items(2);
    const TItemId movedId = moved->Id();
    // Sets the item as a drag would leave it: 18 June is still the day of the occurrence, but its
    // times differ from the rest of the series.
    moved->SetStartTime(at(2024, 6, 18, 20));
    moved->SetEndTime(at(2024, 6, 18, 21, 30));
    moved->Save();
    TSPPlanItem* allDay = source.Items(0);
    const TItemId allDayId = allDay->Id();
    allDay->SetAllDay(true);
    allDay->SetStartTime(AllDayStart(at(2024, 6, 4)));
    allDay->SetEndTime(AllDayEnd(at(2024, 6, 4)));
    allDay->Save();

    // The times are left alone. The dialog shows 20:00 to 21:30 for the moved evening, and these
    // must not be spread over the series just because OK saves it.
    inDialog = [](TdlgPlannerEdit& dialog) {
        dialog.TitleEdit->setText(QStringLiteral("Yoga in the park"));
        dialog.OKBtnClick();
    };
    EXPECT_TRUE(EditPlannerItemIn(&planner, source.FindById(movedId), nullptr));
    EXPECT_EQ(stamp(source.FindById(movedId)->StartTime()), "2024-06-18 20:00:00.000");
    EXPECT_EQ(stamp(source.FindById(movedId)->EndTime()), "2024-06-18 21:30:00.000");
    EXPECT_TRUE(source.FindById(allDayId)->AllDay());
    int regular = 0;
    for (int i = 0; i < source.Count(); ++i) {
        const TSPPlanItem* entry = source.Items(i);
        EXPECT_EQ(PlannerItemOf(entry)->Subject, QStringLiteral("Yoga in the park"));
        // The two untouched evenings, 11 and 25 June, must still run from 18:00 to 19:00 under the
        // new subject.
        if (entry->Id() != movedId && entry->Id() != allDayId) {
            ++regular;
            EXPECT_EQ(stamp(entry->StartTime()).substr(11), "18:00:00.000");
            EXPECT_EQ(stamp(entry->EndTime()).substr(11), "19:00:00.000");
        }
    }
    // Guards the loop: without the count, a source that lost the regular evenings would pass.
    EXPECT_EQ(regular, 2);
}

TEST_F(PlannerDialogTest, ALeadTimeBeyondTheFieldIsKeptUntilThePersonChangesIt)
{
    // A list file written by another program says "a day before" in
    // minutes; the field holds up to 999 in its unit.
    struct Case
    {
        const char* name;
        int stored;
        const char* unit;
        std::function<void(TdlgPlannerEdit&)> change;
        int expected;
    };
    // 1440 minutes and 2000000 minutes, about 1389 days, are both shown as 999, the most the field
    // takes. When the unit is changed, the shown number counts: 999 hours are 59940 minutes.
    const std::vector<Case> cases = {
        {"a day in minutes", 1440, "mm", nullptr, 1440},
        {"1389 days", 2000000, "dd", nullptr, 2000000},
        {"the number changed", 1440, "mm", [](TdlgPlannerEdit& d) { d.dfReminderBefore->setValue(30); }, 30},
        {"the unit changed", 1440, "mm",
         [](TdlgPlannerEdit& d) { d.cmbReminderBeforeEH->setCurrentIndex(1); }, 999 * 60},
        {"within the field", 999, "mm", nullptr, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlannerEntryValues values;
        values.Subject = QStringLiteral("Flight");
        values.Start = at(2024, 6, 10, 8);
        values.End = at(2024, 6, 10, 9);
        values.RemindBefore = true;
        values.RemindMinutesBefore = c.stored;
        values.RemindMinutesBeforeEH = QLatin1String(c.unit);
        TSPPlanItem* entry = AddPlannerEntry(&source, values, QString());
        // Marks the reminder as already raised, so the test can see whether saving sets it up
        // anew.
        PlannerItemOf(entry)->RemindMinutesBeforeDone = true;
        inDialog = [&c](TdlgPlannerEdit& dialog) {
            EXPECT_TRUE(dialog.cbRemindBefore->Checked());
            EXPECT_EQ(dialog.dfReminderBefore->value(), 999);
            // An empty function stands for pressing OK with nothing changed.
            if (c.change)
                c.change(dialog);
            dialog.OKBtnClick();
        };
        EXPECT_TRUE(EditPlannerItemIn(&planner, entry, nullptr));
        EXPECT_EQ(PlannerItemOf(entry)->RemindMinutesBefore, c.expected);
        // Nothing changed: a reminder already raised is not raised again.
        EXPECT_EQ(PlannerItemOf(entry)->RemindMinutesBeforeDone, c.change == nullptr);
    }
}

TEST_F(PlannerDialogTest, ALeadTimeBelowOneOfItsUnitIsKeptAndDoesNotBlockOk)
{
    // Written by hand or by another program: 30 minutes in hours, 12 hours
    // in days. They show as 0; OK on anything else must not ask for a lead
    // time of at least 1 nor change the reminder.
    struct Case
    {
        const char* name;
        int stored;
        const char* unit;
        int newNumber; // 0: left as shown
        int expected;
    };
    // Whole units are shown: 30 / 60 and 720 / 1440 both give 0. Once a number is typed it counts
    // in the stored unit, so 2 hours become 120 minutes.
    const Case cases[] = {
        {"30 minutes in hours", 30, "hh", 0, 30},
        {"12 hours in days", 720, "dd", 0, 720},
        {"the number changed", 30, "hh", 2, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        TPlannerEntryValues values;
        values.Subject = QStringLiteral("Train");
        values.Start = at(2024, 6, 10, 8);
        values.End = at(2024, 6, 10, 9);
        values.RemindBefore = true;
        values.RemindMinutesBefore = c.stored;
        values.RemindMinutesBeforeEH = QLatin1String(c.unit);
        TSPPlanItem* entry = AddPlannerEntry(&source, values, QString());
        PlannerItemOf(entry)->RemindMinutesBeforeDone = true;
        inDialog = [&c](TdlgPlannerEdit& dialog) {
            EXPECT_TRUE(dialog.cbRemindBefore->Checked());
            EXPECT_EQ(dialog.dfReminderBefore->value(), 0);
            // Another field is changed so that OK has something to save; the reminder must come
            // through that untouched.
            dialog.TitleEdit->setText(QStringLiteral("Train to Lyon"));
            if (c.newNumber)
                dialog.dfReminderBefore->setValue(c.newNumber);
            dialog.OKBtnClick();
        };
        EXPECT_TRUE(EditPlannerItemIn(&planner, entry, nullptr));
        EXPECT_TRUE(dialogs.messages().isEmpty());
        EXPECT_EQ(PlannerItemOf(entry)->Subject, QStringLiteral("Train to Lyon"));
        EXPECT_EQ(PlannerItemOf(entry)->RemindMinutesBefore, c.expected);
        EXPECT_EQ(PlannerItemOf(entry)->RemindMinutesBeforeEH, QLatin1String(c.unit));
        // The raised mark is lost only when the number was changed, which makes the reminder due
        // again.
        EXPECT_EQ(PlannerItemOf(entry)->RemindMinutesBeforeDone, c.newNumber == 0);
    }

    // A lead time of 0 typed for a new entry is still refused.
    inDialog = [this](TdlgPlannerEdit& dialog) {
        dialog.TitleEdit->setText(QStringLiteral("Bus"));
        dialog.cbRemindBefore->SetChecked(true);
        dialog.dfReminderBefore->setValue(0);
        dialog.OKBtnClick();
        // A fatal check inside the lambda leaves the lambda, not the test. The dialog then stays
        // unaccepted, so the expectation after the call still holds.
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages()[0].text, GetText(2391));
        dialog.reject();
    };
    // Must come before the call, as the lambda expects a single message.
    dialogs.clear();
    EXPECT_FALSE(NewPlannerItemIn(&source, nullptr, nullptr));
}

TEST_F(PlannerDialogTest, TheLastOccurrenceBecomesASingleEntryEvenOnCancel)
{
    TSPPlanItem* only = addSeries(1);
    inDialog = [](TdlgPlannerEdit& dialog) {
        EXPECT_FALSE(dialog.PanelEditMultiple->isVisible());
        EXPECT_TRUE(dialog.StartDateEdit->isEnabled());
        dialog.reject();
    };
    EXPECT_FALSE(EditPlannerItemIn(&planner, only, nullptr));
    // The series id is already dropped when the dialog opens on a series of one. Rejecting does
    // not bring it back, so the entry stays single.
    EXPECT_TRUE(PlannerItemOf(only)->RepeatID.isEmpty());
}

TEST_F(PlannerDialogTest, AnEndBeforeTheStartPutsTheFocusOnTheEndItCanChange)
{
    // A single entry's end day, an occurrence's end time (its days are
    // fixed).
    addSeries(3);
    // The second evening, 11 June. The single entry added below is in July, after the series, and
    // is held by its own pointer.
    TSPPlanItem* occurrence = source.Items(1);
    TPlannerEntryValues single;
    single.Subject = QStringLiteral("Single");
    single.Start = at(2024, 7, 1, 10);
    single.End = at(2024, 7, 1, 11);
    TSPPlanItem* entry = AddPlannerEntry(&source, single, QString());
    for (TSPPlanItem* item : {entry, occurrence}) {
        const bool ofASeries = item == occurrence;
        SCOPED_TRACE(ofASeries ? "occurrence" : "single entry");
        dialogs.clear();
        inDialog = [this, ofASeries](TdlgPlannerEdit& dialog) {
            dialog.activateWindow();
            // Qt reports a focus widget only for an active window, so the focus checks below would
            // fail without this wait.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            // Half an hour before the start on the same day: 9:30 for the single entry, 17:30 for
            // the occurrence. Both give the same message and differ in where the focus goes.
            dialog.EndTimeEdit->setTime(dialog.StartTimeEdit->time().addSecs(-1800));
            dialog.OKBtnClick();
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_EQ(dialogs.messages()[0].text, GetText(2442));
            // The end day is the likelier thing to correct, but in a series it is disabled and
            // cannot take the focus, so the end time gets it.
            const QWidget* expected =
                ofASeries ? static_cast<QWidget*>(dialog.EndTimeEdit) : dialog.EndDateEdit;
            const QWidget* focus = QApplication::focusWidget();
            // The focus may sit on a child inside the edit, so a descendant counts as well.
            EXPECT_TRUE(focus && (focus == expected || expected->isAncestorOf(focus)));
            dialog.reject();
        };
        EXPECT_FALSE(EditPlannerItemIn(&planner, item, nullptr));
    }
}

TEST_F(PlannerDialogTest, OkOnAnUnchangedOccurrenceKeepsTheTextsOfTheSeriesWhole)
{
    // Longer than a line edit takes by default, with a tab and other scripts.
    const QString subject = QString(40000, QLatin1Char('s')) + QStringLiteral("\tЖ中🎵 end");
    addSeries(3);
    for (int i = 0; i < 3; ++i) {
        // The subject is held twice, in the view's item and in the planner's data behind it. Both
        // are set here and both are checked after OK.
        source.Items(i)->SetSubject(subject);
        PlannerItemOf(source.Items(i))->Subject = subject;
    }
    // Nothing is typed, so a text cut or altered by the line edit would show up in the saved
    // series.
    inDialog = [](TdlgPlannerEdit& dialog) { dialog.OKBtnClick(); };
    EXPECT_TRUE(EditPlannerItemIn(&planner, source.Items(1), nullptr));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PlannerItemOf(source.Items(i))->Subject, subject);
        EXPECT_EQ(source.Items(i)->Subject(), subject);
    }
}

TEST_F(PlannerDialogTest, EntriesOfOtherCenturiesKeepTheirDatesThroughTheDialog)
{
    // The short date format of the United States shows two-digit years.
    const QLocale before;
    // Changes the default for the whole process, so the earlier locale is put back at the end of
    // the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case
    {
        const char* name;
        TDateTime start, end;
        bool allDay;
        const char* year;
    };
    // Qt's date edits by default begin in September 1752, so the entries of 1650 and 1700 also
    // need a wider range in the dialog; otherwise they would be moved to the minimum. The case of
    // 1850 crosses both midnight and the year.
    const Case cases[] = {
        {"1650, timed", at(1650, 5, 1, 10), at(1650, 5, 1, 11, 30), false, "1650"},
        {"1850, over midnight", at(1850, 12, 31, 22), at(1851, 1, 1, 1), false, "1850"},
        {"1700, all day", AllDayStart(at(1700, 3, 1)), AllDayEnd(at(1700, 3, 2)), true, "1700"},
        {"2250", at(2250, 2, 28, 8), at(2250, 2, 28, 9), false, "2250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlannerEntryValues values;
        values.Subject = QStringLiteral("Event");
        values.Start = c.start;
        values.End = c.end;
        values.AllDay = c.allDay;
        TSPPlanItem* entry = AddPlannerEntry(&source, values, QString());
        inDialog = [&c](TdlgPlannerEdit& dialog) {
            // All four digits must be visible, since two would not tell 1850 from 1950.
            EXPECT_TRUE(dialog.StartDateEdit->text().contains(QLatin1String(c.year)))
                << dialog.StartDateEdit->text().toStdString();
            // A changed subject makes the save real, so the dates have to pass from the entry to
            // the edits and back.
            dialog.TitleEdit->setText(QStringLiteral("Event, renamed"));
            dialog.OKBtnClick();
        };
        EXPECT_TRUE(EditPlannerItemIn(&planner, entry, nullptr));
        EXPECT_EQ(PlannerItemOf(entry)->Subject, QStringLiteral("Event, renamed"));
        EXPECT_EQ(stamp(entry->StartTime()), stamp(c.start));
        EXPECT_EQ(stamp(entry->EndTime()), stamp(c.end));
    }

    // A new entry may be given such a day as well.
    inDialog = [](TdlgPlannerEdit& dialog) {
        // The box is unticked after the fields are filled, because an entry without a view starts
        // as all-day and would be saved without its times.
        fill(dialog, QStringLiteral("Coronation"), at(1701, 1, 18, 10), at(1701, 1, 18, 12));
        dialog.cbAllDayEvent->SetChecked(false);
        dialog.OKBtnClick();
    };
    EXPECT_TRUE(NewPlannerItemIn(&source, nullptr, nullptr));
    TSPPlanItem* added = nullptr;
    // Searched by subject because the source is ordered by start and still holds the entries of
    // the cases above.
    for (int i = 0; i < source.Count(); ++i) {
        if (PlannerItemOf(source.Items(i))->Subject == QLatin1String("Coronation"))
            added = source.Items(i);
    }
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(stamp(added->StartTime()), "1701-01-18 10:00:00.000");
    QLocale::setDefault(before);
}

// Types text into one section of a time picker, as a person does.
static void typeTime(QTimeEdit* edit, QDateTimeEdit::Section section, const char* text)
{
    edit->setFocus();
    // Chosen after the focus is set, so the typed keys replace this section and leave the rest of
    // the time alone.
    edit->setSelectedSection(section);
    QTest::keyClicks(edit, QLatin1String(text));
}

// An entry read from a file another program wrote may start and end at odd
// seconds (moves in the views keep them); the time pickers show hours and
// minutes only.
TEST_F(PlannerDialogTest, ATimeSetInThePickerIsTheMinuteShown)
{
    struct Case
    {
        const char* name;
        std::function<void(TdlgPlannerEdit&)> edit;
        const char* start;
        const char* end;
    };
    // The entry runs from 10:20:33 to 11:45:17. Setting one time drops the seconds of that time
    // alone: typing 40 gives 10:40:00 and leaves the end at 11:45:17. Changing the subject, the
    // days or the all-day box back and forth keeps both.
    const Case cases[] = {
        {"minutes of the start typed",
         [](TdlgPlannerEdit& d) { typeTime(d.StartTimeEdit, QDateTimeEdit::MinuteSection, "40"); },
         "2024-06-05 10:40:00.000", "2024-06-05 11:45:17.000"},
        {"hour of the end typed",
         [](TdlgPlannerEdit& d) { typeTime(d.EndTimeEdit, QDateTimeEdit::HourSection, "23"); },
         "2024-06-05 10:20:33.000", "2024-06-05 23:45:00.000"},
        {"start stepped down a minute",
         [](TdlgPlannerEdit& d) {
             d.StartTimeEdit->setFocus();
             d.StartTimeEdit->setSelectedSection(QDateTimeEdit::MinuteSection);
             // One step down from 10:20:33 must give 10:19:00, the minute shown, and not 10:19:33.
             QTest::keyClick(d.StartTimeEdit, Qt::Key_Down);
         },
         "2024-06-05 10:19:00.000", "2024-06-05 11:45:17.000"},
        {"only the subject", [](TdlgPlannerEdit& d) { d.TitleEdit->setText(QStringLiteral("Dentist!")); },
         "2024-06-05 10:20:33.000", "2024-06-05 11:45:17.000"},
        {"only the days",
         [](TdlgPlannerEdit& d) {
             d.StartDateEdit->setDate(QDate(2024, 6, 6));
             d.EndDateEdit->setDate(QDate(2024, 6, 6));
         },
         "2024-06-06 10:20:33.000", "2024-06-06 11:45:17.000"},
        {"all day ticked and unticked",
         [](TdlgPlannerEdit& d) {
             // Ticking replaces both times; unticking has to bring back the hidden seconds too and
             // not just the minutes on show.
             d.cbAllDayEvent->click();
             d.cbAllDayEvent->click();
         },
         "2024-06-05 10:20:33.000", "2024-06-05 11:45:17.000"},
    };
    const QLocale before;
    // The two locales write times differently, with a 12-hour and a 24-hour clock. Typing 23 as
    // the hour must work under both.
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(locale.name().toStdString() + ", " + c.name);
            TPlannerEntryValues values;
            values.Subject = QStringLiteral("Dentist");
            // The decimal point matters: 33 / 86400 in whole numbers would be 0 and the entry
            // would have no odd seconds.
            values.Start = at(2024, 6, 5, 10, 20) + 33 / 86400.0;
            values.End = at(2024, 6, 5, 11, 45) + 17 / 86400.0;
            TSPPlanItem* entry = AddPlannerEntry(&source, values, QString());
            inDialog = [&c](TdlgPlannerEdit& dialog) {
                c.edit(dialog);
                dialog.OKBtnClick();
            };
            EXPECT_TRUE(EditPlannerItemIn(&planner, entry, nullptr));
            // Earlier entries stay in the source through all twelve passes, so the check goes
            // through the pointer of this pass.
            EXPECT_EQ(stamp(entry->StartTime()), c.start);
            EXPECT_EQ(stamp(entry->EndTime()), c.end);
        }
    }
    QLocale::setDefault(before);

    // Every occurrence of a series takes the minute typed.
    TSPPlanItem* first = addSeries(3);
    for (int i = 0; i < 3; ++i)
        source.Items(i)->SetStartTime(source.Items(i)->StartTime() + 33 / 86400.0);
    inDialog = [](TdlgPlannerEdit& dialog) {
        typeTime(dialog.StartTimeEdit, QDateTimeEdit::MinuteSection, "15");
        dialog.OKBtnClick();
    };
    // Read before the edit, to pick out the series afterwards among the dentist entries left from
    // the loop.
    const QString repeatId = PlannerItemOf(first)->RepeatID;
    EXPECT_TRUE(EditPlannerItemIn(&planner, first, nullptr));
    int occurrences = 0;
    for (int i = 0; i < source.Count(); ++i) {
        if (PlannerItemOf(source.Items(i))->RepeatID != repeatId)
            continue;
        ++occurrences;
        // QTime compares down to the millisecond, so leftover seconds would fail here.
        EXPECT_EQ(qvdt::ToTime(source.Items(i)->StartTime()), QTime(18, 15)) << i;
    }
    EXPECT_EQ(occurrences, 3);
}

// A new entry made without a selection starts at the current minute (the
// clock stands at 9:41:27): the times typed after unticking all day are
// the minutes shown.
TEST_F(PlannerDialogTest, ANewEntryAtTheCurrentTimeHasNoHiddenSeconds)
{
    inDialog = [](TdlgPlannerEdit& dialog) {
        dialog.TitleEdit->setText(QStringLiteral("Call"));
        dialog.cbAllDayEvent->click();
        // The clock's 27.3 seconds are already gone in the picker. Were they merely hidden, the
        // start, which is never typed in, would be saved with them.
        EXPECT_EQ(dialog.StartTimeEdit->time(), QTime(9, 41));
        // Only the hour is replaced; the minutes stay at the 41 of the preset end, which gives
        // 10:41.
        typeTime(dialog.EndTimeEdit, QDateTimeEdit::HourSection, "10");
        dialog.OKBtnClick();
    };
    EXPECT_TRUE(NewPlannerItemIn(&source, nullptr, nullptr));
    ASSERT_EQ(source.Count(), 1);
    EXPECT_EQ(stamp(source.Items(0)->StartTime()), "2024-06-03 09:41:00.000");
    EXPECT_EQ(stamp(source.Items(0)->EndTime()), "2024-06-03 10:41:00.000");
}

TEST_F(PlannerDialogTest, GeneratedEntriesAreShownReadOnly)
{
    // An entry the planner makes itself, not one from the source. It can be opened and read, but
    // the title and OK are disabled, so the call returns false.
    TSPPlanItem* generated =
        planner.AddGeneratedItem(QStringLiteral("Birthday: Ann"), clRed, at(2024, 6, 5), at(2024, 6, 5));
    inDialog = [](TdlgPlannerEdit& dialog) {
        EXPECT_FALSE(dialog.OKBtn->isEnabled());
        EXPECT_FALSE(dialog.TitleEdit->isEnabled());
        EXPECT_EQ(dialog.TitleEdit->text(), QStringLiteral("Birthday: Ann"));
        dialog.reject();
    };
    EXPECT_FALSE(EditPlannerItemIn(&planner, generated, nullptr));
    // Proves that the dialog was opened; without it the checks in the lambda could have been
    // skipped unnoticed.
    EXPECT_EQ(runs, 1);
}

TEST_F(PlannerDialogTest, DateAndTimeEditsHaveNamesOfTheirOwn)
{
    // A screen reader (and the end-to-end flows) tell the four edits apart
    // by their names alone.
    TdlgPlannerEdit dialog;
    // Compared as one list in a fixed order, so a name that is missing, doubled or swapped between
    // start and end fails.
    const QStringList names = {dialog.StartDateEdit->accessibleName(), dialog.StartTimeEdit->accessibleName(),
                               dialog.EndDateEdit->accessibleName(), dialog.EndTimeEdit->accessibleName()};
    EXPECT_EQ(names, QStringList({QStringLiteral("Start date"), QStringLiteral("Start time"),
                                  QStringLiteral("End date"), QStringLiteral("End time")}));
}

TEST_F(PlannerDialogTest, TheDropDownCalendarsOfStartAndEndHaveATodayButton)
{
    TdlgPlannerEdit dialog;
    fill(dialog, QStringLiteral("Trip"), at(2024, 9, 10, 8), at(2024, 9, 12, 18));
    for (QDateEdit* edit : {dialog.StartDateEdit, dialog.EndDateEdit}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // Qt's calendar uses tool buttons for its own navigation, so the one push button found is
        // the added one.
        const QList<QPushButton*> buttons = edit->calendarWidget()->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), GetText(3216));
        buttons[0]->click();
        // Today is the clock's 3 June, well away from the September dates filled in, so the click
        // must really have changed the edit.
        EXPECT_EQ(edit->date(), QDate(2024, 6, 3));
    }
}

} // namespace

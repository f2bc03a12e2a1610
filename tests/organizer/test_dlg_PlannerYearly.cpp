// The yearly entries dialogs: dates moved into the current year (29
// February shows as 28 February in a common year and is kept), the edit dialog's fields
// and its refusal of a blank subject, and New, Edit and Delete on the list.
#include "dlg_PlannerYearly.h"

#include "QVCheckBox.h"
#include "QVNextGrid.h"
#include "dlg_PlannerYearlyEdit.h"
#include "dlg_wecker_edit.h"
#include "myglobal.h"
#include "mytranstext.h"
#include "qvdialogs.h"
#include "testsupport.h"
#include "uPlanner.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The result is a whole day number; a time of day would be a fraction added to it, so `+ 0.75`
// means 18:00.
TDateTime date(int y, int m, int d)
{
    return qvdt::Encode(y, m, d);
}

// Dates are compared as ISO text so that a failed check prints something like 2023-02-28 instead
// of a bare number.
std::string dateText(TDateTime value)
{
    return qvdt::ToDate(value).toString(Qt::ISODate).toStdString();
}

// GoogleTest builds a new fixture for each test, so the planner, the queued answers and the
// counter start empty every time.
class YearlyDialogsTest : public ::testing::Test
{
protected:
    // Declared before installedDialogs, which takes its address. Members are destroyed in reverse
    // order, so the provider outlives the object that points to it.
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installedDialogs{&dialogs};
    // The list dialogs are locals of the tests and get a pointer to this planner, so it has to
    // outlive them; as a fixture member it does.
    TPlanner planner;
    // What the test does in the edit dialog when the list opens it; the
    // dialog's result is returned as its modal result.
    std::function<void(TdlgPlannerYearlyEdit&)> inEditor;
    // Counts every dialog handed to the runner, before its type is checked. A test can thus prove
    // that the editor did not open at all.
    int editorRuns = 0;

    // The tests compare English window titles and messages, so the language file must load first.
    // If that assertion fails, GoogleTest skips the test body but still calls TearDown.
    void SetUp() override
    {
        AAA.ProgramDir = testsupport::resourceDir();
        InitLanguageTexts();
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral("english.lng")));
        // 2023 has no 29 February.
        qvdt::SetClock([] { return QDateTime(QDate(2023, 6, 1), QTime(12, 0)); });
        // Stands in for the modal loop: the dialog is shown, the script runs at once and the
        // result goes back to the caller. Triggering a menu action therefore returns only after
        // the edit is finished, and inEditor must be set before the trigger.
        SetOrganizerDialogRunner([this](QDialog& dialog) {
            ++editorRuns;
            auto* editor = qobject_cast<TdlgPlannerYearlyEdit*>(&dialog);
            EXPECT_NE(editor, nullptr);
            dialog.show();
            // Calling an empty std::function would throw, so a test that sets no script just gets
            // the dialog's untouched result.
            if (editor && inEditor)
                inEditor(*editor);
            // Closes the dialog when the script pressed neither button.
            dialog.hide();
            return dialog.result();
        });
    }
    // The runner captures this fixture, so it must be removed before the fixture is destroyed. The
    // fixed clock is put back too, because both outlive a single test.
    void TearDown() override
    {
        SetOrganizerDialogRunner(nullptr);
        qvdt::ResetClock();
    }

    // Writes straight into the planner without the dialogs, so an entry can start with a date in
    // any year or with none. The planner keeps the entry; callers use the pointer but do not
    // delete it.
    TPlannerItemYearly* addYearly(const QString& subject, TDateTime when, int daysBefore = 0)
    {
        TPlannerItemYearly* entry = planner.AddYearly();
        entry->Subject = subject;
        entry->Date = when;
        entry->RemindDaysBefore = daysBefore;
        return entry;
    }

    // Gives one text per row, such as "Wedding 2023-09-12", in grid order, so a single comparison
    // covers content and sorting. It reads the cells, not the planner, because the date shown and
    // the date stored can differ.
    static QStringList rows(TQVNextGrid* grid)
    {
        QStringList result;
        for (int row = 0; row < grid->RowCount(); ++row) {
            result << grid->Cell(QStringLiteral("colYearlySubject"), row).AsString() + QStringLiteral(" ") +
                          qvdt::ToDate(grid->Cell(QStringLiteral("colYearlyDate"), row).AsDateTime())
                              .toString(Qt::ISODate);
        }
        return result;
    }
};

TEST_F(YearlyDialogsTest, ShowingTheListMovesEveryDateIntoThisYear)
{
    // The stored years alone would put Wedding (2010) first. The expected order, February, May,
    // September, comes out only if the dates are sorted after they have moved into 2023.
    addYearly(QStringLiteral("Wedding"), date(2010, 9, 12));
    TPlannerItemYearly* leap = addYearly(QStringLiteral("Leap day"), date(2020, 2, 29));
    addYearly(QStringLiteral("Anniversary"), date(2022, 5, 1));
    {
        TdlgPlannerYearly dialog(nullptr, &planner);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Yearly entries");
        dialog.show();
        // Sorted by date.
        EXPECT_EQ(rows(dialog.ngPlanner1).join(QStringLiteral("; ")).toStdString(),
                  "Leap day 2023-02-28; Anniversary 2023-05-01; Wedding 2023-09-12");
        dialog.mnuClose->trigger();
        EXPECT_FALSE(dialog.isVisible());
    }
    // The leap day shows as 28 February and keeps its day for the next leap year.
    EXPECT_EQ(dateText(leap->Date), "2020-02-29");
    // Showing the list also writes the moved date back to the entry. Wedding is still at index 0,
    // so sorting the grid leaves the planner's own order alone.
    EXPECT_EQ(dateText(planner.Yearly()[0]->Date), "2023-09-12");
    // The time of day is dropped: 18:00 on 29 February 2024 becomes exactly 28 February 2023.
    EXPECT_EQ(MoveDateIntoCurrentYear(date(2024, 2, 29) + 0.75), date(2023, 2, 28));
}

TEST_F(YearlyDialogsTest, EditDialogRefusesABlankSubject)
{
    TdlgPlannerYearlyEdit editor;
    EXPECT_EQ(editor.windowTitle().toStdString(), "Yearly entry");
    // An editor opened without an entry starts on today, taken from the fixed clock.
    EXPECT_EQ(qvdt::ToDate(qvdt::FromDate(editor.dfDate->date())), QDate(2023, 6, 1));
    EXPECT_EQ(editor.rzColor1->SelectedColor(), clLime);
    editor.show();
    // Spaces and a tab alone count as blank. The dialog must stay open with its result not
    // accepted, and the same dialog must still accept a proper subject afterwards.
    editor.dfSubject->setText(QStringLiteral(" \t "));
    editor.OKBtn->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_NE(editor.result(), QDialog::Accepted);
    editor.dfSubject->setText(QStringLiteral("x"));
    editor.OKBtn->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

// Where the locale writes short dates with two-digit years (en_US:
// M/d/yy), the date field shows four, and a date typed with its year is
// taken in that year's century.
TEST_F(YearlyDialogsTest, TheDateFieldShowsAndTakesFourDigitYears)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The default locale is shared by the whole process. The guard is declared before the editor,
    // so the editor is destroyed first and the locale is restored last.
    const auto restore = qScopeGuard([saved] { QLocale::setDefault(saved); });
    TdlgPlannerYearlyEdit editor;
    editor.show();
    // With two-digit years 1905 would read 05. Starting there also shows that the century of 2030
    // comes from the typed digits.
    editor.dfDate->setDate(QDate(1905, 6, 18));
    EXPECT_EQ(editor.dfDate->text().toStdString(), "6/18/1905");
    editor.dfDate->setFocus();
    // Typing has to begin in the first section. In the US order 3/1/2030 is 1 March.
    editor.dfDate->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(editor.dfDate, QStringLiteral("3/1/2030"));
    EXPECT_EQ(editor.dfDate->date(), QDate(2030, 3, 1));
}

TEST_F(YearlyDialogsTest, NewEntryIsAppendedWithItsFields)
{
    // Later falls in December, so a sorted insert would put the new February entry above it; the
    // expected rows keep it first.
    addYearly(QStringLiteral("Later"), date(2023, 12, 1));
    TdlgPlannerYearly dialog(nullptr, &planner);
    dialog.show();

    inEditor = [](TdlgPlannerYearlyEdit& editor) {
        editor.dfSubject->setText(QStringLiteral("Early <new>"));
        editor.dfDate->setDate(QDate(2020, 2, 29));
        editor.rzColor1->SetSelectedColor(clBlue);
        editor.dfReminderBefore->setValue(5); // without the box: no early reminder
        editor.cbRemindAtEventStart->SetChecked(false);
        editor.OKBtn->click();
    };
    dialog.mnuNew->trigger();
    // Cancelled: nothing added.
    inEditor = [](TdlgPlannerYearlyEdit& editor) {
        editor.dfSubject->setText(QStringLiteral("Cancelled"));
        editor.CancelBtn->click();
    };
    dialog.mnuNew->trigger();

    // Must hold before index 1 is read. Two entries are Later and the accepted one.
    ASSERT_EQ(planner.Yearly().Count(), 2);
    const TPlannerItemYearly* entry = planner.Yearly()[1];
    EXPECT_EQ(entry->Subject.toStdString(), "Early <new>");
    // The planner keeps 29 February 2020 as entered, while the row shows 28 February 2023.
    EXPECT_EQ(dateText(entry->Date), "2020-02-29");
    EXPECT_EQ(entry->Color, clBlue);
    EXPECT_EQ(entry->RemindDaysBefore, 0);
    EXPECT_FALSE(entry->RemindAtEventStart);
    // Appended at the end, not sorted in.
    EXPECT_EQ(rows(dialog.ngPlanner1).join(QStringLiteral("; ")).toStdString(),
              "Later 2023-12-01; Early <new> 2023-02-28");
}

TEST_F(YearlyDialogsTest, EditChangesTheSelectedEntryAndItsRow)
{
    addYearly(QStringLiteral("First"), date(2023, 1, 1));
    TPlannerItemYearly* entry = addYearly(QStringLiteral("Second"), date(2021, 8, 8), 3);
    // Three days before 8 August is 5 August, so this stands for a reminder already given in 2022.
    // Editing the entry must not reset it.
    entry->LastRemindDate = date(2022, 8, 5);
    TdlgPlannerYearly dialog(nullptr, &planner);
    dialog.show();

    // Without a selection nothing opens.
    dialog.ngPlanner1->ClearSelection();
    // Called directly because trigger() does nothing on a disabled action and would not reach the
    // method's own check.
    dialog.mnuEditClick();
    EXPECT_EQ(editorRuns, 0);

    // The row is looked up by id, since the sorted grid need not follow the order in which entries
    // were added.
    dialog.ngPlanner1->SelectSingleRow(dialog.ngPlanner1->FindRowByItemId(entry->Id()));
    inEditor = [](TdlgPlannerYearlyEdit& editor) {
        EXPECT_EQ(editor.dfSubject->text().toStdString(), "Second");
        EXPECT_EQ(editor.dfDate->date(), QDate(2023, 8, 8));
        // The box has no stored value of its own to check here: it is ticked because the entry has
        // 3 days.
        EXPECT_TRUE(editor.cbRemindBefore->Checked());
        EXPECT_TRUE(editor.dfReminderBefore->isEnabled());
        EXPECT_EQ(editor.dfReminderBefore->value(), 3);
        editor.dfSubject->setText(QStringLiteral("Renamed"));
        editor.dfDate->setDate(QDate(2023, 4, 2));
        editor.cbRemindBefore->click(); // unchecked: 0 days whatever the spin edit shows
        EXPECT_FALSE(editor.dfReminderBefore->isEnabled());
        editor.OKBtn->click();
    };
    dialog.mnuEdit->trigger();

    EXPECT_EQ(editorRuns, 1);
    EXPECT_EQ(entry->Subject.toStdString(), "Renamed");
    EXPECT_EQ(dateText(entry->Date), "2023-04-02");
    EXPECT_EQ(entry->RemindDaysBefore, 0);
    EXPECT_EQ(entry->LastRemindDate, date(2022, 8, 5));
    // Updated in place, not sorted again.
    EXPECT_EQ(rows(dialog.ngPlanner1).join(QStringLiteral("; ")).toStdString(),
              "First 2023-01-01; Renamed 2023-04-02");
}

TEST_F(YearlyDialogsTest, OkOnAnUnchangedEntryKeepsALongSubjectWhole)
{
    // A QLineEdit holds 32767 characters by default, and this subject has 40012. Taking the
    // field's text back unconditionally would cut it, even though the user changed nothing.
    const QString subject = QStringLiteral("Jahrestag — ") + QString(40000, QLatin1Char('x'));
    TPlannerItemYearly* entry = addYearly(subject, date(2023, 9, 9));
    TdlgPlannerYearly dialog(nullptr, &planner);
    dialog.show();
    dialog.ngPlanner1->SelectSingleRow(0);
    inEditor = [](TdlgPlannerYearlyEdit& editor) { editor.OKBtn->click(); };
    dialog.mnuEdit->trigger();
    EXPECT_EQ(editorRuns, 1);
    // Compared as a bool so that a failure prints the length, not 40000 letters.
    EXPECT_TRUE(entry->Subject == subject) << entry->Subject.size() << " characters";
}

TEST_F(YearlyDialogsTest, ALeapDayComesBackInTheNextLeapYear)
{
    // An anniversary on 29 February, kept over the common years 2023 and
    // 2025 with the list shown and the entry opened and confirmed
    // unchanged: in 2024 and in 2028 it is on 29 February again.
    TPlannerItemYearly* leap = addYearly(QStringLiteral("Leap day"), date(2020, 2, 29));
    TPlannerItemYearly* typed = addYearly(QStringLiteral("Typed"), date(2023, 7, 7));
    // Each call sets the clock before it builds a new list, because the dates move according to
    // the current year. The trace adds the year to a failure message.
    const auto showListAndConfirm = [&](int year, const char* shown) {
        SCOPED_TRACE(year);
        qvdt::SetClock([year] { return QDateTime(QDate(year, 6, 1), QTime(12, 0)); });
        TdlgPlannerYearly dialog(nullptr, &planner);
        dialog.show();
        dialog.ngPlanner1->SelectSingleRow(dialog.ngPlanner1->FindRowByItemId(leap->Id()));
        inEditor = [shown](TdlgPlannerYearlyEdit& editor) {
            EXPECT_EQ(editor.dfDate->date().toString(Qt::ISODate).toStdString(), shown);
            editor.OKBtn->click();
        };
        dialog.mnuEdit->trigger();
        // The Typed entry is in the list as well, so only the leap day's row is picked out.
        EXPECT_EQ(rows(dialog.ngPlanner1).filter(QStringLiteral("Leap")).join(QString()).toStdString(),
                  std::string("Leap day ") + shown);
    };
    showListAndConfirm(2023, "2023-02-28");
    showListAndConfirm(2024, "2024-02-29");
    // 2024 has a 29 February, so the stored year moves on from 2020; in 2025 the stored date has
    // to stay put again.
    EXPECT_EQ(dateText(leap->Date), "2024-02-29");
    showListAndConfirm(2025, "2025-02-28");
    {
        // A leap day typed in a common year is kept as typed.
        TdlgPlannerYearly dialog(nullptr, &planner);
        dialog.show();
        dialog.ngPlanner1->SelectSingleRow(dialog.ngPlanner1->FindRowByItemId(typed->Id()));
        inEditor = [](TdlgPlannerYearlyEdit& editor) {
            // The clock still stands in 2025 from the last call, so this date lies in a later year
            // than the current one.
            editor.dfDate->setDate(QDate(2028, 2, 29));
            editor.OKBtn->click();
        };
        dialog.mnuEdit->trigger();
    }
    showListAndConfirm(2028, "2028-02-29");
    EXPECT_EQ(dateText(leap->Date), "2028-02-29");
    EXPECT_EQ(dateText(typed->Date), "2028-02-29");
    // Other days move into the current year as before.
    EXPECT_EQ(dateText(YearlyDateToKeep(date(2019, 3, 1))), "2028-03-01");
}

TEST_F(YearlyDialogsTest, AnEntryWithoutADateGetsNoneByBeingShown)
{
    // Written without its date (by hand or by another program): the
    // calendar and the reminders give it no day, and showing the list or
    // confirming the entry unchanged does not make it 30 December.
    TPlannerItemYearly* undated = addYearly(QStringLiteral("Undated"), 0);
    TdlgPlannerYearly dialog(nullptr, &planner);
    dialog.show();
    const int row = dialog.ngPlanner1->FindRowByItemId(undated->Id());
    // 0 means no date, yet read as a day it is 30 December 1899. Moving it like any other date
    // would give 30 December 2023.
    EXPECT_EQ(dialog.ngPlanner1->Cell(QStringLiteral("colYearlyDate"), row).AsDateTime(), 0);
    EXPECT_EQ(undated->Date, 0);
    dialog.ngPlanner1->SelectSingleRow(row);
    // A date edit always shows some day, so only an untouched field can tell that the entry should
    // stay without a date.
    inEditor = [](TdlgPlannerYearlyEdit& editor) {
        editor.dfSubject->setText(QStringLiteral("Still undated"));
        editor.OKBtn->click();
    };
    dialog.mnuEdit->trigger();
    EXPECT_EQ(undated->Subject.toStdString(), "Still undated");
    EXPECT_EQ(undated->Date, 0);
    // A date chosen in the editor is taken.
    inEditor = [](TdlgPlannerYearlyEdit& editor) {
        editor.dfDate->setDate(QDate(2023, 3, 4));
        editor.OKBtn->click();
    };
    dialog.mnuEdit->trigger();
    EXPECT_EQ(dateText(undated->Date), "2023-03-04");
    EXPECT_EQ(rows(dialog.ngPlanner1).join(QString()).toStdString(), "Still undated 2023-03-04");
}

// Without the mouse: Enter in the grid edits the selected entry, Delete
// deletes it after the question.
TEST_F(YearlyDialogsTest, TheGridIsUsedWithTheKeyboard)
{
    TPlannerItemYearly* entry = addYearly(QStringLiteral("Birthday"), date(2023, 2, 1));
    // Copied now, because the entry can no longer be asked for its id once it is deleted.
    const TItemId id = entry->Id();
    TdlgPlannerYearly dialog(nullptr, &planner);
    dialog.show();
    dialog.activateWindow();
    // No widget has the focus until the window is active, so the next check depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog.ngPlanner1);
    dialog.ngPlanner1->setFocus();
    dialog.ngPlanner1->SelectSingleRow(dialog.ngPlanner1->FindRowByItemId(id));

    inEditor = [](TdlgPlannerYearlyEdit& editor) { editor.reject(); };
    // Qt reports the main key as Return and the keypad key as Enter, so both are tried. Rejecting
    // the editor leaves the entry as it was for the second run.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(dialog.ngPlanner1, key);
    EXPECT_EQ(editorRuns, 2);

    // The question is answered during the key press, so the answer has to be queued first.
    dialogs.queueAnswer(IDYES);
    QTest::keyClick(dialog.ngPlanner1, Qt::Key_Delete);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(planner.FindYearlyById(id), nullptr);
}

TEST_F(YearlyDialogsTest, DeleteAsksFirst)
{
    addYearly(QStringLiteral("Keep"), date(2023, 1, 1));
    TPlannerItemYearly* entry = addYearly(QStringLiteral("Drop"), date(2023, 2, 1));
    const TItemId id = entry->Id();
    TdlgPlannerYearly dialog(nullptr, &planner);
    dialog.show();
    dialog.ngPlanner1->SelectSingleRow(dialog.ngPlanner1->FindRowByItemId(id));

    // Answering no must leave both the planner and the grid untouched.
    dialogs.queueAnswer(IDNO);
    dialog.mnuDelete->trigger();
    EXPECT_EQ(planner.Yearly().Count(), 2);
    EXPECT_EQ(dialog.ngPlanner1->RowCount(), 2);

    dialogs.queueAnswer(IDYES);
    dialog.mnuDelete->trigger();
    // One question for each attempt; the check also guards the read of index 1 below.
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages()[1].text.toStdString(), "Do you want to delete the selected entries?");
    EXPECT_EQ(planner.FindYearlyById(id), nullptr);
    EXPECT_EQ(rows(dialog.ngPlanner1).join(QStringLiteral("; ")).toStdString(), "Keep 2023-01-01");
}

} // namespace

TEST_F(YearlyDialogsTest, TheDateFieldsCalendarHasATodayButton)
{
    TdlgPlannerYearlyEdit editor;
    // Any day other than the clock's would do: the click must visibly change the date.
    editor.dfDate->setDate(QDate(2021, 2, 3));
    // QCalendarWidget builds its own navigation from tool buttons, so the only push button found
    // is the added one.
    const QList<QPushButton*> buttons = editor.dfDate->calendarWidget()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), GetText(3216));
    buttons[0]->click();
    EXPECT_EQ(editor.dfDate->date(), QDate(2023, 6, 1));
}

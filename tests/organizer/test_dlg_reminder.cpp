// The reminder window: postponing with OK, dismissing, editing a row's
// item, and rows whose item was deleted while they were shown.
#include "dlg_reminder.h"

#include "SPSource.h"
#include "myglobal.h"
#include "mytranstext.h"
#include "qvdialogs.h"
#include "qvxml.h"
#include "testsupport.h"
#include "timezonetest.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uPlanner.h"
#include "uTodo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Plays the host for the reminder window: it opens no dialog and writes no file, but records what
// the window asked for. Items are kept as ids, so the records stay readable after a test has
// deleted the item. The two hooks run in the middle of an edit or a save, where a test puts what
// the clock or the person does meanwhile.
class FakeMainWindow : public TReminderHost
{
public:
    int saves = 0;
    QList<TItemId> updatedTodos;
    QList<TItemId> edited;
    bool dialogsAvailable = true;
    std::function<void()> duringEdit;
    std::function<void()> duringSave;

    void SaveAll() override
    {
        ++saves;
        if (duringSave)
            duringSave();
    }
    void UpdateTodoRow(TTodoListItem* item) override { updatedTodos << item->Id(); }
    bool EditTodo(TTodoListItem* item) override { return edit(item->Id()); }
    bool EditPlannerItem(TSPPlanItem* item) override { return edit(item->Id()); }
    bool EditContact(TAdrItem* item) override { return edit(item->Id()); }

private:
    // Common end of the three Edit calls. It takes the id by value because duringEdit may delete
    // the item. True means a dialog was opened, even if the item is gone by then; false means none
    // could be opened, and then nothing is recorded and the hook does not run.
    bool edit(TItemId id)
    {
        if (!dialogsAvailable)
            return false;
        edited << id;
        if (duringEdit)
            duringEdit();
        return true;
    }
};

// Builds the reminder window over empty lists, a fixed clock and the recording host. Tests put
// rows straight into the window's model, press OK or Edit, and then look at the items, the host's
// records and the collected messages. The window is given the addresses of the lists and the host,
// so these must outlive it.
class ReminderWindowTest : public ::testing::Test
{
protected:
    testsupport::LanguageTextsForTest texts;
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installedDialogs{&dialogs};
    QDateTime clockNow{QDate(2024, 3, 4), QTime(8, 0)};
    TAlarmList alarms;
    TTodoList todos;
    TSPPlannerSource source;
    TPlanner planner;
    TAdrList contacts;
    FakeMainWindow host;
    // A pointer, because the window is to be built after the language file is loaded and destroyed
    // before the clock is reset, neither of which a plain member would allow.
    std::unique_ptr<TdlgReminder> window;

    void SetUp() override
    {
        AAA.ProgramDir = testsupport::resourceDir();
        // A failure here leaves SetUp with window still null. GoogleTest then skips the test body
        // but still runs TearDown, where resetting a null pointer does nothing.
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral("english.lng")));
        // The lambda reads this fixture's clockNow, so it must not stay installed once the fixture
        // is gone; TearDown takes it out.
        qvdt::SetClock([this] { return clockNow; });
        planner.Source = &source;
        window = std::make_unique<TdlgReminder>(TReminderLists{&alarms, &todos, &source, &planner, &contacts},
                                                &host);
    }

    void TearDown() override
    {
        window.reset();
        qvdt::ResetClock();
        AAA.ProgramDir.clear();
    }

    TReminderRows& rows() { return *window->Rows(); }

    // Puts a row into the model as the clock would, without checking that the item exists; tests
    // pass 0 for rows that need no item. The one date fills both SortDate and DayValue.
    int addRow(const QString& kind, TItemId id, const QString& text = "Text", TDateTime sortDate = 0)
    {
        TReminderRow row;
        row.Kind = kind;
        row.ItemId = id;
        row.Text = text;
        row.SortDate = sortDate;
        row.DayValue = sortDate;
        return rows().AddRow(row);
    }

    // Runs the whole path from showing the window to OK. MyShow comes first because a window that
    // appears anew sets value and unit back to their defaults, which would undo an earlier choice.
    // Unit index 0 is minutes, 1 hours and 2 days; a value of 0 postpones nothing.
    void postpone(int value, int unitIndex)
    {
        window->MyShow();
        window->cmbWarnInEinheit->setCurrentIndex(unitIndex);
        window->dfWarnInWert->setValue(value);
        window->pbOKClick();
    }
};

TDateTime dt(int y, int m, int d, int h = 0, int mi = 0)
{
    return qvdt::Encode(y, m, d, h, mi);
}

} // namespace

TEST_F(ReminderWindowTest, ShowsOnTopWithoutTakingTheFocus)
{
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), nullptr);
    addRow("alarm", 0);
    window->MyShow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("QV-Quorvane - ") + GetText(2399)));
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("(04-Mar-2024 08:00:00)")));
    EXPECT_EQ(window->cmbWarnInEinheit->count(), 4);
    EXPECT_EQ(window->cmbWarnInEinheit->currentText(), GetText(2041));
    // The form styler gives the window the system's group-box look.
    EXPECT_TRUE(window->GroupBoxWarnAgain->isFlat());
}

// The unit box holds texts, and RemindAgainTime recognises a unit by its text in the language in
// use. If the window compared its old English entry with the German texts, two hours would count
// as an unknown unit and the reminder would stay at 08:00.
TEST_F(ReminderWindowTest, RemindAgainKeepsItsUnitAcrossAChangeOfLanguage)
{
    TTodoListItem* todo = todos.Add();
    // Chosen while the window is open, and before it appears again.
    addRow("todo", todo->Id());
    window->MyShow();
    ASSERT_TRUE(ReloadLanguageFile(QStringLiteral("german.lng")));
    window->cmbWarnInEinheit->setCurrentIndex(1);
    window->dfWarnInWert->setValue(2);
    window->pbOKClick();
    EXPECT_DOUBLE_EQ(todo->ReminderDate, dt(2024, 3, 4, 10, 0));
    addRow("todo", todo->Id());
    postpone(30, 0);
    EXPECT_EQ(window->cmbWarnInEinheit->itemText(0), GetText(2041));
    EXPECT_DOUBLE_EQ(todo->ReminderDate, dt(2024, 3, 4, 8, 30));
    ASSERT_TRUE(ReloadLanguageFile(QStringLiteral("english.lng")));
}

// A value of 0 means no further reminder: OK clears the rows and hides the window, but changes no
// item and saves nothing.
TEST_F(ReminderWindowTest, OkWithZeroOnlyDismisses)
{
    TTodoListItem* todo = todos.Add();
    addRow("todo", todo->Id());
    addRow("alarm", 0);
    postpone(0, 1);
    EXPECT_EQ(rows().RowCount(), 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(todo->ReminderDate, 0);
    EXPECT_EQ(alarms.Items().Count(), 0);
    EXPECT_EQ(host.saves, 0);
}

// Postpones one row of each kind from 08:00 to 10:00. Each kind keeps the new time in its own
// place: an alarm row makes a new alarm, a to-do takes it as ReminderDate, planner entries as
// WarnAgainIn, a contact in the slot of the birthday concerned.
TEST_F(ReminderWindowTest, OkPostponesEveryKindAndSavesOnce)
{
    TAlarmItem* rang = alarms.Add();
    rang->Info = "Tea";
    // A repeating alarm with an old time. Postponing its row must leave it as it is, or it would
    // stop repeating.
    rang->Mon = true;
    rang->RemindTime = dt(2001, 1, 1, 7, 0);
    TTodoListItem* todo = todos.Add();
    TSPPlanItem* entry =
        source.AddItem("", "Meeting", dt(2024, 3, 4, 9), dt(2024, 3, 4, 10), false, false, clRed, 2);
    // Only this entry carries planner data. The next one has none, and OK must pass over it rather
    // than write WarnAgainIn through a null pointer or create the data.
    entry->SetData(std::make_unique<TPlannerItem>());
    TSPPlanItem* bare =
        source.AddItem("", "Bare", dt(2024, 3, 4, 9), dt(2024, 3, 4, 10), false, false, clRed, 2);
    TPlannerItemYearly* yearly = planner.AddYearly();
    TAdrItem* contact = contacts.Add();
    for (int slot = 1; slot <= 5; ++slot)
        contact->Birthday(slot).Name = QStringLiteral("Name %1").arg(slot);

    addRow("alarm", 0, "Tea");
    addRow("todo", todo->Id());
    addRow("calendar", entry->Id());
    addRow("calendar", bare->Id());
    addRow("yearly", yearly->Id());
    // The digit in the kind names the birthday slot, here 3 of 5.
    addRow("contacts3", contact->Id());

    postpone(2, 1); // two hours
    const TDateTime expected = dt(2024, 3, 4, 10, 0);
    ASSERT_EQ(alarms.Items().Count(), 2);
    const TAlarmItem* added = alarms.Items()[1];
    EXPECT_EQ(added->Info, QStringLiteral("Tea"));
    EXPECT_DOUBLE_EQ(added->RemindTime, expected);
    EXPECT_FALSE(added->IsRepeating());
    EXPECT_TRUE(rang->Mon);
    EXPECT_EQ(rang->RemindTime, dt(2001, 1, 1, 7, 0));
    EXPECT_DOUBLE_EQ(todo->ReminderDate, expected);
    EXPECT_EQ(host.updatedTodos, QList<TItemId>{todo->Id()});
    EXPECT_DOUBLE_EQ(PlannerItemOf(entry)->WarnAgainIn, expected);
    EXPECT_EQ(bare->Data(), nullptr);
    EXPECT_DOUBLE_EQ(yearly->WarnAgainIn, expected);
    for (int slot = 1; slot <= 5; ++slot) {
        const TAdrBirthdaySlot birthday = contact->Birthday(slot);
        EXPECT_EQ(birthday.NameWarnAgainIn, slot == 3 ? QStringLiteral("Name 3") : QString()) << slot;
        EXPECT_DOUBLE_EQ(birthday.DateWarnAgainIn, slot == 3 ? expected : 0.0) << slot;
    }
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(rows().RowCount(), 0);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ReminderWindowTest, RowsAddedWhileTheRemindAgainIsChosenKeepItForAll)
{
    const auto restoreDefault = qScopeGuard([saved = DefaultRemindAgainIn] { DefaultRemindAgainIn = saved; });
    DefaultRemindAgainIn = 5;
    TTodoListItem* first = todos.Add();
    TTodoListItem* second = todos.Add();
    addRow("todo", first->Id());
    window->MyShow();
    EXPECT_EQ(window->dfWarnInWert->value(), 5);
    window->cmbWarnInEinheit->setCurrentIndex(1);
    window->dfWarnInWert->setValue(2);
    // The clock raises another reminder before OK.
    addRow("todo", second->Id());
    // The window is already visible, so this call must not put the 5 and the minutes back over the
    // chosen two hours.
    window->MyShow();
    EXPECT_EQ(window->dfWarnInWert->value(), 2);
    EXPECT_EQ(window->cmbWarnInEinheit->currentIndex(), 1);
    window->pbOKClick();
    EXPECT_DOUBLE_EQ(first->ReminderDate, dt(2024, 3, 4, 10, 0));
    EXPECT_DOUBLE_EQ(second->ReminderDate, dt(2024, 3, 4, 10, 0));
    EXPECT_FALSE(window->isVisible());

    // The next time it appears, it starts afresh.
    addRow("alarm", 0);
    window->MyShow();
    EXPECT_EQ(window->dfWarnInWert->value(), 5);
    EXPECT_EQ(window->cmbWarnInEinheit->currentIndex(), 0);
}

// From 08:00, 90 minutes give 09:30, three days 7 March and one week 11 March, both at 08:00. A
// unit text that is not known adds nothing, so the given time comes back.
TEST_F(ReminderWindowTest, RemindAgainUnitsAreRecognisedByTheirTexts)
{
    const QDateTime now(QDate(2024, 3, 4), QTime(8, 0));
    EXPECT_DOUBLE_EQ(RemindAgainTime(now, 90, GetText(2041)), dt(2024, 3, 4, 9, 30));
    EXPECT_DOUBLE_EQ(RemindAgainTime(now, 2, GetText(2440)), dt(2024, 3, 4, 10, 0));
    EXPECT_DOUBLE_EQ(RemindAgainTime(now, 3, GetText(2132)), dt(2024, 3, 7, 8, 0));
    EXPECT_DOUBLE_EQ(RemindAgainTime(now, 1, GetText(2133)), dt(2024, 3, 11, 8, 0));
    EXPECT_DOUBLE_EQ(RemindAgainTime(now, 5, "fortnights"), qvdt::FromDateTime(now));
}

TEST_F(ReminderWindowTest, RemindAgainInMinutesOrHoursAcrossAChangeOfSummerTime)
{
    // Moments given in UTC; the expected values are clock times of the zone.
    struct Case
    {
        const char* zone;
        // Given in UTC because in the repeated hour of autumn a local time alone fits two moments.
        QDateTime utc;
        int value;
        int unit;
        TDateTime expected;
    };
    const auto utc = [](int y, int m, int d, int h, int mi) {
        return QDateTime(QDate(y, m, d), QTime(h, mi), Qt::UTC);
    };
    // For minutes and hours the expected value is the later of two clock times: the one after the
    // real time has passed, and the one from plain addition on the clock. New York in November:
    // 05:30 UTC is 01:30, two real hours later the clock shows 02:30, plain addition gives 03:30,
    // so 03:30 is expected. Berlin in March: 01:45 plus 30 minutes would be 02:15, but the clock
    // then shows 03:15.
    const Case cases[] = {
        // 01:45, the clock jumps from 02:00 to 03:00: half an hour later it is 03:15.
        {"Europe/Berlin", utc(2024, 3, 31, 0, 45), 30, 2041, dt(2024, 3, 31, 3, 15)},
        {"Europe/Berlin", utc(2024, 3, 31, 0, 30), 1, 2440, dt(2024, 3, 31, 3, 30)},
        {"America/New_York", utc(2024, 3, 10, 6, 50), 20, 2041, dt(2024, 3, 10, 3, 10)},
        // 01:45 at Lord Howe, the clock jumps from 02:00 to 02:30.
        {"Australia/Lord_Howe", utc(2024, 10, 5, 15, 15), 30, 2041, dt(2024, 10, 6, 2, 45)},
        // 02:45 of the first pass of the repeated hour: 03:15, never a clock
        // time that has already been.
        {"Europe/Berlin", utc(2024, 10, 27, 0, 45), 30, 2041, dt(2024, 10, 27, 3, 15)},
        {"America/New_York", utc(2024, 11, 3, 5, 30), 2, 2440, dt(2024, 11, 3, 3, 30)},
        // Days and weeks keep the time on the clock.
        {"Europe/Berlin", utc(2024, 3, 30, 1, 45), 1, 2132, dt(2024, 3, 31, 2, 45)},
        {"Europe/Berlin", utc(2024, 3, 25, 6, 0), 1, 2133, dt(2024, 4, 1, 7, 0)},
        {"UTC", utc(2024, 3, 31, 0, 45), 30, 2041, dt(2024, 3, 31, 1, 15)},
    };
    for (const Case& c : cases) {
        const ScopedTimeZone zone(c.zone);
        const QDateTime now = c.utc.toLocalTime();
        EXPECT_EQ(qvxml::FormatDateTime(RemindAgainTime(now, c.value, GetText(c.unit))).toStdString(),
                  qvxml::FormatDateTime(c.expected).toStdString())
            << c.zone << " " << c.utc.toString(Qt::ISODate).toStdString();
    }
}

// Rows keep the id of their item, not a pointer, so a deleted item shows up as an id that is no
// longer found. Edit and OK must both pass over such rows quietly.
TEST_F(ReminderWindowTest, RowsWhoseItemWasDeletedAreSkipped)
{
    TTodoListItem* gone = todos.Add();
    // Finished 63 days before the test clock, so DeleteOldFinished(30) removes it, while the other
    // to-do has no finish date and stays.
    gone->FinishDate = dt(2024, 1, 1);
    const TTodoListItem* kept = todos.Add();
    TAdrItem* contact = contacts.Add();
    TSPPlanItem* entry =
        source.AddItem("", "Meeting", dt(2024, 3, 4, 9), dt(2024, 3, 4, 10), false, false, clRed, 2);
    entry->SetData(std::make_unique<TPlannerItem>());
    planner.AddYearly();
    addRow("todo", gone->Id());
    addRow("contacts1", contact->Id());
    addRow("calendar", entry->Id());
    addRow("yearly", planner.Yearly()[0]->Id());
    addRow("todo", kept->Id());

    // Each item is deleted while its row is shown.
    todos.DeleteOldFinished(30);
    ASSERT_EQ(todos.Items().Count(), 1);
    contacts.Delete(contact);
    source.DeleteItem(entry);
    planner.ClearYearly();

    for (int row = 0; row < 4; ++row) {
        window->ngReminder->selectRow(row);
        window->pbEditClick();
    }
    EXPECT_TRUE(host.edited.isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // Only the last row still has its item. The other four are skipped but leave the window all
    // the same.
    postpone(1, 2); // one day
    EXPECT_DOUBLE_EQ(kept->ReminderDate, dt(2024, 3, 5, 8, 0));
    EXPECT_EQ(host.updatedTodos, QList<TItemId>{kept->Id()});
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(rows().RowCount(), 0);
}

TEST_F(ReminderWindowTest, EditWritesTheSubjectBackToItsRowEvenAfterTheRowsMoved)
{
    TTodoListItem* todo = todos.Add();
    todo->Subject = "Old";
    addRow("todo", todo->Id(), "Old", dt(2024, 3, 4, 9));
    window->ngReminder->selectRow(0);
    // While the dialog is open the clock adds an earlier row and sorts.
    host.duringEdit = [&] {
        todo->Subject = "New";
        addRow("alarm", 0, "Earlier", dt(2024, 3, 1, 9));
        // 1 March sorts before 4 March, so the to-do's row moves from index 0 to 1. Written to the
        // old index, the new subject would land on the alarm's row.
        rows().SortByDayAndTime();
    };
    window->pbEditClick();
    EXPECT_EQ(host.edited, QList<TItemId>{todo->Id()});
    EXPECT_EQ(rows().Row(0).Text, QStringLiteral("Earlier"));
    EXPECT_EQ(rows().Row(1).Text, QStringLiteral("New"));

    // A to-do deleted by its dialog is not written through.
    const int row = rows().IndexOfSerial(rows().Row(1).Serial);
    window->ngReminder->selectRow(row);
    // Deletes the item while the host is still working on it. The window must look it up again
    // before reading the subject; as it is not found, the row keeps its text.
    host.duringEdit = [&] { todos.Clear(); };
    window->pbEditClick();
    EXPECT_EQ(rows().Row(row).Text, QStringLiteral("New"));
}

TEST_F(ReminderWindowTest, SelectionFollowsItsRowAndEditingKeepsTheTypedValue)
{
    TTodoListItem* todo = todos.Add();
    addRow("todo", todo->Id(), "Later", dt(2024, 3, 4, 9));
    window->MyShow();
    window->ngReminder->selectRow(0);
    window->dfWarnInWert->setValue(30);
    window->cmbWarnInEinheit->setCurrentIndex(1);

    addRow("alarm", 0, "Earlier", dt(2024, 3, 1, 9));
    rows().SortByDayAndTime();
    // The earlier date has moved the selected row from 0 to 1. The selection must move with it, or
    // Edit would act on the alarm.
    EXPECT_EQ(window->GetValidSelectedRow(), 1);

    window->pbEditClick();
    EXPECT_EQ(host.edited, QList<TItemId>{todo->Id()});
    EXPECT_TRUE(window->isVisible());
    // Changing window flags hides a window in Qt, so both the flag and the visibility are checked
    // after the edit.
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->dfWarnInWert->value(), 30);
    EXPECT_EQ(window->cmbWarnInEinheit->currentIndex(), 1);
}

TEST_F(ReminderWindowTest, EditWithoutAnEntryDialogSaysSo)
{
    host.dialogsAvailable = false;
    TAdrItem* contact = contacts.Add();
    addRow("contacts2", contact->Id());
    addRow("alarm", 0);
    window->ngReminder->selectRow(1);
    window->pbEditClick(); // alarms open nothing, silently
    EXPECT_TRUE(dialogs.messages().isEmpty());
    window->ngReminder->selectRow(0);
    window->pbEditClick();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, GetText(2870));
}

TEST_F(ReminderWindowTest, EditCommandIsOffForAlarmRows)
{
    TTodoListItem* todo = todos.Add();
    addRow("alarm", 0);
    addRow("todo", todo->Id());
    window->ngReminder->selectRow(0);
    // Called directly in place of opening the menu. It sets the Edit action by the row selected at
    // that moment, so it runs again after the selection changes.
    window->mnuRightReminderPopup();
    EXPECT_FALSE(window->pbEdit->isEnabled());
    window->ngReminder->selectRow(1);
    window->mnuRightReminderPopup();
    EXPECT_TRUE(window->pbEdit->isEnabled());
}

TEST_F(ReminderWindowTest, RemindersOfTodayAreBold)
{
    // Still fifteen hours away, but on the clock's day: the day decides, not the time.
    addRow("alarm", 0, "Today", dt(2024, 3, 4, 23, 0));
    addRow("alarm", 0, "Yesterday", dt(2024, 3, 3, 9, 0));
    const auto bold = [this](int row) {
        const QVariant font = rows().data(rows().index(row, TReminderRows::colReminderText), Qt::FontRole);
        return font.isValid() && font.value<QFont>().bold();
    };
    EXPECT_TRUE(bold(0));
    EXPECT_FALSE(bold(1));
}

TEST_F(ReminderWindowTest, TheToolTipShowsTheTextAsTyped)
{
    // Qt treats a tool tip that looks like markup as rich text, so an unescaped subject would lose
    // its tags, turn the entity into a sign and try to load the picture.
    const QString subject = "<b>Call</b> Tom &amp; <img src=\"/no/such/picture.png\">";
    addRow("todo", 0, subject);
    const QVariant tip = rows().data(rows().index(0, TReminderRows::colReminderText), Qt::ToolTipRole);
    EXPECT_EQ(testsupport::ShownByQt(tip.toString()), subject);
}

TEST_F(ReminderWindowTest, ClosingTheWindowDismissesLikeOkWithZero)
{
    TTodoListItem* todo = todos.Add();
    addRow("todo", todo->Id());
    window->MyShow();
    // A value typed but not confirmed: closing must drop it and postpone nothing.
    window->dfWarnInWert->setValue(5);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(rows().RowCount(), 0);
    EXPECT_EQ(todo->ReminderDate, 0);
    EXPECT_EQ(host.saves, 0);
}

// OK may remove only the rows it has dealt with and may hide the window only when none is left.
// Clearing the whole model after the save would lose a reminder that nobody has seen.
TEST_F(ReminderWindowTest, RemindersRaisedWhileOkSavesStayShown)
{
    TTodoListItem* todo = todos.Add();
    addRow("todo", todo->Id());
    // The clock adds the row and shows the window.
    host.duringSave = [&] {
        addRow("alarm", 0, "Raised meanwhile");
        window->MyShow();
    };
    postpone(10, 0);
    ASSERT_EQ(rows().RowCount(), 1);
    EXPECT_EQ(rows().Row(0).Text, QStringLiteral("Raised meanwhile"));
    EXPECT_TRUE(window->isVisible());
}

// The second OK runs inside the first one's save. Rows already dealt with must be out of its reach
// by then, or it would add a second alarm for Tea and refresh the to-do again.
TEST_F(ReminderWindowTest, OkPressedAgainWhileTheSaveWaitsPutsOffEachRowOnce)
{
    TTodoListItem* todo = todos.Add();
    addRow("alarm", 0, "Tea");
    addRow("todo", todo->Id());
    // The save waits in a message box (a full disk); the person presses OK
    // once more, beside it.
    host.duringSave = [&] {
        host.duringSave = nullptr;
        window->pbOKClick();
    };
    postpone(10, 0);
    ASSERT_EQ(alarms.Items().Count(), 1) << "one new alarm for the alarm row";
    EXPECT_DOUBLE_EQ(alarms.Items()[0]->RemindTime, dt(2024, 3, 4, 8, 10));
    EXPECT_EQ(host.updatedTodos, QList<TItemId>{todo->Id()});
    EXPECT_EQ(rows().RowCount(), 0);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ReminderWindowTest, ShownOverAnOpenDialogItNeitherBlocksNorCoversItAndCanBeClosed)
{
    TTodoListItem* todo = todos.Add();
    addRow("todo", todo->Id());
    // A modal dialog with a field the user types into, as the contact
    // dialog is; the reminder comes due while it is open.
    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    dialog.setGeometry(100, 100, 400, 300);
    // The steps run from a timer because exec returns only when the dialog closes. The flags start
    // as false, so the test also fails if a step is not reached.
    bool shownUsable = false;
    bool typedIntoDialog = false;
    bool closedByOk = false;
    QTimer::singleShot(0, &dialog, [&] {
        field->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
        // Placed right on the dialog, so that MyShow has to move the window aside to pass the
        // check on overlapping frames.
        window->move(dialog.pos());
        window->MyShow();
        // Still the dialog's keys.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ann"));
        typedIntoDialog = field->text() == QStringLiteral("Ann");
        // Qt lets a window work beside a modal dialog if the dialog is its transient parent;
        // otherwise its input is blocked. The link may be set a little later, hence the wait.
        shownUsable = QTest::qWaitFor([&] {
            return window->windowHandle() && window->windowHandle()->transientParent() == dialog.windowHandle();
        });
        EXPECT_FALSE(window->frameGeometry().intersects(dialog.frameGeometry()));
        // Its OK works while the dialog is open.
        QTest::mouseClick(window->pbOK, Qt::LeftButton);
        closedByOk = QTest::qWaitFor([&] { return !window->isVisible(); });
        dialog.accept();
    });
    dialog.exec();
    EXPECT_TRUE(typedIntoDialog);
    EXPECT_TRUE(shownUsable);
    EXPECT_TRUE(closedByOk);
    EXPECT_EQ(rows().RowCount(), 0);
}

// A second dialog on an item whose dialog is open would be overwritten by
// the first one's OK: while a dialog is open the edit command opens none.
TEST_F(ReminderWindowTest, EditOpensNoSecondDialogWhileADialogIsOpen)
{
    TAdrItem* contact = contacts.Add();
    TTodoListItem* todo = todos.Add();
    addRow("contacts1", contact->Id());
    addRow("todo", todo->Id());
    addRow("alarm", 0);

    // Opened from this window: a double-click on its row, or on another,
    // while that dialog is open opens nothing more.
    window->ngReminder->selectRow(0);
    host.duringEdit = [&] {
        host.duringEdit = nullptr;
        window->pbEditClick();
        window->ngReminder->selectRow(1);
        window->pbEditClick();
        window->mnuRightReminderPopup();
        EXPECT_FALSE(window->pbEdit->isEnabled());
    };
    window->pbEditClick();
    EXPECT_EQ(host.edited, QList<TItemId>{contact->Id()});
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages()[0].text, GetText(2871));

    // Afterwards it opens again.
    window->mnuRightReminderPopup();
    EXPECT_TRUE(window->pbEdit->isEnabled());
    // Row 1 is still selected from within the hook, so this opens the to-do.
    window->pbEditClick();
    EXPECT_EQ(host.edited, (QList<TItemId>{contact->Id(), todo->Id()}));
}

// Here the open dialog was not started from the reminder window, so the window cannot know of it
// from its own edits and has to notice the modal dialog itself.
TEST_F(ReminderWindowTest, EditOpensNoDialogBesideAnOpenModalDialog)
{
    TAdrItem* contact = contacts.Add();
    addRow("contacts1", contact->Id());
    addRow("alarm", 0);
    // The contact's dialog, opened from the contacts view, is open when the
    // birthday comes due; the person opens the reminder's row.
    QDialog dialog;
    dialog.setGeometry(100, 100, 400, 300);
    bool menuOff = false;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &dialog; }));
        window->MyShow();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return window->windowHandle() &&
                   window->windowHandle()->transientParent() == dialog.windowHandle();
        }));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->ngReminder->selectRow(0);
        window->mnuRightReminderPopup();
        menuOff = !window->pbEdit->isEnabled();
        window->pbEditClick();
        // Alarm rows open nothing and say nothing.
        window->ngReminder->selectRow(1);
        window->pbEditClick();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(menuOff);
    EXPECT_TRUE(host.edited.isEmpty());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, GetText(2871));
    EXPECT_EQ(rows().RowCount(), 2) << "the rows stay to be opened later";

    window->ngReminder->selectRow(0);
    window->pbEditClick();
    EXPECT_EQ(host.edited, QList<TItemId>{contact->Id()});
}

// A message over the dialog, owned by the dialog or by this window (the
// active window when the person clicked into it): this window stays usable
// beside the dialog once the message is gone. Owned by the dialog, the
// message took this window along when it went, and the window stayed
// blocked; owned by this window, it made each window the other's owner,
// and the program hung.
TEST_F(ReminderWindowTest, StaysUsableBesideADialogAfterAMessageOverItClosed)
{
    for (const bool ownMessage : {false, true}) {
        SCOPED_TRACE(ownMessage ? "message of the reminder window" : "message of the dialog");
        TTodoListItem* todo = todos.Add();
        addRow("todo", todo->Id());
        QDialog dialog;
        dialog.setGeometry(100, 100, 400, 300);
        bool messageShown = false;
        bool closedByOk = false;
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &dialog; }));
            window->MyShow();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            {
                QDialog message(ownMessage ? static_cast<QWidget*>(window.get()) : &dialog);
                message.setModal(true);
                QTimer::singleShot(0, &message, [&] {
                    messageShown = QTest::qWaitFor([&] { return message.isVisible(); });
                    // After what the window does when the message blocks it.
                    QTimer::singleShot(0, &message, [&] {
                        // Walks up the owners and gives up at 64. A proper chain ends in null
                        // after a few steps, whereas two windows owning each other would keep the
                        // loop going for ever.
                        int owners = 0;
                        for (const QWindow* owner = window->windowHandle(); owner && owners < 64;
                             owner = owner->parent(QWindow::IncludeTransients))
                            ++owners;
                        EXPECT_LT(owners, 64) << "the windows are each other's owners";
                        message.accept();
                    });
                });
                message.exec();
            }
            // Gone with the message, the dialog's again.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return window->windowHandle()->transientParent() == dialog.windowHandle(); }));
            QTest::mouseClick(window->pbOK, Qt::LeftButton);
            closedByOk = QTest::qWaitFor([&] { return !window->isVisible(); });
            dialog.accept();
        });
        dialog.exec();
        EXPECT_TRUE(messageShown);
        EXPECT_TRUE(closedByOk);
        EXPECT_EQ(rows().RowCount(), 0);
    }
}

// The view takes each removal in time of the whole list: OK on thousands of
// reminders removed them one by one for minutes.
TEST_F(ReminderWindowTest, RowsLeaveTheViewInOneRemovalPerRunOfNeighbours)
{
    window->MyShow();
    for (int i = 0; i < 10; ++i)
        addRow("alarm", 0, QString::number(i));
    int removals = 0;
    QObject::connect(&rows(), &QAbstractItemModel::rowsRemoved, [&removals] { ++removals; });
    QSet<quint64> serials;
    // Three runs of neighbours: 0 to 2, 5 alone, 8 and 9. Hence three removals, and 3, 4, 6 and 7
    // stay in their order.
    for (int i : {0, 1, 2, 5, 8, 9})
        serials.insert(rows().Row(i).Serial);
    rows().RemoveSerials(serials);
    EXPECT_EQ(removals, 3);
    QStringList left;
    for (const TReminderRow& row : rows().Rows())
        left << row.Text;
    EXPECT_EQ(left, (QStringList{"3", "4", "6", "7"}));

    // With the four rows left that makes 30004 in one unbroken run, so OK with 0 takes them out in
    // a single removal.
    for (int i = 0; i < 30000; ++i)
        addRow("alarm", 0);
    removals = 0;
    postpone(0, 0);
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(rows().RowCount(), 0);
    EXPECT_FALSE(window->isVisible());
}

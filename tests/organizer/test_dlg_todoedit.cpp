// The to-do entry dialog on its own: its start values, the group colour
// that follows the group box, and the date fields that follow their boxes.
#include "dlg_todoedit.h"

#include "QVCheckBox.h"
#include "myglobal.h"
#include "mytranstext.h"
#include "qvdatetime.h"
#include "testsupport.h"
#include "uTodo.h"
#include "urlmemo.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives the dialog a list of three to-dos, one green in Home, one blue in Work and one purple
// without a group, because the dialog takes its group names and colours from the list. The clock
// stands between two minutes, at 09:41:37.250, so a test can tell whether seconds are dropped.
class TodoEditDialogTest : public ::testing::Test
{
protected:
    testsupport::LanguageTextsForTest texts;
    TTodoList list;

    void SetUp() override
    {
        AAA.ProgramDir = testsupport::resourceDir();
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral("english.lng")));
        qvdt::SetClock([] { return QDateTime(QDate(2024, 7, 8), QTime(9, 41, 37, 250)); });
        TTodoListItem* home = list.Add();
        home->Group = QStringLiteral("Home");
        home->GroupColor = clGreen;
        TTodoListItem* work = list.Add();
        work->Group = QStringLiteral("Work");
        work->GroupColor = clBlue;
        TTodoListItem* loose = list.Add();
        loose->GroupColor = clPurple;
        list.UpdateGroups(QStringLiteral("Home"));
        list.UpdateGroups(QStringLiteral("Work"));
    }
    void TearDown() override
    {
        qvdt::ResetClock();
        AAA.ProgramDir.clear();
    }
};

} // namespace

TEST_F(TodoEditDialogTest, StartsWithNormalPriorityTodayAndTheListsGroups)
{
    TdlgTodoEdit dialog(&list);
    EXPECT_EQ(dialog.cmbPriority->count(), 4);
    EXPECT_EQ(dialog.cmbPriority->itemText(0), QStringLiteral("Urgent"));
    EXPECT_EQ(dialog.cmbPriority->itemText(3), QStringLiteral("Low"));
    EXPECT_EQ(dialog.cmbPriority->currentIndex(), 2);
    EXPECT_EQ(dialog.dfCompletion->maximum(), 100);
    EXPECT_EQ(dialog.dfCompletion->singleStep(), 25);
    // Three to-dos but two entries: the one without a group adds none.
    ASSERT_EQ(dialog.cmbGroup->count(), 2);
    EXPECT_EQ(dialog.cmbGroup->itemText(0), QStringLiteral("Home"));
    EXPECT_TRUE(dialog.cmbGroup->currentText().isEmpty());
    // The colour of the entries without a group.
    EXPECT_EQ(dialog.rzColorGroup->SelectedColor(), clPurple);
    EXPECT_EQ(dialog.rzColorGroup->Choices().value(0), clWindowText);
    EXPECT_FALSE(dialog.dfDueDate->isEnabled());
    EXPECT_FALSE(dialog.dfReminderDate->isEnabled());
    EXPECT_FALSE(dialog.dfReminderTime->isEnabled());
    EXPECT_EQ(dialog.dfDueDate->date(), QDate(2024, 7, 8));
    EXPECT_EQ(dialog.dfReminderDate->date(), QDate(2024, 7, 8));
    // The clock's 37.25 seconds are cut off, not rounded up to 09:42.
    EXPECT_EQ(dialog.dfReminderTime->time(), QTime(9, 41));
}

TEST_F(TodoEditDialogTest, GroupColourFollowsTheGroupBox)
{
    TdlgTodoEdit dialog(&list);
    dialog.cmbGroup->setCurrentIndex(1);
    EXPECT_EQ(dialog.rzColorGroup->SelectedColor(), clBlue);
    // Letter case does not matter for the colour.
    dialog.cmbGroup->setEditText(QStringLiteral("home"));
    EXPECT_EQ(dialog.rzColorGroup->SelectedColor(), clGreen);
    // Nor do blanks around the name, which OK drops.
    dialog.cmbGroup->setEditText(QStringLiteral(" Home  "));
    EXPECT_EQ(dialog.rzColorGroup->SelectedColor(), clGreen);
    dialog.cmbGroup->setEditText(QStringLiteral("Garden"));
    // No to-do has this group, so the colour goes back to the default instead of keeping the green
    // of the last match.
    EXPECT_EQ(dialog.rzColorGroup->SelectedColor(), clWindowText);
}

TEST_F(TodoEditDialogTest, DateFieldsAreEditableExactlyWhileTheirBoxIsChecked)
{
    TdlgTodoEdit dialog(&list);
    dialog.show();
    // Clicks near the left edge at half height, where the box itself is drawn, so the state
    // changes by way of a real mouse click.
    QTest::mouseClick(dialog.cbDueDate, Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, dialog.cbDueDate->height() / 2));
    EXPECT_TRUE(dialog.cbDueDate->isChecked());
    EXPECT_TRUE(dialog.dfDueDate->isEnabled());
    dialog.cbReminder->setChecked(true);
    EXPECT_TRUE(dialog.dfReminderDate->isEnabled());
    EXPECT_TRUE(dialog.dfReminderTime->isEnabled());
    dialog.cbReminder->setChecked(false);
    EXPECT_FALSE(dialog.dfReminderDate->isEnabled());
    EXPECT_FALSE(dialog.dfReminderTime->isEnabled());
    // Closing counts as cancelling, although a box was checked.
    dialog.ActionClose->trigger();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Milliseconds are part of the text, so a value that kept its 33.25 seconds cannot pass for one
// that lost them.
static std::string stamp(const QDateTime& value)
{
    return value.toString(Qt::ISODateWithMs).toStdString();
}

static std::string stamp(TDateTime value)
{
    return stamp(qvdt::ToDateTime(value));
}

// A reminder put off in the reminder window comes back with seconds (and
// milliseconds); the time field shows hours and minutes only.
TEST_F(TodoEditDialogTest, AReminderTimeSetInTheFieldIsTheMinuteShown)
{
    struct Case
    {
        const char* what;
        // What the person does once the dialog is shown with the postponed reminder.
        std::function<void(TdlgTodoEdit&)> edit;
        QDateTime remindsAt;
    };
    const QDateTime postponed(QDate(2024, 7, 9), QTime(10, 20, 33, 250));
    // The start value is 10:20:33.250. Typing in either time section makes it a whole minute,
    // 10:40:00 or 23:20:00; changing the day alone, or nothing, keeps the 33.250 seconds.
    const Case cases[] = {
        {"minutes typed",
         [](TdlgTodoEdit& d) {
             d.dfReminderTime->setFocus();
             d.dfReminderTime->setSelectedSection(QDateTimeEdit::MinuteSection);
             QTest::keyClicks(d.dfReminderTime, QStringLiteral("40"));
         },
         QDateTime(QDate(2024, 7, 9), QTime(10, 40))},
        {"hour typed",
         [](TdlgTodoEdit& d) {
             d.dfReminderTime->setFocus();
             d.dfReminderTime->setSelectedSection(QDateTimeEdit::HourSection);
             QTest::keyClicks(d.dfReminderTime, QStringLiteral("23"));
         },
         QDateTime(QDate(2024, 7, 9), QTime(23, 20))},
        {"only another day", [](TdlgTodoEdit& d) { d.dfReminderDate->setDate(QDate(2024, 7, 12)); },
         QDateTime(QDate(2024, 7, 12), QTime(10, 20, 33, 250))},
        {"nothing changed", [](TdlgTodoEdit&) {}, postponed},
    };
    // Holds the default locale as it is now, since the loop changes it for the whole program; it
    // is put back at the end.
    const QLocale before;
    // The first locale writes times with AM and PM, the second in 24 hours; typing 23 as the hour
    // must mean 23:20 under both.
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(locale.name().toStdString() + ", " + c.what);
            TdlgTodoEdit dialog(&list);
            dialog.cbReminder->SetChecked(true);
            dialog.dfReminderDate->setDate(postponed.date());
            dialog.dfReminderTime->setTime(postponed.time());
            // Called by hand to bring the date fields in line with the box; the value must carry
            // its seconds both now and after showing.
            dialog.cbReminderClick();
            // What the to-do view takes before the dialog shows.
            EXPECT_EQ(stamp(dialog.ReminderValue()), stamp(postponed));
            dialog.show();
            // Edited only once visible: setting the focus and typing need a shown field, and
            // showing must not change the value by itself.
            c.edit(dialog);
            EXPECT_EQ(stamp(dialog.ReminderValue()), stamp(c.remindsAt));
            dialog.hide();
        }
    }
    QLocale::setDefault(before);
}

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

namespace {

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
    EXPECT_EQ(dialog.rzColorGroup->SelectedColor(), clWindowText);
}

TEST_F(TodoEditDialogTest, DateFieldsAreEditableExactlyWhileTheirBoxIsChecked)
{
    TdlgTodoEdit dialog(&list);
    dialog.show();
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
    dialog.ActionClose->trigger();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

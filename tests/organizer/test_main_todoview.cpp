// The to-do view of the main window: views, group filter and find box,
// completion and the purge of old finished entries, quick edit, the
// quick-entry line, the entry dialog, the commands on the selected rows,
// the trash, row formatting, the note field and the reminder window's edit
// command.
#include "../mainwindow/test_main_support.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

#include "QVCheckBox.h"
#include "QVNextGrid.h"
#include "QVRadioButton.h"
#include "dlg_reminder.h"
#include "dlg_todoedit.h"
#include "main_timer_windows.h"
#include "main_todo.h"
#include "mytool_forms.h"
#include "uTodo.h"
#include "urlmemo.h"

using maintest::MainWindowTest;

namespace {

class TodoViewTest : public MainWindowTest
{
protected:
    std::unique_ptr<TfrmMain> form;
    TQVNextGrid* grid = nullptr;
    TTodoList* list = nullptr;
    // Monday 11 March 2024, 10:00.
    const TDateTime today = qvdt::Encode(2024, 3, 11);

    void SetUp() override
    {
        MainWindowTest::SetUp();
        qvdt::SetClock([] { return QDateTime(QDate(2024, 3, 11), QTime(10, 0)); });
        form = createWindow();
        showAndStart(*form);
        form->ShowModule(form->tsRightTodo);
        grid = form->NextGridTodo1;
        list = form->FTodoList;
    }
    void TearDown() override
    {
        form.reset();
        qvdt::ResetClock();
        MainWindowTest::TearDown();
    }

    TTodoListItem* add(const QString& subject, const QString& group = QString(), bool done = false)
    {
        TTodoListItem* item = list->Add();
        item->Subject = subject;
        item->Group = group;
        item->Done = done;
        item->Completion = done ? 100 : 0;
        list->UpdateGroups(group);
        return item;
    }
    void refill()
    {
        form->FillTodoGroupLists();
        form->FillTodoGrid();
    }
    int col(const char* name) const { return grid->ColumnIndex(QLatin1String(name)); }
    // The subjects of the rows, top to bottom.
    QStringList shown() const
    {
        QStringList subjects;
        for (int row = 0; row < grid->RowCount(); ++row)
            subjects << grid->CellText(col(todocol::Subject), row);
        return subjects;
    }
    int rowOf(const TTodoListItem* item) const { return grid->FindRowByItemId(item->Id()); }
    void selectCell(const TTodoListItem* item, const char* column)
    {
        grid->SelectSingleRow(rowOf(item));
        grid->selectionModel()->setCurrentIndex(grid->model()->index(rowOf(item), col(column)),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    }
    static bool isYellow(const QWidget* box)
    {
        return box->palette().color(QPalette::Base) == QColor(0xFF, 0xFF, 0x00) &&
               box->palette().color(QPalette::Text) == QColor(Qt::black);
    }

    // Runs a step that opens the to-do dialog modally; answer handles the
    // dialog (and must close it). Returns how many to-do dialogs appeared;
    // any other modal window is closed.
    int withTodoDialog(const std::function<void(TdlgTodoEdit&)>& answer, const std::function<void()>& step)
    {
        int dialogs = 0;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<TdlgTodoEdit*>(modal)) {
                ++dialogs;
                answer(*dialog);
            } else if (modal) {
                modal->close();
            }
        });
        timer.start();
        step();
        return dialogs;
    }
};

} // namespace

TEST_F(TodoViewTest, ViewsGroupFilterAndFindBox)
{
    TTodoListItem* milk = add("Buy milk", "Home");
    milk->Memo = QStringLiteral("oat milk");
    add("Pay rent", "Home", true);
    add("Report", "Work");
    add("Call Bob");
    add("Old idea", "Work")->Deleted = true;
    refill();
    EXPECT_EQ(shown(), (QStringList{"Buy milk", "Call Bob", "Report"}));
    EXPECT_TRUE(form->rbTodoShowAll->text().endsWith(QStringLiteral("  (3)")));
    EXPECT_TRUE(form->rbTodoShowCompleted->text().endsWith(QStringLiteral("  (1)")));
    EXPECT_TRUE(form->rbTodoShowTrash->text().endsWith(QStringLiteral("  (1)")));

    // The completed view shows the done entries and the finish column.
    form->rbTodoShowCompleted->click();
    EXPECT_EQ(shown(), (QStringList{"Pay rent"}));
    EXPECT_TRUE(grid->ColumnByName(QLatin1String(todocol::FinishDate))->Visible());
    EXPECT_FALSE(form->cbTodoHideCompleted->isEnabled());

    // Find: a lower-cased substring over subject, group and note; the box is
    // yellow while it holds text; Escape empties it.
    form->rbTodoShowAll->click();
    form->dfTodoFind->setText(QStringLiteral("OAT"));
    EXPECT_EQ(shown(), (QStringList{"Buy milk"}));
    EXPECT_TRUE(isYellow(form->dfTodoFind));
    EXPECT_EQ(grid->GetValidSelectedRow(), 0);
    form->dfTodoFind->setText(QStringLiteral("work"));
    EXPECT_EQ(shown(), (QStringList{"Report"}));
    QTest::keyClick(form->dfTodoFind, Qt::Key_Escape);
    EXPECT_TRUE(form->dfTodoFind->text().isEmpty());
    EXPECT_FALSE(isYellow(form->dfTodoFind));
    EXPECT_EQ(shown().size(), 3);

    // The group filter: exact group, the empty item for entries without one.
    const int home = form->cmbTodoGroups->findText(QStringLiteral("Home"));
    ASSERT_GE(home, 2);
    form->cmbTodoGroups->setCurrentIndex(home);
    EXPECT_EQ(shown(), (QStringList{"Buy milk"}));
    EXPECT_TRUE(form->rbTodoShowAll->text().endsWith(QStringLiteral("  (1)")));
    EXPECT_EQ(form->cmbTodoInputLineGroup->currentText(), QStringLiteral("Home"));
    EXPECT_EQ(form->cmbTodoGroups->palette().color(QPalette::Button), QColor(0xFF, 0xFF, 0x00));
    form->cmbTodoGroups->setCurrentIndex(1);
    EXPECT_EQ(shown(), (QStringList{"Call Bob"}));

    // The trash ignores group and find, and offers no new, delete or find.
    form->dfTodoFind->setText(QStringLiteral("zzz"));
    form->rbTodoShowTrash->click();
    EXPECT_EQ(shown(), (QStringList{"Old idea"}));
    EXPECT_FALSE(form->pbTodoNew->isEnabled());
    EXPECT_FALSE(form->pbTodoDelete->isEnabled());
    EXPECT_FALSE(form->dfTodoFind->isEnabled());
    EXPECT_FALSE(form->PanelTodoInputLine->isVisible());

    form->cmbTodoGroups->setCurrentIndex(0);
    EXPECT_TRUE(form->cmbTodoInputLineGroup->currentText().isEmpty());
    EXPECT_FALSE(isYellow(form->cmbTodoGroups));
}

TEST_F(TodoViewTest, CompletionCommandsAndThePurgeOfOldFinishedEntries)
{
    AAA.DeleteTodosAfterDays = 30;
    TTodoListItem* old = add("Finished long ago", QStringLiteral("Old"), true);
    old->FinishDate = today - 31;
    TTodoListItem* recent = add("Finished lately", QString(), true);
    recent->FinishDate = today - 29;
    TTodoListItem* ninety = add("Ninety");
    ninety->Completion = 90;
    TTodoListItem* ten = add("Ten");
    ten->Completion = 10;
    const TItemId oldId = old->Id();
    form->cbTodoHideCompleted->setChecked(false);
    refill();
    EXPECT_EQ(list->FindById(oldId), nullptr);
    EXPECT_EQ(shown(), (QStringList{"Finished lately", "Ninety", "Ten"}));
    // Its group, which no entry has now, is offered nowhere.
    EXPECT_TRUE(list->Groups().isEmpty());
    EXPECT_EQ(form->cmbTodoGroups->findText(QStringLiteral("Old")), -1);
    EXPECT_EQ(form->cmbTodoInputLineGroup->findText(QStringLiteral("Old")), -1);

    // The keypad's plus and minus step by 25 within 0..100.
    grid->SelectSingleRow(rowOf(ninety));
    QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(ninety->Completion, 100);
    EXPECT_TRUE(ninety->Done);
    EXPECT_EQ(ninety->FinishDate, today);
    grid->SelectSingleRow(rowOf(ten));
    QTest::keyClick(grid, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(ten->Completion, 0);
    EXPECT_EQ(grid->Cell(col(todocol::Completion), rowOf(ten)).AsInteger(), 0);

    // The menu sets all selected rows.
    grid->SetRowSelected(rowOf(ninety), true);
    form->mnuRightTodoCompletion50->trigger();
    EXPECT_EQ(ninety->Completion, 50);
    EXPECT_FALSE(ninety->Done);
    EXPECT_EQ(ninety->FinishDate, 0);
    EXPECT_EQ(ten->Completion, 50);
    form->mnuRightTodoCompletion100->trigger();
    EXPECT_TRUE(ten->Done);
    EXPECT_TRUE(grid->Cell(col(todocol::Done), rowOf(ten)).AsBoolean());

    // The check box of the done column.
    grid->ToggleCheckBox(col(todocol::Done), rowOf(recent));
    EXPECT_FALSE(recent->Done);
    EXPECT_EQ(recent->Completion, 0);
    EXPECT_EQ(recent->FinishDate, 0);
    grid->ToggleCheckBox(col(todocol::Done), rowOf(recent));
    EXPECT_TRUE(recent->Done);
    EXPECT_EQ(recent->Completion, 100);
    EXPECT_EQ(recent->FinishDate, today);

    // Outside the to-do module the commands do nothing.
    form->ShowModule(form->tsRightNotes);
    form->mnuRightTodoCompletion0->trigger();
    EXPECT_EQ(ten->Completion, 100);
}

TEST_F(TodoViewTest, QuickEditStoresTheCellAndEndsWithItsEditor)
{
    TTodoListItem* report = add("Report", "Work");
    add("Other", "Home");
    refill();
    const int dialogs = withTodoDialog([](TdlgTodoEdit& dialog) { dialog.reject(); },
                                       [&] {
                                           selectCell(report, todocol::Subject);
                                           QTest::keyClick(grid, Qt::Key_F2);
                                           ASSERT_TRUE(form->FTodoQuickEdit);
                                           auto* editor = qobject_cast<QLineEdit*>(grid->CurrentEditor());
                                           ASSERT_NE(editor, nullptr);
                                           editor->setText(QStringLiteral("Annual report"));
                                           QTest::keyClick(editor, Qt::Key_Return);
                                           // The editor commits and closes on the next turn of the event
                                           // loop.
                                           QCoreApplication::processEvents();
                                       });
    EXPECT_EQ(dialogs, 0); // the Enter of the editor opens no dialog
    EXPECT_EQ(report->Subject, QStringLiteral("Annual report"));
    EXPECT_FALSE(form->FTodoQuickEdit);
    EXPECT_FALSE(grid->ColumnByName(QLatin1String(todocol::Subject))->Editing());
    EXPECT_TRUE(grid->ColumnByName(QLatin1String(todocol::Done))->Editing());

    // Escape drops the edit.
    selectCell(report, todocol::Subject);
    form->StartTodoQuickEdit();
    qobject_cast<QLineEdit*>(grid->CurrentEditor())->setText(QStringLiteral("Dropped"));
    QTest::keyClick(grid->CurrentEditor(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(report->Subject, QStringLiteral("Annual report"));
    EXPECT_FALSE(form->FTodoQuickEdit);

    // A group typed in another letter case takes the known spelling; the
    // entry that moves takes the colour of its new group.
    list->Items()[1]->GroupColor = clGreen;
    selectCell(report, todocol::Group);
    form->mnuRightTodoQuickEdit->trigger();
    auto* box = qobject_cast<QComboBox*>(grid->CurrentEditor());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 2);
    box->setEditText(QStringLiteral("home"));
    form->EndTodoQuickEdit();
    EXPECT_EQ(report->Group, QStringLiteral("Home"));
    EXPECT_EQ(report->GroupColor, clGreen);
    EXPECT_EQ(list->Groups(), QStringList{QStringLiteral("Home")});
    // Blanks around a typed group are dropped; blanks alone mean no group,
    // so the entry is found under the filter of entries without a group.
    for (const auto& [typed, group] : {std::pair{" home\t", "Home"}, std::pair{"   ", ""}}) {
        selectCell(report, todocol::Group);
        form->StartTodoQuickEdit();
        auto* groupBox = qobject_cast<QComboBox*>(grid->CurrentEditor());
        ASSERT_NE(groupBox, nullptr);
        groupBox->setEditText(QString::fromLatin1(typed));
        form->EndTodoQuickEdit();
        EXPECT_EQ(report->Group, QLatin1String(group)) << typed;
        EXPECT_EQ(grid->CellText(col(todocol::Group), rowOf(report)), QLatin1String(group));
    }
    form->cmbTodoGroups->setCurrentIndex(1);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Annual report")});
    form->cmbTodoGroups->setCurrentIndex(0);
    report->Group = QStringLiteral("Home");
    form->UpdateTodoRow(report);

    // Day 0 in the due-date editor means no due date.
    report->DueDate = today;
    form->UpdateTodoRow(report);
    selectCell(report, todocol::DueDate);
    form->StartTodoQuickEdit();
    auto* date = qobject_cast<QDateEdit*>(grid->CurrentEditor());
    ASSERT_NE(date, nullptr);
    date->setMinimumDate(QDate(1899, 12, 30));
    date->setDate(QDate(1899, 12, 30));
    form->EndTodoQuickEdit();
    EXPECT_EQ(report->DueDate, 0);

    // The done column and the note column take no quick edit.
    selectCell(report, todocol::Memo);
    form->StartTodoQuickEdit();
    EXPECT_FALSE(form->FTodoQuickEdit);
    EXPECT_FALSE(grid->IsEditing());
}

TEST_F(TodoViewTest, AnEmptyDueDateGetsADateInPlaceOnlyWhenOneIsChosen)
{
    // The editor of an empty due date starts on today for its calendar;
    // closing it untouched leaves the entry without a due date, and a date
    // stepped to, picked (today's too) or typed is taken.
    TTodoListItem* report = add("Report");
    TTodoListItem* other = add("Other");
    refill();
    struct Case
    {
        const char* name;
        std::function<void(QDateEdit&)> action;
        std::function<void()> close;
        TDateTime expected;
    };
    const auto endByAnotherRow = [&] { grid->SelectSingleRow(rowOf(other)); };
    const auto endByEnter = [&] {
        QTest::keyClick(grid->CurrentEditor(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    const std::vector<Case> cases = {
        {"untouched, another row selected", [](QDateEdit&) {}, endByAnotherRow, 0},
        {"untouched, Enter", [](QDateEdit&) {}, endByEnter, 0},
        {"untouched, quick edit ended", [](QDateEdit&) {}, [&] { form->EndTodoQuickEdit(); }, 0},
        {"today picked in the calendar",
         [](QDateEdit& date) { emit date.calendarWidget()->clicked(date.date()); }, endByEnter, today},
        {"stepped up a day", [](QDateEdit& date) { date.stepBy(1); }, endByEnter, today + 1},
        {"today typed",
         [](QDateEdit& date) {
             date.setFocus();
             date.setSelectedSection(date.sectionAt(0));
             QTest::keyClicks(&date, date.locale().toString(date.date(), date.displayFormat()));
         },
         endByEnter, today},
    };
    for (const Case& c : cases) {
        report->DueDate = 0;
        form->UpdateTodoRow(report);
        selectCell(report, todocol::DueDate);
        form->StartTodoQuickEdit();
        auto* date = qobject_cast<QDateEdit*>(grid->CurrentEditor());
        ASSERT_NE(date, nullptr) << c.name;
        EXPECT_EQ(date->date(), QDate(2024, 3, 11)) << c.name;
        c.action(*date);
        c.close();
        EXPECT_FALSE(grid->IsEditing()) << c.name;
        EXPECT_EQ(report->DueDate, c.expected) << c.name;
        EXPECT_EQ(grid->CellText(col(todocol::DueDate), rowOf(report)).isEmpty(), c.expected == 0) << c.name;
    }

    // A due date that is set stays as it is when its editor closes untouched.
    report->DueDate = today + 30;
    form->UpdateTodoRow(report);
    selectCell(report, todocol::DueDate);
    form->StartTodoQuickEdit();
    ASSERT_NE(qobject_cast<QDateEdit*>(grid->CurrentEditor()), nullptr);
    endByAnotherRow();
    EXPECT_EQ(report->DueDate, today + 30);
}

TEST_F(TodoViewTest, SavingEverythingTakesTheTextOfAnOpenCellIntoTheFile)
{
    TTodoListItem* report = add("Report", "Work");
    refill();
    for (bool startupComplete : {false, true}) {
        const QString typed = startupComplete ? QStringLiteral("Typed later") : QStringLiteral("Typed early");
        selectCell(report, todocol::Subject);
        form->StartTodoQuickEdit();
        auto* editor = qobject_cast<QLineEdit*>(grid->CurrentEditor());
        ASSERT_NE(editor, nullptr);
        editor->setText(typed);
        AAA.StartupComplete = startupComplete;
        form->SaveAll(false, false);
        EXPECT_FALSE(grid->IsEditing());
        EXPECT_FALSE(form->FTodoQuickEdit);
        EXPECT_EQ(report->Subject, typed);
        EXPECT_TRUE(testsupport::readBytes(list->FileName()).contains(typed.toUtf8())) << typed.toStdString();
    }
}

TEST_F(TodoViewTest, QuickEntryLineAddsTrimmedEntriesAndResets)
{
    TTodoListItem* home = add("Clean", "Home");
    home->GroupColor = clBlue;
    refill();
    form->activateWindow();
    form->dfTodoInputLine->setFocus();
    if (!form->dfTodoInputLine->text().isEmpty()) // no window activation on this platform
        form->PanelTodoInputLineEnter();
    EXPECT_TRUE(form->dfTodoInputLine->text().isEmpty());

    QTest::keyClicks(form->dfTodoInputLine, QStringLiteral("  Buy milk  "));
    QTest::keyClick(form->dfTodoInputLine, Qt::Key_Up);
    EXPECT_EQ(form->cmbTodoInputLinePriority->currentIndex(), 1);
    form->cmbTodoInputLineGroup->setEditText(QStringLiteral(" home "));
    QTest::keyClick(form->dfTodoInputLine, Qt::Key_Return);

    ASSERT_EQ(list->Items().Count(), 2);
    const TTodoListItem* milk = list->Items()[1];
    EXPECT_EQ(milk->Subject, QStringLiteral("Buy milk"));
    EXPECT_EQ(milk->GetPriority(), 1);
    EXPECT_EQ(milk->Group, QStringLiteral("Home"));
    EXPECT_EQ(milk->GroupColor, clBlue);
    EXPECT_EQ(form->SelectedTodo(), milk);
    EXPECT_TRUE(form->dfTodoInputLine->text().isEmpty());
    EXPECT_EQ(form->cmbTodoInputLinePriority->currentIndex(), 2);
    EXPECT_TRUE(form->cmbTodoInputLineGroup->currentText().isEmpty());
    EXPECT_TRUE(form->rbTodoShowAll->text().endsWith(QStringLiteral("  (2)")));

    // Blank text adds nothing; Down stops at low.
    QTest::keyClicks(form->dfTodoInputLine, QStringLiteral("   "));
    QTest::keyClick(form->dfTodoInputLine, Qt::Key_Return);
    EXPECT_EQ(list->Items().Count(), 2);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(form->cmbTodoInputLineGroup, Qt::Key_Down);
    EXPECT_EQ(form->cmbTodoInputLinePriority->currentIndex(), 3);

    // Escape empties the line and resets the priority.
    QTest::keyClicks(form->dfTodoInputLine, QStringLiteral("draft"));
    QTest::keyClick(form->dfTodoInputLine, Qt::Key_Escape);
    EXPECT_TRUE(form->dfTodoInputLine->text().isEmpty());
    EXPECT_EQ(form->cmbTodoInputLinePriority->currentIndex(), 2);

    // Leaving the line keeps a text typed but not entered; an empty line
    // shows the hint.
    form->dfTodoInputLine->setText(QStringLiteral("half typed"));
    form->PanelTodoInputLineExit();
    EXPECT_EQ(form->dfTodoInputLine->text(), QStringLiteral("half typed"));
    form->dfTodoInputLine->clear();
    form->PanelTodoInputLineExit();
    EXPECT_TRUE(form->dfTodoInputLine->text().endsWith(QStringLiteral(" (Ctrl+I)...")));
    // The hint is never taken for a subject.
    QTest::keyClick(form->dfTodoInputLine, Qt::Key_Return);
    EXPECT_EQ(list->Items().Count(), 2);
}

TEST_F(TodoViewTest, TextsLongerThanALineEditsDefaultLimitKeepEveryCharacter)
{
    // Longer than the 32,767 characters a line edit takes by default, in
    // several scripts and with characters outside the basic plane.
    QString longText;
    while (longText.size() < 40000)
        longText += QStringLiteral("Task \u03a9\u5b57\U0001F642 ");
    longText = longText.trimmed();
    TTodoListItem* item = add(longText, QStringLiteral("Work"));
    refill();

    // The entry dialog: a change of the priority alone keeps subject and group.
    withTodoDialog(
        [&](TdlgTodoEdit& dialog) {
            EXPECT_TRUE(dialog.dfSubject->text() == longText) << (dialog.dfSubject->text()).size();
            dialog.cmbGroup->setEditText(longText);
            dialog.cmbPriority->setCurrentIndex(3);
            dialog.accept();
        },
        [&] { form->EditTodo(item); });
    EXPECT_EQ(item->GetPriority(), 3);
    EXPECT_TRUE(item->Subject == longText) << (item->Subject).size();
    EXPECT_TRUE(item->Group == longText) << (item->Group).size();

    // The in-place editor, closed with Enter without a change.
    selectCell(item, todocol::Subject);
    form->StartTodoQuickEdit();
    auto* editor = qobject_cast<QLineEdit*>(grid->CurrentEditor());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->FTodoQuickEdit);
    EXPECT_TRUE(item->Subject == longText) << (item->Subject).size();

    // The quick-entry line takes pasted text whole.
    form->dfTodoInputLine->setFocus();
    if (!form->dfTodoInputLine->text().isEmpty())
        form->PanelTodoInputLineEnter();
    form->dfTodoInputLine->insert(QStringLiteral("New ") + longText);
    form->cmbTodoInputLineGroup->lineEdit()->insert(longText);
    QTest::keyClick(form->dfTodoInputLine, Qt::Key_Return);
    ASSERT_EQ(list->Items().Count(), 2);
    EXPECT_TRUE(list->Items()[1]->Subject == QStringLiteral("New ") + longText)
        << (list->Items()[1]->Subject).size();
    EXPECT_TRUE(list->Items()[1]->Group == longText) << (list->Items()[1]->Group).size();
}

TEST_F(TodoViewTest, EntryDialogAddsAndEditsAndRefusesABlankSubject)
{
    TTodoListItem* home = add("Clean", "Home");
    home->GroupColor = clTeal;
    refill();

    // OK with blanks only changes nothing.
    EXPECT_EQ(withTodoDialog(
                  [](TdlgTodoEdit& dialog) {
                      dialog.dfSubject->setText(QStringLiteral("   "));
                      dialog.accept();
                  },
                  [&] { form->ActionTodoNew->trigger(); }),
              1);
    EXPECT_EQ(list->Items().Count(), 1);

    // A new entry with a group filter chosen starts in that group.
    form->cmbTodoGroups->setCurrentIndex(form->cmbTodoGroups->findText(QStringLiteral("Home")));
    withTodoDialog(
        [](TdlgTodoEdit& dialog) {
            EXPECT_EQ(dialog.cmbGroup->currentText(), QStringLiteral("Home"));
            EXPECT_EQ(dialog.rzColorGroup->SelectedColor(), clTeal);
            dialog.dfSubject->setText(QStringLiteral("Plan trip"));
            dialog.cmbGroup->setEditText(QStringLiteral("Travel"));
            dialog.rzColorGroup->SetSelectedColor(clMaroon);
            dialog.cmbPriority->setCurrentIndex(0);
            dialog.dfCompletion->setValue(100);
            dialog.cbDueDate->setChecked(true);
            dialog.dfDueDate->setDate(QDate(2024, 3, 20));
            dialog.cbReminder->setChecked(true);
            dialog.dfReminderDate->setDate(QDate(2024, 3, 19));
            dialog.dfReminderTime->setTime(QTime(8, 15));
            dialog.PlusMemo1->setPlainText(QStringLiteral("line one\nline two"));
            dialog.accept();
        },
        [&] { form->ActionTodoNew->trigger(); });
    ASSERT_EQ(list->Items().Count(), 2);
    TTodoListItem* trip = list->Items()[1];
    EXPECT_EQ(trip->Subject, QStringLiteral("Plan trip"));
    EXPECT_EQ(trip->Group, QStringLiteral("Travel"));
    EXPECT_EQ(trip->GroupColor, clMaroon);
    EXPECT_EQ(trip->GetPriority(), 0);
    EXPECT_TRUE(trip->Done);
    EXPECT_EQ(trip->FinishDate, today);
    EXPECT_EQ(trip->DueDate, qvdt::Encode(2024, 3, 20));
    EXPECT_EQ(trip->ReminderDate, qvdt::Encode(2024, 3, 19, 8, 15));
    EXPECT_EQ(trip->Memo, QStringLiteral("line one\r\nline two"));
    EXPECT_GE(rowOf(trip), 0); // added whatever the filter
    EXPECT_TRUE(list->Groups().contains(QStringLiteral("Travel")));

    // Editing: the dialog shows the entry; below 100 % clears the finish
    // date, an unchecked due date removes it. Cancel changes nothing.
    withTodoDialog(
        [](TdlgTodoEdit& dialog) {
            dialog.dfSubject->setText(QStringLiteral("Changed"));
            dialog.reject();
        },
        [&] { form->EditTodo(trip); });
    EXPECT_EQ(trip->Subject, QStringLiteral("Plan trip"));
    withTodoDialog(
        [](TdlgTodoEdit& dialog) {
            EXPECT_EQ(dialog.dfSubject->text(), QStringLiteral("Plan trip"));
            EXPECT_TRUE(dialog.cbDueDate->isChecked());
            EXPECT_TRUE(dialog.dfDueDate->isEnabled());
            EXPECT_EQ(dialog.dfReminderTime->time(), QTime(8, 15));
            EXPECT_EQ(dialog.rzColorGroup->SelectedColor(), clMaroon);
            EXPECT_EQ(dialog.PlusMemo1->toPlainText(), QStringLiteral("line one\nline two"));
            dialog.dfCompletion->setValue(75);
            dialog.cbDueDate->setChecked(false);
            dialog.accept();
        },
        [&] { form->EditTodo(trip); });
    EXPECT_FALSE(trip->Done);
    EXPECT_EQ(trip->FinishDate, 0);
    EXPECT_EQ(trip->DueDate, 0);
    EXPECT_EQ(grid->Cell(col(todocol::Completion), rowOf(trip)).AsInteger(), 75);

    // A blank typed after the group name leaves the group's colour, and
    // that of its other entries, as it was.
    withTodoDialog(
        [](TdlgTodoEdit& dialog) {
            dialog.cmbGroup->setEditText(QStringLiteral("Home "));
            dialog.accept();
        },
        [&] { form->EditTodo(trip); });
    EXPECT_EQ(trip->Group, QStringLiteral("Home"));
    EXPECT_EQ(trip->GroupColor, clTeal);
    EXPECT_EQ(home->GroupColor, clTeal);
}

TEST_F(TodoViewTest, PriorityAndGroupCommandsActOnTheSelectedRows)
{
    TTodoListItem* a = add("A");
    TTodoListItem* b = add("B");
    TTodoListItem* c = add("C");
    TTodoListItem* work = add("Work item", "Work");
    work->GroupColor = clNavy;
    add("Blank group", "  ");
    refill();
    grid->SelectSingleRow(rowOf(a));
    grid->SetRowSelected(rowOf(b), true);

    form->mnuRightTodoPriorityUrgent->trigger();
    EXPECT_EQ(a->GetPriority(), 0);
    EXPECT_EQ(b->GetPriority(), 0);
    EXPECT_EQ(c->GetPriority(), 1);
    EXPECT_EQ(grid->Cell(col(todocol::Priority), rowOf(b)).AsInteger(), 0);
    form->mnuRightTodoPriorityLow->trigger();
    EXPECT_EQ(a->GetPriority(), 3);

    // The group submenu lists the groups that are not blank.
    emit form->mnuRightTodoGroup->aboutToShow();
    const QList<QAction*> items = form->mnuRightTodoGroup->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Work"));
    items[0]->trigger();
    EXPECT_EQ(a->Group, QStringLiteral("Work"));
    EXPECT_EQ(b->GroupColor, clNavy);
    EXPECT_EQ(grid->Cell(col(todocol::Group), rowOf(a)).AsString(), QStringLiteral("Work"));
    EXPECT_TRUE(c->Group.isEmpty());

    // Show the group of the selected entry, and back to all groups.
    grid->SelectSingleRow(rowOf(work));
    form->pbRightTodoShowGroupClick();
    EXPECT_EQ(form->cmbTodoGroups->currentText(), QStringLiteral("Work"));
    EXPECT_EQ(shown(), (QStringList{"A", "B", "Work item"}));
    EXPECT_EQ(form->SelectedTodo(), work);
    emit form->mnuRightTodo->aboutToShow();
    EXPECT_FALSE(form->pbRightTodoShowGroup->isVisible());
    EXPECT_TRUE(form->pbRightTodoRemoveGroupFilter->isVisible());
    form->pbRightTodoShowGroupClick();
    EXPECT_EQ(form->cmbTodoGroups->currentIndex(), 0);
    EXPECT_EQ(form->SelectedTodo(), work);
}

// The commands on the selected rows take one pass, however many rows are
// selected: 20,000 rows change at once without the window freezing (the
// limit leaves room for a busy machine; one pass takes milliseconds).
TEST_F(TodoViewTest, CommandsOnThousandsOfSelectedRowsTakeOnePass)
{
    QStringList groups;
    for (int i = 0; i < 20000; ++i) {
        TTodoListItem* item = list->Add();
        item->Subject = QStringLiteral("Entry %1").arg(i);
        item->Group = QStringLiteral("Group %1").arg(i % 40);
        groups << item->Group;
    }
    list->UpdateGroups(groups);
    refill();
    grid->SelectSingleRow(0);
    grid->selectAll();
    const std::function<void()> commands[] = {
        [&] { form->mnuRightTodoPriorityLow->trigger(); },
        [&] { form->mnuRightTodoCompletion50->trigger(); },
        [&] { form->SetSelectedTodosGroup(QStringLiteral("Group 7")); },
    };
    for (const auto& command : commands) {
        // Processor time, which waiting on a loaded machine leaves as it is.
        const testsupport::ThreadCpuTimer timer;
        command();
        EXPECT_LT(timer.elapsedMs(), 3000);
    }
    for (const TTodoListItem* item : list->Items()) {
        ASSERT_EQ(item->GetPriority(), 3);
        ASSERT_EQ(item->Completion, 50);
        ASSERT_EQ(item->Group, QStringLiteral("Group 7"));
    }
    EXPECT_EQ(list->Groups(), QStringList{QStringLiteral("Group 7")});
    EXPECT_EQ(grid->Cell(col(todocol::Group), grid->RowCount() - 1).AsString(), QStringLiteral("Group 7"));

    // Into the trash and back: the selected rows go in one removal.
    int removals = 0;
    QObject::connect(grid->model(), &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
    dialogs.queueAnswer(IDYES);
    form->ActionTodoDeleteExecute();
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_TRUE(form->rbTodoShowTrash->text().endsWith(QStringLiteral("  (20000)")));
    form->rbTodoShowTrash->click();
    grid->SelectSingleRow(0);
    grid->selectAll();
    removals = 0;
    dialogs.queueAnswer(IDYES);
    form->pbRightTodoRestoreFromTrashClick();
    EXPECT_EQ(removals, 1);
    for (const TTodoListItem* item : list->Items())
        ASSERT_FALSE(item->Deleted);
}

// Thousands of selected rows that a sort has scattered over the grid (one
// group chosen while sorted by group, then sorted by subject): the commands
// and the delete act on exactly those rows and take one pass, not seconds.
TEST_F(TodoViewTest, CommandsOnSelectedRowsScatteredByASortTakeOnePass)
{
    QStringList groups;
    for (int i = 0; i < 20000; ++i) {
        TTodoListItem* item = list->Add();
        item->Subject = QStringLiteral("Entry %1").arg((i * 7919) % 20000, 5, 10, QLatin1Char('0'));
        item->Group = QStringLiteral("Group %1").arg(i % 4);
        groups << item->Group;
    }
    list->UpdateGroups(groups);
    refill();
    grid->SortByColumn(col(todocol::Group), skAscending);
    grid->SelectSingleRow(0);
    grid->selectionModel()->select(QItemSelection(grid->model()->index(0, 0), grid->model()->index(4999, 0)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->SortByColumn(col(todocol::Subject), skAscending);
    ASSERT_GT(grid->selectionModel()->selection().size(), 1000); // scattered

    const std::function<void()> commands[] = {
        [&] { form->mnuRightTodoPriorityLow->trigger(); },
        [&] { form->mnuRightTodoCompletion50->trigger(); },
        [&] {
            dialogs.queueAnswer(IDYES);
            form->ActionTodoDeleteExecute();
        },
    };
    for (const auto& command : commands) {
        QElapsedTimer timer;
        timer.start();
        command();
        EXPECT_LT(timer.elapsed(), 3000);
    }
    EXPECT_EQ(grid->RowCount(), 15000);
    for (const TTodoListItem* item : list->Items()) {
        const bool chosen = item->Group == QStringLiteral("Group 0");
        ASSERT_EQ(item->Deleted, chosen);
        ASSERT_EQ(item->GetPriority(), chosen ? 3 : 1);
        ASSERT_EQ(item->Completion, chosen ? 50 : 0);
    }
}

// The group filter's first item "*" stands for all groups; a group of that
// very name is a group like any other.
TEST_F(TodoViewTest, AGroupNamedStarIsChosenLikeAnyOtherGroup)
{
    TTodoListItem* star = add("Starred", "*");
    add("Work item", "Work");
    add("No group");
    refill();
    // "*", the empty item, then the names: "*" and "Work".
    ASSERT_EQ(form->cmbTodoGroups->count(), 4);
    const int starIndex = 2;
    ASSERT_EQ(form->cmbTodoGroups->itemText(starIndex), QStringLiteral("*"));
    form->cmbTodoGroups->setCurrentIndex(starIndex);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Starred")});
    // A change that refills the group lists keeps the filter.
    grid->SelectSingleRow(rowOf(star));
    form->mnuRightTodoPriorityLow->trigger();
    EXPECT_EQ(form->cmbTodoGroups->currentIndex(), starIndex);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Starred")});

    // Show the group of the selected entry, from all groups.
    form->cmbTodoGroups->setCurrentIndex(0);
    grid->SelectSingleRow(rowOf(star));
    form->pbRightTodoShowGroupClick();
    EXPECT_EQ(form->cmbTodoGroups->currentIndex(), starIndex);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Starred")});
    // The entries without a group are the empty item.
    form->cmbTodoGroups->setCurrentIndex(0);
    grid->SelectSingleRow(grid->FindRowByItemId(list->Items()[2]->Id()));
    form->pbRightTodoShowGroupClick();
    EXPECT_EQ(form->cmbTodoGroups->currentIndex(), 1);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("No group")});
}

TEST_F(TodoViewTest, AFilteredGroupWhoseLastEntryMovesAwayGivesTheViewOfAllGroups)
{
    // Each way the only entry of the filtered group "Work" can change group.
    const std::vector<std::pair<const char*, std::function<void(TTodoListItem*)>>> moves = {
        {"dialog",
         [&](TTodoListItem* item) {
             withTodoDialog(
                 [](TdlgTodoEdit& dialog) {
                     dialog.cmbGroup->setEditText(QStringLiteral("Home"));
                     dialog.accept();
                 },
                 [&] { form->EditTodo(item); });
         }},
        {"in place",
         [&](TTodoListItem* item) {
             selectCell(item, todocol::Group);
             form->StartTodoQuickEdit();
             auto* box = qobject_cast<QComboBox*>(grid->CurrentEditor());
             ASSERT_NE(box, nullptr);
             box->setEditText(QStringLiteral("home"));
             QTest::keyClick(box, Qt::Key_Return);
             QCoreApplication::processEvents();
         }},
        {"group command", [&](TTodoListItem*) { form->SetSelectedTodosGroup(QStringLiteral("Home")); }},
    };
    for (const auto& [how, move] : moves) {
        SCOPED_TRACE(how);
        list->Clear();
        TTodoListItem* report = add("Report", "Work");
        add("Buy milk", "Home");
        add("Call Bob");
        refill();
        form->cmbTodoGroups->setCurrentIndex(form->cmbTodoGroups->findText(QStringLiteral("Work")));
        ASSERT_EQ(shown(), QStringList{QStringLiteral("Report")});
        grid->SelectSingleRow(rowOf(report));

        move(report);
        EXPECT_EQ(report->Group, QStringLiteral("Home"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return grid->RowCount() == 3; }));
        EXPECT_EQ(form->cmbTodoGroups->currentIndex(), 0);
        EXPECT_FALSE(isYellow(form->cmbTodoGroups));
        EXPECT_EQ(shown(), (QStringList{"Buy milk", "Call Bob", "Report"}));
        EXPECT_TRUE(form->cmbTodoInputLineGroup->currentText().isEmpty());
        EXPECT_EQ(form->SelectedTodo(), report);
        EXPECT_FALSE(form->FTodoQuickEdit);
    }
}

TEST_F(TodoViewTest, DeleteMovesToTheTrashUntilTheProgramEnds)
{
    TTodoListItem* keep = add("Keep");
    TTodoListItem* gone = add("Gone");
    refill();
    grid->SelectSingleRow(rowOf(gone));

    dialogs.queueAnswer(IDNO);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_FALSE(gone->Deleted);
    dialogs.queueAnswer(IDYES);
    form->pbTodoDelete->trigger();
    EXPECT_TRUE(gone->Deleted);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Keep")});
    EXPECT_TRUE(form->rbTodoShowTrash->text().endsWith(QStringLiteral("  (1)")));

    // Restore from the trash.
    form->rbTodoShowTrash->click();
    grid->SelectSingleRow(0);
    emit form->mnuRightTodo->aboutToShow();
    EXPECT_TRUE(form->pbRightTodoRestoreFromTrash->isVisible());
    EXPECT_FALSE(form->pbRightTodoDelete->isVisible());
    // The trash takes no new entry, by no road.
    EXPECT_FALSE(form->pbTodoNew->isEnabled());
    EXPECT_FALSE(form->pbRightTodoNew->isEnabled());
    const int newDialogs = withTodoDialog(
        [](TdlgTodoEdit& dialog) {
            dialog.dfSubject->setText(QStringLiteral("Typed in the trash"));
            dialog.accept();
        },
        [&] {
            form->pbRightTodoNew->trigger();
            form->ActionNewTabExecute(); // Ctrl+N
        });
    EXPECT_EQ(newDialogs, 0);
    EXPECT_EQ(list->Items().Count(), 2);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Gone")});
    // An entry made from a note's popup while the trash is shown is no row
    // of the trash.
    withTodoDialog([](TdlgTodoEdit& dialog) { dialog.accept(); },
                   [&] { form->NewTodo(QStringLiteral("From a note")); });
    ASSERT_EQ(list->Items().Count(), 3);
    EXPECT_FALSE(list->Items()[2]->Deleted);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Gone")});
    EXPECT_TRUE(form->rbTodoShowTrash->text().endsWith(QStringLiteral("  (1)")));
    dialogs.queueAnswer(IDYES);
    form->pbRightTodoRestoreFromTrash->trigger();
    EXPECT_FALSE(gone->Deleted);
    EXPECT_TRUE(shown().isEmpty());

    // An entry in the trash is not written.
    form->rbTodoShowAll->click();
    grid->SelectSingleRow(rowOf(gone));
    dialogs.queueAnswer(IDYES);
    form->ActionTodoDeleteExecute();
    form->SaveOrganizerLists();
    const QByteArray file = testsupport::readBytes(list->FileName());
    EXPECT_TRUE(file.contains("<subject>Keep</subject>"));
    EXPECT_FALSE(file.contains("Gone"));
    EXPECT_TRUE(file.contains("From a note"));
    EXPECT_TRUE(keep);
}

TEST_F(TodoViewTest, RowFormattingAndTheNoteHint)
{
    TTodoListItem* due = add("Due today", "Work");
    due->DueDate = today;
    due->GroupColor = clPurple;
    TTodoListItem* later = add("Due later");
    later->DueDate = today + 3;
    TTodoListItem* done = add("Done", QString(), true);
    done->DueDate = today - 2;
    done->Memo = QString(1200, QLatin1Char('x'));
    form->cbTodoHideCompleted->setChecked(false);
    refill();
    grid->ClearSelection();

    auto format = [&](const TTodoListItem* item, const char* column) {
        TColor color = clWindowText;
        int style = 0;
        form->NextGridTodo1CellFormating(col(column), rowOf(item), color, style);
        return std::pair{color, style};
    };
    EXPECT_EQ(format(due, todocol::Subject), std::pair(clRed, int(fsBold)));
    EXPECT_EQ(format(due, todocol::Group), std::pair(clPurple, int(fsBold)));
    EXPECT_EQ(format(later, todocol::Subject), std::pair(clWindowText, 0));
    EXPECT_EQ(format(done, todocol::Subject), std::pair(clGrayText, int(fsStrikeOut)));
    grid->SelectSingleRow(rowOf(due));
    EXPECT_EQ(format(due, todocol::Subject), std::pair(clWindowText, int(fsBold)));
    EXPECT_EQ(format(due, todocol::Group), std::pair(clWindowText, int(fsBold)));
    form->rbTodoShowCompleted->click();
    EXPECT_EQ(format(done, todocol::Subject), std::pair(clGrayText, 0));

    QString hint;
    bool delayed = true;
    form->NextGridTodo1AAA_OnBeforeQVHint(col(todocol::Memo), rowOf(done), hint, delayed);
    EXPECT_EQ(hint, QString(1000, QLatin1Char('x')) + QStringLiteral("\r\n......."));
    EXPECT_FALSE(delayed);
}

TEST_F(TodoViewTest, NoteFieldEditsTheSelectedEntryInPlace)
{
    TTodoListItem* first = add("First");
    TTodoListItem* second = add("Second");
    second->Memo = QStringLiteral("kept\r\nnote");
    refill();
    form->mnuTodoShowNoteField->trigger();
    ASSERT_TRUE(form->PanelTodoMemo->isVisible());

    grid->SelectSingleRow(rowOf(first));
    EXPECT_TRUE(form->PlusMemoTodo->isEnabled());
    EXPECT_FALSE(form->PlusMemoTodo->isReadOnly());
    const quint64 generation = grid->RefillGeneration();
    form->PlusMemoTodo->setFocus();
    QTest::keyClicks(form->PlusMemoTodo, QStringLiteral("abc"));
    QTest::keyClick(form->PlusMemoTodo, Qt::Key_Return);
    QTest::keyClicks(form->PlusMemoTodo, QStringLiteral("d"));
    EXPECT_EQ(first->Memo, QStringLiteral("abc\r\nd"));
    EXPECT_EQ(grid->Cell(col(todocol::Memo), rowOf(first)).AsInteger(), 0);
    EXPECT_EQ(grid->RefillGeneration(), generation); // no refill per key

    grid->SelectSingleRow(rowOf(second));
    EXPECT_EQ(form->PlusMemoTodo->toPlainText(), QStringLiteral("kept\nnote"));
    EXPECT_EQ(first->Memo, QStringLiteral("abc\r\nd"));
    form->PlusMemoTodo->selectAll();
    QTest::keyClick(form->PlusMemoTodo, Qt::Key_Delete);
    EXPECT_TRUE(second->Memo.isEmpty());
    EXPECT_EQ(grid->Cell(col(todocol::Memo), rowOf(second)).AsInteger(), -1);

    // Without a selected row the field is empty, read-only and disabled.
    grid->ClearSelection();
    form->ShowTodoNote();
    EXPECT_TRUE(form->PlusMemoTodo->toPlainText().isEmpty());
    EXPECT_TRUE(form->PlusMemoTodo->isReadOnly());
    EXPECT_FALSE(form->PlusMemoTodo->isEnabled());
    EXPECT_EQ(first->Memo, QStringLiteral("abc\r\nd"));

    // Escape in the field closes it.
    grid->SelectSingleRow(rowOf(first));
    QTest::keyClick(form->PlusMemoTodo, Qt::Key_Escape);
    EXPECT_FALSE(form->mnuTodoShowNoteField->isChecked());
    EXPECT_FALSE(form->PanelTodoMemo->isVisible());
}

TEST_F(TodoViewTest, NoteFieldStaysBelowAGridOfAtLeast150Pixels)
{
    form->resize(900, 700);
    form->mnuTodoShowNoteField->trigger();
    QWidget* panel = form->PanelTodo;
    ASSERT_GT(panel->height(), 300);
    const int splitterHeight = form->NxSplitterTodo->height();
    // The splitter dragged to 100 pixels from the top of the panel.
    form->PanelTodoMemo->setFixedHeight(
        TodoNoteFieldHeightForSplitter(panel->height(), 100, splitterHeight, 50));
    form->NxSplitterTodoMoved();
    EXPECT_EQ(form->PanelTodoMemo->y(), 150);
    EXPECT_EQ(form->PanelTodoMemo->height(), panel->height() - 150);
    EXPECT_EQ(form->NxSplitterTodo->y() + splitterHeight, 150);
    EXPECT_EQ(grid->height(), 150 - splitterHeight);
}

TEST_F(TodoViewTest, ReminderWindowEditsATodoRow)
{
    TTodoListItem* todo = add("Dentist");
    refill();
    CreateReminderWindow();
    TdlgReminder* window = ReminderWindows->dlgReminder;
    TReminderRow row;
    row.Kind = QStringLiteral("todo");
    row.Text = todo->Subject;
    row.ItemId = todo->Id();
    window->Rows()->AddRow(row);
    window->ngReminder->selectRow(0);

    const int shownDialogs = withTodoDialog(
        [](TdlgTodoEdit& dialog) {
            EXPECT_EQ(dialog.dfSubject->text(), QStringLiteral("Dentist"));
            dialog.dfSubject->setText(QStringLiteral("Dentist at 3"));
            dialog.accept();
        },
        [&] { window->pbEditClick(); });
    EXPECT_EQ(shownDialogs, 1);
    EXPECT_EQ(todo->Subject, QStringLiteral("Dentist at 3"));
    EXPECT_EQ(grid->CellText(col(todocol::Subject), rowOf(todo)), QStringLiteral("Dentist at 3"));
    EXPECT_EQ(window->Rows()->Row(0).Text, QStringLiteral("Dentist at 3"));
    EXPECT_TRUE(dialogs.messages().isEmpty()); // no "not available" message
    FreeReminderWindow();
}

TEST_F(TodoViewTest, AReminderShownWhileTheDialogIsOpenComesOnlyOnce)
{
    TTodoListItem* todo = add("Dentist");
    todo->ReminderDate = qvdt::Encode(2024, 3, 11, 10, 30);
    refill();

    // The clock shows the reminder while the dialog is open and clears it;
    // OK with the reminder fields as they were shown keeps it cleared.
    withTodoDialog(
        [&](TdlgTodoEdit& dialog) {
            EXPECT_TRUE(dialog.cbReminder->isChecked());
            todo->ReminderDate = 0;
            dialog.dfSubject->setText(QStringLiteral("Dentist at 3"));
            dialog.accept();
        },
        [&] { form->EditTodo(todo); });
    EXPECT_EQ(todo->Subject, QStringLiteral("Dentist at 3"));
    EXPECT_EQ(todo->ReminderDate, 0);

    // A reminder the person set in the dialog is written whatever happened meanwhile.
    todo->ReminderDate = qvdt::Encode(2024, 3, 11, 10, 30);
    withTodoDialog(
        [&](TdlgTodoEdit& dialog) {
            todo->ReminderDate = 0;
            dialog.dfReminderTime->setTime(QTime(11, 45));
            dialog.accept();
        },
        [&] { form->EditTodo(todo); });
    EXPECT_EQ(todo->ReminderDate, qvdt::Encode(2024, 3, 11, 11, 45));
}

// The columns chosen in the View menu come back after a restart, the
// finish-date column too; the completed view shows that column for itself,
// which a restart does not carry into the view of all entries.
TEST_F(TodoViewTest, ColumnsChosenInTheViewMenuComeBackAfterARestart)
{
    add("Entry");
    refill();
    auto finishShown = [](TfrmMain& window) {
        return window.NextGridTodo1->ColumnByName(QLatin1String(todocol::FinishDate))->Visible();
    };
    auto restart = [&] {
        form->SaveAll(false, false);
        form.reset();
        form = createWindow();
        showAndStart(*form);
        form->ShowModule(form->tsRightTodo);
    };
    const struct
    {
        const char* name;
        bool chooseFinish;  // checked in the View menu
        bool completedView; // the view shown when the program ends
        bool shownAfterwards;
    } cases[] = {
        {"finish date chosen", true, false, true},
        {"finish date chosen, ended in the completed view", true, true, true},
        {"only the completed view showed it", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        emit form->mnuTodoColumns->aboutToShow();
        if (form->mnuTodoShowColumnFinished->isChecked() != c.chooseFinish)
            form->mnuTodoShowColumnFinished->trigger();
        // The group column hidden too: every other column keeps its choice.
        emit form->mnuTodoColumns->aboutToShow();
        if (form->mnuTodoShowColumnGroup->isChecked())
            form->mnuTodoShowColumnGroup->trigger();
        ASSERT_EQ(finishShown(*form), c.chooseFinish);
        if (c.completedView) {
            form->rbTodoShowCompleted->click();
            ASSERT_TRUE(finishShown(*form));
        }
        restart();
        EXPECT_TRUE(form->rbTodoShowAll->isChecked());
        EXPECT_EQ(finishShown(*form), c.shownAfterwards);
        EXPECT_FALSE(form->NextGridTodo1->ColumnByName(QLatin1String(todocol::Group))->Visible());
        emit form->mnuTodoColumns->aboutToShow();
        EXPECT_EQ(form->mnuTodoShowColumnFinished->isChecked(), c.shownAfterwards);
    }
}

TEST_F(TodoViewTest, DateColumnsShowOverdueDatesWholeWithTheirYear)
{
    auto restart = [&](bool save) {
        if (save)
            form->SaveAll(false, false);
        form.reset();
        form = createWindow();
        showAndStart(*form);
        form->ShowModule(form->tsRightTodo);
        grid = form->NextGridTodo1;
        list = form->FTodoList;
    };
    // The text of a cell fits when it is narrower than the cell between its
    // margins, in the font the cell is painted in.
    auto fits = [&](const char* name, int row, bool bold) {
        const TNxColumn* column = grid->ColumnByName(QLatin1String(name));
        QFont font = column->Font();
        font.setBold(bold);
        const int margin = qMax(column->Padding(), ScaleToDpi(2));
        const QString text = grid->CellText(col(name), row);
        return QFontMetrics(font).horizontalAdvance(text) <
               grid->CellRect(col(name), row).width() - 2 * margin;
    };
    // The locale of the other tests comes back however this one ends.
    struct LocaleGuard
    {
        const QLocale saved;
        ~LocaleGuard() { QLocale::setDefault(saved); }
    } guard;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        restart(false);
        // Overdue (bold and red) in every month, finished on the same days
        // of the year before and kept that long.
        AAA.DeleteTodosAfterDays = 9999;
        for (int month = 1; month <= 12; ++month) {
            TTodoListItem* item = add(QStringLiteral("Due in month %1").arg(month));
            item->DueDate = qvdt::Encode(2023, month, 28);
            item->FinishDate = item->DueDate;
        }
        refill();
        form->mnuTodoShowColumnFinished->setChecked(true);
        form->FillTodoGrid();
        ASSERT_EQ(grid->RowCount(), 12);
        for (int row = 0; row < grid->RowCount(); ++row) {
            EXPECT_TRUE(fits(todocol::DueDate, row, true))
                << grid->CellText(col(todocol::DueDate), row).toStdString();
            EXPECT_TRUE(fits(todocol::FinishDate, row, true))
                << grid->CellText(col(todocol::FinishDate), row).toStdString();
        }
    }

    // A width the person chose stays after a restart, however narrow.
    TNxColumn* due = grid->ColumnByName(QLatin1String(todocol::DueDate));
    due->SetWidth(ScaleToDpi(50));
    restart(true);
    EXPECT_EQ(grid->ColumnByName(QLatin1String(todocol::DueDate))->Width(), ScaleToDpi(50));
}

// A cell being edited in place while a header click sorts the rows goes
// into its own entry, and later edits reach the entry of the row they hit.
TEST_F(TodoViewTest, ACellEditedWhileTheRowsAreSortedGoesIntoItsOwnEntry)
{
    TTodoListItem* a = add("Alpha");
    TTodoListItem* b = add("Beta");
    TTodoListItem* c = add("Gamma\nsecond line");
    a->SetPriority(3);
    b->SetPriority(0);
    c->SetPriority(1);
    refill();
    selectCell(a, todocol::Subject);
    form->StartTodoQuickEdit();
    auto* editor = qobject_cast<QLineEdit*>(grid->CurrentEditor());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Alpha changed"));
    {
        QHeaderView* header = grid->horizontalHeader();
        const int section = col(todocol::Priority);
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, 5));
    }
    EXPECT_EQ(grid->RowItemId(0), b->Id());
    QCoreApplication::processEvents();
    form->EndTodoQuickEdit();
    EXPECT_EQ(a->Subject, QStringLiteral("Alpha changed"));
    EXPECT_EQ(b->Subject, QStringLiteral("Beta"));
    EXPECT_EQ(c->Subject, QStringLiteral("Gamma\nsecond line"));
    // A subject with a line break (from the file) opened in place and left
    // as it is stays whole.
    selectCell(c, todocol::Subject);
    form->StartTodoQuickEdit();
    editor = qobject_cast<QLineEdit*>(grid->CurrentEditor());
    ASSERT_NE(editor, nullptr);
    form->EndTodoQuickEdit();
    EXPECT_EQ(c->Subject, QStringLiteral("Gamma\nsecond line"));
    // The done box of a row the sort has moved marks that row's entry.
    grid->ToggleCheckBox(col(todocol::Done), rowOf(b));
    EXPECT_TRUE(b->Done);
    EXPECT_FALSE(a->Done);
    EXPECT_FALSE(c->Done);
}

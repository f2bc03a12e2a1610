// The calendar and contacts modules of a started main window: new entries
// from a view's selection and without one, a repeated series, the table and
// the side list after each change, deleting one occurrence or a series
// (also cancelled) with no line left on a deleted entry, generated birthday
// entries, the contact commands, and the reminder window's edit hooks.
#include "../mainwindow/test_main_support.h"

#include "QVNextGrid.h"
#include "QVVTree.h"
#include "SPDay.h"
#include "SPMonth.h"
#include "SPYear.h"
#include "dlg_PlannerEdit.h"
#include "dlg_adredit.h"
#include "dlg_wecker_edit.h"
#include "main_timer_windows.h"
#include "uAdr.h"
#include "uPlanner.h"
#include "uPlannerSeries.h"

#include "QVCheckBox.h"
#include "QVRadioButton.h"
#include "myTaskDialog.h"
#include "mytranstext.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextCharFormat>
#include <QTextDocument>

#include <functional>

namespace {

TDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return qvdt::Encode(y, m, d, h, min);
}

class CalendarViewTest : public maintest::MainWindowTest
{
protected:
    ScriptedTaskDialogProvider tasks;
    ScopedTaskDialogProvider installedTasks{&tasks};
    // What the test does in the dialog the command opens.
    std::function<void(QDialog&)> inDialog;
    QStringList dialogsRun;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Monday 4 March 2024 (a leap year), 09:30.
        qvdt::SetClock([] { return QDateTime(QDate(2024, 3, 4), QTime(9, 30)); });
        SetOrganizerDialogRunner([this](QDialog& dialog) {
            dialogsRun << QString::fromLatin1(dialog.metaObject()->className());
            dialog.show();
            if (inDialog)
                inDialog(dialog);
            dialog.hide();
            return dialog.result();
        });
    }

    void TearDown() override
    {
        SetOrganizerDialogRunner(nullptr);
        FreeReminderWindow();
        qvdt::ResetClock();
        MainWindowTest::TearDown();
    }

    std::unique_ptr<TfrmMain> startInModule(QWidget* TfrmMain::*page)
    {
        auto form = createWindow();
        showAndStart(*form);
        form->ShowModule((*form).*page);
        return form;
    }

    // The entry dialog's answer: a subject, optionally a weekly series.
    void answerEntry(const QString& subject, int weeklyCount = 0)
    {
        inDialog = [subject, weeklyCount](QDialog& dialog) {
            auto& editor = static_cast<TdlgPlannerEdit&>(dialog);
            editor.TitleEdit->setText(subject);
            if (weeklyCount > 0) {
                editor.cbRepeatTask->click();
                editor.rbRepeatWeekly->setChecked(true);
                editor.dfRepeatEndAfter->setValue(weeklyCount);
            }
            editor.OKBtnClick();
        };
    }

    static QStringList tableSubjects(TfrmMain& form)
    {
        QStringList result;
        TQVNextGrid* grid = form.NextGridPlanner1;
        for (int row = 0; row < grid->RowCount(); ++row)
            result << grid->CellText(grid->ColumnIndex(QStringLiteral("colPlannerSubject")), row);
        return result;
    }

    // Every line of the side list as text; lines linked to an entry that
    // the source no longer holds fail the test.
    static QStringList sideList(TfrmMain& form)
    {
        QStringList result;
        for (TQVVTreeItem* item = form.qvtPlanner->FirstItem(); item;
             item = form.qvtPlanner->NextItem(item)) {
            if (item->Data != 0) {
                EXPECT_NE(form.SPPlannerSource1->FindById(item->Data), nullptr)
                    << item->CellText(0).toStdString();
            }
            result << item->CellText(0);
        }
        return result;
    }

    // A contact "Lee" whose first date is Ann's birthday, 5 March 1990.
    static TAdrItem* addLeeWithAnnsBirthday(TfrmMain& form)
    {
        TAdrItem* contact = form.FAdrList->Add();
        contact->Name = QStringLiteral("Lee");
        contact->Birthday1Name = QStringLiteral("Ann");
        contact->Birthday1Date = at(1990, 3, 5);
        return contact;
    }

    // The generated entries of the source, sorted: the day and the first
    // line of the subject.
    static QStringList generatedEntries(TfrmMain& form)
    {
        QStringList generated;
        for (int i = 0; i < form.SPPlannerSource1->Count(); ++i) {
            const TSPPlanItem* entry = form.SPPlannerSource1->Items(i);
            if (PlannerItemOf(entry)->Generated)
                generated << qvdt::ToDate(entry->StartTime()).toString(Qt::ISODate) + QLatin1Char(' ') +
                                 PlannerItemOf(entry)->Subject.section(QStringLiteral("\r\n"), 0, 0);
        }
        generated.sort();
        return generated;
    }

    static void expectNoStaleRows(TfrmMain& form)
    {
        for (int row = 0; row < form.NextGridPlanner1->RowCount(); ++row)
            EXPECT_NE(form.SPPlannerSource1->FindById(form.NextGridPlanner1->RowItemId(row)), nullptr);
        sideList(form);
    }

    static void selectRows(TfrmMain& form, const QStringList& subjects)
    {
        TQVNextGrid* grid = form.NextGridPlanner1;
        grid->ClearSelection();
        const int column = grid->ColumnIndex(QStringLiteral("colPlannerSubject"));
        bool first = true;
        for (int row = 0; row < grid->RowCount(); ++row) {
            if (!subjects.contains(grid->CellText(column, row)))
                continue;
            if (first)
                grid->SetSelectedRow(row);
            grid->SetRowSelected(row, true);
            first = false;
        }
    }
};

TEST_F(CalendarViewTest, NewEntriesShowInTheTableAndTheSideList)
{
    auto form = startInModule(&TfrmMain::tsRightCalendar);
    ASSERT_TRUE(form->IsCalendarModule());
    ASSERT_EQ(form->FPlannerView, form->SPWeekPlanner1);

    // Monday 10:00 to 11:00 in the week view.
    form->SPWeekPlanner1->SetSelection(TSPCellRect{0, 20, 0, 21});
    answerEntry(QStringLiteral("Dentist"));
    form->ActionPlannerNew->trigger();
    // Edit without a selected entry makes a new one too (here all-day).
    form->SPWeekPlanner1->ClearSelection();
    form->SPWeekPlanner1->SetSelection(TSPCellRect{1, -1, 1, -1});
    answerEntry(QStringLiteral("Conference"));
    form->ActionPlannerEdit->trigger();
    EXPECT_EQ(dialogsRun,
              (QStringList{QStringLiteral("TdlgPlannerEdit"), QStringLiteral("TdlgPlannerEdit")}));

    // The table page: no view, so a new entry is an all-day entry of today;
    // then a weekly series of three.
    form->ActionSelectTable->trigger();
    ASSERT_EQ(form->FPlannerView, nullptr);
    answerEntry(QStringLiteral("Holiday"));
    form->ActionPlannerNew->trigger();
    answerEntry(QStringLiteral("Choir"), 3);
    form->ActionPlannerNew->trigger();

    form->FillPlannerTable();
    QStringList subjects = tableSubjects(*form);
    subjects.sort();
    EXPECT_EQ(subjects.join(QLatin1Char(',')).toStdString(), "Choir,Choir,Choir,Conference,Dentist,Holiday");
    // Images: a single entry 0, an occurrence of a series 1; times only for
    // timed entries.
    TQVNextGrid* grid = form->NextGridPlanner1;
    for (int row = 0; row < grid->RowCount(); ++row) {
        const QString subject = grid->CellText(grid->ColumnIndex(QStringLiteral("colPlannerSubject")), row);
        SCOPED_TRACE(subject.toStdString());
        EXPECT_EQ(grid->Cell(QStringLiteral("colPlannerImage"), row).AsInteger(),
                  subject == QLatin1String("Choir") ? 1 : 0);
        EXPECT_EQ(grid->CellText(grid->ColumnIndex(QStringLiteral("colPlannerStartTime")), row).isEmpty(),
                  subject != QLatin1String("Dentist"));
    }

    const QStringList lines = sideList(*form);
    EXPECT_TRUE(lines.contains(QStringLiteral("Today (3)"))) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("10:00 Dentist")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Holiday")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Tomorrow (1)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Conference")));

    // Every view finds the new entries in its period.
    TSPPlanItem* dentist = nullptr;
    for (int i = 0; i < form->SPPlannerSource1->Count(); ++i) {
        if (PlannerItemOf(form->SPPlannerSource1->Items(i))->Subject == QLatin1String("Dentist"))
            dentist = form->SPPlannerSource1->Items(i);
    }
    ASSERT_NE(dentist, nullptr);
    EXPECT_EQ(dentist->StartTime(), at(2024, 3, 4, 10));
    form->ActionSelectDay->trigger();
    EXPECT_NE(form->SPDayPlanner1->FindDisplayItem(dentist, 0, 20), nullptr);
    form->ActionSelectMonth->trigger();
    EXPECT_TRUE(form->SPMonthPlanner1->IsItemVisible(dentist));
    form->ActionSelectYear->trigger();
    EXPECT_TRUE(form->SPYearPlanner1->IsItemVisible(dentist));
}

TEST_F(CalendarViewTest, DeletingOccurrencesAndSeriesRefillsTheTableAndTheSideList)
{
    auto form = startInModule(&TfrmMain::tsRightCalendar);
    form->ActionSelectTable->trigger();
    answerEntry(QStringLiteral("Choir"), 4);
    form->ActionPlannerNew->trigger();
    answerEntry(QStringLiteral("Single"));
    form->ActionPlannerNew->trigger();
    form->FillPlannerTable();
    ASSERT_EQ(form->NextGridPlanner1->RowCount(), 5);

    // Cancel in the series question: the single entry went first (rows are
    // visited from the last), the series stays; nothing refers to the
    // deleted entry.
    form->NextGridPlanner1->SortByColumn(
        form->NextGridPlanner1->ColumnIndex(QStringLiteral("colPlannerSubject")), skAscending);
    selectRows(*form, {QStringLiteral("Single"), QStringLiteral("Choir")});
    dialogs.queueAnswer(IDYES);
    tasks.queueCancel();
    form->ActionPlannerDelete->trigger();
    EXPECT_EQ(form->SPPlannerSource1->Count(), 4);
    EXPECT_EQ(tableSubjects(*form).count(QStringLiteral("Choir")), 4);
    EXPECT_FALSE(tableSubjects(*form).contains(QStringLiteral("Single")));
    expectNoStaleRows(*form);

    // One occurrence only: asked once, the others stay.
    form->NextGridPlanner1->SelectSingleRow(0);
    dialogs.queueAnswer(IDYES);
    tasks.queueChoice(2);
    form->ActionPlannerDelete->trigger();
    ASSERT_EQ(tasks.requests().size(), 2);
    EXPECT_EQ(tasks.requests()[1].text, QStringLiteral("\"Choir\""));
    EXPECT_EQ(form->SPPlannerSource1->Count(), 3);
    EXPECT_EQ(form->NextGridPlanner1->RowCount(), 3);
    expectNoStaleRows(*form);

    // No is no.
    form->NextGridPlanner1->SelectSingleRow(0);
    dialogs.queueAnswer(IDNO);
    form->ActionPlannerDelete->trigger();
    EXPECT_EQ(form->SPPlannerSource1->Count(), 3);

    // The whole series, from one selected row.
    form->NextGridPlanner1->SelectSingleRow(1);
    dialogs.queueAnswer(IDYES);
    tasks.queueChoice(1);
    form->ActionPlannerDelete->trigger();
    EXPECT_EQ(form->SPPlannerSource1->Count(), 0);
    EXPECT_EQ(form->NextGridPlanner1->RowCount(), 0);
    EXPECT_EQ(sideList(*form), QStringList{QStringLiteral("Today")});
}

TEST_F(CalendarViewTest, TheSeriesQuestionShowsTheSubjectAsItStands)
{
    auto form = createWindow();
    for (const QString& subject :
         {QStringLiteral("Review <b>x</b> & <i>y"), QStringLiteral("a<p>b &lt;c&gt; &amp;")}) {
        tasks.queueCancel();
        form->AskDeleteSeries(subject);
        QTextDocument shown;
        shown.setHtml(ControlCharsToHtml(MarkupToControlChars(tasks.requests().back().text)));
        EXPECT_EQ(shown.toPlainText(), '"' + subject + '"');
    }
}

TEST_F(CalendarViewTest, EditingARowOfASeriesUpdatesEveryRowOfIt)
{
    auto form = startInModule(&TfrmMain::tsRightCalendar);
    form->ActionSelectTable->trigger();
    answerEntry(QStringLiteral("Choir"), 3);
    form->ActionPlannerNew->trigger();
    form->FillPlannerTable();
    form->NextGridPlanner1->SelectSingleRow(1);
    inDialog = [](QDialog& dialog) {
        auto& editor = static_cast<TdlgPlannerEdit&>(dialog);
        editor.TitleEdit->setText(QStringLiteral("Choir rehearsal"));
        editor.OKBtnClick();
    };
    form->ActionPlannerEdit->trigger();
    EXPECT_EQ(tableSubjects(*form).count(QStringLiteral("Choir rehearsal")), 3);
}

TEST_F(CalendarViewTest, BirthdaysOfContactsShowAsGeneratedEntries)
{
    auto form = createWindow();
    showAndStart(*form);
    TAdrItem* contact = addLeeWithAnnsBirthday(*form);
    contact->Birthday2Name = QStringLiteral("Leap");
    contact->Birthday2Date = at(1988, 2, 29);
    form->ShowModule(form->tsRightCalendar);

    const QStringList generated = generatedEntries(*form);
    // 60 days either side of 4 March 2024: 29 February exists in 2024.
    EXPECT_EQ(generated.join(QLatin1Char(',')).toStdString(),
              "2024-02-29 Birthday: Leap,2024-03-05 Birthday: Ann");
    EXPECT_TRUE(sideList(*form).contains(QStringLiteral("Birthday: Ann")));

    // A year on, in a common year, no entry on 29 February (nor on 1 March).
    form->GotoPlannerDate(at(2025, 3, 1), true);
    bool leapDayEntry = false;
    for (int i = 0; i < form->SPPlannerSource1->Count(); ++i) {
        const TSPPlanItem* entry = form->SPPlannerSource1->Items(i);
        if (PlannerItemOf(entry)->Generated &&
            PlannerItemOf(entry)->Subject.contains(QStringLiteral("Leap")) &&
            qvdt::ToDate(entry->StartTime()).year() == 2025)
            leapDayEntry = true;
    }
    EXPECT_FALSE(leapDayEntry);

    // Generated entries never reach the table.
    form->ActionSelectTable->trigger();
    EXPECT_EQ(form->NextGridPlanner1->RowCount(), 0);

    // Changed while another module shows: the calendar made its entries
    // from the earlier lists and must make them again when shown.
    form->ShowModule(form->tsRightNotes);
    contact->Birthday1Name = QStringLiteral("Anna");
    form->ShowModule(form->tsRightCalendar);
    QStringList names;
    for (int i = 0; i < form->SPPlannerSource1->Count(); ++i) {
        const TPlannerItem* data = PlannerItemOf(form->SPPlannerSource1->Items(i));
        if (data->Generated && data->Subject.startsWith(QStringLiteral("Birthday: Ann")))
            names << data->Subject.section(QStringLiteral("\r\n"), 0, 0);
    }
    // 5 March of 2024 and of 2025, both asked for by now.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Birthday: Anna"), QStringLiteral("Birthday: Anna")}));
}

// A language chosen while the calendar is shown renames at once what the
// calendar made from the lists: the side list's groups and the birthdays
// in the side list and the views.
TEST_F(CalendarViewTest, ALanguageChosenWhileTheCalendarShowsRenamesItsMadeEntries)
{
    ASSERT_TRUE(
        QFile::copy(testsupport::resourceDir() + "/lang/german.lng", programDir + "/lang/german.lng"));
    auto form = createWindow();
    showAndStart(*form);
    addLeeWithAnnsBirthday(*form);
    form->ShowModule(form->tsRightCalendar);
    ASSERT_TRUE(sideList(*form).contains(QStringLiteral("Tomorrow (1)")));
    ASSERT_TRUE(generatedEntries(*form).contains(QStringLiteral("2024-03-05 Birthday: Ann")));

    AAA.Language = QStringLiteral("german.lng");
    ASSERT_TRUE(ReloadLanguageFile(AAA.Language));
    form->ApplyLanguage();
    const QStringList side = sideList(*form);
    EXPECT_TRUE(side.contains(QStringLiteral("Morgen (1)"))) << side.join(", ").toStdString();
    EXPECT_TRUE(side.contains(QStringLiteral("Geburtstag: Ann"))) << side.join(", ").toStdString();
    EXPECT_EQ(generatedEntries(*form).join(",").toStdString(), "2024-03-05 Geburtstag: Ann");

    AAA.Language = QStringLiteral("english.lng");
    ASSERT_TRUE(ReloadLanguageFile(AAA.Language));
    form->ApplyLanguage();
    EXPECT_TRUE(sideList(*form).contains(QStringLiteral("Birthday: Ann")));
    EXPECT_EQ(generatedEntries(*form).join(",").toStdString(), "2024-03-05 Birthday: Ann");
}

TEST_F(CalendarViewTest, AGeneratedEntryResizedInAViewGoesBackToItsDay)
{
    // A birthday is made from its contact, not kept: stretched over three
    // days by a resize in a view, it stands on its one day again once the
    // view is done with it.
    auto form = createWindow();
    showAndStart(*form);
    addLeeWithAnnsBirthday(*form);
    form->ShowModule(form->tsRightCalendar);
    const auto birthday = [&form]() -> TSPPlanItem* {
        for (int i = 0; i < form->SPPlannerSource1->Count(); ++i) {
            TSPPlanItem* entry = form->SPPlannerSource1->Items(i);
            if (PlannerItemOf(entry)->Generated && PlannerItemOf(entry)->Subject.startsWith("Birthday: Ann"))
                return entry;
        }
        return nullptr;
    };
    TSPPlanItem* entry = birthday();
    ASSERT_NE(entry, nullptr);
    const TDateTime end = entry->EndTime();
    entry->StoreBackup();
    entry->SetEndTime(end + 2);
    entry->Save();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const TSPPlanItem* now = birthday();
        return now && now->EndTime() == end;
    }));
    EXPECT_EQ(generatedEntries(*form), QStringList{QStringLiteral("2024-03-05 Birthday: Ann")});
}

TEST_F(CalendarViewTest, BirthdaysYearlyEntriesAndDueToDosReadAtTheStartShowTheFirstTime)
{
    // The views ask for their periods when they are made, before the lists
    // are read at the first show: what the files hold for the days around
    // today shows at the first visit of the calendar, not only after a
    // change. (Late in the year every view's period lay in those first
    // requests.)
    const auto file = [this](const QString& name, const QString& body) {
        QDir().mkpath(configDir());
        QFile out(configDir() + QLatin1Char('/') + name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(("<?xml version=\"1.0\" "
                   "encoding=\"UTF-8\"?>\r\n<root>\r\n<header><version>1</version></header>\r\n" +
                   body + "\r\n</root>\r\n")
                      .toUtf8());
    };
    for (const QDate today : {QDate(2026, 12, 28), QDate(2024, 3, 4)}) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        qvdt::SetClock([today] { return QDateTime(today, QTime(9, 30)); });
        const auto day = [today](int days, int year) {
            const QDate date = today.addDays(days);
            return QDate(year, date.month(), date.day()).toString(Qt::ISODate);
        };
        file(QStringLiteral("contacts.xml"),
             "<contacts><contact><Name>Lee</Name><Birthday1Name>Ann</Birthday1Name>"
             "<Birthday1Date>" +
                 day(1, 1990) + "</Birthday1Date></contact></contacts>");
        file(QStringLiteral("todo.xml"), "<todo><item><subject>Taxes</subject><done>False</done><DueDate>" +
                                             day(2, today.addDays(2).year()) + "</DueDate></item></todo>");
        file(QStringLiteral("planner.xml"), "<body /><yearly><item><subject>Wedding day</subject><date>" +
                                                day(3, 2001) + "</date></item></yearly>");
        auto form = createWindow();
        showAndStart(*form);
        form->ShowModule(form->tsRightCalendar);
        const QStringList generated = generatedEntries(*form);
        ASSERT_EQ(generated.size(), 3) << generated.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(generated.at(0).startsWith(today.addDays(1).toString(Qt::ISODate) + " Birthday: Ann"));
        EXPECT_TRUE(generated.at(1).startsWith(today.addDays(2).toString(Qt::ISODate)) &&
                    generated.at(1).contains(QStringLiteral("Taxes")));
        EXPECT_EQ(generated.at(2), today.addDays(3).toString(Qt::ISODate) + " Wedding day");
    }
}

TEST_F(CalendarViewTest, TheTableShowsAnEntryChangedOnAnotherPage)
{
    auto form = startInModule(&TfrmMain::tsRightCalendar);
    TPlannerEntryValues values;
    values.Subject = QStringLiteral("Old text");
    values.Start = at(2024, 3, 4) + 10.0 / 24;
    values.End = values.Start + 1.0 / 24;
    TSPPlanItem* entry = AddPlannerEntry(form->SPPlannerSource1, values, QString());
    form->ActionSelectTable->trigger();
    ASSERT_EQ(form->NextGridPlanner1->RowCount(), 1);
    form->ActionSelectDay->trigger();
    PlannerItemOf(entry)->Subject = QStringLiteral("New text");
    entry->SetSubject(QStringLiteral("New text"));
    form->ActionSelectTable->trigger();
    ASSERT_EQ(form->NextGridPlanner1->RowCount(), 1);
    EXPECT_EQ(form->NextGridPlanner1->Cell(QStringLiteral("colPlannerSubject"), 0).AsString(),
              QStringLiteral("New text"));
}

TEST_F(CalendarViewTest, TheReminderWindowOpensCalendarAndContactDialogs)
{
    auto form = createWindow();
    CreateReminderWindow();
    ASSERT_TRUE(ReminderWindows->OnEditPlannerItem);
    ASSERT_TRUE(ReminderWindows->OnEditContact);
    TPlannerEntryValues values;
    values.Subject = QStringLiteral("Call");
    values.Start = at(2024, 3, 4, 11);
    values.End = at(2024, 3, 4, 12);
    TSPPlanItem* entry = AddPlannerEntry(form->SPPlannerSource1, values, QString());
    TAdrItem* contact = form->FAdrList->Add();
    contact->Name = QStringLiteral("Lee");
    inDialog = [](QDialog& dialog) { dialog.reject(); };
    EXPECT_TRUE(ReminderWindows->EditPlannerItem(entry));
    EXPECT_TRUE(ReminderWindows->EditContact(contact));
    EXPECT_EQ(dialogsRun, (QStringList{QStringLiteral("TdlgPlannerEdit"), QStringLiteral("TdlgAdrEdit")}));
}

// ---------------------------------------------------------------------------
// Contacts
// ---------------------------------------------------------------------------

class ContactsViewTest : public CalendarViewTest
{
protected:
    static QStringList names(TfrmMain& form)
    {
        QStringList result;
        for (int row = 0; row < form.NextGridAdr1->RowCount(); ++row)
            result << form.NextGridAdr1->CellText(
                form.NextGridAdr1->ColumnIndex(QStringLiteral("colAdrName")), row);
        return result;
    }

    static TAdrItem* addContact(TfrmMain& form, const QString& name, const QString& first)
    {
        TAdrItem* contact = form.FAdrList->Add();
        contact->Name = name;
        contact->FirstName = first;
        return contact;
    }
};

TEST_F(ContactsViewTest, BirthdayColumnsShowTheYearWithAllItsDigits)
{
    auto form = startInModule(&TfrmMain::tsRightAdr);
    TAdrItem* kim = addContact(*form, QStringLiteral("Kim"), QStringLiteral("Bo"));
    kim->Birthday1Name = QStringLiteral("Grandma");
    kim->Birthday1Date = at(1925, 5, 3);
    const QLocale saved;
    for (const auto& [name, text] :
         {std::pair{"en_US", "Grandma (5/3/1925)"}, std::pair{"de_DE", "Grandma (03.05.1925)"}}) {
        QLocale::setDefault(QLocale(QLatin1String(name)));
        form->FillAdrGrid();
        EXPECT_EQ(form->NextGridAdr1->CellText(
                      form->NextGridAdr1->ColumnIndex(QStringLiteral("colAdrBirthday1")), 0),
                  QLatin1String(text))
            << name;
    }
    QLocale::setDefault(saved);
}

TEST_F(ContactsViewTest, FindTextNarrowsTheGrid)
{
    auto form = startInModule(&TfrmMain::tsRightAdr);
    addContact(*form, QStringLiteral("Lee"), QStringLiteral("Ann"))->Memo = QStringLiteral("Plays the CELLO");
    TAdrItem* kim = addContact(*form, QStringLiteral("Kim"), QStringLiteral("Bo"));
    kim->Birthday2Name = QStringLiteral("Mina");
    kim->Birthday2Date = at(2015, 3, 9);
    kim->Birthday3Date = at(2016, 1, 1); // a date without a name
    form->FillAdrGrid();
    EXPECT_EQ(names(*form), (QStringList{QStringLiteral("Kim Bo"), QStringLiteral("Lee Ann")}));
    const int kimRow = form->NextGridAdr1->FindRowByItemId(kim->Id());
    EXPECT_TRUE(form->NextGridAdr1
                    ->CellText(form->NextGridAdr1->ColumnIndex(QStringLiteral("colAdrBirthday2")), kimRow)
                    .startsWith(QStringLiteral("Mina (")));
    EXPECT_TRUE(form->NextGridAdr1
                    ->CellText(form->NextGridAdr1->ColumnIndex(QStringLiteral("colAdrBirthday3")), kimRow)
                    .isEmpty());

    form->dfAdrFind->setText(QStringLiteral("cello"));
    EXPECT_EQ(names(*form), QStringList{QStringLiteral("Lee Ann")});
    form->dfAdrFind->setText(QStringLiteral("MINA"));
    EXPECT_EQ(names(*form), QStringList{QStringLiteral("Kim Bo")});
    form->dfAdrFind->setText(QStringLiteral("   "));
    EXPECT_EQ(names(*form).size(), 2);

    // A name stored with a combining mark (u + U+0308) is found by the
    // letter typed as one character (U+00DC), in either case.
    addContact(*form, QStringLiteral("Mu\u0308ller"), QStringLiteral("Jo"));
    form->FillAdrGrid();
    form->dfAdrFind->setText(QStringLiteral("M\u00DCLLER"));
    EXPECT_EQ(names(*form), QStringList{QStringLiteral("Mu\u0308ller Jo")});

    // A Greek name stored in capitals is found by the name typed in small
    // letters, whose last letter is the final sigma, and the other way round.
    addContact(*form, QStringLiteral("\u039D\u038A\u039A\u039F\u03A3"), QStringLiteral("A"));
    addContact(*form, QStringLiteral("\u03A3\u03AC\u03B2\u03B2\u03B1\u03C2"), QStringLiteral("B"));
    form->FillAdrGrid();
    form->dfAdrFind->setText(QStringLiteral("\u03BD\u03AF\u03BA\u03BF\u03C2"));
    EXPECT_EQ(names(*form), QStringList{QStringLiteral("\u039D\u038A\u039A\u039F\u03A3 A")});
    form->dfAdrFind->setText(QStringLiteral("\u03A3\u0386\u0392\u0392\u0391\u03A3"));
    EXPECT_EQ(names(*form), QStringList{QStringLiteral("\u03A3\u03AC\u03B2\u03B2\u03B1\u03C2 B")});
}

TEST_F(ContactsViewTest, NewEditAndDelete)
{
    auto form = startInModule(&TfrmMain::tsRightAdr);
    inDialog = [](QDialog& dialog) {
        auto& editor = static_cast<TdlgAdrEdit&>(dialog);
        editor.dfLastName->setText(QStringLiteral("Lee"));
        editor.dfFirstName->setText(QStringLiteral("Ann"));
        editor.PlusMemo1->SetText(QStringLiteral("Note"));
        editor.OKBtnClick();
    };
    form->ActionAdrNew->trigger();
    ASSERT_EQ(form->FAdrList->Items().Count(), 1);
    EXPECT_EQ(names(*form), QStringList{QStringLiteral("Lee Ann")});
    EXPECT_EQ(form->NextGridAdr1->Cell(QStringLiteral("colAdrMemo"), 0).AsInteger(), 3);

    // A double click on the note image opens the dialog on its notes page.
    bool onNotes = false;
    inDialog = [&onNotes](QDialog& dialog) {
        auto& editor = static_cast<TdlgAdrEdit&>(dialog);
        onNotes = editor.PageControl1->currentWidget() == editor.tsNotes;
        editor.dfLastName->setText(QStringLiteral("Lee-Park"));
        editor.OKBtnClick();
    };
    form->NextGridAdr1->SelectSingleRow(0);
    form->NextGridAdr1CellDblClick(form->NextGridAdr1->ColumnIndex(QStringLiteral("colAdrMemo")), 0);
    EXPECT_TRUE(onNotes);
    EXPECT_EQ(names(*form), QStringList{QStringLiteral("Lee-Park Ann")});
    form->NextGridAdr1CellDblClick(form->NextGridAdr1->ColumnIndex(QStringLiteral("colAdrName")), 0);
    EXPECT_FALSE(onNotes);

    dialogs.queueAnswer(IDNO);
    form->ActionAdrDelete->trigger();
    EXPECT_EQ(form->FAdrList->Items().Count(), 1);
    dialogs.queueAnswer(IDYES);
    form->ActionAdrDelete->trigger();
    EXPECT_EQ(form->FAdrList->Items().Count(), 0);
    EXPECT_EQ(form->NextGridAdr1->RowCount(), 0);
    EXPECT_TRUE(dialogs.messages().last().text.endsWith(QStringLiteral("\r\n\r\nLee-Park Ann")));
}

TEST_F(ContactsViewTest, ColumnItemsOfTheViewMenu)
{
    auto form = startInModule(&TfrmMain::tsRightAdr);
    QAction* email = form->mnuAdrColumns->findChild<QAction*>(QStringLiteral("mnuAdrShowColumnEMail"));
    QAction* address = form->mnuAdrColumns->findChild<QAction*>(QStringLiteral("mnuAdrShowColumnAddress"));
    ASSERT_NE(email, nullptr);
    ASSERT_NE(address, nullptr);
    form->mnuAdrColumnsPopup();
    EXPECT_FALSE(email->isChecked());
    EXPECT_TRUE(address->isChecked());
    email->trigger();
    address->trigger();
    EXPECT_TRUE(form->NextGridAdr1->ColumnByName(QStringLiteral("colAdrEMail"))->Visible());
    EXPECT_FALSE(form->NextGridAdr1->ColumnByName(QStringLiteral("colAdrPostAddress"))->Visible());
}

} // namespace

namespace {

TEST_F(CalendarViewTest, AHiddenViewShowsAnEntryAddedWhileItWasHiddenWhenShown)
{
    auto form = startInModule(&TfrmMain::tsRightCalendar);
    form->ActionSelectMonth->trigger();
    form->GotoPlannerDate(at(2024, 5, 20), true);
    form->ActionSelectDay->trigger();
    TPlannerEntryValues values;
    values.Subject = QStringLiteral("Concert");
    values.Start = at(2024, 5, 21, 19);
    values.End = at(2024, 5, 21, 21);
    TSPPlanItem* concert = AddPlannerEntry(form->SPPlannerSource1, values, QString());
    // Changed while hidden: only marked.
    EXPECT_TRUE(form->SPMonthPlanner1->SourceStale());
    EXPECT_FALSE(form->SPDayPlanner1->SourceStale());
    form->ActionSelectMonth->trigger();
    EXPECT_FALSE(form->SPMonthPlanner1->SourceStale());
    const TSPMonthPlanner* month = form->SPMonthPlanner1;
    bool shown = false;
    for (int col = 0; col < 7; ++col) {
        for (int row = 0; row < month->RowCount(); ++row) {
            if (month->CellDate(col, row) == at(2024, 5, 21))
                shown = month->FindDisplayItem(concert, col, row) != nullptr;
        }
    }
    EXPECT_TRUE(shown);
}

TEST_F(CalendarViewTest, TheYearViewShowsTheNearestOfItsYearsForADateOutsideThem)
{
    // The date box and the side calendar take any date; the year view
    // shows 1900 to 2100.
    auto form = startInModule(&TfrmMain::tsRightCalendar);
    form->ActionSelectYear->trigger();
    EXPECT_NO_THROW(form->GotoPlannerDate(at(2101, 3, 5), true));
    EXPECT_EQ(form->SPYearPlanner1->Year(), 2100);
    EXPECT_EQ(form->RzCalendarLeft->selectedDate(), QDate(2101, 3, 5));
    EXPECT_NO_THROW(form->GotoPlannerDate(at(1899, 12, 31), true));
    EXPECT_EQ(form->SPYearPlanner1->Year(), 1900);
    // The next year from the last one, and the page shown for a date
    // another view went to.
    form->GotoPlannerDate(at(2100, 6, 1), true);
    EXPECT_NO_THROW(form->pbPlannerNextClick());
    EXPECT_EQ(form->SPYearPlanner1->Year(), 2100);
    form->ActionSelectMonth->trigger();
    form->GotoPlannerDate(at(2150, 1, 20), true);
    EXPECT_NO_THROW(form->ActionSelectYear->trigger());
    EXPECT_EQ(form->SPYearPlanner1->Year(), 2100);
    form->GotoPlannerDate(at(2024, 3, 4), true);
    EXPECT_EQ(form->SPYearPlanner1->Year(), 2024);
}

// The days with entries on the page a calendar shows, bold; the weekend
// ones also in red ("R").
QStringList busyDays(const QCalendarWidget* calendar)
{
    QStringList days;
    const QDate first = QDate(calendar->yearShown(), calendar->monthShown(), 1).addDays(-7);
    for (QDate day = first; day <= first.addDays(7 + 31 + 14); day = day.addDays(1)) {
        const QTextCharFormat format = calendar->dateTextFormat(day);
        if (format.fontWeight() == QFont::Bold)
            days << day.toString(Qt::ISODate) +
                        (format.foreground().color() == QColor(0xFF, 0x00, 0x00) ? QStringLiteral(" R") : QString());
    }
    return days;
}

// Where the locale writes short dates with two-digit years (en_US:
// M/d/yy), the toolbar's date box shows four, and a date typed there with
// its year goes to that year, not to one of the century before.
TEST_F(CalendarViewTest, TheToolbarDateBoxShowsAndTakesFourDigitYears)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([saved] { QLocale::setDefault(saved); });
    auto form = startInModule(&TfrmMain::tsRightCalendar);
    QDateEdit* box = form->RzDateTimeEditPlanner;
    box->setDate(QDate(2126, 12, 28));
    EXPECT_EQ(box->text().toStdString(), "12/28/2126");
    box->setFocus();
    box->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(box, QStringLiteral("3/1/2030"));
    EXPECT_EQ(box->date(), QDate(2030, 3, 1));
}

TEST_F(CalendarViewTest, DayFormatsOfBothCalendarsFollowTheEntriesAndThePage)
{
    auto form = startInModule(&TfrmMain::tsRightCalendar);
    QCalendarWidget* side = form->RzCalendarLeft;
    QCalendarWidget* box = form->RzDateTimeEditPlanner->calendarWidget();
    const auto formatsAre = [&](const QStringList& expected) {
        EXPECT_EQ(busyDays(side), expected);
        EXPECT_EQ(busyDays(box), expected);
    };
    formatsAre({});

    TPlannerEntryValues values;
    values.Subject = QStringLiteral("Trip");
    values.Start = at(2024, 3, 12, 8);
    values.End = at(2024, 3, 13, 18);
    TSPPlanItem* trip = AddPlannerEntry(form->SPPlannerSource1, values, QString());
    form->GotoPlannerDate(at(2024, 3, 4), false);
    formatsAre({QStringLiteral("2024-03-12"), QStringLiteral("2024-03-13")});

    // Moved on the same page: the formats are made again.
    trip->MoveBy(4);
    form->GotoPlannerDate(at(2024, 3, 4), false);
    formatsAre({QStringLiteral("2024-03-16 R"), QStringLiteral("2024-03-17 R")});

    // Another page and back: each page shows its own days.
    form->GotoPlannerDate(at(2024, 6, 10), false);
    formatsAre({});
    form->GotoPlannerDate(at(2024, 3, 20), false);
    formatsAre({QStringLiteral("2024-03-16 R"), QStringLiteral("2024-03-17 R")});

    // Deleted: the formats follow once the change is done.
    form->SPPlannerSource1->DeleteItem(trip);
    QElapsedTimer waited;
    waited.start();
    while (!busyDays(side).isEmpty() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    formatsAre({});
}

} // namespace

namespace {

TEST_F(CalendarViewTest, TheTableShowsAtOnceWhatIsMadeOrChangedBesideIt)
{
    auto form = startInModule(&TfrmMain::tsRightCalendar);
    form->ActionSelectTable->trigger();
    ASSERT_EQ(form->NextGridPlanner1->RowCount(), 0);

    // New from the table page: the rows are there without another page.
    answerEntry(QStringLiteral("Holiday"));
    form->ActionPlannerNew->trigger();
    answerEntry(QStringLiteral("Choir"), 2);
    form->ActionPlannerNew->trigger();
    QStringList subjects = tableSubjects(*form);
    subjects.sort();
    EXPECT_EQ(subjects.join(QLatin1Char(',')).toStdString(), "Choir,Choir,Holiday");

    // Edited from the side list (as from the reminder window): the row
    // shows the new text and its entry stays the selected one.
    TQVVTreeItem* holidayLine = nullptr;
    for (TQVVTreeItem* item = form->qvtPlanner->FirstItem(); item; item = form->qvtPlanner->NextItem(item)) {
        if (item->Data != 0 && item->CellText(0) == QLatin1String("Holiday"))
            holidayLine = item;
    }
    ASSERT_NE(holidayLine, nullptr);
    selectRows(*form, {QStringLiteral("Holiday")});
    answerEntry(QStringLiteral("Summer holiday"));
    form->qvtPlanneraaa_OnDblClick(holidayLine);
    subjects = tableSubjects(*form);
    subjects.sort();
    EXPECT_EQ(subjects.join(QLatin1Char(',')).toStdString(), "Choir,Choir,Summer holiday");
    TQVNextGrid* grid = form->NextGridPlanner1;
    const int selected = grid->GetValidSelectedRow();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(grid->CellText(grid->ColumnIndex(QStringLiteral("colPlannerSubject")), selected),
              QStringLiteral("Summer holiday"));
    EXPECT_EQ(grid->SelectedCount(), 1);
    expectNoStaleRows(*form);
}

} // namespace

namespace {

TEST_F(CalendarViewTest, TheSideListMovesOnToTheNewDayWhileTheWindowStaysOpen)
{
    QDateTime now(QDate(2024, 3, 4), QTime(23, 59, 59, 800));
    qvdt::SetClock([&now] { return now; });
    auto form = startInModule(&TfrmMain::tsRightCalendar);
    for (const auto& [subject, start] : {std::pair{"Dentist", at(2024, 3, 4, 10)},
                                         {"Choir", at(2024, 3, 5, 19)},
                                         {"Market", at(2024, 3, 7, 8)}}) {
        TPlannerEntryValues values;
        values.Subject = QString::fromLatin1(subject);
        values.Start = start;
        values.End = start + 1.0 / 24;
        AddPlannerEntry(form->SPPlannerSource1, values, QString());
    }
    form->FillPlannerList();
    EXPECT_EQ(sideList(*form).join(QLatin1Char('|')).toStdString(),
              "Today (1)|10:00 Dentist|Tomorrow (1)|19:00 Choir");

    // Past midnight: the groups are those of the new day, with nothing done.
    now = QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0, 300));
    const QString newDay = QStringLiteral("Today (1)|19:00 Choir");
    EXPECT_TRUE(QTest::qWaitFor([&] { return sideList(*form).join(QLatin1Char('|')) == newDay; }, 10000))
        << sideList(*form).join(QLatin1Char('|')).toStdString();

    // Back from a sleep of a day: the next look at the day fills the list.
    now = QDateTime(QDate(2024, 3, 6), QTime(7, 15));
    form->plannerListDayCheck();
    EXPECT_EQ(sideList(*form).join(QLatin1Char('|')).toStdString(), "Today|Tomorrow (1)|08:00 Market");
}

} // namespace

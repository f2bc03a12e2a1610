// The date fields of the organizer's entry dialogs take a date typed as
// they show it, separators included.
#include <QApplication>
#include <QDateEdit>
#include <QLocale>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "dlg_PlannerEdit.h"
#include "dlg_PlannerYearlyEdit.h"
#include "dlg_adredit.h"
#include "dlg_todoedit.h"
#include "dlg_wecker_edit.h"
#include "myglobal.h"
#include "mytranstext.h"
#include "qvdatetime.h"
#include "testsupport.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uTodo.h"

#include <functional>
#include <memory>

TEST(OrganizerDateFields, TakeADateTypedWithItsSeparators)
{
    testsupport::LanguageTextsForTest texts;
    AAA.ProgramDir = testsupport::resourceDir();
    ASSERT_TRUE(LoadLanguageFile(QStringLiteral("english.lng")));
    const QLocale before;
    // A widget takes the default locale when it is created, so this must come before the first
    // dialog is made.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A month and a day that each move the field on by themselves.
    const QDate typed(2027, 3, 15);
    TTodoList todos;
    TAlarmList alarms;
    TAdrList contacts;
    // Factories rather than finished dialogs, so that each dialog exists only during its own pass.
    // They hold the lists by reference, and the lists outlive the dialogs.
    const std::pair<const char*, std::function<std::unique_ptr<QDialog>()>> dialogs[] = {
        {"to-do", [&] { return std::make_unique<TdlgTodoEdit>(&todos); }},
        {"calendar entry", [] { return std::make_unique<TdlgPlannerEdit>(); }},
        {"yearly entry", [] { return std::make_unique<TdlgPlannerYearlyEdit>(); }},
        {"alarm", [&] { return std::make_unique<TdlgWeckerBearbeiten>(nullptr, &alarms); }},
        {"contact",
         [&] {
             auto dialog = std::make_unique<TdlgAdrEdit>(&contacts);
             // A field on a page that is not current counts as not visible and would be filtered
             // out below.
             dialog->PageControl1->setCurrentWidget(dialog->tsBirthday);
             return dialog;
         }},
    };
    for (const auto& [name, make] : dialogs) {
        const std::unique_ptr<QDialog> dialog = make();
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // The fields on the page shown (those of other pages are made alike).
        QList<QDateEdit*> fields = dialog->findChildren<QDateEdit*>();
        // isVisible() also needs the parents to be shown, so this works only after show().
        fields.removeIf([](const QDateEdit* field) { return !field->isVisible(); });
        ASSERT_FALSE(fields.isEmpty()) << name;
        for (QDateEdit* field : fields) {
            SCOPED_TRACE(std::string(name) + " " + field->objectName().toStdString() + " " +
                         field->displayFormat().toStdString());
            field->setEnabled(true);
            // Differs from the typed date in year, month and day, so a part that was not taken
            // shows up. Day 28 exists in every month, so no month passed through on the way can
            // shorten it.
            field->setDate(QDate(2026, 12, 28));
            field->setFocus();
            field->setSelectedSection(field->sectionAt(0));
            // In a form such as M/d/yyyy the keys are "3/15/2027": the 3 already completes the
            // month, so the slash arrives with the day section current and must not skip it.
            QTest::keyClicks(field, field->locale().toString(typed, field->displayFormat()));
            EXPECT_EQ(field->date(), typed);
        }
    }
    QLocale::setDefault(before);
    AAA.ProgramDir.clear();
}

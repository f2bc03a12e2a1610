// The alarm list: the cells of one-time and repeating alarms, New, Edit and
// Delete on the main window's list, the buttons following the selection,
// and what closing writes.
#include "dlg_wecker.h"

#include "QVCheckBox.h"
#include "QVVTree.h"
#include "dlg_wecker_edit.h"
#include "mytranstext.h"
#include "organizertest.h"
#include "uAlarm.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

TDateTime dt(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return qvdt::Encode(y, m, d, h, n, s);
}

// Runs the alarm list without a modal loop. The dialog runner set here is given the editor when
// New or Edit opens it, shows it, lets inEditor play the person and returns the result that the
// click on OK or Cancel left. The list dialog then goes on as if exec had returned.
class AlarmListTest : public OrganizerTest
{
protected:
    TAlarmList alarms;
    std::function<void(TdlgWeckerBearbeiten&)> inEditor;

    void SetUp() override
    {
        OrganizerTest::SetUp();
        AAA.ProgramDir = testsupport::resourceDir();
        InitLanguageTexts();
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral("english.lng")));
        setNow(QDateTime(QDate(2024, 3, 4), QTime(10, 15)));
        SetOrganizerDialogRunner([this](QDialog& dialog) {
            auto* editor = qobject_cast<TdlgWeckerBearbeiten*>(&dialog);
            EXPECT_NE(editor, nullptr);
            dialog.show();
            if (editor && inEditor)
                inEditor(*editor);
            dialog.hide();
            return dialog.result();
        });
    }
    void TearDown() override
    {
        // The runner captured this fixture, so it has to go before the fixture does.
        SetOrganizerDialogRunner(nullptr);
        OrganizerTest::TearDown();
    }

    TAlarmItem* addAlarm(TDateTime when, const QString& info)
    {
        TAlarmItem* alarm = alarms.Add();
        alarm->RemindTime = when;
        alarm->Info = info;
        return alarm;
    }

    // One text per row in the order shown: date, info and image number, joined by bars. The image
    // is 1 for an alarm that rings once and 0 for a repeating one.
    static QStringList rows(const TdlgWecker& dialog)
    {
        QStringList result;
        for (TQVVTreeItem* row = dialog.vtAlarm->FirstItem(); row; row = dialog.vtAlarm->NextItem(row)) {
            result << row->GetCellText(dialog.ColDate()) + QStringLiteral("|") +
                          row->GetCellText(dialog.ColInfo()) + QStringLiteral("|") +
                          QString::number(row->ImageIndex());
        }
        return result;
    }
};

TEST_F(AlarmListTest, CellsOfOneTimeAndRepeatingAlarms)
{
    TAlarmItem once;
    once.RemindTime = dt(2024, 3, 5, 7, 30, 15);
    EXPECT_EQ(AlarmDateText(once).toStdString(), "2024-03-05");
    // Only minutes and seconds are compared, as the way the hour is written depends on the locale.
    EXPECT_TRUE(AlarmTimeText(once).contains(QStringLiteral("30:15"))) << AlarmTimeText(once).toStdString();

    TAlarmItem undated;
    // Day zero of TDateTime, so the value holds a time of day and no date; the date cell stays
    // empty.
    undated.RemindTime = qvdt::Encode(1899, 12, 30, 8);
    EXPECT_EQ(AlarmDateText(undated).toStdString(), "");

    const QString day = QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat);
    TAlarmItem fromFile = once;
    // Month and Year need to say which day, so the date follows after a dash; weekdays alone, as
    // in the weekend case below, do without it. Weekday names come in the order of the week,
    // Saturday before Sunday.
    fromFile.Mon = fromFile.Wed = fromFile.Year = true;
    EXPECT_EQ(AlarmDateText(fromFile), QStringLiteral("Monday,Wednesday,Year - ") + day);
    TAlarmItem monthly = once;
    monthly.Month = true;
    EXPECT_EQ(AlarmDateText(monthly), QStringLiteral("Month - ") + day);
    TAlarmItem weekend = once;
    weekend.Sun = weekend.Sat = true;
    EXPECT_EQ(AlarmDateText(weekend).toStdString(), "Saturday,Sunday");
}

// The time column sorts by the time of day, also where the locale shows it
// with AM and PM ("10:00:00 AM" would come before "9:00:00 AM" as text).
TEST_F(AlarmListTest, TheTimeColumnSortsByTheTimeOfDay)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The default locale holds for the whole program; the guard puts it back even if the ASSERT at
    // the end leaves the test early.
    const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
    for (const int hour : {10, 9, 21, 13})
        addAlarm(dt(2024, 3, 5, hour), QStringLiteral("at %1").arg(hour));
    TdlgWecker dialog(&alarms);
    dialog.show();
    dialog.vtAlarm->SetSortColumn(dialog.ColTime());
    dialog.vtAlarm->SetSortDirection(sdAscending);
    dialog.vtAlarm->Sort();
    QStringList order;
    for (TQVVTreeItem* row = dialog.vtAlarm->FirstItem(); row; row = dialog.vtAlarm->NextItem(row))
        order << row->GetCellText(dialog.ColInfo());
    EXPECT_EQ(order, QStringList({"at 9", "at 10", "at 13", "at 21"}));
    // Proves that the cells did show AM; otherwise sorting by text could have passed as well.
    ASSERT_TRUE(dialog.vtAlarm->FirstItem()->GetCellText(dialog.ColTime()).contains(QStringLiteral("AM")));
}

TEST_F(AlarmListTest, NewEditAndDeleteWorkOnTheList)
{
    addAlarm(dt(2024, 3, 5, 7), QStringLiteral("Dentist"));
    TAlarmItem* weekly = addAlarm(dt(2024, 3, 4, 6, 45), QStringLiteral("Gym"));
    weekly->Tue = true;

    TdlgWecker dialog(&alarms);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Alarm list");
    dialog.show();
    // The dated alarm has image 1; the one with Tue set shows the weekday instead of its date and
    // has image 0.
    EXPECT_EQ(rows(dialog).join(QStringLiteral("; ")).toStdString(), "2024-03-05|Dentist|1; Tuesday|Gym|0");
    EXPECT_FALSE(dialog.pbEdit->isEnabled());
    EXPECT_FALSE(dialog.pbDelete->isEnabled());

    // New: added to the list, shown and selected.
    inEditor = [](TdlgWeckerBearbeiten& editor) {
        editor.dfInfo->setText(QStringLiteral("Call back"));
        editor.dfMinuten->setText(QStringLiteral("30"));
        // Turns the 30 minutes into date and time before OK is clicked: 10:15 on the test clock
        // gives 10:45.
        editor.SyncDateTimeFromMinutes();
        editor.pbOK->click();
    };
    dialog.ActionNew->trigger();
    ASSERT_EQ(alarms.Items().Count(), 3);
    EXPECT_EQ(qvdt::ToDateTime(alarms.Items()[2]->RemindTime), QDateTime(QDate(2024, 3, 4), QTime(10, 45)));
    ASSERT_NE(dialog.vtAlarm->GetSelectedItem(), nullptr);
    // The row carries the id of its alarm in Data, which ties the selection to the new item.
    EXPECT_EQ(dialog.vtAlarm->GetSelectedItem()->Data, alarms.Items()[2]->Id());
    EXPECT_TRUE(dialog.pbEdit->isEnabled());

    // Cancelled: nothing added.
    inEditor = [](TdlgWeckerBearbeiten& editor) { editor.pbCancel->click(); };
    // The row added before stays selected, which is why the edit below finds Call back in the
    // editor.
    dialog.pbNew->trigger();
    EXPECT_EQ(alarms.Items().Count(), 3);
    EXPECT_EQ(dialog.vtAlarm->ItemCount(), 3);

    // Edit the selected row: the row shows the change.
    inEditor = [](TdlgWeckerBearbeiten& editor) {
        EXPECT_EQ(editor.dfInfo->text().toStdString(), "Call back");
        editor.cbMonth->click();
        editor.pbOK->click();
    };
    dialog.pbEdit->trigger();
    EXPECT_TRUE(alarms.Items()[2]->Month);
    EXPECT_TRUE(dialog.vtAlarm->GetSelectedItem()
                    ->GetCellText(dialog.ColDate())
                    .startsWith(QStringLiteral("Month - ")));
    EXPECT_EQ(dialog.vtAlarm->GetSelectedItem()->ImageIndex(), 0);

    // Delete at once, without a question, until no row is left.
    while (dialog.vtAlarm->ItemCount() > 0) {
        // Selected anew on each pass, because Delete works on the selection and the first row
        // changes with each removal.
        dialog.vtAlarm->SelectItem(dialog.vtAlarm->FirstItem());
        EXPECT_TRUE(dialog.pbDelete->isEnabled());
        dialog.pbDelete->trigger();
    }
    EXPECT_EQ(alarms.Items().Count(), 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_FALSE(dialog.pbEdit->isEnabled());
    EXPECT_FALSE(dialog.pbDelete->isEnabled());
}

// Without the mouse: Enter in the list edits the selected alarm, Delete
// removes it, and Tab reaches the toolbar's buttons.
TEST_F(AlarmListTest, TheListIsUsedWithTheKeyboard)
{
    addAlarm(dt(2024, 3, 5, 7), QStringLiteral("Dentist"));
    addAlarm(dt(2024, 3, 6, 8), QStringLiteral("Gym"));
    TdlgWecker dialog(&alarms);
    dialog.show();
    dialog.activateWindow();
    // Qt gives no focus widget while no window of the program is active, and the keys below depend
    // on it, so the test stops here if that fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The list has the focus when the dialog opens, not the toolbar.
    EXPECT_EQ(QApplication::focusWidget(), dialog.vtAlarm);
    dialog.vtAlarm->setFocus();
    dialog.vtAlarm->SelectItem(dialog.vtAlarm->FirstItem());

    int edits = 0;
    inEditor = [&edits](TdlgWeckerBearbeiten& editor) {
        ++edits;
        editor.dfInfo->setText(QStringLiteral("Dentist at 7"));
        editor.pbOK->click();
    };
    // Return is the main key and Enter the one on the number pad; Qt reports them apart, so both
    // must open the editor. The second press also shows that the row is still selected after an
    // edit.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(dialog.vtAlarm, key);
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(alarms.Items()[0]->Info.toStdString(), "Dentist at 7");

    QTest::keyClick(dialog.vtAlarm, Qt::Key_Delete);
    ASSERT_EQ(alarms.Items().Count(), 1);
    EXPECT_EQ(alarms.Items()[0]->Info.toStdString(), "Gym");

    // Tab from the list goes round to the toolbar's buttons.
    QStringList reached;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // A toolbar's buttons have their action as default action, whose object name tells which
        // one was reached.
        if (auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget()))
            reached << button->defaultAction()->objectName();
    }
    for (const char* name : {"pbNew", "pbClose"})
        EXPECT_TRUE(reached.contains(QLatin1String(name)))
            << name << " in " << reached.join(' ').toStdString();
}

TEST_F(AlarmListTest, ClosingWritesTheListSizeAndColumnWidths)
{
    addAlarm(dt(2024, 3, 5, 7), QStringLiteral("Dentist"));
    {
        // In a block of its own, so the first dialog is gone before a second one is built from
        // what it wrote.
        TdlgWecker dialog(&alarms);
        dialog.show();
        dialog.resize(480, 320);
        dialog.vtAlarm->SetColumnWidth(dialog.ColInfo(), 260);
        dialog.ActionClose->trigger();
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_TRUE(readConfigFile(QStringLiteral("alarm.xml")).contains("Dentist"));
    const QString ini = QString::fromUtf8(readConfigFile(QStringLiteral("quorvane2.ini")));
    EXPECT_TRUE(ini.contains(QStringLiteral("[Alarm]"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("Width=480")));
    EXPECT_TRUE(ini.contains(QStringLiteral("Height=320")));
    // The column width stands behind a tab in the file, unlike the window size, which stands
    // behind a name.
    EXPECT_TRUE(ini.contains(QStringLiteral("\t260"))) << ini.toStdString();

    // The next opening takes them back.
    TdlgWecker again(&alarms);
    EXPECT_EQ(again.width(), 480);
    EXPECT_EQ(again.vtAlarm->ColumnWidth(again.ColInfo()), 260);
}

} // namespace

/*
 * Asks for the values of a planner entry and writes them back to the planner, for new entries,
 * existing ones and whole series. The dialog builds its two pages in code. The routines at the end
 * fill its controls before running it, and on OK read them back through Values() and, for a
 * series, Occurrences(). The pickers show less than an entry may hold, so the dialog remembers the
 * times it showed and a reminder it could not show, and returns those while the user leaves them
 * alone. That works only if the controls are filled before the dialog appears, because showEvent
 * takes the times then. OKBtnClick holds the checks, so the callers can use the values of an
 * accepted dialog as they are.
 */
#include "dlg_PlannerEdit.h"

#include "QVCheckBox.h"
#include "QVDateEditKeys.h"
#include "QVRadioButton.h"
#include "SPPlanners.h"
#include "dlg_PlannerYearlyEdit.h"
#include "dlg_wecker_edit.h"
#include "main.h"
#include "uPlanner.h"
#include "urlmemo.h"

#include "myHTMLHelp.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "qvCalendarToday.h"

#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <limits>

namespace {

// A series above this many entries is created only after a question.
constexpr int kConfirmedSeriesSize = 999;

QDateEdit* newDateEdit(QWidget* parent, const char* name, const QString& accessibleName,
                       bool todayButton = false)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(accessibleName);
    edit->setCalendarPopup(true);
    // Four-digit years and days long past: entries of other centuries keep
    // their dates (the edit's own limit of 1752 would move them on OK).
    edit->setDisplayFormat(qvdt::DateEditFormat());
    // Set before any caller gives the edit a date, as QDateEdit moves a date below its minimum up
    // to that minimum.
    edit->setMinimumDate(qvdt::EarliestEditDate());
    if (todayButton)
        edit->setCalendarWidget(
            new CalendarWithTodayButton(GetText(3216), QLatin1String(name) + QStringLiteral("Today"), edit));
    // The popup must be enabled and a calendar of our own installed by now: calendarWidget() gives
    // null without the popup, and installing another calendar later would lose the week numbers.
    edit->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    TypeDatesWithTheirSeparators(edit);
    return edit;
}

QTimeEdit* newTimeEdit(QWidget* parent, const char* name, const QString& accessibleName)
{
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(accessibleName);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    return edit;
}

// Drops the milliseconds: 23:59:59.001 becomes 23:59:59. Entry times are handled in whole seconds.
QTime timeToTheSecond(const QTime& time)
{
    return QTime(time.hour(), time.minute(), time.second());
}

// The pickers show hours and minutes only. A time that came with seconds
// (read from a file another program wrote; moves in the views keep them)
// stays as it was while the picker still holds the time it showed; a time
// set in the picker is the minute shown, not that minute plus the seconds
// kept out of sight.
QTime pickedTime(const QTimeEdit* edit, const QTime& shown)
{
    // Seconds survive only through the comparison with the time shown; milliseconds are cut in
    // either case.
    return timeToTheSecond(qvdt::TimeAsEdited(edit->time(), shown));
}

} // namespace

TdlgPlannerEdit::TdlgPlannerEdit(QWidget* owner) : QDialog(owner)
{
    FormCreate();
}

// Builds the pages first, since the lines at the end set controls that they create. Captions come
// from GetText by number.
void TdlgPlannerEdit::FormCreate()
{
    setObjectName(QStringLiteral("dlgPlannerEdit"));
    setWindowTitle(GetText(2423));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsTask = createTaskPage();
    tsRepeatTask = createRepeatPage();
    PageControl1->addTab(tsTask, GetText(2423));
    PageControl1->addTab(tsRepeatTask, GetText(2428));

    OKBtn = new QPushButton(GetText(1003), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // Makes Enter in a line edit act as OK, so the checks in OKBtnClick run for the keyboard too.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(GetText(1004), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &TdlgPlannerEdit::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TdlgPlannerEdit::reject);

    ActionEnableDialogItems = new QAction(this);
    ActionEnableDialogItems->setObjectName(QStringLiteral("ActionEnableDialogItems"));
    connect(ActionEnableDialogItems, &QAction::triggered, this,
            &TdlgPlannerEdit::ActionEnableDialogItemsExecute);
    ActionHelp = new QAction(this);
    ActionHelp->setObjectName(QStringLiteral("ActionHelp"));
    ActionHelp->setShortcut(QKeySequence(Qt::Key_F1));
    connect(ActionHelp, &QAction::triggered, this, &TdlgPlannerEdit::ActionHelpExecute);
    // The action sits in no menu, so it has to be added to the dialog itself; otherwise its F1
    // shortcut would not be heard.
    addAction(ActionHelp);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    const int border = ScaleToDpi(5);
    layout->setContentsMargins(border, border, border, border);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    PrepareForm(this);

    cmbReminderBeforeEH->setCurrentIndex(0);
    cbRepeatTask->setChecked(false);
    // The handler hangs on clicked, which setChecked does not emit, so the repeat controls have to
    // be brought in line by hand.
    enableRepeatControls();
    dfRepeatEndDate->setDate(qvdt::ToDate(qvdt::Today()));
    PageControl1->setCurrentWidget(tsTask);
    // At least 500 by 420 scaled units, and more where long translated captions or a large font
    // need it.
    resize(std::max(sizeHint().width(), ScaleToDpi(500)), std::max(sizeHint().height(), ScaleToDpi(420)));
}

// Lays the entry's fields out in a grid of four columns. Apart from the default colour it gives
// them no values; the calling routines do that before the dialog is shown.
QWidget* TdlgPlannerEdit::createTaskPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsTask"));
    auto* grid = new QGridLayout(page);
    // Ties a caption to its control, so that a shortcut letter in the caption moves the focus
    // there. The control must already exist, which is why each one is created before its label.
    auto label = [page](const QString& caption, QWidget* buddy) {
        auto* result = new QLabel(caption, page);
        result->setBuddy(buddy);
        return result;
    };

    PanelEditMultiple = new QFrame(page);
    PanelEditMultiple->setObjectName(QStringLiteral("PanelEditMultiple"));
    static_cast<QFrame*>(PanelEditMultiple)->setFrameShape(QFrame::StyledPanel);
    LabelEditMultipleTasks = new QLabel(PanelEditMultiple);
    LabelEditMultipleTasks->setObjectName(QStringLiteral("LabelEditMultipleTasks"));
    LabelEditMultipleTasks->setWordWrap(true);
    (new QVBoxLayout(PanelEditMultiple))->addWidget(LabelEditMultipleTasks);
    // Stays hidden until EditPlannerItemIn finds that the entry belongs to a series with more than
    // one member.
    PanelEditMultiple->hide();
    grid->addWidget(PanelEditMultiple, 0, 0, 1, 4);

    TitleEdit = new QLineEdit(page);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    TitleEdit->setAccessibleName(GetText(2424));
    // No length limit of its own: the edit's default limit would cut a long
    // subject (and that of every occurrence of a series) on OK.
    TitleEdit->setMaxLength(std::numeric_limits<int>::max());
    grid->addWidget(label(GetText(2424) + QStringLiteral(":"), TitleEdit), 1, 0);
    grid->addWidget(TitleEdit, 1, 1, 1, 3);

    rzColor1 = new TYearlyColorEdit(PlannerDefaultEntryColor, page);
    rzColor1->setObjectName(QStringLiteral("rzColor1"));
    rzColor1->setAccessibleName(GetText(2227));
    grid->addWidget(label(GetText(2227) + QStringLiteral(":"), rzColor1), 2, 0);
    grid->addWidget(rzColor1, 2, 1, Qt::AlignLeft);

    StartDateEdit = newDateEdit(page, "StartDateEdit", GetText(2476), true);
    StartTimeEdit = newTimeEdit(page, "StartTimeEdit", GetText(2915));
    grid->addWidget(label(GetText(2425) + QStringLiteral(":"), StartDateEdit), 3, 0);
    grid->addWidget(StartDateEdit, 3, 1);
    grid->addWidget(StartTimeEdit, 3, 2);
    cbAllDayEvent = new TQVCheckBox(GetText(2427), page);
    cbAllDayEvent->setObjectName(QStringLiteral("cbAllDayEvent"));
    grid->addWidget(cbAllDayEvent, 3, 3);

    EndDateEdit = newDateEdit(page, "EndDateEdit", GetText(2477), true);
    EndTimeEdit = newTimeEdit(page, "EndTimeEdit", GetText(2916));
    grid->addWidget(label(GetText(2426) + QStringLiteral(":"), EndDateEdit), 4, 0);
    grid->addWidget(EndDateEdit, 4, 1);
    grid->addWidget(EndTimeEdit, 4, 2);

    cbRemindBefore = new TQVCheckBox(GetText(2439) + QStringLiteral(":"), page);
    cbRemindBefore->setObjectName(QStringLiteral("cbRemindBefore"));
    dfReminderBefore = new QSpinBox(page);
    dfReminderBefore->setObjectName(QStringLiteral("dfReminderBefore"));
    dfReminderBefore->setAccessibleName(GetText(2439));
    // A larger stored value is cut to 999 by the spin box. ShowReminder relies on this limit to
    // notice that it could not show a value in full.
    dfReminderBefore->setRange(0, 999);
    cmbReminderBeforeEH = new QComboBox(page);
    cmbReminderBeforeEH->setObjectName(QStringLiteral("cmbReminderBeforeEH"));
    cmbReminderBeforeEH->setAccessibleName(GetText(2439));
    // The order is fixed: index 1 stands for hours, 2 for days and anything else for minutes in
    // GetReminderMinutes, GetReminderUnit and ShowReminder. A new unit has to be added in all of
    // them.
    cmbReminderBeforeEH->addItems({GetText(2041), GetText(2440), GetText(2132)});
    grid->addWidget(cbRemindBefore, 5, 0);
    grid->addWidget(dfReminderBefore, 5, 1);
    grid->addWidget(cmbReminderBeforeEH, 5, 2);

    cbRemindAtEventStart = new QCheckBox(GetText(2438), page);
    cbRemindAtEventStart->setObjectName(QStringLiteral("cbRemindAtEventStart"));
    grid->addWidget(cbRemindAtEventStart, 6, 0, 1, 4);

    PlusMemoNote = new TUrlMemo(page);
    PlusMemoNote->setObjectName(QStringLiteral("PlusMemoNote"));
    PlusMemoNote->setAccessibleName(GetText(2143));
    grid->addWidget(label(GetText(2143) + QStringLiteral(":"), PlusMemoNote), 7, 0, 1, 4);
    grid->addWidget(PlusMemoNote, 8, 0, 1, 4);
    // The memo takes all the spare height when the dialog is enlarged.
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(3, 1);

    // clicked reports the user's click, not a change made with setChecked. The state on opening is
    // therefore set separately in showEvent.
    connect(cbRemindBefore, &QCheckBox::clicked, this, &TdlgPlannerEdit::ActionEnableDialogItemsExecute);
    connect(cbAllDayEvent, &QCheckBox::clicked, this, &TdlgPlannerEdit::cbAllDayEventClick);
    return page;
}

// Builds the page for the pattern and the end of a series. All its choices have a default, daily
// and ten occurrences, so RepeatRule() gives a complete rule even if the user only ticks the box.
QWidget* TdlgPlannerEdit::createRepeatPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsRepeatTask"));
    auto* layout = new QVBoxLayout(page);
    cbRepeatTask = new QCheckBox(GetText(2428), page);
    cbRepeatTask->setObjectName(QStringLiteral("cbRepeatTask"));
    layout->addWidget(cbRepeatTask);

    GroupBoxRepeatPattern = new QGroupBox(GetText(2429), page);
    GroupBoxRepeatPattern->setObjectName(QStringLiteral("GroupBoxRepeatPattern"));
    auto* patterns = new QVBoxLayout(GroupBoxRepeatPattern);
    auto radio = [](QWidget* parent, const char* name, const QString& caption) {
        auto* button = new TQVRadioButton(caption, parent);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    rbRepeatDaily = radio(GroupBoxRepeatPattern, "rbRepeatDaily", GetText(2431));
    rbRepeatWeekly = radio(GroupBoxRepeatPattern, "rbRepeatWeekly", GetText(2432));
    rbRepeatMonthly = radio(GroupBoxRepeatPattern, "rbRepeatMonthly", GetText(2433));
    rbRepeatYearly = radio(GroupBoxRepeatPattern, "rbRepeatYearly", GetText(2434));
    for (TQVRadioButton* button : {rbRepeatDaily, rbRepeatWeekly, rbRepeatMonthly, rbRepeatYearly})
        patterns->addWidget(button);
    rbRepeatDaily->setChecked(true);
    layout->addWidget(GroupBoxRepeatPattern);

    GroupBoxRepeatRange = new QGroupBox(GetText(2430), page);
    GroupBoxRepeatRange->setObjectName(QStringLiteral("GroupBoxRepeatRange"));
    auto* range = new QGridLayout(GroupBoxRepeatRange);
    rbEndAfter = radio(GroupBoxRepeatRange, "rbEndAfter", GetText(2436) + QStringLiteral(":"));
    dfRepeatEndAfter = new QSpinBox(GroupBoxRepeatRange);
    dfRepeatEndAfter->setObjectName(QStringLiteral("dfRepeatEndAfter"));
    dfRepeatEndAfter->setAccessibleName(GetText(2437));
    // The lower limit of 1 means that a count read by RepeatRule() always asks for at least one
    // occurrence. The range is repeated in the label below and has to be changed there too.
    dfRepeatEndAfter->setRange(1, 999);
    dfRepeatEndAfter->setValue(10);
    LabelOccurrences = new QLabel(GetText(2437) + QStringLiteral("  (1-999)"), GroupBoxRepeatRange);
    LabelOccurrences->setObjectName(QStringLiteral("LabelOccurrences"));
    rbEndDate = radio(GroupBoxRepeatRange, "rbEndDate", GetText(2435) + QStringLiteral(":"));
    dfRepeatEndDate = newDateEdit(GroupBoxRepeatRange, "dfRepeatEndDate", GetText(2435));
    range->addWidget(rbEndAfter, 0, 0);
    range->addWidget(dfRepeatEndAfter, 0, 1);
    range->addWidget(LabelOccurrences, 0, 2);
    range->addWidget(rbEndDate, 1, 0);
    range->addWidget(dfRepeatEndDate, 1, 1);
    range->setColumnStretch(3, 1);
    rbEndAfter->setChecked(true);
    layout->addWidget(GroupBoxRepeatRange);
    layout->addStretch(1);

    connect(cbRepeatTask, &QCheckBox::clicked, this, &TdlgPlannerEdit::cbRepeatTaskClick);
    return page;
}

// Converts the number shown into minutes by its unit: 2 with days selected gives 2880. The result
// does not depend on whether the reminder box is ticked.
int TdlgPlannerEdit::GetReminderMinutes() const
{
    // Must come before the conversion: 30 minutes stored in hours show as 0, and the conversion
    // would turn them into 0 minutes.
    if (keepsStoredReminder())
        return FKeptReminder.Minutes;
    switch (cmbReminderBeforeEH->currentIndex()) {
    case 1:
        return dfReminderBefore->value() * 60;
    case 2:
        return dfReminderBefore->value() * 1440;
    default:
        return dfReminderBefore->value();
    }
}

// Gives the code that ShowReminder reads back. With no unit selected the index is -1, which counts
// as minutes here as in GetReminderMinutes.
QString TdlgPlannerEdit::GetReminderUnit() const
{
    switch (cmbReminderBeforeEH->currentIndex()) {
    case 1:
        return QStringLiteral("hh");
    case 2:
        return QStringLiteral("dd");
    default:
        return QStringLiteral("mm");
    }
}

void TdlgPlannerEdit::ShowReminder(int minutes, const QString& unit)
{
    cbRemindBefore->SetChecked(minutes != 0);
    // Any unit other than the two codes, an empty one included, is shown in minutes.
    const int unitIndex = unit == QLatin1String("hh") ? 1 : unit == QLatin1String("dd") ? 2 : 0;
    // Whole units only, as the division drops the remainder: 2880 minutes in days show as 2, 30
    // minutes in hours as 0.
    const int shown = unitIndex == 1 ? minutes / 60 : unitIndex == 2 ? minutes / 1440 : minutes;
    cmbReminderBeforeEH->setCurrentIndex(unitIndex);
    dfReminderBefore->setValue(shown);
    // More than the spin edit holds (a list file written by another
    // program, 1440 minutes for a day), or less than one of its unit (30
    // minutes stored in hours show as 0): OK on what is shown keeps it.
    FKeptReminder = KeptReminder{};
    // The value is read back from the spin box and not taken from shown, because the box may have
    // cut it. 1440 stored in minutes is kept as 1440 with 999 shown, and keepsStoredReminder
    // compares with that 999.
    if (shown > dfReminderBefore->maximum() || (minutes > 0 && shown < 1))
        FKeptReminder = KeptReminder{minutes, dfReminderBefore->value(), unitIndex};
}

// Compares what the controls hold with what they showed; it does not record whether they were
// touched. A user who changes the number or unit and then puts both back gets the stored minutes
// again.
bool TdlgPlannerEdit::keepsStoredReminder() const
{
    return FKeptReminder.Minutes >= 0 && dfReminderBefore->value() == FKeptReminder.Shown &&
           cmbReminderBeforeEH->currentIndex() == FKeptReminder.UnitIndex;
}

QString TdlgPlannerEdit::Memo() const
{
    return PlusMemoNote->Text();
}

void TdlgPlannerEdit::SetMemo(const QString& memo)
{
    PlusMemoNote->SetText(memo);
}

// Puts the day and the time of day together. The date edit has no part in the seconds, so changing
// only the day keeps the seconds of the stored time.
TDateTime TdlgPlannerEdit::StartDateTime() const
{
    return qvdt::FromDate(StartDateEdit->date()) + qvdt::FromTime(pickedTime(StartTimeEdit, FShownStartTime));
}

TDateTime TdlgPlannerEdit::EndDateTime() const
{
    return qvdt::FromDate(EndDateEdit->date()) + qvdt::FromTime(pickedTime(EndTimeEdit, FShownEndTime));
}

// Collects everything the entry needs in one go. The minutes and the unit are filled in even when
// no reminder is wanted, so a reader has to look at RemindBefore first.
TPlannerEntryValues TdlgPlannerEdit::Values() const
{
    TPlannerEntryValues values;
    values.Subject = TitleEdit->text();
    values.Memo = Memo();
    values.AllDay = cbAllDayEvent->Checked();
    values.Start = StartDateTime();
    values.End = EndDateTime();
    values.Color = rzColor1->SelectedColor();
    values.RemindAtEventStart = cbRemindAtEventStart->isChecked();
    values.RemindBefore = cbRemindBefore->Checked();
    values.RemindMinutesBefore = GetReminderMinutes();
    values.RemindMinutesBeforeEH = GetReminderUnit();
    return values;
}

TRepeatRule TdlgPlannerEdit::RepeatRule() const
{
    TRepeatRule rule;
    // Daily is the fallback, chosen when none of the other three buttons is on.
    rule.Pattern = rbRepeatWeekly->isChecked()    ? rpWeekly
                   : rbRepeatMonthly->isChecked() ? rpMonthly
                   : rbRepeatYearly->isChecked()  ? rpYearly
                                                  : rpDaily;
    // Count and EndDate are both filled in below; End tells which of the two applies.
    rule.End = rbEndDate->isChecked() ? reAtDate : reAfterCount;
    rule.Count = dfRepeatEndAfter->value();
    rule.EndDate = qvdt::FromDate(dfRepeatEndDate->date());
    return rule;
}

// Works from the current state of the controls, so it can be called while the dialog is still
// open. OKBtnClick does so to count a series before accepting it.
QList<TRepeatOccurrence> TdlgPlannerEdit::Occurrences(int limit) const
{
    const TPlannerEntryValues values = Values();
    return RepeatOccurrences(values.Start, values.End, RepeatRule(), limit);
}

// Passes the times on uncut, with the seconds the pickers do not display. To be called before the
// dialog is shown, so that showEvent records them as the times shown.
void TdlgPlannerEdit::SetTimes(TDateTime start, TDateTime end)
{
    StartTimeEdit->setTime(qvdt::ToTime(start));
    EndTimeEdit->setTime(qvdt::ToTime(end));
}

void TdlgPlannerEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored. Going on would take half-edited times for the original ones and move the focus.
    if (event->spontaneous())
        return;
    // FormShow and FormActivate.
    dfReminderBefore->setEnabled(cbRemindBefore->Checked());
    cmbReminderBeforeEH->setEnabled(cbRemindBefore->Checked());
    // These are the times pickedTime compares with and cbAllDayEventClick returns to. They must be
    // taken after the caller has filled the pickers and before the user can change them.
    FShownStartTime = StartTimeEdit->time();
    FShownEndTime = EndTimeEdit->time();
    TitleEdit->setFocus();
}

void TdlgPlannerEdit::ActionEnableDialogItemsExecute()
{
    dfReminderBefore->setEnabled(cbRemindBefore->Checked());
    cmbReminderBeforeEH->setEnabled(cbRemindBefore->Checked());
}

// Ticking the box locks both pickers and makes them span the day; unticking releases them.
void TdlgPlannerEdit::cbAllDayEventClick()
{
    const bool allDay = cbAllDayEvent->Checked();
    StartTimeEdit->setEnabled(!allDay);
    EndTimeEdit->setEnabled(!allDay);
    if (allDay) {
        // The extra millisecond here and in the next line does not reach the entry, as pickedTime
        // cuts every time to the second.
        StartTimeEdit->setTime(QTime(0, 0, 0, 1));
        EndTimeEdit->setTime(QTime(23, 59, 59, 1));
    } else {
        // Returns to the times the dialog opened with, not to ones typed in before the box was
        // ticked.
        StartTimeEdit->setTime(FShownStartTime);
        EndTimeEdit->setTime(FShownEndTime);
    }
}

// cbRepeatTask itself is not in the list; it has to stay usable, or an unticked box could not be
// ticked again.
void TdlgPlannerEdit::enableRepeatControls()
{
    const bool repeat = cbRepeatTask->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{
             GroupBoxRepeatPattern, rbRepeatDaily, rbRepeatWeekly, rbRepeatMonthly, rbRepeatYearly,
             GroupBoxRepeatRange, rbEndAfter, dfRepeatEndAfter, LabelOccurrences, rbEndDate, dfRepeatEndDate})
        control->setEnabled(repeat);
}

void TdlgPlannerEdit::cbRepeatTaskClick()
{
    // A series begun by ticking the box ends today until the user picks
    // another day.
    if (cbRepeatTask->isChecked())
        dfRepeatEndDate->setDate(qvdt::ToDate(qvdt::Today()));
    enableRepeatControls();
}

// Runs the checks one after the other and stops at the first that fails. Each failure brings up
// the page concerned, puts the focus on the field, and returns with the dialog still open; only
// the last line closes it.
void TdlgPlannerEdit::OKBtnClick()
{
    // A subject of nothing but blanks counts as empty.
    if (IsEmptyTrimmed(TitleEdit->text())) {
        PageControl1->setCurrentWidget(tsTask);
        TitleEdit->setFocus();
        ShowInfoMessage(GetText(2441));
        return;
    }
    // A stored lead time of less than one unit shows as 0 and is kept.
    if (cbRemindBefore->Checked() && dfReminderBefore->value() < 1 && !keepsStoredReminder()) {
        PageControl1->setCurrentWidget(tsTask);
        dfReminderBefore->setFocus();
        ShowInfoMessage(GetText(2391));
        return;
    }
    const TDateTime start = StartDateTime();
    const TDateTime end = EndDateTime();
    // An all-day entry may start and end at the same moment, a timed one needs some length: 10:00
    // to 10:00 on one day passes only with the all-day box ticked.
    if (cbAllDayEvent->Checked() ? end < start : end <= start) {
        PageControl1->setCurrentWidget(tsTask);
        // An occurrence of a series keeps its days: then its end time is
        // the field to mend.
        (EndDateEdit->isEnabled() ? static_cast<QWidget*>(EndDateEdit) : EndTimeEdit)->setFocus();
        ShowInfoMessage(GetText(2442));
        return;
    }
    // The second test matters for an occurrence of a series, where EditPlannerItemIn disables the
    // box.
    if (cbRepeatTask->isChecked() && cbRepeatTask->isEnabled()) {
        // Compares the days only. A series may end on the day it starts.
        if (rbEndDate->isChecked() && dfRepeatEndDate->date() < StartDateEdit->date()) {
            PageControl1->setCurrentWidget(tsRepeatTask);
            dfRepeatEndDate->setFocus();
            ShowInfoMessage(GetText(2900));
            return;
        }
        // One more than the limit is enough to know that there are too many; a daily series over
        // centuries need not be worked out to its end.
        const qsizetype count = Occurrences(MaxRepeatOccurrences + 1).size();
        if (count > MaxRepeatOccurrences) {
            PageControl1->setCurrentWidget(tsRepeatTask);
            dfRepeatEndDate->setFocus();
            ShowInfoMessage(
                GetText(2904).replace(QStringLiteral("%1"), QString::number(MaxRepeatOccurrences)));
            return;
        }
        // Exactly 999 entries pass without a question, 1000 ask for one. Any answer but yes leads
        // back to the end date with everything else kept.
        if (count > kConfirmedSeriesSize &&
            AskYesNo(GetText(2903).replace(QStringLiteral("%1"), QString::number(count))) != IDYES) {
            PageControl1->setCurrentWidget(tsRepeatTask);
            dfRepeatEndDate->setFocus();
            return;
        }
    }
    accept();
}

void TdlgPlannerEdit::ActionHelpExecute()
{
    ShowHelpContext(2080);
}

// ---------------------------------------------------------------------------
// The routines
// ---------------------------------------------------------------------------

bool NewPlannerItemIn(TSPCustomSource* source, TSPBasePlanner* view, QWidget* owner)
{
    // False means that nothing was added, either because there is no source or because the dialog
    // was cancelled.
    if (!source)
        return false;
    TdlgPlannerEdit dialog(owner);
    QString resource;
    TDateTime selectionStart = 0;
    TDateTime selectionEnd = 0;
    // The selection comes back through the last three arguments. Without a view or a selection the
    // dialog starts from the current minute instead.
    if (view && view->GetSelectionTimes(resource, selectionStart, selectionEnd)) {
        dialog.StartDateEdit->setDate(qvdt::ToDate(selectionStart));
        dialog.EndDateEdit->setDate(qvdt::ToDate(selectionEnd));
        // Cut to the second, so that a fraction left over from the selection's date arithmetic
        // does not end up in the entry.
        dialog.StartTimeEdit->setTime(timeToTheSecond(qvdt::ToTime(selectionStart)));
        dialog.EndTimeEdit->setTime(timeToTheSecond(qvdt::ToTime(selectionEnd)));
        // Only a first setting: the test for whole days further down ticks the box again when both
        // ends fall on midnight.
        dialog.cbAllDayEvent->SetChecked(false);
    } else {
        const QDateTime now = qvdt::CurrentDateTime();
        dialog.StartDateEdit->setDate(now.date());
        dialog.EndDateEdit->setDate(now.date());
        // The current minute: the seconds of the moment the dialog opened
        // are nothing the person sees or chose.
        const QTime minute(now.time().hour(), now.time().minute());
        dialog.StartTimeEdit->setTime(minute);
        dialog.EndTimeEdit->setTime(minute);
        dialog.cbAllDayEvent->SetChecked(true);
        // Gives the test below something to work on when there is no selection. Both ends are the
        // same day, so the end date is not moved back.
        selectionStart = qvdt::Today();
        selectionEnd = qvdt::Today();
    }
    // A selection of whole days: an all-day entry up to the day before the
    // selection's end.
    if (qvdt::ToTime(selectionStart).msecsSinceStartOfDay() == 0 &&
        qvdt::ToTime(selectionEnd).msecsSinceStartOfDay() == 0) {
        // The selection's end is exclusive, the entry's is not. From the 3rd at 00:00 to the 5th
        // at 00:00 becomes an entry from the 3rd to the 4th at 23:59:59.
        dialog.cbAllDayEvent->SetChecked(true);
        if (qvdt::DateOf(selectionEnd) > qvdt::DateOf(selectionStart)) {
            dialog.EndDateEdit->setDate(qvdt::ToDate(selectionEnd).addDays(-1));
            dialog.EndTimeEdit->setTime(QTime(23, 59, 59));
        }
    }
    dialog.TitleEdit->clear();
    dialog.rzColor1->SetSelectedColor(PlannerDefaultEntryColor);
    dialog.dfRepeatEndDate->setDate(dialog.EndDateEdit->date());

    if (RunOrganizerDialog(dialog) != QDialog::Accepted)
        return false;
    // The dialog lives until this function returns, so its controls can still be read after it has
    // closed.
    const TPlannerEntryValues values = dialog.Values();
    // One new repeat ID goes to the whole series. The occurrences are worked out again here, from
    // the same controls OKBtnClick has already checked.
    if (!dialog.cbRepeatTask->isChecked())
        AddPlannerEntry(source, values, QString());
    else
        AddPlannerSeries(source, values, dialog.Occurrences(), NewRepeatID());
    return true;
}

// Fills the dialog from the entry, restricts what may be changed, and applies the values on OK.
// True is returned only after the values were handed to ApplyPlannerEdit.
bool EditPlannerItemIn(TPlanner* planner, TSPPlanItem* item, QWidget* owner)
{
    TPlannerItem* data = PlannerItemOf(item);
    if (!planner || !planner->Source || !data)
        return false;
    TSPCustomSource* source = planner->Source;
    // The id is kept because the pointer may not outlive the dialog: the planner can be refilled
    // while it is open. After the dialog, item and data are no longer used.
    const TItemId id = item->Id();

    TdlgPlannerEdit dialog(owner);
    dialog.TitleEdit->setText(data->Subject);
    dialog.SetMemo(data->Memo);
    dialog.StartDateEdit->setDate(qvdt::ToDate(item->StartTime()));
    dialog.EndDateEdit->setDate(qvdt::ToDate(item->EndTime()));
    // Uses the uncut times, so that an entry with seconds keeps them when only its subject is
    // changed.
    dialog.SetTimes(item->StartTime(), item->EndTime());
    dialog.cbAllDayEvent->SetChecked(item->AllDay());
    // An entry without a colour of its own appears as white, since the colour edit needs a real
    // colour to show.
    dialog.rzColor1->SetSelectedColor(item->Color() == clNone ? clWhite : item->Color());
    dialog.cbRemindAtEventStart->setChecked(data->RemindAtEventStart);
    dialog.ShowReminder(data->RemindMinutesBefore, data->RemindMinutesBeforeEH);
    // An existing entry cannot start a series.
    dialog.PageControl1->setTabVisible(dialog.PageControl1->indexOf(dialog.tsRepeatTask), false);

    if (!data->RepeatID.isEmpty()) {
        // The number decides how the entry is treated: with two or more the panel names the count
        // and the days are locked, with one the entry is no longer part of a series.
        const int count = planner->CountRepeatID(data->RepeatID);
        if (count > 1) {
            dialog.LabelEditMultipleTasks->setText(
                GetText(2422).replace(QStringLiteral("%1"), QString::number(count)));
            dialog.PanelEditMultiple->show();
            dialog.StartDateEdit->setEnabled(false);
            // OKBtnClick asks whether this edit is enabled to choose the field it sends the user
            // to when the times are wrong.
            dialog.EndDateEdit->setEnabled(false);
            dialog.cbRepeatTask->setEnabled(false);
        } else {
            // The last one of a former series becomes a single entry.
            data->RepeatID.clear();
        }
    }
    // A generated entry can be looked at but not changed. The controls are disabled one by one,
    // not the pages, and with OK disabled the dialog can only be cancelled.
    if (data->Generated) {
        for (QWidget* page : {dialog.tsTask, dialog.tsRepeatTask}) {
            for (QWidget* control : page->findChildren<QWidget*>())
                control->setEnabled(false);
        }
        dialog.OKBtn->setEnabled(false);
    }

    if (RunOrganizerDialog(dialog) != QDialog::Accepted)
        return false;
    // The entry may have gone while the dialog was open.
    TSPPlanItem* entry = source->FindById(id);
    // The id may by now belong to an entry without planner data or to a generated one, so the
    // conditions tested before the dialog are tested again.
    if (!entry || !PlannerItemOf(entry) || PlannerItemOf(entry)->Generated)
        return false;
    // Applied to the entry just looked up, with the values read from the dialog at this point.
    ApplyPlannerEdit(source, entry, dialog.Values());
    return true;
}

// Opens the dialog on the main window's source, with view as the origin of the selection; a null
// view is allowed and means the current time.
void NewPlannerItem(TSPBasePlanner* view)
{
    if (!frmMain)
        return;
    NewPlannerItemIn(frmMain->SPPlannerSource1, view, frmMain);
    // The list is refilled and the items requested whatever the dialog's result, so the display is
    // also up to date after Cancel.
    frmMain->FillPlannerList();
    frmMain->RequestPlannerItems();
}

void EditPlannerItem(TSPPlanItem* item)
{
    if (!item || !frmMain)
        return;
    // The entry may be gone after this call, so item must not be used below it.
    EditPlannerItemIn(frmMain->FPlanner, item, frmMain);
    frmMain->FillPlannerList();
    frmMain->RequestPlannerItems();
}

TSPPlanItem* AddPlannerEntry(const QString& subject, const QString& memo, bool allDay, TDateTime start,
                             TDateTime end, TColor color, bool remindAtEventStart, int remindMinutesBefore,
                             const QString& remindMinutesBeforeEH, const QString& repeatId)
{
    // Without the main window there is no source to add to; callers have to be ready for a null
    // result.
    if (!frmMain)
        return nullptr;
    TPlannerEntryValues values;
    values.Subject = subject;
    values.Memo = memo;
    values.AllDay = allDay;
    values.Start = start;
    values.End = end;
    values.Color = color;
    values.RemindAtEventStart = remindAtEventStart;
    // This form has no parameter for switching the advance reminder off: it is set for every entry
    // added this way, whatever the number of minutes.
    values.RemindBefore = true;
    values.RemindMinutesBefore = remindMinutesBefore;
    values.RemindMinutesBeforeEH = remindMinutesBeforeEH;
    return AddPlannerEntry(frmMain->SPPlannerSource1, values, repeatId);
}

#pragma once
// TdlgPlannerEdit: the calendar entry dialog (subject, start and end,
// all-day, reminders, colour, note; on a second page the repetition of a
// new entry), and the routines that use it: NewPlannerItem makes one entry
// or a repeated series, EditPlannerItem changes an entry (for an
// occurrence of a series every occurrence, each keeping its days), and
// AddPlannerEntry adds one entry to the main window's planner source.
//
// The dialog is created for one modal use and run through
// RunOrganizerDialog (tests answer it). What the routines do with the
// dialog's values is the widget-free code of uPlannerSeries.h.
#include "uPlannerSeries.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class TUrlMemo;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class TPlanner;
class TQVCheckBox;
class TQVRadioButton;
class TSPBasePlanner;
class TYearlyColorEdit;

class TdlgPlannerEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgPlannerEdit(QWidget* owner = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QWidget* tsTask = nullptr;
    QWidget* tsRepeatTask = nullptr;
    QLineEdit* TitleEdit = nullptr;
    QDateEdit* StartDateEdit = nullptr;
    QDateEdit* EndDateEdit = nullptr;
    QTimeEdit* StartTimeEdit = nullptr;
    QTimeEdit* EndTimeEdit = nullptr;
    TQVCheckBox* cbAllDayEvent = nullptr;
    TQVCheckBox* cbRemindBefore = nullptr;
    QSpinBox* dfReminderBefore = nullptr;
    QComboBox* cmbReminderBeforeEH = nullptr;
    QCheckBox* cbRemindAtEventStart = nullptr;
    TYearlyColorEdit* rzColor1 = nullptr;
    TUrlMemo* PlusMemoNote = nullptr;
    QWidget* PanelEditMultiple = nullptr;
    QLabel* LabelEditMultipleTasks = nullptr;
    QCheckBox* cbRepeatTask = nullptr;
    QGroupBox* GroupBoxRepeatPattern = nullptr;
    TQVRadioButton* rbRepeatDaily = nullptr;
    TQVRadioButton* rbRepeatWeekly = nullptr;
    TQVRadioButton* rbRepeatMonthly = nullptr;
    TQVRadioButton* rbRepeatYearly = nullptr;
    QGroupBox* GroupBoxRepeatRange = nullptr;
    TQVRadioButton* rbEndAfter = nullptr;
    QSpinBox* dfRepeatEndAfter = nullptr;
    QLabel* LabelOccurrences = nullptr;
    TQVRadioButton* rbEndDate = nullptr;
    QDateEdit* dfRepeatEndDate = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QAction* ActionEnableDialogItems = nullptr;
    QAction* ActionHelp = nullptr;

    // dfReminderBefore in minutes: × 60 for hours, × 1440 for days. A lead
    // time that ShowReminder could not show (beyond the field, or below one
    // of its unit) comes back as it was while the person leaves the number
    // and the unit as shown.
    int GetReminderMinutes() const;
    // "hh" for hours, "dd" for days, else "mm".
    QString GetReminderUnit() const;
    // Shows a stored lead time in its unit: "hh" in whole hours, "dd" in
    // whole days, anything else in minutes; the remind-before box checked
    // exactly when minutes is not 0.
    void ShowReminder(int minutes, const QString& unit);

    // The note with CR LF line breaks.
    QString Memo() const;
    void SetMemo(const QString& memo);
    // Start and end day plus the picker's time, to the second; once shown,
    // a time changed in the picker to the minute (the picker shows no
    // seconds).
    TDateTime StartDateTime() const;
    TDateTime EndDateTime() const;
    // Everything the dialog holds for the entry.
    TPlannerEntryValues Values() const;
    // The repetition of the second page.
    TRepeatRule RepeatRule() const;
    // The occurrences of the dialog's entry by its repetition, up to limit.
    QList<TRepeatOccurrence> Occurrences(int limit = MaxRepeatOccurrences) const;
    // Sets the picker times without the all-day rules (the times the
    // all-day box puts back are those at show time).
    void SetTimes(TDateTime start, TDateTime end);

    void ActionEnableDialogItemsExecute();
    void cbAllDayEventClick();
    void cbRepeatTaskClick();
    // Checks the input; closes with OK only when it is complete.
    void OKBtnClick();
    void ActionHelpExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTime FShownStartTime;
    QTime FShownEndTime;
    // A stored lead time beyond what dfReminderBefore holds (999 in its
    // unit) or below one of its unit, with the number and unit index shown
    // for it; Minutes -1: none.
    struct KeptReminder
    {
        int Minutes = -1;
        int Shown = 0;
        int UnitIndex = 0;
    } FKeptReminder;

    // The person left the number and the unit as ShowReminder kept them.
    bool keepsStoredReminder() const;
    void FormCreate();
    QWidget* createTaskPage();
    QWidget* createRepeatPage();
    void enableRepeatControls();
};

// ---------------------------------------------------------------------------
// The routines on the main window's lists
// ---------------------------------------------------------------------------

// The dialog for a new entry, preset from the view's selected cells (or
// today, all-day, without a view or a selection); on OK one entry or the
// series. Then the main window's side list and request run, whatever the
// result.
void NewPlannerItem(TSPBasePlanner* view);
// The dialog for an entry; on OK the entry, or every occurrence of its
// series, changes. Nothing at all without an entry; otherwise the side list
// and request of the main window run, whatever the result.
void EditPlannerItem(TSPPlanItem* item);
// One entry in the main window's planner source (see AddPlannerEntry of
// uPlannerSeries.h).
TSPPlanItem* AddPlannerEntry(const QString& subject, const QString& memo, bool allDay, TDateTime start,
                             TDateTime end, TColor color, bool remindAtEventStart, int remindMinutesBefore,
                             const QString& remindMinutesBeforeEH, const QString& repeatId);

// The same on a given source and calendar, without the refresh (the main
// window's routines call them; tests too). True after OK.
bool NewPlannerItemIn(TSPCustomSource* source, TSPBasePlanner* view, QWidget* owner);
bool EditPlannerItemIn(TPlanner* planner, TSPPlanItem* item, QWidget* owner);

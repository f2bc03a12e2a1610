#pragma once
// The alarm editor: date and time of one alarm, or a number of minutes from
// the moment the dialog was shown, a text, and the repetition on weekdays,
// monthly or yearly. It works directly on an alarm list: OK writes the
// alarm (a new one is added to the list first); Cancel changes nothing.
//
// The three time fields follow each other: changing date or time sets the
// minutes, typing minutes sets date and time. With any repeat box checked
// the minutes field is empty and disabled (a repeating alarm has no "in N
// minutes"). The weekday boxes combine freely; monthly and yearly each stand
// alone.
//
// The modal dialogs of the organizer (this editor, the alarm list, the
// yearly entries, the today page) are run through RunOrganizerDialog, which
// tests replace so that no dialog blocks.
#include "qvdatetime.h"

#include <QDialog>

#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class TAlarmItem;
class TAlarmList;
class TQVCheckBox;

// ---------------------------------------------------------------------------
// Running the organizer's modal dialogs
// ---------------------------------------------------------------------------

// Runs dialog modally and returns its result (QDialog::Accepted or
// Rejected). The default calls exec().
int RunOrganizerDialog(QDialog& dialog);
// Replaces how the dialogs are run (tests answer them); an empty function
// goes back to exec().
using OrganizerDialogRunner = std::function<int(QDialog& dialog)>;
void SetOrganizerDialogRunner(OrganizerDialogRunner runner);

// ---------------------------------------------------------------------------
// The minutes arithmetic
// ---------------------------------------------------------------------------

// The whole minutes from base to target (date plus time), truncated toward
// zero; a second's fraction of a minute of tolerance keeps an exact minute
// from falling to the one nearer zero (either side of base). Negative when
// target lies before base.
qint64 AlarmMinutesBetween(TDateTime base, TDateTime target);
// base plus minutes, computed in whole minutes (base is a whole minute), so
// that the result never lands a rounding error before midnight.
TDateTime AlarmTimeAfterMinutes(TDateTime base, qint64 minutes);
// The same two counted in real minutes from the moment base, as the
// minutes field means them: across a change of summer time "in 60 minutes"
// is still an hour away. Where the clock is put back within the span, its
// times of the repeated hour come twice and the one further from base is
// taken, so that an alarm never rings early. A clock time that a jump
// forward skips counts on the clock.
qint64 AlarmMinutesBetween(const QDateTime& base, TDateTime target);
TDateTime AlarmTimeAfterMinutes(const QDateTime& base, qint64 minutes);
// The longest distance the minutes field accepts, either way.
constexpr qint64 MaxAlarmMinutes = 1000000000;

// ---------------------------------------------------------------------------
// TdlgWeckerBearbeiten
// ---------------------------------------------------------------------------

class TdlgWeckerBearbeiten : public QDialog
{
    Q_OBJECT
public:
    // alarms is the list a new alarm is added to; alarm the one to edit, or
    // null for a new alarm.
    TdlgWeckerBearbeiten(QWidget* owner, TAlarmList* alarms, TAlarmItem* alarm = nullptr);

    // The alarm edited; after OK on a new alarm, the one added.
    TAlarmItem* Alarm() const { return FAlarm; }

    // Fills the fields (the dialog's show does it the first time it shows).
    void FormShow();
    // Writes the alarm; the OK button runs it before the dialog closes.
    void pbOKClick();

    // Change handlers of the fields (public so that tests drive them the way
    // the user does).
    void SyncMinutesFromDateTime();
    void SyncDateTimeFromMinutes();
    void WeekdayClicked();
    void MonthClicked();
    void YearClicked();
    void UpdateRepeatState();

    TDateTime ShowTime() const { return FShowTime; }
    TDateTime BaseTime() const { return FBaseTime; }
    // The date field plus the time field.
    TDateTime ChosenDateTime() const;

    QLabel* LabelDate = nullptr;
    QDateEdit* cmbDatum = nullptr;
    QLabel* LabelTime = nullptr;
    QTimeEdit* dfZeit = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* dfMinuten = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* dfInfo = nullptr;
    QLabel* Label4 = nullptr;
    TQVCheckBox* cbMo = nullptr;
    TQVCheckBox* cbDi = nullptr;
    TQVCheckBox* cbMi = nullptr;
    TQVCheckBox* cbDo = nullptr;
    TQVCheckBox* cbFr = nullptr;
    TQVCheckBox* cbSa = nullptr;
    TQVCheckBox* cbSo = nullptr;
    TQVCheckBox* cbMonth = nullptr;
    TQVCheckBox* cbYear = nullptr;
    QPushButton* pbOK = nullptr;
    QPushButton* pbCancel = nullptr;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TAlarmList* FAlarms;
    TAlarmItem* FAlarm;
    TDateTime FShowTime = 0;
    TDateTime FBaseTime = 0;
    // The moment of FBaseTime, from which the minutes count in real time.
    QDateTime FBaseMoment;
    // The time of day the time field was given when the dialog showed.
    QTime FTimeShown;
    bool FUpdating = false;
    bool FShown = false;

    void FormCreate();
    bool anyRepeatChecked() const;
    QList<TQVCheckBox*> weekdayBoxes() const;
    void setDateTime(TDateTime value);
    void computeMinutes();
    void stepMinutes(int delta);
};

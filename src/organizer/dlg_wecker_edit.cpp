#include "dlg_wecker_edit.h"

#include "uChangeCount.h"

#include "QVCheckBox.h"
#include "QVDateEditKeys.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "uAlarm.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

// ---------------------------------------------------------------------------
// Running the organizer's modal dialogs
// ---------------------------------------------------------------------------

namespace {

OrganizerDialogRunner& dialogRunner()
{
    static OrganizerDialogRunner runner;
    return runner;
}

constexpr qint64 MinutesPerDay = 24 * 60;

} // namespace

int RunOrganizerDialog(QDialog& dialog)
{
    if (dialogRunner())
        return dialogRunner()(dialog);
    return dialog.exec();
}

void SetOrganizerDialogRunner(OrganizerDialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

// ---------------------------------------------------------------------------
// The minutes arithmetic
// ---------------------------------------------------------------------------

qint64 AlarmMinutesBetween(TDateTime base, TDateTime target)
{
    // A second's fraction of a minute lifts a value that should be a whole
    // number of minutes but lies just below it; the same holds before the
    // base, so that one minute before it is -1 and not 0.
    const double minutes = target * MinutesPerDay - base * MinutesPerDay;
    const double tolerance = 1.0 / 86400.0;
    if (minutes >= 0)
        return static_cast<qint64>(std::floor(minutes + tolerance));
    return -static_cast<qint64>(std::floor(-minutes + tolerance));
}

TDateTime AlarmTimeAfterMinutes(TDateTime base, qint64 minutes)
{
    const qint64 total = std::llround(base * MinutesPerDay) + minutes;
    qint64 day = total / MinutesPerDay;
    qint64 minuteOfDay = total % MinutesPerDay;
    if (minuteOfDay < 0) {
        minuteOfDay += MinutesPerDay;
        --day;
    }
    return static_cast<double>(day) +
           qvdt::Encode(1899, 12, 30, int(minuteOfDay / 60), int(minuteOfDay % 60));
}

qint64 AlarmMinutesBetween(const QDateTime& base, TDateTime target)
{
    const TDateTime baseValue = qvdt::FromDateTime(base);
    const QDateTime moment = qvdt::ToDateTime(target);
    if (!base.isValid() || !moment.isValid())
        return AlarmMinutesBetween(baseValue, target);
    // The real distance in minutes as a distance on the clock from base, so
    // that the rounding is the same as there.
    return AlarmMinutesBetween(baseValue, baseValue + base.msecsTo(moment) / 86400000.0);
}

TDateTime AlarmTimeAfterMinutes(const QDateTime& base, qint64 minutes)
{
    const TDateTime onTheClock = AlarmTimeAfterMinutes(qvdt::FromDateTime(base), minutes);
    const QDateTime moment = base.addSecs(minutes * 60);
    if (!base.isValid() || !moment.isValid())
        return onTheClock;
    const TDateTime real = qvdt::FromDateTime(moment);
    return minutes >= 0 ? std::max(onTheClock, real) : std::min(onTheClock, real);
}

// ---------------------------------------------------------------------------
// TdlgWeckerBearbeiten
// ---------------------------------------------------------------------------

TdlgWeckerBearbeiten::TdlgWeckerBearbeiten(QWidget* owner, TAlarmList* alarms, TAlarmItem* alarm)
    : QDialog(owner), FAlarms(alarms), FAlarm(alarm)
{
    FormCreate();
}

void TdlgWeckerBearbeiten::FormCreate()
{
    setObjectName(QStringLiteral("dlgWeckerBearbeiten"));
    setWindowTitle(GetText(2036));

    auto label = [this](const char* name, const QString& caption) {
        auto* result = new QLabel(caption, this);
        result->setObjectName(QLatin1String(name));
        return result;
    };
    auto box = [this](const char* name, const QString& caption) {
        auto* result = new TQVCheckBox(caption, this);
        result->setObjectName(QLatin1String(name));
        return result;
    };

    LabelDate = label("LabelDate", GetText(2021) + QStringLiteral(":"));
    cmbDatum = new QDateEdit(this);
    cmbDatum->setObjectName(QStringLiteral("cmbDatum"));
    cmbDatum->setCalendarPopup(true);
    // With four-digit years: a locale's short form (M/d/yy) would show an
    // alarm of 2126 as one of 26 and keep the century a typed year falls in.
    cmbDatum->setDisplayFormat(qvdt::DateEditFormat());
    // Down to day 0, the date of an alarm stored without one: a monthly
    // alarm keeps its day of month when such an alarm is edited.
    cmbDatum->setMinimumDate(qvdt::ToDate(0));
    TypeDatesWithTheirSeparators(cmbDatum);
    LabelDate->setBuddy(cmbDatum);
    LabelTime = label("LabelTime", GetText(2022) + QStringLiteral(":"));
    dfZeit = new QTimeEdit(this);
    dfZeit->setObjectName(QStringLiteral("dfZeit"));
    dfZeit->setDisplayFormat(QStringLiteral("HH:mm"));
    LabelTime->setBuddy(dfZeit);

    Label1 = label("Label1", GetText(2040));
    dfMinuten = new QLineEdit(this);
    dfMinuten->setObjectName(QStringLiteral("dfMinuten"));
    dfMinuten->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?[0-9]{0,10}")), dfMinuten));
    dfMinuten->setAlignment(Qt::AlignRight);
    dfMinuten->installEventFilter(this);
    Label1->setBuddy(dfMinuten);
    Label2 = label("Label2", GetText(2041));

    Label3 = label("Label3", GetText(2038) + QStringLiteral(":"));
    dfInfo = new QLineEdit(this);
    dfInfo->setObjectName(QStringLiteral("dfInfo"));
    // An alarm's text has no length limit; the edit's own limit would cut a
    // long text when the alarm is accepted.
    dfInfo->setMaxLength(std::numeric_limits<int>::max());
    Label3->setBuddy(dfInfo);

    Label4 = label("Label4", GetText(2044));
    cbMo = box("cbMo", GetText(2045));
    cbDi = box("cbDi", GetText(2046));
    cbMi = box("cbMi", GetText(2047));
    cbDo = box("cbDo", GetText(2048));
    cbFr = box("cbFr", GetText(2049));
    cbSa = box("cbSa", GetText(2050));
    cbSo = box("cbSo", GetText(2051));
    cbMonth = box("cbMonth", GetText(2138));
    cbYear = box("cbYear", GetText(2139));

    pbOK = new QPushButton(GetText(1003), this);
    pbOK->setObjectName(QStringLiteral("pbOK"));
    pbOK->setDefault(true);
    pbCancel = new QPushButton(GetText(1004), this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));

    auto* timeRow = new QGridLayout;
    timeRow->addWidget(LabelDate, 0, 0);
    timeRow->addWidget(cmbDatum, 0, 1);
    timeRow->addWidget(LabelTime, 0, 2);
    timeRow->addWidget(dfZeit, 0, 3);
    timeRow->addWidget(Label1, 1, 0);
    timeRow->addWidget(dfMinuten, 1, 1);
    timeRow->addWidget(Label2, 1, 2, 1, 2);
    timeRow->addWidget(Label3, 2, 0);
    timeRow->addWidget(dfInfo, 2, 1, 1, 3);
    timeRow->setColumnStretch(1, 1);
    timeRow->setColumnStretch(3, 1);

    auto* repeatBoxes = new QGridLayout;
    const QList<TQVCheckBox*> weekdays = weekdayBoxes();
    for (int i = 0; i < weekdays.size(); ++i)
        repeatBoxes->addWidget(weekdays[i], i / 4, i % 4);
    repeatBoxes->addWidget(cbMonth, 2, 0);
    repeatBoxes->addWidget(cbYear, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(timeRow);
    layout->addSpacing(ScaleToDpi(8));
    layout->addWidget(Label4);
    layout->addLayout(repeatBoxes);
    layout->addSpacing(ScaleToDpi(8));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(pbOK, &QPushButton::clicked, this, &TdlgWeckerBearbeiten::accept);
    connect(pbCancel, &QPushButton::clicked, this, &TdlgWeckerBearbeiten::reject);
    connect(cmbDatum, &QDateEdit::dateChanged, this, &TdlgWeckerBearbeiten::SyncMinutesFromDateTime);
    connect(dfZeit, &QTimeEdit::timeChanged, this, &TdlgWeckerBearbeiten::SyncMinutesFromDateTime);
    connect(dfMinuten, &QLineEdit::textEdited, this, &TdlgWeckerBearbeiten::SyncDateTimeFromMinutes);
    for (TQVCheckBox* weekday : weekdays)
        connect(weekday, &QCheckBox::clicked, this, &TdlgWeckerBearbeiten::WeekdayClicked);
    connect(cbMonth, &QCheckBox::clicked, this, &TdlgWeckerBearbeiten::MonthClicked);
    connect(cbYear, &QCheckBox::clicked, this, &TdlgWeckerBearbeiten::YearClicked);

    PrepareForm(this);
}

QList<TQVCheckBox*> TdlgWeckerBearbeiten::weekdayBoxes() const
{
    return {cbMo, cbDi, cbMi, cbDo, cbFr, cbSa, cbSo};
}

bool TdlgWeckerBearbeiten::anyRepeatChecked() const
{
    for (const TQVCheckBox* weekday : weekdayBoxes()) {
        if (weekday->Checked())
            return true;
    }
    return cbMonth->Checked() || cbYear->Checked();
}

void TdlgWeckerBearbeiten::showEvent(QShowEvent* event)
{
    if (!FShown) {
        FShown = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TdlgWeckerBearbeiten::FormShow()
{
    FUpdating = true;
    // Now to the minute, as one reading of the clock.
    const QDateTime now = qvdt::CurrentDateTime();
    FBaseMoment = now.addMSecs(-(now.time().second() * 1000 + now.time().msec()));
    FBaseTime = qvdt::FromDateTime(FBaseMoment);
    FShowTime = qvdt::TimeOf(FBaseTime);
    if (!FAlarm) {
        for (TQVCheckBox* weekday : weekdayBoxes())
            weekday->SetChecked(false);
        cbMonth->SetChecked(false);
        cbYear->SetChecked(false);
        dfMinuten->setText(QStringLiteral("0"));
        dfInfo->clear();
        setDateTime(FBaseTime);
    } else {
        dfInfo->setText(FAlarm->Info);
        cbMo->SetChecked(FAlarm->Mon);
        cbDi->SetChecked(FAlarm->Tue);
        cbMi->SetChecked(FAlarm->Wed);
        cbDo->SetChecked(FAlarm->Thu);
        cbFr->SetChecked(FAlarm->Fri);
        cbSa->SetChecked(FAlarm->Sat);
        cbSo->SetChecked(FAlarm->Sun);
        cbMonth->SetChecked(FAlarm->Month);
        cbYear->SetChecked(FAlarm->Year);
        // A file may hold a date before day 0 (a yearly alarm kept with the
        // year it began): the field reaches it, so that OK keeps the day.
        const QDate date = qvdt::ToDate(FAlarm->RemindTime);
        if (date.isValid() && date < cmbDatum->minimumDate())
            cmbDatum->setMinimumDate(date);
        setDateTime(FAlarm->RemindTime);
    }
    FTimeShown = dfZeit->time();
    computeMinutes();
    FUpdating = false;
    UpdateRepeatState();
}

void TdlgWeckerBearbeiten::setDateTime(TDateTime value)
{
    cmbDatum->setDate(qvdt::ToDate(value));
    dfZeit->setTime(qvdt::ToTime(value));
}

TDateTime TdlgWeckerBearbeiten::ChosenDateTime() const
{
    return qvdt::FromDate(cmbDatum->date()) + qvdt::FromTime(dfZeit->time());
}

void TdlgWeckerBearbeiten::computeMinutes()
{
    if (!anyRepeatChecked())
        dfMinuten->setText(QString::number(AlarmMinutesBetween(FBaseMoment, ChosenDateTime())));
}

void TdlgWeckerBearbeiten::SyncMinutesFromDateTime()
{
    if (FUpdating)
        return;
    FUpdating = true;
    computeMinutes();
    FUpdating = false;
}

void TdlgWeckerBearbeiten::SyncDateTimeFromMinutes()
{
    if (FUpdating)
        return;
    FUpdating = true;
    const QString text = dfMinuten->text().trimmed();
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+")) {
        setDateTime(qvdt::Today() + FShowTime);
    } else {
        bool ok = false;
        qint64 minutes = text.toLongLong(&ok);
        if (!ok) {
            dfMinuten->setText(QStringLiteral("0"));
            minutes = 0;
        } else if (minutes > MaxAlarmMinutes || minutes < -MaxAlarmMinutes) {
            minutes = std::clamp(minutes, -MaxAlarmMinutes, MaxAlarmMinutes);
            dfMinuten->setText(QString::number(minutes));
        }
        setDateTime(AlarmTimeAfterMinutes(FBaseMoment, minutes));
    }
    FUpdating = false;
}

void TdlgWeckerBearbeiten::WeekdayClicked()
{
    if (FUpdating)
        return;
    FUpdating = true;
    cbMonth->SetChecked(false);
    cbYear->SetChecked(false);
    FUpdating = false;
    UpdateRepeatState();
}

void TdlgWeckerBearbeiten::MonthClicked()
{
    if (FUpdating)
        return;
    FUpdating = true;
    for (TQVCheckBox* weekday : weekdayBoxes())
        weekday->SetChecked(false);
    cbYear->SetChecked(false);
    FUpdating = false;
    UpdateRepeatState();
}

void TdlgWeckerBearbeiten::YearClicked()
{
    if (FUpdating)
        return;
    FUpdating = true;
    for (TQVCheckBox* weekday : weekdayBoxes())
        weekday->SetChecked(false);
    cbMonth->SetChecked(false);
    FUpdating = false;
    UpdateRepeatState();
}

void TdlgWeckerBearbeiten::UpdateRepeatState()
{
    if (FUpdating)
        return;
    const bool oneTime = !anyRepeatChecked();
    dfMinuten->setEnabled(oneTime);
    Label1->setEnabled(oneTime);
    Label2->setEnabled(oneTime);
    FUpdating = true;
    if (oneTime)
        computeMinutes();
    else
        dfMinuten->clear();
    FUpdating = false;
}

void TdlgWeckerBearbeiten::stepMinutes(int delta)
{
    if (!dfMinuten->isEnabled())
        return;
    bool ok = false;
    const qint64 minutes = dfMinuten->text().trimmed().toLongLong(&ok);
    dfMinuten->setText(QString::number(std::clamp<qint64>((ok ? minutes : 0) + delta, 0, MaxAlarmMinutes)));
    SyncDateTimeFromMinutes();
}

bool TdlgWeckerBearbeiten::eventFilter(QObject* watched, QEvent* event)
{
    // The minutes field steps like a spin edit with the arrow keys.
    if (watched == dfMinuten && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepMinutes(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgWeckerBearbeiten::pbOKClick()
{
    const TOrganizerChangeMark changeMark;
    SyncMinutesFromDateTime();
    if (!FAlarm) {
        if (!FAlarms)
            return;
        FAlarm = FAlarms->Add();
    }
    // When the alarm rings before the edit, to the millisecond.
    const auto schedule = [](const TAlarmItem& alarm) {
        return std::make_tuple(std::llround(alarm.RemindTime * 86400000.0), alarm.Mon, alarm.Tue, alarm.Wed,
                               alarm.Thu, alarm.Fri, alarm.Sat, alarm.Sun, alarm.Month, alarm.Year);
    };
    const auto before = schedule(*FAlarm);
    FAlarm->Info = dfInfo->text();
    // The time field shows hours and minutes only. An alarm that came with
    // seconds (one put off in the reminder window) keeps them while its time
    // is left as it was; a time set in the field rings at the minute shown.
    const QTime time = qvdt::TimeAsEdited(dfZeit->time(), FTimeShown);
    FAlarm->RemindTime = qvdt::FromDate(cmbDatum->date()) + qvdt::FromTime(time);
    FAlarm->Mon = cbMo->Checked();
    FAlarm->Tue = cbDi->Checked();
    FAlarm->Wed = cbMi->Checked();
    FAlarm->Thu = cbDo->Checked();
    FAlarm->Fri = cbFr->Checked();
    FAlarm->Sat = cbSa->Checked();
    FAlarm->Sun = cbSo->Checked();
    FAlarm->Month = cbMonth->Checked();
    FAlarm->Year = cbYear->Checked();
    // A new time or other days ring again, today too once the time has
    // passed. A repeating alarm that rang today and was only given another
    // text, or confirmed as it was, does not ring a second time.
    if (!FAlarm->IsRepeating() || schedule(*FAlarm) != before)
        FAlarm->LastAlarm = 0;
}

void TdlgWeckerBearbeiten::accept()
{
    if (!FShown) {
        FShown = true;
        FormShow();
    }
    pbOKClick();
    QDialog::accept();
}

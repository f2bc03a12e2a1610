#pragma once
// The edit dialog of one yearly entry: subject, colour, date, an early
// reminder some days before and a reminder on the day itself. OK is refused
// (the dialog stays open) while the subject is empty or blanks only.
//
// Dates are shown and stored in the current year: MoveDateIntoCurrentYear
// is the one conversion the yearly dialogs show; 29 February shows as 28
// February in a year without it. What they store is YearlyDateToKeep, which
// keeps 29 February as it was in such a year.
#include "qvcolor.h"
#include "qvdatetime.h"

#include <QDialog>
#include <QToolButton>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TPlannerItemYearly;
class TQVCheckBox;

// The same month and day in the current year (29 February gives 28
// February in a common year). The time of day is dropped.
TDateTime MoveDateIntoCurrentYear(TDateTime date);
// The date a yearly entry keeps when its date is moved into the current
// year: that of MoveDateIntoCurrentYear, except that 29 February stays as it
// is (in its own year) while the current year has no such day, so that the
// entry is on 29 February again in the next leap year instead of on 28
// February for good. An entry without a date (0) keeps none.
TDateTime YearlyDateToKeep(TDateTime date);

// A colour choice: a button showing the colour, with a drop-down of the
// default colour, the standard colours and a custom colour.
class TYearlyColorEdit : public QToolButton
{
    Q_OBJECT
public:
    explicit TYearlyColorEdit(TColor defaultColor, QWidget* parent = nullptr);

    TColor SelectedColor() const { return FColor; }
    void SetSelectedColor(TColor color);
    TColor DefaultColor() const { return FDefaultColor; }

private:
    TColor FColor;
    TColor FDefaultColor;

    void chooseCustomColor();
    void updateSwatch();
};

class TdlgPlannerYearlyEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgPlannerYearlyEdit(QWidget* owner = nullptr);

    // The fields from an entry (its date moved into the current year).
    void LoadFrom(const TPlannerItemYearly& entry);
    // The fields into an entry: subject, date moved into the current year,
    // colour, the reminder on the day, and the days before (0 unless the
    // early reminder is checked). Last reminder and postponement stay.
    void StoreTo(TPlannerItemYearly& entry) const;

    // OK: refused while the subject is empty or blanks only.
    void OKBtnClick();

    QLabel* LabelSubject = nullptr;
    QLineEdit* dfSubject = nullptr;
    QLabel* LabelColor = nullptr;
    TYearlyColorEdit* rzColor1 = nullptr;
    QLabel* lblDate = nullptr;
    QDateEdit* dfDate = nullptr;
    TQVCheckBox* cbRemindBefore = nullptr;
    QSpinBox* dfReminderBefore = nullptr;
    QLabel* lblDays = nullptr;
    TQVCheckBox* cbRemindAtEventStart = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

public slots:
    void accept() override;

private:
    // The entry's date as LoadFrom found it and the date the field showed
    // for it: a field left at that date keeps the entry's date.
    bool FLoaded = false;
    TDateTime FLoadedDate = 0;
    QDate FShownDate;

    void FormCreate();
};

#pragma once
// The edit dialog of one yearly entry: subject, colour, date, an early
// reminder some days before and a reminder on the day itself. OK is refused
// (the dialog stays open) while the subject is empty or blanks only.
//
// Dates are shown and stored in the current year: MoveDateIntoCurrentYear
// is the one conversion the yearly dialogs use; 29 February becomes 28
// February in a year without it.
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
    void FormCreate();
};

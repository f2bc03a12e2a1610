#pragma once
// TdlgTodoEdit: the dialog that edits one to-do entry (subject, group with
// its colour, priority, completion, due date, reminder and note). The
// to-do view creates it for one modal use, fills its components, shows it
// and after OK writes the values back (TfrmMain::ApplyTodoDialog); the
// dialog holds no entry and changes no list.
#include <QDialog>
#include <QTime>
#include <QToolButton>

#include "qvcolor.h"
#include "qvdatetime.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class TQVCheckBox;
class TTodoList;
class TUrlMemo;

// A colour choice: a button that shows the colour and drops down the
// default colour (first) and the sixteen standard colours. A colour set
// from outside that is none of them is kept and shown as it is.
class TTodoColorEdit : public QToolButton
{
    Q_OBJECT
public:
    explicit TTodoColorEdit(TColor defaultColor, QWidget* parent = nullptr);

    TColor SelectedColor() const { return FColor; }
    void SetSelectedColor(TColor color);
    TColor DefaultColor() const { return FDefaultColor; }
    // The colours of the drop-down, the default colour first.
    QList<TColor> Choices() const;

private:
    TColor FColor;
    TColor FDefaultColor;

    void updateSwatch();
};

class TdlgTodoEdit : public QDialog
{
    Q_OBJECT
public:
    // The group list comes from the list's Groups; the list is only read.
    explicit TdlgTodoEdit(const TTodoList* todoList, QWidget* owner = nullptr);

    QLabel* LabelSubject = nullptr;
    QLineEdit* dfSubject = nullptr;
    QLabel* LabelGroup = nullptr;
    QComboBox* cmbGroup = nullptr;
    TTodoColorEdit* rzColorGroup = nullptr;
    QLabel* LabelPriority = nullptr;
    // "Urgent", "High", "Normal", "Low": the index is the priority.
    QComboBox* cmbPriority = nullptr;
    QLabel* LabelCompletion = nullptr;
    QSpinBox* dfCompletion = nullptr;
    TQVCheckBox* cbDueDate = nullptr;
    QDateEdit* dfDueDate = nullptr;
    TQVCheckBox* cbReminder = nullptr;
    QDateEdit* dfReminderDate = nullptr;
    QTimeEdit* dfReminderTime = nullptr;
    QLabel* LabelNote = nullptr;
    TUrlMemo* PlusMemo1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QAction* ActionHelp = nullptr;
    QAction* ActionClose = nullptr;

    // The due date is editable exactly while its box is checked.
    void cbDueDateClick();
    // The reminder day and time are editable exactly while its box is
    // checked.
    void cbReminderClick();
    // The reminder time the fields give, 0 when the reminder is off. The
    // time field shows no seconds: once the dialog has shown, a time changed
    // there is the minute shown; a time left as shown keeps its seconds.
    TDateTime ReminderValue() const;
    // The colour of the group now in the group box (the window-text colour
    // for a group that no entry has).
    void cmbGroupChange();
    void ActionHelpExecute();
    void ActionCloseExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const TTodoList* FTodoList;
    // The time the reminder time field held when the dialog showed.
    QTime FShownReminderTime;

    void FormCreate();
};

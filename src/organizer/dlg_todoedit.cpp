/*
 * Builds the to-do dialog in code, together with the colour button it uses for the group, and
 * keeps dependent fields in step while the user edits. The constructor runs FormCreate, which
 * creates the fields, connects them, lays them out and then sets captions and start values. From
 * then on the check boxes switch their date and time fields on and off, and a changed group text
 * brings up that group's colour. ReminderValue combines the reminder fields into one date-time and
 * relies on the time that showEvent noted when the dialog appeared.
 */
#include "dlg_todoedit.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <limits>

#include "QVCheckBox.h"
#include "QVDateEditKeys.h"
#include "myHTMLHelp.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "uTodo.h"
#include "urlmemo.h"

namespace {

constexpr int TodoEditHelpTopic = 2070;

// The sixteen standard colours of the drop-down.
const TColor standardColors[] = {clBlack,  clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,
                                 clSilver, clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};

// Draws a filled box with a grey frame. The rectangle is one pixel smaller than the pixmap because
// the pen adds a pixel at the right and bottom: for 14 by 14 it is 13 by 13, and the frame still
// fits.
QIcon swatch(TColor color, const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(qvcolor::ToQColor(color));
    painter.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    return QIcon(pixmap);
}

// Both date fields are made here, so that format, calendar and typing behave alike; parent owns
// the result.
QDateEdit* newDateEdit(QWidget* parent, const char* name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(qvdt::DateEditFormat());
    TypeDatesWithTheirSeparators(edit);
    return edit;
}

} // namespace

// ---------------------------------------------------------------------------
// TTodoColorEdit
// ---------------------------------------------------------------------------

TTodoColorEdit::TTodoColorEdit(TColor defaultColor, QWidget* parent)
    : QToolButton(parent), FColor(defaultColor), FDefaultColor(defaultColor)
{
    // A click anywhere on the button opens the menu, as the button has no action of its own.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(ScaleToDpi(28), ScaleToDpi(14)));
    // The button as parent deletes the menu; setMenu does not take ownership.
    auto* menu = new QMenu(this);
    for (const TColor color : Choices()) {
        QAction* item = menu->addAction(swatch(color, QSize(ScaleToDpi(14), ScaleToDpi(14))),
                                        QLatin1Char('#') + qvcolor::ToHexRGB(color));
        // The colour is captured by value, so each entry keeps its own after the loop has moved
        // on.
        connect(item, &QAction::triggered, this, [this, color] { SetSelectedColor(color); });
        if (color == FDefaultColor)
            menu->addSeparator();
    }
    setMenu(menu);
    updateSwatch();
}

// The default comes first, then the sixteen standard colours, 17 entries in all. The constructor
// builds its menu from this list once, so FDefaultColor must be set before and later changes would
// not reach the menu.
QList<TColor> TTodoColorEdit::Choices() const
{
    QList<TColor> colors{FDefaultColor};
    for (const TColor color : standardColors)
        colors.append(color);
    return colors;
}

// The colour need not be among the choices: a group's own colour is shown too, though no menu
// entry matches it.
void TTodoColorEdit::SetSelectedColor(TColor color)
{
    FColor = color;
    updateSwatch();
}

// Has to run after each change of FColor, since icon and tooltip are copies made from it. The
// tooltip gives the value as hex text, as the button itself shows only the icon.
void TTodoColorEdit::updateSwatch()
{
    setIcon(swatch(FColor, iconSize()));
    setToolTip(QLatin1Char('#') + qvcolor::ToHexRGB(FColor));
}

// ---------------------------------------------------------------------------
// TdlgTodoEdit
// ---------------------------------------------------------------------------

TdlgTodoEdit::TdlgTodoEdit(const TTodoList* todoList, QWidget* owner) : QDialog(owner), FTodoList(todoList)
{
    // FTodoList is already set here, which FormCreate needs to fill the group list; it may be
    // null, and then there are no groups to offer.
    setObjectName(QStringLiteral("dlgTodoEdit"));
    FormCreate();
}

// The order matters: fields before their labels and connections, and connections before the start
// values, so that the handlers already run while those are set.
void TdlgTodoEdit::FormCreate()
{
    // Makes a label without text, which is set further down with the other captions. The buddy
    // must exist already, so each field is created before its label.
    auto label = [this](const char* name, QWidget* buddy) {
        auto* result = new QLabel(this);
        result->setObjectName(QLatin1String(name));
        result->setBuddy(buddy);
        return result;
    };

    dfSubject = new QLineEdit(this);
    dfSubject->setObjectName(QStringLiteral("dfSubject"));
    // A line edit cuts its text at 32,767 characters by default; a longer
    // subject (pasted, or from the file) is kept whole.
    dfSubject->setMaxLength(std::numeric_limits<int>::max());
    LabelSubject = label("LabelSubject", dfSubject);

    cmbGroup = new QComboBox(this);
    cmbGroup->setObjectName(QStringLiteral("cmbGroup"));
    // Must come before the next use of lineEdit(), which is null for a box that is not editable.
    cmbGroup->setEditable(true);
    cmbGroup->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    // Without this, Enter in the field would add the typed text to the drop-down list.
    cmbGroup->setInsertPolicy(QComboBox::NoInsert);
    cmbGroup->setMaxVisibleItems(20);
    LabelGroup = label("LabelGroup", cmbGroup);
    rzColorGroup = new TTodoColorEdit(clWindowText, this);
    rzColorGroup->setObjectName(QStringLiteral("rzColorGroup"));

    cmbPriority = new QComboBox(this);
    cmbPriority->setObjectName(QStringLiteral("cmbPriority"));
    cmbPriority->addItems(
        {QStringLiteral("Urgent"), QStringLiteral("High"), QStringLiteral("Normal"), QStringLiteral("Low")});
    // Counted from 0, index 2 is "Normal".
    cmbPriority->setCurrentIndex(2);
    LabelPriority = label("LabelPriority", cmbPriority);

    dfCompletion = new QSpinBox(this);
    dfCompletion->setObjectName(QStringLiteral("dfCompletion"));
    dfCompletion->setRange(0, 100);
    // The arrows go 0, 25, 50, 75, 100, but any whole number in the range, such as 33, can be
    // typed.
    dfCompletion->setSingleStep(25);
    dfCompletion->setSuffix(QStringLiteral(" %"));
    LabelCompletion = label("LabelCompletion", dfCompletion);

    cbDueDate = new TQVCheckBox(this);
    cbDueDate->setObjectName(QStringLiteral("cbDueDate"));
    dfDueDate = newDateEdit(this, "dfDueDate");
    // Matches the check box, which starts unticked: toggled comes only with a change, so the
    // handler would not switch the field off at the start. The reminder fields below are treated
    // the same way.
    dfDueDate->setEnabled(false);
    cbReminder = new TQVCheckBox(this);
    cbReminder->setObjectName(QStringLiteral("cbReminder"));
    dfReminderDate = newDateEdit(this, "dfReminderDate");
    dfReminderDate->setEnabled(false);
    dfReminderTime = new QTimeEdit(this);
    dfReminderTime->setObjectName(QStringLiteral("dfReminderTime"));
    // Only the display leaves the seconds out; the field's value can still carry them, which
    // ReminderValue has to deal with.
    dfReminderTime->setDisplayFormat(QStringLiteral("hh:mm"));
    dfReminderTime->setEnabled(false);

    PlusMemo1 = new TUrlMemo(this);
    PlusMemo1->setObjectName(QStringLiteral("PlusMemo1"));
    // The dialog's size is fixed by its layout, so this minimum decides how much of the note is
    // visible.
    PlusMemo1->setMinimumSize(ScaleToDpi(380), ScaleToDpi(130));
    LabelNote = label("LabelNote", PlusMemo1);

    auto* buttons = new QDialogButtonBox(this);
    // Created without text; the role alone makes the button end the dialog through accepted or
    // rejected.
    OKBtn = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    ActionHelp = new QAction(this);
    ActionHelp->setObjectName(QStringLiteral("ActionHelp"));
    ActionHelp->setShortcut(QKeySequence(Qt::Key_F1));
    connect(ActionHelp, &QAction::triggered, this, &TdlgTodoEdit::ActionHelpExecute);
    // A shortcut works only once its action has been added to a widget.
    addAction(ActionHelp);
    ActionClose = new QAction(this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    ActionClose->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(ActionClose, &QAction::triggered, this, &TdlgTodoEdit::ActionCloseExecute);
    addAction(ActionClose);

    // toggled also comes when code ticks the box, not only on a click, so the fields follow in
    // both cases.
    connect(cbDueDate, &QCheckBox::toggled, this, [this] { cbDueDateClick(); });
    connect(cbReminder, &QCheckBox::toggled, this, [this] { cbReminderClick(); });
    // The handler sets the colour button, which therefore has to exist by now: filling the list
    // below can already change the text.
    connect(cmbGroup, &QComboBox::currentTextChanged, this, [this] { cmbGroupChange(); });

    auto* grid = new QGridLayout;
    grid->addWidget(LabelSubject, 0, 0);
    grid->addWidget(dfSubject, 0, 1, 1, 3);
    grid->addWidget(LabelGroup, 1, 0);
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(cmbGroup, 1);
    groupRow->addWidget(rzColorGroup);
    grid->addLayout(groupRow, 1, 1, 1, 3);
    grid->addWidget(LabelPriority, 2, 0);
    grid->addWidget(cmbPriority, 2, 1);
    grid->addWidget(LabelCompletion, 2, 2, Qt::AlignRight);
    grid->addWidget(dfCompletion, 2, 3);
    grid->addWidget(cbDueDate, 3, 0);
    grid->addWidget(dfDueDate, 3, 1);
    grid->addWidget(cbReminder, 4, 0);
    grid->addWidget(dfReminderDate, 4, 1);
    grid->addWidget(dfReminderTime, 4, 2, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(LabelNote);
    layout->addWidget(PlusMemo1, 1);
    layout->addWidget(buttons);
    // Keeps the dialog at the size its contents ask for. It cannot be resized by hand, and it
    // grows by itself when the captions are set afterwards.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // FormCreate proper: the look, the captions and the start values.
    PrepareForm(this);
    setWindowTitle(GetText(2409));
    LabelSubject->setText(GetText(2424) + QLatin1Char(':'));
    LabelGroup->setText(GetText(2443) + QLatin1Char(':'));
    LabelPriority->setText(GetText(2444) + QLatin1Char(':'));
    LabelCompletion->setText(GetText(2445) + QLatin1Char(':'));
    cbDueDate->SetCaption(GetText(2446) + QLatin1Char(':'));
    cbReminder->SetCaption(GetText(2399) + QLatin1Char(':'));
    LabelNote->setText(GetText(2143) + QLatin1Char(':'));
    OKBtn->setText(GetText(1003));
    CancelBtn->setText(GetText(1004));
    rzColorGroup->setAccessibleName(GetText(2443));
    // The date fields stand beside their check boxes, which a screen reader
    // does not take as their labels.
    dfDueDate->setAccessibleName(GetText(2446));
    // One check box stands for two fields, so a second text is added to tell the date from the
    // time.
    dfReminderDate->setAccessibleName(GetText(2399) + QLatin1Char(' ') + GetText(2021));
    dfReminderTime->setAccessibleName(GetText(2399) + QLatin1Char(' ') + GetText(2022));

    if (FTodoList)
        cmbGroup->addItems(FTodoList->Groups());
    // A combo box that was empty selects its first item when items are added; without these two
    // lines the dialog would open with the first group filled in.
    cmbGroup->setCurrentIndex(-1);
    cmbGroup->setEditText(QString());
    // Set explicitly because the handler may not have run: without any groups the text was empty
    // all along and never changed.
    rzColorGroup->SetSelectedColor(FTodoList ? FTodoList->GetGroupColor(nullptr, QString()) : clWindowText);
    // The fields are filled although they are disabled, so that ticking a box offers today, and
    // for the reminder the current time, instead of the widget's own default.
    dfDueDate->setDate(qvdt::ToDate(qvdt::Today()));
    dfReminderDate->setDate(qvdt::ToDate(qvdt::Today()));
    dfReminderTime->setTime(qvdt::ToTime(CurrentTimeToMinute()));
}

// Unticking only disables the field; its date stays and is there again when the box is ticked once
// more.
void TdlgTodoEdit::cbDueDateClick()
{
    dfDueDate->setEnabled(cbDueDate->isChecked());
}

void TdlgTodoEdit::cbReminderClick()
{
    dfReminderDate->setEnabled(cbReminder->isChecked());
    dfReminderTime->setEnabled(cbReminder->isChecked());
}

// Gives 0 for no reminder. Otherwise the day is the whole part and the time the fraction: 14:30
// adds 14.5 / 24, about 0.604.
TDateTime TdlgTodoEdit::ReminderValue() const
{
    if (!cbReminder->isChecked())
        return 0;
    // A reminder put off in the reminder window comes with seconds, which
    // the field keeps out of sight: a time typed there is the minute shown.
    const QTime time = qvdt::TimeAsEdited(dfReminderTime->time(), FShownReminderTime);
    return qvdt::FromDate(dfReminderDate->date()) + qvdt::FromTime(time);
}

void TdlgTodoEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example after minimising. Noting the
    // time again then would take one the user has typed meanwhile for the one first shown. A
    // stored reminder time must be in the field before the dialog is shown.
    if (!event->spontaneous())
        FShownReminderTime = dfReminderTime->time();
}

// Runs for every typed character as well as for a choice from the list, and replaces a colour
// picked by hand. Code that sets both group and colour must set the group first.
void TdlgTodoEdit::cmbGroupChange()
{
    // OK takes the group without blanks around it, so the colour is that
    // group's: "Work " shows and keeps the colour of "Work".
    if (FTodoList)
        rzColorGroup->SetSelectedColor(FTodoList->GetGroupColor(nullptr, cmbGroup->currentText().trimmed()));
}

void TdlgTodoEdit::ActionHelpExecute()
{
    ShowHelpContext(TodoEditHelpTopic);
}

// Escape ends the dialog with the same result as the Cancel button, as both go through reject.
void TdlgTodoEdit::ActionCloseExecute()
{
    reject();
}

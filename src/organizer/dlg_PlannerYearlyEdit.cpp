/*
 * Holds the rule for the date a yearly entry keeps, the button that picks its colour, and the
 * dialog that edits one entry. LoadFrom copies an entry into the controls and remembers its date
 * both as stored and as shown. OK ends in accept, which lets the dialog close only with a subject.
 * The entry is written solely by StoreTo, which the caller runs after acceptance; a dialog that
 * never had LoadFrom called keeps its starting values and stores the date in its field.
 */
#include "dlg_PlannerYearlyEdit.h"

#include "uChangeCount.h"

#include "QVCheckBox.h"
#include "QVDateEditKeys.h"
#include "main_timer_logic.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "qvCalendarToday.h"
#include "uPlanner.h"

#include <QCalendarWidget>
#include <QColorDialog>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

TDateTime MoveDateIntoCurrentYear(TDateTime date)
{
    return ThisYearsDate(date);
}

TDateTime YearlyDateToKeep(TDateTime date)
{
    // An entry without a date (day 0) has no day to come back on.
    if (date == 0)
        return 0;
    const QDate day = qvdt::ToDate(date);
    // 29 February has no counterpart in a common year, and since callers store the result, moving
    // it would lose the day for good. With today in 2026, 29 Feb 2024 therefore comes back as 29
    // Feb 2024, without a time of day; in 2028 the test fails and the date moves to 29 Feb 2028.
    if (day.month() == 2 && day.day() == 29 && !QDate::isLeapYear(qvdt::ToDate(qvdt::Today()).year()))
        return qvdt::FromDate(day);
    return MoveDateIntoCurrentYear(date);
}

// ---------------------------------------------------------------------------
// TYearlyColorEdit
// ---------------------------------------------------------------------------

namespace {

QIcon colorSwatch(TColor color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(Qt::black));
    painter.setBrush(qvcolor::ToQColor(color));
    // One less than the size, because the one-pixel outline adds a pixel: 13 for a swatch of 14.
    painter.drawRect(0, 0, size - 1, size - 1);
    return QIcon(pixmap);
}

} // namespace

TYearlyColorEdit::TYearlyColorEdit(TColor defaultColor, QWidget* parent)
    : QToolButton(parent), FColor(defaultColor), FDefaultColor(defaultColor)
{
    // A click opens the menu at once; the button has no action of its own.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto* menu = new QMenu(this);
    const int swatch = ScaleToDpi(14);
    // The default colour first, then the sixteen standard colours.
    const TColor colors[] = {clBlack,  clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,
                             clSilver, clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
    QAction* defaultItem =
        menu->addAction(colorSwatch(FDefaultColor, swatch), qvcolor::ToHexRGB(FDefaultColor));
    connect(defaultItem, &QAction::triggered, this, [this] { SetSelectedColor(FDefaultColor); });
    menu->addSeparator();
    for (const TColor color : colors) {
        QAction* item = menu->addAction(colorSwatch(color, swatch), qvcolor::ToHexRGB(color));
        // The colour is captured by value, since the loop variable is gone by the time the item is
        // chosen.
        connect(item, &QAction::triggered, this, [this, color] { SetSelectedColor(color); });
    }
    menu->addSeparator();
    QAction* custom = menu->addAction(QStringLiteral("..."));
    connect(custom, &QAction::triggered, this, &TYearlyColorEdit::chooseCustomColor);
    setMenu(menu);
    updateSwatch();
}

// Menu items, the colour dialog and LoadFrom all set the colour through here, so the icon and the
// description always follow FColor.
void TYearlyColorEdit::SetSelectedColor(TColor color)
{
    FColor = color;
    updateSwatch();
}

void TYearlyColorEdit::chooseCustomColor()
{
    const QColor chosen = QColorDialog::getColor(qvcolor::ToQColor(FColor), this);
    // Cancelling the colour dialog gives an invalid colour, and the current one then stays.
    if (chosen.isValid())
        SetSelectedColor(qvcolor::FromQColor(chosen));
}

void TYearlyColorEdit::updateSwatch()
{
    const int size = ScaleToDpi(16);
    // Twice as wide as high, for example 32 by 16, to match the pixmap drawn below.
    setIconSize(QSize(size * 2, size));
    QPixmap pixmap(size * 2, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(Qt::black));
    painter.setBrush(qvcolor::ToQColor(FColor));
    painter.drawRect(0, 0, size * 2 - 1, size - 1);
    // Painting ends before the icon takes the pixmap.
    painter.end();
    setIcon(QIcon(pixmap));
    // The button shows only an icon, so the colour is also given as text for assistive tools.
    setAccessibleDescription(qvcolor::ToHexRGB(FColor));
}

// ---------------------------------------------------------------------------
// TdlgPlannerYearlyEdit
// ---------------------------------------------------------------------------

TdlgPlannerYearlyEdit::TdlgPlannerYearlyEdit(QWidget* owner) : QDialog(owner)
{
    FormCreate();
}

void TdlgPlannerYearlyEdit::FormCreate()
{
    setObjectName(QStringLiteral("dlgPlannerYearlyEdit"));
    setWindowTitle(GetText(2539));

    auto rightLabel = [this](const char* name, const QString& caption) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };

    LabelSubject = rightLabel("LabelSubject", GetText(2424) + QStringLiteral(":"));
    dfSubject = new QLineEdit(this);
    dfSubject->setObjectName(QStringLiteral("dfSubject"));
    // No length limit of its own, so that a long subject is kept whole.
    dfSubject->setMaxLength(std::numeric_limits<int>::max());
    LabelSubject->setBuddy(dfSubject);

    LabelColor = rightLabel("LabelColor", GetText(2227) + QStringLiteral(":"));
    // A new entry starts with lime, which is also the first item of the button's menu.
    rzColor1 = new TYearlyColorEdit(clLime, this);
    rzColor1->setObjectName(QStringLiteral("rzColor1"));
    rzColor1->setAccessibleName(GetText(2227));
    LabelColor->setBuddy(rzColor1);

    lblDate = rightLabel("lblDate", GetText(2021) + QStringLiteral(":"));
    dfDate = new QDateEdit(this);
    dfDate->setObjectName(QStringLiteral("dfDate"));
    // With four-digit years: a locale's short form (M/d/yy) would keep the
    // century a typed year falls in.
    dfDate->setDisplayFormat(qvdt::DateEditFormat());
    // Must come before setCalendarWidget, which needs the popup to be switched on.
    dfDate->setCalendarPopup(true);
    dfDate->setCalendarWidget(
        new CalendarWithTodayButton(GetText(3216), QStringLiteral("dfDateToday"), dfDate));
    // Has to follow setCalendarWidget, so that the week numbers go to the calendar just installed.
    dfDate->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    // The starting date of a new entry; LoadFrom replaces it for an existing one.
    dfDate->setDate(qvdt::ToDate(qvdt::Today()));
    TypeDatesWithTheirSeparators(dfDate);
    lblDate->setBuddy(dfDate);

    // The early reminder: the box with the days and their unit in a row
    // after it, enabled only while the box is checked.
    auto* remindRow = new QWidget(this);
    remindRow->setObjectName(QStringLiteral("PanelRemindBefore"));
    cbRemindBefore = new TQVCheckBox(GetText(2439) + QStringLiteral(":"), remindRow);
    cbRemindBefore->setObjectName(QStringLiteral("cbRemindBefore"));
    cbRemindBefore->SetMyAutoSize(true);
    dfReminderBefore = new QSpinBox(remindRow);
    dfReminderBefore->setObjectName(QStringLiteral("dfReminderBefore"));
    dfReminderBefore->setRange(0, 999);
    dfReminderBefore->setAccessibleName(GetText(2132));
    lblDays = new QLabel(GetText(2132), remindRow);
    lblDays->setObjectName(QStringLiteral("lblDays"));
    // The numbers give the order in the row: first the days, then their unit.
    cbRemindBefore->SetMyNextControl(1, dfReminderBefore);
    cbRemindBefore->SetMyNextControl(2, lblDays);
    cbRemindBefore->SetMyNextAutoEnable(true);
    connect(cbRemindBefore, &QCheckBox::toggled, this, [this] { cbRemindBefore->UpdateLayout(); });

    cbRemindAtEventStart = new TQVCheckBox(GetText(2438), this);
    cbRemindAtEventStart->setObjectName(QStringLiteral("cbRemindAtEventStart"));

    OKBtn = new QPushButton(GetText(1003), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(GetText(1004), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Goes to accept, not straight to QDialog::accept, so that the subject is checked.
    connect(OKBtn, &QPushButton::clicked, this, &TdlgPlannerYearlyEdit::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TdlgPlannerYearlyEdit::reject);

    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight);
    fields->addRow(LabelSubject, dfSubject);
    fields->addRow(LabelColor, rzColor1);
    fields->addRow(lblDate, dfDate);
    // The empty label puts the row in the field column, in line with the controls above.
    fields->addRow(QString(), remindRow);
    fields->addRow(QString(), cbRemindAtEventStart);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    PrepareForm(this);

    // Place the row by hand: the box at the left, centred on the spin edit's
    // height; its row then lines up the days and the unit after it.
    const int rowHeight =
        std::max(dfReminderBefore->sizeHint().height(), cbRemindBefore->sizeHint().height());
    dfReminderBefore->resize(dfReminderBefore->sizeHint());
    lblDays->resize(lblDays->sizeHint());
    cbRemindBefore->setGeometry(0, (rowHeight - cbRemindBefore->sizeHint().height()) / 2,
                                cbRemindBefore->sizeHint().width(), cbRemindBefore->sizeHint().height());
    cbRemindBefore->UpdateLayout();
    // Read after UpdateLayout, which places the unit label. QRect's right edge is inclusive, hence
    // the 1: a label at x 150, 30 wide, ends at 179 and needs a width of 180. Without a minimum
    // size the form layout would not know how much room the row needs.
    remindRow->setMinimumSize(lblDays->geometry().right() + 1, rowHeight);

    // The scaled 421 by 261 is a lower limit; larger contents make the dialog larger.
    resize(std::max(width(), ScaleToDpi(421)), std::max(sizeHint().height(), ScaleToDpi(261)));
}

void TdlgPlannerYearlyEdit::LoadFrom(const TPlannerItemYearly& entry)
{
    dfSubject->setText(entry.Subject);
    dfDate->setDate(qvdt::ToDate(MoveDateIntoCurrentYear(entry.Date)));
    FLoaded = true;
    FLoadedDate = entry.Date;
    // Read back from the control, so that StoreTo compares with what the field really held.
    FShownDate = dfDate->date();
    rzColor1->SetSelectedColor(entry.Color);
    cbRemindAtEventStart->SetChecked(entry.RemindAtEventStart);
    // A lead time of 0 days means no early reminder.
    cbRemindBefore->SetChecked(entry.RemindDaysBefore != 0);
    dfReminderBefore->setValue(entry.RemindDaysBefore);
    // The toggled signal does not come when the box already had this state, so the row is lined up
    // here in either case.
    cbRemindBefore->UpdateLayout();
}

void TdlgPlannerYearlyEdit::StoreTo(TPlannerItemYearly& entry) const
{
    const TOrganizerChangeMark changeMark;
    entry.Subject = dfSubject->text();
    const QDate date = dfDate->date();
    // An untouched date field passes on the stored date, not the shown one. This keeps 29 Feb 2024
    // through an edit of the subject in 2026, and an entry without a date stays without one. A
    // date that was changed counts by its day and month: 3 Apr 2019 entered in 2026 is stored as 3
    // Apr 2026.
    entry.Date = YearlyDateToKeep(FLoaded && date == FShownDate ? FLoadedDate : qvdt::FromDate(date));
    entry.Color = rzColor1->SelectedColor();
    entry.RemindAtEventStart = cbRemindAtEventStart->Checked();
    // Unchecked stores 0 whatever number the field still shows. A checked box with 0 days is
    // stored the same way and so loads as unchecked.
    entry.RemindDaysBefore = cbRemindBefore->Checked() ? dfReminderBefore->value() : 0;
}

void TdlgPlannerYearlyEdit::OKBtnClick()
{
    accept();
}

void TdlgPlannerYearlyEdit::accept()
{
    // A subject of spaces alone counts as empty: the dialog stays open with the focus in the
    // field. The test trims only for itself; StoreTo keeps leading and trailing spaces as typed.
    if (IsEmptyTrimmed(dfSubject->text())) {
        dfSubject->setFocus();
        return;
    }
    QDialog::accept();
}

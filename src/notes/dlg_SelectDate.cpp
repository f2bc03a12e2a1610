/*
 * Builds a modal calendar that opens on today's date. OK, or activating a day by double-click or
 * Enter, accepts the dialog, while Cancel rejects it; the "today" button only moves the selection.
 * The date is handed over nowhere here: it stays in RzCalendar1, so it must be read while the
 * dialog object lives.
 */
#include "dlg_SelectDate.h"

#include "mytool_forms.h"
#include "mytranstext.h"
#include "qvdatetime.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TdlgSelectDate::TdlgSelectDate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSelectDate"));
    setWindowTitle(GetText(2218));
    auto* layout = new QVBoxLayout(this);
    RzCalendar1 = new QCalendarWidget(this);
    RzCalendar1->setObjectName(QStringLiteral("RzCalendar1"));
    RzCalendar1->setGridVisible(true);
    RzCalendar1->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    RzCalendar1->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    RzCalendar1->setSelectedDate(qvdt::ToDate(qvdt::Today()));
    layout->addWidget(RzCalendar1);
    auto* buttons = new QHBoxLayout;
    // The calendar's own "today" button.
    auto* today = new QPushButton(GetText(3216), this);
    // Without auto-default, Enter on this focused button goes to the default OK button instead of
    // pressing it.
    today->setAutoDefault(false);
    connect(today, &QPushButton::clicked, this,
            [this] { RzCalendar1->setSelectedDate(qvdt::ToDate(qvdt::Today())); });
    buttons->addWidget(today);
    buttons->addStretch();
    OKBtn = new QPushButton(GetText(1003), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(OKBtn);
    CancelBtn = new QPushButton(GetText(1004), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // Activating a day takes the same way out as OK, with that day selected.
    connect(RzCalendar1, &QCalendarWidget::activated, this, &QDialog::accept);
    PrepareForm(this);
}

/*
 * Puts a button for the current day into the calendar's own layout and enlarges the size hints
 * through withButton to make room for it.
 */
#include "qvCalendarToday.h"

#include "qvdatetime.h"

#include <QBoxLayout>
#include <QPushButton>

#include <algorithm>

CalendarWithTodayButton::CalendarWithTodayButton(const QString& caption, const QString& buttonName,
                                                 QWidget* parent)
    : QCalendarWidget(parent)
{
    FToday = new QPushButton(caption, this);
    FToday->setObjectName(buttonName);
    FToday->setAutoDefault(false);
    // Takes today as a click on that day would, which also closes a
    // drop-down.
    connect(FToday, &QPushButton::clicked, this, [this] {
        const QDate day = qvdt::ToDate(qvdt::Today());
        // Selecting a date in code does not send clicked, so the signal follows by hand, once the
        // selection already holds the day.
        setSelectedDate(day);
        emit clicked(day);
    });
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->addWidget(FToday, 0, Qt::AlignHCenter);
}

QSize CalendarWithTodayButton::sizeHint() const
{
    return withButton(QCalendarWidget::sizeHint());
}

QSize CalendarWithTodayButton::minimumSizeHint() const
{
    return withButton(QCalendarWidget::minimumSizeHint());
}

QSize CalendarWithTodayButton::withButton(QSize size) const
{
    // A layout can report a negative spacing, which counts as 0 here. With spacing 0, a 200 x 150
    // size and an 80 x 24 button give 200 x 174.
    const int spacing = layout() ? std::max(layout()->spacing(), 0) : 0;
    size.rheight() += FToday->sizeHint().height() + spacing;
    size.setWidth(std::max(size.width(), FToday->sizeHint().width()));
    return size;
}

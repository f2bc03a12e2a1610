#pragma once
// A month calendar with a today button below its days, as the date fields'
// drop-down calendars have it.
#include <QCalendarWidget>

class QPushButton;

class CalendarWithTodayButton : public QCalendarWidget
{
public:
    // caption is the button's text, buttonName its object name.
    CalendarWithTodayButton(const QString& caption, const QString& buttonName, QWidget* parent = nullptr);

    // The calendar's own size is that of its days: the button comes on top,
    // so that a drop-down shows every week row.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QPushButton* FToday = nullptr;

    QSize withButton(QSize size) const;
};

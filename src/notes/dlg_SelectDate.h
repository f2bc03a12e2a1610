#pragma once
// TdlgSelectDate: picks one calendar date (the insert-specified-date
// command). The caller reads the calendar's date after OK.
#include <QDialog>

class QCalendarWidget;
class QPushButton;

class TdlgSelectDate : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgSelectDate(QWidget* parent = nullptr);

    QCalendarWidget* RzCalendar1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

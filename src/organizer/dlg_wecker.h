#pragma once
// The alarm list: every alarm of the main window's alarm list as one row
// (date or repetition, time, text) with New, Edit, Delete and Close. All
// changes go straight into the list; closing the dialog writes "alarm.xml"
// and keeps the window size and column widths in "quorvane2.ini", section
// "Alarm".
//
// Rows name their alarms by id; each command looks its alarm up in the list.
#include <QDialog>
#include <QString>

class QAction;
class QToolBar;
class TAlarmItem;
class TAlarmList;
class TQVImageList;
class TQVVTree;
class TQVVTreeItem;

// The date cell of an alarm: for a one-time alarm its day as "yyyy-mm-dd"
// (empty for day 0); for a repeating one the names of its weekdays Monday to
// Sunday, then the monthly and the yearly text each with " - " and the day
// in the short date format, joined by ",".
QString AlarmDateText(const TAlarmItem& alarm);
// The time cell: the time of day in the long time format.
QString AlarmTimeText(const TAlarmItem& alarm);

class TdlgWecker : public QDialog
{
    Q_OBJECT
public:
    // Shows and edits alarms (the main window's list).
    explicit TdlgWecker(TAlarmList* alarms, QWidget* owner = nullptr);

    void FormCreate();
    // Fills the list (the dialog's first show does it).
    void FormShow();
    void FillAlarmList();
    void SetAlarmRow(TQVVTreeItem* row, const TAlarmItem& alarm);
    void UpdateButtons();

    void pbNewClick();
    // The editor on the selected row's alarm (also a double click).
    void pbEditClick();
    void pbDeleteClick();
    void pbCloseClick();
    // Writes the list, the window size and the column widths.
    void FormClose();

    // The alarm of the selected row; null when none.
    TAlarmItem* SelectedAlarm() const;

    TQVVTree* vtAlarm = nullptr;
    QToolBar* TBAlarm = nullptr;
    QAction* pbNew = nullptr;
    QAction* pbEdit = nullptr;
    QAction* pbDelete = nullptr;
    QAction* pbClose = nullptr;
    QAction* ActionNew = nullptr;
    QAction* ActionClose = nullptr;

    int ColDate() const { return FColDate; }
    int ColTime() const { return FColTime; }
    int ColInfo() const { return FColInfo; }

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TAlarmList* FAlarms;
    TQVImageList* FImages = nullptr;
    int FColDate = 0;
    int FColTime = 1;
    int FColInfo = 2;
    bool FShown = false;
    bool FClosed = false;

    void vtAlarmaaa_OnInitColIndex();
    void editAlarm(TQVVTreeItem* row);
};

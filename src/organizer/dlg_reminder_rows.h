#pragma once
// The rows of the reminder window and what its commands do to the
// organizer lists, without widgets.
//
// A row names its source item by the item's id (TListItem::Id), never by a
// pointer: each command resolves the id through its list (FindById) at the
// moment it needs the item, so an item deleted while its row is shown is
// simply not found and its row is skipped. Each row also has a serial of
// its own, so that a command that runs a dialog finds its row again even
// when the clock tick added and re-sorted rows meanwhile.
#include "uItemList.h"

#include "qvdatetime.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class TAlarmList;
class TAdrItem;
class TAdrList;
class TPlanner;
class TSPCustomSource;
class TSPPlanItem;
class TTodoList;
class TTodoListItem;

// The organizer lists the reminders come from; none owned. A list that is
// not there (nullptr) has no reminders and its rows are skipped.
struct TReminderLists
{
    TAlarmList* Alarms = nullptr;
    TTodoList* Todos = nullptr;
    // The main window's planner source with the calendar entries.
    TSPCustomSource* PlannerSource = nullptr;
    // The planner with the yearly entries.
    TPlanner* Planner = nullptr;
    TAdrList* Contacts = nullptr;
};

// Image indices of the main window's 16-pixel image list.
constexpr int ReminderImageAlarm = 13;
constexpr int ReminderImageTodo = 97;
constexpr int ReminderImageCalendar = 98;
constexpr int ReminderImageContact = 104;

// One reminder as the clock tick hands it over.
struct TReminderRow
{
    int ImageIndex = 0;
    QString Text;
    // The date column's words for the day (ReminderDayText of DayValue,
    // taken when the row was raised) and the date-time they stand for.
    QString DayText;
    TDateTime DayValue = 0;
    // "hh:nn", or empty for rows without a time.
    QString TimeText;
    TDateTime SortDate = 0;
    // "alarm", "todo", "calendar", "yearly", "contacts1" .. "contacts5".
    QString Kind;
    // The source item; 0 for alarms, which carry none.
    TItemId ItemId = 0;
    // Given by TReminderRows when the row is added; unique per process.
    quint64 Serial = 0;

    // The birthday slot 1..5 of a "contactsN" row; 0 for other kinds.
    int ContactSlot() const;
};

// What the reminder window asks of the main window. The entry dialogs
// return false when they are not available, so that the window can say so.
class TReminderHost
{
public:
    virtual ~TReminderHost() = default;
    // Saves the modified notes and all organizer lists; closes no note.
    virtual void SaveAll() = 0;
    // Refreshes the to-do's row in the to-do view.
    virtual void UpdateTodoRow(TTodoListItem* item) = 0;
    virtual bool EditTodo(TTodoListItem* item) = 0;
    virtual bool EditPlannerItem(TSPPlanItem* item) = 0;
    virtual bool EditContact(TAdrItem* item) = 0;
};

// The rows of the reminder window as a table model. Columns, in order:
// image, date, time, text, kind (hidden), sort date (hidden).
class TReminderRows : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        colReminderImage,
        colReminderDate,
        colReminderTime,
        colReminderText,
        colReminderType,
        colReminderSortDate,
        ColumnCount
    };
    // The image index of column 0, the sort date of the hidden column.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    explicit TReminderRows(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int RowCount() const { return static_cast<int>(FRows.size()); }
    // The row at index; index must be valid.
    const TReminderRow& Row(int index) const { return FRows.at(index); }
    const QList<TReminderRow>& Rows() const { return FRows; }
    // Appends the row as the last one, gives it its serial and returns its
    // index.
    int AddRow(TReminderRow row);
    void Clear();
    // Removes the rows with these serials; the others keep their order.
    void RemoveSerials(const QSet<quint64>& serials);
    // The index of the row with that serial; -1 when it is gone.
    int IndexOfSerial(quint64 serial) const;
    void SetRowText(int index, const QString& text);
    // Words the date column again from each row's day once the day is no
    // longer the one the rows were worded on (the window may stay open
    // over midnight, or while the machine sleeps), so that "today" and
    // "tomorrow" and the bold rows of today follow the clock. dayText
    // gives the words for a day (ReminderDayText).
    void RefreshDayTexts(TDateTime today, const std::function<QString(TDateTime)>& dayText);

    // Ascending by the day of the date column, then by the time column;
    // rows that compare equal keep their order.
    void SortByDayAndTime();

    // The icon of an image index (the main window's image list); without a
    // provider the image column shows none.
    static void SetImageProvider(std::function<QIcon(int imageIndex)> provider);

private:
    QList<TReminderRow> FRows;
    // The day RefreshDayTexts last worded the rows on.
    TDateTime FDayTextsOf = 0;
};

// The time for "remind again in value units" from now. The unit is the
// text shown in the unit list, recognised by comparing it with the language
// texts 2041 (minutes), 2440 (hours), 2132 (days) and 2133 (weeks); an
// unknown unit gives now. Minutes and hours are real time: across a change
// of the clock to or from summer time, "in 1 hour" is still one hour away.
// Days and weeks keep the time of day on the clock.
TDateTime RemindAgainTime(const QDateTime& now, int value, const QString& unitText);

// The postponement of OK: every row whose item is still there comes back at
// newTime. An alarm row adds a new one-time alarm with the row's text; a
// to-do gets the reminder date (and its view row is refreshed); a calendar
// entry with its organizer record and a yearly entry get their warn-again
// time; a birthday row sets the warn-again name and date of its slot.
// Rows whose item is gone are skipped. host may be null (no view to
// refresh). Returns the number of rows applied.
int PostponeReminders(const QList<TReminderRow>& rows, TDateTime newTime, const TReminderLists& lists,
                      TReminderHost* host);

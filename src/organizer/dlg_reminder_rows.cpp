/*
 * Holds the reminder window's rows as a table model and writes a postponed time into the organizer
 * items behind them. Rows come in through AddRow, which numbers them; these serials let
 * SortByDayAndTime carry the views' selection along and let RemoveSerials and IndexOfSerial find
 * rows whatever their position. For postponing, RemindAgainTime turns a value and a unit text into
 * a date-time, and PostponeReminders applies it to a list of rows, looking each source item up by
 * its id. The icon provider and the serial counter are shared by all models of the process.
 */
#include "dlg_reminder_rows.h"

#include "uChangeCount.h"

#include "SPSource.h"
#include "myDrawHtm.h"
#include "mytranstext.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uPlanner.h"
#include "uTodo.h"

#include <QFont>

#include <algorithm>
#include <atomic>

namespace {

// Created on the first call, so a provider can be set before any model exists.
std::function<QIcon(int)>& imageProvider()
{
    static std::function<QIcon(int)> provider;
    return provider;
}

// Starts at 1, so no added row has serial 0, the value of a row that was not added yet.
std::atomic<quint64> nextRowSerial{1};

} // namespace

// The kind must be the prefix and exactly one more character: "contacts3" gives 3, while
// "contacts" and "contacts12" fail the length test. A character that is no digit has the value -1,
// and that or a digit outside the slots gives 0.
int TReminderRow::ContactSlot() const
{
    static const QString prefix = QStringLiteral("contacts");
    if (!Kind.startsWith(prefix) || Kind.size() != prefix.size() + 1)
        return 0;
    const int slot = Kind.at(prefix.size()).digitValue();
    return slot >= 1 && slot <= TAdrItem::BirthdaySlotCount ? slot : 0;
}

TReminderRows::TReminderRows(QObject* parent) : QAbstractTableModel(parent) {}

int TReminderRows::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent has none; otherwise views would take the cells
    // for a tree.
    return parent.isValid() ? 0 : RowCount();
}

int TReminderRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TReminderRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= RowCount())
        return {};
    const TReminderRow& row = FRows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case colReminderDate:
            return row.DayText;
        case colReminderTime:
            return row.TimeText;
        case colReminderText:
            return row.Text;
        case colReminderType:
            return row.Kind;
        case colReminderSortDate:
            return row.SortDate;
        default:
            return {};
        }
    case Qt::ToolTipRole:
        // The text column may be too narrow for a long reminder.
        return index.column() == colReminderText ? QVariant(PlainToolTip(row.Text)) : QVariant();
    case Qt::DecorationRole:
        // The provider is tested first because calling an empty std::function throws.
        if (index.column() == colReminderImage && imageProvider())
            return imageProvider()(row.ImageIndex);
        return {};
    case ImageIndexRole:
        return row.ImageIndex;
    // Compared with the clock at each request, so nothing is stored that could go stale, but the
    // views must be told to ask again when the day changes (RefreshDayTexts).
    case Qt::FontRole:
        // Reminders of today stand out.
        if (qvdt::DateOf(row.SortDate) == qvdt::Today()) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

int TReminderRows::AddRow(TReminderRow row)
{
    // Replaces whatever serial the caller's row carried.
    row.Serial = nextRowSerial.fetch_add(1);
    const int index = RowCount();
    beginInsertRows(QModelIndex(), index, index);
    FRows.append(std::move(row));
    endInsertRows();
    return index;
}

void TReminderRows::Clear()
{
    // A model reset makes views drop their selection and scroll state, so none is sent when there
    // is nothing to remove.
    if (FRows.isEmpty())
        return;
    beginResetModel();
    FRows.clear();
    endResetModel();
}

void TReminderRows::RemoveSerials(const QSet<quint64>& serials)
{
    // One removal per run of neighbouring rows: the views take each removal
    // in time of the whole list, so row by row OK on thousands of
    // reminders would take minutes.
    for (int last = RowCount() - 1; last >= 0; --last) {
        if (!serials.contains(FRows.at(last).Serial))
            continue;
        // Going from the end keeps the lower indices valid after a removal. With serials 1 to 6 in
        // order and 2, 3 and 5 to go, index 4 is removed alone, then indices 1 to 2 together.
        int first = last;
        while (first > 0 && serials.contains(FRows.at(first - 1).Serial))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        FRows.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }
}

int TReminderRows::IndexOfSerial(quint64 serial) const
{
    // The rows are ordered by day and time, not by serial, so every row may have to be looked at.
    for (int i = 0; i < RowCount(); ++i) {
        if (FRows.at(i).Serial == serial)
            return i;
    }
    return -1;
}

// An index out of range is ignored, so the -1 of IndexOfSerial can be passed on as it is.
void TReminderRows::SetRowText(int index, const QString& text)
{
    if (index < 0 || index >= RowCount())
        return;
    FRows[index].Text = text;
    const QModelIndex cell = this->index(index, colReminderText);
    emit dataChanged(cell, cell);
}

void TReminderRows::RefreshDayTexts(TDateTime today, const std::function<QString(TDateTime)>& dayText)
{
    // today must be a day without a time of day; with one, the test would fail at nearly every
    // call and all rows would be worded again.
    if (today == FDayTextsOf)
        return;
    FDayTextsOf = today;
    if (FRows.isEmpty())
        return;
    for (TReminderRow& row : FRows)
        row.DayText = dayText(row.DayValue);
    // Every column: the rows of the new day are drawn in bold.
    emit dataChanged(index(0, 0), index(RowCount() - 1, ColumnCount - 1));
}

void TReminderRows::SortByDayAndTime()
{
    // Must come before the persistent indexes are read: views react to this signal by storing
    // their own state in such indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The views' selection and current cell follow their rows.
    const QModelIndexList before = persistentIndexList();
    // Taken before sorting, while the old indexes still point at their rows; afterwards the serial
    // is the only link to them.
    QList<quint64> serials;
    serials.reserve(before.size());
    for (const QModelIndex& index : before)
        serials << FRows.at(index.row()).Serial;

    // The time of day in DayValue is cut off, as the time column decides within a day. Its texts
    // compare correctly as strings because "hh:nn" has leading zeros: "09:30" comes before
    // "14:00", and an empty time before both.
    std::stable_sort(FRows.begin(), FRows.end(), [](const TReminderRow& a, const TReminderRow& b) {
        const TDateTime dayA = qvdt::DateOf(a.DayValue);
        const TDateTime dayB = qvdt::DateOf(b.DayValue);
        if (dayA != dayB)
            return dayA < dayB;
        return a.TimeText < b.TimeText;
    });

    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after << index(IndexOfSerial(serials.at(i)), before.at(i).column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TReminderRows::SetImageProvider(std::function<QIcon(int)> provider)
{
    imageProvider() = std::move(provider);
}

namespace {

// The clock time that lies seconds of real time after now. Where the clock
// was put back within that span, the clock times of the repeated hour come
// twice; the later reading is taken, so that a reminder never comes early.
TDateTime afterRealSeconds(const QDateTime& now, qint64 seconds)
{
    // A TDateTime counts days, so seconds are divided by 86400. When the clock jumps from 02:00 to
    // 03:00, one hour after 01:30 is 02:30 by this sum but 03:30 by addSecs, and the larger one is
    // returned.
    const TDateTime onTheClock = qvdt::FromDateTime(now) + seconds / 86400.0;
    const QDateTime later = now.addSecs(seconds);
    if (!later.isValid())
        return onTheClock;
    return std::max(onTheClock, qvdt::FromDateTime(later));
}

} // namespace

TDateTime RemindAgainTime(const QDateTime& now, int value, const QString& unitText)
{
    // Widened to 64 bits before multiplying: 40,000,000 minutes are 2,400,000,000 seconds, more
    // than an int holds.
    if (unitText == GetText(2041))
        return afterRealSeconds(now, qint64(value) * 60);
    if (unitText == GetText(2440))
        return afterRealSeconds(now, qint64(value) * 3600);
    // Adding whole days leaves the fraction, the time of day, as it is; 2 weeks add 14.0 in the
    // same way.
    if (unitText == GetText(2132))
        return qvdt::FromDateTime(now) + value;
    if (unitText == GetText(2133))
        return qvdt::FromDateTime(now) + value * 7.0;
    return qvdt::FromDateTime(now);
}

int PostponeReminders(const QList<TReminderRow>& rows, TDateTime newTime, const TReminderLists& lists,
                      TReminderHost* host)
{
    const TOrganizerChangeMark changeMark;
    int applied = 0;
    for (const TReminderRow& row : rows) {
        if (row.Kind == QLatin1String("alarm")) {
            if (!lists.Alarms)
                continue;
            // A new alarm that rings once; the alarm that rang keeps its
            // schedule.
            TAlarmItem* alarm = lists.Alarms->Add();
            alarm->Info = row.Text;
            alarm->RemindTime = newTime;
            ++applied;
        } else if (row.Kind == QLatin1String("todo")) {
            TTodoListItem* todo = lists.Todos ? lists.Todos->FindById(row.ItemId) : nullptr;
            if (!todo)
                continue;
            todo->ReminderDate = newTime;
            if (host)
                host->UpdateTodoRow(todo);
            ++applied;
        } else if (row.Kind == QLatin1String("calendar")) {
            const TSPPlanItem* entry =
                lists.PlannerSource ? lists.PlannerSource->FindById(row.ItemId) : nullptr;
            // The entry only leads to its organizer record, which holds the warn-again time;
            // without a record the row is skipped and not counted.
            TPlannerItem* data = PlannerItemOf(entry);
            if (!data)
                continue;
            data->WarnAgainIn = newTime;
            ++applied;
        } else if (row.Kind == QLatin1String("yearly")) {
            TPlannerItemYearly* yearly = lists.Planner ? lists.Planner->FindYearlyById(row.ItemId) : nullptr;
            if (!yearly)
                continue;
            yearly->WarnAgainIn = newTime;
            ++applied;
        } else if (const int slot = row.ContactSlot()) {
            // Here slot is at least 1, since 0 ends the chain without touching anything.
            TAdrItem* contact = lists.Contacts ? lists.Contacts->FindById(row.ItemId) : nullptr;
            if (!contact)
                continue;
            TAdrBirthdaySlot birthday = contact->Birthday(slot);
            birthday.NameWarnAgainIn = birthday.Name;
            birthday.DateWarnAgainIn = newTime;
            ++applied;
        }
    }
    return applied;
}

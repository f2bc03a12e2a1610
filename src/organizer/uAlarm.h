#pragma once
// The alarms: reminders at a time of day, once or repeating, the file
// "alarm.xml" and the one-time conversion of the older file "quorvane.clo".
#include "uItemList.h"
#include "uOrganizerXml.h"

#include "qvdatetime.h"

#include <QString>

// One alarm. With none of the nine flags set it rings once, at RemindTime;
// otherwise at the time of day of RemindTime on the flagged weekdays, every
// month on its day (Month) or every year on its month and day (Year).
class TAlarmItem : public TListItem
{
public:
    using TListItem::TListItem;

    TDateTime RemindTime = 0;
    QString Info;
    bool Mon = false;
    bool Tue = false;
    bool Wed = false;
    bool Thu = false;
    bool Fri = false;
    bool Sat = false;
    bool Sun = false;
    bool Month = false;
    bool Year = false;
    // The day a repeating alarm last rang (date only); 0 when never.
    TDateTime LastAlarm = 0;

    bool IsRepeating() const { return Mon || Tue || Wed || Thu || Fri || Sat || Sun || Month || Year; }
};

class TAlarmList
{
public:
    TAlarmList() = default;
    TAlarmList(const TAlarmList&) = delete;
    TAlarmList& operator=(const TAlarmList&) = delete;

    const TOwnedItemList<TAlarmItem>& Items() const { return FItems; }
    TAlarmItem* FindById(TItemId id) const { return FItems.FindById(id); }

    void Clear();
    TAlarmItem* Add();
    // Removes and frees the alarm; an alarm not in the list is left alone.
    void Delete(const TAlarmItem* item);

    QString FileName() const;
    // Writes "alarm.xml"; false when the write failed. The first write that
    // succeeds after a conversion whose own save failed deletes the old file.
    bool SaveToFile();
    // When "quorvane.clo" exists and can be read, converts it in place of
    // reading "alarm.xml": its alarms are added, the list is saved over
    // "alarm.xml", and only then the old file and its backup copies are
    // deleted (an old file that cannot be deleted stays and is converted
    // again at the next start). When that save fails the list keeps the
    // converted alarms, the old file stays and the result is false; the
    // first later save that succeeds deletes it.
    // Otherwise reads "alarm.xml" (a damaged file raises the recovery
    // dialog). True when a file was read, or converted and saved.
    bool LoadFromFile();

    // Appends the alarms of "quorvane.clo"; false when it cannot be read.
    bool ImportLegacyFile();

private:
    TOwnedItemList<TAlarmItem> FItems;
    // The file as last read or written: an unchanged list is not written again.
    TOrganizerFileStamp FFileStamp;
    // "quorvane.clo" was converted, but no save of the list has succeeded yet.
    bool FLegacyPending = false;

    // The file's content, for the file and its change check.
    void writeContent(TOrganizerWriter& out) const;
};

#pragma once
// The contact list: its contacts, the file "contacts.xml" and the one-time
// conversion of the older contact file "quorvane.adr".
#include "uItemList.h"
#include "uOrganizerXml.h"

#include "qvdatetime.h"

#include <QString>

// One of the five date slots of a contact, as references to its fields.
struct TAdrBirthdaySlot
{
    QString& Name;
    TDateTime& Date;
    QString& NameWarnAgainIn;
    TDateTime& DateWarnAgainIn;
};

// One contact; every field starts empty, 0 or false.
class TAdrItem : public TListItem
{
public:
    using TListItem::TListItem;

    QString FirstName;
    QString Name;
    QString Company;
    QString NickName;
    QString Street;
    QString Address;
    QString Country;
    QString Phone;
    QString Phone2;
    QString EMail;
    QString Homepage;
    QString Memo;
    QString Info;
    bool BirthdayReminder = false;
    int BirthdayReminderDaysBefore = 0;
    // A slot counts only when its name is not empty; only month and day of
    // its date recur. The WarnAgainIn pair holds a postponed reminder.
    QString Birthday1Name, Birthday2Name, Birthday3Name, Birthday4Name, Birthday5Name;
    TDateTime Birthday1Date = 0, Birthday2Date = 0, Birthday3Date = 0, Birthday4Date = 0, Birthday5Date = 0;
    QString Birthday1NameWarnAgainIn, Birthday2NameWarnAgainIn, Birthday3NameWarnAgainIn, Birthday4NameWarnAgainIn,
        Birthday5NameWarnAgainIn;
    TDateTime Birthday1DateWarnAgainIn = 0, Birthday2DateWarnAgainIn = 0, Birthday3DateWarnAgainIn = 0,
              Birthday4DateWarnAgainIn = 0, Birthday5DateWarnAgainIn = 0;
    TDateTime LastRemindDate = 0;

    static constexpr int BirthdaySlotCount = 5;
    // Slot 1 to 5.
    TAdrBirthdaySlot Birthday(int slot);
    // The name and date of a slot (1 to 5) without copying the slot.
    const QString& BirthdayName(int slot) const
    {
        return slot == 1 ? Birthday1Name
               : slot == 2 ? Birthday2Name
               : slot == 3 ? Birthday3Name
               : slot == 4 ? Birthday4Name
                           : Birthday5Name;
    }
    TDateTime BirthdayDate(int slot) const
    {
        return slot == 1 ? Birthday1Date
               : slot == 2 ? Birthday2Date
               : slot == 3 ? Birthday3Date
               : slot == 4 ? Birthday4Date
                           : Birthday5Date;
    }

    // Name, one blank, FirstName.
    QString GetDisplayName() const;
};

class TAdrList
{
public:
    TAdrList() = default;
    TAdrList(const TAdrList&) = delete;
    TAdrList& operator=(const TAdrList&) = delete;

    const TOwnedItemList<TAdrItem>& Items() const { return FItems; }
    TAdrItem* FindById(TItemId id) const { return FItems.FindById(id); }

    void Clear();
    TAdrItem* Add();
    // Removes and frees the contact; a contact not in the list is left alone.
    void Delete(const TAdrItem* item);

    QString FileName() const;
    // Writes "contacts.xml"; false when the write failed.
    bool SaveToFile();
    // Reads "contacts.xml" (a damaged file raises the recovery dialog),
    // then converts "quorvane.adr" when it exists: its contacts are added
    // to those read, the list is saved, and only then the old file goes
    // (deleted, or renamed when it cannot be deleted, so that it is not
    // converted again). When that save fails, the converted contacts are
    // taken out again and the old file stays for the next start. True when
    // a file was read or converted and saved.
    bool LoadFromFile();

    // Appends the contacts of "quorvane.adr"; false when it cannot be read.
    bool ImportLegacyFile();

private:
    TOwnedItemList<TAdrItem> FItems;
    // The file as last read or written: an unchanged list is not written again.
    TOrganizerFileStamp FFileStamp;

    // The file's content, for the file and its change check.
    void writeContent(TOrganizerWriter& out) const;
};

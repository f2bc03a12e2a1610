#pragma once
// The to-do list: its entries, the group list and the file "todo.xml".
#include "uItemList.h"
#include "uOrganizerXml.h"

#include "qvcolor.h"
#include "qvdatetime.h"

#include <QString>
#include <QStringList>

// One to-do.
class TTodoListItem : public TListItem
{
public:
    using TListItem::TListItem;

    QString Subject;
    QString Group;
    bool Done = false;
    int Completion = 0;
    TDateTime DueDate = 0;
    TDateTime ReminderDate = 0;
    TDateTime FinishDate = 0;
    QString Memo;
    TColor GroupColor = clWindowText;
    // Deleted in the to-do view: no longer shown nor saved, kept in memory.
    bool Deleted = false;

    // 0 urgent, 1 high, 2 normal, 3 low.
    int GetPriority() const { return FPriority; }
    // A value outside 0..3 is stored as 1.
    void SetPriority(int priority);
    // "urgent" 0, "high" 1, "low" 3, anything else 2 (any case, blanks
    // around the word left aside).
    void SetPriorityByName(const QString& name);

private:
    int FPriority = 1;
};

// "urgent", "high", "normal", "low"; "high" for a value outside 0..3.
QString TodoPriorityName(int priority);

class TTodoList
{
public:
    TTodoList() = default;
    TTodoList(const TTodoList&) = delete;
    TTodoList& operator=(const TTodoList&) = delete;

    const TOwnedItemList<TTodoListItem>& Items() const { return FItems; }
    TTodoListItem* FindById(TItemId id) const { return FItems.FindById(id); }
    // The group names in use, sorted; compared without regard to case.
    const QStringList& Groups() const { return FGroups; }

    // Frees every entry (the group list stays).
    void Clear();
    // A new entry with the defaults, appended.
    TTodoListItem* Add();

    QString FileName() const;
    // Writes "todo.xml" (entries not marked Deleted). False when the write
    // failed.
    bool SaveToFile();
    // Clears the list and reads "todo.xml"; true when a file was read. A
    // damaged file (empty or not parseable) raises the recovery dialog,
    // which restarts or ends the run; one that cannot be read ends the run
    // with a message. Neither returns.
    bool LoadFromFile();

    // Removes the entries whose FinishDate lies more than deleteAfterDays
    // days before now (the setting DeleteTodosAfterDays without argument);
    // groups left without entries leave Groups.
    void DeleteOldFinished();
    void DeleteOldFinished(int deleteAfterDays);

    // The spelling under which name is in Groups (case ignored), else name.
    QString GetGroupName(const QString& name) const;
    // Adds name to Groups when new, drops names that no entry uses, sorts.
    void UpdateGroups(const QString& name);
    // As UpdateGroups for each name in turn, with one pass over the entries.
    void UpdateGroups(const QStringList& names);
    // The GroupColor of the last entry (other than skip) of that group;
    // clWindowText when there is none.
    TColor GetGroupColor(const TTodoListItem* skip, const QString& name) const;
    // Gives the entry's GroupColor to the other entries of its group.
    void SetGroupColor(const TTodoListItem* item);
    // Moves the entries, in the order given, into the group name; each takes
    // the colour GetGroupColor gives it at its turn (the entries moved
    // before it count as members). One pass over the list, however many
    // entries move.
    void MoveToGroup(const QList<TTodoListItem*>& items, const QString& name);

private:
    TOwnedItemList<TTodoListItem> FItems;
    QStringList FGroups;
    // The file as last read or written: an unchanged list is not written again.
    TOrganizerFileStamp FFileStamp;

    void sortGroups();
    // The file's content, for the file and its change check.
    void writeContent(TOrganizerWriter& out) const;
};

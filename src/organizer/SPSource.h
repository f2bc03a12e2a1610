#pragma once
// The data source of the calendar views and its entries.
//
// TSPCustomSource owns the calendar entries (TSPPlanItem), keeps them in
// item order, tells the attached views (through their TSPPlannerLink) when
// anything changed, and asks its owner for the entries of a period the first
// time a view needs that period (RequestItems, with a cache of the periods
// already requested). It knows nothing of files.
//
// Views and other holders keep an entry's Id() and resolve it with
// FindById; a pointer to an entry is valid only until the source changes.
#include "uItemList.h"

#include "qvcolor.h"
#include "qvdatetime.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class TSPCustomSource;
class TSPPlanItem;

// Raised by the entries' setters ("End time cannot be earlier than start
// time").
class ESPPlannerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The owner's record hung on an entry (a TPlannerItem in this program). The
// entry owns it: it is freed with the entry or when replaced.
class TSPItemData
{
public:
    virtual ~TSPItemData() = default;
};

// The image indices of an entry; every change makes the entry call Changed.
class TSPPlanIcons
{
public:
    explicit TSPPlanIcons(TSPPlanItem* owner);

    int Count() const { return static_cast<int>(FItems.size()); }
    int Items(int index) const { return FItems.at(index); }
    void SetItems(int index, int imageIndex);
    void Add(int imageIndex);
    void Delete(int index);
    void Clear();
    // Copies the indices without notifying.
    void Assign(const TSPPlanIcons& other) { FItems = other.FItems; }

private:
    QList<int> FItems;
    TSPPlanItem* FOwner;
};

struct TSPRequest
{
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;
};

// One view's attachment to a source; created and owned by the view.
// Destroying the link detaches it.
class TSPPlannerLink
{
public:
    TSPPlannerLink() = default;
    ~TSPPlannerLink();
    TSPPlannerLink(const TSPPlannerLink&) = delete;
    TSPPlannerLink& operator=(const TSPPlannerLink&) = delete;

    TSPCustomSource* Source() const { return FSource; }
    // Called with the source whenever it changed.
    std::function<void(TSPCustomSource*)> OnChange;
    void Change();

private:
    friend class TSPCustomSource;
    TSPCustomSource* FSource = nullptr;
};

class TSPPlanItem : public TListItem
{
public:
    TSPPlanItem();
    // An entry with an id of a block reserved before.
    explicit TSPPlanItem(TReservedItemId id);
    // Removes the entry from its source (which notifies); frees its data.
    virtual ~TSPPlanItem();
    TSPPlanItem(const TSPPlanItem&) = delete;
    TSPPlanItem& operator=(const TSPPlanItem&) = delete;

    TSPCustomSource* Source() const { return FSource; }

    bool AllDay() const { return FAllDay; }
    void SetAllDay(bool value);
    const QString& Subject() const { return FSubject; }
    void SetSubject(const QString& value);
    TDateTime StartTime() const { return FStartTime; }
    // An end before the new start moves along to the start.
    void SetStartTime(TDateTime value);
    TDateTime EndTime() const { return FEndTime; }
    // Throws ESPPlannerError for an end before the start.
    void SetEndTime(TDateTime value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool Private() const { return FPrivate; }
    void SetPrivate(bool value);
    const QString& Resource() const { return FResource; }
    void SetResource(const QString& value);
    quint8 Kind() const { return FKind; }
    void SetKind(quint8 value);
    bool Locked() const { return FLocked; }
    void SetLocked(bool value);

    TSPPlanIcons& Icons() { return FIcons; }
    const TSPPlanIcons& Icons() const { return FIcons; }

    TSPItemData* Data() const { return FData.get(); }
    void SetData(std::unique_ptr<TSPItemData> data) { FData = std::move(data); }

    bool Modified() const { return FModified; }

    // Copies the nine backed-up values and the icons; takes a new backup.
    virtual void Assign(const TSPPlanItem& source);
    // Moves start and end by delta (no checks), one notification.
    void MoveBy(TDateTime delta);
    void StoreBackup();
    void RestoreBackup();
    // Commits an edit: the source's OnItemSave, then a new backup. When that
    // throws, the entry returns to its backup and the exception passes on.
    void Save();
    // Asks the source to delete the entry (the object is then gone).
    void Delete();

    // Sets Modified and tells the source (sort, OnItemChange, views).
    virtual void Changed();

private:
    friend class TSPCustomSource;

    struct Values
    {
        bool AllDay = false;
        QString Subject;
        TDateTime EndTime = 0;
        TDateTime StartTime = 0;
        TColor Color = clNone;
        bool Private = false;
        QString Resource;
        quint8 Kind = 2;
        bool Locked = false;
    };

    TSPCustomSource* FSource = nullptr;
    bool FAllDay = false;
    std::unique_ptr<TSPItemData> FData;
    QString FSubject;
    TDateTime FEndTime = 0;
    TDateTime FStartTime = 0;
    TSPPlanIcons FIcons;
    TColor FColor = clNone;
    bool FPrivate = false;
    QString FResource;
    quint8 FKind = 2;
    bool FLocked = false;
    Values FBackup;
    bool FModified = false;

    Values current() const;
    void apply(const Values& values);
};

// The values of a new entry as AddItem takes them, and its data.
struct TSPNewItemValues
{
    QString Resource;
    QString Subject;
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;
    bool AllDay = false;
    bool Private = false;
    TColor Color = clNone;
    quint8 Kind = 2;
    std::unique_ptr<TSPItemData> Data;
};

// True when a comes before b in item order: start, then end, all-day before
// timed, then subject by code units, descending.
bool SPItemBefore(const TSPPlanItem* a, const TSPPlanItem* b);

class TSPCustomSource
{
public:
    using ItemEvent = std::function<void(TSPCustomSource* sender, TSPPlanItem* item)>;
    using RequestEvent = std::function<void(TSPCustomSource* sender, TDateTime startTime, TDateTime endTime)>;
    using NotifyEvent = std::function<void(TSPCustomSource* sender)>;

    TSPCustomSource();
    // Detaches the links and frees every entry.
    virtual ~TSPCustomSource();
    TSPCustomSource(const TSPCustomSource&) = delete;
    TSPCustomSource& operator=(const TSPCustomSource&) = delete;

    NotifyEvent OnChange;
    ItemEvent OnItemDelete;
    ItemEvent OnItemChange;
    RequestEvent OnRequestItems;
    ItemEvent OnItemSave;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    virtual bool CanModify() const { return !FReadOnly; }

    // The class of new entries; TSPPlanItem unless replaced.
    void SetItemClass(std::function<std::unique_ptr<TSPPlanItem>()> factory);

    // The image list drawn beside entries; becomes null when the list is
    // destroyed. Its owner calls ImagesChange when the images change.
    QObject* Images() const { return FImages.data(); }
    void SetImages(QObject* images);
    void ImagesChange() { Changed(); }

    // The entries in item order.
    int GetCount() const { return static_cast<int>(FItems.size()); }
    int Count() const { return GetCount(); }
    TSPPlanItem* GetItems(int index) const;
    TSPPlanItem* Items(int index) const { return GetItems(index); }
    int IndexOf(const TSPPlanItem* item) const;
    TSPPlanItem* FindById(TItemId id) const { return FById.value(id, nullptr); }

    // The entries that overlap the period [startTime, endTime): those that
    // start before its end and end after its start (an entry of no length
    // counts when it starts inside the period). In item order.
    QList<TSPPlanItem*> ItemsInPeriod(TDateTime startTime, TDateTime endTime) const;
    // Calls visit(entry) for the entries ItemsInPeriod lists, in the same
    // order, until visit returns false.
    template <class Visit> void ForEachItemInPeriod(TDateTime startTime, TDateTime endTime, Visit visit) const
    {
        ensureSorted();
        // Entries are sorted by start: only those starting before the
        // period's end can overlap it, and none that starts more than the
        // longest span before its start. A small margin covers rounding of
        // the subtraction.
        const TDateTime earliest = startTime - FLongestSpan - 1e-9;
        const auto first = std::partition_point(FItems.begin(), FItems.end(), [earliest](const TSPPlanItem* item) {
            return item->StartTime() < earliest;
        });
        for (auto it = first; it != FItems.end() && (*it)->StartTime() < endTime; ++it) {
            TSPPlanItem* item = *it;
            const bool hasLength = item->EndTime() > item->StartTime();
            if ((hasLength ? item->EndTime() > startTime : item->StartTime() >= startTime) && !visit(item))
                return;
        }
    }

    // A new entry with these values; sorted in, backed up, announced.
    TSPPlanItem* AddItem(const QString& resource, const QString& subject, TDateTime startTime, TDateTime endTime,
                         bool allDay, bool isPrivate, TColor color, quint8 kind);
    // Room for count entries in all (a calendar about to be read).
    void Reserve(int count);
    // Adds count entries as count AddItem calls with the values of
    // valuesOf(index) would, in index order, each entry given its Data after
    // it was announced. valuesOf is called on several threads at once, and
    // the entries are made and backed up there (of the plain item class,
    // with ids in a row); they are then sorted in and announced one by one.
    // valuesOf must only touch what belongs to its own index.
    template <typename ValuesOf>
    void AddItemsInParallel(int count, ValuesOf valuesOf)
    {
        if (count <= 0)
            return;
        std::vector<std::unique_ptr<TSPPlanItem>> made(static_cast<size_t>(count));
        std::vector<std::unique_ptr<TSPItemData>> data(static_cast<size_t>(count));
        // Entries of another item class are made here, one by one: its
        // maker need not be safe to call on several threads.
        if (FCustomItemClass) {
            for (auto& item : made)
                item = FItemClass();
        }
        const TItemId firstId = FCustomItemClass ? 0 : NewItemIds(count);
        ForRangesInParallel(count, 2048, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                std::unique_ptr<TSPPlanItem>& item = made[static_cast<size_t>(i)];
                if (!item)
                    item = std::make_unique<TSPPlanItem>(TReservedItemId{firstId + static_cast<TItemId>(i)});
                TSPNewItemValues values = valuesOf(i);
                item->FResource = std::move(values.Resource);
                item->FSubject = std::move(values.Subject);
                item->FStartTime = values.StartTime;
                item->FEndTime = values.EndTime;
                item->FAllDay = values.AllDay;
                item->FPrivate = values.Private;
                item->FColor = values.Color;
                item->FKind = values.Kind;
                item->StoreBackup();
                data[static_cast<size_t>(i)] = std::move(values.Data);
            }
        });
        Reserve(GetCount() + count);
        for (int i = 0; i < count; ++i) {
            // The entries were made on other threads: the next ones are
            // fetched into the cache while this one is added.
            if (i + 16 < count) {
                const char* ahead = reinterpret_cast<const char*>(made[static_cast<size_t>(i) + 16].get());
                __builtin_prefetch(ahead, 1);
                __builtin_prefetch(ahead + 64, 1);
            }
            TSPPlanItem* item = insertItem(std::move(made[static_cast<size_t>(i)]));
            DoItemChange(item);
            notifyChanged();
            item->SetData(std::move(data[static_cast<size_t>(i)]));
        }
    }
    // A new, empty entry of the item class, appended and sorted in.
    TSPPlanItem* NewItem();
    // OnItemDelete for the entry, then frees it (which notifies).
    void Delete(int index);
    void DeleteItem(TSPPlanItem* item);
    // Deletes every entry for which remove(entry) is true, from the last to
    // the first, each after its OnItemDelete; one notification at the end.
    // Returns the number deleted.
    int DeleteWhere(const std::function<bool(const TSPPlanItem*)>& remove);

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool ChangePending() const { return FChangePending; }
    // Raised by every change of the entries (added, changed, deleted) and
    // every save of one, also inside an update: equal counts mean that
    // nothing has happened in between.
    quint64 ChangeCount() const { return FChangeCount; }
    int UpdateCount() const { return FUpdateCount; }

    // Makes sure the entries of the period have been asked for (see the
    // request cache in the source file).
    void RequestItems(TDateTime startTime, TDateTime endTime);
    // Asks again for every stored period, in stored order.
    void ReRequest();
    const QList<TSPRequest>& Requests() const { return FRequests; }

    void AddLink(TSPPlannerLink* link);
    void RemoveLink(TSPPlannerLink* link);
    const QList<TSPPlannerLink*>& Links() const { return FLinks; }

    // Clears ChangePending, tells every link, then OnChange.
    virtual void Changed();

protected:
    virtual void DoItemChange(TSPPlanItem* item);
    virtual void DoItemDelete(TSPPlanItem* item);
    virtual void DoItemSave(TSPPlanItem* item);
    virtual void DoRequestItems(TDateTime startTime, TDateTime endTime);

private:
    friend class TSPPlanItem;

    QList<TSPPlannerLink*> FLinks;
    // Owned entries. Appended entries are sorted in lazily, on the next
    // read, so that loading many entries costs one sort.
    mutable std::vector<TSPPlanItem*> FItems;
    mutable size_t FSortedCount = 0;
    mutable bool FResortAll = false;
    QHash<TItemId, TSPPlanItem*> FById;
    // The longest entry (end minus start) ever held, for ItemsInPeriod.
    TDateTime FLongestSpan = 0;
    bool FChangePending = false;
    quint64 FChangeCount = 0;
    int FUpdateCount = 0;
    QPointer<QObject> FImages;
    bool FReadOnly = false;
    std::function<std::unique_ptr<TSPPlanItem>()> FItemClass;
    // SetItemClass gave another class than TSPPlanItem.
    bool FCustomItemClass = false;
    QList<TSPRequest> FRequests;

    void ensureSorted() const;
    // The index of an entry in FItems (FItems.size() when it is not there);
    // the sorted part must be sorted apart from this entry.
    size_t placeOf(const TSPPlanItem* item) const;
    void notifyChanged();
    void itemChanged(TSPPlanItem* item);
    void itemDestroyed(TSPPlanItem* item);
    TSPPlanItem* insertItem(std::unique_ptr<TSPPlanItem> item);
};

// The source placed on the main window; the same class.
class TSPPlannerSource : public TSPCustomSource
{
};

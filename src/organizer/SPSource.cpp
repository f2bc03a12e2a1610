/*
 * Keeps the planner entries in one vector with a sorted front part and an unsorted tail of new
 * ones, beside a map from id to entry. A changed entry reports to its source, which puts it back
 * in order, calls the item handler and then tells the linked views, or notes the change as pending
 * while an update is open. The tail is sorted when a position in the list is next needed. The
 * source owns its entries, and an entry destroyed on its own takes itself out of the list. Save
 * and RestoreBackup work against a snapshot of the entry's values.
 */
#include "SPSource.h"

#include "uChangeCount.h"

#include <QSet>

#include <algorithm>

// ---- TSPPlanIcons -----------------------------------------------------------

TSPPlanIcons::TSPPlanIcons(TSPPlanItem* owner) : FOwner(owner)
{
    FItems.reserve(8);
}

void TSPPlanIcons::SetItems(int index, int imageIndex)
{
    // An index outside the list or an unchanged image is ignored, so neither marks the entry as
    // modified.
    if (index < 0 || index >= FItems.size() || FItems[index] == imageIndex)
        return;
    FItems[index] = imageIndex;
    FOwner->Changed();
}

void TSPPlanIcons::Add(int imageIndex)
{
    FItems.append(imageIndex);
    FOwner->Changed();
}

void TSPPlanIcons::Delete(int index)
{
    if (index < 0 || index >= FItems.size())
        return;
    FItems.removeAt(index);
    FOwner->Changed();
}

void TSPPlanIcons::Clear()
{
    if (FItems.isEmpty())
        return;
    FItems.clear();
    FOwner->Changed();
}

// ---- TSPPlannerLink ---------------------------------------------------------

TSPPlannerLink::~TSPPlannerLink()
{
    // A link that is still attached takes itself out, so the source keeps no pointer to a
    // destroyed link. If the source went first, it has already cleared FSource.
    if (FSource)
        FSource->RemoveLink(this);
}

void TSPPlannerLink::Change()
{
    if (OnChange)
        OnChange(FSource);
}

// ---- TSPPlanItem ------------------------------------------------------------

TSPPlanItem::TSPPlanItem() : FIcons(this) {}

TSPPlanItem::TSPPlanItem(TReservedItemId id) : TListItem(id), FIcons(this) {}

TSPPlanItem::~TSPPlanItem()
{
    // Removes the entry from the source's list and id map. Code that clears FSource before
    // deleting an entry skips this callback and must do that bookkeeping itself.
    if (FSource)
        FSource->itemDestroyed(this);
}

void TSPPlanItem::SetAllDay(bool value)
{
    // The mark is made before the comparison, so a call that changes nothing makes one too.
    // SetSubject, in contrast, gets its mark only through Changed.
    const TOrganizerChangeMark changeMark;
    if (value == FAllDay)
        return;
    FAllDay = value;
    Changed();
}

void TSPPlanItem::SetSubject(const QString& value)
{
    if (value == FSubject)
        return;
    FSubject = value;
    Changed();
}

void TSPPlanItem::SetStartTime(TDateTime value)
{
    const TOrganizerChangeMark changeMark;
    if (value == FStartTime)
        return;
    FStartTime = value;
    // A start moved past the end takes the end along: with 10 to 12, setting the start to 13 gives
    // 13 to 13. To move an entry with the setters, set the start first and the end after it.
    if (FEndTime < FStartTime)
        FEndTime = FStartTime;
    Changed();
}

void TSPPlanItem::SetEndTime(TDateTime value)
{
    const TOrganizerChangeMark changeMark;
    if (value == FEndTime)
        return;
    // Thrown before anything is written, so a refused end leaves the entry as it was and notifies
    // nobody.
    if (value < FStartTime)
        throw ESPPlannerError("End time cannot be earlier than start time");
    FEndTime = value;
    Changed();
}

void TSPPlanItem::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    Changed();
}

void TSPPlanItem::SetPrivate(bool value)
{
    if (value == FPrivate)
        return;
    FPrivate = value;
    Changed();
}

void TSPPlanItem::SetResource(const QString& value)
{
    if (value == FResource)
        return;
    FResource = value;
    Changed();
}

void TSPPlanItem::SetKind(quint8 value)
{
    if (value == FKind)
        return;
    FKind = value;
    Changed();
}

void TSPPlanItem::SetLocked(bool value)
{
    if (value == FLocked)
        return;
    FLocked = value;
    Changed();
}

TSPPlanItem::Values TSPPlanItem::current() const
{
    // The initialisers are positional and must follow the member order of Values. The two times
    // have the same type, so swapping them would still compile.
    return Values{FAllDay, FSubject, FEndTime, FStartTime, FColor, FPrivate, FResource, FKind, FLocked};
}

// Writes the fields directly, without the setters' checks and notifications, so a start and end
// that are valid together can be written in either order. The caller has to report the change.
void TSPPlanItem::apply(const Values& values)
{
    const TOrganizerChangeMark changeMark;
    FAllDay = values.AllDay;
    FSubject = values.Subject;
    FEndTime = values.EndTime;
    FStartTime = values.StartTime;
    FColor = values.Color;
    FPrivate = values.Private;
    FResource = values.Resource;
    FKind = values.Kind;
    FLocked = values.Locked;
}

void TSPPlanItem::Assign(const TSPPlanItem& source)
{
    const TOrganizerChangeMark changeMark;
    if (&source == this)
        return;
    apply(source.current());
    FIcons.Assign(source.FIcons);
    // The copied values become the new backup, which leaves the entry unmodified. The source is
    // then told directly, because Changed would set FModified again.
    StoreBackup();
    if (FSource)
        FSource->itemChanged(this);
}

// Shifts both ends with a single notification. Two setter calls would notify twice, and a forward
// move past the old end would briefly collapse the entry.
void TSPPlanItem::MoveBy(TDateTime delta)
{
    const TOrganizerChangeMark changeMark;
    if (delta == 0)
        return;
    FStartTime += delta;
    FEndTime += delta;
    Changed();
}

void TSPPlanItem::StoreBackup()
{
    FBackup = current();
    FModified = false;
}

void TSPPlanItem::RestoreBackup()
{
    const TOrganizerChangeMark changeMark;
    apply(FBackup);
    Changed();
    // Cleared after Changed, which has just set it; in the other order a restored entry would
    // count as modified.
    FModified = false;
}

// The snapshot is renewed only once the save handler has returned. If the handler throws, the
// values go back to the last snapshot and the exception passes on to the caller. An entry without
// a source just takes its present values as the backup.
void TSPPlanItem::Save()
{
    try {
        if (FSource)
            FSource->DoItemSave(this);
        StoreBackup();
    } catch (...) {
        RestoreBackup();
        throw;
    }
}

// For an entry that belongs to a source this ends in its destruction, so the caller must not use
// it afterwards. Without a source nothing is deleted.
void TSPPlanItem::Delete()
{
    const TOrganizerChangeMark changeMark;
    if (FSource)
        FSource->DeleteItem(this);
}

void TSPPlanItem::Changed()
{
    const TOrganizerChangeMark changeMark;
    FModified = true;
    if (FSource)
        FSource->itemChanged(this);
}

// The sort order of the list, which the binary searches rely on too: a field compared here may
// change only if itemChanged follows. Entries with the same times put all-day ones first.
bool SPItemBefore(const TSPPlanItem* a, const TSPPlanItem* b)
{
    if (a->StartTime() != b->StartTime())
        return a->StartTime() < b->StartTime();
    if (a->EndTime() != b->EndTime())
        return a->EndTime() < b->EndTime();
    if (a->AllDay() != b->AllDay())
        return a->AllDay();
    // Subjects run in descending order: of two entries otherwise equal, "b" comes before "a".
    // Identical subjects give false both ways, so such entries are ties.
    return QString::compare(a->Subject(), b->Subject(), Qt::CaseSensitive) > 0;
}

// ---- TSPCustomSource --------------------------------------------------------

TSPCustomSource::TSPCustomSource()
    : FItemClass([] { return std::make_unique<TSPPlanItem>(); })
{
}

TSPCustomSource::~TSPCustomSource()
{
    // Links may outlive the source, so they are detached first and their destructors will not call
    // back into it.
    for (TSPPlannerLink* link : std::as_const(FLinks))
        link->FSource = nullptr;
    FLinks.clear();
    for (TSPPlanItem* item : FItems) {
        // Without this the entry's destructor would call itemDestroyed and erase from the vector
        // this loop is walking.
        item->FSource = nullptr;
        delete item;
    }
    FItems.clear();
    FById.clear();
}

void TSPCustomSource::SetItemClass(std::function<std::unique_ptr<TSPPlanItem>()> factory)
{
    // Taken before the factory is moved from. An empty factory brings back plain TSPPlanItem
    // entries.
    FCustomItemClass = static_cast<bool>(factory);
    if (factory)
        FItemClass = std::move(factory);
    else
        FItemClass = [] { return std::make_unique<TSPPlanItem>(); };
}

void TSPCustomSource::SetImages(QObject* images)
{
    if (FImages.data() == images)
        return;
    FImages = images;
    notifyChanged();
}

void TSPCustomSource::ensureSorted() const
{
    // A full sort covers the tail as well, so afterwards the whole list counts as sorted.
    if (FResortAll) {
        std::stable_sort(FItems.begin(), FItems.end(), SPItemBefore);
        FResortAll = false;
        FSortedCount = FItems.size();
        return;
    }
    if (FSortedCount < FItems.size()) {
        const auto middle = FItems.begin() + static_cast<std::ptrdiff_t>(FSortedCount);
        std::stable_sort(middle, FItems.end(), SPItemBefore);
        // The sorted entries before the first new one keep their places, and
        // those after the last new one follow all new ones: they move behind
        // them as a block. Only the entries in between are merged with the
        // new ones, which gives the order a merge of the whole list gives
        // (at equal places the earlier entries first). A few thousand
        // entries made for a new month go into a list of a hundred thousand.
        const auto lower = std::upper_bound(FItems.begin(), middle, *middle, SPItemBefore);
        // With starts 1, 3, 5, 9 sorted and 4, 6 new, lower points at 5 and upper at 9. The
        // rotation gives 1, 3, 5, 4, 6, 9, and only 5 is merged with 4, 6, giving 1, 3, 4, 5, 6,
        // 9.
        const auto upper = std::upper_bound(lower, middle, FItems.back(), SPItemBefore);
        const auto newEnd = std::rotate(upper, middle, FItems.end());
        std::inplace_merge(lower, upper, newEnd, SPItemBefore);
        FSortedCount = FItems.size();
    }
}

TSPPlanItem* TSPCustomSource::GetItems(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // Positions refer to the sorted order, so an index may name another entry after any change.
    ensureSorted();
    return FItems[static_cast<size_t>(index)];
}

int TSPCustomSource::IndexOf(const TSPPlanItem* item) const
{
    if (!item || item->FSource != this)
        return -1;
    ensureSorted();
    // The binary search narrows the list to the entries that tie with this one; the pointer
    // comparison then picks the entry itself.
    auto range = std::equal_range(FItems.begin(), FItems.end(), item, SPItemBefore);
    for (auto it = range.first; it != range.second; ++it) {
        if (*it == item)
            return static_cast<int>(it - FItems.begin());
    }
    return -1;
}

QList<TSPPlanItem*> TSPCustomSource::ItemsInPeriod(TDateTime startTime, TDateTime endTime) const
{
    QList<TSPPlanItem*> result;
    ForEachItemInPeriod(startTime, endTime, [&result](TSPPlanItem* item) {
        result.append(item);
        return true;
    });
    return result;
}

TSPPlanItem* TSPCustomSource::insertItem(std::unique_ptr<TSPPlanItem> owned)
{
    const TOrganizerChangeMark changeMark;
    TSPPlanItem* item = owned.release();
    item->FSource = this;
    // Goes into the unsorted tail, as FSortedCount stays the same. From here on the source owns
    // the entry; telling the views is left to the caller.
    FItems.push_back(item);
    FById.insert(item->Id(), item);
    // Raised here and in itemChanged but not lowered when an entry gets shorter or goes, so it is
    // an upper bound on the lengths rather than the exact maximum.
    FLongestSpan = std::max(FLongestSpan, item->EndTime() - item->StartTime());
    return item;
}

void TSPCustomSource::Reserve(int count)
{
    if (count > GetCount()) {
        FItems.reserve(static_cast<size_t>(count));
        FById.reserve(count);
    }
}

TSPPlanItem* TSPCustomSource::NewItem()
{
    // Sends no notification; the first setter that changes a value reports the entry.
    return insertItem(FItemClass());
}

TSPPlanItem* TSPCustomSource::AddItem(const QString& resource, const QString& subject, TDateTime startTime,
                                      TDateTime endTime, bool allDay, bool isPrivate, TColor color, quint8 kind)
{
    std::unique_ptr<TSPPlanItem> owned = FItemClass();
    // The fields are written while the entry has no source yet, so the whole entry causes one item
    // change and one notification instead of one for each field. Its span is also known when
    // insertItem looks at it.
    owned->FResource = resource;
    owned->FSubject = subject;
    owned->FStartTime = startTime;
    owned->FEndTime = endTime;
    owned->FAllDay = allDay;
    owned->FPrivate = isPrivate;
    owned->FColor = color;
    owned->FKind = kind;
    TSPPlanItem* item = insertItem(std::move(owned));
    item->StoreBackup();
    DoItemChange(item);
    notifyChanged();
    return item;
}

void TSPCustomSource::Delete(int index)
{
    const TOrganizerChangeMark changeMark;
    // A bad index gives nullptr, which DeleteItem ignores.
    DeleteItem(GetItems(index));
}

void TSPCustomSource::DeleteItem(TSPPlanItem* item)
{
    const TOrganizerChangeMark changeMark;
    if (!item || item->FSource != this)
        return;
    const TItemId id = item->Id();
    DoItemDelete(item);
    // The handler may have deleted the entry itself: look it up by its id
    // rather than touching the pointer.
    if (TSPPlanItem* still = FById.value(id))
        delete still;
}

int TSPCustomSource::DeleteWhere(const std::function<bool(const TSPPlanItem*)>& remove)
{
    const TOrganizerChangeMark changeMark;
    ensureSorted();
    // Ids, not pointers: an OnItemDelete handler may delete other entries.
    std::vector<TItemId> doomed;
    for (size_t i = FItems.size(); i-- > 0;) {
        if (remove(FItems[i]))
            doomed.push_back(FItems[i]->Id());
    }
    if (doomed.empty())
        return 0;
    // The handlers run while the doomed entries are still in the list. One that an earlier handler
    // deleted is no longer found by its id and is skipped.
    for (const TItemId id : doomed) {
        if (TSPPlanItem* item = FById.value(id))
            DoItemDelete(item);
    }
    QSet<TSPPlanItem*> gone;
    for (const TItemId id : doomed) {
        if (TSPPlanItem* item = FById.take(id))
            gone.insert(item);
    }
    // One pass closes the gaps, instead of an erase for each entry. Survivors keep their relative
    // order, so those from the sorted part stay sorted: with 5 entries, 3 of them sorted, dropping
    // positions 1 and 4 leaves 3 entries, 2 of them sorted.
    size_t kept = 0;
    size_t keptSorted = 0;
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (gone.contains(FItems[i]))
            continue;
        if (i < FSortedCount)
            ++keptSorted;
        FItems[kept++] = FItems[i];
    }
    FItems.resize(kept);
    FSortedCount = keptSorted;
    for (TSPPlanItem* item : std::as_const(gone)) {
        // The entry has already left the list and the map. Clearing its source avoids a search and
        // a notification for each deletion; one notification follows for all.
        item->FSource = nullptr;
        delete item;
    }
    if (!gone.isEmpty())
        notifyChanged();
    // Entries that a handler deleted itself are not counted.
    return static_cast<int>(gone.size());
}

size_t TSPCustomSource::placeOf(const TSPPlanItem* item) const
{
    // Every change puts the entry back in order at once, so it lies at or
    // near the place its values give it now: the search goes out from
    // there both ways. A walk from the list's start for every change made
    // the edit of a long series in a full calendar take seconds. The guess
    // only decides where to look first; every place is looked at in the end.
    const auto sortedEnd = FItems.begin() + static_cast<std::ptrdiff_t>(FSortedCount);
    const size_t guess =
        static_cast<size_t>(std::lower_bound(FItems.begin(), sortedEnd, item, SPItemBefore) - FItems.begin());
    // With 10 sorted entries and a guess of 7, the search looks at 7, 8, 6, 9, 5 and then down to
    // 0. The bound is the longer of the two sides, so both ends are reached.
    for (size_t distance = 0; distance <= std::max(guess, FSortedCount - guess); ++distance) {
        if (guess + distance < FSortedCount && FItems[guess + distance] == item)
            return guess + distance;
        // The values are unsigned, so distance must not exceed guess or the subtraction would wrap
        // around. Distance 0 was covered by the test above.
        if (distance > 0 && distance <= guess && FItems[guess - distance] == item)
            return guess - distance;
    }
    // Not in the sorted part, so the tail is searched. An entry found nowhere gives FItems.size().
    return static_cast<size_t>(std::find(sortedEnd, FItems.end(), item) - FItems.begin());
}

void TSPCustomSource::itemChanged(TSPPlanItem* item)
{
    const TOrganizerChangeMark changeMark;
    FLongestSpan = std::max(FLongestSpan, item->EndTime() - item->StartTime());
    // This happens at once even during an update, because a second misplaced entry would upset the
    // binary searches; only the notification to the views waits. With a full sort due there is no
    // order to keep.
    if (!FResortAll) {
        // Keep the sorted part sorted: an entry that left its place is
        // taken out and put in again where it now belongs.
        const size_t index = placeOf(item);
        const auto found = FItems.begin() + static_cast<std::ptrdiff_t>(index);
        if (index < FSortedCount) {
            // A tie with a neighbour counts as in order, so such an entry stays where it is.
            const bool leftOk = index == 0 || !SPItemBefore(item, FItems[index - 1]);
            const bool rightOk = index + 1 >= FSortedCount || !SPItemBefore(FItems[index + 1], item);
            if (!leftOk || !rightOk) {
                // The entry must be out before the search, which needs a sorted range. With starts
                // 1, 3, 5, 7 and 3 changed to 6, the rest is 1, 5, 7 and the entry goes in before
                // 7.
                FItems.erase(found);
                --FSortedCount;
                const auto sortedEnd = FItems.begin() + static_cast<std::ptrdiff_t>(FSortedCount);
                FItems.insert(std::upper_bound(FItems.begin(), sortedEnd, item, SPItemBefore), item);
                ++FSortedCount;
            }
        }
    }
    DoItemChange(item);
    notifyChanged();
}

void TSPCustomSource::itemDestroyed(TSPPlanItem* item)
{
    const TOrganizerChangeMark changeMark;
    // Runs from the body of the entry's destructor, where its values can still be read for the
    // search.
    const auto found = FResortAll ? std::find(FItems.begin(), FItems.end(), item)
                                  : FItems.begin() + static_cast<std::ptrdiff_t>(placeOf(item));
    if (found != FItems.end()) {
        if (static_cast<size_t>(found - FItems.begin()) < FSortedCount)
            --FSortedCount;
        FItems.erase(found);
    }
    FById.remove(item->Id());
    item->FSource = nullptr;
    notifyChanged();
}

void TSPCustomSource::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored, so the count cannot go below zero.
    if (FUpdateCount <= 0)
        return;
    --FUpdateCount;
    if (FChangePending)
        Changed();
}

void TSPCustomSource::notifyChanged()
{
    // Counted for each change at once, even while the notification is held back.
    ++FChangeCount;
    if (FUpdateCount > 0)
        FChangePending = true;
    else
        Changed();
}

void TSPCustomSource::Changed()
{
    const TOrganizerChangeMark changeMark;
    // Cleared before the listeners run, so a change that one of them makes inside its own update
    // is noted anew.
    FChangePending = false;
    // A listener may add or remove links, so the loop walks a copy. The check against the live
    // list skips a link that was removed, and perhaps destroyed, by an earlier listener.
    const QList<TSPPlannerLink*> links = FLinks;
    for (TSPPlannerLink* link : links) {
        if (FLinks.contains(link))
            link->Change();
    }
    if (OnChange)
        OnChange(this);
}

void TSPCustomSource::DoItemChange(TSPPlanItem* item)
{
    if (OnItemChange)
        OnItemChange(this, item);
}

void TSPCustomSource::DoItemDelete(TSPPlanItem* item)
{
    if (OnItemDelete)
        OnItemDelete(this, item);
}

void TSPCustomSource::DoItemSave(TSPPlanItem* item)
{
    // A save raises the count without telling the views, and does so before the handler, thus also
    // when the handler throws.
    ++FChangeCount;
    if (OnItemSave)
        OnItemSave(this, item);
}

void TSPCustomSource::DoRequestItems(TDateTime startTime, TDateTime endTime)
{
    if (OnRequestItems)
        OnRequestItems(this, startTime, endTime);
}

// The request cache. A period (S, E) is compared with the stored periods in
// stored order; the first that matches decides:
//  - it covers (S, E): nothing to do;
//  - its start lies strictly inside: (S, start) and (start, E) are
//    requested on their own;
//  - its end lies strictly inside: (S, end) and (end, E) likewise.
// When none matches, (S, E) is stored and asked for; then neighbours in the
// list that touch exactly (one ends where the next starts) are merged.
void TSPCustomSource::RequestItems(TDateTime startTime, TDateTime endTime)
{
    for (qsizetype i = 0; i < FRequests.size(); ++i) {
        // A copy, since the recursive calls below can grow or merge the list.
        const TSPRequest stored = FRequests[i];
        if (stored.StartTime <= startTime && stored.EndTime >= endTime)
            return;
        if (startTime < stored.StartTime && stored.StartTime < endTime) {
            // With (10, 20) stored, a request for (5, 25) splits at 10 into (5, 10) and (10, 25),
            // and the latter splits at 20. The handler is asked only for (5, 10) and (20, 25).
            RequestItems(startTime, stored.StartTime);
            RequestItems(stored.StartTime, endTime);
            return;
        }
        if (startTime < stored.EndTime && stored.EndTime < endTime) {
            RequestItems(startTime, stored.EndTime);
            RequestItems(stored.EndTime, endTime);
            return;
        }
    }
    FRequests.append(TSPRequest{startTime, endTime});
    // Runs from the back, so a removal does not shift the pairs still to be checked. (1, 5)
    // followed by (5, 9) becomes (1, 9).
    for (qsizetype i = FRequests.size() - 1; i >= 1; --i) {
        if (FRequests[i - 1].EndTime == FRequests[i].StartTime) {
            FRequests[i - 1].EndTime = FRequests[i].EndTime;
            FRequests.removeAt(i);
        }
    }
    // Asked after the period is stored, so a handler that requests the same period again returns
    // at once instead of recursing.
    DoRequestItems(startTime, endTime);
}

void TSPCustomSource::ReRequest()
{
    // Goes past the cache and asks for each stored period again. The copy keeps the loop valid if
    // a handler requests further periods.
    const QList<TSPRequest> requests = FRequests;
    for (const TSPRequest& request : requests)
        DoRequestItems(request.StartTime, request.EndTime);
}

void TSPCustomSource::AddLink(TSPPlannerLink* link)
{
    if (!link || FLinks.contains(link))
        return;
    // A link belongs to one source at a time, so it leaves the old one first. The link is not told
    // of the new source here.
    if (link->FSource && link->FSource != this)
        link->FSource->RemoveLink(link);
    link->FSource = this;
    FLinks.append(link);
}

void TSPCustomSource::RemoveLink(TSPPlannerLink* link)
{
    // A link that is not in this list is left untouched, so its connection to another source
    // survives.
    if (!link || !FLinks.removeOne(link))
        return;
    link->FSource = nullptr;
}

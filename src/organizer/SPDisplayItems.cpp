#include "SPDisplayItems.h"

#include "SPPlannerLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

// ---- TSPDisplayItem ---------------------------------------------------------

TSPDisplayItem::TSPDisplayItem(TSPDisplayItems* owner, TDateTime offset, TSPPlanItem* item)
    : Owner(owner), Item(item), Offset(offset)
{
    if (Owner) {
        Owner->FItems.push_back(this);
        Owner->Changed();
    }
}

TSPDisplayItem::~TSPDisplayItem()
{
    if (!Owner || Owner->FClearing)
        return;
    auto& items = Owner->FItems;
    const auto found = std::find(items.begin(), items.end(), this);
    if (found != items.end())
        items.erase(found);
    Owner->Changed();
}

bool SPDisplayItemBefore(const TSPDisplayItem* a, const TSPDisplayItem* b)
{
    if (a->Item->AllDay() != b->Item->AllDay())
        return a->Item->AllDay();
    const TDateTime aStart = a->ShownStart();
    const TDateTime bStart = b->ShownStart();
    if (aStart != bStart)
        return aStart < bStart;
    const TDateTime aEnd = a->ShownEnd();
    const TDateTime bEnd = b->ShownEnd();
    if (aEnd != bEnd)
        return aEnd < bEnd;
    return QString::compare(a->Item->Subject(), b->Item->Subject(), Qt::CaseSensitive) > 0;
}

// ---- TSPDisplayItems --------------------------------------------------------

TSPDisplayItems::~TSPDisplayItems()
{
    Clear();
}

TSPDisplayItem* TSPDisplayItems::Add(TSPPlanItem* item, TDateTime offset)
{
    return new TSPDisplayItem(this, offset, item);
}

TSPDisplayItem* TSPDisplayItems::Find(const TSPPlanItem* item) const
{
    for (TSPDisplayItem* displayItem : FItems) {
        if (displayItem->Item == item)
            return displayItem;
    }
    return nullptr;
}

int TSPDisplayItems::MaxLaneCount() const
{
    int result = 0;
    for (const TSPDisplayItem* displayItem : FItems)
        result = std::max(result, displayItem->LaneCount);
    return result;
}

void TSPDisplayItems::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0)
        Changed();
}

void TSPDisplayItems::Changed()
{
    if (FUpdateCount > 0)
        return;
    std::stable_sort(FItems.begin(), FItems.end(), SPDisplayItemBefore);
    layout();
}

void TSPDisplayItems::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    FClearing = true;
    std::vector<TSPDisplayItem*> items;
    items.swap(FItems);
    for (TSPDisplayItem* displayItem : items)
        delete displayItem;
    FClearing = false;
    EndUpdate();
}

void TSPDisplayItems::SetOrigin(TDateTime value)
{
    if (value == FOrigin)
        return;
    FOrigin = value;
    Changed();
}

void TSPDisplayItems::SetSlotSize(TDateTime value)
{
    if (value == FSlotSize)
        return;
    FSlotSize = value;
    Changed();
}

bool TSPDisplayItems::HasItemOn(TDateTime date) const
{
    for (const TSPDisplayItem* displayItem : FItems) {
        if (std::trunc(displayItem->Item->StartTime()) <= date && date <= std::trunc(displayItem->Item->EndTime()))
            return true;
    }
    return false;
}

namespace {

int slotOf(double value)
{
    const double slot = std::floor(value);
    if (slot <= double(INT_MIN / 2))
        return INT_MIN / 2;
    if (slot >= double(INT_MAX / 2))
        return INT_MAX / 2;
    return static_cast<int>(slot);
}

} // namespace

// Slots with a one-millisecond tolerance: a time a rounding error below a
// slot border counts as on the border, and an end exactly on a border
// belongs to the slot before it.
void TSPDisplayItems::layout()
{
    ++FLayoutCount;
    const double slotSize = FSlotSize > 0 ? FSlotSize : 1.0;
    for (TSPDisplayItem* it : FItems) {
        const TDateTime s = it->ShownStart();
        const TDateTime e = it->ShownEnd();
        it->StartSlot = slotOf((s + SPOneMillisecond - FOrigin) / slotSize);
        it->StartFraction = (s - FOrigin) / slotSize - it->StartSlot;
        it->EndSlot = std::max(it->StartSlot, slotOf((e + SPOneMillisecond - FOrigin) / slotSize));
        it->EndFraction = (e - FOrigin) / slotSize - it->EndSlot;
        if (std::abs(it->EndFraction * slotSize) < SPOneMillisecond && it->EndSlot > it->StartSlot) {
            it->EndFraction = 1;
            --it->EndSlot;
        }
        it->Lane = 0;
        it->LaneEnd = 0;
        it->LaneCount = 0;
    }

    // Groups of items that overlap in slots, walking with the running
    // maximum end slot.
    const size_t count = FItems.size();
    int maxEnd = 0;
    bool groupOpen = false;
    size_t groupStart = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i + 1 == count) {
            if (groupOpen)
                layoutGroup(groupStart, i);
            break;
        }
        maxEnd = std::max(maxEnd, FItems[i]->EndSlot);
        if (FItems[i + 1]->StartSlot <= maxEnd) {
            if (!groupOpen) {
                groupOpen = true;
                groupStart = i;
            }
        } else if (groupOpen) {
            layoutGroup(groupStart, i);
            maxEnd = 0;
            groupOpen = false;
        }
    }
}

void TSPDisplayItems::layoutGroup(size_t first, size_t last)
{
    // Each item takes the lowest lane whose earlier items all end before it
    // starts; laneEnds keeps the largest end slot per lane.
    std::vector<int> laneEnds;
    int lanes = 0;
    for (size_t i = first; i <= last; ++i) {
        TSPDisplayItem* it = FItems[i];
        int lane = lanes;
        for (int k = lanes - 1; k >= 0; --k) {
            if (laneEnds[static_cast<size_t>(k)] < it->StartSlot)
                lane = k;
        }
        it->Lane = lane;
        it->LaneEnd = lane + 1;
        lanes = std::max(lanes, it->LaneEnd);
        if (static_cast<size_t>(lane) == laneEnds.size())
            laneEnds.push_back(it->EndSlot);
        else
            laneEnds[static_cast<size_t>(lane)] = std::max(laneEnds[static_cast<size_t>(lane)], it->EndSlot);
    }

    // Widening: an item grows into the lanes to its right up to the first
    // lane where its rectangle (lanes x slots) would meet another item's.
    // Only items whose slots meet can stop the growth, so the candidates
    // come from the group ordered by start slot: those starting up to the
    // item's end, walked back from there until no earlier one reaches the
    // item's start (reachEnds holds the running maximum end slot). A group
    // of a busy month holds thousands of items; comparing each with all the
    // others made a year view take seconds.
    for (size_t i = first; i <= last; ++i)
        FItems[i]->LaneCount = lanes;
    std::vector<size_t> byStart;
    byStart.reserve(last - first + 1);
    for (size_t i = first; i <= last; ++i)
        byStart.push_back(i);
    std::stable_sort(byStart.begin(), byStart.end(),
                     [this](size_t a, size_t b) { return FItems[a]->StartSlot < FItems[b]->StartSlot; });
    std::vector<int> reachEnds(byStart.size());
    int reach = INT_MIN;
    for (size_t k = 0; k < byStart.size(); ++k) {
        reach = std::max(reach, FItems[byStart[k]]->EndSlot);
        reachEnds[k] = reach;
    }
    for (size_t i = first; i <= last; ++i) {
        TSPDisplayItem* it = FItems[i];
        if (it->LaneEnd >= lanes)
            continue;
        int limit = lanes;
        const auto startsAfter = std::upper_bound(byStart.begin(), byStart.end(), it->EndSlot,
                                                  [this](int slot, size_t j) { return slot < FItems[j]->StartSlot; });
        for (size_t k = static_cast<size_t>(startsAfter - byStart.begin()); k-- > 0 && limit > it->LaneEnd;) {
            if (reachEnds[k] < it->StartSlot)
                break;
            const size_t j = byStart[k];
            if (j == i)
                continue;
            const TSPDisplayItem* other = FItems[j];
            const bool slotsMeet = other->StartSlot <= it->EndSlot && other->EndSlot >= it->StartSlot;
            if (slotsMeet && other->LaneEnd > it->Lane)
                limit = std::min(limit, std::max(it->LaneEnd, other->Lane));
        }
        it->LaneEnd = limit;
    }
}

#pragma once
// The entries one view column shows, and where they go.
//
// A calendar view builds one TSPDisplayItems per column (a day, a week, a
// month row) and adds a TSPDisplayItem for every entry shown there. The
// list turns the entries' times into row slots (Origin is the time of slot
// 0, SlotSize the length of a slot in days), finds the groups of entries
// that overlap in slots, gives each entry a lane (a side-by-side sub-column)
// inside its group and widens entries into free lanes to their right. The
// views read the slots, fractions and lanes; they never lay out while
// painting.
//
// Display items refer to the source's entries and never own them; the
// views rebuild their lists whenever the source changes.
#include "SPSource.h"

#include <vector>

class TSPDisplayItems;

class TSPDisplayItem
{
public:
    // Appends itself to owner's Items and lets the owner lay out.
    TSPDisplayItem(TSPDisplayItems* owner, TDateTime offset, TSPPlanItem* item);
    // Removes itself from its owner, which lays out again.
    ~TSPDisplayItem();
    TSPDisplayItem(const TSPDisplayItem&) = delete;
    TSPDisplayItem& operator=(const TSPDisplayItem&) = delete;

    TSPDisplayItems* Owner = nullptr;
    // First lane right of the item (exclusive).
    int LaneEnd = 0;
    // Lanes of the item's overlap group; 0 for an entry that overlaps none.
    int LaneCount = 0;
    int EndSlot = 0;
    int StartSlot = 0;
    int Lane = 0;
    TSPPlanItem* Item = nullptr;
    // Where the end and the start lie inside their slots, 0..1.
    double EndFraction = 0;
    double StartFraction = 0;
    // Added to the entry's times in this view (the drop offset while
    // entries are dragged over it).
    TDateTime Offset = 0;

    TDateTime ShownStart() const { return Item->StartTime() + Offset; }
    TDateTime ShownEnd() const { return Item->EndTime() + Offset; }
};

class TSPDisplayItems
{
public:
    TSPDisplayItems() = default;
    ~TSPDisplayItems();
    TSPDisplayItems(const TSPDisplayItems&) = delete;
    TSPDisplayItems& operator=(const TSPDisplayItems&) = delete;

    TSPDisplayItem* Add(TSPPlanItem* item, TDateTime offset = 0);

    int Count() const { return static_cast<int>(FItems.size()); }
    TSPDisplayItem* Items(int index) const { return FItems[static_cast<size_t>(index)]; }
    // The display item of an entry, nullptr when the list has none.
    TSPDisplayItem* Find(const TSPPlanItem* item) const;
    // The largest LaneCount of the items (0 for none).
    int MaxLaneCount() const;

    void BeginUpdate() { ++FUpdateCount; }
    // Lays out when the outermost update ends.
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    // Sorts into display order and lays out; nothing while updating.
    void Changed();
    void Clear();

    TDateTime Origin() const { return FOrigin; }
    void SetOrigin(TDateTime value);
    TDateTime SlotSize() const { return FSlotSize; }
    void SetSlotSize(TDateTime value);

    // True when an entry starts on or before date and ends on or after it
    // (whole days, the entry's own times).
    bool HasItemOn(TDateTime date) const;

    // How many times the list has sorted and laid out (for tests of the
    // update protocol).
    int LayoutCount() const { return FLayoutCount; }

private:
    friend class TSPDisplayItem;

    std::vector<TSPDisplayItem*> FItems;
    int FUpdateCount = 0;
    TDateTime FOrigin = 0;
    TDateTime FSlotSize = 1.0;
    bool FClearing = false;
    int FLayoutCount = 0;

    void layout();
    void layoutGroup(size_t first, size_t last);
};

// True when a comes before b in display order: all-day entries first, then
// by shown start, shown end, and subject (code units, descending).
bool SPDisplayItemBefore(const TSPDisplayItem* a, const TSPDisplayItem* b);

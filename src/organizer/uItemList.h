#pragma once
// Item identity and the owning item list shared by the organizer lists.
//
// Every list item carries an id that is unique in the process and never
// reused. Views, grid rows and the reminder window keep that id instead of
// a pointer and resolve it through the list (FindById, O(1)) each time they
// need the item: an item the list has freed in the meantime simply is not
// found any more.
#include <QHash>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using TItemId = quint64;

// The next process-wide item id (1, 2, 3 ...; thread-safe).
TItemId NewItemId();

// Calls work(begin, end) on ranges that together cover 0 .. count-1 once,
// on several threads at the same time when count is large enough to be
// worth it (at least minPerThread per range), else on the calling thread
// in one call. Returns when every range is done. work must only touch what
// belongs to its own range.
void ForRangesInParallel(int count, int minPerThread, const std::function<void(int begin, int end)>& work);

// Base of every list item: its identity. A copy of an item is a new item
// and gets a new id; assigning one item to another keeps the target's id.
class TListItem
{
public:
    TListItem() : FId(NewItemId()) {}
    TListItem(const TListItem&) : FId(NewItemId()) {}
    TListItem& operator=(const TListItem&) { return *this; }
    virtual ~TListItem() = default;

    TItemId Id() const { return FId; }

private:
    TItemId FId;
};

// The items of one list in list order, owned by the list: removing an item
// frees it. Iteration yields T*.
template <typename T>
class TOwnedItemList
{
public:
    TOwnedItemList() = default;
    ~TOwnedItemList() { Clear(); }
    TOwnedItemList(const TOwnedItemList&) = delete;
    TOwnedItemList& operator=(const TOwnedItemList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    T* operator[](int index) const { return FItems[static_cast<size_t>(index)].get(); }
    T* At(int index) const
    {
        return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)].get() : nullptr;
    }

    class const_iterator
    {
    public:
        using Base = typename std::vector<std::unique_ptr<T>>::const_iterator;
        explicit const_iterator(Base it) : FIt(it) {}
        T* operator*() const { return FIt->get(); }
        const_iterator& operator++()
        {
            ++FIt;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return FIt != other.FIt; }
        bool operator==(const const_iterator& other) const { return FIt == other.FIt; }

    private:
        Base FIt;
    };
    const_iterator begin() const { return const_iterator(FItems.begin()); }
    const_iterator end() const { return const_iterator(FItems.end()); }

    // The item with that id, or nullptr when the list does not hold it.
    T* FindById(TItemId id) const { return FById.value(id, nullptr); }
    // The position of the item, -1 when it is not in the list. Compares
    // addresses only, so a stale pointer is safe to pass.
    int IndexOf(const T* item) const
    {
        for (size_t i = 0; i < FItems.size(); ++i) {
            if (FItems[i].get() == item)
                return static_cast<int>(i);
        }
        return -1;
    }

    // Room for count items in all (a list about to be read).
    void Reserve(int count)
    {
        if (count > Count()) {
            FItems.reserve(static_cast<size_t>(count));
            FById.reserve(count);
        }
    }

    T* Append(std::unique_ptr<T> item)
    {
        T* raw = item.get();
        FById.insert(raw->Id(), raw);
        FItems.push_back(std::move(item));
        return raw;
    }

    // Frees the item; false (and nothing done) when it is not in the list.
    bool Remove(const T* item)
    {
        const int index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    bool RemoveById(TItemId id)
    {
        const T* item = FindById(id);
        return item && Remove(item);
    }
    void RemoveAt(int index)
    {
        FById.remove(FItems[static_cast<size_t>(index)]->Id());
        FItems.erase(FItems.begin() + index);
    }

    // Frees every item, from the last to the first.
    void Clear()
    {
        while (!FItems.empty()) {
            FById.remove(FItems.back()->Id());
            FItems.pop_back();
        }
        FById.clear();
    }

    // Frees every item for which remove(item) is true, in one pass; the
    // others keep their order. Returns the number removed.
    template <typename Predicate>
    int RemoveIf(Predicate remove)
    {
        size_t kept = 0;
        int removed = 0;
        for (size_t i = 0; i < FItems.size(); ++i) {
            if (remove(FItems[i].get())) {
                FById.remove(FItems[i]->Id());
                FItems[i].reset();
                ++removed;
            } else {
                if (kept != i)
                    FItems[kept] = std::move(FItems[i]);
                ++kept;
            }
        }
        FItems.resize(kept);
        return removed;
    }

    // Sorts by less, keeping the order of equal items. A list that is in
    // order up to some item (as one read back from the file it was saved
    // to, with items added at its end) has only the rest sorted and merged
    // in: the same result with far fewer comparisons.
    template <typename Less>
    void StableSort(Less less)
    {
        const auto before = [&less](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
            return less(a.get(), b.get());
        };
        const auto sortedEnd = std::is_sorted_until(FItems.begin(), FItems.end(), before);
        if (sortedEnd == FItems.end())
            return;
        std::stable_sort(sortedEnd, FItems.end(), before);
        std::inplace_merge(FItems.begin(), sortedEnd, FItems.end(), before);
    }

    // StableSort with the unsorted rest sorted in pieces on several threads
    // at once, then merged (each merge spread over the threads as well):
    // the same result. makeLess() gives each thread a comparison of its own
    // (for one that is not safe to share).
    template <typename MakeLess>
    void StableSortInParallel(MakeLess makeLess)
    {
        auto less = makeLess();
        const auto before = [&less](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
            return less(a.get(), b.get());
        };
        const auto sortedEnd = std::is_sorted_until(FItems.begin(), FItems.end(), before);
        if (sortedEnd == FItems.end())
            return;
        const int offset = static_cast<int>(sortedEnd - FItems.begin());
        const int rest = Count() - offset;
        const int pieces = std::max(1, std::min(rest / 4096, 8));
        std::vector<int> bounds;
        for (int i = 0; i <= pieces; ++i)
            bounds.push_back(offset + static_cast<int>(static_cast<qint64>(rest) * i / pieces));
        ForRangesInParallel(pieces, 1, [&](int first, int last) {
            auto own = makeLess();
            for (int i = first; i < last; ++i) {
                std::stable_sort(FItems.begin() + bounds[i], FItems.begin() + bounds[i + 1],
                                 [&own](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
                                     return own(a.get(), b.get());
                                 });
            }
        });
        // Neighbouring pieces merged in pairs until one is left, then the
        // sorted beginning and the rest.
        while (bounds.size() > 2) {
            std::vector<int> merged;
            for (size_t i = 0; i + 2 < bounds.size(); i += 2) {
                mergeInParallel(makeLess, bounds[i], bounds[i + 1], bounds[i + 2]);
                merged.push_back(bounds[i]);
            }
            if (bounds.size() % 2 == 0)
                merged.push_back(bounds[bounds.size() - 2]);
            merged.push_back(bounds.back());
            bounds = std::move(merged);
        }
        if (offset > 0)
            mergeInParallel(makeLess, 0, offset, Count());
    }

private:
    // Merges the sorted runs [begin, middle) and [middle, end) into one,
    // stably (of equal items those of the first run come first), the
    // output cut into stretches that the threads merge side by side.
    template <typename MakeLess>
    void mergeInParallel(MakeLess& makeLess, int begin, int middle, int end)
    {
        const int leftCount = middle - begin;
        const int rightCount = end - middle;
        const int total = end - begin;
        std::vector<std::unique_ptr<T>> out(static_cast<size_t>(total));
        const auto item = [this](int index) { return FItems[static_cast<size_t>(index)].get(); };
        auto less = makeLess();
        // How many of the first `taken` outputs come from the first run.
        const auto split = [&](int taken) {
            int low = std::max(0, taken - rightCount);
            int high = std::min(taken, leftCount);
            while (low < high) {
                const int mid = low + (high - low) / 2;
                if (less(item(middle + taken - mid - 1), item(begin + mid)))
                    high = mid;
                else
                    low = mid + 1;
            }
            return low;
        };
        // All cuts are found before any item moves.
        const int parts = std::max(1, std::min(total / 8192, 8));
        std::vector<int> outCut(static_cast<size_t>(parts) + 1);
        std::vector<int> leftCut(static_cast<size_t>(parts) + 1);
        for (int i = 0; i <= parts; ++i) {
            outCut[static_cast<size_t>(i)] = static_cast<int>(static_cast<qint64>(total) * i / parts);
            leftCut[static_cast<size_t>(i)] = split(outCut[static_cast<size_t>(i)]);
        }
        ForRangesInParallel(parts, 1, [&](int firstPart, int lastPart) {
            auto own = makeLess();
            const auto ownBefore = [&own](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
                return own(a.get(), b.get());
            };
            for (int part = firstPart; part < lastPart; ++part) {
                const int outFrom = outCut[static_cast<size_t>(part)];
                const int outTo = outCut[static_cast<size_t>(part) + 1];
                const int leftFrom = leftCut[static_cast<size_t>(part)];
                const int leftTo = leftCut[static_cast<size_t>(part) + 1];
                const auto left = FItems.begin() + begin;
                const auto right = FItems.begin() + middle;
                std::merge(std::make_move_iterator(left + leftFrom), std::make_move_iterator(left + leftTo),
                           std::make_move_iterator(right + (outFrom - leftFrom)),
                           std::make_move_iterator(right + (outTo - leftTo)), out.begin() + outFrom, ownBefore);
            }
        });
        std::move(out.begin(), out.end(), FItems.begin() + begin);
    }

private:
    std::vector<std::unique_ptr<T>> FItems;
    QHash<TItemId, T*> FById;
};

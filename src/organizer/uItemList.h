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
#include <array>
#include <functional>
#include <memory>
#include <vector>

using TItemId = quint64;

// The next process-wide item id (1, 2, 3 ...; thread-safe).
TItemId NewItemId();
// The first of count new process-wide ids in a row (thread-safe).
TItemId NewItemIds(int count);

// An id of a block taken with NewItemIds, for the item made with it.
struct TReservedItemId
{
    TItemId Id;
};

// Calls work(begin, end) on ranges that together cover 0 .. count-1 once,
// on several threads at the same time when count is large enough to be
// worth it (at least minPerThread per thread), else on the calling thread
// in one call. The ranges are consecutive pieces handed out in order to
// whichever thread is free, so that a thread the machine holds back does
// not hold up the rest. Returns when every range is done. work must only
// touch what belongs to its own range.
void ForRangesInParallel(int count, int minPerThread, const std::function<void(int begin, int end)>& work);

// Base of every list item: its identity. A copy of an item is a new item
// and gets a new id; assigning one item to another keeps the target's id.
class TListItem
{
public:
    TListItem() : FId(NewItemId()) {}
    // Items made on several threads at once take their ids from a block
    // reserved before, so that the ids still follow the list order.
    explicit TListItem(TReservedItemId id) : FId(id.Id) {}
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

    // Appends count new items made on several threads at once (at least
    // minPerThread on each): make(id, index) returns the item of that index
    // (0 .. count-1), made with the id given. The items follow in index
    // order with ids in a row, as count Appends of items made one by one
    // would give. make must only touch what belongs to its own index.
    template <typename Make>
    void AppendMadeInParallel(int count, int minPerThread, Make make)
    {
        if (count <= 0)
            return;
        const size_t first = FItems.size();
        const TItemId firstId = NewItemIds(count);
        FItems.resize(first + static_cast<size_t>(count));
        // The ids are noted while the items are at hand: the index below is
        // then filled without going through the items again.
        std::vector<TItemId> ids(static_cast<size_t>(count));
        ForRangesInParallel(count, minPerThread, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                std::unique_ptr<T>& item = FItems[first + static_cast<size_t>(i)];
                item = make(TReservedItemId{firstId + static_cast<TItemId>(i)}, i);
                ids[static_cast<size_t>(i)] = item->Id();
            }
        });
        FById.reserve(static_cast<qsizetype>(FItems.size()));
        for (size_t i = 0; i < ids.size(); ++i)
            FById.insert(ids[i], FItems[first + i].get());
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

    // StableSort by keys, each taken once from its item (keyOf(item), for
    // example a view of one of its texts), with the unsorted rest sorted in
    // pieces on several threads at once, then merged (each round of merges
    // spread over the threads as well): the same result. The comparisons
    // run over a compact array of keys, not through the items. makeLess()
    // gives each thread a comparison of keys of its own (for one that is
    // not safe to share). The items must not change during the sort.
    template <typename KeyOf, typename MakeLess>
    void StableSortByKeyInParallel(KeyOf keyOf, MakeLess makeLess)
    {
        using Key = decltype(keyOf(static_cast<const T*>(nullptr)));
        struct Entry
        {
            Key key;
            int index;
        };
        const int count = Count();
        std::vector<Entry> entries(static_cast<size_t>(count));
        ForRangesInParallel(count, 8192, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                entries[static_cast<size_t>(i)] = Entry{keyOf(FItems[static_cast<size_t>(i)].get()), i};
        });
        const auto wrap = [](auto& less) {
            return [&less](const Entry& a, const Entry& b) { return less(a.key, b.key); };
        };
        auto less = makeLess();
        const auto sortedEnd = std::is_sorted_until(entries.begin(), entries.end(), wrap(less));
        if (sortedEnd == entries.end())
            return;
        const int offset = static_cast<int>(sortedEnd - entries.begin());
        const int rest = count - offset;
        const int pieces = std::max(1, std::min(rest / 4096, 8));
        // The runs to merge: the sorted beginning (when there is one), then
        // the pieces.
        std::vector<int> bounds;
        if (offset > 0)
            bounds.push_back(0);
        for (int i = 0; i <= pieces; ++i)
            bounds.push_back(offset + static_cast<int>(static_cast<qint64>(rest) * i / pieces));
        const int firstPiece = offset > 0 ? 1 : 0;
        ForRangesInParallel(pieces, 1, [&](int first, int last) {
            auto own = makeLess();
            for (int i = first; i < last; ++i) {
                std::stable_sort(entries.begin() + bounds[static_cast<size_t>(firstPiece + i)],
                                 entries.begin() + bounds[static_cast<size_t>(firstPiece + i + 1)], wrap(own));
            }
        });
        // Neighbouring runs merged in pairs, round by round, until one is
        // left. The pieces are merged with each other first, then with the
        // sorted beginning: of equal items those that came first stay first.
        std::vector<Entry> scratch(entries.size());
        while (bounds.size() - static_cast<size_t>(firstPiece) > 2) {
            std::vector<int> merged(bounds.begin(), bounds.begin() + firstPiece);
            std::vector<std::array<int, 3>> merges;
            size_t i = static_cast<size_t>(firstPiece);
            for (; i + 2 < bounds.size(); i += 2) {
                merges.push_back({bounds[i], bounds[i + 1], bounds[i + 2]});
                merged.push_back(bounds[i]);
            }
            if (i + 1 < bounds.size())
                merged.push_back(bounds[i]);
            merged.push_back(bounds.back());
            mergeRuns(entries, scratch, merges, makeLess, wrap);
            bounds = std::move(merged);
        }
        if (firstPiece == 1)
            mergeRuns(entries, scratch, std::vector<std::array<int, 3>>(1, {0, offset, count}), makeLess, wrap);
        // The items in the order of their keys.
        std::vector<std::unique_ptr<T>> sorted(FItems.size());
        ForRangesInParallel(count, 8192, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                const size_t from = static_cast<size_t>(entries[static_cast<size_t>(i)].index);
                sorted[static_cast<size_t>(i)] = std::move(FItems[from]);
            }
        });
        FItems.swap(sorted);
    }

private:
    // Merges each of the pairs of neighbouring sorted runs [begin, middle)
    // and [middle, end) into one, stably (of equal entries those of the
    // first run come first). The output of all merges is cut into stretches
    // that the threads merge side by side into scratch; the merged ranges
    // are then copied back.
    template <typename Entry, typename MakeLess, typename Wrap>
    static void mergeRuns(std::vector<Entry>& entries, std::vector<Entry>& scratch,
                          const std::vector<std::array<int, 3>>& merges, MakeLess& makeLess, const Wrap& wrap)
    {
        struct Stretch
        {
            int begin, middle, end; // the merge
            int outFrom, outTo;     // output offsets within the merge
            int leftFrom, leftTo;   // how many of those come from the first run
        };
        qint64 all = 0;
        for (const auto& m : merges)
            all += m[2] - m[0];
        auto less = makeLess();
        const auto before = wrap(less);
        // How many of the first `taken` outputs of a merge come from its
        // first run.
        const auto split = [&](const std::array<int, 3>& m, int taken) {
            const int leftCount = m[1] - m[0];
            const int rightCount = m[2] - m[1];
            int low = std::max(0, taken - rightCount);
            int high = std::min(taken, leftCount);
            while (low < high) {
                const int mid = low + (high - low) / 2;
                if (before(entries[static_cast<size_t>(m[1] + taken - mid - 1)],
                           entries[static_cast<size_t>(m[0] + mid)]))
                    high = mid;
                else
                    low = mid + 1;
            }
            return low;
        };
        // About eight stretches in all, none of them tiny. All cuts are
        // found before any entry moves.
        std::vector<Stretch> stretches;
        for (const auto& m : merges) {
            const int total = m[2] - m[0];
            const qint64 share = std::min<qint64>(total / 8192, 8 * total / std::max<qint64>(all, 1));
            const int parts = static_cast<int>(std::clamp<qint64>(share, 1, 8));
            int outFrom = 0;
            int leftFrom = 0;
            for (int part = 1; part <= parts; ++part) {
                const int outTo = static_cast<int>(static_cast<qint64>(total) * part / parts);
                const int leftTo = part == parts ? m[1] - m[0] : split(m, outTo);
                stretches.push_back({m[0], m[1], m[2], outFrom, outTo, leftFrom, leftTo});
                outFrom = outTo;
                leftFrom = leftTo;
            }
        }
        ForRangesInParallel(static_cast<int>(stretches.size()), 1, [&](int first, int last) {
            auto own = makeLess();
            const auto ownBefore = wrap(own);
            for (int k = first; k < last; ++k) {
                const Stretch& st = stretches[static_cast<size_t>(k)];
                const auto left = entries.begin() + st.begin;
                const auto right = entries.begin() + st.middle;
                std::merge(left + st.leftFrom, left + st.leftTo, right + (st.outFrom - st.leftFrom),
                           right + (st.outTo - st.leftTo), scratch.begin() + st.begin + st.outFrom, ownBefore);
            }
        });
        for (const auto& m : merges)
            std::copy(scratch.begin() + m[0], scratch.begin() + m[2], entries.begin() + m[0]);
    }

private:
    std::vector<std::unique_ptr<T>> FItems;
    QHash<TItemId, T*> FById;
};

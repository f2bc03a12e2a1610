#include "uItemList.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

std::atomic<TItemId> nextItemId{1};

} // namespace

TItemId NewItemId()
{
    return nextItemId.fetch_add(1, std::memory_order_relaxed);
}

TItemId NewItemIds(int count)
{
    return nextItemId.fetch_add(static_cast<TItemId>(std::max(count, 0)), std::memory_order_relaxed);
}

void ForRangesInParallel(int count, int minPerThread, const std::function<void(int begin, int end)>& work)
{
    if (count <= 0)
        return;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = std::min({cores, 8, count / std::max(1, minPerThread)});
    if (threads <= 1) {
        work(0, count);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads - 1));
    const auto boundary = [count, threads](int i) { return static_cast<int>(static_cast<qint64>(count) * i / threads); };
    for (int i = 1; i < threads; ++i)
        pool.emplace_back([&work, &boundary, i] { work(boundary(i), boundary(i + 1)); });
    work(0, boundary(1));
    for (std::thread& thread : pool)
        thread.join();
}

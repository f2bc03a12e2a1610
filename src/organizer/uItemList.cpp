/*
 * Hands out process-wide item ids from one atomic counter and spreads index ranges over
 * short-lived threads that draw pieces from a shared counter.
 */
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
    // A count of zero or less reserves nothing: the id returned then still goes to the next
    // caller.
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
    // About eight pieces per thread, none below a quarter of minPerThread.
    const int pieceSize = std::max({1, minPerThread / 4, count / (threads * 8)});
    // Rounded up, so the last piece may be shorter: 10000 items at 2048 per thread on 8 cores give
    // 4 threads and 20 pieces of 512, the last with 272.
    const int pieces = (count + pieceSize - 1) / pieceSize;
    std::atomic<int> next{0};
    const auto run = [&] {
        for (int piece = next.fetch_add(1, std::memory_order_relaxed); piece < pieces;
             piece = next.fetch_add(1, std::memory_order_relaxed)) {
            const int begin = piece * pieceSize;
            work(begin, std::min(count, begin + pieceSize));
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads - 1));
    for (int i = 1; i < threads; ++i)
        pool.emplace_back(run);
    // The calling thread works too, hence one thread fewer in the pool; the joins must follow, as
    // run uses this function's locals by reference.
    run();
    for (std::thread& thread : pool)
        thread.join();
}

#include "uItemList.h"

#include <atomic>

TItemId NewItemId()
{
    static std::atomic<TItemId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

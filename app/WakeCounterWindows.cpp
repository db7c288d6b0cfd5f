#include <windows.h>

#include "app/WakeCounter.h"

namespace orvanta {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
              std::atomic<uint32_t>::is_always_lock_free);

void WakeCounter::wake() {
    value_.fetch_add(1, std::memory_order_release);
    ::WakeByAddressSingle(&value_);
}

void WakeCounter::waitWhile(uint32_t seen) {
    // WaitOnAddress may also return without a wake; the loop looks again.
    while (current() == seen) {
        ::WaitOnAddress(&value_, &seen, sizeof seen, INFINITE);
    }
}

}  // namespace orvanta

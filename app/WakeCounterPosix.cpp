/*
 * Sleeps and wakes through the atomic's own wait, which rechecks the value before returning.
 */
#include "app/WakeCounter.h"

namespace orvanta {

void WakeCounter::wake() {
    value_.fetch_add(1, std::memory_order_release);
    value_.notify_one();
}

void WakeCounter::waitWhile(uint32_t seen) {
    value_.wait(seen, std::memory_order_acquire);
}

}  // namespace orvanta

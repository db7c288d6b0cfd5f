/*
 * Serves one time line from either of two sources: the steady clock measured from construction, or
 * a counter that waits push forward.
 */
#include "sim/BusClock.h"

#include <thread>

namespace orvanta::sim {

BusClock::BusClock(BusTiming timing, BusPace pace)
    : timing_(timing), pace_(pace), start_(Clock::now()) {}

int64_t BusClock::nowMs() const {
    if (timing_ == BusTiming::Instant) {
        return elapsedMs_.load();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
}

void BusClock::waitUntilMs(int64_t ms) {
    if (timing_ == BusTiming::RealTime) {
        std::this_thread::sleep_until(at(ms));
        return;
    }
    int64_t now = elapsedMs_.load();
    // A failed exchange reloads now, so a later time set by another thread stands: waiting for 5
    // at 8 leaves 8.
    while (now < ms && !elapsedMs_.compare_exchange_weak(now, ms)) {
    }
}

BusClock::Clock::time_point BusClock::at(int64_t ms) const {
    return start_ + std::chrono::milliseconds(ms);
}

}  // namespace orvanta::sim

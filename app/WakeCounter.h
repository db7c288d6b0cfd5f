#pragma once
// A counter that one thread sleeps on until another moves it: the worker's idle wait. Any
// thread may wake; one thread waits. std::atomic's own wait where it is sound; on Windows
// WaitOnAddress, because MinGW-w64's GCC 12 builds that wait from a value check outside its
// lock, so a wake between the check and the sleep is lost and the worker sleeps for good.
#include <atomic>
#include <cstdint>

namespace orvanta {

class WakeCounter {
  public:
    uint32_t current() const { return value_.load(std::memory_order_acquire); }
    // Moves the counter and wakes the waiting thread.
    void wake();
    // Returns once the counter is no longer seen (at once when it has moved already).
    void waitWhile(uint32_t seen);

  private:
    std::atomic<uint32_t> value_{0};
};

}  // namespace orvanta

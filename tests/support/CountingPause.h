#pragma once
#include <atomic>
#include <functional>

#include "devices/Pause.h"

namespace orvanta::testing {

// Counts pauses instead of sleeping; an optional hook runs at each pause (to plug a device
// in at the third check, for example).
class CountingPause final : public Pause {
  public:
    void pauseMs(int ms) override {
        ++count_;
        totalMs_ += ms;
        if (hook_) {
            hook_(count_.load());
        }
    }
    void onPause(std::function<void(int pauseNumber)> hook) { hook_ = std::move(hook); }
    int count() const { return count_; }
    long long totalMs() const { return totalMs_; }
    // Advanced by the pauses alone.
    const Clock& clock() const override { return clock_; }

  private:
    class PausedClock final : public Clock {
      public:
        explicit PausedClock(const CountingPause& pause) : pause_(pause) {}
        int64_t nowMs() const override { return pause_.totalMs(); }

      private:
        const CountingPause& pause_;
    };

    std::atomic<int> count_{0};
    std::atomic<long long> totalMs_{0};
    std::function<void(int)> hook_;
    PausedClock clock_{*this};
};

}  // namespace orvanta::testing

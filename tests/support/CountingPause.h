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

  private:
    std::atomic<int> count_{0};
    std::atomic<long long> totalMs_{0};
    std::function<void(int)> hook_;
};

}  // namespace orvanta::testing

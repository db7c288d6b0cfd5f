#pragma once
// A monotonic clock in milliseconds, so that waits are counted in the time that passed, not in
// the pauses taken: production reads the steady clock, tests one that their pauses advance.
#include <cstdint>

namespace orvanta {

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual int64_t nowMs() const = 0;
};

class SteadyClock final : public Clock {
  public:
    int64_t nowMs() const override;
};

}  // namespace orvanta

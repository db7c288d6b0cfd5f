#pragma once
#include <cstdint>

namespace orvanta {

// Where the catalogue forwards transfer progress (0 to 100); the window implements it.
class ProgressSink {
  public:
    virtual void advanceProgress(int32_t value) = 0;
    // The read-back after a write, counted from 0 to 100 again; a sink without such a phase
    // of its own takes neither.
    virtual void readBackStarted() {}
    virtual void advanceReadBack(int32_t) {}

  protected:
    ~ProgressSink() = default;
};

}  // namespace orvanta

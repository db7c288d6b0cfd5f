#pragma once
#include <cstdint>

namespace orvanta {

// Where the catalogue forwards transfer progress (0 to 100); the window implements it.
class ProgressSink {
  public:
    virtual void advanceProgress(int32_t value) = 0;

  protected:
    ~ProgressSink() = default;
};

}  // namespace orvanta

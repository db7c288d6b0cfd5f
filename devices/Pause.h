#pragma once
// The one way the workflows wait: production sleeps, tests count.

namespace orvanta {

class Pause {
  public:
    virtual ~Pause() = default;
    // Suspends the calling thread for about ms milliseconds.
    virtual void pauseMs(int ms) = 0;
};

class SleepingPause final : public Pause {
  public:
    void pauseMs(int ms) override;
};

}  // namespace orvanta

#pragma once
// The one way the workflows wait: production sleeps, tests count.
#include "devices/Clock.h"
#include "devices/WaitCancel.h"

namespace orvanta {

class Pause {
  public:
    virtual ~Pause() = default;
    // Suspends the calling thread for about ms milliseconds.
    virtual void pauseMs(int ms) = 0;
    // As pauseMs, ending early where the pause can when cancel is requested; true when it
    // was (a counting pause counts the whole pause, then looks).
    virtual bool pauseUnlessCancelled(int ms, WaitCancel& cancel) {
        pauseMs(ms);
        return cancel.requested();
    }

    // The clock these pauses advance, for the waits that end after a time rather than after a
    // number of pauses: the steady clock unless the pause only counts.
    virtual const Clock& clock() const { return steady_; }

  private:
    SteadyClock steady_;
};

class SleepingPause final : public Pause {
  public:
    void pauseMs(int ms) override;
    bool pauseUnlessCancelled(int ms, WaitCancel& cancel) override;
};

}  // namespace orvanta

#include "devices/Pause.h"

#include <chrono>
#include <thread>

namespace orvanta {

int64_t SteadyClock::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SleepingPause::pauseMs(int ms) {
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

bool SleepingPause::pauseUnlessCancelled(int ms, WaitCancel& cancel) {
    return cancel.waitFor(ms);
}

}  // namespace orvanta

#include "devices/Pause.h"

#include <chrono>
#include <thread>

namespace orvanta {

void SleepingPause::pauseMs(int ms) {
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

bool SleepingPause::pauseUnlessCancelled(int ms, WaitCancel& cancel) {
    return cancel.waitFor(ms);
}

}  // namespace orvanta

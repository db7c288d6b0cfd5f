#include "devices/WaitCancel.h"

#include <chrono>

namespace orvanta {

void WaitCancel::request() {
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    changed_.notify_all();
}

bool WaitCancel::requested() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

void WaitCancel::clear() {
    std::lock_guard lock(mutex_);
    requested_ = false;
}

bool WaitCancel::waitFor(int ms) {
    std::unique_lock lock(mutex_);
    if (ms > 0) {
        changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return requested_; });
    }
    return requested_;
}

}  // namespace orvanta

#include "app/CloseGuard.h"

namespace orvanta {

CloseGuard::CloseAnswer CloseGuard::requestClose() {
    std::lock_guard lock(mutex_);
    if (transferring_) {
        held_ = true;
        return CloseAnswer::Held;
    }
    closing_ = true;
    return CloseAnswer::CloseNow;
}

void CloseGuard::transferStarted() {
    std::unique_lock lock(mutex_);
    // The process ends under this wait; nothing clears closing_.
    neverReopens_.wait(lock, [this] { return !closing_; });
    transferring_ = true;
}

bool CloseGuard::handlerEnded() {
    std::lock_guard lock(mutex_);
    transferring_ = false;
    if (!held_) {
        return false;
    }
    held_ = false;
    closing_ = true;
    return true;
}

bool CloseGuard::closeHeld() const {
    std::lock_guard lock(mutex_);
    return held_;
}

}  // namespace orvanta

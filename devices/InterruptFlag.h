#pragma once
// Asks a long transfer to end early at its next safe point (a save between two dumps, an
// update after the frame in flight). Set from a signal handler or another thread; the
// transfers only read it. Lock-free, so a signal handler may set it.
#include <atomic>

namespace orvanta {

using InterruptFlag = std::atomic<bool>;
static_assert(InterruptFlag::is_always_lock_free);

// True when a flag is watched and set.
inline bool interruptRequested(const InterruptFlag* flag) {
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

}  // namespace orvanta

#include "devices/WriteWatchdog.h"

#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <chrono>

namespace orvanta {
namespace {

constexpr uint64_t kPhaseMask = 3;
constexpr uint64_t kIdle = 0;
constexpr uint64_t kWriting = 1;
constexpr uint64_t kSignalling = 2;  // the watchdog is sending the signal
constexpr uint64_t kSignalled = 3;   // sent; none on its way
constexpr uint64_t kNextWrite = 4;
constexpr int64_t kNsPerMs = 1'000'000;

// A real-time signal: nothing else in the process sends it.
int interruptSignal() {
    return SIGRTMIN + 5;
}

void ignoreSignal(int) {}

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

WriteWatchdog::WriteWatchdog(int quietMs) : quietMs_(quietMs) {
    // Without SA_RESTART, so that the interrupted write() returns EINTR instead of resuming.
    struct sigaction action {};
    action.sa_handler = ignoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(interruptSignal(), &action, nullptr);
}

WriteWatchdog::~WriteWatchdog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        woken_.notify_all();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

WriteWatchdog::Slot& WriteWatchdog::enrol() {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { watch(); });
    }
    slots_.push_back(std::make_unique<Slot>());
    return *slots_.back();
}

void WriteWatchdog::leave(Slot& slot) {
    std::lock_guard lock(mutex_);
    std::erase_if(slots_, [&](const std::unique_ptr<Slot>& s) { return s.get() == &slot; });
}

void WriteWatchdog::begin(Slot& slot, int timeoutMs) {
    slot.thread.store(pthread_self(), std::memory_order_relaxed);
    slot.deadlineNs.store(nowNs() + int64_t{timeoutMs} * kNsPerMs, std::memory_order_relaxed);
    const uint64_t write = (slot.word.load(std::memory_order_relaxed) & ~kPhaseMask) + kNextWrite;
    slot.word.store(write | kWriting);
    // A shorter time-out than any before: the watchdog may be sleeping for a longer one.
    int shortest = shortestMs_.load(std::memory_order_relaxed);
    bool shorter = false;
    while (timeoutMs < shortest && !shorter) {
        shorter = shortestMs_.compare_exchange_weak(shortest, timeoutMs, std::memory_order_relaxed);
    }
    if (shorter) {
        std::lock_guard lock(mutex_);
        woken_.notify_all();
    }
    // Sequentially consistent with the watchdog's going to sleep: either it sees this write or
    // this sees it asleep. Only the first write after a quiet spell wakes it.
    if (asleep_.load()) {
        std::lock_guard lock(mutex_);
        asleep_.store(false);
        woken_.notify_all();
    }
}

bool WriteWatchdog::end(Slot& slot) {
    const uint64_t write = slot.word.load(std::memory_order_relaxed) & ~kPhaseMask;
    uint64_t expected = write | kWriting;
    if (slot.word.compare_exchange_strong(expected, write | kIdle)) {
        return false;
    }
    // Signalled: once no signal is on its way, the exchange stops any further one.
    for (;;) {
        expected = write | kSignalled;
        if (slot.word.compare_exchange_weak(expected, write | kIdle)) {
            break;
        }
        sched_yield();
    }
    // The signals sent are pending on this thread: a system call's return delivers them here,
    // not into the caller's next wait (a poll it would end early).
    sched_yield();
    return true;
}

int64_t WriteWatchdog::signalLateWrites(int64_t now, bool& active) {
    // A write that begins after this look has at least the shortest time-out yet.
    int64_t wakeNs =
        now + std::max(kCheckMs, shortestMs_.load(std::memory_order_relaxed)) * kNsPerMs;
    for (const std::unique_ptr<Slot>& each : slots_) {
        Slot& slot = *each;
        uint64_t word = slot.word.load();
        if (word != slot.seenWord) {
            active = true;
            slot.seenWord = word;
        }
        const uint64_t phase = word & kPhaseMask;
        if (phase != kWriting && phase != kSignalled) {
            continue;
        }
        active = true;
        const int64_t deadline = slot.deadlineNs.load(std::memory_order_relaxed);
        if (now < deadline) {
            wakeNs = std::min(wakeNs, deadline);
            continue;
        }
        if (phase == kSignalled && now - slot.signalledNs < kCheckMs * kNsPerMs) {
            wakeNs = std::min(wakeNs, slot.signalledNs + kCheckMs * kNsPerMs);
            continue;
        }
        const uint64_t write = word & ~kPhaseMask;
        if (!slot.word.compare_exchange_strong(word, write | kSignalling)) {
            continue;  // it ended meanwhile
        }
        pthread_kill(slot.thread.load(std::memory_order_relaxed), interruptSignal());
        slot.signalledNs = now;
        slot.word.store(write | kSignalled);
        wakeNs = std::min(wakeNs, now + kCheckMs * kNsPerMs);
    }
    return wakeNs;
}

void WriteWatchdog::watch() {
    std::unique_lock lock(mutex_);
    int64_t activeNs = nowNs();
    while (!stopping_) {
        const int64_t now = nowNs();
        bool active = false;
        const int64_t wakeNs = signalLateWrites(now, active);
        if (active) {
            activeNs = now;
        }
        if (active || now - activeNs < quietMs_ * kNsPerMs) {
            woken_.wait_for(lock, std::chrono::nanoseconds(wakeNs - now));
            continue;
        }
        asleep_.store(true);
        bool begun = false;
        signalLateWrites(nowNs(), begun);
        if (!begun) {
            woken_.wait(lock, [&] { return !asleep_.load() || stopping_; });
        }
        asleep_.store(false);
        activeNs = nowNs();
    }
}

}  // namespace orvanta

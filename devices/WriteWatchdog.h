#pragma once
// Bounds writes that run on their caller's own thread (POSIX): one thread per backend looks
// at the writes in flight once per shortest time-out begun (and at each deadline it saw), and
// interrupts, with a signal whose no-op handler does not restart system calls, a write that
// has been in flight longer than its time-out, so that its write() returns EINTR. A write costs
// a few atomic loads and stores and a compare-exchange, no system call and no wake-up of
// another thread (but the first after a quiet spell, or with a shorter time-out than any
// before).
// Only waits the kernel may interrupt end early: a transfer through the USB core's synchronous
// messages (usbhid's output report) waits uninterruptibly and ends at the kernel's own bound.
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvanta {

class WriteWatchdog {
  public:
    // One writer's record: one per handle, used by one thread at a time.
    class Slot {
      private:
        friend class WriteWatchdog;
        // The write's number times four, plus its phase (kIdle...).
        std::atomic<uint64_t> word{0};
        std::atomic<int64_t> deadlineNs{0};
        std::atomic<pthread_t> thread{};
        // The watchdog's own: the word at its last look, and when it last signalled.
        uint64_t seenWord = 0;
        int64_t signalledNs = 0;
    };

    // quietMs: after this long without a write the thread sleeps until the next one begins.
    explicit WriteWatchdog(int quietMs = kQuietMs);
    ~WriteWatchdog();
    WriteWatchdog(const WriteWatchdog&) = delete;
    WriteWatchdog& operator=(const WriteWatchdog&) = delete;

    // A slot for a new handle; its thread starts with the first.
    Slot& enrol();
    void leave(Slot& slot);

    // Around one write on the calling thread: begin before it, end after; end is true when the
    // write outlived timeoutMs and was interrupted (it may still have completed).
    void begin(Slot& slot, int timeoutMs);
    bool end(Slot& slot);

    // How often a write past its time-out is signalled again (a signal that came just before
    // the write entered the kernel is lost); the watchdog never looks more often.
    static constexpr int kCheckMs = 10;
    static constexpr int kQuietMs = 1000;

  private:
    void watch();
    // Signals each write past its deadline; the earliest deadline yet to come, else the next
    // check. Under mutex_.
    int64_t signalLateWrites(int64_t nowNs, bool& active);

    std::mutex mutex_;
    std::condition_variable woken_;
    std::vector<std::unique_ptr<Slot>> slots_;
    const int quietMs_;
    std::atomic<int> shortestMs_{kQuietMs};
    std::atomic<bool> asleep_{false};
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orvanta

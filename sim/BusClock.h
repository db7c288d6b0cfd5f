#pragma once
// The time of one virtual bus, in milliseconds since the bus was made: real time on the
// steady clock for a RealTime bus, the counted time of its skipped waits for an Instant one.
// Its devices share it (they may outlive the bus), so that a paced report knows its frame.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "sim/BusPace.h"

namespace orvanta::sim {

enum class BusTiming {
    RealTime,  // time-outs and delays take real time (demo, command line)
    Instant,   // time-outs and delays are only counted (tests run in milliseconds)
};

class BusClock {
  public:
    using Clock = std::chrono::steady_clock;

    BusClock(BusTiming timing, BusPace pace);

    BusTiming timing() const { return timing_; }
    BusPace pace() const { return pace_; }
    bool paced() const { return pace_ != BusPace::Unpaced; }

    // Whole milliseconds since the start: on a paced bus, the frame under way.
    int64_t nowMs() const;
    // Returns once nowMs() has reached ms: sleeps on a RealTime bus, counts on an Instant one.
    void waitUntilMs(int64_t ms);
    // The moment ms after the start (RealTime): frame k starts at the start + k ms, so that
    // paced frames do not drift however late a wait returns.
    Clock::time_point at(int64_t ms) const;

    // Instant: time-outs and write delays that were skipped, and the frames waited for.
    int64_t virtualElapsedMs() const { return elapsedMs_.load(); }
    void addVirtualElapsed(int64_t ms) { elapsedMs_ += ms; }

  private:
    const BusTiming timing_;
    const BusPace pace_;
    const Clock::time_point start_;
    std::atomic<int64_t> elapsedMs_{0};
};

}  // namespace orvanta::sim

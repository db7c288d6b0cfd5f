// Writes on their caller's thread, bounded by the watchdog: a device stand-in whose write
// completes, fails or hangs in an interruptible wait (a read of an empty pipe, which a signal
// handler installed with SA_RESTART would resume).
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "devices/WatchedWriteHandle.h"
#include "devices/WriteWatchdog.h"

namespace orvanta {
namespace {

enum class WriteEnd { Completes, Fails, Hangs, HangsPastOneSignal };

class StandInDevice final : public RawHidDevice {
  public:
    explicit StandInDevice(WriteEnd end) : end_(end) {
        if (pipe(pipe_) != 0) {
            ADD_FAILURE() << "no pipe";
        }
    }
    ~StandInDevice() override {
        close(pipe_[0]);
        close(pipe_[1]);
    }
    int write(const uint8_t*, std::size_t length) override {
        switch (end_) {
            case WriteEnd::Completes:
                return static_cast<int>(length);
            case WriteEnd::Fails:
                return -1;
            case WriteEnd::Hangs:
                return waitForSignals(1);
            case WriteEnd::HangsPastOneSignal:
                return waitForSignals(2);
        }
        return -1;
    }
    // A wait that a stray signal would end early: -1 then, else 0 as on a time-out.
    int read(uint8_t*, std::size_t, int timeoutMs) override {
        return poll(nullptr, 0, timeoutMs) < 0 ? -1 : 0;
    }
    std::string lastError() override { return "Broken pipe"; }

  private:
    int waitForSignals(int signals) {
        char byte = 0;
        for (int i = 0; i < signals; ++i) {
            if (::read(pipe_[0], &byte, 1) >= 0 || errno != EINTR) {
                return -2;  // never: nothing writes to the pipe
            }
        }
        return -1;
    }

    WriteEnd end_;
    int pipe_[2] = {-1, -1};
};

constexpr int kTimeoutMs = 20;
constexpr std::size_t kReportLength = 65;

int writeOnce(HidHandle& handle) {
    const std::vector<uint8_t> report(kReportLength, 0x5A);
    return handle.write(report.data(), report.size(), kTimeoutMs);
}

// Each outcome as the caller sees it; the wait after it is not cut short by a late signal, and
// the handle closes at once, also right after a write that timed out.
TEST(WatchedWriteHandle, EndsEachWriteWithItsOutcome) {
    struct Case {
        WriteEnd end;
        int result;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {WriteEnd::Completes, static_cast<int>(kReportLength), ""},
        {WriteEnd::Fails, -1, "Broken pipe"},
        {WriteEnd::Hangs, -1, writeTimedOutReason(kTimeoutMs)},
        {WriteEnd::HangsPastOneSignal, -1, writeTimedOutReason(kTimeoutMs)},
    };
    // A watchdog that sleeps as soon as no write is in flight must be woken by the next one.
    for (const int quietMs : {WriteWatchdog::kQuietMs, 0}) {
        auto watchdog = std::make_shared<WriteWatchdog>(quietMs);
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.end));
            SCOPED_TRACE(quietMs);
            auto handle = makeWatchedWriteHandle(std::make_unique<StandInDevice>(c.end), watchdog);
            EXPECT_EQ(writeOnce(*handle), c.result);
            EXPECT_EQ(handle->failureReason(), c.result < 0 ? c.reason : "");
            uint8_t buffer[kReportLength];
            EXPECT_EQ(handle->read(buffer, sizeof buffer, 3 * WriteWatchdog::kCheckMs), 0);
        }
    }
}

// Threads of a bench, each with its own handles on one watchdog: a stuck write ends only its
// own thread's, and no thread's next wait is interrupted.
TEST(WatchedWriteHandle, BoundsEachThreadsWritesAlone) {
    auto watchdog = std::make_shared<WriteWatchdog>();
    constexpr int kThreads = 8;
    constexpr int kWrites = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto quick = makeWatchedWriteHandle(
                std::make_unique<StandInDevice>(WriteEnd::Completes), watchdog);
            auto stuck =
                makeWatchedWriteHandle(std::make_unique<StandInDevice>(WriteEnd::Hangs), watchdog);
            for (int i = 0; i < kWrites; ++i) {
                wrong += writeOnce(*quick) != static_cast<int>(kReportLength);
                if (i % 50 == t % 50) {
                    wrong += writeOnce(*stuck) != -1;
                }
            }
            uint8_t buffer[kReportLength];
            wrong += quick->read(buffer, sizeof buffer, 3 * WriteWatchdog::kCheckMs) != 0;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace orvanta

// Jobs on instruments run side by side, never more than the limit at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include "app/BenchJobs.h"

namespace orvanta {
namespace {

TEST(BenchJobs, NeverRunsMoreThanTheLimitAndRunsThemAll) {
    std::atomic<int> now{0};
    std::atomic<int> most{0};
    std::atomic<int> done{0};
    {
        BenchJobs jobs(2);
        for (int i = 0; i < 6; ++i) {
            jobs.start([&] {
                const int running = ++now;
                int seen = most.load();
                while (running > seen && !most.compare_exchange_weak(seen, running)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                --now;
                ++done;
            });
        }
    }
    EXPECT_EQ(done, 6);
    EXPECT_EQ(most, 2);
}

// Each job waits for all the others: only jobs that run at once get past the latch.
TEST(BenchJobs, WithoutALimitAllRunAtOnce) {
    constexpr int kJobs = 8;
    std::latch together(kJobs);
    std::atomic<int> done{0};
    BenchJobs jobs(0);
    for (int i = 0; i < kJobs; ++i) {
        jobs.start([&] {
            together.arrive_and_wait();
            ++done;
        });
    }
    jobs.waitAll();
    EXPECT_EQ(done, kJobs);
    EXPECT_EQ(jobs.running(), 0u);
}

}  // namespace
}  // namespace orvanta

#pragma once
// Many instruments worked at once: each job runs on a thread of its own, at most a set number
// at a time, so that updates on different instruments never wait for each other beyond that.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace orvanta {

class BenchJobs {
  public:
    // maxJobs 0 and below: no limit.
    explicit BenchJobs(int maxJobs);
    // Waits for every job started.
    ~BenchJobs();
    BenchJobs(const BenchJobs&) = delete;
    BenchJobs& operator=(const BenchJobs&) = delete;

    // Starts job once fewer than the limit run; blocks the caller until then.
    void start(std::function<void()> job);
    // Blocks until fewer than the limit run: a caller that decides whether to start the next
    // job decides on what the jobs under way have come to by then.
    void waitForRoom();
    // Blocks until every job started has ended.
    void waitAll();
    // Blocks until a job ends or none runs; returns at once when none runs.
    void waitForAnEnd();
    std::size_t running() const;

  private:
    const int maxJobs_;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    std::size_t running_ = 0;
    std::size_t endings_ = 0;
    struct Worker {
        std::thread thread;
        bool ended = false;
    };
    // Ended workers are joined as new ones start, so that a long watch keeps no dead threads.
    void joinEnded(std::unique_lock<std::mutex>& lock);
    std::list<Worker> workers_;
};

}  // namespace orvanta

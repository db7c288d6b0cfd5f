/*
 * Runs each job on a thread of its own and keeps the counts and the worker list under one mutex.
 * start waits for room, joins the threads that have ended and adds a worker, whose thread records
 * its own end and then wakes the waiters. A job must not throw, as an exception leaving a thread
 * ends the program.
 */
#include "app/BenchJobs.h"

namespace orvanta {

BenchJobs::BenchJobs(int maxJobs) : maxJobs_(maxJobs) {}

BenchJobs::~BenchJobs() {
    waitAll();
}

void BenchJobs::start(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    ended_.wait(lock,
                [&] { return maxJobs_ <= 0 || running_ < static_cast<std::size_t>(maxJobs_); });
    joinEnded(lock);
    ++running_;
    // A list element keeps its address when spliced or swapped into another list, so the reference
    // the thread holds stays valid.
    Worker& worker = workers_.emplace_back();
    worker.thread = std::thread([this, &worker, job = std::move(job)] {
        job();
        {
            std::lock_guard guard(mutex_);
            --running_;
            ++endings_;
            worker.ended = true;
        }
        ended_.notify_all();
    });
}

void BenchJobs::joinEnded(std::unique_lock<std::mutex>& lock) {
    std::list<Worker> ended;
    for (auto it = workers_.begin(); it != workers_.end();) {
        const auto next = std::next(it);
        if (it->ended) {
            ended.splice(ended.end(), workers_, it);
        }
        it = next;
    }
    lock.unlock();
    for (Worker& worker : ended) {
        worker.thread.join();
    }
    lock.lock();
}

void BenchJobs::waitForRoom() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock,
                [&] { return maxJobs_ <= 0 || running_ < static_cast<std::size_t>(maxJobs_); });
}

void BenchJobs::waitAll() {
    std::list<Worker> workers;
    {
        std::lock_guard guard(mutex_);
        workers.swap(workers_);
    }
    for (Worker& worker : workers) {
        worker.thread.join();
    }
}

void BenchJobs::waitForAnEnd() {
    std::unique_lock lock(mutex_);
    // endings_ only grows, so an end is noticed even if another job starts meanwhile and running_
    // is back at its old value.
    const std::size_t seen = endings_;
    ended_.wait(lock, [&] { return running_ == 0 || endings_ != seen; });
}

std::size_t BenchJobs::running() const {
    std::lock_guard guard(mutex_);
    return running_;
}

}  // namespace orvanta

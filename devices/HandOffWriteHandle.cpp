#include "devices/HandOffWriteHandle.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvanta {
namespace {

// Each write runs on a writer thread of the handle while the caller waits at most its
// time-out. A write still stuck keeps the device; the handle's destruction then leaves the
// writer thread to close it once that write returns.
// A write the caller stopped waiting for may still reach the device. The caller learns that
// when it writes the same report again (a retry): the earlier write's outcome answers it, so
// the report is never sent twice.
struct WriterState {
    std::mutex mutex;
    std::condition_variable changed;
    std::unique_ptr<RawHidDevice> device;
    std::vector<unsigned char> job;
    int jobTimeoutMs = 0;
    bool hasJob = false;
    bool busy = false;
    bool stopping = false;
    int result = -1;
    std::vector<unsigned char> lastReport;  // the last report handed to the writer
    bool abandoned = false;                 // its caller stopped waiting
    std::string reason;                     // the library's, when result is -1
};

void writerLoop(std::shared_ptr<WriterState> state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->hasJob || state->stopping; });
        if (state->hasJob) {
            state->hasJob = false;
            std::vector<unsigned char> job;
            job.swap(state->job);
            RawHidDevice& device = *state->device;
            const int timeoutMs = state->jobTimeoutMs;
            lock.unlock();
            int written = device.write(job.data(), job.size());
            if (written < 0) {
                written = device.settleWrite(timeoutMs);
            }
            // Read here: the device's last error belongs to the thread that used it last.
            std::string reason = written < 0 ? device.lastError() : std::string();
            lock.lock();
            state->result = written;
            state->reason = std::move(reason);
            state->busy = false;
            state->changed.notify_all();
            continue;
        }
        if (state->stopping) {
            state->device.reset();
            return;
        }
    }
}

class HandOffWriteHandle final : public HidHandle {
  public:
    explicit HandOffWriteHandle(std::unique_ptr<RawHidDevice> device)
        : state_(std::make_shared<WriterState>()) {
        state_->device = std::move(device);
    }

    ~HandOffWriteHandle() override {
        bool stuck = false;
        {
            std::lock_guard lock(state_->mutex);
            state_->stopping = true;
            stuck = state_->busy;
            state_->changed.notify_all();
        }
        if (!writer_.joinable()) {
            state_->device.reset();
            return;
        }
        if (stuck) {
            writer_.detach();
        } else {
            writer_.join();
        }
    }

    int write(const uint8_t* data, std::size_t length, int timeoutMs) override {
        std::unique_lock lock(state_->mutex);
        const auto timeout = std::chrono::milliseconds(timeoutMs);
        const auto idle = [&] { return !state_->busy; };
        if (!state_->changed.wait_for(lock, timeout, idle)) {
            reason_ = "an earlier write has not completed";
            return -1;  // the earlier write still runs; nothing new is sent
        }
        const bool retry =
            state_->abandoned &&
            std::equal(data, data + length, state_->lastReport.begin(), state_->lastReport.end());
        state_->abandoned = false;
        if (retry && state_->result > 0) {
            return state_->result;
        }
        if (!writer_.joinable()) {
            writer_ = std::thread(writerLoop, state_);
        }
        state_->job.assign(data, data + length);
        state_->lastReport = state_->job;
        state_->jobTimeoutMs = timeoutMs;
        state_->hasJob = true;
        state_->busy = true;
        state_->changed.notify_all();
        if (state_->changed.wait_for(lock, timeout, idle)) {
            if (state_->result < 0) {
                reason_ = state_->reason;
            }
            return state_->result;
        }
        state_->abandoned = true;
        reason_ = writeTimedOutReason(timeoutMs);
        return -1;
    }

    int read(uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
        return readNotingFailure(*state_->device, buffer, capacity, timeoutMs, reason_);
    }

    std::string failureReason() const override { return reason_; }

  private:
    std::shared_ptr<WriterState> state_;
    std::thread writer_;
    std::string reason_;
};

}  // namespace

std::unique_ptr<HidHandle> makeHandOffWriteHandle(std::unique_ptr<RawHidDevice> device) {
    return std::make_unique<HandOffWriteHandle>(std::move(device));
}

}  // namespace orvanta

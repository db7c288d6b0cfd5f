#include "devices/HidapiBackend.h"

#include <hidapi.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace orvanta {
namespace {

// hid_write blocks until the USB transfer ends (hidraw gives up only after about 5 s), so
// each write runs on a writer thread of the handle while the caller waits at most its
// time-out. A write still stuck in the kernel keeps the device; the handle's destruction then
// leaves the writer thread to close it once that write returns.
struct WriterState {
    std::mutex mutex;
    std::condition_variable changed;
    hid_device* device = nullptr;
    std::vector<unsigned char> job;
    bool hasJob = false;
    bool busy = false;
    bool stopping = false;
    int result = -1;
};

void writerLoop(std::shared_ptr<WriterState> state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->hasJob || state->stopping; });
        if (state->hasJob) {
            state->hasJob = false;
            std::vector<unsigned char> job;
            job.swap(state->job);
            hid_device* device = state->device;
            lock.unlock();
            const int written = hid_write(device, job.data(), job.size());
            lock.lock();
            state->result = written;
            state->busy = false;
            state->changed.notify_all();
            continue;
        }
        if (state->stopping) {
            hid_close(state->device);
            state->device = nullptr;
            return;
        }
    }
}

class HidapiHandle final : public HidHandle {
  public:
    explicit HidapiHandle(hid_device* device) : state_(std::make_shared<WriterState>()) {
        state_->device = device;
    }

    ~HidapiHandle() override {
        bool stuck = false;
        {
            std::lock_guard lock(state_->mutex);
            state_->stopping = true;
            stuck = state_->busy;
            state_->changed.notify_all();
        }
        if (!writer_.joinable()) {
            hid_close(state_->device);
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
        if (state_->busy) {
            return -1;
        }
        if (!writer_.joinable()) {
            writer_ = std::thread(writerLoop, state_);
        }
        state_->job.assign(data, data + length);
        state_->hasJob = true;
        state_->busy = true;
        state_->changed.notify_all();
        const bool done = state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                                   [&] { return !state_->busy; });
        return done ? state_->result : -1;
    }

    int read(uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
        return hid_read_timeout(state_->device, buffer, capacity, timeoutMs);
    }

  private:
    std::shared_ptr<WriterState> state_;
    std::thread writer_;
};

}  // namespace

std::unique_ptr<HidHandle> HidapiBackend::open(uint16_t vendorId, uint16_t productId) {
    hid_device* device = hid_open(vendorId, productId, nullptr);
    if (device == nullptr) {
        return nullptr;
    }
    return std::make_unique<HidapiHandle>(device);
}

}  // namespace orvanta

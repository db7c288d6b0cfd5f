#include "devices/WatchedWriteHandle.h"

#include <string>

namespace orvanta {
namespace {

// hidraw's write returns once the transfer has ended, so nothing is left pending: a write
// that timed out has failed, and sending its report again is no duplicate.
class WatchedWriteHandle final : public HidHandle {
  public:
    WatchedWriteHandle(std::unique_ptr<RawHidDevice> device,
                       std::shared_ptr<WriteWatchdog> watchdog)
        : device_(std::move(device)), watchdog_(std::move(watchdog)), slot_(watchdog_->enrol()) {}

    ~WatchedWriteHandle() override { watchdog_->leave(slot_); }

    int write(const uint8_t* data, std::size_t length, int timeoutMs) override {
        watchdog_->begin(slot_, timeoutMs);
        const int written = device_->write(data, length);
        const bool interrupted = watchdog_->end(slot_);
        if (written < 0) {
            reason_ = interrupted ? writeTimedOutReason(timeoutMs) : device_->lastError();
        }
        return written;
    }

    int read(uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
        return readNotingFailure(*device_, buffer, capacity, timeoutMs, reason_);
    }

    std::string failureReason() const override { return reason_; }

  private:
    std::unique_ptr<RawHidDevice> device_;
    std::shared_ptr<WriteWatchdog> watchdog_;
    WriteWatchdog::Slot& slot_;
    std::string reason_;
};

}  // namespace

std::unique_ptr<HidHandle> makeWatchedWriteHandle(std::unique_ptr<RawHidDevice> device,
                                                  std::shared_ptr<WriteWatchdog> watchdog) {
    return std::make_unique<WatchedWriteHandle>(std::move(device), std::move(watchdog));
}

}  // namespace orvanta

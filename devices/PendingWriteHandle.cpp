#include "devices/PendingWriteHandle.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orvanta {
namespace {

// A write left pending may still reach the device. The next write first waits, up to its own
// time-out, for that one to end; when it writes the same report again (a retry), the earlier
// write's outcome answers it, so the report is never sent twice.
class PendingWriteHandle final : public HidHandle {
  public:
    explicit PendingWriteHandle(std::unique_ptr<RawHidDevice> device)
        : device_(std::move(device)) {}

    ~PendingWriteHandle() override {
        if (pending_) {
            device_->cancelWrite();
        }
    }

    int write(const uint8_t* data, std::size_t length, int timeoutMs) override {
        if (pending_) {
            const int earlier = device_->finishWrite(timeoutMs);
            if (earlier == RawHidDevice::kStillPending) {
                reason_ = "an earlier write has not completed";
                return -1;  // nothing new is sent
            }
            pending_ = false;
            const bool retry =
                std::equal(data, data + length, pendingReport_.begin(), pendingReport_.end());
            if (retry && earlier > 0) {
                return earlier;
            }
        }
        const int written = device_->writeWithin(data, length, timeoutMs);
        if (written == RawHidDevice::kStillPending) {
            pending_ = true;
            pendingReport_.assign(data, data + length);
            reason_ = writeTimedOutReason(timeoutMs);
            return -1;
        }
        if (written < 0) {
            reason_ = device_->lastError();
        }
        return written;
    }

    int read(uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
        return readNotingFailure(*device_, buffer, capacity, timeoutMs, reason_);
    }

    std::string failureReason() const override { return reason_; }

  private:
    std::unique_ptr<RawHidDevice> device_;
    bool pending_ = false;
    std::vector<uint8_t> pendingReport_;
    std::string reason_;
};

}  // namespace

std::unique_ptr<HidHandle> makePendingWriteHandle(std::unique_ptr<RawHidDevice> device) {
    return std::make_unique<PendingWriteHandle>(std::move(device));
}

}  // namespace orvanta

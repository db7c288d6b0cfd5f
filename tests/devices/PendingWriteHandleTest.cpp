// Writes that wait on their caller's thread and stay pending past their time-out (hidapi's
// Windows backend as built here), with a device stand-in that leaves its writes pending at will.
#include <gtest/gtest.h>

#include <vector>

#include "devices/PendingWriteHandle.h"

namespace orvanta {
namespace {

struct Device {
    bool leavesPending = false;  // writes outlive their time-out
    bool pendingEnds = false;    // the pending one has ended since
    bool fails = false;
    int writes = 0;
    int cancels = 0;
};

class StandInDevice final : public RawHidDevice {
  public:
    explicit StandInDevice(Device& device) : d_(device) {}
    int write(const uint8_t* data, std::size_t length) override {
        return writeWithin(data, length, 0);
    }
    int writeWithin(const uint8_t*, std::size_t length, int) override {
        ++d_.writes;
        length_ = static_cast<int>(length);
        if (d_.fails) {
            return -1;
        }
        return d_.leavesPending ? kStillPending : length_;
    }
    int finishWrite(int) override { return d_.pendingEnds ? length_ : kStillPending; }
    void cancelWrite() override { ++d_.cancels; }
    int read(uint8_t*, std::size_t, int) override { return 0; }
    std::string lastError() override { return "Broken pipe"; }

  private:
    Device& d_;
    int length_ = 0;
};

constexpr int kTimeoutMs = 20;

TEST(PendingWriteHandle, ARetryOfAPendingWriteIsAnsweredByItsOutcome) {
    Device device{.leavesPending = true};
    auto handle = makePendingWriteHandle(std::make_unique<StandInDevice>(device));
    const std::vector<uint8_t> report(65, 0x11);
    const std::vector<uint8_t> other(65, 0x22);
    EXPECT_EQ(handle->write(report.data(), report.size(), kTimeoutMs), -1);
    EXPECT_EQ(handle->failureReason(), writeTimedOutReason(kTimeoutMs));
    EXPECT_EQ(handle->write(other.data(), other.size(), kTimeoutMs), -1);
    EXPECT_EQ(handle->failureReason(), "an earlier write has not completed");
    EXPECT_EQ(device.writes, 1);

    device.pendingEnds = true;
    device.leavesPending = false;
    EXPECT_EQ(handle->write(report.data(), report.size(), kTimeoutMs), 65);
    EXPECT_EQ(device.writes, 1);
    EXPECT_EQ(handle->write(other.data(), other.size(), kTimeoutMs), 65);
    EXPECT_EQ(device.writes, 2);
    handle.reset();
    EXPECT_EQ(device.cancels, 0);
}

// Another report after a pending write ended is sent; a failure gives the device's reason; a
// handle closed with a write pending cancels it first.
TEST(PendingWriteHandle, SendsAnewAfterTheEarlierEndedAndCancelsOnClose) {
    Device device{.leavesPending = true};
    auto handle = makePendingWriteHandle(std::make_unique<StandInDevice>(device));
    const std::vector<uint8_t> report(65, 0x11);
    const std::vector<uint8_t> other(65, 0x22);
    EXPECT_EQ(handle->write(report.data(), report.size(), kTimeoutMs), -1);
    device.pendingEnds = true;
    device.fails = true;
    EXPECT_EQ(handle->write(other.data(), other.size(), kTimeoutMs), -1);
    EXPECT_EQ(handle->failureReason(), "Broken pipe");
    EXPECT_EQ(device.writes, 2);

    device.fails = false;
    device.pendingEnds = false;
    EXPECT_EQ(handle->write(report.data(), report.size(), kTimeoutMs), -1);
    handle.reset();
    EXPECT_EQ(device.cancels, 1);
}

}  // namespace
}  // namespace orvanta

// The writes handed to a writer thread (hidapi's Windows backend): a write that outlives its
// time-out may still reach the device, so a retry of its report is answered by its outcome.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "devices/HandOffWriteHandle.h"

namespace orvanta {
namespace {

// Holds every write until opened; counts the writes that reached it.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int writes = 0;

    void openNow() {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
};

class GatedDevice final : public RawHidDevice {
  public:
    explicit GatedDevice(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    int write(const uint8_t*, std::size_t length) override {
        std::unique_lock lock(gate_->mutex);
        gate_->opened.wait(lock, [&] { return gate_->open; });
        ++gate_->writes;
        return static_cast<int>(length);
    }
    int read(uint8_t*, std::size_t, int) override { return 0; }
    std::string lastError() override { return {}; }

  private:
    std::shared_ptr<Gate> gate_;
};

constexpr int kTimeoutMs = 20;

TEST(HandOffWriteHandle, ARetryOfATimedOutWriteIsAnsweredByItsOutcome) {
    auto gate = std::make_shared<Gate>();
    auto handle = makeHandOffWriteHandle(std::make_unique<GatedDevice>(gate));
    const std::vector<uint8_t> report(65, 0x11);
    const std::vector<uint8_t> other(65, 0x22);
    EXPECT_EQ(handle->write(report.data(), report.size(), kTimeoutMs), -1);
    EXPECT_EQ(handle->failureReason(), writeTimedOutReason(kTimeoutMs));
    EXPECT_EQ(handle->write(other.data(), other.size(), kTimeoutMs), -1);
    EXPECT_EQ(handle->failureReason(), "an earlier write has not completed");
    gate->openNow();
    EXPECT_EQ(handle->write(report.data(), report.size(), 1000), 65);
    EXPECT_EQ(gate->writes, 1);
    EXPECT_EQ(handle->write(other.data(), other.size(), 1000), 65);
    EXPECT_EQ(gate->writes, 2);
}

// Closed right after a write that timed out: the writer thread closes the device once the
// write returns.
TEST(HandOffWriteHandle, ClosesRightAfterATimedOutWrite) {
    auto gate = std::make_shared<Gate>();
    auto handle = makeHandOffWriteHandle(std::make_unique<GatedDevice>(gate));
    const std::vector<uint8_t> report(65, 0x11);
    EXPECT_EQ(handle->write(report.data(), report.size(), kTimeoutMs), -1);
    handle.reset();
    gate->openNow();
}

}  // namespace
}  // namespace orvanta

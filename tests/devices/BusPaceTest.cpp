// Frames counted on the Instant bus: at most one report each way per 1 ms frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/BusPace.h"
#include "sim/VirtualHidBus.h"

namespace orvanta {
namespace {

using sim::BusPace;
using sim::BusTiming;
using sim::VirtualHidBus;

// Answers each output report with a number of input reports, as a bootloader or a running
// instrument answers a request.
class AnsweringDevice final : public sim::VirtualDevice {
  public:
    explicit AnsweringDevice(int answers) : VirtualDevice(0x16D0, 0x0E9F, 65), answers_(answers) {}
    using VirtualDevice::queueInput;

  protected:
    void onOutput(std::span<const uint8_t> report) override {
        for (int n = 0; n < answers_; ++n) {
            queueInput(report.subspan(1, 64));
        }
    }

  private:
    const int answers_;
};

// W writes a report, R reads one, Q has the device queue one report of its own accord.
struct PaceCase {
    const char* name;
    int answersPerWrite;
    std::string steps;
    int64_t frames;
};

const PaceCase kCases[] = {
    {"ten writes back to back take ten frames", 0, "WWWWWWWWWW", 10},
    {"a write and a read of a waiting report share a frame", 0, "QWR", 1},
    {"reads alone take a frame each", 0, "QQQRRR", 3},
    {"an answer moves in the frame after its request", 1, "WR", 2},
    {"three requests each answered take six frames", 1, "WRWRWR", 6},
    {"a request answered by five reports takes six frames", 5, "WRRRRR", 6},
    {"a request sent before its answers are read waits for no IN frame", 3, "WWRRRRRR", 7},
};

int64_t framesTaken(BusPace pace, const PaceCase& c) {
    VirtualHidBus bus(BusTiming::Instant, pace);
    auto device = std::make_shared<AnsweringDevice>(c.answersPerWrite);
    bus.attach(device);
    std::unique_ptr<HidHandle> handle = bus.tryOpenPath(device->path()).handle;
    std::vector<uint8_t> report(65, 0x5A);
    std::vector<uint8_t> buffer(64);
    for (const char step : c.steps) {
        if (step == 'W') {
            EXPECT_EQ(handle->write(report.data(), report.size(), 1000), 65) << c.name;
        } else if (step == 'R') {
            EXPECT_EQ(handle->read(buffer.data(), buffer.size(), 1000), 64) << c.name;
        } else {
            device->queueInput(std::span(report).subspan(1, 64));
        }
    }
    return bus.virtualElapsedMs();
}

TEST(BusPace, UsbFullSpeedMovesOneReportEachWayPerFrame) {
    for (const PaceCase& c : kCases) {
        EXPECT_EQ(framesTaken(BusPace::UsbFullSpeed, c), c.frames) << c.name;
        EXPECT_EQ(framesTaken(BusPace::Unpaced, c), 0) << c.name;
    }
}

TEST(BusPace, AReadWhoseReportMovesAfterItsTimeOutReturnsNothing) {
    VirtualHidBus bus(BusTiming::Instant, BusPace::UsbFullSpeed);
    auto device = std::make_shared<AnsweringDevice>(3);
    bus.attach(device);
    std::unique_ptr<HidHandle> handle = bus.tryOpenPath(device->path()).handle;
    std::vector<uint8_t> report(65, 1);
    std::vector<uint8_t> buffer(64);
    ASSERT_EQ(handle->write(report.data(), report.size(), 1000), 65);
    // The first answer moves in frame 1 and can be read from 2 ms on.
    EXPECT_EQ(handle->read(buffer.data(), buffer.size(), 0), 0);
    EXPECT_EQ(bus.virtualElapsedMs(), 1);
    EXPECT_EQ(handle->read(buffer.data(), buffer.size(), 1), 64);
    EXPECT_EQ(bus.virtualElapsedMs(), 2);
}

TEST(BusPace, OnlyUsbFullSpeedIsNamed) {
    EXPECT_EQ(sim::busPaceNamed("usb-full-speed"), BusPace::UsbFullSpeed);
    for (const char* name : {"", "USB-FULL-SPEED", "usb-high-speed", "full-speed"}) {
        EXPECT_FALSE(sim::busPaceNamed(name).has_value()) << name;
    }
}

}  // namespace
}  // namespace orvanta

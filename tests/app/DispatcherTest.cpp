#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

#include "sim/RecordingDevice.h"
#include "tests/support/ToolFixture.h"

namespace orvanta {
namespace {

using testing::Tool;

constexpr const char* kSearching = "Searching for devices...";

long countOf(const std::vector<std::string>& statuses, const std::string& text) {
    return std::count(statuses.begin(), statuses.end(), text);
}

// Lets a test hold the worker inside a handler, at the status text it names.
class HandlerGate {
  public:
    explicit HandlerGate(Tool& tool, std::string holdAt) {
        tool.window.onStatus([this, holdAt](const std::string& text) {
            if (text != holdAt) {
                return;
            }
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
        });
    }
    bool waitUntilEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return entered_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
};

// Waits, within a generous bound, until the worker has gone idle again.
bool waitForStatus(Tool& tool, const std::string& text) {
    for (int i = 0; i < 2000; ++i) {
        const auto statuses = tool.window.statuses();
        if (!statuses.empty() && statuses.back() == text) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Dispatcher, TwoQuickPressesOfOneButtonRunOneHandler) {
    Tool tool;
    tool.dispatcher.request(SlotFindDevices);
    tool.dispatcher.request(SlotFindDevices);
    EXPECT_TRUE(tool.dispatcher.servePass());
    EXPECT_FALSE(tool.dispatcher.servePass());
    EXPECT_EQ(countOf(tool.window.statuses(), kSearching), 1);
}

TEST(Dispatcher, AnOperationButtonIsServedBeforeADeviceButtonWhichIsThenDropped) {
    Tool tool;
    tool.bus.attach(std::make_shared<sim::RecordingDevice>(0x16D0, 0x0DAF, 65));
    tool.dispatcher.findDevices();
    ASSERT_EQ(tool.dispatcher.selectionState(), 1);

    tool.dispatcher.requestDevice(kNimbus);
    tool.dispatcher.request(SlotFindDevices);
    EXPECT_TRUE(tool.dispatcher.servePass());
    EXPECT_FALSE(tool.dispatcher.servePass());
    EXPECT_EQ(countOf(tool.window.statuses(), "Device selected"), 0);
    EXPECT_EQ(countOf(tool.window.statuses(), kSearching), 2);
}

TEST(Dispatcher, SlotSevenOnlyClearsTheFlags) {
    Tool tool;
    tool.dispatcher.request(SlotNone);
    tool.dispatcher.requestDevice(kBrio);
    EXPECT_TRUE(tool.dispatcher.servePass());
    EXPECT_FALSE(tool.dispatcher.servePass());
    EXPECT_TRUE(tool.window.statuses().empty());
}

TEST(Dispatcher, PressesDuringAHandlerAreForgottenWhenItEnds) {
    Tool tool;
    HandlerGate gate(tool, kSearching);
    ASSERT_TRUE(tool.dispatcher.start());
    tool.dispatcher.request(SlotFindDevices);
    ASSERT_TRUE(gate.waitUntilEntered());

    tool.dispatcher.request(SlotFindDevices);
    tool.dispatcher.request(SlotUpdate);
    tool.dispatcher.requestDevice(kBrio);
    gate.release();
    ASSERT_TRUE(waitForStatus(tool, "No devices found"));
    tool.dispatcher.stop();

    EXPECT_EQ(countOf(tool.window.statuses(), kSearching), 1);
    EXPECT_EQ(tool.window.statuses().size(), 2u);
    EXPECT_FALSE(tool.dispatcher.servePass());
}

TEST(Dispatcher, AnIdleWorkerSleepsAndWakesForTheNextRequest) {
    Tool tool;
    ASSERT_TRUE(tool.dispatcher.start());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    timespec before{};
    timespec after{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    const double cpuMs =
        (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
    // A worker that polls without sleeping would burn about 300 ms here.
    EXPECT_LT(cpuMs, 30.0);

    tool.dispatcher.request(SlotFindDevices);
    EXPECT_TRUE(waitForStatus(tool, "No devices found"));
    tool.dispatcher.stop();
}

TEST(Dispatcher, StopEndsTheWorkerAndCanBeRepeated) {
    Tool tool;
    ASSERT_TRUE(tool.dispatcher.start());
    EXPECT_FALSE(tool.dispatcher.start());
    tool.dispatcher.stop();
    tool.dispatcher.stop();
    EXPECT_TRUE(tool.window.statuses().empty());
}

}  // namespace
}  // namespace orvanta

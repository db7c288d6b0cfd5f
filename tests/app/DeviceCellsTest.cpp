// The cells a window is told are in use, through searches and a selection on the recording
// window: it has grown before a picture of a third row shows and shrinks only once it hid.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sim/RecordingDevice.h"
#include "tests/support/ToolFixture.h"

namespace orvanta {
namespace {

constexpr std::size_t kReportLength = 65;

TEST(DeviceCells, TheWindowIsToldOfEachRowBeforeAPictureShowsInIt) {
    testing::Tool tool;
    std::vector<std::shared_ptr<sim::RecordingDevice>> devices(tool.catalogue().size());
    const auto plugIn = [&](std::size_t kind) {
        const DeviceKind& entry = tool.catalogue().kindAt(static_cast<uint32_t>(kind));
        devices[kind] = std::make_shared<sim::RecordingDevice>(entry.usbVendorId(),
                                                               entry.usbProductId(), kReportLength);
        tool.bus.attach(devices[kind]);
    };
    for (std::size_t kind = 0; kind < devices.size(); ++kind) {
        plugIn(kind);
    }
    tool.dispatcher.findDevices();
    EXPECT_EQ(tool.window.deviceCellsInUse(), 8);
    EXPECT_EQ(tool.window.visibleDeviceButtons().size(), 8U);

    // Five fewer: one row of pictures and the window's own size again.
    for (std::size_t kind = 3; kind < devices.size(); ++kind) {
        tool.bus.detach(*devices[kind]);
    }
    tool.dispatcher.findDevices();
    EXPECT_EQ(tool.window.deviceCellsInUse(), 3);

    for (std::size_t kind = 3; kind < devices.size(); ++kind) {
        plugIn(kind);
    }
    tool.dispatcher.findDevices();
    EXPECT_EQ(tool.window.deviceCellsInUse(), 8);
    tool.dispatcher.selectDevice(kPike);
    EXPECT_EQ(tool.window.deviceCellsInUse(), 1);
    EXPECT_EQ(tool.window.visibleDeviceButtons(), std::vector<uint32_t>{kPike});

    EXPECT_EQ(tool.window.picturesShownBeneathTheStatusBar(), 0);
}

}  // namespace
}  // namespace orvanta

// --port and the port in list's output, on devices whose USB port the backend tells.
#include <gtest/gtest.h>

#include "cli/DeviceListing.h"
#include "cli/DeviceSelection.h"
#include "cli/JsonReport.h"
#include "devices/KindNames.h"
#include "devices/KnownKinds.h"

namespace orvanta::cli {
namespace {

class FixedBackend final : public HidBackend {
  public:
    explicit FixedBackend(std::vector<HidDeviceInfo> devices) : devices_(std::move(devices)) {}
    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override {
        std::vector<HidDeviceInfo> found;
        for (const auto& d : devices_) {
            if ((vendorId == 0 || d.vendorId == vendorId) &&
                (productId == 0 || d.productId == productId)) {
                found.push_back(d);
            }
        }
        return found;
    }
    HidOpenAttempt tryOpenPath(const std::string&) override { return {}; }

  private:
    std::vector<HidDeviceInfo> devices_;
};

HidDeviceInfo device(const char* serial, const char* path, uint16_t vid, uint16_t pid,
                     const char* port) {
    HidDeviceInfo info;
    info.serialNumber = serial;
    info.path = path;
    info.vendorId = vid;
    info.productId = pid;
    info.port = port;
    return info;
}

TEST(DevicePort, PortChoosesTheDeviceOnItLikeSerialAndPath) {
    KnownKinds known;
    const DeviceKind& brio =
        known.catalogue.kindAt(matchKindName(known.catalogue, "brio").indexes.front());
    FixedBackend backend(
        {device("A1", "/dev/hidraw0", brio.usbVendorId(), brio.usbProductId(), "1-1"),
         device("B2", "/dev/hidraw1", brio.usbVendorId(), brio.usbProductId(), "2-1"),
         device("C3", "/dev/hidraw2", 0x16C0, 0x0478, "3-1")});
    DeviceLink link(backend);
    struct Case {
        const char* port;
        const char* serial;  // of the device chosen; "" when refused
    };
    for (const Case c :
         {Case{"2-1", "B2"}, Case{"1-1", "A1"}, Case{"3-1", "C3"}, Case{"4-1", ""}}) {
        const DeviceSelection selection = selectDevice(link, brio, "", "", c.port);
        if (*c.serial == '\0') {
            EXPECT_EQ(selection.refusal, 1) << c.port;
            ASSERT_GE(selection.problem.size(), 2u);
            EXPECT_EQ(selection.problem[0], "no Brio with port 4-1 found; found:");
            EXPECT_EQ(selection.problem[1], "  serial A1, path /dev/hidraw0, port 1-1");
            continue;
        }
        ASSERT_TRUE(selection.device) << c.port;
        EXPECT_EQ(selection.device->port, c.port);
        ASSERT_TRUE(selection.choice);
        EXPECT_EQ(selection.choice->serialNumber, c.serial) << "followed by serial across a reset";
    }
    EXPECT_EQ(selectDevice(link, brio, "A1", "", "2-1").refusal, 1) << "both must fit";
}

TEST(DevicePort, ListShowsThePortWhereKnownAndJsonGivesNullElsewhere) {
    ListedDevice onPort{"Brio", "brio", "running", "A1", "/dev/hidraw0", 0x1FC9, 0x815B, {}, "1-1"};
    ListedDevice unknown{"Brio", "brio", "running", "B2", "virtual:1", 0x1FC9, 0x815B, {}, {}};
    EXPECT_EQ(deviceLine(onPort), "Brio (brio): running, serial A1, path /dev/hidraw0, port 1-1");
    EXPECT_EQ(deviceLine(unknown), "Brio (brio): running, serial B2, path virtual:1");
    const auto json = listJson({onPort, unknown});
    EXPECT_EQ(json[0].at("port"), "1-1");
    EXPECT_TRUE(json[1].at("port").is_null());
}

}  // namespace
}  // namespace orvanta::cli

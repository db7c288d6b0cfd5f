// Choosing the device a command works with: never a guess between several, a HalfKay
// bootloader reachable by name, and the link told the serial where there is one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/DeviceLink.h"
#include "devices/DevicePick.h"
#include "devices/KnownKinds.h"
#include "sim/RecordingDevice.h"
#include "sim/VirtualHidBus.h"

namespace orvanta {
namespace {

struct PickCase {
    const char* name;
    std::string serial;
    std::string path;
    PickRefusal refusal;
    std::string pickedSerial;  // empty: no device picked
    std::string choiceSerial;  // the link's choice; "-" for none
    std::string choicePath;
    std::size_t seen;
    // Last and with a default, so that rows that name no port can leave it out.
    std::string port = {};
};

// Runs each way of naming a device against the same bus and checks the pick, the refusal with the
// devices seen, and the choice meant for the link.
TEST(DevicePick, PicksTheNamedOrOnlyDeviceAndRefusesToGuess) {
    // Two Brios ("virtual:0" on port 1-1, "virtual:1" on port 1-2) and one HalfKay bootloader
    // without a serial ("virtual:2").
    const PickCase cases[] = {
        {"nothing named, two answer", "", "", PickRefusal::SeveralAnswer, "", "-", "", 2},
        {"by serial", "B2", "", PickRefusal::None, "B2", "B2", "", 0},
        {"by path", "", "virtual:0", PickRefusal::None, "B1", "B1", "", 0},
        {"serial and path must agree", "B2", "virtual:0", PickRefusal::NoneNamed, "", "-", "", 3},
        {"a HalfKay bootloader by path", "", "virtual:2", PickRefusal::None, "", "", "virtual:2",
         0},
        {"no such serial", "X9", "", PickRefusal::NoneNamed, "", "-", "", 3},
        {"by port", "", "", PickRefusal::None, "B2", "B2", "", 0, "1-2"},
        {"port and serial must agree", "B1", "", PickRefusal::NoneNamed, "", "-", "", 3, "1-2"},
    };
    KnownKinds kinds;
    sim::VirtualHidBus bus;
    DeviceLink link(bus);
    for (const char* serial : {"B1", "B2"}) {
        auto brio = std::make_shared<sim::RecordingDevice>(0x1FC9, 0x815B, 65);
        brio->setIdentity(serial, "Orvanta", "Brio");
        // Takes the digit of the serial: "B2" sits on port "1-2".
        brio->setPort(std::string("1-") + serial[1]);
        bus.attach(brio);
    }
    // Attached last, which makes it "virtual:2". With nothing named it does not count as a
    // candidate, so two devices are seen; when a named one is not found, it is among the three
    // seen.
    bus.attach(std::make_shared<sim::RecordingDevice>(DeviceCatalogue::halfKayVendorId,
                                                      DeviceCatalogue::halfKayProductId, 1089));
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DevicePick pick = pickDevice(link, kinds.brio, c.serial, c.path, c.port);
        EXPECT_EQ(pick.refusal, c.refusal);
        EXPECT_EQ(pick.seen.size(), c.seen);
        const bool picked = c.refusal == PickRefusal::None;
        ASSERT_EQ(pick.device.has_value(), picked);
        if (picked) {
            EXPECT_EQ(pick.device->serialNumber, c.pickedSerial);
        }
        // "-" stands for no choice at all. An empty serial is a different case: the bootloader has
        // none, so its choice carries the path instead.
        ASSERT_EQ(pick.choice.has_value(), c.choiceSerial != "-");
        if (pick.choice) {
            // A Brio picked by "virtual:0" is passed on as serial "B1" with an empty path: the
            // serial is preferred wherever the device has one.
            EXPECT_EQ(pick.choice->serialNumber, c.choiceSerial);
            EXPECT_EQ(pick.choice->path, c.choicePath);
        }
    }
}

TEST(DevicePick, TakesTheOnlyDeviceWithoutTellingTheLinkAndLooksOnlyAtTheKindsIds) {
    KnownKinds kinds;
    sim::VirtualHidBus bus;
    DeviceLink link(bus);
    // An empty bus is not a refusal, so PickRefusal::None alone does not mean that there is a
    // device to use.
    EXPECT_EQ(pickDevice(link, kinds.loom, "", "").refusal, PickRefusal::None);

    bus.attach(std::make_shared<sim::RecordingDevice>(0x16D0, 0x0E9F, 65));
    // A HalfKay bootloader is no Loom's, however named.
    bus.attach(std::make_shared<sim::RecordingDevice>(DeviceCatalogue::halfKayVendorId,
                                                      DeviceCatalogue::halfKayProductId, 1089));
    const DevicePick only = pickDevice(link, kinds.loom, "", "");
    ASSERT_TRUE(only.device.has_value());
    EXPECT_EQ(only.device->path, "virtual:0");
    // With a single candidate the link finds it by its ids, so no choice is needed.
    EXPECT_FALSE(only.choice.has_value());
    // The path exists on the bus, but the bootloader is not among the Loom's devices, whereas a
    // Brio pick accepts it by path.
    EXPECT_EQ(pickDevice(link, kinds.loom, "", "virtual:1").refusal, PickRefusal::NoneNamed);
}

}  // namespace
}  // namespace orvanta

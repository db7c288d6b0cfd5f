// Finding the attached instruments this user may not open.
#include <gtest/gtest.h>

#include <memory>

#include "devices/DeviceAccess.h"
#include "devices/KnownKinds.h"
#include "sim/RecordingDevice.h"
#include "sim/VirtualHidBus.h"

namespace orvanta {
namespace {

using sim::RecordingDevice;

// Attaches five devices, one for each reason to be listed or left out, and expects two back: the
// refused Nimbus and the refused HalfKay bootloader.
TEST(DeviceAccess, ListsOnlyInstrumentsRefusedForWantOfPermission) {
    KnownKinds kinds;
    sim::VirtualHidBus bus;
    // The bus numbers paths in the order of attaching, so these calls must keep their order for
    // "virtual:0" and "virtual:4" to hold below. The device is returned for tests that look at it
    // afterwards.
    const auto attach = [&](uint16_t vendorId, uint16_t productId, bool openable) {
        auto device = std::make_shared<RecordingDevice>(vendorId, productId, 65);
        device->setOpenable(openable);
        bus.attach(device);
        return device;
    };
    const DeviceKind& nimbus = kinds.nimbus;
    attach(nimbus.usbVendorId(), nimbus.usbProductId(), false);  // virtual:0, refused
    attach(0x1234, 0x5678, false);                               // virtual:1, not an instrument
    const auto opens = attach(kinds.loom.usbVendorId(), kinds.loom.usbProductId(), true);
    // Both not openable and unplugged: it must be left out, since a device that is gone is not a
    // matter of permission.
    const auto gone = attach(kinds.brio.usbVendorId(), kinds.brio.usbProductId(), false);
    gone->unplug();  // virtual:3, enumerated still but gone
    attach(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId, false);

    const auto refused = devicesWithoutAccess(kinds.catalogue, bus);
    // Stops the test here on a wrong size, because the lines below index both entries.
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].device.path, "virtual:0");
    ASSERT_EQ(refused[0].kindIndexes.size(), 1u);
    // Compares addresses, not contents: the index must lead to the very kind object that
    // kinds.nimbus refers to.
    EXPECT_EQ(&kinds.catalogue.kindAt(refused[0].kindIndexes[0]), &nimbus);
    EXPECT_EQ(refused[0].reason, "Permission denied");
    EXPECT_EQ(refused[1].device.path, "virtual:4");
    EXPECT_TRUE(refused[1].kindIndexes.empty());  // a HalfKay bootloader of no kind
    // The one that opens was let go again.
    EXPECT_EQ(opens->openCount(), 1);
    EXPECT_FALSE(opens->isOpen());
}

// Opens one device by path under changing conditions and checks that refusal, handle and reason
// agree.
TEST(DeviceAccess, NamesTheRefusalOfEachOpen) {
    sim::VirtualHidBus bus;
    auto device = std::make_shared<RecordingDevice>(0x16D0, 0x0DAF, 65);
    bus.attach(device);
    const struct {
        const char* name;
        const char* path;
        bool openable;
        bool plugged;
        OpenRefusal refusal;
    } cases[] = {
        {"opens", "virtual:0", true, true, OpenRefusal::None},
        {"no permission", "virtual:0", false, true, OpenRefusal::NoPermission},
        {"unplugged", "virtual:0", true, false, OpenRefusal::Gone},
        {"no such path", "virtual:9", true, true, OpenRefusal::Gone},
    };
    // The rows share one device and nothing plugs it in again after unplug(). A new row that needs
    // it attached must therefore stand before "unplugged"; the last row is unaffected, as its path
    // does not exist anyway.
    for (const auto& c : cases) {
        device->setOpenable(c.openable);
        if (!c.plugged) {
            device->unplug();
        }
        const HidOpenAttempt attempt = bus.tryOpenPath(c.path);
        EXPECT_EQ(attempt.refusal, c.refusal) << c.name;
        // A handle comes exactly with OpenRefusal::None, and a reason exactly with the other
        // refusals, so callers may test any of the three.
        EXPECT_EQ(attempt.handle != nullptr, c.refusal == OpenRefusal::None) << c.name;
        EXPECT_EQ(attempt.reason.empty(), c.refusal == OpenRefusal::None) << c.name;
    }
}

}  // namespace
}  // namespace orvanta

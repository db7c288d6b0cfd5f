// The USB port of a hidraw node, read from the sysfs path its class entry resolves to.
#include <gtest/gtest.h>

#include "devices/UsbPort.h"

namespace orvanta {
namespace {

TEST(UsbPort, TheLastPortComponentOfTheSysfsPathNamesThePort) {
    const std::pair<const char*, const char*> cases[] = {
        {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/0003:16C0:0478.0001", "1-1"},
        {"/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1.3/2-1.3.4/2-1.3.4:1.2/"
         "0003:1FC9:815B.000A",
         "2-1.3.4"},
        // uhid and other devices that are not on USB
        {"/sys/devices/virtual/misc/uhid/0003:16C0:0478.0003", ""},
        // a root hub alone, and names that only look like ports
        {"/sys/devices/pci0000:00/0000:00:14.0/usb1", ""},
        {"/sys/devices/x/1-/-1/1-1./1-.1/a-1/1-1:1.0", ""},
        {"", ""},
    };
    for (const auto& [path, port] : cases) {
        EXPECT_EQ(usbPortInSysfsPath(path), port) << path;
    }
}

TEST(UsbPort, ADeviceThatIsNoHidrawNodeHasNoPort) {
    EXPECT_EQ(usbPortOfHidPath("virtual:0"), "");
    EXPECT_EQ(usbPortOfHidPath("/dev/hidraw-none-such"), "");
    EXPECT_EQ(usbPortOfHidPath("/tmp/hidraw0"), "");
}

}  // namespace
}  // namespace orvanta

// The USB port in a Windows location path, named as Linux names it.
#include <gtest/gtest.h>

#include "devices/UsbPort.h"

namespace orvanta {
namespace {

TEST(UsbLocationPath, ThePortsBelowTheRootHubNameThePort) {
    const std::pair<const char*, const char*> cases[] = {
        {"PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)", "1-2"},
        {"PCIROOT(0)#PCI(1C00)#PCI(0000)#USBROOT(1)#USB(4)", "2-4"},
        // through hubs
        {"PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)#USB(3)#USB(14)", "1-2.3.14"},
        // one interface of a composite device, and what hangs below it
        {"PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)#USB(3)#USBMI(1)", "1-2.3"},
        {"PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(5)#USBMI(0)#HID(0)", "1-5"},
        // not on USB, or the root hub itself
        {"ACPI(_SB_)#ACPI(PCI0)#ACPI(XHC_)#ACPI(RHUB)#ACPI(HS02)", ""},
        {"PCIROOT(0)#PCI(1400)#USBROOT(0)", ""},
        {"", ""},
        // malformed
        {"PCIROOT(0)#PCI(1400)#USBROOT(0)#USB()", ""},
        {"PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2a)", ""},
        {"PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(-2)", ""},
        {"PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2", ""},
        {"PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)#", ""},
        {"PCIROOT(0)#PCI(1400)#USBROOT(0)#USBMI(0)", ""},
        {"PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)#PCI(1)", ""},
        {"PCIROOT(0)#PCI(1400)#USBROOT(x)#USB(2)", ""},
        {"PCIROOT(0)#USB(2)", ""},
    };
    for (const auto& [path, port] : cases) {
        EXPECT_EQ(usbPortInLocationPath(path), port) << path;
    }
}

}  // namespace
}  // namespace orvanta

// The USB port in a Windows location path, named as Linux names it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Every controller's root hub is USBROOT(0): the bus number is the controller's place among
// the root hubs, and where that cannot be told there is no port.
TEST(UsbLocationPath, TheBusNumberTellsHostControllersApart) {
    const std::string first = "PCIROOT(0)#PCI(1400)#USBROOT(0)";
    const std::string second = "PCIROOT(0)#PCI(1A00)#USBROOT(0)";
    const std::string third = "PCIROOT(0)#PCI(1C00)#PCI(0000)#USBROOT(0)";
    const struct {
        std::vector<std::string> rootHubs;
        std::string device;
        const char* port;
    } cases[] = {
        {{second, first}, first + "#USB(2)", "1-2"},
        {{second, first}, second + "#USB(2)", "2-2"},
        {{first, second}, second + "#USB(2)", "2-2"},
        {{third, second, first}, third + "#USB(2)#USB(3)", "3-2.3"},
        {{first, second}, second + "#USB(4)#USBMI(1)", "2-4"},
        // one controller, as before
        {{first}, first + "#USB(4)", "1-4"},
        {{""}, first + "#USB(4)", "1-4"},
        // the device's controller not among them, or which is which not known
        {{first}, second + "#USB(2)", ""},
        {{first, ""}, first + "#USB(2)", ""},
        {{}, first + "#USB(2)", ""},
        {{first, first}, first + "#USB(2)", ""},
        // the device on no port
        {{first, second}, second, ""},
        {{first, second}, "ACPI(_SB_)#ACPI(PCI0)#ACPI(XHC_)#ACPI(RHUB)#ACPI(HS02)", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(usbPortAmongRootHubs(c.rootHubs, c.device), c.port)
            << c.device << " among " << c.rootHubs.size();
    }
}

}  // namespace
}  // namespace orvanta

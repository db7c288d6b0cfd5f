#pragma once
// Which USB port a HID device sits on, as the system names it ("1-1", "2-1.3"): a bootloader
// that appears after a reset sits where its instrument was.
#include <span>
#include <string>
#include <string_view>

namespace orvanta {

// The port of the device at this hidapi path; empty where the system does not tell, or the
// device is not on USB (a uhid device, say).
std::string usbPortOfHidPath(const std::string& path);

// The port in a resolved sysfs device path: its last component that names a USB port
// ("1-1" in .../usb1/1-1/1-1:1.0/0003:16C0:0478.0001); empty when none does.
std::string usbPortInSysfsPath(std::string_view devicePath);

// The port in one of Windows' location paths of a USB device node, in the form Linux gives:
// the root hub's index + 1, '-', then the ports from the root hub down joined by '.'
// (PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)#USB(3) is "1-2.3"). A composite device's interface
// (a trailing #USBMI(n)...) sits on its device's port. Empty when the path reaches no port.
std::string usbPortInLocationPath(std::string_view locationPath);

// The same port with a bus number that tells host controllers apart, as Windows does not
// (every controller's root hub is USBROOT(0)): 1 + the place of the device's controller
// (its location path up to its USBROOT(n)) among the root hubs' location paths, sorted.
// rootHubPaths holds one location path per root hub present, empty where it could not be
// read: then which is which cannot be told, and only a lone root hub gives a port (as
// usbPortInLocationPath names it). Empty too when the device's controller is not listed.
std::string usbPortAmongRootHubs(std::span<const std::string> rootHubPaths,
                                 std::string_view deviceLocationPath);

}  // namespace orvanta

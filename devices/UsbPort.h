#pragma once
// Which USB port a HID device sits on, as the system names it ("1-1", "2-1.3"): a bootloader
// that appears after a reset sits where its instrument was.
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

}  // namespace orvanta

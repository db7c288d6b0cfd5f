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

}  // namespace orvanta

#pragma once
// --serial, --path and --port: the core's pick of a device, with its refusal put into the exit
// status and the lines for standard error.
#include <optional>
#include <string>
#include <vector>

#include "devices/DeviceLink.h"

namespace orvanta {
struct DeviceKind;
}

namespace orvanta::cli {

struct DeviceSelection {
    // The device to work with, when one is known before the run.
    std::optional<HidDeviceInfo> device;
    // For the link: set when --serial or --path named a device.
    std::optional<DeviceChoice> choice;
    // When the command cannot go on: exit status 2 (several devices, neither option) or 1
    // (the option names no attached device), and the lines for standard error.
    int refusal = 0;
    std::vector<std::string> problem;
};

// Looks at the devices with the kind's own ids (and, for a HalfKay kind, at the HalfKay ids for
// a device named by an option). Nothing is opened.
DeviceSelection selectDevice(DeviceLink& link, const DeviceKind& kind, const std::string& serial,
                             const std::string& path, const std::string& port = {});

// "serial A1, path /dev/hidraw3" ("no serial" when it has none), then ", port 1-1" where the
// USB port is known.
std::string deviceIdentity(const HidDeviceInfo& device);

}  // namespace orvanta::cli

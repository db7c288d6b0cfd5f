#pragma once
// Which of the devices at a kind's USB ids a command works with, named by serial number, path
// or USB port. Named by none, there must be at most one: the choice is never a guess. A front end
// that names neither and wants the link's own first device (the window) need not ask.
#include <optional>
#include <string>
#include <vector>

#include "devices/DeviceLink.h"

namespace orvanta {

class DeviceCatalogue;
struct DeviceKind;

enum class PickRefusal {
    None,
    SeveralAnswer,  // nothing named, and more than one device answers at the kind's ids
    NoneNamed,      // no device looked at has the serial number, path and port named
};

struct DevicePick {
    // The device to work with, when one is known before the run.
    std::optional<HidDeviceInfo> device;
    // For the link: set when a serial number, path or port named a device.
    std::optional<DeviceChoice> choice;
    PickRefusal refusal = PickRefusal::None;
    // With a refusal: the devices looked at, for the user to choose from.
    std::vector<HidDeviceInfo> seen;
};

// True when the device has the serial number, the path and the port, each when not empty.
bool namesDevice(const HidDeviceInfo& device, const std::string& serial, const std::string& path,
                 const std::string& port = {});

// Looks at the devices with the kind's own ids (and at its bootloaders' ids, the HalfKay ids,
// for a device named by serial, path or port). Nothing is opened.
DevicePick pickDevice(DeviceLink& link, const DeviceKind& kind, const std::string& serial,
                      const std::string& path, const std::string& port = {});

// Of the devices at a known instrument's ids (DeviceCatalogue::knownUsbIds), the one with this
// path.
std::optional<HidDeviceInfo> knownDeviceAtPath(HidBackend& backend,
                                               const DeviceCatalogue& catalogue,
                                               const std::string& path);

}  // namespace orvanta

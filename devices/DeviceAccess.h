#pragma once
// Attached instruments that this user may not open. Enumeration lists a device whatever its
// access rights, so without this a device the system keeps from the user looks like no
// device at all.
#include <cstdint>
#include <string>
#include <vector>

#include "devices/HidBackend.h"

namespace orvanta {

class DeviceCatalogue;

struct InaccessibleDevice {
    HidDeviceInfo device;
    // The kinds whose ids it has, in catalogue order; empty for a HalfKay bootloader.
    std::vector<uint32_t> kindIndexes;
    std::string reason;  // the system's words for the refusal
};

// Every device at a kind's ids or at the HalfKay ids whose open is refused for want of
// permission, sorted by path. Each is opened once, and closed again when it opens.
std::vector<InaccessibleDevice> devicesWithoutAccess(const DeviceCatalogue& catalogue,
                                                     HidBackend& backend);

}  // namespace orvanta

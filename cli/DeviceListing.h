#pragma once
// list's devices: the core's listing of the attached devices and their states, as list's
// entries and lines.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/JsonReport.h"
#include "firmware/AttachedDevices.h"

namespace orvanta {
class DeviceCatalogue;
struct ToolServices;
}  // namespace orvanta

namespace orvanta::cli {

inline constexpr const char* kHalfKayBootloaderName = "HalfKay bootloader (Brio or Nimbus)";

using ListingBus = orvanta::ListingBus;

// The entry of list's array for a device the core listed.
ListedDevice listedDevice(const AttachedDevice& attached);

// orvanta::listAttached (order, options and onKnown as there), as list's entries.
std::vector<ListedDevice> listAttachedDevices(
    const DeviceCatalogue& catalogue, ToolServices& services, const ListingBus& bus,
    const std::string& serial, const std::string& path,
    const std::function<void(const ListedDevice&)>& onKnown = {},
    std::optional<uint32_t> onlyKind = std::nullopt, const std::string& port = {});

// One line of list: "Brio (brio): running, serial A1, path /dev/hidraw3",
// "Loom (loom): KBOOT bootloader, version KBOOT 2.8.0, serial L1, path /dev/hidraw5", or
// "HalfKay bootloader (Brio or Nimbus): serial A1, path /dev/hidraw4"; where the USB port is
// known, ", port 1-1" follows.
std::string deviceLine(const ListedDevice& device);

}  // namespace orvanta::cli

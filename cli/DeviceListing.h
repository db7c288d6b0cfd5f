#pragma once
// list's devices: every device at the ids of each kind that "Find Devices" marked attached,
// with its state. A running instrument and its KBOOT bootloader share the ids; a KBOOT
// property query tells them apart, sent to all such devices at once, so that the list takes
// about one query's time (up to 1000 ms) whatever the bench. A device at the HalfKay ids is one
// "HalfKay bootloader (Brio or Nimbus)", since both kinds present the same ids there.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/JsonReport.h"

namespace orvanta {
class DeviceCatalogue;
class HidBackend;
class LinkObserver;
class Pause;
struct ToolServices;
}  // namespace orvanta

namespace orvanta::cli {

inline constexpr const char* kHalfKayBootloaderName = "HalfKay bootloader (Brio or Nimbus)";

// Where the listing reaches the devices: the link's backend for the queries, which each open
// a handle of their own, the observer that sees their traffic (may be null), the pause the
// answer time is counted in.
struct ListingBus {
    HidBackend& backend;
    LinkObserver* observer;
    Pause& pause;
};

// In catalogue order, each kind's devices in enumeration order, the HalfKay bootloaders last.
// With serial, path or port, only the devices they name; with onlyKind, only that kind's (and, for
// a HalfKay kind, the HalfKay bootloaders). onKnown, when given, gets each device in that order as
// soon as it and every one before it are known. Worker thread.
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

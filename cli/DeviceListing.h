#pragma once
// list's devices: every device at the ids of each kind that "Find Devices" marked attached,
// with its state. A running instrument and its KBOOT bootloader share the ids; the bootloader
// query of the update workflow tells them apart. A device at the HalfKay ids is one "HalfKay
// bootloader (Brio or Nimbus)", since both kinds present the same ids there.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/JsonReport.h"

namespace orvanta {
class DeviceCatalogue;
struct ToolServices;
}  // namespace orvanta

namespace orvanta::cli {

inline constexpr const char* kHalfKayBootloaderName = "HalfKay bootloader (Brio or Nimbus)";

// In catalogue order, each kind's devices in enumeration order, the HalfKay bootloaders last.
// With serial, path or port, only the devices they name; with onlyKind, only that kind's (and,
// for a HalfKay kind, the HalfKay bootloaders). Worker thread; a running KBOOT kind costs one
// unanswered property query (1000 ms).
std::vector<ListedDevice> listAttachedDevices(const DeviceCatalogue& catalogue,
                                              ToolServices& services, const std::string& serial,
                                              const std::string& path,
                                              std::optional<uint32_t> onlyKind = std::nullopt,
                                              const std::string& port = {});

// One line of list: "Brio (brio): running, serial A1, path /dev/hidraw3", or
// "HalfKay bootloader (Brio or Nimbus): serial A1, path /dev/hidraw4"; where the USB port is
// known, ", port 1-1" follows.
std::string deviceLine(const ListedDevice& device);

}  // namespace orvanta::cli

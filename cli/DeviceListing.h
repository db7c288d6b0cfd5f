#pragma once
// list's devices: for each kind "Find Devices" marked attached, what answers at its ids and in
// which state. A running instrument and its KBOOT bootloader share the ids; the bootloader
// query of the update workflow tells them apart. Any HalfKay bootloader is one entry, since
// Brio and Nimbus present the same ids there.
#include <string>
#include <vector>

#include "cli/JsonReport.h"

namespace orvanta {
class DeviceCatalogue;
struct ToolServices;
}  // namespace orvanta

namespace orvanta::cli {

inline constexpr const char* kHalfKayBootloaderName = "HalfKay bootloader (Brio or Nimbus)";

// Worker thread; a running KBOOT kind costs one unanswered property query (1000 ms).
std::vector<ListedDevice> listAttachedDevices(const DeviceCatalogue& catalogue,
                                              ToolServices& services);

}  // namespace orvanta::cli

#pragma once
// The names an operation claims an instrument by, and the lock file each name is kept in. A
// name holds only what survives the instrument's reset into its bootloader: its kind and
// serial number, and the USB port (where its HalfKay bootloader, which has no serial number,
// appears). Pure: no file is touched.
#include <string>
#include <string_view>
#include <vector>

#include "devices/HidBackend.h"

namespace orvanta {

// "orvanta-tool.<name>.lock", with every byte of name outside [A-Za-z0-9._-] and every '%'
// written as %XX, so that no name (a serial number is the device's to choose) leaves the
// folder or becomes a special name. A name of dots only is escaped whole.
std::string claimFileName(std::string_view name);

// "<kindKey>-serial-<serial>" when the device tells its serial number, "port-<port>" when its
// USB port is known; "<kindKey>-path-<path>" when neither is. Sorted, so that every program
// takes a set of names in one order.
std::vector<std::string> claimNamesOf(std::string_view kindKey, const HidDeviceInfo& device);

}  // namespace orvanta

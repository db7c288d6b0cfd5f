#pragma once
// Why an instrument attached to Linux may not be usable: the usual reason for "No devices
// found" there is a missing udev rule, or one that gives access only at the seat.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "devices/DeviceAccess.h"

namespace orvanta {
class DeviceCatalogue;
}

namespace orvanta::cli {

// The package's udev rule, 70-orvanta.rules, in the first of folders that holds it (by
// default the folders udev reads rules from); nothing when none does.
std::optional<std::filesystem::path> installedUdevRule(
    const std::vector<std::filesystem::path>& folders = {
        "/etc/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"});

// One line per device, naming its node, its ids, what it is and the fix: installing the rule,
// or, where installedRule says it is installed, why it may not have given access.
std::vector<std::string> udevAccessNotes(const DeviceCatalogue& catalogue,
                                         const std::vector<InaccessibleDevice>& devices,
                                         const std::optional<std::filesystem::path>& installedRule);

}  // namespace orvanta::cli

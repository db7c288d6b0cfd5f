#pragma once
// Finds hidraw nodes of known instruments that this user cannot open: the usual reason for
// "No devices found" on Linux is a missing udev rule.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {
class DeviceCatalogue;
}

namespace orvanta::cli {

struct UsbIds {
    uint16_t vendorId;
    uint16_t productId;
};

struct HidrawNode {
    std::filesystem::path node;  // /dev/hidrawN
    UsbIds ids;
};

// The USB ids in a hidraw device's uevent text (its line HID_ID=0003:0000VVVV:0000PPPP);
// nothing for another bus or a text without the line.
std::optional<UsbIds> usbIdsFromUevent(std::string_view uevent);

// The hidraw nodes below sysClassHidraw (normally /sys/class/hidraw) with their USB ids,
// named in devFolder; sorted by node name.
std::vector<HidrawNode> listHidrawNodes(const std::filesystem::path& sysClassHidraw,
                                        const std::filesystem::path& devFolder);

// The errno of opening node for reading and writing, 0 when it opens.
int openError(const std::filesystem::path& node);

// The package's udev rule, 70-orvanta.rules, in the first of folders that holds it (by
// default the folders udev reads rules from); nothing when none does.
std::optional<std::filesystem::path> installedUdevRule(
    const std::vector<std::filesystem::path>& folders = {
        "/etc/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"});

// One line per node whose ids belong to a known kind or the HalfKay bootloader and that
// cannot be opened for want of permission (tried with tryOpen), naming the node, the kind
// and the fix: installing the rule, or, where installedRule says it is installed, why it may
// not have given access.
std::vector<std::string> inaccessibleInstrumentNotes(
    const DeviceCatalogue& catalogue, const std::vector<HidrawNode>& nodes,
    const std::optional<std::filesystem::path>& installedRule = std::nullopt,
    const std::function<int(const std::filesystem::path&)>& tryOpen = openError);

}  // namespace orvanta::cli

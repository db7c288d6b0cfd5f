#include "cli/UdevAccessNotes.h"

#include <cstdio>

#include "devices/DeviceCatalogue.h"

namespace orvanta::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRuleFileName = "70-orvanta.rules";

std::string idsText(const HidDeviceInfo& device) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", device.vendorId, device.productId);
    return text;
}

std::string namesJoined(const DeviceCatalogue& catalogue, const std::vector<uint32_t>& kinds) {
    std::string names;
    for (uint32_t index : kinds) {
        names += names.empty() ? "" : " or ";
        names += catalogue.kindAt(index).displayName;
    }
    return names;
}

std::string whatItIs(const DeviceCatalogue& catalogue, const InaccessibleDevice& device) {
    if (!device.kindIndexes.empty()) {
        return "a " + namesJoined(catalogue, device.kindIndexes);
    }
    std::vector<uint32_t> halfKayKinds;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        if (catalogue.kindAt(i).hasBootloader(BootloaderFamily::HalfKay)) {
            halfKayKinds.push_back(i);
        }
    }
    return "a HalfKay bootloader (" + namesJoined(catalogue, halfKayKinds) + ")";
}

std::string fixFor(const std::optional<fs::path>& installedRule) {
    // The rule tags the nodes with uaccess: logind then grants them to the user of the
    // local seat, and only to nodes that appear (or are triggered) after the rule is loaded.
    if (installedRule) {
        return "The udev rule is installed (" + installedRule->string() +
               "), but it gives access only to the user logged in at this machine's seat, not "
               "to a login over ssh or from another console; at the seat, the instrument was "
               "likely plugged in before the rule was loaded: unplug it and plug it in again";
    }
    return std::string("Install the udev rule ") + kRuleFileName +
           " into /etc/udev/rules.d/, run 'sudo udevadm control --reload-rules && sudo udevadm "
           "trigger' and plug the instrument in again";
}

}  // namespace

std::optional<fs::path> installedUdevRule(const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) {
        std::error_code failed;
        if (fs::is_regular_file(folder / kRuleFileName, failed)) {
            return folder / kRuleFileName;
        }
    }
    return std::nullopt;
}

std::vector<std::string> udevAccessNotes(const DeviceCatalogue& catalogue,
                                         const std::vector<InaccessibleDevice>& devices,
                                         const std::optional<fs::path>& installedRule) {
    const std::string fix = fixFor(installedRule);
    std::vector<std::string> notes;
    for (const InaccessibleDevice& device : devices) {
        notes.push_back(device.device.path + " (" + idsText(device.device) + ") is " +
                        whatItIs(catalogue, device) + " that cannot be opened: " + device.reason +
                        ". " + fix);
    }
    return notes;
}

}  // namespace orvanta::cli

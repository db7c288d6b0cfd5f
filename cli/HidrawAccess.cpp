/*
 * Explains why a connected instrument cannot be opened on Linux. The nodes and their USB ids come
 * from sysfs, which works without opening the devices themselves. The ids are then looked up in
 * the catalogue, and nodes of known kinds are tried with a real open. Those refused for want of
 * permission get a note with advice that depends on whether the udev rule was found.
 */
#include "cli/HidrawAccess.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "devices/DeviceCatalogue.h"

namespace orvanta::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHidIdPrefix = "HID_ID=";
constexpr unsigned kUsbBus = 0x0003;
// Used both to look for the rule and in the advice to install it, so the two name the same file.
constexpr const char* kRuleFileName = "70-orvanta.rules";

// At most eight digits are taken, so the value fits 32 bits and cannot overflow. Signs, blanks and
// a 0x prefix are refused, as is an empty field. "000016D0" gives 0x16D0.
std::optional<unsigned long> hexField(std::string_view text) {
    if (text.empty() || text.size() > 8) {
        return std::nullopt;
    }
    unsigned long value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + static_cast<unsigned long>(digit);
    }
    return value;
}

std::string idsText(UsbIds ids) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", ids.vendorId, ids.productId);
    return text;
}

// Several kinds may share the same ids, so all their names are joined with "or". An empty result
// means that the ids are of no interest here.
std::string whoHas(const DeviceCatalogue& catalogue, UsbIds ids) {
    std::string names;
    std::string halfKayKinds;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        const DeviceKind& kind = catalogue.kindAt(i);
        if (kind.usbVendorId() == ids.vendorId && kind.usbProductId() == ids.productId) {
            names += names.empty() ? "" : " or ";
            names += kind.displayName;
        }
        if (kind.has(DeviceKind::FeatureHalfKay)) {
            halfKayKinds += halfKayKinds.empty() ? "" : " or ";
            halfKayKinds += kind.displayName;
        }
    }
    // The bootloader's ids do not tell which instrument is behind them, so every kind with the
    // HalfKay feature is named. A kind that has these ids as its own goes first.
    if (names.empty() && ids.vendorId == DeviceCatalogue::halfKayVendorId &&
        ids.productId == DeviceCatalogue::halfKayProductId) {
        return "a HalfKay bootloader (" + halfKayKinds + ")";
    }
    return names.empty() ? std::string() : "a " + names;
}

}  // namespace

std::optional<UsbIds> usbIdsFromUevent(std::string_view uevent) {
    std::istringstream lines{std::string(uevent)};
    std::string line;
    while (std::getline(lines, line)) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a test for the prefix.
        if (line.rfind(kHidIdPrefix, 0) != 0) {
            continue;
        }
        const std::string_view value = std::string_view(line).substr(kHidIdPrefix.size());
        const std::size_t first = value.find(':');
        // Without a first colon, first + 1 wraps round to 0 and the search finds nothing again;
        // the check below then refuses the line.
        const std::size_t second = value.find(':', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos) {
            return std::nullopt;
        }
        const auto bus = hexField(value.substr(0, first));
        const auto vendor = hexField(value.substr(first + 1, second - first - 1));
        const auto product = hexField(value.substr(second + 1));
        // The ids are checked against 16 bits before the casts, which would silently drop higher
        // digits. "0003:000016D0:00000E9F" passes as 16d0:0e9f. The first HID_ID line decides:
        // when it is refused, later lines are not tried.
        if (!bus || !vendor || !product || *bus != kUsbBus || *vendor > 0xFFFF ||
            *product > 0xFFFF) {
            return std::nullopt;
        }
        return UsbIds{static_cast<uint16_t>(*vendor), static_cast<uint16_t>(*product)};
    }
    return std::nullopt;
}

std::vector<HidrawNode> listHidrawNodes(const fs::path& sysClassHidraw, const fs::path& devFolder) {
    std::vector<HidrawNode> nodes;
    std::error_code failed;
    // With the error code, a folder that is missing or cannot be opened gives an empty list
    // instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(sysClassHidraw, failed)) {
        std::ifstream in(entry.path() / "device" / "uevent");
        if (!in) {
            continue;
        }
        std::stringstream text;
        text << in.rdbuf();
        if (const auto ids = usbIdsFromUevent(text.str())) {
            // The entry's name in sysfs is also the node's name: hidraw3 becomes /dev/hidraw3 when
            // devFolder is /dev.
            nodes.push_back({devFolder / entry.path().filename(), *ids});
        }
    }
    // Directories are read in no fixed order. The names are compared as text, so hidraw10 comes
    // before hidraw2.
    std::sort(nodes.begin(), nodes.end(),
              [](const HidrawNode& a, const HidrawNode& b) { return a.node < b.node; });
    return nodes;
}

int openError(const fs::path& node) {
    // A real open takes access lists into account, which the mode bits alone would not show.
    // Asking for both directions makes it fail when either is refused.
    const int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    return 0;
}

std::optional<fs::path> installedUdevRule(const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) {
        std::error_code failed;
        // The error code makes a missing or unreadable folder count as one without the rule, and
        // the search goes on.
        if (fs::is_regular_file(folder / kRuleFileName, failed)) {
            return folder / kRuleFileName;
        }
    }
    return std::nullopt;
}

std::vector<std::string> inaccessibleInstrumentNotes(
    const DeviceCatalogue& catalogue, const std::vector<HidrawNode>& nodes,
    const std::optional<fs::path>& installedRule,
    const std::function<int(const fs::path&)>& tryOpen) {
    // The rule tags the nodes with uaccess: logind then grants them to the user of the
    // local seat, and only to nodes that appear (or are triggered) after the rule is loaded.
    const std::string fix =
        installedRule
            ? "The udev rule is installed (" + installedRule->string() +
                  "), but it gives access only to the user logged in at this machine's seat, "
                  "not to a login over ssh or from another console; at the seat, the "
                  "instrument was likely plugged in before the rule was loaded: unplug it "
                  "and plug it in again"
            : std::string("Install the udev rule ") + kRuleFileName +
                  " into /etc/udev/rules.d/, run 'sudo udevadm control --reload-rules && sudo "
                  "udevadm trigger' and plug the instrument in again";
    std::vector<std::string> notes;
    for (const HidrawNode& node : nodes) {
        const std::string who = whoHas(catalogue, node.ids);
        // Skipped before tryOpen, so that devices of no known kind are not opened.
        if (who.empty()) {
            continue;
        }
        const int why = tryOpen(node.node);
        // Only a refusal for want of permission is something the rule can cure. A node that opens,
        // is gone or fails otherwise gets no note.
        if (why != EACCES && why != EPERM) {
            continue;
        }
        notes.push_back(node.node.string() + " (" + idsText(node.ids) + ") is " + who +
                        " that cannot be opened: " + std::strerror(why) + ". " + fix);
    }
    return notes;
}

}  // namespace orvanta::cli

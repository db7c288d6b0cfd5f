#include "devices/ClaimNames.h"

#include <algorithm>

namespace orvanta {
namespace {

bool keptAsIs(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

std::string escaped(char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    return {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
}

}  // namespace

std::string claimFileName(std::string_view name) {
    const bool onlyDots = !name.empty() && name.find_first_not_of('.') == std::string_view::npos;
    std::string file = "orvanta-tool.";
    for (const char c : name) {
        file += keptAsIs(c) && !onlyDots ? std::string(1, c) : escaped(c);
    }
    return file + ".lock";
}

std::vector<std::string> claimNamesOf(std::string_view kindKey, const HidDeviceInfo& device) {
    std::vector<std::string> names;
    if (!device.serialNumber.empty()) {
        names.push_back(std::string(kindKey) + "-serial-" + device.serialNumber);
    }
    if (!device.port.empty()) {
        names.push_back("port-" + device.port);
    }
    if (names.empty()) {
        names.push_back(std::string(kindKey) + "-path-" + device.path);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace orvanta

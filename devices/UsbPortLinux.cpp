#include <filesystem>
#include <system_error>

#include "devices/UsbPort.h"

namespace orvanta {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// BUS-PORT[.PORT...]: digits, one '-', then digits in groups separated by '.'.
bool namesUsbPort(std::string_view component) {
    const std::size_t dash = component.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == component.size()) {
        return false;
    }
    for (std::size_t i = 0; i < dash; ++i) {
        if (!isDigit(component[i])) {
            return false;
        }
    }
    bool afterDot = true;
    for (std::size_t i = dash + 1; i < component.size(); ++i) {
        const char c = component[i];
        if (c == '.' && !afterDot) {
            afterDot = true;
        } else if (isDigit(c)) {
            afterDot = false;
        } else {
            return false;
        }
    }
    return !afterDot;
}

}  // namespace

std::string usbPortInSysfsPath(std::string_view devicePath) {
    std::string_view port;
    std::size_t start = 0;
    while (start <= devicePath.size()) {
        std::size_t end = devicePath.find('/', start);
        if (end == std::string_view::npos) {
            end = devicePath.size();
        }
        const std::string_view component = devicePath.substr(start, end - start);
        if (namesUsbPort(component)) {
            port = component;
        }
        start = end + 1;
    }
    return std::string(port);
}

std::string usbPortOfHidPath(const std::string& path) {
    // hidapi's hidraw backend names devices by their node, /dev/hidrawN; the node's class
    // entry links to the HID device below its USB interface.
    const std::filesystem::path node(path);
    if (node.parent_path() != "/dev" || !node.filename().string().starts_with("hidraw")) {
        return {};
    }
    std::error_code error;
    const std::filesystem::path device = std::filesystem::canonical(
        std::filesystem::path("/sys/class/hidraw") / node.filename() / "device", error);
    return error ? std::string() : usbPortInSysfsPath(device.string());
}

}  // namespace orvanta

#include <charconv>
#include <optional>

#include "devices/UsbPort.h"

namespace orvanta {
namespace {

// The number in "NAME(digits)"; nothing when the component is not that.
std::optional<unsigned> numberIn(std::string_view component, std::string_view name) {
    if (!component.starts_with(name) || component.size() < name.size() + 3 ||
        component[name.size()] != '(' || component.back() != ')') {
        return std::nullopt;
    }
    const std::string_view digits =
        component.substr(name.size() + 1, component.size() - name.size() - 2);
    unsigned number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::string usbPortInLocationPath(std::string_view locationPath) {
    std::string port;
    bool onUsb = false;
    bool hasHop = false;
    std::size_t start = 0;
    while (start <= locationPath.size()) {
        const std::size_t hash = locationPath.find('#', start);
        const std::size_t end = hash == std::string_view::npos ? locationPath.size() : hash;
        const std::string_view component = locationPath.substr(start, end - start);
        start = end + 1;
        if (!onUsb) {
            // What leads to the root hub (PCIROOT, PCI, ACPI...) does not make the name.
            if (const auto root = numberIn(component, "USBROOT")) {
                port = std::to_string(*root + 1) + '-';
                onUsb = true;
            }
        } else if (const auto hop = numberIn(component, "USB")) {
            port += (hasHop ? "." : "") + std::to_string(*hop);
            hasHop = true;
        } else if (hasHop && numberIn(component, "USBMI")) {
            break;  // one interface of a composite device: the device's port is its
        } else {
            return {};
        }
    }
    return hasHop ? port : std::string();
}

}  // namespace orvanta

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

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

// The path up to and including its USBROOT(n): the root hub of the device's controller;
// empty when it has none.
std::string_view rootHubIn(std::string_view locationPath) {
    std::size_t start = 0;
    while (start < locationPath.size()) {
        const std::size_t hash = locationPath.find('#', start);
        const std::size_t end = hash == std::string_view::npos ? locationPath.size() : hash;
        if (numberIn(locationPath.substr(start, end - start), "USBROOT")) {
            return locationPath.substr(0, end);
        }
        start = end + 1;
    }
    return {};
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

std::string usbPortAmongRootHubs(std::span<const std::string> rootHubPaths,
                                 std::string_view deviceLocationPath) {
    const std::string port = usbPortInLocationPath(deviceLocationPath);
    if (port.empty() || rootHubPaths.empty()) {
        return {};
    }
    std::vector<std::string_view> roots;
    for (const std::string& path : rootHubPaths) {
        roots.push_back(rootHubIn(path));
    }
    if (std::find(roots.begin(), roots.end(), std::string_view()) != roots.end()) {
        return rootHubPaths.size() == 1 ? port : std::string();
    }
    std::sort(roots.begin(), roots.end());
    const auto [first, last] =
        std::equal_range(roots.begin(), roots.end(), rootHubIn(deviceLocationPath));
    if (last - first != 1) {
        return {};  // not listed, or two root hubs in the same place: no telling which
    }
    return std::to_string(first - roots.begin() + 1) + port.substr(port.find('-'));
}

}  // namespace orvanta

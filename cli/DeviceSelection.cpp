#include "cli/DeviceSelection.h"

#include "devices/DeviceCatalogue.h"
#include "devices/DeviceKind.h"

namespace orvanta::cli {
namespace {

bool named(const HidDeviceInfo& device, const std::string& serial, const std::string& path,
           const std::string& port) {
    return (serial.empty() || device.serialNumber == serial) &&
           (path.empty() || device.path == path) && (port.empty() || device.port == port);
}

}  // namespace

std::string deviceIdentity(const HidDeviceInfo& device) {
    return (device.serialNumber.empty() ? "no serial" : "serial " + device.serialNumber) +
           ", path " + device.path + (device.port.empty() ? "" : ", port " + device.port);
}

DeviceSelection selectDevice(DeviceLink& link, const DeviceKind& kind, const std::string& serial,
                             const std::string& path, const std::string& port) {
    DeviceSelection selection;
    const std::vector<HidDeviceInfo> own = link.enumerate(kind.usbVendorId(), kind.usbProductId());
    const std::string name = kind.displayName;
    if (serial.empty() && path.empty() && port.empty()) {
        if (own.size() == 1) {
            selection.device = own.front();
        } else if (own.size() > 1) {
            selection.refusal = 2;
            selection.problem.push_back(std::to_string(own.size()) + " devices answer at the " +
                                        name + "'s USB ids; choose one with --serial or --path:");
            for (const HidDeviceInfo& device : own) {
                selection.problem.push_back("  " + deviceIdentity(device));
            }
        }
        return selection;
    }
    std::vector<HidDeviceInfo> candidates = own;
    if (kind.has(DeviceKind::FeatureHalfKay)) {
        const auto halfKay =
            link.enumerate(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId);
        candidates.insert(candidates.end(), halfKay.begin(), halfKay.end());
    }
    for (const HidDeviceInfo& device : candidates) {
        if (named(device, serial, path, port)) {
            selection.device = device;
            // By serial where there is one: it stays when the instrument restarts into a
            // bootloader at the same ids, its path does not.
            selection.choice = DeviceChoice{device.vendorId, device.productId, device.serialNumber,
                                            device.serialNumber.empty() ? device.path : ""};
            return selection;
        }
    }
    selection.refusal = 1;
    std::string wanted = serial.empty() ? "" : "serial " + serial;
    wanted += path.empty() ? "" : (wanted.empty() ? "" : ", ") + ("path " + path);
    wanted += port.empty() ? "" : (wanted.empty() ? "" : ", ") + ("port " + port);
    selection.problem.push_back("no " + name + " with " + wanted + " found" +
                                (candidates.empty() ? "" : "; found:"));
    for (const HidDeviceInfo& device : candidates) {
        selection.problem.push_back("  " + deviceIdentity(device));
    }
    return selection;
}

}  // namespace orvanta::cli

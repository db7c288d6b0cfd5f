#include "devices/DevicePick.h"

#include "devices/DeviceCatalogue.h"
#include "devices/DeviceKind.h"

namespace orvanta {

bool namesDevice(const HidDeviceInfo& device, const std::string& serial, const std::string& path,
                 const std::string& port) {
    return (serial.empty() || device.serialNumber == serial) &&
           (path.empty() || device.path == path) && (port.empty() || device.port == port);
}

DevicePick pickDevice(DeviceLink& link, const DeviceKind& kind, const std::string& serial,
                      const std::string& path, const std::string& port) {
    DevicePick pick;
    const std::vector<HidDeviceInfo> own = link.enumerate(kind.usbVendorId(), kind.usbProductId());
    if (serial.empty() && path.empty() && port.empty()) {
        if (own.size() == 1) {
            pick.device = own.front();
        } else if (own.size() > 1) {
            pick.refusal = PickRefusal::SeveralAnswer;
            pick.seen = own;
        }
        return pick;
    }
    std::vector<HidDeviceInfo> candidates = own;
    for (const BootloaderEntry& entry : kind.bootloaders()) {
        // A bootloader at the own ids is among own already.
        if (entry.ids != kind.ownIds()) {
            const auto there = link.enumerate(entry.ids.vendorId, entry.ids.productId);
            candidates.insert(candidates.end(), there.begin(), there.end());
        }
    }
    for (const HidDeviceInfo& device : candidates) {
        if (namesDevice(device, serial, path, port)) {
            pick.device = device;
            // By serial where there is one: it stays when the instrument restarts into a
            // bootloader at the same ids, its path does not.
            pick.choice = DeviceChoice{device.vendorId, device.productId, device.serialNumber,
                                       device.serialNumber.empty() ? device.path : ""};
            return pick;
        }
    }
    pick.refusal = PickRefusal::NoneNamed;
    pick.seen = std::move(candidates);
    return pick;
}

std::optional<HidDeviceInfo> knownDeviceAtPath(HidBackend& backend,
                                               const DeviceCatalogue& catalogue,
                                               const std::string& path) {
    for (const UsbIds& ids : catalogue.knownUsbIds()) {
        for (const HidDeviceInfo& device : backend.enumerate(ids.vendorId, ids.productId)) {
            if (device.path == path) {
                return device;
            }
        }
    }
    return std::nullopt;
}

}  // namespace orvanta

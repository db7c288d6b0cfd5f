#include "cli/DeviceListing.h"

#include "app/ToolServices.h"

namespace orvanta::cli {
namespace {

bool named(const HidDeviceInfo& device, const std::string& serial, const std::string& path,
           const std::string& port) {
    return (serial.empty() || device.serialNumber == serial) &&
           (path.empty() || device.path == path) && (port.empty() || device.port == port);
}

ListedDevice entry(const HidDeviceInfo& device, std::string name, std::string key,
                   std::string state) {
    return {std::move(name),
            std::move(key),
            std::move(state),
            device.serialNumber,
            device.path,
            device.vendorId,
            device.productId,
            device.port.empty() ? std::nullopt : std::optional<std::string>(device.port)};
}

}  // namespace

std::vector<ListedDevice> listAttachedDevices(const DeviceCatalogue& catalogue,
                                              ToolServices& services, const std::string& serial,
                                              const std::string& path,
                                              std::optional<uint32_t> onlyKind,
                                              const std::string& port) {
    DeviceLink& link = services.link;
    std::vector<ListedDevice> devices;
    bool halfKayKind = false;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        if (catalogue.isAttached(i) == 0 || (onlyKind && *onlyKind != i)) {
            continue;
        }
        const DeviceKind& kind = catalogue.kindAt(i);
        halfKayKind = halfKayKind || kind.has(DeviceKind::FeatureHalfKay);
        const uint16_t vendorId = kind.usbVendorId();
        const uint16_t productId = kind.usbProductId();
        for (const HidDeviceInfo& device : link.enumerate(vendorId, productId)) {
            if (!named(device, serial, path, port)) {
                continue;
            }
            bool bootloader = false;
            if (kind.has(DeviceKind::FeatureKboot)) {
                const DeviceChoice only{vendorId, productId, "", device.path};
                link.choose(&only);
                bootloader = services.kboot.queryInfo(vendorId, productId);
                link.choose(nullptr);
            }
            devices.push_back(entry(device, kind.displayName, kind.key,
                                    bootloader ? "KBOOT bootloader" : "running"));
        }
    }
    if (halfKayKind) {
        for (const HidDeviceInfo& device :
             link.enumerate(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId)) {
            if (named(device, serial, path, port)) {
                devices.push_back(entry(device, kHalfKayBootloaderName, "", "HalfKay bootloader"));
            }
        }
    }
    return devices;
}

std::string deviceLine(const ListedDevice& device) {
    const std::string serial = device.serial && !device.serial->empty() ? "serial " + *device.serial
                                                                        : std::string("no serial");
    const std::string where = serial + ", path " + device.path.value_or("") +
                              (device.port ? ", port " + *device.port : "");
    if (device.key.empty()) {
        return device.name + ": " + where;
    }
    return device.name + " (" + device.key + "): " + device.state + ", " + where;
}

}  // namespace orvanta::cli

#include "cli/DeviceListing.h"

#include "app/ToolServices.h"
#include "firmware/KbootVersionQuery.h"

namespace orvanta::cli {
namespace {

bool named(const HidDeviceInfo& device, const std::string& serial, const std::string& path,
           const std::string& port) {
    return (serial.empty() || device.serialNumber == serial) &&
           (path.empty() || device.path == path) && (port.empty() || device.port == port);
}

ListedDevice entry(const HidDeviceInfo& device, std::string name, std::string key,
                   std::string state) {
    ListedDevice listed;
    listed.name = std::move(name);
    listed.key = std::move(key);
    listed.state = std::move(state);
    listed.serial = device.serialNumber;
    listed.path = device.path;
    listed.vendorId = device.vendorId;
    listed.productId = device.productId;
    if (!device.port.empty()) {
        listed.port = device.port;
    }
    return listed;
}

}  // namespace

std::vector<ListedDevice> listAttachedDevices(
    const DeviceCatalogue& catalogue, ToolServices& services, const ListingBus& bus,
    const std::string& serial, const std::string& path,
    const std::function<void(const ListedDevice&)>& onKnown, std::optional<uint32_t> onlyKind,
    const std::string& port) {
    DeviceLink& link = services.link;
    std::vector<ListedDevice> devices;
    std::vector<bool> known;
    // The devices to query, and where each stands in the list.
    std::vector<std::string> queried;
    std::vector<std::size_t> queriedAt;
    bool halfKayKind = false;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        if (catalogue.isAttached(i) == 0 || (onlyKind && *onlyKind != i)) {
            continue;
        }
        const DeviceKind& kind = catalogue.kindAt(i);
        halfKayKind = halfKayKind || kind.has(DeviceKind::FeatureHalfKay);
        for (const HidDeviceInfo& device :
             link.enumerate(kind.usbVendorId(), kind.usbProductId())) {
            if (!named(device, serial, path, port)) {
                continue;
            }
            const bool kboot = kind.has(DeviceKind::FeatureKboot);
            if (kboot) {
                queried.push_back(device.path);
                queriedAt.push_back(devices.size());
            }
            devices.push_back(entry(device, kind.displayName, kind.key, "running"));
            known.push_back(!kboot);
        }
    }
    if (halfKayKind) {
        for (const HidDeviceInfo& device :
             link.enumerate(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId)) {
            if (named(device, serial, path, port)) {
                devices.push_back(entry(device, kHalfKayBootloaderName, "", "HalfKay bootloader"));
                known.push_back(true);
            }
        }
    }

    std::size_t shown = 0;
    auto showKnown = [&] {
        for (; shown < devices.size() && known[shown]; ++shown) {
            if (onKnown) {
                onKnown(devices[shown]);
            }
        }
    };
    showKnown();
    KbootVersionQuery query(bus.backend, bus.observer, bus.pause);
    query.query(queried, [&](std::size_t i, std::optional<uint32_t> version) {
        ListedDevice& device = devices[queriedAt[i]];
        if (version) {
            device.state = "KBOOT bootloader";
            device.bootloaderVersion = kbootVersionText(*version);
        }
        known[queriedAt[i]] = true;
        showKnown();
    });
    showKnown();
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
    const std::string version =
        device.bootloaderVersion ? "version " + *device.bootloaderVersion + ", " : "";
    return device.name + " (" + device.key + "): " + device.state + ", " + version + where;
}

}  // namespace orvanta::cli

#include "firmware/AttachedDevices.h"

#include "devices/DeviceCatalogue.h"
#include "devices/DevicePick.h"
#include "firmware/KbootVersionQuery.h"

namespace orvanta {

std::vector<AttachedDevice> listAttached(const DeviceCatalogue& catalogue, DeviceLink& link,
                                         const ListingBus& bus, const std::string& serial,
                                         const std::string& path,
                                         const std::function<void(const AttachedDevice&)>& onKnown,
                                         std::optional<uint32_t> onlyKind,
                                         const std::string& port) {
    std::vector<AttachedDevice> devices;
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
        halfKayKind = halfKayKind || kind.hasBootloader(BootloaderFamily::HalfKay);
        for (const HidDeviceInfo& device :
             link.enumerate(kind.usbVendorId(), kind.usbProductId())) {
            if (!namesDevice(device, serial, path, port)) {
                continue;
            }
            // A KBOOT bootloader shows the own ids: only its answer tells it apart.
            const bool kboot = kind.hasBootloader(BootloaderFamily::Kboot);
            if (kboot) {
                queried.push_back(device.path);
                queriedAt.push_back(devices.size());
            }
            devices.push_back({&kind, AttachedState::Running, device, std::nullopt});
            known.push_back(!kboot);
        }
    }
    if (halfKayKind) {
        for (const HidDeviceInfo& device :
             link.enumerate(kHalfKayIds.vendorId, kHalfKayIds.productId)) {
            if (namesDevice(device, serial, path, port)) {
                devices.push_back(
                    {nullptr, AttachedState::HalfKayBootloader, device, std::nullopt});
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
        AttachedDevice& device = devices[queriedAt[i]];
        if (version) {
            device.state = AttachedState::KbootBootloader;
            device.bootloaderVersion = version;
        }
        known[queriedAt[i]] = true;
        showKnown();
    });
    showKnown();
    return devices;
}

}  // namespace orvanta

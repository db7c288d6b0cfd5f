#include "cli/DeviceListing.h"

#include "app/ToolServices.h"

namespace orvanta::cli {

std::vector<ListedDevice> listAttachedDevices(const DeviceCatalogue& catalogue,
                                              ToolServices& services) {
    std::vector<ListedDevice> devices;
    bool halfKayKind = false;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        if (catalogue.isAttached(i) == 0) {
            continue;
        }
        const DeviceKind& kind = catalogue.kindAt(i);
        halfKayKind = halfKayKind || kind.has(DeviceKind::FeatureHalfKay);
        const uint16_t vendorId = kind.usbVendorId();
        const uint16_t productId = kind.usbProductId();
        if (!services.link.probe(vendorId, productId)) {
            continue;  // attached through the HalfKay ids only
        }
        const bool bootloader =
            kind.has(DeviceKind::FeatureKboot) && services.kboot.queryInfo(vendorId, productId);
        devices.push_back({kind.displayName, kind.key, bootloader ? "KBOOT bootloader" : "running",
                           std::nullopt, std::nullopt, vendorId, productId});
    }
    if (halfKayKind &&
        services.link.probe(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId)) {
        devices.push_back({kHalfKayBootloaderName, "", "HalfKay bootloader", std::nullopt,
                           std::nullopt, DeviceCatalogue::halfKayVendorId,
                           DeviceCatalogue::halfKayProductId});
    }
    return devices;
}

}  // namespace orvanta::cli

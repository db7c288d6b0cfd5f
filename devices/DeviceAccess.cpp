#include "devices/DeviceAccess.h"

#include <algorithm>

#include "devices/DeviceCatalogue.h"

namespace orvanta {
namespace {

std::vector<uint32_t> kindsWithIds(const DeviceCatalogue& catalogue, UsbIds ids) {
    std::vector<uint32_t> kinds;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        const DeviceKind& kind = catalogue.kindAt(i);
        if (kind.usbVendorId() == ids.vendorId && kind.usbProductId() == ids.productId) {
            kinds.push_back(i);
        }
    }
    return kinds;
}

}  // namespace

std::vector<InaccessibleDevice> devicesWithoutAccess(const DeviceCatalogue& catalogue,
                                                     HidBackend& backend) {
    std::vector<InaccessibleDevice> refused;
    const std::vector<UsbIds> known = catalogue.knownUsbIds();
    // One enumeration of the bus for all the ids.
    for (const HidDeviceInfo& device : backend.enumerate(0, 0)) {
        const UsbIds ids{device.vendorId, device.productId};
        if (std::find(known.begin(), known.end(), ids) == known.end()) {
            continue;
        }
        HidOpenAttempt attempt = backend.tryOpenPath(device.path);
        if (attempt.refusal == OpenRefusal::NoPermission) {
            refused.push_back({device, kindsWithIds(catalogue, ids), attempt.reason});
        }
    }
    std::sort(refused.begin(), refused.end(),
              [](const auto& a, const auto& b) { return a.device.path < b.device.path; });
    return refused;
}

}  // namespace orvanta

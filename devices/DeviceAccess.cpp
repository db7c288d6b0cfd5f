#include "devices/DeviceAccess.h"

#include <algorithm>
#include <utility>

#include "devices/DeviceCatalogue.h"

namespace orvanta {
namespace {

using UsbIds = std::pair<uint16_t, uint16_t>;

// Each pair of ids once, in catalogue order, the HalfKay ids last; several kinds may share
// a pair.
std::vector<UsbIds> idsToProbe(const DeviceCatalogue& catalogue) {
    std::vector<UsbIds> ids;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        const DeviceKind& kind = catalogue.kindAt(i);
        const UsbIds own{kind.usbVendorId(), kind.usbProductId()};
        if (std::find(ids.begin(), ids.end(), own) == ids.end()) {
            ids.push_back(own);
        }
    }
    const UsbIds halfKay{DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId};
    if (std::find(ids.begin(), ids.end(), halfKay) == ids.end()) {
        ids.push_back(halfKay);
    }
    return ids;
}

std::vector<uint32_t> kindsWithIds(const DeviceCatalogue& catalogue, UsbIds ids) {
    std::vector<uint32_t> kinds;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        const DeviceKind& kind = catalogue.kindAt(i);
        if (kind.usbVendorId() == ids.first && kind.usbProductId() == ids.second) {
            kinds.push_back(i);
        }
    }
    return kinds;
}

}  // namespace

std::vector<InaccessibleDevice> devicesWithoutAccess(const DeviceCatalogue& catalogue,
                                                     HidBackend& backend) {
    std::vector<InaccessibleDevice> refused;
    for (const UsbIds& ids : idsToProbe(catalogue)) {
        for (const HidDeviceInfo& device : backend.enumerate(ids.first, ids.second)) {
            HidOpenAttempt attempt = backend.tryOpenPath(device.path);
            if (attempt.refusal == OpenRefusal::NoPermission) {
                refused.push_back({device, kindsWithIds(catalogue, ids), attempt.reason});
            }
        }
    }
    std::sort(refused.begin(), refused.end(),
              [](const auto& a, const auto& b) { return a.device.path < b.device.path; });
    return refused;
}

}  // namespace orvanta

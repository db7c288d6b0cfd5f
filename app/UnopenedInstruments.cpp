#include "app/UnopenedInstruments.h"

#include <algorithm>
#include <string>

#include "app/SelectedClaim.h"
#include "devices/DeviceCatalogue.h"
#include "devices/HidBackend.h"

namespace orvanta {
namespace {

constexpr const char* kHalfKayName = "HalfKay bootloader";

// The kinds at these ids ("Dyad 2 or Dyad 3" where kinds share them); a HalfKay bootloader
// belongs to none.
std::string kindNamesAt(const DeviceCatalogue& catalogue, UsbIds ids) {
    std::string names;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        if (catalogue.kindAt(i).ownIds() == ids) {
            names += (names.empty() ? "" : " or ") + std::string(catalogue.kindAt(i).displayName);
        }
    }
    return names.empty() ? kHalfKayName : names;
}

}  // namespace

std::vector<UnopenedInstrument> unopenedInstruments(const DeviceCatalogue& catalogue,
                                                    HidBackend& backend) {
    std::vector<UnopenedInstrument> unopened;
    const std::vector<UsbIds> known = catalogue.knownUsbIds();
    for (const HidDeviceInfo& device : backend.enumerate(0, 0)) {
        const UsbIds ids{device.vendorId, device.productId};
        if (std::find(known.begin(), known.end(), ids) == known.end()) {
            continue;
        }
        const OpenRefusal refusal = backend.tryOpenPath(device.path).refusal;
        if (refusal == OpenRefusal::NoPermission || refusal == OpenRefusal::Other) {
            const UnopenedReason reason = refusal == OpenRefusal::NoPermission
                                              ? UnopenedReason::NoPermission
                                              : UnopenedReason::HeldOpen;
            unopened.push_back({instrumentName(kindNamesAt(catalogue, ids), device), reason});
        }
    }
    return unopened;
}

}  // namespace orvanta

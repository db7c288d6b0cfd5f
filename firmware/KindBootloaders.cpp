#include "firmware/KindBootloaders.h"

#include "devices/DeviceCatalogue.h"
#include "devices/DeviceLink.h"
#include "firmware/HalfKayProtocol.h"
#include "firmware/KbootProtocol.h"

namespace orvanta {

KindBootloaders::KindBootloaders(const DeviceCatalogue& catalogue, DeviceLink& link,
                                 HalfKayProtocol& halfKay, KbootProtocol& kboot)
    : catalogue_(catalogue), link_(link), halfKay_(halfKay), kboot_(kboot) {}

Bootloader& KindBootloaders::of(BootloaderFamily family) {
    return family == BootloaderFamily::HalfKay ? static_cast<Bootloader&>(halfKay_) : kboot_;
}

const Bootloader& KindBootloaders::of(BootloaderFamily family) const {
    return family == BootloaderFamily::HalfKay ? static_cast<const Bootloader&>(halfKay_) : kboot_;
}

std::vector<HidDeviceInfo> KindBootloaders::halfKayNow(const DeviceKind& kind) {
    const BootloaderEntry* entry = kind.bootloader(BootloaderFamily::HalfKay);
    return entry != nullptr ? link_.enumerate(entry->ids.vendorId, entry->ids.productId)
                            : std::vector<HidDeviceInfo>{};
}

bool KindBootloaders::anyAnswers() {
    for (const BootloaderEntry& entry : catalogue_.selectedKind().bootloaders()) {
        if (of(entry.family).answers(entry)) {
            return true;
        }
    }
    return false;
}

UpdateBaseline KindBootloaders::recordBaseline() {
    const DeviceKind& kind = catalogue_.selectedKind();
    UpdateBaseline baseline;
    baseline.halfKay = halfKayNow(kind);
    baseline.own = link_.candidates(kind.usbVendorId(), kind.usbProductId());
    return baseline;
}

SearchResult KindBootloaders::find(const UpdateBaseline& baseline, const std::string& serial,
                                   FoundBootloader& found) {
    const DeviceKind& kind = catalogue_.selectedKind();
    const std::vector<HidDeviceInfo> halfKays = halfKayNow(kind);
    const SearchView view{baseline, halfKays, serial};
    for (const BootloaderEntry& entry : kind.bootloaders()) {
        const SearchResult result = of(entry.family).find(entry, view, found);
        if (result == SearchResult::Found) {
            found.halfKayAtCheck = halfKays;
        }
        if (result != SearchResult::NotYet) {
            return result;
        }
    }
    return SearchResult::NotYet;
}

bool KindBootloaders::confirm(const FoundBootloader& found) {
    const DeviceKind& kind = catalogue_.selectedKind();
    return stillAttached(found, halfKayNow(kind),
                         link_.candidates(kind.usbVendorId(), kind.usbProductId()));
}

}  // namespace orvanta

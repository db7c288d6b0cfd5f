#include "app/BootloaderKinds.h"

#include <algorithm>

#include "devices/DeviceCatalogue.h"

namespace orvanta {

bool samePlace(const HidDeviceInfo& a, const HidDeviceInfo& b) {
    if (!a.port.empty() && !b.port.empty()) {
        return a.port == b.port;
    }
    return a.path == b.path && a.serialNumber == b.serialNumber;
}

void BootloaderKinds::remember(const HidDeviceInfo& bootloader, uint32_t kindIndex) {
    forget(bootloader);
    entries_.push_back({bootloader, kindIndex});
}

std::optional<uint32_t> BootloaderKinds::kindOf(const HidDeviceInfo& bootloader) const {
    for (const Entry& entry : entries_) {
        if (samePlace(entry.bootloader, bootloader)) {
            return entry.kindIndex;
        }
    }
    return std::nullopt;
}

void BootloaderKinds::forget(const HidDeviceInfo& bootloader) {
    std::erase_if(entries_,
                  [&](const Entry& entry) { return samePlace(entry.bootloader, bootloader); });
}

void BootloaderKinds::keepOnly(std::span<const HidDeviceInfo> halfKayNow) {
    std::erase_if(entries_, [&](const Entry& entry) {
        return std::none_of(halfKayNow.begin(), halfKayNow.end(),
                            [&](const HidDeviceInfo& d) { return samePlace(entry.bootloader, d); });
    });
}

void settleHalfKayKinds(DeviceCatalogue& catalogue, BootloaderKinds& kinds,
                        std::span<const HidDeviceInfo> attached) {
    const auto showsIds = [](const HidDeviceInfo& device, UsbIds ids) {
        return device.vendorId == ids.vendorId && device.productId == ids.productId;
    };
    std::vector<HidDeviceInfo> halfKay;
    std::copy_if(attached.begin(), attached.end(), std::back_inserter(halfKay),
                 [&](const HidDeviceInfo& device) { return showsIds(device, kHalfKayIds); });
    kinds.keepOnly(halfKay);
    // One bootloader nobody knows may be any HalfKay kind's.
    if (std::any_of(halfKay.begin(), halfKay.end(),
                    [&](const HidDeviceInfo& device) { return !kinds.kindOf(device); })) {
        return;
    }
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        DeviceKind& kind = catalogue.kindAt(i);
        if (kind.attached == 0 || !kind.hasBootloader(BootloaderFamily::HalfKay)) {
            continue;
        }
        const bool runs = std::any_of(attached.begin(), attached.end(), [&](const auto& device) {
            return showsIds(device, kind.ownIds());
        });
        const bool remembered = std::any_of(halfKay.begin(), halfKay.end(),
                                            [&](const auto& d) { return kinds.kindOf(d) == i; });
        if (!runs && !remembered) {
            kind.attached = 0;
        }
    }
}

}  // namespace orvanta

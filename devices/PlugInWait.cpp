#include "devices/PlugInWait.h"

#include <algorithm>

#include "devices/DeviceCatalogue.h"
#include "devices/DeviceLink.h"
#include "devices/DevicePick.h"
#include "devices/Pause.h"

namespace orvanta {
namespace {

bool attached(DeviceLink& link, uint16_t vendorId, uint16_t productId, const std::string& serial,
              const std::string& path) {
    for (const HidDeviceInfo& device : link.enumerate(vendorId, productId)) {
        if (namesDevice(device, serial, path)) {
            return true;
        }
    }
    return false;
}

bool present(DeviceLink& link, const DeviceCatalogue& catalogue, std::optional<uint32_t> kindIndex,
             const std::string& serial, const std::string& path) {
    // The bootloaders' ids other than the own, each once, looked at after every own.
    std::vector<UsbIds> shared;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        if (kindIndex && *kindIndex != i) {
            continue;
        }
        const DeviceKind& kind = catalogue.kindAt(i);
        for (const BootloaderEntry& entry : kind.bootloaders()) {
            if (entry.ids != kind.ownIds() &&
                std::find(shared.begin(), shared.end(), entry.ids) == shared.end()) {
                shared.push_back(entry.ids);
            }
        }
        if (attached(link, kind.usbVendorId(), kind.usbProductId(), serial, path)) {
            return true;
        }
    }
    return std::any_of(shared.begin(), shared.end(), [&](const UsbIds& ids) {
        return attached(link, ids.vendorId, ids.productId, serial, path);
    });
}

}  // namespace

bool waitForInstrument(DeviceLink& link, const DeviceCatalogue& catalogue,
                       std::optional<uint32_t> kindIndex, const std::string& serial,
                       const std::string& path, int waitMs, Pause& pause,
                       const std::function<void()>& onWaiting) {
    if (present(link, catalogue, kindIndex, serial, path)) {
        return true;
    }
    for (int elapsedMs = 0; elapsedMs < waitMs; elapsedMs += kPlugInCheckPauseMs) {
        if (elapsedMs == 0 && onWaiting) {
            onWaiting();
        }
        pause.pauseMs(kPlugInCheckPauseMs);
        if (present(link, catalogue, kindIndex, serial, path)) {
            return true;
        }
    }
    return false;
}

}  // namespace orvanta

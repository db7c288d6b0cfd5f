#include "devices/PlugInWait.h"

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
    bool halfKay = false;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        if (kindIndex && *kindIndex != i) {
            continue;
        }
        const DeviceKind& kind = catalogue.kindAt(i);
        halfKay = halfKay || kind.has(DeviceKind::FeatureHalfKay);
        if (attached(link, kind.usbVendorId(), kind.usbProductId(), serial, path)) {
            return true;
        }
    }
    return halfKay && attached(link, DeviceCatalogue::halfKayVendorId,
                               DeviceCatalogue::halfKayProductId, serial, path);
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

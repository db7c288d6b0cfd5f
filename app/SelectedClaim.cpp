#include "app/SelectedClaim.h"

#include <string>

#include "devices/DeviceCatalogue.h"
#include "devices/DeviceLink.h"
#include "devices/InstrumentClaims.h"
#include "devices/KindNames.h"

namespace orvanta {
namespace {

// The link's choice holds for the kind's own ids only: a bootloader of the instrument named
// is told by its serial number among the others that wait at the shared HalfKay ids.
std::optional<HidDeviceInfo> selectedDevice(const DeviceKind& kind, const std::string& serial,
                                            DeviceLink& link) {
    if (auto running = link.identify(kind.ownIds().vendorId, kind.ownIds().productId)) {
        return running;
    }
    for (const BootloaderEntry& entry : kind.bootloaders()) {
        for (const HidDeviceInfo& waiting :
             link.enumerate(entry.ids.vendorId, entry.ids.productId)) {
            if (serial.empty() || waiting.serialNumber == serial) {
                return waiting;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::string instrumentName(const std::string& kindName, const HidDeviceInfo& device) {
    if (!device.serialNumber.empty()) {
        return kindName + " " + device.serialNumber;
    }
    return kindName + (device.port.empty() ? " at " + device.path : " on port " + device.port);
}

std::optional<HandlerOutcome> claimSelectedInstrument(HandlerTask task, const std::string& serial,
                                                      const DeviceCatalogue& catalogue,
                                                      DeviceLink& link, InstrumentClaims& claims) {
    const DeviceKind& kind = catalogue.selectedKind();
    const std::optional<HidDeviceInfo> device = selectedDevice(kind, serial, link);
    if (!device) {
        return std::nullopt;
    }
    const std::optional<ClaimRefusal> refusal = claims.take(kindSlug(kind), *device);
    if (!refusal) {
        return std::nullopt;
    }
    HandlerOutcome outcome(task, Fault::InUse);
    outcome.instrument = instrumentName(kind.displayName, *device);
    outcome.ownerPid = refusal->ownerPid;
    return outcome;
}

}  // namespace orvanta

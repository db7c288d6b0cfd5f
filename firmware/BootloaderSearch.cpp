#include "firmware/BootloaderSearch.h"

#include <algorithm>

namespace orvanta {
namespace {

bool isIn(const HidDeviceInfo& device, std::span<const HidDeviceInfo> list) {
    return std::any_of(list.begin(), list.end(),
                       [&](const HidDeviceInfo& d) { return sameDevice(d, device); });
}

// Ports unknown on either side do not rule a device out.
bool onInstrumentsPort(const HidDeviceInfo& device, std::span<const HidDeviceInfo> own) {
    if (device.port.empty()) {
        return true;
    }
    bool anyKnown = false;
    for (const HidDeviceInfo& instrument : own) {
        if (instrument.port.empty()) {
            continue;
        }
        anyKnown = true;
        if (instrument.port == device.port) {
            return true;
        }
    }
    return !anyKnown;
}

// A bootloader that shows a serial number none of the instruments had is another's: HalfKay
// shows the instrument's own serial where it shows one. Serials unknown on either side do not
// rule a device out.
bool showsInstrumentsSerial(const HidDeviceInfo& device, std::span<const HidDeviceInfo> own) {
    if (device.serialNumber.empty()) {
        return true;
    }
    bool anyKnown = false;
    for (const HidDeviceInfo& instrument : own) {
        if (instrument.serialNumber.empty()) {
            continue;
        }
        anyKnown = true;
        if (instrument.serialNumber == device.serialNumber) {
            return true;
        }
    }
    return !anyKnown;
}

HalfKayPick pickFrom(const std::vector<HidDeviceInfo>& candidates, bool kindUnconfirmed) {
    if (candidates.size() > 1) {
        return {HalfKayVerdict::Several, {}, false};
    }
    if (candidates.empty()) {
        return {};
    }
    return {HalfKayVerdict::One, candidates.front(), kindUnconfirmed};
}

}  // namespace

bool sameDevice(const HidDeviceInfo& a, const HidDeviceInfo& b) {
    return a.path == b.path && a.serialNumber == b.serialNumber;
}

HalfKayPick pickHalfKay(const UpdateBaseline& baseline, std::span<const HidDeviceInfo> halfKayNow) {
    if (baseline.own.empty()) {
        // It was in its bootloader already: nothing tells whose a lone one is.
        return pickFrom({halfKayNow.begin(), halfKayNow.end()}, true);
    }
    std::vector<HidDeviceInfo> appeared;
    for (const HidDeviceInfo& device : halfKayNow) {
        if (!isIn(device, baseline.halfKay) && onInstrumentsPort(device, baseline.own) &&
            showsInstrumentsSerial(device, baseline.own)) {
            appeared.push_back(device);
        }
    }
    return pickFrom(appeared, false);
}

bool stillAttached(const FoundBootloader& found, std::span<const HidDeviceInfo> halfKayNow,
                   std::span<const HidDeviceInfo> ownNow) {
    HidDeviceInfo expected;
    expected.path = found.path;
    expected.serialNumber = found.serialNumber;
    const bool there =
        isIn(expected, found.protocol == BootloaderFamily::Kboot ? ownNow : halfKayNow);
    return there && std::all_of(halfKayNow.begin(), halfKayNow.end(), [&](const HidDeviceInfo& d) {
               return isIn(d, found.halfKayAtCheck);
           });
}

HalfKayPick pickHalfKayBySerial(std::span<const HidDeviceInfo> halfKayNow,
                                const std::string& serial) {
    HalfKayPick pick;
    for (const HidDeviceInfo& device : halfKayNow) {
        if (device.serialNumber != serial) {
            continue;
        }
        if (pick.verdict == HalfKayVerdict::One) {
            return HalfKayPick{HalfKayVerdict::Several, {}, false};
        }
        pick = HalfKayPick{HalfKayVerdict::One, device, false};
    }
    return pick;
}

}  // namespace orvanta

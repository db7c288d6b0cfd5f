#pragma once
// The claim every operation on the selected instrument takes before its first report: on the
// instrument the link works with (the chosen one of several), or, when none of the kind runs,
// on the bootloader of the kind that waits already.
#include <optional>
#include <string>

#include "app/HandlerOutcome.h"

namespace orvanta {

class DeviceCatalogue;
class DeviceLink;
class InstrumentClaims;
struct HidDeviceInfo;

// An instrument as the status texts name it: "Brio A1"; a bootloader without a serial number by
// its port, "Brio on port 1-2", or by its path where the port is unknown.
std::string instrumentName(const std::string& kindName, const HidDeviceInfo& device);

// serial: the instrument's serial number when a front end named it (its bootloader shows it
// too), else empty. Nothing when the claim is held (or nothing of the kind is attached, which the
// operation then reports itself); the outcome to end with when another program holds the
// instrument.
std::optional<HandlerOutcome> claimSelectedInstrument(HandlerTask task, const std::string& serial,
                                                      const DeviceCatalogue& catalogue,
                                                      DeviceLink& link, InstrumentClaims& claims);

}  // namespace orvanta

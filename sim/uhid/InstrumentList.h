#pragma once
// The instruments named on the command line: KIND[:STATE] with KIND a display name or a key
// that names one kind only (any case), STATE running (the default), halfkay or kboot.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/DeviceCatalogue.h"
#include "sim/SimulatedInstrument.h"

namespace orvanta::sim::uhid {

struct InstrumentChoice {
    uint32_t kindIndex = 0;
    InstrumentMode mode = InstrumentMode::Running;
};

// The catalogue index of the kind named, or nothing (message says why).
std::optional<uint32_t> findKind(const DeviceCatalogue& catalogue, std::string_view name,
                                 std::string& message);

// Parses one KIND[:STATE] item; nothing on a malformed item (message says why).
std::optional<InstrumentChoice> parseInstrument(const DeviceCatalogue& catalogue,
                                                std::string_view item, std::string& message);

}  // namespace orvanta::sim::uhid

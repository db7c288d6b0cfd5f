#pragma once
// A read-back fault as a command line names it: KIND:read-wrong[@ADDRESS] (the byte at
// ADDRESS, 0 unless given, comes back changed) or KIND:read-refused (ReadMemory is refused).
// ADDRESS is decimal or 0x-prefixed hexadecimal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/SimulatedInstrument.h"

namespace orvanta {
class DeviceCatalogue;
}

namespace orvanta::sim {

struct NamedReadBackFault {
    uint32_t kindIndex;
    ReadBackFault fault;
};

struct ReadBackFaultParse {
    std::optional<NamedReadBackFault> named;
    // One line saying what is wrong, when named is empty.
    std::string error;
};

// Refuses an unknown or ambiguous kind, a kind without a KBOOT bootloader, an unknown fault
// and a malformed address.
ReadBackFaultParse parseReadBackFault(const DeviceCatalogue& catalogue, std::string_view text);

}  // namespace orvanta::sim

#pragma once
// Which simulated instruments to attach, as a command line names them: a comma-separated list
// of KIND[@SERIAL][:STATE], KIND as devices/KindNames.h resolves it, SERIAL the serial number
// its devices show (made up when none is given, see madeUpSerial), STATE one of
//   running  the instrument's firmware runs (the default)
//   halfkay  it waits in the HalfKay bootloader at 0x16C0/0x0478
//   kboot    it waits in its KBOOT bootloader at the kind's own ids
//   off      it is switched off: nothing on the bus, its memory kept
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/SimulatedInstrument.h"

namespace orvanta {
class DeviceCatalogue;
}

namespace orvanta::sim {

struct SimulatedEntry {
    uint32_t kindIndex;
    InstrumentMode mode;
    std::string serial;  // never empty
};

struct SimulationList {
    // In the order given; a kind may come more than once, each time with its own serial.
    std::vector<SimulatedEntry> instruments;
};

struct SimulationListParse {
    std::optional<SimulationList> list;
    // One line saying what is wrong, when list is empty.
    std::string error;
};

// Refuses an empty list or item, an unknown or ambiguous kind, an empty serial, an unknown
// state, one serial twice for a kind, and a bootloader state the kind does not have. An
// instrument given no serial gets madeUpSerial(kind, n) for the n-th of its kind in the list.
SimulationListParse parseSimulationList(const DeviceCatalogue& catalogue, std::string_view text);

// KIND:K as the bridges' fault options take it (--refuse-from, --unplug-at): the kind's index
// and K >= 0; nothing when malformed, with error saying why.
std::optional<std::pair<uint32_t, int64_t>> parseKindNumber(const DeviceCatalogue& catalogue,
                                                            const std::string& text,
                                                            std::string& error);

const char* modeName(InstrumentMode mode);

}  // namespace orvanta::sim

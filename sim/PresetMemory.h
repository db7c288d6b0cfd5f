#pragma once
// The preset and wavetable memory of a simulated running instrument.
#include <cstdint>
#include <vector>

namespace orvanta::sim {

// Placeholder until the simulated running instruments land.
struct PresetMemory {};

}  // namespace orvanta::sim

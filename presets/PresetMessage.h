#pragma once
#include <array>
#include <cstdint>

namespace orvanta {

// Message codes of the running instruments' preset protocol (16-bit, little-endian).
enum class PresetCode : uint16_t {
    RawData = 0x0001,
    DataEnd = 0x0002,
    DumpRequest = 0x0003,
    DataHeader = 0x0004,
    SetPcConnection = 0x0021,
};

// One 64-byte message, without report id.
using PresetMessage = std::array<uint8_t, 64>;

}  // namespace orvanta

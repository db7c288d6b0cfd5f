#pragma once
#include <array>
#include <cstdint>

namespace orvanta {

// The 1 MiB firmware image with its map of loaded bytes; one per process, static storage.
class FirmwareImage {
  public:
    static constexpr uint32_t Capacity = 0x100000;

    // All 0xFF, nothing loaded, base, count and end flag 0.
    void reset();
    // Fills destination with length bytes from address: the loaded bytes, 0xFF elsewhere;
    // all 0xFF when the range is negative or ends at or beyond Capacity.
    void readBytes(int32_t address, int32_t length, uint8_t* destination) const;

    std::array<uint8_t, Capacity> bytes;
    std::array<uint8_t, Capacity> loaded;
    uint32_t baseAddress = 0;
    int32_t dataByteCount = 0;
    int32_t endSeen = 0;
};

}  // namespace orvanta

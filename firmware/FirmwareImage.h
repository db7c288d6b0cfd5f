#pragma once
#include <array>
#include <cstdint>
#include <cstring>

namespace orvanta {

// The 1 MiB firmware image with its map of loaded bytes; one per process, static storage.
// Worker thread only.
class FirmwareImage {
  public:
    static constexpr uint32_t Capacity = 0x100000;

    // Empty from the start, wherever the object lives.
    FirmwareImage() { reset(); }

    // All 0xFF, nothing loaded, base, count, end flag and extent 0.
    void reset();
    // Fills destination with length bytes from address: the loaded bytes, 0xFF elsewhere;
    // all 0xFF when the range is negative or ends at or beyond Capacity.
    void readBytes(int32_t address, int32_t length, uint8_t* destination) const;

    // Flags count bytes from address as loaded (the range must lie inside the image) and
    // widens the extent. The loader calls this after storing the bytes.
    void markLoaded(uint32_t address, uint32_t count) {
        if (count == 0) {
            return;
        }
        std::memset(loaded.data() + address, 1, count);
        if (address + count > highestLoadedEnd_) {
            highestLoadedEnd_ = address + count;
        }
        if (address < lowestLoaded_) {
            lowestLoaded_ = address;
        }
    }
    // The highest loaded address + 1; 0 when nothing is loaded.
    uint32_t extent() const { return highestLoadedEnd_; }
    // The lowest loaded address; 0 when nothing is loaded (tell by extent() == 0).
    uint32_t lowestLoaded() const { return highestLoadedEnd_ == 0 ? 0 : lowestLoaded_; }

    std::array<uint8_t, Capacity> bytes;
    std::array<uint8_t, Capacity> loaded;
    uint32_t baseAddress = 0;
    int32_t dataByteCount = 0;
    int32_t endSeen = 0;

  private:
    uint32_t highestLoadedEnd_ = 0;
    uint32_t lowestLoaded_ = Capacity;
};

}  // namespace orvanta

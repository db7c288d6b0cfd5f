#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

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
    // all 0xFF when the range is negative or runs past the image's last byte.
    void readBytes(int32_t address, int32_t length, uint8_t* destination) const;

    // Flags count bytes from address as loaded (the range must lie inside the image) and
    // widens the extent. The loader calls this after storing the bytes.
    void markLoaded(uint32_t address, uint32_t count) {
        if (count == 0) {
            return;
        }
        const uint32_t end = address + count;
        for (uint32_t a = address; a < end;) {
            const uint32_t bit = a % 64;
            const uint32_t n = end - a < 64 - bit ? end - a : 64 - bit;
            const uint64_t ones = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
            loaded_[a / 64] |= ones << bit;
            a += n;
        }
        if (end > highestLoadedEnd_) {
            highestLoadedEnd_ = end;
        }
        if (address < lowestLoaded_) {
            lowestLoaded_ = address;
        }
    }
    bool isLoaded(uint32_t address) const {
        return address < Capacity && (loaded_[address / 64] >> (address % 64) & 1) != 0;
    }
    // Adds a data record's length to the count. dataByteCount stops at its largest value;
    // the image holds at most 1 MiB of distinct bytes, so only absurd files reach it.
    void countDataBytes(uint32_t count) {
        dataBytes_ += count;
        dataByteCount =
            dataBytes_ < uint64_t{kCountLimit} ? static_cast<int32_t>(dataBytes_) : kCountLimit;
    }
    // The highest loaded address + 1; 0 when nothing is loaded.
    uint32_t extent() const { return highestLoadedEnd_; }
    // The lowest loaded address; 0 when nothing is loaded (tell by extent() == 0).
    uint32_t lowestLoaded() const { return highestLoadedEnd_ == 0 ? 0 : lowestLoaded_; }

    // 0xFF wherever nothing is loaded: a refused record's bytes are flagged as loaded too.
    std::array<uint8_t, Capacity> bytes;
    uint32_t baseAddress = 0;
    int32_t dataByteCount = 0;
    int32_t endSeen = 0;

  private:
    static constexpr int32_t kCountLimit = std::numeric_limits<int32_t>::max();

    // One bit a byte (bit a % 64 of word a / 64): an eighth of the memory of one flag a
    // byte, which a one-shot load of a whole image would have to touch.
    std::array<uint64_t, Capacity / 64> loaded_;
    uint64_t dataBytes_ = 0;
    uint32_t highestLoadedEnd_ = 0;
    uint32_t lowestLoaded_ = Capacity;
};

}  // namespace orvanta

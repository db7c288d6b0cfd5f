#include "firmware/HalfKayFrames.h"

#include <algorithm>

namespace orvanta::halfkay {

void buildBlockHeader(std::span<uint8_t> frame, uint32_t address) {
    frame[0] = static_cast<uint8_t>(address & 0xFF);
    frame[1] = static_cast<uint8_t>((address >> 8) & 0xFF);
    frame[2] = static_cast<uint8_t>((address >> 16) & 0xFF);
    std::fill(frame.begin() + 3, frame.begin() + kHeaderLength, uint8_t{0});
}

void buildRebootFrame(std::span<uint8_t> frame) {
    std::fill(frame.begin(), frame.end(), uint8_t{0});
    std::fill_n(frame.begin(), 3, uint8_t{0xFF});
}

uint32_t blockAddress(std::span<const uint8_t> frame) {
    return static_cast<uint32_t>(frame[0]) | (static_cast<uint32_t>(frame[1]) << 8) |
           (static_cast<uint32_t>(frame[2]) << 16);
}

}  // namespace orvanta::halfkay

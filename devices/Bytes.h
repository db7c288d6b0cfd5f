#pragma once
// Little-endian field access over byte spans; frames are built and parsed with these only.
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvanta {

inline void putLe16(std::span<uint8_t> out, std::size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline void putLe32(std::span<uint8_t> out, std::size_t at, uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

inline uint16_t getLe16(std::span<const uint8_t> in, std::size_t at) {
    return static_cast<uint16_t>(in[at] | (in[at + 1] << 8));
}

inline uint32_t getLe32(std::span<const uint8_t> in, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    }
    return value;
}

}  // namespace orvanta

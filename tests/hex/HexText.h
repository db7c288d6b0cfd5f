#pragma once
// Builds Intel HEX lines with correct checksums, so a test can corrupt exactly one field.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace orvanta::testing {

inline std::string hexRecord(uint8_t type, uint16_t address, const std::vector<uint8_t>& data,
                             const char* lineEnd = "\n") {
    char field[16];
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(field, sizeof field, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address,
                  type);
    std::string line = field;
    for (uint8_t byte : data) {
        std::snprintf(field, sizeof field, "%02X", byte);
        line += field;
        sum += byte;
    }
    std::snprintf(field, sizeof field, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + field + lineEnd;
}

inline std::string hexData(uint16_t address, const std::vector<uint8_t>& data,
                           const char* lineEnd = "\n") {
    return hexRecord(0x00, address, data, lineEnd);
}

inline std::string hexLinearBase(uint16_t upper, const char* lineEnd = "\n") {
    return hexRecord(0x04, 0, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)},
                     lineEnd);
}

inline const char* const kHexEnd = ":00000001FF\n";

// count bytes first, first + 1, ... (mod 256).
inline std::vector<uint8_t> bytesFrom(uint8_t first, std::size_t count) {
    std::vector<uint8_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<uint8_t>(first + i);
    }
    return out;
}

}  // namespace orvanta::testing

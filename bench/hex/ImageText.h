#pragma once
// The benchmarks' test file: by default 1 MiB less 16 bytes of pseudo-random bytes as 16-byte data
// records, with an extended linear address record before every 64 KiB, and an end-of-file record
// (2.88 MB of text).
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/FirmwareImage.h"

namespace orvanta::bench {

inline constexpr uint32_t kImageBytes = orvanta::FirmwareImage::Capacity - 16;

inline void appendRecord(std::string& text, uint8_t type, uint16_t address, const uint8_t* data,
                         unsigned length) {
    static const char kDigits[] = "0123456789ABCDEF";
    auto put = [&text](uint8_t byte) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    };
    unsigned sum = length + (address >> 8) + (address & 0xFF) + type;
    text += ':';
    put(static_cast<uint8_t>(length));
    put(static_cast<uint8_t>(address >> 8));
    put(static_cast<uint8_t>(address));
    put(type);
    for (unsigned i = 0; i < length; ++i) {
        put(data[i]);
        sum += data[i];
    }
    put(static_cast<uint8_t>(0x100 - (sum & 0xFF)));
    text += '\n';
}

// The text of an image of imageBytes (a multiple of 16), and in expected the bytes it holds
// from address 0 on.
inline std::string makeImageText(std::vector<uint8_t>& expected,
                                 uint32_t imageBytes = kImageBytes) {
    expected.resize(imageBytes);
    uint32_t state = 0x12345678;
    for (auto& byte : expected) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<uint8_t>(state);
    }
    std::string text;
    text.reserve(3 * 1024 * 1024);
    for (uint32_t address = 0; address < imageBytes; address += 16) {
        if ((address & 0xFFFF) == 0) {
            const uint8_t upper[2] = {static_cast<uint8_t>(address >> 24),
                                      static_cast<uint8_t>(address >> 16)};
            appendRecord(text, 0x04, 0, upper, 2);
        }
        appendRecord(text, 0x00, static_cast<uint16_t>(address), expected.data() + address, 16);
    }
    text += ":00000001FF\n";
    return text;
}

}  // namespace orvanta::bench

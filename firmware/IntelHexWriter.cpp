#include "firmware/IntelHexWriter.h"

#include <algorithm>
#include <cstdio>

namespace orvanta {
namespace {

constexpr std::size_t kRecordBytes = 32;
constexpr uint8_t kData = 0x00;
constexpr uint8_t kEndOfFile = 0x01;
constexpr uint8_t kExtendedLinear = 0x04;

void appendRecord(std::string& text, uint16_t address, uint8_t type,
                  std::span<const uint8_t> data) {
    char hex[4];
    unsigned sum = data.size() + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(data.size()));
    text += ':';
    text += hex;
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(address >> 8));
    text += hex;
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(address & 0xFF));
    text += hex;
    std::snprintf(hex, sizeof hex, "%02X", type);
    text += hex;
    for (uint8_t byte : data) {
        std::snprintf(hex, sizeof hex, "%02X", byte);
        text += hex;
        sum += byte;
    }
    std::snprintf(hex, sizeof hex, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    text += hex;
    text += '\n';
}

}  // namespace

std::string intelHexText(uint32_t startAddress, std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 2 + bytes.size() / kRecordBytes * 12 + 16);
    uint32_t upper = 0;
    for (std::size_t offset = 0; offset < bytes.size();) {
        const uint32_t address = startAddress + static_cast<uint32_t>(offset);
        if ((address >> 16) != upper) {
            upper = address >> 16;
            const uint8_t field[2] = {static_cast<uint8_t>(upper >> 8),
                                      static_cast<uint8_t>(upper & 0xFF)};
            appendRecord(text, 0, kExtendedLinear, field);
        }
        // A record stays within its 64 KiB segment.
        const std::size_t toSegmentEnd = 0x10000 - (address & 0xFFFF);
        const std::size_t length = std::min({kRecordBytes, bytes.size() - offset, toSegmentEnd});
        appendRecord(text, static_cast<uint16_t>(address & 0xFFFF), kData,
                     bytes.subspan(offset, length));
        offset += length;
    }
    appendRecord(text, 0, kEndOfFile, {});
    return text;
}

}  // namespace orvanta

#pragma once
// Intel HEX text of a block of bytes, as the tool's own loader reads it back.
#include <cstdint>
#include <span>
#include <string>

namespace orvanta {

// bytes placed from startAddress on: 32-byte data records, an extended linear address record
// wherever the upper 16 address bits change (and first when they are not 0), an end-of-file
// record; "\n" line ends, upper-case digits.
std::string intelHexText(uint32_t startAddress, std::span<const uint8_t> bytes);

}  // namespace orvanta

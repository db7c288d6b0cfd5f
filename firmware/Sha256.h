#pragma once
// SHA-256 (FIPS 180-4) of bytes in memory, written out here so that the firmware layer needs no
// crypto library on either platform.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace orvanta {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256(std::span<const uint8_t> bytes);

// 64 lower-case hexadecimal digits.
std::string sha256Text(std::span<const uint8_t> bytes);

}  // namespace orvanta

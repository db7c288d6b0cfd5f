#pragma once
// HalfKay frames: a 64-byte header with the block's 24-bit address, then the block; the reboot
// frame carries the address 0xFFFFFF. Pure functions over byte spans.
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvanta::halfkay {

inline constexpr std::size_t kHeaderLength = 64;
inline constexpr uint8_t kReportId = 0x00;
// The longest frame the bootloader takes (report id not counted): a header and 1025 bytes.
inline constexpr std::size_t kLongestFrame = 1089;
inline constexpr uint32_t kRebootAddress = 0xFFFFFF;

// Writes the header: bytes 0 to 2 the low 24 bits of address, little-endian; 3 to 63 zero.
// frame must hold at least kHeaderLength bytes.
void buildBlockHeader(std::span<uint8_t> frame, uint32_t address);
// All zero except bytes 0 to 2, which are 0xFF.
void buildRebootFrame(std::span<uint8_t> frame);
// The 24-bit address of a frame's header.
uint32_t blockAddress(std::span<const uint8_t> frame);

// Write attempts for a time budget: one per 10 ms.
constexpr int attemptsFor(int budgetMs) {
    return budgetMs / 10;
}
// Attempt i's write time-out: the budget less 10 ms for each earlier attempt.
constexpr int attemptTimeoutMs(int attempts, int i) {
    return (attempts - i) * 10;
}

}  // namespace orvanta::halfkay

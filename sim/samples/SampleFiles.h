#pragma once
// Sample files for the demo and the command-line walkthrough, made from nothing but a seed:
// firmware images as Intel HEX text, and a wavetable file of the size the tool accepts.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvanta::sim {

inline constexpr std::size_t kWavetableFileSize = 1024128;

// size bytes of made-up firmware: a text banner naming it, then bytes from a generator seeded
// with seed; never all 0xFF.
std::vector<uint8_t> sampleFirmware(const std::string& banner, std::size_t size, uint32_t seed);

// Intel HEX text of bytes loaded from address 0: 16-byte data records, an extended linear
// address record before every 64 KiB, an end-of-file record; "\n" line ends.
std::string intelHexText(std::span<const uint8_t> bytes);

// 16002 messages of 64 bytes: entering the PC connection, 64 tables of 249 data messages
// (0x0005) and one end message (0x0006) each, leaving the PC connection; each table one cycle
// of a wave with more harmonics than the one before.
std::vector<uint8_t> sampleWavetables();

}  // namespace orvanta::sim

/*
 * Builds the sample data in memory and leaves writing it to the caller. Firmware takes two steps:
 * sampleFirmware makes the raw image, and intelHexText turns a byte image into text, one
 * appendRecord call per line. sampleWavetables is separate from both and strings fixed-size
 * messages together through appendMessage. No state is kept between calls, so equal arguments give
 * equal bytes.
 */
#include "sim/samples/SampleFiles.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "devices/Bytes.h"

namespace orvanta::sim {
namespace {

constexpr std::size_t kRecordBytes = 16;
constexpr std::size_t kMessageBytes = 64;
// The instruments' wavetable upload: per table its data messages (code 0x0005, bytes 2-3 the
// table, 4-5 the message number), then an end message (0x0006, acknowledged).
constexpr uint16_t kWavetableDataCode = 0x0005;
constexpr uint16_t kWavetableEndCode = 0x0006;
constexpr int kTables = 64;
constexpr int kChunksPerTable = 249;
constexpr int kSamplesPerChunk = 29;  // 16-bit samples in bytes 6 to 63

// The checksum makes the record's bytes add up to 0 modulo 256. The end-of-file record sums to 1,
// so it gets FF and reads :00000001FF.
void appendRecord(std::string& text, uint16_t address, uint8_t type,
                  std::span<const uint8_t> data) {
    uint32_t sum = static_cast<uint32_t>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    char field[16];
    std::snprintf(field, sizeof field, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address,
                  type);
    text += field;
    for (uint8_t byte : data) {
        std::snprintf(field, sizeof field, "%02X", byte);
        text += field;
        sum += byte;
    }
    // The outer mask is for a sum whose low byte is 0: without it 0x100 would print as three
    // digits.
    std::snprintf(field, sizeof field, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    text += field;
}

void appendMessage(std::vector<uint8_t>& out, uint16_t code, uint16_t first, uint16_t second,
                   std::span<const uint8_t> payload = {}) {
    uint8_t message[kMessageBytes] = {};
    putLe16(message, 0, code);
    putLe16(message, 2, first);
    putLe16(message, 4, second);
    // Payload beyond 58 bytes is dropped; a shorter one leaves zeros up to the end of the message.
    for (std::size_t i = 0; i < payload.size() && 6 + i < kMessageBytes; ++i) {
        message[6 + i] = payload[i];
    }
    out.insert(out.end(), message, message + kMessageBytes);
}

}  // namespace

std::vector<uint8_t> sampleFirmware(const std::string& banner, std::size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    // The shifts and XORs below would keep a state of 0 at 0 for ever, so seed 0 is replaced by 1.
    uint32_t state = seed == 0 ? 1 : seed;
    for (uint8_t& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<uint8_t>(state >> 24);
    }
    for (std::size_t i = 0; i < banner.size() && i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(banner[i]);
    }
    return bytes;
}

std::string intelHexText(std::span<const uint8_t> bytes) {
    std::string text;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kRecordBytes) {
        // A data record holds only 16 address bits. As 16 divides 0x10000, offset lands on each 64
        // KiB boundary and no record crosses one. At 0x10000 upper is 00 01; an image of exactly
        // 64 KiB ends before needing it.
        if (offset % 0x10000 == 0 && offset > 0) {
            uint8_t upper[2];
            upper[0] = static_cast<uint8_t>(offset >> 24);
            upper[1] = static_cast<uint8_t>(offset >> 16);
            appendRecord(text, 0, 0x04, upper);
        }
        const std::size_t length = std::min(kRecordBytes, bytes.size() - offset);
        appendRecord(text, static_cast<uint16_t>(offset & 0xFFFF), 0x00,
                     bytes.subspan(offset, length));
    }
    appendRecord(text, 0, 0x01, {});
    return text;
}

std::vector<uint8_t> sampleWavetables() {
    std::vector<uint8_t> out;
    out.reserve(kWavetableFileSize);
    appendMessage(out, 0x0021, 1, 0);
    // The harmonic count runs from 1 to 16 and then starts again: table 15 has 16, table 16 has 1.
    for (int table = 0; table < kTables; ++table) {
        // Each table a sine with more harmonics than the one before.
        const int harmonics = 1 + table % 16;
        for (int chunk = 0; chunk < kChunksPerTable; ++chunk) {
            uint8_t payload[2 * kSamplesPerChunk];
            for (int s = 0; s < kSamplesPerChunk; ++s) {
                const double phase = 2 * std::numbers::pi * (chunk * kSamplesPerChunk + s) /
                                     (kChunksPerTable * kSamplesPerChunk);
                double value = 0;
                for (int h = 1; h <= harmonics; ++h) {
                    value += std::sin(h * phase) / h;
                }
                // The sum of the harmonics stays below 1.86 either way, so the scaled value stays
                // within 29760 and fits int16_t.
                putLe16(payload, 2 * static_cast<std::size_t>(s),
                        static_cast<uint16_t>(static_cast<int16_t>(value * 16000.0)));
            }
            appendMessage(out, kWavetableDataCode, static_cast<uint16_t>(table),
                          static_cast<uint16_t>(chunk), payload);
        }
        appendMessage(out, kWavetableEndCode, static_cast<uint16_t>(table), 0);
    }
    appendMessage(out, 0x0021, 0, 0);
    return out;
}

}  // namespace orvanta::sim

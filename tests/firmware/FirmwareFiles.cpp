#include "tests/firmware/FirmwareFiles.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>

#include "tests/support/UniqueFolder.h"

namespace orvanta::testing {

namespace {

void appendRecord(std::string& out, uint8_t type, uint16_t address, const uint8_t* data,
                  std::size_t length) {
    char field[3];
    auto put = [&](uint8_t byte) {
        std::snprintf(field, sizeof field, "%02X", byte);
        out += field;
    };
    uint32_t sum = static_cast<uint32_t>(length) + (address >> 8) + (address & 0xFF) + type;
    out += ':';
    put(static_cast<uint8_t>(length));
    put(static_cast<uint8_t>(address >> 8));
    put(static_cast<uint8_t>(address & 0xFF));
    put(type);
    for (std::size_t i = 0; i < length; ++i) {
        put(data[i]);
        sum += data[i];
    }
    put(static_cast<uint8_t>(-sum & 0xFF));
    out += '\n';
}

}  // namespace

std::string hexText(const std::vector<HexSegment>& segments) {
    std::string out;
    uint32_t upper = 0;
    for (const HexSegment& segment : segments) {
        for (std::size_t at = 0; at < segment.bytes.size();) {
            const uint32_t address = segment.address + static_cast<uint32_t>(at);
            if ((address >> 16) != upper) {
                upper = address >> 16;
                const uint8_t value[2] = {static_cast<uint8_t>(upper >> 8),
                                          static_cast<uint8_t>(upper & 0xFF)};
                appendRecord(out, 4, 0, value, 2);
            }
            // A record never crosses a 64 KiB boundary.
            std::size_t length = std::min<std::size_t>(16, segment.bytes.size() - at);
            length = std::min<std::size_t>(length, 0x10000 - (address & 0xFFFF));
            appendRecord(out, 0, static_cast<uint16_t>(address & 0xFFFF), &segment.bytes[at],
                         length);
            at += length;
        }
    }
    appendRecord(out, 1, 0, nullptr, 0);
    return out;
}

std::vector<uint8_t> patternBytes(std::size_t length) {
    std::vector<uint8_t> bytes(length);
    std::minstd_rand random(12345);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random() >> 7);
    }
    return bytes;
}

TempDir::TempDir() : root_(makeUniqueFolder("orvanta-fw-")) {}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const std::filesystem::path file = root_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
}

}  // namespace orvanta::testing

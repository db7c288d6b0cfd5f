#pragma once
// The SHA-256 of a file: which firmware file a run used, what a backup or a ledger holds.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

namespace orvanta::files {

// 64 lower-case hexadecimal digits; nothing when the file cannot be read.
std::optional<std::string> fileSha256(const std::string& path);

// A digest as lower-case hexadecimal digits, two per byte.
inline std::string digestText(std::span<const uint8_t> digest) {
    std::string text;
    for (uint8_t byte : digest) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        text += hex;
    }
    return text;
}

}  // namespace orvanta::files

#pragma once
// The SHA-256 of a file, for the trace's header: which firmware file a run used.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

namespace orvanta::cli {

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

}  // namespace orvanta::cli

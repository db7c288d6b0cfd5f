#pragma once
// The SHA-256 of a file: which firmware file a run used (the trace's header, the ledger), and
// what a saved file held when it was saved (its sidecar).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

namespace orvanta::files {

// 64 lower-case hexadecimal digits; nothing when the file cannot be opened as a regular file
// or read to its end.
std::optional<std::string> fileSha256Hex(const std::string& path);

// The same of bytes in memory (a flash read back).
std::string bytesSha256Hex(std::span<const uint8_t> bytes);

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

#pragma once
// The SHA-256 of a file, for the trace's header: which firmware file a run used.
#include <optional>
#include <string>

namespace orvanta::cli {

// 64 lower-case hexadecimal digits; nothing when the file cannot be read.
std::optional<std::string> fileSha256(const std::string& path);

}  // namespace orvanta::cli

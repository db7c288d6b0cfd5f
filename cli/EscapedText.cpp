#include "cli/EscapedText.h"

#include <cstdint>
#include <cstdio>

namespace orvanta::cli {
namespace {

constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kUtf8C1Lead = 0xC2;
constexpr uint8_t kC1First = 0x80;
constexpr uint8_t kC1Last = 0x9F;

bool isControl(uint8_t byte) {
    return byte < 0x20 || byte == kDelete;
}

// A C1 control (U+0080 to U+009F) at text[at]: some terminals act on it as on ESC [.
bool isC1At(std::string_view text, std::size_t at) {
    return static_cast<uint8_t>(text[at]) == kUtf8C1Lead && at + 1 < text.size() &&
           static_cast<uint8_t>(text[at + 1]) >= kC1First &&
           static_cast<uint8_t>(text[at + 1]) <= kC1Last;
}

std::string hexEscape(uint8_t byte) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    return escape;
}

}  // namespace

std::string escapedForText(std::string_view text) {
    bool needed = false;
    for (std::size_t i = 0; i < text.size() && !needed; ++i) {
        needed = isControl(static_cast<uint8_t>(text[i])) || isC1At(text, i);
    }
    if (!needed) {
        return std::string(text);
    }
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (isC1At(text, i)) {
            escaped += hexEscape(byte) + hexEscape(static_cast<uint8_t>(text[i + 1]));
            ++i;
        } else if (byte == '\n') {
            escaped += "\\n";
        } else if (byte == '\r') {
            escaped += "\\r";
        } else if (byte == '\t') {
            escaped += "\\t";
        } else if (byte == '\\') {
            escaped += "\\\\";
        } else if (isControl(byte)) {
            escaped += hexEscape(byte);
        } else {
            escaped += text[i];
        }
    }
    return escaped;
}

}  // namespace orvanta::cli

/*
 * Converts through char8_t text, which std::filesystem takes as UTF-8 on every platform, whereas
 * plain char means the native narrow encoding.
 */
#include "files/Utf8Paths.h"

namespace orvanta {

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace orvanta

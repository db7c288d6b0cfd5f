#pragma once
// A fixed 260-byte, zero-terminated path buffer, as the file dialogs and transfers share it.
#include <array>
#include <cstddef>
#include <string_view>

namespace orvanta {

class PathBuffer {
  public:
    static constexpr std::size_t Size = 260;
    // The longest path that fits with its terminating zero.
    static constexpr std::size_t LongestPath = Size - 1;

    const char* c_str() const { return text_.data(); }
    std::string_view view() const { return std::string_view(text_.data()); }
    bool empty() const { return text_[0] == '\0'; }

    // Replaces the content; false, and the content unchanged, when path does not fit.
    bool assign(std::string_view path) {
        if (path.size() > LongestPath || path.find('\0') != std::string_view::npos) {
            return false;
        }
        text_.fill('\0');
        path.copy(text_.data(), path.size());
        return true;
    }

  private:
    std::array<char, Size> text_{};
};

}  // namespace orvanta

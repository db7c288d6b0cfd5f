#pragma once
// The person at the bench of a program run in another process: its output lines are all
// there is to read, so the request to press reset is known by its words.
#include <string_view>

namespace orvanta::testing {

inline bool isResetPromptLine(std::string_view line) {
    return line == "Press reset button." || line == "Take SD card out and press Reset button.";
}

}  // namespace orvanta::testing

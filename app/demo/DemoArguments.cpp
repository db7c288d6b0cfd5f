/*
 * Splits the argument list in one pass: the demo's option goes into the simulation list, the rest
 * in its order into the vector for Qt. A problem ends up as text in the result.
 */
#include "app/demo/DemoArguments.h"

#include <string_view>

namespace orvanta::demo {

namespace {

constexpr std::string_view kOption = "--simulate";

}  // namespace

DemoArguments takeDemoArguments(int argc, char** argv) {
    DemoArguments result;
    bool given = false;
    const auto take = [&](std::string value) {
        if (given) {
            result.error = "--simulate is given more than once";
        } else if (value.empty()) {
            result.error = "--simulate needs a list of instruments, such as brio,nimbus";
        }
        given = true;
        result.simulation = std::move(value);
    };
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (i > 0 && argument == kOption) {
            // The next argument is the list whatever it looks like; the increment keeps it from
            // Qt.
            take(i + 1 < argc ? argv[++i] : "");
        } else if (i > 0 && argument.substr(0, kOption.size() + 1) == std::string(kOption) + "=") {
            // The option has 10 characters, so the value starts at index 11, after the "=".
            take(std::string(argument.substr(kOption.size() + 1)));
        } else {
            result.forQt.push_back(argv[i]);
        }
    }
    result.forQt.push_back(nullptr);
    return result;
}

}  // namespace orvanta::demo

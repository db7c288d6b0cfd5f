#include "cli/DialogPaths.h"

#include <limits>

namespace orvanta::cli {

std::optional<std::string> dialogRefusal(const FileDialogRules& rules, const std::string& path) {
    if (acceptChosenPath(rules, path)) {
        return std::nullopt;
    }
    FileDialogRules unlimited = rules;
    unlimited.longestPath = std::numeric_limits<std::size_t>::max();
    const std::size_t bytes = acceptChosenPath(unlimited, path).value_or(path).size();
    return path + ": the path is " + std::to_string(bytes) +
           " bytes long in UTF-8, longer than the " + std::to_string(rules.longestPath) +
           " bytes the file dialog takes";
}

}  // namespace orvanta::cli

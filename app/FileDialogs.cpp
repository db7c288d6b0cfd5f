#include "app/FileDialogs.h"

#include <array>

namespace orvanta {

const FileDialogRules& fileDialogRules(FileDialogKind kind) {
    static const std::array<FileDialogRules, 4> table{{
        {FileDialogKind::Firmware, false, "Firmware File (*.hex;*orb)", "*.hex;*.orb", nullptr, 259,
         ""},
        {FileDialogKind::PresetToLoad, false, "Presets File (*.orvanta)", "*.orvanta", nullptr, 254,
         ""},
        {FileDialogKind::PresetToSave, true, "Preset File (*.orvanta)", "*.orvanta", "orvanta", 259,
         ""},
        {FileDialogKind::Wavetable, false, "Wavetables File (*.orvanta)", "*.orvanta", nullptr, 259,
         ""},
    }};
    return table[static_cast<std::size_t>(kind)];
}

std::string firmwareDialogTitle(const char* kindName) {
    return std::string("Choose the ") + kindName + " firmware";
}

namespace {

bool fileNameHasExtension(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot != std::string_view::npos && dot + 1 < name.size();
}

}  // namespace

std::optional<std::string> acceptChosenPath(const FileDialogRules& rules, std::string_view chosen) {
    if (chosen.empty()) {
        return std::nullopt;
    }
    std::string path(chosen);
    if (rules.defaultExtension != nullptr && !fileNameHasExtension(path)) {
        if (!path.empty() && path.back() != '.') {
            path += '.';
        }
        path += rules.defaultExtension;
    }
    if (path.size() > rules.longestPath) {
        return std::nullopt;
    }
    return path;
}

}  // namespace orvanta

#pragma once
// The four file dialogs' fixed rules, shared by every front end.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

enum class FileDialogKind { Firmware, PresetToLoad, PresetToSave, Wavetable };

struct FileDialogRules {
    FileDialogKind kind;
    bool save;                      // a save dialog; the others need an existing file
    const char* filterDescription;  // shown to the user exactly as it stands
    const char* patterns;           // what the dialog lists, ';'-separated
    const char* defaultExtension;   // appended to a name typed without one; null for none
    std::size_t longestPath;        // longer chosen paths are not taken
    std::string title;              // the caption; empty: the front end's own
};

const FileDialogRules& fileDialogRules(FileDialogKind kind);

// The caption of the firmware dialog where the bootloader cannot tell whose it is: it names
// the kind the file will be written as.
std::string firmwareDialogTitle(const char* kindName);

// What a confirmed dialog puts into the caller's buffer: the chosen path, with the default
// extension added to a file name that has none; nothing when the result is too long.
std::optional<std::string> acceptChosenPath(const FileDialogRules& rules, std::string_view chosen);

}  // namespace orvanta

#pragma once
// What the preset handlers make of a sidecar (app/SavedFileOrigin.h): the origin of a file
// just saved, and the check of a file about to be loaded, before anything is sent.
#include <optional>
#include <string>
#include <vector>

#include "app/HandlerOutcome.h"
#include "app/SavedFileOrigin.h"

namespace orvanta {

struct DeviceKind;
struct HidDeviceInfo;

// savedFile as it is now, saved from device of kind by this tool just now; nothing when the
// file cannot be read.
std::optional<SavedFileOrigin> originOfSavedFile(const std::string& savedFile,
                                                 const DeviceKind& kind,
                                                 const HidDeviceInfo& device);

struct LoadCheck {
    // The instrument another kind's sidecar names ("Nimbus N1"): the load is refused.
    std::optional<std::string> otherKind;
    std::vector<HandlerNote> notes;
};

// A load of file into an instrument of kind whose serial is serial (empty: not known). A file
// without a sidecar passes without a note.
LoadCheck checkFileToLoad(const std::string& file, const DeviceKind& kind,
                          const std::string& serial);

}  // namespace orvanta

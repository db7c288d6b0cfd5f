#include "presets/PresetFiles.h"

namespace orvanta {

// Placeholders until the preset transfers land.
bool PresetFiles::isPresetFile(const DeviceCatalogue&, const char*) {
    return false;
}
bool PresetFiles::isWavetableFile(const DeviceCatalogue&, const char*) {
    return false;
}

}  // namespace orvanta

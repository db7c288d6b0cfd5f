#include "presets/PresetFiles.h"

#include <cstdio>

#include "devices/DeviceCatalogue.h"
#include "files/FileSystem.h"

namespace orvanta {

long PresetFiles::presetFileSizeFor(const DeviceCatalogue& catalogue) {
    if (catalogue.hasFeature(DeviceKind::FeaturePresets)) {
        return kPresetFileSize;
    }
    if (catalogue.hasFeature(DeviceKind::FeatureBanks)) {
        return kBankFileSize;
    }
    return 0;
}

long PresetFiles::fileLength(const char* path) {
    std::FILE* file = files::openRegularFile(path);
    if (file == nullptr) {
        return -1;
    }
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        length = std::ftell(file);
    }
    std::fclose(file);
    return length;
}

bool PresetFiles::isPresetFile(const DeviceCatalogue& catalogue, const char* path) {
    const long wanted = presetFileSizeFor(catalogue);
    return wanted != 0 && fileLength(path) == wanted;
}

bool PresetFiles::isWavetableFile(const DeviceCatalogue& catalogue, const char* path) {
    return catalogue.hasFeature(DeviceKind::FeatureBanks) && fileLength(path) == kWavetableFileSize;
}

}  // namespace orvanta

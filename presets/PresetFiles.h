#pragma once

namespace orvanta {

class DeviceCatalogue;

// Load checks and default names of preset, bank and wavetable files.
namespace PresetFiles {

inline constexpr long kPresetFileSize = 704640;
inline constexpr long kBankFileSize = 1220736;
inline constexpr long kWavetableFileSize = 1024128;

inline constexpr const char* kPresetsDefaultName = "brioPresets.orvanta";
inline constexpr const char* kBankADefaultName = "nimbusPresetsBankA.orvanta";
inline constexpr const char* kBankBDefaultName = "nimbusPresetsBankB.orvanta";

// The size a preset file must have for the selected kind: 704640 with FeaturePresets (tested
// first), else 1220736 with FeatureBanks, else 0 (no preset file fits).
long presetFileSizeFor(const DeviceCatalogue& catalogue);
// The length of the file in bytes; -1 when it cannot be opened or is no regular file.
long fileLength(const char* path);

// True when the file may be loaded as a preset file into the selected kind (size only).
bool isPresetFile(const DeviceCatalogue& catalogue, const char* path);
// True when the selected kind has FeatureBanks and the file is 1024128 bytes long.
bool isWavetableFile(const DeviceCatalogue& catalogue, const char* path);

}  // namespace PresetFiles
}  // namespace orvanta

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

bool isPresetFile(const DeviceCatalogue& catalogue, const char* path);
bool isWavetableFile(const DeviceCatalogue& catalogue, const char* path);

}  // namespace PresetFiles
}  // namespace orvanta

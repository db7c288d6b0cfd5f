#include "sim/SimulationState.h"

#include <fstream>
#include <functional>
#include <system_error>
#include <vector>

#include "devices/KindNames.h"
#include "sim/SimulatedInstrument.h"

namespace orvanta::sim {
namespace {

namespace fs = std::filesystem;

bool readWhole(const fs::path& file, std::vector<uint8_t>& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes beside the target and renames over it, so an interrupted run leaves the old file.
bool replaceWhole(const fs::path& file, const std::function<bool(const fs::path&)>& write) {
    fs::path temporary = file;
    temporary += ".new";
    std::error_code failed;
    if (!write(temporary)) {
        fs::remove(temporary, failed);
        return false;
    }
    fs::rename(temporary, file, failed);
    return !failed;
}

bool writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

bool keepsPresets(const SimulatedInstrument& instrument) {
    return instrument.kind().has(DeviceKind::FeaturePresets) ||
           instrument.kind().has(DeviceKind::FeatureBanks);
}

std::string stateName(const SimulatedInstrument& instrument) {
    const std::string slug = kindSlug(instrument.kind());
    if (instrument.serial() == madeUpSerial(instrument.kind(), 1)) {
        return slug;
    }
    return slug + "@" + instrument.serial();
}

}  // namespace

fs::path flashStateFile(const fs::path& folder, const SimulatedInstrument& instrument) {
    return folder / (stateName(instrument) + ".flash");
}

fs::path presetStateFile(const fs::path& folder, const SimulatedInstrument& instrument) {
    return folder / (stateName(instrument) + ".presets");
}

bool loadInstrumentState(const fs::path& folder, SimulatedInstrument& instrument,
                         std::string& error) {
    const fs::path flashFile = flashStateFile(folder, instrument);
    if (instrument.kind().flashSize > 0 && fs::exists(flashFile)) {
        std::vector<uint8_t> bytes;
        if (!readWhole(flashFile, bytes)) {
            error = flashFile.string() + ": cannot be read";
            return false;
        }
        if (bytes.size() != instrument.kind().flashSize) {
            error = flashFile.string() + ": " + std::to_string(bytes.size()) + " bytes, but a " +
                    instrument.kind().displayName + "'s flash holds " +
                    std::to_string(instrument.kind().flashSize);
            return false;
        }
        instrument.flash() = std::move(bytes);
    }
    const fs::path presetFile = presetStateFile(folder, instrument);
    if (keepsPresets(instrument) && fs::exists(presetFile) &&
        !instrument.presets().loadFrom(presetFile.string())) {
        error = presetFile.string() + ": not a preset memory file";
        return false;
    }
    return true;
}

bool saveInstrumentState(const fs::path& folder, SimulatedInstrument& instrument,
                         std::string& error) {
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed) {
        error = folder.string() + ": cannot be created (" + failed.message() + ")";
        return false;
    }
    if (instrument.kind().flashSize > 0) {
        const fs::path flashFile = flashStateFile(folder, instrument);
        const auto write = [&](const fs::path& to) { return writeBytes(to, instrument.flash()); };
        if (!replaceWhole(flashFile, write)) {
            error = flashFile.string() + ": cannot be written";
            return false;
        }
    }
    // A memory never filled (the instrument never ran) is not written: the next run would
    // take it for an empty one instead of filling in the factory presets.
    if (keepsPresets(instrument) && instrument.presets().isFormatted()) {
        const fs::path presetFile = presetStateFile(folder, instrument);
        const auto write = [&](const fs::path& to) {
            return instrument.presets().saveTo(to.string());
        };
        if (!replaceWhole(presetFile, write)) {
            error = presetFile.string() + ": cannot be written";
            return false;
        }
    }
    return true;
}

}  // namespace orvanta::sim

#include "sim/SimulationState.h"

#include <fstream>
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
bool replaceWhole(const fs::path& file, const std::vector<uint8_t>& bytes) {
    fs::path temporary = file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code failed;
    fs::rename(temporary, file, failed);
    return !failed;
}

}  // namespace

fs::path flashStateFile(const fs::path& folder, const SimulatedInstrument& instrument) {
    return folder / (kindSlug(instrument.kind()) + ".flash");
}

fs::path presetStateFile(const fs::path& folder, const SimulatedInstrument& instrument) {
    return folder / (kindSlug(instrument.kind()) + ".presets");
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
        if (!replaceWhole(flashFile, instrument.flash())) {
            error = flashFile.string() + ": cannot be written";
            return false;
        }
    }
    return true;
}

}  // namespace orvanta::sim

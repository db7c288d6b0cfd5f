/*
 * Builds the file names under which a simulated instrument's memory is kept, and loads and saves
 * that memory. lockStateFolder creates the folder and returns a lock for the caller to hold around
 * loading, running and saving, since neither the load nor the save takes it. Both of those go
 * through flash first and presets second, skip what the instrument's kind does not have, and stop
 * at the first failure with one line in error. Reading treats a missing file as no state at all,
 * while writing goes through a replacing file.
 */
#include "sim/SimulationState.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "devices/KindNames.h"
#include "files/ReplacingFile.h"
#include "files/Utf8Paths.h"
#include "sim/SimulatedInstrument.h"

namespace orvanta::sim {
namespace {

namespace fs = std::filesystem;

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// EINVAL gets its own words because strerror's general "Invalid argument" would not tell the user
// what is wrong with the file.
std::string reason(int error) {
    return error == EINVAL ? "not a regular file" : std::strerror(error);
}

// Opens a state file for reading; null and error empty when it is missing, null and error
// set when it cannot be read.
FilePtr openStateFile(const fs::path& file, std::string& error) {
    FilePtr opened(files::openRegularFile(utf8FromPath(file).c_str()), &std::fclose);
    // ENOENT alone leaves error empty, so callers must test error before they take null to mean a
    // missing file.
    if (!opened && errno != ENOENT) {
        error = utf8FromPath(file) + ": cannot be read (" + reason(errno) + ")";
    }
    return opened;
}

bool readWhole(std::FILE* file, std::vector<uint8_t>& bytes) {
    uint8_t chunk[64 * 1024];
    std::size_t got = 0;
    // fread returns 0 both at the end of the file and on a failure, so the loop cannot tell them
    // apart; ferror below does.
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return std::ferror(file) == 0;
}

bool writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    files::ReplacingFile out;
    // The chain stops at the first failure, so commit is reached only after every byte was
    // appended.
    return out.create(utf8FromPath(file)) && out.append(bytes) && out.commit();
}

bool keepsPresets(const SimulatedInstrument& instrument) {
    return instrument.kind().has(DeviceKind::FeaturePresets) ||
           instrument.kind().has(DeviceKind::FeatureBanks);
}

std::string stateName(const SimulatedInstrument& instrument) {
    const std::string slug = kindSlug(instrument.kind());
    // The first made-up serial is left out so that the usual single instrument of a kind gets a
    // plain file name. Any other serial is appended, which keeps two instruments of one kind apart
    // in the same folder.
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

std::optional<files::FileLock> lockStateFolder(const fs::path& folder,
                                               const std::function<void()>& beforeWaiting,
                                               std::string& error) {
    std::error_code failed;
    // The folder has to exist before the .lock file can be created in it. A folder that is already
    // there is no failure.
    fs::create_directories(folder, failed);
    if (failed) {
        error = utf8FromPath(folder) + ": cannot be created (" + failed.message() + ")";
        return std::nullopt;
    }
    files::FileLock lock;
    if (!lock.lock(utf8FromPath(folder / ".lock"), beforeWaiting)) {
        error =
            utf8FromPath(folder) + ": cannot be used (" + reason(errno) + " for its .lock file)";
        return std::nullopt;
    }
    return lock;
}

// error must be empty on entry: openStateFile writes to it only on failure, and the checks below
// take any text in it as one.
bool loadInstrumentState(const fs::path& folder, SimulatedInstrument& instrument,
                         std::string& error) {
    if (instrument.kind().flashSize > 0) {
        const fs::path flashFile = flashStateFile(folder, instrument);
        const FilePtr file = openStateFile(flashFile, error);
        if (!error.empty()) {
            return false;
        }
        if (file) {
            std::vector<uint8_t> bytes;
            if (!readWhole(file.get(), bytes)) {
                error = utf8FromPath(flashFile) + ": cannot be read";
                return false;
            }
            // The size is checked before the bytes replace the flash, so a flash of another length
            // is never installed. With a flashSize of 1024, a file of 1000 bytes is refused and
            // both numbers appear in the message.
            if (bytes.size() != instrument.kind().flashSize) {
                error = utf8FromPath(flashFile) + ": " + std::to_string(bytes.size()) +
                        " bytes, but a " + instrument.kind().displayName + "'s flash holds " +
                        std::to_string(instrument.kind().flashSize);
                return false;
            }
            instrument.flash() = std::move(bytes);
        }
    }
    if (keepsPresets(instrument)) {
        const fs::path presetFile = presetStateFile(folder, instrument);
        // This only tells a missing file from an unreadable one. The handle is closed again at the
        // end of the statement, before loadFrom opens the file by its path.
        const bool present = openStateFile(presetFile, error) != nullptr;
        if (!error.empty()) {
            return false;
        }
        if (present && !instrument.presets().loadFrom(utf8FromPath(presetFile))) {
            error = utf8FromPath(presetFile) + ": not a preset memory file";
            return false;
        }
    }
    return true;
}

bool saveInstrumentState(const fs::path& folder, SimulatedInstrument& instrument,
                         std::string& error) {
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed) {
        error = utf8FromPath(folder) + ": cannot be created (" + failed.message() + ")";
        return false;
    }
    if (instrument.kind().flashSize > 0) {
        const fs::path flashFile = flashStateFile(folder, instrument);
        // The files are replaced one after the other, so when the preset memory cannot be written
        // afterwards, the new flash file stays in place.
        if (!writeBytes(flashFile, instrument.flash())) {
            error = utf8FromPath(flashFile) + ": cannot be written";
            return false;
        }
    }
    // A memory never filled (the instrument never ran) is not written: the next run would
    // take it for an empty one instead of filling in the factory presets.
    if (keepsPresets(instrument) && instrument.presets().isFormatted()) {
        const fs::path presetFile = presetStateFile(folder, instrument);
        if (!instrument.presets().saveTo(utf8FromPath(presetFile))) {
            error = utf8FromPath(presetFile) + ": cannot be written";
            return false;
        }
    }
    return true;
}

}  // namespace orvanta::sim

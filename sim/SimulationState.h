#pragma once
// Keeps simulated instruments' memory in files between runs, so that separate runs of a
// front end see one instrument. In the state folder, per instrument (name: the display name
// in lower case, spaces as '-', for example "dyad-2"; followed by '@' and the serial number
// unless the instrument has the first serial made up for its kind, as in "brio@A1"):
//   <name>.flash    the whole flash, exactly the kind's flashSize bytes (kinds with a flash)
//   <name>.presets  the preset memory, as PresetMemory::saveTo writes it (kinds with presets
//                   or banks, once the instrument has run and filled in its factory presets)
//   .lock           locked by the run that uses the folder, so that runs take turns
// A missing file leaves the instrument as built (flash erased to 0xFF, factory presets).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "files/FileSystem.h"

namespace orvanta::sim {

class SimulatedInstrument;

std::filesystem::path flashStateFile(const std::filesystem::path& folder,
                                     const SimulatedInstrument& instrument);
std::filesystem::path presetStateFile(const std::filesystem::path& folder,
                                      const SimulatedInstrument& instrument);

// Makes the folder where missing and takes its lock for one run, held by the result; when
// another run holds it, calls beforeWaiting once and waits for it. Nothing, with one line in
// error, when the folder cannot be made or used.
std::optional<files::FileLock> lockStateFolder(const std::filesystem::path& folder,
                                               const std::function<void()>& beforeWaiting,
                                               std::string& error);

// Reads the instrument's files where present; false, with one line in error, when a file
// cannot be read, is no regular file or does not fit the instrument (the instrument is then
// unchanged).
bool loadInstrumentState(const std::filesystem::path& folder, SimulatedInstrument& instrument,
                         std::string& error);
// Writes the instrument's files, creating the folder; each file is replaced whole, never
// left half-written. False, with one line in error, when a file cannot be written.
bool saveInstrumentState(const std::filesystem::path& folder, SimulatedInstrument& instrument,
                         std::string& error);

}  // namespace orvanta::sim

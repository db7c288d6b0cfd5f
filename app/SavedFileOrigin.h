#pragma once
// Where a saved file came from, kept beside it in FILE.json (the sidecar) so that the file
// itself stays the bytes a load replays. Any thread; each call works only on what it is given.
#include <cstdint>
#include <optional>
#include <string>

namespace orvanta {

// The sidecar's "format"; a reader takes this one and older.
inline constexpr int kSidecarFormat = 1;
// A sidecar is a few hundred bytes; anything far beyond is not one.
inline constexpr long kSidecarMaxBytes = 64 * 1024;

struct SavedFileOrigin {
    std::string kindName, kindKey, serial, port, utcTime, toolVersion, sha256;
    uint64_t size = 0;

    bool operator==(const SavedFileOrigin&) const = default;
};

// FILE + ".json".
std::string sidecarPath(const std::string& savedFile);

// Writes the sidecar through the replacing writer (written aside, forced to the disk, renamed
// over an earlier one); what went wrong, or nothing when it is in place.
std::optional<std::string> writeSidecar(const std::string& savedFile,
                                        const SavedFileOrigin& origin);

struct SidecarReading {
    // Nothing when there is no sidecar or it cannot be taken (then problem says why).
    std::optional<SavedFileOrigin> origin;
    std::string problem;  // empty: none, or read fine
};

// The sidecar of savedFile; no sidecar at all is no problem.
SidecarReading readSidecar(const std::string& savedFile);

}  // namespace orvanta

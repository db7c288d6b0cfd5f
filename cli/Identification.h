#pragma once
// identify: the flash read whole, compared with the release files of --releases, and what is
// printed of it (the one line, the --json object).
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "firmware/FlashIdentity.h"

namespace orvanta {
class IntelHexReader;
struct DeviceKind;
}  // namespace orvanta

namespace orvanta::cli {

struct ReleaseRow {
    std::string file;  // the name within the folder
    ReleaseMatch match;
    // Of the release's image from 0 to its end, 0xFF in its gaps: the flash's own digest when
    // the flash holds that release alone.
    std::string sha256;
};

struct Identification {
    // Of the flash from 0 to its last programmed byte, so that erased flash after it, however
    // large the kind's flash, does not change it.
    std::string flashSha256;
    uint32_t programmedEnd = 0;  // 0: erased
    bool releasesGiven = false;
    std::vector<ReleaseRow> releases;  // by file name
    std::optional<std::size_t> best;   // into releases
};

// The regular files in folder whose name holds key (any case) and that begin like Intel HEX,
// by name.
std::vector<std::string> releaseFiles(const std::string& folder, const std::string& key);

// Compares flash with each release file of folder (none when folder is empty), loaded with
// reader; a file that does not load whole into the kind's flash is left out with a line on err.
Identification identifyFlash(std::span<const uint8_t> flash, const std::string& folder,
                             const DeviceKind& kind, IntelHexReader& reader, std::ostream& err);

// "Loom LOOM0001: loom-2.1.hex", or where it stopped, or no match, or without releases the
// flash's digest and last programmed address; instrument as "Loom LOOM0001".
std::string identificationLine(const std::string& instrument, const Identification& found);

// flash_sha256, last_programmed (null when erased), releases (file, verdict, matching_up_to,
// sha256; null without --releases) and match (the best release's row, or null).
nlohmann::json identificationJson(const Identification& found);

}  // namespace orvanta::cli

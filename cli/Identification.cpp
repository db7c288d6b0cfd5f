/*
 * Works out which release a flash image holds. Candidate files are picked by name and first
 * content, loaded one after another through the same reader and compared with the flash. The
 * outcome is gathered in an Identification, from which both the printed line and the JSON object
 * are made, so the two agree. Its best match is an index into its list of releases and holds only
 * as long as that list keeps its order.
 */
#include "cli/Identification.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "devices/DeviceKind.h"
#include "files/FileDigest.h"
#include "files/Utf8Paths.h"
#include "firmware/FirmwareFileCheck.h"
#include "firmware/IntelHexReader.h"
#include "firmware/KbootClient.h"

namespace orvanta::cli {
namespace {

namespace fs = std::filesystem;

// Changes ASCII letters only, so the bytes of other UTF-8 characters stay as they are.
std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string hexAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(address));
    return text;
}

const char* verdictName(ReleaseVerdict verdict) {
    switch (verdict) {
        case ReleaseVerdict::Full:
            return "full";
        case ReleaseVerdict::Prefix:
            return "prefix";
        case ReleaseVerdict::None:
            break;
    }
    return "none";
}

nlohmann::json rowJson(const ReleaseRow& row) {
    return {{"file", row.file},
            {"verdict", verdictName(row.match.verdict)},
            {"matching_up_to", row.match.matchingUpTo},
            {"sha256", row.sha256}};
}

}  // namespace

std::vector<std::string> releaseFiles(const std::string& folder, const std::string& key) {
    std::vector<std::pair<std::string, std::string>> found;  // name, full path
    std::error_code failed;
    // A folder that cannot be opened gives no files rather than an exception, so to the caller it
    // looks like an empty one.
    for (const fs::directory_entry& entry : fs::directory_iterator(pathFromUtf8(folder), failed)) {
        std::error_code unreadable;
        if (!entry.is_regular_file(unreadable)) {
            continue;
        }
        const std::string name = utf8FromPath(entry.path().filename());
        const std::string path = utf8FromPath(entry.path());
        // Only the file name is lowered, so key must be in lower case already or it cannot match.
        // The name is tested first, which spares looking into files that do not belong to the
        // kind.
        if (lowered(name).find(key) != std::string::npos && startsLikeIntelHex(path.c_str())) {
            found.emplace_back(name, path);
        }
    }
    // Sorts by name, as directory order is not fixed; the order carries over to the releases in
    // the report.
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& [name, path] : found) {
        paths.push_back(std::move(path));
    }
    return paths;
}

Identification identifyFlash(std::span<const uint8_t> flash, const std::string& folder,
                             const DeviceKind& kind, IntelHexReader& reader, std::ostream& err) {
    Identification found;
    // The end is one past the last programmed byte: with the last one at 0x1FFF it is 0x2000, and
    // the digest covers 0x2000 bytes. For erased flash it is 0 and the digest is that of no bytes.
    found.programmedEnd = programmedEnd(flash);
    found.flashSha256 = files::bytesSha256Hex(flash.first(found.programmedEnd));
    if (folder.empty()) {
        return found;
    }
    // Set before any file is looked at, so that a folder without usable files reads as "no release
    // matches" and not as if no folder had been given.
    found.releasesGiven = true;
    std::vector<ReleaseMatch> matches;
    for (const std::string& path : releaseFiles(folder, kind.key)) {
        const std::string name = utf8FromPath(pathFromUtf8(path).filename());
        const uint8_t* bytes = nullptr;
        const int32_t loaded = reader.load(path.c_str(), bytes);
        if (firmwareFileFault(loaded, reader, kind.flashSize) != FirmwareFileFault::None) {
            err << "orvanta-cli: identify: " << name
                << " does not load whole into the flash as a firmware file; left out\n";
            continue;
        }
        // A view of the reader's image, which the next file is loaded into; the match and digest
        // are therefore taken within this pass.
        const std::span<const uint8_t> image(reader.image().bytes.data(),
                                             KbootClient::writeLength(reader.image()));
        found.releases.push_back({name, matchRelease(flash, image), files::bytesSha256Hex(image)});
        // Both lists grow together, and a file left out above enters neither. The index that
        // bestMatch gives for matches is thus valid for releases too.
        matches.push_back(found.releases.back().match);
    }
    found.best = bestMatch(matches);
    return found;
}

std::string identificationLine(const std::string& instrument, const Identification& found) {
    // Zero is handled apart, as subtracting 1 from it would wrap round to 0xFFFFFFFF. An end of
    // 0x2000 is shown as 0x1FFF.
    const std::string programmed =
        found.programmedEnd == 0 ? std::string("erased, nothing programmed")
                                 : "last programmed address " + hexAddress(found.programmedEnd - 1);
    if (!found.releasesGiven) {
        return instrument + ": flash SHA-256 " + found.flashSha256 + ", " + programmed;
    }
    if (!found.best) {
        return instrument + ": no release matches (SHA-256 " + found.flashSha256 + ", " +
               programmed + ")";
    }
    const ReleaseRow& row = found.releases[*found.best];
    if (row.match.verdict == ReleaseVerdict::Full) {
        return instrument + ": " + row.file;
    }
    // Reached when the best match is not a full one; the address shown is where the agreement with
    // that release ends.
    return instrument + ": matches " + row.file + " up to " + hexAddress(row.match.matchingUpTo) +
           ", erased after: an interrupted update";
}

nlohmann::json identificationJson(const Identification& found) {
    // Null says that no releases were given, an empty array that none could be compared.
    nlohmann::json releases = nullptr;
    if (found.releasesGiven) {
        releases = nlohmann::json::array();
        for (const ReleaseRow& row : found.releases) {
            releases.push_back(rowJson(row));
        }
    }
    // Addresses are plain numbers here, not hex text as in the printed line: 0x1FFF appears as
    // 8191. The match repeats the whole row, so a reader need not search the releases for it.
    return {{"flash_sha256", found.flashSha256},
            {"last_programmed", found.programmedEnd == 0 ? nlohmann::json(nullptr)
                                                         : nlohmann::json(found.programmedEnd - 1)},
            {"releases", releases},
            {"match", found.best ? rowJson(found.releases[*found.best]) : nlohmann::json(nullptr)}};
}

}  // namespace orvanta::cli

#pragma once
// Which release a flash holds, compared block by block with each release's image: the whole
// release, the first blocks of one with the flash erased after (an update cut short), or
// none. Pure: no device, no file.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvanta {

// The unit an update erases and writes in, and so where one cut short stops.
inline constexpr uint32_t kIdentifyBlockSize = 4096;

enum class ReleaseVerdict {
    Full,    // every byte of the release's image is on the flash; after it anything may be
    Prefix,  // its first blocks, then 0xFF from the first difference to the image's end
    None,
};

struct ReleaseMatch {
    ReleaseVerdict verdict = ReleaseVerdict::None;
    // The bytes from 0 that equal the image, counted in whole blocks (the image's length
    // when it matches in full).
    uint32_t matchingUpTo = 0;
};

// image: a release's bytes from address 0 to its length. A release longer than the flash
// matches none. A prefix needs at least one equal block: an erased flash is no release.
ReleaseMatch matchRelease(std::span<const uint8_t> flash, std::span<const uint8_t> image);

// Of the matches in order, the one that tells most: the longest full match, else the longest
// prefix (the first of equals); nothing when all are None.
std::optional<std::size_t> bestMatch(const std::vector<ReleaseMatch>& matches);

// The address after the last byte that is not 0xFF; 0 for an erased flash.
uint32_t programmedEnd(std::span<const uint8_t> flash);

}  // namespace orvanta

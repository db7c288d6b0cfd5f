#include "firmware/FlashIdentity.h"

#include <algorithm>

namespace orvanta {
namespace {

constexpr uint8_t kErased = 0xFF;

bool allErased(std::span<const uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == kErased; });
}

}  // namespace

ReleaseMatch matchRelease(std::span<const uint8_t> flash, std::span<const uint8_t> image) {
    if (image.empty() || image.size() > flash.size()) {
        return {};
    }
    const std::size_t length = image.size();
    std::size_t equal = 0;
    while (equal < length) {
        const std::size_t count = std::min<std::size_t>(kIdentifyBlockSize, length - equal);
        if (!std::equal(image.begin() + equal, image.begin() + equal + count,
                        flash.begin() + equal)) {
            break;
        }
        equal += count;
    }
    const auto upTo = static_cast<uint32_t>(equal);
    if (equal == length) {
        return {ReleaseVerdict::Full, upTo};
    }
    // A write cut inside the block leaves its first bytes: erased from the first difference.
    const auto differs = std::mismatch(image.begin() + equal, image.end(), flash.begin() + equal);
    const auto from = static_cast<std::size_t>(differs.first - image.begin());
    if (equal > 0 && allErased(flash.subspan(from, length - from))) {
        return {ReleaseVerdict::Prefix, upTo};
    }
    return {ReleaseVerdict::None, upTo};
}

std::optional<std::size_t> bestMatch(const std::vector<ReleaseMatch>& matches) {
    std::optional<std::size_t> best;
    const auto rank = [](const ReleaseMatch& match) {
        return std::pair(match.verdict == ReleaseVerdict::Full ? 1 : 0, match.matchingUpTo);
    };
    for (std::size_t i = 0; i < matches.size(); ++i) {
        if (matches[i].verdict == ReleaseVerdict::None) {
            continue;
        }
        if (!best || rank(matches[i]) > rank(matches[*best])) {
            best = i;
        }
    }
    return best;
}

uint32_t programmedEnd(std::span<const uint8_t> flash) {
    const auto last =
        std::find_if(flash.rbegin(), flash.rend(), [](uint8_t b) { return b != kErased; });
    return static_cast<uint32_t>(flash.rend() - last);
}

}  // namespace orvanta

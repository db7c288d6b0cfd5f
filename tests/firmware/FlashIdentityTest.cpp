// The verdict of a flash against release images, block by block, and the digest and end that
// name a flash no release matches.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/FileDigest.h"
#include "firmware/FlashIdentity.h"

namespace orvanta {
namespace {

constexpr uint32_t kBlock = kIdentifyBlockSize;

std::vector<uint8_t> pattern(std::size_t length, uint8_t seed) {
    std::vector<uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<uint8_t>((i * 7 + seed) % 251);  // never 0xFF
    }
    return bytes;
}

// A flash of flashSize bytes holding the first count bytes of image, erased after.
std::vector<uint8_t> flashWith(const std::vector<uint8_t>& image, std::size_t count,
                               std::size_t flashSize = 16 * kBlock) {
    std::vector<uint8_t> flash(flashSize, 0xFF);
    std::copy(image.begin(), image.begin() + static_cast<long>(count), flash.begin());
    return flash;
}

TEST(FlashIdentity, VerdictOfOneRelease) {
    const std::vector<uint8_t> release = pattern(5 * kBlock + 100, 1);
    std::vector<uint8_t> settingsAfter = flashWith(release, release.size());
    settingsAfter[12 * kBlock] = 0x42;
    std::vector<uint8_t> changedInside = flashWith(release, release.size());
    changedInside[2 * kBlock + 5] ^= 1;
    std::vector<uint8_t> cutThenDirty = flashWith(release, 3 * kBlock);
    cutThenDirty[4 * kBlock] = 0;
    const struct {
        const char* name;
        std::vector<uint8_t> flash;
        ReleaseVerdict verdict;
        uint32_t upTo;
    } cases[] = {
        {"whole, erased after", flashWith(release, release.size()), ReleaseVerdict::Full,
         static_cast<uint32_t>(release.size())},
        {"whole, something after its end", settingsAfter, ReleaseVerdict::Full,
         static_cast<uint32_t>(release.size())},
        {"cut at a block boundary", flashWith(release, 3 * kBlock), ReleaseVerdict::Prefix,
         3 * kBlock},
        {"cut inside a block: whole blocks count", flashWith(release, 3 * kBlock + 10),
         ReleaseVerdict::Prefix, 3 * kBlock},
        {"cut in its last, short block", flashWith(release, 5 * kBlock + 50),
         ReleaseVerdict::Prefix, 5 * kBlock},
        {"a byte changed inside", changedInside, ReleaseVerdict::None, 2 * kBlock},
        {"cut, but not erased after", cutThenDirty, ReleaseVerdict::None, 3 * kBlock},
        {"erased flash", flashWith(release, 0), ReleaseVerdict::None, 0},
        {"another release", flashWith(pattern(5 * kBlock, 9), 5 * kBlock), ReleaseVerdict::None, 0},
        {"release larger than the flash", flashWith(release, 2 * kBlock, 4 * kBlock),
         ReleaseVerdict::None, 0},
    };
    for (const auto& c : cases) {
        const ReleaseMatch match = matchRelease(c.flash, release);
        EXPECT_EQ(match.verdict, c.verdict) << c.name;
        EXPECT_EQ(match.matchingUpTo, c.upTo) << c.name;
    }
}

TEST(FlashIdentity, BestOfSeveralReleases) {
    using V = ReleaseVerdict;
    const struct {
        const char* name;
        std::vector<ReleaseMatch> matches;
        std::optional<std::size_t> best;
    } cases[] = {
        {"none matches", {{V::None, 0x3000}, {V::None, 0}}, std::nullopt},
        {"longest prefix wins", {{V::Prefix, 0x2000}, {V::Prefix, 0x5000}, {V::None, 0x8000}}, 1},
        {"first of equal prefixes", {{V::Prefix, 0x2000}, {V::Prefix, 0x2000}}, 0},
        {"a full match over a longer prefix", {{V::Prefix, 0x9000}, {V::Full, 0x4000}}, 1},
        {"the longer of two full matches", {{V::Full, 0x4000}, {V::Full, 0x6000}}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bestMatch(c.matches), c.best) << c.name;
    }
    // The same from the bytes: a flash cut inside the larger of two releases that share their
    // first blocks is the larger one's interrupted update.
    const std::vector<uint8_t> newer = pattern(8 * kBlock, 3);
    const std::vector<uint8_t> older(newer.begin(), newer.begin() + 2 * kBlock + 7);
    const std::vector<uint8_t> other = pattern(8 * kBlock, 4);
    const std::vector<uint8_t> flash = flashWith(newer, 6 * kBlock);
    const std::vector<ReleaseMatch> matches = {
        matchRelease(flash, older), matchRelease(flash, newer), matchRelease(flash, other)};
    EXPECT_EQ(matches[0].verdict, V::Full);
    EXPECT_EQ(matches[1].verdict, V::Prefix);
    EXPECT_EQ(bestMatch(matches), 0u) << "a release there in full tells more than a cut one";
}

TEST(FlashIdentity, ProgrammedEndAndDigest) {
    std::vector<uint8_t> flash(3 * kBlock, 0xFF);
    EXPECT_EQ(programmedEnd(flash), 0u);
    flash[0x1234] = 0;
    EXPECT_EQ(programmedEnd(flash), 0x1235u);
    flash.back() = 0x7F;
    EXPECT_EQ(programmedEnd(flash), flash.size());

    // FIPS 180-4's examples, and lengths about the padding's block edge.
    const std::string abc = "abc";
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(files::bytesSha256Hex({}),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(files::bytesSha256Hex({reinterpret_cast<const uint8_t*>(abc.data()), abc.size()}),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(files::bytesSha256Hex(
                  {reinterpret_cast<const uint8_t*>(twoBlocks.data()), twoBlocks.size()}),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    const std::vector<uint8_t> million(1000000, 'a');
    EXPECT_EQ(files::bytesSha256Hex(million),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace orvanta

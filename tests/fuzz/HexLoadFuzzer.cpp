// libFuzzer target for the Intel HEX loader: each input is written to a file and loaded, and
// the result, refused line, loaded map and bytes must equal those of the plain reference
// reader; from its ninth byte on it is also fed to parseLine as one line, under a base
// address taken from its first four bytes.
// Built and run by scripts/test.d/20-fuzz.sh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "devices/Bytes.h"
#include "firmware/FirmwareImage.h"
#include "firmware/IntelHexReader.h"
#include "tests/fuzz/ReferenceHexReader.h"

namespace {

orvanta::FirmwareImage image;
orvanta::IntelHexReader reader(image);
std::string inputPath;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* dir = std::getenv("TMPDIR");
    inputPath = std::string(dir != nullptr ? dir : "/tmp") + "/orvanta-hex-fuzz-input.hex";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(inputPath.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    const uint8_t* out = nullptr;
    const int32_t result = reader.load(inputPath.c_str(), out);
    check(result >= -2, "result in range");
    check((result >= 0) == (out != nullptr), "out set exactly on success");
    check(result < 0 || result == image.dataByteCount, "result is the byte count");
    check(result < 0 || image.endSeen == 1, "a loaded file has its end-of-file record");
    check(image.extent() <= orvanta::FirmwareImage::Capacity, "nothing loaded beyond the top");
    check(image.extent() == 0 || image.lowestLoaded() < image.extent(), "extent ordered");

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static orvanta::reference::HexLoad expected;
    orvanta::reference::loadHexText(text, expected);
    check(result == expected.result, "the reference reader's result");
    check(result >= 0 || reader.refusedLine() == expected.refusedLine,
          "the reference reader's refused line");
    check(std::memcmp(image.bytes.data(), expected.bytes.data(), image.bytes.size()) == 0,
          "the reference reader's bytes");
    // Nothing is loaded at or above either extent.
    check(image.extent() == expected.extent, "the reference reader's extent");
    for (uint32_t a = 0; a < expected.extent; ++a) {
        if (image.isLoaded(a) != (expected.loaded[a] != 0)) {
            std::fprintf(stderr, "loaded map differs at 0x%05X\n", a);
            check(false, "the reference reader's loaded map");
        }
    }

    if (size < 8) {
        return 0;
    }
    const std::span<const uint8_t> bytes(data, size);
    uint8_t block[64];
    const auto address = static_cast<int32_t>(orvanta::getLe32(bytes, 4));
    image.readBytes(address, static_cast<int32_t>(sizeof block), block);

    // Any base, even one no address record can produce, must keep every store inside the
    // image: an accepted record of any type ends at the top at the latest.
    const uint32_t base = orvanta::getLe32(bytes, 0);
    image.baseAddress = base;
    const std::string_view line(reinterpret_cast<const char*>(data) + 8, size - 8);
    if (reader.parseLine(line)) {
        check(base <= orvanta::FirmwareImage::Capacity, "accepted record lies in the image");
    }
    return 0;
}

#include "cli/HexFileReport.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "files/ReplacingFile.h"
#include "firmware/FirmwareImage.h"
#include "firmware/IntelHexReader.h"

namespace orvanta::cli {
namespace {

struct LoadedRange {
    uint32_t lowest;
    uint32_t highest;
};

std::optional<LoadedRange> loadedRange(const FirmwareImage& image) {
    if (image.extent() == 0) {
        return std::nullopt;
    }
    return LoadedRange{image.lowestLoaded(), image.extent() - 1};
}

std::string hexAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%05X", address);
    return text;
}

bool writeBinary(const std::string& path, const FirmwareImage& image,
                 const std::optional<LoadedRange>& range) {
    std::vector<uint8_t> bytes;
    if (range) {
        for (uint32_t address = range->lowest; address <= range->highest; ++address) {
            bytes.push_back(image.loaded[address] != 0 ? image.bytes[address] : 0xFF);
        }
    }
    // Replaced only when whole: a full disk leaves an earlier OUT as it was.
    files::ReplacingFile out;
    return out.create(path) && out.append(bytes) && out.commit();
}

}  // namespace

int inspectFirmwareFile(const std::string& file, const std::string& binOut, std::ostream& out,
                        std::ostream& err) {
    // 2 MiB: too large for the stack.
    auto image = std::make_unique<FirmwareImage>();
    IntelHexReader reader(*image);
    const uint8_t* bytes = nullptr;
    const int32_t count = reader.load(file.c_str(), bytes);
    if (count == -1) {
        err << "orvanta-cli: " << file << ": cannot be opened\n";
        return 1;
    }
    if (count < 0) {
        out << file << ": refused by the Intel HEX loader (" << count
            << "): a line is not an acceptable record\n";
        return 1;
    }
    const std::optional<LoadedRange> range = loadedRange(*image);
    out << "data bytes: " << count << '\n';
    if (range) {
        out << "lowest address: " << hexAddress(range->lowest) << '\n'
            << "highest address: " << hexAddress(range->highest) << '\n';
    } else {
        out << "nothing loaded\n";
    }
    if (!binOut.empty() && !writeBinary(binOut, *image, range)) {
        err << "orvanta-cli: " << binOut << ": cannot be written\n";
        return 1;
    }
    return 0;
}

}  // namespace orvanta::cli

#include "cli/HexFileReport.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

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
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int inspectFirmwareFile(const std::string& file, const std::string& binOut, std::ostream& out,
                        std::ostream& err, bool json) {
    // 2 MiB: too large for the stack.
    auto image = std::make_unique<FirmwareImage>();
    IntelHexReader reader(*image);
    const uint8_t* bytes = nullptr;
    const int32_t count = reader.load(file.c_str(), bytes);
    const std::optional<LoadedRange> range =
        count >= 0 ? loadedRange(*image) : std::optional<LoadedRange>();
    int status = 0;
    if (count == -1) {
        err << "orvanta-cli: " << file << ": cannot be opened\n";
        status = 1;
    } else if (count < 0) {
        if (!json) {
            out << file << ": refused by the Intel HEX loader (" << count
                << "): a line is not an acceptable record\n";
        }
        status = 1;
    } else {
        if (!json) {
            out << "data bytes: " << count << '\n';
            if (range) {
                out << "lowest address: " << hexAddress(range->lowest) << '\n'
                    << "highest address: " << hexAddress(range->highest) << '\n';
            } else {
                out << "nothing loaded\n";
            }
        }
        if (!binOut.empty() && !writeBinary(binOut, *image, range)) {
            err << "orvanta-cli: " << binOut << ": cannot be written\n";
            status = 1;
        }
    }
    if (json) {
        const nlohmann::json nothing = nullptr;
        out << nlohmann::json{{"command", "inspect"},
                              {"file", file},
                              {"loaded", count >= 0},
                              {"data_bytes", count >= 0 ? nlohmann::json(count) : nothing},
                              {"lowest_address", range ? nlohmann::json(range->lowest) : nothing},
                              {"highest_address", range ? nlohmann::json(range->highest) : nothing},
                              {"loader_result", count},
                              {"exit_status", status}}
                   .dump(2)
            << '\n';
    }
    return status;
}

}  // namespace orvanta::cli

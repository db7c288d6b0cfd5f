// Writes the demo's sample files into the folder given as the only argument.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "sim/samples/SampleFiles.h"

namespace {

// Each row becomes one file: main makes size bytes from seed with the banner laid over the start,
// then writes them as Intel HEX text. The file is larger than size, as a full 16-byte record takes
// 44 characters.
struct FirmwareSample {
    const char* fileName;  // holds the kind's key, as the update's name check wants
    const char* banner;
    std::size_t size;  // part of the kind's flash
    uint32_t seed;
};

constexpr FirmwareSample kFirmware[] = {
    {"brio-demo.hex", "Orvanta Brio demo firmware 1.2", 96 * 1024, 0x0B510001},
    {"nimbus-demo.hex", "Orvanta Nimbus demo firmware 1.2", 128 * 1024, 0x0B510004},
    {"dyad2-demo.hex", "Orvanta Dyad 2 demo firmware 1.2", 48 * 1024, 0x0B510005},
    {"quill-demo.hex", "Orvanta Quill demo firmware 1.2", 64 * 1024, 0x0B510006},
    {"loom-demo.hex", "Orvanta Loom demo firmware 1.2", 160 * 1024, 0x0B510007},
    {"pike-demo.hex", "Orvanta Pike demo firmware 1.2", 160 * 1024, 0x0B510008},
};

bool writeFile(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes what is still buffered, so the one test after it covers a failed open, write
    // or flush; tested earlier, a disk that fills up at the last flush would go unnoticed.
    out.close();
    if (!out) {
        std::cerr << "orvanta-make-samples: " << path.string() << ": cannot be written\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: orvanta-make-samples FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code failed;
    // This overload reports through failed instead of throwing. The result is not read: a folder
    // that could not be made shows up as a failed writeFile.
    std::filesystem::create_directories(folder, failed);
    for (const FirmwareSample& sample : kFirmware) {
        const auto bytes = orvanta::sim::sampleFirmware(sample.banner, sample.size, sample.seed);
        const std::string text = orvanta::sim::intelHexText(bytes);
        // The first failure ends the run and leaves the files already written.
        if (!writeFile(folder / sample.fileName, text.data(), text.size())) {
            return 1;
        }
    }
    const auto wavetables = orvanta::sim::sampleWavetables();
    if (!writeFile(folder / "nimbusWavetables.orvanta", wavetables.data(), wavetables.size())) {
        return 1;
    }
    return 0;
}

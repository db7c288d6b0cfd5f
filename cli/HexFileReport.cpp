#include "cli/HexFileReport.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <span>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/JsonReport.h"
#include "devices/DeviceCatalogue.h"
#include "files/ReplacingFile.h"
#include "files/Utf8Paths.h"
#include "firmware/FirmwareFileCheck.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FlashDriver.h"
#include "firmware/IntelHexReader.h"

namespace orvanta::cli {
namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// A load touches the whole image, and a process that loads once pays a page fault for each
// of its 4 KiB pages (some 300); backed by one huge page where the system offers them, it
// costs one.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kImageStorage =
    (sizeof(FirmwareImage) + kHugePage - 1) / kHugePage * kHugePage;

struct ImageDeleter {
    bool aligned = true;
    void operator()(FirmwareImage* image) const {
        if (!aligned) {
            delete image;
            return;
        }
        image->~FirmwareImage();
        std::free(image);
    }
};
using ImagePointer = std::unique_ptr<FirmwareImage, ImageDeleter>;

ImagePointer makeImage() {
    void* storage = std::aligned_alloc(kHugePage, kImageStorage);
    if (storage == nullptr) {
        return ImagePointer(new FirmwareImage(), ImageDeleter{false});
    }
    madvise(storage, kImageStorage, MADV_HUGEPAGE);
    return ImagePointer(new (storage) FirmwareImage());
}
#else
using ImagePointer = std::unique_ptr<FirmwareImage>;

ImagePointer makeImage() {
    return std::make_unique<FirmwareImage>();
}
#endif

std::string hexAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%05X", address);
    return text;
}

// The one place the binary file is written; replaced only when whole, so a full disk leaves an
// earlier OUT as it was.
bool writeBinaryFile(const std::string& path, std::span<const uint8_t> bytes) {
    files::ReplacingFile out;
    return out.create(path) && out.append(bytes) && out.commit();
}

// Why the loaded file cannot be written into the kind's flash; empty when it can.
std::string faultText(FirmwareFileFault fault, const IntelHexReader& reader,
                      const DeviceKind& kind) {
    switch (fault) {
        case FirmwareFileFault::None:
            return "";
        case FirmwareFileFault::CannotOpen:
            return "the file cannot be read";
        case FirmwareFileFault::BadRecord:
            return "line " + std::to_string(reader.refusedLine()) + " is not an acceptable record";
        case FirmwareFileFault::NoEndRecord:
            return "no end-of-file record: the file may be cut short";
        case FirmwareFileFault::NoData:
            return "not one data byte: the update would only erase the flash";
        case FirmwareFileFault::BeyondFlash:
            return "data up to " + hexAddress(reader.image().extent() - 1) + ", beyond " +
                   kind.displayName + "'s flash of " + hexAddress(kind.flashSize) + " bytes";
    }
    return "";
}

// The three file checks of an update of the selected kind, as "Invalid firmware file (N)"
// would report them, after the kind's name; the file is loaded already, with result loaded.
bool reportChecks(const std::string& file, const DeviceCatalogue& catalogue, int32_t loaded,
                  const IntelHexReader& reader, std::string& line) {
    const DeviceKind& kind = catalogue.selectedKind();
    if (!catalogue.canUpdate()) {
        line = "has no firmware update";
        return false;
    }
    // The update checks the full path, folders included.
    const std::string path = utf8FromPath(std::filesystem::absolute(pathFromUtf8(file)));
    std::string failure;
    if (!catalogue.nameHasKey(path)) {
        failure = "Invalid firmware file (1): the path does not contain \"" +
                  std::string(kind.key) + "\"";
    } else if (!FlashDriver::looksLikeHexFile(file.c_str())) {
        failure =
            "Invalid firmware file (2): the file does not begin with ':' and two "
            "hexadecimal digits";
    } else {
        failure = fileDoesNotFitSentence(loaded, reader, kind);
    }
    line = failure.empty() ? "passes the file checks of an update" : failure;
    return failure.empty();
}

std::string kindsThatFit(const DeviceCatalogue& catalogue, int32_t loaded,
                         const IntelHexReader& reader) {
    std::string names;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        const DeviceKind& kind = catalogue.kindAt(i);
        if (DeviceCatalogue::offers(kind, KindOperation::FirmwareUpdate) &&
            firmwareFileFault(loaded, reader, kind.flashSize) == FirmwareFileFault::None) {
            names += (names.empty() ? "" : ", ") + std::string(kind.displayName);
        }
    }
    return names.empty() ? "no kind" : names;
}

}  // namespace

std::string fileDoesNotFitSentence(int32_t loaded, const IntelHexReader& reader,
                                   const DeviceKind& kind) {
    const FirmwareFileFault fault = firmwareFileFault(loaded, reader, kind.flashSize);
    return fault == FirmwareFileFault::None
               ? ""
               : "Invalid firmware file (3): " + faultText(fault, reader, kind);
}

int inspectFirmwareFile(const std::string& file, const std::string& binOut,
                        DeviceCatalogue& catalogue, std::optional<uint32_t> kindIndex,
                        std::ostream& destination, std::ostream& err, bool json) {
    // With json the lines go nowhere and one object follows at the end.
    std::ostringstream unused;
    std::ostream& out = json ? unused : destination;
    nlohmann::json report = {{"command", "inspect"}, {"file", file}};
    // 1.1 MiB: too large for the stack.
    const ImagePointer image = makeImage();
    auto reader = std::make_unique<IntelHexReader>(*image);
    const uint8_t* bytes = nullptr;
    const int32_t count = reader->load(file.c_str(), bytes);
    const auto finish = [&](int status) {
        if (json) {
            const nlohmann::json nothing = nullptr;
            const bool ranges = count >= 0 && image->extent() != 0;
            report["loaded"] = count >= 0;
            report["data_bytes"] = count >= 0 ? nlohmann::json(count) : nothing;
            report["lowest_address"] = ranges ? nlohmann::json(image->lowestLoaded()) : nothing;
            report["highest_address"] = ranges ? nlohmann::json(image->extent() - 1) : nothing;
            report["loader_result"] = count;
            report["exit_status"] = status;
            destination << jsonText(report) << '\n';
        }
        return status;
    };
    if (count == IntelHexReader::kLoadCannotOpen) {
        err << "orvanta-cli: " << file << ": cannot be opened\n";
        return finish(1);
    }
    bool passes = count >= 0;
    if (count < 0) {
        const FirmwareFileFault fault = firmwareFileFault(count, *reader, 0);
        out << file << ": refused by the Intel HEX loader (" << count
            << "): " << faultText(fault, *reader, catalogue.kindAt(0)) << '\n';
    } else {
        out << "data bytes: " << count << '\n';
        if (image->extent() != 0) {
            out << "lowest address: " << hexAddress(image->lowestLoaded()) << '\n'
                << "highest address: " << hexAddress(image->extent() - 1) << '\n';
        } else {
            out << "nothing loaded\n";
        }
    }
    if (kindIndex) {
        catalogue.select(*kindIndex);
        std::string line;
        passes = reportChecks(file, catalogue, count, *reader, line) && passes;
        out << catalogue.selectedKind().displayName << ": " << line << '\n';
        report["kind"] = catalogue.selectedKind().displayName;
        report["file_check"] = line;
    } else if (count >= 0) {
        const std::string fits = kindsThatFit(catalogue, count, *reader);
        out << "fits the flash of: " << fits << '\n';
        report["fits"] = fits;
    }
    if (count < 0) {
        return finish(1);
    }
    // Gaps already read 0xFF in the image, so it is written as it stands.
    const auto loadedBytes =
        std::span<const uint8_t>(image->bytes)
            .subspan(image->lowestLoaded(), image->extent() - image->lowestLoaded());
    if (!binOut.empty() && !writeBinaryFile(binOut, loadedBytes)) {
        err << "orvanta-cli: " << binOut << ": cannot be written\n";
        return finish(1);
    }
    return finish(passes ? 0 : 1);
}

}  // namespace orvanta::cli

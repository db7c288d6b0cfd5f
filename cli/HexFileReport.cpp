#include "cli/HexFileReport.h"

#include <memory>
#include <span>

#include <nlohmann/json.hpp>

#include "app/KindOffers.h"
#include "cli/DialogPaths.h"
#include "cli/JsonReport.h"
#include "cli/PathNames.h"
#include "devices/DeviceCatalogue.h"
#include "files/ReplacingFile.h"
#include "files/Utf8Paths.h"
#include "firmware/FirmwareFileCheck.h"
#include "firmware/FirmwareImageStorage.h"
#include "firmware/FlashAddress.h"
#include "firmware/IntelHexReader.h"

namespace orvanta::cli {
namespace {

// The one place the binary file is written; replaced only when whole, so a full disk leaves an
// earlier OUT as it was.
bool writeBinaryFile(const std::string& path, std::span<const uint8_t> bytes) {
    files::ReplacingFile out;
    return out.create(path) && out.append(bytes) && out.commit();
}

// Why the loader refused the file, or why its data would only erase the flash.
std::string loadFaultText(FirmwareFileFault fault, const IntelHexReader& reader) {
    switch (fault) {
        case FirmwareFileFault::CannotOpen:
            return "the file cannot be read";
        case FirmwareFileFault::BadRecord:
            return "line " + std::to_string(reader.refusedLine()) + " is not an acceptable record";
        case FirmwareFileFault::NoEndRecord:
            return "no end-of-file record: the file may be cut short";
        case FirmwareFileFault::NoData:
            return "not one data byte: the update would only erase the flash";
        case FirmwareFileFault::None:
        case FirmwareFileFault::BeyondFlash:
            break;
    }
    return "";
}

// Why the loaded file cannot be written into the kind's flash; empty when it can.
std::string faultText(FirmwareFileFault fault, const IntelHexReader& reader,
                      const DeviceKind& kind) {
    if (fault == FirmwareFileFault::BeyondFlash) {
        return "data up to " + flashAddressText(reader.image().extent() - 1) + ", beyond " +
               kind.displayName + "'s flash of " + flashAddressText(kind.flashSize) + " bytes";
    }
    return loadFaultText(fault, reader);
}

// What inspect found, before it is put into lines or one JSON object.
struct Findings {
    int32_t loaded = 0;  // the load's result
    bool hasRange = false;
    uint32_t lowest = 0;
    uint32_t highest = 0;
    std::string refusal;  // why a refused load was refused
    // With a kind: its name and the line after it.
    std::string kindName;
    std::string fileCheck;
    std::string fits;  // without a kind, for a loaded file
    bool passes = false;
};

// The file checks of an update of the selected kind, after the kind's name; the file is loaded
// already, with result loaded.
bool reportChecks(const std::string& file, const DeviceCatalogue& catalogue, int32_t loaded,
                  const IntelHexReader& reader, std::string& line) {
    const DeviceKind& kind = catalogue.selectedKind();
    if (kindOffers(kind, HandlerTask::Update) != Offer::Yes) {
        line = "has no firmware update";
        return false;
    }
    // The update checks the full path, folders included, and refuses one the dialog would not take.
    const std::string path = utf8FromPath(absolutePath(file));
    std::string failure;
    if (auto refusal = dialogRefusal(fileDialogRules(FileDialogKind::Firmware), path)) {
        failure = "refused: " + *refusal;
    } else {
        const FirmwareFileVerdict verdict =
            checkFirmwareFile(path.c_str(), catalogue, reader, [loaded] { return loaded; });
        failure = fileCheckSentence(verdict, reader, kind);
    }
    line = failure.empty() ? "passes the file checks of an update" : failure;
    return failure.empty();
}

std::string kindsThatFit(const DeviceCatalogue& catalogue, int32_t loaded,
                         const IntelHexReader& reader) {
    std::string names;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        const DeviceKind& kind = catalogue.kindAt(i);
        if (kindOffers(kind, HandlerTask::Update) == Offer::Yes &&
            firmwareFileFault(loaded, reader, kind.flashSize) == FirmwareFileFault::None) {
            names += (names.empty() ? "" : ", ") + std::string(kind.displayName);
        }
    }
    return names.empty() ? "no kind" : names;
}

Findings inspectLoaded(const std::string& file, DeviceCatalogue& catalogue,
                       std::optional<uint32_t> kindIndex, int32_t loaded,
                       const IntelHexReader& reader) {
    const FirmwareImage& image = reader.image();
    Findings findings;
    findings.loaded = loaded;
    findings.hasRange = loaded >= 0 && image.extent() != 0;
    if (findings.hasRange) {
        findings.lowest = image.lowestLoaded();
        findings.highest = image.extent() - 1;
    }
    if (loaded < 0) {
        findings.refusal = loadFaultText(firmwareFileFault(loaded, reader, 0), reader);
    }
    findings.passes = loaded >= 0;
    if (kindIndex) {
        catalogue.select(*kindIndex);
        findings.passes =
            reportChecks(file, catalogue, loaded, reader, findings.fileCheck) && findings.passes;
        findings.kindName = catalogue.selectedKind().displayName;
    } else if (loaded >= 0) {
        findings.fits = kindsThatFit(catalogue, loaded, reader);
    }
    return findings;
}

void printLines(const std::string& file, const Findings& findings, std::ostream& out) {
    if (findings.loaded < 0) {
        out << file << ": refused by the Intel HEX loader (" << findings.loaded
            << "): " << findings.refusal << '\n';
    } else {
        out << "data bytes: " << findings.loaded << '\n';
        if (findings.hasRange) {
            out << "lowest address: " << flashAddressText(findings.lowest) << '\n'
                << "highest address: " << flashAddressText(findings.highest) << '\n';
        } else {
            out << "nothing loaded\n";
        }
    }
    if (!findings.kindName.empty()) {
        out << findings.kindName << ": " << findings.fileCheck << '\n';
    } else if (!findings.fits.empty()) {
        out << "fits the flash of: " << findings.fits << '\n';
    }
}

void printJson(const std::string& file, const Findings& findings, int status, std::ostream& out) {
    const nlohmann::json nothing = nullptr;
    const bool loaded = findings.loaded >= 0;
    nlohmann::json report = {{"command", "inspect"}, {"file", file}};
    report["loaded"] = loaded;
    report["data_bytes"] = loaded ? nlohmann::json(findings.loaded) : nothing;
    report["lowest_address"] = findings.hasRange ? nlohmann::json(findings.lowest) : nothing;
    report["highest_address"] = findings.hasRange ? nlohmann::json(findings.highest) : nothing;
    report["loader_result"] = findings.loaded;
    if (!findings.kindName.empty()) {
        report["kind"] = findings.kindName;
        report["file_check"] = findings.fileCheck;
    } else if (!findings.fits.empty()) {
        report["fits"] = findings.fits;
    }
    report["exit_status"] = status;
    out << jsonText(report) << '\n';
}

}  // namespace

std::string fileCheckSentence(const FirmwareFileVerdict& verdict, const IntelHexReader& reader,
                              const DeviceKind& kind) {
    const std::string head =
        "Invalid firmware file (" + std::to_string(verdict.failedCheck) + "): ";
    switch (verdict.failedCheck) {
        case kFirmwareFileLacksKey:
            return head + "the path does not contain \"" + kind.key + "\"";
        case kFirmwareFileNotHex:
            return head + "the file does not begin with ':' and two hexadecimal digits";
        case kFirmwareFileDoesNotFit:
            return head + faultText(verdict.fault, reader, kind);
        default:
            return "";
    }
}

int inspectFirmwareFile(const std::string& file, const std::string& binOut,
                        DeviceCatalogue& catalogue, std::optional<uint32_t> kindIndex,
                        std::ostream& out, std::ostream& err, bool json) {
    const FirmwareImagePointer image = makeFirmwareImage();
    auto reader = std::make_unique<IntelHexReader>(*image);
    const uint8_t* bytes = nullptr;
    const int32_t count = reader->load(file.c_str(), bytes);
    const auto finish = [&](const Findings& findings, int status) {
        if (json) {
            printJson(file, findings, status, out);
        }
        return status;
    };
    if (count == IntelHexReader::kLoadCannotOpen) {
        err << "orvanta-cli: " << file << ": cannot be opened\n";
        Findings unopened;
        unopened.loaded = count;
        return finish(unopened, 1);
    }
    const Findings findings = inspectLoaded(file, catalogue, kindIndex, count, *reader);
    if (!json) {
        printLines(file, findings, out);
    }
    if (count < 0) {
        return finish(findings, 1);
    }
    // Gaps already read 0xFF in the image, so it is written as it stands.
    const auto loadedBytes =
        std::span<const uint8_t>(image->bytes)
            .subspan(image->lowestLoaded(), image->extent() - image->lowestLoaded());
    if (!binOut.empty() && !writeBinaryFile(binOut, loadedBytes)) {
        err << "orvanta-cli: " << binOut << ": cannot be written\n";
        return finish(findings, 1);
    }
    return finish(findings, findings.passes ? 0 : 1);
}

}  // namespace orvanta::cli

#include "firmware/FirmwareFileCheck.h"

#include <cstdio>

#include "devices/DeviceCatalogue.h"
#include "files/FileSystem.h"
#include "firmware/IntelHexReader.h"

namespace orvanta {
namespace {

bool isHexDigit(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

FirmwareFileFault firmwareFileFault(int32_t loadResult, const IntelHexReader& reader,
                                    uint32_t flashSize) {
    if (loadResult == IntelHexReader::kLoadCannotOpen) {
        return FirmwareFileFault::CannotOpen;
    }
    if (loadResult < 0) {
        return reader.refusedLine() == 0 ? FirmwareFileFault::NoEndRecord
                                         : FirmwareFileFault::BadRecord;
    }
    const FirmwareImage& image = reader.image();
    if (image.extent() == 0) {
        return FirmwareFileFault::NoData;
    }
    if (image.extent() > flashSize) {
        return FirmwareFileFault::BeyondFlash;
    }
    return FirmwareFileFault::None;
}

bool startsLikeIntelHex(const char* path) {
    std::FILE* file = files::openRegularFile(path);
    if (file == nullptr) {
        return false;
    }
    unsigned char head[3] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got == sizeof head && head[0] == ':' && isHexDigit(head[1]) && isHexDigit(head[2]);
}

FirmwareFileVerdict checkFirmwareFile(const char* path, const DeviceCatalogue& catalogue,
                                      const IntelHexReader& reader,
                                      const std::function<int32_t()>& load) {
    FirmwareFileVerdict verdict;
    if (!catalogue.nameHasKey(path)) {
        verdict.failedCheck = kFirmwareFileLacksKey;
        return verdict;
    }
    if (!startsLikeIntelHex(path)) {
        verdict.failedCheck = kFirmwareFileNotHex;
        return verdict;
    }
    verdict.loadResult = load();
    verdict.fault =
        firmwareFileFault(verdict.loadResult, reader, catalogue.selectedKind().flashSize);
    if (verdict.fault != FirmwareFileFault::None) {
        verdict.failedCheck = kFirmwareFileDoesNotFit;
    }
    return verdict;
}

}  // namespace orvanta

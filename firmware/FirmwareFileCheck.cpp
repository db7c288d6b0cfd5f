#include "firmware/FirmwareFileCheck.h"

#include "firmware/IntelHexReader.h"

namespace orvanta {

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

}  // namespace orvanta

#pragma once
// Whether a firmware file, loaded whole, can be written into a flash of a given size: what an
// update checks before any bootloader is opened for writing.
#include <cstdint>

namespace orvanta {

class IntelHexReader;

enum class FirmwareFileFault {
    None,
    CannotOpen,   // the file cannot be opened or read
    BadRecord,    // a line is not an acceptable record (IntelHexReader::refusedLine says which)
    NoEndRecord,  // the file ends before an end-of-file record: perhaps cut short
    NoData,       // not one data byte: writing it would erase the instrument
    BeyondFlash,  // data at or beyond the flash size: the image would be cut short
};

// The fault of the last load, whose result was loadResult, for a flash of flashSize bytes.
FirmwareFileFault firmwareFileFault(int32_t loadResult, const IntelHexReader& reader,
                                    uint32_t flashSize);

}  // namespace orvanta

#pragma once
// The checks an update makes on a firmware file before any bootloader is opened for writing,
// as values: which check fails first and why, for the front ends to put into words.
#include <cstdint>
#include <functional>

namespace orvanta {

class DeviceCatalogue;
class IntelHexReader;

enum class FirmwareFileFault {
    None,
    CannotOpen,   // the file cannot be opened or read
    BadRecord,    // a line is not an acceptable record (IntelHexReader::refusedLine says which)
    NoEndRecord,  // the file ends before an end-of-file record: perhaps cut short
    NoData,       // not one data byte: writing it would erase the instrument
    BeyondFlash,  // data at or beyond the flash size: the image would be cut short
};

// The file checks in the order an update makes them, numbered as "Invalid firmware file (N)"
// shows them.
enum FirmwareFileCheckNumber : int {
    kFirmwareFilePasses = 0,
    kFirmwareFileLacksKey = 1,    // the path lacks the selected kind's key
    kFirmwareFileNotHex = 2,      // the file does not begin like Intel HEX text
    kFirmwareFileDoesNotFit = 3,  // it does not load whole into the kind's flash
};

struct FirmwareFileVerdict {
    int failedCheck = kFirmwareFilePasses;
    // Why the third check failed; None otherwise.
    FirmwareFileFault fault = FirmwareFileFault::None;
    // The load's result; 0 when the file was not loaded (a check before the third failed).
    int32_t loadResult = 0;
};

// The fault of the last load, whose result was loadResult, for a flash of flashSize bytes.
FirmwareFileFault firmwareFileFault(int32_t loadResult, const IntelHexReader& reader,
                                    uint32_t flashSize);

// True when the file begins with ':' and two hexadecimal digits.
bool startsLikeIntelHex(const char* path);

// The checks of an update of the catalogue's selected kind on the file at path (the full
// path: the key may stand in a folder name), in order, stopping at the first that fails.
// load loads the file into reader and gives the load's result; it is called only when the
// first two checks pass, so a caller that has loaded the file already may just return that
// result.
FirmwareFileVerdict checkFirmwareFile(const char* path, const DeviceCatalogue& catalogue,
                                      const IntelHexReader& reader,
                                      const std::function<int32_t()>& load);

}  // namespace orvanta

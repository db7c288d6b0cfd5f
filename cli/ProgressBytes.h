#pragma once
// The bytes an operation moves, which the text bar shows beside the percentage.
#include <string>

#include "cli/CommandLine.h"

namespace orvanta {
class DeviceCatalogue;
class FirmwareImage;
}  // namespace orvanta

namespace orvanta::cli {

// The bytes the command moves with the selected kind: the whole flash for a HalfKay kind's
// update (its writer writes every block), the image's extent for a KBOOT update, the preset
// or bank file size for a save, the file's size for a load, the range (or the whole flash)
// for read, the file's image for verify; 0 when unknown. checked, when given, is the image the
// update's file check loaded from file: counted instead of reading the file again.
long operationBytes(Command command, const DeviceCatalogue& catalogue, const std::string& file,
                    const std::string& range = {}, const FirmwareImage* checked = nullptr);

}  // namespace orvanta::cli

#pragma once
// What the text bar needs beyond the percentage: the terminal's width and the bytes an
// operation moves.
#include <string>

#include "cli/CommandLine.h"

namespace orvanta {
class DeviceCatalogue;
}

namespace orvanta::cli {

// The columns of the terminal on fd; else $COLUMNS; else 80.
int terminalColumns(int fd);

// The bytes the command moves with the selected kind: the whole flash for a HalfKay kind's
// update (its writer writes every block), the image's extent for a KBOOT update, the preset
// or bank file size for a save, the file's size for a load, the range (or the whole flash)
// for read, the file's image for verify; 0 when unknown.
long operationBytes(Command command, const DeviceCatalogue& catalogue, const std::string& file,
                    const std::string& range = {});

}  // namespace orvanta::cli

#pragma once
// "inspect": loads a firmware file with the tool's Intel HEX loader, no instrument involved.
#include <ostream>
#include <string>

namespace orvanta::cli {

// Prints the data byte count and the lowest and highest loaded address, or the loader's
// refusal. With binOut, also writes the image from the lowest to the highest loaded address,
// 0xFF where nothing was loaded (an empty file when nothing was). Returns the exit status:
// 0 loaded, 1 refused or the binary file not written. With json, out gets one object instead:
// command, file, loaded, data_bytes, lowest_address and highest_address (numbers, null when
// nothing was loaded), loader_result and exit_status.
int inspectFirmwareFile(const std::string& file, const std::string& binOut, std::ostream& out,
                        std::ostream& err, bool json = false);

}  // namespace orvanta::cli

#pragma once
// "inspect": loads a firmware file with the tool's Intel HEX loader, no instrument involved.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace orvanta {
class DeviceCatalogue;
struct DeviceKind;
class IntelHexReader;
struct FirmwareFileVerdict;
}  // namespace orvanta

namespace orvanta::cli {

// Prints the data byte count and the lowest and highest loaded address, or the loader's
// refusal and why. With kindIndex (--device), then whether the file passes the three file
// checks of an update of that kind, and which one it fails and why; without it, the kinds
// whose flash the data fit. With binOut, also writes the image from the lowest to the highest
// loaded address, 0xFF where nothing was loaded (an empty file when nothing was). Returns the
// exit status: 0 loaded (and, with kindIndex, passing the checks), 1 otherwise or the binary
// file not written. Selects kindIndex in the catalogue. With json, out gets one object instead
// of the lines: command, file, loaded, data_bytes, lowest_address and highest_address (numbers,
// null when nothing was loaded), loader_result, with kindIndex kind and file_check (the line
// after the kind's name), else fits (the kinds' names), and exit_status.
int inspectFirmwareFile(const std::string& file, const std::string& binOut,
                        DeviceCatalogue& catalogue, std::optional<uint32_t> kindIndex,
                        std::ostream& out, std::ostream& err, bool json = false);

// The file check of an update of kind that verdict names as failed, as inspect --device says
// it: "Invalid firmware file (N): " and the reason; empty when the file passes. The reader is
// the one that loaded the file.
std::string fileCheckSentence(const FirmwareFileVerdict& verdict, const IntelHexReader& reader,
                              const DeviceKind& kind);

}  // namespace orvanta::cli

#pragma once
// What the command line adds on standard error after an update, from what the core found: why
// the file failed its third check, and when a HalfKay bootloader was taken for the kind
// without proof.
#include <ostream>
#include <string>

namespace orvanta {
class DeviceCatalogue;
class FlashDriver;
class IntelHexReader;
}  // namespace orvanta

namespace orvanta::cli {

// The lines, each after "orvanta-cli: ", for an update of the selected kind with file.
void reportUpdateFindings(const DeviceCatalogue& catalogue, const FlashDriver& driver,
                          const IntelHexReader& reader, const std::string& file, std::ostream& err);

// The note for a HalfKay bootloader taken with nothing to tell whose it is.
std::string unconfirmedHalfKayNote(const DeviceCatalogue& catalogue, const std::string& serial);

}  // namespace orvanta::cli

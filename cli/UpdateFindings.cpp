#include "cli/UpdateFindings.h"

#include "app/FailureExplanations.h"
#include "cli/EscapedText.h"
#include "cli/HexFileReport.h"
#include "devices/DeviceCatalogue.h"
#include "firmware/FlashDriver.h"

namespace orvanta::cli {

std::string unconfirmedHalfKayNote(const DeviceCatalogue& catalogue, const std::string& serial) {
    const std::string name = catalogue.selectedKind().displayName;
    return "the HalfKay bootloader with serial " +
           (serial.empty() ? "(none)" : escapedForText(serial)) + " was taken for the " + name +
           ": no " + name +
           " was running before the reset prompt, and a HalfKay bootloader cannot tell a " + name +
           " from " + otherHalfKayKinds(catalogue);
}

void reportUpdateFindings(const DeviceCatalogue& catalogue, const FlashDriver& driver,
                          const IntelHexReader& reader, const std::string& file,
                          std::ostream& err) {
    if (driver.lastFileVerdict().failedCheck == FlashDriver::kFileDoesNotFit) {
        err << "orvanta-cli: " << file << ": "
            << fileCheckSentence(driver.lastFileVerdict(), reader, catalogue.selectedKind())
            << '\n';
    }
    if (const auto& found = driver.lastFound(); found && found->kindUnconfirmed) {
        err << "orvanta-cli: " << unconfirmedHalfKayNote(catalogue, found->serialNumber) << '\n';
    }
}

}  // namespace orvanta::cli

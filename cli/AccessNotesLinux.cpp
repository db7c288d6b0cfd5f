#include "cli/AccessNotes.h"
#include "cli/UdevAccessNotes.h"

namespace orvanta::cli {

std::vector<std::string> deviceAccessNotes(const DeviceCatalogue& catalogue, HidBackend& backend) {
    return udevAccessNotes(catalogue, devicesWithoutAccess(catalogue, backend),
                           installedUdevRule());
}

}  // namespace orvanta::cli

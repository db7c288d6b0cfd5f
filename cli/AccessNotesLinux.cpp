#include "cli/AccessNotes.h"
#include "cli/HidrawAccess.h"

namespace orvanta::cli {

std::vector<std::string> deviceAccessNotes(const DeviceCatalogue& catalogue) {
    return inaccessibleInstrumentNotes(catalogue, listHidrawNodes("/sys/class/hidraw", "/dev"),
                                       installedUdevRule());
}

}  // namespace orvanta::cli

#include "cli/AccessNotes.h"
#include "devices/DeviceCatalogue.h"

namespace orvanta::cli {

std::vector<std::string> deviceAccessNotes(const DeviceCatalogue& catalogue) {
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        if (catalogue.isAttached(i) != 0) {
            return {};
        }
    }
    return {
        "no instrument found on USB: check that it is plugged in and switched on, and the "
        "cable (some carry only power)"};
}

}  // namespace orvanta::cli

#include "cli/UpdateChoices.h"

#include <algorithm>

#include "app/KindOffers.h"
#include "devices/DeviceKind.h"
#include "firmware/UpdateOptions.h"

namespace orvanta::cli {

std::optional<std::string> checkUpdateChoices(const DeviceKind& kind,
                                              const Invocation& invocation) {
    if (offersUpdateSteps(kind)) {
        return std::nullopt;
    }
    const std::string name = kind.displayName;
    if (invocation.verify) {
        return "--verify: the " + name +
               " updates through HalfKay, which cannot read flash back; update without --verify";
    }
    if (invocation.noReset) {
        return "--no-reset: the " + name +
               " updates through HalfKay, which always restarts the instrument after writing";
    }
    return std::nullopt;
}

void applyUpdateChoices(const Invocation& invocation, UpdateOptions& options) {
    options.verify = invocation.verify;
    options.reset = !invocation.noReset;
    if (invocation.waitSeconds) {
        // --wait 0 still checks once.
        options.bootloaderWaitMs = std::max(*invocation.waitSeconds * 1000, 1);
    }
}

}  // namespace orvanta::cli

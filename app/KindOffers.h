#pragma once
// What a kind can do, task by task, from its catalogue entry: the one answer that the window,
// the command line and the bench operations ask.
#include "app/HandlerOutcome.h"

namespace orvanta {

struct DeviceKind;

enum class Offer {
    Yes,
    NotByKind,        // the kind has nothing to do it with: no bootloader, presets or banks
    NotByBootloader,  // it has a bootloader, which cannot do it (HalfKay neither erases nor reads)
};

Offer kindOffers(const DeviceKind& kind, HandlerTask task);

// Whether an update may read the flash back and leave the instrument in its bootloader: every
// bootloader of the kind reads and leaves by a command of its own.
bool offersUpdateSteps(const DeviceKind& kind);

// The first of the kind's bootloaders that cannot erase and read, as texts name it
// ("HalfKay"); null when there is none.
const char* bootloaderThatCannotRead(const DeviceKind& kind);

}  // namespace orvanta

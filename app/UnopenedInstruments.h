#pragma once
// The instruments a search found but could not open: without them, an instrument the user may
// not open looks exactly like none attached.
#include <vector>

#include "app/HandlerOutcome.h"

namespace orvanta {

class DeviceCatalogue;
class HidBackend;

// Every device at a known kind's ids or the HalfKay ids whose open the system refuses (gone
// ones aside), in enumeration order. Each is opened once and closed again at once. An
// instrument another orvanta program holds opens all the same, and is not among them: its
// claim cannot be looked at without taking it from under a program that comes for it.
std::vector<UnopenedInstrument> unopenedInstruments(const DeviceCatalogue& catalogue,
                                                    HidBackend& backend);

}  // namespace orvanta

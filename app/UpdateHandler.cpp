// "Update": placeholder until the firmware update lands.
#include "app/RequestDispatcher.h"

namespace orvanta {

void RequestDispatcher::updateFirmware() {}

}  // namespace orvanta

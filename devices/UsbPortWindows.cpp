#include "devices/UsbPort.h"

namespace orvanta {

// Not looked up on Windows yet: the port rule of an update then does not apply there.
std::string usbPortOfHidPath(const std::string&) {
    return {};
}

}  // namespace orvanta

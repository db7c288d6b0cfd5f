#include "firmware/FlashDriver.h"

namespace orvanta {

FlashDriver::FlashDriver(const DeviceCatalogue& catalogue, HalfKayWriter& halfKay,
                         KbootClient& kboot)
    : catalogue_(catalogue), halfKay_(halfKay), kboot_(kboot) {}

// Placeholders until the update workflow lands.
bool FlashDriver::detectBootloader() {
    return false;
}
bool FlashDriver::looksLikeHexFile(const char*) {
    return false;
}
int FlashDriver::flashFirmware(const char*) {
    return 1;
}

}  // namespace orvanta

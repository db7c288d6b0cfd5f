#include "firmware/KbootClient.h"

namespace orvanta {

KbootClient::KbootClient(DeviceLink& link, IntelHexReader& reader, FirmwareImage& image,
                         const DeviceCatalogue& catalogue)
    : link_(link), reader_(reader), image_(image), catalogue_(catalogue) {}

// Placeholders until the KBOOT client lands.
bool KbootClient::queryInfo(uint16_t, uint16_t) {
    return false;
}
int KbootClient::flashFile(uint16_t, uint16_t, const char*) {
    return 11;
}

}  // namespace orvanta

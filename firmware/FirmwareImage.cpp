#include "firmware/FirmwareImage.h"

#include <cstring>

namespace orvanta {

void FirmwareImage::reset() {
    bytes.fill(0xFF);
    loaded.fill(0);
    baseAddress = 0;
    dataByteCount = 0;
    endSeen = 0;
}

// Placeholder until the loader lands.
void FirmwareImage::readBytes(int32_t, int32_t length, uint8_t* destination) const {
    if (length > 0) {
        std::memset(destination, 0xFF, static_cast<std::size_t>(length));
    }
}

}  // namespace orvanta

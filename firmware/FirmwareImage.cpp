#include "firmware/FirmwareImage.h"

namespace orvanta {

void FirmwareImage::reset() {
    bytes.fill(0xFF);
    loaded_.fill(0);
    baseAddress = 0;
    dataByteCount = 0;
    dataBytes_ = 0;
    endSeen = 0;
    highestLoadedEnd_ = 0;
    lowestLoaded_ = Capacity;
}

void FirmwareImage::readBytes(int32_t address, int32_t length, uint8_t* destination) const {
    if (length <= 0) {
        return;
    }
    // Widened so that address + length cannot wrap around. A range may end at the last byte.
    if (address < 0 || int64_t{address} + length > int64_t{Capacity}) {
        std::memset(destination, 0xFF, static_cast<std::size_t>(length));
        return;
    }
    const auto start = static_cast<uint32_t>(address);
    for (uint32_t i = 0; i < static_cast<uint32_t>(length); ++i) {
        destination[i] = isLoaded(start + i) ? bytes[start + i] : uint8_t{0xFF};
    }
}

}  // namespace orvanta

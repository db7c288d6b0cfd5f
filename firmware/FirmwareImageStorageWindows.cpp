#include "firmware/FirmwareImageStorage.h"

namespace orvanta {

void FirmwareImageRelease::operator()(FirmwareImage* image) const {
    delete image;
}

FirmwareImagePointer makeFirmwareImage() {
    return FirmwareImagePointer(new FirmwareImage(), FirmwareImageRelease{false});
}

}  // namespace orvanta
